// The logon scene's rules apart from its nodes: building the requests,
// taking a logon result into the client state, the size tests of the server
// list, the texts of failures, and the saved accounts in the settings store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

}  // namespace logonrules
