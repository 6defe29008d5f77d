// The rules of the account, invitation, lottery, calendar and QR dialogs as
// tables: the check chains, the bodies and records, the reply readers, the
// count-down, the turntable's steps and the calendar grid.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/Convert.h"
#include "Common/Utf8Text.h"
#include "Views/Dialogs/DialogRules.h"
#include "Views/Scenes/Logonscene/LogonRules.h"
#include "engine/services/Settings.h"

using namespace dialogrules;

namespace {

// Seven characters long, so it passes the length check when it is typed again as the new password
// and gets as far as SameAsOld.
const std::string kOld = "secret1";

// One row of the check chain: the four inputs and the verdict they must give. The stored digest is
// not in the row because the rows share one, made from kOld.
struct PasswordCase {
    bool loggedOn;
    const char* old;
    const char* fresh;
    const char* confirm;
    PasswordVerdict verdict;
};

TEST(PasswordChangeRules, ChecksRunInOrderAndTheFirstFailureWins) {
    const std::string digest = PasswordDigest(kOld);
    // Most rows mend the fault of the row before and break something further along, which pins the
    // order of the checks. The first row is bad in every field and must still report NotLoggedOn.
    // The new password is tried on both sides of its limits: 5 and 17 characters fail, 6 and 16
    // pass.
    const PasswordCase cases[] = {
        {false, "", "", "", PasswordVerdict::NotLoggedOn},
        {true, "", "abcdef", "abcdef", PasswordVerdict::OldEmpty},
        {true, "wrong", "abcdef", "abcdef", PasswordVerdict::OldWrong},
        {true, "secret1", "", "", PasswordVerdict::NewEmpty},
        {true, "secret1", "abcde", "abcde", PasswordVerdict::NewLength},
        {true, "secret1", "abcdefghijklmnopq", "abcdefghijklmnopq", PasswordVerdict::NewLength},
        {true, "secret1", "abcdefghijklmnop", "abcdefghijklmnop", PasswordVerdict::Accepted},
        {true, "secret1", "abcdef", "abcdeg", PasswordVerdict::ConfirmDiffers},
        {true, "secret1", "secret1", "secret1", PasswordVerdict::SameAsOld},
        {true, "secret1", "abcdef", "abcdef", PasswordVerdict::Accepted},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(std::string(c.old) + " / " + c.fresh + " / " + c.confirm);
        // The old password arrives as typed and is compared with a digest, so the case "wrong"
        // fails because its digest differs from that of kOld.
        EXPECT_EQ(CheckPasswordChange(c.loggedOn, c.old, c.fresh, c.confirm, digest.c_str()), c.verdict);
    }
    EXPECT_STREQ(PasswordVerdictText(PasswordVerdict::NewLength), "密码长度需为6~16字母或数字组成!");
    // EXPECT_STREQ tells a null pointer from an empty string, so this verdict must have a real,
    // empty text.
    EXPECT_STREQ(PasswordVerdictText(PasswordVerdict::NotLoggedOn), "");
}

TEST(PasswordChangeRules, OldPasswordMarkAndMismatchLabel) {
    const std::string digest = PasswordDigest(kOld);
    EXPECT_TRUE(PasswordMatchesDigest(kOld, digest.c_str()));
    EXPECT_FALSE(PasswordMatchesDigest("", digest.c_str()));  // an empty box shows the cross
    // Without a stored digest nothing can match, not even the right password.
    EXPECT_FALSE(PasswordMatchesDigest(kOld, ""));
    EXPECT_EQ(MismatchLabelVisible("abcdef", ""), std::nullopt);  // keeps its last state
    // The confirmation is a prefix of the new password here. A half-typed text already counts as a
    // mismatch, and the label goes away once the two are equal.
    EXPECT_EQ(MismatchLabelVisible("abcdef", "abcde"), true);
    EXPECT_EQ(MismatchLabelVisible("abcdef", "abcdef"), false);
}

TEST(PasswordChangeRules, RecordCarriesBothDigestsAndTheCurrentValues) {
    UserSnapshot user;
    user.userId = 1001;
    user.face = 3;
    user.gender = 2;
    user.nickGb = "nick";
    // A marker value: the old digest in the record must be made from the typed password, so this
    // text must not turn up in szOldPassword.
    user.digest = "ignored";
    const CMD_GT_RequestModifyUserInfo r = BuildPasswordChange(user, kOld, "abcdef");
    EXPECT_EQ(r.dwChange, TOOL_MODIFY_PASSWORD);
    // The ID, face and gender were given three different values, so two fields filled the wrong
    // way round would fail here.
    EXPECT_EQ(r.dwUserID, 1001u);
    EXPECT_EQ(r.dwFaceID, 3u);
    EXPECT_EQ(r.dwGender, 2u);
    EXPECT_STREQ(r.szNickName, "nick");
    EXPECT_EQ(std::string(r.szOldPassword), PasswordDigest(kOld));
    EXPECT_EQ(std::string(r.szNewPassword), PasswordDigest("abcdef"));
    // Place 32 has to hold the terminator, so that a digest of 32 characters can be read as a C
    // string, as the line above does.
    EXPECT_EQ(r.szNewPassword[32], '\0');
}

// Settings that remember two accounts. "other" stands in numbered entry 1 and in the plain name
// and code pair, "player" in entry 2 and in the pair with the _0 keys. An account therefore
// appears in two places, and a password change has to find both by name.
class SavedPasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the first write, so that the values below go into the store it selects.
        settings.useMemory();
        // The numbered entries count from 1, so a count of 2 covers entries 1 and 2.
        settings.setInt(logonrules::KEY_USER_EXIST_COUNT, 2);
        settings.setString(logonrules::SavedNameKey(1), "other");
        settings.setString(logonrules::SavedCodeKey(1), "other-digest");
        settings.setString(logonrules::SavedNameKey(2), "player");
        settings.setString(logonrules::SavedCodeKey(2), "old-digest");
        settings.setString(logonrules::KEY_USER_NAME, "other");
        settings.setString(logonrules::KEY_USER_CODE, "other-digest");
        settings.setString(logonrules::KEY_USER_NAME_0, "player");
        settings.setString(logonrules::KEY_USER_CODE_0, "old-digest");
        // Entry 1 belongs to "other". A rewrite that followed this index instead of comparing
        // names would overwrite the wrong digest.
        settings.setInt(logonrules::KEY_USER_SHUNX, 1);  // points at another account
    }
    eng::Settings settings;
    // Differs from the stored code texts, so a rewritten entry can be told from an untouched one.
    const std::string digest = PasswordDigest("abcdef");
};

TEST_F(SavedPasswordTest, OnlyTheEntriesOfThisAccountAreRewritten) {
    settings.setBool(logonrules::KEY_REMEMBER_CODE, true);
    // The result is the number of codes rewritten: entry 2 and the _0 pair make 2. The checks
    // after it confirm that both codes of "other" kept their value.
    EXPECT_EQ(StoreChangedPassword(settings, "player", digest), 2);
    EXPECT_EQ(settings.getString(logonrules::SavedCodeKey(2)), digest);
    EXPECT_EQ(settings.getString(logonrules::KEY_USER_CODE_0), digest);
    EXPECT_EQ(settings.getString(logonrules::SavedCodeKey(1)), "other-digest");
    EXPECT_EQ(settings.getString(logonrules::KEY_USER_CODE), "other-digest");
}

TEST_F(SavedPasswordTest, NothingIsStoredWithoutRememberingOrForABadDigest) {
    // SetUp leaves the remember flag unset, so even a right name with a good digest stores
    // nothing.
    EXPECT_EQ(StoreChangedPassword(settings, "player", digest), 0);
    settings.setBool(logonrules::KEY_REMEMBER_CODE, true);
    EXPECT_EQ(StoreChangedPassword(settings, "player", "abcdef"), 0);  // the typed text, never
    // An empty account name is refused although remembering is on and the digest is good.
    EXPECT_EQ(StoreChangedPassword(settings, "", digest), 0);
    // Read after three refused calls: a result of 0 must also mean that the old code is still
    // there.
    EXPECT_EQ(settings.getString(logonrules::SavedCodeKey(2)), "old-digest");
}

struct NickCase {
    const char* text;
    bool acceptable;
};

TEST(NicknameRules, WholeTextOfFourToSixteenCharactersThatConvert) {
    // Lengths stand on both sides of the limits: 3 and 4, 16 and 17. The emoji row ends in "abcd",
    // which passes alone, so the pattern must cover the whole text and not just a part of it. A
    // space or an exclamation mark fails, and so does a text whose last character lacks bytes.
    const NickCase cases[] = {
        {"abcd", true},
        {"abc", false},
        {"abcdefghijklmnop", true},
        {"abcdefghijklmnopq", false},
        {"玩家一号", true},  // four ideographs, twelve bytes
        {"\xF0\x9F\x98\x80"
         "abcd",
         false},  // an emoji before a valid tail
        {"a b!cdef", false},
        {"ab\xE4", false},  // a cut character
        {"", false},
    };
    for (const NickCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NicknameAcceptable(c.text), c.acceptable);
    }
    EXPECT_TRUE(NicknameAcceptableGb(u2a("玩家一号")));
    // Three characters are below the minimum of four, so this text fails by its length alone.
    EXPECT_FALSE(NicknameAcceptableGb("a;b"));
}

TEST(NicknameRules, CutKeepsWholeCharacters) {
    // Twenty one-byte letters are cut to eighteen, which shows the limit in bytes.
    EXPECT_EQ(CutUtf8("abcdefghijklmnopqrst", NICKNAME_BOX_BYTES), "abcdefghijklmnopqr");
    // Seven ideographs are 21 bytes: the cut keeps six (18 bytes).
    EXPECT_EQ(CutUtf8("一二三四五六七", NICKNAME_BOX_BYTES), "一二三四五六");
    // The text has 2 + 6 * 3 = 20 bytes. A cut at 18 would keep one byte of the sixth ideograph,
    // so that character goes entirely and 17 bytes stay.
    EXPECT_EQ(CutUtf8("ab一二三四五六", NICKNAME_BOX_BYTES), "ab一二三四五");  // 17 bytes
}

// One press of the OK button. The gender is compared just for the verdict Send; for the others the
// column is a filler.
struct NickDecisionCase {
    bool loggedOn;
    const char* box;
    bool female;
    NicknameVerdict verdict;
    uint8_t gender;
};

TEST(NicknameRules, OkButtonDecisions) {
    const NickDecisionCase cases[] = {
        {false, "player", false, NicknameVerdict::NotLoggedOn, GENDER_MALE},
        {true, "", false, NicknameVerdict::Empty, GENDER_MALE},
        {true, "player", false, NicknameVerdict::Unchanged, GENDER_MALE},
        // A gender change alone: the old name, no pattern test (even if it
        // would fail one).
        {true, "player", true, NicknameVerdict::Send, GENDER_FEMALE},
        {true, "ab", false, NicknameVerdict::BadName, GENDER_MALE},
        {true, "newname", false, NicknameVerdict::Send, GENDER_MALE},
    };
    for (const NickDecisionCase& c : cases) {
        SCOPED_TRACE(c.box);
        // The current values are the same for the whole table: the name "player" and GENDER_MALE.
        // A row is a change only where it differs from these two.
        const NicknameDecision d = DecideNickname(c.loggedOn, c.box, "player", c.female, GENDER_MALE);
        EXPECT_EQ(d.verdict, c.verdict);
        if (d.verdict == NicknameVerdict::Send) {
            EXPECT_EQ(d.gender, c.gender);
        }
    }
    // The same bad name twice, with the gender changed both times. When it is a new name the
    // pattern refuses it, and the gender change does not help. When it is already the account's
    // name, it is not tested again and the change is sent.
    EXPECT_EQ(DecideNickname(true, "p!", "player", true, GENDER_MALE).verdict, NicknameVerdict::BadName);
    EXPECT_EQ(DecideNickname(true, "p!", "p!", true, GENDER_MALE).verdict, NicknameVerdict::Send);
}

TEST(AvatarRules, CellsAndPicks) {
    // Cell 6 lies 296 along x and 112 along y from cell 0, so both the column step and the row
    // step enter into the result.
    const GridPoint six = AvatarCell(6);
    EXPECT_FLOAT_EQ(six.x, 403.f);
    EXPECT_FLOAT_EQ(six.y, 112.f);
    EXPECT_FLOAT_EQ(AvatarCell(0).x, 107.f);
    EXPECT_FLOAT_EQ(AvatarCell(0).y, 0.f);
    // Picks run from 0 to 7; -1 and 8 are the nearest values outside.
    EXPECT_FALSE(AvatarPicked(-1));
    EXPECT_TRUE(AvatarPicked(7));
    EXPECT_FALSE(AvatarPicked(8));
}

TEST(PhoneRules, BodiesEncodeEveryValue) {
    EXPECT_EQ(PhoneCodeBody(101001, "13800138000", "player", "d1"),
              "gameID=101001&phoneNo=13800138000&UserName=player&PassWord=d1");
    // A crafted phone text cannot add a member of its own.
    EXPECT_EQ(PhoneCodeBody(7, "1&gameID=9", "玩", "d"),
              "gameID=7&phoneNo=1%26gameID%3D9&UserName=%E7%8E%A9&PassWord=d");
    // The plus sign in the token must become %2B, because a form reader turns a bare plus into a
    // space and the server would then see another token.
    EXPECT_EQ(PhoneBindBody(7, "13800138000", "a+b", "1234", "p", "d"),
              "gameID=7&phoneNo=13800138000&smsToken=a%2Bb&validateCode=1234&UserName=p&PassWord=d");
    EXPECT_EQ(PhoneStateBody(7), "gameID=7");
}

TEST(PhoneRules, CountdownReadsNinetyOneDownToZero) {
    SmsCountdown countdown;
    EXPECT_FALSE(countdown.running());
    countdown.start();
    EXPECT_EQ(countdown.value(), 91);
    std::vector<int> shown;
    bool ended = false;
    int ticks = 0;
    // tick() steps first and value() is read afterwards, so the start value 91 is not among the
    // values shown. They run from 90 down to 0, which makes 91 ticks, and tick() returns true on
    // the one that reaches zero.
    while (!ended) {
        ended = countdown.tick();
        shown.push_back(countdown.value());
        ++ticks;
    }
    EXPECT_EQ(ticks, 91);  // the button returns 91 s after the click
    EXPECT_EQ(shown.front(), 90);
    EXPECT_EQ(shown.back(), 0);
    EXPECT_FALSE(countdown.running());
}

// A reply body and what the dialog must make of it: whether the code was sent, the token and phone
// to keep, and the text to show.
struct ReplyCase {
    const char* body;
    bool accepted;
    const char* token;
    const char* phone;
    const char* toast;
};

TEST(PhoneRules, CodeReplies) {
    // Both texts are too long on purpose: 200 characters for a token that is cut to 127, and 15
    // digits for a phone number that is cut to 11.
    const std::string longToken(200, 't');
    const std::string longBody =
        "{\"ResultCode\":0,\"SmsID\":\"" + longToken + "\",\"PhoneNo\":\"138001380001234\"}";
    // The result code decides, and it must be a number: as the text "0" the reply is refused
    // without a toast. With a good code, members of the wrong type just come out empty and the
    // reply stays accepted. A refusal shows the server's own message. Arrays, plain text and an
    // empty body are refused silently.
    const ReplyCase cases[] = {
        {"{\"ResultCode\":0,\"SmsID\":\"tok\",\"PhoneNo\":\"13800138000\"}", true, "tok", "13800138000",
         TEXT_SMS_SENT},
        {"{\"ResultCode\":1,\"ResultMsg\":\"太频繁\"}", false, "", "", "太频繁"},
        {"{\"ResultCode\":\"0\",\"SmsID\":\"tok\"}", false, "", "", ""},  // a code of another type
        {"{\"ResultCode\":0,\"SmsID\":5,\"PhoneNo\":[]}", true, "", "", TEXT_SMS_SENT},
        {"[1,2]", false, "", "", ""},
        {"not json", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.body);
        const CodeReplyEffect e = OnCodeReply(ParseUserServiceReply(c.body));
        EXPECT_EQ(e.accepted, c.accepted);
        EXPECT_EQ(e.token, c.token);
        EXPECT_EQ(e.phone, c.phone);
        EXPECT_EQ(e.toast, c.toast);
    }
    const CodeReplyEffect cut = OnCodeReply(ParseUserServiceReply(longBody));
    EXPECT_EQ(cut.token.size(), 127u);
    EXPECT_EQ(cut.phone, "13800138000");
    // Bytes after the body's end are not read.
    const std::string withTail = std::string("{\"ResultCode\":0}") + "garbage";
    // The JSON object is exactly 16 characters long, so the view ends at its closing brace with
    // the garbage right behind. A parser that looked for a terminating NUL would run into it and
    // fail.
    EXPECT_TRUE(ParseUserServiceReply(std::string_view(withTail.data(), 16)).parsed);
}

TEST(PhoneRules, SubmitGuards) {
    EXPECT_EQ(CheckPhoneSubmit("", "tok", "13800138000", true), PhoneSubmitVerdict::CodeEmpty);
    EXPECT_EQ(CheckPhoneSubmit("1234", "", "", true), PhoneSubmitVerdict::NoToken);
    // A token without its phone number gives the same verdict as no token, since both come from
    // the same accepted code reply.
    EXPECT_EQ(CheckPhoneSubmit("1234", "tok", "", true), PhoneSubmitVerdict::NoToken);
    EXPECT_EQ(CheckPhoneSubmit("1234", "tok", "13800138000", false), PhoneSubmitVerdict::NotLoggedOn);
    EXPECT_EQ(CheckPhoneSubmit("1234", "tok", "13800138000", true), PhoneSubmitVerdict::Send);
    EXPECT_STREQ(PhoneSubmitText(PhoneSubmitVerdict::NoToken), "请先获取验证码!");
}

struct CodeCase {
    const char* text;
    std::optional<uint32_t> code;
};

TEST(InviteRules, CodesAreUnsigned32BitWithARangeCheck) {
    // Reading takes the leading digits and drops what follows, so "123abc" gives 123, but a
    // leading space leaves nothing to read. Zero is refused like a missing number. The limit is
    // 2^32 - 1 = 4294967295; one more has to be refused and must not wrap round to 0. Leading
    // zeros do no harm.
    const CodeCase cases[] = {
        {"123abc", 123u},
        {"abc", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"4294967295", 4294967295u},  // ten digits, the largest
        {"4294967296", std::nullopt},
        {"2147483648", 2147483648u},  // past a signed int
        {"99999999999", std::nullopt},
        {"0000000042", 42u},
        {" 12", std::nullopt},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInviteCode(c.text), c.code);
    }
}

TEST(InviteRules, ClipboardKeepsTenDigits) {
    // Fifteen digits keep their first ten, the length of the largest code ParseInviteCode takes.
    EXPECT_EQ(ClipboardCode("123456789012345"), "1234567890");
    EXPECT_EQ(ClipboardCode("42"), "42");
    EXPECT_EQ(ClipboardCode(""), "");
    // A null pointer is a permitted input and gives an empty text.
    EXPECT_EQ(ClipboardCode(nullptr), "");
}

TEST(ShareRules, LabelClaimAndRowText) {
    EXPECT_EQ(InviteCountText(5), "当前已邀请好友:5人");
    // With two rows the valid indices are 0 and 1, so -1 and 2 are just outside.
    EXPECT_FALSE(ShareClaimIndexValid(-1, 2));
    EXPECT_FALSE(ShareClaimIndexValid(2, 2));
    EXPECT_TRUE(ShareClaimIndexValid(1, 2));
    CMD_GT_RequestMobileShareResult row;
    std::memset(&row, 0, sizeof(row));
    row.dwFriendID = 7;
    row.dwFriendLevel = 4;
    row.dwRewardTickets = 50;
    const std::string gb = u2a("小明");
    // Copies no terminator: the memset above left the rest of the field zero, which ends the name.
    // The field holds GB bytes, and the row text converts them back.
    std::memcpy(row.szFriendName, gb.data(), gb.size());
    EXPECT_EQ(InviteRewardText(row), "您的朋友 小明 成功升级到 4 级,奖励您 50 奖券!");
    // The user comes from the argument, the friend and the level from the row, so a claim always
    // names the reward it was made from.
    const CMD_GT_RequestShareGetScore claim = BuildShareClaim(1001, row);
    EXPECT_EQ(claim.dwUserID, 1001u);
    EXPECT_EQ(claim.dwFriendID, 7u);
    EXPECT_EQ(claim.dwFriendLevel, 4u);
    // A name that fills its field without a NUL is read within the field.
    std::memset(row.szFriendName, 'a', sizeof(row.szFriendName));
    // Exactly 32 letters, the size of the field, are expected; the level and the tickets are still
    // those set above.
    EXPECT_EQ(InviteRewardText(row), "您的朋友 " + std::string(32, 'a') + " 成功升级到 4 级,奖励您 50 奖券!");
}

TEST(TurntableRules, RingLabels) {
    // 35 is split into 5 and 30. Exactly 30 leaves nothing over and is shown whole, as are the
    // same 35 with a first argument of 1 and a negative amount.
    EXPECT_EQ(RingLabelText(2, 35), "5/30");
    EXPECT_EQ(RingLabelText(2, 30), "30");
    EXPECT_EQ(RingLabelText(1, 35), "35");
    EXPECT_EQ(RingLabelText(2, -35), "-35");
    EXPECT_EQ(TurntableRing(0), 0);
    // Arguments 1 and 5 share ring 1, while 0 alone of the three gives ring 0.
    EXPECT_EQ(TurntableRing(1), 1);
    EXPECT_EQ(TurntableRing(5), 1);
}

TEST(TurntableRules, AnimationSpeedsUpAndSlowsDown) {
    TurntableStepper stepper;
    stepper.start(0);
    std::vector<int> framesPerStep;
    int frames = 0;
    int since = 0;
    // The cap of 10000 frames ends the loop for a stepper that never stops, and the assertion on
    // finished() then fails instead of the test hanging.
    while (stepper.running() && frames < 10000) {
        ++frames;
        ++since;
        // frame() returns true on a frame that makes a step. The count since the last step
        // includes that frame.
        if (stepper.frame()) {
            framesPerStep.push_back(since);
            since = 0;
        }
    }
    ASSERT_TRUE(stepper.finished());
    // Has to be an assertion, as the lines below index into the list. The 3900 degrees are ten
    // full turns and 300 degrees more.
    ASSERT_EQ(framesPerStep.size(), 65u);  // 65 steps of 60 degrees: 3900 degrees
    EXPECT_EQ(framesPerStep.front(), 4);
    EXPECT_EQ(framesPerStep[33], 2);  // step value 33 after 33 steps
    EXPECT_EQ(framesPerStep.back(), 4);
    // Starts above any expected count, so the loop finds the true minimum. Steps begin and end at
    // 4 frames and are never quicker than 2.
    int fewest = 100;
    for (int n : framesPerStep) {
        fewest = n < fewest ? n : fewest;
    }
    EXPECT_EQ(fewest, 2);
    EXPECT_FALSE(stepper.frame());  // stopped
}

TEST(TurntableRules, DataLoadsAtEverySecondOpening) {
    // The state is kept in the caller's flag, which each call turns over: false loads and becomes
    // true, true skips and becomes false.
    bool flag = false;
    EXPECT_TRUE(TurntableLoadsNow(&flag));
    EXPECT_FALSE(TurntableLoadsNow(&flag));
    EXPECT_TRUE(TurntableLoadsNow(&flag));
}

struct MonthCase {
    int year;
    int month;
    int days;
    int firstWeekday;  // 1 Monday .. 7 Sunday
};

TEST(CalendarRules, DaysAndFirstWeekdays) {
    // The February rows cover the century rule: 1900 and 2100 can be divided by 100 but not by 400
    // and have 28 days, while 2000 has 29. Months that start on a Saturday or Sunday try both ends
    // of the first grid row.
    const MonthCase cases[] = {
        {1900, 2, 28, 4},  {2000, 2, 29, 2},  {2016, 2, 29, 1},  {2017, 1, 31, 7},
        {2017, 3, 31, 3},  // Zeller's w is negative here
        {2017, 10, 31, 7}, {2020, 11, 30, 7}, {2016, 10, 31, 6}, {2021, 5, 31, 6},
        {2024, 12, 31, 7}, {2023, 4, 30, 6},  {2100, 2, 28, 1},
    };
    for (const MonthCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days);
        EXPECT_EQ(WeekdayOf(c.year, c.month, 1), c.firstWeekday);
        // A cell is the weekday modulo 7 plus the day less one. May 2021 starts on a Saturday, so
        // day 1 is in cell 6 and day 31 in cell 36, the furthest a month can reach.
        const int first = CalendarCell(c.firstWeekday, 1);
        EXPECT_EQ(first, c.firstWeekday % 7);  // Sunday is the first column
        const int last = CalendarCell(c.firstWeekday, c.days);
        EXPECT_EQ(last, first + c.days - 1);
        EXPECT_LT(last, CALENDAR_CELLS);
    }
    EXPECT_EQ(CalendarCell(6, 31), 36);  // a month starting on Saturday
    // A month outside 1 to 12 has no days, which lets a caller refuse any day in it.
    EXPECT_EQ(DaysInMonth(2017, 0), 0);
    EXPECT_EQ(DaysInMonth(2017, 13), 0);
    // Results are held inside the grid: 6 + 98 = 104 becomes the last cell, and 0 - 6 becomes cell
    // 0. A bad day from the server therefore cannot index past the cells.
    EXPECT_EQ(CalendarCell(6, 99), CALENDAR_CELLS - 1);
    EXPECT_EQ(CalendarCell(0, -5), 0);
}

TEST(CalendarRules, BlockValidation) {
    CMD_GT_MonthSignResult block;
    std::memset(&block, 0, sizeof(block));
    block.nYear = 2017;
    block.nMonth = 2;
    block.nToday = 28;
    EXPECT_TRUE(MonthBlockValid(block));
    // One day past the end of February 2017, with nothing else changed.
    block.nToday = 29;
    EXPECT_FALSE(MonthBlockValid(block));
    // Day 1 exists in any month, so the two refusals that follow can come only from the month.
    block.nToday = 1;
    block.nMonth = 13;
    EXPECT_FALSE(MonthBlockValid(block));
    block.nMonth = 0;
    EXPECT_FALSE(MonthBlockValid(block));
}

// A sign-in block's four counters and the lamps they must light. A weeklyLit of -1 means that no
// weekly lamp is lit.
struct TierCase {
    int consecutive;
    int weeklyState;
    int monthDays;
    int monthlyState;
    int weeklyLit;
    bool m15;
    bool m25;
    int kind;
};

TEST(CalendarRules, TiersAndRewardKind) {
    // The weekly lamp follows the place within a run of seven: days 2 to 7 light lamps 0 to 5, day
    // 8 counts as 1 and lights none, day 14 counts as 7. A weekly state of 1 puts the lamp out. In
    // the month, 15 days light the first lamp and 25 light both; state 1 puts out the first and
    // state 2 both.
    const TierCase cases[] = {
        {0, 0, 0, 0, -1, false, false, 9}, {1, 0, 0, 0, -1, false, false, 9},
        {2, 0, 0, 0, 0, false, false, 0},  {3, 0, 0, 0, 1, false, false, 1},
        {7, 0, 0, 0, 5, false, false, 1},  {8, 0, 0, 0, -1, false, false, 9},
        {7, 1, 0, 0, -1, false, false, 9}, {14, 0, 14, 0, 5, false, false, 1},
        {0, 0, 15, 0, -1, true, false, 1}, {0, 0, 15, 1, -1, false, false, 9},
        {0, 0, 24, 0, -1, true, false, 1}, {0, 0, 25, 0, -1, true, true, 2},
        {0, 0, 25, 1, -1, false, true, 2}, {0, 0, 25, 2, -1, false, false, 9},
    };
    for (const TierCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.consecutive) + " " + std::to_string(c.monthDays));
        CMD_GT_MonthSignResult block;
        std::memset(&block, 0, sizeof(block));
        block.nConsecutive = c.consecutive;
        block.nWeeklyState = c.weeklyState;
        block.nMonthDays = c.monthDays;
        block.nMonthlyState = c.monthlyState;
        // The 9 is the kind to return when nothing is lit. It differs from the kinds 0, 1 and 2 of
        // the table, so a row that expects 9 shows that the argument came through.
        const CalendarTiers t = ComputeTiers(block, 9);
        EXPECT_EQ(t.weeklyLit, c.weeklyLit);
        EXPECT_EQ(t.weeklyReady, c.weeklyLit >= 0);
        EXPECT_EQ(t.monthly15Lit, c.m15);
        EXPECT_EQ(t.monthly25Lit, c.m25);
        EXPECT_EQ(t.monthlyReady, c.m15 || c.m25);
        EXPECT_EQ(t.rewardKind, c.kind);
        // The counts are passed on unchanged: a run of 14 stays 14 here, although its lamp is
        // worked out as for 7.
        EXPECT_EQ(t.consecutive, c.consecutive);
        EXPECT_EQ(t.monthly, c.monthDays);
    }
    EXPECT_EQ(MonthTitle(2017, 3), "2017年3月");
}

TEST(QrRules, AddressesAndBody) {
    EXPECT_EQ(QrTokenUrl("http://h", "wx0123456789abcdef", "s3"),
              "http://h/cgi-bin/token?grant_type=client_credential&appid=wx0123456789abcdef&secret=s3");
    EXPECT_EQ(QrTicketUrl("http://h", "tok"), "http://h/cgi-bin/qrcode/create?access_token=tok");
    EXPECT_EQ(
        QrTicketBody(101001),
        "{\"expire_seconds\":604800,\"action_name\":\"QR_SCENE\",\"action_info\":{\"scene\":{\"scene_id\":"
        "101001}}}");
    // Plus, slash and equals sign have a meaning of their own in a query, so the ticket must be
    // escaped.
    EXPECT_EQ(QrPictureUrl("http://p", "a+b/c="), "http://p/cgi-bin/showqrcode?ticket=a%2Bb%2Fc%3D");
    EXPECT_EQ(QrCacheName(101001), "erweima_101001.png");
    // The first argument is the time of the picture, the second the present. It is good until one
    // second before the limit and expired on the limit itself. A present earlier than the picture,
    // as after the clock was set back, counts as expired too.
    EXPECT_FALSE(QrCacheExpired(1000, 1000 + QR_EXPIRE_SECONDS - 1));
    EXPECT_TRUE(QrCacheExpired(1000, 1000 + QR_EXPIRE_SECONDS));
    EXPECT_TRUE(QrCacheExpired(1000, 999));
}

struct MemberCase {
    const char* body;
    std::optional<std::string> token;
};

TEST(QrRules, TextMembersAreTypeChecked) {
    // A token is returned only for a text member of a complete object. In the row without the
    // closing brace the member itself is whole, yet the text is refused, so a reply cut off in
    // transit gives no token.
    const MemberCase cases[] = {
        {"{\"access_token\":\"abc\",\"expires_in\":7200}", std::string("abc")},
        {"[{\"access_token\":\"abc\"}]", std::nullopt},  // an array
        {"{\"errcode\":40013}", std::nullopt},
        {"{\"access_token\":12}", std::nullopt},
        {"{\"access_token\":null}", std::nullopt},
        {"{\"access_token\":\"a\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(JsonTextMember(c.body, "access_token"), c.token);
    }
}

}  // namespace
