// The edge cases of the configuration, scene, echo, catch and blade handlers
// and senders: a short configuration, the own chair's echo, the blade cut's
// 200 ms spacing and its records, ion bullets by bracket and their end, the
// catch message's sweep fields, and the match figures of the frame.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Bullet.h"
#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/OperateUILayer.h"
#include "GameTestSupport.h"

namespace {

// Feeds single messages into the game manager's handlers and senders, then reads the outcome from
// its fish, cannon and bullet managers or from the packets the fake room recorded. StartGame ends
// by emptying that record, so a test finds there only what was sent afterwards. Fish are put on
// the list by hand at a fixed point, which keeps the sums over the screen steady. A test that
// starts several games takes the old manager off the scene first, because StartGame replaces the
// room that manager was given.
class CountingHooks : public CGamePlayHooks {
public:
    void OnMatchInfo(uint16_t sub, const void*, uint16_t size) override {
        lastSub = sub;
        lastSize = size;
        ++calls;
    }
    int calls = 0;
    uint16_t lastSub = 0;
    uint16_t lastSize = 0;
};

class HandlerEdgeTest : public gametest::GameTest {
protected:
    // The path repeats one point 5000 times, so steps along it leave the fish at x, y. The live
    // flag and the swimming status are set directly, and one game step is run with the fish on the
    // list before the caller gets it.
    CFish* SwimmingFish(CGameManager* game, int id, FishKind kind, float x = 400.f, float y = 300.f) {
        CFish* fish = game->ActiveConfiguredFish(kind, id, 5);
        fish->SetPath(std::vector<FPointAngle>(5000, FPointAngle{x, y, 0.f}));
        fish->m_bLive = true;
        fish->m_eStatus = FISH_STATUS_SWIMMING;
        game->GetFishManager()->addFish(fish);
        Step(game);
        return fish;
    }
};

TEST_F(HandlerEdgeTest, AShortConfigurationIsNotTakenAndAFullOneSetsTheRankSwitch) {
    // Built by hand instead of with StartGame, which would already have delivered a full
    // configuration.
    m_room = std::make_unique<gametest::FakeRoom>(2);
    eng::Scene* scene = eng::Scene::create();
    engine().runScene(scene);
    CGameManager* game = CGameManager::gameManager(m_room.get(), false);
    scene->addChild(game);
    CMD_S_GameConfig config = gametest::MakeConfig(10, 500);
    // One byte short is enough to be refused, and the refusal must leave the manager unconfigured.
    EXPECT_FALSE(game->OnGameMessage(gamecmd::GAME_S_GAME_CONFIG, &config, sizeof config - 1));
    EXPECT_FALSE(game->IsConfigReceived()) << "the cannon keeps refusing to fire";
    config.rank_list_enabled = 1;
    ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_GAME_CONFIG, &config, sizeof config));
    EXPECT_TRUE(game->IsConfigReceived());
    // The current multiple starts at the configured minimum, here 10.
    EXPECT_EQ(game->GetCurrentMultiple(), 10);
    EXPECT_TRUE(game->GetOperateUILayer()->m_bRankListEnabled);
    // A later configuration is applied as well, so the switch can also be turned off again.
    config.rank_list_enabled = 0;
    game->OnGameMessage(gamecmd::GAME_S_GAME_CONFIG, &config, sizeof config);
    EXPECT_FALSE(game->GetOperateUILayer()->m_bRankListEnabled);
}

TEST_F(HandlerEdgeTest, TheOwnChairsEchoChangesOnlyTheLockTargetAndTheCannonLevel) {
    CGameManager* game = StartGame(2, 5000);
    SwimmingFish(game, 77, 16);
    struct Case {
        int lockId;
        int wantLock;
        FishKind wantKind;
    };
    // The cases share one game and their order matters. Fish 77 is on the list, so its kind 16 is
    // found. 78 is not, so the id is taken with no kind. An id of 0 changes nothing, which is why
    // the third case still expects the 78 of the second.
    for (const Case& c : {Case{77, 77, 16}, Case{78, 78, FISH_KIND_NONE}, Case{0, 78, FISH_KIND_NONE}}) {
        SCOPED_TRACE(c.lockId);
        CMD_S_UserFire fire;
        gamecmd::ZeroRecord(&fire);
        fire.chair_id = 2;
        fire.bullet_mulriple = 50;
        fire.cannon_level = 3;
        fire.lock_fish_id = c.lockId;
        fire.score = -50;
        fire.bullet_kind = 1;
        ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_USER_FIRE, &fire, sizeof fire));
        EXPECT_EQ(game->GetFishManager()->LockTargetId(2), c.wantLock);
        EXPECT_EQ(game->GetFishManager()->LockTargetKind(2), c.wantKind);
        EXPECT_EQ(game->GetCannonManager()->GetCannonLevel(2), 3);
        EXPECT_EQ(game->GetCannonManager()->GetFishScore(2), 5000) << "not replayed";
        EXPECT_EQ(game->GetBulletManager()->Bullets().size(), 0u);
    }
}

TEST_F(HandlerEdgeTest, BladeCutsAreSpacedBy200Milliseconds) {
    struct Case {
        int64_t gapMs;
        size_t cuts;
    };
    // The gap of exactly 200 ms already allows the second cut; 199 ms does not.
    for (const Case& c : {Case{150, 1}, Case{199, 1}, Case{200, 2}, Case{250, 2}}) {
        SCOPED_TRACE(c.gapMs);
        CGameManager* game = StartGame(2, 5000);
        SwimmingFish(game, 51, FISH_KIND_LOCAL_BOMB);
        game->SetCurrentMultiple(30);
        // Puts the first cut well over 200 ms after the start of the game, so the spacing under
        // test is only the one between the two cuts.
        AdvanceMs(1000);
        game->SendBladeFish(51);
        AdvanceMs(c.gapMs);
        game->SendBladeFish(51);
        EXPECT_EQ(Room().Count(gamecmd::GAME_C_BLADE_FIRE), c.cuts);
        // An assertion, because the first record of this list is read below.
        ASSERT_EQ(Room().Count(gamecmd::GAME_C_CATCH_FISH), c.cuts);
        const auto fire = Room().Of(gamecmd::GAME_C_BLADE_FIRE)[0].As<CMD_C_UserFire>();
        const auto cut = Room().Of(gamecmd::GAME_C_CATCH_FISH)[0].As<CMD_C_CatchFish>();
        EXPECT_EQ(fire.lock_fish_id, -1);
        EXPECT_EQ(fire.bullet_mulriple, 30);
        EXPECT_EQ(fire.fire_count, 1);
        EXPECT_EQ(cut.bullet_id, 1);
        EXPECT_EQ(cut.chair_id, 2);
        EXPECT_EQ(cut.fish_id, 51);
        EXPECT_EQ(cut.fish_kind, FISH_KIND_LOCAL_BOMB);
        EXPECT_EQ(cut.lock_fish_id, -1);
        EXPECT_EQ(cut.blade, 1);
        EXPECT_GE(cut.area, 0);
        EXPECT_LE(cut.area, 3);
        // The area is drawn anew for a cut, so the expected sum can only be worked out from the
        // area that was sent.
        EXPECT_EQ(cut.sweep_value, game->GetFishManager()->GetJuBuBoomFish(51, cut.area));
        EXPECT_EQ(cut.ticket_fish_count, 0) << "a cut counts no ticket fish";
        // The manager has to be gone before the next round's StartGame destroys the room it points
        // to.
        game->removeFromParent();
        engine().stepFrames(1);
    }
    // Without score a cut only shows the toast; a fish not on the list is no cut.
    CGameManager* game = StartGame(2, 0);
    SwimmingFish(game, 5, 3);
    AdvanceMs(1000);
    game->SendBladeFish(5);
    EXPECT_NE(game->getChildByTag(GAME_NOTICE_TAG), nullptr);
    // With a score in place, the refusal of fish 6 can only come from its not being on the list.
    game->GetCannonManager()->SetFishScore(2, 100);
    game->SendBladeFish(6);
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_BLADE_FIRE), 0u);
}

TEST_F(HandlerEdgeTest, IonBulletsFollowTheMultiplesBracketAndEnd) {
    struct Case {
        uint16_t chair;
        int multiple;    // mine: the current multiple
        BulletKind was;  // another chair's kind before
        BulletKind ion;
        BulletKind after;
    };
    // The ion kind is the ordinary kind plus 4, and the end takes the 4 off again. My chair's kind
    // comes from the multiple: 300 lies in bracket 2, so 6 and then 2. Another chair's comes from
    // the kind it had: 1 becomes 5 and returns to 1. In the last row the chair already has ion
    // kind 6, which stays 6 and is not raised a second time.
    const Case cases[] = {
        {2, 300, 0, 6, 2}, {2, 10, 0, 4, 0}, {2, 25, 0, 5, 1}, {2, 700, 0, 7, 3},
        {1, 0, 1, 5, 1},   {1, 0, 3, 7, 3},  {3, 0, 6, 6, 2},
    };
    for (const Case& c : cases) {
        // Packs the row into one number for the failure text: chair 2, multiple 300 and kind 0
        // give 23000.
        SCOPED_TRACE(c.chair * 10000 + c.multiple * 10 + c.was);
        CGameManager* game = StartGame(2, 5000);
        // Starts the count-down first, so that its label is visible and the check at the end can
        // tell a stopped one from a running one.
        game->GetCannonManager()->onUpdateCountDownTimer(1, 10);
        if (c.chair == 2) {
            game->SetCurrentMultiple(c.multiple);
        } else {
            // The game holds a current multiple for the own player only, so another chair gets its
            // earlier kind directly.
            game->GetCannonManager()->Switch(c.chair, c.was);
        }
        SwimmingFish(game, 9, 3);
        CMD_S_CatchFish record;
        gamecmd::ZeroRecord(&record);
        record.chair_id = c.chair;
        record.fish_id = 9;
        record.fish_score = 40;
        record.bullet_ion = 1;
        ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_CATCH_FISH, &record, sizeof record));
        EXPECT_EQ(game->GetCannonManager()->GetCurrentBulletKind(c.chair), c.ion);
        // For my chair the manager's own kind, not just the cannon's, has to follow.
        if (c.chair == 2) {
            EXPECT_EQ(game->GetCurrentBulletKind(), c.ion);
        }
        const CMD_S_BulletIonTimeout end{c.chair};
        ASSERT_TRUE(game->OnGameMessage(gamecmd::GAME_S_BULLET_ION_TIMEOUT, &end, sizeof end));
        EXPECT_EQ(game->GetCannonManager()->GetCurrentBulletKind(c.chair), c.after);
        EXPECT_EQ(game->GetCannonManager()->GetCountDownLabel(1)->isVisible(), c.chair != 2)
            << "only my ion count-down stops";
        game->removeFromParent();
        engine().stepFrames(1);
    }
}

TEST_F(HandlerEdgeTest, TheCatchMessageCarriesTheSweepOfItsKind) {
    CGameManager* game = StartGame(2, 5000);
    SwimmingFish(game, 1, 3, 200.f, 200.f);
    SwimmingFish(game, 2, 3, 900.f, 500.f);
    SwimmingFish(game, 3, FISH_KIND_TICKET, 300.f, 300.f);
    CFish* red = SwimmingFish(game, 4, 5, 600.f, 400.f);
    red->SetRedFish(true);
    // A second red fish of kind 5, so that fish 4 is not the only one of its sort on the screen.
    SwimmingFish(game, 5, 5, 650.f, 400.f)->SetRedFish(true);
    SwimmingFish(game, 23, FISH_KIND_SCREEN_BOMB, 700.f, 300.f);
    SwimmingFish(game, 51, FISH_KIND_LOCAL_BOMB, 250.f, 250.f);
    SwimmingFish(game, 33, 33, 500.f, 500.f);
    const CFishManager* fish = game->GetFishManager();
    struct Case {
        int id;
        int64_t sweep;  // -1: the local bomb's sum of the area it drew
        int area;       // -1: drawn for the local bomb
        int tickets;
    };
    // The expected sums are read before any catch is sent, and no game step runs in between that
    // could change them. Fish 4 is looked up by its kind 5, not by its id. Only the local bomb
    // reports ticket fish, and the plain fish 1 sweeps nothing.
    const Case cases[] = {
        {23, fish->GetScreenFish(), 0, 0},
        {51, -1, -1, fish->GetJiangQuanFishCount()},
        {33, fish->GetScreenSamekindFish(33), 0, 0},
        {4, fish->GetScreenSameRedkindFish(5), 0, 0},
        {1, 0, 0, 0},
    };
    // Without a sum above 0, a sender that left the sweep field empty would pass as well.
    ASSERT_GT(fish->GetScreenFish(), 0);
    ASSERT_EQ(fish->GetJiangQuanFishCount(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Keeps index 0 below on this case's message.
        Room().sent.clear();
        // The 7, the 20 and the cannon level 2 must come back unchanged in the record.
        game->SendCatchFish(c.id, game->GetFishManager()->GetFish(c.id)->m_eKind, 2, 7, 1, 20, 2, 0);
        ASSERT_EQ(Room().Count(gamecmd::GAME_C_CATCH_FISH), 1u);
        const auto sent = Room().Of(gamecmd::GAME_C_CATCH_FISH)[0].As<CMD_C_CatchFish>();
        if (c.area < 0) {
            EXPECT_GE(sent.area, 0);
            EXPECT_LE(sent.area, 3);
            EXPECT_EQ(sent.sweep_value, fish->GetJuBuBoomFish(51, sent.area));
        } else {
            EXPECT_EQ(sent.sweep_value, c.sweep);
            EXPECT_EQ(sent.area, c.area);
        }
        EXPECT_EQ(sent.ticket_fish_count, c.tickets);
        EXPECT_EQ(sent.bullet_id, 7);
        EXPECT_EQ(sent.bullet_mulriple, 20);
        EXPECT_EQ(sent.cannon_level, 2);
        EXPECT_EQ(sent.blade, 0);
    }
}

TEST_F(HandlerEdgeTest, TheFrameTakesOnlyTheTwoMatchFiguresOfTheirSizes) {
    CGameManager* game = StartGame();
    auto hooks = std::make_unique<CountingHooks>();
    // The manager takes ownership of the hooks in the next line, so the plain pointer for reading
    // the counters is fetched before the move.
    CountingHooks* seen = hooks.get();
    game->SetPlayHooks(std::move(hooks));
    // Longer than the largest size in the table, 96, so each size stays inside the buffer.
    const uint8_t bytes[100] = {};
    struct Case {
        uint16_t sub;
        uint16_t size;
        bool withData;
        bool taken;
        bool shown;
    };
    // Sub-command 556 needs exactly 32 bytes and 557 exactly 72; the other's size is refused too.
    // With null data a matching message still counts as taken, but the hooks are not called. Other
    // sub-commands are refused.
    const Case cases[] = {
        {556, 32, true, true, true},  {556, 31, true, false, false}, {556, 72, true, false, false},
        {557, 72, true, true, true},  {557, 32, true, false, false}, {556, 32, false, true, false},
        {100, 0, true, false, false}, {101, 96, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub * 1000 + c.size);
        // The counter runs on over the whole table, so each case compares the difference.
        const int before = seen->calls;
        EXPECT_EQ(game->OnFrameMessage(c.sub, c.withData ? bytes : nullptr, c.size), c.taken);
        EXPECT_EQ(seen->calls - before, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(seen->lastSub, c.sub);
            EXPECT_EQ(seen->lastSize, c.size);
        }
    }
}

}  // namespace
