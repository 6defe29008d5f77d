// The lobby's tool channel end to end against the loopback tool server in
// this process: each live request reaches the server as the connection's
// first packet, its replies land in the client state and the waiting
// dialogs, and the link ends where it should.
#include <climits>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "LobbyTestSupport.h"
#include "servers/common/AccountStore.h"
#include "servers/tool/ToolServer.h"

namespace {

using lobbytest::Opened;

constexpr const char* kDigest = "e14fcd72fc01736928c70c08a0328de5";  // the guest bank password's digest

// Runs the real tool server inside the test process with one account, and a lobby logged on as
// that account. Tests compare three places: the client's g_GlobalUnits, the server's store through
// Stored(), and what the dialogs recorded.
class ToolChannel : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        lobbytest::LobbyFixture::SetUp();
        // The server has to listen and its port has to be set before a test makes the lobby
        // connect.
        ASSERT_TRUE(server.start(0));
        CLobbyScene::SetToolServerPort(server.port());
        // The callback fills the new account; the returned copy brings the user id that requests
        // need. This copy doesn't follow later changes in the store.
        account = store.create([](loopback::Account& a) {
            a.serial = "device";
            a.passwordDigest = "0123456789abcdef0123456789abcdef";
            a.score = 3000;
            a.bankScore = 7000;
            a.tickets = 20;
        });
        // The client begins with 1 and 2 while the account holds 3000 and 7000, so a test can tell
        // a balance that came from the server from one the client already had.
        LogOn(account.userId, 1, 2);
        // LogOn doesn't set the password digest, and the loan request sends it.
        std::strcpy(g_GlobalUnits.m_szPassword, account.passwordDigest.c_str());
        lobby = EnterLobby(MSG_TYPE_TEXT);
        ASSERT_NE(lobby, nullptr);
    }
    void TearDown() override {
        // Replacing the scene makes the lobby close its link while the server still runs; only
        // then is the server stopped and the static port put back.
        engine().runScene(eng::Scene::create());
        server.stop();
        CLobbyScene::SetToolServerPort(TOOL_SERVER_PORT);
        lobbytest::LobbyFixture::TearDown();
    }

    // Sends the raw bytes of a record: Fill puts them into the lobby's request slot and the
    // connect call starts the exchange. T must be a plain record whose size is the one the server
    // expects for this sub command.
    template <class T>
    void Send(uint16_t sub, const T& record) {
        lobby->ToolRequest().Fill(sub, &record, sizeof(record));
        lobby->RequestConnectToolServer();
    }
    // The exchange is over: no link, an empty slot.
    bool Done() { return lobby->getToolSocket() == nullptr && lobby->getToolRequest().IsEmpty(); }
    // Looks the account up again on each call, so it shows the server's present state, where
    // account keeps that of creation. The user must exist, since the result is dereferenced
    // unchecked.
    loopback::Account Stored() { return *store.findById(account.userId); }

    loopback::AccountStore store{""};
    // Declared after store because it works on a reference to it: members are destroyed in reverse
    // order, so the server goes first.
    loopback::ToolServer server{store};
    loopback::Account account;
    // Belongs to the running scene; the pointer must not be used once another scene has replaced
    // the lobby.
    CLobbyScene* lobby = nullptr;
};

TEST_F(ToolChannel, RefreshScoreFillsTheUserAndOpensTheBank) {
    lobby->onRequestRefrushScore();
    // The link exists as soon as the request is made, before a frame is stepped. Tests of refused
    // requests rely on this when they expect null right after the call.
    EXPECT_NE(lobby->getToolSocket(), nullptr);
    // Waits for the bank dialog rather than for the balances, because it opens after the reply has
    // been stored; all the values can then be checked without further waiting.
    ASSERT_TRUE(RunUntil([&] { return lobby->getChildByTag(TOOL_DIALOG_BANK) != nullptr; }));
    EXPECT_EQ(g_GlobalUnits.m_lScore, 3000);
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 7000);
    EXPECT_EQ(g_GlobalUnits.m_lTickets, 20);
    EXPECT_EQ(Opened().z, 3);
    EXPECT_TRUE(Done());
    ASSERT_FALSE(server.server().received().empty());
    EXPECT_EQ(server.server().received()[0].packet.sub, TOOL_REFRESH_SCORE);
    EXPECT_TRUE(server.server().received()[0].packet.carriedKey);
    EXPECT_TRUE(HasLabel("3000"));
}

TEST_F(ToolChannel, BankOperationsMoveScoreAndCheckTheBankPassword) {
    // Placed by hand, since a bank operation reports to an open dialog and doesn't need the
    // opener.
    lobby->addChild(lobbytest::RecordingDialog::create(), 5, TOOL_DIALOG_BANK);
    CMD_GT_RequestBankOperate deposit;
    // Zeroing leaves the bank password empty; the deposit below goes through with it.
    std::memset(&deposit, 0, sizeof(deposit));
    deposit.cbOperate = 0;
    deposit.dwUserID = account.userId;
    deposit.dwKindWord = TOOL_KIND_WORD;
    deposit.lAmount = 500;
    Send(TOOL_BANK_OPERATE, deposit);
    // Done() is also true of an idle lobby, so it says something only after a request has been
    // started.
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    // 3000 - 500 = 2500 and 7000 + 500 = 7500. The client's starting 1 and 2 play no part, so
    // these are the server's balances.
    EXPECT_EQ(g_GlobalUnits.m_lScore, 2500);
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 7500);
    EXPECT_TRUE(HasLabel(TOOL_TEXT_BANK_DONE));
    EXPECT_EQ(Dialog(lobby, TOOL_DIALOG_BANK)->calls, std::vector<std::string>{"UpdateBankScoreInfo"});

    CMD_GT_RequestBankOperate withdraw = deposit;
    withdraw.cbOperate = 1;
    withdraw.lAmount = 100;
    // It has the length of a digest but is the wrong one, so the refusal comes from the
    // comparison. The bank must keep its 7500.
    std::strcpy(withdraw.szBankPassword, "ffffffffffffffffffffffffffffffff");
    Send(TOOL_BANK_OPERATE, withdraw);
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    EXPECT_EQ(Stored().bankScore, 7500);
    EXPECT_TRUE(HasLabel("银行密码错误!"));

    // The same record with the right digest is accepted: 7500 - 100 = 7400, in the store and in
    // the client.
    std::strcpy(withdraw.szBankPassword, kDigest);
    Send(TOOL_BANK_OPERATE, withdraw);
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    EXPECT_EQ(Stored().bankScore, 7400);
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 7400);
}

TEST_F(ToolChannel, AChangePastTheBalanceRangeIsRefusedAndLeavesTheAccount) {
    ASSERT_TRUE(store.update(account.userId, [](loopback::Account& a) {
        // Leaves room for 100 more, so a deposit of 500 would pass INT32_MAX by 400.
        a.bankScore = INT32_MAX - 100;
        return true;
    }));
    CMD_GT_RequestBankOperate deposit;
    std::memset(&deposit, 0, sizeof(deposit));
    deposit.cbOperate = 0;
    deposit.dwUserID = account.userId;
    deposit.dwKindWord = TOOL_KIND_WORD;
    deposit.lAmount = 500;
    Send(TOOL_BANK_OPERATE, deposit);
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    EXPECT_EQ(Stored().bankScore, INT32_MAX - 100);
    // The score is checked too: a refused deposit must not take the 500 from one side without
    // adding it to the other.
    EXPECT_EQ(Stored().score, 3000);
    EXPECT_TRUE(HasLabel("银行金币已达上限!"));

    CMD_GT_RequestLoanInfo loan;
    std::memset(&loan, 0, sizeof(loan));
    loan.dwKind = TOOL_LOAN_BORROW;
    loan.dwUserID = account.userId;
    std::strcpy(loan.szPassword, g_GlobalUnits.m_szPassword);
    Send(TOOL_LOAN_INFO, loan);
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    EXPECT_EQ(Stored().bankScore, INT32_MAX - 100);
    EXPECT_EQ(Stored().loanDebt, 0);
    // A refused loan must not use up one of the borrows, just as it must not leave a debt.
    EXPECT_EQ(Stored().borrowsLeft, account.borrowsLeft);
    EXPECT_TRUE(HasLabel("金额超出范围!"));
}

TEST_F(ToolChannel, LoanBorrowNeedsTheLogonDigestAndReachesTheBank) {
    lobby->addChild(lobbytest::RecordingDialog::create(), 5, TOOL_DIALOG_BANK);
    CMD_GT_RequestLoanInfo loan;
    std::memset(&loan, 0, sizeof(loan));
    loan.dwKind = TOOL_LOAN_BORROW;
    loan.dwUserID = account.userId;
    // A loan is checked against the logon password's digest, not against the bank password that a
    // withdrawal needs.
    std::strcpy(loan.szPassword, g_GlobalUnits.m_szPassword);
    Send(TOOL_LOAN_INFO, loan);
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 7000 + loopback::ToolServer::kLoanAmount);
    // The debt and the borrows left are reported first, then the dialog is told to show the new
    // bank score. The order is part of the expectation.
    EXPECT_EQ(Dialog(lobby, TOOL_DIALOG_BANK)->calls,
              (std::vector<std::string>{"onUpdateJiekuan 5000 2", "UpdateBankScoreInfo"}));
}

TEST_F(ToolChannel, GoodsListStreamsUpToItsEndRecordAndExchangeIsClosedByTheServer) {
    lobby->addChild(lobbytest::RecordingDialog::create(), 5, TOOL_DIALOG_EXCHANGE);
    lobby->onRequestGoodsList();
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    ASSERT_EQ(g_GlobalUnits.m_GoodsArray.GetCount(), 3);
    EXPECT_EQ(g_GlobalUnits.m_GoodsArray[0]->dwGoodsID, 1u);
    // The dialog reloads once for the whole list, not once per record.
    EXPECT_EQ(Dialog(lobby, TOOL_DIALOG_EXCHANGE)->calls, std::vector<std::string>{"onReloadData"});

    lobby->onRequestExchangeGoodsbyID(1, "");
    // The client leaves this link open; the server's close ends it and takes
    // the waiting box with it.
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    EXPECT_EQ(lobby->getChildByTag(CLobbyScene::TAG_NOTICE), nullptr);
    // The client adds the reward to its own figure, still 2 from LogOn because nothing has
    // refreshed it here. The store's 7000 doesn't show, which tells this apart from a reply that
    // carries the full balance.
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 2 + 10000);
    // The account began with 20 tickets and good 1 costs 10 of them.
    EXPECT_EQ(Stored().tickets, 10);
    // The record still holds the call from the list request; the exchange adds ClearWnd behind it.
    EXPECT_EQ(Dialog(lobby, TOOL_DIALOG_EXCHANGE)->calls,
              (std::vector<std::string>{"onReloadData", "ClearWnd"}));
}

TEST_F(ToolChannel, FormalAccountWithANameCheckFirst) {
    lobby->addChild(lobbytest::RecordingDialog::create(), 5, TOOL_DIALOG_ACCOUNT);
    CMD_GT_RequestAccountFormal formal;
    std::memset(&formal, 0, sizeof(formal));
    formal.dwOperate = TOOL_FORMAL_CHECK_NAME;
    formal.dwUserID = account.userId;
    std::strcpy(formal.szAccounts, "newname");
    // LogOn doesn't set this flag, so the test sets it to make the later change to 0 visible.
    g_GlobalUnits.m_bGuestAccount = 1;
    Send(TOOL_ACCOUNT_FORMAL, formal);
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    // The server's close takes the notice layer (and the text) with it.
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 1);

    formal.dwOperate = TOOL_FORMAL_MAKE;
    std::strcpy(formal.szPassword, "fedcba9876543210fedcba9876543210");
    // The new digest and the pending flag must be in the client state before the request goes out:
    // after success m_szPassword has to hold the digest sent here.
    std::strcpy(g_GlobalUnits.m_szNewPassword, formal.szPassword);
    g_GlobalUnits.m_bFormalPending = 1;
    Send(TOOL_ACCOUNT_FORMAL, formal);
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 0);
    EXPECT_STREQ(g_GlobalUnits.m_szPassword, formal.szPassword);
    EXPECT_EQ(Stored().accounts, "newname");
    EXPECT_FALSE(Stored().guest);
    // Both calls come from the second request. The name check told the dialog nothing, or it would
    // stand in front of them.
    EXPECT_EQ(Dialog(lobby, TOOL_DIALOG_ACCOUNT)->calls,
              (std::vector<std::string>{"onDestroyZhuanZheng", "onClickClose"}));
}

TEST_F(ToolChannel, FishLevelAndTheWheel) {
    lobby->onRequestUserCenterFishLv();
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    EXPECT_EQ(g_GlobalUnits.m_dwUserLevel, 1u);
    // The level reply carries the score as well: the client had 1 before.
    EXPECT_EQ(g_GlobalUnits.m_lScore, 3000);

    lobby->addChild(lobbytest::RecordingDialog::create(), 5, TOOL_DIALOG_WHEEL);
    CMD_GT_RequestUserID data{account.userId};
    // The wheel takes two requests, one for the winners and the state and one for the draw. Both
    // report to the same dialog, so their calls are compared as one list.
    Send(TOOL_WHEEL_DATA, data);
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    CMD_GT_RequestStartLottery draw;
    std::memset(&draw, 0, sizeof(draw));
    draw.dwUserID = account.userId;
    Send(TOOL_WHEEL_START, draw);
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    // A row per winner the server lists, the state, then the seeded prize of
    // the user's first draw.
    std::vector<std::string> expected(server.wheel().Winners().size() - 1, "AddLotteryArrayInfo");
    // Winners() is read after the draw, when it holds one entry more than the number of rows
    // expected; hence the - 1 above.
    expected.push_back("onUpdateLotteryTime free");
    // A draw depends on the seed, the user and the draw's index, so the test can work out the
    // prize the server gave. Index 0 is the first draw.
    expected.push_back(
        "onStartRollLottery " +
        std::to_string(loopback::WheelDraws::Draw(server.wheelSeed(), account.userId, 0).type));
    EXPECT_EQ(Dialog(lobby, TOOL_DIALOG_WHEEL)->calls, expected);
}

TEST_F(ToolChannel, DailyGiftIsTakenOnceThenRefusedWithoutAConnection) {
    lobby->addChild(lobbytest::RecordingDialog::create(), 5, TOOL_DIALOG_DAILY_GIFT);
    lobby->onRequestGetPayGift();
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    EXPECT_EQ(g_GlobalUnits.m_bPayGiftTaken, 1u);
    // The gift is added to the account's 3000, not to the 1 the client showed before.
    EXPECT_EQ(g_GlobalUnits.m_lScore, 3000 + loopback::ToolServer::kDailyGiftScore);
    // Taken before the second try, so the last check can show that no further packet reached the
    // server.
    const size_t frames = server.server().receivedCount();
    // The flag set by the first reply makes the client refuse by itself: no link is opened, the
    // toast appears and the dialog is closed once more.
    lobby->onRequestGetPayGift();
    EXPECT_EQ(lobby->getToolSocket(), nullptr);
    EXPECT_TRUE(HasLabel(TOOL_TEXT_GIFT_TAKEN));
    EXPECT_EQ(Dialog(lobby, TOOL_DIALOG_DAILY_GIFT)->calls,
              (std::vector<std::string>{"onClickClose", "onClickClose"}));
    // Gives a stray packet time to arrive; without it the count could match merely because the
    // check came too early.
    Settle();
    EXPECT_EQ(server.server().receivedCount(), frames);
}

TEST_F(ToolChannel, RequestsNoLiveControlSendsAreAnsweredAndEnd) {
    const uint32_t uid = account.userId;
    CMD_GT_RequestMsgList list{uid, 10, 1};
    CMD_GT_RequestSetMsgState state{uid, 1, 0};
    CMD_GT_RequestModifyUserInfo modify;
    std::memset(&modify, 0, sizeof(modify));
    // One record can change different things, and dwChange tells which. The gender is sent along
    // with the nickname and is checked below too.
    modify.dwChange = TOOL_MODIFY_NICKNAME;
    modify.dwUserID = uid;
    modify.dwGender = 2;
    lobbytest::PutGb(modify.szNickName, sizeof(modify.szNickName), "新的名字");
    CMD_GT_RequestFeedBack feedback;
    std::memset(&feedback, 0, sizeof(feedback));
    feedback.dwUserID = uid;
    CMD_GT_RequestShareGetScore shareScore{uid, 5, 1};
    CMD_GT_RequestShareKey shareKey{uid, 1234};
    CMD_GT_RequestUserID user{uid};
    // Records of different types share one table, so each is kept as an address and a size. A null
    // record with size 0 is a request without a body.
    struct Case {
        uint16_t sub;
        const void* record;
        uint16_t size;
    } const cases[] = {
        {TOOL_LOTTERY_DATA, nullptr, 0},
        {TOOL_LOTTERY_SPIN, &user, sizeof(user)},
        {TOOL_MONTH_SIGN, &user, sizeof(user)},
        {TOOL_MSG_LIST, &list, sizeof(list)},
        {TOOL_SET_MSG_STATE, &state, sizeof(state)},
        {TOOL_MODIFY_USER_INFO, &modify, sizeof(modify)},
        {TOOL_FEEDBACK, &feedback, sizeof(feedback)},
        {TOOL_PAY_TYPE_LIST, nullptr, 0},
        {TOOL_CONTINUITY_AWARD, &user, sizeof(user)},
        {TOOL_SHARE_INFO, &user, sizeof(user)},
        {TOOL_SHARE_GET_SCORE, &shareScore, sizeof(shareScore)},
        {TOOL_SHARE_KEY, &shareKey, sizeof(shareKey)},
        {TOOL_SHARE_SUCCESS, &user, sizeof(user)},
    };
    for (const Case& c : cases) {
        lobby->ToolRequest().Fill(c.sub, c.record, c.size);
        lobby->RequestConnectToolServer();
        // Each exchange has to end before the next begins, because a new request would close the
        // link still in use. A failed wait is noted with its number, and the remaining requests
        // still run.
        EXPECT_TRUE(RunUntil([&] { return Done(); })) << "request " << c.sub;
    }
    EXPECT_EQ(g_GlobalUnits.m_CloudMsgArray.GetCount() > 0, true);
    EXPECT_EQ(a2u(g_GlobalUnits.m_szNickName), "新的名字");
    EXPECT_EQ(g_GlobalUnits.m_cbGender, 2);
    EXPECT_EQ(g_GlobalUnits.m_PayTypeArray.GetCount(), 2);
    // One packet per row: nothing was sent twice and no row was dropped on the client side.
    EXPECT_EQ(server.server().receivedCount(), std::size(cases));
}

TEST_F(ToolChannel, APasswordChangeKeepsDigestsOnly) {
    // The first text is no digest at all, the second has the right length but capital letters, and
    // the third is 32 lower-case hex digits. Only the third is taken; the others leave the stored
    // digest as it was.
    struct Case {
        const char* newPassword;
        const char* text;
        bool taken;
    } const cases[] = {
        {"plain password", "密码格式错误!", false},
        {"0123456789ABCDEF0123456789ABCDEF", "密码格式错误!", false},
        {"fedcba9876543210fedcba9876543210", "密码修改成功!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newPassword);
        const std::string before = Stored().passwordDigest;
        CMD_GT_RequestModifyUserInfo modify;
        std::memset(&modify, 0, sizeof(modify));
        modify.dwChange = TOOL_MODIFY_PASSWORD;
        modify.dwUserID = account.userId;
        // The change must prove the current password, so the stored digest is read afresh in each
        // round.
        std::strcpy(modify.szOldPassword, before.c_str());
        std::strcpy(modify.szNewPassword, c.newPassword);
        Send(TOOL_MODIFY_USER_INFO, modify);
        ASSERT_TRUE(RunUntil([&] { return Done(); }));
        EXPECT_TRUE(HasLabel(c.text));
        EXPECT_EQ(Stored().passwordDigest, c.taken ? std::string(c.newPassword) : before);
    }
}

TEST_F(ToolChannel, RequestsNeedALoggedOnUser) {
    // User id 0 means that no one is logged on. The requests must then return before they fill the
    // slot, so that nothing is left to be sent later.
    g_GlobalUnits.m_dwUserID = 0;
    lobby->onRequestRefrushScore();
    lobby->onRequestGoodsList();
    lobby->onRequestUserCenterFishLv();
    EXPECT_EQ(lobby->getToolSocket(), nullptr);
    EXPECT_TRUE(lobby->getToolRequest().IsEmpty());
}

TEST_F(ToolChannel, AFailedConnectShowsItsToastAndFreesTheSlot) {
    // The lobby keeps the port of the stopped server, so its connect fails. TearDown calls stop()
    // again, which therefore has to accept a server that has already stopped.
    server.stop();  // nothing listens there any more
    lobby->onRequestRefrushScore();
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    EXPECT_TRUE(HasLabel(TOOL_TEXT_CONNECT_FAILED));
}

// A tool server that keeps the first request's link open without answering.
class ToolChannelOneLink : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        lobbytest::LobbyFixture::SetUp();
        // Only the fish level request gets a handler. A refresh request is received but never
        // answered, which holds its link open for as long as a test needs it.
        raw.on(TOOL_MAIN_SERVICE, TOOL_USER_FISH_LEVEL,
               [](loopback::Server& s, loopback::ConnectionId c, const loopback::Packet&) {
                   CMD_GT_RequestFishLvResult r;
                   std::memset(&r, 0, sizeof(r));
                   // The same id that LogOn sets below. The score of 50 is also the client's own,
                   // so this reply leaves the score unchanged and any other value must come from
                   // elsewhere.
                   r.dwUserID = 1001;
                   r.dwLevel = 9;
                   r.lScore = 50;
                   s.send(c, TOOL_MAIN_SERVICE, TOOL_USER_FISH_LEVEL_RESULT, &r, sizeof(r));
               });
        ASSERT_TRUE(raw.start(0));
        CLobbyScene::SetToolServerPort(raw.port());
        LogOn(1001, 50, 0);
        lobby = EnterLobby(MSG_TYPE_TEXT);
    }
    void TearDown() override {
        engine().runScene(eng::Scene::create());
        raw.stop();
        CLobbyScene::SetToolServerPort(TOOL_SERVER_PORT);
        lobbytest::LobbyFixture::TearDown();
    }
    // The first request is on the server and its link waits.
    loopback::ConnectionId FirstLinkWaiting() {
        // Waits until the packet has arrived, not just the connection, so the request is surely
        // out when a test goes on. It returns 0 if no link was accepted. EXPECT is used because
        // ASSERT works only in functions that return void.
        lobby->onRequestRefrushScore();
        EXPECT_TRUE(RunUntil([&] { return raw.receivedCount() >= 1; }));
        return raw.accepted().empty() ? 0 : raw.accepted()[0];
    }

    loopback::Server raw;
    CLobbyScene* lobby = nullptr;
};

TEST_F(ToolChannelOneLink, ASecondRequestClosesTheFirstLinkAndOnlyItsOwnReplyCounts) {
    const loopback::ConnectionId first = FirstLinkWaiting();
    // Made while the first request still waits for its answer; the lobby has a single link, so the
    // new one takes its place.
    lobby->onRequestUserCenterFishLv();
    ASSERT_TRUE(RunUntil([&] { return g_GlobalUnits.m_dwUserLevel == 9; }));
    EXPECT_TRUE(RunUntil([&] { return !raw.isOpen(first); }));
    // A late refresh reply on the first link reaches no one.
    CMD_GT_RequestScoreResult late;
    std::memset(&late, 0, sizeof(late));
    late.dwUserID = 1001;
    // Far from the 50 held by the client, so a late reply that got through could not go unnoticed.
    late.lScore = 999999;
    raw.send(first, TOOL_MAIN_SERVICE, TOOL_REFRESH_SCORE_RESULT, &late, sizeof(late));
    Settle();
    EXPECT_EQ(g_GlobalUnits.m_lScore, 50);
    // A refresh reply normally opens the bank, so a missing dialog is a second sign that the late
    // one was dropped.
    EXPECT_EQ(lobby->getChildByTag(TOOL_DIALOG_BANK), nullptr);
}

TEST_F(ToolChannelOneLink, ALobbyThatLeavesClosesItsLink) {
    const loopback::ConnectionId first = FirstLinkWaiting();
    // Replacing the scene takes the lobby away while its request is still unanswered.
    engine().runScene(eng::Scene::create());
    EXPECT_TRUE(RunUntil([&] { return !raw.isOpen(first); }));
    CMD_GT_RequestScoreResult late;
    std::memset(&late, 0, sizeof(late));
    raw.send(first, TOOL_MAIN_SERVICE, TOOL_REFRESH_SCORE_RESULT, &late, sizeof(late));
    // There is no value to compare: the late reply has to pass without reaching the lobby that is
    // gone, so the test is that these frames run through.
    Settle();
}

}  // namespace

namespace {

// A bare client that sends two requests on one link.
class TwoRequests : public CTcpSocketDelegate {
public:
    bool OnSocketRead(CMD_Command command, void*, unsigned short) override {
        subs.push_back(command.wSubCmdID);
        return true;
    }
    void OnSocketConnectState(CSocketStatus status) override {
        // Both requests go out back to back, before the first answer can arrive. socket must
        // already be set here; the test assigns it before it steps the first frame.
        if (status == SOCKET_CONNECTED) {
            CMD_GT_RequestUserID user{userId};
            socket->SendSocketData(TOOL_MAIN_SERVICE, TOOL_USER_FISH_LEVEL, &user, sizeof(user));
            socket->SendSocketData(TOOL_MAIN_SERVICE, TOOL_REFRESH_SCORE, &user, sizeof(user));
        } else {
            // In any other state the pointer is dropped, so the test closes the socket only if it
            // is still there. lost is set by a disconnect but not by other failures, such as a
            // connect that did not succeed.
            socket = nullptr;
            lost = status == SOCKET_DISCONNECTED;
        }
    }
    CTcpSocket* socket = nullptr;
    uint32_t userId = 0;
    std::vector<uint16_t> subs;
    bool lost = false;
};

class ToolServerLinks : public eng::test::EngineTest {};

TEST_F(ToolServerLinks, ASecondRequestOnOneLinkIsNotServedAndTheLinkCloses) {
    loopback::AccountStore store("");
    loopback::ToolServer server(store);
    ASSERT_TRUE(server.start(0));
    // The socket reports to this object by pointer, so it has to stay alive until the socket is
    // closed.
    TwoRequests client;
    client.userId = store.create({}).userId;
    client.socket = CTcpSocket::createconnect(&client, "127.0.0.1", server.port(), 20);
    // The fixture here is the plain engine one without RunUntil, so the loop steps and pauses
    // itself, up to 3000 frames of at least a millisecond.
    for (int i = 0; i < 3000 && !client.lost; ++i) {
        engine().stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(client.lost);
    // The fish level was answered and the refresh was not: after its first request the server
    // serves nothing more on a link.
    EXPECT_EQ(client.subs, std::vector<uint16_t>{TOOL_USER_FISH_LEVEL_RESULT});
    if (client.socket != nullptr) {
        client.socket->Close();
    }
    server.stop();
}

// A bare client that sends one request of a chosen size and keeps the reply.
class OneRequest : public CTcpSocketDelegate {
public:
    // Takes over the reply's bytes whatever their number, so that a test can judge the size
    // itself.
    bool OnSocketRead(CMD_Command command, void* data, unsigned short size) override {
        replySub = command.wSubCmdID;
        const auto* bytes = static_cast<const uint8_t*>(data);
        reply.assign(bytes, bytes + size);
        answered = true;
        return true;
    }
    void OnSocketConnectState(CSocketStatus status) override {
        // The request is sent from here, so sub and request have to be filled in before the first
        // frame is stepped.
        if (status == SOCKET_CONNECTED) {
            socket->SendSocketData(TOOL_MAIN_SERVICE, sub, request.data(),
                                   static_cast<uint16_t>(request.size()));
        } else {
            socket = nullptr;
        }
    }
    CTcpSocket* socket = nullptr;
    uint16_t sub = 0;
    std::vector<uint8_t> request;
    bool answered = false;
    uint16_t replySub = 0;
    std::vector<uint8_t> reply;
};

// When whole is false the other fields keep their defaults, because bytes of another size can't be
// read as the record.
struct TextReply {
    bool whole = false;  // the reply has its record's size
    int32_t result = 0;
    std::string text;    // UTF-8
    uint32_t value = 0;  // dwValue, where the record has one
};
// Works for any result record with nResult and szText. The size is compared before anything is
// copied, so a short reply is never read past its end.
template <class Result>
TextReply ReadTextReply(const std::vector<uint8_t>& bytes) {
    TextReply out;
    Result r{};
    out.whole = bytes.size() == sizeof(r);
    if (out.whole) {
        std::memcpy(&r, bytes.data(), sizeof(r));
        out.result = r.nResult;
        // strnlen stops at the end of the field, since a text that fills it may have no
        // terminator.
        out.text = a2u(std::string(r.szText, strnlen(r.szText, sizeof(r.szText))).c_str());
        // Of the records read here only this one is asked for dwValue. The check is made at
        // compile time, so the other types need no such member.
        if constexpr (std::is_same_v<Result, CMD_GT_RequestTextResult>) {
            out.value = r.dwValue;
        }
    }
    return out;
}

TEST_F(ToolServerLinks, ARequestOfAnotherSizeIsAnsweredAsFailed) {
    loopback::AccountStore store("");
    loopback::ToolServer server(store);
    ASSERT_TRUE(server.start(0));
    const uint32_t user = store.create({}).userId;
    struct Case {
        const char* name;
        uint16_t sub;
        uint16_t replySub;
        // Picks the record layout for the reply, so replies of different types can be checked in
        // one loop.
        TextReply (*read)(const std::vector<uint8_t>&);
        const char* text;
        uint32_t value;
    } const cases[] = {
        {"bank", TOOL_BANK_OPERATE, TOOL_BANK_OPERATE_RESULT, &ReadTextReply<CMD_GT_RequestBankOperateResult>,
         "用户信息不存在!", 0},
        {"loan", TOOL_LOAN_INFO, TOOL_LOAN_INFO_RESULT, &ReadTextReply<CMD_GT_RequestLoanInfoResult>,
         "用户信息不存在!", 0},
        {"profile", TOOL_MODIFY_USER_INFO, TOOL_MODIFY_USER_INFO_RESULT,
         &ReadTextReply<CMD_GT_RequestModifyUserInfoResult>, "用户信息不存在!", 0},
        {"exchange", TOOL_EXCHANGE_GOODS, TOOL_EXCHANGE_GOODS_RESULT,
         &ReadTextReply<CMD_GT_RequestTextResult>, "用户信息不存在!", 0},
        {"formal account: the value stays 1", TOOL_ACCOUNT_FORMAL, TOOL_ACCOUNT_FORMAL_RESULT,
         &ReadTextReply<CMD_GT_RequestTextResult>, "用户信息不存在!", 1},
        {"invite reward", TOOL_SHARE_GET_SCORE, TOOL_SHARE_GET_SCORE_RESULT,
         &ReadTextReply<CMD_GT_RequestShareGetScoreResult>, "用户信息不存在!", 0},
        {"invitation code", TOOL_SHARE_KEY, TOOL_SHARE_KEY_RESULT, &ReadTextReply<CMD_GT_RequestTextResult>,
         "用户信息不存在!", 0},
        {"daily gift", TOOL_GET_PAY_GIFT, TOOL_GET_PAY_GIFT_RESULT,
         &ReadTextReply<CMD_GT_RequestBankOperateResult>, "用户信息不存在!", 0},
        {"turntable: no text", TOOL_LOTTERY_SPIN, TOOL_LOTTERY_SPIN_RESULT,
         &ReadTextReply<CMD_GT_LotterySpinResult>, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A link serves a single request, so each case gets a client and a connection of its own;
        // the server and its account are shared.
        OneRequest client;
        client.sub = c.sub;
        // Three bytes: the low byte of a real user id and two zeros. The id exists, so the failure
        // can't be blamed on an unknown user.
        client.request = {static_cast<uint8_t>(user), 0, 0};  // shorter than any request record
        client.socket = CTcpSocket::createconnect(&client, "127.0.0.1", server.port(), 20);
        for (int i = 0; i < 3000 && !client.answered; ++i) {
            engine().stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The checks below read the reply, so a case without an answer ends the test here.
        ASSERT_TRUE(client.answered);
        EXPECT_EQ(client.replySub, c.replySub);
        const TextReply reply = c.read(client.reply);
        // Even a refusal comes as a complete record, with result 1 and its text; a client that
        // checks sizes can still read it.
        EXPECT_TRUE(reply.whole);
        EXPECT_EQ(reply.result, 1);
        EXPECT_EQ(reply.text, c.text);
        EXPECT_EQ(reply.value, c.value);
        if (client.socket != nullptr) {
            client.socket->Close();
        }
    }
    server.stop();
}

}  // namespace
