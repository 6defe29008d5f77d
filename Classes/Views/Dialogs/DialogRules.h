// The rules of the account, invitation, lottery, calendar and QR dialogs,
// apart from their nodes: the input checks and the texts they show, the
// records and web bodies they send, the readers of the replies they get,
// the SMS count-down, the turntable's pointer steps and the calendar grid.
// The dialogs only draw and forward; tests drive these directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "GlobalDef/CMD_ToolServer.h"

namespace eng {
class Settings;
}

namespace dialogrules {

// ---- Password change ---------------------------------------------------------
inline constexpr size_t PASSWORD_MIN_BYTES = 6;
inline constexpr size_t PASSWORD_MAX_BYTES = 16;

inline constexpr const char* TEXT_OLD_EMPTY = "原密码不能为空!";
inline constexpr const char* TEXT_OLD_WRONG = "原密码输入错误!";
inline constexpr const char* TEXT_NEW_EMPTY = "新密码不能为空!";
inline constexpr const char* TEXT_NEW_LENGTH = "密码长度需为6~16字母或数字组成!";
inline constexpr const char* TEXT_CONFIRM_DIFFERS = "输入的确认密码与新密码不同!";
inline constexpr const char* TEXT_SAME_AS_OLD = "输入的新密码与原始密码相同!";
inline constexpr const char* TEXT_PASSWORD_MISMATCH = "密码不同";

// The first failing check of the confirm button, in the order they run.
enum class PasswordVerdict {
    NotLoggedOn,  // nothing at all happens
    OldEmpty,
    OldWrong,
    NewEmpty,
    NewLength,
    ConfirmDiffers,
    SameAsOld,
    Accepted,
};
// The toast of a verdict ("" for NotLoggedOn and Accepted).
const char* PasswordVerdictText(PasswordVerdict verdict);
PasswordVerdict CheckPasswordChange(bool loggedOn, const std::string& oldPassword,
                                    const std::string& newPassword, const std::string& confirmation,
                                    const char* storedDigest);
// Whether the MD5 hex of a non-empty typed text is the stored digest.
bool PasswordMatchesDigest(const std::string& typed, const char* storedDigest);
// The mismatch label after a keystroke: shown or hidden, or no change while
// the confirmation is empty.
std::optional<bool> MismatchLabelVisible(const std::string& newPassword, const std::string& confirmation);
// MD5 hex of a password.
std::string PasswordDigest(const std::string& password);
// After the server accepted a password change: the remembered digest of the
// saved entries of this account (the list entries, the last account and the
// dialog's entry whose name is `accountUtf8`) becomes `digest`. Nothing is
// written when remembering is off, the account is empty or the digest is not
// 32 lower-case hex digits. Returns the number of entries rewritten.
int StoreChangedPassword(eng::Settings& settings, const std::string& accountUtf8, const std::string& digest);

// The logged-on player's values that a change record repeats.
struct UserSnapshot {
    uint32_t userId = 0;
    uint16_t face = 0;
    uint8_t gender = 0;
    const char* nickGb = "";
    const char* digest = "";
};
// The record of a password change (sub 192, change 1): the MD5 hex of both
// typed passwords (each taken as at most 32 bytes), the other fields the
// player's current values.
CMD_GT_RequestModifyUserInfo BuildPasswordChange(const UserSnapshot& user, const std::string& oldPassword,
                                                 const std::string& newPassword);
// The avatar change (change 0) and the nickname and gender change (change
// 2, the nickname already GB2312); both repeat the current digest in the
// password fields.
CMD_GT_RequestModifyUserInfo BuildFaceChange(const UserSnapshot& user, uint32_t face);
CMD_GT_RequestModifyUserInfo BuildNicknameChange(const UserSnapshot& user, const std::string& nickGb,
                                                 uint8_t gender);

// ---- Nickname and gender -------------------------------------------------------
inline constexpr size_t NICKNAME_BOX_BYTES = 18;
inline constexpr uint8_t GENDER_MALE = 1;
inline constexpr uint8_t GENDER_FEMALE = 2;

// 4 to 16 characters, each an ASCII letter or digit or a CJK ideograph
// (U+4E00..U+9FA5), that convert to GB2312.
bool NicknameAcceptable(const std::string& utf8);
// The same test on a GB2312 name (the server's side).
bool NicknameAcceptableGb(const std::string& gb2312);

inline constexpr const char* TEXT_NICK_EMPTY = "昵称不能为空!";
inline constexpr const char* TEXT_NICK_BAD = "帐号为4~16个字母,数字或汉字组成，请重新输入!";

enum class NicknameVerdict {
    NotLoggedOn,  // nothing happens
    Empty,        // toast, the dialog stays
    BadName,      // toast, the dialog stays
    Unchanged,    // closes without a request
    Send,         // the request, then close
};
struct NicknameDecision {
    NicknameVerdict verdict = NicknameVerdict::NotLoggedOn;
    uint8_t gender = GENDER_MALE;
};
const char* NicknameVerdictText(NicknameVerdict verdict);
NicknameDecision DecideNickname(bool loggedOn, const std::string& boxText, const std::string& storedNickUtf8,
                                bool femaleChosen, uint8_t storedGender);

// ---- Avatar -----------------------------------------------------------------------
inline constexpr int AVATAR_COUNT = 8;
inline constexpr int AVATAR_COLUMNS = 4;
struct GridPoint {
    float x = 0.f;
    float y = 0.f;
};
inline constexpr const char* TEXT_AVATAR_NONE = "请先选择一个头像!";
// The cell centre of avatar k in grid coordinates.
GridPoint AvatarCell(int avatar);
bool AvatarPicked(int avatar);

// ---- Phone binding ---------------------------------------------------------------
inline constexpr int SMS_COUNTDOWN_START = 91;
inline constexpr size_t SMS_TOKEN_BYTES = 127;
inline constexpr size_t SMS_PHONE_BYTES = 11;
inline constexpr const char* PHONE_PATH_SEND_CODE = "/UserApi/PhoneBindSendCode";
inline constexpr const char* PHONE_PATH_BIND = "/UserApi/UserBindMobile";
inline constexpr const char* PHONE_PATH_STATE = "/UserApi/GetUserBindMobile";
inline constexpr const char* PHONE_HTTP_TAG = "POST bindTelPhone";
inline constexpr const char* TEXT_PHONE_BAD = "输入的手机号码不合法,请查正后重新输入!";
inline constexpr const char* TEXT_SMS_SENT = "短信发送成功，请稍后查看";
inline constexpr const char* TEXT_CODE_EMPTY = "请输入您收到的验证码!";
inline constexpr const char* TEXT_NO_TOKEN = "请先获取验证码!";

// Form bodies; every value is URL-encoded.
std::string PhoneCodeBody(uint32_t gameId, const std::string& phone, const std::string& accountUtf8,
                          const std::string& digest);
std::string PhoneBindBody(uint32_t gameId, const std::string& phone, const std::string& token,
                          const std::string& code, const std::string& accountUtf8, const std::string& digest);
std::string PhoneStateBody(uint32_t gameId);

// The 91-second count-down of the get-code button.
class SmsCountdown {
public:
    void start() { m_value = SMS_COUNTDOWN_START; }
    // One second: the value drops by one; true when it reached 0 (the tick
    // stops, the button returns).
    bool tick();
    void stop() { m_value = 0; }
    bool running() const { return m_value > 0; }
    int value() const { return m_value; }

private:
    int m_value = 0;
};

// A reply of the user service: {"ResultCode": int, "ResultMsg": str, ...}.
// Members of another type count as absent.
struct UserServiceReply {
    bool parsed = false;  // a JSON object
    std::optional<int> resultCode;
    std::optional<std::string> message;
    std::optional<std::string> smsId;
    std::optional<std::string> phoneNo;
    std::optional<int> bindState;
};
UserServiceReply ParseUserServiceReply(std::string_view body);

// What the code reply does: the token and number it confirms (cut to their
// buffers), or the server's message.
struct CodeReplyEffect {
    bool accepted = false;
    std::string token;
    std::string phone;
    std::string toast;  // UTF-8, empty for none
};
CodeReplyEffect OnCodeReply(const UserServiceReply& reply);

enum class PhoneSubmitVerdict { CodeEmpty, NoToken, NotLoggedOn, Send };
const char* PhoneSubmitText(PhoneSubmitVerdict verdict);
PhoneSubmitVerdict CheckPhoneSubmit(const std::string& code, const std::string& token,
                                    const std::string& phone, bool loggedOn);

// ---- Share and invitations --------------------------------------------------------
// "当前已邀请好友:%d人".
std::string InviteCountText(uint32_t count);
// The claim of row `index` of `count`; false when the index is outside.
bool ShareClaimIndexValid(int index, int count);
CMD_GT_RequestShareGetScore BuildShareClaim(uint32_t userId, const CMD_GT_RequestMobileShareResult& row);
// "您的朋友 %s 成功升级到 %d 级,奖励您 %d 奖券!" of a row (the name read
// within its field).
std::string InviteRewardText(const CMD_GT_RequestMobileShareResult& row);

// Invitation codes: up to 10 digits, an unsigned 32-bit number above 0.
inline constexpr size_t INVITE_CODE_DIGITS = 10;
inline constexpr const char* TEXT_CLIPBOARD_EMPTY = "剪切板中无内容,请输入激活码!";
inline constexpr const char* TEXT_INVITE_EMPTY = "请输入新手激活码!";
inline constexpr const char* TEXT_INVITE_LIST_EMPTY =
    "暂时还没有好友为你贡献奖励\n赶快发激活码召集你的好友为你贡献奖励吧!";
// The leading decimal digits of a text as a code; nullopt when there are
// none, the number is 0 or it does not fit 32 bits.
std::optional<uint32_t> ParseInviteCode(const std::string& text);
// The clipboard text kept for the box: at most 10 bytes.
std::string ClipboardCode(const char* clipboard);

// ---- Turntable ------------------------------------------------------------------------
inline constexpr int RING_SECTORS = 6;
inline constexpr float RING_STEP_DEGREES = 60.f;
// The text of ring sector k for value v.
std::string RingLabelText(int sector, int32_t value);

// The frame-driven pointer animation.
class TurntableStepper {
public:
    void start(int position);
    // One frame; true when this frame made a step.
    bool frame();
    bool running() const { return m_running; }
    // True once after the last step (the result is shown).
    bool finished() const { return m_finished; }
    int stepsDone() const { return m_stepsDone; }
    int stepValue() const { return m_stepValue; }
    int target() const { return m_target; }

private:
    int m_stepValue = 0;
    bool m_speedingUp = true;
    int m_frameCounter = 2;
    int m_stepsDone = 0;
    int m_target = 0;
    bool m_running = false;
    bool m_finished = false;
};

// The alternating data load: true when this opening loads (then the flag is
// set), false when it skips (then the flag is cleared).
bool TurntableLoadsNow(bool* flag);
// Ring 1 (outer, VIP) for a selector of 1 or more.
int TurntableRing(int32_t selector);

// ---- Monthly calendar ------------------------------------------------------------------
inline constexpr int CALENDAR_CELLS = 42;
inline constexpr int CALENDAR_COLUMNS = 7;
inline constexpr int MONTH_DAYS_MAX = 31;
inline constexpr int REWARD_TIERS = 8;

// 28..31; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// Zeller's congruence with a floor modulo: Monday 1 ... Saturday 6, Sunday 7.
int WeekdayOf(int year, int month, int day);
// The cell of day d (1-based) of a month starting on weekday `firstWeekday`
// (1..7), clamped to 0..41.
int CalendarCell(int firstWeekday, int day);
// A block whose month is 1..12 and whose day lies in it.
bool MonthBlockValid(const CMD_GT_MonthSignResult& block);

// The counts and lit tiers of a block (getDayCount for both kinds).
struct CalendarTiers {
    int consecutive = 0;
    int monthly = 0;
    int weeklyLit = -1;  // index 0..5 of the lit weekly tier (days 2..7), -1 none
    bool monthly15Lit = false;
    bool monthly25Lit = false;
    bool weeklyReady = false;
    bool monthlyReady = false;
    int rewardKind = 0;
};
CalendarTiers ComputeTiers(const CMD_GT_MonthSignResult& block, int rewardKindBefore);
// "%d年%d月".
std::string MonthTitle(int year, int month);

// ---- Personal QR code -----------------------------------------------------------------
inline constexpr const char* SETTINGS_KEY_WECHAT_API = "WeChatApiURL";
inline constexpr const char* SETTINGS_KEY_WECHAT_PICTURE = "WeChatPictureURL";
inline constexpr const char* SETTINGS_KEY_WECHAT_APP_ID = "WeChatAppID";
inline constexpr const char* SETTINGS_KEY_WECHAT_APP_SECRET = "WeChatAppSecret";
inline constexpr const char* QR_TAG_TOKEN = "GET TOKEN";
inline constexpr const char* QR_TAG_TICKET = "POST TICKET";
inline constexpr const char* QR_CONTENT_TYPE = "Content-Type: application/json; charset=utf-8";
inline constexpr int64_t QR_EXPIRE_SECONDS = 604800;
inline constexpr const char* QR_WAITING_TEXT = "正在加载二维码...";

std::string QrTokenUrl(const std::string& apiBase, const std::string& appId, const std::string& appSecret);
std::string QrTicketUrl(const std::string& apiBase, const std::string& token);
// The compact JSON body of the ticket request.
std::string QrTicketBody(uint32_t gameId);
std::string QrPictureUrl(const std::string& pictureBase, const std::string& ticket);
// The text member of a JSON object reply; nullopt for anything else (not
// JSON, not an object, no such member, another type).
std::optional<std::string> JsonTextMember(std::string_view body, const char* member);
// The picture's cache name: one per player.
std::string QrCacheName(uint32_t gameId);
// Whether a picture stored at `storedAt` (seconds) has expired by `now`.
bool QrCacheExpired(int64_t storedAt, int64_t now);

}  // namespace dialogrules
