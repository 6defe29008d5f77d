// The logon scene's and the account dialog's controls: push buttons taken by
// touch, the remote's arrows and enter through the focus grids, and the exit
// box (the shared message box) by touch and by keys.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LogonTestSupport.h"
#include "Platform/KeyMap.h"
#include "Views/Scenes/Logonscene/LogonLayer.h"
#include "Views/Scenes/Logonscene/LogonRules.h"
#include "Widgets/ModalDialogLayer.h"
#include "Widgets/SpriteButton.h"
#include "engine/widgets/Menu.h"
#include "platform/HostEntries.h"

namespace {

using logontest::LogonFixture;

// Long enough for a push button's press animation to end in its click.
constexpr double kClickSeconds = 0.3;

// Drives a running logon scene by touches and keys, and reads the outcome from the node tree, the
// focus tool, the settings and a fake process exit. A test first starts the scene, directly or
// through OpenDialog, and keeps it in m_logon, where the exit box is then looked up. Touches need
// running time before their click arrives, whereas most key presses are checked at once. The fake
// exit records codes, so a confirmed exit can be checked without ending the test program.
class LogonControlsTest : public LogonFixture {
protected:
    // Ownership of the fake moves to the platform layer, and m_exit stays behind as a borrowed
    // pointer for reading the recorded codes.
    void SetUp() override {
        LogonFixture::SetUp();
        auto exit = std::make_unique<platform::FakeProcessExit>();
        m_exit = exit.get();
        platform::setProcessExit(std::move(exit));
    }
    void TearDown() override {
        // From here on m_exit must not be used, since the fake it points to has been replaced.
        platform::setProcessExit(nullptr);
        LogonFixture::TearDown();
    }

    // Calls the scene's handler directly, so tests of the dialog do not depend on the scene's own
    // account button. Each call starts a new scene and overwrites m_logon, and the result is null
    // when no dialog appeared.
    CLogonLayer* OpenDialog() {
        m_logon = RunLogon();
        m_logon->onClickLogonbt();
        engine().stepFrames(1);
        return engine().findByType<CLogonLayer>();
    }
    // The predicate tests the type as well as the tag, which is what the static_cast relies on.
    // The search starts at the dialog, so a button of the scene with the same tag is not picked
    // up.
    SpriteButton* DialogButton(CLogonLayer* dialog, int tag) {
        return static_cast<SpriteButton*>(engine().findIf(
            [tag](eng::Node* n) { return dynamic_cast<SpriteButton*>(n) != nullptr && n->getTag() == tag; },
            dialog));
    }
    // The click comes only at the end of the press animation, so effects can be checked only after
    // this returns. A null button ends this helper but not the test that called it.
    void TapButton(eng::Node* button) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(engine().tapNode(button));
        engine().runSeconds(kClickSeconds);
    }
    // Looks the box up anew on each call, so the same helper serves to check that it is open and
    // that it has gone. It gives null before any scene has been started.
    ModalDialogLayer* ExitBox() {
        return m_logon != nullptr
                   ? dynamic_cast<ModalDialogLayer*>(m_logon->getChildByTag(LogonScene::TAG_EXIT_BOX))
                   : nullptr;
    }
    // The box's buttons are menu items, not SpriteButtons, so DialogButton would not find them.
    eng::Node* ExitBoxButton(int tag) {
        return engine().findIf(
            [tag](eng::Node* n) { return dynamic_cast<eng::MenuItem*>(n) != nullptr && n->getTag() == tag; },
            ExitBox());
    }

    LogonScene* m_logon = nullptr;
    platform::FakeProcessExit* m_exit = nullptr;
};

// ---- The account dialog's push buttons by touch ----------------------------------

TEST_F(LogonControlsTest, DialogButtonsAnswerTouches) {
    // Each row gets a dialog of its own, and its check runs after the click has arrived. The
    // checks read m_logon through the fixture, so they see the scene opened for their row.
    const struct {
        const char* what;
        int tag;
        std::function<void(CLogonLayer*)> check;
    } cases[] = {
        {"close", CLogonLayer::BUTTON_CLOSE,
         [this](CLogonLayer*) { EXPECT_EQ(engine().findByType<CLogonLayer>(), nullptr); }},
        {"remember", CLogonLayer::BUTTON_REMEMBER,
         [this](CLogonLayer* dialog) {
             EXPECT_TRUE(settings().getBool(logonrules::KEY_REMEMBER_CODE));
             EXPECT_TRUE(dialog->isRememberShown());
         }},
        {"drop-down arrow", CLogonLayer::BUTTON_ARROW,
         [](CLogonLayer* dialog) {
             EXPECT_TRUE(dialog->getListPanel()->isVisible());
             EXPECT_TRUE(dialog->isArrowFlipped());
         }},
        {"logon with empty boxes", CLogonLayer::BUTTON_LOGON,
         [this](CLogonLayer* dialog) {
             EXPECT_TRUE(NoticeSays(dialog, "请输入您的帐号与密码!"));
             EXPECT_EQ(m_logon->getLogonSocket(), nullptr);
         }},
        {"register", CLogonLayer::BUTTON_REGISTER,
         [this](CLogonLayer* dialog) { EXPECT_TRUE(NoticeSays(dialog, "注册功能暂时关闭")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Repeated for each row because the remember row writes to the settings, and a later row
        // should not start from what it stored.
        settings().useMemory();
        CLogonLayer* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        // The close row takes the dialog out of the scene, yet its pointer is still passed to the
        // check; this reference keeps the object alive until the row ends.
        eng::Retained<CLogonLayer> hold(dialog);
        TapButton(DialogButton(dialog, c.tag));
        c.check(dialog);
        // The close row has already removed its dialog, so only the others still need closing.
        if (engine().findByType<CLogonLayer>() != nullptr) {
            dialog->onClickClose();
        }
        engine().stepFrames(1);
    }
}

// An open list must switch off touches on the account box, and the second tap on the same arrow
// must undo everything: the list, the flipped arrow and the touch state of the boxes.
TEST_F(LogonControlsTest, DropDownArrowClosesWhatItOpened) {
    CLogonLayer* dialog = OpenDialog();
    SpriteButton* arrow = DialogButton(dialog, CLogonLayer::BUTTON_ARROW);
    TapButton(arrow);
    ASSERT_TRUE(dialog->getListPanel()->isVisible());
    EXPECT_FALSE(dialog->getAccountBox()->isTouchEnabled());
    TapButton(arrow);
    EXPECT_FALSE(dialog->getListPanel()->isVisible());
    EXPECT_FALSE(dialog->isArrowFlipped());
    EXPECT_TRUE(dialog->getAccountBox()->isTouchEnabled());
    EXPECT_TRUE(dialog->getPasswordBox()->isTouchEnabled());
}

// The account has to exist on the server before the button is pressed. The dialog leaves with the
// click while the logon is still under way, which is why the lobby is waited for separately.
TEST_F(LogonControlsTest, TypedAccountLogsOnThroughTheLogonButton) {
    AddAccount("player1", "pw1");
    CLogonLayer* dialog = OpenDialog();
    dialog->getAccountBox()->setText("player1");
    dialog->getPasswordBox()->setText("pw1");
    TapButton(DialogButton(dialog, CLogonLayer::BUTTON_LOGON));
    EXPECT_EQ(engine().findByType<CLogonLayer>(), nullptr) << "the dialog leaves";
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
    EXPECT_EQ(settings().getString(logonrules::KEY_USER_NAME_0), "player1");
}

// ---- The account dialog by the remote -----------------------------------------

TEST_F(LogonControlsTest, RemoteWalksTheDialogsGrid) {
    CLogonLayer* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), dialog);
    // From the logon button, the default focus.
    const struct {
        eng::KeypadKey key;
        int x, y;
    } steps[] = {
        {eng::KeypadKey::Left, 0, 4},   // register
        {eng::KeypadKey::Up, 0, 3},     // remember toggle
        {eng::KeypadKey::Right, 1, 3},  // find password
        {eng::KeypadKey::Left, 0, 3},   // back along the row
        {eng::KeypadKey::Up, 0, 2},     // password box
        {eng::KeypadKey::Up, 0, 1},     // account box
        {eng::KeypadKey::Up, 0, 0},     // close
        {eng::KeypadKey::Down, 0, 1},
    };
    // The table is one continuous walk, each step starting where the last one ended. It begins at
    // column 1, row 4, so Left gives 0,4 and Up then gives 0,3. The final Down returns from close
    // to the account box, which the Enter below relies on.
    for (const auto& step : steps) {
        engine().key(step.key);
        EXPECT_EQ(dialog->getFocusItem()->getCurrentX(), step.x);
        EXPECT_EQ(dialog->getFocusItem()->getCurrentY(), step.y);
    }
    engine().key(eng::KeypadKey::Enter);
    EXPECT_TRUE(engine().isEditing()) << "enter on the account box opens the keyboard";
    engine().endEditing();
}

// Follows the grid without resetting the focus: Left reaches register at 0,4, one Up reaches the
// remember toggle at 0,3, and three more Ups pass 0,2 and 0,1 to close at 0,0. Inserting or
// dropping a key shifts every later Enter to another control.
TEST_F(LogonControlsTest, RemoteEnterPressesTheFocusedControl) {
    CLogonLayer* dialog = OpenDialog();
    eng::Retained<CLogonLayer> hold(dialog);
    // Register: the closed-registration panel, which the next key takes away.
    engine().key(eng::KeypadKey::Left);
    engine().key(eng::KeypadKey::Enter);
    EXPECT_TRUE(NoticeSays(dialog, "注册功能暂时关闭"));
    // This key does two jobs: it takes the notice away and still moves the focus up, or the next
    // Enter would not land on the remember toggle.
    engine().key(eng::KeypadKey::Up);
    EXPECT_EQ(dialog->getChildByTag(CLogonLayer::TAG_NOTICE), nullptr);
    // Remember toggle.
    engine().key(eng::KeypadKey::Enter);
    EXPECT_TRUE(settings().getBool(logonrules::KEY_REMEMBER_CODE));
    // Close: the keys go back to the scene.
    engine().key(eng::KeypadKey::Up);
    engine().key(eng::KeypadKey::Up);
    engine().key(eng::KeypadKey::Up);
    engine().key(eng::KeypadKey::Enter);
    engine().stepFrames(1);
    EXPECT_EQ(engine().findByType<CLogonLayer>(), nullptr);
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), m_logon);
}

TEST_F(LogonControlsTest, HiddenButtonIsSkippedAndCannotBePressed) {
    CLogonLayer* dialog = OpenDialog();
    DialogButton(dialog, CLogonLayer::BUTTON_REGISTER)->setVisible(false);
    engine().key(eng::KeypadKey::Left);
    EXPECT_EQ(dialog->getFocusItem()->getCurrentX(), 1) << "nothing else in the row";
    EXPECT_EQ(dialog->getFocusItem()->getCurrentY(), 4);
    // Arrow keys cannot reach the hidden button, so the focus is forced onto it. This tests
    // separately that Enter is refused there; a press that got through would show the registration
    // notice.
    dialog->getFocusItem()->SetDefaultFocusState(0, 4);
    engine().key(eng::KeypadKey::Enter);
    EXPECT_EQ(dialog->getChildByTag(CLogonLayer::TAG_NOTICE), nullptr);
}

// ---- The scene's controls and the exit box -------------------------------------

TEST_F(LogonControlsTest, ReturnButtonByTouchAndByRemoteOpensTheExitBox) {
    // Both ways must lead to the same box, so they share the checks. A new scene for each round
    // keeps the box of the first from passing for that of the second.
    for (const bool byTouch : {true, false}) {
        SCOPED_TRACE(byTouch ? "touch" : "remote");
        m_logon = RunLogon();
        eng::Node* back = m_logon->getChildByTag(LogonScene::TAG_RETURN);
        ASSERT_NE(dynamic_cast<SpriteButton*>(back), nullptr);
        if (byTouch) {
            TapButton(back);
        } else {
            engine().key(eng::KeypadKey::Up);  // from the account button to the return button
            engine().key(eng::KeypadKey::Enter);
        }
        ModalDialogLayer* box = ExitBox();
        ASSERT_NE(box, nullptr);
        EXPECT_NE(logontest::LabelTexts(box).find("您确定要退出吗?"), std::string::npos);
        EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), box);
    }
}

// The two buttons form a ring: from OK, the default, both Up and Down arrive at close. Only the
// row that stays on OK may end the program.
TEST_F(LogonControlsTest, ExitBoxByKeys) {
    const struct {
        const char* what;
        std::vector<eng::KeypadKey> keys;  // after the back key
        bool exits;
    } cases[] = {
        {"enter presses OK, the default focus", {eng::KeypadKey::Enter}, true},
        {"an arrow reaches close, enter presses it", {eng::KeypadKey::Up, eng::KeypadKey::Enter}, false},
        {"down wraps to close as well", {eng::KeypadKey::Down, eng::KeypadKey::Enter}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake lives for the whole test, so codes from an earlier row would otherwise count
        // for this one.
        m_exit->codes.clear();
        m_logon = RunLogon();
        engine().key(eng::KeypadKey::Back);
        ASSERT_NE(ExitBox(), nullptr);
        for (eng::KeypadKey key : c.keys) {
            engine().key(key);
        }
        engine().stepFrames(1);
        EXPECT_EQ(ExitBox(), nullptr) << "either button closes the box";
        // Compared with the row's flag, so the farewell notice must also be absent when the box
        // was merely closed.
        EXPECT_EQ(NoticeSays(m_logon, "正在退出游戏中..."), c.exits);
        // The exit follows the notice after a delay, so the code can be read only once this time
        // has run. Comparing the whole list also catches a second exit call.
        engine().runSeconds(0.6);
        EXPECT_EQ(m_exit->codes, c.exits ? std::vector<int>{0} : std::vector<int>{});
        // The box's listener is gone: the keys reach the scene's grid again.
        EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), m_logon);
    }
}

TEST_F(LogonControlsTest, ExitBoxTakesEveryTouchBelowIt) {
    m_logon = RunLogon();
    m_logon->onClickReturnbt();
    ASSERT_NE(ExitBox(), nullptr);
    eng::Node* quick = engine().findByTagPath({LogonScene::TAG_MENU, LogonScene::TAG_QUICK_LOGON}, m_logon);
    ASSERT_NE(quick, nullptr);
    engine().tapNode(quick);
    // Without this wait the check below would prove nothing, since even a tap that got through
    // would not have become a click yet.
    engine().runSeconds(kClickSeconds);
    EXPECT_EQ(m_logon->getLogonSocket(), nullptr) << "no logon starts under the box";
    EXPECT_NE(ExitBox(), nullptr);
    // Its close button by touch only closes it.
    TapButton(ExitBoxButton(1));
    EXPECT_EQ(ExitBox(), nullptr);
    EXPECT_TRUE(m_exit->codes.empty());
}

}  // namespace

namespace {

// The quick logon button under whatever takes every touch over the scene.
TEST_F(LogonControlsTest, ScenesButtonsTakeNoTouchUnderADialogOrAWaitingBox) {
    const struct {
        const char* what;
        bool dialog;  // else a waiting notice
    } cases[] = {{"account dialog", true}, {"waiting notice", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_logon = RunLogon();
        if (c.dialog) {
            m_logon->onClickLogonbt();
        } else {
            m_logon->addChild(CNoticeLayer::create(m_logon, NOTICE_WAITING, "...", 1.0, {350.f, 80.f}), 100,
                              100);
        }
        engine().stepFrames(1);
        eng::Node* quick =
            engine().findByTagPath({LogonScene::TAG_MENU, LogonScene::TAG_QUICK_LOGON}, m_logon);
        ASSERT_NE(quick, nullptr);
        engine().tapNode(quick);
        engine().runSeconds(kClickSeconds);
        EXPECT_EQ(m_logon->getLogonSocket(), nullptr) << "no quick logon starts";
        // The tap must not have closed the dialog either, and in the notice row no dialog may have
        // opened.
        EXPECT_EQ(engine().findByType<CLogonLayer>() != nullptr, c.dialog);
    }
    // With nothing over it the button works.
    m_logon = RunLogon();
    // The counterpart to the rounds above: the same lookup and tap do start a logon when the
    // button is free, so the missing sockets there come from the covering layer and not from a
    // wrong tag path.
    engine().tapNode(engine().findByTagPath({LogonScene::TAG_MENU, LogonScene::TAG_QUICK_LOGON}, m_logon));
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
}

}  // namespace

namespace {

// The remote's own key codes, through the native key entry.
TEST_F(LogonControlsTest, AndroidKeyCodesDriveTheScene) {
    m_logon = RunLogon();
    EXPECT_FALSE(ClientKeyEntry(24)) << "a key the map lacks goes back to the app side";
    EXPECT_EQ(m_logon->getChildByTag(LogonScene::TAG_EXIT_BOX), nullptr);

    // Button B is back: the exit box; button A (enter) presses its OK.
    EXPECT_TRUE(ClientKeyEntry(androidkey::kButtonB));
    ASSERT_NE(ExitBox(), nullptr);
    // Moves the focus from OK to close, so button A dismisses the box and no exit code is
    // recorded.
    EXPECT_TRUE(ClientKeyEntry(androidkey::kUp));
    EXPECT_TRUE(ClientKeyEntry(androidkey::kButtonA));
    engine().stepFrames(1);
    EXPECT_EQ(ExitBox(), nullptr) << "up reached close";
    EXPECT_TRUE(m_exit->codes.empty());

    // Right from the account button is the quick logon; the centre key presses it.
    EXPECT_TRUE(ClientKeyEntry(androidkey::kRight));
    EXPECT_TRUE(ClientKeyEntry(androidkey::kCentre));
    // No frame is stepped in between: the key press itself must have started the logon.
    EXPECT_NE(m_logon->getLogonSocket(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
}

}  // namespace

namespace {

// Both strings are exactly 16 characters long, and 20 are typed into each box. The server knows
// only the 16-character forms, so reaching the lobby shows that the boxes cut at the limit and
// that the logon neither shortens nor pads what they hold.
TEST_F(LogonControlsTest, BoxesTakeSixteenCharactersAndTheLogonPassesThemUnchanged) {
    const std::string account = "abcdefghijklmnop";
    const std::string password = "PQRSTUVWXYZ01234";
    AddAccount(account, password);
    CLogonLayer* dialog = OpenDialog();
    const struct {
        const char* what;
        // A member pointer lets one loop open the keyboard for either box through the dialog's own
        // focus handler.
        void (CLogonLayer::*focus)();
        eng::EditBox* box;
        std::string typed;
    } boxes[] = {
        {"account", &CLogonLayer::onEditBoxAccountFocus, dialog->getAccountBox(), account + "qrst"},
        {"password", &CLogonLayer::onEditBoxPassWordFocus, dialog->getPasswordBox(), password + "5678"}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.what);
        (dialog->*b.focus)();
        ASSERT_TRUE(engine().isEditing());
        engine().typeText(b.typed);
        engine().endEditing();
        EXPECT_EQ(b.box->getText(), b.typed.substr(0, CLogonLayer::kMaxInputLength));
    }
    TapButton(DialogButton(dialog, CLogonLayer::BUTTON_LOGON));
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
    EXPECT_EQ(settings().getString(logonrules::KEY_USER_NAME_0), account);
}

// Key listeners are stacked, here with the exit box above the dialog and the dialog above the
// scene. Closing the box must uncover the dialog and not fall through to the scene.
TEST_F(LogonControlsTest, ClosingTheExitBoxGivesTheKeysBackToTheDialogBelow) {
    CLogonLayer* dialog = OpenDialog();
    engine().key(eng::KeypadKey::Back);
    ASSERT_NE(ExitBox(), nullptr);
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), ExitBox());
    engine().key(eng::KeypadKey::Up);  // to the box's close button
    engine().key(eng::KeypadKey::Enter);
    engine().stepFrames(1);
    ASSERT_EQ(ExitBox(), nullptr);
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), dialog);
    // Being the top listener is not enough, so a real key is sent: Left must go from 1,4 to 0,4,
    // which also shows that the box left the dialog's focus where it was.
    engine().key(eng::KeypadKey::Left);
    EXPECT_EQ(dialog->getFocusItem()->getCurrentX(), 0) << "the dialog's grid moved";
    EXPECT_EQ(dialog->getFocusItem()->getCurrentY(), 4);
}

}  // namespace
