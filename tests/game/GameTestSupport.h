// Shared set-up of the game tests: a 1366 x 768 window (the server's game
// space, so server positions need no scaling), the generated resources and
// path files, a room side that records what the game sends, and a game
// manager on a running scene that the tests step by hand.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Common/AutoScreenSize.h"
#include "Common/UserManager.h"
#include "Game/CMD_Fish.h"
#include "Game/GameManager.h"
#include "Game/PathManager.h"
#include "HeadlessGame.h"
#include "RecordedSends.h"
#include "Views/Scenes/Gamescene/GameFrame.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/test/EngineHarness.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"

namespace gametest {

using SentPacket = testsupport::Sent;

// The room side of the frame: one own record at a chair, three more chairs,
// and every socket send recorded.
class FakeRoom : public CGameFrameHost, public testsupport::SendLog {
public:
    explicit FakeRoom(uint16_t myChair = 2, uint32_t myUserId = 1000) {
        for (uint16_t c = 0; c < 4; ++c) {
            std::memset(&users[c], 0, sizeof(tagUserData));
            users[c].dwUserID = myUserId + c - myChair;
            users[c].wChairID = c;
            users[c].wTableID = 1;
        }
        me = &users[myChair];
    }
    bool SendProcessData(uint16_t channel, uint16_t sub, void* data, uint16_t size) override {
        if (channel == IPC_MAIN_SOCKET && sub == IPC_SUB_SOCKET_SEND && size >= 4) {
            uint16_t packetMain = 0;
            uint16_t packetSub = 0;
            std::memcpy(&packetMain, data, 2);
            std::memcpy(&packetSub, static_cast<uint8_t*>(data) + 2, 2);
            record(SentPacket::kTable, packetMain, packetSub, static_cast<uint8_t*>(data) + 4, size - 4u);
            return true;
        }
        channels.push_back({channel, sub});
        return true;
    }
    const tagUserData* GetMeUserItem() const override { return me; }
    tagUserData* GetUserInfo(uint16_t chair) override { return chair < 4 ? &users[chair] : nullptr; }
    tagUserData* SearchUserItem(uint32_t id) override {
        for (auto& u : users) {
            if (u.dwUserID == id) {
                return &u;
            }
        }
        return nullptr;
    }
    uint8_t GetGameStatus() const override { return status; }
    void SetGameStatus(uint8_t s) override { status = s; }
    void SetGameFrame(CGameFrame* f) override { frame = f; }
    void StartGameViewSuccess() override { ++viewReady; }
    void CloseGameClient(bool) override { ++closes; }
    void ResetData() override { ++resets; }
    bool SendUserReady(void*, uint16_t) override { return true; }
    bool SendSetTableScore(void*, uint16_t) override { return true; }
    bool SendLeaveGame() override { return true; }
    uint16_t GetMeTableID() const override { return me != nullptr ? me->wTableID : 0xFFFF; }

    // The game messages (main MDM_GF_GAME) with a sub-command.
    std::vector<SentPacket> Of(uint16_t sub) const { return SendLog::Of(MDM_GF_GAME, sub); }
    size_t Count(uint16_t sub) const { return Of(sub).size(); }

    tagUserData users[4];
    const tagUserData* me = nullptr;
    std::vector<std::pair<uint16_t, uint16_t>> channels;
    uint8_t status = 0;
    CGameFrame* frame = nullptr;
    int viewReady = 0;
    int closes = 0;
    int resets = 0;
};

// A configuration with every fish kind 60 x 40 at speed value 4 (a timed
// rate of 1 at 1366 wide), bullets at speed 10 and multiples 1..1000.
// Whether the node or one below it is a label or a digit label showing the
// text (false for a null node).
inline bool ShowsText(eng::Node* node, const std::string& text) {
    if (node == nullptr) {
        return false;
    }
    if (auto* label = dynamic_cast<eng::Label*>(node); label != nullptr && label->getString() == text) {
        return true;
    }
    if (auto* digits = dynamic_cast<eng::CharMapLabel*>(node);
        digits != nullptr && digits->getString() == text) {
        return true;
    }
    for (eng::Node* child : node->getChildren()) {
        if (ShowsText(child, text)) {
            return true;
        }
    }
    return false;
}

inline CMD_S_GameConfig MakeConfig(int minMultiple = 1, int maxMultiple = 1000) {
    CMD_S_GameConfig c = headless::GameConfig();
    c.min_mulriple = minMultiple;
    c.max_mulriple = maxMultiple;
    c.rank_list_enabled = 1;
    c.ticket_popup_min = 5;
    c.big_score_popup = 10000;
    return c;
}

inline CMD_GF_GameScene MakeScene(int64_t myScore, uint16_t myChair = 2) {
    CMD_GF_GameScene s;
    gamecmd::ZeroRecord(&s);
    s.fish_score[myChair] = myScore;
    return s;
}

class GameTest : public eng::test::EngineTest {
protected:
    eng::test::HarnessOptions options() const override {
        eng::test::HarnessOptions o;
        o.windowSize = eng::Size(1366.f, 768.f);
        o.resourceRoot = HALL_RESOURCE_DIR;
        return o;
    }
    void SetUp() override {
        eng::test::EngineTest::SetUp();
        CAutoScreenSize::resetForTest();
        if (!eng::Files::shared().exists("content.plist") ||
            !eng::Files::shared().exists("path/small/0.dat")) {
            GTEST_SKIP() << "generated resources not in the build";
        }
        CPathManager::GetInstance()->Clear();
        CPathManager::GetInstance()->InitialisePath("path/", 1366.f, 768.f);
    }
    void TearDown() override {
        eng::test::EngineTest::TearDown();
        m_room.reset();
        CAutoScreenSize::resetForTest();
    }

    // A manager over a fake room with the player at `myChair`, configured
    // and given its scene with `score` on the player's seat.
    CGameManager* StartGame(uint16_t myChair = 2, int64_t score = 100000, int minMultiple = 1,
                            int maxMultiple = 1000) {
        m_room = std::make_unique<FakeRoom>(myChair);
        eng::Scene* scene = eng::Scene::create();
        engine().runScene(scene);
        engine().stepFrames(1);
        CGameManager* game = CGameManager::gameManager(m_room.get(), myChair < 2);
        scene->addChild(game, GAME_LAYER_Z, GAME_LAYER_TAG);
        for (uint16_t c = 0; c < 4; ++c) {
            game->OnEventUserEnter(&m_room->users[c], c, false);
        }
        const CMD_S_GameConfig config = MakeConfig(minMultiple, maxMultiple);
        game->OnGameMessage(gamecmd::GAME_S_GAME_CONFIG, &config, sizeof config);
        const CMD_GF_GameScene s = MakeScene(score, myChair);
        game->OnGameSceneMessage(0, false, &s, sizeof s);
        m_room->sent.clear();
        return game;
    }
    void Step(CGameManager* game, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            game->OnGameUpdate(kGameStepSeconds);
        }
    }
    // Moves the wall clock on (the fire rules' milliseconds).
    void AdvanceMs(int64_t ms) { engine().clock().advance(static_cast<double>(ms) / 1000.0); }
    FakeRoom& Room() { return *m_room; }

    std::unique_ptr<FakeRoom> m_room;
};

}  // namespace gametest
