/*
 * Exercises the file-backed account store through create, update, load and the finders. Fixture
 * tests work in a folder made empty beforehand, and opening several stores on that folder shows
 * what passes between them on disk. Changes go in as callbacks, and the result of an update
 * callback decides whether the change is kept.
 */
#include "servers/common/AccountStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class AccountStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("hall-accounts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder name repeats when the seed and the test name do, so remains of a run that
        // stopped before TearDown are cleared first.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string dir() const { return m_dir.string(); }

private:
    std::filesystem::path m_dir;
};

TEST_F(AccountStoreTest, ChangesReachASecondStoreOnTheSameFolder) {
    loopback::AccountStore logon(dir());
    loopback::AccountStore tool(dir());
    ASSERT_TRUE(logon.load());
    // Both stores load while the folder is still empty. What one sees of the other afterwards must
    // therefore have been picked up after its own load.
    ASSERT_TRUE(tool.load());
    // Texts with spaces, NULs and GB2312 bytes survive the file.
    const std::string nick = std::string("\xcd\xe6 a\0b", 5);
    const auto created = logon.create([&](loopback::Account& a) {
        a.serial = "device-1";
        a.nickName = nick;
    });
    EXPECT_GT(created.userId, 0u);
    ASSERT_TRUE(tool.update(created.userId, [](loopback::Account& a) {
        a.bankScore = 777;
        return true;
    }));
    const auto seen = logon.findBySerial("device-1");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->bankScore, 777);
    EXPECT_EQ(seen->nickName, nick);
}

TEST_F(AccountStoreTest, ARefusedChangeKeepsTheRecord) {
    loopback::AccountStore store(dir());
    const auto a = store.create({});
    // The callback has already written -1 when it returns false, so the store must drop a change
    // that was made, not merely report the refusal.
    EXPECT_FALSE(store.update(a.userId, [](loopback::Account& x) {
        x.score = -1;
        return false;
    }));
    EXPECT_EQ(store.findById(a.userId)->score, a.score);
    // An id without a record fails even though the callback would agree.
    EXPECT_FALSE(store.update(a.userId + 100, [](loopback::Account&) { return true; }));
}

TEST_F(AccountStoreTest, ABrokenLineIsSkippedAndUserIdsStayUnique) {
    {
        std::ofstream out(dir() + "/" + loopback::AccountStore::kFileName);
        out << "garbage line\n";
    }
    loopback::AccountStore store(dir());
    // A line that cannot be read costs that line alone: load still succeeds, with no records.
    ASSERT_TRUE(store.load());
    EXPECT_EQ(store.size(), 0u);
    const auto first = store.create({});
    const auto second = store.create({});
    EXPECT_NE(first.userId, second.userId);
    EXPECT_EQ(store.size(), 2u);
}

}  // namespace

namespace {

TEST(AccountStoreMemory, AMemoryStoreKeepsItsRecordsAcrossOperations) {
    loopback::AccountStore store("");
    const auto a = store.create({});
    EXPECT_TRUE(store.findById(a.userId).has_value());
    EXPECT_TRUE(store.update(a.userId, [](loopback::Account& x) {
        x.tickets = 3;
        return true;
    }));
    EXPECT_EQ(store.findById(a.userId)->tickets, 3);
}

TEST_F(AccountStoreTest, AUserOfTheLogonServerIsTakenOverAndItsFileLeftAlone) {
    // The logon server's line: name digest nick user game score bank experience guest.
    const std::string logonLine =
        "6465766963652d31 0123456789abcdef0123456789abcdef - 1001 101001 5000 20 7 1\n";
    {
        std::ofstream out(dir() + "/accounts.txt");
        out << logonLine;
    }
    loopback::AccountStore store(dir());
    ASSERT_TRUE(store.load());
    const auto user = store.findById(1001);
    ASSERT_TRUE(user.has_value());
    EXPECT_TRUE(user->guest);
    EXPECT_EQ(user->serial, "device-1");
    EXPECT_EQ(user->score, 5000);
    EXPECT_EQ(user->bankScore, 20);
    EXPECT_EQ(user->passwordDigest, "0123456789abcdef0123456789abcdef");
    // The line has no ticket column, so the store's default fills it in.
    EXPECT_EQ(user->tickets, store.defaults().tickets);
    ASSERT_TRUE(store.update(1001, [](loopback::Account& a) {
        a.bankScore = 99;
        return true;
    }));
    // The new bank score is found although accounts.txt stays byte for byte the same, so the store
    // keeps the change elsewhere.
    EXPECT_EQ(store.findById(1001)->bankScore, 99);
    std::ifstream in(dir() + "/accounts.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, logonLine);
    EXPECT_FALSE(store.findById(1002).has_value());
}

}  // namespace
