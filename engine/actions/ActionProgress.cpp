/*
 * Moves a progress timer's percentage in a straight line over the action's duration, from the
 * value found at the start or from a given one.
 */
#include "engine/actions/ActionProgress.h"

#include "engine/base/Log.h"
#include "engine/widgets/ProgressTimer.h"

namespace eng {

ProgressTo* ProgressTo::create(float duration, float percentage) {
    return makeAutoreleased<ProgressTo>(duration, percentage);
}

bool ProgressTo::init(float duration, float percentage) {
    initWithDuration(duration);
    m_to = percentage;
    return true;
}

// Null when the target is unset or of another type, which turns update() into a no-op.
ProgressTimer* ProgressTo::timer() const {
    return dynamic_cast<ProgressTimer*>(m_target);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (ProgressTimer* t = timer()) {
        m_from = t->getPercentage();
    } else {
        ENG_LOGW("Action", "progress action on a node that is not a progress timer");
    }
}

void ProgressTo::update(float t) {
    if (ProgressTimer* progress = timer()) {
        // From 20 to 80, t = 0.5 gives 50; the end uses m_to itself, free of rounding.
        progress->setPercentage(t >= 1.0f ? m_to : m_from + (m_to - m_from) * t);
    }
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return makeAutoreleased<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::init(float duration, float fromPercentage, float toPercentage) {
    ProgressTo::init(duration, toPercentage);
    m_givenFrom = fromPercentage;
    return true;
}

void ProgressFromTo::startWithTarget(Node* target) {
    ProgressTo::startWithTarget(target);
    // Must follow the base call, which sets m_from from the timer.
    m_from = m_givenFrom;
}

Action* ProgressFromTo::reverse() const {
    return ProgressFromTo::create(m_duration, m_to, m_givenFrom);
}

}  // namespace eng
