/*
 * Pure arithmetic for firing, with no stored state: callers pass in times, score, level and
 * limits, and keep the results themselves. LowerMultiple divides the score by the ShotCost of
 * multiple 1 to find what it can pay for. MultipleUp and MultipleDown walk the same ladder in
 * opposite directions and wrap at its ends.
 */
#include "Game/FireRules.h"

#include <cmath>

namespace firerules {

bool SpacingAllows(int64_t nowMs, int64_t lastMs, bool fast) {
    return nowMs - lastMs >= (fast ? kFastShotSpacingMs : kShotSpacingMs);
}

int64_t ShotCost(int64_t multiple, int cannonLevel, bool triple) {
    return multiple * cannonLevel * (triple ? 3 : 1);
}

int LowerMultiple(int64_t score, int cannonLevel, bool triple, int minMultiple, int maxMultiple) {
    // A level below 1 counts as 1, which keeps the divisor above zero.
    const int64_t perMultiple = ShotCost(1, cannonLevel < 1 ? 1 : cannonLevel, triple);
    const int64_t budget = score / perMultiple;
    const int64_t step =
        (budget >= 10 && budget <= 499) ? 25 : ((budget >= 500 && budget <= 999) ? 100 : 1000);
    // Score 7000 at level 4 with triple costs 12 per multiple: budget 583, step 100, result 500.
    const int64_t multiple = budget / step * step;
    if (multiple < minMultiple || multiple > maxMultiple) {
        return minMultiple;
    }
    return static_cast<int>(multiple);
}

int MultipleUp(int m, int minMultiple, int maxMultiple) {
    int next;
    if (m >= maxMultiple) {
        next = minMultiple;
    } else if (minMultiple == 1) {
        next = m < 5 ? m + 1 : (m <= 9 ? m + 5 : m + 10);
    } else {
        next = m < 25 ? m + 1 : (m <= 499 ? m + 25 : (m <= 999 ? m + 100 : m + 1000));
    }
    return next > maxMultiple ? maxMultiple : next;
}

int MultipleDown(int m, int minMultiple, int maxMultiple) {
    if (minMultiple == 1) {
        if (m < 2) {
            return maxMultiple;
        }
        const int next = m <= 5 ? m - 1 : (m <= 10 ? m - 5 : m - 10);
        return next < minMultiple ? minMultiple : next;
    }
    if (m <= minMultiple) {
        return maxMultiple;
    }
    // Bounds sit one above those in MultipleUp so that steps reverse: 500 drops to 475, and 475
    // climbs back to 500.
    const int next = m < 26 ? m - 1 : (m <= 500 ? m - 25 : (m <= 1000 ? m - 100 : m - 1000));
    return next < minMultiple ? minMultiple : next;
}

IdleState IdleKick(int64_t idleMs, int* secondsLeft) {
    // Leaving from 629001 ms on means the count shown runs from 29 to 1, never 0.
    if (idleMs > kIdleLeaveMs - 1000) {
        // Less than a second left (or the second was missed): leave once.
        *secondsLeft = 0;
        return IdleState::Leave;
    }
    if (idleMs > kIdlePanelFromMs) {
        *secondsLeft = static_cast<int>((kIdleLeaveMs - idleMs) / 1000);
        return IdleState::Counting;
    }
    *secondsLeft = 0;
    return IdleState::Hidden;
}

float AimStep(float rotation, int key, bool topChair) {
    if (key != 4 && key != 6) {
        return rotation;
    }
    if (topChair) {
        if (key == 4) {
            return rotation <= -90.f ? rotation : rotation - 10.f;
        }
        return rotation >= 90.f ? rotation : rotation + 10.f;
    }
    // Lifting angles below 180 by a turn makes the range 270 to 450 continuous across zero; 10
    // with key 4 returns 360.
    if (rotation < 180.f) {
        rotation += 360.f;
    }
    if (key == 4) {
        return rotation <= 270.f ? rotation : rotation - 10.f;
    }
    return static_cast<int>(rotation) >= 450 ? rotation : rotation + 10.f;
}

}  // namespace firerules
