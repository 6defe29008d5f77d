// The numbers behind the cannon's fire rules, apart from any node: shot
// spacing, the multiple a short score still pays for, the plus and minus
// steps of the multiple, and the idle kick's count-down.
#pragma once

#include <cstdint>

namespace firerules {

// Milliseconds between two shot attempts (halved by the top-speed skill).
inline constexpr int64_t kShotSpacingMs = 200;
inline constexpr int64_t kFastShotSpacingMs = 100;
// Seconds between two continuous-fire shots.
inline constexpr float kFireTickSeconds = 0.2f;
inline constexpr float kFastFireTickSeconds = 0.1f;
// Idle kick: the panel counts down during the last 30 s before 630 s.
inline constexpr int64_t kIdlePanelFromMs = 600000;
inline constexpr int64_t kIdleLeaveMs = 630000;
// Triple shots fan out by 15 degrees.
inline constexpr float kTripleSpread = 0.2617993877991494f;

bool SpacingAllows(int64_t nowMs, int64_t lastMs, bool fast);

// The cost of one shot: multiple x cannon level, x 3 for a triple shot.
int64_t ShotCost(int64_t multiple, int cannonLevel, bool triple);

// The multiple a score still pays for at this level and shot: the largest
// multiple of the step (25 up to a budget of 499, 100 up to 999, else 1000)
// whose cost fits; held to [min, max] (a result outside becomes min).
int LowerMultiple(int64_t score, int cannonLevel, bool triple, int minMultiple, int maxMultiple);

// The plus and minus buttons.
int MultipleUp(int multiple, int minMultiple, int maxMultiple);
int MultipleDown(int multiple, int minMultiple, int maxMultiple);

// The idle kick after `idleMs` without a shot: hidden, shown with the
// seconds left, or time to leave.
enum class IdleState { Hidden, Counting, Leave };
IdleState IdleKick(int64_t idleMs, int* secondsLeft);

// Aiming keys on the cannon's rotation in degrees (4 left, 6 right).
float AimStep(float rotation, int key, bool topChair);

}  // namespace firerules
