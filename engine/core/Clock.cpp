/*
 * Hands out frame steps and derives the wall time from them: one clock advances by the interval it
 * is given, the other measures a steady clock that system time changes do not move.
 */
#include "engine/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace eng {

WallTime Clock::wallTime() const {
    // In whole microseconds, so that a large epoch does not eat the fraction.
    const int64_t micros = std::llround(m_epoch * 1e6) + std::llround(elapsed() * 1e6);
    WallTime t;
    t.seconds = micros / 1000000;
    t.microseconds = micros % 1000000;
    // Integer division truncates towards zero, so before the epoch the remainder is negative: -1
    // microsecond gives 0 s and -1, corrected to -1 s and 999999.
    if (t.microseconds < 0) {
        t.microseconds += 1000000;
        t.seconds -= 1;
    }
    return t;
}

double FixedStepClock::nextFrameDelta(double interval) {
    m_elapsed += interval;
    return interval;
}

RealClock::RealClock() : m_start(Steady::now()) {
    using namespace std::chrono;
    m_epoch = duration<double>(system_clock::now().time_since_epoch()).count();
}

double RealClock::nextFrameDelta(double interval) {
    const auto now = Steady::now();
    if (!m_hasLast) {
        m_hasLast = true;
        m_last = now;
        return interval;
    }
    const double dt = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    return std::clamp(dt, 0.0, kMaxDelta);
}

double RealClock::elapsed() const {
    return std::chrono::duration<double>(Steady::now() - m_start).count();
}

}  // namespace eng
