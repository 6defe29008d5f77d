/*
 * Shows a short message over a parent, either as a toast that rises, fades and goes, or as a
 * waiting box with a spinner that lasts until Clear or a timeout. Show puts the layer under a
 * shared tag, and create first removes whatever the parent holds under that tag, so notices
 * replace each other instead of piling up. init makes the box and leaves its contents to
 * buildToast or buildWaiting. A notice that ends by itself removes only its box; the empty layer
 * stays until Clear or the next notice.
 */
#include "Widgets/NoticeLayer.h"

#include "Widgets/UiKitDefs.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"

namespace {

// The box is the layer's only child with this tag.
constexpr int kBoxTag = 1;

}  // namespace

// The old notice is gone even if building the new one then fails. The result is not yet a child of
// the parent: whoever calls this directly must add it under uikit::kNoticeTag, or Clear and the
// next create will not find it.
CNoticeLayer* CNoticeLayer::create(eng::Node* parent, CNoticeStatus status, const char* text, double scale,
                                   const eng::Size& size) {
    if (parent) {
        if (eng::Node* old = parent->getChildByTag(uikit::kNoticeTag)) {
            // Stops the old box's animation and the waiting box's timer with it.
            old->setVisible(false);
            old->removeAllChildrenWithCleanup(true);
            parent->removeChild(old, true);
        }
    }
    // What the player is told, for the record of a run.
    ENG_LOGI("notice", "%s: %s", status == NOTICE_WAITING ? "waiting" : "toast", text != nullptr ? text : "");
    return eng::makeAutoreleased<CNoticeLayer>(status, text, scale, size);
}

// The parent owns the layer once it is added. Don't hold on to the returned pointer, since the
// next notice or Clear removes the layer.
CNoticeLayer* CNoticeLayer::Show(eng::Node* parent, CNoticeStatus status, const char* text, double scale) {
    if (parent == nullptr) {
        return nullptr;
    }
    CNoticeLayer* notice =
        create(parent, status, text, scale, eng::Size(uikit::kNoticeBoxWidth, uikit::kNoticeBoxHeight));
    if (notice != nullptr) {
        parent->addChild(notice, uikit::kNoticeZOrder, uikit::kNoticeTag);
        // What the player was told, for the record of a run.
        ENG_LOGI("notice", "%s: %s", status == NOTICE_WAITING ? "waiting" : "toast",
                 text != nullptr ? text : "");
    }
    return notice;
}

// Finds the notice by tag, so callers need not have kept it, and does nothing when there is none.
void CNoticeLayer::Clear(eng::Node* parent) {
    if (parent == nullptr) {
        return;
    }
    if (eng::Node* notice = parent->getChildByTag(uikit::kNoticeTag)) {
        notice->setVisible(false);
        notice->stopAllActions();
        notice->removeFromParentAndCleanup(true);
    }
}

bool CNoticeLayer::init(CNoticeStatus status, const char* text, double scale, const eng::Size& size) {
    if (!eng::Layer::init()) {
        return false;
    }
    m_status = status;
    setTouchPriority(uikit::kModalTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    const auto& r = uikit::kNoticeBoxRect;
    const auto& c = uikit::kNoticeBoxInsets;
    eng::NineSlice* box = eng::NineSlice::create(uikit::kNoticeBoxPicture, eng::Rect(r[0], r[1], r[2], r[3]),
                                                 eng::Rect(c[0], c[1], c[2], c[3]));
    if (!box) {
        return false;
    }
    // The size is in unscaled units, which the children share because the box's scale applies to
    // them too: 400 by 100 at scale 1.5 covers 600 by 150.
    box->setPreferredSize(size);
    box->setScale(static_cast<float>(scale));
    addChild(box, 0, kBoxTag);
    if (status == NOTICE_WAITING) {
        buildWaiting(box, text ? text : "", size);
    } else {
        buildToast(box, text ? text : "", size);
    }
    return true;
}

void CNoticeLayer::buildToast(eng::Node* box, const char* text, const eng::Size& size) {
    const eng::Size win = eng::Director::shared().getWinSize();
    // Starts below the middle by exactly the distance MoveBy travels, so the toast ends up
    // centred: in a 720 high window with a rise of 60 it goes from 300 to 360.
    box->setPosition(eng::Vec2(win.width / 2.f, win.height / 2.f - uikit::kToastRise));
    // The margin covers both sides together: a 400 wide box with a margin of 40 leaves a 360 wide
    // label, 20 free on each side.
    eng::Label* label = eng::Label::create(
        text, uikit::kUiFont, uikit::kNoticeFontSize,
        eng::Size(size.width - uikit::kToastLabelMargin, size.height - uikit::kToastLabelMargin),
        eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    if (label) {
        label->setColor(eng::Color3B(255, 255, 255));
        label->setPosition(eng::Vec2(size.width / 2.f, size.height / 2.f));
        box->addChild(label);
    }
    // The label fades with the box (opacity cascades).
    box->setOpacity(0);
    // A Spawn lasts as long as its longest part, so the hold runs alongside the rise and fade-in:
    // with 0.3, 0.2 and 1.5 seconds the fade-out begins at 1.5, not at 2.0. RemoveSelf has to stay
    // last and acts on the box.
    box->runAction(eng::Sequence::create({
        eng::Spawn::create({eng::MoveBy::create(uikit::kToastRiseSeconds, eng::Vec2(0.f, uikit::kToastRise)),
                            eng::FadeIn::create(uikit::kToastFadeInSeconds),
                            eng::DelayTime::create(uikit::kToastHoldSeconds)}),
        eng::FadeOut::create(uikit::kToastFadeOutSeconds),
        eng::RemoveSelf::create(true),
    }));
}

void CNoticeLayer::buildWaiting(eng::Node* box, const char* text, const eng::Size& size) {
    const eng::Size win = eng::Director::shared().getWinSize();
    box->setPosition(eng::Vec2(win.width / 2.f, win.height / 2.f));
    // The spinner is optional: without its picture the box still shows the text and keeps its
    // timer.
    if (eng::Sprite* spinner = eng::Sprite::create(uikit::kNoticeSpinnerPicture)) {
        spinner->setPosition(eng::Vec2(uikit::kWaitingSpinnerX, size.height / 2.f));
        spinner->runAction(
            eng::RepeatForever::create(eng::RotateBy::create(uikit::kWaitingSpinnerTurnSeconds, 360.f)));
        box->addChild(spinner);
    }
    eng::Label* label = eng::Label::create(text, uikit::kUiFont, uikit::kNoticeFontSize,
                                           eng::Size(uikit::kWaitingLabelWidth, uikit::kWaitingLabelHeight),
                                           eng::TextHAlignment::Left, eng::TextVAlignment::Center);
    if (label) {
        label->setColor(eng::Color3B(255, 255, 255));
        label->setPosition(eng::Vec2(size.width / 2.f + uikit::kWaitingLabelOffsetX, size.height / 2.f));
        box->addChild(label);
    }
    // Puts a limit on the wait, so a caller that never gets to Clear does not block the screen for
    // good. The timer belongs to the layer, not the box.
    scheduleOnce(ENG_SCHEDULE(CNoticeLayer::onWaitingTimeout), uikit::kWaitingTimeoutSeconds);
}

// Null once a toast has finished or a wait has run out, so check the result.
eng::Node* CNoticeLayer::getBox() const {
    return getChildByTag(kBoxTag);
}

// Swallowing applies only to touches that onTouchBegan claims, so registering a toast this way
// still lets its touches pass.
void CNoticeLayer::registerWithTouchDispatcher() {
    eng::Director::shared().getTouchDispatcher()->addTargetedDelegate(this, uikit::kModalTouchPriority, true);
}

bool CNoticeLayer::onTouchBegan(eng::Touch* /*touch*/) {
    // Only the waiting box blocks; a toast (and the empty layer it leaves
    // behind) lets every touch through.
    return isBlockingTouches();
}

void CNoticeLayer::onWaitingTimeout(float /*dt*/) {
    // Touches are given up first, because the layer outlives its box and would otherwise go on
    // taking them.
    setTouchEnabled(false);
    if (eng::Node* box = getBox()) {
        box->removeFromParent();
    }
}
