// The room scene against the loopback room server: every way out with its
// quit record, sitting (chair, table, quick start and its guard, refused),
// standing, the game's hand-over and heartbeat, system messages and kicks,
// several players in one room, and the room's controls.
#include <algorithm>
#include <cstring>

#include "Network/TcpSocket.h"
#include "RoomTestSupport.h"
#include "Views/Scenes/Gamescene/LoadLayerEx.h"
#include "Views/Scenes/Gamescene/RoomChartLayer.h"
#include "Views/Scenes/Gamescene/RoomMessageList.h"
#include "Widgets/NoticeLayer.h"
#include "engine/render/TextureCache.h"
#include "engine/text/CharMapLabel.h"
#include "servers/base/StalledListener.h"

namespace {

using roomtest::RoomFixture;

constexpr uint32_t kBot = roomserver::RoomServer::kFirstBotId;

// A second player in the room: a bare socket that logs on as another account
// and records what the room tells it.
class OtherPlayer : public CTcpSocketDelegate {
public:
    // Starts the connection at once; the logon goes out later, from OnSocketConnectState. The
    // constant is the loopback address in network byte order as a little-endian host stores it.
    OtherPlayer(uint32_t userId, const std::string& digest, uint16_t port)
        : m_userId(userId), m_digest(digest) {
        m_socket = CTcpSocket::createconnectToServer(this, 0x0100007F, port, 5);
    }
    ~OtherPlayer() override { Leave(); }
    // Takes the pointer out before Close, so a callback during the close finds no socket and a
    // second call, such as the destructor's after a test has left by hand, does nothing.
    void Leave() {
        if (m_socket != nullptr) {
            CTcpSocket* socket = m_socket;
            m_socket = nullptr;
            socket->Close();
        }
    }
    // BuildSitDown sets size to the bytes that belong on the wire, and that count is sent instead
    // of sizeof(sit). The socket must still be there, so the test waits for loggedOn first.
    void Sit(uint16_t table, uint16_t chair) {
        uint16_t size = 0;
        const CMD_GR_RequestSitDown sit = BuildSitDown(table, chair, "", &size);
        m_socket->SendSocketData(ROOM_MAIN_USER, ROOM_USER_SIT_DOWN, &sit, size);
    }
    bool OnSocketRead(CMD_Command command, void*, unsigned short) override {
        if (command.wMainCmdID == ROOM_MAIN_LOGON && command.wSubCmdID == ROOM_LOGON_FINISH) {
            loggedOn = true;
        }
        if (command.wMainCmdID == ROOM_MAIN_USER && command.wSubCmdID == ROOM_USER_COME) {
            ++usersHeard;
        }
        return true;
    }
    void OnSocketConnectState(CSocketStatus status) override {
        if (status != SOCKET_CONNECTED) {
            m_socket = nullptr;
            return;
        }
        CMD_GR_RequestLogon logon{};
        logon.dwRoomLogonWord = ROOM_LOGON_WORD;
        logon.dwUserID = m_userId;
        // Copies the digest without a terminator; the zeroed record supplies the bytes after it.
        // The digest must fit szPassword, as its own length is the only bound.
        std::memcpy(logon.szPassword, m_digest.data(), m_digest.size());
        logon.wDeviceWord = ROOM_LOGON_DEVICE_WORD;
        m_socket->SendSocketData(ROOM_MAIN_LOGON, ROOM_LOGON_REQUEST, &logon, sizeof(logon));
    }
    bool loggedOn = false;
    int usersHeard = 0;

private:
    uint32_t m_userId;
    std::string m_digest;
    CTcpSocket* m_socket = nullptr;
};

class RoomScene : public RoomFixture {
protected:
    // The tests count on where the bots sit: four fill chairs 0 to 2 of table 0 and chair 0 of
    // table 1, which leaves chair 3 of table 0 as the first free place. Returns null when the
    // logon does not finish.
    CGameRoomScene* StartAndEnter(int bots = 4) {
        roomserver::Options options;
        options.bots = bots;
        StartServer(options);
        return EnterAndLogOn();
    }
    // Asks the server's seat map, which changes before the scene hears of it. A test that needs
    // the scene's own view has to wait for the table layer or the user record as well.
    bool Seated(uint16_t table, uint16_t chair) {
        return RunUntil([&] { return server->userAt(table, chair) == account.userId; });
    }
};

// ---- Ways out -------------------------------------------------------------------

TEST_F(RoomScene, TheReturnButtonLeavesAfterAMomentWithoutAText) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    const auto& win = eng::Director::shared().getWinSize();
    ASSERT_TRUE(engine().tap({40.f, win.height - 35.f}));
    // The socket goes first and the scene follows later, so the room must be looked for right
    // here; another wait in between could let the lobby replace it.
    ASSERT_TRUE(RunUntil([&] { return room->GetGameSocket() == nullptr; }));
    EXPECT_NE(Room(), nullptr);  // the 0.3 s wait
    EXPECT_TRUE(ReturnedWith(MSG_TYPE_NONE, ""));
    EXPECT_TRUE(RunUntil([&] { return server->playerCount() == 4; }));
}

// A horn line taken into the room's list also goes to the game while the
// game is on screen, its braces as text.
TEST_F(RoomScene, HornLinesGoToTheGamesBannerWhileTheGameIsShown) {
    SetRoomGameFactory(&roomtest::MakeRecordingGame);
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    auto horn = [](const char* nick, const char* text) {
        auto* record = new CMD_GL_SendMsg_Result();
        std::memset(record, 0, sizeof(*record));
        std::strcpy(record->szSendUser, u2a(nick).c_str());
        std::strcpy(record->szMessage, text);
        g_GlobalUnits.AddLobbyMsgList(record);
    };
    CRoomMessageList list;
    horn("甲", "before the game");
    RoomHornLines(*room, list);
    EXPECT_EQ(list.Size(), 1u);
    room->onClickTable(2, 0);
    ASSERT_TRUE(RunUntil([&] { return room->IsGameViewVisible() && roomtest::LastGame() != nullptr; }));
    horn("乙", "{cr/red}");
    RoomHornLines(*room, list);
    // The expected line holds full-width braces (U+FF5B and U+FF5D) in UTF-8. The literal is split
    // after \x9B because a hex escape runs on through the hex digits that follow, and the c of
    // "cr" would be read as part of it.
    const std::string line =
        "line [乙]:\xEF\xBD\x9B"
        "cr/red\xEF\xBD\x9D";
    const auto& calls = roomtest::LastGame()->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), line), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("line ", 0) == 0; }),
              1);
    // Hiding the game is enough to stop the banner lines: the third horn still makes the list
    // three long, but the game's line count stays at one.
    roomtest::LastGame()->setVisible(false);
    horn("丙", "hidden");
    RoomHornLines(*room, list);
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("line ", 0) == 0; }),
              1);
    g_GlobalUnits.OnReleaseLobbyMsgList();
}

TEST_F(RoomScene, TheBackKeyReturnsUnlessTheGameIsShown) {
    SetRoomGameFactory(&roomtest::MakeRecordingGame);
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    room->onClickTable(2, 0);
    ASSERT_TRUE(RunUntil([&] { return room->IsGameViewVisible(); }));
    // The first press must change nothing: both the scene and its socket are checked, since a
    // return gives up the socket before the scene goes. After CloseGameClient the same key leaves.
    engine().key(eng::KeypadKey::Back);
    Settle(30);
    EXPECT_NE(Room(), nullptr);
    EXPECT_NE(room->GetGameSocket(), nullptr);
    room->CloseGameClient();
    EXPECT_TRUE(room->IsControlsVisible());
    engine().key(eng::KeypadKey::Back);
    EXPECT_TRUE(ReturnedWith(MSG_TYPE_NONE, ""));
}

TEST_F(RoomScene, ReturnIsRefusedWhileTheControlsAreHidden) {
    StartServer({});
    // A silent server leaves the logon unanswered, so the socket exists while the controls stay
    // hidden, which is the state this test needs.
    server->transport().setSilent(true);
    CGameRoomScene* room = EnterRoom();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(RunUntil([&] { return room->GetGameSocket() != nullptr; }));
    room->onClickbtReturn();
    Settle(30);
    EXPECT_NE(Room(), nullptr);
}

TEST_F(RoomScene, ClosingTheLoadingReturnsAndLateCallbacksDoNothing) {
    StartServer({});
    CGameRoomScene* room = EnterRoom();
    ASSERT_NE(room, nullptr);
    auto* loading = dynamic_cast<CLoadLayerEx*>(room->getChildByTag(CGameRoomScene::TAG_LOAD_LAYER));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetTotalCount(), 174);
    // onClickClose takes the layer out of its parent, which may have held the last reference. The
    // extra one keeps the object alive for the late callback below and is given back after it.
    loading->retain();
    loading->onClickClose();
    EXPECT_EQ(loading->getParent(), nullptr);
    // A picture that finishes loading after the close can still call back. The count must not move
    // then, or a closed layer could reach its total and act as if the loading had finished.
    const int counted = loading->GetLoadedCount();
    loading->overLoadingCallBack(nullptr);
    EXPECT_EQ(loading->GetLoadedCount(), counted);
    loading->release();
    EXPECT_TRUE(ReturnedWith(MSG_TYPE_NONE, ""));
    Settle(30);
    EXPECT_EQ(server->transport().accepted().size(), 0u);
}

TEST_F(RoomScene, TheConnectionStartsOnlyWhenEveryPictureCalledBack) {
    StartServer({});
    CGameRoomScene* room = EnterRoom();
    ASSERT_NE(room, nullptr);
    auto* loading = dynamic_cast<CLoadLayerEx*>(room->getChildByTag(CGameRoomScene::TAG_LOAD_LAYER));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(room->GetGameSocket(), nullptr);
    // The layer's removal marks the end of loading. At that moment no picture may be pending and
    // the socket must already exist, so neither is waited for.
    ASSERT_TRUE(RunUntil([&] { return room->getChildByTag(CGameRoomScene::TAG_LOAD_LAYER) == nullptr; }));
    EXPECT_EQ(eng::TextureCache::getInstance().pendingAsyncCount(), 0u);
    EXPECT_NE(room->GetGameSocket(), nullptr);
}

TEST_F(RoomScene, FailuresToConnectOrLogOnReturnWithTheirTexts) {
    struct Case {
        const char* what;
        std::function<void(RoomScene&)> arrange;
        const char* text;
    };
    // The first two cases run without a server, hence the null check in the loop. StartServer in
    // the later ones points the current room at a fresh server, which also undoes the null pointer
    // of the second case.
    const Case cases[] = {
        {"no room server", [](RoomScene& t) { t.PointAt(1); }, ROOM_TEXT_CONNECT_FAILED},
        {"no current room", [](RoomScene&) { g_GlobalUnits.m_pCurrentServer = nullptr; },
         ROOM_TEXT_CONNECT_FAILED},
        {"wrong digest",
         [](RoomScene& t) {
             t.StartServer({});
             std::strcpy(g_GlobalUnits.m_szPassword, "ffffffffffffffffffffffffffffffff");
         },
         roomserver::kTextLogonRefused},
        {"unknown user",
         [](RoomScene& t) {
             t.StartServer({});
             g_GlobalUnits.m_dwUserID = 77;
         },
         roomserver::kTextLogonRefused},
    };
    for (const Case& c : cases) {
        c.arrange(*this);
        CGameRoomScene* room = EnterRoom();
        ASSERT_NE(room, nullptr) << c.what;
        EXPECT_TRUE(ReturnedWith(MSG_TYPE_TEXT, c.text)) << c.what;
        if (server) {
            server->stop();
            server.reset();
        }
        // The cases change global state, so the right id and digest go back before the next round;
        // otherwise the unknown user would also be logging on with the wrong digest.
        g_GlobalUnits.m_dwUserID = static_cast<int32_t>(account.userId);
        std::strcpy(g_GlobalUnits.m_szPassword, roomtest::kDigest);
    }
}

TEST_F(RoomScene, AConnectionLostReturnsWithItsText) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    for (loopback::ConnectionId c : server->transport().open()) {
        server->transport().close(c);
    }
    EXPECT_TRUE(ReturnedWith(MSG_TYPE_TEXT, ROOM_TEXT_LOST));
}

TEST_F(RoomScene, ALogonThatNeverFinishesReturnsToTheLobby) {
    StartServer({});
    server->transport().setSilent(true);
    CGameRoomScene* room = EnterRoom();
    ASSERT_NE(room, nullptr);
    // Waiting for the socket keeps the picture loading out of the time run below. The watchdog
    // then reports with the same text as a failed connect.
    ASSERT_TRUE(RunUntil([&] { return room->GetGameSocket() != nullptr; }));
    engine().runSeconds(CGameRoomScene::LOGON_WATCHDOG_SECONDS + 1.0);
    EXPECT_TRUE(ReturnedWith(MSG_TYPE_TEXT, ROOM_TEXT_CONNECT_FAILED));
}

TEST_F(RoomScene, AKickWritesTheLeaveRequestAndReturnsWithTheText) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(server->kick(account.userId, "您已被请出房间"));
    EXPECT_TRUE(ReturnedWith(MSG_TYPE_TEXT, "您已被请出房间"));
    EXPECT_TRUE(RunUntil([&] { return ReceivedCount(ROOM_MAIN_USER, ROOM_USER_LEFT_GAME) == 1; }));
}

TEST_F(RoomScene, TheRoomClosingReturnsWithItsText) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    server->closeRoom(roomserver::kTextRoomClosing);
    EXPECT_TRUE(ReturnedWith(MSG_TYPE_TEXT, roomserver::kTextRoomClosing));
}

TEST_F(RoomScene, ASwitchCarriesTheLowSixteenBitsOfTheServer) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    // 0x12345 does not fit the record's 16-bit id: the top digit is lost and 0x2345 stays.
    // ReturnedWith does not look at the id, so the record is read directly.
    room->onSwitchRoom(MSG_TYPE_ENTER_SERVER, 0x12345);
    ASSERT_TRUE(RunUntil([&] { return Lobby() != nullptr; }));
    EXPECT_EQ(CGameRoomScene::LastQuitRoomInfo().nMsgType, MSG_TYPE_ENTER_SERVER);
    EXPECT_EQ(CGameRoomScene::LastQuitRoomInfo().wServerID, 0x2345);
}

TEST_F(RoomScene, ALongQuitTextIsCutAtACharacter) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    std::string text;
    // Each character takes three bytes in UTF-8, 150 in all. The record keeps 42 of them, 126
    // bytes; a 43rd would need 129, and a cut at a plain byte limit could leave a broken character
    // at the end.
    for (int i = 0; i < 50; ++i) {
        text += "长";
    }
    room->onReturnLobbyScene(MSG_TYPE_TEXT, text.c_str());
    ASSERT_TRUE(RunUntil([&] { return Lobby() != nullptr; }));
    EXPECT_EQ(std::string(CGameRoomScene::LastQuitRoomInfo().szMessage), text.substr(0, 126));
}

// ---- Sitting -------------------------------------------------------------------------

TEST_F(RoomScene, TapsSitAtAChairOrAnyChairOfATable) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    room->onClickTable(0, 3);
    ASSERT_TRUE(Seated(0, 3));
    ASSERT_TRUE(RunUntil([&] { return room->GetTableLayer()->GetUserInfo(0, 3) == room->GetMeUserData(); }));
    // Table 1 holds a bot at chair 0: the first free chair is 1.
    room->onClickTable(1, ROOM_ANY_CHAIR);
    ASSERT_TRUE(Seated(1, 1));
    ASSERT_TRUE(RunUntil([&] { return room->GetTableLayer()->GetUserInfo(1, 1) == room->GetMeUserData(); }));
    // The player moved without standing up first, so the old chair has to be emptied by the same
    // change of seat.
    EXPECT_EQ(room->GetTableLayer()->GetUserInfo(0, 3), nullptr);
}

TEST_F(RoomScene, ARefusedSitShowsTheServersText) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    // A bot holds this chair, and table 50 lies outside the room. Each wait looks for its own
    // text, so the first notice, if still shown, cannot pass for the second.
    room->onClickTable(0, 0);
    ASSERT_TRUE(RunUntil([&] {
        return roomtest::LabelTexts(room->getChildByTag(CGameRoomScene::TAG_NOTICE))
                   .find(roomserver::kTextChairTaken) != std::string::npos;
    }));
    room->onClickTable(50, 0);
    ASSERT_TRUE(RunUntil([&] {
        return roomtest::LabelTexts(room->getChildByTag(CGameRoomScene::TAG_NOTICE))
                   .find(roomserver::kTextNoSuchTable) != std::string::npos;
    }));
    EXPECT_EQ(room->GetMeUserData()->wTableID, INVALID_TABLE);
}

TEST_F(RoomScene, QuickStartActsOnceUntilTheGuardIsReset) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    room->onClickbtQuickStart();
    room->onClickbtQuickStart();
    ASSERT_TRUE(RunUntil([&] { return room->GetMeUserData()->wTableID != INVALID_TABLE; }));
    // Gives a second request time to arrive; without it the count of one could be read too early.
    Settle(30);
    EXPECT_EQ(ReceivedCount(ROOM_MAIN_USER, ROOM_USER_SIT_DOWN), 1u);
    // The server picked the first free place: beside the bots.
    EXPECT_EQ(server->userAt(0, 3), account.userId);
}

TEST_F(RoomScene, TheLobbysQuickStartSitsAfterTheFinishAndBlocksTheButton) {
    roomserver::Options options;
    options.bots = 3;
    StartServer(options);
    g_GlobalUnits.m_bQuickStart = 1;
    // Stands for the press made in the lobby: it sets the room's guard in advance, while
    // m_bQuickStart asks for the sit itself. Three bots leave chair 3 of table 0 free.
    CGameRoomScene::quickstartClick = 1;
    CGameRoomScene* room = EnterRoom();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(RunUntil([&] { return server->userAt(0, 3) == account.userId; }));
    EXPECT_EQ(g_GlobalUnits.m_bQuickStart, 0);
    room->CloseGameClient();
    // The chair must be free again before the press, so that it is the guard and not the seat that
    // stops it.
    ASSERT_TRUE(RunUntil([&] { return server->userAt(0, 3) == 0; }));
    room->onClickbtQuickStart();
    Settle(30);
    EXPECT_EQ(ReceivedCount(ROOM_MAIN_USER, ROOM_USER_SIT_DOWN), 1u);
}

TEST_F(RoomScene, StandingUpFreesTheChair) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    room->onClickTable(3, 2);
    ASSERT_TRUE(RunUntil([&] { return room->GetMeUserData()->wTableID == 3; }));
    room->CloseGameClient();
    ASSERT_TRUE(RunUntil([&] { return room->GetMeUserData()->wTableID == INVALID_TABLE; }));
    EXPECT_EQ(room->GetTableLayer()->GetUserInfo(3, 2), nullptr);
    EXPECT_EQ(server->userAt(3, 2), 0u);
    EXPECT_TRUE(room->IsControlsVisible());
}

// ---- The game -----------------------------------------------------------------------

TEST_F(RoomScene, TheGameTakesOverAtTheTableAndBeatsTheHeart) {
    struct Case {
        uint32_t interval;
        bool beats;
    };
    // The heartbeat interval is an option given to the server when it is made, so each round
    // builds its own server and room. An interval of 0 means no beats.
    for (const Case c : {Case{0, false}, Case{100, true}}) {
        SetRoomGameFactory(&roomtest::MakeRecordingGame);
        roomserver::Options options;
        options.bots = 2;
        options.heartbeatMs = c.interval;
        StartServer(options);
        CGameRoomScene* room = EnterAndLogOn();
        ASSERT_NE(room, nullptr);
        room->onClickTable(0, ROOM_ANY_CHAIR);
        ASSERT_TRUE(RunUntil([&] { return room->GameSink() != nullptr; }));
        EXPECT_FALSE(room->IsControlsVisible());
        EXPECT_EQ(roomtest::GamesMade(), 1);
        roomtest::RecordingGame* game = roomtest::LastGame();
        // The player's own record comes first, then the bots at the table in id order. The bots
        // are numbered in a row from kBot.
        EXPECT_EQ(game->tableUsers, (std::vector<uint32_t>{account.userId, kBot, kBot + 1}));
        EXPECT_TRUE(RunUntil([&] { return ReceivedCount(ROOM_MAIN_FRAME, ROOM_FRAME_VIEW_READY) == 1; }));
        if (c.beats) {
            EXPECT_TRUE(RunUntil([&] { return server->heartbeats() >= 2; })) << c.interval;
        } else {
            // An absence cannot be waited for, so a fixed second runs; at the other round's 100 ms
            // it would hold about ten beats.
            engine().runSeconds(1.0);
            Settle(30);
            EXPECT_EQ(server->heartbeats(), 0u);
        }
        // The scene holds the game as its child, so the game pointer must not be used after this
        // call.
        room->CloseGameClient();
        EXPECT_EQ(room->getChildByTag(CGameRoomScene::TAG_GAME_LAYER), nullptr);
        EXPECT_TRUE(room->IsControlsVisible());
        // Puts an empty scene up before the server stops, so the room is gone and does not treat
        // the stop as a lost connection.
        engine().runScene(eng::Scene::create());
        Settle(3);
        server->stop();
        server.reset();
        // SetUp runs once per test and not per round, so the count is reset here for the next
        // round's check of 1.
        roomtest::GamesMade() = 0;
    }
}

// ---- Several players ---------------------------------------------------------------------

TEST_F(RoomScene, PlayersInOneRoomSeeEachOtherComeSitAndGo) {
    CGameRoomScene* room = StartAndEnter(0);
    ASSERT_NE(room, nullptr);
    const loopback::Account other = store.create([](loopback::Account& a) {
        a.serial = "other";
        a.passwordDigest = "fedcba9876543210fedcba9876543210";
        a.nickName = u2a("玩家乙");
    });
    OtherPlayer player(other.userId, other.passwordDigest, server->port());
    ASSERT_TRUE(RunUntil([&] { return player.loggedOn; }));
    // The user records come before the logon finish: one for the scene's player and one for this
    // player. With no bots that makes two, and no wait is needed.
    EXPECT_EQ(player.usersHeard, 2);
    ASSERT_TRUE(
        RunUntil([&] { return room->GetRoomState().Users.SearchUserByUserID(other.userId) != nullptr; }));
    player.Sit(4, 1);
    ASSERT_TRUE(RunUntil([&] {
        const tagUserData* u = room->GetTableLayer()->GetUserInfo(4, 1);
        return u != nullptr && u->dwUserID == other.userId;
    }));
    // Closes the connection without standing up first. The scene must drop the user and empty the
    // chair in one step, as the chair is read without a wait once the user is gone.
    player.Leave();
    ASSERT_TRUE(
        RunUntil([&] { return room->GetRoomState().Users.SearchUserByUserID(other.userId) == nullptr; }));
    EXPECT_EQ(room->GetTableLayer()->GetUserInfo(4, 1), nullptr);
    EXPECT_EQ(room->GetMeUserData()->dwUserID, account.userId);
}

TEST_F(RoomScene, TheSamePlayerTwiceIsRefused) {
    CGameRoomScene* room = StartAndEnter(0);
    ASSERT_NE(room, nullptr);
    // The digest is right, so the account already being in the room is the one reason left to
    // refuse.
    OtherPlayer twin(account.userId, roomtest::kDigest, server->port());
    Settle(60);
    EXPECT_FALSE(twin.loggedOn);
    EXPECT_EQ(server->playerCount(), 1u);
}

// ---- Controls -----------------------------------------------------------------------

TEST_F(RoomScene, RestrictedModeHidesPayVouchersAndChat) {
    g_GlobalUnits.m_bRestrictedMode = 1;
    StartServer({});
    CGameRoomScene* restricted = CGameRoomScene::create();
    ASSERT_NE(restricted, nullptr);
    // The flag takes effect while the scene is built: flipping it between the two creates gives
    // one scene of each kind.
    g_GlobalUnits.m_bRestrictedMode = 0;
    CGameRoomScene* open = CGameRoomScene::create();
    ASSERT_NE(open, nullptr);
    auto visibleMenus = [](CGameRoomScene* room) {
        int visible = 0;
        for (eng::Node* child : room->GetControlsLayer()->getChildren()) {
            visible += child->isVisible() ? 1 : 0;
        }
        return visible;
    };
    // Compares two scenes instead of using a fixed number, so an unrelated control added to both
    // does not break the test.
    EXPECT_EQ(visibleMenus(open) - visibleMenus(restricted), 3);
}

TEST_F(RoomScene, TheScoreLabelsShowTheClientState) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    EXPECT_NE(roomtest::LabelTexts(room).find("新手渔场"), std::string::npos);
    g_GlobalUnits.m_lScore = -42;
    g_GlobalUnits.m_lTickets = 9;
    room->UpdateUserScoreInfo();
    // The score is drawn by a CharMapLabel, so the nodes are searched by type and string. The
    // value is negative to cover the minus sign.
    bool scoreShown = engine().findIf([](eng::Node* n) {
        auto* digits = dynamic_cast<eng::CharMapLabel*>(n);
        return digits != nullptr && digits->getString() == "-42";
    }) != nullptr;
    EXPECT_TRUE(scoreShown);
}

// Without the room's pictures the room cannot be built: the lobby stays (its
// toast needs pictures as well, so only the staying is seen here).
class RoomWithoutPictures : public RoomFixture {
protected:
    // The harness runs from a temporary resource root, where the room's pictures are absent, and
    // strict mode turns a missing picture into a failed load.
    eng::test::HarnessOptions options() const override {
        eng::test::HarnessOptions o;
        o.temporaryResourceRoot = true;
        o.strictPictures = true;
        return o;
    }
};

TEST_F(RoomWithoutPictures, TheLobbyStays) {
    EXPECT_EQ(CGameRoomScene::scene(), nullptr);
    // The opener is looked up by service further down, so the registration has to come before
    // that.
    RegisterRoomSceneService();
    CLobbyScene* lobby = CLobbyScene::create();
    ASSERT_NE(lobby, nullptr);
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(lobby);
    engine().runScene(scene);
    LobbyServiceOpener opener = CLobbyScene::ServiceOpener(LobbyService::RoomScene);
    ASSERT_NE(opener, nullptr);
    EXPECT_FALSE(opener(*lobby, 0));
    Settle(5);
    // Compares addresses: a different lobby here would mean that the scene had been changed after
    // all.
    EXPECT_EQ(Lobby(), lobby);
}

}  // namespace
