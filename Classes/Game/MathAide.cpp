/*
 * Builds point paths for straight lines, Bezier curves, circles and a rounded track, along with
 * the distance and angle helpers they rest on. Linear and Bezier are templates shared by the
 * public overloads; with FPointAngle each point also gets the heading from the point before it.
 * These two clear the output vector first, so an empty result means that the input was refused.
 * The circle and track builders write into arrays that the caller must have made large enough.
 */
#include "Game/MathAide.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.f * kPi;
// Heading of the first point of a built path.
constexpr float kStartHeading = 1.f;
// Bezier sampling steps of t.
constexpr float kBezierStep = 0.00001f;
// Gives about 100 samples per curve, against about 100,000 with the finer step.
constexpr float kBezierFastStep = 0.01f;

// Rounding can push a quotient just past +-1, where acos gives NaN.
float SafeAcos(float v) {
    return std::acos(std::clamp(v, -1.f, 1.f));
}

// Leaves room for the start point and the overshooting last one: length 10 with step 3 reserves 7,
// and 5 points are used.
size_t LinearReserve(float distance, float step) {
    return static_cast<size_t>(std::ceil(static_cast<double>(distance) / step) + 3.0);
}

template <class Point>
void AppendHeaded(std::vector<Point>& out, float x, float y) {
    // The heading needs the previous point, so the vector must not be empty here. It is worked out
    // before push_back, which may move the elements.
    if constexpr (std::is_same_v<Point, FPointAngle>) {
        const Point& p = out.back();
        out.push_back({x, y, MathAide::Heading(p.x, p.y, x, y, kStartHeading)});
    } else {
        out.push_back({x, y});
    }
}

// Only the first and last input points count; those between are ignored. From (0,0) to (6,8) with
// step 4 the points lie 0, 4, 8 and 12 along the line, and the last is then moved back to (6,8).
template <class Point>
void Linear(const float* x, const float* y, int n, std::vector<Point>& out, float step) {
    out.clear();
    // Written as a negation so that a NaN step is refused too.
    if (n <= 1 || !(step > 0.f)) {
        return;
    }
    const float x0 = x[0], y0 = y[0], x1 = x[n - 1], y1 = y[n - 1];
    const float length = MathAide::CalcDistance(x0, y0, x1, y1);
    // A non-finite length would never be reached by the stepping below.
    if (!(length > 0.f) || !std::isfinite(length)) {
        return;
    }
    if (std::ceil(static_cast<double>(length) / step) + 1.0 > MathAide::kMaxLinearPoints) {
        return;
    }
    // The angle is measured from the y axis, which makes sine the x share and cosine the y share;
    // the signs are put back from the order of the end points.
    const float t = SafeAcos(std::fabs(y1 - y0) / length);
    const float dx = (x1 < x0 ? -std::sin(t) : std::sin(t)) * step;
    const float dy = (y0 > y1 ? -std::cos(t) : std::cos(t)) * step;
    out.reserve(LinearReserve(length, step));
    if constexpr (std::is_same_v<Point, FPointAngle>) {
        out.push_back({x0, y0, kStartHeading});
    } else {
        out.push_back({x0, y0});
    }
    while (true) {
        const Point& last = out.back();
        if (!(MathAide::CalcDistance(last.x, last.y, x0, y0) < length)) {
            break;
        }
        // Rounding far from the origin can make the steps short of the count.
        if (out.size() > static_cast<size_t>(MathAide::kMaxLinearPoints)) {
            out.clear();
            return;
        }
        // Each point is computed from the start, not from the last point, so rounding errors don't
        // add up.
        const float k = static_cast<float>(out.size());
        AppendHeaded(out, x0 + dx * k, y0 + dy * k);
    }
    out.back().x = x1;
    out.back().y = y1;
}

// Samples the curve at small steps of t and keeps a sample only if it lies at least step from the
// last kept point. The loop ends before t reaches 1, so the path need not contain the last control
// point.
template <class Point>
void Bezier(const float* x, const float* y, int n, std::vector<Point>& out, float step, float tStep) {
    out.clear();
    if (n <= 0) {
        return;
    }
    if constexpr (std::is_same_v<Point, FPointAngle>) {
        out.push_back({x[0], y[0], kStartHeading});
    } else {
        out.push_back({x[0], y[0]});
    }
    std::vector<double> weight(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The binomial weights don't depend on t, so they are computed once, outside the sampling
        // loop.
        weight[static_cast<size_t>(i)] = MathAide::Combination(n - 1, i);
    }
    for (float t = 0.f; t < 1.f; t += tStep) {
        double px = 0.0, py = 0.0;
        for (int i = 0; i < n; ++i) {
            const double w = std::pow(static_cast<double>(t), i) * std::pow(1.0 - t, n - 1 - i) *
                             weight[static_cast<size_t>(i)];
            px += x[i] * w;
            py += y[i] * w;
        }
        const Point& last = out.back();
        const float fx = static_cast<float>(px), fy = static_cast<float>(py);
        if (MathAide::CalcDistance(last.x, last.y, fx, fy) >= step) {
            AppendHeaded(out, fx, fy);
        }
    }
}

}  // namespace

// Exact up to 12; from 13 on the product wraps, in unsigned arithmetic because signed overflow is
// undefined. Values below 2 give 1.
int32_t MathAide::Factorial(int n) {
    uint32_t f = 1;
    for (int i = 2; i <= n; ++i) {
        f *= static_cast<uint32_t>(i);
    }
    return static_cast<int32_t>(f);
}

int32_t MathAide::Combination(int n, int k) {
    const int32_t den =
        static_cast<int32_t>(static_cast<uint32_t>(Factorial(k)) * static_cast<uint32_t>(Factorial(n - k)));
    // Wrapped factorials can multiply to zero, and INT32_MIN / -1 doesn't fit an int32; both cases
    // return 0 instead of dividing. In range, 5 over 2 is 120 / 12 = 10.
    if (den == 0) {
        return 0;
    }
    const int32_t num = Factorial(n);
    if (den == -1 && num == INT32_MIN) {
        return 0;
    }
    return num / den;
}

float MathAide::CalcDistance(float x1, float y1, float x2, float y2) {
    const float dx = x1 - x2, dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// Direction from the second point to the first, with y counted downwards, plus a quarter turn. The
// result starts at pi/2 and isn't brought back into one turn, so the 0 for coinciding points
// stands apart.
float MathAide::CalcAngle(float x1, float y1, float x2, float y2) {
    const float d = CalcDistance(x1, y1, x2, y2);
    if (d == 0.f) {
        return 0.f;
    }
    float e = SafeAcos((x1 - x2) / d);
    if (y1 > y2) {
        e = kTwoPi - e;
    }
    return e + kPi / 2.f;
}

// Signed angle from -pi to pi of the move from (xp, yp) to (x, y), 0 along positive x. Two equal
// points have no direction and give the caller's zero value.
float MathAide::Heading(float xp, float yp, float x, float y, float zero) {
    const float d = CalcDistance(x, y, xp, yp);
    if (d == 0.f) {
        return zero;
    }
    const float h = SafeAcos((x - xp) / d);
    return y - yp < 0.f ? -h : h;
}

void MathAide::BuildCircle(float cx, float cy, float r, FPoint* out, int n) {
    if (n <= 0) {
        return;
    }
    const float cell = kTwoPi / static_cast<float>(n);
    // The n points start at angle 0 and don't repeat the first one at the end.
    for (int j = 0; j < n; ++j) {
        const float a = static_cast<float>(j) * cell;
        out[j] = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
}

void MathAide::BuildCircle(float cx, float cy, float r, FPointAngle* out, int n, float rotation, float lag) {
    if (n <= 0) {
        return;
    }
    const float cell = kTwoPi / static_cast<float>(n);
    for (int j = 0; j < n; ++j) {
        const float a = static_cast<float>(j) * cell + rotation;
        const float x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        // The heading is the direction from the point lag radians behind on the circle. With a lag
        // of 0 both points coincide and Heading returns pi/2.
        const float xl = cx + r * std::cos(a - lag), yl = cy + r * std::sin(a - lag);
        out[j] = {x, y, Heading(xl, yl, x, y, kPi / 2.f)};
    }
}

// Traces two half circles of radius r, centred r to either side of cx, joined by straight edges,
// and returns the number of points written. With total 20 and n 12 each edge gets 4 points, so the
// parts are 3, 4, 6, 4 and 3. An odd remainder leaves one slot unused, so total 21 still returns
// 20.
int MathAide::BuildTuoYuan(float cx, float cy, float r, FPoint* out, int total, int n) {
    if (n <= 0 || total <= 0) {
        return 0;
    }
    const float e = kTwoPi / static_cast<float>(n);
    const int side = std::max(0, (total - n) / 2);
    const int q1 = n / 4, q3 = 3 * n / 4;
    int w = 0;
    auto put = [&](float x, float y) {
        // Stops at total when n alone is larger than the array.
        if (w < total) {
            out[w++] = {x, y};
        }
    };
    for (int j = 0; j < q1; ++j) {
        put(cx + r + r * std::cos(j * e), cy + r * std::sin(j * e));
    }
    for (int k = 0; k < side; ++k) {
        put(cx + r - k * 2.f * r / side, cy + r);
    }
    for (int k = q1; k < q3; ++k) {
        put(cx - r + r * std::cos(k * e), cy + r * std::sin(k * e));
    }
    for (int m = 0; m < side; ++m) {
        put(cx - r + m * 2.f * r / side, cy - r);
    }
    for (int i = q3; i < n; ++i) {
        put(cx + r + r * std::cos(i * e), cy + r * std::sin(i * e));
    }
    return w;
}

void MathAide::BuildLinear(const float* x, const float* y, int n, std::vector<FPoint>& out, float step) {
    Linear(x, y, n, out, step);
}

void MathAide::BuildLinear(const float* x, const float* y, int n, std::vector<FPointAngle>& out, float step) {
    Linear(x, y, n, out, step);
}

void MathAide::BuildBezier(const float* x, const float* y, int n, std::vector<FPointAngle>& out, float step) {
    Bezier(x, y, n, out, step, kBezierStep);
}

void MathAide::BuildBezier(const float* x, const float* y, int n, std::vector<FPoint>& out, float step) {
    Bezier(x, y, n, out, step, kBezierStep);
}

// With so few samples, neighbouring points can lie further apart than step.
void MathAide::BuildBezierFast(const float* x, const float* y, int n, std::vector<FPoint>& out, float step) {
    Bezier(x, y, n, out, step, kBezierFastStep);
}
