/*
 * Drives node positions, rotations and progress colours over time. The shake and the turn remember
 * the node's state in startWithTarget and compute each frame from it, so their changes do not pile
 * up, but anything else that moves or turns the node meanwhile is overwritten. The colour change
 * needs two partners: setColor on the timer fixes the start and end colours, and the progress
 * action then calls setPercentageColor on each update. Without the setColor call the action moves
 * only the percentage.
 */
#include "Widgets/CustomActions.h"

#include <cstdlib>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"

namespace {

// Uniform in -limit..limit.
float randomSpread(float limit) {
    const float unit = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
    return (unit * 2.f - 1.f) * limit;
}

// The colour a progress timer's sprite takes when it is made.
constexpr eng::Color3B kProgressStartColor{255, 255, 255};

}  // namespace

// ---- CShakeAction -----------------------------------------------------------

CShakeAction* CShakeAction::create(float duration, float strength) {
    return createWithStrength(duration, strength, strength);
}

CShakeAction* CShakeAction::createWithStrength(float duration, float strengthX, float strengthY) {
    return eng::makeAutoreleased<CShakeAction>(duration, strengthX, strengthY);
}

bool CShakeAction::init(float duration, float strengthX, float strengthY) {
    if (!initWithDuration(duration)) {
        return false;
    }
    m_strengthX = strengthX;
    m_strengthY = strengthY;
    return true;
}

void CShakeAction::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    if (target) {
        m_startPosition = target->getPosition();
    }
}

void CShakeAction::update(float t) {
    if (!m_target) {
        return;
    }
    const float rx = randomSpread(m_strengthX);
    const float ry = randomSpread(m_strengthY);
    // The range grows with t: at strength 10 and t 0.5 the offset stays within -5..5.
    m_target->setPosition(m_startPosition + eng::Vec2(rx * t, ry * t));
}

void CShakeAction::stop() {
    if (m_target) {
        // Needs m_target, so it comes before the base class's stop.
        m_target->setPosition(m_startPosition);
    }
    eng::ActionInterval::stop();
}

// ---- CRotateForever ---------------------------------------------------------

CRotateForever* CRotateForever::create(float speed) {
    return eng::makeAutoreleased<CRotateForever>(speed);
}

bool CRotateForever::init(float speed) {
    // These base values do not set the pace: step never calls the base class, and m_speed alone
    // decides.
    if (!eng::RotateBy::init(1.f, 360.f, 360.f)) {
        return false;
    }
    m_speed = speed;
    return true;
}

void CRotateForever::startWithTarget(eng::Node* target) {
    eng::RotateBy::startWithTarget(target);
    m_elapsedSeconds = 0.f;
    if (target) {
        m_startRotationX = target->getRotationX();
        m_startRotationY = target->getRotationY();
    }
}

void CRotateForever::step(float dt) {
    if (!m_target) {
        return;
    }
    m_elapsedSeconds += dt;
    // At speed 0.5, after 2.5 seconds, turns is 1.25 and drops to 0.25, so the node stands 90
    // degrees past its start.
    float turns = m_elapsedSeconds * m_speed;
    if (turns > 1.f) {
        turns -= 1.f;
    }
    m_target->setRotationX(m_startRotationX + 360.f * turns);
    m_target->setRotationY(m_startRotationY + 360.f * turns);
}

// ---- CProgressTimerEx -------------------------------------------------------

CProgressTimerEx* CProgressTimerEx::createEx(eng::Sprite* sprite) {
    auto* timer = new CProgressTimerEx();
    if (!timer->initEx(sprite)) {
        timer->release();
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

bool CProgressTimerEx::initEx(eng::Sprite* sprite) {
    if (!sprite) {
        return false;
    }
    sprite->setColor(kProgressStartColor);
    return eng::ProgressTimer::init(sprite);
}

void CProgressTimerEx::setColor(const eng::Color3B& color) {
    eng::Sprite* sprite = getSprite();
    // The sprite keeps its colour for now. A call in the middle of a change starts the next one
    // from the colour shown then.
    m_startColor = sprite ? sprite->getColor() : getColor();
    m_endColor = color;
    m_colorChange = true;
}

void CProgressTimerEx::setPercentageColor(float p) {
    eng::Sprite* sprite = getSprite();
    if (!m_colorChange || !sprite) {
        return;
    }
    auto channel = [p](uint8_t from, uint8_t to) {
        const float value =
            static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * p;
        // Clamped because converting a float beyond the range of uint8_t is undefined. From 255 to
        // 0 at p 0.25 gives 191.
        return static_cast<uint8_t>(value < 0.f ? 0.f : (value > 255.f ? 255.f : value));
    };
    sprite->setColor(eng::Color3B{channel(m_startColor.r, m_endColor.r),
                                  channel(m_startColor.g, m_endColor.g),
                                  channel(m_startColor.b, m_endColor.b)});
}

// ---- CProgressToEx ----------------------------------------------------------

CProgressToEx* CProgressToEx::create(float duration, float toPercentage, CProgressTimerEx* timer) {
    return eng::makeAutoreleased<CProgressToEx>(duration, toPercentage, timer);
}

bool CProgressToEx::init(float duration, float toPercentage, CProgressTimerEx* timer) {
    m_timer = timer;
    return eng::ProgressTo::init(duration, toPercentage);
}

void CProgressToEx::update(float t) {
    eng::ProgressTo::update(t);
    // t is the action's progress, not the percentage: a bar going from 50 to 80 still takes the
    // whole colour change. On any other target only the base class's update applies.
    if (m_timer && m_target == m_timer) {
        m_timer->setPercentageColor(t);
    }
}
