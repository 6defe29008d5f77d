/*
 * Stateless helpers that turn account values into picture paths and display texts, check typed
 * account input, and fill the fixed-size records for account requests. The input checks return a
 * FormalCheck code, which FormalCheckText maps to the message to show. The builders take passwords
 * as digests, so PasswordDigest has to run before them. They zero a record before writing, and
 * PutField keeps each text field terminated.
 */
#include "Views/Dialogs/AccountRules.h"

#include <cstdio>
#include <cstring>

#include "Common/Convert.h"
#include "Common/MD5.h"
#include "Common/UtilexTools.h"
#include "GameChat/ChatRules.h"
#include "engine/text/Utf8.h"

namespace accountrules {
namespace {

// Both limits are inclusive. CheckFormalInput and CheckNameInput compare them with UTF-8 bytes,
// IsFormalName with decoded characters.
constexpr size_t kAccountMin = 4;
constexpr size_t kAccountMax = 16;
constexpr size_t kPasswordMin = 6;
constexpr size_t kPasswordMax = 16;
constexpr size_t kPasswordDigestInput = 32;
constexpr float kCustomFaceWidth = 72.f;

// Text that fills or exceeds the field is cut to capacity - 1 bytes, so the last byte stays zero.
// The capacity must be at least 1, or the subtraction wraps. The cut ignores character boundaries,
// which is why names go through CutGb first.
void PutField(char* field, size_t capacity, const std::string& text) {
    std::memset(field, 0, capacity);
    std::memcpy(field, text.data(), text.size() < capacity ? text.size() : capacity - 1);
}

}  // namespace

// An index outside 0 to kFaceCount - 1 falls back to picture 0, so -1 gives rw0.png.
std::string FacePicture(int face) {
    char file[40];
    std::snprintf(file, sizeof(file), "image/selfinfo/rw%d.png", face >= 0 && face < kFaceCount ? face : 0);
    return file;
}

// Only levels 1, 2 and 4 have a picture; any other, 3 included, gives an empty path.
std::string VipPicture(int level) {
    if (level != 1 && level != 2 && level != 4) {
        return {};
    }
    char file[40];
    std::snprintf(file, sizeof(file), "image/Lobby/VIP%d.png", level);
    return file;
}

const char* GenderText(int gender) {
    return gender == 1 ? kTextMale : gender == 2 ? kTextFemale : kTextUnknownGender;
}

// The result stays within 0 to 100: 50 of 200 gives 25, 300 of 200 gives 100. Multiplying as
// double avoids overflowing int64_t.
float LevelProgress(int64_t current, int64_t next) {
    if (next <= 0 || current <= 0) {
        return 0.f;
    }
    const double percent = static_cast<double>(current) * 100.0 / static_cast<double>(next);
    return percent > 100.0 ? 100.f : static_cast<float>(percent);
}

// A 144-wide picture gets 0.5; a width of zero or less gives 0 instead of a division by zero.
float CustomFaceScale(float width) {
    return width > 0.f ? kCustomFaceWidth / width : 0.f;
}

const char* FormalCheckText(FormalCheck check) {
    switch (check) {
        case FormalCheck::Ok:
            return "";
        case FormalCheck::Missing:
            return "请输入转正帐号,密码及确认密码!";
        case FormalCheck::AccountLength:
            return "帐号长度限制4~16个字符!";
        case FormalCheck::PasswordLength:
            return "密码长度限制6~16个字符!";
        case FormalCheck::Mismatch:
            return "输入的确认密码与密码不相同!";
        case FormalCheck::AccountPattern:
            return "帐号为4~16个字母,数字或汉字组成，请重新输入!";
        case FormalCheck::PasswordPattern:
            return "密码为6~32个字母或数字组成，请重新输入!";
        case FormalCheck::NameMissing:
            return "请输入帐号!";
    }
    return "";
}

bool IsFormalName(const std::string& utf8) {
    const std::u32string chars = eng::text::decodeUtf8(utf8);
    if (chars.size() < kAccountMin || chars.size() > kAccountMax) {
        return false;
    }
    for (char32_t c : chars) {
        const bool letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
        const bool ideograph = c >= 0x4E00 && c <= 0x9FA5;
        if (!letter && !ideograph) {
            return false;
        }
    }
    // An empty conversion counts as failure, since the length check has already ruled out an empty
    // name.
    return !u2a(utf8.c_str()).empty();
}

// The first failing check decides the message, so a short account with an empty password reports
// Missing, not AccountLength.
FormalCheck CheckFormalInput(const std::string& account, const std::string& password,
                             const std::string& confirmation) {
    if (account.empty() || password.empty() || confirmation.empty()) {
        return FormalCheck::Missing;
    }
    if (account.size() < kAccountMin || account.size() > kAccountMax) {
        return FormalCheck::AccountLength;
    }
    if (password.size() < kPasswordMin || password.size() > kPasswordMax) {
        return FormalCheck::PasswordLength;
    }
    if (confirmation != password) {
        return FormalCheck::Mismatch;
    }
    if (!IsFormalName(account)) {
        return FormalCheck::AccountPattern;
    }
    if (!CUtilexTools::CheckPassWord(password)) {
        return FormalCheck::PasswordPattern;
    }
    return FormalCheck::Ok;
}

FormalCheck CheckNameInput(const std::string& account) {
    if (account.empty()) {
        return FormalCheck::NameMissing;
    }
    if (account.size() < kAccountMin || account.size() > kAccountMax) {
        return FormalCheck::AccountLength;
    }
    return FormalCheck::Ok;
}

// Bytes after the first 32 don't affect the digest.
std::string PasswordDigest(const std::string& password) {
    const std::string taken = password.substr(0, kPasswordDigestInput);
    char digest[CMD5Encrypt::kDigestTextLength + 1] = {};
    CMD5Encrypt::EncryptData(taken.c_str(), digest);
    return digest;
}

bool BuildFormalRequest(uint32_t operation, uint32_t userId, const std::string& accountUtf8,
                        const std::string& digest, CMD_GT_RequestAccountFormal* out) {
    if (out == nullptr) {
        return false;
    }
    // Converting before the memset leaves the caller's record untouched on failure. An empty
    // account is accepted and leaves the name field zero.
    const std::string gb = u2a(accountUtf8.c_str());
    if (gb.empty() && !accountUtf8.empty()) {
        return false;
    }
    std::memset(out, 0, sizeof(*out));
    out->dwOperate = operation;
    out->dwUserID = userId;
    PutField(out->szAccounts, sizeof(out->szAccounts), chatrules::CutGb(gb, sizeof(out->szAccounts) - 1));
    // For other operations the password field keeps its zeros and the digest is ignored.
    if (operation == TOOL_FORMAL_MAKE) {
        PutField(out->szPassword, sizeof(out->szPassword), digest);
    }
    return true;
}

// The nickname must already be GB text; unlike BuildFormalRequest, nothing is converted here, so
// no failure is reported.
void BuildModifyRequest(const ModifyValues& values, CMD_GT_RequestModifyUserInfo* out) {
    if (out == nullptr) {
        return;
    }
    std::memset(out, 0, sizeof(*out));
    out->dwChange = values.change;
    out->dwUserID = values.userId;
    out->dwFaceID = values.face;
    out->dwGender = values.gender;
    PutField(out->szNickName, sizeof(out->szNickName),
             chatrules::CutGb(values.nickNameGb, sizeof(out->szNickName) - 1));
    PutField(out->szOldPassword, sizeof(out->szOldPassword), values.oldDigest);
    PutField(out->szNewPassword, sizeof(out->szNewPassword), values.newDigest);
}

}  // namespace accountrules
