// The lobby's tool-server channel apart from the scene: the pending request
// slot, the dialogs that wait for replies (found by tag), and the handling of
// every reply into the client state. The lobby scene implements
// CToolChannelHost; tests and the fuzzer use their own host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "GlobalDef/CMD_ToolServer.h"
#include "Views/Dialogs/DialogTable.h"

// Tags of the lobby's children that tool replies are routed to.
inline constexpr int TOOL_DIALOG_BANK = dialogs::kTagBank;
inline constexpr int TOOL_DIALOG_EXCHANGE = dialogs::kTagExchange;  // also the message box
inline constexpr int TOOL_DIALOG_ACCOUNT = dialogs::kTagAccountCentre;
inline constexpr int TOOL_DIALOG_SHARE = dialogs::kTagShare;
inline constexpr int TOOL_DIALOG_WHEEL = dialogs::kTagSignInWheel;
inline constexpr int TOOL_DIALOG_DAILY_GIFT = dialogs::kTagDailyGift;
inline constexpr int TOOL_DIALOG_TURNTABLE = dialogs::kTagTurntable;
inline constexpr int TOOL_DIALOG_MONTH_SIGN = dialogs::kTagMonthSign;

// Fixed texts of the channel.
inline constexpr const char* TOOL_TEXT_CONNECTING = "正在连接服务器...";
inline constexpr const char* TOOL_TEXT_SENDING = "正在发送数据...";
inline constexpr const char* TOOL_TEXT_CONNECT_FAILED = "连接服务器失败!";
inline constexpr const char* TOOL_TEXT_CONNECT_TIMEOUT = "连接服务器超时!";
inline constexpr const char* TOOL_TEXT_BANK_DONE = "存取操作成功!";
inline constexpr const char* TOOL_TEXT_GIFT_TAKEN = "您今天已领取过不能重复领取!";
inline constexpr const char* TOOL_TEXT_FEEDBACK_DONE = "您的反馈已提交成功,谢谢您的支持!";
inline constexpr const char* TOOL_TEXT_SHARE_DONE = "分享成功!";
// Settings key set by the rating reward reply.
inline constexpr const char* SETTINGS_KEY_RATING_REWARD = "UserIOSHaoPin";
// Settings of the pay service's web-pay page (two fixed words it expects).
inline constexpr const char* SETTINGS_KEY_WEB_PAY_KEY_PREFIX = "PayServiceKeyPrefix";
inline constexpr const char* SETTINGS_KEY_WEB_PAY_APP_WORD = "PayServiceAppWord";
inline constexpr const char* WEB_PAY_KEY_PREFIX_DEFAULT = "hx";
inline constexpr const char* WEB_PAY_APP_WORD_DEFAULT = "hallx";
inline constexpr int WEB_PAY_RANDOM_LENGTH = 14;
inline constexpr size_t WEB_PAY_PLAIN_LIMIT = 255;

// The pending request: main command 0 means empty. The slot owns its buffer.
struct tagToolRequest {
    uint16_t wMainCmdID = 0;
    uint16_t wSubCmdID = 0;
    std::unique_ptr<uint8_t[]> pBuffer;
    uint16_t wDataSize = 0;

    void Clear();
    // Clears the slot, then takes main 4, the sub and a copy of the record.
    void Fill(uint16_t sub, const void* record, uint16_t size);
    bool IsEmpty() const { return wMainCmdID == 0; }
};

// What a dialog that waits for tool replies offers. The lobby finds it among
// its children by tag; every operation does nothing unless the dialog has it.
class CToolReplyListener {
public:
    virtual ~CToolReplyListener() = default;
    // Bank (tag 10).
    virtual void UpdateBankScoreInfo() {}
    virtual void onUpdateJiekuan(int /*debt*/, int /*borrowsLeft*/) {}
    // Message box (tag 13).
    virtual void onLoadFinish() {}
    // Exchange (tag 13).
    virtual void onReloadData() {}
    virtual void ClearWnd() {}
    // Account centre (tag 14).
    virtual void onUpdateUserInfo() {}
    virtual void onDestroyZhuanZheng() {}
    // Account centre (tag 14) and daily gift (tag 142).
    virtual void onClickClose() {}
    // Share window (tag 16).
    virtual void onUpdateShare() {}
    // Sign-in wheel (tag 27).
    virtual void AddLotteryArrayInfo(const CMD_GP_RequestPCLotteryRecord* /*row*/) {}
    virtual void onUpdateLotteryTime(int /*timeValue*/, bool /*free*/) {}
    virtual void onStartRollLottery(const CMD_GP_RequestDaZhuanPanInfo* /*record*/) {}
    virtual void onShowBatchResult(const CMD_GP_RequestLotteryBatchInfo* /*record*/) {}
    // Turntable: the ring values are in the lobby's block; a spin's result.
    virtual void onUpdateLotteryData() {}
    virtual void onLotterySpinResult(const CMD_GT_LotterySpinResult* /*record*/) {}
    // Monthly calendar: the lobby's block was refreshed.
    virtual void onUpdateMonthSign() {}
};

// What the reply handling asks of the lobby.
class CToolChannelHost {
public:
    virtual ~CToolChannelHost() = default;
    virtual void ClearNoticeLayer() = 0;
    virtual void DestroyToolSocket(bool clearNotice) = 0;
    // A toast of a UTF-8 text.
    virtual void ShowToolToast(const std::string& text) = 0;
    virtual void onUpdateUserInfo() = 0;
    // The waiting dialog under the tag (visible ones only when asked), null
    // when there is none.
    virtual CToolReplyListener* FindToolDialog(int tag, bool visibleOnly) = 0;
    // A new lobby bank dialog (z 3, tag 10).
    virtual void OpenToolBankDialog() = 0;
    // A new pay-type choice (z 10).
    virtual void OpenPayTypeDialog() = 0;
    virtual void OpenWebPage(const std::string& url) = 0;
    // The blocks the turntable and the calendar read (replies 181 and 185).
    virtual void StoreLotteryData(const CMD_GT_LotteryDataResult& /*block*/) {}
    virtual void StoreMonthSign(const CMD_GT_MonthSignResult& /*block*/) {}
};

// A GB2312 text field of at most `capacity` bytes (read up to its NUL) as
// UTF-8.
std::string ToolWireText(const char* field, size_t capacity);

// The web-pay page for an order: 14 random characters R, the key (prefix +
// R), the text "orderid=...&gameid=...&appkey=<word>" cut to 255 bytes,
// enciphered and encoded; psign = UrlEncode(R + cipher). Empty when no random
// text could be made.
std::string BuildWebPayUrl(const std::string& payServiceUrl, const std::string& keyPrefix,
                           const std::string& appWord, const char* orderId, size_t orderIdCapacity,
                           uint32_t gameId, const std::string& randomText);

// Handles one tool reply. Packets of other main commands and unknown subs
// are ignored. Returns whether the packet was taken (passed its size test).
bool HandleToolReply(CToolChannelHost& host, uint16_t main, uint16_t sub, const void* data, size_t size);
