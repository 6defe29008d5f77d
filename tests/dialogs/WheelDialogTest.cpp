// The sign-in wheel against the loopback tool server: the data as it opens,
// a free draw turning the pointer to the server's prize and its prize box,
// the spinning guard, keys on the prize box, ten draws, the once-a-day rule.
#include "DialogTestSupport.h"
#include "Views/Dialogs/QianDaoLayer.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"

namespace {

class WheelDialog : public dialogtest::DialogFixture {
protected:
    CQianDaoLayer* OpenWheel() {
        lobby->onRequestSignInState();
        auto* wheel = Child<CQianDaoLayer>(lobby, dialogs::kTagSignInWheel);
        EXPECT_NE(wheel, nullptr);
        EXPECT_TRUE(WaitDone());
        return wheel;
    }
    CQianDaoResult* PrizeBox(CQianDaoLayer* wheel) {
        return Child<CQianDaoResult>(wheel, dialogs::kTagWheelPrizeBox);
    }
    size_t Requests() { return server.server().receivedCount(); }
};

TEST_F(WheelDialog, OpensWithTodaysWinnersAndTheFreeDraw) {
    CQianDaoLayer* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->winnerCount(), server.wheel().Winners().size());
    EXPECT_EQ(wheel->getOnePriceLabel()->getString(), wheelrules::kTextFree);
    const std::string& text = wheel->getWinnersLabel()->getString();
    EXPECT_NE(text.find("海底捞月  抽中  1000金币\n"), std::string::npos);
    // Fourteen winners scroll: 8 points a tick.
    const float y = wheel->getWinnersLabel()->getPositionY();
    engine().runSeconds(0.31);
    EXPECT_FLOAT_EQ(wheel->getWinnersLabel()->getPositionY(), y + 8.f);
}

TEST_F(WheelDialog, AFreeDrawTurnsThePointerToThePrizeAndOpensItsBox) {
    CQianDaoLayer* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    const loopback::WheelPrize& prize = loopback::WheelDraws::Draw(server.wheelSeed(), account.userId, 0);
    wheel->onClickStart1();
    ASSERT_TRUE(RunUntil([&] { return wheel->isSpinning(); }));
    // A second press while it turns sends nothing.
    const size_t requests = Requests();
    wheel->onClickStart1();
    wheel->onClickStart10();
    EXPECT_TRUE(lobby->getToolRequest().IsEmpty());
    engine().runSeconds(wheelrules::kSpinSeconds + 0.1);
    EXPECT_FLOAT_EQ(wheel->getPointer()->getRotation(), wheelrules::StopAngleOf(prize.type));
    EXPECT_EQ(PrizeBox(wheel), nullptr);
    engine().runSeconds(wheelrules::kPauseSeconds);
    ASSERT_NE(PrizeBox(wheel), nullptr);
    EXPECT_FALSE(wheel->isSpinning());
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(Requests(), requests + 1);  // only the data request after the box
    EXPECT_EQ(wheel->getOnePriceLabel()->getString(), wheelrules::kTextOnePrice);
    const loopback::Account stored = Stored();
    EXPECT_EQ(stored.freeDraws, 0);
    EXPECT_EQ(prize.type == 8 ? stored.tickets - account.tickets : stored.score - account.score,
              prize.amount);
}

TEST_F(WheelDialog, AKeyOnThePrizeBoxOnlyClosesIt) {
    CQianDaoLayer* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    wheel->onClickStart1();
    // The server's answer starts the spin; the box follows in the wheel's time.
    ASSERT_TRUE(RunUntil([&] { return wheel->isSpinning(); }));
    ASSERT_TRUE(RunUntil([&] { return PrizeBox(wheel) != nullptr; }));
    ASSERT_TRUE(WaitDone());
    const int32_t score = Stored().score;
    const size_t requests = Requests();
    // Enter on the default focus (one draw) would pay for a draw.
    Key(eng::KeypadKey::Enter);
    EXPECT_EQ(PrizeBox(wheel), nullptr);
    Settle();
    EXPECT_EQ(Requests(), requests);
    EXPECT_EQ(Stored().score, score);
}

TEST_F(WheelDialog, ATouchClosesThePrizeBox) {
    CQianDaoLayer* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    wheel->onClickStart1();
    // The server's answer starts the spin; the box follows in the wheel's time.
    ASSERT_TRUE(RunUntil([&] { return wheel->isSpinning(); }));
    ASSERT_TRUE(RunUntil([&] { return PrizeBox(wheel) != nullptr; }));
    // The data request's waiting box goes first.
    ASSERT_TRUE(WaitDone());
    engine().tap({10.f, 10.f});
    engine().stepFrames(2);
    EXPECT_EQ(PrizeBox(wheel), nullptr);
    EXPECT_NE(Child<CQianDaoLayer>(lobby, dialogs::kTagSignInWheel), nullptr);
}

TEST_F(WheelDialog, TenDrawsShowTenTilesAtOnceAndArePaid) {
    store.update(account.userId, [](loopback::Account& a) {
        a.score = 2 * loopback::WheelDraws::kDrawCost * loopback::WheelDraws::kBatchDraws;
        return true;
    });
    CQianDaoLayer* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    wheel->onClickStart10();
    ASSERT_TRUE(RunUntil([&] { return PrizeBox(wheel) != nullptr; }));
    EXPECT_FALSE(wheel->isSpinning());
    const size_t tiles =
        engine()
            .findAllIf(
                [](eng::Node* n) {
                    return dynamic_cast<eng::Label*>(n) != nullptr &&
                           dynamic_cast<CQianDaoResult*>(n->getParent()->getParent()->getParent());
                },
                PrizeBox(wheel))
            .size();
    EXPECT_EQ(tiles, 10u);
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(Stored().freeDraws, 1);  // ten draws never use the free one
    EXPECT_EQ(Stored().wheelTime, 10);
}

TEST_F(WheelDialog, ADrawWithoutScoreIsRefusedWithTheServersText) {
    store.update(account.userId, [](loopback::Account& a) {
        a.score = 0;
        a.freeDraws = 0;
        a.wheelDay = loopback::WheelDraws::DayOf(1766880000);
        return true;
    });
    CQianDaoLayer* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->getOnePriceLabel()->getString(), wheelrules::kTextOnePrice);
    wheel->onClickStart1();
    ASSERT_TRUE(WaitDone());
    EXPECT_FALSE(wheel->isSpinning());
    EXPECT_TRUE(HasLabel("您的金币不足!"));
    EXPECT_EQ(PrizeBox(wheel), nullptr);
}

TEST_F(WheelDialog, TheFreeDrawComesBackTheNextDay) {
    CQianDaoLayer* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    wheel->onClickStart1();
    // The server's answer starts the spin; the box follows in the wheel's time.
    ASSERT_TRUE(RunUntil([&] { return wheel->isSpinning(); }));
    ASSERT_TRUE(RunUntil([&] { return PrizeBox(wheel) != nullptr; }));
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(Stored().freeDraws, 0);
    now += loopback::WheelDraws::kSecondsPerDay;
    wheel->onRequestLoadData();
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(wheel->getOnePriceLabel()->getString(), wheelrules::kTextFree);
    EXPECT_EQ(Stored().freeDraws, 1);
}

TEST_F(WheelDialog, WithoutAUserTheDrawsSendNothing) {
    CQianDaoLayer* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    g_GlobalUnits.m_dwUserID = 0;
    wheel->onClickStart1();
    wheel->onClickStart10();
    EXPECT_TRUE(lobby->getToolRequest().IsEmpty());
    EXPECT_EQ(lobby->getToolSocket(), nullptr);
    // The data request goes out all the same.
    wheel->onRequestLoadData();
    EXPECT_FALSE(lobby->getToolRequest().IsEmpty());
}

TEST_F(WheelDialog, TheCloseButtonClosesTheWheel) {
    CQianDaoLayer* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    Key(eng::KeypadKey::Up);  // from one draw (0, 2) to close (0, 1)
    Key(eng::KeypadKey::Enter);
    engine().runSeconds(0.3);
    EXPECT_EQ(lobby->getChildByTag(dialogs::kTagSignInWheel), nullptr);
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), lobby);
}

}  // namespace
