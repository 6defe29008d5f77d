// A horizontal slider: a track picture, a progress picture cut at the value
// and a thumb. The value lies in [min, max] (0..100 by default); the content
// size is the track's.
//
// Setting the value from code reports nothing. Touches set the value from
// the finger's position along the track and report it when it changed;
// the move and up calls work without a down, for parents that forward only
// those.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/widgets/Menu.h"

namespace eng {

class Sprite;

class Slider : public Node, public TouchDelegate {
public:
    using Callback = std::function<void(Slider*)>;

    // Null when a picture cannot be had.
    static Slider* create(const std::string& trackFile, const std::string& progressFile,
                          const std::string& thumbFile);
    using Node::init;
    bool init(const std::string& trackFile, const std::string& progressFile, const std::string& thumbFile);

    void setMinimumValue(float value);
    void setMaximumValue(float value);
    float getMinimumValue() const { return m_min; }
    float getMaximumValue() const { return m_max; }
    // Clamped to the range; reports nothing.
    void setValue(float value);
    float getValue() const { return m_value; }

    // The handler receives the slider as its sender. The target is not
    // retained (it usually owns the slider).
    void setTarget(Ref* target, MenuHandler handler);
    void setCallback(Callback callback) { m_callback = std::move(callback); }

    // Default on, priority 0, swallowing what it claims.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }

    // The value that a world point stands for (clamped).
    float valueForWorldPoint(const Vec2& worldPoint) const;

    // A down claims a touch on the track or the thumb.
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override {}

    Sprite* getThumb() const { return m_thumb.get(); }
    Sprite* getProgress() const { return m_progress.get(); }

    void onEnter() override;
    void onExit() override;

    // Made through create() (public for makeAutoreleased).
    Slider() = default;

protected:
    ~Slider() override;

private:
    void layout();
    // Sets the value from a touch and reports a change.
    void follow(const Touch* touch);

    Retained<Sprite> m_track;  // children
    Retained<Sprite> m_progress;
    Retained<Sprite> m_thumb;
    Rect m_progressRect;  // the whole progress picture
    float m_min = 0.f;
    float m_max = 100.f;
    float m_value = 0.f;
    Ref* m_target = nullptr;  // not retained
    MenuHandler m_handler = nullptr;
    Callback m_callback;
    bool m_touchEnabled = true;
    bool m_registered = false;
};

}  // namespace eng
