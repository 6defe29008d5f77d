/*
 * Follows one touch from press to click. onEnter() and onExit() register and remove the button
 * with the touch dispatcher; onTouchBegan() accepts a touch, onTouchMoved() keeps m_bPressed in
 * step with whether the finger is over the box, and onTouchEnded() acts only if that flag is still
 * set. The click is not called straight from the touch but from an action tagged
 * kButtonPressActionTag, which ends in clicked(). While that action runs, new touches are refused.
 */
#include "Widgets/SpriteButton.h"

#include "Platform/GameSoundManager.h"
#include "Widgets/ChatPanelCheck.h"
#include "Widgets/UiKitDefs.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Settings.h"

namespace {

constexpr const char* kTag = "SpriteButton";
// The scale-back and press steps that are not the click animation.
constexpr int kScaleActionTag = 14;

// Null, or an object that is not a node, counts as visible, so a button may have a listener that
// is no node. A missing listener is caught separately in clicked().
bool isVisibleRef(const eng::Ref* ref) {
    const auto* node = dynamic_cast<const eng::Node*>(ref);
    return node == nullptr || node->isVisible();
}

// The press sound (the sound manager keeps it silent while the chat panel
// is showing).
void playPressSound() {
    int effectId = 0;
    GameSoundManager::GetSoundManager()->FishSoundManager(effectId, uikit::kButtonPressSound,
                                                          SOUND_EFFECT_PLAY);
}

}  // namespace

// Tests for null before constructing, since the file initialiser is given the pointer as it is.
SpriteButton* SpriteButton::createButtonSprite(const char* file, double baseScale, int priority) {
    if (!file) {
        return nullptr;
    }
    return eng::makeAutoreleased<SpriteButton>(file, baseScale, priority);
}

SpriteButton* SpriteButton::createButtonSpriteWithSpriteFrame(eng::SpriteFrame* frame, int priority) {
    if (!frame) {
        return nullptr;
    }
    return eng::makeAutoreleased<SpriteButton>(frame, priority);
}

bool SpriteButton::init(const char* file, double baseScale, int priority) {
    if (!initWithFile(file)) {
        return false;
    }
    m_dBaseScale = baseScale;
    m_nPriority = priority;
    return true;
}

bool SpriteButton::init(eng::SpriteFrame* frame, int priority) {
    if (!initWithSpriteFrame(frame)) {
        return false;
    }
    m_dBaseScale = 0.0;
    m_nPriority = priority;
    return true;
}

void SpriteButton::setOnClickListener(eng::Ref* target, SEL_ButtonClick callback) {
    m_pTarget = target;
    m_pCallback = callback;
}

void SpriteButton::setSpriteImageWithFile(const char* file) {
    if (!file) {
        return;
    }
    ENG_LOGI(kTag, "图片路径file：%s", file);
    eng::Texture* texture = eng::TextureCache::getInstance().addImage(file);
    if (texture) {
        setTexture(texture);
    }
}

void SpriteButton::onEnter() {
    eng::Sprite::onEnter();
    // The flag keeps registration and removal in pairs, so that the dispatcher holds the button
    // once however the node is entered and left.
    if (!m_bRegistered) {
        eng::Director::shared().getTouchDispatcher()->addTargetedDelegate(this, m_nPriority, true);
        m_bRegistered = true;
    }
}

void SpriteButton::onExit() {
    if (m_bRegistered) {
        eng::Director::shared().getTouchDispatcher()->removeDelegate(this);
        m_bRegistered = false;
    }
    eng::Sprite::onExit();
}

bool SpriteButton::hits(const eng::Touch* touch) const {
    const eng::Node* parent = getParent();
    // The bounding box is in the parent's coordinates, so the touch is converted to the parent's
    // space and not to the button's own.
    const eng::Vec2 point = parent ? parent->convertTouchToNodeSpace(touch) : touch->getLocation();
    return getBoundingBox().containsPoint(point);
}

// Stops the previous step first, so two scalings do not pull against each other when the finger
// crosses the edge quickly. The tag differs from that of the click action, so a running step does
// not make onTouchBegan() refuse a touch.
void SpriteButton::scaleTo(float scale) {
    stopActionByTag(kScaleActionTag);
    eng::Action* action = eng::ScaleTo::create(uikit::kButtonScaleSeconds, scale);
    action->setTag(kScaleActionTag);
    runAction(action);
}

bool SpriteButton::onTouchBegan(eng::Touch* touch) {
    const eng::Node* parent = getParent();
    if (!isVisible() || (parent && !parent->isVisible()) || !isVisibleRef(m_pTarget)) {
        return false;
    }
    // The click of the last release is still on its way; taking another touch now would let
    // onTouchEnded() stop that action before it has called the listener.
    if (getActionByTag(uikit::kButtonPressActionTag)) {
        return false;
    }
    if (!hits(touch)) {
        return false;
    }
    m_bPressed = true;
    if (m_bPressAnimation) {
        scaleTo(static_cast<float>(m_dBaseScale) * uikit::kButtonPressScale);
    }
    return true;
}

// Reacts only when the finger crosses the edge; moves that stay inside or outside change nothing.
// With a base scale of 0.8 the pressed size is 0.8 × 0.85 = 0.68, and leaving the box goes back to
// 0.8.
void SpriteButton::onTouchMoved(eng::Touch* touch) {
    const bool inside = hits(touch);
    const float base = static_cast<float>(m_dBaseScale);
    if (m_bPressed && !inside) {
        m_bPressed = false;
        if (m_bPressAnimation) {
            scaleTo(base);
        }
    } else if (!m_bPressed && inside) {
        m_bPressed = true;
        if (m_bPressAnimation) {
            setScale(base * uikit::kButtonReenterScale);
            scaleTo(base * uikit::kButtonPressScale);
        }
    }
}

void SpriteButton::onTouchEnded(eng::Touch* /*touch*/) {
    if (!m_bPressed) {
        return;
    }
    // Ends a shrinking step that may still be running, which would otherwise compete with the
    // scale-back below. It also stops actions that other code has run on this button.
    stopAllActions();
    const float base = static_cast<float>(m_dBaseScale);
    if (!m_bPressAnimation) {
        if (m_bTouchable) {
            // Even without an animation the click goes through an action, so the listener does not
            // run inside the touch dispatch.
            eng::Action* press = eng::CallFunc::create(this, &SpriteButton::clicked);
            press->setTag(uikit::kButtonPressActionTag);
            runAction(press);
        }
    } else if (m_bTouchable) {
        eng::Action* press = eng::Sequence::create({eng::ScaleTo::create(uikit::kButtonScaleSeconds, base),
                                                    eng::CallFunc::create(this, &SpriteButton::clicked)});
        press->setTag(uikit::kButtonPressActionTag);
        runAction(press);
    } else {
        // Carries no press tag, as no click is pending: the button can be touched again while it
        // grows back.
        runAction(eng::ScaleTo::create(uikit::kButtonScaleSeconds, base));
    }
    if (eng::Settings::shared().getBool(SOUND_EFFECT_KEY, true)) {
        playPressSound();
    }
    m_bPressed = false;
}

void SpriteButton::onTouchCancelled(eng::Touch* /*touch*/) {
    m_bPressed = false;
}

// Checks visibility again because time has passed since the touch began: the scale-back runs
// first, and a dialog may have been hidden meanwhile.
void SpriteButton::clicked() {
    const eng::Node* parent = getParent();
    if (!isVisible() || (parent && !parent->isVisible())) {
        return;
    }
    if (IsChatPanelShowing()) {
        return;
    }
    if (!m_pTarget || !m_pCallback || !isVisibleRef(m_pTarget)) {
        return;
    }
    // The handler may drop the last other reference to the target, so it is held until the call
    // returns. The call comes last, so no member is read after it.
    eng::Retained<eng::Ref> target(m_pTarget);
    (m_pTarget->*m_pCallback)();
}
