// The loopback logon server's own parts: its account file and the records it
// sends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "Common/MD5.h"
#include "GlobalDef/CMD_LogonServer.h"
#include "servers/common/AccountStore.h"
#include "servers/logon/LogonServer.h"

namespace {

using loopback::AccountStore;

// Gives each test an empty folder of its own under /tmp, so that an account file written by one
// test can't be loaded by another. The tests open a second store, or write the file by hand, on
// the same m_folder path to see what loading makes of it.
class AccountStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the pattern must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/logon-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        // The account file goes first, because a folder can be removed only when it is empty.
        std::remove((m_folder + "/" + AccountStore::kFileName).c_str());
        std::remove(m_folder.c_str());
    }
    std::string m_folder;
};

TEST_F(AccountStoreTest, AccountsSurviveARestartWithOnlyTheirDigest) {
    {
        // The inner scope ends this store before the file is read, so all that is checked
        // afterwards has come from the disk.
        AccountStore store;
        ASSERT_TRUE(store.open(m_folder));
        // Names with spaces and line breaks cannot break the file.
        EXPECT_TRUE(store.addAccount("two words", "pw one", "nick\nname"));
        EXPECT_TRUE(store.addAccount("\xCD\xE6\xBC\xD2", "pw two", ""));
        EXPECT_FALSE(store.addAccount("two words", "again", "")) << "a name is taken once";
        EXPECT_FALSE(store.addAccount("", "pw", ""));
        ASSERT_TRUE(store.guestFor("device-1").has_value());
    }
    std::ifstream file(m_folder + "/" + AccountStore::kFileName);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("pw one"), std::string::npos) << "no password in the clear";

    AccountStore again;
    ASSERT_TRUE(again.open(m_folder));
    // Two formal accounts and the guest of device-1 make three. The repeated name and the empty
    // name were refused and leave no entry.
    EXPECT_EQ(again.size(), 3u);
    const auto first = again.find("two words", false);
    ASSERT_TRUE(first.has_value());
    char digest[33];
    CMD5Encrypt::EncryptData("pw one", digest);
    EXPECT_EQ(first->passwordDigest, digest);
    EXPECT_EQ(first->nickName, "nick\nname");
    EXPECT_FALSE(again.find("device-1", false).has_value()) << "guests and formal accounts apart";
    const auto guest = again.guestFor("device-1");
    ASSERT_TRUE(guest.has_value());
    EXPECT_TRUE(guest->guest);
    EXPECT_EQ(again.size(), 3u) << "a known serial makes no second guest";
}

TEST_F(AccountStoreTest, BrokenLinesAreSkippedAndAFolderMustExist) {
    {
        std::ofstream file(m_folder + "/" + AccountStore::kFileName);
        // user game name digest serial nick bank-digest face gender order guest
        // score bank tickets experience debt borrows gifts taken draws wheel;
        // texts as "x" and hex.
        const std::string digest = "x3031323334353637383961626364656630313233343536373839616263646566";
        // Only the second line loads. The first lacks the fields, the name xzz is not hex, and the
        // last line's digest has 20 hex digits, which give 10 bytes where a digest text has 32.
        file << "garbage\n"
             << "1001 101001 x6162 " << digest << " x x x 0 1 0 0 5 0 0 0 0 3 1 0 1 0\n"
             << "1002 101002 xzz " << digest << " x x x 0 1 0 0 5 0 0 0 0 3 1 0 1 0\n"
             << "1003 101003 x6364 x4e4f5441444947455354 x x x 0 1 0 0 5 0 0 0 0 3 1 0 1 0\n";
    }
    AccountStore store;
    ASSERT_TRUE(store.open(m_folder));
    EXPECT_EQ(store.size(), 1u);
    EXPECT_TRUE(store.find("ab", false).has_value());
    EXPECT_FALSE(store.open(m_folder + "/missing"));
    EXPECT_TRUE(store.addAccount("x", "y", "")) << "new ids continue after the loaded ones";
    // The loaded account holds 1001, and the skipped lines with 1002 and 1003 reserve nothing, so
    // the next id is 1002. The failed open just before does not reset the numbering.
    EXPECT_EQ(store.find("x", false)->userId, 1002u);
}

// The server is never started here: the record builders need only the options.
TEST(LogonServerRecords, ListRecordsAreWholeAndPointAtTheRoomServer) {
    logonserver::Options options;
    options.roomPort = 9300;
    logonserver::LogonServer server(options);
    const auto servers = server.MakeServers();
    ASSERT_EQ(servers.size() % LOGON_SERVER_RECORD_SIZE, 0u);
    uint16_t port = 0;
    uint32_t address = 0;
    // The port is two bytes at offset 8 of the first record and the address four bytes at offset
    // 12. They are copied out because a byte buffer promises no alignment.
    std::memcpy(&port, servers.data() + 8, 2);
    std::memcpy(&address, servers.data() + 12, 4);
    EXPECT_EQ(port, 9300);
    EXPECT_EQ(address, 0x0100007Fu);
    EXPECT_EQ(logonserver::LogonServer::MakeTypes().size() % LOGON_TYPE_RECORD_SIZE, 0u);
    EXPECT_EQ(logonserver::LogonServer::MakeKinds().size() % LOGON_KIND_RECORD_SIZE, 0u);
    EXPECT_EQ(logonserver::LogonServer::MakeStations().size() % LOGON_STATION_RECORD_SIZE, 0u);
    EXPECT_EQ(logonserver::LogonServer::MakeCheckResult("x").size(), LOGON_CHECK_RESULT_SIZE);
}

}  // namespace
