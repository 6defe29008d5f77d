// Shared pieces of the room tests: a fixture that runs the room scene in the
// engine harness against the loopback room server in this process, with a
// logged-on account of the shared store, and a recording game.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Common/ServerListManager.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Views/Scenes/Gamescene/RoomGameLink.h"
#include "Views/Scenes/Gamescene/TableLayer.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/TVFocus.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/test/EngineHarness.h"
#include "engine/text/Label.h"
#include "servers/common/AccountStore.h"
#include "servers/room/RoomServer.h"

#include "../lobby/LobbyTestSupport.h"
#include "../logon/LogonTestSupport.h"

namespace roomtest {

inline constexpr const char* kDigest = "0123456789abcdef0123456789abcdef";

using logontest::LabelTexts;

// A game layer that records what the room tells it.
class RecordingGame : public eng::Layer, public CRoomGameSink {
public:
    static RecordingGame* create() { return eng::makeAutoreleased<RecordingGame>(); }
    std::vector<std::string> calls;
    std::vector<uint32_t> tableUsers;
    bool takeMessages = true;
    bool OnRoomGameMessage(uint16_t main, uint16_t sub, const void*, uint16_t size) override {
        calls.push_back("message " + std::to_string(main) + "/" + std::to_string(sub) + " " +
                        std::to_string(size));
        return takeMessages;
    }
    void OnRoomTableUser(const tagUserData& user) override { tableUsers.push_back(user.dwUserID); }
    void OnRoomUserStatus(uint32_t userId, uint8_t status) override {
        calls.push_back("status " + std::to_string(userId) + " " + std::to_string(status));
    }
    void OnRoomTablePlay(bool playing) override { calls.push_back(playing ? "play begin" : "play end"); }
    void OnRoomSystemLine(const char* text) override { calls.push_back(std::string("line ") + text); }
    RecordingGame() = default;
};

// The game the factory made last (held by the room scene as its child).
inline RecordingGame*& LastGame() {
    static RecordingGame* game = nullptr;
    return game;
}
inline int& GamesMade() {
    static int made = 0;
    return made;
}
// A factory that makes a recording game which attaches at once.
inline eng::Node* MakeRecordingGame(CRoomGameHost& room, bool) {
    RecordingGame* game = RecordingGame::create();
    LastGame() = game;
    ++GamesMade();
    room.AttachGame(game);
    return game;
}

class RoomFixture : public lobbytest::LobbyFixture {
public:
    // Public so that tables of cases can arrange a room through them.
    void SetUp() override {
        lobbytest::LobbyFixture::SetUp();
        CTVFocusTool::GetTVFocusTool()->clearForTest();
        LastGame() = nullptr;
        GamesMade() = 0;
        SetRoomGameFactory(nullptr);
        CGameRoomScene::quickstartClick = 0;
        account = store.create([](loopback::Account& a) {
            a.serial = "device";
            a.passwordDigest = kDigest;
            a.nickName = u2a("玩家甲");
            a.score = 3000;
            a.bankScore = 700;
            a.tickets = 20;
        });
        g_GlobalUnits.m_dwUserID = static_cast<int32_t>(account.userId);
        std::strcpy(g_GlobalUnits.m_szPassword, kDigest);
        g_GlobalUnits.m_dwRoomLogonWord = ROOM_LOGON_WORD;
        g_GlobalUnits.m_bQuickStart = 0;
        g_GlobalUnits.m_bRestrictedMode = 0;
        g_GlobalUnits.m_bUseServerAddress = 0;
        g_GlobalUnits.m_lScore = 0;
    }
    void TearDown() override {
        engine().runScene(eng::Scene::create());
        Settle(3);
        if (server) {
            server->stop();
        }
        g_GlobalUnits.m_pCurrentServer = nullptr;
        g_GlobalUnits.m_dwUserID = 0;
        SetRoomGameFactory(nullptr);
        CTVFocusTool::GetTVFocusTool()->clearForTest();
        lobbytest::LobbyFixture::TearDown();
    }

    // Starts the room server and names it as the current room.
    void StartServer(roomserver::Options options) {
        server = std::make_unique<roomserver::RoomServer>(store, std::move(options));
        ASSERT_TRUE(server->start(0));
        PointAt(server->port());
    }
    void PointAt(uint16_t port) {
        tagGameServer record;
        std::memset(&record, 0, sizeof(record));
        record.wKindID = 100;
        record.wServerID = 1;
        record.wServerPort = port;
        record.dwServerAddr = 0x0100007F;
        record.wServerType = ROOM_TYPE_TABLE;
        const std::string name = u2a("新手渔场");
        std::memcpy(record.szServerName, name.data(), name.size());
        listed = std::make_unique<CListServer>(nullptr, nullptr, record);
        g_GlobalUnits.m_pCurrentServer = listed.get();
    }

    CGameRoomScene* EnterRoom() {
        eng::Scene* scene = CGameRoomScene::scene();
        if (scene == nullptr) {
            return nullptr;
        }
        engine().runScene(scene);
        return Room();
    }
    CGameRoomScene* Room() { return engine().findByType<CGameRoomScene>(); }
    CLobbyScene* Lobby() { return engine().findByType<CLobbyScene>(); }

    // Enters the room and waits for the logon to finish.
    CGameRoomScene* EnterAndLogOn() {
        CGameRoomScene* room = EnterRoom();
        if (room == nullptr) {
            return nullptr;
        }
        if (!RunUntil([&] {
                return room->IsControlsVisible() && room->GetRoomState().pMeUserData != nullptr &&
                       room->getChildByTag(CGameRoomScene::TAG_NOTICE) == nullptr;
            })) {
            return nullptr;
        }
        return room;
    }

    // Back in the lobby with this quit record.
    ::testing::AssertionResult ReturnedWith(int kind, const std::string& text) {
        if (!RunUntil([&] { return Lobby() != nullptr; })) {
            return ::testing::AssertionFailure() << "still in the room";
        }
        const tagQuitRoomInfo& info = CGameRoomScene::LastQuitRoomInfo();
        if (info.nMsgType != kind || std::string(info.szMessage) != text) {
            return ::testing::AssertionFailure()
                   << "quit kind " << info.nMsgType << " text '" << info.szMessage << "'";
        }
        return ::testing::AssertionSuccess();
    }

    // How many frames of (main, sub) the server has received.
    size_t ReceivedCount(uint16_t main, uint16_t sub) {
        size_t n = 0;
        for (const loopback::Received& r : server->transport().received()) {
            n += r.packet.main == main && r.packet.sub == sub ? 1 : 0;
        }
        return n;
    }

    loopback::AccountStore store{""};
    loopback::Account account;
    std::unique_ptr<roomserver::RoomServer> server;
    std::unique_ptr<CListServer> listed;
};

}  // namespace roomtest
