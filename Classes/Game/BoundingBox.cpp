/*
 * Tests points against turned rectangles and triangles, and segments against upright rectangles.
 * The create methods store the corners in order round the shape and the point tests read only
 * those, so a shape must be built again after it moves or turns. The segment test looks for an end
 * inside the rectangle, then for a crossing with one of its sides.
 */
#include "Game/BoundingBox.h"

#include <cmath>
#include <utility>

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTriangleLeft = 3.6651914f;   // 210 degrees
constexpr float kTriangleRight = 0.5235988f;  // 30 degrees

// With y up, positive when q lies to the left of the line from o to p, negative to the right, 0
// when the three are in line.
float Cross(FPoint o, FPoint p, FPoint q) {
    return (p.x - o.x) * (q.y - o.y) - (q.x - o.x) * (p.y - o.y);
}

// Dot product of (p - o) and (q - o), each difference first cut to an integer.
float DotTruncated(FPoint o, FPoint p, FPoint q) {
    // Differences under one unit become 0, so a collinear point 0.5 past a segment's end still
    // counts as touching it.
    const float ax = std::trunc(p.x - o.x), ay = std::trunc(p.y - o.y);
    const float bx = std::trunc(q.x - o.x), by = std::trunc(q.y - o.y);
    return ax * bx + ay * by;
}

// The sign test of a convex polygon: inside when no edge value is positive or
// none is negative.
template <int N>
bool InsideEdges(const FPoint (&c)[N], float x, float y) {
    // Either sign is accepted because the corners may run either way round: the rectangle's and
    // the triangle's run opposite. An edge value of 0 sets neither flag, which makes the border
    // count as inside.
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < N; ++i) {
        const FPoint a = c[(i + N - 1) % N];
        const FPoint b = c[i];
        const float v = (x - a.x) * (b.y - a.y) - (y - a.y) * (b.x - a.x);
        anyPositive = anyPositive || v > 0.f;
        anyNegative = anyNegative || v < 0.f;
    }
    return !anyPositive || !anyNegative;
}

}  // namespace

BoundingBox::BoundingBox(float ax0, float ay0, float ax1, float ay1, float ax2, float ay2, float ax3,
                         float ay3)
    : x0(ax0), y0(ay0), x1(ax1), y1(ay1), x2(ax2), y2(ay2), x3(ax3), y3(ay3) {}

void BoundingBox::CreateBoundingBox(float width, float height, float cx, float cy, float angle) {
    const float hw = width / 2.f, hh = height / 2.f;
    const float c = std::cos(angle), s = std::sin(angle);
    auto turn = [&](float u, float v, float& ox, float& oy) {
        ox = cx + u * c - v * s;
        oy = cy + u * s + v * c;
    };
    turn(-hw, -hh, x0, y0);
    turn(hw, -hh, x1, y1);
    turn(hw, hh, x2, y2);
    turn(-hw, hh, x3, y3);
}

FPoint BoundingBox::Corner(int i) const {
    // Wraps the index: 4 gives corner 0 and -1 gives corner 3.
    switch (i & 3) {
        case 0:
            return {x0, y0};
        case 1:
            return {x1, y1};
        case 2:
            return {x2, y2};
        default:
            return {x3, y3};
    }
}

bool BoundingBox::ComputeCollision(float x, float y) const {
    // Edges 3->0, 0->1, 1->2, 2->3.
    const FPoint c[4] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
    return InsideEdges(c, x, y);
}

void BoundingTriangle::CreateBoundingTriangle(float size, float cx, float cy, float angle) {
    CreateBoundingTriangleWithRadius(size * std::sqrt(3.f) / 3.f, cx, cy, angle);
}

void BoundingTriangle::CreateBoundingTriangleWithRadius(float radius, float cx, float cy, float angle) {
    // The corners sit at -90, -210 and 30 degrees from angle, 120 apart, so the triangle is
    // equilateral.
    const float a0 = angle - kPi / 2.f, a1 = angle - kTriangleLeft, a2 = angle + kTriangleRight;
    x0 = cx + radius * std::cos(a0);
    y0 = cy + radius * std::sin(a0);
    x1 = cx + radius * std::cos(a1);
    y1 = cy + radius * std::sin(a1);
    x2 = cx + radius * std::cos(a2);
    y2 = cy + radius * std::sin(a2);
}

bool BoundingTriangle::ComputeCollision(float x, float y) const {
    const FPoint c[3] = {{x0, y0}, {x1, y1}, {x2, y2}};
    return InsideEdges(c, x, y);
}

bool inRectangle(FPoint p, FPoint topLeft, FPoint bottomRight) {
    return p.x >= topLeft.x && p.x <= bottomRight.x && p.y <= topLeft.y && p.y >= bottomRight.y;
}

bool segcrossSimple(segment a, segment b) {
    const float d1 = Cross(a.start, a.end, b.start);
    const float d2 = Cross(a.start, a.end, b.end);
    const float d3 = Cross(b.start, b.end, a.start);
    const float d4 = Cross(b.start, b.end, a.end);
    // A strict crossing: the ends of each segment lie on opposite sides of the other's line. A
    // touch gives a 0 and is left to the tests below.
    if (d1 * d2 < 0.f && d3 * d4 < 0.f) {
        return true;
    }
    return (d1 == 0.f && DotTruncated(b.start, a.start, a.end) <= 0.f) ||
           (d2 == 0.f && DotTruncated(b.end, a.start, a.end) <= 0.f) ||
           (d3 == 0.f && DotTruncated(a.start, b.start, b.end) <= 0.f) ||
           (d4 == 0.f && DotTruncated(a.end, b.start, b.end) <= 0.f);
}

bool segmentRectCollision(FPoint p, FPoint q, segment s) {
    // p becomes the upper-left corner (smaller x, larger y), q the lower-right.
    if (p.x > q.x) {
        std::swap(p.x, q.x);
    }
    // x and y are ordered separately: (5, 1) and (2, 8) become (2, 8) and (5, 1), the order
    // inRectangle needs.
    if (p.y < q.y) {
        std::swap(p.y, q.y);
    }
    // A segment wholly inside crosses no side, so its ends are tested first.
    if (inRectangle(s.start, p, q) || inRectangle(s.end, p, q)) {
        return true;
    }
    const segment sides[4] = {
        {{p.x, p.y}, {q.x, p.y}},  // top
        {{p.x, p.y}, {p.x, q.y}},  // left
        {{q.x, q.y}, {p.x, q.y}},  // bottom
        {{q.x, q.y}, {q.x, p.y}},  // right
    };
    for (const segment& side : sides) {
        if (segcrossSimple(s, side)) {
            return true;
        }
    }
    return false;
}
