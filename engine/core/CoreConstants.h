// Numbers of the frame loop, the scheduler and the stage, kept in one place.
#pragma once

namespace eng::core {

// The frame interval the loop starts with (60 frames a second).
inline constexpr double kDefaultFrameInterval = 1.0 / 60.0;
// Time comparisons of timers and transitions allow one microsecond.
inline constexpr double kTimeTolerance = 1e-6;
// A real-time frame never counts for more than this (a stall or a debugger).
inline constexpr double kMaxRealFrameDelta = 0.25;
// Calls of one timer in one frame before its backlog is dropped.
inline constexpr unsigned kDefaultTimerCallCap = 64;
// Touch priority of a layer that does not choose one.
inline constexpr int kDefaultTouchPriority = 0;
// Wall-clock start of fixed-step runs: 2026-01-01 00:00:00 UTC.
inline constexpr double kFixedClockEpoch = 1767225600.0;

}  // namespace eng::core
