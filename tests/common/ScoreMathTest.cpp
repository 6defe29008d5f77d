/*
 * Runs one table of 32-bit starts and 64-bit deltas through three ways of adding: one reports
 * whether the sum fits, one clamps to the limit it would pass, and one leaves the field as it was
 * when the sum does not fit.
 */
#include "Common/ScoreMath.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/base/Log.h"

namespace {

struct SumCase {
    int32_t current;
    int64_t delta;
    // A delta wider than 32 bits can still fit: -2147483648 + 4294967295 is exactly 2147483647.
    bool fits;
    int32_t saturated;
};

TEST(ScoreMathTest, SumsInsideTheRangeAreExactAndOthersHoldOrRefuse) {
    const SumCase cases[] = {
        {100, 50, true, 150},
        {INT32_MAX - 1, 1, true, INT32_MAX},
        {INT32_MAX, 1, false, INT32_MAX},
        {INT32_MAX, int64_t(UINT32_MAX), false, INT32_MAX},
        {INT32_MIN + 1, -1, true, INT32_MIN},
        {INT32_MIN, -1, false, INT32_MIN},
        {-5, INT64_MAX, false, INT32_MAX},
        {5, INT64_MIN, false, INT32_MIN},
        {INT32_MIN, int64_t(UINT32_MAX), true, INT32_MAX},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " + " + std::to_string(c.delta));
        eng::LogCapture log;
        // No row has 7 as its sum, so a write to out on a refused sum would show.
        int32_t out = 7;
        EXPECT_EQ(scoremath::CheckedAdd(c.current, c.delta, &out), c.fits);
        EXPECT_EQ(out, c.fits ? c.saturated : 7);
        EXPECT_EQ(scoremath::SaturatedAdd(c.current, c.delta, "score"), c.saturated);
        int32_t field = c.current;
        EXPECT_EQ(scoremath::AddOrRefuse(&field, c.delta, "score"), c.fits);
        EXPECT_EQ(field, c.fits ? c.saturated : c.current);
        // Each held or refused sum says so once.
        EXPECT_EQ(log.lines().size(), c.fits ? 0u : 2u);
    }
}

}  // namespace
