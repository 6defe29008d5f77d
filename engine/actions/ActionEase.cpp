/*
 * Runs an interval action on a bent clock: the wrapper counts the time, and its update passes the
 * eased progress straight to the inner action's update, so the inner action is never stepped here.
 * The inner action is retained from init to the destructor, and is started and stopped along with
 * the wrapper.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

#include "engine/base/Log.h"

namespace eng {

bool ActionEase::init(ActionInterval* inner) {
    if (!inner) {
        ENG_LOGE("Action", "ease of a null action");
        return false;
    }
    inner->retain();
    m_inner = inner;
    initWithDuration(inner->getDuration());
    return true;
}

ActionEase::~ActionEase() {
    if (m_inner) {
        m_inner->release();
    }
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    // The base stop clears the target, so a second stop, or one before any start, does not reach
    // the inner action.
    if (m_target) {
        m_inner->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    m_inner->update(ease(t));
}

namespace {

template <class E>
E* makeEase(ActionInterval* inner) {
    return makeAutoreleased<E>(inner);
}

ActionInterval* reversedInner(ActionInterval* inner) {
    // Null when the inner action has no reverse or its reverse is not an interval action; the
    // callers then return null too.
    return dynamic_cast<ActionInterval*>(inner->reverse());
}

}  // namespace

float EaseExponentialInOut::curve(float t) {
    // The ends are pinned because the formula misses them: at 0 it would give 2^-10 / 2, about
    // 0.0005.
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    const float u = t * 2.0f;
    if (u < 1.0f) {
        return 0.5f * std::pow(2.0f, 10.0f * (u - 1.0f));
    }
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (u - 1.0f)));
}

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* inner) {
    return makeEase<EaseExponentialInOut>(inner);
}

Action* EaseExponentialInOut::reverse() const {
    ActionInterval* r = reversedInner(m_inner);
    return r ? create(r) : nullptr;
}

float EaseExponentialIn::curve(float t) {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    return std::pow(2.0f, 10.0f * (t - 1.0f));
}

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* inner) {
    return makeEase<EaseExponentialIn>(inner);
}

Action* EaseExponentialIn::reverse() const {
    ActionInterval* r = reversedInner(m_inner);
    // In played backwards is Out: 1 - 2^(10((1 - t) - 1)) = 1 - 2^(-10t).
    return r ? EaseExponentialOut::create(r) : nullptr;
}

float EaseExponentialOut::curve(float t) {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    return 1.0f - std::pow(2.0f, -10.0f * t);
}

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* inner) {
    return makeEase<EaseExponentialOut>(inner);
}

Action* EaseExponentialOut::reverse() const {
    ActionInterval* r = reversedInner(m_inner);
    return r ? EaseExponentialIn::create(r) : nullptr;
}

}  // namespace eng
