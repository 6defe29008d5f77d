// The account centre's and the formal-account dialog's rules apart from
// their nodes: what the centre shows for the client state, the checks of the
// formal-account input in their order, and the request records they send.
#pragma once

#include <cstdint>
#include <string>

#include "GlobalDef/CMD_ToolServer.h"

namespace accountrules {

// ---- Texts ---------------------------------------------------------------
inline constexpr const char* kTextWeChatRefused = "微信登录用户不能使用此功能!";
inline constexpr const char* kTextGuestGender = "游客";
inline constexpr const char* kTextMale = "男";
inline constexpr const char* kTextFemale = "女";
inline constexpr const char* kTextUnknownGender = "未知";

// ---- The account centre's displays ----------------------------------------
inline constexpr int kFaceCount = 8;
// "image/selfinfo/rw%d.png" with the face number when it is below 8, else 0.
std::string FacePicture(int face);
// "image/Lobby/VIP%d.png" for levels 1, 2 and 4; empty for the other levels
// (which keep the mark's picture).
std::string VipPicture(int level);
// 1 "男", 2 "女", anything else "未知".
const char* GenderText(int gender);
// current × 100 / next in percent, 0 when next is not above 0, at most 100.
float LevelProgress(int64_t current, int64_t next);
// The custom avatar's scale for a downloaded frame of `width` (72 points
// wide); 0 when the width is not above 0 (the picture is not used).
float CustomFaceScale(float width);

// ---- The formal-account input ---------------------------------------------
enum class FormalCheck {
    Ok,
    Missing,          // a box is empty
    AccountLength,    // 4..16 bytes
    PasswordLength,   // 6..16 bytes
    Mismatch,         // confirmation differs
    AccountPattern,   // not 4..16 letters, digits or Chinese characters
    PasswordPattern,  // not 6..32 letters, digits or ASCII punctuation
    NameMissing,      // the name check with an empty box
};
// The toast of a failed check (empty for Ok).
const char* FormalCheckText(FormalCheck check);
// The confirm button's checks in their order; the first that fails counts.
FormalCheck CheckFormalInput(const std::string& account, const std::string& password,
                             const std::string& confirmation);
// The name check's checks (no pattern test).
FormalCheck CheckNameInput(const std::string& account);
// Whole text, 4 to 16 characters, each an ASCII letter or digit or a Chinese
// character (U+4E00..U+9FA5), and the whole text convertible to GB2312.
bool IsFormalName(const std::string& utf8);

// ---- Records ----------------------------------------------------------------
// MD5 hex of a password taken as at most 32 bytes.
std::string PasswordDigest(const std::string& password);
// Sub 209: operation, user id, the account in GB2312 cut to its field on a
// character boundary, the digest for operation 0. False when a non-empty
// account does not convert (nothing would be sent as the name).
bool BuildFormalRequest(uint32_t operation, uint32_t userId, const std::string& accountUtf8,
                        const std::string& digest, CMD_GT_RequestAccountFormal* out);

// Sub 192: the change and the values the record carries.
struct ModifyValues {
    uint32_t change = 0;
    uint32_t userId = 0;
    uint32_t face = 0;
    uint32_t gender = 0;
    std::string nickNameGb;  // GB2312
    std::string oldDigest;
    std::string newDigest;
};
void BuildModifyRequest(const ModifyValues& values, CMD_GT_RequestModifyUserInfo* out);

}  // namespace accountrules
