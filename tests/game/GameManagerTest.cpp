// The game manager: the path worker with its real thread, the frame's chair
// mapping and sends, the handlers' range checks and the scene's scores, and
// the live-manager pointer across two managers.
#include <gtest/gtest.h>

#include <thread>

#include "Game/Bullet.h"
#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameScene.h"
#include "GameTestSupport.h"
#include "engine/render/SpriteFrame.h"

namespace {

using gametest::FakeRoom;

class GameManagerTest : public gametest::GameTest {
protected:
    // A bent path with its first two points on the same spot, so the way runs straight from
    // (startX, 300) to (startX + 300, 400), about 316.2 long. `startX` chooses the side of the
    // view where the fish begins.
    FishTraceInfo Burst(float startX) {
        FishTraceInfo info;
        info.x[0] = info.x[1] = startX;
        info.x[2] = startX + 300.f;
        info.y[0] = info.y[1] = 300.f;
        info.y[2] = 400.f;
        info.count = 3;
        info.speed = 5.f;
        return info;
    }
    // Steps until the worker's fish are placed (the worker is a real thread).
    bool WaitPlaced(CGameManager* game, size_t fish) {
        // Each round waits briefly for the worker and then steps the game, because a finished path
        // becomes a placed fish only in a step. Both conditions are needed: enough fish, and no
        // trace still pending. The limit of 400 rounds turns a stuck worker into a failed test
        // instead of a hang.
        for (int i = 0; i < 400; ++i) {
            game->PathWorker().WaitFinished(5);
            Step(game);
            if (game->GetFishManager()->Fishes().size() >= fish && game->PendingTraceCount() == 0) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(GameManagerTest, WorkerBuildsPathsAndTheStepPlacesTheFish) {
    CGameManager* game = StartGame();
    CFish* right = game->ActiveConfiguredFish(3, 1, 5);
    CFish* left = game->ActiveConfiguredFish(3, 2, 5);
    // The fish are told apart by id: 1 starts at x = 1000 and 2 at x = 100. The flip checks below
    // look them up by these ids, since the order in the list is not relied on.
    game->QueueTrace(right, Burst(1000.f));
    game->QueueTrace(left, Burst(100.f));
    ASSERT_TRUE(WaitPlaced(game, 2));
    const auto& fishes = game->GetFishManager()->Fishes();
    ASSERT_EQ(fishes.size(), 2u);
    for (const CFish* fish : fishes) {
        EXPECT_TRUE(fish->m_bLive);
        EXPECT_FALSE(fish->m_Path.empty());
        // The length is hypot(300, 100) = 316.2; divided by the speed 5 that is 63.2, rounded up
        // to 64 steps, and the starting point makes 65 points.
        EXPECT_EQ(fish->m_Path.size(), static_cast<size_t>(std::ceil(std::hypot(300.f, 100.f) / 5.f)) + 1);
    }
    EXPECT_TRUE(game->GetFishManager()->GetFish(1)->isFlipY()) << "starts on the far side of the normal view";
    EXPECT_FALSE(game->GetFishManager()->GetFish(2)->isFlipY());
    EXPECT_LT(game->PathWorker().WakeCount(), 10u) << "the worker sleeps while it has nothing to do";
}

TEST_F(GameManagerTest, FormationAndStopDropTheQueuedFishOnTheMainThread) {
    CGameManager* game = StartGame();
    game->SetFormation(true);
    // Holds a reference of its own, so the fish outlives the game's release and its count can
    // still be read afterwards.
    eng::Retained<CFish> fish(game->ActiveConfiguredFish(3, 1, 5));
    const unsigned before = fish->getReferenceCount();
    game->QueueTrace(fish, Burst(100.f));
    EXPECT_EQ(fish->getReferenceCount(), before + 1);
    // The worker must be done before the step; otherwise the step could find nothing finished and
    // the trace would still be pending. Finishing alone drops nothing: the extra reference goes in
    // the step, on the main thread.
    ASSERT_TRUE(game->PathWorker().WaitFinished(2000));
    Step(game);
    EXPECT_EQ(game->PendingTraceCount(), 0u);
    EXPECT_EQ(fish->getReferenceCount(), before) << "dropped and released by the step";
    EXPECT_TRUE(game->GetFishManager()->Fishes().empty());

    // Stopped while busy: nothing reaches the fish manager afterwards.
    game->SetFormation(false);
    // At a speed of 0.01 each path has about 31,600 points, and 200 of them are queued, so the
    // worker still has plenty to do when Stop is called.
    for (int i = 0; i < 200; ++i) {
        FishTraceInfo slow = Burst(100.f);
        slow.speed = 0.01f;
        game->QueueTrace(game->ActiveConfiguredFish(3, 100 + i, 5), slow);
    }
    game->PathWorker().Stop();
    EXPECT_FALSE(game->PathWorker().IsRunning());
    // A step after the stop is what would place any leftover results. It must find none, and the
    // pending count must fall to zero as well.
    Step(game);
    EXPECT_TRUE(game->GetFishManager()->Fishes().empty());
    EXPECT_EQ(game->PendingTraceCount(), 0u);
}

TEST_F(GameManagerTest, LeavingTheStageEndsTheWorker) {
    CGameManager* game = StartGame();
    game->QueueTrace(game->ActiveConfiguredFish(3, 1, 5), Burst(100.f));
    // Keeps the manager alive after it leaves the scene, so that its worker can still be asked.
    // The worker therefore has to end on leaving the stage and not merely in the destructor.
    eng::Retained<CGameManager> keep(game);
    game->removeFromParent();
    EXPECT_FALSE(game->PathWorker().IsRunning());
}

TEST_F(GameManagerTest, AnOldManagersEndKeepsTheNewManagersName) {
    CGameManager* first = StartGame();
    FakeRoom other(2);
    // Creating the second manager already moves the live pointer to it while the first is still on
    // the stage. The end of the first may clear the pointer only if it still names the first.
    CGameManager* second = CGameManager::gameManager(&other, false);
    first->getParent()->addChild(second);
    EXPECT_EQ(CGameManager::GetInstance(), second);
    first->removeFromParent();
    engine().stepFrames(1);
    EXPECT_EQ(CGameManager::GetInstance(), second) << "the first manager's end leaves the second named";
    // The second manager is removed inside the test, because its room is a local object that is
    // gone when the test returns.
    second->removeFromParent();
    engine().stepFrames(1);
    EXPECT_EQ(CGameManager::GetInstance(), nullptr);
}

TEST_F(GameManagerTest, ARepeatedSceneSetsTheScoresAgainInsteadOfAddingThem) {
    CGameManager* game = StartGame(2, 500);
    const CMD_GF_GameScene scene = gametest::MakeScene(500);
    // StartGame has already delivered a scene with a score of 500. A handler that added instead of
    // setting would give 1000 here.
    EXPECT_TRUE(game->OnGameSceneMessage(0, false, &scene, sizeof scene));
    EXPECT_EQ(game->GetCannonManager()->GetFishScore(2), 500);
    // A record that is one byte short is refused outright, so the size has to match before any
    // field is read.
    EXPECT_FALSE(game->OnGameSceneMessage(0, false, &scene, sizeof scene - 1));
    EXPECT_TRUE(game->OnGameSceneMessage(1, false, &scene, 3)) << "another status only stores it";
    EXPECT_EQ(Room().status, 1);
}

TEST_F(GameManagerTest, ServerNumbersAreCheckedBeforeTheyIndexAnything) {
    CGameManager* game = StartGame();
    CMD_S_UserFire fire;
    gamecmd::ZeroRecord(&fire);
    // Chair 7 lies outside the four chairs 0 to 3. The message still counts as handled, so true is
    // returned, but no bullet may come from it. The bad bullet kind below is treated the same way.
    fire.chair_id = 7;
    fire.bullet_kind = 1;
    fire.cannon_level = 1;
    EXPECT_TRUE(game->OnGameMessage(gamecmd::GAME_S_USER_FIRE, &fire, sizeof fire));
    fire.chair_id = 1;
    fire.bullet_kind = 9;
    EXPECT_TRUE(game->OnGameMessage(gamecmd::GAME_S_USER_FIRE, &fire, sizeof fire));
    EXPECT_EQ(game->GetBulletManager()->Bullets().size(), 0u);
    fire.bullet_kind = 1;
    fire.score = -10;
    fire.angle = 3.14159f;
    EXPECT_TRUE(game->OnGameMessage(gamecmd::GAME_S_USER_FIRE, &fire, sizeof fire));
    EXPECT_EQ(game->GetBulletManager()->BulletCount(1), 1) << "another chair's shot is replayed";
    // Signed overflow is undefined in C++, so the sum has to be limited before it is formed and
    // cannot be corrected afterwards.
    fire.score = INT64_MAX;
    fire.cannon_level = 3;
    game->OnGameMessage(gamecmd::GAME_S_USER_FIRE, &fire, sizeof fire);
    EXPECT_EQ(game->GetCannonManager()->GetFishScore(1), INT64_MAX) << "held at the limit, not wrapped";

    CMD_S_CatchFish catchFish;
    gamecmd::ZeroRecord(&catchFish);
    // Chair 4 is the first number past the last chair, which would catch a check written with <=
    // instead of <.
    catchFish.chair_id = 4;
    catchFish.fish_score = 10;
    EXPECT_TRUE(game->OnGameMessage(gamecmd::GAME_S_CATCH_FISH, &catchFish, sizeof catchFish));

    std::vector<CMD_S_FishTrace> traces(3);
    for (auto& t : traces) {
        gamecmd::ZeroRecord(&t);
    }
    // One kind is too high and one is negative, both placed ahead of a good record. The single
    // fish that results shows that a bad record is skipped without dropping those after it.
    traces[0].fish_kind = 72;
    traces[1].fish_kind = -5;
    traces[2].fish_kind = 3;
    traces[2].fish_id = 9;
    traces[2].path_type = -1;  // no path: dies at its first step
    EXPECT_TRUE(game->OnGameMessage(gamecmd::GAME_S_FISH_TRACE, traces.data(), 3 * sizeof(CMD_S_FishTrace)));
    EXPECT_EQ(game->GetFishManager()->Fishes().size(), 1u);
    Step(game);
    EXPECT_TRUE(game->GetFishManager()->Fishes().empty());
    // A length of 77 bytes is refused, while the empty message on the next line is accepted as a
    // list without fish.
    EXPECT_FALSE(game->OnGameMessage(gamecmd::GAME_S_FISH_TRACE, traces.data(), 77));
    EXPECT_TRUE(game->OnGameMessage(gamecmd::GAME_S_FISH_TRACE, nullptr, 0));
    EXPECT_FALSE(game->OnGameMessage(gamecmd::GAME_S_GAME_CONFIG, traces.data(), 2219));
    EXPECT_FALSE(game->OnGameMessage(1726, nullptr, 0));
    EXPECT_FALSE(game->OnGameMessage(1800, nullptr, 0));
}

TEST_F(GameManagerTest, FishTraceGroupsAddOneFishAtATime) {
    CGameManager* game = StartGame();
    std::vector<CMD_S_FishTrace> traces(2);
    for (int i = 0; i < 2; ++i) {
        gamecmd::ZeroRecord(&traces[static_cast<size_t>(i)]);
        traces[static_cast<size_t>(i)].fish_kind = 3;
        traces[static_cast<size_t>(i)].fish_id = 10 + i;
        traces[static_cast<size_t>(i)].group = 4;
    }
    // Both records carry group 4 and differ only in their ids. The first fish takes the group, so
    // the second record adds nothing, and neither does the whole message when it is sent again
    // while that fish lives.
    game->OnGameMessage(gamecmd::GAME_S_FISH_TRACE, traces.data(), 2 * sizeof(CMD_S_FishTrace));
    EXPECT_EQ(game->GetFishManager()->Fishes().size(), 1u);
    game->OnGameMessage(gamecmd::GAME_S_FISH_TRACE, traces.data(), 2 * sizeof(CMD_S_FishTrace));
    EXPECT_EQ(game->GetFishManager()->Fishes().size(), 1u) << "the group still swims";
    EXPECT_GT(game->GetFishManager()->Fishes()[0]->m_fLifeTime, 0.f);
}

TEST_F(GameManagerTest, OverlappingBackgroundChangesStopTheOldWaveAndRemoveTheOldBackground) {
    CGameManager* game = StartGame();
    CGameScene* scene = game->GetGameScene();
    // Taken before any change, as the measure for the end: a background or wave sprite left behind
    // by the first change would make the later count larger.
    const size_t children = scene->getChildrenCount();
    scene->SetSwitchSceneStyle();
    engine().runSeconds(2.0);
    scene->SetSwitchSceneStyle();
    EXPECT_TRUE(scene->IsSwitchingScene());
    // A wave takes 1366 / 216, about 6.3 seconds. The first one is cut off at 2 seconds, and 7
    // more are enough for the second to finish.
    engine().runSeconds(7.0);
    EXPECT_FALSE(scene->IsSwitchingScene());
    EXPECT_EQ(scene->getChildrenCount(), children) << "one background shown, none piled up";
    EXPECT_EQ(scene->CurrentBackground(), 1);
    EXPECT_FALSE(game->IsFormation());
}

TEST_F(GameManagerTest, TheWaveReleasesWaitingFishAndClearsTheOldOnes) {
    CGameManager* game = StartGame();
    CFish* old = game->ActiveConfiguredFish(3, 1, 5);
    // All 5000 points are the same spot, so the fish stays put on a long path. Its disappearance
    // can then be put down to the wave and not to a path that ran out.
    old->SetPath(std::vector<FPointAngle>(5000, FPointAngle{100.f, 100.f, 0.f}));
    old->m_bLive = true;
    old->m_eStatus = FISH_STATUS_SWIMMING;
    game->GetFishManager()->addFish(old);
    CFish* waiting = game->ActiveConfiguredFish(3, 2, 5);
    waiting->SetPath(std::vector<FPointAngle>(5000, FPointAngle{200.f, 100.f, 0.f}));
    waiting->m_bLive = true;
    game->SetFormation(true);
    game->GetGameScene()->SetSwitchSceneStyle();
    // This fish is given to the scene and not to the fish manager. Finding it in the manager
    // afterwards shows that the end of the wave handed it over.
    game->GetGameScene()->AddWaitingFish(waiting);
    engine().runSeconds(6.4);  // 1366 / 216 s
    ASSERT_EQ(game->GetFishManager()->Fishes().size(), 1u);
    EXPECT_EQ(game->GetFishManager()->Fishes()[0]->m_nFishID, 2);
    EXPECT_FALSE(game->IsFormation());
}

TEST(GameFrame, ChairMappingSendsAndTheUserTable) {
    FakeRoom top(0);
    // Overrides just what the frame leaves to the game, so the frame's own logic is tested without
    // a manager. `top` is declared first and is therefore destroyed after the frame that points to
    // it.
    struct TestFrame : CGameFrame {
        bool OnGameMessage(uint16_t, const void*, uint16_t) override { return true; }
        bool OnGameSceneMessage(uint8_t, bool, const void*, uint16_t) override { return true; }
        bool OnFrameMessage(uint16_t, const void*, uint16_t) override { return false; }
        void OnShowGameFrameMsg(const char*) override {}
    } frame;
    // Before a room is attached, 0xFFFF stands for no chair, and the view mapping passes it on
    // instead of calculating with it.
    EXPECT_EQ(frame.GetMeChairID(), 0xFFFF);
    EXPECT_EQ(frame.SwitchViewChairID(1), 0xFFFF);
    EXPECT_EQ(frame.SendData(79), 0) << "nothing without the room";
    frame.StartGameViewSuccess(&top, &frame);
    EXPECT_TRUE(frame.IsFrameActive());
    EXPECT_EQ(top.frame, &frame);
    EXPECT_EQ(top.viewReady, 1);
    // The player's own chair is always view chair 2; a top chair sees the
    // table turned by 180 degrees.
    const uint16_t views[4][4] = {{2, 3, 0, 1}, {1, 2, 3, 0}, {0, 1, 2, 3}, {3, 0, 1, 2}};
    // Rows are the player's own chair and columns the chair to be mapped. Every entry equals (c +
    // 2 - me) modulo 4: for me = 3 and c = 0 that is -1, which wraps to 3.
    for (uint16_t me = 0; me < 4; ++me) {
        for (uint16_t c = 0; c < 4; ++c) {
            EXPECT_EQ(ViewChairOf(c, me), views[me][c]) << me << " " << c;
        }
    }
    EXPECT_EQ(frame.SwitchViewChairID(0), 2);
    std::vector<uint8_t> payload(IPC_MAX_PAYLOAD, 7);
    EXPECT_EQ(frame.SendData(100, 79, payload.data(), IPC_MAX_PAYLOAD), 1);
    ASSERT_EQ(top.sent.size(), 1u);
    EXPECT_EQ(top.sent[0].data.size(), IPC_MAX_PAYLOAD);
    // One byte over the limit is refused before the room is reached, so the number of sent
    // messages stays at 1. Exactly the limit went through above.
    EXPECT_EQ(frame.SendData(100, 79, payload.data(), IPC_MAX_PAYLOAD + 1), 0);
    EXPECT_EQ(top.sent.size(), 1u);
    EXPECT_FALSE(frame.SetUserInfo(100, &top.users[0]));
    EXPECT_TRUE(frame.SetUserInfo(0, &top.users[0]));
    EXPECT_TRUE(frame.SetUserInfo(3, &top.users[3]));
    // Users sit in slots 0 and 3 with 1 and 2 empty. The search starts at 0 and ends at slot 1, so
    // it never gets to the user in slot 3.
    frame.SetUserLeave(top.users[3].dwUserID);
    EXPECT_EQ(frame.GetUserInfo(3), &top.users[3]) << "the walk stops at the first empty slot";
    frame.SetUserLeave(top.users[0].dwUserID);
    EXPECT_EQ(frame.GetUserInfo(0), nullptr);
    // The reset empties the slot that the leave could not reach, and also tells the room once.
    frame.ResetClientKernel();
    EXPECT_EQ(frame.GetUserInfo(3), nullptr);
    EXPECT_EQ(top.resets, 1);
}

TEST_F(GameManagerTest, TopChairTurnsThePlayfieldAndOnlyThePlayfield) {
    CGameManager* game = StartGame(1);
    EXPECT_TRUE(game->IsRotated());
    // Only the scene node is turned. The manager above it stays at 0, so whatever hangs directly
    // on the manager remains upright.
    EXPECT_FLOAT_EQ(game->GetGameScene()->getRotation(), 180.f);
    EXPECT_FLOAT_EQ(game->getRotation(), 0.f);
    // The player's own cannon is drawn at the bottom; a touch up the screen
    // sends the bullet from the top edge of the (turned) playfield into it.
    AdvanceMs(300);
    // Converting the sprite's origin to world space includes the turn, so this is the height on
    // the screen and not the one within the playfield.
    EXPECT_LT(game->GetCannonManager()->GetCannonSprite(1)->convertToWorldSpace(eng::Vec2()).y, 200.f);
    ASSERT_TRUE(engine().touchDown(0, eng::Vec2(683.f, 600.f)));
    engine().touchUp(0, eng::Vec2(683.f, 600.f));
    game->GetCannonManager()->onClickFire();
    const auto fires = Room().Of(gamecmd::GAME_C_USER_FIRE);
    ASSERT_EQ(fires.size(), 1u);
    // at() throws on an empty list, so a shot that made no bullet fails the test instead of
    // reading past the end.
    CBullet* bullet = game->GetBulletManager()->Bullets().at(0);
    Step(game, 5);
    // Bullet and cannon are compared in the playfield's own coordinates. The cannon sits at the
    // top edge there, so moving inwards lowers y, although on the turned screen the bullet goes
    // up.
    EXPECT_LT(bullet->getPositionY(), game->GetCannonManager()->GetCannonPos(1).y - 20.f)
        << "moving into the playfield";
}

}  // namespace
