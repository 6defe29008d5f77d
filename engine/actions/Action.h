// Actions: timed changes of a node, stepped by the ActionManager once per
// frame with the frame's dt.
//
// Timing: an action's first step comes at the first action pass after it was
// started; every step adds the frame dt to its elapsed time, and an interval
// action is done when elapsed >= duration - 1 µs, so a 1.2-s action lasts
// exactly 72 frames at 60 frames a second. What is left of a step after an
// action ends (its leftover) is handed on by sequences and repeats, so an
// action that follows a 0.1-s one starts in the frame the first one ends.
//
// ActionInterval is also the base for custom actions: override
// startWithTarget (save the start state; call the base), update(t) for the
// progress t in 0..1, and optionally step(dt), stop() (called when the action
// ends and when it is stopped early; call the base) and isDone().
#pragma once

#include "engine/base/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A new action doing the opposite, auto-released; null for kinds that have
    // no reverse.
    virtual Action* reverse() const { return nullptr; }

    virtual bool isDone() const { return true; }
    // Binds the action to its node and resets it to the beginning.
    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is stopped; unbinds the target.
    virtual void stop();
    // One frame of dt seconds.
    virtual void step(float dt);
    // Progress t in 0..1 (actions without a duration ignore it).
    virtual void update(float t);

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;
    ~Action() override = default;

    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = kInvalidTag;
};

// An action with a known duration (instant ones have 0).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }
    // Seconds of the last step past the end (0 while running). Sequences and
    // repeats hand it to whatever runs next.
    virtual double leftover() const { return 0.0; }

protected:
    float m_duration = 0.0f;
};

class ActionInterval : public FiniteTimeAction {
public:
    // Ends when elapsed >= duration - this.
    static constexpr double kEndTolerance = 1e-6;

    bool init(float duration) { return initWithDuration(duration); }
    bool initWithDuration(float duration);

    double getElapsed() const { return m_elapsed; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    // Adds dt and calls update with the progress (exactly 1 on the last step).
    void step(float dt) override;
    double leftover() const override;

protected:
    ActionInterval() = default;

    double m_elapsed = 0.0;
};

class ActionInstant : public FiniteTimeAction {
public:
    bool init() { return true; }
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    // Performs the action (update(1)) and hands the whole dt on.
    void step(float dt) override;
    double leftover() const override { return m_leftover; }

protected:
    ActionInstant() = default;

    bool m_done = false;
    double m_leftover = 0.0;
};

}  // namespace eng
