/*
 * Takes one tool-server packet at a time and turns it into changes of g_GlobalUnits, toasts and
 * calls on open dialogs. HandleToolReply looks up the reply's rule, may end the exchange, tests
 * the size and then runs the handler, which works on a copy of the packet in a typed record. The
 * scene is reached only through CToolChannelHost, whose connection carries one request, so the
 * point at which a handler ends the exchange matters to what it shows or opens next. The request
 * record and the pay page address are built here too.
 */
#include "Views/Scenes/Lobbyscene/ToolReply.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "Common/ScoreMath.h"
#include "Common/UtilexTools.h"
#include "Common/XXTea.h"
#include "Views/Dialogs/DialogRules.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "engine/base/Log.h"
#include "engine/services/Settings.h"

namespace {

constexpr const char* kTag = "tool";

// A copy of a reply record: the packet bytes (at most the record's size)
// over a zeroed record, so fields past a short packet read as zero.
template <class T>
T ReadRecord(const void* data, size_t size) {
    // Raw bytes are copied over the record, which is sound only for trivially copyable types. A
    // record with a constructor or a string member stops the build here.
    static_assert(std::is_trivially_copyable_v<T>);
    T record;
    std::memset(&record, 0, sizeof(record));
    if (data != nullptr) {
        std::memcpy(&record, data, size < sizeof(T) ? size : sizeof(T));
    }
    return record;
}

// A local id of 0 or below matches nothing, so the zeroed id of a short packet cannot pass while
// no user is logged on.
bool UidMatches(uint32_t uid) {
    return g_GlobalUnits.m_dwUserID > 0 && uid == static_cast<uint32_t>(g_GlobalUnits.m_dwUserID);
}

// An empty field shows no toast, which lets handlers call this without looking at the text first.
// The second test covers a field that holds bytes but converts to nothing.
void ToastText(CToolChannelHost& host, const char* field, size_t capacity) {
    if (field[0] == '\0') {
        return;
    }
    const std::string text = ToolWireText(field, capacity);
    if (!text.empty()) {
        host.ShowToolToast(text);
    }
}

// Both values replace the stored ones, they are not added. The panel is refreshed last because it
// shows what has just been stored.
void StoreScores(CToolChannelHost& host, int32_t score, int32_t bankScore) {
    g_GlobalUnits.m_lScore = score;
    g_GlobalUnits.m_lBankScore = bankScore;
    host.onUpdateUserInfo();
}

// Clear the waiting notice, then close the connection and free the slot.
void EndExchange(CToolChannelHost& host) {
    host.ClearNoticeLayer();
    // The notice went in the step before, so the host is told not to clear it again.
    host.DestroyToolSocket(false);
}

// Finds a dialog even while it is hidden. The result is null when it is not open, so callers test
// it before use.
CToolReplyListener* Dialog(CToolChannelHost& host, int tag) {
    return host.FindToolDialog(tag, false);
}

// Values are stored only for result 0 and the current user. Any other answer just ends the
// exchange and leaves the web pay and shop flags as they were, so they still apply to a later
// refresh.
void OnRefreshScore(CToolChannelHost& host, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestScoreResult>(data, size);
    if (r.nResult == 0 && UidMatches(r.dwUserID)) {
        g_GlobalUnits.m_lScore = r.lScore;
        g_GlobalUnits.m_lTickets = r.lTickets;
        g_GlobalUnits.m_dwExperience = r.dwExperience;
        g_GlobalUnits.m_lBankScore = r.lBankScore;
        g_GlobalUnits.m_UserBlock.dwScoreWord20 = r.dwWord20;
        g_GlobalUnits.m_UserBlock.dwScoreWord28 = r.dwWord28;
        host.onUpdateUserInfo();
        g_GlobalUnits.m_bWebPayPending = 0;
        // The exchange ends before a new bank dialog opens: that dialog asks
        // for a refresh of its own as it enters, and ending afterwards would
        // close its connection and free its request.
        EndExchange(host);
        // A nonzero m_bShopRefreshScore marks a refresh that must not bring up the bank. It serves
        // once: this answer sets it back to 0, and the next refresh updates the open bank dialog
        // or opens a new one.
        if (g_GlobalUnits.m_bShopRefreshScore == 0) {
            if (CToolReplyListener* bank = Dialog(host, TOOL_DIALOG_BANK)) {
                bank->UpdateBankScoreInfo();
            } else {
                host.OpenToolBankDialog();
            }
        } else {
            g_GlobalUnits.m_bShopRefreshScore = 0;
        }
        return;
    }
    EndExchange(host);
}

void OnBankOperate(CToolChannelHost& host, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestBankOperateResult>(data, size);
    host.ClearNoticeLayer();
    if (r.nResult == 0) {
        if (UidMatches(r.dwUserID)) {
            StoreScores(host, r.lScore, r.lBankScore);
        }
        host.ShowToolToast(TOOL_TEXT_BANK_DONE);
        if (CToolReplyListener* bank = Dialog(host, TOOL_DIALOG_BANK)) {
            bank->UpdateBankScoreInfo();
        }
    } else {
        ToastText(host, r.szText, sizeof(r.szText));
    }
    // False keeps the toast: the waiting notice was cleared at the top, and clearing at this point
    // would remove the text just shown.
    host.DestroyToolSocket(false);
}

void OnLoanInfo(CToolChannelHost& host, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestLoanInfoResult>(data, size);
    // This handler has no UidMatches test; being logged on is the condition for storing anything.
    // The exchange is already over, since the loan rule has EndMode::First.
    if (g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    if (r.nResult == 0) {
        g_GlobalUnits.m_lScore = r.lScore;
        g_GlobalUnits.m_lBankScore = r.lBankScore;
        if (CToolReplyListener* bank = Dialog(host, TOOL_DIALOG_BANK)) {
            bank->onUpdateJiekuan(r.lLoanValue1, r.lLoanValue2);
            bank->UpdateBankScoreInfo();
        }
    }
    ToastText(host, r.szText, sizeof(r.szText));
}

void OnMobilePayList(CToolChannelHost& host, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestMobilePayListResult>(data, size);
    uint32_t count = r.dwCount;
    // The server's count is bounded before it is stored or used as a loop limit, so neither item
    // array is indexed past MAX_MOBILE_PAY_ITEM. A shorter list leaves older entries behind it, so
    // readers have to go by m_nMobilePayItemCount.
    if (count > static_cast<uint32_t>(MAX_MOBILE_PAY_ITEM)) {
        count = MAX_MOBILE_PAY_ITEM;
    }
    g_GlobalUnits.m_nMobilePayItemCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        g_GlobalUnits.m_MobilePayItem[i] = r.Items[i];
    }
    EndExchange(host);
}

void OnWebPayOrder(CToolChannelHost& host, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestWebPayOrderResult>(data, size);
    // Ending first lets the refusal text below stay on screen, as clearing the notice later would
    // take a toast away.
    EndExchange(host);
    if (!UidMatches(r.dwUserID)) {
        return;
    }
    // Set for the current user's order before the result is looked at. An accepted score refresh
    // sets it back to 0.
    g_GlobalUnits.m_bWebPayPending = 1;
    if (r.nResult != 0) {
        ToastText(host, r.szText, sizeof(r.szText));
        return;
    }
    std::string random;
    // The random text is part of the cipher key and travels in the address, so without it no page
    // can be opened. The user has seen no toast by then; only the log tells.
    if (!CUtilexTools::GetRandomString(&random, WEB_PAY_RANDOM_LENGTH, true)) {
        ENG_LOGW(kTag, "web pay: no random text, the page is not opened");
        return;
    }
    auto& settings = eng::Settings::shared();
    const std::string url =
        BuildWebPayUrl(lobbyweb::PayServiceUrl(),
                       settings.getString(SETTINGS_KEY_WEB_PAY_KEY_PREFIX, WEB_PAY_KEY_PREFIX_DEFAULT),
                       settings.getString(SETTINGS_KEY_WEB_PAY_APP_WORD, WEB_PAY_APP_WORD_DEFAULT),
                       r.szOrderID, sizeof(r.szOrderID), g_GlobalUnits.m_dwGameID, random);
    if (!url.empty()) {
        host.OpenWebPage(url);
    }
}

// Messages arrive one row per packet. Each ordinary row is added to m_CloudMsgArray and leaves the
// exchange open for the next; an end row, or a row with a message count of 0, is not stored and
// closes it. Only a visible exchange dialog is told that loading has finished.
void OnMsgListRow(CToolChannelHost& host, const void* data, size_t size) {
    const auto row = ReadRecord<CMD_GP_RequestCouldMsgResult>(data, size);
    if (row.cbEndFlag != 0 || row.dwMsgCount == 0) {
        EndExchange(host);
        if (CToolReplyListener* box = host.FindToolDialog(TOOL_DIALOG_EXCHANGE, true)) {
            box->onLoadFinish();
        }
        return;
    }
    CMD_GP_RequestCouldMsgResult kept = row;
    kept.cbEndFlag = 0;
    // The last byte of both texts is forced to zero, so a field the server filled completely loses
    // its last byte but can be read as a C string.
    kept.szTitle[sizeof(kept.szTitle) - 1] = '\0';
    kept.szContent[sizeof(kept.szContent) - 1] = '\0';
    g_GlobalUnits.m_CloudMsgArray.Add(kept);
}

// dwChange selects which part of the record is taken over; the other fields are ignored. An
// unknown change code with result 0 alters nothing stored, yet still shows the text and refreshes
// the panel and the account dialog.
void OnModifyUserInfo(CToolChannelHost& host, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestModifyUserInfoResult>(data, size);
    if (!UidMatches(r.dwUserID)) {
        return;
    }
    if (r.nResult == 0) {
        switch (r.dwChange) {
            case TOOL_MODIFY_FACE:
                g_GlobalUnits.m_wFaceID = r.wFaceID;
                break;
            case TOOL_MODIFY_PASSWORD: {
                // The remembered digest of this account follows the change
                // only now that the server took it.
                const std::string digest(r.szPassword, strnlen(r.szPassword, sizeof(r.szPassword) - 1));
                if (dialogrules::StoreChangedPassword(
                        eng::Settings::shared(),
                        ToolWireText(g_GlobalUnits.m_szAccounts, sizeof(g_GlobalUnits.m_szAccounts)),
                        digest) > 0) {
                    ENG_LOGI(kTag, "the remembered password of this account follows the change");
                }
                // The byte count is that of the global field, so the record's field must be at
                // least as long. The same holds for the nickname copy.
                std::memcpy(g_GlobalUnits.m_szPassword, r.szPassword, sizeof(g_GlobalUnits.m_szPassword));
                g_GlobalUnits.m_szPassword[sizeof(g_GlobalUnits.m_szPassword) - 1] = '\0';
                break;
            }
            case TOOL_MODIFY_NICKNAME:
                g_GlobalUnits.m_cbGender = r.cbGender;
                std::memcpy(g_GlobalUnits.m_szNickName, r.szNickName, sizeof(g_GlobalUnits.m_szNickName));
                g_GlobalUnits.m_szNickName[sizeof(g_GlobalUnits.m_szNickName) - 1] = '\0';
                break;
            default:
                break;
        }
        ToastText(host, r.szText, sizeof(r.szText));
        host.onUpdateUserInfo();
        if (CToolReplyListener* account = Dialog(host, TOOL_DIALOG_ACCOUNT)) {
            account->onUpdateUserInfo();
        }
    } else {
        ToastText(host, r.szText, sizeof(r.szText));
    }
}

// The three streams that keep pointer lists: a first-row flag releases the
// old list, an end row (not stored) ends the exchange.
void OnPayTypeRow(CToolChannelHost& host, const void* data, size_t size) {
    const auto row = ReadRecord<CMD_GP_ReqeustPayTypeResult>(data, size);
    // The first-row test comes before the end test, so one packet with both flags leaves an empty
    // list. A list of three types comes as a first row, two plain rows and an end row.
    if (row.dwFirst == 1) {
        g_GlobalUnits.OnReleasePayType();
    }
    if (row.cbEndFlag != 0) {
        host.OpenPayTypeDialog();
        EndExchange(host);
        return;
    }
    // The list holds a heap copy, as the local record ends with this call. OnReleasePayType is the
    // way the old copies go when a new list starts.
    auto* kept = new CMD_GP_ReqeustPayTypeResult(row);
    kept->szPayTypeName[sizeof(kept->szPayTypeName) - 1] = '\0';
    g_GlobalUnits.m_PayTypeArray.Add(kept);
}

void OnGoodsRow(CToolChannelHost& host, const void* data, size_t size) {
    const auto row = ReadRecord<CMD_GT_RequestGoodsList>(data, size);
    if (row.dwFirst == 1) {
        g_GlobalUnits.OnReleaseGoodsList();
    }
    // The end row carries no goods. The dialog reloads only now, when the list is complete, and
    // not once per row.
    if (row.cbEndFlag != 0) {
        if (CToolReplyListener* exchange = Dialog(host, TOOL_DIALOG_EXCHANGE)) {
            exchange->onReloadData();
        }
        EndExchange(host);
        return;
    }
    auto* kept = new CMD_GT_RequestGoodsList(row);
    kept->szGoodsName[sizeof(kept->szGoodsName) - 1] = '\0';
    g_GlobalUnits.m_GoodsArray.Add(kept);
}

void OnShareRow(CToolChannelHost& host, const void* data, size_t size) {
    const auto row = ReadRecord<CMD_GT_RequestMobileShareResult>(data, size);
    if (row.dwFirst == 1) {
        g_GlobalUnits.OnReleaseMobileShareList();
    }
    if (row.cbEndFlag != 0) {
        // The invite count is taken from the end row alone, before the dialog redraws, so that the
        // redraw can use it.
        g_GlobalUnits.m_dwInviteCount = row.dwInviteCount;
        if (CToolReplyListener* share = Dialog(host, TOOL_DIALOG_SHARE)) {
            share->onUpdateShare();
        }
        EndExchange(host);
        return;
    }
    auto* kept = new CMD_GT_RequestMobileShareResult(row);
    kept->szFriendName[sizeof(kept->szFriendName) - 1] = '\0';
    g_GlobalUnits.m_MobileShareArray.Add(kept);
}

// The rule for this reply is Open and nothing here ends the exchange. A refusal shows its text and
// changes nothing else.
void OnExchangeGoods(CToolChannelHost& host, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestTextResult>(data, size);
    ToastText(host, r.szText, sizeof(r.szText));
    if (r.nResult == 0 && r.dwValue > 0 && g_GlobalUnits.m_dwUserID > 0) {
        // An unsigned gain: it never lowers the bank, and a sum past the
        // range is held at its bound until the next refresh.
        g_GlobalUnits.m_lBankScore =
            scoremath::SaturatedAdd(g_GlobalUnits.m_lBankScore, int64_t(r.dwValue), "exchange bank score");
        host.onUpdateUserInfo();
    }
    if (r.nResult == 0) {
        if (CToolReplyListener* exchange = Dialog(host, TOOL_DIALOG_EXCHANGE)) {
            exchange->ClearWnd();
        }
    }
}

void OnAccountFormal(CToolChannelHost& host, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestTextResult>(data, size);
    ToastText(host, r.szText, sizeof(r.szText));
    // Only the answer to a make-formal request, with the digest it sent,
    // makes the account formal: a name check's answer never does.
    const bool pending = g_GlobalUnits.m_bFormalPending != 0 && g_GlobalUnits.m_szNewPassword[0] != '\0';
    // The flag is read first and then cleared whatever the answer says, so one request covers one
    // answer and a refused attempt has to set it again.
    g_GlobalUnits.m_bFormalPending = 0;
    if (r.nResult == 0 && r.dwValue == 0 && !pending) {
        ENG_LOGW(kTag, "a formal-account answer without a make-formal request is not applied");
        return;
    }
    // A value other than 0 with result 0 gets no further than its toast; only the pair 0 and 0
    // changes the account.
    if (r.nResult == 0 && r.dwValue == 0) {
        g_GlobalUnits.m_bGuestAccount = 0;
        if (g_GlobalUnits.m_dwUserID > 0) {
            std::memcpy(g_GlobalUnits.m_szPassword, g_GlobalUnits.m_szNewPassword,
                        sizeof(g_GlobalUnits.m_szPassword));
            g_GlobalUnits.m_szPassword[sizeof(g_GlobalUnits.m_szPassword) - 1] = '\0';
        }
        if (CToolReplyListener* account = Dialog(host, TOOL_DIALOG_ACCOUNT)) {
            account->onDestroyZhuanZheng();
            account->onClickClose();
        }
    }
}

void OnFishLevel(CToolChannelHost& host, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestFishLvResult>(data, size);
    if (r.nResult == 0 && UidMatches(r.dwUserID)) {
        g_GlobalUnits.m_dwUserLevel = r.dwLevel;
        g_GlobalUnits.m_llCurExperience = r.llExperience;
        // Keeps the low 32 bits for the older counter: an experience of 4294967301 is stored here
        // as 5, while m_llCurExperience holds the full value.
        g_GlobalUnits.m_dwExperience = static_cast<uint32_t>(r.llExperience & 0xFFFFFFFF);
        g_GlobalUnits.m_llNextExperience = r.llNextExperience;
        g_GlobalUnits.m_lScore = r.lScore;
        g_GlobalUnits.m_lTickets = r.lTickets;
        host.onUpdateUserInfo();
        if (CToolReplyListener* account = Dialog(host, TOOL_DIALOG_ACCOUNT)) {
            account->onUpdateUserInfo();
        }
    }
    // Reached for a refused or foreign answer too, so the waiting notice does not outlast the
    // reply.
    EndExchange(host);
}

void OnShareGetScore(CToolChannelHost& host, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestShareGetScoreResult>(data, size);
    if (UidMatches(r.dwUserID)) {
        if (r.nResult == 0) {
            // The entry leaves the list before the share dialog updates, so the dialog does not
            // draw a reward that was just collected.
            g_GlobalUnits.onDelMobileShareList(r.dwUserID, r.dwFriendID, r.dwFriendLevel);
            if (r.lTickets > 0) {
                // Here the reply holds a gain to add, unlike the score and level replies, whose
                // ticket value replaces the stored one.
                g_GlobalUnits.m_lTickets =
                    scoremath::SaturatedAdd(g_GlobalUnits.m_lTickets, r.lTickets, "share tickets");
            }
            if (CToolReplyListener* share = Dialog(host, TOOL_DIALOG_SHARE)) {
                share->onUpdateShare();
            }
        }
        ToastText(host, r.szText, sizeof(r.szText));
    }
    // NoticeFirst has already cleared the waiting notice, so only the connection is closed and the
    // toast stays.
    host.DestroyToolSocket(false);
}

void OnWheelTime(CToolChannelHost& host, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestWheelTime>(data, size);
    // A reply marked as not valid leaves the wheel's time as it was, but still closes the
    // connection.
    if (r.cbValid != 0) {
        if (CToolReplyListener* wheel = Dialog(host, TOOL_DIALOG_WHEEL)) {
            wheel->onUpdateLotteryTime(r.nTimeValue, r.nFreeDraws > 0);
        }
    }
    host.DestroyToolSocket(false);
}

// Two replies share this record and its score handling; sub tells them apart afterwards. A
// refusal, or an answer for another user, stores nothing and only shows the server's text.
void OnGiftOrRating(CToolChannelHost& host, uint16_t sub, const void* data, size_t size) {
    const auto r = ReadRecord<CMD_GT_RequestBankOperateResult>(data, size);
    if (r.nResult == 0 && UidMatches(r.dwUserID)) {
        StoreScores(host, r.lScore, r.lBankScore);
        if (sub == TOOL_GET_PAY_GIFT_RESULT) {
            g_GlobalUnits.m_bPayGiftTaken = 1;
            g_GlobalUnits.m_nPayGiftCount =
                scoremath::SaturatedAdd(g_GlobalUnits.m_nPayGiftCount, -1, "pay gift count");
            if (CToolReplyListener* gift = Dialog(host, TOOL_DIALOG_DAILY_GIFT)) {
                gift->onClickClose();
            }
        } else {
            eng::Settings::shared().setBool(SETTINGS_KEY_RATING_REWARD, true);
            // Written out at once, so that the taken reward is still known if the program ends
            // soon after.
            eng::Settings::shared().flush();
        }
    }
    ToastText(host, r.szText, sizeof(r.szText));
}

// How a reply ends the exchange, and its size test.
enum class EndMode { First, After, Open, NoticeFirst };
// Exact refuses a longer packet as well as a shorter one. AtLeast accepts extra bytes at the end,
// which ReadRecord leaves out when they lie past the record.
enum class SizeRule { Exact, AtLeast, Any };

// One row per reply code: the size test it has to pass and the moment its exchange ends.
struct ReplyRule {
    uint16_t sub;
    SizeRule rule;
    size_t size;
    EndMode end;
};

// First ends the exchange before the size test, NoticeFirst clears only the notice there, and
// After and Open leave both to the handler. A new reply needs a row here and a case in
// HandleToolReply: without the row it is refused, without the case it is accepted and does
// nothing. A refresh score reply of 31 or 33 bytes fails its Exact 32 and is dropped.
constexpr ReplyRule kReplyRules[] = {
    {TOOL_REFRESH_SCORE_RESULT, SizeRule::Exact, 32, EndMode::After},
    {TOOL_BANK_OPERATE_RESULT, SizeRule::AtLeast, 272, EndMode::After},
    {TOOL_LOAN_INFO_RESULT, SizeRule::AtLeast, 148, EndMode::First},
    {TOOL_MOBILE_PAY_LIST_RESULT, SizeRule::Exact, 2404, EndMode::After},
    {TOOL_LOTTERY_DATA_RESULT, SizeRule::AtLeast, 48, EndMode::After},
    {TOOL_LOTTERY_SPIN_RESULT, SizeRule::AtLeast, 148, EndMode::After},
    {TOOL_MONTH_SIGN_RESULT, SizeRule::AtLeast, TOOL_MONTH_SIGN_RESULT_SIZE, EndMode::After},
    {TOOL_WEB_PAY_ORDER_RESULT, SizeRule::Exact, 140, EndMode::After},
    {TOOL_MSG_LIST_RESULT, SizeRule::AtLeast, 600, EndMode::Open},
    {TOOL_SET_MSG_STATE_RESULT, SizeRule::Any, 0, EndMode::First},
    {TOOL_MODIFY_USER_INFO_RESULT, SizeRule::AtLeast, 216, EndMode::First},
    {TOOL_FEEDBACK_RESULT, SizeRule::Any, 0, EndMode::First},
    {TOOL_PAY_TYPE_LIST_RESULT, SizeRule::Exact, 84, EndMode::Open},
    {TOOL_RESERVED_204_RESULT, SizeRule::Exact, TOOL_RESERVED_204_SIZE, EndMode::After},
    {TOOL_GOODS_LIST_RESULT, SizeRule::Exact, 92, EndMode::Open},
    {TOOL_EXCHANGE_GOODS_RESULT, SizeRule::Exact, 136, EndMode::Open},
    {TOOL_ACCOUNT_FORMAL_RESULT, SizeRule::Exact, 136, EndMode::Open},
    {TOOL_LOTTERY_FLAG_RESULT, SizeRule::Exact, 8, EndMode::After},
    {TOOL_CONTINUITY_AWARD_RESULT, SizeRule::Exact, 144, EndMode::After},
    {TOOL_USER_FISH_LEVEL_RESULT, SizeRule::Exact, 40, EndMode::After},
    {TOOL_SHARE_INFO_RESULT, SizeRule::Exact, 56, EndMode::Open},
    {TOOL_SHARE_GET_SCORE_RESULT, SizeRule::Exact, 148, EndMode::NoticeFirst},
    {TOOL_SHARE_KEY_RESULT, SizeRule::Exact, 136, EndMode::NoticeFirst},
    {TOOL_SHARE_SUCCESS_RESULT, SizeRule::Exact, 8, EndMode::NoticeFirst},
    {TOOL_WHEEL_RECORD, SizeRule::Exact, 120, EndMode::Open},
    {TOOL_WHEEL_TIME, SizeRule::Exact, 16, EndMode::NoticeFirst},
    {TOOL_WHEEL_SINGLE_RESULT, SizeRule::Exact, 148, EndMode::First},
    {TOOL_WHEEL_BATCH_RESULT, SizeRule::Exact, 824, EndMode::First},
    {TOOL_GET_PAY_GIFT_RESULT, SizeRule::Exact, 272, EndMode::First},
    {TOOL_RATING_REWARD_RESULT, SizeRule::Exact, 272, EndMode::First},
};

const ReplyRule* FindRule(uint16_t sub) {
    for (const ReplyRule& rule : kReplyRules) {
        if (rule.sub == sub) {
            return &rule;
        }
    }
    return nullptr;
}

bool SizePasses(const ReplyRule& rule, size_t size) {
    switch (rule.rule) {
        case SizeRule::Exact:
            return size == rule.size;
        case SizeRule::AtLeast:
            return size >= rule.size;
        case SizeRule::Any:
            return true;
    }
    // Reached only by a value outside the enum, which then counts as a failed test.
    return false;
}

// Replies whose "payload null" (an empty packet) ends the exchange ahead of
// the size test; 208 and 210 then do nothing at all.
bool EmptyPayloadEnds(uint16_t sub) {
    // The rules of these five are After or Open, so without this step the size test would drop
    // their empty packet and leave the waiting notice and the connection in place.
    return sub == TOOL_REFRESH_SCORE_RESULT || sub == TOOL_PAY_TYPE_LIST_RESULT ||
           sub == TOOL_GOODS_LIST_RESULT || sub == TOOL_LOTTERY_FLAG_RESULT || sub == TOOL_SHARE_INFO_RESULT;
}

}  // namespace

// Frees the payload, so a pointer taken from pBuffer earlier is dead after this call.
void tagToolRequest::Clear() {
    wMainCmdID = 0;
    wSubCmdID = 0;
    pBuffer.reset();
    wDataSize = 0;
}

// The record is copied, so the caller's may go out of scope at once. It must not point into this
// request's own buffer, which Clear frees before the copy. A null record or a size of 0 gives a
// request with its command ids and no payload.
void tagToolRequest::Fill(uint16_t sub, const void* record, uint16_t size) {
    Clear();
    wMainCmdID = TOOL_MAIN_SERVICE;
    wSubCmdID = sub;
    if (record != nullptr && size > 0) {
        pBuffer = std::make_unique<uint8_t[]>(size);
        std::memcpy(pBuffer.get(), record, size);
        wDataSize = size;
    }
}

// Pass the size of the whole field as capacity, because a wire field may be full and have no
// terminating zero.
std::string ToolWireText(const char* field, size_t capacity) {
    return a2u(FieldText(field, capacity).c_str());
}

// The plain text names the order, the game id and the app word: order "A1" and game 77 give
// "orderid=A1&gameid=77&appkey=" and then the word. It is encrypted under prefix plus random text,
// and the random text is sent in front of the cipher, so that a receiver who holds the prefix can
// form the same key. The result is empty when there is no random text.
std::string BuildWebPayUrl(const std::string& payServiceUrl, const std::string& keyPrefix,
                           const std::string& appWord, const char* orderId, size_t orderIdCapacity,
                           uint32_t gameId, const std::string& randomText) {
    if (randomText.empty()) {
        return {};
    }
    const std::string order = FieldText(orderId, orderIdCapacity);
    // Takes 95 characters and the zero. The fixed words and a ten-digit game id need 34, which
    // leaves 61 for the order id before the head is cut.
    char head[96];
    std::snprintf(head, sizeof(head), "orderid=%s&gameid=%u&appkey=", order.c_str(), gameId);
    std::string plain = std::string(head) + appWord;
    if (plain.size() > WEB_PAY_PLAIN_LIMIT) {
        // The cut falls at the end, so an overlong text loses the tail of the app word first.
        plain.resize(WEB_PAY_PLAIN_LIMIT);
    }
    const std::string key = keyPrefix + randomText;
    const std::string cipher = xxtea_encrypt(plain, key);
    return payServiceUrl + "/MobilePay.aspx?psign=" + CUtilexTools::UrlEncode(randomText + cipher);
}

// True means the reply passed its size test and was dispatched, not that the server agreed. False
// covers another main command, an unknown reply code, a wrong size and the empty packets that stop
// early.
bool HandleToolReply(CToolChannelHost& host, uint16_t main, uint16_t sub, const void* data, size_t size) {
    if (main != TOOL_MAIN_SERVICE) {
        return false;
    }
    const ReplyRule* rule = FindRule(sub);
    if (rule == nullptr) {
        return false;
    }
    // Other empty packets go on from here: they still get their rule's early ending and then fail
    // the size test, except under SizeRule::Any, where no record is read.
    if (size == 0 || data == nullptr) {
        if (EmptyPayloadEnds(sub)) {
            EndExchange(host);
            return false;
        }
        if (sub == TOOL_EXCHANGE_GOODS_RESULT || sub == TOOL_ACCOUNT_FORMAL_RESULT) {
            return false;
        }
    }
    // With First, even a reply of the wrong size takes the waiting notice away and closes the
    // connection. With NoticeFirst such a reply removes the notice only, because the handler that
    // would close the connection is not run.
    if (rule->end == EndMode::First) {
        EndExchange(host);
    } else if (rule->end == EndMode::NoticeFirst) {
        host.ClearNoticeLayer();
    }
    if (!SizePasses(*rule, size)) {
        ENG_LOGW(kTag, "reply %u of %zu bytes dropped", sub, size);
        return false;
    }
    switch (sub) {
        case TOOL_REFRESH_SCORE_RESULT:
            OnRefreshScore(host, data, size);
            break;
        case TOOL_BANK_OPERATE_RESULT:
            OnBankOperate(host, data, size);
            break;
        case TOOL_LOAN_INFO_RESULT:
            OnLoanInfo(host, data, size);
            break;
        case TOOL_MOBILE_PAY_LIST_RESULT:
            OnMobilePayList(host, data, size);
            break;
        case TOOL_LOTTERY_SPIN_RESULT: {
            const auto r = ReadRecord<CMD_GT_LotterySpinResult>(data, size);
            // The exchange is over before the turntable hears of the result, so a request the
            // dialog makes in response is not closed by this reply.
            EndExchange(host);
            g_GlobalUnits.m_bShopRefreshScore = 0;
            if (UidMatches(r.dwUserID)) {
                if (CToolReplyListener* turntable = Dialog(host, TOOL_DIALOG_TURNTABLE)) {
                    // The listener gets the address of a local record, so it has to copy what it
                    // wants to keep after the call.
                    turntable->onLotterySpinResult(&r);
                }
            }
            break;
        }
        case TOOL_LOTTERY_DATA_RESULT: {
            const auto r = ReadRecord<CMD_GT_LotteryDataResult>(data, size);
            EndExchange(host);
            // Stored before the turntable is told, because the dialog can read the ring values
            // from the lobby. The block is kept even when no turntable is open.
            host.StoreLotteryData(r);
            if (CToolReplyListener* turntable = Dialog(host, TOOL_DIALOG_TURNTABLE)) {
                turntable->onUpdateLotteryData();
            }
            break;
        }
        case TOOL_MONTH_SIGN_RESULT: {
            const auto r = ReadRecord<CMD_GT_MonthSignResult>(data, size);
            EndExchange(host);
            // Unlike the ring values, the calendar belongs to one user, so a block for another id
            // is neither stored nor shown.
            if (UidMatches(r.dwUserID)) {
                host.StoreMonthSign(r);
                if (CToolReplyListener* calendar = Dialog(host, TOOL_DIALOG_MONTH_SIGN)) {
                    calendar->onUpdateMonthSign();
                }
            }
            break;
        }
        case TOOL_WEB_PAY_ORDER_RESULT:
            OnWebPayOrder(host, data, size);
            break;
        case TOOL_MSG_LIST_RESULT:
            OnMsgListRow(host, data, size);
            break;
        case TOOL_MODIFY_USER_INFO_RESULT:
            OnModifyUserInfo(host, data, size);
            break;
        case TOOL_FEEDBACK_RESULT:
            // Any size is accepted and the body is not read. The exchange has already ended, so
            // the toast is not cleared away.
            host.ShowToolToast(TOOL_TEXT_FEEDBACK_DONE);
            break;
        case TOOL_PAY_TYPE_LIST_RESULT:
            OnPayTypeRow(host, data, size);
            break;
        case TOOL_GOODS_LIST_RESULT:
            OnGoodsRow(host, data, size);
            break;
        case TOOL_EXCHANGE_GOODS_RESULT:
            OnExchangeGoods(host, data, size);
            break;
        case TOOL_ACCOUNT_FORMAL_RESULT:
            OnAccountFormal(host, data, size);
            break;
        case TOOL_LOTTERY_FLAG_RESULT: {
            const auto r = ReadRecord<CMD_GT_RequestLotteryFlagResult>(data, size);
            EndExchange(host);
            if (UidMatches(r.dwUserID)) {
                // Any nonzero flag is stored as 1, so the field holds 0 or 1.
                g_GlobalUnits.m_bLotteryShown = r.dwFlag != 0 ? 1 : 0;
            }
            break;
        }
        case TOOL_CONTINUITY_AWARD_RESULT: {
            const auto r = ReadRecord<CMD_GT_RequestContinuityAwardResult>(data, size);
            g_GlobalUnits.m_bShopRefreshScore = 0;
            // The exchange ends first: clearing the waiting notice afterwards
            // would take the toast with it.
            EndExchange(host);
            if (UidMatches(r.dwUserID)) {
                ToastText(host, r.szText, sizeof(r.szText));
            }
            break;
        }
        case TOOL_USER_FISH_LEVEL_RESULT:
            OnFishLevel(host, data, size);
            break;
        case TOOL_SHARE_INFO_RESULT:
            OnShareRow(host, data, size);
            break;
        case TOOL_SHARE_GET_SCORE_RESULT:
            OnShareGetScore(host, data, size);
            break;
        case TOOL_SHARE_KEY_RESULT: {
            const auto r = ReadRecord<CMD_GT_RequestTextResult>(data, size);
            // In this reply dwValue holds the user id, while in the exchange reply the same field
            // of the same record is the gain.
            if (UidMatches(r.dwValue)) {
                ToastText(host, r.szText, sizeof(r.szText));
            }
            host.DestroyToolSocket(false);
            break;
        }
        case TOOL_SHARE_SUCCESS_RESULT: {
            const auto r = ReadRecord<CMD_GT_RequestShareSuccessResult>(data, size);
            // A failure or another user's answer passes without a toast; the connection is closed
            // in both cases.
            if (r.nResult == 0 && UidMatches(r.dwUserID)) {
                host.ShowToolToast(TOOL_TEXT_SHARE_DONE);
            }
            host.DestroyToolSocket(false);
            break;
        }
        case TOOL_WHEEL_RECORD: {
            const auto row = ReadRecord<CMD_GP_RequestPCLotteryRecord>(data, size);
            // Rows reach the wheel one by one and do not end the exchange. With no wheel open the
            // row is lost, as no list keeps it.
            if (CToolReplyListener* wheel = Dialog(host, TOOL_DIALOG_WHEEL)) {
                wheel->AddLotteryArrayInfo(&row);
            }
            break;
        }
        case TOOL_WHEEL_TIME:
            OnWheelTime(host, data, size);
            break;
        case TOOL_WHEEL_SINGLE_RESULT: {
            const auto r = ReadRecord<CMD_GP_RequestDaZhuanPanInfo>(data, size);
            // A successful draw has no toast here and goes to the wheel alone; a refusal shows the
            // server's text. The exchange was ended by the First rule, so that text stays.
            if (r.nResult == 0) {
                if (CToolReplyListener* wheel = Dialog(host, TOOL_DIALOG_WHEEL)) {
                    wheel->onStartRollLottery(&r);
                }
            } else {
                ToastText(host, r.szText, sizeof(r.szText));
            }
            break;
        }
        case TOOL_WHEEL_BATCH_RESULT: {
            const auto r = ReadRecord<CMD_GP_RequestLotteryBatchInfo>(data, size);
            // Follows the single draw, with the larger batch record passed by address for the
            // length of the call.
            if (r.nResult == 0) {
                if (CToolReplyListener* wheel = Dialog(host, TOOL_DIALOG_WHEEL)) {
                    wheel->onShowBatchResult(&r);
                }
            } else {
                ToastText(host, r.szText, sizeof(r.szText));
            }
            break;
        }
        case TOOL_GET_PAY_GIFT_RESULT:
        case TOOL_RATING_REWARD_RESULT:
            OnGiftOrRating(host, sub, data, size);
            break;
        case TOOL_RESERVED_204_RESULT:
            // Only the size counts for this reply: the body is not read, and the exchange ends.
            EndExchange(host);
            break;
        default:
            // 191: ended before the size test, nothing more.
            break;
    }
    return true;
}
