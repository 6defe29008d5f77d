// Rules of the formation waves and circle bursts that do not touch a node:
// the delays in game steps, the waits of each fish, which ring point a fish
// of the ring formation takes, and the ring geometry. The handlers in
// FormationMessages.cpp place the fish by these.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/MathAide.h"

namespace formation {

// Game steps in one second (one step every 0.025 s).
constexpr int kStepsPerSecond = 40;
// Delay between ring groups when the message gives none.
constexpr int kRingDefaultDelay = 60;   // ring formation, 1.5 s
constexpr int kBurstDefaultDelay = 80;  // circle burst, 2 s
// A circle burst starts its fish in rings of this many.
constexpr int kBurstRingSize = 30;
// Radius of the inner rings, times sy; the outer rings have the window width.
constexpr float kInnerRadius = 10.f;

// The four rings of the ring formation: fish kinds [firstKind, lastKind]
// take point ((index - firstIndex) mod points) of the rings of `points`.
struct RingBlock {
    int firstKind;
    int lastKind;
    int firstIndex;
    int points;
};
constexpr int kRingBlockCount = 4;
constexpr RingBlock kRingBlocks[kRingBlockCount] = {
    {0, 4, 0, 30},
    {5, 9, 150, 20},
    {10, 14, 250, 8},
    {15, 17, 290, 3},
};
constexpr int kMaxRingPoints = 30;
// Distinct ring points of all blocks (30 + 20 + 8 + 3).
constexpr int kRingSlotCount = 61;

// seconds x 40 as whole steps; `fallback` when that is below one step or not
// a number; held at INT32_MAX.
int DelaySteps(double seconds, int fallback);
// Steps a ring-formation fish of `kind` waits: kind x delay, held to
// [0, INT32_MAX].
int RingWait(int kind, int delay);
// Steps fish `index` of a circle burst waits: its ring of 30 times delay.
int BurstWait(int index, int delay);

// The ring point of fish `index` of `kind`, numbered 0..kRingSlotCount-1
// across the blocks; -1 for a kind without a ring (it takes the point of the
// fish before it). A fish whose index lies before its block's first index
// takes point 0 of its rings.
int RingSlot(int kind, int index);

// The ring formation's start (inner) and end (outer) points for a W x H
// window, by slot.
struct RingPoints {
    FPoint inner[kRingSlotCount];
    FPoint outer[kRingSlotCount];
};
void BuildRingPoints(float W, float H, RingPoints* out);

// The straight path of a ring or burst fish: (start, start, end) at `step`.
void BuildRingPath(FPoint start, FPoint end, float step, std::vector<FPointAngle>& out);

}  // namespace formation
