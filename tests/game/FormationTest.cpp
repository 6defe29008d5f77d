// Formation waves (the six precomputed formations and the ring formation
// built on arrival), circle bursts through the path worker, the group rule
// of fish traces, and the handlers' edge cases of configuration, echoes,
// blade cuts, ion bullets and the match figures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Game/Bullet.h"
#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/FormationRules.h"
#include "Game/GameScene.h"
#include "Game/MathAide.h"
#include "Game/SceneTrace.h"
#include "GameTestSupport.h"

namespace {

// The window size the tables are built for and the expected points are worked out from. At this
// size the scale factors are 1, so a ring speed of 3 means 3 units between points.
constexpr float kW = 1366.f;
constexpr float kH = 768.f;
// 1366 / 216 s of background slide, and a little more.
constexpr double kWaveSeconds = 6.5;

// Fills every slot of the arrays whatever the count, so a test can announce too many or too few
// fish and still send valid kinds. Fish i has id 1000 + i, which lets tests find it after release.
// Ring speed and interval stay zero unless a test sets them, and a zero speed gives ring fish
// empty paths.
CMD_S_SwitchScene SwitchScene(int kind, int count, int fishKind = 3) {
    CMD_S_SwitchScene s;
    gamecmd::ZeroRecord(&s);
    s.scene_kind = kind;
    s.fish_count = count;
    for (int i = 0; i < gamecmd::kMaxSceneFish; ++i) {
        s.fish_kind[i] = fishKind;
        s.fish_id[i] = 1000 + i;
    }
    return s;
}

// The ring formation's layout: 5 rings of 30, 5 of 20, 5 of 8 and 3 of 3,
// one kind per ring.
CMD_S_SwitchScene RingLayout(int speed, int interval) {
    // 150 + 100 + 40 + 9 = 299 fish. Kinds run on from block to block, so a kind is also the
    // number of its ring: fish 150 is the first of kind 5 and fish 290 the first of kind 15.
    CMD_S_SwitchScene s = SwitchScene(6, 299);
    int i = 0;
    for (const formation::RingBlock& block : formation::kRingBlocks) {
        for (int kind = block.firstKind; kind <= block.lastKind; ++kind) {
            for (int p = 0; p < block.points; ++p) {
                s.fish_kind[i++] = kind;
            }
        }
    }
    s.ring_speed = speed;
    s.ring_interval = interval;
    return s;
}

// A burst from the middle of the window with ids from 5000 up, apart from the formation ids. An
// interval of 0 leaves the delay between rings at its default of 80 steps.
CMD_S_BuildCircleFishTrace Burst(int count, float interval = 0.f, int kind = 4) {
    CMD_S_BuildCircleFishTrace b;
    gamecmd::ZeroRecord(&b);
    b.center_x = 683.f;
    b.center_y = 384.f;
    b.fish_kind = kind;
    b.speed = 3;
    b.fish_count = count;
    b.interval = interval;
    for (int i = 0; i < gamecmd::kMaxCircleFish; ++i) {
        b.fish_id[i] = 5000 + i;
    }
    return b;
}

class FormationTest : public gametest::GameTest {
protected:
    // The tables are global and built once for all tests of this fixture, then released after the
    // last one. No test may change or release them, because later tests compare fish against the
    // same memory.
    static void SetUpTestSuite() {
        BuildSceneKind1Trace(kW, kH);
        BuildSceneKind2Trace(kW, kH);
        BuildSceneKind3Trace(kW, kH);
        BuildSceneKind4Trace(kW, kH);
        BuildSceneKind5Trace(kW, kH);
        BuildSceneKind6Trace(kW, kH);
    }
    static void TearDownTestSuite() { ReleaseSceneTrace(); }

    // A fish swimming on the list for a long time.
    CFish* OldFish(CGameManager* game, int id, FishKind kind = 3) {
        CFish* fish = game->ActiveConfiguredFish(kind, id, 5);
        // All points are the same, so the fish stays in place. At one point a step they last 125
        // s, far beyond the wave; if the fish is gone afterwards, the wave removed it and not the
        // end of its path.
        fish->SetPath(std::vector<FPointAngle>(5000, FPointAngle{300.f, 300.f, 0.f}));
        fish->m_bLive = true;
        fish->m_eStatus = FISH_STATUS_SWIMMING;
        game->GetFishManager()->addFish(fish);
        return fish;
    }
    // Number of points on a straight path including both ends: the distance divided by the step,
    // rounded up, plus one. A length of 10 with step 3 gives 4 + 1 = 5.
    static size_t LinearPoints(FPoint a, FPoint b, float step) {
        return static_cast<size_t>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / step)) + 1;
    }
};

const std::vector<FPointAngle>* Table(int kind) {
    // The array is filled on every call, so it holds the pointers as they are now and not as they
    // were before the tables were built. The kind counts from 0 while the table names count from
    // 1, and it is not checked: only 0 to 5 are valid.
    const std::vector<FPointAngle>* tables[] = {scene_kind_1_trace_, scene_kind_2_trace_,
                                                scene_kind_3_trace_, scene_kind_4_trace_,
                                                scene_kind_5_trace_, scene_kind_6_trace_};
    return tables[kind];
}

// A formation passes through two places: the message puts its fish on the scene's waiting list,
// and the end of the wave moves them to the fish manager's list and clears the fish that swam
// there before. The formation flag covers the time between.
TEST_F(FormationTest, EachTableFormationWaitsForTheWaveThenReplacesTheOldFish) {
    for (int kind = 0; kind < scenetrace::kFormationCount; ++kind) {
        SCOPED_TRACE(kind);
        CGameManager* game = StartGame();
        OldFish(game, 1);
        // Switched on beforehand so that the check below can see the message switch it off.
        game->GetCannonManager()->m_bLockSelect = true;
        const int count = scenetrace::kCounts[kind];
        const CMD_S_SwitchScene s = SwitchScene(kind, count);
        ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
        EXPECT_TRUE(game->IsFormation());
        // The path worker keeps a flag of its own, which must follow the game's; while it is set,
        // the worker drops bursts.
        EXPECT_TRUE(game->PathWorker().IsFormation());
        EXPECT_EQ(game->GetSceneKind(), kind);
        EXPECT_FALSE(game->GetCannonManager()->m_bLockSelect);
        EXPECT_TRUE(game->GetGameScene()->IsSwitchingScene());
        // Must hold before the loop below, which reads the last fish by index.
        ASSERT_EQ(game->GetGameScene()->WaitingFishCount(), static_cast<size_t>(count));
        EXPECT_EQ(game->GetFishManager()->Fishes().size(), 1u) << "the formation waits off the list";
        for (int i : {0, count / 2, count - 1}) {
            const CFish* fish = game->GetGameScene()->WaitingFish()[static_cast<size_t>(i)];
            const std::vector<FPointAngle>& path = Table(kind)[i];
            EXPECT_EQ(fish->m_nFishID, 1000 + i);
            ASSERT_EQ(fish->m_Path.size(), path.size());
            ASSERT_FALSE(path.empty());
            // A waiting fish already stands on its first point, before any step has moved it.
            EXPECT_EQ(fish->getPositionX(), path.front().x);
            EXPECT_EQ(fish->getPositionY(), path.front().y);
            EXPECT_TRUE(fish->m_bLive);
            EXPECT_FALSE(fish->m_bTimed) << "point motion";
            EXPECT_EQ(fish->m_nBezier, 0);
        }
        engine().runSeconds(kWaveSeconds);
        EXPECT_FALSE(game->IsFormation());
        EXPECT_EQ(game->GetGameScene()->WaitingFishCount(), 0u);
        ASSERT_EQ(game->GetFishManager()->Fishes().size(), static_cast<size_t>(count));
        EXPECT_EQ(game->GetFishManager()->GetFish(1), nullptr) << "the old fish went with the wave";
        game->removeFromParent();
        engine().stepFrames(1);
    }
}

TEST_F(FormationTest, FormationFishReadTheirPathsWhereTheyAreAndEditOnlyTheirOwn) {
    CGameManager* game = StartGame();
    const CMD_S_SwitchScene s = SwitchScene(2, scenetrace::kCounts[2]);
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
    CFish* fish = game->GetGameScene()->WaitingFish()[7];
    const std::vector<FPointAngle>& table = Table(2)[7];
    // Compares addresses, not contents: an equal copy would fail. With hundreds of fish in a
    // formation each path is held once, in the table.
    EXPECT_EQ(&fish->m_Path.points(), &table) << "read in place, not copied";
    const FPointAngle first = table.front();
    // Edit gives the fish a path of its own before the change. Writing through the shared one
    // would move this fish's path in every later formation of the same kind.
    fish->m_Path.Edit().front().x += 50.f;
    EXPECT_EQ(table.front().x, first.x) << "an edit leaves the table as it was";
    EXPECT_EQ(fish->m_Path.front().x, first.x + 50.f);
    EXPECT_EQ(fish->m_Path.size(), table.size());

    // Ring fish of one point share the built path; it lives on with them.
    CMD_S_SwitchScene ring = SwitchScene(6, 2, 0);
    // Needed for a path with points; with the zero speed of the record both fish would have empty
    // paths and the comparison would show nothing.
    ring.ring_speed = 3;
    ring.fish_kind[1] = 30;  // no ring of its own: the point of the fish before
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &ring, sizeof ring));
    const auto& waiting = game->GetGameScene()->WaitingFish();
    ASSERT_GE(waiting.size(), 2u);
    // The first formation is still waiting and the second message adds to the same list, so the
    // ring fish are the last two and not the first.
    const CFish* a = waiting[waiting.size() - 2];
    const CFish* b = waiting.back();
    ASSERT_FALSE(a->m_Path.empty());
    EXPECT_EQ(&a->m_Path.points(), &b->m_Path.points());
    // The built path has no table behind it, so only the fish that share it keep it alive while
    // they swim.
    engine().runSeconds(kWaveSeconds);  // the handler is long gone, the fish swim on
    EXPECT_FALSE(game->IsFormation());
}

// The flip needs both conditions, so each of the other rows changes just one of them: another kind
// in the same chair, then the same kind in chair 0, which has the other view.
TEST_F(FormationTest, FormationOneTurnsKindNineteenOverOnlyInTheNormalView) {
    struct Case {
        uint16_t chair;
        int fishKind;
        bool flipped;
    };
    for (const Case& c : {Case{2, 19, true}, Case{2, 18, false}, Case{0, 19, false}}) {
        // Puts chair and kind into one number for the failure message: chair 2 with kind 19 shows
        // as 219.
        SCOPED_TRACE(c.chair * 100 + c.fishKind);
        CGameManager* game = StartGame(c.chair);
        const CMD_S_SwitchScene s = SwitchScene(0, scenetrace::kKind1Count, c.fishKind);
        ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
        EXPECT_EQ(game->GetGameScene()->WaitingFish()[7]->isFlipY(), c.flipped);
        game->removeFromParent();
        engine().stepFrames(1);
    }
}

TEST_F(FormationTest, FormationTwoStopsTheSmallFishInTheirRowsAndHoldsTheBigOnes) {
    CGameManager* game = StartGame();
    const CMD_S_SwitchScene s = SwitchScene(1, scenetrace::kKind2Count);
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
    const auto& waiting = game->GetGameScene()->WaitingFish();
    // Small fish are numbers 0 to 199 and each has a stop index of its own; the stop count is
    // common to them. The probes are both ends and the two fish in the middle.
    for (int i : {0, 99, 100, 199}) {
        EXPECT_EQ(waiting[static_cast<size_t>(i)]->m_nStopIndex,
                  static_cast<unsigned>(scene_kind_2_small_fish_stop_index_[i]));
        EXPECT_EQ(waiting[static_cast<size_t>(i)]->m_nStopCount,
                  static_cast<unsigned>(scene_kind_2_small_fish_stop_count_));
    }
    // From number 200 on, the fish share one stop index and one stop count.
    for (int i : {200, 213}) {
        EXPECT_EQ(waiting[static_cast<size_t>(i)]->m_nStopIndex,
                  static_cast<unsigned>(scene_kind_2_big_fish_stop_index_));
        EXPECT_EQ(waiting[static_cast<size_t>(i)]->m_nStopCount,
                  static_cast<unsigned>(scene_kind_2_big_fish_stop_count_));
    }
    // With a count of zero the big fish would not be held and the check at the end of this test
    // would have no ground.
    ASSERT_GT(scene_kind_2_big_fish_stop_count_, 0);
    // A big fish waits at its start for the stop count.
    engine().runSeconds(kWaveSeconds);
    // Id 1200 is 1000 + 200, the first big fish.
    CFish* big = game->GetFishManager()->GetFish(1200);
    ASSERT_NE(big, nullptr);
    // Read after the wave and compared with itself five steps later, so the test does not depend
    // on the step at which the fish was released.
    const size_t before = big->m_nIndex;
    Step(game, 5);
    EXPECT_EQ(big->m_nIndex, before) << "held at its start";
}

// The count is compared with the table after the scene has begun to change. The message therefore
// reports failure, yet the background slides, the flag is set and the end of the wave still clears
// the old fish. Code that takes false to mean that nothing happened would be wrong.
TEST_F(FormationTest, AWrongCountStillChangesTheBackgroundButBringsNoFish) {
    struct Case {
        int kind;
        int count;
    };
    for (const Case& c : {Case{1, 213}, Case{0, 211}, Case{3, 0}, Case{5, -1}}) {
        SCOPED_TRACE(c.kind * 1000 + c.count);
        CGameManager* game = StartGame();
        OldFish(game, 1);
        const CMD_S_SwitchScene s = SwitchScene(c.kind, c.count);
        EXPECT_FALSE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s)) << "not handled";
        EXPECT_TRUE(game->GetGameScene()->IsSwitchingScene());
        EXPECT_TRUE(game->IsFormation());
        EXPECT_EQ(game->GetGameScene()->WaitingFishCount(), 0u);
        engine().runSeconds(kWaveSeconds);
        EXPECT_FALSE(game->IsFormation());
        EXPECT_TRUE(game->GetFishManager()->Fishes().empty()) << "old fish cleared, none came";
        game->removeFromParent();
        engine().stepFrames(1);
    }
}

// An unknown kind, above or below the range, counts as handled and changes the background, unlike
// a wrong count for a known kind. A record one byte short or one byte long is refused.
TEST_F(FormationTest, OtherFormationKindsAndWrongSizes) {
    CGameManager* game = StartGame();
    CMD_S_SwitchScene s = SwitchScene(9, 10);
    EXPECT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s)) << "handled, no fish";
    EXPECT_TRUE(game->GetGameScene()->IsSwitchingScene());
    EXPECT_EQ(game->GetGameScene()->WaitingFishCount(), 0u);
    s = SwitchScene(-3, 10);
    EXPECT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
    EXPECT_EQ(game->GetGameScene()->WaitingFishCount(), 0u);
    EXPECT_FALSE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s - 1));
    const CMD_S_BuildCircleFishTrace b = Burst(3);
    EXPECT_FALSE(game->OnGameMessage(gamecmd::GAME_S_BUILD_CIRCLE_FISH_TRACE, &b, sizeof b + 1));
    // Kinds outside the fish kinds are left out of a table formation.
    s = SwitchScene(3, scenetrace::kKind4Count);
    // The count in the message still fits the table, so the formation is accepted; the two bad
    // kinds are dropped fish by fish and only shorten the waiting list. The earlier messages added
    // none, so the total is this formation's alone.
    s.fish_kind[0] = 72;
    s.fish_kind[1] = -1;
    EXPECT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
    EXPECT_EQ(game->GetGameScene()->WaitingFishCount(), static_cast<size_t>(scenetrace::kKind4Count - 2));
}

// The interval of 2 s is 80 steps, and each ring waits its kind times that.
TEST_F(FormationTest, TheRingFormationBuildsItsRingsOnArrival) {
    CGameManager* game = StartGame();
    const CMD_S_SwitchScene s = RingLayout(3, 2);
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
    const auto& waiting = game->GetGameScene()->WaitingFish();
    ASSERT_EQ(waiting.size(), 299u);
    // Worked out here a second time, so the paths are compared with the points themselves. The 61
    // slots lie block after block: 0 to 29, 30 to 49, 50 to 57 and 58 to 60.
    formation::RingPoints rings;
    formation::BuildRingPoints(kW, kH, &rings);
    const float step = 3.f;  // ring speed x sxy, sxy = 1
    struct Case {
        int index;
        int slot;  // ring point
        int wait;  // kind x 80 updates
    };
    // The rows take the first and last fish of blocks. Fish 289 is number 39 of the block that
    // starts at 250; 39 mod 8 = 7 gives slot 50 + 7 = 57, and its kind 14 waits 14 x 80 = 1120
    // steps.
    const Case cases[] = {
        {0, 0, 0},          {29, 29, 0},        {30, 0, 80},        {149, 29, 4 * 80},
        {150, 30, 5 * 80},  {169, 49, 5 * 80},  {249, 49, 9 * 80},  {250, 50, 10 * 80},
        {289, 57, 14 * 80}, {290, 58, 15 * 80}, {298, 60, 17 * 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const CFish* fish = waiting[static_cast<size_t>(c.index)];
        EXPECT_EQ(fish->m_nWait, c.wait);
        EXPECT_TRUE(fish->m_bWait);
        EXPECT_EQ(fish->m_fSpeed, step);
        const FPoint from = rings.inner[c.slot], to = rings.outer[c.slot];
        ASSERT_EQ(fish->m_Path.size(), LinearPoints(from, to, step));
        EXPECT_FLOAT_EQ(fish->m_Path.front().x, from.x);
        EXPECT_FLOAT_EQ(fish->m_Path.front().y, from.y);
        EXPECT_FLOAT_EQ(fish->m_Path.back().x, to.x);
        EXPECT_FLOAT_EQ(fish->m_Path.back().y, to.y);
        EXPECT_EQ(fish->getPositionX(), from.x);
    }
    // The first ring starts from (W/2 + 10 sy, H/2) toward the window width away.
    EXPECT_FLOAT_EQ(rings.inner[0].x, kW / 2 + 10.f);
    EXPECT_FLOAT_EQ(rings.outer[0].x, kW / 2 + kW);

    // Timings on the fixed step, once the wave has released them.
    engine().runSeconds(kWaveSeconds);
    CFish* first = game->GetFishManager()->GetFish(1000);
    CFish* second = game->GetFishManager()->GetFish(1030);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both were released at the same step: what kind 0 moved since, kind 1
    // has waited of its D = 80.
    ASSERT_LT(first->m_nIndex, 80u);
    EXPECT_EQ(static_cast<size_t>(second->m_nWait) + first->m_nIndex, 80u);
    const size_t firstAt = first->m_nIndex;
    const int left = second->m_nWait;
    // Uses up exactly what is left of the wait. If kind 0 stood at 7, 73 steps bring it to 80, and
    // kind 1 is still hidden at its start. The step after that both shows it and moves it by one
    // point.
    Step(game, left);
    EXPECT_EQ(first->m_nIndex, firstAt + static_cast<size_t>(left)) << "kind 0 moves every step";
    EXPECT_EQ(second->m_nIndex, 0u) << "kind 1 waits D updates";
    EXPECT_FALSE(second->isVisible());
    Step(game);
    EXPECT_EQ(second->m_nIndex, 1u);
    EXPECT_TRUE(second->isVisible());
}

// A missing or negative interval falls back to 60 steps here, while a burst falls back to 80.
TEST_F(FormationTest, RingFormationDelaysSpeedsAndStrayFish) {
    struct Case {
        const char* name;
        int interval;
        int speed;
        int wantDelay;
    };
    for (const Case& c :
         {Case{"interval 0 gives 60", 0, 3, 60}, Case{"negative gives 60", -4, 3, 60},
          Case{"1 s is 40", 1, 8, 40}, Case{"a huge interval holds", 1 << 30, 1, INT32_MAX}}) {
        SCOPED_TRACE(c.name);
        CGameManager* game = StartGame();
        const CMD_S_SwitchScene s = RingLayout(c.speed, c.interval);
        ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
        const auto& waiting = game->GetGameScene()->WaitingFish();
        // Fish 30 is the first of kind 1, so its wait is the delay itself.
        const int kindOne = waiting[30]->m_nWait;
        EXPECT_EQ(kindOne, c.wantDelay);
        // Kind 17 multiplies the delay by 17, which would overflow at INT32_MAX; the product is
        // held at that limit instead of turning negative and releasing the fish early.
        EXPECT_EQ(waiting[298]->m_nWait, c.wantDelay == INT32_MAX ? INT32_MAX : 17 * c.wantDelay);
        game->removeFromParent();
        engine().stepFrames(1);
    }

    CGameManager* game = StartGame();
    CMD_S_SwitchScene s = SwitchScene(6, 6, 0);
    s.ring_speed = 3;
    s.fish_kind[0] = 20;  // no ring of its own and no fish before: the empty path
    s.fish_kind[1] = 0;
    s.fish_kind[2] = 30;  // no ring of its own: the path of the fish before
    s.fish_kind[3] = 5;   // before the 20-point block: point 0 of the 20-point rings
    s.fish_kind[4] = 99;  // not a fish kind: left out
    s.fish_kind[5] = 40;  // takes fish 3's point (the left-out fish had it too)
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
    const auto& waiting = game->GetGameScene()->WaitingFish();
    // Six came and one was left out, so from there on the list is one behind the message:
    // waiting[4] is fish 5.
    ASSERT_EQ(waiting.size(), 5u);
    formation::RingPoints rings;
    formation::BuildRingPoints(kW, kH, &rings);
    EXPECT_TRUE(waiting[0]->m_Path.empty());
    EXPECT_EQ(waiting[1]->m_Path.size(), waiting[2]->m_Path.size());
    // Fish 1 is of kind 0 and stands at index 1 of its block, so it takes point 1, and the stray
    // after it inherits that point.
    EXPECT_FLOAT_EQ(waiting[2]->m_Path.front().x, rings.inner[1].x);
    EXPECT_FLOAT_EQ(waiting[3]->m_Path.front().y, rings.inner[30].y);
    EXPECT_FLOAT_EQ(waiting[3]->m_Path.back().x, rings.outer[30].x);
    EXPECT_FLOAT_EQ(waiting[4]->m_Path.back().x, rings.outer[30].x);

    // More fish than the message holds: the count stops at the array's 500.
    s = SwitchScene(6, 9000, 0);
    s.ring_speed = 8;
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
    EXPECT_EQ(game->GetGameScene()->WaitingFishCount(), 5u + gamecmd::kMaxSceneFish);
    // A ring speed of 0 gives empty paths: the fish end at their first step.
    s = SwitchScene(6, 2, 0);
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
    EXPECT_TRUE(game->GetGameScene()->WaitingFish().back()->m_Path.empty());
}

TEST(FormationRules, DelaysWaitsAndRingSlots) {
    struct DelayCase {
        double seconds;
        int fallback;
        int want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Seconds become steps at 40 a second, cut to whole steps. 0.02 s is 0.8 of a step, which cuts
    // to zero and gives the fallback, as do negative values and NaN; 0.025 s is exactly one step.
    // A value too large for an int is held at INT32_MAX.
    for (const DelayCase& c : {DelayCase{1.5, 80, 60}, DelayCase{0.0, 80, 80}, DelayCase{0.02, 80, 80},
                               DelayCase{0.025, 80, 1}, DelayCase{-2, 60, 60}, DelayCase{nan, 80, 80},
                               DelayCase{1e30, 80, INT32_MAX}, DelayCase{2.0, 60, 80}}) {
        EXPECT_EQ(formation::DelaySteps(c.seconds, c.fallback), c.want) << c.seconds;
    }
    EXPECT_EQ(formation::RingWait(17, INT32_MAX), INT32_MAX);
    EXPECT_EQ(formation::RingWait(0, INT32_MAX), 0);
    EXPECT_EQ(formation::BurstWait(29, 80), 0);
    // The wait grows by one delay for every thirty fish: 29 / 30 = 0 and 30 / 30 = 1. Fish 119 is
    // in the fourth ring, and three times INT32_MAX is held at the limit.
    EXPECT_EQ(formation::BurstWait(30, 80), 80);
    EXPECT_EQ(formation::BurstWait(119, INT32_MAX), INT32_MAX);
    struct SlotCase {
        int kind;
        int index;
        int slot;
    };
    // The slot is the block's first slot plus the index within the block modulo its points. For
    // kind 17 at 400 that is 110 mod 3 = 2 after the first 58 slots. An index before the block,
    // such as 100 for kind 14, takes the block's first point, 50. Kinds without a ring give -1.
    for (const SlotCase& c : {SlotCase{0, 0, 0}, SlotCase{4, 149, 29}, SlotCase{9, 249, 49},
                              SlotCase{5, 0, 30}, SlotCase{14, 100, 50}, SlotCase{17, 400, 30 + 20 + 8 + 2},
                              SlotCase{18, 0, -1}, SlotCase{-1, 0, -1}}) {
        EXPECT_EQ(formation::RingSlot(c.kind, c.index), c.slot) << c.kind << " at " << c.index;
    }
}

TEST(FormationRules, AStraightPathFromTheWireIsBounded) {
    std::vector<FPointAngle> path;
    const float x[3] = {0.f, 0.f, 1366.f};
    const float y[3] = {0.f, 0.f, 0.f};
    MathAide::BuildLinear(x, y, 3, path, 0.0001f);
    EXPECT_TRUE(path.empty()) << "13.66 million points refused";
    // The step is chosen to land on the limit itself, where rounding may turn the count either
    // way. Both a path just within the limit and a refusal to exceed it matter, so the result is
    // checked from two sides.
    MathAide::BuildLinear(x, y, 3, path, 1366.f / (MathAide::kMaxLinearPoints - 1));
    EXPECT_LE(path.size(), static_cast<size_t>(MathAide::kMaxLinearPoints));
    EXPECT_GT(path.size(), 90000u);
    // Near 1e8 neighbouring floats are 8 apart, so adding 0.5 to a coordinate leaves it unchanged.
    // A loop that walks until it reaches the end would never stop; the number of points has to be
    // bounded by other means.
    const float far[3] = {1e8f, 1e8f, 1e8f + 1366.f};
    MathAide::BuildLinear(far, y, 3, path, 0.5f);
    EXPECT_LE(path.size(), static_cast<size_t>(MathAide::kMaxLinearPoints));
    MathAide::BuildLinear(x, y, 3, path, 1.f);
    // 1366 steps plus the starting point. The vector still held the previous path, so the count
    // also shows that a path is replaced and not added to.
    EXPECT_EQ(path.size(), 1367u);
}

// 61 fish make two full rings and the first fish of a third. The message only hands the paths to
// the worker and counts them as pending; a game step afterwards collects the finished ones and
// puts the fish on the list.
TEST_F(FormationTest, ACircleBurstGoesThroughTheWorkerInRingsOfThirty) {
    CGameManager* game = StartGame();
    CMD_S_BuildCircleFishTrace b = Burst(61);
    b.red_fish = 5;
    game->GetCannonManager()->bShowSpecialScene(true);
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_BUILD_CIRCLE_FISH_TRACE, &b, sizeof b));
    EXPECT_FALSE(game->GetCannonManager()->bFishSceneState());
    EXPECT_EQ(game->PendingTraceCount(), 61u);
    // All built, then placed by one step (which also counts one wait down).
    ASSERT_TRUE(game->PathWorker().WaitAllFinished(61, 5000));
    Step(game);
    ASSERT_EQ(game->GetFishManager()->Fishes().size(), 61u);
    EXPECT_EQ(game->PendingTraceCount(), 0u);
    FPoint inner[30], outer[30];
    // The expected paths run from a circle of radius 10 round the centre to one as wide as the
    // window, each fish between points of the same number.
    MathAide::BuildCircle(683.f, 384.f, 10.f, inner, 30);
    MathAide::BuildCircle(683.f, 384.f, kW, outer, 30);
    struct Case {
        int index;
        int wait;  // D = 80 per ring of 30
    };
    for (const Case& c : {Case{0, 0}, Case{29, 0}, Case{30, 80}, Case{59, 80}, Case{60, 160}}) {
        SCOPED_TRACE(c.index);
        CFish* fish = game->GetFishManager()->GetFish(5000 + c.index);
        ASSERT_NE(fish, nullptr);
        const FPoint from = inner[c.index % 30], to = outer[c.index % 30];
        ASSERT_EQ(fish->m_Path.size(), LinearPoints(from, to, 3.f));
        EXPECT_FLOAT_EQ(fish->m_Path.front().x, from.x);
        EXPECT_FLOAT_EQ(fish->m_Path.back().y, to.y);
        EXPECT_EQ(fish->m_fSpeed, 3.f);
        EXPECT_TRUE(fish->m_bWait);
        if (c.wait == 0) {
            EXPECT_EQ(fish->m_nWait, 0);
            EXPECT_EQ(fish->m_nIndex, 1u) << "moved at its first step";
        } else {
            // One less than the ring's delay, because the step that placed the fish has already
            // counted once.
            EXPECT_EQ(fish->m_nWait, c.wait - 1);
            EXPECT_EQ(fish->m_nIndex, 0u);
        }
        // Flipped when it starts on the far side of the normal view.
        EXPECT_EQ(fish->isFlipY(), from.x > kW / 2);
    }
    // The red count of 5 covers the first five fish, ids 5000 to 5004.
    EXPECT_TRUE(game->GetFishManager()->GetFish(5004)->m_bRed);
    EXPECT_FALSE(game->GetFishManager()->GetFish(5005)->m_bRed);
}

// A count above the limit is cut to 120, a negative one gives nothing, and a kind outside the
// range brings no fish although the message is handled. An interval that is not a number takes the
// default of 80 steps, and a huge one is held at INT32_MAX.
TEST_F(FormationTest, CircleBurstEdgeCases) {
    struct Case {
        const char* name;
        int count;
        float interval;
        int kind;
        size_t placed;
        int waitOf30;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c :
         {Case{"count held at 120", 500, 0.5f, 4, 120, 20}, Case{"negative count", -3, 0, 4, 0, 0},
          Case{"not a fish kind", 40, 0, 72, 0, 0}, Case{"interval not a number", 31, nan, 2, 31, 80},
          Case{"huge interval", 31, 1e30f, 2, 31, INT32_MAX}}) {
        SCOPED_TRACE(c.name);
        CGameManager* game = StartGame();
        const CMD_S_BuildCircleFishTrace b = Burst(c.count, c.interval, c.kind);
        ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_BUILD_CIRCLE_FISH_TRACE, &b, sizeof b));
        EXPECT_EQ(game->PendingTraceCount(), c.placed);
        if (c.placed > 0) {
            ASSERT_TRUE(game->PathWorker().WaitAllFinished(c.placed, 5000));
            Step(game);
            ASSERT_EQ(game->GetFishManager()->Fishes().size(), c.placed);
            // Fish 30 opens the second ring, so its wait is exactly one delay, less the step that
            // placed it.
            const CFish* fish = game->GetFishManager()->GetFish(5030);
            ASSERT_NE(fish, nullptr);
            EXPECT_EQ(fish->m_nWait, c.waitOf30 - 1);
        }
        game->removeFromParent();
        engine().stepFrames(1);
    }
    // During a formation the worker drops the burst.
    CGameManager* game = StartGame();
    // A kind without a formation sets the flag but adds no fish, so an empty list at the end can
    // be put down to the dropped burst.
    const CMD_S_SwitchScene s = SwitchScene(9, 0);
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s));
    const CMD_S_BuildCircleFishTrace b = Burst(30);
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_BUILD_CIRCLE_FISH_TRACE, &b, sizeof b));
    // Dropped paths count as finished too; otherwise this wait would run out and the pending count
    // would never return to zero.
    ASSERT_TRUE(game->PathWorker().WaitAllFinished(30, 5000));
    Step(game);
    EXPECT_EQ(game->PendingTraceCount(), 0u);
    EXPECT_TRUE(game->GetFishManager()->Fishes().empty());
    // A centre that is not a number gives paths the fish end on at once.
    engine().runSeconds(kWaveSeconds);
    CMD_S_BuildCircleFishTrace odd = Burst(2);
    odd.center_x = nan;
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_BUILD_CIRCLE_FISH_TRACE, &odd, sizeof odd));
    ASSERT_TRUE(game->PathWorker().WaitAllFinished(2, 5000));
    Step(game, 2);
    EXPECT_EQ(game->PendingTraceCount(), 0u);
    EXPECT_TRUE(game->GetFishManager()->Fishes().empty());
}

// With a group number the whole message brings at most one fish, and none while a fish of that
// group is still on the list. Group 0 means no group.
TEST_F(FormationTest, AGroupTraceWaitsForItsFishThenAddsOne) {
    CGameManager* game = StartGame();
    std::vector<CMD_S_FishTrace> traces(3);
    for (size_t i = 0; i < traces.size(); ++i) {
        gamecmd::ZeroRecord(&traces[i]);
        traces[i].fish_kind = 3;
        traces[i].fish_id = 10 + static_cast<int>(i);
        traces[i].group = 7;
    }
    const uint16_t size = static_cast<uint16_t>(traces.size() * sizeof(CMD_S_FishTrace));
    game->GetCannonManager()->bShowSpecialScene(true);
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_FISH_TRACE, traces.data(), size));
    EXPECT_FALSE(game->GetCannonManager()->bFishSceneState()) << "a trace ends the waiting picture";
    ASSERT_EQ(game->GetFishManager()->Fishes().size(), 1u);
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_FISH_TRACE, traces.data(), size));
    EXPECT_EQ(game->GetFishManager()->Fishes().size(), 1u) << "its group still swims";
    // Marked dead by hand; the next step takes it off the list, and only then is the group free
    // again.
    game->GetFishManager()->Fishes()[0]->m_eStatus = FISH_STATUS_DEAD;
    Step(game);
    ASSERT_TRUE(game->GetFishManager()->Fishes().empty());
    // A new id shows that the fish on the list comes from the third message and is not the old one
    // left over.
    traces[0].fish_id = 20;
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_FISH_TRACE, traces.data(), size));
    ASSERT_EQ(game->GetFishManager()->Fishes().size(), 1u) << "one fish though three came";
    EXPECT_EQ(game->GetFishManager()->Fishes()[0]->m_nFishID, 20);
    // Without a group every element is a fish.
    for (auto& t : traces) {
        t.group = 0;
    }
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_FISH_TRACE, traces.data(), size));
    // One fish was swimming and three are added. Id 20 is among the three although a fish with
    // that id is already on the list, so this path does not refuse a repeated id.
    EXPECT_EQ(game->GetFishManager()->Fishes().size(), 4u);
}

}  // namespace
