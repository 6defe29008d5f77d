// Interval action kinds: moves, scales, rotations, fades, tints, blinks, jumps,
// bezier paths, delays, and the containers sequence, spawn, repeat and repeat
// forever. Each create() returns an auto-released action (null when the
// arguments are unusable).
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace eng {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* reverse() const override;

protected:
    Vec2 m_delta;
    Vec2 m_start;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    Action* reverse() const override { return nullptr; }

private:
    Vec2 m_end;
};

// Scales x and y from the current values to the given ones.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_startX = 1.0f, m_startY = 1.0f;
    float m_endX = 1.0f, m_endY = 1.0f;
    float m_deltaX = 0.0f, m_deltaY = 0.0f;
};

// Multiplies the current scale by the given factors over the duration.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    Action* reverse() const override;
};

// Rotates to the given angles (degrees, clockwise) along the shorter way.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    static RotateTo* create(float duration, float degreesX, float degreesY);
    bool init(float duration, float degreesX, float degreesY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_endX = 0.0f, m_endY = 0.0f;
    float m_startX = 0.0f, m_startY = 0.0f;
    float m_deltaX = 0.0f, m_deltaY = 0.0f;
};

// Adds the given angles over the duration. The rotation is the start value
// plus the angle done so far, never wrapped into 0..360, so a node rotated by
// 1080 degrees reads back 1080 more than before.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    static RotateBy* create(float duration, float degreesX, float degreesY);
    bool init(float duration, float degreesX, float degreesY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* reverse() const override;

protected:
    float m_angleX = 0.0f, m_angleY = 0.0f;
    float m_startX = 0.0f, m_startY = 0.0f;
};

// Changes the opacity from its value at the start to a given one.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t m_from = 255;
    uint8_t m_to = 255;
};

// Sets the opacity to 0 when it starts and raises it to 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 255); }
    void startWithTarget(Node* target) override;
    Action* reverse() const override;
};

// Lowers the opacity from its current value to 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 0); }
    Action* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    bool init(float duration, const Color3B& to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B m_from;
    Color3B m_to;
};

// Adds signed amounts to each colour channel (clamped to 0..255).
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    bool init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* reverse() const override;

private:
    int16_t m_deltaR = 0, m_deltaG = 0, m_deltaB = 0;
    int16_t m_fromR = 0, m_fromG = 0, m_fromB = 0;
};

// Toggles visibility `times` times over the duration; restores the original
// visibility when it ends or is stopped.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    bool init(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* reverse() const override;

private:
    int m_times = 0;
    bool m_originalVisible = true;
};

// Jumps `jumps` times, each `height` high, while moving by delta.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* reverse() const override;

protected:
    Vec2 m_start;
    Vec2 m_delta;
    float m_height = 0.0f;
    int m_jumps = 0;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    Action* reverse() const override { return nullptr; }

private:
    Vec2 m_end;
};

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

// A cubic bezier path relative to the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* reverse() const override;

protected:
    BezierConfig m_config;
    Vec2 m_start;
};

// A cubic bezier path in absolute positions.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    Action* reverse() const override { return nullptr; }

private:
    BezierConfig m_absolute;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float /*t*/) override {}
    Action* reverse() const override;
};

// The common part of the containers (sequence, spawn, repeat): a step and an
// eased update both come down to advancing the container's own clock.
class ActionContainer : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Advances to t × duration (used when wrapped in an ease).
    void update(float t) override;
    double leftover() const override { return m_leftover; }

protected:
    ActionContainer() = default;

    // Runs the contained actions on by dt seconds (negative counts as 0).
    virtual void advance(double dt) = 0;

    double m_clock = 0.0;
    double m_leftover = 0.0;
};

// Runs its actions one after the other. An action ending within a step hands
// the rest of that step to the next one, which starts in the same frame.
class Sequence : public ActionContainer {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    Action* reverse() const override;

private:
    void advance(double dt) override;

    std::vector<FiniteTimeAction*> m_actions;  // retained
    size_t m_index = 0;
    bool m_currentStarted = false;
};

// Runs its actions together; done when the longest is done.
class Spawn : public ActionContainer {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    Action* reverse() const override;

private:
    void advance(double dt) override;

    std::vector<FiniteTimeAction*> m_actions;  // retained
    std::vector<bool> m_running;
};

// Runs an action `times` times; each run restarts it and hands on the leftover.
class Repeat : public ActionContainer {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    Action* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return m_inner; }

private:
    void advance(double dt) override;

    FiniteTimeAction* m_inner = nullptr;  // retained
    unsigned m_times = 0;
    unsigned m_done = 0;
    bool m_innerRunning = false;
};

// Runs an interval action again and again, restarting it with the leftover of
// the step in which it ended. Never done.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    Action* reverse() const override;
    ActionInterval* getInnerAction() const { return m_inner; }

private:
    ActionInterval* m_inner = nullptr;  // retained
};

}  // namespace eng
