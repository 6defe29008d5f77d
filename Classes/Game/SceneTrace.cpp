/*
 * Computes the point-by-point paths of six fish formations, each point holding a place and a
 * heading, and keeps them in global tables. The lengths are set in a 1366 x 768 space and scaled
 * to the window given. The BuildKind functions write into whatever array they are handed, while
 * the BuildSceneKind wrappers aim them at the global tables and ReleaseSceneTrace frees those
 * again. A fish's place in a formation is its index in the table, so the index blocks of the
 * groups must stay adjacent and must not overlap.
 */
#include "Game/SceneTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

// These tables hold no points until the matching BuildSceneKind function has run, and again after
// ReleaseSceneTrace.
scenetrace::TracePath scene_kind_1_trace_[scenetrace::kKind1Count];
scenetrace::TracePath scene_kind_2_trace_[scenetrace::kKind2Count];
scenetrace::TracePath scene_kind_3_trace_[scenetrace::kKind3Count];
scenetrace::TracePath scene_kind_4_trace_[scenetrace::kKind4Count];
scenetrace::TracePath scene_kind_5_trace_[scenetrace::kKind5Count];
scenetrace::TracePath scene_kind_6_trace_[scenetrace::kKind6Count];
// Stop numbers of formation 2, written together with its paths. An index here counts points within
// the path of the same number, so it is valid only for the paths of the same build.
int scene_kind_2_small_fish_stop_index_[scenetrace::kKind2SmallCount];
int scene_kind_2_small_fish_stop_count_ = 0;
int scene_kind_2_big_fish_stop_index_ = 0;
int scene_kind_2_big_fish_stop_count_ = 0;

namespace scenetrace {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.f * kPi;
// The server's game space.
constexpr float kSpaceWidth = 1366.f;
constexpr float kSpaceHeight = 768.f;
constexpr float kSpaceArea = 1049088.f;
// Margin beyond the window edge where exit lines end.
constexpr float kExitMargin = 300.f;

// Factors from the game space to the window: width, height and area. At 1366 x 768 all are 1; at
// 960 x 640 they are about 0.703, 0.833 and 0.586, the last being the product of the first two.
struct Scale {
    float sx, sy, sxy;
    Scale(float W, float H) : sx(W / kSpaceWidth), sy(H / kSpaceHeight), sxy(W * H / kSpaceArea) {}
};

void Line(TracePath& out, FPoint a, FPoint b, float step) {
    const float x[2] = {a.x, b.x};
    const float y[2] = {a.y, b.y};
    MathAide::BuildLinear(x, y, 2, out, step);
}

// Paths [first, first + n) leave the n points of a circle toward x = endX,
// each keeping its own height.
void RingToX(TracePath* paths, int first, int n, FPoint centre, float radius, float endX, float step) {
    // Room for 100 points, so n must not exceed 100; the outer ring of formation 1 uses all of
    // them.
    FPoint ring[100];
    MathAide::BuildCircle(centre.x, centre.y, radius, ring, n);
    for (int j = 0; j < n; ++j) {
        Line(paths[first + j], ring[j], {endX, ring[j].y}, step);
    }
}

// ---- formation 1 ----
constexpr struct {
    // Index blocks 100-116, 117-133, 134-163 and 164-193. They follow the 100 paths of the outer
    // ring and end just before the inner ring at 194.
    int first, n;
    float dir;  // direction of the small circle's centre from C, radians
} kKind1Small[4] = {
    {100, 17, -3.f * kPi / 4.f},
    {117, 17, -kPi / 4.f},
    {134, 30, 3.f * kPi / 4.f},
    {164, 30, kPi / 4.f},
};

// ---- formation 2 ----
constexpr float kKind2BigWidth[7] = {270.f, 226.f, 375.f, 420.f, 540.f, 454.f, 600.f};

// ---- formation 5 ----
struct Kind5Ring {
    // One turning ring: its block of paths, the centre it turns about, how much smaller than R it
    // is, and how many turning steps it makes before its fish leave.
    int first, n;
    bool right;
    float radiusLessSy;  // subtracted from R, times sy
    int builds;
};
// The blocks fill 0 to 233 without gaps and the two centre fish follow at 234 and 235. Builds grow
// down the table, so the rings leave one after another: 480 steps of 1.5 degrees are two full
// turns, 720 steps are three.
constexpr Kind5Ring kKind5Rings[8] = {
    {0, 40, false, 0.f, 480},    {40, 40, true, 0.f, 540},     {80, 40, true, 34.5f, 600},
    {120, 40, false, 36.f, 630}, {160, 24, false, 92.f, 660},  {184, 24, true, 93.f, 680},
    {208, 13, true, 158.f, 700}, {221, 13, false, 160.f, 720},
};
constexpr float kKind5Turn = 0.02617994f;  // 1.5 degrees
constexpr int kKind5LeftCentre = 234, kKind5LeftRepeat = 740;
constexpr int kKind5RightCentre = 235, kKind5RightRepeat = 760;
constexpr int kKind5ExitHeaded = 2;

// The exit line of formation 5 from a last point, its first points along the
// last heading.
void Kind5Exit(float W, float H, const FPointAngle& last, TracePath& exitLine) {
    const FPoint target = GetTargetPoint(W, H, last.x, last.y, last.angle);
    Line(exitLine, {last.x, last.y}, target, 5.f * W / kSpaceWidth);
    // The first points keep the ring's last heading in place of the line's own. The size test
    // covers an exit line shorter than that.
    for (size_t i = 0; i < exitLine.size() && i < kKind5ExitHeaded; ++i) {
        exitLine[i].angle = last.angle;
    }
}

// ---- formation 6 ----
void Kind6Path(TracePath& out, FPoint from, FPoint to, float step, int headedFirst, TracePath& scratch) {
    Line(scratch, from, to, step);
    out.clear();
    out.reserve(kKind6Wait + scratch.size());
    // The heading comes from the end of the line and is given to the waiting points too, so a fish
    // already faces its way while it stands. An empty line falls back to 1.
    const float heading = scratch.empty() ? 1.f : scratch.back().angle;
    for (int i = 0; i < headedFirst && i < static_cast<int>(scratch.size()); ++i) {
        scratch[static_cast<size_t>(i)].angle = heading;
    }
    // The path stands at its start for kKind6Wait points and then follows the line. scratch is
    // only a buffer that is reused between calls.
    out.assign(kKind6Wait, FPointAngle{from.x, from.y, heading});
    out.insert(out.end(), scratch.begin(), scratch.end());
}

}  // namespace

float angle_range(float a) {
    // Infinity would keep the loops below running forever, so non-finite angles go back unchanged.
    if (!std::isfinite(a)) {
        return a;
    }
    while (a < 0.f) {
        a += kTwoPi;
    }
    // Besides larger angles, this catches a tiny negative one that the first loop rounded up to
    // exactly a full turn, so the result stays below it.
    while (a >= kTwoPi) {
        a -= kTwoPi;
    }
    return a;
}

FPoint GetTargetPoint(float W, float H, float x, float y, float a) {
    a = angle_range(a);
    if (a >= kPi / 2.f && a < 3.f * kPi / 2.f) {
        return {-kExitMargin, y - (x + kExitMargin) * std::tan(a)};
    }
    return {W + kExitMargin, y + (W - x + kExitMargin) * std::tan(a)};
}

void BuildKind1(float W, float H, TracePath* paths) {
    const Scale k(W, H);
    const float step = 1.5f * W / kSpaceWidth;
    // At 1366 x 768 R is 264 and C is (1630, 384). The ring's leftmost point then touches the
    // right window edge, and 120 stays free above and below. Every path ends at x = -528, well
    // past the left edge.
    const float R = (H - 240.f * k.sy) / 2.f;
    const FPoint C = {W + R, R + 120.f * k.sy};
    const float endX = -2.f * R;
    RingToX(paths, 0, 100, C, R, endX, step);
    for (const auto& s : kKind1Small) {
        // The small centres lie halfway out from C. With R = 264 that is 132 away with a radius of
        // 88, so these circles stay inside the outer ring.
        const FPoint centre = {C.x + R / 2.f * std::cos(s.dir), C.y + R / 2.f * std::sin(s.dir)};
        RingToX(paths, s.first, s.n, centre, R / 3.f, endX, step);
    }
    RingToX(paths, 194, 15, C, R / 4.f, endX, step);
    TracePath& centre = paths[209];
    Line(centre, C, {endX, C.y}, step);
    for (FPointAngle& p : centre) {
        p.angle = kPi;
    }
}

void BuildKind2(float W, float H, TracePath* paths, Kind2Stops* stops, const RandomSource& random) {
    const Scale k(W, H);
    const float step = 3.f * k.sxy;
    // A hundred columns between side margins of 13.5: at width 1366 they are 13.39 apart, and the
    // last stands at about 1339.
    const float column = (W - 27.f * k.sx) / 100.f;
    const int range = 3 * static_cast<int>(70.f * k.sy);
    for (int i = 0; i < kKind2SmallCount; ++i) {
        const float x = 13.5f * k.sx + static_cast<float>(i % 100) * column;
        // A window too low for any offset gets none (no modulo by zero).
        const int r = range > 0 ? std::abs(random() % range) : 0;
        if (i < 100) {
            Line(paths[i], {x, -70.f - r}, {x, H + 70.f}, step);
        } else {
            Line(paths[i], {x, H + 70.f + r}, {x, -70.f}, step);
        }
    }
    float b[7], B[7];
    float run = 0.f;
    for (int i = 0; i < 7; ++i) {
        b[i] = k.sx * kKind2BigWidth[i];
        // B adds up the widths so that the big fish queue one behind another: at full size the
        // first starts at -270, the second at -496 and the seventh at -2885.
        run += b[i];
        B[i] = run;
    }
    const float upper = H / 2.f - 125.f * k.sy, lower = H / 2.f + 125.f * k.sy;
    for (int i = 0; i < 7; ++i) {
        // Two lanes run in opposite directions, 125 above and below the middle when scaled by
        // height: paths 200-206 go right and 207-213 go left.
        Line(paths[200 + i], {-B[i], upper}, {W + b[i], upper}, step);
        Line(paths[207 + i], {W + B[i], lower}, {-b[i], lower}, step);
    }

    int largest = 0;
    for (int i = 0; i < kKind2SmallCount; ++i) {
        const TracePath& p = paths[i];
        int at = 0;
        for (size_t j = 0; j < p.size(); ++j) {
            // The stop is the first point at least 180 (scaled) inside the edge the fish came
            // from, and index 0 if no point gets there. Because of the random offset it differs
            // from path to path.
            const bool stop = i < 100 ? p[j].y >= 180.f * k.sy : p[j].y < H - 180.f * k.sy;
            if (stop) {
                at = static_cast<int>(j);
                break;
            }
        }
        stops->small_index[i] = at;
        largest = std::max(largest, at);
    }
    TracePath crossing;
    // The longest crossing, that of the last big fish in the queue, is built only to count its
    // points.
    Line(crossing, {-B[6], 0.f}, {W + b[6], 0.f}, step);
    stops->small_count = static_cast<int>(crossing.size());
    stops->big_index = 0;
    // One more than the largest stop index: the number of points the slowest small fish needs up
    // to and including its stop.
    stops->big_count = largest + 1;
}

void BuildKind3(float W, float H, TracePath* paths) {
    const Scale k(W, H);
    const float step = 1.5f * W / kSpaceWidth;
    const float R = (H - 240.f * k.sy) / 2.f;
    const float cy = R + 120.f * k.sy;
    struct Side {
        int first;
        FPoint centre;
        float endX;
    };
    // Mirrored groups of 50 + 40 + 30 + 1 = 121 paths, which is why the second one starts at 121.
    // Each begins outside one side edge and ends beyond the other.
    const Side sides[2] = {{0, {W + R, cy}, -2.f * R}, {121, {-R, cy}, W + 2.f * R}};
    for (const Side& s : sides) {
        RingToX(paths, s.first, 50, s.centre, R, s.endX, step);
        RingToX(paths, s.first + 50, 40, s.centre, 0.8f * R, s.endX, step);
        RingToX(paths, s.first + 90, 30, s.centre, 0.6f * R, s.endX, step);
        Line(paths[s.first + 120], s.centre, {s.endX, s.centre.y}, step);
    }
}

void BuildKind4(float W, float H, TracePath* paths) {
    const Scale k(W, H);
    const float step = 3.f * k.sxy;
    const float L = 512.f * k.sx, S = 304.f * k.sy;
    const float h = S / 2.f, A = H - h, Bx = W - h;
    // Each file has an entry point E, an aim F and an exit X. At full size h is 152, A is 616 and
    // Bx is 1214.
    const FPoint files[8][3] = {
        {{0.f, A}, {Bx, 0.f}, {Bx + L, -S}}, {{h, H}, {W, h}, {W + L, h - S}},
        {{Bx, H}, {0.f, h}, {-L, h - S}},    {{W, A}, {h, 0.f}, {h - L, -S}},
        {{W, h}, {h, H}, {h - L, H + S}},    {{Bx, 0.f}, {0.f, A}, {-L, H + h}},
        {{h, 0.f}, {W, A}, {W + L, H + h}},  {{0.f, h}, {Bx, H}, {Bx + L, H + S}},
    };
    for (int g = 0; g < 8; ++g) {
        const FPoint E = files[g][0], F = files[g][1], X = files[g][2];
        const float len = MathAide::CalcDistance(F.x, F.y, E.x, E.y);
        // F only gives the direction in which the file lines up behind E. If E and F coincide the
        // direction stays zero, which avoids a division by zero.
        const FPoint dir = len > 0.f ? FPoint{(F.x - E.x) / len, (F.y - E.y) / len} : FPoint{};
        const FPoint P = {E.x - 4.5f * L * dir.x, E.y - 4.5f * L * dir.y};
        for (int i = 0; i < 5; ++i) {
            // The five starts are L apart along that direction: fish 0 stands half an L before E
            // and fish 4 stands 4.5 L before it. All of them then go straight to X.
            const float along = static_cast<float>(4 - i) * L;
            Line(paths[5 * g + i], {P.x + along * dir.x, P.y + along * dir.y}, X, step);
        }
    }
}

void BuildKind5(float W, float H, TracePath* paths) {
    const Scale k(W, H);
    const float R = (H - 200.f * k.sy) / 2.f;
    const float cy = R + 100.f * k.sy;
    const FPoint left = {W / 4.f, cy}, right = {3.f * W / 4.f, cy};
    // Sized for the largest rings of 40; a bigger n in kKind5Rings needs more room in both arrays.
    FPointAngle ring[40];
    TracePath exits[40];
    for (const Kind5Ring& g : kKind5Rings) {
        const FPoint c = g.right ? right : left;
        const float radius = R - g.radiusLessSy * k.sy;
        // The last build first: its points fix the exit lines, so every path
        // is sized once.
        MathAide::BuildCircle(c.x, c.y, radius, ring, g.n, static_cast<float>(g.builds - 1) * kKind5Turn,
                              kKind5Turn);
        for (int j = 0; j < g.n; ++j) {
            Kind5Exit(W, H, ring[j], exits[j]);
            TracePath& p = paths[g.first + j];
            p.clear();
            p.reserve(static_cast<size_t>(g.builds) + exits[j].size());
        }
        for (int b = 0; b < g.builds; ++b) {
            // Each build gives one point to every path of the ring. The rotation advances by one
            // step per build and ends at the state the exit lines were made from, so they join on
            // without a jump.
            MathAide::BuildCircle(c.x, c.y, radius, ring, g.n, static_cast<float>(b) * kKind5Turn,
                                  kKind5Turn);
            for (int j = 0; j < g.n; ++j) {
                paths[g.first + j].push_back(ring[j]);
            }
        }
        for (int j = 0; j < g.n; ++j) {
            TracePath& p = paths[g.first + j];
            p.insert(p.end(), exits[j].begin(), exits[j].end());
        }
    }
    const struct {
        int index, repeat;
        FPoint centre;
    } centres[2] = {{kKind5LeftCentre, kKind5LeftRepeat, left},
                    {kKind5RightCentre, kKind5RightRepeat, right}};
    for (const auto& c : centres) {
        // The centre fish turns on the spot, starting at -90 degrees. After 740 points the left
        // one heads 739 * 1.5 - 90 = 1018.5 degrees, which angle_range folds to 298.5, so it
        // leaves to the right.
        const FPointAngle last = {c.centre.x, c.centre.y,
                                  static_cast<float>(c.repeat - 1) * kKind5Turn - kPi / 2.f};
        Kind5Exit(W, H, last, exits[0]);
        TracePath& p = paths[c.index];
        p.clear();
        p.reserve(static_cast<size_t>(c.repeat) + exits[0].size());
        for (int i = 0; i < c.repeat; ++i) {
            p.push_back({c.centre.x, c.centre.y, static_cast<float>(i) * kKind5Turn - kPi / 2.f});
        }
        p.insert(p.end(), exits[0].begin(), exits[0].end());
    }
}

void BuildKind6(float W, float H, TracePath* paths) {
    const Scale k(W, H);
    const float step = 3.f * W / kSpaceWidth;
    const float cx = W / 2.f, cy = H / 2.f;
    FPoint from[78], to[78];
    TracePath scratch;
    // Both calls use the same counts, so from[j] and to[j] are matching points of a small and a
    // large curve and the fish spread outwards. The arrays are sized for the larger group of 78.
    MathAide::BuildTuoYuan(cx, cy, H / 4.f - 10.f * k.sy, from, 48, 24);
    MathAide::BuildTuoYuan(cx, cy, W / 2.f, to, 48, 24);
    for (int j = 0; j < 48; ++j) {
        Kind6Path(paths[j], from[j], to[j], step, 0, scratch);
    }
    MathAide::BuildTuoYuan(cx, cy, H / 3.f, from, 78, 40);
    MathAide::BuildTuoYuan(cx, cy, W / 2.f, to, 78, 40);
    for (int j = 0; j < 78; ++j) {
        Kind6Path(paths[48 + j], from[j], to[j], step, 0, scratch);
    }
    // The last three start on the middle line: two cross to opposite sides, one from each side of
    // the centre, and the third moves along y by the full window height.
    Kind6Path(paths[126], {cx - H / 3.f, cy}, {cx - H / 4.f + W, cy}, step, 0, scratch);
    Kind6Path(paths[127], {cx + H / 3.f, cy}, {cx + H / 4.f - W, cy}, step, 3, scratch);
    Kind6Path(paths[128], {cx, cy}, {cx, cy + H}, step, 0, scratch);
}

// Adds up points and coordinates over the whole table. The sums do not depend on order, so equal
// digests do not prove equal tables.
TableDigest Digest(const TracePath* paths, int count) {
    TableDigest d;
    for (int i = 0; i < count; ++i) {
        d.points += paths[i].size();
        for (const FPointAngle& p : paths[i]) {
            d.sumX += p.x;
            d.sumY += p.y;
            d.sumAngle += p.angle;
        }
    }
    return d;
}

}  // namespace scenetrace

void BuildSceneKind1Trace(float W, float H) {
    scenetrace::BuildKind1(W, H, scene_kind_1_trace_);
}

void BuildSceneKind2Trace(float W, float H) {
    scenetrace::Kind2Stops stops;
    // std::rand supplies the start offsets, so paths and stop indexes change from build to build
    // and must be replaced together.
    scenetrace::BuildKind2(W, H, scene_kind_2_trace_, &stops, [] { return std::rand(); });
    std::copy(std::begin(stops.small_index), std::end(stops.small_index),
              scene_kind_2_small_fish_stop_index_);
    scene_kind_2_small_fish_stop_count_ = stops.small_count;
    scene_kind_2_big_fish_stop_index_ = stops.big_index;
    scene_kind_2_big_fish_stop_count_ = stops.big_count;
}

void BuildSceneKind3Trace(float W, float H) {
    scenetrace::BuildKind3(W, H, scene_kind_3_trace_);
}
void BuildSceneKind4Trace(float W, float H) {
    scenetrace::BuildKind4(W, H, scene_kind_4_trace_);
}
void BuildSceneKind5Trace(float W, float H) {
    scenetrace::BuildKind5(W, H, scene_kind_5_trace_);
}
void BuildSceneKind6Trace(float W, float H) {
    scenetrace::BuildKind6(W, H, scene_kind_6_trace_);
}

void ReleaseSceneTrace() {
    auto release = [](scenetrace::TracePath* paths, int count) {
        for (int i = 0; i < count; ++i) {
            // Swapping with an empty path gives the memory back, whereas clear() would keep the
            // capacity. The stop numbers of formation 2 are left as they are.
            scenetrace::TracePath().swap(paths[i]);
        }
    };
    release(scene_kind_1_trace_, scenetrace::kKind1Count);
    release(scene_kind_2_trace_, scenetrace::kKind2Count);
    release(scene_kind_3_trace_, scenetrace::kKind3Count);
    release(scene_kind_4_trace_, scenetrace::kKind4Count);
    release(scene_kind_5_trace_, scenetrace::kKind5Count);
    release(scene_kind_6_trace_, scenetrace::kKind6Count);
}
