// The system's own actions: a shake around the node's position that grows to
// full strength, an endless turn at a given speed, and a progress timer whose
// sprite colour follows its percentage with the action that drives it.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionProgress.h"
#include "engine/base/Types.h"
#include "engine/widgets/ProgressTimer.h"

// Moves the node by a random offset in (-strength..strength) × progress on
// every step; the node is back at its start position when the action ends or
// is stopped.
class CShakeAction : public eng::ActionInterval {
public:
    static CShakeAction* create(float duration, float strength);
    static CShakeAction* createWithStrength(float duration, float strengthX, float strengthY);
    bool init(float duration, float strengthX, float strengthY);

    void startWithTarget(eng::Node* target) override;
    void update(float t) override;
    void stop() override;

    CShakeAction() = default;

private:
    float m_strengthX = 0.f;
    float m_strengthY = 0.f;
    eng::Vec2 m_startPosition;
};

// Turns the node endlessly, `speed` turns a second, on both rotation axes.
class CRotateForever : public eng::RotateBy {
public:
    static CRotateForever* create(float speed);
    using eng::RotateBy::init;
    bool init(float speed);

    void startWithTarget(eng::Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }

    CRotateForever() = default;

private:
    float m_speed = 0.f;
    float m_elapsedSeconds = 0.f;
    float m_startRotationX = 0.f;
    float m_startRotationY = 0.f;
};

// A progress timer over a sprite whose colour can run from a start colour to
// an end colour with the percentage.
class CProgressTimerEx : public eng::ProgressTimer {
public:
    static CProgressTimerEx* createEx(eng::Sprite* sprite);
    using eng::ProgressTimer::init;
    bool initEx(eng::Sprite* sprite);

    // The sprite's current colour becomes the start, `color` the end.
    void setColor(const eng::Color3B& color) override;
    // Sprite colour = start + (end - start) × p per channel (p in 0..1).
    void setPercentageColor(float p);
    bool hasColorChange() const { return m_colorChange; }

    CProgressTimerEx() = default;

private:
    eng::Color3B m_startColor;
    eng::Color3B m_endColor;
    bool m_colorChange = false;
};

// Progress-to on a CProgressTimerEx that also moves its colour.
class CProgressToEx : public eng::ProgressTo {
public:
    static CProgressToEx* create(float duration, float toPercentage, CProgressTimerEx* timer);
    using eng::ProgressTo::init;
    bool init(float duration, float toPercentage, CProgressTimerEx* timer);

    void update(float t) override;

    CProgressToEx() = default;

private:
    CProgressTimerEx* m_timer = nullptr;  // the target it runs on
};
