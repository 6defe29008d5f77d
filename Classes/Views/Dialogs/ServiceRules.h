// The rules of the lobby's further service dialogs apart from their nodes:
// the message box's dates, texts and selection, the feedback's length, the
// recharge history's request and rows, the first-recharge state, the fish
// encyclopedia's rows and the special play modes' strip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Common/ArrayTemplate.h"
#include "GlobalDef/StateRecords.h"
#include "Views/Dialogs/PayRules.h"

namespace servicerules {

// ---- Message box ----------------------------------------------------------------
inline constexpr const char* MESSAGE_SENDER = "青屿游戏";
inline constexpr uint32_t MESSAGE_LIST_PAGE_SIZE = 10;
inline constexpr uint32_t MESSAGE_LIST_PAGE = 1;
inline constexpr uint32_t MESSAGE_STATE_READ = 0;
inline constexpr uint32_t MESSAGE_STATE_DELETE = 1;

// "year-month-day hour:minute:second", each without leading zeros.
std::string MessageDate(const CMD_GP_RequestCouldMsgResult& message);

// Which row of the list is chosen, and the id of its message.
struct MessageSelection {
    int row = -1;
    int msgId = -1;
    bool any() const { return row >= 0; }
};
// A touch on `row` holding message `msgId`: the chosen row again clears the
// choice, another row is chosen instead.
MessageSelection TouchMessageRow(const MessageSelection& current, int row, int msgId);
// Removes the first message with this id; false when there is none.
bool RemoveMessage(CArrayTemplate<CMD_GP_RequestCouldMsgResult>& messages, uint32_t msgId);

// ---- Feedback -------------------------------------------------------------------
inline constexpr size_t FEEDBACK_MIN_CHARS = 10;
inline constexpr size_t FEEDBACK_MAX_CHARS = 100;
inline constexpr size_t FEEDBACK_MAX_INPUT = 200;
inline constexpr const char* TEXT_FEEDBACK_LENGTH = "反馈内容长度最少要求10~100个字符，请认真填写!";
// Characters of a UTF-8 text (a stray byte counts as one).
size_t Utf8Length(std::string_view text);
bool FeedbackAccepted(std::string_view text);

// ---- Recharge history -----------------------------------------------------------
inline constexpr const char* HTTP_TAG_PAY_RECORD = "POST PayRecord";
inline constexpr const char* TEXT_WAIT_PAY_RECORD = "正在请求充值记录...";
inline constexpr int PAY_RECORD_PAGE_SIZE = 10;
// "m=GetPayRecord&username=<encoded>&kindid=100&pageindex=1&pagesize=10".
std::string PayRecordBody(const std::string& accountUtf8);
// The rows of a reply whose integer "ResultCode" is 0 and that has a
// "ResultList" array; a row needs the numbers "BeanScore" and
// "RechargeAmount" and the texts "CreateDate" and "OrderID" (cut to 63
// bytes at a character boundary). Empty for any other reply.
std::vector<CMD_GT_RequestPayRecord> ParsePayRecords(std::string_view body);
// "%.2f".
std::string AmountText(float amount);

// ---- First recharge -------------------------------------------------------------
inline constexpr const char* HTTP_TAG_FIRST_PAY = "GET_FirstPay";
inline constexpr const char* PATH_FIRST_RECHARGE = "/AnySDK/FirstRechargeByUserID.aspx";
inline constexpr uint32_t FIRST_RECHARGE_CARD_TYPE = 3;
inline constexpr uint32_t FIRST_RECHARGE_DISPLAY_INDEX = 1;
inline constexpr uint32_t FIRST_RECHARGE_WEB_SHOP = 19;
// True when a row of the state reply has the number "FirstRecharge" of 0
// (the player has not recharged yet). The gift is ordered once whatever the
// number of such rows.
bool FirstRechargeOpen(std::string_view body);

// ---- Fish encyclopedia ----------------------------------------------------------
inline constexpr int ENCYCLOPEDIA_ROWS = 11;
inline constexpr int ENCYCLOPEDIA_SLOTS = 4;
inline constexpr const char* ENCYCLOPEDIA_TEXTS = "fonts/baikesm.plist";
inline constexpr float HALO_TURN_SECONDS = 3.f;
// The fish of row r, slot j: 43 - 4 r - j.
int FishNumber(int row, int slot);
std::string FishPicture(int number);  // "image/baike/xy%02d.png"
std::string FishTextKey(int number);  // "ysm%d"

// ---- Special play modes ---------------------------------------------------------
inline constexpr int SPECIAL_MODE_COUNT = 7;
// 640 x 290, three cards a page 10 above the middle, with page balls.
inline constexpr payrules::StripShape SPECIAL_MODE_STRIP{640.f, 290.f, 3, 10.f, true};

}  // namespace servicerules
