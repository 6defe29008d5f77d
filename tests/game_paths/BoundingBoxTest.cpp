/*
 * Checks the hit shapes against hand-worked cases: points against turned boxes and a triangle,
 * segments against axis-aligned rectangles and against each other. The tables carry the expected
 * answer in each row and stream the row or its label on failure, since one assertion serves them
 * all. Touching counts as a hit for boxes, rectangles and segments, so the rows on an edge or
 * corner pin the comparisons as inclusive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Game/BoundingBox.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(BoundingBoxHit, PointsAgainstTurnedBoxes) {
    struct Case {
        float w, h, cx, cy, angle, x, y;
        bool inside;
    };
    // A quarter turn leaves the 100x50 box 50 wide and 100 tall: (0, 40) is within the half height
    // of 50, (40, 0) is past the half width of 25. For the diamond a point is inside while |dx| +
    // |dy| is at most 14.14, so offsets 7 and 7 hit and 9 and 9 miss.
    const Case cases[] = {
        {100, 50, 0, 0, 0, 50, 25, true},    // corner
        {100, 50, 0, 0, 0, 0, 0, true},      // centre
        {100, 50, 0, 0, 0, 51, 0, false},    // just past the right edge
        {100, 50, 0, 0, 0, 50, 0, true},     // on the right edge
        {100, 50, 0, 0, 0, 0, -25, true},    // on the bottom edge
        {100, 50, 0, 0, 0, -50, 26, false},  // beyond a corner
        {100, 50, 0, 0, kPi / 2, 0, 40, true},
        {100, 50, 0, 0, kPi / 2, 40, 0, false},
        {100, 50, 0, 0, kPi / 2, -24.9f, -49.9f, true},  // near a turned corner
        {20, 20, 100, 100, kPi / 4, 100, 114, true},     // a diamond: the top tip is at 14.14
        {20, 20, 100, 100, kPi / 4, 100, 114.2f, false},
        {20, 20, 100, 100, kPi / 4, 109, 109, false},  // the square's corner is cut off
        {20, 20, 100, 100, kPi / 4, 107, 107, true},
        {0, 0, 5, 5, 0, 5, 5, true},  // a box of no size holds its centre only
        {0, 0, 5, 5, 0, 5, 6, true},  // ... and the sign test sees no side: a degenerate box
    };
    for (const Case& c : cases) {
        BoundingBox box;
        box.CreateBoundingBox(c.w, c.h, c.cx, c.cy, c.angle);
        EXPECT_EQ(box.ComputeCollision(c.x, c.y), c.inside)
            << c.w << "x" << c.h << " at (" << c.cx << "," << c.cy << ") turned " << c.angle << ", point ("
            << c.x << "," << c.y << ")";
    }
}

TEST(BoundingBoxHit, CornerOrder) {
    BoundingBox box;
    // Corners run round the box from low x, low y, so consecutive numbers share a side: 10 - 4/2 =
    // 8 and 10 - 2/2 = 9 give the first.
    box.CreateBoundingBox(4, 2, 10, 10, 0);
    EXPECT_FLOAT_EQ(box.x0, 8);
    EXPECT_FLOAT_EQ(box.y0, 9);
    EXPECT_FLOAT_EQ(box.x1, 12);
    EXPECT_FLOAT_EQ(box.y1, 9);
    EXPECT_FLOAT_EQ(box.x2, 12);
    EXPECT_FLOAT_EQ(box.y2, 11);
    EXPECT_FLOAT_EQ(box.x3, 8);
    EXPECT_FLOAT_EQ(box.y3, 11);
    BoundingBox none;
    EXPECT_EQ(none.x2, 0.f);
}

TEST(BoundingBoxSwipe, SegmentAgainstRectangle) {
    struct Case {
        FPoint p, q;  // rectangle corners in any order
        segment s;
        bool hit;
        const char* what;
    };
    // The segment from (-3, 1) to (0, 5) overlaps the square's extents yet misses: at x = -2 it is
    // already at y = 2.33. The last one lies on x + y = -4 and meets the square at (-2, -2) alone.
    const Case cases[] = {
        {{-2, 2}, {2, -2}, {{-10, 0}, {10, 0}}, true, "crosses with both ends outside"},
        {{2, -2}, {-2, 2}, {{-10, 0}, {10, 0}}, true, "corners given the other way"},
        {{-2, -2}, {2, 2}, {{0, 0}, {1, 1}}, true, "wholly inside"},
        {{-2, -2}, {2, 2}, {{1, 1}, {9, 9}}, true, "one end inside"},
        {{-2, -2}, {2, 2}, {{5, 5}, {10, 10}}, false, "outside"},
        {{-2, -2}, {2, 2}, {{2, 2}, {5, 5}}, true, "touches a corner"},
        {{-2, -2}, {2, 2}, {{-5, 2}, {5, 2}}, true, "along the top side"},
        {{-2, -2}, {2, 2}, {{-5, 3}, {5, 3}}, false, "parallel above"},
        {{-2, -2}, {2, 2}, {{0, 10}, {0, -10}}, true, "vertical through"},
        {{-2, -2}, {2, 2}, {{-3, 1}, {0, 5}}, false, "passes a corner outside"},
        {{-2, -2}, {2, 2}, {{-5, 1}, {1, -5}}, true, "cuts a corner"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segmentRectCollision(c.p, c.q, c.s), c.hit) << c.what;
    }
}

TEST(BoundingBoxSwipe, SegmentCrossing) {
    struct Case {
        segment a, b;
        bool cross;
        const char* what;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, true, "an X"},
        {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, false, "parallel"},
        {{{0, 0}, {10, 0}}, {{5, 0}, {5, 5}}, true, "an end on the other"},
        {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, false, "collinear apart"},
        {{{0, 0}, {4, 0}}, {{2, 0}, {8, 0}}, true, "collinear overlapping"},
        {{{0, 0}, {10, 0}}, {{5, 1}, {5, 5}}, false, "short of it"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segcrossSimple(c.a, c.b), c.cross) << c.what;
        // The answer must not depend on which segment comes first.
        EXPECT_EQ(segcrossSimple(c.b, c.a), c.cross) << c.what << " (swapped)";
    }
}

TEST(BoundingTriangleHit, CornersAndInside) {
    BoundingTriangle t;
    t.CreateBoundingTriangleWithRadius(10, 0, 0, kPi / 2);
    // angle - pi/2 = 0: the first corner lies on +x.
    EXPECT_NEAR(t.x0, 10, 1e-4);
    EXPECT_NEAR(t.y0, 0, 1e-4);
    EXPECT_TRUE(t.ComputeCollision(0, 0));
    EXPECT_TRUE(t.ComputeCollision(9.9f, 0));
    EXPECT_FALSE(t.ComputeCollision(10.5f, 0));
    BoundingTriangle s;
    // This form takes the side length; the centre-to-corner distance is side * sqrt(3) / 3, here
    // 17.32.
    s.CreateBoundingTriangle(30, 0, 0, kPi / 2);
    EXPECT_NEAR(s.x0, 30 * std::sqrt(3.f) / 3, 1e-3);
}

}  // namespace
