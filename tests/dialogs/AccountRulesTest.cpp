// The account centre's displays and the formal-account checks and records.
#include <gtest/gtest.h>

#include <cstring>

#include "Common/Convert.h"
#include "Common/MD5.h"
#include "Views/Dialogs/AccountRules.h"

namespace {

using accountrules::FormalCheck;

// An input can break several rules at once; expected is the one that is reported, which fixes the
// order of the checks.
struct FormalCase {
    const char* name;
    const char* account;
    const char* password;
    const char* confirmation;
    FormalCheck expected;
};
// Length counts UTF-8 bytes while the pattern counts characters. Six ideographs are 18 bytes and
// too long, four are 12 and pass. "中文" has 6 bytes and passes the length check, but its two
// characters are fewer than the four that the pattern wants. A short account is reported before a
// mismatch of the passwords.
const FormalCase kFormalCases[] = {
    {"all empty", "", "", "", FormalCheck::Missing},
    {"no confirmation", "player1", "secret1", "", FormalCheck::Missing},
    {"three letters", "abc", "secret1", "secret1", FormalCheck::AccountLength},
    {"six ideographs are 18 bytes", "一二三四五六", "secret1", "secret1", FormalCheck::AccountLength},
    {"seventeen letters", "abcdefghijklmnopq", "secret1", "secret1", FormalCheck::AccountLength},
    {"short account before a mismatch", "abc", "secret1", "secret2", FormalCheck::AccountLength},
    {"five-byte password", "player1", "abcde", "abcde", FormalCheck::PasswordLength},
    {"17-character password", "player1", "abcdefghijklmnopq", "abcdefghijklmnopq",
     FormalCheck::PasswordLength},
    {"mismatch", "player1", "secret1", "secret2", FormalCheck::Mismatch},
    {"a space", "play er", "secret1", "secret1", FormalCheck::AccountPattern},
    {"punctuation before letters", "a b!cdef", "secret1", "secret1", FormalCheck::AccountPattern},
    {"an emoji first",
     "\xF0\x9F\x98\x80"
     "abcd",
     "secret1", "secret1", FormalCheck::AccountPattern},
    {"two ideographs are two characters", "中文", "secret1", "secret1", FormalCheck::AccountPattern},
    {"outside GB2312", "龘龘龘龘", "secret1", "secret1", FormalCheck::AccountPattern},
    {"password with a space", "player1", "sec ret1", "sec ret1", FormalCheck::PasswordPattern},
    {"accepted", "player1", "secret1", "secret1", FormalCheck::Ok},
    {"accepted ideographs", "海底捞月", "secret1", "secret1", FormalCheck::Ok},
    {"punctuation in a password", "player1", "s3cr#t!", "s3cr#t!", FormalCheck::Ok},
};

TEST(AccountRules, FormalInputChecksInTheirOrder) {
    for (const FormalCase& c : kFormalCases) {
        EXPECT_EQ(accountrules::CheckFormalInput(c.account, c.password, c.confirmation), c.expected)
            << c.name;
    }
    EXPECT_STREQ(accountrules::FormalCheckText(FormalCheck::AccountPattern),
                 "帐号为4~16个字母,数字或汉字组成，请重新输入!");
}

// "a b!" has four bytes and passes here although it holds a space and punctuation. The full check
// refuses such a name by its pattern, so an Ok from this one does not mean that the name can be
// registered.
TEST(AccountRules, TheNameCheckTestsPresenceAndLengthOnly) {
    EXPECT_EQ(accountrules::CheckNameInput(""), FormalCheck::NameMissing);
    EXPECT_STREQ(accountrules::FormalCheckText(FormalCheck::NameMissing), "请输入帐号!");
    EXPECT_EQ(accountrules::CheckNameInput("abc"), FormalCheck::AccountLength);
    EXPECT_EQ(accountrules::CheckNameInput("a b!"), FormalCheck::Ok);
}

TEST(AccountRules, TheCentreShowsTheStateItsWay) {
    EXPECT_EQ(accountrules::FacePicture(7), "image/selfinfo/rw7.png");
    // From 8 on the face falls back to picture 0, so an unknown number still names a picture.
    EXPECT_EQ(accountrules::FacePicture(8), "image/selfinfo/rw0.png");
    EXPECT_EQ(accountrules::FacePicture(9), "image/selfinfo/rw0.png");
    EXPECT_EQ(accountrules::VipPicture(4), "image/Lobby/VIP4.png");
    // An empty path means that there is no picture to show for this order, so a caller has to test
    // for it before loading.
    EXPECT_EQ(accountrules::VipPicture(3), "");
    EXPECT_STREQ(accountrules::GenderText(1), "男");
    EXPECT_STREQ(accountrules::GenderText(2), "女");
    EXPECT_STREQ(accountrules::GenderText(0), "未知");
    EXPECT_FLOAT_EQ(accountrules::LevelProgress(250, 1000), 25.f);
    // A threshold of 0 gives 0 and not a division by zero, and experience past the threshold is
    // held at 100: 3000 of 1000 would otherwise be 300.
    EXPECT_FLOAT_EQ(accountrules::LevelProgress(5, 0), 0.f);
    EXPECT_FLOAT_EQ(accountrules::LevelProgress(3000, 1000), 100.f);
    EXPECT_FLOAT_EQ(accountrules::CustomFaceScale(144.f), 0.5f);
    // A picture 144 wide is shown at half size; a width of 0 gives 0 and not an infinite scale.
    EXPECT_FLOAT_EQ(accountrules::CustomFaceScale(0.f), 0.f);
}

TEST(AccountRules, TheFormalRequestCarriesTheNameInGb2312AndTheDigest) {
    CMD_GT_RequestAccountFormal request;
    const std::string digest = accountrules::PasswordDigest("secret1");
    char expected[33];
    CMD5Encrypt::EncryptData("secret1", expected);
    EXPECT_EQ(digest, expected);
    ASSERT_TRUE(accountrules::BuildFormalRequest(TOOL_FORMAL_MAKE, 1001, "海底捞月", digest, &request));
    EXPECT_EQ(request.dwOperate, TOOL_FORMAL_MAKE);
    EXPECT_EQ(request.dwUserID, 1001u);
    // The name is compared in its converted form: four ideographs take 8 bytes in GB2312, not the
    // 12 they have in UTF-8.
    EXPECT_STREQ(request.szAccounts, u2a("海底捞月").c_str());
    EXPECT_STREQ(request.szPassword, expected);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&request);
    // The record is looked at as raw memory here. The test does no clearing of its own, so these
    // bytes behind the password have to be zeroed by BuildFormalRequest, or leftover memory would
    // be sent with the request.
    EXPECT_EQ(bytes[73] | bytes[74] | bytes[75], 0);

    // The same record is used again while it still holds the digest from the request above. A name
    // check must clear the password field, so no digest travels with it.
    ASSERT_TRUE(accountrules::BuildFormalRequest(TOOL_FORMAL_CHECK_NAME, 1001, "player1", digest, &request));
    EXPECT_EQ(request.szPassword[0], '\0');
    // A name that does not convert is not sent as an empty name.
    EXPECT_FALSE(accountrules::BuildFormalRequest(TOOL_FORMAL_MAKE, 1001, "龘龘龘龘", digest, &request));
    // Passwords past 32 bytes are digested as their first 32.
    EXPECT_EQ(accountrules::PasswordDigest(std::string(40, 'p')),
              accountrules::PasswordDigest(std::string(32, 'p')));
}

TEST(AccountRules, TheModifyRequestCutsTheNicknameOnACharacter) {
    accountrules::ModifyValues values;
    values.change = TOOL_MODIFY_NICKNAME;
    values.userId = 7;
    values.gender = 2;
    std::string gb;
    for (int i = 0; i < 20; ++i) {
        // Each of these characters takes two bytes in GB2312, so the twenty make 40.
        gb += u2a("鱼");
    }
    values.nickNameGb = "a" + gb;  // 41 bytes: a cut at 31 would split a character
    values.oldDigest = values.newDigest = std::string(32, 'f');
    CMD_GT_RequestModifyUserInfo request;
    accountrules::BuildModifyRequest(values, &request);
    // The "a" and fifteen characters of two bytes make 1 + 30 = 31, so the text ends with a whole
    // character and the closing NUL follows it.
    EXPECT_EQ(std::strlen(request.szNickName), 31u);
    EXPECT_EQ(request.dwGender, 2u);
    // The digest is 32 characters long, so reading it back as a C string also shows that the field
    // has room for its NUL.
    EXPECT_EQ(std::string(request.szNewPassword), std::string(32, 'f'));
}

}  // namespace
