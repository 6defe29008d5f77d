// The shared dialog frame and the dialog registry: what every lobby dialog
// inherits (touches swallowed below it, its close button, the key listener
// while it stands, notices on it) and the openers of dialogs over a dialog.
#include <gtest/gtest.h>

#include "../foundation_ui/UiTestSupport.h"
#include "Common/AutoScreenSize.h"
#include "Platform/KeyMap.h"
#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Widgets/NoticeLayer.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Texture.h"
#include "engine/text/Label.h"

namespace {

// The smallest dialog that can stand on the frame: one extra button at focus cell (0, 1) which
// counts its presses, so a test can tell which of two dialogs got a key.
class TestDialog : public CDialogFrame {
public:
    static TestDialog* create(const DialogFrameStyle& style) {
        return eng::makeAutoreleased<TestDialog>(style);
    }
    using CDialogFrame::init;
    // Declaring this overload would hide the init functions of the base class; the using line
    // keeps them visible. The frame is built first, and if that fails no button is added.
    bool init(const DialogFrameStyle& style) {
        if (!initFrame(style)) {
            return false;
        }
        AddButton(this, "image/UI/btOk.png", {100.f, 100.f}, BUTTON_CLICK(TestDialog::onPress), 0, 1);
        return true;
    }
    void onPress() { ++presses; }
    int presses = 0;
};

// Returned by value, so a test can change its own copy without touching the style of another
// dialog.
DialogFrameStyle PanelStyle() {
    DialogFrameStyle style;
    style.panelSize = {400.f, 300.f};
    style.title = "image/GameHelp/ghtitle.png";
    return style;
}

class DialogFrameTest : public uitest::UiTest {
protected:
    // The registered openers are process-wide. If one stayed, a later test that expects the
    // not-yet-open notice for the same dialog would open it instead.
    void TearDown() override {
        dialogs::UnregisterSubDialogs();
        uitest::UiTest::TearDown();
    }
    bool HasLabel(const std::string& text) {
        // Searches the running tree for a label with exactly this text. Nodes of other types give
        // null from the cast and are passed over.
        return engine().findIf([&](eng::Node* n) {
            auto* label = dynamic_cast<eng::Label*>(n);
            return label != nullptr && label->getString() == text;
        }) != nullptr;
    }
};

TEST_F(DialogFrameTest, SwallowsEveryTouchBelowItAndClosesByItsButton) {
    eng::Layer* parent = stage();
    uitest::TouchProbe* probe = uitest::TouchProbe::create();
    parent->addChild(probe, 0);
    TestDialog* dialog = TestDialog::create(PanelStyle());
    ASSERT_NE(dialog, nullptr);
    // The probe stands at order 0 and the dialog above it at 5. The tag 27 is what the test uses
    // to look for the dialog after it has closed.
    parent->addChild(dialog, 5, 27);
    engine().stepFrames(1);

    // The point is in the corner, far outside the 400 by 300 panel, so it is the dialog as a whole
    // that takes the touch. tap() is true both here and after closing; the probe's count tells who
    // got it.
    EXPECT_TRUE(engine().tap({5.f, 5.f}));
    EXPECT_EQ(probe->touches, 0);
    ASSERT_NE(dialog->getPanel(), nullptr);
    EXPECT_EQ(dialog->getPanel()->getContentSize().width, 400.f);
    ASSERT_NE(dialog->getCloseButton(), nullptr);
    const eng::Size win = engine().windowSize();
    // The button hangs from the panel's upper right corner, 19 to the left and 26 down. Half of
    // 400 by 300 is 200 by 150, so it stands 181 right of and 124 above the window's centre.
    EXPECT_FLOAT_EQ(dialog->getCloseButton()->getPosition().x, win.width / 2 + 200.f - 19.f);
    EXPECT_FLOAT_EQ(dialog->getCloseButton()->getPosition().y, win.height / 2 + 150.f - 26.f);

    engine().tapNode(dialog->getCloseButton());
    // Closing is not finished when the tap returns, so the engine runs on before the dialog is
    // looked up by its tag.
    engine().runSeconds(0.5);
    EXPECT_EQ(parent->getChildByTag(27), nullptr);
    EXPECT_TRUE(engine().tap({5.f, 5.f}));
    EXPECT_EQ(probe->touches, 1);
}

// A wide window, so that the screen's uniform scale is not one.
class WideDialogFrameTest : public DialogFrameTest {
protected:
    eng::test::HarnessOptions options() const override {
        eng::test::HarnessOptions o;
        o.windowSize = {1366.f, 768.f};
        return o;
    }
};

TEST_F(WideDialogFrameTest, APanelTakesItsSkinAndScaleFromTheStyleAndStandsCentred) {
    const float uniform = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    // With a scale of one, a scaled panel and an unscaled one would look the same and the rows
    // below would prove nothing.
    ASSERT_NE(uniform, 1.f);
    struct Case {
        const char* name;
        const char* picture;  // null: the lobby panel's skin
        eng::Rect rect;
        eng::Rect centre;
        bool scalePanel;
        float scale;
    };
    // A skin as the style has it by default; the first row takes its expected values from here, so
    // they follow a change of the default.
    const DialogPanelSkin lobby;
    const Case cases[] = {
        {"lobby skin", nullptr, lobby.rect, lobby.centre, false, 1.f},
        {"own skin, scaled", "image/UpCannonLv/paotadk.png", eng::Rect(0.f, 0.f, 186.f, 149.f),
         eng::Rect(70.f, 70.f, 46.f, 9.f), true, uniform},
    };
    const eng::Size win = engine().windowSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new style for each row, so the skin of one row cannot reach the next. The lobby row
        // leaves panelSkin alone and so tests the default.
        DialogFrameStyle style;
        style.panelSize = {412.f, 274.f};
        style.closeButton = false;
        if (c.picture != nullptr) {
            style.panelSkin = {c.picture, c.rect, c.centre};
        }
        style.scalePanel = c.scalePanel;
        TestDialog* dialog = TestDialog::create(style);
        ASSERT_NE(dialog, nullptr);
        eng::NineSlice* panel = dialog->getPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->getTexture(), nullptr);
        const std::string picture = c.picture != nullptr ? c.picture : lobby.picture;
        const std::string& path = panel->getTexture()->getPath();
        // Only the end is compared, because the texture's path may have a folder in front. The
        // smaller of the two sizes keeps the unsigned subtraction from wrapping when the path is
        // shorter than the picture's name.
        EXPECT_EQ(path.substr(path.size() - std::min(path.size(), picture.size())), picture);
        EXPECT_EQ(panel->getSourceRect(), c.rect);
        EXPECT_EQ(panel->getCapInsets(), c.centre);
        // The content size stays as the style gives it even for the scaled row; the factor is kept
        // apart, in the panel's scale.
        EXPECT_EQ(panel->getContentSize(), eng::Size(412.f, 274.f));
        EXPECT_FLOAT_EQ(panel->getScale(), c.scale);
        EXPECT_EQ(panel->getPosition(), eng::Vec2(win.width / 2.f, win.height / 2.f));
        EXPECT_EQ(dialog->getCloseButton(), nullptr);
    }
}

TEST_F(DialogFrameTest, TheNewestDialogTakesTheKeysUntilItLeaves) {
    eng::Layer* parent = stage();
    CTVFocusTool* tool = CTVFocusTool::GetTVFocusTool();
    TestDialog* lower = TestDialog::create(PanelStyle());
    parent->addChild(lower, 5, 1);
    DialogFrameStyle style = PanelStyle();
    // The focus starts on the test button and not on the close button, so the first Enter counts a
    // press and leaves the dialog open.
    style.defaultFocus = {0, 1};
    TestDialog* upper = TestDialog::create(style);
    parent->addChild(upper, 6, 2);
    EXPECT_EQ(tool->listenerCount(), 2u);
    EXPECT_EQ(tool->topListener(), upper);

    tool->OnActionTV(TV_KEY_ENTER);
    EXPECT_EQ(upper->presses, 1);
    EXPECT_EQ(lower->presses, 0);
    // The lower one leaves first: the upper one keeps the keys.
    lower->CloseDialog();
    // The listener is gone as soon as CloseDialog returns, with no frame run in between, so a
    // closing dialog cannot take another key.
    EXPECT_EQ(tool->listenerCount(), 1u);
    EXPECT_EQ(tool->topListener(), upper);
    // Enter on the close cell (the lower default) closes.
    tool->OnActionTV(TV_KEY_UP);
    tool->OnActionTV(TV_KEY_ENTER);
    engine().runSeconds(0.5);
    EXPECT_EQ(parent->getChildByTag(2), nullptr);
    EXPECT_EQ(tool->listenerCount(), 0u);
}

TEST_F(DialogFrameTest, NoticesStandOnTheDialogUnderTheNoticeTag) {
    eng::Layer* parent = stage();
    TestDialog* dialog = TestDialog::create(PanelStyle());
    parent->addChild(dialog);
    dialog->ShowWaiting("wait");
    auto* notice = dynamic_cast<CNoticeLayer*>(dialog->getChildByTag(uikit::kNoticeTag));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isBlockingTouches());
    dialog->ShowToast("done");
    // Looked up again because the toast may stand in a new node; the pointer to the waiting notice
    // must not be used after ShowToast. One tag serves both, so the dialog shows one notice at a
    // time.
    notice = dynamic_cast<CNoticeLayer*>(dialog->getChildByTag(uikit::kNoticeTag));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getStatus(), NOTICE_TOAST);
    EXPECT_TRUE(HasLabel("done"));
    dialog->ClearNotice();
    EXPECT_EQ(dialog->getChildByTag(uikit::kNoticeTag), nullptr);
}

// Tool requests go out by way of the lobby, and here the dialog stands on a plain stage. The send
// has to report false then, so that a caller does not wait for an answer that cannot come.
TEST_F(DialogFrameTest, WithoutALobbyNoToolRequestGoesOut) {
    eng::Layer* parent = stage();
    TestDialog* dialog = TestDialog::create(PanelStyle());
    parent->addChild(dialog);
    const uint32_t uid = 5;
    EXPECT_EQ(dialog->FindLobby(), nullptr);
    EXPECT_FALSE(dialog->SendToolRequest(228, &uid, sizeof(uid), false));
}

// An opener builds the dialog and hands it to AddSubDialog, which puts it on the parent at the
// table's tag and order. Its result goes back to whoever asked for the dialog.
bool OpenTestDialog(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, TestDialog::create(PanelStyle()), SubDialog::PasswordChange);
}

TEST_F(DialogFrameTest, RegistryOpensAtTheTablePlaceOrShowsTheNotYetOpenNotice) {
    eng::Layer* parent = stage();
    EXPECT_FALSE(dialogs::OpenSubDialog(SubDialog::PasswordChange, *parent));
    EXPECT_TRUE(HasLabel(dialogs::kTextNotOpenYet));
    EXPECT_NE(parent->getChildByTag(uikit::kNoticeTag), nullptr);

    dialogs::RegisterSubDialog(SubDialog::PasswordChange, &OpenTestDialog);
    // True means that a dialog was opened by this very call. False stands both for a missing
    // opener and for a dialog that is already open.
    EXPECT_TRUE(dialogs::OpenSubDialog(SubDialog::PasswordChange, *parent));
    const dialogs::DialogPlace place = dialogs::PlaceOf(SubDialog::PasswordChange);
    eng::Node* opened = parent->getChildByTag(place.tag);
    ASSERT_NE(dynamic_cast<TestDialog*>(opened), nullptr);
    EXPECT_EQ(opened->getLocalZOrder(), place.z);
    // Opens once only.
    EXPECT_FALSE(dialogs::OpenSubDialog(SubDialog::PasswordChange, *parent));
}

// A parent finds its dialogs by tag, so with a shared tag one open dialog would be taken for the
// other.
TEST(DialogTable, TheScreenshotsTagIsNotTheBankTag) {
    EXPECT_NE(dialogs::PlaceOf(SubDialog::HelpScreenshots).tag, dialogs::PlaceOf(LobbyService::Bank).tag);
    EXPECT_EQ(dialogs::PlaceOf(LobbyService::SignInWheel).tag, 27);
    EXPECT_EQ(dialogs::PlaceOf(LobbyService::AccountCentre).z, 5);
}

}  // namespace
