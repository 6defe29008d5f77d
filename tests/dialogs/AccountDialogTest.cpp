// The account centre and the guest-to-formal dialog against the loopback
// tool server: the figures and level as the centre opens, the become-formal
// button for guests only, and the formal-account road (name taken, accepted,
// refused, and a name check the client must not take as the account made
// formal).
#include "Common/MD5.h"
#include "DialogTestSupport.h"
#include "Views/Dialogs/AccountRules.h"
#include "Views/Dialogs/SelfinfoLayer.h"
#include "Views/Dialogs/ZhuanZheng.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/ProgressTimer.h"

namespace {

// The tests compare two sides after an action: g_GlobalUnits for what the client believes, and
// Stored() for what the server's store holds. A refused or misread request must leave both as they
// were.
class AccountDialog : public dialogtest::DialogFixture {
protected:
    // The base set-up comes first because it provides the account and the store that are used
    // here. The figures go into the store and not into the client's globals, so the labels have to
    // get them from the server.
    void SetUp() override {
        dialogtest::DialogFixture::SetUp();
        store.update(account.userId, [](loopback::Account& a) {
            a.experience = 2500;
            a.score = 4321;
            a.tickets = 77;
            return true;
        });
    }
    // Opens the centre by the lobby's own click handler and waits for the request that this
    // starts. EXPECT only records a failure, so the result can be null and callers assert on it
    // before they use it.
    CSelfinfoLayer* OpenCentre() {
        lobby->onClickUserCenter();
        auto* centre = Child<CSelfinfoLayer>(lobby, dialogs::kTagAccountCentre);
        EXPECT_NE(centre, nullptr);
        EXPECT_TRUE(WaitDone());
        return centre;
    }
    // Uses a tap on the button, so the road from the touch to the click handler is tested too. The
    // result is null when no such dialog stands on the centre.
    CZhuanZheng* OpenFormal(CSelfinfoLayer* centre) {
        Tap(centre->getFormalButton());
        return Child<CZhuanZheng>(centre, dialogs::kTagFormalAccount);
    }
    void Fill(CZhuanZheng* formal, const char* name, const char* password, const char* confirmation) {
        formal->getAccountBox()->setText(name);
        formal->getPasswordBox()->setText(password);
        formal->getConfirmBox()->setText(confirmation);
    }
    static std::string Digest(const char* password) {
        // An MD5 digest in hexadecimal takes 32 characters, and the last place is for the closing
        // NUL.
        char digest[33];
        CMD5Encrypt::EncryptData(password, digest);
        return digest;
    }
};

TEST_F(AccountDialog, ShowsTheFiguresAndTheLevelTheServerSends) {
    g_GlobalUnits.m_cbGender = 1;
    CSelfinfoLayer* centre = OpenCentre();
    ASSERT_NE(centre, nullptr);
    // The client's own level table would put 2500 at level 2, which runs from 600 to 3499, so a 3
    // here shows that the server's level is used. The bar also follows the server's threshold:
    // 2500 of 3000 is about 83.33 percent.
    EXPECT_EQ(g_GlobalUnits.m_dwUserLevel, 3u);
    EXPECT_TRUE(HasLabel("4321"));
    EXPECT_TRUE(HasLabel("77"));
    EXPECT_TRUE(HasLabel("3"));
    EXPECT_TRUE(HasLabel(std::to_string(account.gameId)));
    EXPECT_TRUE(HasLabel("玩家"));
    EXPECT_TRUE(HasLabel("男"));
    EXPECT_NEAR(centre->getProgress()->getPercentage(), 2500.f * 100.f / 3000.f, 0.01f);
    EXPECT_TRUE(centre->getFormalButton()->isVisible());
    // The close button is the default; down reaches the become-formal button.
    Key(eng::KeypadKey::Down);
    Key(eng::KeypadKey::Enter);
    engine().runSeconds(0.3);
    EXPECT_NE(Child<CZhuanZheng>(centre, dialogs::kTagFormalAccount), nullptr);
}

TEST_F(AccountDialog, AFormalAccountHasNoBecomeFormalButtonAndVipShows) {
    // These are set before the centre opens, because the button and the VIP mark are checked as
    // they stand right after opening.
    g_GlobalUnits.m_bGuestAccount = 0;
    g_GlobalUnits.m_cbMemberOrder = 3;
    g_GlobalUnits.m_wFaceID = 9;
    CSelfinfoLayer* centre = OpenCentre();
    ASSERT_NE(centre, nullptr);
    EXPECT_FALSE(centre->getFormalButton()->isVisible());
    // Hiding the button is not enough: its cell must also be gone from the focus grid, or the keys
    // could reach a button that nobody sees.
    EXPECT_FALSE(centre->getFocusItem()->IsTVFocusButton(0, 1));
    EXPECT_TRUE(centre->getVipMark()->isVisible());
    g_GlobalUnits.m_cbMemberOrder = 0;
}

TEST_F(AccountDialog, RestrictedModeAndWeChatLogonsKeepItClosed) {
    g_GlobalUnits.m_bRestrictedMode = 1;
    lobby->onClickUserCenter();
    EXPECT_EQ(lobby->getChildByTag(dialogs::kTagAccountCentre), nullptr);
    g_GlobalUnits.m_bRestrictedMode = 0;
    CSelfinfoLayer* centre = OpenCentre();
    ASSERT_NE(centre, nullptr);
    // Raised only once the centre stands, so that the refusal comes from the centre's own handler.
    // The handler is called directly and has to check the flag itself.
    g_GlobalUnits.m_bWeChatLogon = 1;
    centre->onClickZhuanzheng();
    EXPECT_EQ(Child<CZhuanZheng>(centre, dialogs::kTagFormalAccount), nullptr);
    EXPECT_TRUE(HasLabel(accountrules::kTextWeChatRefused));
    // A sub-dialog whose opener is not registered shows the not-yet-open
    // notice.
    g_GlobalUnits.m_bWeChatLogon = 0;
    // A null opener takes the place of any registered one, which leaves the click with nothing to
    // call.
    dialogs::RegisterSubDialog(SubDialog::PhoneBinding, nullptr);
    centre->onClickBindphone();
    EXPECT_TRUE(HasLabel(dialogs::kTextNotOpenYet));
}

TEST_F(AccountDialog, AcceptedMakesTheGuestFormalAndTheNewLogonWorks) {
    CSelfinfoLayer* centre = OpenCentre();
    ASSERT_NE(centre, nullptr);
    CZhuanZheng* formal = OpenFormal(centre);
    ASSERT_NE(formal, nullptr);
    Fill(formal, "haidi01", "secret1", "secret1");
    formal->onRegister();
    // Success takes down the whole centre and the formal dialog on it, so neither pointer may be
    // used from here on. The wait asks the lobby for the tag for the same reason.
    ASSERT_TRUE(RunUntil([&] { return lobby->getChildByTag(dialogs::kTagAccountCentre) == nullptr; }));
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 0);
    // The client has to hold the digest of the new password, equal to the one stored on the
    // server, or its next request with that digest would not match.
    EXPECT_EQ(std::string(g_GlobalUnits.m_szPassword), Digest("secret1"));
    const loopback::Account stored = Stored();
    EXPECT_FALSE(stored.guest);
    EXPECT_EQ(stored.accounts, "haidi01");
    EXPECT_EQ(stored.passwordDigest, Digest("secret1"));
    // The account logon finds it by the new name; the device's guest logon
    // no longer finds this account.
    ASSERT_TRUE(store.find("haidi01", false).has_value());
    EXPECT_EQ(store.find("haidi01", false)->userId, account.userId);
    EXPECT_FALSE(store.find("device", true).has_value());
}

TEST_F(AccountDialog, ANameTakenByAnotherAccountIsRefusedAndNothingChanges) {
    store.create([](loopback::Account& a) {
        a.accounts = "taken1";
        a.guest = false;
    });
    CSelfinfoLayer* centre = OpenCentre();
    ASSERT_NE(centre, nullptr);
    CZhuanZheng* formal = OpenFormal(centre);
    ASSERT_NE(formal, nullptr);
    Fill(formal, "taken1", "secret1", "secret1");
    // The name check and the full request are tried one after the other, each waited for, since
    // both must leave the guest flag, the digest and the stored account alone. The dialog stays
    // open so that the player can choose another name.
    formal->onCheckName();
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 1);
    formal->onRegister();
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 1);
    EXPECT_EQ(std::string(g_GlobalUnits.m_szPassword), account.passwordDigest);
    EXPECT_TRUE(Stored().guest);
    EXPECT_NE(Child<CZhuanZheng>(centre, dialogs::kTagFormalAccount), nullptr);
}

TEST_F(AccountDialog, AFreeNameCheckLeavesTheDialogOpenAndTheAccountAGuest) {
    CSelfinfoLayer* centre = OpenCentre();
    ASSERT_NE(centre, nullptr);
    CZhuanZheng* formal = OpenFormal(centre);
    ASSERT_NE(formal, nullptr);
    // Empty password boxes do not hold up a name check; only the account box matters for it.
    Fill(formal, "freename", "", "");
    formal->onCheckName();
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 1);
    EXPECT_NE(Child<CZhuanZheng>(centre, dialogs::kTagFormalAccount), nullptr);
    EXPECT_TRUE(Stored().guest);
}

TEST_F(AccountDialog, ClientChecksStopBeforeAnyRequest) {
    CSelfinfoLayer* centre = OpenCentre();
    ASSERT_NE(centre, nullptr);
    CZhuanZheng* formal = OpenFormal(centre);
    ASSERT_NE(formal, nullptr);
    struct Case {
        const char* account;
        const char* password;
        const char* confirmation;
        accountrules::FormalCheck check;
    };
    // The last name gets past the length check, with four characters of 3 bytes making 12, and
    // fails because they are outside GB2312. It must be stopped here, before a request is built
    // from it.
    const Case cases[] = {
        {"abc", "secret1", "secret1", accountrules::FormalCheck::AccountLength},
        {"player1", "secret1", "secret2", accountrules::FormalCheck::Mismatch},
        {"龘龘龘龘", "secret1", "secret1", accountrules::FormalCheck::AccountPattern},
    };
    // Taken after the centre's own request has finished, so an equal count at the end means that
    // none of the inputs below reached the server.
    const size_t requests = server.server().receivedCount();
    for (const Case& c : cases) {
        Fill(formal, c.account, c.password, c.confirmation);
        formal->onRegister();
        EXPECT_TRUE(lobby->getToolRequest().IsEmpty()) << c.account;
        EXPECT_TRUE(HasLabel(accountrules::FormalCheckText(c.check))) << c.account;
    }
    Fill(formal, "", "", "");
    formal->onCheckName();
    EXPECT_TRUE(HasLabel("请输入帐号!"));
    EXPECT_TRUE(lobby->getToolRequest().IsEmpty());
    // A request that had slipped out might still be on its way, so there is a pause before the
    // counts are compared.
    Settle();
    EXPECT_EQ(server.server().receivedCount(), requests);
}

// A server that answers a name check with the success word (result 0,
// value 0): the client must not take it as the account made formal.
TEST_F(AccountDialog, ANameCheckAnsweredWithTheSuccessWordChangesNothing) {
    loopback::Server odd;
    odd.on(TOOL_MAIN_SERVICE, TOOL_ACCOUNT_FORMAL,
           [](loopback::Server& s, loopback::ConnectionId c, const loopback::Packet&) {
               CMD_GT_RequestTextResult r;
               // Clearing the whole record gives the result 0 and the value 0, and leaves the text
               // empty.
               std::memset(&r, 0, sizeof(r));
               const auto* p = reinterpret_cast<const uint8_t*>(&r);
               s.send(c, TOOL_MAIN_SERVICE, TOOL_ACCOUNT_FORMAL_RESULT,
                      std::vector<uint8_t>(p, p + sizeof(r)));
               s.close(c);
           });
    CSelfinfoLayer* centre = OpenCentre();
    ASSERT_NE(centre, nullptr);
    CZhuanZheng* formal = OpenFormal(centre);
    ASSERT_NE(formal, nullptr);
    // Started only now because the centre's opening request has to go to the usual server; after
    // the port is switched the next request goes to this one. Port 0 lets the system choose a free
    // port, which is why it is read back.
    ASSERT_TRUE(odd.start(0));
    CLobbyScene::SetToolServerPort(odd.port());
    Fill(formal, "freename", "", "");
    formal->onCheckName();
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 1);
    EXPECT_EQ(std::string(g_GlobalUnits.m_szPassword), account.passwordDigest);
    EXPECT_NE(lobby->getChildByTag(dialogs::kTagAccountCentre), nullptr);
    odd.stop();
}

// The client still believes that it is a guest, so the button is visible and its own checks pass.
// Only the server's answer can stop the change, and the new digest must not be taken over before
// that answer.
TEST_F(AccountDialog, ARefusedRequestKeepsTheOldDigest) {
    // The account is formal on the server already: the request is refused.
    store.update(account.userId, [](loopback::Account& a) {
        a.guest = false;
        a.accounts = "already";
        return true;
    });
    CSelfinfoLayer* centre = OpenCentre();
    ASSERT_NE(centre, nullptr);
    CZhuanZheng* formal = OpenFormal(centre);
    ASSERT_NE(formal, nullptr);
    Fill(formal, "another1", "secret1", "secret1");
    formal->onRegister();
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(std::string(g_GlobalUnits.m_szPassword), account.passwordDigest);
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 1);
    EXPECT_EQ(Stored().accounts, "already");
}

}  // namespace
