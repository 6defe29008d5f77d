// The input boxes of the logon dialog and the registration dialog: both are
// made by one maker, each with its own size, limit and touch priority.
#include <gtest/gtest.h>

#include <string>

#include "LogonTestSupport.h"
#include "Views/Scenes/Logonscene/LogonLayer.h"
#include "Views/Scenes/Logonscene/RegisterLayer.h"
#include "Widgets/UiKitDefs.h"

namespace {

using logontest::LogonFixture;

// Opens the logon dialog and then the registration dialog from one running logon scene, and
// compares their input boxes with tables of expected values. What differs between boxes stands in
// a table row, and what they share is fixed inside the checking function. The rows are built from
// the live dialogs, so each dialog must be open before its table is made.
class AccountBoxesTest : public LogonFixture {};

// The box and delegate pointers are borrowed from the open dialog, so a row is of use only while
// that dialog lives.
struct BoxCase {
    const char* name;
    eng::EditBox* box;
    eng::Size size;
    const char* placeholder;
    bool password;
    int touchPriority;
    eng::EditBoxDelegate* delegate;
};

// A null box ends only this call, so the remaining rows are still checked.
void ExpectBox(const BoxCase& c) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.box, nullptr);
    EXPECT_FLOAT_EQ(c.box->getContentSize().width, c.size.width);
    EXPECT_FLOAT_EQ(c.box->getContentSize().height, c.size.height);
    EXPECT_EQ(c.box->getPlaceHolder(), c.placeholder);
    EXPECT_EQ(c.box->getMaxLength(), 16);
    EXPECT_EQ(c.box->getReturnType(), eng::EditBoxReturnType::Done);
    // Compared in both directions: a plain box that hides its text fails just as a password box
    // that shows it does.
    EXPECT_EQ(c.box->getInputFlag() == eng::EditBoxInputFlag::Password, c.password);
    if (c.password) {
        EXPECT_EQ(c.box->getInputMode(), eng::EditBoxInputMode::SingleLine);
    }
    EXPECT_EQ(c.box->getFontColor(), eng::Color3B(0, 0, 0));
    EXPECT_EQ(c.box->getPlaceholderFontColor(), eng::Color3B(120, 131, 136));
    EXPECT_EQ(c.box->getTouchPriority(), c.touchPriority);
    EXPECT_EQ(c.box->getDelegate(), c.delegate);
}

TEST_F(AccountBoxesTest, TheAccountDialogsBoxesKeepTheirOwnSizesAndPriorities) {
    LogonScene* logon = RunLogon();
    ASSERT_NE(logon, nullptr);
    logon->onClickLogonbt();
    engine().stepFrames(1);
    CLogonLayer* dialog = engine().findByType<CLogonLayer>();
    ASSERT_NE(dialog, nullptr);
    const BoxCase logonBoxes[] = {
        {"logon account", dialog->getAccountBox(), {351.f, 65.f}, "点击输入帐号", false, -128, dialog},
        {"logon password", dialog->getPasswordBox(), {351.f, 65.f}, "点击输入密码", true, -128, dialog},
    };
    for (const BoxCase& c : logonBoxes) {
        ExpectBox(c);
    }

    logon->onClickRegister();
    engine().stepFrames(1);
    CRegisterLayer* reg = engine().findByType<CRegisterLayer>();
    ASSERT_NE(reg, nullptr);
    // Derived from the shared constant, so the expectation follows when that changes, while the
    // logon dialog's boxes are held to a literal -128.
    const int ahead = uikit::kModalTouchPriority - 1;
    const BoxCase registerBoxes[] = {
        {"register account", reg->getAccountBox(), {350.f, 60.f}, "点击输入帐号", false, ahead, reg},
        {"register password", reg->getPasswordBox(), {350.f, 60.f}, "点击输入密码", true, ahead, reg},
        {"register confirm", reg->getConfirmBox(), {350.f, 60.f}, "点击输入确认密码", true, ahead, reg},
    };
    for (const BoxCase& c : registerBoxes) {
        ExpectBox(c);
    }
}

}  // namespace
