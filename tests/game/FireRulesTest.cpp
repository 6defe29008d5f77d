// The fire rules: the pure numbers as tables, then the local player's shot
// through the cannon manager against a recording room.
#include <gtest/gtest.h>

#include "Game/Bullet.h"
#include "Game/CannonManager.h"
#include "Game/FireRules.h"
#include "Game/GameArt.h"
#include "GameTestSupport.h"
#include "engine/input/Touch.h"
#include "engine/render/SpriteFrame.h"

namespace {

using namespace firerules;

// The expected value is the score divided by level and by three for a triple shot, then rounded
// down to the step of its size. 310 at level 1 stays 310 and rounds to 300, while 600 at level 2
// with a triple shot is 600 / 6 = 100. A result outside the range gives the minimum on either
// side, so 300 against a maximum of 100 gives 1, not 100.
TEST(FireRulesNumbers, LowerMultipleCountsLevelAndTripleShots) {
    struct Case {
        int64_t score;
        int level;
        bool triple;
        int min, max;
        int expected;
    } cases[] = {
        {300, 1, false, 1, 1000, 300},                                  // step 25
        {310, 1, false, 1, 1000, 300},                                  // largest multiple of 25 below
        {750, 1, false, 1, 1000, 700},                                  // step 100
        {5000, 1, false, 1, 9999, 5000},                                // step 1000
        {5, 1, false, 10, 1000, 10},                                    // nothing affordable: the minimum
        {600, 2, false, 1, 1000, 300},                                  // level 2 pays twice per multiple
        {600, 3, false, 1, 1000, 200},   {600, 1, true, 1, 1000, 200},  // a triple shot pays three times
        {600, 2, true, 1, 1000, 100},    {300, 1, false, 1, 100, 1},    // above the maximum: the minimum
    };
    for (const Case& c : cases) {
        const int m = LowerMultiple(c.score, c.level, c.triple, c.min, c.max);
        EXPECT_EQ(m, c.expected) << c.score << " level " << c.level << " triple " << c.triple;
        // The minimum itself is left out of this check because it is returned even when the score
        // cannot pay it, as with score 5 and minimum 10.
        if (m > c.min) {
            EXPECT_LE(ShotCost(m, c.level, c.triple), c.score) << "the lowered shot must be affordable";
        }
    }
}

// Stepping past either end wraps round: up from 1000 gives 1, down from 1 gives 1000. A step that
// would pass the maximum without standing on it stops there, so 990 goes to 995 when the maximum
// is 995. Values between the usual stops are joined to them: 24 goes up to 25, and 26 goes down to
// 10.
TEST(FireRulesNumbers, MultipleButtonsStepAndWrap) {
    struct Case {
        bool up;
        int m, min, max, expected;
    } cases[] = {
        {true, 1, 1, 1000, 2},       {true, 5, 1, 1000, 10},    {true, 10, 1, 1000, 20},
        {true, 1000, 1, 1000, 1},    {true, 24, 10, 1000, 25},  {true, 25, 10, 1000, 50},
        {true, 500, 10, 1000, 600},  {true, 990, 10, 995, 995}, {false, 1, 1, 1000, 1000},
        {false, 5, 1, 1000, 4},      {false, 10, 1, 1000, 5},   {false, 20, 1, 1000, 10},
        {false, 10, 10, 1000, 1000}, {false, 26, 10, 1000, 10}, {false, 50, 10, 1000, 25},
        {false, 600, 10, 1000, 500}, {false, 11, 10, 1000, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.up ? MultipleUp(c.m, c.min, c.max) : MultipleDown(c.m, c.min, c.max), c.expected)
            << (c.up ? "up " : "down ") << c.m << " in " << c.min << ".." << c.max;
    }
}

// The figures fit whole seconds left until 630000 ms. At 600001 ms 29999 ms remain, shown as 29;
// at 629000 exactly one second remains; one millisecond later no whole second is left and the
// player must leave. Leave is a range without an upper end, so a late call still meets it.
TEST(FireRulesNumbers, IdleKickCountsDownAndLeavesEvenAfterAMissedSecond) {
    // No expected count is -1, so the check for 29 passes only if the call has written the value.
    int seconds = -1;
    EXPECT_EQ(IdleKick(600000, &seconds), IdleState::Hidden);
    EXPECT_EQ(IdleKick(600001, &seconds), IdleState::Counting);
    EXPECT_EQ(seconds, 29);
    EXPECT_EQ(IdleKick(629000, &seconds), IdleState::Counting);
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(IdleKick(629001, &seconds), IdleState::Leave);
    EXPECT_EQ(IdleKick(700000, &seconds), IdleState::Leave) << "a stall past the last second still leaves";
}

// A step is ten degrees, key 4 down and key 6 up; 5 changes nothing. With true the range is -90 to
// 90. With false it is 270 to 450, centred on 360, and an angle of 0 counts as 360, so one step
// down gives 350.
TEST(FireRulesNumbers, AimingKeysStopAtTheirLimits) {
    EXPECT_FLOAT_EQ(AimStep(0.f, 4, true), -10.f);
    EXPECT_FLOAT_EQ(AimStep(-90.f, 4, true), -90.f);
    EXPECT_FLOAT_EQ(AimStep(90.f, 6, true), 90.f);
    EXPECT_FLOAT_EQ(AimStep(0.f, 4, false), 350.f);
    EXPECT_FLOAT_EQ(AimStep(270.f, 4, false), 270.f);
    EXPECT_FLOAT_EQ(AimStep(450.f, 6, false), 450.f);
    EXPECT_FLOAT_EQ(AimStep(360.f, 5, false), 360.f);
}

class CannonFire : public gametest::GameTest {};

// Each row is one click in a new game. A shot costs multiple x level, times three for a triple:
// 100 x 2 x 3 = 600, leaving 400 of 1000. A click the score cannot pay sends nothing and takes
// nothing but lowers the multiple, so the next click can fire. A multiple outside the room's range
// is set to the minimum and the same click still fires.
TEST_F(CannonFire, ShotTable) {
    struct Case {
        const char* name;
        int64_t score;
        int multiple;
        int level;
        bool triple;
        int min, max;
        // Time between the last shot and the click; 150 is refused unless the fast flag is set,
        // 300 is accepted.
        int64_t gapMs;
        bool fast;
        size_t fired;        // fire messages
        int64_t scoreAfter;  // seat score after the attempt
        int multipleAfter;   // chair multiple after the attempt
    } cases[] = {
        {"plain shot", 1000, 10, 1, false, 1, 1000, 300, false, 1, 990, 10},
        {"too soon", 1000, 10, 1, false, 1, 1000, 150, false, 0, 1000, 10},
        {"too soon but top speed", 1000, 10, 1, false, 1, 1000, 150, true, 1, 990, 10},
        {"level 2 costs twice", 1000, 10, 2, false, 1, 1000, 300, false, 1, 980, 10},
        {"triple at 100 level 2", 1000, 100, 2, true, 1, 1000, 300, false, 3, 400, 100},
        {"short score lowers", 300, 500, 1, false, 1, 1000, 300, false, 0, 300, 300},
        {"short at level 2 lowers to what it pays", 300, 200, 2, false, 1, 1000, 300, false, 0, 300, 150},
        {"outside the room range repaired", 1000, 5000, 1, false, 10, 1000, 300, false, 1, 990, 10},
        {"score below the minimum", 5, 10, 1, false, 10, 1000, 300, false, 0, 5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGameManager* game = StartGame(2, c.score, c.min, c.max);
        CCannonManager* cannon = game->GetCannonManager();
        cannon->SetCannonMulriple(2, c.multiple);
        cannon->Switch(2, MultipleBracket(c.multiple));
        cannon->SetCannonLevel(2, c.level);
        cannon->m_bTripleFire = c.triple;
        cannon->m_bFastFire = c.fast;
        // The last shot is set to the present moment, so the gap advanced next is the whole pause
        // the click sees, whatever the start of the game left there.
        cannon->m_llLastFireTime = static_cast<int64_t>(eng::Director::shared().getWallTime().milliseconds());
        AdvanceMs(c.gapMs);
        // Read before the click, since only the difference is compared and the starting value does
        // not matter.
        const int counter = game->GetFireCounter();
        cannon->onClickFire();
        EXPECT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), c.fired);
        EXPECT_EQ(cannon->GetFishScore(2), c.scoreAfter);
        EXPECT_EQ(cannon->GetMultiple(2), c.multipleAfter);
        EXPECT_EQ(game->GetFireCounter(), counter + static_cast<int>(c.fired))
            << "one counter step per bullet";
        EXPECT_EQ(game->GetBulletManager()->BulletCount(2), static_cast<int>(c.fired));
        // The messages must carry the values the shot was paid with, so the row starting at 5000
        // has to send 10.
        for (const auto& p : Room().Of(gamecmd::GAME_C_USER_FIRE)) {
            const auto fire = p.As<CMD_C_UserFire>();
            EXPECT_EQ(fire.bullet_mulriple, c.multipleAfter);
            EXPECT_EQ(fire.cannon_level, c.level);
        }
        // The old game goes before the next row starts its own, and one frame is run after its
        // removal.
        game->removeFromParent();
        engine().stepFrames(1);
    }
}

TEST_F(CannonFire, TripleShotFansOutByFifteenDegrees) {
    CGameManager* game = StartGame(2, 100000);
    CCannonManager* cannon = game->GetCannonManager();
    cannon->m_bTripleFire = true;
    // Long enough after any earlier shot; with a shorter pause the click could be refused as too
    // soon.
    AdvanceMs(300);
    cannon->onClickFire();
    const auto fires = Room().Of(gamecmd::GAME_C_USER_FIRE);
    ASSERT_EQ(fires.size(), 3u);
    // The first message is the middle bullet; the other two are measured from it, minus the spread
    // first and then plus. Changing the sending order would break these indices.
    const float centre = fires[0].As<CMD_C_UserFire>().angle;
    EXPECT_NEAR(fires[1].As<CMD_C_UserFire>().angle, centre - kTripleSpread, 1e-5);
    EXPECT_NEAR(fires[2].As<CMD_C_UserFire>().angle, centre + kTripleSpread, 1e-5);
    EXPECT_EQ(fires[2].As<CMD_C_UserFire>().fire_count, fires[0].As<CMD_C_UserFire>().fire_count + 2);
}

TEST_F(CannonFire, RefusedDuringAFormationOrBeforeTheConfiguration) {
    CGameManager* game = StartGame(2, 100000);
    game->SetFormation(true);
    AdvanceMs(300);
    game->GetCannonManager()->onClickFire();
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), 0u);
    // The flag is cleared first, so the second refusal can come only from the waiting picture. The
    // time is advanced before both clicks for the same reason: neither may be refused for being
    // too soon.
    game->SetFormation(false);
    game->GetCannonManager()->bShowSpecialScene(true);
    AdvanceMs(300);
    game->GetCannonManager()->onClickFire();
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), 0u)
        << "the formation-waiting picture refuses with its toast";
    EXPECT_NE(game->getChildByTag(GAME_NOTICE_TAG), nullptr);
}

// One game step is 0.025 s, so eight steps make the 0.2 s between shots. Seven steps after the
// first shot only 0.175 s have passed and nothing may fire; the eighth brings the second shot.
TEST_F(CannonFire, HeldTouchFiresEveryEightStepsAndACancelEndsIt) {
    CGameManager* game = StartGame(2, 100000);
    CCannonManager* cannon = game->GetCannonManager();
    engine().stepFrames(40);                // the seats' entry effects end; touches are taken from then on
    CCannonManager::s_fFireElapsed = 10.f;  // a long pause before the touch
    ASSERT_TRUE(engine().touchDown(0, eng::Vec2(683.f, 600.f)));
    Step(game, 1);
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), 1u) << "the first step after a pause fires at once";
    Step(game, 7);
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), 1u);
    Step(game, 1);
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), 2u) << "then once per 0.2 s";
    engine().touchCancel(0, eng::Vec2(683.f, 600.f));
    EXPECT_FALSE(cannon->m_bTouchHeld) << "a cancelled touch ends the hold";
    // Twenty steps are 0.5 s, time for two more shots if the hold had gone on.
    Step(game, 20);
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), 2u);
}

// At 600500 ms the countdown shows its panel. The jump of 40000 ms then skips the rest of the
// countdown, and two more steps are run so that a leave repeated in each step would be counted
// twice.
TEST_F(CannonFire, IdleKickLeavesOnceAndTheBankKeepsThePlayerIn) {
    CGameManager* game = StartGame(2, 100000);
    CCannonManager* cannon = game->GetCannonManager();
    AdvanceMs(600500);
    Step(game, 1);
    ASSERT_NE(cannon->GetIdlePanel(), nullptr);
    EXPECT_TRUE(cannon->GetIdlePanel()->isVisible());
    AdvanceMs(40000);  // the last second was never seen
    Step(game, 1);
    Step(game, 1);
    EXPECT_TRUE(cannon->m_bLeaving);
    engine().stepFrames(30);
    EXPECT_EQ(Room().closes, 1) << "left once, not once per step";
}

}  // namespace
