// The level table, URL encoding, input checks and random texts.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "Common/UtilexTools.h"
#include "engine/test/EngineHarness.h"

namespace {

// A threshold belongs to the level it opens: 599 is still level 1 and 600 is level 2. Negative
// experience counts as level 1, and the top level 40 holds for values far past its own threshold
// of 38035792.
TEST(UtilexTools, LevelForExperience) {
    const struct {
        int experience;
        int level;
    } cases[] = {
        {-5, 1},       {0, 1},         {599, 1},       {600, 2},       {3499, 2},      {3500, 3},
        {9127800, 30}, {10491723, 30}, {10491724, 31}, {38035791, 39}, {38035792, 40}, {2000000000, 40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CUtilexTools::GetUserLv(c.experience), c.level) << "experience " << c.experience;
    }
}

// The percentage is the whole experience over the next threshold. 1750 of 3500 gives 50, where the
// span from 600 to 3500 would give just under 40. The figure therefore falls when a level is
// gained: 600 of 3500 is about 17. The top level has no next threshold and shows 100.
TEST(UtilexTools, ProgressMeasuresAgainstTheNextThreshold) {
    EXPECT_EQ(CUtilexTools::GetLvUpProgress(300), 50);   // level 1, next at 600
    EXPECT_EQ(CUtilexTools::GetLvUpProgress(1750), 50);  // level 2, against 3500, not the span
    EXPECT_EQ(CUtilexTools::GetLvUpProgress(38035792), 100);
}

// This is form encoding, where a space becomes "+" and not "%20", so a real "+" in encoded text
// decodes to a space.
TEST(UtilexTools, UrlEncodeAndDecode) {
    EXPECT_EQ(CUtilexTools::UrlEncode("a b&c~"), "a+b%26c~");
    // Encoding works byte by byte and does not ask for valid UTF-8: a lone E4 becomes "%E4", in
    // upper-case digits. Decoding takes either case.
    EXPECT_EQ(CUtilexTools::UrlEncode("\xE4"), "%E4");
    EXPECT_EQ(CUtilexTools::UrlEncode("A-z.0_9"), "A-z.0_9");
    EXPECT_EQ(CUtilexTools::UrlEncode("=/?%"), "%3D%2F%3F%25");

    EXPECT_EQ(CUtilexTools::UrlDecode("a+b%26c~"), "a b&c~");
    EXPECT_EQ(CUtilexTools::UrlDecode("%e4%E4"), "\xE4\xE4");
    // A "%" without two hexadecimal digits is kept, never read past the end.
    EXPECT_EQ(CUtilexTools::UrlDecode("100%"), "100%");
    EXPECT_EQ(CUtilexTools::UrlDecode("%4"), "%4");
    EXPECT_EQ(CUtilexTools::UrlDecode("%zz"), "%zz");
}

struct CheckCase {
    // The check is part of the row, so one table can drive all of these checks and be run again
    // under another locale.
    bool (*check)(const std::string&);
    const char* name;
    std::string text;
    bool accepted;
};

// Has to stay above kCheckCases: both are built at start-up in the order of their definitions, and
// the table copies this text.
const std::string kLong(150, 'a');  // longer than any old fixed buffer

// The rows pin limits in bytes. A phone number has 11 digits and starts with 1, with nothing
// before or after it. A password has 6 to 32 bytes, so 5 and 33 fail, and a space, a backslash or
// a byte outside ASCII fails at any length. A nickname needs at least 4 bytes at its end that fit,
// so two ideographs pass with 6 bytes and one fails with 3.
const CheckCase kCheckCases[] = {
    {CUtilexTools::CheckPhoneNo, "phone", "13800138000", true},
    {CUtilexTools::CheckPhoneNo, "phone", "23800138000", false},
    {CUtilexTools::CheckPhoneNo, "phone", "1380013800", false},
    {CUtilexTools::CheckPhoneNo, "phone", "138001380001", false},
    {CUtilexTools::CheckPhoneNo, "phone", "1380013800a", false},
    {CUtilexTools::CheckPhoneNo, "phone", kLong + "13800138000", false},
    {CUtilexTools::CheckIntNo, "int", "13800138000", true},
    {CUtilexTools::CheckIntNo, "int", "12345", false},

    {CUtilexTools::CheckEmail, "email", "player@example.com", true},
    {CUtilexTools::CheckEmail, "email", "a.b-c_d@mail.com.cn", true},
    {CUtilexTools::CheckEmail, "email", "no-at-sign.com", false},
    {CUtilexTools::CheckEmail, "email", "x@host", false},
    {CUtilexTools::CheckEmail, "email", "x@HOST.COM", false},
    // Not anchored: a match anywhere counts, also far into a long text.
    {CUtilexTools::CheckEmail, "email", "say hi to x@y.org!", true},
    {CUtilexTools::CheckEmail, "email", kLong + " x@y.org", true},

    {CUtilexTools::CheckPassWord, "password", "abc123", true},
    {CUtilexTools::CheckPassWord, "password", "abc12", false},
    {CUtilexTools::CheckPassWord, "password", std::string(32, 'p'), true},
    {CUtilexTools::CheckPassWord, "password", std::string(33, 'p'), false},
    {CUtilexTools::CheckPassWord, "password", "]~!@#$%^&*()_+`={}:;'<>?,./\"[-", true},
    {CUtilexTools::CheckPassWord, "password", "pass word", false},
    {CUtilexTools::CheckPassWord, "password", "pass\\word", false},
    {CUtilexTools::CheckPassWord, "password", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", false},
    {CUtilexTools::CheckPassWord, "password", kLong, false},

    {CUtilexTools::CheckNickName, "nickname", "Player01", true},
    {CUtilexTools::CheckNickName, "nickname", "abc", false},
    {CUtilexTools::CheckNickName, "nickname", "\xE4\xB8\xAD\xE6\x96\x87", true},  // two ideographs, 6 bytes
    {CUtilexTools::CheckNickName, "nickname", "\xE4\xB8\xAD", false},             // 3 bytes
    // No start anchor: only the last 4..16 bytes have to fit.
    {CUtilexTools::CheckNickName, "nickname", "bad name!abcd", true},
    {CUtilexTools::CheckNickName, "nickname", "abcd!", false},
    {CUtilexTools::CheckNickName, "nickname", kLong, true},
    // Bytes 0x80..0xE9 pass, 0xEA and above do not.
    {CUtilexTools::CheckNickName, "nickname", "\x80\x81\xE9\xE9", true},
    {CUtilexTools::CheckNickName, "nickname", "\xEA\xEA\xEA\xEA", false},
};

TEST(UtilexTools, InputChecksAcceptAndReject) {
    for (const CheckCase& c : kCheckCases) {
        EXPECT_EQ(c.check(c.text), c.accepted) << c.name << " \"" << c.text << "\"";
    }
}

TEST(UtilexTools, InputChecksTakeBytesWhateverTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // A null argument only asks for the current name. The text it points to may be overwritten by
    // the next setlocale call, so it is copied before the locale changes.
    const std::string saved = previous ? previous : "C";
    // A failed call leaves the locale as it was, so the skip has nothing to restore.
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
        GTEST_SKIP() << "no UTF-8 locale here";
    }
    // EXPECT and not ASSERT: a failing row must not leave the function before the old locale is
    // put back below.
    for (const CheckCase& c : kCheckCases) {
        EXPECT_EQ(c.check(c.text), c.accepted) << c.name << " \"" << c.text << "\" under UTF-8";
    }
    std::setlocale(LC_ALL, saved.c_str());
}

// The search starts again after a removal: "aabb" loses its middle "ab", the remaining "ab" is
// found and goes as well. An empty part has to be a case of its own, since an empty text is found
// everywhere and such a loop would not end.
TEST(UtilexTools, CheckStringRemovesEveryOccurrence) {
    const struct {
        const char* text;
        const char* part;
        const char* result;
    } cases[] = {
        {"a<br>b<br>c", "<br>", "abc"},
        {"aabb", "ab", ""},  // removal joins a new occurrence, found again
        {"nothing", "x", "nothing"},
        {"keep", "", "keep"},
    };
    for (const auto& c : cases) {
        // checkString changes its argument in place, so it works on a copy of the row's text.
        std::string text = c.text;
        CUtilexTools::checkString(text, c.part);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(UtilexTools, RandomStringsHaveTheCountAndComeFromTheGroups) {
    // The old text shows that a refused call empties the output and does not leave an earlier
    // result to be taken for a new one.
    std::string out = "stale";
    EXPECT_FALSE(CUtilexTools::GetRandomString(&out, 0, false));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(CUtilexTools::GetRandomString(&out, -3, false));

    // The first real call decides the groups: here digits and lower case only.
    ASSERT_TRUE(CUtilexTools::GetRandomString(&out, 14, false));
    EXPECT_EQ(out.size(), 14u);
    std::string many;
    // The flag is true here, yet the text must still hold digits and lower case alone, because the
    // groups were settled by the call before. A test that ran earlier in the same process with
    // true would upset this.
    ASSERT_TRUE(CUtilexTools::GetRandomString(&many, 2000, true));
    EXPECT_EQ(many.size(), 2000u);
    // Both groups have to turn up, not just be permitted; over 2000 characters a group that is in
    // use is practically certain to appear.
    bool digit = false, lower = false;
    for (char c : many) {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << c;
        digit = digit || (c >= '0' && c <= '9');
        lower = lower || (c >= 'a' && c <= 'z');
    }
    EXPECT_TRUE(digit && lower);
}

// The upper bound is exclusive, so random(7) gives 0 to 6. A bound of 0 has no value below it and
// is defined to give 0.
TEST(UtilexTools, RandomStaysInRange) {
    for (int i = 0; i < 1000; ++i) {
        const int v = CUtilexTools::random(7);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 7);
    }
    EXPECT_EQ(CUtilexTools::random(0), 0);
}

TEST(UtilexTools, CurrentTimeFollowsTheEngineWallClock) {
    eng::test::EngineHarness harness;
    const uint64_t start = CUtilexTools::getCurrentTime();
    EXPECT_EQ(start, static_cast<uint64_t>(harness.director().getWallTime().milliseconds()));
    harness.stepFrames(60);
    const uint64_t later = CUtilexTools::getCurrentTime();
    // Sixty frames make one second, with a millisecond of room on either side for rounding. The
    // difference is unsigned, so a clock that ran backwards would wrap to a huge number and fail
    // the upper limit.
    EXPECT_GE(later - start, 999u);
    EXPECT_LE(later - start, 1001u);
}

// Callers cannot count on two different texts from calls made close together: one frame apart the
// texts are equal, and they differ once the second has changed. The single frame between the first
// two calls has to stay inside one second of the harness clock for this to hold.
TEST(UtilexTools, RandomStringsRepeatWithinOneSecondAndChangeAfter) {
    eng::test::EngineHarness harness;
    std::string first, second, third;
    ASSERT_TRUE(CUtilexTools::GetRandomString(&first, 14, false));
    harness.stepFrames(1);
    ASSERT_TRUE(CUtilexTools::GetRandomString(&second, 14, false));
    EXPECT_EQ(first, second);
    harness.runSeconds(1.0);
    ASSERT_TRUE(CUtilexTools::GetRandomString(&third, 14, false));
    EXPECT_NE(first, third);
}

}  // namespace
