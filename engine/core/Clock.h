// Frame time sources. The Director asks its clock for each frame's dt; tests
// use fixed steps, the desktop app real time. The wall time (seconds and
// microseconds since the epoch) is the clock's epoch plus its elapsed time, so
// that millisecond clocks built on it are deterministic under fixed steps.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/core/CoreConstants.h"

namespace eng {

struct WallTime {
    int64_t seconds = 0;
    int64_t microseconds = 0;  // 0..999999
    int64_t milliseconds() const { return seconds * 1000 + microseconds / 1000; }
};

class Clock {
public:
    virtual ~Clock() = default;
    // The dt of the next frame for the given frame interval.
    virtual double nextFrameDelta(double interval) = 0;
    // Called when the loop restarts after a stop: the next dt is one interval.
    virtual void restart() {}
    // Seconds of clock time handed out or passed so far.
    virtual double elapsed() const = 0;

    void setWallEpoch(double secondsSinceEpoch) { m_epoch = secondsSinceEpoch; }
    double wallEpoch() const { return m_epoch; }
    WallTime wallTime() const;
    double wallSeconds() const { return m_epoch + elapsed(); }

protected:
    double m_epoch = 0.0;
};

// One interval per frame.
class FixedStepClock : public Clock {
public:
    static constexpr double kDefaultEpoch = core::kFixedClockEpoch;
    FixedStepClock() { m_epoch = kDefaultEpoch; }
    double nextFrameDelta(double interval) override;
    double elapsed() const override { return m_elapsed; }
    // Moves clock time on outside the frame loop (time spent in the background).
    void advance(double seconds) { m_elapsed += seconds; }

private:
    double m_elapsed = 0.0;
};

// Real time; a frame's dt is clamped to kMaxDelta, and the first frame after a
// start or restart gets one interval.
class RealClock : public Clock {
public:
    static constexpr double kMaxDelta = core::kMaxRealFrameDelta;
    // The epoch is the system time at construction.
    RealClock();
    double nextFrameDelta(double interval) override;
    void restart() override { m_hasLast = false; }
    double elapsed() const override;

private:
    using Steady = std::chrono::steady_clock;
    Steady::time_point m_start;
    Steady::time_point m_last;
    bool m_hasLast = false;
};

}  // namespace eng
