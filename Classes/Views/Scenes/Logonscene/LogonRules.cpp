/*
 * Turns logon input into request packets, applies the server's success reply to the user record,
 * keeps saved accounts in the settings, and checks registration text and JSON answers. The request
 * builders share one path: common fields first, then each text cut to its fixed field at a
 * character boundary. A success reply is unpacked in the other direction, first the fixed record,
 * then the tagged items behind it. For saved accounts, a name and digest move from the
 * KEY_USER_NAME_0 and KEY_USER_CODE_0 keys to the current-user keys and then to numbered entries,
 * so the order of those steps matters.
 */
#include "Views/Scenes/Logonscene/LogonRules.h"

#include <cstdio>
#include <cstring>

#include <rapidjson/document.h>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Common/MD5.h"
#include "Common/UtilexTools.h"
#include "GlobalDef/GlobalField.h"
#include "Platform/PluginChannel.h"
#include "engine/base/Log.h"
#include "engine/services/Settings.h"

namespace logonrules {

namespace {

constexpr const char* kTag = "logon";

// Length of the first character of a text at `p`, given the bytes left.
size_t CharLength(const unsigned char* p, size_t left, bool gb2312) {
    const unsigned char c = p[0];
    size_t length = 1;
    // In GB2312 mode a byte of 0x80 or more starts a two-byte character. Otherwise the text is
    // read as UTF-8 and the lead byte gives the length: 0xE4 lies between 0xE0 and 0xF0, so 3. A
    // stray continuation byte such as 0x85 matches no branch and counts as one byte.
    if (gb2312) {
        length = c >= 0x80 ? 2 : 1;
    } else if (c >= 0xF0) {
        length = 4;
    } else if (c >= 0xE0) {
        length = 3;
    } else if (c >= 0xC0) {
        length = 2;
    }
    // For a cut character the result is only a marker, not its true length: a four-byte lead with
    // one byte left gives 2. Both callers compare it with the bytes left, so it ends their loops.
    return length <= left ? length : left + 1;  // a cut character never fits
}

// The references let three different packet structs share this code for the fields that every
// logon request carries.
void FillCommon(uint32_t& plaza, tagClientSerial& field, uint16_t& device, uint32_t& flag, uint32_t& ver,
                const tagClientSerial& serial, const ClientInfo& info) {
    plaza = LOGON_PLAZA_WORD;
    std::memcpy(field.szSerial, serial.szSerial, sizeof(field.szSerial));
    // The terminator is forced whatever the given serial holds there, so szSerial must have at
    // least CLIENT_SERIAL_LEN + 1 bytes.
    field.szSerial[CLIENT_SERIAL_LEN] = '\0';
    device = LOGON_DEVICE_WORD;
    flag = info.dwClientFlag;
    ver = info.dwClientVer;
}

// A flag item: a little-endian i32 starting at 0, filled with the item's bytes.
int32_t ReadFlag(const uint8_t* data, uint16_t size) {
    int32_t value = 0;
    // Items of other sizes are tolerated: the single byte 01 gives 1, an empty item leaves 0, and
    // bytes after the fourth are ignored.
    std::memcpy(&value, data, size < sizeof(value) ? size : sizeof(value));
    return value;
}

// A text item into a field: zero the field, copy the item, the last byte NUL.
void CopyItemText(char* field, size_t fieldSize, const void* data, uint16_t size) {
    std::memset(field, 0, fieldSize);
    CopyDescribeText(field, fieldSize, data, size);
}

struct ItemLimit {
    uint16_t kind;
    uint16_t limit;
};
// A kind takes effect only with both a row here and a case in ApplyItem. ReadItems skips kinds
// missing from this table, and it drops an overlong item whole instead of cutting it.
constexpr ItemLimit kItemLimits[] = {
    {DESC_NICKNAME, DESC_NICKNAME_MAX},     {DESC_PASSWORD_HASH, DESC_PASSWORD_HASH_MAX},
    {DESC_TEXT_9, DESC_TEXT_9_MAX},         {DESC_FACE_URL, DESC_FACE_URL_MAX},
    {DESC_HOST_FLAG, DESC_HOST_FLAG_MAX},   {DESC_PAY_GIFT, DESC_PAY_GIFT_MAX},
    {DESC_TEXT_301, DESC_TEXT_301_MAX},     {DESC_TEXT_305, DESC_TEXT_305_MAX},
    {DESC_GUEST_FLAG, DESC_GUEST_FLAG_MAX}, {DESC_FLAG_310, DESC_FLAG_310_MAX},
};

// ReadItems calls this after checking the size against the kind's limit and the data against null,
// so the cases check neither again.
void ApplyItem(CGlobalUnits& units, uint16_t kind, const uint8_t* data, uint16_t size) {
    tagUserBlock& block = units.m_UserBlock;
    switch (kind) {
        case DESC_NICKNAME:
            CopyItemText(units.m_szNickName, sizeof(units.m_szNickName), data, size);
            break;
        case DESC_PASSWORD_HASH:
            CopyItemText(units.m_szPassword, sizeof(units.m_szPassword), data, size);
            break;
        case DESC_TEXT_9:
            CopyItemText(block.szItemText9, sizeof(block.szItemText9), data, size);
            break;
        case DESC_FACE_URL:
            CopyItemText(units.m_szCustomFaceURL, sizeof(units.m_szCustomFaceURL), data, size);
            break;
        case DESC_HOST_FLAG:
            units.m_bUseServerAddress = ReadFlag(data, size) != 0 ? 1 : 0;
            break;
        case DESC_PAY_GIFT: {
            // The item is two 32-bit values back to back. A four-byte item sets the count and
            // leaves taken at 0.
            struct {
                int32_t count;
                uint32_t taken;
            } gift = {0, 0};
            std::memcpy(&gift, data, size < sizeof(gift) ? size : sizeof(gift));
            units.m_nPayGiftCount = gift.count;
            units.m_bPayGiftTaken = gift.taken;
            break;
        }
        case DESC_TEXT_301:
            CopyItemText(block.szItemText301, sizeof(block.szItemText301), data, size);
            break;
        case DESC_TEXT_305:
            CopyItemText(block.szItemText305, sizeof(block.szItemText305), data, size);
            break;
        case DESC_GUEST_FLAG:
            units.m_bGuestAccount = ReadFlag(data, size) != 0 ? 1 : 0;
            break;
        case DESC_FLAG_310:
            units.m_bLotteryShown = ReadFlag(data, size) != 0 ? 1 : 0;
            break;
        default:
            break;
    }
}

void ReadItems(CGlobalUnits& units, const uint8_t* bytes, size_t size) {
    // A packet holds at most 8192 bytes, so the run fits the helper's size.
    CRecvPacketHelper items(bytes, static_cast<uint16_t>(size));
    while (true) {
        // A fresh describe for each round keeps the kind and size of the previous item from being
        // taken for the new one.
        tagDataDescribe describe{};
        const void* data = items.GetData(describe);
        // This is the only way out of the outer loop. A kind without a row in the table falls
        // through the inner loop and reading goes on.
        if (describe.wDataDescribe == DESC_END) {
            return;
        }
        for (const ItemLimit& entry : kItemLimits) {
            if (entry.kind != describe.wDataDescribe) {
                continue;
            }
            if (describe.wDataSize > entry.limit) {
                ENG_ASSERT(describe.wDataSize <= entry.limit,
                           "OnSocketMainLogon: item longer than its limit");
            } else if (data != nullptr) {
                ApplyItem(units, describe.wDataDescribe, static_cast<const uint8_t*>(data),
                          describe.wDataSize);
            }
            break;
        }
    }
}

}  // namespace

// Copies as many whole characters as fit in front of the final NUL. With size 4 and two GB2312
// characters, available is 3: the first brings used to 2, the second needs two bytes where one is
// left, so the field holds one character and two zero bytes. A null text leaves the field all
// zero.
void CopyBounded(char* field, size_t size, const char* text, bool gb2312) {
    if (field == nullptr || size == 0) {
        return;
    }
    std::memset(field, 0, size);
    if (text == nullptr) {
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const size_t available = size - 1;
    size_t used = 0;
    while (p[used] != '\0') {
        size_t left = available - used;
        // Never look past the text's own NUL.
        size_t textLeft = 0;
        // Four bytes are enough to look at because no character is longer. The count is at least
        // 1, since the outer loop has just seen a byte that is not NUL.
        while (textLeft < 4 && p[used + textLeft] != '\0') {
            ++textLeft;
        }
        const size_t length = CharLength(p + used, textLeft, gb2312);
        // The first test catches a character broken off by the end of the text, the second one
        // that would run into the field's last byte.
        if (length > textLeft || length > left) {
            break;
        }
        used += length;
    }
    // The loop keeps used at size - 1 or less, so the last byte keeps its zero from the memset.
    std::memcpy(field, text, used);
}

// Accepts exactly kDigestTextLength lower-case hex characters and then a NUL; upper-case hex is
// refused.
bool IsPasswordDigest(const char* text) {
    if (text == nullptr) {
        return false;
    }
    for (int i = 0; i < CMD5Encrypt::kDigestTextLength; ++i) {
        const char c = text[i];
        // A NUL fails this test too, so a shorter text returns here before anything beyond its end
        // is read.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return text[CMD5Encrypt::kDigestTextLength] == '\0';
}

// A ready digest is copied unchanged, because hashing it again would give a different value. Text
// flagged as a digest but lacking the form of one is hashed like a typed password, and null is
// hashed as empty text.
void PasswordDigest(const char* password, bool isDigest, char out[LOGON_PASSWORD_LEN]) {
    std::memset(out, 0, LOGON_PASSWORD_LEN);
    if (isDigest && IsPasswordDigest(password)) {
        // The copy brings no terminator; the NUL is left from the memset, which needs
        // LOGON_PASSWORD_LEN to be larger than kDigestTextLength.
        std::memcpy(out, password, CMD5Encrypt::kDigestTextLength);
        return;
    }
    CMD5Encrypt::EncryptData(password == nullptr ? "" : password, out);
}

CMD_GP_RequestAccountsLogon MakeAccountsLogon(const char* accountUtf8, const char* password, bool isDigest,
                                              const tagClientSerial& serial, const ClientInfo& info) {
    CMD_GP_RequestAccountsLogon request{};
    FillCommon(request.dwPlazaWord, request.ClientSerial, request.wDeviceWord, request.dwClientFlag,
               request.dwClientVer, serial, info);
    // The string from u2a lives until the end of this statement, so its c_str() stays valid during
    // the copy. The final true makes the cut respect two-byte characters.
    CopyBounded(request.szAccounts, sizeof(request.szAccounts), u2a(accountUtf8 ? accountUtf8 : "").c_str(),
                true);
    PasswordDigest(password, isDigest, request.szPassword);
    return request;
}

CMD_GP_RequestQuickLogon MakeQuickLogon(const char* password, const tagClientSerial& serial,
                                        const ClientInfo& info) {
    CMD_GP_RequestQuickLogon request{};
    FillCommon(request.dwPlazaWord, request.ClientSerial, request.wDeviceWord, request.dwClientFlag,
               request.dwClientVer, serial, info);
    // Unlike in MakeAccountsLogon, the text is not hashed here, so the caller passes it in the
    // form that goes into the packet.
    CopyBounded(request.szPassword, sizeof(request.szPassword), password, false);
    return request;
}

// Only the nickname is converted with u2a, so it alone is cut by GB2312 rules and the other texts
// by UTF-8 rules. Each text may be null and then leaves its field zero or, for the nickname, is
// taken as empty.
CMD_GP_RequestChannelLogon MakeChannelLogon(const char* password, const char* channelID,
                                            const char* channelUserID, const char* nickNameUtf8,
                                            const char* faceURL, const tagClientSerial& serial,
                                            const ClientInfo& info) {
    CMD_GP_RequestChannelLogon request{};
    FillCommon(request.dwPlazaWord, request.ClientSerial, request.wDeviceWord, request.dwClientFlag,
               request.dwClientVer, serial, info);
    CopyBounded(request.szPassword, sizeof(request.szPassword), password, false);
    CopyBounded(request.szChannelID, sizeof(request.szChannelID), channelID, false);
    CopyBounded(request.szChannelUserID, sizeof(request.szChannelUserID), channelUserID, false);
    CopyBounded(request.szNickName, sizeof(request.szNickName), u2a(nickNameUtf8 ? nickNameUtf8 : "").c_str(),
                true);
    CopyBounded(request.szFaceURL, sizeof(request.szFaceURL), faceURL, false);
    return request;
}

CMD_GP_RequestCheckAccounts MakeCheckAccounts(const char* accountUtf8) {
    CMD_GP_RequestCheckAccounts request{};
    CopyBounded(request.szAccounts, sizeof(request.szAccounts), u2a(accountUtf8 ? accountUtf8 : "").c_str(),
                true);
    return request;
}

// A null or short reply returns false before anything in units changes, so the previous user's
// data stays whole. Otherwise the order is reset, fixed record, items.
bool ApplyLogonSuccess(CGlobalUnits& units, const void* data, size_t size) {
    if (data == nullptr || size < sizeof(CMD_GP_RequestLogonResult)) {
        ENG_ASSERT(size >= sizeof(CMD_GP_RequestLogonResult), "OnSocketMainLogon: short logon result");
        return false;
    }
    // The reply need not contain every item, so the targets of the items are cleared first.
    // Without this, a logon lacking DESC_GUEST_FLAG would inherit the flag of the user before.
    // Clearing after ReadItems would wipe the new values.
    units.m_bGuestAccount = 0;
    units.m_bLotteryShown = 0;
    units.m_bQuickStart = 0;
    units.m_bRestrictedMode = 0;
    units.m_bUseServerAddress = 0;
    units.m_nPayGiftCount = 0;
    units.m_bPayGiftTaken = 0;
    // The whole user record belongs to the new logon.
    std::memset(units.m_szNickName, 0, sizeof(units.m_szNickName));
    std::memset(units.m_szAccounts, 0, sizeof(units.m_szAccounts));
    std::memset(units.m_szPassword, 0, sizeof(units.m_szPassword));
    std::memset(units.m_szCustomFaceURL, 0, sizeof(units.m_szCustomFaceURL));
    std::memset(&units.m_UserBlock, 0, sizeof(units.m_UserBlock));

    CMD_GP_RequestLogonResult result;
    // Copying into a local avoids reading the struct through a pointer that may not be aligned for
    // it.
    std::memcpy(&result, data, sizeof(result));
    units.m_wFaceID = result.wFaceID;
    units.m_cbGender = result.cbGender;
    units.m_cbMemberOrder = result.cbMemberOrder;
    units.m_dwUserID = static_cast<int32_t>(result.dwUserID);
    units.m_dwGameID = result.dwGameID;
    units.m_dwExperience = result.dwExperience;
    // The level is computed from the experience just received, so the two change together.
    units.m_dwUserLevel =
        static_cast<uint32_t>(CUtilexTools::GetUserLv(static_cast<int>(result.dwExperience)));
    units.m_lScore = result.lScore;
    units.m_lTickets = result.lTickets;
    // The byte count is that of the destination, so result.szAccounts must be at least as long as
    // units.m_szAccounts.
    std::memcpy(units.m_szAccounts, result.szAccounts, sizeof(units.m_szAccounts));
    units.m_szAccounts[sizeof(units.m_szAccounts) - 1] = '\0';
    units.m_lBankScore = result.lBankScore;

    tagUserBlock& block = units.m_UserBlock;
    const uint8_t* record = static_cast<const uint8_t*>(data);
    block.cbLogonByte6 = result.cbLogonByte6;
    std::memcpy(block.dwLogonWords, result.dwLogonWords, sizeof(block.dwLogonWords));
    block.dwLogonWord72 = result.dwLogonWord72;
    // From here fields are taken from the raw bytes by offset. The size check at the top covers
    // only sizeof(CMD_GP_RequestLogonResult), so each offset plus its field size has to stay
    // within that struct.
    std::memcpy(block.szLogonText80, record + 80, sizeof(block.szLogonText80));
    std::memcpy(block.szLogonText96, record + 96, sizeof(block.szLogonText96));
    std::memcpy(block.szLogonText128, record + 128, sizeof(block.szLogonText128));
    std::memcpy(block.szLogonText160, record + 160, sizeof(block.szLogonText160));
    std::memcpy(&block.dwLogonWord176, record + 176, sizeof(block.dwLogonWord176));
    std::memcpy(block.szLogonText180, record + 180, sizeof(block.szLogonText180));
    std::memcpy(block.szLogonText308, record + 308, sizeof(block.szLogonText308));

    // Whatever follows the fixed record is the run of items; a reply of exactly the record's size
    // passes a run of 0 bytes.
    ReadItems(units, record + sizeof(result), size - sizeof(result));
    return true;
}

std::string ReadServerText(const void* data, size_t size, size_t offset) {
    if (data == nullptr || offset >= size) {
        return std::string();
    }
    const char* text = static_cast<const char*>(data) + offset;
    // Text without a NUL ends where the data ends. The std::string then adds the terminator that
    // the conversion needs.
    const size_t length = strnlen(text, size - offset);
    return a2u(std::string(text, length).c_str());
}

int ListRecordCount(size_t size, size_t recordSize) {
    // The zero test must come first, as a remainder by zero is undefined. With 20-byte records, 60
    // bytes give 3, 0 bytes give 0, and 70 bytes give -1 because 10 are left over.
    if (recordSize == 0 || size % recordSize != 0) {
        return -1;
    }
    return static_cast<int>(size / recordSize);
}

// ---- Saved accounts ----------------------------------------------------------

std::string SavedNameKey(int index) {
    // Entries count from 1, and a name and its digest belong together by having the same index.
    return std::string(KEY_USER_NAME) + std::to_string(index);
}

std::string SavedCodeKey(int index) {
    return std::string(KEY_USER_CODE) + std::to_string(index);
}

// Looks for the current name among entries 1 to count and returns whether it was there.
// KEY_USER_NAME and KEY_USER_CODE_0 must already be up to date, since both are read from the
// settings.
bool checkifexistdata(eng::Settings& settings) {
    const std::string name = settings.getString(KEY_USER_NAME);
    const int count = settings.getInt(KEY_USER_EXIST_COUNT, 0);
    const bool remember = settings.getBool(KEY_REMEMBER_CODE, false);
    for (int i = 1; i <= count; ++i) {
        if (settings.getString(SavedNameKey(i)) == name) {
            // A known account: its remembered digest follows this logon.
            if (remember) {
                settings.setString(SavedCodeKey(i), settings.getString(KEY_USER_CODE_0));
            } else {
                settings.remove(SavedCodeKey(i));
            }
            return true;
        }
    }
    // A new name goes into the entry after the last, but the count is not raised here. The caller
    // has to do that when it gets false, or the entry stays out of reach and the next new name
    // overwrites it.
    settings.setString(SavedNameKey(count + 1), name);
    if (remember) {
        settings.setString(SavedCodeKey(count + 1), settings.getString(KEY_USER_CODE_0));
    }
    return false;
}

// Runs in stages: the request's account goes to the _0 keys, from there to the current-user keys,
// and from there into the numbered list. Each stage reads what the one before it wrote.
void OnLogonFinishSettings(eng::Settings& settings, bool saveAccount, const char* accountUtf8,
                           const char* requestDigest) {
    const bool remember = settings.getBool(KEY_REMEMBER_CODE, false);
    if (saveAccount) {
        settings.setString(KEY_USER_NAME_0, accountUtf8 ? accountUtf8 : "");
        if (remember && IsPasswordDigest(requestDigest)) {
            settings.setString(KEY_USER_CODE_0, requestDigest);
        }
    }
    // This runs even when saveAccount is false, so turning off remembering also drops a digest
    // kept earlier.
    if (!remember) {
        settings.remove(KEY_USER_CODE_0);
    }
    // A quick logon stops here and so never enters the list or replaces the current-user name.
    if (settings.getBool(KEY_USER_QUICK, false)) {
        return;
    }
    settings.setBool(KEY_USER_EXIST, true);
    settings.setString(KEY_USER_NAME, settings.getString(KEY_USER_NAME_0));
    if (remember) {
        settings.setString(KEY_USER_CODE, settings.getString(KEY_USER_CODE_0));
    } else {
        settings.remove(KEY_USER_CODE);
    }
    // Completes what checkifexistdata began: with a count of 2 the new name is already in entry 3,
    // and now both the count and KEY_USER_SHUNX become 3. For a known name both stay as they are.
    if (!checkifexistdata(settings)) {
        const int count = settings.getInt(KEY_USER_EXIST_COUNT, 0) + 1;
        settings.setInt(KEY_USER_EXIST_COUNT, count);
        settings.setInt(KEY_USER_SHUNX, count);
    }
}

// Writes only the _0 keys; the numbered list is left to OnLogonFinishSettings. Text that is not a
// digest is never stored as one.
void StoreLogonAccount(eng::Settings& settings, const char* accountUtf8, const char* digest) {
    settings.setString(KEY_USER_NAME_0, accountUtf8 ? accountUtf8 : "");
    if (settings.getBool(KEY_REMEMBER_CODE, false) && IsPasswordDigest(digest)) {
        settings.setString(KEY_USER_CODE_0, digest);
    }
}

// The index counts from 1, as in the saved keys, so a caller with a zero-based row has to add 1.
void SelectSavedAccount(eng::Settings& settings, int index) {
    settings.setString(KEY_USER_NAME_0, settings.getString(SavedNameKey(index)));
    if (settings.getBool(KEY_REMEMBER_CODE, false)) {
        settings.setString(KEY_USER_CODE_0, settings.getString(SavedCodeKey(index)));
    }
    settings.setInt(KEY_USER_SHUNX, index);
    ENG_LOGI(kTag, "saved account %d chosen", index);
}

// ---- Registration --------------------------------------------------------

bool CheckAccountName(std::string_view utf8) {
    // Counts characters, not bytes, so an ideograph and a letter weigh the same in the final range
    // check.
    size_t chars = 0;
    size_t at = 0;
    while (at < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[at]);
        if (c < 0x80) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (!ok) {
                return false;
            }
            ++at;
        } else {
            // Only three-byte characters can be ideographs of the block.
            if ((c & 0xF0) != 0xE0 || at + 3 > utf8.size()) {
                // Lead bytes of two-byte and four-byte characters are refused here, and so is a
                // character whose remaining bytes are missing.
                return false;
            }
            const auto c1 = static_cast<unsigned char>(utf8[at + 1]);
            const auto c2 = static_cast<unsigned char>(utf8[at + 2]);
            if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) {
                return false;
            }
            // Joins the 4, 6 and 6 payload bits. E4 B8 AD gives 0x4000 + 0xE00 + 0x2D = 0x4E2D,
            // which is inside the accepted block.
            const unsigned code = ((c & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu);
            if (code < 0x4E00 || code > 0x9FA5) {
                return false;
            }
            at += 3;
        }
        ++chars;
    }
    return chars >= ACCOUNT_NAME_MIN_CHARS && chars <= ACCOUNT_NAME_MAX_CHARS;
}

namespace {
// The limits are in bytes of the string as passed: three ideographs in UTF-8 count as 9.
bool AccountLengthPasses(const std::string& account) {
    return account.size() >= REGISTER_ACCOUNT_MIN_BYTES && account.size() <= REGISTER_ACCOUNT_MAX_BYTES;
}
}  // namespace

// Returns the text for the first rule broken, or nullptr when all hold, so the order of the tests
// decides which message appears when several fail.
const char* RegisterRefusal(const std::string& account, const std::string& password,
                            const std::string& confirm) {
    if (account.empty() || password.empty() || confirm.empty()) {
        return TEXT_REGISTER_EMPTY;
    }
    if (!AccountLengthPasses(account)) {
        return TEXT_REGISTER_ACCOUNT_LENGTH;
    }
    if (password.size() < REGISTER_PASSWORD_MIN_BYTES || password.size() > REGISTER_PASSWORD_MAX_BYTES) {
        return TEXT_REGISTER_PASSWORD_LENGTH;
    }
    if (confirm != password) {
        return TEXT_REGISTER_CONFIRM;
    }
    if (!CheckAccountName(account)) {
        return TEXT_REGISTER_ACCOUNT_PATTERN;
    }
    if (!CUtilexTools::CheckPassWord(password)) {
        return TEXT_REGISTER_PASSWORD_PATTERN;
    }
    return nullptr;
}

// Applies only the empty and length rules; the characters of the name are not checked here as they
// are in RegisterRefusal.
const char* CheckNameRefusal(const std::string& account) {
    if (account.empty()) {
        return TEXT_CHECK_NAME_EMPTY;
    }
    return AccountLengthPasses(account) ? nullptr : TEXT_REGISTER_ACCOUNT_LENGTH;
}

// ---- Channel logon and version check ---------------------------------------

bool ChannelLogonAllowed(const std::string& customParam) {
    return customParam != CHANNEL_PARAM_OWN && customParam != CHANNEL_PARAM_PAY;
}

namespace {
// At most `maxBytes` bytes of a UTF-8 text, never ending inside a character.
std::string CutWhole(const char* text, size_t length, size_t maxBytes) {
    size_t at = 0;
    while (at < length) {
        const size_t n = CharLength(reinterpret_cast<const unsigned char*>(text + at), length - at, false);
        // A character broken off at the end makes at + n exceed length, so it is left out like one
        // that passes the limit. With maxBytes 7 and three-byte characters, two are kept, 6 bytes
        // in all.
        if (at + n > maxBytes || at + n > length) {
            break;
        }
        at += n;
    }
    return std::string(text, at);
}
}  // namespace

// The result tells how far reading got: its initial value stays for text that is not JSON,
// NoResult means no integer "result", Failed a nonzero one, and Ok zero. Names are filled only for
// Ok.
WeChatInfo ParseWeChatInfo(std::string_view json) {
    WeChatInfo info;
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError()) {
        return info;
    }
    info.result = WeChatInfo::Result::NoResult;
    if (!doc.IsObject() || !doc.HasMember("result") || !doc["result"].IsInt()) {
        return info;
    }
    if (doc["result"].GetInt() != 0) {
        info.result = WeChatInfo::Result::Failed;
        return info;
    }
    info.result = WeChatInfo::Result::Ok;
    if (doc.HasMember("nickname") && doc["nickname"].IsString()) {
        // The limit leaves one byte of the packet field for the NUL. A missing or non-string name
        // leaves nickName as it was initialised, without changing the result.
        info.nickName = CutWhole(doc["nickname"].GetString(), doc["nickname"].GetStringLength(),
                                 static_cast<size_t>(LOGON_NICKNAME_LEN) - 1);
    }
    if (doc.HasMember("avatarUrl") && doc["avatarUrl"].IsString()) {
        info.faceURL = CutWhole(doc["avatarUrl"].GetString(), doc["avatarUrl"].GetStringLength(),
                                static_cast<size_t>(LOGON_FACE_URL_LEN) - 1);
    }
    return info;
}

// Answers true only for a well-formed reply with a higher version; one that cannot be read counts
// as no update needed.
bool VersionNeedsUpdate(std::string_view body) {
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    // The order of these tests matters: rapidjson requires an object before a member lookup, and a
    // member must exist and have the right type before it is read.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("ResultCode") ||
        !doc["ResultCode"].IsInt() || doc["ResultCode"].GetInt() != 0 || !doc.HasMember("Result") ||
        !doc["Result"].IsObject()) {
        return false;
    }
    const rapidjson::Value& result = doc["Result"];
    // An equal version needs no update; only a strictly greater MaxVersion does.
    return result.HasMember("MaxVersion") && result["MaxVersion"].IsInt() &&
           result["MaxVersion"].GetInt() > CLIENT_KIND_VERSION;
}

}  // namespace logonrules
