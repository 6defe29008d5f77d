#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Game/MathAide.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

std::vector<FPointAngle> Linear(float x0, float y0, float x1, float y1, float step) {
    const float x[2] = {x0, x1}, y[2] = {y0, y1};
    std::vector<FPointAngle> out;
    MathAide::BuildLinear(x, y, 2, out, step);
    return out;
}

TEST(MathAideCombinatorics, FactorialAndCombination) {
    struct Case {
        int n, k;
        int32_t factorial, combination;
    };
    const Case cases[] = {
        {-3, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {5, 2, 120, 10}, {12, 6, 479001600, 924}, {3, 3, 6, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathAide::Factorial(c.n), c.factorial) << "n=" << c.n;
        EXPECT_EQ(MathAide::Combination(c.n, c.k), c.combination) << "n=" << c.n << " k=" << c.k;
    }
}

TEST(MathAideCombinatorics, WrappedFactorialsGiveZeroInsteadOfDividingByZero) {
    // 20! squared has 36 factors of two: the 32-bit denominator wraps to 0.
    EXPECT_EQ(MathAide::Combination(40, 20), 0);
    EXPECT_EQ(MathAide::Combination(60, 30), 0);
}

TEST(MathAideAngles, CalcAngleAndDistance) {
    struct Case {
        float x1, y1, x2, y2, angle;
    };
    const Case cases[] = {
        {5, 10, 5, 0, 2 * kPi},       // straight up
        {5, -10, 5, 0, kPi},          // straight down
        {10, 0, 0, 0, kPi / 2},       // right
        {-10, 0, 0, 0, 3 * kPi / 2},  // left
        {3, 3, 3, 3, 0.f},            // no direction
        {1, 1, 0, 0, 2 * kPi - kPi / 4 + kPi / 2},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(MathAide::CalcAngle(c.x1, c.y1, c.x2, c.y2), c.angle, 1e-5)
            << "(" << c.x1 << "," << c.y1 << ") from (" << c.x2 << "," << c.y2 << ")";
    }
    EXPECT_FLOAT_EQ(MathAide::CalcDistance(0, 0, 3, 4), 5.f);
}

TEST(MathAideAngles, HeadingNeverNaNNearStraightMoves) {
    // Quotients a rounding step past 1 must not make NaN headings.
    for (float dy : {1e-30f, -1e-30f, 0.f}) {
        const float h = MathAide::Heading(0.f, 0.f, 1e-3f, dy, 1.f);
        EXPECT_FALSE(std::isnan(h));
        EXPECT_NEAR(h, 0.f, 1e-6);
    }
    EXPECT_FLOAT_EQ(MathAide::Heading(2.f, 2.f, 2.f, 2.f, 1.f), 1.f);
    EXPECT_NEAR(MathAide::Heading(0, 0, -1, 0, 1.f), kPi, 1e-6);
    EXPECT_NEAR(MathAide::Heading(0, 0, 0, -1, 1.f), -kPi / 2, 1e-6);
}

TEST(MathAideLinear, PointCountsAndEndPoint) {
    struct Case {
        float x0, y0, x1, y1, step;
        std::vector<float> distances;  // from the start, last one the end
    };
    const Case cases[] = {
        {0, 0, 10, 0, 4, {0, 4, 8, 10}}, {0, 0, 0, -10, 4, {0, 4, 8, 10}}, {0, 0, 6, 8, 5, {0, 5, 10}},
        {0, 0, 12, 0, 4, {0, 4, 8, 12}}, {0, 0, 1, 0, 4, {0, 1}},
    };
    for (const Case& c : cases) {
        const auto out = Linear(c.x0, c.y0, c.x1, c.y1, c.step);
        ASSERT_EQ(out.size(), c.distances.size()) << "to (" << c.x1 << "," << c.y1 << ") step " << c.step;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(MathAide::CalcDistance(out[i].x, out[i].y, c.x0, c.y0), c.distances[i], 1e-4) << i;
        }
        EXPECT_EQ(out.back().x, c.x1);
        EXPECT_EQ(out.back().y, c.y1);
    }
}

TEST(MathAideLinear, EmptyPaths) {
    const float x[3] = {4, 9, 4}, y[3] = {2, 9, 2};
    std::vector<FPointAngle> out = {{1, 1, 1}};
    MathAide::BuildLinear(x, y, 3, out, 1.f);  // start and end coincide
    EXPECT_TRUE(out.empty());
    out = {{1, 1, 1}};
    MathAide::BuildLinear(x, y, 1, out, 1.f);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(Linear(0, 0, 10, 0, 0.f).empty());
    EXPECT_TRUE(Linear(0, 0, 10, 0, -2.f).empty());
    EXPECT_TRUE(Linear(0, 0, INFINITY, 0, 1.f).empty());
    EXPECT_TRUE(Linear(0, 0, NAN, 0, 1.f).empty());
}

TEST(MathAideLinear, HeadingsFollowTheMotion) {
    const auto right = Linear(100, 100, 200, 100, 10);
    ASSERT_GT(right.size(), 2u);
    EXPECT_FLOAT_EQ(right[0].angle, 1.f);  // the start always carries 1.0
    EXPECT_NEAR(right[1].angle, 0.f, 1e-6);
    const auto down = Linear(0, 100, 0, 0, 10);
    for (size_t i = 1; i < down.size(); ++i) {
        EXPECT_NEAR(down[i].angle, -kPi / 2, 1e-5) << i;
    }
    // Leftward: pi, or -pi where the float cos of the near-right angle leaves
    // a trace of downward motion; either way the heading points to -x.
    for (float y : {0.f, 100.f}) {
        const auto left = Linear(50, y, 0, y, 10);
        EXPECT_NEAR(std::cos(left[1].angle), -1.f, 1e-6) << y;
        EXPECT_NEAR(std::fabs(left[1].angle), kPi, 1e-6) << y;
    }
    // The point-only form lays the same points.
    const float x[2] = {0, 6}, y[2] = {0, 8};
    std::vector<FPoint> plain;
    MathAide::BuildLinear(x, y, 2, plain, 5.f);
    const auto headed = Linear(0, 0, 6, 8, 5.f);
    ASSERT_EQ(plain.size(), headed.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].x, headed[i].x);
        EXPECT_EQ(plain[i].y, headed[i].y);
    }
}

TEST(MathAideCircle, PointsAndHeadings) {
    FPoint ring[4];
    MathAide::BuildCircle(10, 20, 5, ring, 4);
    const FPoint expect[4] = {{15, 20}, {10, 25}, {5, 20}, {10, 15}};
    for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(ring[j].x, expect[j].x, 1e-5) << j;
        EXPECT_NEAR(ring[j].y, expect[j].y, 1e-5) << j;
    }
    FPointAngle turned[4];
    MathAide::BuildCircle(0, 0, 10, turned, 4, kPi / 2, 0.01f);
    // Counter-clockwise: the point at the top moves toward -x.
    EXPECT_NEAR(turned[0].x, 0.f, 1e-5);
    EXPECT_NEAR(turned[0].y, 10.f, 1e-5);
    EXPECT_NEAR(turned[0].angle, kPi, 0.01);
    EXPECT_NEAR(turned[2].angle, 0.f, 0.01);      // the point at the bottom moves toward +x
    EXPECT_NEAR(turned[3].angle, kPi / 2, 0.01);  // the one on the right moves up
    MathAide::BuildCircle(0, 0, 10, turned, 4, 0.f, 0.f);
    for (const FPointAngle& p : turned) {
        EXPECT_FLOAT_EQ(p.angle, kPi / 2);  // no lag: no direction
    }
    MathAide::BuildCircle(0, 0, 1, ring, 0);  // no points, no division by zero
}

TEST(MathAideTuoYuan, TrackShapeAndCounts) {
    struct Case {
        int total, n, written;
    };
    const Case cases[] = {{48, 24, 48}, {78, 40, 78}, {10, 0, 0}, {0, 10, 0}, {20, 40, 20}, {49, 24, 48}};
    for (const Case& c : cases) {
        std::vector<FPoint> out(static_cast<size_t>(std::max(c.total, 1)) + 4, FPoint{-1, -1});
        EXPECT_EQ(MathAide::BuildTuoYuan(0, 0, 10, out.data(), c.total, c.n), c.written)
            << c.total << "/" << c.n;
        for (size_t i = static_cast<size_t>(c.written); i < out.size(); ++i) {
            EXPECT_EQ(out[i].x, -1.f) << "written past the count at " << i;
        }
    }
    FPoint track[48];
    MathAide::BuildTuoYuan(100, 50, 10, track, 48, 24);
    EXPECT_NEAR(track[0].x, 120, 1e-4);  // right end of the right half circle
    EXPECT_NEAR(track[0].y, 50, 1e-4);
    EXPECT_NEAR(track[6].x, 110, 1e-4);  // the top side starts above the right centre
    EXPECT_NEAR(track[6].y, 60, 1e-4);
    EXPECT_NEAR(track[18].x, 90, 1e-4);  // the left half circle starts above its centre
    EXPECT_NEAR(track[24].x, 80, 1e-4);  // left end of the left half circle
    EXPECT_NEAR(track[36].y, 40, 1e-4);  // the bottom side
    for (int i = 0; i < 48; ++i) {
        EXPECT_GE(track[i].x, 80 - 1e-3);
        EXPECT_LE(track[i].x, 120 + 1e-3);
        EXPECT_GE(track[i].y, 40 - 1e-3);
        EXPECT_LE(track[i].y, 60 + 1e-3);
    }
}

TEST(MathAideBezier, SamplesAtLeastOneStepApart) {
    const float x[3] = {0, 50, 100}, y[3] = {0, 80, 0};
    std::vector<FPointAngle> out;
    MathAide::BuildBezier(x, y, 3, out, 10.f);
    ASSERT_GT(out.size(), 5u);
    EXPECT_EQ(out[0].x, 0.f);
    EXPECT_EQ(out[0].angle, 1.f);
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_GE(MathAide::CalcDistance(out[i].x, out[i].y, out[i - 1].x, out[i - 1].y), 10.f - 1e-4);
        EXPECT_NEAR(out[i].angle, MathAide::Heading(out[i - 1].x, out[i - 1].y, out[i].x, out[i].y, 1.f),
                    1e-6);
    }
    // The end is not forced: the last kept point is short of (100, 0).
    EXPECT_LT(out.back().x, 100.f);
    EXPECT_GT(out.back().x, 85.f);
    // The rising half heads up, the falling half down.
    EXPECT_GT(out[1].angle, 0.f);
    EXPECT_LT(out.back().angle, 0.f);

    std::vector<FPoint> fast, plain;
    MathAide::BuildBezierFast(x, y, 3, fast, 10.f);
    MathAide::BuildBezier(x, y, 3, plain, 10.f);
    EXPECT_EQ(plain.size(), out.size());
    EXPECT_LE(fast.size(), plain.size());
    MathAide::BuildBezier(x, y, 0, out, 10.f);
    EXPECT_TRUE(out.empty());
}

}  // namespace
