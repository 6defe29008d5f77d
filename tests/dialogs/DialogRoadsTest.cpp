// The account, share, turntable, calendar and QR dialogs end to end: each is
// opened through its opener on a running lobby, driven as a player would,
// and its requests are answered by the loopback tool and web servers of this
// process over the account store they share.
#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <zbar.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>

#include "../lobby/LobbyTestSupport.h"
#include "Views/Dialogs/AccountDialogs.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/DialogRules.h"
#include "Views/Dialogs/LobbyDialogs.h"
#include "Views/Dialogs/QrCodeDialog.h"
#include "Views/Dialogs/RewardDialogs.h"
#include "Views/Dialogs/ShareDialogs.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "Views/Scenes/Logonscene/LogonRules.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/widgets/Menu.h"
#include "engine/render/Sprite.h"
#include "engine/services/Files.h"
#include "engine/services/Settings.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"
#include "servers/common/AccountStore.h"
#include "servers/tool/ToolServer.h"
#include "servers/web/WebServer.h"

namespace {

// The clear text of the test player's password. The store is given it in SetUp, while the client
// globals hold only its digest, so a test types this into a box and compares results against
// account.passwordDigest.
const std::string kPassword = "secret1";

// 1 March 2017, noon (UTC): a month whose first weekday Zeller's sum makes
// negative.
constexpr int64_t kMarch2017 = 1488369600;

// A stand-in for the account centre and the bank, which the sub-dialogs open
// over.
class Holder : public eng::Layer {
public:
    // makeAutoreleased hands back a node its caller does not own, so SetUp adds it to the lobby at
    // once and the scene tree keeps it alive for the rest of the test.
    static Holder* create() { return eng::makeAutoreleased<Holder>(); }
    Holder() = default;
};

// Puts a player, the lobby and both servers in one process. A test opens a dialog through OpenSub
// (over holder) or OpenService (over lobby), calls its handlers, and waits with RunUntil while the
// lobby's tool request or an HTTP request travels to a server. Results are then read from three
// places: the store through Stored(), the client's g_GlobalUnits, and the labels on screen.
class DialogRoads : public lobbytest::LobbyFixture {
protected:
    // The order matters. The servers start first because a port asked for as 0 is known only after
    // start, and the lobby port and the service addresses are taken from it. The account and the
    // client globals come next, and the lobby is entered last, when everything it may read is in
    // place.
    void SetUp() override {
        lobbytest::LobbyFixture::SetUp();
        lobbytest::UnregisterServices();
        RegisterLobbyDialogs();
        // The flag outlives a single turntable dialog, and once it is set an opening asks for no
        // ring data. Without the reset, the turntable test's first opening would depend on which
        // tests ran before it.
        LotteryLayer::ResetLoadFlag();
        // The server's idea of today is pinned, so the calendar test can lay out sign-in days
        // relative to 1 March 2017 and expect the same month and weekday on each run.
        tool.setClock([] { return kMarch2017; });
        ASSERT_TRUE(tool.start(0));
        ASSERT_TRUE(web.start(0));
        CLobbyScene::SetToolServerPort(tool.port());
        eng::HttpClient::getInstance()->setBackend(eng::makeCurlHttpBackend());
        auto& settings = eng::Settings::shared();
        settings.setString(lobbyweb::SETTINGS_KEY_USER_SERVICE, web.baseUrl());
        settings.setString(dialogrules::SETTINGS_KEY_WECHAT_API, web.baseUrl());
        settings.setString(dialogrules::SETTINGS_KEY_WECHAT_PICTURE, web.baseUrl());
        ASSERT_TRUE(store.addAccount("player", kPassword, "player"));
        // A copy taken before the test acts. It does not follow later changes in the store, which
        // makes it the baseline for checks such as account.score + 100 against Stored().score.
        account = *store.findByAccounts("player");
        LogOn(account.userId, account.score, 0);
        g_GlobalUnits.m_dwGameID = account.gameId;
        g_GlobalUnits.m_cbGender = account.gender;
        g_GlobalUnits.m_wFaceID = account.faceId;
        std::strcpy(g_GlobalUnits.m_szNickName, "player");
        // The client keeps the digest, not the clear text. The dialogs check a typed old password
        // against it, and the web service refuses an SMS code when it does not match the stored
        // account.
        std::strcpy(g_GlobalUnits.m_szPassword, account.passwordDigest.c_str());
        // The share list, the tickets and the shown mark live in the process-wide globals, so rows
        // or counts left by an earlier test would spoil the exact numbers checked later.
        g_GlobalUnits.OnReleaseMobileShareList();
        g_GlobalUnits.m_lTickets = 0;
        g_GlobalUnits.m_bLotteryShown = 0;
        lobby = EnterLobby(MSG_TYPE_TEXT);
        ASSERT_NE(lobby, nullptr);
        holder = Holder::create();
        // The sub-dialogs are added as children of this node, so holder->getChildByTag shows
        // whether one is open. The tag is the account centre's, whose place the holder takes in
        // the lobby.
        lobby->addChild(holder, 5, dialogs::kTagAccountCentre);
    }
    // Pending HTTP requests are drained while the backend and servers still run. Then an empty
    // scene replaces the lobby, so its dialogs go before the backend is removed and the servers
    // stop. GoogleTest also calls this after a failed ASSERT in SetUp, so nothing here may go
    // through lobby or holder, which can still be null.
    void TearDown() override {
        RunUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
        engine().runScene(eng::Scene::create());
        engine().stepFrames(2);
        eng::HttpClient::getInstance()->setBackend(nullptr);
        tool.stop();
        web.stop();
        CLobbyScene::SetToolServerPort(TOOL_SERVER_PORT);
        dialogs::UnregisterSubDialogs();
        g_GlobalUnits.OnReleaseMobileShareList();
        lobbytest::LobbyFixture::TearDown();
    }

    // True when the lobby has neither an open tool connection nor a request waiting. That also
    // holds before anything was asked, so a wait that must prove an answer came pairs it with a
    // request count or a change in the store.
    bool Done() { return lobby->getToolSocket() == nullptr && lobby->getToolRequest().IsEmpty(); }
    // Reads the account anew on each call, by user id, so a changed nickname or password does not
    // break the lookup.
    loopback::Account Stored() { return *store.findById(account.userId); }
    // Counts the packets of one sub-command received since the tool server started. The count is
    // never reset within a test, so a second request of the same kind is awaited as 2, not as 1.
    size_t Requests(uint16_t sub) {
        size_t n = 0;
        for (const auto& r : tool.server().received()) {
            n += r.packet.sub == sub ? 1 : 0;
        }
        return n;
    }
    // The delegate is called by hand with the new text, because the dialogs do their work per edit
    // there: the mark beside the old password, the mismatch label and the cutting of long
    // nicknames. Tests that need none of this call setText alone.
    static void Type(eng::EditBox* box, eng::EditBoxDelegate* owner, const std::string& text) {
        box->setText(text);
        owner->editBoxTextChanged(box, text);
    }
    template <class T>
    T* OpenSub(SubDialog kind) {
        // EXPECT is used because the ASSERT macros return void and cannot stand in a function with
        // a result. A dialog that is missing or of another type comes back as null from the cast,
        // so callers must check the pointer before using it.
        EXPECT_TRUE(dialogs::OpenSubDialog(kind, *holder));
        return dynamic_cast<T*>(holder->getChildByTag(dialogs::PlaceOf(kind).tag));
    }
    template <class T>
    T* OpenService(LobbyService service) {
        // Takes the opener registered for the service and runs it at the z order the registry
        // gives, the way the lobby itself reaches these dialogs. A missing opener, a refused
        // opening and a dialog of another type all come back as null.
        LobbyServiceOpener opener = CLobbyScene::ServiceOpener(service);
        EXPECT_NE(opener, nullptr);
        if (opener == nullptr || !opener(*lobby, dialogs::PlaceOf(service).z)) {
            return nullptr;
        }
        engine().stepFrames(1);
        return dynamic_cast<T*>(lobby->getChildByTag(dialogs::PlaceOf(service).tag));
    }

    // Both servers below are built over this store, so it must stay declared before them: members
    // are destroyed in reverse order, and the store has to outlast its users.
    loopback::AccountStore store{""};
    loopback::ToolServer tool{store};
    loopback::WebServer web{store};
    loopback::Account account;
    // Not owned here. The scene tree holds the lobby and the holder, and both pointers are dead
    // once TearDown has put the empty scene in place.
    CLobbyScene* lobby = nullptr;
    Holder* holder = nullptr;
};

// ---- Password change -------------------------------------------------------------

TEST_F(DialogRoads, PasswordChangeIsTakenByTheServerThenRemembered) {
    // Two accounts are remembered: slot 1 is the player, slot 2 is someone else, and the selection
    // points at slot 2. The new digest must go to the slot with the player's name. A client that
    // wrote to the selected slot would overwrite "other-digest", which the last checks would
    // catch.
    auto& settings = eng::Settings::shared();
    settings.setBool(logonrules::KEY_REMEMBER_CODE, true);
    settings.setInt(logonrules::KEY_USER_EXIST_COUNT, 2);
    settings.setString(logonrules::SavedNameKey(1), "player");
    settings.setString(logonrules::SavedCodeKey(1), account.passwordDigest);
    settings.setString(logonrules::SavedNameKey(2), "other");
    settings.setString(logonrules::SavedCodeKey(2), "other-digest");
    settings.setInt(logonrules::KEY_USER_SHUNX, 2);  // the selection points at the other account
    CXgmm* dialog = OpenSub<CXgmm>(SubDialog::PasswordChange);
    ASSERT_NE(dialog, nullptr);
    Type(dialog->getOldBox(), dialog, "wrong");
    EXPECT_EQ(dialog->oldMarkPicture(), "image/Logon/X.png");
    Type(dialog->getOldBox(), dialog, kPassword);
    EXPECT_EQ(dialog->oldMarkPicture(), "image/Logon/V.png");
    Type(dialog->getNewBox(), dialog, "newpass1");
    // "newpass" is "newpass1" without its last character, as if the player were still typing. The
    // label shows the difference during the edit, and submitting in that state only brings up the
    // toast.
    Type(dialog->getConfirmBox(), dialog, "newpass");
    EXPECT_TRUE(dialog->getMismatchLabel()->isVisible());
    dialog->onClicktijiao();
    EXPECT_TRUE(HasLabel(dialogrules::TEXT_CONFIRM_DIFFERS));
    Type(dialog->getConfirmBox(), dialog, "newpass1");
    EXPECT_FALSE(dialog->getMismatchLabel()->isVisible());
    // Nothing is remembered before the server answers.
    dialog->onClicktijiao();
    EXPECT_EQ(settings.getString(logonrules::SavedCodeKey(1)), account.passwordDigest);
    EXPECT_EQ(holder->getChildByTag(dialogs::kTagPasswordChange), nullptr);
    const std::string digest = dialogrules::PasswordDigest("newpass1");
    // Waiting for the store and for Done() together means the answer has been handled too, not
    // just the request, so the client globals and the saved digest can be checked straight away.
    ASSERT_TRUE(RunUntil([&] { return Stored().passwordDigest == digest && Done(); }));
    EXPECT_STREQ(g_GlobalUnits.m_szPassword, digest.c_str());
    EXPECT_EQ(settings.getString(logonrules::SavedCodeKey(1)), digest);
    EXPECT_EQ(settings.getString(logonrules::SavedCodeKey(2)), "other-digest");
    // The settings object is shared by the whole process, so the flag is taken back for the tests
    // that follow.
    settings.remove(logonrules::KEY_REMEMBER_CODE);
}

TEST_F(DialogRoads, RefusedPasswordChangeKeepsTheRememberedDigest) {
    auto& settings = eng::Settings::shared();
    settings.setBool(logonrules::KEY_REMEMBER_CODE, true);
    settings.setString(logonrules::KEY_USER_NAME_0, "player");
    settings.setString(logonrules::KEY_USER_CODE_0, account.passwordDigest);
    // The server holds another password than the client believes.
    store.update(account.userId, [](loopback::Account& a) {
        a.passwordDigest = dialogrules::PasswordDigest("changed elsewhere");
        return true;
    });
    // OpenSub finds the dialog as a CXgmm and the second cast checks that the bank's opener really
    // made an Xgyhmm. Casting a null pointer gives null again, so the one ASSERT below covers both
    // steps.
    Xgyhmm* dialog = dynamic_cast<Xgyhmm*>(OpenSub<CXgmm>(SubDialog::BankPasswordChange));
    ASSERT_NE(dialog, nullptr);
    // This passes the dialog's own check, since the client globals still hold the digest of
    // kPassword. Only the server, whose digest was changed above, can refuse, and that is the road
    // this test is after.
    Type(dialog->getOldBox(), dialog, kPassword);
    Type(dialog->getNewBox(), dialog, "newpass1");
    Type(dialog->getConfirmBox(), dialog, "newpass1");
    dialog->onClicktijiao();
    ASSERT_TRUE(RunUntil([&] { return Requests(TOOL_MODIFY_USER_INFO) == 1 && Done(); }));
    Settle();
    EXPECT_TRUE(HasLabel("原密码错误!"));
    EXPECT_EQ(settings.getString(logonrules::KEY_USER_CODE_0), account.passwordDigest);
    EXPECT_STREQ(g_GlobalUnits.m_szPassword, account.passwordDigest.c_str());
    settings.remove(logonrules::KEY_REMEMBER_CODE);
}

TEST_F(DialogRoads, PasswordChecksStopBeforeAnyRequest) {
    CXgmm* dialog = OpenSub<CXgmm>(SubDialog::PasswordChange);
    ASSERT_NE(dialog, nullptr);
    Type(dialog->getOldBox(), dialog, kPassword);
    // Five characters in both boxes: they agree, so the length rule alone is what stops the
    // submit.
    Type(dialog->getNewBox(), dialog, "abcde");
    Type(dialog->getConfirmBox(), dialog, "abcde");
    dialog->onClicktijiao();
    EXPECT_TRUE(HasLabel(dialogrules::TEXT_NEW_LENGTH));
    g_GlobalUnits.m_dwUserID = 0;
    dialog->getNewBox()->setText("abcdef");
    dialog->onClicktijiao();  // no user: nothing at all
    EXPECT_NE(holder->getChildByTag(dialogs::kTagPasswordChange), nullptr);
    // A request that was wrongly sent would need some frames to reach the server. Checking the
    // empty log at once would pass even then, so the engine runs on a little first.
    Settle(5);
    EXPECT_EQ(tool.server().received().size(), 0u);
}

// ---- Nickname, gender and avatar ---------------------------------------------------------

TEST_F(DialogRoads, NicknameAndGenderChangeReachTheStore) {
    CXgxx* dialog = OpenSub<CXgxx>(SubDialog::NicknameGender);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getNickBox()->getText(), "player");
    EXPECT_FALSE(dialog->femaleChosen());
    dialog->onClicksexMan();  // already male: nothing changes
    EXPECT_FALSE(dialog->femaleChosen());
    // Two characters are refused by the nickname rule and the dialog stays open, so the same box
    // can be edited again below.
    Type(dialog->getNickBox(), dialog, "ab");
    dialog->onClicktijiao();
    EXPECT_TRUE(HasLabel(dialogrules::TEXT_NICK_BAD));
    Type(dialog->getNickBox(), dialog, "一二三四五六七");  // 21 bytes: cut to six whole characters
    EXPECT_EQ(dialog->getNickBox()->getText(), "一二三四五六");
    dialog->onClicksexWoman();
    EXPECT_TRUE(dialog->femaleChosen());
    dialog->onClicktijiao();
    EXPECT_EQ(holder->getChildByTag(dialogs::kTagNicknameGender), nullptr);
    // Nickname and gender travel in one record, so once the gender has arrived the name can be
    // checked without a wait of its own.
    ASSERT_TRUE(RunUntil([&] { return Stored().gender == 2 && Done(); }));
    // The store and the globals keep names in a different encoding from this file's literals, so
    // a2u converts them before the comparison. Comparing the raw bytes would fail on Chinese text.
    EXPECT_EQ(a2u(Stored().nickName.c_str()), "一二三四五六");
    EXPECT_EQ(a2u(g_GlobalUnits.m_szNickName), "一二三四五六");
    EXPECT_EQ(g_GlobalUnits.m_cbGender, 2);
}

TEST_F(DialogRoads, UnchangedNicknameClosesWithoutARequest) {
    CXgxx* dialog = OpenSub<CXgxx>(SubDialog::NicknameGender);
    ASSERT_NE(dialog, nullptr);
    dialog->onClicktijiao();
    EXPECT_EQ(holder->getChildByTag(dialogs::kTagNicknameGender), nullptr);
    Settle(5);
    EXPECT_EQ(tool.server().received().size(), 0u);
}

TEST_F(DialogRoads, ServerRefusesANicknameTheRulesRefuse) {
    // The record is built and queued on the lobby directly, passing by the dialog that would have
    // stopped "a;b". This way the server's own check is exercised, and both the store and the
    // client must keep the old name.
    CMD_GT_RequestModifyUserInfo record = dialogrules::BuildNicknameChange(CurrentUser(), "a;b", 1);
    lobby->ToolRequest().Fill(TOOL_MODIFY_USER_INFO, &record, sizeof(record));
    lobby->RequestConnectToolServer();
    ASSERT_TRUE(RunUntil([&] { return Requests(TOOL_MODIFY_USER_INFO) == 1 && Done(); }));
    EXPECT_EQ(Stored().nickName, "player");
    EXPECT_STREQ(g_GlobalUnits.m_szNickName, "player");
}

TEST_F(DialogRoads, AvatarPickMovesTheFrameAndSubmitChangesTheFace) {
    // The current face is set to something other than 6, because submitting the face already in
    // use sends no request.
    g_GlobalUnits.m_wFaceID = 1;
    CHuanTouXiang* dialog = OpenSub<CHuanTouXiang>(SubDialog::AvatarChooser);
    ASSERT_NE(dialog, nullptr);
    dialog->onClickTijiao();
    EXPECT_TRUE(HasLabel(dialogrules::TEXT_AVATAR_NONE));
    EXPECT_NE(holder->getChildByTag(dialogs::kTagAvatarChooser), nullptr);
    // Tags are not unique across the scene, so the search also asks for a PictureItem. Tapping the
    // node found, rather than calling the handler, covers the hit test and the menu as well.
    eng::Node* six = engine().findIf(
        [](eng::Node* n) { return n->getTag() == 6 && dynamic_cast<eng::PictureItem*>(n) != nullptr; });
    ASSERT_NE(six, nullptr);
    ASSERT_TRUE(engine().tapNode(six));
    EXPECT_EQ(dialog->pickedAvatar(), 6);
    EXPECT_TRUE(dialog->getSelectionFrame()->isVisible());
    EXPECT_EQ(dialog->getSelectionFrame()->getPosition(), six->getPosition());
    dialog->onClickTijiao();
    ASSERT_TRUE(RunUntil([&] { return Stored().faceId == 6 && Done(); }));
    EXPECT_EQ(g_GlobalUnits.m_wFaceID, 6);
}

TEST_F(DialogRoads, PickingTheCurrentAvatarSendsNothing) {
    g_GlobalUnits.m_wFaceID = 6;
    CHuanTouXiang* dialog = OpenSub<CHuanTouXiang>(SubDialog::AvatarChooser);
    ASSERT_NE(dialog, nullptr);
    // The handler takes the picked avatar from the tag of the node it is given, so a bare node
    // with tag 6 can stand for the picture. Since 6 is also the current face, the submit closes
    // the dialog and sends nothing.
    eng::Node* six = eng::Node::create();
    six->setTag(6);
    dialog->OnClickItemID(six);
    dialog->onClickTijiao();
    EXPECT_EQ(holder->getChildByTag(dialogs::kTagAvatarChooser), nullptr);
    Settle(5);
    EXPECT_EQ(tool.server().received().size(), 0u);
}

// ---- Phone binding ------------------------------------------------------------------------

TEST_F(DialogRoads, PhoneBindsWithTheSmsCodeTheServerWrote) {
    // Binding has a fixed order: ask for a code with a valid number, receive a token, then submit
    // the code. The first submits here go against that order one step at a time, without a code
    // and then with a code but no token.
    bangding* dialog = OpenSub<bangding>(SubDialog::PhoneBinding);
    ASSERT_NE(dialog, nullptr);
    dialog->onClickTijiao();
    EXPECT_TRUE(HasLabel(dialogrules::TEXT_CODE_EMPTY));
    dialog->getCodeBox()->setText("1234");
    dialog->onClickTijiao();
    EXPECT_TRUE(HasLabel(dialogrules::TEXT_NO_TOKEN));
    dialog->getPhoneBox()->setText("1380013800");  // ten digits
    dialog->onClickhuoqu();
    EXPECT_TRUE(HasLabel(dialogrules::TEXT_PHONE_BAD));
    EXPECT_FALSE(dialog->countdown().running());
    dialog->getPhoneBox()->setText("13800138000");
    dialog->onClickhuoqu();
    EXPECT_TRUE(dialog->countdown().running());
    EXPECT_FALSE(dialog->getCodeButton()->isVisible());
    EXPECT_FALSE(HasLabel(dialogrules::TEXT_SMS_SENT));  // not before the answer
    // The countdown starts at the click, but the token, the confirmed phone and the toast arrive
    // only with the service's answer, so the token is what to wait for.
    ASSERT_TRUE(RunUntil([&] { return !dialog->token().empty(); }));
    EXPECT_EQ(dialog->confirmedPhone(), "13800138000");
    EXPECT_TRUE(HasLabel(dialogrules::TEXT_SMS_SENT));
    // The web server is asked for the code it issued, since no message is really delivered to a
    // phone.
    const std::string code = web.smsCodeFor(account.gameId);
    ASSERT_EQ(code.size(), 6u);
    // The number bound is the one the service confirmed.
    dialog->getPhoneBox()->setText("13900139000");
    // The wrong code must differ from the real one in each run. "000000" serves unless it happens
    // to be the issued code, and then "111111" is used.
    dialog->getCodeBox()->setText(code == "000000" ? "111111" : "000000");
    dialog->onClickTijiao();
    ASSERT_TRUE(RunUntil([&] { return HasLabel("验证码错误"); }));
    dialog->getCodeBox()->setText(code);
    dialog->onClickTijiao();
    ASSERT_TRUE(RunUntil([&] { return HasLabel("绑定成功"); }));
    // The box was changed to 13900139000 after the code was sent, yet the stored number is the one
    // that received the code.
    EXPECT_EQ(Stored().phoneNo, "13800138000");
    // The code served once.
    dialog->onClickTijiao();
    ASSERT_TRUE(RunUntil([&] { return HasLabel("请先获取验证码!"); }));
}

TEST_F(DialogRoads, PhoneCountdownReturnsTheButtonAndCloseStopsIt) {
    bangding* dialog = OpenSub<bangding>(SubDialog::PhoneBinding);
    ASSERT_NE(dialog, nullptr);
    dialog->getPhoneBox()->setText("13800138000");
    dialog->onClickhuoqu();
    EXPECT_EQ(dialog->getCountdownLabel()->getString(), "91");
    // The extra 0.05 seconds puts the clock past the first one-second tick, so 91 has become 90
    // whatever the frame length rounds to.
    engine().runSeconds(1.05);
    EXPECT_EQ(dialog->getCountdownLabel()->getString(), "90");
    // Together with the time above this makes 92.05 seconds, more than the 91 ticks needed. The
    // button is back and the label, now hidden, is already reset to "91" for the next request.
    engine().runSeconds(91.0);
    EXPECT_TRUE(dialog->getCodeButton()->isVisible());
    EXPECT_FALSE(dialog->getCountdownLabel()->isVisible());
    EXPECT_EQ(dialog->getCountdownLabel()->getString(), "91");
    dialog->onClickhuoqu();
    // Closing takes the dialog off its holder, which may be the last owner. The extra reference
    // keeps the object alive so its stopped countdown can still be read, and the release below
    // balances it.
    dialog->retain();
    dialog->onClickClose();
    EXPECT_FALSE(dialog->countdown().running());
    EXPECT_EQ(holder->getChildByTag(dialogs::kTagPhoneBinding), nullptr);
    dialog->release();
}

TEST_F(DialogRoads, SmsCodeRefusedForAnotherPassword) {
    // Only the client's digest is replaced; the store keeps the real one. The service compares the
    // two and refuses, so neither a token nor a code may exist afterwards.
    std::strcpy(g_GlobalUnits.m_szPassword, dialogrules::PasswordDigest("not mine").c_str());
    bangding* dialog = OpenSub<bangding>(SubDialog::PhoneBinding);
    ASSERT_NE(dialog, nullptr);
    dialog->getPhoneBox()->setText("13800138000");
    dialog->onClickhuoqu();
    ASSERT_TRUE(RunUntil([&] { return HasLabel("用户信息验证失败"); }));
    EXPECT_TRUE(dialog->token().empty());
    EXPECT_EQ(web.smsCodeFor(account.gameId), "");
}

// ---- Share, invitation code and invite rewards ------------------------------------------------

class ShareRoads : public DialogRoads {
protected:
    // The base SetUp runs first because the friends refer to account.userId. They exist only in
    // the store at this point; the client learns of them when the share window asks for its list.
    void SetUp() override {
        DialogRoads::SetUp();
        // Two friends who entered the player's code: one at level 3, one at 7.
        for (uint32_t experience : {2500u, 6500u}) {
            store.create([&](loopback::Account& a) {
                a.nickName = u2a(experience < 5000 ? "小明" : "小红");
                a.invitedBy = account.userId;
                a.experience = experience;
            });
        }
    }
};

TEST_F(ShareRoads, WindowListsFriendsAndAClaimRemovesExactlyItsRow) {
    lobby->onClickbtShare();
    auto* share = dynamic_cast<CShareWnd*>(lobby->getChildByTag(dialogs::kTagShare));
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Done() && Requests(TOOL_SHARE_INFO) == 1; }));
    Settle();
    // Level 3: the level-2 reward; level 7: the 2, 4 and 6 rewards.
    ASSERT_EQ(g_GlobalUnits.m_MobileShareArray.GetCount(), 4);
    EXPECT_EQ(share->getInviteCountLabel()->getString(), "当前已邀请好友:2人");
    share->onClickGetGift();
    auto* rewards = dynamic_cast<CInviteSendGift*>(share->getChildByTag(dialogs::kTagInviteRewards));
    ASSERT_NE(rewards, nullptr);
    EXPECT_FALSE(rewards->getEmptyLabel()->isVisible());
    EXPECT_TRUE(HasLabel("您的朋友 小明 成功升级到 2 级,奖励您 20 奖券!"));
    // Read from the store just before the claim, so the checks below measure the gain of this one
    // reward: 20 tickets, as the row's text promises.
    const int32_t tickets = Stored().tickets;
    // With four rows the valid indexes are 0 to 3, so -1 and 4 are the nearest values outside on
    // either side. Neither may produce a request.
    share->onSendShareGetScore(-1);  // outside: nothing
    share->onSendShareGetScore(4);
    Settle(5);
    EXPECT_EQ(Requests(TOOL_SHARE_GET_SCORE), 0u);
    // Copied out before the claim, because the answer removes this row from the array and its
    // pointer must not be used after that.
    const uint32_t friendId = g_GlobalUnits.m_MobileShareArray[0]->dwFriendID;
    // Each claim button carries its row index as its tag, so tag 0 on a PictureItem is the button
    // of the first row.
    eng::Node* claim = engine().findIf(
        [](eng::Node* n) { return n->getTag() == 0 && dynamic_cast<eng::PictureItem*>(n) != nullptr; });
    ASSERT_NE(claim, nullptr);
    ASSERT_TRUE(engine().tapNode(claim));
    ASSERT_TRUE(RunUntil([&] { return Done() && Requests(TOOL_SHARE_GET_SCORE) == 1; }));
    Settle();
    EXPECT_EQ(Stored().tickets, tickets + 20);
    EXPECT_EQ(g_GlobalUnits.m_lTickets, 20);
    ASSERT_EQ(g_GlobalUnits.m_MobileShareArray.GetCount(), 3);
    // A row is known by friend and level together. One friend can have several rows, as the level
    // 7 friend has for levels 2, 4 and 6, so matching the friend alone would not tell the claimed
    // row from its neighbours.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(g_GlobalUnits.m_MobileShareArray[i]->dwFriendID == friendId &&
                     g_GlobalUnits.m_MobileShareArray[i]->dwFriendLevel == 2);
    }
    // The reloaded list tags its claims 0..2.
    EXPECT_EQ(rewards->getTableView()->getShownCells().size(), 3u);
    // A second claim of the same row is refused by the server.
    CMD_GT_RequestShareGetScore again{account.userId, friendId, 2};
    lobby->ToolRequest().Fill(TOOL_SHARE_GET_SCORE, &again, sizeof(again));
    lobby->RequestConnectToolServer();
    ASSERT_TRUE(RunUntil([&] { return Done() && Requests(TOOL_SHARE_GET_SCORE) == 2; }));
    EXPECT_EQ(Stored().tickets, tickets + 20);
}

TEST_F(ShareRoads, InvitationCodesAreCheckedHereAndOnTheServer) {
    const loopback::Account inviter = store.create([](loopback::Account& a) { a.nickName = "inviter"; });
    lobby->onClickbtShare();
    auto* share = dynamic_cast<CShareWnd*>(lobby->getChildByTag(dialogs::kTagShare));
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    // The field sent tells whether the text should get as far as the server; a null toast means no
    // message is checked. 4294967296 is one more than 32 bits hold and stops at the client, while
    // 4294967295 still fits and is refused by the server. Digits followed by "x" count as the
    // digits. The last two cases depend on their order: the same code succeeds once and is then
    // refused.
    struct Case {
        std::string text;
        bool sent;
        const char* toast;
    } const cases[] = {
        {"", false, dialogrules::TEXT_INVITE_EMPTY},
        {"abc", false, nullptr},
        {"4294967296", false, nullptr},
        {std::to_string(account.gameId), true, "不能使用自己的邀请码!"},
        {"4294967295", true, "邀请码无效!"},
        {std::to_string(inviter.gameId) + "x", true, "领取成功,获得10000秋豆+100奖券!"},
        {std::to_string(inviter.gameId), true, "您已经领取过新手礼包!"},
    };
    // Request counts are cumulative, so the expected total is carried from case to case. For a
    // text that must not be sent the total stays as it was, and one request too many would break
    // the equality.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        share->onClickEnterKey();
        auto* key = dynamic_cast<CEnterKey*>(share->getChildByTag(dialogs::kTagInviteCode));
        ASSERT_NE(key, nullptr);
        key->getCodeBox()->setText(c.text);
        key->onClickTijiao();
        sent += c.sent ? 1 : 0;
        if (c.text.empty()) {
            EXPECT_TRUE(HasLabel(c.toast));
            EXPECT_NE(share->getChildByTag(dialogs::kTagInviteCode), nullptr);
            // An empty code leaves the dialog open. It is removed by hand so the next round finds
            // the dialog it opens itself, not this one.
            share->removeChildByTag(dialogs::kTagInviteCode);
            continue;
        }
        EXPECT_EQ(share->getChildByTag(dialogs::kTagInviteCode), nullptr);
        ASSERT_TRUE(RunUntil([&] { return Done() && Requests(TOOL_SHARE_KEY) == sent; }));
        if (c.toast != nullptr) {
            ASSERT_TRUE(RunUntil([&] { return HasLabel(c.toast); }));
        }
    }
    EXPECT_EQ(Stored().invitedBy, inviter.userId);
    // Only one of the cases succeeded, so the gift of 10000 and 100 tickets appears exactly once
    // against the copy from SetUp.
    EXPECT_EQ(Stored().score, account.score + 10000);
    EXPECT_EQ(Stored().tickets, account.tickets + 100);
}

// ---- Turntable ----------------------------------------------------------------------------

TEST_F(DialogRoads, TurntableLoadsItsRingsSpinsAndCloses) {
    LotteryLayer* first = OpenService<LotteryLayer>(LobbyService::Turntable);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Done() && Requests(TOOL_LOTTERY_DATA) == 1; }));
    Settle();
    EXPECT_EQ(first->ringLabel(0, 2)->getString(), "5/30");
    EXPECT_EQ(first->ringLabel(1, 5)->getString(), "5000");
    first->CloseDialog();
    // The second opening loads nothing.
    LotteryLayer* dialog = OpenService<LotteryLayer>(LobbyService::Turntable);
    ASSERT_NE(dialog, nullptr);
    // Gives a second load time to show itself. The count must stay at 1, and since no data was
    // asked for, the new dialog's label still reads "0".
    Settle(5);
    EXPECT_EQ(Requests(TOOL_LOTTERY_DATA), 1u);
    EXPECT_EQ(dialog->ringLabel(0, 2)->getString(), "0");
    // The first call blocks further starts until the spin ends, so the second is dropped. The
    // request count of exactly 1 below proves it.
    dialog->onletoubt();
    dialog->onletoubt();  // one request
    EXPECT_FALSE(dialog->startAllowed());
    // The rings begin to step only after the server's answer, since the answer decides the sector.
    // Waiting for the request alone could look at the frame too early.
    ASSERT_TRUE(RunUntil([&] { return Requests(TOOL_LOTTERY_SPIN) == 1 && dialog->stepper().running(); }));
    ASSERT_TRUE(dialog->ringFrame(0)->isVisible());
    ASSERT_TRUE(RunUntil([&] { return !dialog->stepper().running(); }, 1000));
    // Sector 0: 65 steps of 60 degrees on the inner ring.
    EXPECT_FLOAT_EQ(dialog->pointer(0)->getRotation(), 65.f * 60.f);
    // The 3900 degrees of the first pointer are ten full turns and 300 degrees more; the rotation
    // is not folded back below 360. Ring 1 takes no part in this spin, so its pointer must still
    // be at 0.
    EXPECT_FLOAT_EQ(dialog->pointer(1)->getRotation(), 0.f);
    EXPECT_TRUE(dialog->startAllowed());
    EXPECT_TRUE(HasLabel("恭喜您获得100金币!"));
    EXPECT_EQ(Stored().score, account.score + 100);
    // The dialog closes by itself a short while after the result is shown. The reference keeps the
    // object valid through that, until the release at the end.
    dialog->retain();
    engine().runSeconds(1.6);
    EXPECT_EQ(lobby->getChildByTag(dialogs::kTagTurntable), nullptr);
    EXPECT_EQ(g_GlobalUnits.m_bLotteryShown, 1);
    dialog->release();
}

// ---- Monthly calendar ---------------------------------------------------------------------

TEST_F(DialogRoads, CalendarSignsTodayAndDrawsMarch2017) {
    store.update(account.userId, [](loopback::Account& a) {
        // Signed on 1..14 February is another month; 28 February was yesterday.
        a.signMonth = 201702;
        // The fourteen low bits are set, one for each of the days 1 to 14. They belong to month
        // 201702, so none of them may show up as a mark in March.
        a.signMask = 0x3FFF;
        a.lastSignDay = 20170228;
        a.consecutiveDays = 2;
        return true;
    });
    CTotalReward* calendar = OpenService<CTotalReward>(LobbyService::MonthSign);
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Done() && Requests(TOOL_MONTH_SIGN) == 1; }));
    Settle();
    EXPECT_EQ(calendar->monthLabel()->getString(), "2017年3月");
    // The run of days goes on across the month's end: 2 days up to 28 February and today make 3.
    // The monthly count starts over in March and holds only today, hence 1.
    EXPECT_EQ(calendar->weeklyCountLabel()->getString(), "3天");
    EXPECT_EQ(calendar->monthlyCountLabel()->getString(), "1天");
    // 1 March 2017 is a Wednesday: column 3 of the first row; day 31 on cell 33.
    EXPECT_EQ(calendar->dayLabel(1)->getPosition(), calendar->cellPosition(3));
    // Cells count from 0, seven to a row, so in this month day d lies on cell d + 2. Day 31 is on
    // cell 33, which is row 4, column 5 counted from 0: a Friday.
    EXPECT_EQ(calendar->dayLabel(31)->getPosition(), calendar->cellPosition(33));
    EXPECT_TRUE(calendar->dayLabel(31)->isVisible());
    EXPECT_TRUE(calendar->dayMark(1)->isVisible());
    EXPECT_FALSE(calendar->dayMark(2)->isVisible());
    EXPECT_EQ(calendar->weekdayHeader(3)->getColor(), (eng::Color3B{255, 245, 0}));
    // Three days in a row light the third day's tier.
    EXPECT_EQ(calendar->tierPicture(1)->getColor(), (eng::Color3B{255, 255, 255}));
    // Only the tier that was reached is shown at full colour; the one below it stays dimmed at
    // 166, even though its day count was passed on the way.
    EXPECT_EQ(calendar->tierPicture(0)->getColor(), (eng::Color3B{166, 166, 166}));
    EXPECT_TRUE(calendar->claimButton()->isVisible());
    EXPECT_EQ(g_GlobalUnits.m_nRewardKind, 1);
    const int32_t tickets = Stored().tickets;
    calendar->onClickGet();
    ASSERT_TRUE(RunUntil([&] { return Done() && Requests(TOOL_CONTINUITY_AWARD) == 1; }));
    Settle();
    EXPECT_EQ(Stored().tickets, tickets + 5);
    EXPECT_EQ(Stored().weeklyState, 1);
    EXPECT_TRUE(HasLabel("领取成功,获得0秋豆和5奖券!"));
}

TEST_F(DialogRoads, CalendarRefusesABlockOfAnotherUserOrMonth) {
    CTotalReward* calendar = OpenService<CTotalReward>(LobbyService::MonthSign);
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Done(); }));
    Settle();
    // Makes sure the calendar was drawn from a good block first. Otherwise the hidden labels
    // checked below could simply mean that nothing had ever been shown.
    ASSERT_TRUE(calendar->dayLabel(1)->isVisible());
    CMD_GT_MonthSignResult block = lobby->getMonthSign();
    block.nMonth = 13;
    lobby->StoreMonthSign(block);
    calendar->onUpdateInfo();
    EXPECT_FALSE(calendar->dayLabel(1)->isVisible());
    // The month is made good again, so the foreign user id is now the only thing wrong with the
    // block and the only reason for refusing it.
    block.nMonth = 3;
    block.dwUserID += 1;
    lobby->StoreMonthSign(block);
    calendar->onUpdateInfo();
    EXPECT_FALSE(calendar->dayLabel(1)->isVisible());
    // The reward popup appears only when there is something to show: none for two zero amounts,
    // but one as soon as either amount is set, as with 500 and 0.
    calendar->UpdateqiudouShow(0, 0);
    EXPECT_EQ(calendar->getChildByTag(CTotalReward::TAG_REWARD_POPUP), nullptr);
    calendar->UpdateqiudouShow(500, 0);
    ASSERT_NE(calendar->getChildByTag(CTotalReward::TAG_REWARD_POPUP), nullptr);
}

// ---- Personal QR code ---------------------------------------------------------------------

// The text of the first QR code in a PNG file, "" when none.
std::string DecodeQr(const std::string& path) {
    eng::Image image;
    if (!image.initWithFile(path)) {
        return {};
    }
    const int w = image.getWidth();
    const int h = image.getHeight();
    // One byte per pixel, the layout the "Y800" format below expects. The zbar image refers to
    // this buffer without copying it, so the buffer must live until the scan is over.
    std::vector<uint8_t> grey(static_cast<size_t>(w) * static_cast<size_t>(h));
    const std::vector<uint8_t>& rgba = image.pixels();
    for (size_t i = 0; i < grey.size(); ++i) {
        // Pixels are four bytes each and the first one is taken as the brightness. That is enough
        // for a black and white code, where red, green and blue are equal.
        grey[i] = rgba[i * 4];
    }
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image frame(static_cast<unsigned>(w), static_cast<unsigned>(h), "Y800", grey.data(), grey.size());
    // scan returns the number of symbols found, 0 for none and a negative value on an error. Only
    // a positive result makes symbol_begin valid to read.
    if (scanner.scan(frame) <= 0) {
        return {};
    }
    return frame.symbol_begin()->get_data();
}

TEST_F(DialogRoads, QrCodeComesThroughTokenTicketAndPictureAndDecodesToTheGameId) {
    const std::string cached = eng::Files::shared().writablePath() + dialogrules::QrCacheName(account.gameId);
    // A picture left by an earlier run would be shown from disk, and the token, ticket and picture
    // requests this test is about would never be made.
    std::remove(cached.c_str());
    lobby->onClickErweima();
    auto* qr = engine().findByType<ErWeiMa>();
    ASSERT_NE(qr, nullptr);
    EXPECT_TRUE(HasLabel(dialogrules::QR_WAITING_TEXT));
    ASSERT_TRUE(RunUntil([&] { return qr->hasPicture(); }));
    EXPECT_FALSE(HasLabel(dialogrules::QR_WAITING_TEXT));
    // The file on disk is decoded, not the picture on screen, so this also proves that the
    // download was written under the player's cache name.
    EXPECT_EQ(DecodeQr(cached), std::to_string(account.gameId));
    // Any touch closes it.
    ASSERT_TRUE(engine().tapNode(qr->getHolder()));
    EXPECT_EQ(engine().findByType<ErWeiMa>(), nullptr);
    std::remove(cached.c_str());
}

TEST_F(DialogRoads, ExpiredQrPictureIsFetchedAgain) {
    const std::string cached = eng::Files::shared().writablePath() + dialogrules::QrCacheName(account.gameId);
    {
        // Another player's code under this player's name, stored long ago.
        std::vector<uint8_t> png;
        eng::Image other;
        // A plain white picture holds no code at all, so DecodeQr can give the game id at the end
        // only if the file was really replaced.
        ASSERT_TRUE(other.initWithColor(8, 8, {255, 255, 255, 255}));
        ASSERT_TRUE(other.encodePng(png));
        // The stream must be closed before the file's time is set back, since a late flush would
        // make the file new again. The enclosing block sees to that.
        std::ofstream out(cached, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    struct timespec old[2] = {{0, 0}, {0, 0}};
    // Both the access and the modification time are set ten seconds beyond the expiry age, so the
    // time the test itself takes cannot matter.
    old[0].tv_sec = old[1].tv_sec = std::time(nullptr) - dialogrules::QR_EXPIRE_SECONDS - 10;
    ASSERT_EQ(utimensat(AT_FDCWD, cached.c_str(), old, 0), 0);
    lobby->onClickErweima();
    auto* qr = engine().findByType<ErWeiMa>();
    ASSERT_NE(qr, nullptr);
    ASSERT_TRUE(RunUntil([&] { return qr->hasPicture(); }));
    EXPECT_EQ(DecodeQr(cached), std::to_string(account.gameId));
    qr->onClickClose();
    std::remove(cached.c_str());
}

TEST_F(DialogRoads, QrFailuresClearTheWaitingBox) {
    // A token endpoint that answers an array, then one without a token.
    httplib::Server fake;
    fake.set_keep_alive_max_count(1);  // each request on a link of its own: stop() does not wait
    // Atomic because the handlers count on the server's threads while the test reads the value
    // from its own.
    std::atomic<int> calls{0};
    fake.Get("/cgi-bin/token", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(calls++ == 0 ? "[{\"access_token\":\"x\"}]" : "{\"errcode\":40013}",
                        "application/json");
    });
    // The ticket endpoint adds to the same counter as the token endpoint. A final total of 2 for
    // two rounds therefore also shows that this handler was never reached.
    fake.Post("/cgi-bin/qrcode/create", [&](const httplib::Request&, httplib::Response& res) {
        ++calls;
        res.set_content("{\"ticket\":\"t\"}", "application/json");
    });
    // Binding comes before the thread starts, so the port is known when the address setting is
    // written below. listen_after_bind then blocks until stop() is called, which is why it needs a
    // thread of its own.
    const int port = fake.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { fake.listen_after_bind(); });
    eng::Settings::shared().setString(dialogrules::SETTINGS_KEY_WECHAT_API,
                                      "http://127.0.0.1:" + std::to_string(port));
    for (int round = 0; round < 2; ++round) {
        lobby->onClickErweima();
        auto* qr = engine().findByType<ErWeiMa>();
        ASSERT_NE(qr, nullptr);
        ASSERT_TRUE(
            RunUntil([&] { return calls.load() == round + 1 && !HasLabel(dialogrules::QR_WAITING_TEXT); }));
        // Leaves time for a picture or a ticket request that should not come, after the waiting
        // text has already gone.
        Settle(10);
        EXPECT_FALSE(qr->hasPicture());
        qr->onClickClose();
    }
    EXPECT_EQ(calls.load(), 2);  // no ticket was asked for
    // The thread must have ended before fake and calls go out of scope, because its lambda and the
    // handlers hold them by reference. Destroying a std::thread that was not joined would also end
    // the program.
    fake.stop();
    serving.join();
}

}  // namespace
