/*
 * Keeps the clock behind actions: starting resets it, each step adds dt and turns the elapsed time
 * into a progress for update, and time past the end is reported as leftover.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace eng {

void Action::startWithTarget(Node* target) {
    m_target = target;
    m_originalTarget = target;
}

void Action::stop() {
    // m_originalTarget stays set, so it still gives the node after the action has ended.
    m_target = nullptr;
}

void Action::step(float /*dt*/) {}

void Action::update(float /*t*/) {}

bool ActionInterval::initWithDuration(float duration) {
    m_duration = duration > 0.0f ? duration : 0.0f;
    m_elapsed = 0.0;
    return true;
}

bool ActionInterval::isDone() const {
    return m_elapsed >= static_cast<double>(m_duration) - kEndTolerance;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0.0;
}

void ActionInterval::step(float dt) {
    m_elapsed += dt;
    if (isDone()) {
        update(1.0f);
        return;
    }
    const double t = m_duration > 0.0f ? m_elapsed / m_duration : 1.0;
    update(static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

double ActionInterval::leftover() const {
    if (!isDone()) {
        return 0.0;
    }
    // The tolerance can end an action at 0.0999995 of 0.1 s; that shortfall must count as 0, not
    // as negative time.
    return std::max(0.0, m_elapsed - static_cast<double>(m_duration));
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
    m_leftover = 0.0;
}

void ActionInstant::step(float dt) {
    m_done = true;
    m_leftover = dt > 0.0f ? dt : 0.0;
    update(1.0f);
}

}  // namespace eng
