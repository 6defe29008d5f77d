// The account dialog over the logon scene: prefill, the empty-field toast,
// a remembered digest sent unchanged or an edited one hashed, the saved
// account drop-down, and a password that never reaches the log.
#include <gtest/gtest.h>

#include <cstring>

#include "Common/MD5.h"
#include "LogonTestSupport.h"
#include "Views/Scenes/Logonscene/LogonLayer.h"
#include "Views/Scenes/Logonscene/LogonRules.h"

namespace {

using logontest::LogonFixture;
using namespace logonrules;

// The buffer takes 32 hex digits and the NUL at which the conversion to std::string stops.
std::string Md5(const char* text) {
    char digest[33];
    CMD5Encrypt::EncryptData(text, digest);
    return digest;
}

// The tests reach the dialog the way a player does, through the account button of a running logon
// scene, and then press its handlers directly. Settings, engine and server all come from the
// fixture.
class LogonDialogTest : public LogonFixture {
protected:
    // Starts a new logon scene on each call and runs one frame before looking for the dialog. The
    // result is null when no dialog is found, and m_logon is usable only after this call.
    CLogonLayer* OpenDialog() {
        m_logon = RunLogon();
        m_logon->onClickLogonbt();
        engine().stepFrames(1);
        return engine().findByType<CLogonLayer>();
    }
    // The digest field of the last request the server took.
    std::string SentDigest() {
        // The size test comes before the read at offset 36, so a request of another kind gives an
        // empty string instead of a read at a wrong place. Offset 36 is the leading 4-byte word
        // plus the 32-byte account field; the read then stops at the NUL behind the digest.
        const auto frames = server().transport().received();
        if (frames.empty() || frames.back().packet.data.size() != sizeof(CMD_GP_RequestAccountsLogon)) {
            return std::string();
        }
        return reinterpret_cast<const char*>(frames.back().packet.data.data() + 36);
    }
    // Writes the current account's entries, not the numbered list behind the drop-down. It also
    // turns remembering on, so a test that wants it off has to change the setting after this call.
    void Remember(const std::string& name, const std::string& digest) {
        settings().setBool(KEY_USER_EXIST, true);
        settings().setBool(KEY_REMEMBER_CODE, true);
        settings().setString(KEY_USER_NAME, name);
        settings().setString(KEY_USER_CODE, digest);
    }
    LogonScene* m_logon = nullptr;
};

TEST_F(LogonDialogTest, PrefillFollowsTheRememberSetting) {
    const std::string digest = Md5("pw");
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        settings().useMemory();
        Remember("player1", digest);
        // This has to follow Remember, which sets the flag to true. The digest stays in the
        // settings in both passes, so the empty password box of the second pass comes from the
        // flag and not from a missing digest.
        settings().setBool(KEY_REMEMBER_CODE, remember);
        CLogonLayer* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getAccountBox()->getText(), "player1");
        EXPECT_EQ(dialog->getPasswordBox()->getText(), remember ? digest : "");
        EXPECT_EQ(dialog->isRememberShown(), remember);
        dialog->onClickClose();
        engine().stepFrames(1);
    }
}

TEST_F(LogonDialogTest, EmptyFieldsToastAndKeepTheDialog) {
    CLogonLayer* dialog = OpenDialog();
    // Only the account is filled in: one empty field is enough to refuse the logon.
    dialog->getAccountBox()->setText("someone");
    dialog->onClickLogon();
    EXPECT_TRUE(NoticeSays(dialog, "请输入您的帐号与密码!"));
    EXPECT_EQ(engine().findByType<CLogonLayer>(), dialog);
    // No socket means that the check ran before a connection was begun.
    EXPECT_EQ(m_logon->getLogonSocket(), nullptr);
}

TEST_F(LogonDialogTest, RememberedDigestIsSentUnchangedAndAnEditedOneIsHashed) {
    AddAccount("player1", "pw1");
    // The server's account has the same password, so both cases must send this one value. Hashing
    // the remembered digest a second time would give a different text and fail the comparison.
    const std::string digest = Md5("pw1");
    const struct {
        const char* what;
        const char* typed;  // null: leave the remembered digest in the box
    } cases[] = {{"remembered digest", nullptr}, {"password typed over it", "pw1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings().useMemory();
        Remember("player1", digest);
        CLogonLayer* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        if (c.typed != nullptr) {
            dialog->getPasswordBox()->setText(c.typed);
        }
        dialog->onClickLogon();
        EXPECT_EQ(engine().findByType<CLogonLayer>(), nullptr) << "the dialog leaves";
        ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
        EXPECT_EQ(SentDigest(), digest);
        EXPECT_EQ(settings().getString(KEY_USER_CODE_0), digest);
    }
}

TEST_F(LogonDialogTest, TypedPasswordNeverReachesTheLog) {
    AddAccount("player1", "Typed-Secret-99");
    CLogonLayer* dialog = OpenDialog();
    dialog->getAccountBox()->setText("player1");
    // The password goes in through the edit box and the engine's text input, not through setText,
    // so the log check also covers the typing itself.
    dialog->onEditBoxPassWordFocus();
    ASSERT_TRUE(engine().isEditing());
    engine().typeText("Typed-Secret-99");
    engine().endEditing();
    EXPECT_EQ(dialog->getPasswordBox()->getText(), "Typed-Secret-99");
    dialog->onClickLogon();
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
    // The search is for a prefix, so a password that was logged cut short would be found too.
    EXPECT_FALSE(engine().log().contains("Typed-Secret"));
    EXPECT_FALSE(engine().log().contains(Md5("Typed-Secret-99")));
}

TEST_F(LogonDialogTest, ChoosingASavedAccountFillsTheBoxes) {
    settings().setInt(KEY_USER_EXIST_COUNT, 3);
    // Saved accounts are numbered from 1, while the cells of the list count from 0.
    for (int i = 1; i <= 3; ++i) {
        settings().setString(SavedNameKey(i), "user" + std::to_string(i));
        settings().setString(SavedCodeKey(i), Md5(("pw" + std::to_string(i)).c_str()));
    }
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        settings().setBool(KEY_REMEMBER_CODE, remember);
        CLogonLayer* dialog = OpenDialog();
        ASSERT_NE(dialog->getListAccount(), nullptr);
        EXPECT_EQ(dialog->getListAccount()->getCellCount(), 3);
        // Three rows share the height of 150, which is 50 a row; with no accounts the height is 0.
        EXPECT_EQ(dialog->getListAccount()->getContentSize().height, 150.f);
        dialog->onClickLiebiao();
        EXPECT_TRUE(dialog->getListPanel()->isVisible());
        // Cell 2 is the third row, so it selects saved account 3 and "user3".
        dialog->getListAccount()->chooseCell(2);
        EXPECT_EQ(settings().getInt(KEY_USER_SHUNX), 3);
        EXPECT_EQ(settings().getString(KEY_USER_NAME_0), "user3");
        EXPECT_EQ(dialog->getAccountBox()->getText(), "user3");
        // Entry 3 has a digest in both passes; with remembering off it must not reach the box.
        EXPECT_EQ(dialog->getPasswordBox()->getText(), remember ? Md5("pw3") : "");
        EXPECT_FALSE(dialog->getListPanel()->isVisible()) << "the drop-down closes";
        dialog->onClickClose();
        engine().stepFrames(1);
    }
}

TEST_F(LogonDialogTest, NoSavedAccountsGiveAnEmptyDropDown) {
    CLogonLayer* dialog = OpenDialog();
    ASSERT_NE(dialog->getListAccount(), nullptr);
    EXPECT_EQ(dialog->getListAccount()->getCellCount(), 0);
    EXPECT_EQ(dialog->getListAccount()->getContentSize().height, 0.f);
}

TEST_F(LogonDialogTest, RememberToggleFlipsTheSetting) {
    CLogonLayer* dialog = OpenDialog();
    EXPECT_FALSE(settings().getBool(KEY_REMEMBER_CODE));
    EXPECT_FALSE(dialog->isRememberShown());
    dialog->onClickjilu();
    EXPECT_TRUE(settings().getBool(KEY_REMEMBER_CODE));
    EXPECT_TRUE(dialog->isRememberShown());
    dialog->onClickjilu();
    EXPECT_FALSE(settings().getBool(KEY_REMEMBER_CODE));
}

TEST_F(LogonDialogTest, AccountButtonClearsTheWeChatFlag) {
    // Set beforehand, so that the 0 below can only come from opening the dialog.
    g_GlobalUnits.m_bWeChatLogon = 1;
    OpenDialog();
    EXPECT_EQ(g_GlobalUnits.m_bWeChatLogon, 0);
}

}  // namespace
