// The logon scene's keys and exit path: the remote's enter and arrows through
// the focus grid, the back key's exit box shown once, and its OK button
// ending the process half a second later.
#include <gtest/gtest.h>

#include <memory>

#include "LogonTestSupport.h"
#include "Views/Scenes/Logonscene/LogonLayer.h"
#include "engine/widgets/Menu.h"
#include "platform/HostEntries.h"

namespace {

using logontest::LogonFixture;

class LogonKeysTest : public LogonFixture {};

TEST_F(LogonKeysTest, EnterFollowsTheFocusGridIntoTheDialog) {
    LogonScene* logon = RunLogon();
    ASSERT_NE(logon, nullptr);
    // The account button has the first focus: enter opens the dialog.
    engine().key(eng::KeypadKey::Enter);
    CLogonLayer* dialog = engine().findByType<CLogonLayer>();
    ASSERT_NE(dialog, nullptr);
    // The dialog's grid now takes the keys: its logon button has the focus.
    engine().key(eng::KeypadKey::Enter);
    EXPECT_TRUE(NoticeSays(dialog, "请输入您的帐号与密码!"));
    EXPECT_EQ(logon->getLogonSocket(), nullptr);

    // Closing the dialog gives the keys back to the scene: right, then
    // enter, is the quick logon.
    dialog->onClickClose();
    engine().stepFrames(1);
    engine().key(eng::KeypadKey::Right);
    engine().key(eng::KeypadKey::Enter);
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
    EXPECT_EQ(g_GlobalUnits.m_bGuestAccount, 1);
}

TEST_F(LogonKeysTest, BackShowsOneExitBoxWhoseOkEndsTheProcess) {
    auto exit = std::make_unique<platform::FakeProcessExit>();
    platform::FakeProcessExit* codes = exit.get();
    platform::setProcessExit(std::move(exit));

    LogonScene* logon = RunLogon();
    engine().key(eng::KeypadKey::Back);
    engine().key(eng::KeypadKey::Back);
    size_t boxes = 0;
    for (eng::Node* child : logon->getChildren()) {
        boxes += child->getTag() == LogonScene::TAG_EXIT_BOX ? 1 : 0;
    }
    EXPECT_EQ(boxes, 1u);
    eng::Node* box = logon->getChildByTag(LogonScene::TAG_EXIT_BOX);
    ASSERT_NE(box, nullptr);
    auto* ok = engine().findIf(
        [](eng::Node* n) { return dynamic_cast<eng::MenuItem*>(n) && n->getTag() == 0; }, box);
    ASSERT_NE(ok, nullptr);
    engine().tapNode(ok);
    EXPECT_TRUE(NoticeSays(logon, "正在退出游戏中..."));
    EXPECT_TRUE(codes->codes.empty());
    engine().runSeconds(0.6);
    EXPECT_EQ(codes->codes, std::vector<int>{0});
    platform::setProcessExit(nullptr);
}

TEST_F(LogonKeysTest, TheExitBoxsOtherButtonOnlyClosesIt) {
    LogonScene* logon = RunLogon();
    logon->onClickReturnbt();
    eng::Node* box = logon->getChildByTag(LogonScene::TAG_EXIT_BOX);
    ASSERT_NE(box, nullptr);
    auto* close = engine().findIf(
        [](eng::Node* n) { return dynamic_cast<eng::MenuItem*>(n) && n->getTag() == 1; }, box);
    ASSERT_NE(close, nullptr);
    engine().tapNode(close);
    engine().stepFrames(1);
    EXPECT_EQ(logon->getChildByTag(LogonScene::TAG_EXIT_BOX), nullptr);
}

}  // namespace
