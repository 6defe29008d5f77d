/*
 * Builds the six formation path tables and compares points, angles and stop indices with values
 * worked out by hand from the window size. Tables runs every builder for one size. The Formations
 * tests share a single read-only 1366 x 768 instance, made before the first of them and deleted
 * after the last, while the FormationTables tests call the builders themselves for other sizes or
 * seeds. Formation 2 alone takes random numbers, so FixedRandom feeds it a repeatable sequence.
 * The last test goes through the process-wide tables instead, filling them and then releasing
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "Game/SceneTrace.h"

namespace {

using scenetrace::TracePath;
constexpr float kPi = std::numbers::pi_v<float>;

// A fixed generator for formation 2's row offsets.
scenetrace::RandomSource FixedRandom(uint32_t seed) {
    // The state lives behind a shared pointer so that copies of the callable go on with one
    // sequence instead of each restarting at the seed.
    auto state = std::make_shared<uint32_t>(seed);
    return [state] {
        *state = *state * 1103515245u + 12345u;
        // The shift leaves 31 bits, so the int cannot be negative and neither can a remainder
        // taken from it. Seed 1 steps to 1103527590 and returns 551763795.
        return static_cast<int>((*state >> 1) & 0x7fffffff);
    };
}

// All six formations for one window size.
struct Tables {
    TracePath f1[scenetrace::kKind1Count], f2[scenetrace::kKind2Count], f3[scenetrace::kKind3Count],
        f4[scenetrace::kKind4Count], f5[scenetrace::kKind5Count], f6[scenetrace::kKind6Count];
    // Filled by BuildKind2 together with f2; its indices point into those paths, so the two belong
    // to the same build.
    scenetrace::Kind2Stops stops;

    Tables(float W, float H, uint32_t seed = 1) {
        scenetrace::BuildKind1(W, H, f1);
        scenetrace::BuildKind2(W, H, f2, &stops, FixedRandom(seed));
        scenetrace::BuildKind3(W, H, f3);
        scenetrace::BuildKind4(W, H, f4);
        scenetrace::BuildKind5(W, H, f5);
        scenetrace::BuildKind6(W, H, f6);
    }
    // Takes a zero-based k, so formation 4 is Table(3). There is no range check: k must stay
    // within 0 to 5.
    const TracePath* Table(int k) const {
        const TracePath* t[6] = {f1, f2, f3, f4, f5, f6};
        return t[k];
    }
};

// The golden counts below add up to about 1.2 million points, which are built once for the whole
// suite rather than once per test. A test must not change them, since the next one reads the same
// tables.
class Formations : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_tables = new Tables(1366, 768); }
    static void TearDownTestSuite() {
        delete s_tables;
        s_tables = nullptr;
    }
    static Tables* s_tables;
};
Tables* Formations::s_tables = nullptr;

// Compares the position only; tests that care about the heading check the angle themselves.
void ExpectPoint(const FPointAngle& p, float x, float y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-3) << what;
    EXPECT_NEAR(p.y, y, 1e-3) << what;
}

TEST(FormationTables, EveryPathIsFilledAtEveryStartUpSize) {
    const float sizes[][2] = {{960, 640}, {1366, 768}, {1920, 1080}};
    for (const auto& s : sizes) {
        const auto t = std::make_unique<Tables>(s[0], s[1]);
        for (int k = 0; k < scenetrace::kFormationCount; ++k) {
            for (int i = 0; i < scenetrace::kCounts[k]; ++i) {
                // Two points are the least that give a path both a start and a movement.
                EXPECT_GE(t->Table(k)[i].size(), 2u)
                    << s[0] << "x" << s[1] << " formation " << k + 1 << " path " << i;
            }
        }
    }
}

TEST_F(Formations, PointCountsAtTheServerSpace) {
    // Golden totals per formation at 1366 x 768: a change of step, sampling or
    // table contents shows here.
    const uint64_t golden[6] = {302447, 82707, 348530, 43200, 287463, 158671};
    for (int k = 0; k < scenetrace::kFormationCount; ++k) {
        // The digest adds up the points of all paths in a table, so a failure names the formation
        // but not the path.
        EXPECT_EQ(scenetrace::Digest(s_tables->Table(k), scenetrace::kCounts[k]).points, golden[k])
            << "formation " << k + 1;
    }
}

TEST_F(Formations, Formation1RingsLeaveToTheLeft) {
    // R = 264, centre (1630, 384), step 1.5: 2422 / 1.5 -> 1615 steps.
    const TracePath& p0 = s_tables->f1[0];
    // 1615 steps and the start point make 1616 points. The check is an ASSERT because the lines
    // below index into the path.
    ASSERT_EQ(p0.size(), 1616u);
    ExpectPoint(p0[0], 1894, 384, "start on the circle's right");
    EXPECT_FLOAT_EQ(p0[0].angle, 1.f);
    ExpectPoint(p0[1], 1892.5f, 384, "one step left");
    // Straight left may come out as pi or -pi, so the sign is dropped before comparing.
    EXPECT_NEAR(std::fabs(p0[1].angle), kPi, 1e-5);
    // Exact equality is intended: 1615 steps of 1.5 cover 2422.5, half a unit more than the
    // distance, yet the path has to finish on its end point, twice the radius left of the window.
    EXPECT_EQ(p0.back().x, -528.f);
    EXPECT_EQ(p0.back().y, 384.f);
    const TracePath& centre = s_tables->f1[209];
    ExpectPoint(centre[0], 1630, 384, "centre path");
    // Unlike path 0, whose first angle is 1, the centre path has the leftward heading from its
    // very first point.
    for (const FPointAngle& p : centre) {
        ASSERT_EQ(p.angle, kPi);
    }
    // A small circle: 17 points of radius 88 around C + 132 (cos, sin)(-3 pi/4).
    const float cx = 1630 + 132 * std::cos(-3 * kPi / 4), cy = 384 + 132 * std::sin(-3 * kPi / 4);
    // 132 is half of R and 88 a third of it. The small centre lies near (1536.7, 290.7), so its
    // first fish starts at about x = 1624.7.
    ExpectPoint(s_tables->f1[100][0], cx + 88, cy, "first small circle");
    EXPECT_NEAR(s_tables->f1[194][0].x, 1630 + 66, 1e-3);
}

TEST_F(Formations, Formation2RowsStopWhileTheBigFishCross) {
    const scenetrace::Kind2Stops& st = s_tables->stops;
    int largest = 0;
    for (int i = 0; i < scenetrace::kKind2SmallCount; ++i) {
        const TracePath& p = s_tables->f2[i];
        // The index of the first point at which this fish has reached its row line, 180 from the
        // top or bottom edge. It must be above 0 because the point before it is read as well, to
        // show that the line had not been reached yet.
        const int at = st.small_index[i];
        ASSERT_GT(at, 0) << i;
        ASSERT_LT(at, static_cast<int>(p.size())) << i;
        if (i < 100) {
            EXPECT_GE(p[at].y, 180.f) << i;
            EXPECT_LT(p[at - 1].y, 180.f) << i;
            EXPECT_LE(p[0].y, -70.f);
            // With a height of 768 the random offset is below 210, so the top rows start above
            // -280 and no lower than -70.
            EXPECT_GT(p[0].y, -70.f - 3 * 70) << "offset within 3 x 70 sy";
        } else {
            // The remaining small fish come up from below, so the comparisons turn round: the line
            // is at 768 - 180 = 588 and y falls towards it.
            EXPECT_LT(p[at].y, 768 - 180.f) << i;
            EXPECT_GE(p[at - 1].y, 768 - 180.f) << i;
        }
        largest = std::max(largest, at);
    }
    EXPECT_EQ(st.big_index, 0);
    // The big fish are held at their first point until the slowest small fish is in place; indices
    // 0 to largest make largest + 1 updates.
    EXPECT_EQ(st.big_count, largest + 1);
    // The last big fish's crossing: from -2885 to 1966 at step 3.
    EXPECT_EQ(st.small_count, static_cast<int>(std::ceil(4851.0 / 3.0)) + 1);
    // The path's own y is passed as the expected one because it contains the random offset; only x
    // is really checked.
    ExpectPoint(s_tables->f2[0][0], 13.5f, s_tables->f2[0][0].y, "first column");
    EXPECT_NEAR(s_tables->f2[99][0].x, 13.5f + 99 * (1366 - 27) / 100.f, 1e-3);
    ExpectPoint(s_tables->f2[200][0], -270, 384 - 125, "first big fish from the left");
    ExpectPoint(s_tables->f2[213][0], 1366 + 2885, 384 + 125, "last big fish from the right");
    EXPECT_EQ(s_tables->f2[213].back().x, -600.f);
}

TEST(FormationTables, Formation2OffsetsComeFromTheGivenGenerator) {
    auto build = [](uint32_t seed) {
        std::vector<TracePath> paths(scenetrace::kKind2Count);
        scenetrace::Kind2Stops stops;
        scenetrace::BuildKind2(1366, 768, paths.data(), &stops, FixedRandom(seed));
        return scenetrace::Digest(paths.data(), scenetrace::kKind2Count);
    };
    // Equal seeds must repeat the table, while another seed must move the rows. The offsets act on
    // y, hence the comparison of sumY.
    const auto a = build(7), b = build(7), c = build(8);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.sumY, b.sumY);
    EXPECT_NE(a.sumY, c.sumY);
}

TEST(FormationTables, Formation2InALowWindowHasNoOffsets) {
    // 3 x (int)(70 sy) is 0 below 11 pixels: no modulo by zero.
    TracePath paths[scenetrace::kKind2Count];
    scenetrace::Kind2Stops stops;
    // Height 10 gives 70 x 10 / 768 = 0.91, which truncates to 0, so the range of the offset is
    // empty and each top path starts at exactly -70.
    scenetrace::BuildKind2(200, 10, paths, &stops, FixedRandom(3));
    for (int i = 0; i < 100; ++i) {
        ASSERT_FALSE(paths[i].empty());
        EXPECT_EQ(paths[i][0].y, -70.f);
    }
}

TEST_F(Formations, Formation3TwoRingSetsCrossEachOther) {
    const TracePath* f3 = s_tables->f3;
    ExpectPoint(f3[0][0], 1630 + 264, 384, "right set, outer ring");
    ExpectPoint(f3[50][0], 1630 + 0.8f * 264, 384, "right set, middle ring");
    ExpectPoint(f3[120][0], 1630, 384, "right centre");
    // The left set repeats the layout of the right one 121 paths later, around x = -264, so its
    // outer ring starts at x = 0.
    ExpectPoint(f3[121][0], -264 + 264, 384, "left set, outer ring");
    ExpectPoint(f3[241][0], -264, 384, "left centre");
    // Each set ends 528 beyond the side opposite to its start, which is what makes the two cross.
    EXPECT_EQ(f3[0].back().x, -528.f);
    EXPECT_EQ(f3[241].back().x, 1366 + 528.f);
}

TEST_F(Formations, Formation4FilesOfFive) {
    // Group 0 enters at (0, A) toward (Bx, 0); fish 0 half a spacing before the
    // entry, fish 4 four and a half.
    const float L = 512, h = 152, A = 768 - h, Bx = 1366 - h;
    const float len = std::hypot(Bx, A);
    // The unit vector from the entry point to (Bx, 0). Starts are set back against it: fish 0 by
    // 256, which puts it near (-228.3, 731.8).
    const float dx = Bx / len, dy = -A / len;
    for (int i = 0; i < 5; ++i) {
        const float back = (0.5f + i) * L;
        ExpectPoint(s_tables->f4[i][0], -back * dx, A - back * dy, "group 0");
        // The five fish of a group start at different distances but share one end point, so they
        // follow each other in file.
        EXPECT_EQ(s_tables->f4[i].back().x, Bx + L);
        EXPECT_EQ(s_tables->f4[i].back().y, -304.f);
    }
    EXPECT_EQ(s_tables->f4[39].back().x, Bx + L);
    EXPECT_EQ(s_tables->f4[39].back().y, 768 + 304.f);
}

TEST_F(Formations, Formation5WheelsTurnThenLeave) {
    struct Ring {
        int first, builds;
        float cx, radius;
    };
    // R is 284 here, which puts the wheel's centre at 384, the middle of the window.
    const float R = (768 - 200) / 2.f, cy = R + 100;
    const Ring rings[] = {
        {0, 480, 1366 / 4.f, R},  // outer left ring: two turns
        {40, 540, 3 * 1366 / 4.f, R},
        {221, 720, 1366 / 4.f, R - 160},  // innermost left ring: three turns
        {208, 700, 3 * 1366 / 4.f, R - 158},
    };
    for (const Ring& r : rings) {
        const TracePath& p = s_tables->f5[r.first];
        // The exit checks read up to index builds + 1, so the path must be longer than that.
        ASSERT_GT(p.size(), static_cast<size_t>(r.builds) + 2) << r.first;
        // A turn takes 240 points, 1.5 degrees each; every 37th is enough to show that the radius
        // holds.
        for (int b = 0; b < r.builds; b += 37) {
            EXPECT_NEAR(std::hypot(p[b].x - r.cx, p[b].y - cy), r.radius, 1e-2) << r.first << " build " << b;
        }
        const FPointAngle& last = p[r.builds - 1];
        // The exit line starts on the last ring point, its first two points
        // along the last heading.
        EXPECT_EQ(p[r.builds].x, last.x);
        EXPECT_EQ(p[r.builds].angle, last.angle);
        EXPECT_EQ(p[r.builds + 1].angle, last.angle);
        EXPECT_TRUE(p.back().x == -300.f || p.back().x == 1366 + 300.f) << r.first;
    }
    const TracePath& centre = s_tables->f5[234];
    for (int k = 0; k < 740; k += 50) {
        ExpectPoint(centre[k], 1366 / 4.f, cy, "left centre");
        // The centre fish turns on the spot by 1.5 degrees a point, and its angle is not wrapped:
        // point 700 is at about 16.76, well over two turns.
        EXPECT_FLOAT_EQ(centre[k].angle, k * 0.02617994f - kPi / 2);
    }
}

TEST_F(Formations, Formation6WaitsAThousandUpdates) {
    for (int i : {0, 47, 48, 125, 126, 127, 128}) {
        const TracePath& p = s_tables->f6[i];
        ASSERT_GT(p.size(), static_cast<size_t>(scenetrace::kKind6Wait) + 2) << i;
        // Point 0 and the kKind6Wait points after it share one position; the first move is at
        // index kKind6Wait + 1.
        for (int k = 1; k <= scenetrace::kKind6Wait; ++k) {
            ASSERT_EQ(p[k].x, p[0].x) << i << " moved at " << k;
            ASSERT_EQ(p[k].y, p[0].y) << i << " moved at " << k;
        }
        for (int k = 0; k < scenetrace::kKind6Wait; ++k) {
            // While waiting, a fish already faces the way it will finally leave. Index kKind6Wait
            // is left out because the angle there can differ, as path 126 shows below.
            ASSERT_EQ(p[k].angle, p.back().angle) << i;
        }
        EXPECT_NE(p[scenetrace::kKind6Wait + 1].x + p[scenetrace::kKind6Wait + 1].y, p[0].x + p[0].y) << i;
    }
    const TracePath& p127 = s_tables->f6[127];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p127[scenetrace::kKind6Wait + k].angle, p127.back().angle);
    }
    EXPECT_FLOAT_EQ(s_tables->f6[126][scenetrace::kKind6Wait].angle, 1.f);
    ExpectPoint(s_tables->f6[128].back(), 683, 768 + 384, "straight on past the edge");
    ExpectPoint(s_tables->f6[126][0], 683 - 256, 384, "inner track end");
}

TEST(FormationTables, TargetPoints) {
    struct Case {
        float x, y, a, ex, ey;
    };
    const Case cases[] = {
        {100, 200, 0, 1666, 200},
        {100, 200, kPi, -300, 200},
        {100, 200, -kPi / 4, 1666, 200 - 1566},
        {100, 200, 3 * kPi / 4, -300, 200 + 400},
        {100, 200, kPi / 2, -300, 200 - 400 * std::tan(kPi / 2)},  // pi/2 belongs to the left half
        {100, 200, 2 * kPi + 0.1f, 1666, 200 + 1566 * std::tan(0.1f)},
    };
    // The target lies 300 outside the left or right edge, on the line along the heading. From x =
    // 100 at -pi/4 the way to 1666 is 1566, so y is 200 - 1566 = -1366.
    for (const Case& c : cases) {
        const FPoint t = scenetrace::GetTargetPoint(1366, 768, c.x, c.y, c.a);
        EXPECT_NEAR(t.x, c.ex, 1e-2) << c.a;
        // The tolerance grows with the expected value: near pi/2 the tangent makes y several
        // billion, where a float cannot meet a fixed small limit.
        EXPECT_NEAR(t.y, c.ey, std::fabs(c.ey) * 1e-4 + 0.05) << c.a;
    }
    // Angles are brought into one turn from 0 to 2 pi, so -0.5 becomes about 5.78 and 7 about
    // 0.72.
    EXPECT_NEAR(scenetrace::angle_range(-0.5f), 2 * kPi - 0.5f, 1e-5);
    EXPECT_NEAR(scenetrace::angle_range(7.f), 7.f - 2 * kPi, 1e-5);
    EXPECT_TRUE(std::isnan(scenetrace::angle_range(NAN)));  // no endless loop
    EXPECT_TRUE(std::isinf(scenetrace::angle_range(INFINITY)));
}

TEST(FormationTables, ProcessTablesBuildAndRelease) {
    BuildSceneKind1Trace(960, 640);
    BuildSceneKind2Trace(960, 640);
    BuildSceneKind3Trace(960, 640);
    BuildSceneKind4Trace(960, 640);
    BuildSceneKind5Trace(960, 640);
    BuildSceneKind6Trace(960, 640);
    const auto expect = std::make_unique<Tables>(960, 640);
    // Path lengths must match a separate build of the same size. Formation 2 is checked through
    // its stops only, as the offsets in expect come from the fixed generator.
    EXPECT_EQ(scene_kind_1_trace_[5].size(), expect->f1[5].size());
    EXPECT_EQ(scene_kind_5_trace_[100].size(), expect->f5[100].size());
    EXPECT_EQ(scene_kind_6_trace_[128].size(), expect->f6[128].size());
    EXPECT_GT(scene_kind_2_small_fish_stop_count_, 0);
    EXPECT_GT(scene_kind_2_big_fish_stop_count_, 1);
    EXPECT_GT(scene_kind_2_small_fish_stop_index_[150], 0);
    ReleaseSceneTrace();
    for (const TracePath* t : {scene_kind_1_trace_, scene_kind_3_trace_, scene_kind_6_trace_}) {
        EXPECT_TRUE(t[0].empty());
        // Zero capacity shows that the memory itself was given back; clearing a vector would leave
        // it empty but keep its storage.
        EXPECT_EQ(t[0].capacity(), 0u);
    }
    EXPECT_EQ(scene_kind_2_trace_[213].capacity(), 0u);
    EXPECT_EQ(scene_kind_4_trace_[39].capacity(), 0u);
    EXPECT_EQ(scene_kind_5_trace_[235].capacity(), 0u);
}

}  // namespace
