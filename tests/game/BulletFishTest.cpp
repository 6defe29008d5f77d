// Bullets (flight, rebound, nets, the own-bullet cap) and fish (motion,
// waits and stops, hit boxes, death), with the catch of a net end to end on
// the fake room.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Game/Bullet.h"
#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameArt.h"
#include "Game/GameScene.h"
#include "GameTestSupport.h"
#include "engine/render/SpriteFrame.h"

namespace {

constexpr float kW = 1366.f;
constexpr float kH = 768.f;
constexpr float kPi = 3.14159265358979f;

// Angles are in radians, with 2 pi pointing up and growing clockwise: pi / 2 is right, pi is down.
// The diagonal from (0, 0) meets the top at y = 768 with x = 768, well before the right wall at
// 1366.
TEST(BulletPath, ExitPointsOnEveryEdge) {
    struct Case {
        float x, y, angle, ex, ey;
    } cases[] = {
        {400.f, 0.f, 2 * kPi, 400.f, kH},         // straight up
        {400.f, 300.f, kPi / 2, kW, 300.f},       // right
        {400.f, 300.f, 3 * kPi / 2, 0.f, 300.f},  // left
        {400.f, 300.f, kPi, 400.f, 0.f},          // down
        {0.f, 0.f, 2 * kPi + kPi / 4, kH, kH},    // 45 degrees up and right
    };
    for (const Case& c : cases) {
        const FPoint p = bulletpath::GetTargetPoint(kW, kH, c.x, c.y, c.angle);
        EXPECT_NEAR(p.x, c.ex, 0.05f) << c.x << "," << c.y << " at " << c.angle;
        EXPECT_NEAR(p.y, c.ey, 0.05f) << c.x << "," << c.y << " at " << c.angle;
    }
}

TEST(BulletPath, AnglesFromTheWireThatNoTurnCanReduceEndTheFlight) {
    // Large angles still fly (the remainder of whole turns); a step of 2 pi
    // no longer changes 8e34, and infinity or NaN has no direction at all.
    const FPoint turned = bulletpath::GetTargetPoint(kW, kH, 400.f, 300.f, 2 * kPi + kPi / 2);
    EXPECT_NEAR(turned.x, kW, 0.05f);
    EXPECT_NEAR(turned.y, 300.f, 0.05f);
    const float wild[] = {7.9e34f, -7.9e34f, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float angle : wild) {
        const FPoint p = bulletpath::GetTargetPoint(kW, kH, 400.f, 300.f, angle);
        // Comparisons with NaN are false, so this range check also fails for a point that is not a
        // number.
        EXPECT_TRUE(p.x >= 0.f && p.x <= kW && p.y >= 0.f && p.y <= kH) << angle;
        std::vector<FPoint> path;
        bulletpath::BuildFlight(kW, kH, 400.f, 300.f, angle, 10.f, path);
        // The longest straight line in the field is about 1567, some 157 steps of 10. The limit of
        // 200 therefore catches a flight that runs away.
        EXPECT_LE(path.size(), 200u) << angle;
    }
}

TEST(BulletPath, ReboundsOffWallsAndCorners) {
    // Straight up and back down.
    std::vector<FPoint> path;
    bulletpath::BuildFlight(kW, kH, 400.f, 0.f, 2 * kPi, 10.f, path);
    ASSERT_GE(path.size(), 2u);
    float angle = 0.f;
    // Rebound reads the finished flight from the path and overwrites it with the way back, which
    // starts at the point of impact.
    ASSERT_TRUE(bulletpath::Rebound(kW, kH, path, 10.f, &angle));
    EXPECT_NEAR(path.front().x, 400.f, 0.01f);
    EXPECT_NEAR(path.front().y, kH, 0.01f);
    EXPECT_NEAR(path.back().x, 400.f, 0.05f);
    EXPECT_NEAR(path.back().y, 0.f, 0.05f);
    // Off the right wall the vertical direction is kept.
    bulletpath::BuildFlight(kW, kH, 1000.f, 100.f, kPi / 4, 10.f, path);
    // From (1000, 100) at 45 degrees the right wall is reached at y = 466, below the top, so only
    // the horizontal direction turns.
    ASSERT_TRUE(bulletpath::Rebound(kW, kH, path, 10.f, &angle));
    EXPECT_LT(path.back().x, path.front().x);
    EXPECT_GT(path.back().y, path.front().y);
    // Exactly into the corner: it comes back instead of leaving an empty path.
    const float xs[2] = {kW - 300.f, kW};
    const float ys[2] = {kH - 300.f, kH};
    path.clear();
    MathAide::BuildLinear(xs, ys, 2, path, 10.f);
    ASSERT_TRUE(bulletpath::Rebound(kW, kH, path, 10.f, &angle));
    EXPECT_GE(path.size(), 2u);
    EXPECT_LT(path.back().x, kW);
    // A path of no points, or no speed, ends the flight.
    path.clear();
    EXPECT_FALSE(bulletpath::Rebound(kW, kH, path, 10.f, &angle));
    path.assign({FPoint{10.f, 0.f}, FPoint{10.f, kH}});
    EXPECT_FALSE(bulletpath::Rebound(kW, kH, path, 0.f, &angle));
    // The refused rebound also empties the path, so the old flight cannot be flown again.
    EXPECT_TRUE(path.empty());
}

class GamePlay : public gametest::GameTest {
protected:
    // A point-motion fish standing still at (x, y) for a long time.
    CFish* StillFish(CGameManager* game, int id, FishKind kind, float x, float y, int steps = 4000) {
        // Path points count y from the top while the caller gives it from the bottom, hence kH -
        // y. A fish uses up one point per step, so equal points make it stand still, and it lasts
        // only as many steps as there are points. Live flag and status are set by hand so that it
        // swims and can be hit at once.
        CFish* fish = game->ActiveConfiguredFish(kind, id, game->FishMultiple(kind));
        std::vector<FPointAngle> path(static_cast<size_t>(steps), FPointAngle{x, kH - y, 0.f});
        fish->SetPath(std::move(path));
        fish->m_bLive = true;
        fish->m_eStatus = FISH_STATUS_SWIMMING;
        game->GetFishManager()->addFish(fish);
        return fish;
    }
    // A bullet straight up from (x, 0) for a chair.
    CBullet* Shoot(CGameManager* game, float x, uint16_t chair, int id, int lockId = 0, BulletKind kind = 0) {
        // Starts at the bottom edge and flies straight up, so a fish at the same x is in its way.
        // A lock id of 0 means that the bullet is locked to no fish.
        return game->GetBulletManager()->Fire(x, 0.f, 2 * kPi, kind, id, 10, chair, 10.f, 60.f,
                                              INVALID_GAME_CHAIR, lockId);
    }
};

TEST_F(GamePlay, OwnBulletHitsOpensItsNetAndReportsTheCatch) {
    CGameManager* game = StartGame();
    StillFish(game, 77, 3, 400.f, 300.f);
    CBullet* bullet = Shoot(game, 400.f, 2, 5);
    ASSERT_NE(bullet, nullptr);
    // The manager drops the bullet when its net ends; this reference keeps it readable until then
    // and beyond.
    eng::Retained<CBullet> keep(bullet);
    int steps = 0;
    // The limit of 100 steps ends the loop when the bullet never hits; the state check below then
    // fails.
    while (bullet->m_nState == BULLET_STATE_FLYING && steps < 100) {
        Step(game);
        ++steps;
    }
    EXPECT_EQ(bullet->m_nState, BULLET_STATE_NET);
    // The bullet stops at the lower side of the hit box, about 20 below the fish's centre. Hits
    // are tested step by step, so the exact place may vary within the tolerance.
    EXPECT_NEAR(bullet->getPositionY(), 300.f - 20.f, 10.f) << "stopped at the fish's box";
    const auto catches = Room().Of(gamecmd::GAME_C_CATCH_FISH);
    // One net must send exactly one catch message, carrying the ids of both the fish and the
    // bullet.
    ASSERT_EQ(catches.size(), 1u);
    const auto record = catches[0].As<CMD_C_CatchFish>();
    EXPECT_EQ(record.fish_id, 77);
    EXPECT_EQ(record.bullet_id, 5);
    EXPECT_EQ(record.chair_id, 2);
    EXPECT_EQ(record.fish_kind, 3);
    // Engine time lets the net animation play out; the game step after it is where the manager is
    // expected to have let the bullet go.
    engine().runSeconds(2.0);
    Step(game);
    EXPECT_EQ(game->GetBulletManager()->BulletCount(2), 0) << "the net ended and the bullet left";
}

TEST_F(GamePlay, BulletsThatLeaveTakeNoOtherBulletAlong) {
    // A net that ends, a bullet freed in flight and a flight that cannot
    // rebound, among bullets that fly on.
    CGameManager* game = StartGame();
    CBulletManager* bullets = game->GetBulletManager();
    StillFish(game, 1, 3, 400.f, 300.f);
    CBullet* netted = Shoot(game, 400.f, 2, 1);
    CBullet* first = Shoot(game, 700.f, 1, 2);
    CBullet* freed = Shoot(game, 800.f, 2, 3);
    CBullet* stuck = Shoot(game, 900.f, 3, 4);
    CBullet* last = Shoot(game, 1000.f, 2, 5);
    ASSERT_TRUE(netted && first && freed && stuck && last);
    stuck->m_fSpeed = 0.f;  // its rebound builds no flight
    // With a single point left the flight is over at the next step, and speed 0 makes the rebound
    // fail, so the bullet has to leave.
    stuck->m_Path.resize(1);
    EXPECT_TRUE(bullets->FreeBullet(freed));
    Step(game, 40);
    EXPECT_EQ(netted->m_nState, BULLET_STATE_NET);
    // The freed and the stuck bullet are gone, and the netted one stays while its net is showing.
    // The comparison covers the order too: removals must not shuffle the rest.
    EXPECT_EQ(bullets->Bullets(), (std::vector<CBullet*>{netted, first, last}));
    engine().runSeconds(2.0);
    Step(game);
    EXPECT_EQ(bullets->Bullets(), (std::vector<CBullet*>{first, last}));
    EXPECT_EQ(first->m_nState, BULLET_STATE_FLYING);
    // Of the three bullets chair 2 fired, one ended as a net and one was freed, which leaves 1.
    // Chair 3 had only the stuck one.
    EXPECT_EQ(bullets->BulletCount(2), 1);
    EXPECT_EQ(bullets->BulletCount(3), 0);
    // One crossing of 768 at 10 per step takes about 77 steps, so 400 steps cover several
    // rebounds. The two bullets fly at x 700 and 1000, clear of the fish at 400.
    Step(game, 400);  // on through rebounds: nothing that left is touched
    EXPECT_EQ(bullets->BulletCount(1), 1);
    EXPECT_EQ(bullets->BulletCount(2), 1);
}

TEST_F(GamePlay, OtherChairsNetsAreNotReportedAndLockedBulletsPassOtherFish) {
    CGameManager* game = StartGame();
    StillFish(game, 1, 3, 400.f, 200.f);
    StillFish(game, 2, 3, 400.f, 500.f);
    eng::Retained<CBullet> other(Shoot(game, 400.f, 1, 9));
    // Locked to fish 2 at y 500, with fish 1 at y 200 standing in its way on the same line.
    eng::Retained<CBullet> locked(Shoot(game, 400.f, 2, 10, 2));
    Step(game, 60);
    EXPECT_EQ(other->m_nState, BULLET_STATE_NET);
    EXPECT_EQ(locked->m_nState, BULLET_STATE_NET);
    EXPECT_GT(locked->getPositionY(), 400.f) << "passed the first fish";
    const auto catches = Room().Of(gamecmd::GAME_C_CATCH_FISH);
    // Both bullets opened a net, but only the one from chair 2, the own chair, may send a catch.
    ASSERT_EQ(catches.size(), 1u);
    EXPECT_EQ(catches[0].As<CMD_C_CatchFish>().fish_id, 2);
}

TEST_F(GamePlay, ABulletWithoutANetStillFinishes) {
    StartGame();
    CBullet* withNet = CBullet::bullet(0, 4, 1, 2, 1.f, 1, 2, false);
    eng::Retained<CBullet> keep(withNet);
    ASSERT_TRUE(withNet->m_bHasNet);
    withNet->CastingNet();
    EXPECT_EQ(withNet->m_nState, BULLET_STATE_NET);
    // Without a net animation the bullet is over at once.
    CBullet* noNet = new CBullet();
    // Created with new and not through the factory, so the test owns the reference and gives it
    // back with release at the end.
    ASSERT_TRUE(noNet->init());
    noNet->m_nState = BULLET_STATE_FLYING;
    noNet->CastingNet();
    EXPECT_EQ(noNet->m_nState, BULLET_STATE_DONE);
    noNet->release();
}

TEST_F(GamePlay, NothingIsHitWhileTheBackgroundChanges) {
    CGameManager* game = StartGame();
    StillFish(game, 1, 3, 400.f, 300.f);
    // The fish and the bullet's line are those of the plain hit test above, so only the background
    // change can explain that nothing is hit.
    game->GetGameScene()->SetSwitchSceneStyle();
    eng::Retained<CBullet> bullet(Shoot(game, 400.f, 2, 3));
    Step(game, 60);
    EXPECT_EQ(bullet->m_nState, BULLET_STATE_FLYING);
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_CATCH_FISH), 0u);
}

TEST_F(GamePlay, TheOwnBulletCapAllowsTwoThousandInFlight) {
    CGameManager* game = StartGame();
    CBulletManager* bullets = game->GetBulletManager();
    // Starting points are spread over x 100 to 199, and each bullet gets an id of its own.
    for (int i = 0; i < CBulletManager::kMaxOwnBullets; ++i) {
        Shoot(game, 100.f + static_cast<float>(i % 100), 2, i + 1);
    }
    // At exactly the limit the answer is still yes; the next bullet makes it no. Fire itself still
    // adds that extra bullet, so callers have to ask getMeBulletFire before they shoot.
    EXPECT_TRUE(bullets->getMeBulletFire());
    Shoot(game, 100.f, 2, 9999);
    EXPECT_FALSE(bullets->getMeBulletFire(game));
    // Passing the game node makes the refusal visible: a notice is added to it.
    EXPECT_NE(game->getChildByTag(GAME_NOTICE_TAG), nullptr);
    EXPECT_EQ(bullets->Fire(0, 0, 0, 0, 1, 1, 4, 10, 1, INVALID_GAME_CHAIR, 0), nullptr)
        << "chair 4 fires nothing";
    // An angle that is not a number and bullet kind 8 are refused with null, just like chair 4.
    EXPECT_EQ(bullets->Fire(0, 0, NAN, 0, 1, 1, 2, 10, 1, INVALID_GAME_CHAIR, 0), nullptr);
    EXPECT_EQ(bullets->Fire(0, 0, 0, 8, 1, 1, 2, 10, 1, INVALID_GAME_CHAIR, 0), nullptr);
}

TEST_F(GamePlay, FishWaitsStopsAndDiesAtTheEndOfItsPath) {
    CGameManager* game = StartGame();
    CFish* fish = game->ActiveConfiguredFish(3, 1, 5);
    std::vector<FPointAngle> path;
    for (int i = 0; i < 20; ++i) {
        path.push_back(FPointAngle{100.f + i, 100.f, 0.f});
    }
    fish->SetPath(path);
    fish->m_bLive = true;
    fish->m_eStatus = FISH_STATUS_SWIMMING;
    fish->m_nWait = 3;
    // Arguments are the path index at which the fish halts and the number of frames it stays
    // there.
    fish->SetFishStop(10, 5);
    eng::Retained<CFish> keep(fish);
    // Waiting comes first: for 3 frames the fish is hidden and its index does not move, so the
    // wait uses up no path points.
    for (int i = 0; i < 3; ++i) {
        fish->OnFrame(kGameStepSeconds, false);
        EXPECT_FALSE(fish->isVisible());
        EXPECT_EQ(fish->m_nIndex, 0u);
    }
    for (int i = 0; i < 10; ++i) {
        fish->OnFrame(kGameStepSeconds, false);
    }
    // Ten frames after the wait the index is 10, one point per frame, which is where the stop
    // begins.
    EXPECT_EQ(fish->m_nIndex, 10u);
    for (int i = 0; i < 5; ++i) {
        fish->OnFrame(kGameStepSeconds, false);
        EXPECT_EQ(fish->m_nIndex, 10u) << "held at the stop";
    }
    fish->OnFrame(kGameStepSeconds, false);
    EXPECT_EQ(fish->m_nIndex, 11u) << "moves on at the sixth";
    // The second argument is the scene lock; while it is true the frame leaves the index alone.
    fish->OnFrame(kGameStepSeconds, true);
    EXPECT_EQ(fish->m_nIndex, 11u) << "the scene lock holds it";
    while (fish->m_eStatus == FISH_STATUS_SWIMMING) {
        fish->OnFrame(kGameStepSeconds, false);
    }
    // The index ends at 20, one past the last point, so position code must not read the path
    // there. The fish keeps the place of point 19, x = 119.
    EXPECT_EQ(fish->m_nIndex, 20u);
    EXPECT_FLOAT_EQ(fish->getPositionX(), 119.f) << "never placed past its last point";
}

TEST_F(GamePlay, TimedFishLivesItsPathAndEmptyPathsDieAtOnce) {
    CGameManager* game = StartGame();
    CFish* fish = game->ActiveConfiguredFish(3, 1, 5);
    eng::Retained<CFish> keep(fish);
    std::vector<FPointAngle> path;
    for (int i = 0; i < 100; ++i) {
        // The angle jumps from 350 to 10 halfway, a turn of 20 degrees across zero.
        path.push_back(FPointAngle{static_cast<float>(i), 0.f, i < 50 ? 350.f : 10.f});
    }
    fish->SetTimedPath(path, 100 * CFish::kSecondsPerPathPoint);
    fish->m_fSpeed = 1.f;
    fish->m_bLive = true;
    fish->m_eStatus = FISH_STATUS_SWIMMING;
    int steps = 0;
    // The step limit ends the loop if the fish should never die; the exact count is checked
    // afterwards.
    while (fish->m_eStatus == FISH_STATUS_SWIMMING && steps < 1000) {
        fish->OnFrame(kGameStepSeconds, false);
        ++steps;
        if (steps == 130) {
            // Around point 50 the angles 350 and 10 are not blended.
            EXPECT_TRUE(std::fabs(fish->getRotation() - (90.f - 350.f)) < 1e-3f ||
                        std::fabs(fish->getRotation() - (90.f - 10.f)) < 1e-3f);
        }
    }
    // The last segment is reached at 99/100 of the 6.5 s life.
    EXPECT_EQ(steps, 258);
    EXPECT_FLOAT_EQ(fish->getPositionX(), 99.f);

    CFish* empty = game->ActiveConfiguredFish(3, 2, 5);
    eng::Retained<CFish> keepEmpty(empty);
    // An empty path with a life of 0 must end in the first frame, with no division by that life
    // and no read of a point.
    empty->SetTimedPath({}, 0.f);
    empty->m_bLive = true;
    empty->m_eStatus = FISH_STATUS_SWIMMING;
    empty->OnFrame(kGameStepSeconds, false);
    EXPECT_EQ(empty->m_eStatus, FISH_STATUS_DEAD);
    // This fish never gets a path at all, the same end reached through point motion. A dead fish
    // must not be hit either.
    CFish* pointEmpty = game->ActiveConfiguredFish(3, 3, 5);
    eng::Retained<CFish> keepPoint(pointEmpty);
    pointEmpty->m_bLive = true;
    pointEmpty->m_eStatus = FISH_STATUS_SWIMMING;
    pointEmpty->OnFrame(kGameStepSeconds, false);
    EXPECT_EQ(pointEmpty->m_eStatus, FISH_STATUS_DEAD);
    EXPECT_FALSE(pointEmpty->IsHittable());
}

TEST_F(GamePlay, FishKindsClassesAndCatchEffects) {
    CGameManager* game = StartGame();
    CFishManager* fish = game->GetFishManager();
    // The kind alone decides which class is created. Kinds 72 and -1 lie outside the table and
    // give null, so callers have to check the result.
    EXPECT_NE(dynamic_cast<CFishQX*>(fish->activeFish(20, 1, 1, 1, 1, 1, 1)), nullptr);
    EXPECT_NE(dynamic_cast<CFish24*>(fish->activeFish(23, 1, 1, 1, 1, 1, 1)), nullptr);
    EXPECT_NE(dynamic_cast<CFishSanSi*>(fish->activeFish(27, 1, 1, 1, 1, 1, 1)), nullptr);
    EXPECT_NE(dynamic_cast<CFishKing*>(fish->activeFish(33, 1, 1, 1, 1, 1, 1)), nullptr);
    EXPECT_EQ(fish->activeFish(72, 1, 1, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(fish->activeFish(-1, 1, 1, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(CFishSanSi::DishCount(24), 3);
    EXPECT_EQ(CFishSanSi::DishCount(29), 4);
    EXPECT_EQ(CFishSanSi::DishBaseKind(26), 6);
    // The kinds sit on both sides of where the effect changes: 16 gives 0 and 17 gives 1, 22 gives
    // 1 and 23 gives 2, 39 gives 2 and 40 gives 1, 68 gives 1 and 69 gives 0.
    struct Case {
        FishKind kind;
        int effect;
    } cases[] = {{0, 0},  {16, 0}, {17, 1}, {22, 1}, {23, 2}, {24, 2}, {39, 2}, {40, 1},
                 {48, 0}, {49, 1}, {51, 2}, {60, 3}, {68, 1}, {69, 0}, {71, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(FishCatchEffect(c.kind), c.effect) << c.kind;
    }
}

TEST_F(GamePlay, CaughtFishDiesAndLeavesTheList) {
    CGameManager* game = StartGame();
    StillFish(game, 5, 3, 400.f, 300.f);
    StillFish(game, 6, 30, 600.f, 300.f);
    game->GetFishManager()->CatchFish(2, 5, 40, 0);
    game->GetFishManager()->CatchFish(2, 6, 40, 0);
    // A caught fish stays in the list as dying, so it can still be found by its id until its
    // animation ends.
    EXPECT_EQ(game->GetFishManager()->GetFish(5)->m_eStatus, FISH_STATUS_DYING);
    engine().runSeconds(1.0);
    Step(game);
    EXPECT_EQ(game->GetFishManager()->GetFish(5), nullptr) << "its death animation ended";
    ASSERT_NE(game->GetFishManager()->GetFish(6), nullptr) << "a king turns for 2.5 s";
    // 3 seconds have now passed since the catch, more than the 2.5 s turn of the king.
    engine().runSeconds(2.0);
    Step(game);
    EXPECT_EQ(game->GetFishManager()->GetFish(6), nullptr);
}

TEST_F(GamePlay, HitBoxTurnsWithThePath) {
    CGameManager* game = StartGame();
    CFish* fish = StillFish(game, 1, 3, 400.f, 300.f);
    fish->m_fWidth = 100.f;
    fish->m_fHeight = 50.f;
    Step(game);  // placed at its point; the index moved to the next one
    const BoundingBox box = fish->HitBox();
    // The box reaches 50 to each side and 25 up and down from (400, 300). The point (450, 325) is
    // its very corner, so the border counts as a hit and 451 does not.
    EXPECT_TRUE(box.ComputeCollision(450.f, 325.f));
    EXPECT_FALSE(box.ComputeCollision(451.f, 300.f));
    // The box takes its angle, here in radians, from the path point at the current index. A
    // quarter turn swaps the sides: 40 above is now within 50, and 40 to the right is beyond 25.
    // HitBox is called again because the box fetched earlier is a copy.
    fish->m_Path.Edit()[fish->m_nIndex].angle = kPi / 2;
    EXPECT_TRUE(fish->HitBox().ComputeCollision(400.f, 340.f));
    EXPECT_FALSE(fish->HitBox().ComputeCollision(440.f, 300.f));
}

TEST_F(GamePlay, GridWalkFindsTheSameFishAsTheLiteralWalk) {
    CGameManager* game = StartGame();
    // A fixed seed makes the random field repeatable, so a mismatch can be run again.
    SeedGameRandom(7);
    for (int i = 0; i < 150; ++i) {
        CFish* fish = StillFish(game, i + 1, GameRandom() % 20, static_cast<float>(GameRandom() % 1366),
                                static_cast<float>(GameRandom() % 768));
        fish->m_fWidth = static_cast<float>(20 + GameRandom() % 200);
        fish->m_fHeight = static_cast<float>(20 + GameRandom() % 100);
        // Each point gets an angle, since the hit box reads whichever point the fish has reached.
        for (auto& p : fish->m_Path.Edit()) {
            p.angle = static_cast<float>(GameRandom() % 628) / 100.f;
        }
        // Every 17th fish is still waiting, which lets both walks meet fish that have not started.
        fish->m_nWait = i % 17 == 0 ? 1000 : 0;
    }
    // One step puts the fish at their path points before anything is tested against them.
    Step(game);
    CFishManager* fishes = game->GetFishManager();
    std::vector<eng::Retained<CBullet>> bullets;
    for (int i = 0; i < 400; ++i) {
        CBullet* b = CBullet::bullet(0, i, 1, 1, 1.f, 1, 2, false);
        b->setPosition(static_cast<float>(GameRandom() % 1366), static_cast<float>(GameRandom() % 768));
        // Every ninth bullet is locked to one of the ids 1 to 150, so the lock rule is compared as
        // well.
        b->m_nLockFishID = i % 9 == 0 ? 1 + GameRandom() % 150 : 0;
        bullets.emplace_back(b);
    }
    for (const auto& b : bullets) {
        fishes->SetHitWalk(FishHitWalk::Literal);
        // Prepared again after each change of the walk, so that the data used by the tests belongs
        // to the mode now set.
        fishes->PrepareBulletTests();
        const CFish* literal = nullptr;
        // The reference answer is the first match in list order. Where boxes overlap, the grid
        // must return that same fish and not just one that is hit; when nothing is hit both sides
        // are null.
        for (CFish* f : fishes->Fishes()) {
            if (f->BulletCandidate(b) && f->HitBox().ComputeCollision(b->getPositionX(), b->getPositionY())) {
                literal = f;
                break;
            }
        }
        fishes->SetHitWalk(FishHitWalk::Grid);
        fishes->PrepareBulletTests();
        EXPECT_EQ(fishes->BulletHitFish(b), literal);
    }
}

}  // namespace
