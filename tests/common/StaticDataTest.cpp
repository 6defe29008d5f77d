/*
 * Checks how a shared key-value store reads a property list: typed readings, empty fallbacks for
 * absent keys or files, and a fresh load after a purge. The store and its file name are
 * process-wide, so a test names its file before it first asks for the store, and the fixture
 * resets both afterwards. A separate static lookup takes the file path with each call and gives
 * the key back when it finds nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "Common/StaticData.h"
#include "engine/base/Log.h"
#include "engine/services/Files.h"

namespace {

const std::string kTestPlist = std::string(HALL_TEST_DATA_DIR) + "/config_test.plist";

class StaticDataTest : public ::testing::Test {
protected:
    // Without this reset the next test would start with the values or the file name left by this
    // one.
    void TearDown() override {
        StaticData::purge();
        StaticData::setFileNameForTest(STATIC_DATA_FILE);
    }
};

TEST_F(StaticDataTest, ReadsValuesByKey) {
    StaticData::setFileNameForTest(kTestPlist);
    StaticData* data = StaticData::shared();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(StaticData::shared(), data);
    EXPECT_EQ(data->stringFromKey(STATIC_KEY_LOGIN_ADDRESS), "logon.test.local");
    EXPECT_EQ(data->stringFromKey(STATIC_KEY_SERVER_ADDRESS), "10.0.0.7");
    EXPECT_EQ(data->intFromKey(STATIC_KEY_CLIENT_FLAG), 17);
    EXPECT_EQ(data->intFromKey(STATIC_KEY_CLIENT_VER), 65540);
    EXPECT_FLOAT_EQ(data->floatFromKey("Ratio"), 0.75f);
    EXPECT_TRUE(data->booleanFromKey("Enabled"));
    EXPECT_EQ(data->colorFromKey("Tint"), 0xff8000);
    // Text that is not hexadecimal reads as 0, the same as a missing key, so a caller cannot tell
    // either from black.
    EXPECT_EQ(data->colorFromKey("NotHex"), 0);
}

TEST_F(StaticDataTest, MissingKeysGiveEmptyValues) {
    StaticData::setFileNameForTest(kTestPlist);
    StaticData* data = StaticData::shared();
    // The test file has no version label: an empty label, not a failure.
    EXPECT_EQ(data->stringFromKey(STATIC_KEY_GAME_VERSION), "");
    EXPECT_EQ(data->intFromKey("Nothing"), 0);
    EXPECT_EQ(data->floatFromKey("Nothing"), 0.0f);
    EXPECT_FALSE(data->booleanFromKey("Nothing"));
    EXPECT_EQ(data->colorFromKey("Nothing"), 0);
}

TEST_F(StaticDataTest, MissingFileGivesEmptyValuesAndPurgeReloads) {
    eng::LogCapture log;
    StaticData::setFileNameForTest(std::string(HALL_TEST_DATA_DIR) + "/no_such_config.plist");
    EXPECT_EQ(StaticData::shared()->stringFromKey(STATIC_KEY_LOGIN_ADDRESS), "");
    EXPECT_EQ(StaticData::shared()->intFromKey(STATIC_KEY_CLIENT_VER), 0);

    StaticData::purge();
    StaticData::setFileNameForTest(kTestPlist);
    // The same key gave an empty text before the purge, so this reading proves that the file was
    // loaded again.
    EXPECT_EQ(StaticData::shared()->stringFromKey(STATIC_KEY_LOGIN_ADDRESS), "logon.test.local");
}

TEST_F(StaticDataTest, PackagedConfigurationPointsAtLoopback) {
    eng::Files& files = eng::Files::shared();
    const std::string root = files.resourceRoot();
    // The resource root is process-wide too, so it is switched just for the load and put back at
    // once. The readings below work after that because the values are already in memory.
    files.setResourceRoot(HALL_RESOURCE_DIR);
    StaticData* data = StaticData::shared();
    files.setResourceRoot(root);
    EXPECT_EQ(data->stringFromKey(STATIC_KEY_LOGIN_ADDRESS), "127.0.0.1");
    EXPECT_EQ(data->stringFromKey(STATIC_KEY_SERVER_ADDRESS), "127.0.0.1");
    EXPECT_FALSE(data->stringFromKey(STATIC_KEY_GAME_VERSION).empty());
}

TEST_F(StaticDataTest, GetValueOfKeyReadsAnyFileOrGivesTheKeyBack) {
    const char* first = StaticData::GetValueOfKey("LoginAddress", kTestPlist.c_str());
    EXPECT_STREQ(first, "logon.test.local");
    // A later read of another key leaves the earlier text intact.
    EXPECT_STREQ(StaticData::GetValueOfKey("ServerAddress", kTestPlist.c_str()), "10.0.0.7");
    EXPECT_STREQ(first, "logon.test.local");
    EXPECT_STREQ(StaticData::GetValueOfKey("NoSuchKey", kTestPlist.c_str()), "NoSuchKey");
    eng::LogCapture log;
    // A file that does not exist ends like a key that is absent from an existing file: the caller
    // gets the key itself, not null or an empty text.
    const std::string missing = std::string(HALL_TEST_DATA_DIR) + "/missing.plist";
    EXPECT_STREQ(StaticData::GetValueOfKey("LoginAddress", missing.c_str()), "LoginAddress");
}

}  // namespace
