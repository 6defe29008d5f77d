/*
 * Maps a value in a range to a thumb position and a cut progress picture, and maps touches back to
 * a value. Each change of value or range passes through setValue, which clamps it and lays out the
 * children without reporting. Touches go through follow, which calls setValue and then tells the
 * callback and the target if the value really changed. Registration with the touch dispatcher
 * follows the stage and the enabled flag.
 */
#include "engine/widgets/Slider.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/WidgetConstants.h"
#include "engine/widgets/WidgetGeometry.h"

namespace eng {

// Defined here, where Sprite is a complete type; the header just declares its name.
Slider::~Slider() = default;

Slider* Slider::create(const std::string& trackFile, const std::string& progressFile,
                       const std::string& thumbFile) {
    return makeAutoreleased<Slider>(trackFile, progressFile, thumbFile);
}

bool Slider::init(const std::string& trackFile, const std::string& progressFile,
                  const std::string& thumbFile) {
    if (!Node::init()) {
        return false;
    }
    m_track = Sprite::create(trackFile);
    m_progress = Sprite::create(progressFile);
    m_thumb = Sprite::create(thumbFile);
    if (!m_track || !m_progress || !m_thumb) {
        return false;
    }
    m_min = kSliderDefaultMin;
    m_max = kSliderDefaultMax;
    m_value = m_min;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(m_track->getContentSize());
    // Keeps the uncut rectangle, because layout overwrites the sprite's own and each new cut must
    // start from the whole.
    m_progressRect = m_progress->getTextureRect();
    m_track->setAnchorPoint(Vec2(0.f, 0.f));
    // Anchored at its left edge, so the progress picture grows to the right from the start of the
    // track.
    m_progress->setAnchorPoint(Vec2(0.f, 0.5f));
    m_thumb->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(m_track.get(), 0);
    addChild(m_progress.get(), 1);
    addChild(m_thumb.get(), 2);
    layout();
    return true;
}

void Slider::layout() {
    const Size size = getContentSize();
    const float span = m_max - m_min;
    // An empty range counts as 0, which avoids dividing by zero. For value 25 in 0..100 on a track
    // 200 wide, t is 0.25: the thumb sits at x = 50 and a quarter of the progress picture shows.
    const float t = span > 0.f ? (m_value - m_min) / span : 0.f;
    m_progress->setPosition(Vec2(0.f, size.height * 0.5f));
    Rect shown = m_progressRect;
    shown.size.width = m_progressRect.size.width * t;
    m_progress->setTextureRect(shown);
    m_thumb->setPosition(Vec2(size.width * t, size.height * 0.5f));
}

void Slider::setMinimumValue(float value) {
    m_min = value;
    // The other bound is pulled along so that min never exceeds max, which clamp requires. Raising
    // the minimum of 0..100 to 150 makes the range 150..150 and the value 150.
    m_max = std::max(m_max, m_min);
    setValue(m_value);
}

void Slider::setMaximumValue(float value) {
    m_max = value;
    m_min = std::min(m_min, m_max);
    setValue(m_value);
}

void Slider::setValue(float value) {
    m_value = std::clamp(value, m_min, m_max);
    layout();
}

void Slider::setTarget(Ref* target, MenuHandler handler) {
    m_target = target;
    m_handler = handler;
}

float Slider::valueForWorldPoint(const Vec2& worldPoint) const {
    const float width = getContentSize().width;
    const float x = convertToNodeSpace(worldPoint).x;
    // Points beyond the ends count as the ends, and a track without width gives the minimum. At x
    // = 50 on a width of 200 in 0..100 the result is 25.
    const float t = width > 0.f ? std::clamp(x / width, 0.f, 1.f) : 0.f;
    return m_min + t * (m_max - m_min);
}

void Slider::follow(const Touch* touch) {
    if (!touch) {
        return;
    }
    const float before = m_value;
    setValue(valueForWorldPoint(touch->getLocation()));
    if (m_value == before) {
        return;
    }
    // The slider and the target are held because the callback or the handler may release either of
    // them.
    Retained<Slider> self(this);
    Retained<Ref> target(m_target);
    if (m_callback) {
        // Calls a copy, so a callback that sets a new one does not destroy the function while it
        // runs.
        Callback callback = m_callback;
        callback(this);
    }
    if (target && m_handler) {
        (target.get()->*m_handler)(this);
    }
}

bool Slider::onTouchBegan(Touch* touch) {
    if (!touch || !isVisibleWithAncestors(this)) {
        return false;
    }
    // The thumb is tested separately because at either end of the track half of it hangs over the
    // edge.
    if (!hitsContent(this, touch->getLocation()) && !hitsContent(m_thumb.get(), touch->getLocation())) {
        return false;
    }
    // The value jumps to the finger on the down itself, and a change is reported at once.
    follow(touch);
    return true;
}

void Slider::onTouchMoved(Touch* touch) {
    follow(touch);
}

void Slider::onTouchEnded(Touch* touch) {
    follow(touch);
}

void Slider::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) {
        return;
    }
    m_touchEnabled = enabled;
    TouchDispatcher* dispatcher = Director::shared().getTouchDispatcher();
    // Off stage this just records the flag, and onEnter does the registering.
    if (isRunning() && enabled && !m_registered) {
        dispatcher->addTargetedDelegate(this, kDefaultWidgetTouchPriority, true);
        m_registered = true;
    } else if (!enabled && m_registered) {
        dispatcher->removeDelegate(this);
        m_registered = false;
    }
}

void Slider::onEnter() {
    if (m_touchEnabled && !m_registered) {
        Director::shared().getTouchDispatcher()->addTargetedDelegate(this, kDefaultWidgetTouchPriority, true);
        m_registered = true;
    }
    Node::onEnter();
}

void Slider::onExit() {
    Node::onExit();
    if (m_registered) {
        Director::shared().getTouchDispatcher()->removeDelegate(this);
        m_registered = false;
    }
}

}  // namespace eng
