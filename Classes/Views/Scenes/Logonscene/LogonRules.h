// The logon scene's rules apart from its nodes: building the requests,
// taking a logon result into the client state, the size tests of the server
// list, the texts of failures, and the saved accounts in the settings store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "GlobalDef/CMD_LogonServer.h"

class CGlobalUnits;
namespace eng {
class Settings;
}

namespace logonrules {

// What every request carries from the packaged configuration.
struct ClientInfo {
    uint32_t dwClientFlag = 0;
    uint32_t dwClientVer = 0;
};

// Copies `text` into a field of `size` bytes: zero-filled, at most size - 1
// bytes, cut before a character that does not fit whole (UTF-8 when
// `gb2312` is false, GB2312 double bytes when true), always NUL-terminated.
void CopyBounded(char* field, size_t size, const char* text, bool gb2312);

// 32 lower-case hex digits: a remembered password digest.
bool IsPasswordDigest(const char* text);
// The digest that a request carries for a password: the text itself when
// `isDigest`, else its MD5 (out: 33 bytes).
void PasswordDigest(const char* password, bool isDigest, char out[LOGON_PASSWORD_LEN]);

CMD_GP_RequestAccountsLogon MakeAccountsLogon(const char* accountUtf8, const char* password, bool isDigest,
                                              const tagClientSerial& serial, const ClientInfo& info);
CMD_GP_RequestQuickLogon MakeQuickLogon(const char* password, const tagClientSerial& serial,
                                        const ClientInfo& info);
CMD_GP_RequestChannelLogon MakeChannelLogon(const char* password, const char* channelID,
                                            const char* channelUserID, const char* nickNameUtf8,
                                            const char* faceURL, const tagClientSerial& serial,
                                            const ClientInfo& info);
CMD_GP_RequestCheckAccounts MakeCheckAccounts(const char* accountUtf8);

// LOGON_SUCCESS into the client state: false (and an assertion log) for a
// payload under 324 bytes, which changes nothing. Otherwise the logon
// flags and the whole user record are cleared first, so that an item the
// server leaves out never keeps the previous user's value.
bool ApplyLogonSuccess(CGlobalUnits& units, const void* data, size_t size);

// A GB2312 text from `offset` up to its NUL or the payload's end, as UTF-8
// ("" when the offset is at or past the end).
std::string ReadServerText(const void* data, size_t size, size_t offset);

// Records in a server list payload, or -1 when the size is not a whole
// multiple of the record size.
int ListRecordCount(size_t size, size_t recordSize);

// ---- Saved accounts ------------------------------------------------------
inline constexpr const char* KEY_USER_QUICK = "UserQuick";
inline constexpr const char* KEY_USER_EXIST = "Userexist";
inline constexpr const char* KEY_USER_NAME = "UserName";
inline constexpr const char* KEY_USER_CODE = "UserCode";
inline constexpr const char* KEY_USER_NAME_0 = "UserName0";
inline constexpr const char* KEY_USER_CODE_0 = "UserCode0";
inline constexpr const char* KEY_USER_EXIST_COUNT = "UserexistCount";
inline constexpr const char* KEY_USER_SHUNX = "UserShunx";
inline constexpr const char* KEY_REMEMBER_CODE = "remembercode";
inline constexpr int USER_SHUNX_DEFAULT = 1;

// "UserName%d" / "UserCode%d".
std::string SavedNameKey(int index);
std::string SavedCodeKey(int index);

// The settings side of LOGON_FINISH (steps 2 and 4): `saveAccount` stores
// the account and its digest under index 0 (a registration); unless the
// attempt was a quick logon the last account and the list are updated. With
// "remember password" off no digest is left under the keys this account
// uses.
void OnLogonFinishSettings(eng::Settings& settings, bool saveAccount, const char* accountUtf8,
                           const char* requestDigest);

// The list search: true when "UserName" is already saved; otherwise appends
// it (and, when remembering, "UserCode0") at index count + 1 and returns
// false; the caller raises the count.
bool checkifexistdata(eng::Settings& settings);

// The dialog's logon button: "UserName0" and, when remembering,
// "UserCode0" := the digest.
void StoreLogonAccount(eng::Settings& settings, const char* accountUtf8, const char* digest);
// Choosing saved entry i (1-based): "UserName0", "UserCode0" (when
// remembering) and "UserShunx".
void SelectSavedAccount(eng::Settings& settings, int index);

// ---- Registration --------------------------------------------------------
inline constexpr const char* TEXT_REGISTER_EMPTY = "请输入注册帐号,密码及确认密码!";
inline constexpr const char* TEXT_REGISTER_ACCOUNT_LENGTH = "注册帐号长度限制4~16个字符!";
inline constexpr const char* TEXT_REGISTER_PASSWORD_LENGTH = "密码长度限制6~16个字符!";
inline constexpr const char* TEXT_REGISTER_CONFIRM = "输入的确认密码与密码不相同!";
inline constexpr const char* TEXT_REGISTER_ACCOUNT_PATTERN = "帐号为4~16个字母,数字或汉字组成，请重新输入!";
inline constexpr const char* TEXT_REGISTER_PASSWORD_PATTERN = "密码为6~32个字母或数字组成，请重新输入!";
inline constexpr const char* TEXT_CHECK_NAME_EMPTY = "请输入注册帐号!";
inline constexpr size_t REGISTER_ACCOUNT_MIN_BYTES = 4;
inline constexpr size_t REGISTER_ACCOUNT_MAX_BYTES = 16;
inline constexpr size_t REGISTER_PASSWORD_MIN_BYTES = 6;
inline constexpr size_t REGISTER_PASSWORD_MAX_BYTES = 16;
inline constexpr size_t ACCOUNT_NAME_MIN_CHARS = 4;
inline constexpr size_t ACCOUNT_NAME_MAX_CHARS = 16;

// An account name: the whole text is 4 to 16 characters (counted as
// characters, not bytes), each a letter, a digit or an ideograph of the CJK
// block (U+4E00 to U+9FA5). Invalid UTF-8 fails.
bool CheckAccountName(std::string_view utf8);
// The registration's checks in their order: the toast of the first that
// fails, or null when the account may be registered.
const char* RegisterRefusal(const std::string& account, const std::string& password,
                            const std::string& confirm);
// The name check's: the toast, or null when the name may be sent.
const char* CheckNameRefusal(const std::string& account);

// ---- Channel logon and version check ---------------------------------------
inline constexpr const char* TEXT_WECHAT_INFO_FAILED = "微信信息获取失败!";
inline constexpr const char* TEXT_NEW_VERSION = "有新的版本需要更新,请前往更新!";
inline constexpr const char* HTTP_TAG_CLIENT_VERSION = "POST ClientVersion";
inline constexpr const char* PATH_CLIENT_VERSION = "/Server/GetGameKindVersion";
inline constexpr const char* PATH_DOWNLOAD_PAGE = "/dmoc.html";
inline constexpr int CLIENT_KIND_ID = 100;
// The client's own version of the game kind: a newer one on the service
// offers the download page.
inline constexpr int CLIENT_KIND_VERSION = 5;

// The channel's own user plug-in logs on (and off) except for the system's
// own channel and the pay channel.
bool ChannelLogonAllowed(const std::string& customParam);

// The user plug-in's "getUserInfo" answer of a WeChat logon.
struct WeChatInfo {
    enum class Result { ParseError, NoResult, Failed, Ok };
    Result result = Result::ParseError;
    std::string nickName;  // UTF-8, at most 31 bytes, whole characters
    std::string faceURL;   // at most 255 bytes
};
WeChatInfo ParseWeChatInfo(std::string_view json);

// The version reply: true when it is an object with an integer "ResultCode"
// of 0 and an object "Result" whose integer "MaxVersion" is above the
// client's version.
bool VersionNeedsUpdate(std::string_view body);

}  // namespace logonrules
