// The lobby's tool-server conversation: main command 4 both ways, one
// request per connection sent as the connection's first packet, then the
// replies (list replies one row per packet up to an end row). Little-endian
// with natural alignment; texts are NUL-padded GB2312.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GlobalDef/StateRecords.h"

// These constants and records fix the byte layout of the tool-server link. A sub command selects
// which record a payload is read as, so a number and its struct must change together. For the
// requests up to 226, and for 247, the reply is the request's sub plus one, for example 161
// answered by 162 and 247 by 248. The static_asserts stop the build when a compiler's padding or
// an edited field would move the data off the agreed offsets.
inline constexpr uint16_t TOOL_MAIN_SERVICE = 4;
// Where the tool server listens (the logon host).
inline constexpr unsigned short TOOL_SERVER_PORT = 9052;
inline constexpr long TOOL_CONNECT_TIMEOUT = 20;
// The second word of the daily gift request, and the kind id the tool server
// serves.
inline constexpr uint32_t TOOL_KIND_WORD = 100;

// ---- Client to server -------------------------------------------------------
inline constexpr uint16_t TOOL_REFRESH_SCORE = 161;
inline constexpr uint16_t TOOL_BANK_OPERATE = 165;
inline constexpr uint16_t TOOL_LOAN_INFO = 169;
inline constexpr uint16_t TOOL_LOTTERY_DATA = 180;
inline constexpr uint16_t TOOL_LOTTERY_SPIN = 182;
inline constexpr uint16_t TOOL_MONTH_SIGN = 184;
inline constexpr uint16_t TOOL_MSG_LIST = 188;
inline constexpr uint16_t TOOL_SET_MSG_STATE = 190;
inline constexpr uint16_t TOOL_MODIFY_USER_INFO = 192;
inline constexpr uint16_t TOOL_FEEDBACK = 194;
inline constexpr uint16_t TOOL_PAY_TYPE_LIST = 201;
inline constexpr uint16_t TOOL_GOODS_LIST = 205;
inline constexpr uint16_t TOOL_EXCHANGE_GOODS = 207;
inline constexpr uint16_t TOOL_ACCOUNT_FORMAL = 209;
inline constexpr uint16_t TOOL_CONTINUITY_AWARD = 213;
inline constexpr uint16_t TOOL_USER_FISH_LEVEL = 217;
inline constexpr uint16_t TOOL_SHARE_INFO = 219;
inline constexpr uint16_t TOOL_SHARE_GET_SCORE = 221;
inline constexpr uint16_t TOOL_SHARE_KEY = 223;
inline constexpr uint16_t TOOL_SHARE_SUCCESS = 225;
// The wheel subs leave the plus-one pattern: 229 and 230 follow 228, while the results after 231
// are numbered 237 and 238.
inline constexpr uint16_t TOOL_WHEEL_DATA = 228;
inline constexpr uint16_t TOOL_WHEEL_START = 231;
inline constexpr uint16_t TOOL_GET_PAY_GIFT = 247;

// ---- Server to client -------------------------------------------------------
inline constexpr uint16_t TOOL_REFRESH_SCORE_RESULT = 162;
inline constexpr uint16_t TOOL_BANK_OPERATE_RESULT = 166;
inline constexpr uint16_t TOOL_LOAN_INFO_RESULT = 170;
// No request in this header has sub 178, so this reply has no plus-one partner here; the same
// holds for 187, 204, 212 and 250.
inline constexpr uint16_t TOOL_MOBILE_PAY_LIST_RESULT = 179;
inline constexpr uint16_t TOOL_LOTTERY_DATA_RESULT = 181;
inline constexpr uint16_t TOOL_LOTTERY_SPIN_RESULT = 183;
inline constexpr uint16_t TOOL_MONTH_SIGN_RESULT = 185;
inline constexpr uint16_t TOOL_WEB_PAY_ORDER_RESULT = 187;
inline constexpr uint16_t TOOL_MSG_LIST_RESULT = 189;
inline constexpr uint16_t TOOL_SET_MSG_STATE_RESULT = 191;
inline constexpr uint16_t TOOL_MODIFY_USER_INFO_RESULT = 193;
inline constexpr uint16_t TOOL_FEEDBACK_RESULT = 195;
inline constexpr uint16_t TOOL_PAY_TYPE_LIST_RESULT = 202;
inline constexpr uint16_t TOOL_RESERVED_204_RESULT = 204;
inline constexpr uint16_t TOOL_GOODS_LIST_RESULT = 206;
inline constexpr uint16_t TOOL_EXCHANGE_GOODS_RESULT = 208;
inline constexpr uint16_t TOOL_ACCOUNT_FORMAL_RESULT = 210;
inline constexpr uint16_t TOOL_LOTTERY_FLAG_RESULT = 212;
inline constexpr uint16_t TOOL_CONTINUITY_AWARD_RESULT = 214;
inline constexpr uint16_t TOOL_USER_FISH_LEVEL_RESULT = 218;
inline constexpr uint16_t TOOL_SHARE_INFO_RESULT = 220;
inline constexpr uint16_t TOOL_SHARE_GET_SCORE_RESULT = 222;
inline constexpr uint16_t TOOL_SHARE_KEY_RESULT = 224;
inline constexpr uint16_t TOOL_SHARE_SUCCESS_RESULT = 226;
inline constexpr uint16_t TOOL_WHEEL_RECORD = 229;
inline constexpr uint16_t TOOL_WHEEL_TIME = 230;
inline constexpr uint16_t TOOL_WHEEL_SINGLE_RESULT = 237;
inline constexpr uint16_t TOOL_WHEEL_BATCH_RESULT = 238;
inline constexpr uint16_t TOOL_GET_PAY_GIFT_RESULT = 248;
inline constexpr uint16_t TOOL_RATING_REWARD_RESULT = 250;

// ---- Requests ----------------------------------------------------------------
struct CMD_GT_RequestUserID {
    uint32_t dwUserID;
};
static_assert(sizeof(CMD_GT_RequestUserID) == 4);

// Bank deposit (0) or withdrawal (1).
struct CMD_GT_RequestBankOperate {
    // Three padding bytes follow this byte, because dwUserID needs a multiple of 4 and so starts
    // at offset 4. Zero the whole record before filling it, or the padding goes out with whatever
    // memory held.
    uint8_t cbOperate;
    uint32_t dwUserID;
    uint32_t dwKindWord;  // TOOL_KIND_WORD
    int32_t lAmount;
    // 32 hex digits and the NUL fill the 33 bytes, offsets 16 to 48; three bytes of tail padding
    // then round the record up to 52.
    char szBankPassword[33];  // MD5 hex for a withdrawal, else zeros
};
static_assert(sizeof(CMD_GT_RequestBankOperate) == 52);
static_assert(offsetof(CMD_GT_RequestBankOperate, szBankPassword) == 16);

// The loan kinds are wire values and are not consecutive: 2 is not defined here, so don't renumber
// them or use them as an index.
inline constexpr uint32_t TOOL_LOAN_REPAY = 0;
inline constexpr uint32_t TOOL_LOAN_BORROW = 1;
inline constexpr uint32_t TOOL_LOAN_QUERY = 3;
struct CMD_GT_RequestLoanInfo {
    uint32_t dwKind;  // TOOL_LOAN_*
    uint32_t dwUserID;
    char szPassword[33];  // the logon digest
    // The digest ends at offset 41, so the compiler adds three bytes and this word starts at 44.
    // The assert on its offset guards that gap.
    uint32_t dwReserved;
};
static_assert(sizeof(CMD_GT_RequestLoanInfo) == 48);
static_assert(offsetof(CMD_GT_RequestLoanInfo, dwReserved) == 44);

struct CMD_GT_RequestMsgList {
    uint32_t dwUserID;
    uint32_t dwPageSize;
    uint32_t dwPage;
};
static_assert(sizeof(CMD_GT_RequestMsgList) == 12);

struct CMD_GT_RequestSetMsgState {
    // Carries one message id, so changing several messages takes one request for each.
    uint32_t dwUserID;
    uint32_t dwMsgID;
    uint32_t dwState;  // 0 read, 1 delete
};
static_assert(sizeof(CMD_GT_RequestSetMsgState) == 12);

inline constexpr uint32_t TOOL_MODIFY_FACE = 0;
inline constexpr uint32_t TOOL_MODIFY_PASSWORD = 1;
inline constexpr uint32_t TOOL_MODIFY_NICKNAME = 2;
// One fixed record serves all three changes, and dwChange tells which one is meant. The size stays
// 116 whichever fields matter, so unused fields still travel and should be zeroed.
struct CMD_GT_RequestModifyUserInfo {
    uint32_t dwChange;  // TOOL_MODIFY_*
    uint32_t dwUserID;
    uint32_t dwFaceID;
    uint32_t dwGender;
    char szNickName[32];
    char szOldPassword[33];
    // Chars need no alignment, so this starts at the odd offset 81, straight after the old
    // password (48 + 33). It ends at 114 and two padding bytes make 116.
    char szNewPassword[33];
};
static_assert(sizeof(CMD_GT_RequestModifyUserInfo) == 116);
static_assert(offsetof(CMD_GT_RequestModifyUserInfo, szNewPassword) == 81);

struct CMD_GT_RequestFeedBack {
    uint32_t dwUserID;
    // The limit is in bytes, not characters. GB2312 takes two bytes for a Chinese character, so
    // 256 bytes hold 127 of them and a NUL; cutting a longer text at an odd byte would split a
    // character.
    char szText[256];
};
static_assert(sizeof(CMD_GT_RequestFeedBack) == 260);

struct CMD_GT_RequestExchangeGoods {
    uint32_t dwUserID;
    uint32_t dwGoodsID;
    // Room for 11 characters and the NUL.
    char szPhone[12];
};
static_assert(sizeof(CMD_GT_RequestExchangeGoods) == 20);

inline constexpr uint32_t TOOL_FORMAL_MAKE = 0;
inline constexpr uint32_t TOOL_FORMAL_CHECK_NAME = 1;
struct CMD_GT_RequestAccountFormal {
    uint32_t dwOperate;  // TOOL_FORMAL_*
    uint32_t dwUserID;
    char szAccounts[32];
    // Starts at 40 after the two words and the 32-byte account name, ends at 73, and is padded to
    // 76. The field is part of the record for a name check too, so the size is the same for both
    // operations.
    char szPassword[33];  // MD5 hex of the new password (make formal)
};
static_assert(sizeof(CMD_GT_RequestAccountFormal) == 76);
static_assert(offsetof(CMD_GT_RequestAccountFormal, szPassword) == 40);

struct CMD_GT_RequestShareGetScore {
    uint32_t dwUserID;
    uint32_t dwFriendID;
    uint32_t dwFriendLevel;
};
static_assert(sizeof(CMD_GT_RequestShareGetScore) == 12);

struct CMD_GT_RequestShareKey {
    uint32_t dwUserID;
    uint32_t dwCode;
};
static_assert(sizeof(CMD_GT_RequestShareKey) == 8);

struct CMD_GT_RequestStartLottery {
    // A lone byte followed by three padding bytes; the user id is at offset 4, not 1.
    uint8_t cbTenDraws;
    uint32_t dwUserID;
};
static_assert(sizeof(CMD_GT_RequestStartLottery) == 8);

struct CMD_GT_RequestPayGift {
    uint32_t dwUserID;
    uint32_t dwKindWord;  // TOOL_KIND_WORD
};
static_assert(sizeof(CMD_GT_RequestPayGift) == 8);

// ---- Replies -----------------------------------------------------------------
struct CMD_GT_RequestScoreResult {
    // The result code leads in many replies but not in all: it is at offset 128 in the loan reply,
    // 12 in the web pay order reply and 84 in the modify reply. Shared code can't read it from a
    // fixed place.
    int32_t nResult;
    uint32_t dwUserID;
    int32_t lScore;
    int32_t lTickets;
    uint32_t dwExperience;
    uint32_t dwWord20;  // kept in the user block
    int32_t lBankScore;
    uint32_t dwWord28;  // kept in the user block
};
static_assert(sizeof(CMD_GT_RequestScoreResult) == 32);

// Also the daily gift (248) and rating reward (250) replies.
struct CMD_GT_RequestBankOperateResult {
    // Three reply subs share this layout, so a change to a field here alters how all of them are
    // read.
    int32_t nResult;
    uint32_t dwUserID;
    int32_t lScore;
    int32_t lBankScore;
    char szText[256];
};
static_assert(sizeof(CMD_GT_RequestBankOperateResult) == 272);

struct CMD_GT_RequestLoanInfoResult {
    char szText[128];
    int32_t nResult;
    // The bank score comes before the score here, the reverse of the bank operation reply. Copying
    // the two fields by position between these records would swap the balances.
    int32_t lBankScore;
    int32_t lScore;
    int32_t lLoanValue1;  // total debt
    int32_t lLoanValue2;  // borrows left
};
static_assert(sizeof(CMD_GT_RequestLoanInfoResult) == 148);
static_assert(offsetof(CMD_GT_RequestLoanInfoResult, lScore) == 136);

struct CMD_GT_RequestMobilePayListResult {
    uint32_t dwCount;
    // The array is always full length in this layout, and dwCount tells how many rows are filled.
    // Keep dwCount within MAX_MOBILE_PAY_ITEM before looping. The size assert also pins the item
    // type from StateRecords.h: 2404 less the count leaves 2400 bytes for the array.
    tagMobilePayItem Items[MAX_MOBILE_PAY_ITEM];
};
static_assert(sizeof(CMD_GT_RequestMobilePayListResult) == 2404);

struct CMD_GT_LotteryDataResult {
    int32_t nRingValue[12];
};
static_assert(sizeof(CMD_GT_LotteryDataResult) == 48);

struct CMD_GT_LotterySpinResult {
    // This record is 148 bytes, as are the loan, share score and single wheel replies, so size
    // can't tell them apart; only the sub command can.
    int32_t nResult;
    uint32_t dwUserID;
    uint32_t dwReserved;
    int32_t nRing;  // 1 or more: the outer ring
    uint32_t dwReserved2;
    char szText[128];
};
static_assert(sizeof(CMD_GT_LotterySpinResult) == 148);
static_assert(offsetof(CMD_GT_LotterySpinResult, szText) == 20);

inline constexpr size_t TOOL_MONTH_SIGN_RESULT_SIZE = 192;

// The monthly sign-in block of reply 185.
struct CMD_GT_MonthSignResult {
    // Ties the layout to reply 185 inside the type, so code can take the sub from the record.
    static constexpr uint16_t kSub = TOOL_MONTH_SIGN_RESULT;
    uint32_t dwUserID;
    uint32_t dwReserved;
    int32_t nYear;
    int32_t nMonth;       // 1..12
    int32_t nToday;       // day of the month
    // 31 slots are present in every month, and nMonthDays gives the length of the current one. The
    // fixed array keeps nRewards at 144 (20 + 31 * 4).
    int32_t nSigned[31];  // 1 = signed
    int32_t nRewards[8];
    int32_t nConsecutive;
    int32_t nMonthDays;
    int32_t nMonthlyState;  // 0 the 15-day reward not taken; 2 the 25-day reward taken
    int32_t nWeeklyState;   // 0 not taken
};
static_assert(sizeof(CMD_GT_MonthSignResult) == TOOL_MONTH_SIGN_RESULT_SIZE);
static_assert(offsetof(CMD_GT_MonthSignResult, nSigned) == 20);
static_assert(offsetof(CMD_GT_MonthSignResult, nRewards) == 144);
static_assert(offsetof(CMD_GT_MonthSignResult, nConsecutive) == 176);
static_assert(offsetof(CMD_GT_MonthSignResult, nWeeklyState) == 188);

struct CMD_GT_RequestWebPayOrderResult {
    uint32_t dwUserID;
    uint32_t dwReserved[2];
    int32_t nResult;
    uint32_t dwReserved2;
    // 20 bytes with the NUL, so at most 19 characters of order id; the text follows at offset 40.
    char szOrderID[20];
    char szText[100];
};
static_assert(sizeof(CMD_GT_RequestWebPayOrderResult) == 140);
static_assert(offsetof(CMD_GT_RequestWebPayOrderResult, szOrderID) == 20);
static_assert(offsetof(CMD_GT_RequestWebPayOrderResult, szText) == 40);

struct CMD_GT_RequestModifyUserInfoResult {
    uint32_t dwChange;
    uint32_t dwUserID;
    uint16_t wFaceID;
    // Written out by hand to keep cbGender at 12; cbPadding likewise brings the nickname to 16.
    uint16_t wPadding;
    uint8_t cbGender;
    uint8_t cbPadding[3];
    char szNickName[32];
    char szPassword[33];
    // The password ends at 81, so three unnamed padding bytes come before this field at 84.
    int32_t nResult;
    char szText[128];
};
static_assert(sizeof(CMD_GT_RequestModifyUserInfoResult) == 216);
static_assert(offsetof(CMD_GT_RequestModifyUserInfoResult, cbGender) == 12);
static_assert(offsetof(CMD_GT_RequestModifyUserInfoResult, szNickName) == 16);
static_assert(offsetof(CMD_GT_RequestModifyUserInfoResult, nResult) == 84);

// 208, 210 and 224.
struct CMD_GT_RequestTextResult {
    int32_t nResult;
    // The meaning depends on the sub command that brought the record, so read it only after the
    // sub is known.
    uint32_t dwValue;  // 208: bank score gained; 210: 0 when formal; 224: uid
    char szText[128];
};
static_assert(sizeof(CMD_GT_RequestTextResult) == 136);

struct CMD_GT_RequestLotteryFlagResult {
    uint32_t dwUserID;
    uint32_t dwFlag;
};
static_assert(sizeof(CMD_GT_RequestLotteryFlagResult) == 8);

struct CMD_GT_RequestContinuityAwardResult {
    uint32_t dwUserID;
    uint32_t dwReserved;
    char szText[136];
};
static_assert(sizeof(CMD_GT_RequestContinuityAwardResult) == 144);

struct CMD_GT_RequestFishLvResult {
    int32_t nResult;
    uint32_t dwUserID;
    uint32_t dwLevel;
    // An 8-byte field must start at a multiple of 8, so four bytes are skipped after dwLevel,
    // which ends at 12. On an ABI that aligns int64_t to 4 inside structs, such as 32-bit x86
    // Linux, it would land at 12, and the offset assert stops that build.
    int64_t llExperience;
    int64_t llNextExperience;
    int32_t lScore;
    int32_t lTickets;
};
static_assert(sizeof(CMD_GT_RequestFishLvResult) == 40);
static_assert(offsetof(CMD_GT_RequestFishLvResult, llExperience) == 16);

struct CMD_GT_RequestShareGetScoreResult {
    int32_t nResult;
    uint32_t dwUserID;
    // The reply carries the friend's id and level in the same order as the request, followed by
    // the ticket value and the text.
    uint32_t dwFriendID;
    uint32_t dwFriendLevel;
    int32_t lTickets;
    char szText[128];
};
static_assert(sizeof(CMD_GT_RequestShareGetScoreResult) == 148);

struct CMD_GT_RequestShareSuccessResult {
    int32_t nResult;
    uint32_t dwUserID;
};
static_assert(sizeof(CMD_GT_RequestShareSuccessResult) == 8);

struct CMD_GP_RequestPCLotteryRecord {
    uint32_t dwFirst;
    uint32_t dwKept[5];
    char szNickName[32];
    char szPrize[64];
};
static_assert(sizeof(CMD_GP_RequestPCLotteryRecord) == 120);

struct CMD_GT_RequestWheelTime {
    // Padded like the other leading bytes: the next word is at 4 and the record is 16 bytes, not
    // 13.
    uint8_t cbValid;
    uint32_t dwReserved;
    int32_t nTimeValue;
    int32_t nFreeDraws;
};
static_assert(sizeof(CMD_GT_RequestWheelTime) == 16);

struct CMD_GP_RequestDaZhuanPanInfo {
    int32_t nResult;
    uint32_t dwReserved;
    int32_t nPrizeType;
    int32_t lAmount1;
    int32_t lAmount2;
    char szText[128];
};
static_assert(sizeof(CMD_GP_RequestDaZhuanPanInfo) == 148);

struct CMD_GP_RequestLotteryBatchInfo {
    int32_t nResult;
    uint32_t dwReserved;
    int32_t nPrizeType[10];
    // Keeps the names at offset 56: 8 bytes of words, 40 of prize types, then these 8. Ten names
    // of 64 bytes then put szText at 696.
    uint8_t cbReserved[8];
    char szPrizeName[10][64];
    char szText[128];
};
static_assert(sizeof(CMD_GP_RequestLotteryBatchInfo) == 824);
static_assert(offsetof(CMD_GP_RequestLotteryBatchInfo, szPrizeName) == 56);
static_assert(offsetof(CMD_GP_RequestLotteryBatchInfo, szText) == 696);

// Reply 204 has only a size here and no record, so its 68 bytes have no named fields.
inline constexpr size_t TOOL_RESERVED_204_SIZE = 68;
