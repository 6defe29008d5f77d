/*
 * Turns message delays into whole game steps and lays out the fish rings. RingSlot and
 * BuildRingPoints walk kRingBlocks in the same order with the same running offset, so a slot from
 * one indexes the points filled by the other.
 */
#include "Game/FormationRules.h"

#include <algorithm>
#include <climits>

namespace formation {

static_assert(kRingSlotCount == 30 + 20 + 8 + 3);

int DelaySteps(double seconds, int fallback) {
    const double steps = seconds * kStepsPerSecond;
    // The negated comparison also sends NaN to the fallback, since NaN fails every >= test.
    if (!(steps >= 1.0)) {
        return fallback;
    }
    if (steps >= static_cast<double>(INT32_MAX)) {
        return INT32_MAX;
    }
    return static_cast<int>(steps);
}

namespace {

int HeldProduct(int64_t a, int64_t b) {
    return static_cast<int>(std::clamp<int64_t>(a * b, 0, INT32_MAX));
}

}  // namespace

int RingWait(int kind, int delay) {
    return HeldProduct(kind, delay);
}

int BurstWait(int index, int delay) {
    return HeldProduct(index / kBurstRingSize, delay);
}

int RingSlot(int kind, int index) {
    int first = 0;
    for (const RingBlock& block : kRingBlocks) {
        if (kind >= block.firstKind && kind <= block.lastKind) {
            const int offset = index - block.firstIndex;
            // Kind 7 with index 173 has offset 23; 23 % 20 is 3, and the 30 slots of the first
            // block make it slot 33. A negative offset would leave a negative remainder, hence the
            // 0.
            return first + (offset < 0 ? 0 : offset % block.points);
        }
        first += block.points;
    }
    return -1;
}

void BuildRingPoints(float W, float H, RingPoints* out) {
    const float cx = W / 2.f, cy = H / 2.f;
    const float inner = kInnerRadius * H / 768.f;
    int first = 0;
    for (const RingBlock& block : kRingBlocks) {
        MathAide::BuildCircle(cx, cy, inner, out->inner + first, block.points);
        MathAide::BuildCircle(cx, cy, W, out->outer + first, block.points);
        first += block.points;
    }
}

void BuildRingPath(FPoint start, FPoint end, float step, std::vector<FPointAngle>& out) {
    const float x[3] = {start.x, start.x, end.x};
    const float y[3] = {start.y, start.y, end.y};
    MathAide::BuildLinear(x, y, 3, out, step);
}

}  // namespace formation
