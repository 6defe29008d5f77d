// The chat host's horn link against the loopback message server in this
// process: the logon first on every connection, heartbeats only behind it,
// horns charged to the session's account and broadcast to every client, the
// reopening after 15 s of silence and a server that answers late.
#include <cstring>

#include "ChatTestSupport.h"
#include "GameChat/ChatDefs.h"
#include "GameChat/LobbyMsgDlg.h"
#include "servers/common/AccountStore.h"
#include "servers/message/MessageServer.h"

namespace {

class HornLink : public chattest::ChatFixture {
protected:
    void SetUp() override {
        chattest::ChatFixture::SetUp();
        ASSERT_TRUE(server.start(0));
        CGameChat::SetLobbyMsgPort(server.port());
        account = store.create([](loopback::Account& a) {
            a.serial = "device";
            a.nickName = u2a("老渔夫");
            a.score = 50000;
        });
        chattest::LogOn(account.userId, account.gameId);
    }
    void TearDown() override {
        chattest::ChatFixture::TearDown();
        server.stop();
    }
    // Packets of one sub the server received.
    size_t Received(uint16_t sub) {
        size_t n = 0;
        for (const loopback::Received& r : server.server().received()) {
            n += r.packet.main == HORN_MAIN_LOBBY_MSG && r.packet.sub == sub ? 1 : 0;
        }
        return n;
    }
    CGameChat* Connected() {
        CGameChat* host = InstallHost();
        host->onConnectLobbyServer();
        EXPECT_TRUE(RunUntil([&] { return server.loggedOnCount() == 1 && host->isHornLoggedOn(); }));
        return host;
    }

    loopback::AccountStore store{""};
    loopback::MessageServer server{store};
    loopback::Account account;
};

TEST_F(HornLink, LogsOnFirstAndBeatsEveryFiveSeconds) {
    CGameChat* host = Connected();
    const std::vector<loopback::Received> log = server.server().received();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].packet.sub, HORN_LOGON);
    EXPECT_TRUE(log[0].packet.carriedKey);
    ASSERT_EQ(log[0].packet.data.size(), sizeof(CMD_GL_Logon));
    CMD_GL_Logon logon;
    std::memcpy(&logon, log[0].packet.data.data(), sizeof(logon));
    EXPECT_EQ(logon.dwUserID, account.userId);
    EXPECT_EQ(logon.dwGameID, account.gameId);
    // Two ticks: two heartbeats, each answered, so the link stays.
    engine().runSeconds(10.1);
    EXPECT_TRUE(RunUntil([&] { return Received(HORN_HEARTBEAT) >= 2; }));
    Settle();
    EXPECT_EQ(server.server().accepted().size(), 1u);
    EXPECT_NE(host->getHornSocket(), nullptr);
}

TEST_F(HornLink, HornIsChargedAndReachesEveryClientWithTheStoredName) {
    CGameChat* host = Connected();
    // A second client of the same account, as a second device would be.
    struct Probe : CTcpSocketDelegate {
        int broadcasts = 0;
        bool OnSocketRead(CMD_Command c, void*, unsigned short size) override {
            broadcasts += c.wSubCmdID == HORN_MSG && size >= HORN_RESULT_MIN_SIZE ? 1 : 0;
            return true;
        }
    } probe;
    CTcpSocket* second = CTcpSocket::createconnect(&probe, "127.0.0.1", server.port(), 5);
    ASSERT_TRUE(RunUntil([&] { return second->GetState() == CTcpSocket::STATE_CONNECTED; }));
    CMD_GL_Logon logon{account.userId, account.gameId};
    second->SendSocketData(HORN_MAIN_LOBBY_MSG, HORN_LOGON, &logon, sizeof(logon));
    ASSERT_TRUE(RunUntil([&] { return server.loggedOnCount() == 2; }));

    host->onClickShowMsgDlg();
    auto* dialog = dynamic_cast<CLobbyMsgDlg*>(host->getChildByTag(chatdefs::TAG_LOBBY_MSG_DLG));
    ASSERT_NE(dialog, nullptr);
    dialog->getInput()->setText("有人吗");
    dialog->onClickSendMsg();
    EXPECT_TRUE(dialog->getInput()->getText().empty());
    ASSERT_TRUE(
        RunUntil([&] { return g_GlobalUnits.m_LobbyMsgArray.GetCount() == 1 && probe.broadcasts == 1; }));
    const CMD_GL_SendMsg_Result& kept = *g_GlobalUnits.m_LobbyMsgArray[0];
    EXPECT_EQ(a2u(kept.szSendUser), "老渔夫") << "the server's name, not the packet's";
    EXPECT_STREQ(kept.szMessage, "有人吗");
    EXPECT_EQ(kept.nShowCount, 0u);
    EXPECT_EQ(store.findById(account.userId)->score, 50000 - loopback::MessageServer::kHornCost);
    EXPECT_EQ(dialog->numberOfCellsInTableView(dialog->getTable()), 1u);
    EXPECT_EQ(dialog->getTable()->getShownCells().size(), 1u);
    second->Close();

    // The second horn is within 15 s: the throttle toast, the text stays.
    dialog->getInput()->setText("再来一条");
    dialog->onClickSendMsg();
    EXPECT_EQ(dialog->getInput()->getText(), "再来一条");
    EXPECT_NE(host->getChildByTag(chatdefs::TAG_TOAST), nullptr);
    // After 15 s the account cannot pay any more: a refusal toast, no broadcast.
    engine().runSeconds(15.1);
    dialog->onClickSendMsg();
    EXPECT_TRUE(dialog->getInput()->getText().empty());
    Settle(60);
    EXPECT_EQ(g_GlobalUnits.m_LobbyMsgArray.GetCount(), 1);
    EXPECT_EQ(store.findById(account.userId)->score, 50000 - loopback::MessageServer::kHornCost);
}

TEST_F(HornLink, AForgedSessionCannotSend) {
    // A logon with a game id that does not match the account is closed.
    chattest::LogOn(account.userId, account.gameId + 1);
    CGameChat* host = InstallHost();
    host->onConnectLobbyServer();
    EXPECT_TRUE(RunUntil([&] { return host->getHornSocket() == nullptr; }));
    EXPECT_EQ(server.loggedOnCount(), 0u);
}

TEST_F(HornLink, SilenceOfFifteenSecondsReopensTheLink) {
    CGameChat* host = Connected();
    server.server().setSilent(true);
    // Ticks at 5, 10 and 15 s still count the connect as a sign of life;
    // the one at 20 s finds more than 15 s of silence.
    engine().runSeconds(15.5);
    Settle();
    EXPECT_EQ(server.server().accepted().size(), 1u);
    server.server().setSilent(false);
    engine().runSeconds(5.0);
    EXPECT_TRUE(RunUntil([&] { return server.server().accepted().size() == 2u && host->isHornLoggedOn(); }));
}

TEST_F(HornLink, ALateServerIsNotTornDownAndNothingPrecedesTheLogon) {
    server.setAnswerDelayMs(300);
    CGameChat* host = InstallHost();
    // A horn before the link is up goes nowhere and costs no allowance.
    EXPECT_FALSE(host->onSendLobbyMsg("太早了"));
    // The first tick comes 5 s after the host: it opens the link itself.
    engine().runSeconds(5.05);
    EXPECT_NE(host->getHornSocket(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return server.loggedOnCount() == 1; }));
    engine().runSeconds(5.0);
    EXPECT_TRUE(RunUntil([&] { return Received(HORN_HEARTBEAT) >= 1; }));
    const std::vector<loopback::Received> log = server.server().received();
    EXPECT_EQ(log.front().packet.sub, HORN_LOGON);
    EXPECT_EQ(Received(HORN_MSG), 0u);
    EXPECT_EQ(server.server().accepted().size(), 1u);
}

TEST_F(HornLink, SystemHornsAndRollTextsFromTheServer) {
    Connected();
    EXPECT_EQ(server.broadcast(loopback::MessageServer::kSystemSender, "系统维护通知", HORN_KIND_MESSAGE),
              1u);
    EXPECT_EQ(server.broadcast(loopback::MessageServer::kSystemSender, "滚动公告", HORN_KIND_ROLL_TEXT), 1u);
    ASSERT_TRUE(RunUntil([&] { return std::strcmp(g_GlobalUnits.m_szRollText, "滚动公告") == 0; }));
    ASSERT_EQ(g_GlobalUnits.m_LobbyMsgArray.GetCount(), 1);
    EXPECT_STREQ(g_GlobalUnits.m_LobbyMsgArray[0]->szMessage, "系统维护通知");
}

TEST_F(HornLink, KitLogonCarriesTheWholeGameId) {
    chattest::LogOn(account.userId, 1234567890u, "玩家", 5);
    InstallHost();
    EXPECT_TRUE(kit->wasCalled("cpLogin 1234567890 玩家 5")) << ::testing::PrintToString(kit->calls);
    chattest::LogOn(0, 5);
    kit->calls.clear();
    InstallHost();
    EXPECT_TRUE(kit->calls.empty());
}

}  // namespace
