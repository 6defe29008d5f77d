// The coins' flights frame by frame against the same flights composed of
// the engine's actions (frames repeated forever; wait, show, five moves and
// removal in a sequence), on the game's step and on coarser ones, for new
// coins and for coins the layer took back; a taken-back coin starts clean;
// a game leaving while coins fly frees every coin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Common/AutoScreenSize.h"
#include "Game/GameArt.h"
#include "Game/PlayLayers.h"
#include "Game/PlayRules.h"
#include "GameTestSupport.h"
#include "Widgets/ResourcesManager.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/render/Texture.h"

namespace {

constexpr float kFlyLast = 0.6f;   // BuildCoinFly's last leg
constexpr float kCoinLast = 0.8f;  // BuildCoin's
const FPoint kTo{300.f, 700.f};

struct Trail {
    float dy;
    uint8_t opacity;
    float delay;
};
constexpr Trail kTrails[3] = {{0.f, 255, 0.f}, {4.f, 150, 0.04f}, {8.f, 80, 0.08f}};

// A coin of the layer and its twin made of the engine's actions.
struct Pair {
    CCoin* coin;
    eng::Sprite* twin;
};

class CoinFlightTest : public gametest::GameTest {
protected:
    CCoinManager* Coins(CGameManager* game) {
        auto* hooks = dynamic_cast<CPlayLayerHooks*>(&game->Hooks());
        return hooks != nullptr ? hooks->Coins() : nullptr;
    }
    static eng::ActionManager* Actions() { return eng::Director::shared().getActionManager(); }
    static float Scale() { return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale); }

    // The twin of one coin: the same start, then the flight as the engine's
    // composed actions.
    static eng::Sprite* Twin(eng::Node* holder, const char* animation, FPoint at, const Trail& t,
                             float last) {
        eng::Sprite* twin = eng::Sprite::create();
        twin->setScale(Scale());
        twin->setPosition(at.x, at.y);
        twin->setOpacity(t.opacity);
        twin->setVisible(t.delay <= 0.f);
        twin->runAction(eng::RepeatForever::create(gameart::Once(animation)));
        std::vector<eng::FiniteTimeAction*> steps;
        if (t.delay > 0.f) {
            steps.push_back(eng::DelayTime::create(t.delay));
            steps.push_back(eng::Show::create());
        }
        steps.push_back(eng::MoveTo::create(0.3f, eng::Vec2(at.x, at.y - 150.f)));
        steps.push_back(eng::MoveTo::create(0.3f, eng::Vec2(at.x, at.y)));
        steps.push_back(eng::MoveTo::create(0.1f, eng::Vec2(at.x, at.y - 15.f)));
        steps.push_back(eng::MoveTo::create(0.1f, eng::Vec2(at.x, at.y)));
        steps.push_back(eng::MoveTo::create(last, eng::Vec2(kTo.x, kTo.y)));
        steps.push_back(eng::RemoveSelf::create());
        twin->runAction(eng::Sequence::create(steps));
        holder->addChild(twin);
        return twin;
    }

    // The coins a group adds from child `first` on: at the layout's places,
    // three to a place; each gets its twin.
    static void Group(CCoinManager* layer, size_t& first, eng::Node* holder, const char* animation, int n,
                      FPoint from, float last, std::vector<Pair>& out) {
        CResAnimate* entry = GetResourcesManager()->getResConfig(animation);
        const float w = entry != nullptr && entry->m_rect.size.width > 0.f ? entry->m_rect.size.width : 40.f;
        std::vector<FPoint> places;
        playrules::CoinGroupLayout(from, n, w, places);
        for (const FPoint& p : places) {
            for (const Trail& t : kTrails) {
                ASSERT_LT(first, layer->getChildren().size());
                auto* coin = dynamic_cast<CCoin*>(layer->getChildren()[first++]);
                ASSERT_NE(coin, nullptr);
                const FPoint at{p.x, p.y + t.dy};
                EXPECT_EQ(coin->getPosition(), eng::Vec2(at.x, at.y));
                out.push_back(Pair{coin, Twin(holder, animation, at, t, last)});
            }
        }
    }

    // Both builders' coins of one catch worth 19 (one ten, nine units).
    std::vector<Pair> Build(CCoinManager* layer, eng::Node* holder) {
        std::vector<Pair> pairs;
        size_t first = layer->getChildren().size();
        const FPoint fly{500.f, 420.f};
        const FPoint coin{860.f, 300.f};
        layer->BuildCoinFly(FPointAngle{fly.x, fly.y, 0.f}, kTo, 2, 19);
        layer->BuildCoin(FPointAngle{coin.x, coin.y, 0.f}, kTo, 2, 19);
        Group(layer, first, holder, "Animation coingold", 1, fly, kFlyLast, pairs);
        Group(layer, first, holder, "Animation coinsilver", 9, fly, kFlyLast, pairs);
        Group(layer, first, holder, "Animation coin2", 1, coin, kCoinLast, pairs);
        Group(layer, first, holder, "Animation coin2", 9, coin, kCoinLast, pairs);
        EXPECT_EQ(first, layer->getChildren().size());
        return pairs;
    }

    // The first difference between a coin and its twin, or "".
    static std::string Differs(const CCoinManager* layer, const Pair& p) {
        const bool flying = p.coin->getParent() == layer;
        char what[160] = "";
        if (flying != (p.twin->getParent() != nullptr)) {
            std::snprintf(what, sizeof what, "on the layer: %d, twin on stage: %d", flying,
                          p.twin->getParent() != nullptr);
        } else if (!flying) {
            return "";
        } else if (p.coin->getPosition() != p.twin->getPosition()) {
            std::snprintf(what, sizeof what, "at (%.4f, %.4f), twin at (%.4f, %.4f)", p.coin->getPosition().x,
                          p.coin->getPosition().y, p.twin->getPosition().x, p.twin->getPosition().y);
        } else if (p.coin->isVisible() != p.twin->isVisible() ||
                   p.coin->getOpacity() != p.twin->getOpacity()) {
            std::snprintf(what, sizeof what, "visible %d opacity %d, twin %d %d", p.coin->isVisible(),
                          p.coin->getOpacity(), p.twin->isVisible(), p.twin->getOpacity());
        } else if (p.coin->getTexture() != p.twin->getTexture() ||
                   p.coin->getTextureRect() != p.twin->getTextureRect()) {
            const eng::Rect& a = p.coin->getTextureRect();
            const eng::Rect& b = p.twin->getTextureRect();
            std::snprintf(what, sizeof what, "frame at (%g, %g), twin's at (%g, %g)", a.origin.x, a.origin.y,
                          b.origin.x, b.origin.y);
        } else if (p.coin->getScaleX() != p.twin->getScaleX() || p.coin->getScaleY() != p.twin->getScaleY()) {
            std::snprintf(what, sizeof what, "scale %g, twin's %g", p.coin->getScaleX(), p.twin->getScaleX());
        }
        return what;
    }

    // Steps every action by dt until coins and twins are gone; true when
    // they stayed alike in every step.
    static bool FlyAlike(const CCoinManager* layer, const std::vector<Pair>& pairs, float dt,
                         const std::function<void(int)>& each = {}) {
        for (int frame = 0; frame < 400; ++frame) {
            for (size_t i = 0; i < pairs.size(); ++i) {
                const std::string d = Differs(layer, pairs[i]);
                if (!d.empty()) {
                    ADD_FAILURE() << "coin " << i << " after " << frame << " steps of " << dt << " s: " << d;
                    return false;
                }
            }
            if (layer->CoinCount() == 0) {
                return true;
            }
            if (each) {
                each(frame);
            }
            Actions()->update(dt);
        }
        ADD_FAILURE() << "coins still flying";
        return false;
    }
};

TEST_F(CoinFlightTest, CoinsFlyAsTheComposedActionsNewAndTakenBack) {
    CGameManager* game = StartGame();
    CCoinManager* layer = Coins(game);
    ASSERT_NE(layer, nullptr);
    eng::Node* holder = eng::Node::create();
    game->getParent()->addChild(holder);
    // The game's step, the display's, and steps that end legs and rounds of
    // frames in their middle or pass several at once.
    for (float dt : {kGameStepSeconds, 1.f / 60.f, 0.05f, 0.35f}) {
        SCOPED_TRACE(dt);
        const size_t idle = layer->IdleCount();
        std::vector<Pair> pairs = Build(layer, holder);
        ASSERT_EQ(pairs.size(), 60u);
        EXPECT_EQ(layer->IdleCount(), idle > 60 ? idle - 60 : 0);  // landed coins fly again
        EXPECT_TRUE(FlyAlike(layer, pairs, dt));
        EXPECT_EQ(layer->CoinCount(), 0u);
        EXPECT_EQ(layer->IdleCount(), std::max<size_t>(idle, 60));
    }
}

TEST_F(CoinFlightTest, ATakenBackCoinStartsClean) {
    CGameManager* game = StartGame();
    CCoinManager* layer = Coins(game);
    ASSERT_NE(layer, nullptr);
    eng::Node* holder = eng::Node::create();
    game->getParent()->addChild(holder);
    std::vector<Pair> pairs = Build(layer, holder);
    // Half-way every coin is turned, tinted, flipped, tagged, grown (its twin
    // too), moved off its anchor and given an action that outlasts the flight.
    ASSERT_TRUE(FlyAlike(layer, pairs, kGameStepSeconds, [&](int frame) {
        if (frame != 20) {
            return;
        }
        for (const Pair& p : pairs) {
            p.coin->setRotation(45.f);
            p.coin->setColor(eng::Color3B{1, 2, 3});
            p.coin->setFlipX(true);
            p.coin->setTag(7);
            p.coin->setAnchorPoint({0.f, 1.f});
            p.coin->setScale(3.f);
            p.twin->setScale(3.f);
            p.coin->runAction(eng::RotateBy::create(30.f, 90.f));
        }
    }));
    ASSERT_EQ(layer->IdleCount(), 60u);

    std::vector<Pair> again = Build(layer, holder);
    ASSERT_EQ(layer->IdleCount(), 0u);
    for (size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(i);
        const CCoin* c = again[i].coin;
        const Trail& t = kTrails[i % 3];
        EXPECT_EQ(c->getTexture(), nullptr);  // no picture before its first frame, as a new coin
        EXPECT_EQ(c->getContentSize(), eng::Size());
        EXPECT_EQ(c->getRotationX(), 0.f);
        EXPECT_EQ(c->getRotationY(), 0.f);
        EXPECT_EQ(c->getColor().r, 255);
        EXPECT_EQ(c->getColor().b, 255);
        EXPECT_FALSE(c->isFlipX());
        EXPECT_EQ(c->getTag(), eng::Node::kInvalidTag);
        EXPECT_EQ(c->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
        EXPECT_EQ(c->getScaleX(), Scale());
        EXPECT_EQ(c->getScaleY(), Scale());
        EXPECT_EQ(c->getOpacity(), t.opacity);
        EXPECT_EQ(c->isVisible(), t.delay <= 0.f);
        EXPECT_EQ(Actions()->getNumberOfRunningActionsInTarget(again[i].coin), 1u);
        EXPECT_FALSE(Actions()->isTargetPaused(again[i].coin));
    }
    EXPECT_TRUE(FlyAlike(layer, again, kGameStepSeconds));
}

TEST_F(CoinFlightTest, AGameLeavingWhileCoinsFlyFreesThem) {
    // Thirty coins land and are taken back, fifteen of them fly again, and the
    // game leaves while they fly. Once through first to fill the caches that
    // outlive a game.
    const auto play = [&](bool leaveMidFlight) {
        CGameManager* game = StartGame();
        CCoinManager* layer = Coins(game);
        ASSERT_NE(layer, nullptr);
        layer->BuildCoinFly(FPointAngle{500.f, 420.f, 0.f}, kTo, 2, 19);
        engine().runSeconds(leaveMidFlight ? 1.6 : 3.0);              // landed: taken back
        layer->BuildCoin(FPointAngle{800.f, 300.f, 0.f}, kTo, 2, 5);  // fifteen of the thirty fly again
        engine().runSeconds(0.5);
        if (leaveMidFlight) {
            EXPECT_GT(layer->IdleCount(), 0u);
            EXPECT_GT(layer->CoinCount(), 0u);
        }
        game->removeFromParentAndCleanup(true);
        engine().stepFrames(2);
    };
    play(false);
    const size_t live = eng::Ref::liveCount();
    play(true);
    EXPECT_EQ(eng::Ref::liveCount(), live);
}

}  // namespace
