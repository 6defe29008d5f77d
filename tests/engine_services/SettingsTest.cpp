#include "engine/services/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "engine/base/Log.h"
#include "engine/services/Files.h"

namespace eng {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void TearDown() override { Files::shared().setAtomicWriteFailureForTest(-1); }

    test_support::TempDir dir;
    std::string path = dir.file("UserSettings.xml");
};

TEST_F(SettingsFileTest, EveryKindSurvivesAReload) {
    {
        Settings s;
        ASSERT_TRUE(s.openFile(path));
        s.setBool("soundmusic_key", false);
        s.setBool("on", true);
        s.setInt("UserShunx", 3);
        s.setInt("min", INT32_MIN);
        s.setInt("max", INT32_MAX);
        s.setFloat("volume", 0.1f);
        s.setDouble("ratio", 1.0 / 3.0);
        s.setString("UserCode", "<&>\"' 帐号");
        s.setString("empty", "");
    }
    Settings r;
    ASSERT_TRUE(r.openFile(path));
    EXPECT_FALSE(r.getBool("soundmusic_key", true));
    EXPECT_TRUE(r.getBool("on"));
    EXPECT_EQ(r.getInt("UserShunx", 1), 3);
    EXPECT_EQ(r.getInt("min"), INT32_MIN);
    EXPECT_EQ(r.getInt("max"), INT32_MAX);
    EXPECT_EQ(r.getFloat("volume"), 0.1f);
    EXPECT_EQ(r.getDouble("ratio"), 1.0 / 3.0);
    EXPECT_EQ(r.getString("UserCode"), "<&>\"' 帐号");
    EXPECT_TRUE(r.has("empty"));
    EXPECT_EQ(r.getString("empty", "x"), "");
}

TEST_F(SettingsFileTest, UnsetKeysGiveTheCallersDefault) {
    Settings s;
    ASSERT_TRUE(s.openFile(path));  // no file yet: a fresh store
    EXPECT_FALSE(s.getBool("hasNewMessageInChatChannel"));
    EXPECT_TRUE(s.getBool("soundmusic_key", true));
    EXPECT_EQ(s.getInt("UserShunx", 1), 1);
    EXPECT_EQ(s.getString("UserCode", "none"), "none");
    EXPECT_FALSE(std::filesystem::exists(path));  // reading writes nothing
}

TEST_F(SettingsFileTest, RemovedKeyStaysRemovedAfterReload) {
    {
        Settings s;
        s.openFile(path);
        s.setInt("a", 1);
        s.setInt("b", 2);
        s.remove("a");
    }
    Settings r;
    r.openFile(path);
    EXPECT_FALSE(r.has("a"));
    EXPECT_EQ(r.getInt("b"), 2);
}

TEST_F(SettingsFileTest, UnreadableFileIsSetAsideOnceAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>UserShunx</key><integer>3"},
        {"garbage", std::string("\x01\xff\x00garbage", 10)},
        {"empty", ""},
        {"not a dictionary", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"key without value", "<plist version=\"1.0\"><dict><key>a</key></dict></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path + ".corrupt");
        spit(path, c.bytes);
        LogCapture log;
        Settings s;
        EXPECT_FALSE(s.openFile(path));
        size_t errors = 0;
        for (const LogLine& line : log.lines()) {
            errors += line.level >= LogLevel::Warn;
        }
        EXPECT_EQ(errors, 1u);
        EXPECT_EQ(s.getInt("UserShunx", 1), 1);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(slurp(path + ".corrupt"), c.bytes);  // kept for inspection

        s.setInt("UserShunx", 5);  // the store goes on working
        Settings r;
        EXPECT_TRUE(r.openFile(path));
        EXPECT_EQ(r.getInt("UserShunx"), 5);
    }
}

TEST_F(SettingsFileTest, FailedWriteLeavesThePreviousFileWhole) {
    Settings s;
    s.openFile(path);
    s.setString("UserAccount", "first");
    s.setInt("UserShunx", 2);
    const std::string before = slurp(path);

    Files::shared().setAtomicWriteFailureForTest(12);
    LogCapture log;
    s.setString("UserAccount", "second");
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(log.contains("previous file is kept", LogLevel::Error));
    Files::shared().setAtomicWriteFailureForTest(-1);

    EXPECT_EQ(slurp(path), before);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "UserSettings.xml") << "temporary file left behind";
    }
    Settings r;
    EXPECT_TRUE(r.openFile(path));
    EXPECT_EQ(r.getString("UserAccount"), "first");
    EXPECT_EQ(r.getInt("UserShunx"), 2);
}

TEST_F(SettingsFileTest, SeededDefaultsAnswerReadsButAreNeverWritten) {
    {
        Settings s;
        s.openFile(path);
        s.seedDefault("PayUrl", Value("http://pay.example/"));
        EXPECT_EQ(s.getString("PayUrl"), "http://pay.example/");
        EXPECT_FALSE(s.has("PayUrl"));
        s.setInt("other", 1);
        s.setString("PayUrl2", "x");
    }
    EXPECT_EQ(slurp(path).find("pay.example"), std::string::npos);
    Settings r;
    r.openFile(path);
    EXPECT_EQ(r.getString("PayUrl", "unset"), "unset");

    r.seedDefault("PayUrl", Value("http://pay.example/"));
    r.setString("PayUrl", "http://mine/");  // a set value beats the seed
    EXPECT_EQ(r.getString("PayUrl"), "http://mine/");
}

TEST(SettingsMemoryTest, InMemoryStoreKeepsValuesAndWritesNoFile) {
    test_support::TempDir dir;
    Settings s;
    s.openFile(dir.file("s.xml"));
    s.useMemory();
    EXPECT_TRUE(s.isMemoryOnly());
    s.setBool("b", true);
    s.setDouble("d", 2.5);
    EXPECT_TRUE(s.getBool("b"));
    EXPECT_EQ(s.getDouble("d"), 2.5);
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace eng
