// The logon and tool servers on one data folder: what the lobby changes
// through the tool server is what the next logon sends.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "GlobalDef/CMD_LogonServer.h"
#include "LobbyTestSupport.h"
#include "servers/common/AccountStore.h"
#include "servers/logon/LogonServer.h"
#include "servers/tool/ToolServer.h"

namespace {

class SharedAccounts : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        lobbytest::LobbyFixture::SetUp();
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/hall-shared-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        // The lobby leaves first, so nothing uses the tool link any more when the port is set back
        // and the folder removed. The port is static and would otherwise carry over into later
        // tests.
        engine().runScene(eng::Scene::create());
        CLobbyScene::SetToolServerPort(TOOL_SERVER_PORT);
        std::filesystem::remove_all(m_folder);
        lobbytest::LobbyFixture::TearDown();
    }
    logonserver::Options LogonOptions() const {
        logonserver::Options options;
        options.dataFolder = m_folder;
        return options;
    }
    std::string m_folder;
};

// Copies the bytes because the offset need not be aligned for an int32_t. There is no range check:
// the record must hold at least offset + 4 bytes.
int32_t I32At(const std::vector<uint8_t>& record, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, record.data() + offset, sizeof(value));
    return value;
}

TEST_F(SharedAccounts, ABankDepositThroughTheToolServerIsSentByTheNextLogon) {
    logonserver::LogonServer logon(LogonOptions());
    // Port 0 lets the system pick a free port, so tests don't collide with a running server;
    // port() tells which one it was.
    ASSERT_TRUE(logon.start(0));
    const auto guest = logon.accounts().guestFor("device-shared");
    ASSERT_TRUE(guest.has_value());

    // The tool server gets a store of its own on the same folder, so a change can reach the logon
    // server only through the data on disk.
    loopback::AccountStore toolStore(m_folder);
    ASSERT_TRUE(toolStore.load());
    loopback::ToolServer tool(toolStore);
    ASSERT_TRUE(tool.start(0));
    CLobbyScene::SetToolServerPort(tool.port());

    // The client starts with the stored balances, so the sums below can be written relative to
    // guest.
    LogOn(guest->userId, guest->score, guest->bankScore);
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    ASSERT_NE(lobby, nullptr);
    CMD_GT_RequestBankOperate deposit;
    std::memset(&deposit, 0, sizeof(deposit));
    // Operation 0 is a deposit: the amount leaves the score and is added to the bank.
    deposit.cbOperate = 0;
    deposit.dwUserID = guest->userId;
    deposit.dwKindWord = TOOL_KIND_WORD;
    deposit.lAmount = 700;
    lobby->ToolRequest().Fill(TOOL_BANK_OPERATE, &deposit, sizeof(deposit));
    lobby->RequestConnectToolServer();
    ASSERT_TRUE(RunUntil([&] { return lobby->getToolSocket() == nullptr; }));
    ASSERT_EQ(g_GlobalUnits.m_lBankScore, guest->bankScore + 700);
    tool.stop();

    // The running logon server and one started afresh on the folder agree.
    const auto seen = logon.accounts().find("device-shared", true);
    ASSERT_TRUE(seen.has_value());
    logon.stop();
    logonserver::LogonServer restarted(LogonOptions());
    ASSERT_TRUE(restarted.start(0));
    const auto again = restarted.accounts().find("device-shared", true);
    ASSERT_TRUE(again.has_value());
    for (const loopback::Account& account : {*seen, *again}) {
        EXPECT_EQ(account.userId, guest->userId);
        const std::vector<uint8_t> record = logonserver::LogonServer::MakeLogonSuccess(account);
        // Offsets 32 and 76 are where the logon record carries the score and the bank score. The
        // 700 must be missing from one and present in the other, for the running server and the
        // restarted one alike.
        EXPECT_EQ(I32At(record, 32), guest->score - 700);
        EXPECT_EQ(I32At(record, 76), guest->bankScore + 700);
    }
    EXPECT_EQ(restarted.accounts().size(), 1u) << "one file for both servers";
    restarted.stop();
}

}  // namespace
