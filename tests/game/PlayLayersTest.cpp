// The coin, chip-stack and lock-chain layers on a running game: coins per
// catch and their removal, stacks on a fake clock with their nodes, the
// chains of each chair, and chairs above 3.
#include <gtest/gtest.h>

#include "Game/CannonManager.h"
#include "Game/PlayLayers.h"
#include "GameTestSupport.h"
#include "engine/render/SpriteBatchNode.h"

namespace {

class PlayLayersTest : public gametest::GameTest {
protected:
    CPlayLayerHooks* Layers(CGameManager* game) { return dynamic_cast<CPlayLayerHooks*>(&game->Hooks()); }
};

TEST_F(PlayLayersTest, CoinsPerCatchLeaveWithTheirLastAction) {
    CGameManager* game = StartGame();
    CPlayLayerHooks* layers = Layers(game);
    ASSERT_NE(layers, nullptr);
    ASSERT_NE(layers->Coins(), nullptr);
    struct Case {
        int multiple;
        int64_t score;
        size_t sprites;
    } cases[] = {
        {80, 19, (1 + 9) * 3},  // tens and units, three sprites a coin
        {20, 1000, 10 * 3},     // ten tens at most
        {5, 500, 0},            // small fish: no coins
    };
    for (const Case& c : cases) {
        const size_t before = layers->Coins()->CoinCount();
        layers->OnFishCaught(2, 3, c.multiple, c.score, 0, FPoint{600.f, 400.f});
        EXPECT_EQ(layers->Coins()->CoinCount() - before, c.sprites) << c.multiple << " x " << c.score;
    }
    layers->OnSweepCaught(9, 100, FPoint{});  // a chair above 3 flies nothing
    layers->OnFishCaught(7, 3, 80, 19, 0, FPoint{});
    EXPECT_EQ(layers->Coins()->CoinCount(), (10u + 10u) * 3u);
    engine().runSeconds(3.0);
    EXPECT_EQ(layers->Coins()->CoinCount(), 0u);
}

TEST_F(PlayLayersTest, ChipStacksAgeOnTheFakeClockAndDropTheirNodes) {
    CGameManager* game = StartGame();
    JettomManager* jettons = Layers(game)->Jettons();
    ASSERT_NE(jettons, nullptr);
    int64_t now = 10000;
    jettons->SetClock([&now] { return now; });
    for (int i = 0; i < 4; ++i) {
        game->Hooks().AddJetton(1, 1000 * (i + 1));
    }
    game->Hooks().AddJetton(4, 1000);
    ASSERT_EQ(jettons->Rows().Row(1).size(), 3u);
    EXPECT_EQ(jettons->getChildByTag(1), nullptr);  // pushed out with its node
    ASSERT_NE(jettons->getChildByTag(4), nullptr);
    EXPECT_FALSE(jettons->getChildByTag(4)->isVisible());
    jettons->OnFrame(kGameStepSeconds);
    EXPECT_TRUE(jettons->getChildByTag(4)->isVisible());
    EXPECT_FLOAT_EQ(jettons->getChildByTag(4)->getRotation(), 180.f);  // a top chair
    now += 4001;
    jettons->OnFrame(kGameStepSeconds);
    EXPECT_EQ(jettons->Rows().Row(1).size(), 2u);
    EXPECT_EQ(jettons->getChildByTag(2), nullptr);
    game->Hooks().ReleaseJettons(1);
    EXPECT_TRUE(jettons->Rows().Row(1).empty());
    EXPECT_EQ(jettons->getChildByTag(4), nullptr);
}

TEST_F(PlayLayersTest, LockChainsFollowTheirChairs) {
    CGameManager* game = StartGame();
    CLockFishManager* locks = Layers(game)->Locks();
    ASSERT_NE(locks, nullptr);
    const eng::Vec2 cannon = game->GetCannonManager()->GetCannonPos(2);
    locks->UpdateLockTrace(2, cannon.x, cannon.y + 640.f);
    locks->m_nLockFishID[2] = 17;
    locks->OnFrame(kGameStepSeconds);
    EXPECT_GE(locks->LinkCount(2), 10);
    EXPECT_LE(locks->LinkCount(2), playrules::kLockMaxLinks);
    // A long trace is cut at 100 links.
    locks->UpdateLockTrace(2, cannon.x, cannon.y + 64.f * 150.f);
    locks->OnFrame(kGameStepSeconds);
    EXPECT_EQ(locks->LinkCount(2), playrules::kLockMaxLinks);
    game->Hooks().ClearLockTrace(2);
    EXPECT_FLOAT_EQ(locks->LockPos(2).x, 0.f);
    EXPECT_EQ(locks->m_nLockFishKind[2], FISH_KIND_NONE);
    locks->OnFrame(kGameStepSeconds);
    EXPECT_EQ(locks->LinkCount(2), 0);
    locks->UpdateLockTrace(5, 1.f, 1.f);  // chairs above 3 are ignored
    locks->ClearLockTrace(5);
    EXPECT_FLOAT_EQ(locks->LockPos(5).x, 0.f);
}

}  // namespace
