// The tool channel's reply handling against a recording host: what each reply
// puts into the client state, which dialog it tells, and when it ends the
// exchange (before or after its size test, or not at all).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Common/UtilexTools.h"
#include "Common/XXTea.h"
#include "RecordedSends.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "engine/services/Settings.h"

namespace {

constexpr uint32_t kUser = 1001;
// An id that SetUp never makes current; replies carrying it test what happens when the answer
// belongs to somebody else.
constexpr uint32_t kOtherUser = 2002;

// Stores each call as text, name first and arguments after it, so a test compares the whole list
// at once and a wrong order, a repeat or an extra call all fail. One type serves for every dialog
// tag because the handling only sees the listener interface.
struct FakeDialog : CToolReplyListener {
    std::vector<std::string> calls;
    void UpdateBankScoreInfo() override { calls.push_back("UpdateBankScoreInfo"); }
    void onUpdateJiekuan(int debt, int left) override {
        calls.push_back("onUpdateJiekuan " + std::to_string(debt) + " " + std::to_string(left));
    }
    void onLoadFinish() override { calls.push_back("onLoadFinish"); }
    void onReloadData() override { calls.push_back("onReloadData"); }
    void ClearWnd() override { calls.push_back("ClearWnd"); }
    void onUpdateUserInfo() override { calls.push_back("onUpdateUserInfo"); }
    void onDestroyZhuanZheng() override { calls.push_back("onDestroyZhuanZheng"); }
    void onClickClose() override { calls.push_back("onClickClose"); }
    void onUpdateShare() override { calls.push_back("onUpdateShare"); }
    // Copies the prize text into the log at once, so the entry does not depend on how long the row
    // stays alive. The text is read up to its NUL, so a row used here has to be terminated.
    void AddLotteryArrayInfo(const CMD_GP_RequestPCLotteryRecord* row) override {
        calls.push_back(std::string("AddLotteryArrayInfo ") + row->szPrize);
    }
    void onUpdateLotteryTime(int value, bool free) override {
        calls.push_back("onUpdateLotteryTime " + std::to_string(value) + (free ? " free" : " paid"));
    }
    void onStartRollLottery(const CMD_GP_RequestDaZhuanPanInfo* r) override {
        calls.push_back("onStartRollLottery " + std::to_string(r->nPrizeType));
    }
    // Logs the tenth entry instead of the first, so the test can tell that the batch arrived with
    // its far entries intact.
    void onShowBatchResult(const CMD_GP_RequestLotteryBatchInfo* r) override {
        calls.push_back("onShowBatchResult " + std::to_string(r->nPrizeType[9]));
    }
};

// Records what the handling asks of the lobby, in order.
struct FakeHost : CToolChannelHost {
    // One log for the different host calls, so tests can check the order between them, such as the
    // panel update before the end. Dialog lookups and opened web pages leave no entry here; pages
    // have their own list.
    std::vector<std::string> events;
    std::vector<std::string> toasts;
    // An entry means the dialog is open. A bare host.dialogs[tag] statement in a test opens one,
    // because operator[] inserts a default dialog. Map nodes do not move on insertion, so a
    // pointer handed out by FindToolDialog stays good while other dialogs are added.
    std::map<int, FakeDialog> dialogs;
    // A tag without an entry counts as visible, since operator[] yields false for it.
    std::map<int, bool> hidden;
    std::vector<std::string> pages;

    void ClearNoticeLayer() override { events.push_back("clear"); }
    void DestroyToolSocket(bool clearNotice) override {
        // The plus sign keeps a call that also clears the notice apart from a plain one. Since
        // ended() looks for the plain word, only calls with clearNotice false count as the end of
        // the exchange.
        events.push_back(clearNotice ? "destroy+" : "destroy");
    }
    void ShowToolToast(const std::string& text) override {
        events.push_back("toast");
        toasts.push_back(text);
    }
    void onUpdateUserInfo() override { events.push_back("panel"); }
    // Returns null for a dialog that is not open, and for a hidden one only if the caller asked
    // for visible dialogs. A hidden dialog is still found when visibleOnly is false, which is how
    // a test can tell the two kinds of lookup apart.
    CToolReplyListener* FindToolDialog(int tag, bool visibleOnly) override {
        auto it = dialogs.find(tag);
        if (it == dialogs.end() || (visibleOnly && hidden[tag])) {
            return nullptr;
        }
        return &it->second;
    }
    void OpenToolBankDialog() override { events.push_back("open bank"); }
    void OpenPayTypeDialog() override { events.push_back("open pay types"); }
    void OpenWebPage(const std::string& url) override { pages.push_back(url); }

    bool ended() const {
        for (const auto& e : events) {
            if (e == "destroy")
                return true;
        }
        return false;
    }
    // Inserts the dialog if it is absent, so asking about an unopened tag gives an empty list and
    // also leaves that dialog open for later replies.
    std::vector<std::string>& callsOf(int tag) { return dialogs[tag].calls; }
};

// Clears padding along with the members, so a test sets just the fields it is about and the rest
// read as zero. T has to be a plain wire struct: memset would wreck a member that owns memory or a
// virtual table pointer.
template <class T>
T Zeroed() {
    T r;
    std::memset(&r, 0, sizeof(r));
    return r;
}

using testsupport::Bytes;

// Writes a UTF-8 literal into a fixed field in the encoding u2a produces. The field is zeroed
// first and at most capacity - 1 bytes are copied, so a NUL always remains: with capacity 8 and 10
// converted bytes, 7 are copied and the last stays zero. Capacity must be at least 1, because 0 -
// 1 wraps to a huge size.
void PutGb(char* field, size_t capacity, const char* utf8) {
    const std::string gb = u2a(utf8);
    std::memset(field, 0, capacity);
    std::memcpy(field, gb.data(), std::min(gb.size(), capacity - 1));
}

// The handling writes into the process-wide g_GlobalUnits, so each test has to start from known
// values there. The host needs no reset between tests, since gtest builds a new fixture object for
// each one.
class ToolReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Settings::shared().useMemory();
        g_GlobalUnits.m_dwUserID = kUser;
        g_GlobalUnits.m_dwGameID = 501001;
        // Score, bank and tickets start non-zero and different from each other, so a test can tell
        // an untouched value from a cleared one and notice a mix-up between them.
        g_GlobalUnits.m_lScore = 100;
        g_GlobalUnits.m_lBankScore = 200;
        g_GlobalUnits.m_lTickets = 5;
        g_GlobalUnits.m_bShopRefreshScore = 0;
        g_GlobalUnits.m_bGuestAccount = 1;
        g_GlobalUnits.m_bPayGiftTaken = 0;
        g_GlobalUnits.m_nPayGiftCount = 1;
        g_GlobalUnits.m_nMobilePayItemCount = 7;
        // The two digests differ, so copying the new one over the current one is visible. Each is
        // 32 characters plus a NUL, so the fields must hold at least 33 bytes.
        std::strcpy(g_GlobalUnits.m_szPassword, "00000000000000000000000000000000");
        std::strcpy(g_GlobalUnits.m_szNewPassword, "11111111111111111111111111111111");
        g_GlobalUnits.m_bFormalPending = 0;
        // These lists live in the global and outlast a test. Rows left over from an earlier one
        // would raise the counts that the stream tests compare with exact numbers.
        g_GlobalUnits.OnReleaseGoodsList();
        g_GlobalUnits.OnReleasePayType();
        g_GlobalUnits.OnReleaseMobileShareList();
        g_GlobalUnits.m_CloudMsgArray.RemoveAll();
    }

    // Sends a reply under the tool main command. An empty vector goes in as a null pointer with
    // length 0, so the handling meets a definite null instead of whatever data() returns for an
    // empty vector.
    bool Handle(uint16_t sub, const std::vector<uint8_t>& data) {
        return HandleToolReply(host, TOOL_MAIN_SERVICE, sub, data.empty() ? nullptr : data.data(),
                               data.size());
    }

    FakeHost host;
};

// ---- Size tests and where the exchange ends ------------------------------------

struct EndCase {
    // Becomes part of the gtest name as well as the failure message, so it must be unique within
    // the table.
    const char* name;
    uint16_t sub;
    // Written as a number instead of sizeof, so a change in a struct's layout shows up as a
    // failing row. It must be at least 1, because the test subtracts one from an unsigned value.
    size_t goodSize;
    bool endsOnBadSize;   // "first": the exchange ends even when the size fails
    bool endsOnGoodSize;  // false for replies that leave the link open
};

// Takes the fixture from ToolReplyTest and adds only the parameter interface; TestWithParam would
// bring in a second ::testing::Test base. SetUp runs anew for every row.
class ToolReplyEnds : public ToolReplyTest, public ::testing::WithParamInterface<EndCase> {};

// Each row is sent twice, first one byte short and then at its full size, with an all-zero
// payload. The loan row, for example, must refuse 147 bytes yet end the exchange, then accept 148
// and end it again. The exchange row refuses 135 and accepts 136, and ends it neither time.
TEST_P(ToolReplyEnds, BadSizeIsDroppedAndEndsOnlyWhenTheTableSaysFirst) {
    const EndCase& c = GetParam();
    // One byte short of the size (exact and minimum sizes alike fail).
    EXPECT_FALSE(Handle(c.sub, std::vector<uint8_t>(c.goodSize - 1, 0)));
    EXPECT_EQ(host.ended(), c.endsOnBadSize) << c.name;
    FakeHost fresh;
    // Swaps in an empty recorder. Otherwise a "destroy" logged for the short packet would satisfy
    // the check on the full one.
    host = fresh;
    EXPECT_TRUE(Handle(c.sub, std::vector<uint8_t>(c.goodSize, 0)));
    EXPECT_EQ(host.ended(), c.endsOnGoodSize) << c.name;
}

// Holds replies whose ending does not depend on their content. The goods, pay type, share and
// message streams end on a mark inside the record, so they have tests of their own further down.
INSTANTIATE_TEST_SUITE_P(
    Replies, ToolReplyEnds,
    ::testing::Values(EndCase{"refresh", TOOL_REFRESH_SCORE_RESULT, 32, false, true},
                      EndCase{"bank", TOOL_BANK_OPERATE_RESULT, 272, false, true},
                      EndCase{"loan", TOOL_LOAN_INFO_RESULT, 148, true, true},
                      EndCase{"mobile pay", TOOL_MOBILE_PAY_LIST_RESULT, 2404, false, true},
                      EndCase{"lottery data", TOOL_LOTTERY_DATA_RESULT, 48, false, true},
                      EndCase{"lottery spin", TOOL_LOTTERY_SPIN_RESULT, 148, false, true},
                      EndCase{"month sign", TOOL_MONTH_SIGN_RESULT, 192, false, true},
                      EndCase{"modify user", TOOL_MODIFY_USER_INFO_RESULT, 216, true, true},
                      EndCase{"reserved 204", TOOL_RESERVED_204_RESULT, 68, false, true},
                      EndCase{"exchange", TOOL_EXCHANGE_GOODS_RESULT, 136, false, false},
                      EndCase{"formal", TOOL_ACCOUNT_FORMAL_RESULT, 136, false, false},
                      EndCase{"lottery flag", TOOL_LOTTERY_FLAG_RESULT, 8, false, true},
                      EndCase{"continuity", TOOL_CONTINUITY_AWARD_RESULT, 144, false, true},
                      EndCase{"fish level", TOOL_USER_FISH_LEVEL_RESULT, 40, false, true},
                      EndCase{"share score", TOOL_SHARE_GET_SCORE_RESULT, 148, false, true},
                      EndCase{"share key", TOOL_SHARE_KEY_RESULT, 136, false, true},
                      EndCase{"share done", TOOL_SHARE_SUCCESS_RESULT, 8, false, true},
                      EndCase{"wheel row", TOOL_WHEEL_RECORD, 120, false, false},
                      EndCase{"wheel time", TOOL_WHEEL_TIME, 16, false, true},
                      EndCase{"wheel single", TOOL_WHEEL_SINGLE_RESULT, 148, true, true},
                      EndCase{"wheel batch", TOOL_WHEEL_BATCH_RESULT, 824, true, true},
                      EndCase{"daily gift", TOOL_GET_PAY_GIFT_RESULT, 272, true, true},
                      EndCase{"rating", TOOL_RATING_REWARD_RESULT, 272, true, true}),
    [](const ::testing::TestParamInfo<EndCase>& param) {
        // gtest accepts only letters, digits and underscores in a parameterized test name, so
        // "mobile pay" becomes "mobile_pay".
        std::string name = param.param.name;
        for (char& ch : name) {
            if (ch == ' ')
                ch = '_';
        }
        return name;
    });

TEST_F(ToolReplyTest, OtherMainCommandsAndUnknownSubsAreIgnored) {
    const std::vector<uint8_t> data(32, 0);
    // The sub command and the 32-byte size are both valid here, which leaves the main command as
    // the only reason for the refusal.
    EXPECT_FALSE(HandleToolReply(host, 3, TOOL_REFRESH_SCORE_RESULT, data.data(), data.size()));
    EXPECT_FALSE(Handle(163, data));
    EXPECT_TRUE(host.events.empty());
}

TEST_F(ToolReplyTest, NoticeFirstRepliesClearTheNoticeEvenWhenTheSizeFails) {
    // 15 bytes is one short of the wheel time record. The notice is cleared, but no "destroy"
    // follows, so the link is still open after the refusal.
    EXPECT_FALSE(Handle(TOOL_WHEEL_TIME, std::vector<uint8_t>(15, 0)));
    EXPECT_EQ(host.events, (std::vector<std::string>{"clear"}));
}

// An empty packet is a case apart from a short one. The refresh reply does not end the exchange at
// 31 bytes, as the table shows, but does end it at zero bytes. The exchange reply stays open in
// both cases and here does not even clear the notice.
TEST_F(ToolReplyTest, AnEmptyPacketEndsTheRepliesThatSaySoAndLeavesTheOpenOnes) {
    EXPECT_FALSE(Handle(TOOL_REFRESH_SCORE_RESULT, {}));
    EXPECT_TRUE(host.ended());
    host = FakeHost();
    EXPECT_FALSE(Handle(TOOL_EXCHANGE_GOODS_RESULT, {}));
    EXPECT_TRUE(host.events.empty());
}

// ---- Scores and the bank -------------------------------------------------------

TEST_F(ToolReplyTest, RefreshStoresScoresEndsAndThenOpensTheBank) {
    auto r = Zeroed<CMD_GT_RequestScoreResult>();
    r.dwUserID = kUser;
    r.lScore = 5000;
    r.lTickets = 9;
    r.dwExperience = 77;
    r.lBankScore = 6000;
    // The two words get different values, so storing the wrong one in dwScoreWord28 would show.
    r.dwWord20 = 20;
    r.dwWord28 = 28;
    // Set beforehand because the refresh is expected to clear it; a zero afterwards would prove
    // nothing if it had been zero already.
    g_GlobalUnits.m_bWebPayPending = 1;
    ASSERT_TRUE(Handle(TOOL_REFRESH_SCORE_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_lScore, 5000);
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 6000);
    EXPECT_EQ(g_GlobalUnits.m_lTickets, 9);
    EXPECT_EQ(g_GlobalUnits.m_dwExperience, 77u);
    EXPECT_EQ(g_GlobalUnits.m_UserBlock.dwScoreWord28, 28u);
    EXPECT_EQ(g_GlobalUnits.m_bWebPayPending, 0);
    // The exchange ends before the bank opens: the new bank's own refresh
    // must survive.
    EXPECT_EQ(host.events, (std::vector<std::string>{"panel", "clear", "destroy", "open bank"}));
}

// Covers the two cases in which a refresh must not open a bank: one is already there and is
// updated in place, or the shop asked for the scores and only its flag is reset. With neither, the
// bank opens, as in the test before.
TEST_F(ToolReplyTest, RefreshRefreshesAnOpenBankOrOnlyClearsTheShopFlag) {
    auto r = Zeroed<CMD_GT_RequestScoreResult>();
    r.dwUserID = kUser;
    host.dialogs[TOOL_DIALOG_BANK];
    ASSERT_TRUE(Handle(TOOL_REFRESH_SCORE_RESULT, Bytes(r)));
    EXPECT_EQ(host.callsOf(TOOL_DIALOG_BANK), std::vector<std::string>{"UpdateBankScoreInfo"});

    // The new host has no bank dialog, so from here on only the shop flag can keep the bank from
    // being opened.
    host = FakeHost();
    g_GlobalUnits.m_bShopRefreshScore = 1;
    ASSERT_TRUE(Handle(TOOL_REFRESH_SCORE_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_bShopRefreshScore, 0);
    for (const auto& e : host.events) {
        EXPECT_NE(e, "open bank");
    }
}

// A reply for another user still returns true: the result says the packet was accepted, not that
// it changed anything. Each record carries a score of 1, so a stray write would show against the
// starting 100.
TEST_F(ToolReplyTest, RepliesForAnotherUserChangeNoState) {
    auto score = Zeroed<CMD_GT_RequestScoreResult>();
    score.dwUserID = kOtherUser;
    score.lScore = 1;
    ASSERT_TRUE(Handle(TOOL_REFRESH_SCORE_RESULT, Bytes(score)));
    auto level = Zeroed<CMD_GT_RequestFishLvResult>();
    level.dwUserID = kOtherUser;
    level.lScore = 1;
    ASSERT_TRUE(Handle(TOOL_USER_FISH_LEVEL_RESULT, Bytes(level)));
    auto gift = Zeroed<CMD_GT_RequestBankOperateResult>();
    gift.dwUserID = kOtherUser;
    gift.lScore = 1;
    ASSERT_TRUE(Handle(TOOL_GET_PAY_GIFT_RESULT, Bytes(gift)));
    EXPECT_EQ(g_GlobalUnits.m_lScore, 100);
    EXPECT_EQ(g_GlobalUnits.m_bPayGiftTaken, 0u);
}

TEST_F(ToolReplyTest, BankSuccessForAnotherUserStillSaysDoneWithoutTouchingScores) {
    auto r = Zeroed<CMD_GT_RequestBankOperateResult>();
    // nResult stays 0 from Zeroed, which is the success value, so the user id is the only thing
    // that holds the scores back. The toast and the dialog update do not depend on it.
    r.dwUserID = kOtherUser;
    r.lScore = 1;
    host.dialogs[TOOL_DIALOG_BANK];
    ASSERT_TRUE(Handle(TOOL_BANK_OPERATE_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_lScore, 100);
    EXPECT_EQ(host.toasts, std::vector<std::string>{TOOL_TEXT_BANK_DONE});
    EXPECT_EQ(host.callsOf(TOOL_DIALOG_BANK), std::vector<std::string>{"UpdateBankScoreInfo"});
}

TEST_F(ToolReplyTest, BankRefusalShowsTheServerText) {
    auto r = Zeroed<CMD_GT_RequestBankOperateResult>();
    r.nResult = 1;
    r.dwUserID = kUser;
    // The text goes in converted by u2a and is expected back as UTF-8, so this also covers the
    // conversion on the way to the toast.
    PutGb(r.szText, sizeof(r.szText), "银行密码错误!");
    ASSERT_TRUE(Handle(TOOL_BANK_OPERATE_RESULT, Bytes(r)));
    EXPECT_EQ(host.toasts, std::vector<std::string>{"银行密码错误!"});
    EXPECT_EQ(g_GlobalUnits.m_lScore, 100);
}

TEST_F(ToolReplyTest, LoanInfoStoresBothScoresAndHandsTheLoanValuesToTheBank) {
    auto r = Zeroed<CMD_GT_RequestLoanInfoResult>();
    // No user id is filled in, and the scores are stored all the same, unlike in the refresh
    // reply.
    r.lScore = 10;
    r.lBankScore = 5020;
    r.lLoanValue1 = 5000;
    r.lLoanValue2 = 2;
    PutGb(r.szText, sizeof(r.szText), "借款成功!");
    host.dialogs[TOOL_DIALOG_BANK];
    ASSERT_TRUE(Handle(TOOL_LOAN_INFO_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_lScore, 10);
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 5020);
    // The order is part of the check: the dialog receives the loan values first and the score
    // update after them.
    EXPECT_EQ(host.callsOf(TOOL_DIALOG_BANK),
              (std::vector<std::string>{"onUpdateJiekuan 5000 2", "UpdateBankScoreInfo"}));
    EXPECT_EQ(host.toasts, std::vector<std::string>{"借款成功!"});
}

TEST_F(ToolReplyTest, MobilePayListIsCutToFiftyAndCountZeroStoresZero) {
    auto r = Zeroed<CMD_GT_RequestMobilePayListResult>();
    // A count far past the array. It has to be cut before it is stored or used to copy; entry 49,
    // the last of the fifty, must still come across.
    r.dwCount = 500;
    r.Items[49].dwKind = 1;
    ASSERT_TRUE(Handle(TOOL_MOBILE_PAY_LIST_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_nMobilePayItemCount, MAX_MOBILE_PAY_ITEM);
    EXPECT_EQ(g_GlobalUnits.m_MobilePayItem[49].dwKind, 1u);
    // The stored count is 50 by now, so a zero has to be written and not skipped as "nothing to
    // do".
    r.dwCount = 0;
    ASSERT_TRUE(Handle(TOOL_MOBILE_PAY_LIST_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_nMobilePayItemCount, 0);
    EXPECT_EQ(g_GlobalUnits.m_MobilePayItem[49].dwKind, 1u);
}

// ---- Streams -----------------------------------------------------------------------

TEST_F(ToolReplyTest, GoodsStreamWithTheFirstRowFlagReplacesTheOldList) {
    auto row = Zeroed<CMD_GT_RequestGoodsList>();
    row.dwGoodsID = 7;
    ASSERT_TRUE(Handle(TOOL_GOODS_LIST_RESULT, Bytes(row)));  // an old list of one
    // The flag makes this row discard the old list, so id 7 goes and id 1 becomes the first entry.
    // The next row has the flag off and is appended.
    row.dwFirst = 1;
    row.dwGoodsID = 1;
    ASSERT_TRUE(Handle(TOOL_GOODS_LIST_RESULT, Bytes(row)));
    row.dwFirst = 0;
    row.dwGoodsID = 2;
    ASSERT_TRUE(Handle(TOOL_GOODS_LIST_RESULT, Bytes(row)));
    EXPECT_FALSE(host.ended());
    host.dialogs[TOOL_DIALOG_EXCHANGE];
    // The end record must not be stored as a row: after ids 1 and 2 the count is 2, not 3. It is
    // also the one that ends the exchange and tells the dialog to reload.
    auto end = Zeroed<CMD_GT_RequestGoodsList>();
    end.cbEndFlag = 1;
    ASSERT_TRUE(Handle(TOOL_GOODS_LIST_RESULT, Bytes(end)));
    EXPECT_TRUE(host.ended());
    ASSERT_EQ(g_GlobalUnits.m_GoodsArray.GetCount(), 2);
    EXPECT_EQ(g_GlobalUnits.m_GoodsArray[0]->dwGoodsID, 1u);
    EXPECT_EQ(g_GlobalUnits.m_GoodsArray[1]->dwGoodsID, 2u);
    EXPECT_EQ(host.callsOf(TOOL_DIALOG_EXCHANGE), std::vector<std::string>{"onReloadData"});
}

// Without dwFirst nothing is ever dropped, so a sender that wants the list replaced has to set the
// flag on its first row.
TEST_F(ToolReplyTest, GoodsStreamWithoutTheFlagAppendsToTheOldList) {
    auto row = Zeroed<CMD_GT_RequestGoodsList>();
    for (uint32_t id = 1; id <= 3; ++id) {
        row.dwGoodsID = id;
        ASSERT_TRUE(Handle(TOOL_GOODS_LIST_RESULT, Bytes(row)));
    }
    EXPECT_EQ(g_GlobalUnits.m_GoodsArray.GetCount(), 3);
}

TEST_F(ToolReplyTest, PayTypeEndRecordOpensTheChoiceEvenUnasked) {
    auto end = Zeroed<CMD_GP_ReqeustPayTypeResult>();
    end.cbEndFlag = 1;
    ASSERT_TRUE(Handle(TOOL_PAY_TYPE_LIST_RESULT, Bytes(end)));
    EXPECT_EQ(g_GlobalUnits.m_PayTypeArray.GetCount(), 0);
    // The choice opens before the exchange ends, the reverse of the refresh reply, where the bank
    // opens last.
    EXPECT_EQ(host.events, (std::vector<std::string>{"open pay types", "clear", "destroy"}));
}

TEST_F(ToolReplyTest, ShareStreamEndRowCarriesTheInviteCount) {
    auto row = Zeroed<CMD_GT_RequestMobileShareResult>();
    row.dwFirst = 1;
    row.dwFriendID = 5;
    ASSERT_TRUE(Handle(TOOL_SHARE_INFO_RESULT, Bytes(row)));
    auto end = Zeroed<CMD_GT_RequestMobileShareResult>();
    // The end row brings the invite count but is not itself a friend, so the array keeps its one
    // entry.
    end.cbEndFlag = 1;
    end.dwInviteCount = 4;
    host.dialogs[TOOL_DIALOG_SHARE];
    ASSERT_TRUE(Handle(TOOL_SHARE_INFO_RESULT, Bytes(end)));
    EXPECT_EQ(g_GlobalUnits.m_MobileShareArray.GetCount(), 1);
    EXPECT_EQ(g_GlobalUnits.m_dwInviteCount, 4u);
    EXPECT_EQ(host.callsOf(TOOL_DIALOG_SHARE), std::vector<std::string>{"onUpdateShare"});
}

TEST_F(ToolReplyTest, MessageStreamEndsOnEitherEndMarkAndTellsOnlyAVisibleBox) {
    auto row = Zeroed<CMD_GP_RequestCouldMsgResult>();
    row.dwMsgID = 3;
    // Needed because a count of 0 is itself an end mark; left at Zeroed's value, this first row
    // would end the stream instead of being stored.
    row.dwMsgCount = 1;
    std::memset(row.szTitle, 'T', sizeof(row.szTitle));  // no NUL: kept bounded
    ASSERT_TRUE(Handle(TOOL_MSG_LIST_RESULT, Bytes(row)));
    ASSERT_EQ(g_GlobalUnits.m_CloudMsgArray.GetCount(), 1);
    // The title arrived filled to its last byte, so a NUL at that place shows that the stored copy
    // gives up one character to stay terminated.
    EXPECT_EQ(g_GlobalUnits.m_CloudMsgArray[0].szTitle[sizeof(row.szTitle) - 1], '\0');
    row.dwMsgCount = 0;  // u32 at 8 == 0 ends as well
    host.dialogs[TOOL_DIALOG_EXCHANGE];
    // The dialog exists but is hidden, so a visible-only lookup gives null and the call list stays
    // empty. A lookup without that condition would find it and leave a call behind.
    host.hidden[TOOL_DIALOG_EXCHANGE] = true;
    ASSERT_TRUE(Handle(TOOL_MSG_LIST_RESULT, Bytes(row)));
    EXPECT_TRUE(host.ended());
    EXPECT_TRUE(host.callsOf(TOOL_DIALOG_EXCHANGE).empty());
    // The ending row is not stored, although it still carries the id and title of the first one.
    EXPECT_EQ(g_GlobalUnits.m_CloudMsgArray.GetCount(), 1);
}

TEST_F(ToolReplyTest, WheelRowsGoToTheWheelAndTheTimeRecordEnds) {
    host.dialogs[TOOL_DIALOG_WHEEL];
    auto row = Zeroed<CMD_GP_RequestPCLotteryRecord>();
    std::strcpy(row.szPrize, "P");
    ASSERT_TRUE(Handle(TOOL_WHEEL_RECORD, Bytes(row)));
    auto time = Zeroed<CMD_GT_RequestWheelTime>();
    // The record needs cbValid set here; the time 9 is passed on as it is, and the one free draw
    // becomes the "free" flag.
    time.cbValid = 1;
    time.nTimeValue = 9;
    time.nFreeDraws = 1;
    ASSERT_TRUE(Handle(TOOL_WHEEL_TIME, Bytes(time)));
    EXPECT_EQ(host.callsOf(TOOL_DIALOG_WHEEL),
              (std::vector<std::string>{"AddLotteryArrayInfo P", "onUpdateLotteryTime 9 free"}));
    // The time record ends the exchange, while a row leaves it open, so the rows have to arrive
    // before it.
    EXPECT_EQ(host.events.back(), "destroy");
}

// ---- Account and profile ---------------------------------------------------------

TEST_F(ToolReplyTest, FormalAccountTakesTheNewDigestAndClosesTheAccountDialog) {
    auto r = Zeroed<CMD_GT_RequestTextResult>();
    PutGb(r.szText, sizeof(r.szText), "转正成功");
    host.dialogs[TOOL_DIALOG_ACCOUNT];
    // The success word only counts while a make-formal request is pending and has a digest to take
    // over; SetUp supplies the digest.
    g_GlobalUnits.m_bFormalPending = 1;
    ASSERT_TRUE(Handle(TOOL_ACCOUNT_FORMAL_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 0);
    EXPECT_STREQ(g_GlobalUnits.m_szPassword, g_GlobalUnits.m_szNewPassword);
    EXPECT_EQ(host.callsOf(TOOL_DIALOG_ACCOUNT),
              (std::vector<std::string>{"onDestroyZhuanZheng", "onClickClose"}));
    // The account is converted, but the link is left open, in line with the "formal" row in the
    // table.
    EXPECT_FALSE(host.ended());
}

TEST_F(ToolReplyTest, ANameCheckAnswerKeepsTheGuestAccount) {
    auto r = Zeroed<CMD_GT_RequestTextResult>();
    // The result is 0 here as well; the value 1 is what sets a name check answer apart from the
    // success word, whose value is 0.
    r.dwValue = 1;
    ASSERT_TRUE(Handle(TOOL_ACCOUNT_FORMAL_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 1);
    EXPECT_STREQ(g_GlobalUnits.m_szPassword, "00000000000000000000000000000000");
}

// A success word (result 0, value 0) that does not answer a make-formal
// request with its digest: the account and its password stay as they were.
TEST_F(ToolReplyTest, ASuccessWordWithoutAMakeFormalRequestChangesNothing) {
    struct Case {
        const char* name;
        uint8_t pending;
        const char* newDigest;
    };
    // Each case lacks one half of what the success word needs: the first has a digest but no
    // pending request, the second a pending request but no digest.
    const Case cases[] = {{"after a name check", 0, "11111111111111111111111111111111"},
                          {"pending without a digest", 1, ""}};
    for (const Case& c : cases) {
        // SetUp runs once for both cases, so the state is put back by hand at the start of each
        // round.
        g_GlobalUnits.m_bGuestAccount = 1;
        g_GlobalUnits.m_bFormalPending = c.pending;
        std::strcpy(g_GlobalUnits.m_szNewPassword, c.newDigest);
        host.dialogs[TOOL_DIALOG_ACCOUNT];
        ASSERT_TRUE(Handle(TOOL_ACCOUNT_FORMAL_RESULT, Bytes(Zeroed<CMD_GT_RequestTextResult>()))) << c.name;
        EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 1) << c.name;
        EXPECT_STREQ(g_GlobalUnits.m_szPassword, "00000000000000000000000000000000") << c.name;
        EXPECT_TRUE(host.callsOf(TOOL_DIALOG_ACCOUNT).empty()) << c.name;
        // The pending mark is dropped even though nothing was applied, so a further success word
        // would find no request to answer.
        EXPECT_EQ(g_GlobalUnits.m_bFormalPending, 0) << c.name;
    }
}

// The same record is sent three times with its earlier fields still filled in; dwChange alone
// selects which of them are applied.
TEST_F(ToolReplyTest, ModifyUserInfoAppliesEachKind) {
    auto r = Zeroed<CMD_GT_RequestModifyUserInfoResult>();
    r.dwUserID = kUser;
    r.dwChange = TOOL_MODIFY_FACE;
    r.wFaceID = 6;
    ASSERT_TRUE(Handle(TOOL_MODIFY_USER_INFO_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_wFaceID, 6);
    r.dwChange = TOOL_MODIFY_NICKNAME;
    r.cbGender = 2;
    std::memset(r.szNickName, 'n', sizeof(r.szNickName));  // a full field without a NUL
    ASSERT_TRUE(Handle(TOOL_MODIFY_USER_INFO_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_cbGender, 2);
    // The stored name stops one short of its own field, which leaves room for the NUL that the
    // incoming field lacked.
    EXPECT_EQ(std::strlen(g_GlobalUnits.m_szNickName), sizeof(g_GlobalUnits.m_szNickName) - 1);
    r.dwChange = TOOL_MODIFY_PASSWORD;
    std::strcpy(r.szPassword, "22222222222222222222222222222222");
    host.dialogs[TOOL_DIALOG_ACCOUNT];
    ASSERT_TRUE(Handle(TOOL_MODIFY_USER_INFO_RESULT, Bytes(r)));
    EXPECT_STREQ(g_GlobalUnits.m_szPassword, "22222222222222222222222222222222");
    EXPECT_EQ(host.callsOf(TOOL_DIALOG_ACCOUNT), std::vector<std::string>{"onUpdateUserInfo"});
}

TEST_F(ToolReplyTest, FishLevelStoresLevelAndBothExperienceValues) {
    auto r = Zeroed<CMD_GT_RequestFishLvResult>();
    r.dwUserID = kUser;
    r.dwLevel = 7;
    // 2^32 + 5 does not fit in 32 bits. The 64-bit field must keep the whole value, while
    // m_dwExperience keeps the low 32 bits, which are 5.
    r.llExperience = (int64_t(1) << 32) + 5;
    r.llNextExperience = 9000;
    r.lScore = 42;
    ASSERT_TRUE(Handle(TOOL_USER_FISH_LEVEL_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_dwUserLevel, 7u);
    EXPECT_EQ(g_GlobalUnits.m_llCurExperience, (int64_t(1) << 32) + 5);
    EXPECT_EQ(g_GlobalUnits.m_dwExperience, 5u);
    EXPECT_EQ(g_GlobalUnits.m_llNextExperience, 9000);
    EXPECT_EQ(g_GlobalUnits.m_lScore, 42);
}

TEST_F(ToolReplyTest, DailyGiftAndRatingReward) {
    auto r = Zeroed<CMD_GT_RequestBankOperateResult>();
    r.dwUserID = kUser;
    r.lScore = 10100;
    host.dialogs[TOOL_DIALOG_DAILY_GIFT];
    ASSERT_TRUE(Handle(TOOL_GET_PAY_GIFT_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_bPayGiftTaken, 1u);
    // SetUp left one gift, and taking it lowers the count by one to 0.
    EXPECT_EQ(g_GlobalUnits.m_nPayGiftCount, 0);
    EXPECT_EQ(g_GlobalUnits.m_lScore, 10100);
    EXPECT_EQ(host.callsOf(TOOL_DIALOG_DAILY_GIFT), std::vector<std::string>{"onClickClose"});
    ASSERT_TRUE(Handle(TOOL_RATING_REWARD_RESULT, Bytes(r)));
    // The default passed is false, so a true result can only come from a stored setting.
    EXPECT_TRUE(eng::Settings::shared().getBool(SETTINGS_KEY_RATING_REWARD, false));
}

TEST_F(ToolReplyTest, ExchangeRaisesTheBankAndClearsTheExchangeDialog) {
    auto r = Zeroed<CMD_GT_RequestTextResult>();
    // The value is a gain and not a new balance: the starting 200 plus 10000 gives 10200.
    r.dwValue = 10000;
    host.dialogs[TOOL_DIALOG_EXCHANGE];
    ASSERT_TRUE(Handle(TOOL_EXCHANGE_GOODS_RESULT, Bytes(r)));
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 10200);
    EXPECT_EQ(host.callsOf(TOOL_DIALOG_EXCHANGE), std::vector<std::string>{"ClearWnd"});
}

TEST_F(ToolReplyTest, WheelResultsGoWholeToTheWheelOrShowTheirText) {
    host.dialogs[TOOL_DIALOG_WHEEL];
    auto single = Zeroed<CMD_GP_RequestDaZhuanPanInfo>();
    single.nPrizeType = 2;
    ASSERT_TRUE(Handle(TOOL_WHEEL_SINGLE_RESULT, Bytes(single)));
    auto batch = Zeroed<CMD_GP_RequestLotteryBatchInfo>();
    batch.nPrizeType[9] = 8;
    ASSERT_TRUE(Handle(TOOL_WHEEL_BATCH_RESULT, Bytes(batch)));
    // Any further call to the wheel would now be wrong: with a refusal the text goes to a toast,
    // and the wheel's list stays at the two earlier calls.
    batch.nResult = 1;
    PutGb(batch.szText, sizeof(batch.szText), "您的金币不足!");
    ASSERT_TRUE(Handle(TOOL_WHEEL_BATCH_RESULT, Bytes(batch)));
    EXPECT_EQ(host.callsOf(TOOL_DIALOG_WHEEL),
              (std::vector<std::string>{"onStartRollLottery 2", "onShowBatchResult 8"}));
    EXPECT_EQ(host.toasts, std::vector<std::string>{"您的金币不足!"});
}

TEST_F(ToolReplyTest, FixedTextsWithoutANulStayInsideTheirField) {
    auto r = Zeroed<CMD_GT_RequestTextResult>();
    std::memset(r.szText, 'a', sizeof(r.szText));
    // The bytes after the field would run on into whatever follows.
    std::vector<uint8_t> bytes = Bytes(r);
    ASSERT_TRUE(Handle(TOOL_EXCHANGE_GOODS_RESULT, bytes));
    ASSERT_EQ(host.toasts.size(), 1u);
    EXPECT_EQ(host.toasts[0], std::string(sizeof(r.szText), 'a'));
    // Text stops at whichever comes first, the NUL or the given length. Here the NUL at index 3
    // ends it although 7 bytes were offered; in the next line the limit of 3 ends it without any
    // NUL.
    EXPECT_EQ(ToolWireText("abc\0def", 7), "abc");
    EXPECT_EQ(ToolWireText("abcdef", 3), "abc");
}

// ---- Sums of server values ------------------------------------------------------

// The run of replies kept in the fuzz corpus: two exchanges that each add the
// largest positive gain, then one whose gain is past the signed range. The
// second one used to wrap the bank score.
TEST_F(ToolReplyTest, ExchangeGainsPastTheRangeHoldTheBankAtItsBound) {
    std::vector<uint8_t> run;
    std::vector<std::vector<uint8_t>> replies;
    for (uint32_t gain : {0x7FFFFFFFu, 0x7FFFFFFFu, 0x80000000u}) {
        auto r = Zeroed<CMD_GT_RequestTextResult>();
        r.dwValue = gain;
        replies.push_back(Bytes(r));
        // Each corpus record starts with the sub command and then the payload size, both as two
        // bytes with the low one first. A size of 136 gives 0x88, 0x00.
        const uint8_t head[4] = {uint8_t(TOOL_EXCHANGE_GOODS_RESULT),
                                 uint8_t(TOOL_EXCHANGE_GOODS_RESULT >> 8), uint8_t(sizeof(r)),
                                 uint8_t(sizeof(r) >> 8)};
        run.insert(run.end(), head, head + 4);
        run.insert(run.end(), replies.back().begin(), replies.back().end());
    }
    // The kept file must match byte for byte, so a change to the record layout or the sub command
    // means writing it anew. If the file cannot be opened, the vector is empty and the comparison
    // fails.
    std::ifstream kept(HALL_SOURCE_DIR "/fuzz/tool_reply/corpus/exchange_bank_overflow", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(kept), {}), run);

    // 200 + 2147483647 is already past INT32_MAX, so the first reply reaches the bound and the
    // second must stay there. The third gain is 2147483648 unsigned; taken as a signed number it
    // would be negative and pull the bank down to -1.
    for (const auto& reply : replies) {
        ASSERT_TRUE(Handle(TOOL_EXCHANGE_GOODS_RESULT, reply));
        EXPECT_EQ(g_GlobalUnits.m_lBankScore, INT32_MAX);
    }
}

TEST_F(ToolReplyTest, TicketAndGiftCountsHoldAtTheirBounds) {
    // One below the bound, so adding 10 would overshoot by 9; the count has to stop at INT32_MAX
    // instead of wrapping to a negative number.
    g_GlobalUnits.m_lTickets = INT32_MAX - 1;
    auto share = Zeroed<CMD_GT_RequestShareGetScoreResult>();
    share.dwUserID = kUser;
    share.lTickets = 10;
    ASSERT_TRUE(Handle(TOOL_SHARE_GET_SCORE_RESULT, Bytes(share)));
    EXPECT_EQ(g_GlobalUnits.m_lTickets, INT32_MAX);

    // The gift reply lowers this count by one. At the lowest value there is nothing left to
    // subtract, so it must stay put.
    g_GlobalUnits.m_nPayGiftCount = INT32_MIN;
    auto gift = Zeroed<CMD_GT_RequestBankOperateResult>();
    gift.dwUserID = kUser;
    ASSERT_TRUE(Handle(TOOL_GET_PAY_GIFT_RESULT, Bytes(gift)));
    EXPECT_EQ(g_GlobalUnits.m_nPayGiftCount, INT32_MIN);
}

// ---- Web pay ------------------------------------------------------------------------

TEST_F(ToolReplyTest, WebPayUrlDeciphersToTheOrderText) {
    // A 20-byte field with NULs after the text. The deciphered order id must be the 7 characters
    // alone, without the padding.
    const char order[20] = "ORDER42";
    const std::string random = "abcdefghij1234";
    const std::string url = BuildWebPayUrl("http://pay", "k9", "apkey", order, sizeof(order), 501001, random);
    const std::string prefix = "http://pay/MobilePay.aspx?psign=";
    // rfind from position 0 is a starts-with test. It has to be an ASSERT, since the substr below
    // throws if the URL is shorter than the prefix.
    ASSERT_EQ(url.rfind(prefix, 0), 0u);
    // Decoding comes before splitting, because the length of the random part counts plain
    // characters and not their escaped form.
    const std::string psign = CUtilexTools::UrlDecode(url.substr(prefix.size()));
    ASSERT_EQ(psign.substr(0, random.size()), random);
    // The random part travels in clear ahead of the ciphertext and is also the tail of the key, so
    // the receiver can rebuild the key from the shared "k9" and what it has just read.
    EXPECT_EQ(xxtea_decrypt(psign.substr(random.size()), "k9" + random),
              "orderid=ORDER42&gameid=501001&appkey=apkey");
    EXPECT_TRUE(BuildWebPayUrl("http://pay", "k9", "apkey", order, sizeof(order), 1, "").empty());
}

TEST_F(ToolReplyTest, WebPayOrderOpensThePageOnlyForThisUserAndSuccess) {
    auto r = Zeroed<CMD_GT_RequestWebPayOrderResult>();
    r.dwUserID = kUser;
    std::memset(r.szOrderID, '7', sizeof(r.szOrderID));  // a full field without a NUL
    ASSERT_TRUE(Handle(TOOL_WEB_PAY_ORDER_RESULT, Bytes(r)));
    ASSERT_EQ(host.pages.size(), 1u);
    // The mark stays set until a score refresh for this user clears it, as the refresh test shows.
    EXPECT_EQ(g_GlobalUnits.m_bWebPayPending, 1);
    r.dwUserID = kOtherUser;
    // Still a success and still accepted, but the order belongs to another user, so the page count
    // must not grow.
    ASSERT_TRUE(Handle(TOOL_WEB_PAY_ORDER_RESULT, Bytes(r)));
    EXPECT_EQ(host.pages.size(), 1u);
}

}  // namespace
