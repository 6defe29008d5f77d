// The lobby's message box, rating prompt and feedback dialog through the
// handlers that open them, against the in-process tool server; and the rules
// of these and the other help dialogs as tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "../money/MoneyTestSupport.h"
#include "Common/StaticData.h"
#include "Platform/PluginChannel.h"
#include "Views/Dialogs/CloudInfo.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/HelpPages.h"
#include "Views/Dialogs/RechargeDialogs.h"
#include "Views/Dialogs/ServiceDialogs.h"
#include "Views/Dialogs/ServiceRules.h"
#include "Views/Dialogs/ShopLayer.h"
#include "engine/text/BitmapLabel.h"
#include "platform/LocalChannelSdk.h"
#include "servers/web/WebServer.h"

namespace {

using namespace servicerules;

// Builds a message with the fields the rules look at. The rest is zeroed, so texts are empty and
// the message is unread unless the caller says otherwise.
CMD_GP_RequestCouldMsgResult Message(uint32_t id, uint32_t read = 0) {
    CMD_GP_RequestCouldMsgResult m;
    std::memset(&m, 0, sizeof(m));
    m.dwMsgID = id;
    m.dwMsgCount = 1;
    m.dwReadFlag = read;
    return m;
}

TEST(ServiceRules, MessageDatesHaveNoLeadingZeros) {
    CMD_GP_RequestCouldMsgResult m = Message(1);
    // The eight words run year, month, weekday, day, hour, minute, second, milliseconds. The 6 is
    // the weekday, a Saturday, and must be skipped: the day is the 7 behind it.
    const uint16_t time[8] = {2015, 3, 6, 7, 9, 5, 0, 0};
    std::memcpy(m.wTime, time, sizeof(time));
    EXPECT_EQ(MessageDate(m), "2015-3-7 9:5:0");
}

TEST(ServiceRules, TouchingTheChosenRowAgainClearsTheChoice) {
    MessageSelection s;
    // The choice is a plain value that goes in and comes back, so the result must be assigned or
    // the touch is lost.
    s = TouchMessageRow(s, 2, 30);
    EXPECT_EQ(s.row, 2);
    EXPECT_EQ(s.msgId, 30);
    s = TouchMessageRow(s, 0, 10);
    EXPECT_EQ(s.row, 0);
    s = TouchMessageRow(s, 0, 10);
    EXPECT_FALSE(s.any());
    CArrayTemplate<CMD_GP_RequestCouldMsgResult> list;
    // ID 4 stands both before and after ID 5, so the list left over shows which of the two was
    // removed.
    list.Add(Message(4));
    list.Add(Message(5));
    list.Add(Message(4));
    EXPECT_TRUE(RemoveMessage(list, 4));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0).dwMsgID, 5u) << "only the first with the id goes";
    EXPECT_FALSE(RemoveMessage(list, 9));
}

TEST(ServiceRules, FeedbackCountsCharactersFromTenToAHundred) {
    // The limits are tried from both sides: 9 and 10, 100 and 101. The last row has nine
    // ideographs in 27 bytes, which a count of bytes would wrongly let through.
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {"", false},
        {std::string(9, 'a'), false},
        {std::string(10, 'a'), true},
        {std::string(100, 'a'), true},
        {std::string(101, 'a'), false},
        {"十个汉字的反馈内容啊", true},  // 10 characters, 30 bytes
        {"九个汉字的反馈内容", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FeedbackAccepted(c.text), c.ok) << c.text;
    }
}

TEST(ServiceRules, PayRecordsKeepTheTypedRowsInOrder) {
    EXPECT_EQ(PayRecordBody("a&b=c"), "m=GetPayRecord&username=a%26b%3Dc&kindid=100&pageindex=1&pagesize=10");
    // The round trip: the web server's own form reader must get back the account name with its
    // ampersand and equals sign.
    EXPECT_EQ(loopback::FormValue(PayRecordBody("a&b=c"), "username"), "a&b=c");
    std::string rows;
    // Twelve rows, two more than the page size in the request body, to show that the parser does
    // not cut the list itself.
    for (int i = 0; i < 12; ++i) {
        rows += std::string(i ? "," : "") + "{\"BeanScore\":" + std::to_string(1000 * i) +
                ",\"RechargeAmount\":30,\"CreateDate\":\"2015-03-07\",\"OrderID\":\"O" + std::to_string(i) +
                "\"}";
    }
    const auto twelve = ParsePayRecords("{\"ResultCode\":0,\"ResultList\":[" + rows + "]}");
    ASSERT_EQ(twelve.size(), 12u) << "every row is shown, whatever was asked for";
    EXPECT_EQ(twelve[11].nBeanScore, 11000);
    EXPECT_STREQ(twelve[0].szOrderID, "O0");
    EXPECT_EQ(AmountText(twelve[0].fRechargeAmount), "30.00");
    // The first four bodies fail as a whole: a failing code, a code given as text, no list, no
    // JSON. In the last one rows are judged singly. The first has its score as text and the second
    // lacks the order ID, so both are dropped and the third stays.
    const struct {
        const char* body;
        size_t rows;
    } cases[] = {
        {"{\"ResultCode\":1,\"ResultList\":[{\"BeanScore\":1,\"RechargeAmount\":1,\"CreateDate\":\"d\","
         "\"OrderID\":\"o\"}]}",
         0},
        {"{\"ResultCode\":\"0\",\"ResultList\":[]}", 0},
        {"{\"ResultCode\":0}", 0},
        {"not json", 0},
        {"{\"ResultCode\":0,\"ResultList\":[{\"BeanScore\":\"1\",\"RechargeAmount\":1,\"CreateDate\":\"d\","
         "\"OrderID\":\"o\"},{\"BeanScore\":1,\"RechargeAmount\":1,\"CreateDate\":\"d\"},"
         "{\"BeanScore\":1e12,\"RechargeAmount\":1.5,\"CreateDate\":\"d\",\"OrderID\":\"o\"}]}",
         1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParsePayRecords(c.body).size(), c.rows) << c.body;
    }
    // Row 4 of the table again. Its surviving score of 1e12 is beyond 32 bits and must stop at
    // INT32_MAX, since converting it unchecked to an int would be undefined.
    const auto big = ParsePayRecords(cases[4].body);
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0].nBeanScore, INT32_MAX) << "a count out of range is kept at the limit";
}

TEST(ServiceRules, OnlyAStateOfZeroOpensTheFirstRecharge) {
    // A good result code and a state that is the number 0 are both needed. A state of 1, a missing
    // one, one given as text or a failing code keep the offer shut.
    EXPECT_TRUE(FirstRechargeOpen("{\"ResultCode\":0,\"ResultList\":[{\"FirstRecharge\":0}]}"));
    EXPECT_TRUE(
        FirstRechargeOpen("{\"ResultCode\":0,\"ResultList\":[{\"FirstRecharge\":0},{\"FirstRecharge\":0}]}"));
    EXPECT_FALSE(FirstRechargeOpen("{\"ResultCode\":0,\"ResultList\":[{\"FirstRecharge\":1}]}"));
    EXPECT_FALSE(FirstRechargeOpen("{\"ResultCode\":0,\"ResultList\":[{}]}"));
    EXPECT_FALSE(FirstRechargeOpen("{\"ResultCode\":0,\"ResultList\":[{\"FirstRecharge\":\"0\"}]}"));
    EXPECT_FALSE(FirstRechargeOpen("{\"ResultCode\":2,\"ResultList\":[{\"FirstRecharge\":0}]}"));
}

TEST(ServiceRules, EncyclopediaRowsRunFromFortyThreeDownToZero) {
    // The number is 43 - 4 * row - slot, so row 10 starts at 43 - 40 = 3 and its last slot is 0.
    // That makes 44 fish in 11 rows.
    EXPECT_EQ(FishNumber(0, 0), 43);
    EXPECT_EQ(FishNumber(0, 3), 40);
    EXPECT_EQ(FishNumber(10, 0), 3);
    EXPECT_EQ(FishNumber(10, 3), 0);
    // The picture name pads the number to two digits, while the text key does not pad it, as
    // "ysm3" for the same fish shows further down.
    EXPECT_EQ(FishPicture(3), "image/baike/xy03.png");
    EXPECT_EQ(FishTextKey(43), "ysm43");
}

class ServiceDialogs : public moneytest::MoneyFixture {
protected:
    void TearDown() override {
        // The message list is global and outlives the fixture. Left filled, it would show one
        // test's mail in the next.
        g_GlobalUnits.m_CloudMsgArray.RemoveAll();
        dialogs::UnregisterSubDialogs();
        moneytest::MoneyFixture::TearDown();
    }
    // Opens the box through the lobby's handler and waits for the mail. The wait is for a list
    // that is not empty, so the test of the empty mailbox opens the box on its own.
    CloudInfo* OpenBox(CLobbyScene* lobby) {
        lobby->onClickbtGonggao();
        engine().stepFrames(1);
        auto* box = dynamic_cast<CloudInfo*>(lobby->getChildByTag(dialogs::kTagExchange));
        if (box != nullptr) {
            RunUntil([&] { return ToolDone(lobby) && g_GlobalUnits.m_CloudMsgArray.GetCount() > 0; });
            Settle(5);
        }
        return box;
    }
    // The tool server's log of set-state requests: (message id, state).
    std::vector<std::pair<uint32_t, uint32_t>> StateRequests() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // The log holds other packets too. The size is compared before the copy, so memcpy stays
        // within the packet's data.
        for (const loopback::Received& r : tool.server().received()) {
            if (r.packet.sub == TOOL_SET_MSG_STATE &&
                r.packet.data.size() == sizeof(CMD_GT_RequestSetMsgState)) {
                CMD_GT_RequestSetMsgState s;
                std::memcpy(&s, r.packet.data.data(), sizeof(s));
                out.emplace_back(s.dwMsgID, s.dwState);
            }
        }
        return out;
    }
};

TEST_F(ServiceDialogs, TheNoticeHandlerOpensTheMessageBoxOnceUntilItCloses) {
    CLobbyScene* lobby = Lobby();
    CloudInfo* box = OpenBox(lobby);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLocalZOrder(), 5);
    EXPECT_FALSE(lobby->isMessageBoxReady());
    lobby->onClickbtGonggao();
    engine().stepFrames(1);
    int boxes = 0;
    // Counts the children by type, because a lookup by tag gives back a single node and would hide
    // a second box.
    for (eng::Node* child : lobby->getChildren()) {
        boxes += dynamic_cast<CloudInfo*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(g_GlobalUnits.m_CloudMsgArray.GetCount(), 3) << "the server's mail arrived";
    EXPECT_FALSE(box->getEmptyMark()->isVisible());
    EXPECT_TRUE(box->getTextPanel()->isVisible());
    EXPECT_FALSE(box->getDeleteButton()->isVisible()) << "nothing is chosen yet";
    box->onClickClose();
    engine().stepFrames(1);
    // The handler refuses a new box while this flag is false, so it must come back when the box
    // closes or the mail could not be opened again.
    EXPECT_TRUE(lobby->isMessageBoxReady());
    EXPECT_EQ(lobby->getChildByTag(dialogs::kTagExchange), nullptr);
}

TEST_F(ServiceDialogs, OpeningAMessageShowsItAndMarksOnlyAnUnreadOneRead) {
    CLobbyScene* lobby = Lobby();
    CloudInfo* box = OpenBox(lobby);
    ASSERT_NE(box, nullptr);
    box->getList()->TouchRow(0);
    EXPECT_EQ(box->getTextLabel()->getString(), "欢迎来到游戏大厅!");
    EXPECT_EQ(box->getDateLabel()->getString(), "2015-3-7 9:5:0");
    EXPECT_EQ(box->getChosenMsgID(), 1);
    EXPECT_TRUE(box->getDeleteButton()->isVisible());
    // Waits for the request to be logged as well as for the link to end, since the touch only
    // starts the exchange.
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby) && StateRequests().size() == 1; }));
    EXPECT_EQ(StateRequests()[0], std::make_pair(1u, MESSAGE_STATE_READ));
    EXPECT_TRUE(tool.mailOf(account.userId)[0].read);
    // The third message is read already: no request.
    box->getList()->TouchRow(2);
    // Proving that nothing is sent takes time: without these frames an unwanted request might
    // arrive after the count was read.
    Settle(20);
    EXPECT_EQ(StateRequests().size(), 1u);
    EXPECT_EQ(box->getList()->selection().row, 2);
    box->getList()->TouchRow(2);
    EXPECT_FALSE(box->getList()->selection().any()) << "the chosen row again clears the choice";
}

TEST_F(ServiceDialogs, DeletingClearsTheChoiceAndTheLastDeleteShowsTheEmptyMark) {
    CLobbyScene* lobby = Lobby();
    CloudInfo* box = OpenBox(lobby);
    ASSERT_NE(box, nullptr);
    // The variable left is the number of messages before the delete. The list moves up each time,
    // so row 0 is always there to touch.
    for (int left = 3; left > 0; --left) {
        box->getList()->TouchRow(0);
        // Touching an unread message sends its read mark first. That exchange must be over before
        // the delete is requested.
        ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby); }));
        // Read before the delete, which sets the chosen ID back to -1.
        const int id = box->getChosenMsgID();
        box->onClickdelete();
        EXPECT_EQ(box->getChosenMsgID(), -1);
        EXPECT_FALSE(box->getList()->selection().any());
        EXPECT_FALSE(box->getDeleteButton()->isVisible()) << "no second delete of the same message";
        ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby); }));
        EXPECT_EQ(StateRequests().back(), std::make_pair(static_cast<uint32_t>(id), MESSAGE_STATE_DELETE));
        box->onClickdelete();  // nothing chosen: nothing sent
        Settle(5);
        EXPECT_EQ(g_GlobalUnits.m_CloudMsgArray.GetCount(), left - 1);
    }
    EXPECT_TRUE(box->getEmptyMark()->isVisible());
    EXPECT_FALSE(box->getTextPanel()->isVisible());
    EXPECT_TRUE(tool.mailOf(account.userId).empty()) << "the server forgot the deleted mail";
}

TEST_F(ServiceDialogs, AnEmptyListShowsTheMarkAndNoDeleteButton) {
    // Asks the server again on each pass and deletes the first message, until none is left. The
    // requests go straight into the lobby's slot without the message box, so that the box is
    // opened for the first time on an empty mailbox.
    while (!tool.mailOf(account.userId).empty()) {
        // Empties the user's mail on the server side.
        const uint32_t id = tool.mailOf(account.userId)[0].id;
        CLobbyScene* lobby = Lobby();
        CMD_GT_RequestSetMsgState request{account.userId, id, 1};
        lobby->ToolRequest().Fill(TOOL_SET_MSG_STATE, &request, sizeof(request));
        lobby->RequestConnectToolServer();
        ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby); }));
    }
    CLobbyScene* lobby = Lobby();
    lobby->onClickbtGonggao();
    engine().stepFrames(1);
    auto* box = dynamic_cast<CloudInfo*>(lobby->getChildByTag(dialogs::kTagExchange));
    ASSERT_NE(box, nullptr);
    // The mark depends on the server's answer, so it has to be waited for and not just read after
    // the first frame.
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby) && box->getEmptyMark()->isVisible(); }));
    EXPECT_FALSE(box->getDeleteButton()->isVisible());
}

TEST_F(ServiceDialogs, TheRatingHandlerOpensThePromptOnceAndItsButtonsCloseIt) {
    CLobbyScene* lobby = Lobby();
    // Called twice before a frame has run, so the second call must already find the first prompt
    // on the lobby.
    lobby->onClickHaoPin();
    lobby->onClickHaoPin();
    engine().stepFrames(1);
    auto* prompt = dynamic_cast<IOSGameHaoPinLayer*>(lobby->getChildByTag(dialogs::kTagRatingPrompt));
    ASSERT_NE(prompt, nullptr);
    int prompts = 0;
    for (eng::Node* child : lobby->getChildren()) {
        prompts += dynamic_cast<IOSGameHaoPinLayer*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(prompt->isListeningKeys()) << "the remote's keys stay off the lobby under it";
    prompt->onClickOk();
    engine().stepFrames(1);
    EXPECT_EQ(lobby->getChildByTag(dialogs::kTagRatingPrompt), nullptr);
}

// A help hub stand-in that sends the feedback as the hub does.
class FeedbackHub : public CDialogFrame, public CFeedbackHub {
public:
    static FeedbackHub* create() { return eng::makeAutoreleased<FeedbackHub>(); }
    bool init() override { return initFrame(DialogFrameStyle{}); }
    void onSendFeedBack(const char* text) override {
        // Kept before anything is sent, so the tests can tell what the dialog handed over from
        // what reached the server.
        sent.push_back(text);
        CMD_GT_RequestFeedBack request;
        std::memset(&request, 0, sizeof(request));
        request.dwUserID = static_cast<uint32_t>(g_GlobalUnits.m_dwUserID);
        const std::string gb = u2a(text);
        // Copies at most one byte less than the field. With the memset above, the text always ends
        // in a NUL.
        std::memcpy(request.szText, gb.data(), std::min(gb.size(), sizeof(request.szText) - 1));
        SendToolRequest(TOOL_FEEDBACK, &request, sizeof(request));
    }
    std::vector<std::string> sent;
};

TEST_F(ServiceDialogs, FeedbackOfTenToAHundredCharactersReachesTheServerAndIsKept) {
    fanKui::Register();
    CLobbyScene* lobby = Lobby();
    FeedbackHub* hub = FeedbackHub::create();
    lobby->addChild(hub, 5, dialogs::kTagHelp);
    ASSERT_TRUE(dialogs::OpenSubDialog(SubDialog::HelpFeedback, *hub));
    engine().stepFrames(1);
    auto* dialog = dynamic_cast<fanKui*>(hub->getChildByTag(dialogs::kTagHelpPanel));
    ASSERT_NE(dialog, nullptr);
    dialog->onClickTijiao();
    EXPECT_TRUE(HasLabel(TEXT_FEEDBACK_LENGTH)) << "an untouched box is refused";
    // Nine characters are one short of the minimum. Together with the untouched box this makes two
    // refusals, and the hub must have received neither.
    dialog->getEditBox()->setText(std::string(9, 'x'));
    dialog->onClickTijiao();
    EXPECT_TRUE(hub->sent.empty());
    const std::string text = "游戏很好玩,希望多出新的渔场!";
    // The handler gets the text as an argument. The box's own text, which the submit button goes
    // by, is set separately below.
    dialog->editBoxTextChanged(dialog->getEditBox(), text);
    EXPECT_EQ(dialog->getEchoLabel()->getString(), text) << "the label shows what is typed";
    dialog->getEditBox()->setText(text);
    dialog->onClickTijiao();
    engine().stepFrames(1);
    EXPECT_EQ(hub->getChildByTag(dialogs::kTagHelpPanel), nullptr) << "the dialog closes";
    ASSERT_EQ(hub->sent.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby); }));
    const auto kept = tool.feedbackOf(account.userId);
    ASSERT_EQ(kept.size(), 1u);
    // The server keeps the GB bytes that the hub sent, so they are turned back into UTF-8 before
    // comparing.
    EXPECT_EQ(a2u(kept[0].c_str()), text);
    EXPECT_TRUE(tool.feedbackOf(account.userId + 1).empty());
}

TEST_F(ServiceDialogs, TheToolServerThanksNoFeedbackOfAnUnknownUser) {
    CLobbyScene* lobby = Lobby();
    CMD_GT_RequestFeedBack request;
    std::memset(&request, 0, sizeof(request));
    // An ID without an account behind it. The text has 12 characters and the request its full
    // size, so the user alone is at fault.
    request.dwUserID = account.userId + 50;
    std::strcpy(request.szText, "abcdefghijkl");
    lobby->ToolRequest().Fill(TOOL_FEEDBACK, &request, sizeof(request));
    lobby->RequestConnectToolServer();
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby); }));
    EXPECT_TRUE(tool.feedbackOf(account.userId + 50).empty());
}

TEST_F(ServiceDialogs, TheHistoryAsksForTheEncodedAccountAndShowsEveryRow) {
    std::strcpy(g_GlobalUnits.m_szAccounts, "a&b=c");
    CLobbyScene* lobby = Lobby();
    FeedbackHub* hub = FeedbackHub::create();
    lobby->addChild(hub, 5, dialogs::kTagHelp);
    std::string rows;
    for (int i = 0; i < 12; ++i) {
        rows += std::string(i ? "," : "") + "{\"BeanScore\":" + std::to_string(100 + i) +
                ",\"RechargeAmount\":30,\"CreateDate\":\"2015-03-07 09:05:00\",\"OrderID\":\"O" +
                std::to_string(i) + "\"}";
    }
    // The answer must be in place before the page opens, because the page sends its request on
    // opening, without a press.
    http->reply("POST", "http://pay.test/MobileRequestProcess.ashx", 200,
                "{\"ResultCode\":0,\"ResultList\":[" + rows + "]}");
    ASSERT_TRUE(dialogs::OpenSubDialog(SubDialog::HelpRechargeHistory, *hub));
    auto* history = dynamic_cast<ChargeCheck*>(hub->getChildByTag(dialogs::kTagHelpPage));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->getLocalZOrder(), 3);
    // The records land in a global array, and the table takes its row count from there.
    ASSERT_TRUE(RunUntil([&] { return g_GlobalUnits.m_PayRecordArray.GetCount() == 12; }));
    EXPECT_EQ(http->sent().back().body,
              "m=GetPayRecord&username=a%26b%3Dc&kindid=100&pageindex=1&pagesize=10");
    EXPECT_EQ(history->numberOfCellsInTableView(history->getTableView()), 12u);
    Settle(3);
    // Both texts belong to the first row: the amount 30 with two decimals and the score 100 + 0.
    EXPECT_TRUE(HasLabel("30.00"));
    EXPECT_TRUE(HasLabel("100"));
    history->onClickClose();
    engine().stepFrames(1);
    EXPECT_EQ(hub->getChildByTag(dialogs::kTagHelpPage), nullptr);
    // The record list is global, so the test empties it itself before it ends.
    g_GlobalUnits.OnReleasePayRecordList();
}

class FirstRecharge : public ServiceDialogs {
protected:
    void SetUp() override {
        ServiceDialogs::SetUp();
        auto sdk = std::make_unique<platform::FakeChannelSdk>();
        // The pointer is taken before the object is moved away. setChannelSdk then owns the
        // object, and sdk_ is good until TearDown puts a null in its place.
        sdk_ = sdk.get();
        platform::setChannelSdk(std::move(sdk));
        PluginChannel::getInstance()->loadPlugins();
    }
    void TearDown() override {
        // The order matters: the dialogs go first, then the plug-in singletons are purged, and the
        // SDK they were loaded from goes last.
        ServiceDialogs::TearDown();
        Share::getInstance()->purge();
        Push::getInstance()->purge();
        PluginChannel::getInstance()->purge();
        Analytics::getInstance()->purge();
        platform::setChannelSdk(nullptr);
    }
    int FirstPays() {
        int n = 0;
        for (const std::string& call : sdk_->calls()) {
            // rfind with a start of 0 can match only at the beginning, so this counts the calls
            // that start with the payment's name.
            n += call.rfind("pay.92.payForProduct", 0) == 0 ? 1 : 0;
        }
        return n;
    }
    platform::FakeChannelSdk* sdk_ = nullptr;
};

TEST_F(FirstRecharge, ANeverRechargedPlayerOrdersTheGiftOnceAndClosingLeavesTheShop) {
    CLobbyScene* lobby = Lobby();
    lobby->onClickFirstCharge();
    engine().stepFrames(1);
    auto* offer = dynamic_cast<firstCz*>(lobby->getChildByTag(dialogs::kTagFirstRecharge));
    ASSERT_NE(offer, nullptr);
    const std::string own = std::to_string(account.userId);
    // The state and the order replies both carry two rows. Code that acted once per row would
    // order or pay twice, which the counts below would show.
    http->reply("POST", "http://pay.test/AnySDK/FirstRechargeByUserID.aspx", 200,
                "{\"ResultCode\":0,\"ResultList\":[{\"FirstRecharge\":0},{\"FirstRecharge\":0}]}");
    http->reply("POST", "http://pay.test/AnySDK/AnyOrder.aspx", 200,
                "{\"ResultCode\":0,\"ResultList\":[{\"OrderNumber\":\"F1\",\"UserID\":\"" + own +
                    "\"},{\"OrderNumber\":\"F2\",\"UserID\":\"" + own + "\"}]}");
    offer->onClickFirstC();
    ASSERT_TRUE(
        RunUntil([&] { return FirstPays() > 0 && eng::HttpClient::getInstance()->pendingCount() == 0; }));
    // The wait above ends at the first payment; these frames give a second one the time to appear.
    Settle(5);
    EXPECT_EQ(FirstPays(), 1) << "one order and one payment for one press";
    EXPECT_EQ(SentTo("/AnySDK/AnyOrder.aspx"), 1);
    EXPECT_NE(http->sent().back().body.find("GameCardType=3&DisplayIndex=1"), std::string::npos);
    EXPECT_TRUE(sdk_->wasCalled("pay.92.payForProduct Order_Id=F1") ||
                std::any_of(sdk_->calls().begin(), sdk_->calls().end(),
                            [](const std::string& c) { return c.find("F1") != std::string::npos; }));
    offer->onClickClose();
    engine().stepFrames(1);
    EXPECT_EQ(lobby->getChildByTag(dialogs::kTagFirstRecharge), nullptr);
    CShopLayer* shop = engine().findByType<CShopLayer>(lobby);
    ASSERT_NE(shop, nullptr) << "closing leaves a pay dialog behind";
    EXPECT_EQ(shop->getLocalZOrder(), firstCz::kPayDialogZOrder);
}

TEST_F(FirstRecharge, ARechargedPlayerOrARowWithoutTheStateOrdersNothing) {
    CLobbyScene* lobby = Lobby();
    for (const char* reply : {"{\"ResultCode\":0,\"ResultList\":[{\"FirstRecharge\":1}]}",
                              "{\"ResultCode\":0,\"ResultList\":[{}]}"}) {
        lobby->onClickFirstCharge();
        engine().stepFrames(1);
        auto* offer = dynamic_cast<firstCz*>(lobby->getChildByTag(dialogs::kTagFirstRecharge));
        ASSERT_NE(offer, nullptr);
        // Drops the rule of the round before, so that the next reply is the one that answers.
        http->clearRules();
        http->reply("POST", "http://pay.test/AnySDK/FirstRechargeByUserID.aspx", 200, reply);
        offer->onClickFirstC();
        ASSERT_TRUE(RunUntil([&] { return eng::HttpClient::getInstance()->pendingCount() == 0; }));
        Settle(3);
        // The sent requests are counted over both rounds, so an order in the first one would also
        // fail the second.
        EXPECT_EQ(SentTo("/AnySDK/AnyOrder.aspx"), 0) << reply;
        offer->onClickClose();
        engine().stepFrames(1);
    }
    EXPECT_EQ(FirstPays(), 0);
}

TEST_F(ServiceDialogs, TheEncyclopediaShowsFortyFourFishWithOneSteadyHaloEach) {
    CLobbyScene* lobby = Lobby();
    FeedbackHub* hub = FeedbackHub::create();
    lobby->addChild(hub, 5, dialogs::kTagHelp);
    ASSERT_TRUE(dialogs::OpenSubDialog(SubDialog::HelpEncyclopedia, *hub));
    auto* book = dynamic_cast<CBaikeLayer*>(hub->getChildByTag(dialogs::kTagHelpPage));
    ASSERT_NE(book, nullptr);
    eng::TableView* table = book->getTableView();
    EXPECT_EQ(book->numberOfCellsInTableView(table), 11u);
    EXPECT_EQ(book->cellSizeForTable(table).height, CBaikeLayer::kTableHeight / 2);
    // Collects the four texts of a row by going from the cell to its background, on to the frames
    // and then to the labels, whose tags follow one another from TAG_FIRST_TEXT.
    auto rowTexts = [&](eng::TableCell* cell) {
        std::vector<std::string> texts;
        eng::Node* frames =
            cell->getChildByTag(CBaikeLayer::TAG_ROW_BACKGROUND)->getChildByTag(CBaikeLayer::TAG_FRAMES);
        for (int slot = 0; slot < 4; ++slot) {
            texts.push_back(
                static_cast<eng::BitmapLabel*>(frames->getChildByTag(CBaikeLayer::TAG_FIRST_TEXT + slot))
                    ->getString());
        }
        return texts;
    };
    // Row 10 is the last and holds the fish 3, 2, 1 and 0, so its outer slots must show the texts
    // of "ysm3" and "ysm0".
    eng::TableCell* last = book->tableCellAtIndex(table, 10);
    const std::vector<std::string> lastTexts = rowTexts(last);
    EXPECT_EQ(lastTexts[0], StaticData::GetValueOfKey("ysm3", servicerules::ENCYCLOPEDIA_TEXTS));
    EXPECT_EQ(lastTexts[3], StaticData::GetValueOfKey("ysm0", servicerules::ENCYCLOPEDIA_TEXTS));
    eng::Node* pictures =
        last->getChildByTag(CBaikeLayer::TAG_ROW_BACKGROUND)->getChildByTag(CBaikeLayer::TAG_PICTURES);
    ASSERT_NE(pictures, nullptr);
    EXPECT_EQ(pictures->getChildrenCount(), 4u);
    // The same cell given out again for the first row: one turn per halo.
    table->reloadData();
    // Fills row 0 several times over, as scrolling does. If each filling added another turn to the
    // halo, it would spin faster than the angle checked below allows.
    for (int i = 0; i < 3; ++i) {
        book->tableCellAtIndex(table, 0);
    }
    engine().stepFrames(1);
    eng::TableCell* first = table->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    eng::Node* frames =
        first->getChildByTag(CBaikeLayer::TAG_ROW_BACKGROUND)->getChildByTag(CBaikeLayer::TAG_FRAMES);
    const float before = frames->getChildByTag(1)->getRotation();
    engine().runSeconds(0.75);
    // A full turn takes 3 s, so 0.75 s gives 360 / 4 = 90 degrees. Two turns running together
    // would give about 180, far outside the tolerance of 2.
    EXPECT_NEAR(frames->getChildByTag(1)->getRotation() - before, 90.f, 2.f) << "a quarter turn in 0.75 s";
}

TEST_F(ServiceDialogs, TheSpecialModesStripTurnsOnlyPastFiftyAndATapMarksACard) {
    CLobbyScene* lobby = Lobby();
    FeedbackHub* hub = FeedbackHub::create();
    lobby->addChild(hub, 5, dialogs::kTagHelp);
    ASSERT_TRUE(dialogs::OpenSubDialog(SubDialog::HelpSpecialModes, *hub));
    auto* modes = dynamic_cast<teshuLayer*>(hub->getChildByTag(dialogs::kTagHelpPanel));
    ASSERT_NE(modes, nullptr);
    engine().stepFrames(1);
    teshulistView* strip = modes->getListView();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getPageCount(), 3);
    EXPECT_EQ(strip->getItemCount(), 7);
    // Measured once, while the strip is at rest on page 0. The drags below all start from this
    // fixed point on the screen, however far the strip has moved by then.
    const eng::Vec2 at = eng::test::EngineHarness::worldCentre(strip->getContainLayer()->getChildByTag(1));
    // A drag of 40 is below the 50 that a page turn needs, while the later drags use 60.
    engine().drag(at, {at.x - 40.f, at.y});
    engine().runSeconds(0.3);
    EXPECT_EQ(strip->getCurPage(), 0) << "40 springs back";
    engine().drag(at, {at.x + 60.f, at.y});
    EXPECT_EQ(strip->getCurPage(), 0) << "never before the first page";
    // Three turns over three pages: the index goes to 1, then 2, and the third drag leaves it at
    // 2, the last.
    for (int page = 1; page <= 3; ++page) {
        engine().drag(at, {at.x - 60.f, at.y});
        engine().runSeconds(0.3);
        EXPECT_EQ(strip->getCurPage(), std::min(page, 2));
    }
    engine().drag(at, {at.x, at.y + 400.f});
    EXPECT_EQ(strip->getCurPage(), 2) << "a touch off the strip does not move it";
    // Measured only now, because the cards move with the strip. Card 6 is on the page that the
    // drags have reached.
    const eng::Vec2 card = eng::test::EngineHarness::worldCentre(strip->getContainLayer()->getChildByTag(6));
    EXPECT_TRUE(engine().tap(card));
    eng::Node* mark = strip->getContainLayer()->getChildByTag(teshulistView::TAG_TAP_MARK);
    ASSERT_NE(mark, nullptr);
    // The mark and the card share a parent, so their positions can be compared directly.
    EXPECT_EQ(mark->getPosition(), strip->getContainLayer()->getChildByTag(6)->getPosition());
    EXPECT_EQ(strip->getContainLayer()->getChildByTag(teshulistView::TAG_PRESS_MARK), nullptr);
}

}  // namespace
