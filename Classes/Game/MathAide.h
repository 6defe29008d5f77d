// Path math of the fishing game: points on circles and on a stadium-shaped
// track, straight and Bezier paths sampled at a fixed step, distances and the
// cannon angle. Everything here is a pure static function.
#pragma once

#include <cstdint>
#include <vector>

struct FPoint {
    float x = 0.f;
    float y = 0.f;
};

// For points built here the angle is a heading in radians (the direction of
// motion, measured from +x toward +y); for path-file points it is in degrees.
struct FPointAngle {
    float x = 0.f;
    float y = 0.f;
    float angle = 0.f;
};

static_assert(sizeof(FPoint) == 8);
static_assert(sizeof(FPointAngle) == 12);

class MathAide {
public:
    // n! in 32 bits (1 for n <= 0); exact up to 12, wraps beyond.
    static int32_t Factorial(int n);
    // n! / (k! (n-k)!) from the three factorials; 0 when the denominator wraps to 0.
    static int32_t Combination(int n, int k);

    static float CalcDistance(float x1, float y1, float x2, float y2);
    // Cannon and bullet angle of the direction from (x2, y2) toward (x1, y1),
    // in [pi/2, 5 pi/2): the angle t points along (sin t, cos t); 0 for a zero
    // distance.
    static float CalcAngle(float x1, float y1, float x2, float y2);

    // n points of a circle, point j at angle j * 2 pi / n.
    static void BuildCircle(float cx, float cy, float r, FPoint* out, int n);
    // The same turned by `rotation`, each point with the heading from the
    // circle point `lag` radians behind it.
    static void BuildCircle(float cx, float cy, float r, FPointAngle* out, int n, float rotation, float lag);

    // A stadium track of two half circles of radius r around (cx +- r, cy)
    // joined by straight sides, counter-clockwise; `n` arc points and
    // (total - n) / 2 points per side. Writes at most `total` points and
    // returns how many it wrote.
    static int BuildTuoYuan(float cx, float cy, float r, FPoint* out, int total, int n);

    // Most points a straight path may have: a step far below its length
    // (from the wire) gives the empty path instead of a huge one.
    static constexpr int kMaxLinearPoints = 100000;

    // Straight path from the first to the last of n points, one point per
    // `step`, the last point placed exactly on the end. Empty for n <= 1,
    // step <= 0, a zero length or more than kMaxLinearPoints points.
    static void BuildLinear(const float* x, const float* y, int n, std::vector<FPoint>& out, float step);
    static void BuildLinear(const float* x, const float* y, int n, std::vector<FPointAngle>& out, float step);

    // Bezier curve over n control points, a point kept each time the curve has
    // moved at least `step` from the last kept one. The end is not forced.
    static void BuildBezier(const float* x, const float* y, int n, std::vector<FPointAngle>& out, float step);
    static void BuildBezier(const float* x, const float* y, int n, std::vector<FPoint>& out, float step);
    // The same curve sampled at t steps of 0.01.
    static void BuildBezierFast(const float* x, const float* y, int n, std::vector<FPoint>& out, float step);

    // Heading of the move from (xp, yp) to (x, y): acos of the x share of the
    // distance, negated when y decreases; `zero` for a zero distance.
    static float Heading(float xp, float yp, float x, float y, float zero);
};
