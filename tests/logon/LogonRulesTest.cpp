// The logon scene's rules on their own: the request records byte by byte,
// the logon result into the client state, and the saved accounts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Common/MD5.h"
#include "Views/Scenes/Logonscene/LogonRules.h"
#include "engine/base/Log.h"
#include "engine/services/Settings.h"

namespace {

using namespace logonrules;

// Copies width bytes into a zeroed 32-bit value, so a 2-byte field comes out right on a
// little-endian machine: the bytes 02 00 give 2. The width must not exceed 4, or the copy would
// overrun the value. Copying also avoids a read through a misaligned pointer.
template <class T>
uint32_t WordAt(const T& record, size_t offset, size_t width) {
    uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&record) + offset, width);
    return value;
}

// Stops at the first NUL or at the end of the field, whichever comes first, so a field without a
// NUL cannot run into the next one. A full digest at offset 36 gives 32 characters, with the NUL
// in the 33rd byte.
template <class T>
std::string TextAt(const T& record, size_t offset, size_t field) {
    const char* start = reinterpret_cast<const char*>(&record) + offset;
    return std::string(start, strnlen(start, field));
}

// The record starts zeroed, and strncpy fills the rest of its limit with zeros after a short id,
// so no stray bytes follow the text.
tagClientSerial Serial(const char* id) {
    tagClientSerial serial{};
    std::strncpy(serial.szSerial, id, CLIENT_SERIAL_LEN);
    return serial;
}

// Gives the tests their expected values from the same routine the client uses. The 33 bytes are 32
// hex digits and a NUL.
std::string Md5(const char* text) {
    char digest[33];
    CMD5Encrypt::EncryptData(text, digest);
    return digest;
}

TEST(LogonRequests, AccountLogonRecordCarriesTheDigestAndTheConstants) {
    // Two different values, so that swapping them in the record would be noticed: 7 is expected at
    // offset 116 and 31 at 124.
    const ClientInfo info{7, 31};
    // Has to outlive the table, which keeps a pointer into this string.
    const std::string remembered = Md5("old password");
    const struct {
        const char* what;
        const char* password;
        bool isDigest;
        std::string digest;
    } cases[] = {
        {"typed password", "abc123", false, Md5("abc123")},
        {"remembered digest, sent unchanged", remembered.c_str(), true, remembered},
        {"a 'digest' that is not 32 hex digits is hashed", "ABCDEF", true, Md5("ABCDEF")},
        {"16 characters", "0123456789abcdef", false, Md5("0123456789abcdef")},
    };
    // The digest flag alone does not decide. "ABCDEF" is marked as a digest but is not 32 hex
    // digits, so it is hashed like a typed password, while the real digest goes through as it is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CMD_GP_RequestAccountsLogon r =
            MakeAccountsLogon("player_16_chars!", c.password, c.isDigest, Serial("dev-1"), info);
        EXPECT_EQ(WordAt(r, 0, 4), 100u);
        EXPECT_EQ(TextAt(r, 4, 32), "player_16_chars!");
        EXPECT_EQ(TextAt(r, 36, 33), c.digest);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&r)[68], 0) << "the digest ends with a NUL";
        EXPECT_EQ(TextAt(r, 80, 33), "dev-1");
        EXPECT_EQ(WordAt(r, 114, 2), 2u);
        EXPECT_EQ(WordAt(r, 116, 4), 7u);
        EXPECT_EQ(WordAt(r, 120, 4), 0u);
        EXPECT_EQ(WordAt(r, 124, 4), 31u);
        // Bytes 69 to 79 lie between the end of the 33-byte digest field and the serial at 80.
        // They must be zero, so that no leftover memory is sent.
        for (size_t i = 69; i < 80; ++i) {
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(&r)[i], 0) << i;
        }
    }
}

TEST(LogonRequests, QuickLogonRecordCarriesTheSerialTwice) {
    // The serial is passed both as the credential and as the client serial; the checks find it at
    // offsets 4 and 48. The client values 1 and 2 differ so that a swap would show.
    const CMD_GP_RequestQuickLogon r = MakeQuickLogon("serial-xyz", Serial("serial-xyz"), ClientInfo{1, 2});
    EXPECT_EQ(WordAt(r, 0, 4), 100u);
    EXPECT_EQ(TextAt(r, 4, 33), "serial-xyz");
    EXPECT_EQ(TextAt(r, 48, 33), "serial-xyz");
    EXPECT_EQ(WordAt(r, 82, 2), 2u);
    EXPECT_EQ(WordAt(r, 84, 4), 1u);
    EXPECT_EQ(WordAt(r, 92, 4), 2u);
}

TEST(LogonRequests, LongTextsAreCutWholeAndEndWithANul) {
    // The account field has 32 bytes, of which 31 can hold text. Sixteen Chinese characters take
    // 32 bytes; a plain cut at 31 would leave half of the last one, so 15 characters or 30 bytes
    // stay. With an "a" in front, 1 + 15 * 2 fills the 31 bytes exactly.
    const struct {
        const char* what;
        std::string account;
        std::string expectedUtf8;
    } cases[] = {
        {"31 ASCII bytes fit", std::string(31, 'a'), std::string(31, 'a')},
        {"32 ASCII bytes lose the last", std::string(32, 'b'), std::string(31, 'b')},
        {"16 Chinese characters are 32 GB2312 bytes: the last is dropped", "一二三四五六七八九十一二三四五六",
         "一二三四五六七八九十一二三四五"},
        {"an odd cut never splits a character", "a一二三四五六七八九十一二三四五六",
         "a一二三四五六七八九十一二三四五"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CMD_GP_RequestAccountsLogon r =
            MakeAccountsLogon(c.account.c_str(), "pw", false, Serial("d"), ClientInfo{});
        EXPECT_EQ(r.szAccounts[31], '\0');
        // Converting back to UTF-8 before comparing would expose a character that had been cut in
        // half.
        EXPECT_EQ(a2u(r.szAccounts), c.expectedUtf8);
    }
    // Eight bytes leave room for 7 of text. The whole string needs 8, so the last character goes
    // and 2 + 3 = 5 bytes remain.
    char field[8];
    CopyBounded(field, sizeof(field), "ab一二", false);  // UTF-8: 2 + 3 + 3 bytes
    EXPECT_STREQ(field, "ab一");
}

// ---- The logon result ---------------------------------------------------------

class LogonResultTest : public ::testing::Test {
protected:
    // Fills the shared client state with values of an earlier user, so that clearing them can be
    // seen. The state is global and outlives each test, so it has to be set again every time.
    void SetUp() override {
        std::strcpy(g_GlobalUnits.m_szNickName, "old nick");
        std::strcpy(g_GlobalUnits.m_szPassword, "0123456789abcdef0123456789abcdef");
        std::strcpy(g_GlobalUnits.m_szCustomFaceURL, "http://old/face.png");
        std::strcpy(g_GlobalUnits.m_UserBlock.szItemText9, "old text");
        g_GlobalUnits.m_bGuestAccount = 1;
        g_GlobalUnits.m_bUseServerAddress = 1;
        g_GlobalUnits.m_nPayGiftCount = 9;
        g_GlobalUnits.m_bPayGiftTaken = 9;
        g_GlobalUnits.m_dwUserID = 5;
    }

    // Builds the fixed part of a logon result at its smallest accepted size, 324 bytes, with no
    // items behind it. The account fills its 32 bytes completely, which makes the reader
    // responsible for ending it. The zeros after "block80" end that text.
    static std::vector<uint8_t> Record() {
        std::vector<uint8_t> bytes(324, 0);
        const uint32_t user = 4242;
        const int32_t score = -17;
        std::memcpy(bytes.data() + 8, &user, 4);
        std::memcpy(bytes.data() + 32, &score, 4);
        std::memset(bytes.data() + 40, 'A', 32);  // an account without its NUL
        std::memcpy(bytes.data() + 80, "block80", 7);
        return bytes;
    }
    // Appends one item: the data size and the kind, each as two bytes with the low byte first, and
    // then the data. Kind 3 with "ok" becomes 02 00 03 00 'o' 'k', six bytes. The size has 16
    // bits, so longer data would get a wrong header.
    static void Item(std::vector<uint8_t>& bytes, uint16_t kind, const std::vector<uint8_t>& data) {
        const auto size = static_cast<uint16_t>(data.size());
        bytes.push_back(uint8_t(size));
        bytes.push_back(uint8_t(size >> 8));
        bytes.push_back(uint8_t(kind));
        bytes.push_back(uint8_t(kind >> 8));
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    // Adds no NUL, so the reader has to end the text by the item's size.
    static std::vector<uint8_t> Text(const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // A member, so each test begins with a capture of its own.
    eng::LogCapture log;
};

TEST_F(LogonResultTest, ShortRecordIsDroppedAndChangesNothing) {
    std::vector<uint8_t> bytes = Record();
    // One byte short of the fixed part.
    EXPECT_FALSE(ApplyLogonSuccess(g_GlobalUnits, bytes.data(), 323));
    EXPECT_TRUE(log.contains("short logon result"));
    // The values from SetUp are still there, so the size is tested before anything is cleared.
    EXPECT_EQ(g_GlobalUnits.m_dwUserID, 5);
    EXPECT_STREQ(g_GlobalUnits.m_szNickName, "old nick");
}

TEST_F(LogonResultTest, RecordWithoutItemsClearsThePreviousUsersValues) {
    std::vector<uint8_t> bytes = Record();
    ASSERT_TRUE(ApplyLogonSuccess(g_GlobalUnits, bytes.data(), bytes.size()));
    EXPECT_EQ(g_GlobalUnits.m_dwUserID, 4242);
    EXPECT_EQ(g_GlobalUnits.m_lScore, -17);
    // The record holds 32 letters; the last byte of the field goes to the NUL and 31 remain.
    EXPECT_EQ(std::string(g_GlobalUnits.m_szAccounts), std::string(31, 'A'))
        << "the account ends inside its field";
    EXPECT_STREQ(g_GlobalUnits.m_UserBlock.szLogonText80, "block80");
    // Nothing of the user before survives an item the server left out.
    EXPECT_STREQ(g_GlobalUnits.m_szNickName, "");
    EXPECT_STREQ(g_GlobalUnits.m_szPassword, "");
    EXPECT_STREQ(g_GlobalUnits.m_szCustomFaceURL, "");
    EXPECT_STREQ(g_GlobalUnits.m_UserBlock.szItemText9, "");
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 0);
    EXPECT_EQ(g_GlobalUnits.m_bUseServerAddress, 0);
    EXPECT_EQ(g_GlobalUnits.m_nPayGiftCount, 0);
    EXPECT_EQ(g_GlobalUnits.m_bPayGiftTaken, 0u);
}

TEST_F(LogonResultTest, ItemsWithinTheirLimitsAreTaken) {
    std::vector<uint8_t> bytes = Record();
    Item(bytes, 3, Text("nick"));
    Item(bytes, 4, Text(std::string(33, 'f')));  // 33 bytes: taken, last byte forced to NUL
    Item(bytes, 11, Text("http://face/1.png"));
    Item(bytes, 13, {1});            // one byte fills the low byte
    Item(bytes, 14, {3, 0, 0, 0});   // four bytes: only the count
    Item(bytes, 307, {0, 1, 0, 0});  // 256: non-zero
    Item(bytes, 310, {0, 0, 0, 0});
    Item(bytes, 999, Text("unknown kinds are skipped"));
    Item(bytes, 301, Text("t301"));
    // The unknown kind 999 stands before kind 301, so the text of 301 arrives only if the walk
    // steps over an unknown item by its size and goes on.
    ASSERT_TRUE(ApplyLogonSuccess(g_GlobalUnits, bytes.data(), bytes.size()));
    EXPECT_STREQ(g_GlobalUnits.m_szNickName, "nick");
    EXPECT_EQ(std::string(g_GlobalUnits.m_szPassword), std::string(32, 'f'));
    EXPECT_STREQ(g_GlobalUnits.m_szCustomFaceURL, "http://face/1.png");
    EXPECT_EQ(g_GlobalUnits.m_bUseServerAddress, 1);
    EXPECT_EQ(g_GlobalUnits.m_nPayGiftCount, 3);
    // The four bytes of kind 14 set the count alone. This value was 9 in SetUp and stays at the 0
    // it was cleared to.
    EXPECT_EQ(g_GlobalUnits.m_bPayGiftTaken, 0u);
    // The value 256 has a zero low byte, so the flag is 1 only if the whole number is tested and
    // not its first byte.
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 1);
    EXPECT_EQ(g_GlobalUnits.m_bLotteryShown, 0);
    EXPECT_STREQ(g_GlobalUnits.m_UserBlock.szItemText301, "t301");
}

TEST_F(LogonResultTest, BrokenItemsAreSkippedOrEndTheWalk) {
    const struct {
        const char* what;
        std::vector<uint8_t> items;
        const char* nick;
        const char* logged;
    } cases[] = {
        {"a nickname of 33 bytes is skipped", {}, "", "longer than its limit"},
        {"an item running past the end stops the walk", {}, "", "past the end"},
        {"kind 0 ends the run", {}, "", nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The cases share one fixture, so the old nickname is put back and the log emptied.
        // Without that, a result or message of an earlier case could pass for this one's.
        SetUp();
        log.clear();
        std::vector<uint8_t> bytes = Record();
        if (i == 0) {
            // One byte over the limit: the nickname is skipped, not shortened.
            Item(bytes, 3, Text(std::string(33, 'n')));
        } else if (i == 1) {
            Item(bytes, 3, Text("ok"));
            // Takes away the 'k': the header still announces two bytes but only one is left.
            bytes.resize(bytes.size() - 1);
        } else {
            Item(bytes, 0, {});
            // A valid nickname behind the end mark, which would show up if the walk went on.
            Item(bytes, 3, Text("after the end"));
        }
        // A broken item does not refuse the record; the fixed part still counts. The nickname is
        // then empty, not "old nick", because the earlier user's values are cleared all the same.
        ASSERT_TRUE(ApplyLogonSuccess(g_GlobalUnits, bytes.data(), bytes.size()));
        EXPECT_STREQ(g_GlobalUnits.m_szNickName, cases[i].nick);
        if (cases[i].logged != nullptr) {
            EXPECT_TRUE(log.contains(cases[i].logged));
        }
    }
}

TEST(LogonReplies, TextsAndListSizes) {
    const std::string gb = u2a("密码错误");
    std::vector<uint8_t> failure(4, 0);
    failure.insert(failure.end(), gb.begin(), gb.end());  // no NUL: read to the end
    EXPECT_EQ(ReadServerText(failure.data(), failure.size(), 4), "密码错误");
    // The size equals the text's offset, so no text is left.
    EXPECT_EQ(ReadServerText(failure.data(), 4, 4), "");
    // Here the size is below the offset. Subtracting the two unsigned values would wrap round to a
    // huge length, so this case must give an empty text too.
    EXPECT_EQ(ReadServerText(failure.data(), 2, 4), "");

    // A size counts only if it divides evenly: 39 bytes are one 38-byte record and a byte over,
    // which gives -1, while 84 * 3 gives 3. An empty list is valid and gives 0, so callers can
    // tell it from a broken one.
    const struct {
        size_t size;
        size_t record;
        int count;
    } lists[] = {{0, 84, 0}, {38, 38, 1}, {39, 38, -1}, {84 * 3, 84, 3}, {116 * 2 - 1, 116, -1}, {40, 40, 1}};
    for (const auto& c : lists) {
        EXPECT_EQ(ListRecordCount(c.size, c.record), c.count) << c.size << " / " << c.record;
    }
}

// ---- Saved accounts --------------------------------------------------------------

class SavedAccountsTest : public ::testing::Test {
protected:
    void SetUp() override { settings.useMemory(); }
    // Writes entries 1 to count, each with its own name and digest. It leaves index zero, the
    // current account and the chosen index alone, so tests can see what the rules themselves write
    // there.
    void Save(int count) {
        settings.setInt(KEY_USER_EXIST_COUNT, count);
        for (int i = 1; i <= count; ++i) {
            settings.setString(SavedNameKey(i), "user" + std::to_string(i));
            settings.setString(SavedCodeKey(i), Md5(("pw" + std::to_string(i)).c_str()));
        }
    }
    // An instance of the test's own, so no engine or scene is needed to try the rules.
    eng::Settings settings;
};

TEST_F(SavedAccountsTest, FinishUpdatesTheListByKindOfLogon) {
    const std::string digest = Md5("pw");
    const struct {
        const char* what;
        bool quick;
        bool remember;
        const char* account;
        int countAfter;
        int shunxAfter;
        std::string codeAfter;
    } cases[] = {
        {"quick logon stores nothing", true, true, "user9", 2, 1, ""},
        {"a new account joins the list", false, true, "user9", 3, 3, digest},
        {"a new account, remember off: no digest", false, false, "user9", 3, 3, ""},
        {"a known account keeps the count", false, true, "user2", 2, 1, digest},
        {"a known account, remember off: its old digest goes", false, false, "user2", 2, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.useMemory();
        // Each case starts with user1 and user2. "user9" is therefore new and becomes entry 3,
        // while "user2" is found at entry 2 and the count stays 2.
        Save(2);
        settings.setBool(KEY_USER_QUICK, c.quick);
        settings.setBool(KEY_REMEMBER_CODE, c.remember);
        // Both flags are set before these two calls. The account is stored first and the list is
        // brought up to date at the finish, in the order of a real logon.
        StoreLogonAccount(settings, c.account, digest.c_str());
        OnLogonFinishSettings(settings, false, c.account, digest.c_str());
        EXPECT_EQ(settings.getInt(KEY_USER_EXIST_COUNT), c.countAfter);
        // Save writes no chosen index, so the default stands in when the finish leaves it unset.
        // The known account sits at entry 2 and still expects 1: logging on again does not move
        // the choice to its entry.
        EXPECT_EQ(settings.getInt(KEY_USER_SHUNX, USER_SHUNX_DEFAULT), c.shunxAfter);
        // A quick logon marks no account as existing, so there are no stored names or digests to
        // compare.
        if (c.quick) {
            EXPECT_FALSE(settings.getBool(KEY_USER_EXIST));
            continue;
        }
        EXPECT_EQ(settings.getString(KEY_USER_NAME), c.account);
        EXPECT_EQ(settings.getString(KEY_USER_CODE), c.codeAfter);
        const int index = std::string(c.account) == "user2" ? 2 : 3;
        EXPECT_EQ(settings.getString(SavedNameKey(index)), c.account);
        // With remembering off the known account's entry must end up empty, although Save had put
        // a digest there.
        EXPECT_EQ(settings.getString(SavedCodeKey(index)), c.codeAfter);
    }
}

TEST_F(SavedAccountsTest, QuickAttemptBeforeAnAccountLogonKeepsTheListAsItWas) {
    Save(1);
    settings.setBool(KEY_USER_QUICK, true);  // a quick attempt earlier in this visit
    settings.setBool(KEY_REMEMBER_CODE, true);
    StoreLogonAccount(settings, "newcomer", Md5("x").c_str());
    OnLogonFinishSettings(settings, false, "newcomer", Md5("x").c_str());
    // Index zero takes the new name, but the quick flag still set keeps the finish from filling
    // the current account or adding a second list entry.
    EXPECT_EQ(settings.getString(KEY_USER_NAME_0), "newcomer");
    EXPECT_EQ(settings.getString(KEY_USER_NAME), "");
    EXPECT_EQ(settings.getInt(KEY_USER_EXIST_COUNT), 1);
}

TEST_F(SavedAccountsTest, ChoosingAnEntryFillsIndexZero) {
    Save(4);
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        // The first pass leaves a digest here. It is removed so that the second pass reads only
        // what its own call wrote.
        settings.remove(KEY_USER_CODE_0);
        settings.setBool(KEY_REMEMBER_CODE, remember);
        // The number is the entry's own, counted from 1, so 3 copies "user3" to index zero. Its
        // digest comes along only when remembering is on.
        SelectSavedAccount(settings, 3);
        EXPECT_EQ(settings.getInt(KEY_USER_SHUNX), 3);
        EXPECT_EQ(settings.getString(KEY_USER_NAME_0), "user3");
        EXPECT_EQ(settings.getString(KEY_USER_CODE_0), remember ? Md5("pw3") : "");
    }
}

TEST_F(SavedAccountsTest, RegistrationFinishStoresTheRequestDigestWhenRemembering) {
    const std::string digest = Md5("fresh");
    for (const bool remember : {true, false}) {
        // Empties the settings so that each pass registers its account as the first one.
        settings.useMemory();
        settings.setBool(KEY_REMEMBER_CODE, remember);
        // With true for a registration, the finish fills index zero by itself; StoreLogonAccount
        // is not called before it as it is for a logon.
        OnLogonFinishSettings(settings, true, "fresh_user", digest.c_str());
        EXPECT_EQ(settings.getString(KEY_USER_NAME_0), "fresh_user");
        EXPECT_EQ(settings.getString(KEY_USER_CODE_0), remember ? digest : "");
        EXPECT_EQ(settings.getInt(KEY_USER_EXIST_COUNT), 1);
    }
}

}  // namespace
