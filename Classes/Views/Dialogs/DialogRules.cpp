#include "Views/Dialogs/DialogRules.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "Common/Convert.h"
#include "Common/MD5.h"
#include "Common/UtilexTools.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "Views/Scenes/Logonscene/LogonRules.h"
#include "engine/services/Settings.h"

namespace dialogrules {
namespace {

// A text into a fixed field, cut to leave its NUL.
void PutField(char* field, size_t capacity, const char* text) {
    std::memset(field, 0, capacity);
    if (text == nullptr) {
        return;
    }
    const size_t length = strnlen(text, capacity - 1);
    std::memcpy(field, text, length);
}

bool IsLowerHexDigest(const std::string& text) {
    if (text.size() != static_cast<size_t>(CMD5Encrypt::kDigestTextLength)) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// The code point of the UTF-8 character at `at` and its length; length 0
// for an invalid sequence.
uint32_t DecodeUtf8(const std::string& text, size_t at, size_t* length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t count = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
        *length = 1;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        count = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4;
        code = lead & 0x07;
    } else {
        *length = 0;
        return 0;
    }
    if (at + count > text.size()) {
        *length = 0;
        return 0;
    }
    for (size_t i = 1; i < count; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            *length = 0;
            return 0;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    *length = count;
    return code;
}

std::string FormatInt(const char* format, long value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

}  // namespace

// ---- Password change ---------------------------------------------------------

const char* PasswordVerdictText(PasswordVerdict verdict) {
    switch (verdict) {
        case PasswordVerdict::OldEmpty:
            return TEXT_OLD_EMPTY;
        case PasswordVerdict::OldWrong:
            return TEXT_OLD_WRONG;
        case PasswordVerdict::NewEmpty:
            return TEXT_NEW_EMPTY;
        case PasswordVerdict::NewLength:
            return TEXT_NEW_LENGTH;
        case PasswordVerdict::ConfirmDiffers:
            return TEXT_CONFIRM_DIFFERS;
        case PasswordVerdict::SameAsOld:
            return TEXT_SAME_AS_OLD;
        case PasswordVerdict::NotLoggedOn:
        case PasswordVerdict::Accepted:
            break;
    }
    return "";
}

std::string PasswordDigest(const std::string& password) {
    char digest[CMD5Encrypt::kDigestTextLength + 1] = {};
    CMD5Encrypt::EncryptData(password.c_str(), digest);
    return digest;
}

bool PasswordMatchesDigest(const std::string& typed, const char* storedDigest) {
    if (typed.empty() || storedDigest == nullptr || storedDigest[0] == '\0') {
        return false;
    }
    return PasswordDigest(typed) == storedDigest;
}

PasswordVerdict CheckPasswordChange(bool loggedOn, const std::string& oldPassword,
                                    const std::string& newPassword, const std::string& confirmation,
                                    const char* storedDigest) {
    if (!loggedOn) {
        return PasswordVerdict::NotLoggedOn;
    }
    if (oldPassword.empty()) {
        return PasswordVerdict::OldEmpty;
    }
    if (!PasswordMatchesDigest(oldPassword, storedDigest)) {
        return PasswordVerdict::OldWrong;
    }
    if (newPassword.empty()) {
        return PasswordVerdict::NewEmpty;
    }
    if (newPassword.size() < PASSWORD_MIN_BYTES || newPassword.size() > PASSWORD_MAX_BYTES) {
        return PasswordVerdict::NewLength;
    }
    if (confirmation != newPassword) {
        return PasswordVerdict::ConfirmDiffers;
    }
    if (confirmation == oldPassword) {
        return PasswordVerdict::SameAsOld;
    }
    return PasswordVerdict::Accepted;
}

std::optional<bool> MismatchLabelVisible(const std::string& newPassword, const std::string& confirmation) {
    if (confirmation.empty()) {
        return std::nullopt;
    }
    return confirmation != newPassword;
}

int StoreChangedPassword(eng::Settings& settings, const std::string& accountUtf8, const std::string& digest) {
    if (accountUtf8.empty() || !IsLowerHexDigest(digest) ||
        !settings.getBool(logonrules::KEY_REMEMBER_CODE, false)) {
        return 0;
    }
    int rewritten = 0;
    const auto rewrite = [&](const std::string& nameKey, const std::string& codeKey) {
        if (settings.has(nameKey) && settings.getString(nameKey) == accountUtf8) {
            settings.setString(codeKey, digest);
            ++rewritten;
        }
    };
    const int count = settings.getInt(logonrules::KEY_USER_EXIST_COUNT, 0);
    for (int i = 1; i <= count; ++i) {
        rewrite(logonrules::SavedNameKey(i), logonrules::SavedCodeKey(i));
    }
    rewrite(logonrules::KEY_USER_NAME, logonrules::KEY_USER_CODE);
    rewrite(logonrules::KEY_USER_NAME_0, logonrules::KEY_USER_CODE_0);
    if (rewritten > 0) {
        settings.flush();
    }
    return rewritten;
}

namespace {

CMD_GT_RequestModifyUserInfo ChangeRecord(uint32_t change, const UserSnapshot& user) {
    CMD_GT_RequestModifyUserInfo record;
    std::memset(&record, 0, sizeof(record));
    record.dwChange = change;
    record.dwUserID = user.userId;
    record.dwFaceID = user.face;
    record.dwGender = user.gender;
    PutField(record.szNickName, sizeof(record.szNickName), user.nickGb);
    PutField(record.szOldPassword, sizeof(record.szOldPassword), user.digest);
    PutField(record.szNewPassword, sizeof(record.szNewPassword), user.digest);
    return record;
}

}  // namespace

CMD_GT_RequestModifyUserInfo BuildFaceChange(const UserSnapshot& user, uint32_t face) {
    CMD_GT_RequestModifyUserInfo record = ChangeRecord(TOOL_MODIFY_FACE, user);
    record.dwFaceID = face;
    return record;
}

CMD_GT_RequestModifyUserInfo BuildNicknameChange(const UserSnapshot& user, const std::string& nickGb,
                                                 uint8_t gender) {
    CMD_GT_RequestModifyUserInfo record = ChangeRecord(TOOL_MODIFY_NICKNAME, user);
    record.dwGender = gender;
    PutField(record.szNickName, sizeof(record.szNickName), nickGb.c_str());
    return record;
}

CMD_GT_RequestModifyUserInfo BuildPasswordChange(const UserSnapshot& user, const std::string& oldPassword,
                                                 const std::string& newPassword) {
    CMD_GT_RequestModifyUserInfo record = ChangeRecord(TOOL_MODIFY_PASSWORD, user);
    const auto digestOf = [](const std::string& text) {
        return PasswordDigest(text.substr(0, static_cast<size_t>(CMD5Encrypt::kDigestTextLength)));
    };
    PutField(record.szOldPassword, sizeof(record.szOldPassword), digestOf(oldPassword).c_str());
    PutField(record.szNewPassword, sizeof(record.szNewPassword), digestOf(newPassword).c_str());
    return record;
}

// ---- Nickname and gender -------------------------------------------------------

bool NicknameAcceptable(const std::string& utf8) {
    size_t characters = 0;
    for (size_t at = 0; at < utf8.size();) {
        size_t length = 0;
        const uint32_t code = DecodeUtf8(utf8, at, &length);
        if (length == 0) {
            return false;
        }
        const bool ascii =
            (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
        const bool ideograph = code >= 0x4E00 && code <= 0x9FA5;
        if (!ascii && !ideograph) {
            return false;
        }
        ++characters;
        at += length;
    }
    if (characters < 4 || characters > 16) {
        return false;
    }
    // Every ideograph of the range is in GB2312 only in part: the name must
    // survive the conversion the wire needs.
    const std::string gb = u2a(utf8.c_str());
    return !gb.empty() && a2u(gb.c_str()) == utf8;
}

bool NicknameAcceptableGb(const std::string& gb2312) {
    if (gb2312.empty()) {
        return false;
    }
    const std::string utf8 = a2u(gb2312.c_str());
    return !utf8.empty() && NicknameAcceptable(utf8);
}

const char* NicknameVerdictText(NicknameVerdict verdict) {
    switch (verdict) {
        case NicknameVerdict::Empty:
            return TEXT_NICK_EMPTY;
        case NicknameVerdict::BadName:
            return TEXT_NICK_BAD;
        default:
            return "";
    }
}

NicknameDecision DecideNickname(bool loggedOn, const std::string& boxText, const std::string& storedNickUtf8,
                                bool femaleChosen, uint8_t storedGender) {
    NicknameDecision decision;
    if (!loggedOn) {
        return decision;
    }
    if (boxText.empty()) {
        decision.verdict = NicknameVerdict::Empty;
        return decision;
    }
    const bool changed = boxText != storedNickUtf8;
    if (changed && !NicknameAcceptable(boxText)) {
        decision.verdict = NicknameVerdict::BadName;
        return decision;
    }
    decision.gender = femaleChosen ? GENDER_FEMALE : GENDER_MALE;
    decision.verdict =
        (decision.gender != storedGender || changed) ? NicknameVerdict::Send : NicknameVerdict::Unchanged;
    return decision;
}

// ---- Avatar -----------------------------------------------------------------------

GridPoint AvatarCell(int avatar) {
    const int column = avatar % AVATAR_COLUMNS;
    const int row = avatar / AVATAR_COLUMNS;
    return {107.f + 148.f * static_cast<float>(column), 112.f * static_cast<float>(row)};
}

bool AvatarPicked(int avatar) {
    return avatar >= 0 && avatar < AVATAR_COUNT;
}

// ---- Phone binding ---------------------------------------------------------------

std::string PhoneCodeBody(uint32_t gameId, const std::string& phone, const std::string& accountUtf8,
                          const std::string& digest) {
    return "gameID=" + std::to_string(gameId) + "&phoneNo=" + CUtilexTools::UrlEncode(phone) +
           "&UserName=" + CUtilexTools::UrlEncode(accountUtf8) +
           "&PassWord=" + CUtilexTools::UrlEncode(digest);
}

std::string PhoneBindBody(uint32_t gameId, const std::string& phone, const std::string& token,
                          const std::string& code, const std::string& accountUtf8,
                          const std::string& digest) {
    return "gameID=" + std::to_string(gameId) + "&phoneNo=" + CUtilexTools::UrlEncode(phone) +
           "&smsToken=" + CUtilexTools::UrlEncode(token) + "&validateCode=" + CUtilexTools::UrlEncode(code) +
           "&UserName=" + CUtilexTools::UrlEncode(accountUtf8) +
           "&PassWord=" + CUtilexTools::UrlEncode(digest);
}

std::string PhoneStateBody(uint32_t gameId) {
    return "gameID=" + std::to_string(gameId);
}

bool SmsCountdown::tick() {
    if (m_value <= 0) {
        return true;
    }
    --m_value;
    return m_value == 0;
}

UserServiceReply ParseUserServiceReply(std::string_view body) {
    UserServiceReply reply;
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        return reply;
    }
    reply.parsed = true;
    const auto text = [&doc](const char* name) -> std::optional<std::string> {
        const auto it = std::as_const(doc).FindMember(name);
        if (it == std::as_const(doc).MemberEnd() || !it->value.IsString()) {
            return std::nullopt;
        }
        return std::string(doc[name].GetString(), doc[name].GetStringLength());
    };
    const auto integer = [&doc](const char* name) -> std::optional<int> {
        const auto it = std::as_const(doc).FindMember(name);
        if (it == std::as_const(doc).MemberEnd() || !it->value.IsInt()) {
            return std::nullopt;
        }
        return doc[name].GetInt();
    };
    reply.resultCode = integer("ResultCode");
    reply.message = text("ResultMsg");
    reply.smsId = text("SmsID");
    reply.phoneNo = text("PhoneNo");
    reply.bindState = integer("BindState");
    return reply;
}

CodeReplyEffect OnCodeReply(const UserServiceReply& reply) {
    CodeReplyEffect effect;
    if (reply.resultCode && *reply.resultCode == 0) {
        effect.accepted = true;
        // Cut on byte limits as the buffers hold them; a token or number is
        // ASCII, anything else is refused by the bind later.
        if (reply.smsId) {
            effect.token = reply.smsId->substr(0, SMS_TOKEN_BYTES);
        }
        if (reply.phoneNo) {
            effect.phone = reply.phoneNo->substr(0, SMS_PHONE_BYTES);
        }
        effect.toast = TEXT_SMS_SENT;
        return effect;
    }
    if (reply.message) {
        effect.toast = *reply.message;
    }
    return effect;
}

const char* PhoneSubmitText(PhoneSubmitVerdict verdict) {
    switch (verdict) {
        case PhoneSubmitVerdict::CodeEmpty:
            return TEXT_CODE_EMPTY;
        case PhoneSubmitVerdict::NoToken:
            return TEXT_NO_TOKEN;
        default:
            return "";
    }
}

PhoneSubmitVerdict CheckPhoneSubmit(const std::string& code, const std::string& token,
                                    const std::string& phone, bool loggedOn) {
    if (code.empty()) {
        return PhoneSubmitVerdict::CodeEmpty;
    }
    if (token.empty() || phone.empty()) {
        return PhoneSubmitVerdict::NoToken;
    }
    return loggedOn ? PhoneSubmitVerdict::Send : PhoneSubmitVerdict::NotLoggedOn;
}

// ---- Share and invitations --------------------------------------------------------

std::string InviteCountText(uint32_t count) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "当前已邀请好友:%u人", count);
    return buffer;
}

bool ShareClaimIndexValid(int index, int count) {
    return index >= 0 && index < count;
}

CMD_GT_RequestShareGetScore BuildShareClaim(uint32_t userId, const CMD_GT_RequestMobileShareResult& row) {
    CMD_GT_RequestShareGetScore record{};
    record.dwUserID = userId;
    record.dwFriendID = row.dwFriendID;
    record.dwFriendLevel = row.dwFriendLevel;
    return record;
}

std::string InviteRewardText(const CMD_GT_RequestMobileShareResult& row) {
    const std::string name = ToolWireText(row.szFriendName, sizeof(row.szFriendName));
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "您的朋友 %s 成功升级到 %u 级,奖励您 %u 奖券!", name.c_str(),
                  row.dwFriendLevel, row.dwRewardTickets);
    return buffer;
}

std::optional<uint32_t> ParseInviteCode(const std::string& text) {
    uint64_t value = 0;
    size_t digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
        ++digits;
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    if (digits == 0 || value == 0) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::string ClipboardCode(const char* clipboard) {
    if (clipboard == nullptr) {
        return {};
    }
    return std::string(clipboard, strnlen(clipboard, INVITE_CODE_DIGITS));
}

// ---- Turntable ------------------------------------------------------------------------

std::string RingLabelText(int sector, int32_t value) {
    const long v = value;
    const long rest = v % 10;
    if (sector == 2 && rest >= 1) {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%ld/%ld", rest, v - rest);
        return buffer;
    }
    return FormatInt("%ld", v);
}

void TurntableStepper::start(int position) {
    m_target = position + 66;
    m_stepValue = m_target;
    m_speedingUp = true;
    m_frameCounter = 2;
    m_stepsDone = 0;
    m_running = true;
    m_finished = false;
}

bool TurntableStepper::frame() {
    m_finished = false;
    if (!m_running) {
        return false;
    }
    const int perStep = m_stepValue > 65 ? 5 : m_stepValue / 11;
    if (m_frameCounter < perStep) {
        ++m_frameCounter;
        return false;
    }
    m_frameCounter = 2;
    ++m_stepsDone;
    if (m_speedingUp) {
        --m_stepValue;
        if (m_stepValue == m_target / 2) {
            m_speedingUp = false;
        }
    } else {
        ++m_stepValue;
    }
    if (m_stepsDone >= m_target - 1) {
        m_running = false;
        m_finished = true;
    }
    return true;
}

bool TurntableLoadsNow(bool* flag) {
    if (*flag) {
        *flag = false;
        return false;
    }
    *flag = true;
    return true;
}

int TurntableRing(int32_t selector) {
    return selector >= 1 ? 1 : 0;
}

// ---- Monthly calendar ------------------------------------------------------------------

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) {
        return 29;
    }
    return kDays[month - 1];
}

int WeekdayOf(int year, int month, int day) {
    if (month == 1 || month == 2) {
        month += 12;
        year -= 1;
    }
    const int c = year / 100;
    const int y = year % 100;
    const int w = day + y + y / 4 + c / 4 + 26 * (month + 1) / 10 - 2 * c - 1;
    const int r = ((w % 7) + 7) % 7;
    return r == 0 ? 7 : r;
}

int CalendarCell(int firstWeekday, int day) {
    const int cell = firstWeekday % 7 + day - 1;
    if (cell < 0) {
        return 0;
    }
    return cell >= CALENDAR_CELLS ? CALENDAR_CELLS - 1 : cell;
}

bool MonthBlockValid(const CMD_GT_MonthSignResult& block) {
    const int days = DaysInMonth(block.nYear, block.nMonth);
    return days > 0 && block.nToday >= 1 && block.nToday <= days;
}

CalendarTiers ComputeTiers(const CMD_GT_MonthSignResult& block, int rewardKindBefore) {
    CalendarTiers tiers;
    tiers.rewardKind = rewardKindBefore;
    const int consecutive = block.nConsecutive;
    if (consecutive > 0) {
        const int b = (consecutive - 1) % 7;
        if (b != 0 && block.nWeeklyState == 0) {
            tiers.weeklyLit = b - 1;
            tiers.weeklyReady = true;
            tiers.rewardKind = (b % 2 == 0) ? 1 : 0;
        }
    }
    tiers.consecutive = consecutive;
    const int monthly = block.nMonthDays;
    tiers.monthly = monthly;
    if (monthly > 14) {
        if (block.nMonthlyState == 0) {
            tiers.monthly15Lit = true;
            tiers.monthlyReady = true;
            tiers.rewardKind = 1;
        }
        if (monthly > 24 && block.nMonthlyState != 2) {
            tiers.monthly25Lit = true;
            tiers.monthlyReady = true;
            tiers.rewardKind = 2;
        }
    }
    return tiers;
}

std::string MonthTitle(int year, int month) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%d年%d月", year, month);
    return buffer;
}

// ---- Personal QR code -----------------------------------------------------------------

std::string QrTokenUrl(const std::string& apiBase, const std::string& appId, const std::string& appSecret) {
    return apiBase + "/cgi-bin/token?grant_type=client_credential&appid=" + CUtilexTools::UrlEncode(appId) +
           "&secret=" + CUtilexTools::UrlEncode(appSecret);
}

std::string QrTicketUrl(const std::string& apiBase, const std::string& token) {
    return apiBase + "/cgi-bin/qrcode/create?access_token=" + CUtilexTools::UrlEncode(token);
}

std::string QrTicketBody(uint32_t gameId) {
    return "{\"expire_seconds\":" + std::to_string(QR_EXPIRE_SECONDS) +
           ",\"action_name\":\"QR_SCENE\",\"action_info\":{\"scene\":{\"scene_id\":" +
           std::to_string(gameId) + "}}}";
}

std::string QrPictureUrl(const std::string& pictureBase, const std::string& ticket) {
    return pictureBase + "/cgi-bin/showqrcode?ticket=" + CUtilexTools::UrlEncode(ticket);
}

std::optional<std::string> JsonTextMember(std::string_view body, const char* member) {
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        return std::nullopt;
    }
    const auto it = std::as_const(doc).FindMember(member);
    if (it == std::as_const(doc).MemberEnd() || !it->value.IsString()) {
        return std::nullopt;
    }
    return std::string(doc[member].GetString(), doc[member].GetStringLength());
}

std::string QrCacheName(uint32_t gameId) {
    return "erweima_" + std::to_string(gameId) + ".png";
}

bool QrCacheExpired(int64_t storedAt, int64_t now) {
    return now - storedAt >= QR_EXPIRE_SECONDS || now < storedAt;
}

}  // namespace dialogrules
