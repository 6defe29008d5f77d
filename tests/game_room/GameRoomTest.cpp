// The game over the room: the bridge's channels and user message, and a shot
// from end to end against the loopback room server's fish game (touch, fire
// message, echo, bullet, net, catch message, catch result, score), then the
// score settled with the account store on standing up.
#include <gtest/gtest.h>

#include "../room/RoomTestSupport.h"
#include "Game/Bullet.h"
#include "Game/CMD_Fish.h"
#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameManager.h"
#include "Game/GameScene.h"
#include "Game/PathManager.h"
#include "Game/SceneTrace.h"
#include "RecordedSends.h"
#include "Views/Scenes/Gamescene/GameClientBridge.h"
#include "engine/render/SpriteFrame.h"
#include "servers/game/FishSession.h"

namespace {

using roomtest::RoomFixture;

// The room side of the hand-over, recording what the bridge asks of it.
class FakeRoomHost : public CRoomGameHost, public testsupport::SendLog {
public:
    bool SendGameData(uint16_t main, uint16_t sub, const void* data, uint16_t size) override {
        record(testsupport::Sent::kTable, main, sub, data, size);
        return true;
    }
    void AttachGame(CRoomGameSink* s) override {
        sink = s;
        ++attaches;
        if (me != nullptr) {
            s->OnRoomTableUser(*me);
        }
        for (const tagUserData& u : others) {
            s->OnRoomTableUser(u);
        }
    }
    void DetachGame(CRoomGameSink* s) override {
        if (sink == s) {
            sink = nullptr;
        }
    }
    void CloseGameClient() override { ++closes; }
    void LeaveRoom(int kind, const std::string& text) override {
        leftKind = kind;
        leftText = text;
    }
    void onSwitchRoom(int, int) override {}
    const tagUserData* GetMeUserData() const override { return me; }
    const tagUserData* GetTableUserData(uint16_t) const override { return nullptr; }
    uint16_t GetServerType() const override { return serverType; }
    bool GetHideUserInfo() const override { return false; }

    CRoomGameSink* sink = nullptr;
    const tagUserData* me = nullptr;
    std::vector<tagUserData> others;
    int attaches = 0;
    int closes = 0;
    int leftKind = -1;
    std::string leftText;
    uint16_t serverType = ROOM_TYPE_TABLE;
};

tagUserData User(uint32_t id, uint16_t chair, const char* nick) {
    tagUserData u;
    std::memset(&u, 0, sizeof u);
    u.dwUserID = id;
    u.wTableID = 0;
    u.wChairID = chair;
    u.cbUserStatus = 2;
    u.lScore = 5000;
    std::strncpy(u.szNickName, nick, sizeof u.szNickName - 1);
    std::memset(u.szCustomFaceURL, 'u', sizeof u.szCustomFaceURL - 1);
    return u;
}

class BridgeTest : public eng::test::EngineTest {};

TEST_F(BridgeTest, UserMessageIsFiveHundredTwentyOneBytesWithEveryItem) {
    const tagUserData user = User(7, 1, "abc");
    const std::vector<uint8_t> message = CGameClientBridge::BuildTableUserMessage(user);
    EXPECT_EQ(message.size(), TABLE_USER_MESSAGE_SIZE);
    const tagUserData back = ReadUserCome(message.data(), message.size(), true, false);
    EXPECT_EQ(back.dwUserID, 7u);
    EXPECT_EQ(back.wChairID, 1);
    EXPECT_STREQ(back.szNickName, "abc");
    EXPECT_EQ(std::string(back.szCustomFaceURL).size(), sizeof back.szCustomFaceURL - 1);
}

TEST_F(BridgeTest, ChannelsCarryTheTableAndTheFrameMessages) {
    FakeRoomHost room;
    tagUserData me = User(1000, 0, "me");
    room.me = &me;
    room.others = {User(1001, 1, "b"), User(1002, 3, "c"), User(1003, 7, "bad chair")};
    eng::Scene* scene = eng::Scene::create();
    engine().runScene(scene);
    eng::Node* layer = StartGameClient(room, true);
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer, GAME_LAYER_Z, GAME_LAYER_TAG);
    CGameManager* game = CGameManager::GetInstance();
    ASSERT_EQ(static_cast<eng::Node*>(game), layer);
    EXPECT_TRUE(game->IsRotated());
    EXPECT_EQ(room.attaches, 1);
    ASSERT_NE(room.sink, nullptr);
    // The players went in as user messages; the chair outside the table did not.
    EXPECT_EQ(game->GetUserData(0)->dwUserID, 1000u);
    EXPECT_EQ(game->GetUserData(3)->dwUserID, 1002u);
    EXPECT_EQ(game->GetUserData(2), nullptr);
    EXPECT_EQ(game->GetMeChairID(), 0);
    EXPECT_EQ(game->SwitchViewChairID(0), 2) << "the player's own top chair is shown at the bottom";
    EXPECT_TRUE(game->GetCannonManager()->GetCannonSprite(3)->isVisible());

    // A second start builds no second game layer and repeats the view.
    EXPECT_EQ(StartGameClient(room, true), nullptr);
    EXPECT_EQ(room.attaches, 2);

    // Game status, then the scene through the room's frame channel.
    const uint8_t status[2] = {0, 0};
    EXPECT_TRUE(room.sink->OnRoomGameMessage(101, FRAME_GAME_STATUS, status, 2));
    EXPECT_FALSE(room.sink->OnRoomGameMessage(101, FRAME_GAME_STATUS, status, 1));
    CMD_GF_GameScene s;
    gamecmd::ZeroRecord(&s);
    s.fish_score[0] = 777;
    EXPECT_TRUE(room.sink->OnRoomGameMessage(101, FRAME_GAME_SCENE_SUB, &s, sizeof s));
    EXPECT_EQ(game->GetCannonManager()->GetFishScore(0), 777);
    // The game's own frame subs are not handled by the bridge.
    CMD_GF_MatchOverLeftTime match{};
    EXPECT_TRUE(room.sink->OnRoomGameMessage(101, gamecmd::FRAME_MATCH_OVER_LEFT_TIME, &match, sizeof match));
    // A shown message whose length runs past the message stays inside it.
    std::vector<uint8_t> show = {0x02, 0x10, 0xFF, 0x00, 'h', 'i'};
    EXPECT_TRUE(room.sink->OnRoomGameMessage(101, FRAME_SHOW_MESSAGE, show.data(),
                                             static_cast<uint16_t>(show.size())));
    EXPECT_NE(game->getChildByTag(GAME_MESSAGE_BOX_TAG), nullptr);
    EXPECT_EQ(room.leftKind, MSG_TYPE_TEXT) << "flag 0x1000 in a table room returns to the lobby";
    EXPECT_EQ(room.leftText, "hi");
    // User ready while sitting is answered, then offered to the game as 404.
    room.sent.clear();
    EXPECT_TRUE(room.sink->OnRoomGameMessage(101, FRAME_USER_READY, nullptr, 0));
    ASSERT_EQ(room.sent.size(), 1u);
    EXPECT_EQ(room.sent[0].sub, FRAME_USER_READY);
    // A user leaves the table; a score change reaches the copy.
    room.sink->OnRoomUserStatus(1002, 1);
    EXPECT_EQ(game->GetUserData(3), nullptr);
    EXPECT_FALSE(game->GetCannonManager()->GetCannonSprite(3)->isVisible());
    tagUserScore score{};
    score.lScore = 4321;
    room.sink->OnRoomUserScore(9, 1001, score);
    EXPECT_EQ(game->GetUserData(1)->lScore, 4321);
    // The game's sends go to the room socket.
    room.sent.clear();
    game->SendHitFishQX(0, 5);
    ASSERT_EQ(room.sent.size(), 1u);
    EXPECT_EQ(room.sent[0].main, 100);
    EXPECT_EQ(room.sent[0].sub, gamecmd::GAME_C_HIT_FISH_QX);
    // The player's own status dropping to free in a table room leaves the room.
    room.leftKind = -1;
    room.sink->OnRoomUserStatus(1000, 1);
    EXPECT_EQ(room.leftKind, MSG_TYPE_NONE);
    EXPECT_EQ(game->GetUserData(0), nullptr);
    // The game leaving the stage detaches it from the room.
    layer->removeFromParent();
    EXPECT_EQ(room.sink, nullptr);
    engine().stepFrames(2);
    EXPECT_EQ(CGameManager::GetInstance(), nullptr);
}

class GameOverRoom : public RoomFixture {
protected:
    // The room server with fish sessions of these options, the game client,
    // the room entered and the chair (0, 3) taken; null unless the game got
    // its configuration.
    CGameRoomScene* SitAtAFishTable(const gameserver::FishSessionOptions& fish) {
        roomserver::Options options;
        options.sessions = gameserver::FishSessionFactory(fish);
        StartServer(options);
        RegisterGameClient();
        CGameRoomScene* room = EnterAndLogOn();
        if (room == nullptr || !room->SendSitDownPacket(0, 3, "")) {
            return nullptr;
        }
        const bool configured = RunUntil([] {
            CGameManager* g = CGameManager::GetInstance();
            return g != nullptr && g->IsConfigReceived();
        });
        return configured ? room : nullptr;
    }
};

TEST_F(GameOverRoom, AShotFromTouchToScoreAndTheScoreKeptOnStandingUp) {
    CPathManager::GetInstance()->Clear();
    CPathManager::GetInstance()->InitialisePath("path/", 960.f, 640.f);
    gameserver::FishSessionOptions fish;
    fish.traceEvery = 8;
    fish.fishPerTrace = 4;
    fish.botShotEvery = 0;
    CGameRoomScene* room = SitAtAFishTable(fish);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(RunUntil([] { return CGameManager::GetInstance()->GetFishManager()->Fishes().size() >= 4; }));
    CGameManager* game = CGameManager::GetInstance();
    CCannonManager* cannon = game->GetCannonManager();
    EXPECT_EQ(cannon->GetFishScore(3), 3000) << "the scene gives the room's score";
    // A swimming fish well inside the playfield, clear of the controls at
    // its sides: where it stands in the world.
    const auto inPlay = [&](eng::Vec2* at) {
        for (const CFish* f : game->GetFishManager()->Fishes()) {
            const eng::Vec2 p = f->getParent()->convertToWorldSpace(f->getPosition());
            if (f->m_eStatus == FISH_STATUS_SWIMMING && p.x > 150 && p.x < 810 && p.y > 200 && p.y < 560) {
                *at = p;
                return true;
            }
        }
        return false;
    };
    eng::Vec2 at;
    ASSERT_TRUE(RunUntil([&] { return inPlay(&at); }));
    // Shoot at such a fish, a touch held for a few frames every so often,
    // until a catch result raises the seat's score (shots only lower it).
    // Bullets and fish move by frames; the server answers on its own thread,
    // so the wait is the fixture's paused frames with a generous cap.
    constexpr int kShotEvery = 30;
    constexpr int kHeldFrames = 6;
    int64_t last = cannon->GetFishScore(3);
    int frame = 0;
    bool down = false;
    const bool caught = RunUntil(
        [&] {
            const int64_t now = cannon->GetFishScore(3);
            if (now > last) {
                return true;
            }
            last = now;
            const int phase = frame++ % kShotEvery;
            if (phase == 0 && inPlay(&at)) {
                engine().touchDown(0, at);
                down = true;
            } else if (phase == kHeldFrames && down) {
                engine().touchUp(0, at);
                down = false;
            }
            return false;
        },
        8000);
    if (down) {
        engine().touchUp(0, at);
    }
    EXPECT_GT(ReceivedCount(100, gamecmd::GAME_C_USER_FIRE), 0u);
    EXPECT_GT(ReceivedCount(100, gamecmd::GAME_C_CATCH_FISH), 0u) << "a net reported its fish";
    ASSERT_TRUE(caught) << "a catch result raised the seat's score";
    const int64_t score = cannon->GetFishScore(3);
    // Standing up settles the seat's score with the room and its store.
    game->onActionExitGame(false);
    ASSERT_TRUE(
        RunUntil([&] { return CGameManager::GetInstance() == nullptr && room->IsControlsVisible(); }));
    ASSERT_TRUE(RunUntil([&] {
        const auto a = store.findById(account.userId);
        return a.has_value() && a->score != 3000;
    }));
    EXPECT_EQ(store.findById(account.userId)->score, score);
}

TEST_F(GameOverRoom, TheSessionsFormationAndBurstReachTheGame) {
    CPathManager::GetInstance()->Clear();
    CPathManager::GetInstance()->InitialisePath("path/", 960.f, 640.f);
    BuildSceneKind4Trace(960.f, 640.f);
    gameserver::FishSessionOptions fish;
    fish.traceEvery = 1000000;
    fish.botShotEvery = 0;
    fish.control = std::make_shared<gameserver::FishControl>();
    CGameRoomScene* room = SitAtAFishTable(fish);
    ASSERT_NE(room, nullptr);
    CGameManager* game = CGameManager::GetInstance();
    fish.control->Burst(4, 61, 683.f, 384.f, 3, 0.f, 2);
    const auto burstFish = [&] {
        size_t n = 0;
        for (const CFish* f : game->GetFishManager()->Fishes()) {
            n += f->m_eKind == 4 && f->m_bWait;
        }
        return n;
    };
    ASSERT_TRUE(RunUntil([&] { return burstFish() == 61 && game->PendingTraceCount() == 0; }));
    size_t red = 0;
    for (const CFish* f : game->GetFishManager()->Fishes()) {
        red += f->m_bRed;
    }
    EXPECT_EQ(red, 1u) << "the burst's second fish";
    fish.control->Formation(3);
    ASSERT_TRUE(RunUntil([&] { return game->GetGameScene()->WaitingFishCount() == 40; }));
    EXPECT_TRUE(game->IsFormation());
    EXPECT_EQ(game->GetSceneKind(), 3);
    ReleaseSceneTrace();
}

}  // namespace
