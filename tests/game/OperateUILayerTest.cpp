// The in-game controls on a running game with a recording host: "more" by
// restricted mode, the bank by room type, the gift's ten seconds, skill
// refusals and sends, a skill's dial and its end, auto fire in blade mode,
// the mode switch and the quit box.
#include <gtest/gtest.h>

#include <string>

#include "Game/CannonManager.h"
#include "Game/OperateUILayer.h"
#include "GameTestSupport.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/SpriteButton.h"
#include "engine/text/Label.h"

namespace {

using playrules::Control;

struct RecordingHost : COperateHost {
    int serverType = 2;
    bool restricted = false;
    int64_t now = 1000;
    std::vector<int> skills;
    int switches = 0, gifts = 0, exits = 0;
    int ServerType() const override { return serverType; }
    bool Restricted() const override { return restricted; }
    int64_t NowSeconds() const override { return now; }
    void SendSkill(int skill) override { skills.push_back(skill); }
    void SendSwitchCut() override { ++switches; }
    void SendGiftRequest() override { ++gifts; }
    void ExitGame() override { ++exits; }
};

class OperateUITest : public gametest::GameTest {
protected:
    COperateUILayer* Controls(CGameManager* game) {
        COperateUILayer* layer = COperateUILayer::OperateUILayer(game, &host);
        game->addChild(layer, GAME_CONTROLS_Z);
        return layer;
    }
    bool ToastShows(COperateUILayer* layer, const char* text) {
        eng::Node* toast = layer->getChildByTag(COperateUILayer::kToastTag);
        return toast != nullptr && gametest::ShowsText(toast, text);
    }
    RecordingHost host;
};

TEST_F(OperateUITest, MoreBankAndRechargeByRoomTypeAndRestrictedMode) {
    CGameManager* game = StartGame();
    ASSERT_NE(game->GetOperateUILayer(), nullptr);  // the game's own controls
    host.restricted = true;
    COperateUILayer* ui = Controls(game);
    ASSERT_NE(ui->Button(Control::Recharge), nullptr);
    EXPECT_FALSE(ui->Button(Control::Recharge)->isVisible());
    EXPECT_FALSE(ui->Button(Control::Bank)->isVisible());
    ui->onClickMore();
    EXPECT_TRUE(ui->Button(Control::Rank)->isVisible());
    EXPECT_TRUE(ui->Button(Control::Back)->isVisible());
    EXPECT_FALSE(ui->Button(Control::Bank)->isVisible());
    host.restricted = false;
    ui->onClickMore();  // hides rank and back, shows the bank
    EXPECT_FALSE(ui->Button(Control::Rank)->isVisible());
    EXPECT_TRUE(ui->Button(Control::Bank)->isVisible());
    host.serverType = 1;
    ui->onClickBank();
    EXPECT_TRUE(ToastShows(ui, "非财富房间禁止使用银行!"));
    EXPECT_FALSE(ui->bBankIsShow());
    host.serverType = 2;
    ui->onClickBank();
    eng::Node* bank = ui->getChildByTag(COperateUILayer::kBankTag);
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(ui->bBankIsShow());
    ui->onClickRank();
    EXPECT_TRUE(ToastShows(ui, "本房间未开启排行榜功能!"));
}

TEST_F(OperateUITest, GiftRequestsTenSecondsApart) {
    CGameManager* game = StartGame();
    COperateUILayer* ui = Controls(game);
    ui->menuRequestGift();
    host.now += 5;
    ui->menuRequestGift();
    EXPECT_TRUE(ToastShows(ui, "您领取操作过于频繁,请稍后再尝试!"));
    host.now += 5;
    ui->menuRequestGift();
    EXPECT_EQ(host.gifts, 2);
}

TEST_F(OperateUITest, SkillsRefuseSendAndRunTheirDial) {
    CGameManager* game = StartGame();
    COperateUILayer* ui = Controls(game);
    CCannonManager* cannons = game->GetCannonManager();
    ui->onClickKuangbao();
    ui->onClickJisu();
    ui->onClickLockfish();
    ui->onClickDingp();
    EXPECT_EQ(host.skills, std::vector<int>({3, 4, 2, 1}));
    // Rage runs for its configured seconds (the test configuration has 0, so
    // the dial ends on the next frames).
    ui->onSetUserRage();
    EXPECT_TRUE(cannons->m_bTripleFire);
    EXPECT_FALSE(ui->Button(Control::Rage)->isTouchable());
    engine().stepFrames(3);
    EXPECT_FALSE(cannons->m_bTripleFire);
    EXPECT_TRUE(ui->Button(Control::Rage)->isTouchable());
    // Blade mode: refusals with their texts, nothing sent.
    host.skills.clear();
    cannons->SetFireModel(game->GetMeChairID(), static_cast<FireModel>(1));
    ui->onClickKuangbao();
    EXPECT_TRUE(ToastShows(ui, "非炮台状态不能使用狂暴!"));
    ui->onClickShoudong();
    EXPECT_TRUE(ToastShows(ui, "请先切换回炮台状态再使用!"));
    EXPECT_FALSE(cannons->m_bAutoFire);
    ui->onSetUserTopSpeed();  // started in blade mode: no fast fire
    EXPECT_FALSE(cannons->m_bFastFire);
    EXPECT_TRUE(host.skills.empty());
    ui->m_nSkillCount = {1, 2, 3, 4};
    ui->updateskillNum();
}

TEST_F(OperateUITest, ModeSwitchAutoFireAndTheQuitBox) {
    CGameManager* game = StartGame();
    COperateUILayer* ui = Controls(game);
    CCannonManager* cannons = game->GetCannonManager();
    const uint16_t me = game->GetMeChairID();
    ui->onClickShoudong();
    EXPECT_TRUE(cannons->m_bAutoFire);
    ui->onClickCutMode();
    EXPECT_EQ(host.switches, 1);
    ui->onUpdateSwitchCutMode();  // the server's answer: to blade mode
    EXPECT_EQ(static_cast<int>(cannons->GetFireModel(me)), 1);
    EXPECT_FALSE(cannons->m_bAutoFire);
    EXPECT_TRUE(cannons->m_bTouchArmed);
    ui->onUpdateSwitchCutMode();
    EXPECT_EQ(static_cast<int>(cannons->GetFireModel(me)), 0);
    game->SetCurrentBulletKind(4);
    ui->onClickCutMode();
    EXPECT_TRUE(ToastShows(ui, "能量炮状态不能切换操作方式!"));
    EXPECT_EQ(host.switches, 1);
    ui->onClickQuite();
    ui->onClickQuite();  // one box at a time
    ASSERT_NE(ui->getChildByTag(COperateUILayer::kQuitBoxTag), nullptr);
    EXPECT_TRUE(gametest::ShowsText(ui->getChildByTag(COperateUILayer::kQuitBoxTag), "您确定要退出房间吗?"));
    ui->ModalDialogbuttonCallback(1);
    EXPECT_EQ(ui->getChildByTag(COperateUILayer::kQuitBoxTag), nullptr);
    EXPECT_EQ(host.exits, 0);
    ui->onClickQuite();
    ui->ModalDialogbuttonCallback(0);
    EXPECT_EQ(host.exits, 1);
}

}  // namespace
