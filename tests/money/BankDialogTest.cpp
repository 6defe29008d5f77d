// The bank dialog end to end: in the lobby against the in-process tool
// server on the shared store (deposit, withdraw, loan, the balances the
// next refresh sees), its tab controls, help box and keys; in a game through
// a recording game session answered by the room's bank service.
#include <cstring>

#include "MoneyTestSupport.h"
#include "Views/Dialogs/BankLayer.h"
#include "Views/Dialogs/GameBank.h"
#include "Widgets/TVFocus.h"
#include "engine/base/Log.h"
#include "engine/text/CharMapLabel.h"
#include "engine/widgets/Slider.h"
#include "servers/common/RoomBank.h"

namespace {

class BankDialog : public moneytest::MoneyFixture {
protected:
    // Opens the dialog by its lobby button and finds it again by its tag. The result is null if no
    // bank dialog stands there, so callers assert it first. On return the opening refresh is
    // normally over, and the next finished request is the test's own.
    CBankLayer* OpenBank(CLobbyScene* lobby) {
        lobby->onClickbtBank();
        auto* bank = dynamic_cast<CBankLayer*>(lobby->getChildByTag(TOOL_DIALOG_BANK));
        // It asks for a score refresh as it enters; the reply refreshes it.
        if (bank != nullptr) {
            RunUntil([&] { return ToolDone(lobby); });
        }
        return bank;
    }
    // Sets the text directly, without focus or key events. Tests that depend on real typing use
    // typeText instead.
    void Type(eng::EditBox* box, const std::string& text) { box->setText(text); }
};

TEST_F(BankDialog, DepositAndWithdrawMoveTheStoredBalances) {
    CLobbyScene* lobby = Lobby();
    CBankLayer* bank = OpenBank(lobby);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->getTab(), bankrules::Tab::Deposit);
    EXPECT_EQ(bank->getScoreLabel()->getString(), "3000");
    EXPECT_EQ(bank->getBankLabel()->getString(), "7000");

    Type(bank->getAmountBox(), "500");
    bank->onClickIn();
    // Waits for the store as well as for the end of the request. The deposit of 500 turns 3000
    // carried and 7000 banked into 2500 and 7500, and the globals and the label have to follow.
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby) && Stored().bankScore == 7500; }));
    EXPECT_EQ(Stored().score, 2500);
    EXPECT_EQ(g_GlobalUnits.m_lScore, 2500);
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 7500);
    EXPECT_EQ(bank->getBankLabel()->getString(), "7500");
    EXPECT_EQ(bank->getAmountBox()->getText(), "");

    // A wrong bank password: the server's text, nothing moved.
    bank->onClickBankOutOn();
    Type(bank->getAmountBox(), "1000");
    Type(bank->getPasswordBox(), "000000");
    bank->onClickOut();
    // A refused withdrawal changes no balance that could be waited for, so only the end of the
    // request counts here.
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby); }));
    EXPECT_TRUE(HasToast(lobby, "银行密码错误!"));
    EXPECT_EQ(Stored().bankScore, 7500);

    Type(bank->getAmountBox(), "1000");
    Type(bank->getPasswordBox(), "123456");
    bank->onClickOut();
    // The 1000 moves the other way: 2500 carried becomes 3500, and 7500 banked becomes 6500.
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby) && Stored().score == 3500; }));
    EXPECT_EQ(Stored().bankScore, 6500);

    // The next refresh (as the shop's close asks for it) sees the store.
    g_GlobalUnits.m_lScore = 0;
    // Both globals are zeroed so that the right balances can only come from the refresh, not from
    // what the withdrawal left behind.
    g_GlobalUnits.m_lBankScore = 0;
    g_GlobalUnits.m_bShopRefreshScore = 1;
    lobby->onRequestRefrushScore();
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby) && g_GlobalUnits.m_lScore == 3500; }));
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 6500);
}

TEST_F(BankDialog, RefusalsSendNothing) {
    CLobbyScene* lobby = Lobby();
    CBankLayer* bank = OpenBank(lobby);
    ASSERT_NE(bank, nullptr);
    // Counted after the opening refresh, so that anything above this number was sent by one of the
    // refused clicks.
    const size_t received = tool.server().received().size();
    struct Case {
        bool withdraw;
        const char* amount;
        const char* password;
        const char* toast;
    };
    // The limits are one above the balances: 3001 against 3000 carried for a deposit, 7001 against
    // 7000 banked for a withdrawal. The row with a good amount and no password gets the password
    // text instead.
    constexpr Case kCases[] = {
        {false, "0", "", "请输入正确的存取数额!"},  {false, "3001", "", "请输入正确的存取数额!"},
        {false, "-5", "", "请输入正确的存取数额!"}, {true, "7001", "123456", "请输入正确的存取数额!"},
        {true, "100", "", "请输入您的钱包密码!"},   {true, "a1", "123456", "请输入正确的存取数额!"},
    };
    for (const Case& c : kCases) {
        if (c.withdraw) {
            bank->onClickBankOutOn();
        } else {
            bank->onClickBankInOn();
        }
        Type(bank->getAmountBox(), c.amount);
        Type(bank->getPasswordBox(), c.password);
        if (c.withdraw) {
            bank->onClickOut();
        } else {
            bank->onClickIn();
        }
        EXPECT_TRUE(HasToast(bank, c.toast)) << c.amount;
        // The request slot of the lobby must stay empty straight after the click, so the refusal
        // happens before anything is queued.
        EXPECT_TRUE(lobby->getToolRequest().IsEmpty()) << c.amount;
    }
    // Gives a request that was queued all the same a few frames to reach the server before the
    // count is compared.
    engine().stepFrames(5);
    EXPECT_EQ(tool.server().received().size(), received);
}

TEST_F(BankDialog, TheLoanTabShowsTheDebtAndBorrows) {
    CLobbyScene* lobby = Lobby();
    CBankLayer* bank = OpenBank(lobby);
    ASSERT_NE(bank, nullptr);
    bank->onClickBankLendOn();
    EXPECT_FALSE(bank->getAmountBox()->isVisible());
    EXPECT_FALSE(bank->getDepositButton()->isVisible());
    EXPECT_TRUE(bank->getBorrowButton()->isVisible());
    // The number of loans left is read only after the request has ended, since it comes from the
    // server's answer.
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby); }));
    EXPECT_EQ(bank->getBorrowsLeftLabel()->getString(), "3");
    bank->onClickBankJie();
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby) && Stored().loanDebt > 0; }));
    // The store changes before the label has to, so the label gets a wait of its own. The result
    // of this wait is not used because the next line checks the text itself.
    RunUntil([&] { return bank->getBorrowsLeftLabel()->getString() == "2"; });
    EXPECT_EQ(bank->getBorrowsLeftLabel()->getString(), "2");
    // 5000 of debt in the seven frames.
    const char* digits[] = {"0", "0", "0", "5", "0", "0", "0"};
    // Index 0 is the leftmost digit, so the 5 of 5000 stands at index 3 with three zeros on each
    // side.
    for (int i = 0; i < bankrules::DEBT_DIGITS; ++i) {
        EXPECT_EQ(bank->getDebtDigit(i)->getString(), digits[i]) << i;
    }
    // The borrowed sum is added to the bank balance, not to the carried score.
    EXPECT_EQ(Stored().bankScore, 7000 + loopback::ToolServer::kLoanAmount);
}

TEST_F(BankDialog, SliderHelpBoxAndKeys) {
    CLobbyScene* lobby = Lobby();
    CBankLayer* bank = OpenBank(lobby);
    ASSERT_NE(bank, nullptr);
    bank->onClickBankOutOn();
    // Each click adds ten percent, so two of them give 20.
    bank->onClickAdd();
    bank->onClickAdd();
    EXPECT_FLOAT_EQ(bank->getSlider()->getValue(), 20.f);
    EXPECT_EQ(bank->getAmountBox()->getText(), "1400");  // 20 % of the 7000 in the bank
    // Twelve more steps from 20 would make 140 percent; the slider stops at 100, which is the
    // whole 7000.
    for (int i = 0; i < 12; ++i) {
        bank->onClickAdd();
    }
    EXPECT_EQ(bank->getAmountBox()->getText(), "7000");
    // Touching the amount box empties it and puts the slider back.
    engine().tapNode(bank->getAmountBox());
    EXPECT_EQ(bank->getAmountBox()->getText(), "");
    EXPECT_FLOAT_EQ(bank->getSlider()->getValue(), 0.f);

    // The help box shows the deployment's guest password; a touch closes it.
    bank->onClickBanktishi();
    ASSERT_NE(bank->getChildByTag(CBankLayer::TAG_HELP_BOX), nullptr);
    EXPECT_TRUE(HasToast(bank, "银行密码:123456"));
    engine().tap({5.f, 5.f});
    EXPECT_EQ(bank->getChildByTag(CBankLayer::TAG_HELP_BOX), nullptr);

    // The bank is the newest key listener; enter on its default cell (the
    // close button) closes it and takes its listener away.
    CTVFocusTool* keys = CTVFocusTool::GetTVFocusTool();
    EXPECT_EQ(keys->topListener(), static_cast<eng::Ref*>(bank));
    // Taken while the bank is still registered, so that closing it must lower the count by exactly
    // one.
    const size_t listeners = keys->listenerCount();
    // The focus has not been moved since the dialog opened, so this key acts on the default cell.
    keys->OnActionTV(3);
    engine().stepFrames(3);
    EXPECT_EQ(lobby->getChildByTag(TOOL_DIALOG_BANK), nullptr);
    EXPECT_EQ(keys->listenerCount(), listeners - 1);
}

TEST_F(BankDialog, ThePlusButtonOpensTheShopAndTheBankGoes) {
    CLobbyScene* lobby = Lobby();
    CBankLayer* bank = OpenBank(lobby);
    ASSERT_NE(bank, nullptr);
    bank->onClickJbshop();
    engine().stepFrames(2);
    // Checked before the search below, so that the dialog frame found there cannot be the bank
    // itself.
    EXPECT_EQ(lobby->getChildByTag(TOOL_DIALOG_BANK), nullptr);
    EXPECT_NE(engine().findByType<CDialogFrame>(lobby), nullptr);  // the shop
    // The bank's listener went by identity: the shop's stays on top.
    EXPECT_NE(CTVFocusTool::GetTVFocusTool()->topListener(), nullptr);
    // The cast gives null both for another dialog and for no listener at all, which is why the
    // line above first makes sure that there is one.
    EXPECT_EQ(dynamic_cast<CBankLayer*>(CTVFocusTool::GetTVFocusTool()->topListener()), nullptr);
}

TEST_F(BankDialog, TheBankPasswordNeverReachesTheLog) {
    CLobbyScene* lobby = Lobby();
    CBankLayer* bank = OpenBank(lobby);
    ASSERT_NE(bank, nullptr);
    bank->onClickBankOutOn();
    // Capturing starts before the first key and lasts past the withdrawal, so it covers the typing
    // as well as the sending of the password.
    eng::LogCapture log;
    // A real tap and real keys are needed here: setting the text directly would pass by the edit
    // events whose logging is under test.
    engine().tapNode(bank->getPasswordBox());
    ASSERT_TRUE(bank->getPasswordBox()->isEditing());
    engine().typeText("s3cret77");
    EXPECT_EQ(bank->getPasswordBox()->getText(), "s3cret77");
    Type(bank->getAmountBox(), "10");
    bank->onClickOut();
    RunUntil([&] { return ToolDone(lobby); });
    // Proves that the edit events were logged at all; without it, an empty log would also pass the
    // check for the password.
    EXPECT_TRUE(log.contains("TextChanged"));
    EXPECT_FALSE(log.contains("s3cret77"));
}

// ---- In game ---------------------------------------------------------------------------

struct RecordingSession : CGameBankChannel {
    // Copies the bytes at once, so a packet can be looked at after the caller's record is gone,
    // and reports success so that the dialog carries on as if it had been sent. The length is
    // given to the string because the records contain zero bytes.
    bool SendData(uint16_t main, uint16_t sub, const void* data, uint16_t size) override {
        sent.push_back({main, sub, std::string(static_cast<const char*>(data), size)});
        return true;
    }
    struct Packet {
        uint16_t main, sub;
        std::string bytes;
    };
    std::vector<Packet> sent;
};

// Plays the part of the game's controls for HandleRoomBankResult: it counts the balance updates,
// passes them on to the dialog and collects the toasts. The dialog pointer may stay null, in which
// case an update is only counted.
struct Controls : CGameBankHost {
    void onUpdateBankScore() override {
        ++updates;
        if (bank != nullptr) {
            bank->UpdateBankScoreInfo();
        }
    }
    void ShowBankToast(const std::string& text) override { toasts.push_back(text); }
    // Not owned; the dialog belongs to the scene.
    CBankLayer* bank = nullptr;
    int updates = 0;
    std::vector<std::string> toasts;
};

TEST_F(BankDialog, InGameWithdrawGoesThroughTheGameSession) {
    eng::Scene* scene = engine().runScene(eng::Scene::create());
    eng::Node* controls = eng::Node::create();
    scene->addChild(controls);
    RecordingSession session;
    CBankLayer* bank = CBankLayer::OpenInGame(*controls, &session);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(controls->getChildByTag(TOOL_DIALOG_BANK), bank);
    // The first query, then only the withdraw tab.
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0].main, ROOM_BANK_MAIN);
    EXPECT_EQ(session.sent[0].sub, ROOM_BANK_OPERATE);
    ASSERT_EQ(session.sent[0].bytes.size(), 48u);
    EXPECT_EQ(session.sent[0].bytes[0], ROOM_BANK_QUERY);
    EXPECT_EQ(bank->getTab(), bankrules::Tab::Withdraw);
    // In a game the clicks for the deposit and loan tabs change nothing, and the shop button below
    // leaves the dialog open instead of replacing it.
    bank->onClickBankInOn();
    bank->onClickBankLendOn();
    EXPECT_EQ(bank->getTab(), bankrules::Tab::Withdraw);
    EXPECT_TRUE(bank->getWithdrawButton()->isVisible());
    bank->onClickJbshop();
    EXPECT_EQ(controls->getChildByTag(TOOL_DIALOG_BANK), bank);

    Controls host;
    host.bank = bank;
    // Answers a recorded packet as the room would: the bank service applies it to the shared
    // store, the new balances go into the globals, and the result goes to the client's handler. It
    // returns whether the handler took the result.
    auto serve = [&](const RecordingSession::Packet& packet) {
        const loopback::RoomBankAnswer answer =
            loopback::ServeRoomBank(store, packet.bytes.data(), packet.bytes.size());
        // The room's score message comes first, then the result.
        g_GlobalUnits.m_lScore = answer.score;
        // The globals must be set before the handler runs, because the label is refreshed during
        // that call and would otherwise show the old balance.
        g_GlobalUnits.m_lBankScore = answer.bankScore;
        return HandleRoomBankResult(host, &answer.result, sizeof(answer.result));
    };
    bank->getAmountBox()->setText("2000");
    bank->getPasswordBox()->setText("123456");
    bank->onClickOut();
    // Index 0 is the opening query, so the withdrawal is the second packet.
    ASSERT_EQ(session.sent.size(), 2u);
    EXPECT_EQ(session.sent[1].bytes[0], ROOM_BANK_WITHDRAW);
    ASSERT_TRUE(serve(session.sent[1]));
    // 3000 carried and 7000 banked meet at 5000 each once the 2000 has moved.
    EXPECT_EQ(Stored().score, 5000);
    EXPECT_EQ(Stored().bankScore, 5000);
    EXPECT_EQ(bank->getBankLabel()->getString(), "5000");
    EXPECT_EQ(host.toasts.back(), "取款成功!");

    // A failed withdrawal shows the server's text too.
    bank->getAmountBox()->setText("100");
    bank->getPasswordBox()->setText("999999");
    bank->onClickOut();
    // A refused withdrawal is still a result for this user, so the handler takes it and returns
    // true; only the toast and the unchanged store show the refusal.
    ASSERT_TRUE(serve(session.sent.back()));
    EXPECT_EQ(host.toasts.back(), "银行密码错误!");
    EXPECT_EQ(Stored().bankScore, 5000);

    // Another user's result, or a short one, is not taken.
    CMD_GR_BankResult other;
    std::memset(&other, 0, sizeof(other));
    // One above the logged-on user's number is enough to make the result somebody else's; every
    // other field is zero.
    other.dwUserID = account.userId + 1;
    const int updates = host.updates;
    EXPECT_FALSE(HandleRoomBankResult(host, &other, sizeof(other)));
    EXPECT_FALSE(HandleRoomBankResult(host, &other, 20));
    // The unchanged count shows that the host was not called for either result, so no label was
    // refreshed.
    EXPECT_EQ(host.updates, updates);
}

}  // namespace
