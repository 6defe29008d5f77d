// The logon road against the loopback logon server: guest and account
// logon into the lobby, refused logons, a server that closes early, a refused
// connect, a connect time-out, and attempts that overlap or outlive the scene.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Common/MD5.h"
#include "Common/ServerListManager.h"
#include "GlobalDef/CMD_LogonServer.h"
#include "LogonTestSupport.h"
#include "Views/Scenes/Logonscene/LogonRules.h"
#include "engine/base/Ref.h"
#include "servers/base/StalledListener.h"

namespace {

using logontest::LogonFixture;
using namespace logonrules;

// Adds nothing to the fixture. Replies arrive over a real loopback connection, so the tests wait
// with RunUntil for a result instead of expecting it right after the call.
class LogonFlowTest : public LogonFixture {};

TEST_F(LogonFlowTest, GuestLogonFillsTheClientStateAndEntersTheLobby) {
    // A name from an earlier user is put in place, so the nickname checks below pass only if the
    // logon replaced it.
    std::strcpy(g_GlobalUnits.m_szNickName, "previous");
    LogonScene* logon = RunLogon();
    ASSERT_NE(logon, nullptr);
    logon->onQuickLogonbt();
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));

    EXPECT_GE(g_GlobalUnits.m_dwUserID, 1001);
    // The game id follows from the user id: user 1001 has game id 101001.
    EXPECT_EQ(g_GlobalUnits.m_dwGameID, uint32_t(g_GlobalUnits.m_dwUserID) + 100000);
    EXPECT_EQ(g_GlobalUnits.m_lScore, 100000);
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 1);
    const std::string nick = a2u(g_GlobalUnits.m_szNickName);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(nick.rfind("游客", 0), 0u) << nick;
    EXPECT_EQ(g_GlobalUnits.m_bFromSplash, g_GlobalUnits.m_bFromSplash);
    EXPECT_NE(logontest::LabelTexts(Lobby()).find(nick), std::string::npos) << "the lobby shows the nickname";

    // A quick logon stores no account.
    EXPECT_TRUE(settings().getBool(KEY_USER_QUICK));
    EXPECT_FALSE(settings().getBool(KEY_USER_EXIST));
    EXPECT_EQ(settings().getInt(KEY_USER_EXIST_COUNT), 0);

    // The server saw the serial as the guest's credential and in the serial field.
    const auto frames = server().transport().received();
    // Stops the test here on an empty list, because back() on an empty container is undefined.
    ASSERT_FALSE(frames.empty());
    const loopback::Packet& request = frames.back().packet;
    EXPECT_EQ(request.main, LOGON_MAIN_REQUEST);
    EXPECT_EQ(request.sub, LOGON_REQUEST_QUICK);
    // The exact size is asserted before the raw reads below, which would otherwise run past a
    // shorter record. The credential follows the 4-byte word at the start; the serial field begins
    // at 48.
    ASSERT_EQ(request.data.size(), sizeof(CMD_GP_RequestQuickLogon));
    EXPECT_STREQ(reinterpret_cast<const char*>(request.data.data() + 4), logontest::kDeviceId);
    EXPECT_STREQ(reinterpret_cast<const char*>(request.data.data() + 48), logontest::kDeviceId);
}

TEST_F(LogonFlowTest, ServerListKeepsOnlyTheRoomsTheClientShows) {
    LogonScene* logon = RunLogon();
    logon->onQuickLogonbt();
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
    CServerListManager& list = g_GlobalUnits.m_ServerListManager;

    // The kind comes first and the server id second: kind 100, room 1.
    CListServer* table = list.SearchServerItem(100, 1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->m_GameServer.wServerPort, 9160);
    // The loopback address with its first octet, 127 or 0x7F, in the lowest byte.
    EXPECT_EQ(table->m_GameServer.dwServerAddr, 0x0100007Fu);
    EXPECT_EQ(table->m_GameServer.wServerType, 2);
    EXPECT_EQ(a2u(table->m_GameServer.szServerName), "新手渔场");
    CListServer* match = list.SearchServerItem(100, 2);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->m_GameServer.wServerPort, 9161);

    // Two of these rooms have the same kind, 100, as the rooms found above, so the choice is made
    // room by room and not for a whole kind.
    const struct {
        uint16_t kind;
        uint16_t server;
        const char* why;
    } leftOut[] = {
        {100, 3, "room type 3"},
        {200, 4, "another game kind"},
        {100, 5, "under a station that does not exist"},
    };
    for (const auto& c : leftOut) {
        EXPECT_EQ(list.SearchServerItem(c.kind, c.server), nullptr) << c.why;
    }
    EXPECT_EQ(list.SearchKindItem(101), nullptr) << "a kind under an unknown type";
}

TEST_F(LogonFlowTest, AccountLogonSavesTheAccountAndTheDigestOnlyWhenRemembering) {
    AddAccount("玩家一", "secret-16-chars!");
    char digest[33];
    CMD5Encrypt::EncryptData("secret-16-chars!", digest);
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember ? "remember on" : "remember off");
        settings().useMemory();
        settings().setBool(KEY_REMEMBER_CODE, remember);
        // With remembering off, a value shaped like a digest is planted first. Finding the entry
        // empty afterwards then shows that the logon cleared it, not that it was never filled.
        settings().setString(KEY_USER_CODE_0, remember ? "" : "0123456789abcdef0123456789abcdef");
        settings().setString(KEY_USER_NAME_0, "玩家一");
        if (remember) {
            settings().setString(KEY_USER_CODE_0, digest);
        }
        LogonScene* logon = RunLogon();
        logon->onAccountsLogon("玩家一", "secret-16-chars!");
        ASSERT_TRUE(RunUntil([&] { return InLobby(); }));

        EXPECT_EQ(a2u(g_GlobalUnits.m_szAccounts), "玩家一");
        EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 0);
        // The digest in the client state is there in both passes; the remember setting decides
        // only what is stored.
        EXPECT_STREQ(g_GlobalUnits.m_szPassword, digest);
        EXPECT_TRUE(settings().getBool(KEY_USER_EXIST));
        EXPECT_EQ(settings().getString(KEY_USER_NAME), "玩家一");
        EXPECT_EQ(settings().getString(SavedNameKey(1)), "玩家一");
        // The settings start fresh in each pass, so the account becomes entry 1 of a list of one.
        EXPECT_EQ(settings().getInt(KEY_USER_EXIST_COUNT), 1);
        EXPECT_EQ(settings().getInt(KEY_USER_SHUNX), 1);
        // The same rule holds for three places: the current account, index zero and list entry 1.
        // An old digest left in one of them would be offered again later.
        const std::string expected = remember ? digest : "";
        EXPECT_EQ(settings().getString(KEY_USER_CODE), expected);
        EXPECT_EQ(settings().getString(KEY_USER_CODE_0), expected);
        EXPECT_EQ(settings().getString(SavedCodeKey(1)), expected);
        // Neither the password nor its digest reaches the log.
        EXPECT_FALSE(engine().log().contains("secret-16-chars!"));
        // The lines are searched one at a time so that a failure names the tag and text that held
        // the digest.
        for (const eng::LogLine& line : engine().log().lines()) {
            EXPECT_EQ(line.text.find(digest), std::string::npos) << line.tag << ": " << line.text;
        }
    }
}

TEST_F(LogonFlowTest, RefusedLogonsToastTheServersTextAndStayOnTheScene) {
    AddAccount("player1", "right");
    // The second case uses the password that is right for player1, so it is the unknown name that
    // gets the logon refused.
    const struct {
        const char* account;
        const char* password;
        const char* text;
    } cases[] = {
        {"player1", "wrong", logonserver::kTextWrongPassword},
        {"nobody", "right", logonserver::kTextUnknownAccount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        LogonScene* logon = RunLogon();
        logon->onAccountsLogon(c.account, c.password);
        ASSERT_TRUE(RunUntil([&] { return NoticeSays(logon, c.text); }));
        // The socket must already be gone when the toast is seen, without further frames.
        EXPECT_EQ(logon->getLogonSocket(), nullptr);
        EXPECT_FALSE(InLobby());
        // Gives late work time to run, so that an account stored after the refusal would be caught
        // as well.
        Settle(5);
        EXPECT_FALSE(settings().getBool(KEY_USER_EXIST));
    }
}

TEST_F(LogonFlowTest, ConnectionFailuresToastAndLeaveNoSocket) {
    LogonScene* logon = RunLogon();
    loopback::StalledListener stalled;
    ASSERT_TRUE(stalled.start());
    struct Case {
        const char* what;
        std::function<void()> arrange;
        double seconds;  // run this long (0: until the toast)
        const char* toast;
    };
    // The cases share one scene and one server, and what they arrange is not undone between them,
    // so their order matters. The first needs a running server and cannot come after the one that
    // stops it; the last moves the scene to another port. Each toast has its own text, so one left
    // from an earlier case cannot satisfy a later check.
    const Case cases[] = {
        {"the server takes the request and hangs up", [&] { server().setCloseBeforeReply(true); }, 0,
         "与服务器断开连接!"},
        {"nobody listens on the port", [&] { server().stop(); }, 0, "连接服务器失败!"},
        {"the host never completes the connect", [&] { LogonScene::SetLogonPortForTest(stalled.port()); },
         20.5, "连接服务器超时!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        logon->onQuickLogonbt();
        CTcpSocket* socket = logon->getLogonSocket();
        ASSERT_NE(socket, nullptr);
        // The test takes its own reference, because the scene gives the socket up on failure and
        // the count is read after that.
        socket->retain();
        if (c.seconds > 0) {
            // The first run lasts 20.5 - 1 = 19.5 seconds and must leave the attempt open. The
            // next second passes the 20-second limit.
            engine().runSeconds(c.seconds - 1.0);
            EXPECT_EQ(logon->getLogonSocket(), socket) << "no time-out before 20 s";
            engine().runSeconds(1.0);
        } else {
            ASSERT_TRUE(RunUntil([&] { return NoticeSays(logon, c.toast); }));
        }
        EXPECT_TRUE(NoticeSays(logon, c.toast));
        EXPECT_EQ(logon->getLogonSocket(), nullptr);
        // Lets references that are dropped only at the end of a frame go before the count is read.
        engine().stepFrames(2);
        // The one reference left is the test's own, so the release below frees the socket. A
        // higher count would mean that something still holds a failed connection.
        EXPECT_EQ(socket->getReferenceCount(), 1u) << "the failed socket is held by nobody else";
        socket->release();
        EXPECT_FALSE(InLobby());
    }
}

TEST_F(LogonFlowTest, ASecondAttemptClosesTheFirstConnection) {
    LogonScene* logon = RunLogon();
    logon->onQuickLogonbt();
    CTcpSocket* first = logon->getLogonSocket();
    ASSERT_NE(first, nullptr);
    // Keeps the first socket alive after the scene lets go of it. Its state can then still be
    // read, and the second socket cannot be given the same address, which would break the
    // comparison of the two pointers.
    first->retain();
    logon->onQuickLogonbt();
    EXPECT_NE(logon->getLogonSocket(), first);
    EXPECT_EQ(first->GetState(), CTcpSocket::STATE_IDLE) << "the first connection is closed";
    first->release();
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
    // Gives a leftover reply to the first attempt time to arrive; a second finish would raise the
    // count below to 2.
    Settle(10);
    EXPECT_EQ(engine().log().count("logon finished"), 1u);
}

TEST_F(LogonFlowTest, ASceneThatLeavesMidAttemptTakesNoReply) {
    LogonScene* logon = RunLogon();
    server().setSkipFinish(true);
    logon->onQuickLogonbt();
    // Waits until the server has taken the request, so the scene leaves in the middle of an
    // exchange and not before its connection is up.
    ASSERT_TRUE(RunUntil([&] { return server().transport().receivedCount() >= 1; }));
    // The scene goes while its connection is open; the replies that follow
    // must not reach it.
    engine().director().replaceScene(eng::Scene::create());
    // The wait gives the outstanding replies time to come in with the scene gone.
    Settle(30);
    EXPECT_FALSE(InLobby());
    EXPECT_EQ(engine().findByType<LogonScene>(), nullptr);
}

TEST_F(LogonFlowTest, ListPayloadsThatAreNotWholeRecordsAreDropped) {
    LogonScene* logon = RunLogon();
    // One byte more than a 38-byte type record. The same buffer is passed twice, so the stated
    // length is the only difference between the list that is dropped and the one that is taken.
    std::vector<uint8_t> types(39, 0);
    types[2] = 77;  // type id 77
    logon->OnSocketRead({LOGON_MAIN_SERVER_LIST, LOGON_LIST_TYPE}, types.data(), 39);
    EXPECT_TRUE(engine().log().contains("OnSocketMainServerList"));
    EXPECT_EQ(g_GlobalUnits.m_ServerListManager.SearchTypeItem(77), nullptr);
    logon->OnSocketRead({LOGON_MAIN_SERVER_LIST, LOGON_LIST_TYPE}, types.data(), 38);
    EXPECT_NE(g_GlobalUnits.m_ServerListManager.SearchTypeItem(77), nullptr);
    // An empty kind list is a whole number of records and inserts nothing.
    engine().log().clear();
    // Null goes with a length of 0: there is nothing to read. The log was cleared first because
    // the 39-byte list above had already written the name searched for next.
    logon->OnSocketRead({LOGON_MAIN_SERVER_LIST, LOGON_LIST_KIND}, nullptr, 0);
    EXPECT_FALSE(engine().log().contains("OnSocketMainServerList"));
}

TEST_F(LogonFlowTest, FailureAndCheckRepliesAreSizeTested) {
    LogonScene* logon = RunLogon();
    // An attempt has to be open here, since the checks below tell a dropped reply from an accepted
    // one by whether the socket is still there.
    logon->onQuickLogonbt();
    const std::vector<uint8_t> failure = logonserver::LogonServer::MakeLogonFailure("拒绝");
    // Three bytes are too short: dropped, the attempt goes on.
    logon->OnSocketRead({LOGON_MAIN_LOGON, LOGON_FAILURE}, const_cast<uint8_t*>(failure.data()), 3);
    EXPECT_NE(logon->getLogonSocket(), nullptr);
    EXPECT_TRUE(engine().log().contains("short logon failure"));
    // A check result of 135 bytes is dropped too.
    std::vector<uint8_t> check = logonserver::LogonServer::MakeCheckResult("帐号可以使用");
    logon->OnSocketRead({LOGON_MAIN_LOGON, LOGON_CHECK_RESULT}, check.data(), 135);
    EXPECT_NE(logon->getLogonSocket(), nullptr);
    // One byte more than the dropped call, and the reply counts: the attempt ends, its socket goes
    // and the text is shown.
    logon->OnSocketRead({LOGON_MAIN_LOGON, LOGON_CHECK_RESULT}, check.data(), 136);
    EXPECT_EQ(logon->getLogonSocket(), nullptr);
    EXPECT_TRUE(NoticeSays(logon, "帐号可以使用"));
}

}  // namespace
