// Targeted touch dispatch: order, swallowing, claims, and changes made while
// a touch is being dispatched.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/test/EngineHarness.h"

namespace eng {
namespace {

// Touch calls in the order they were made, written as layer name and event. SetUp clears it, since
// it is shared between tests.
std::vector<std::string> g_calls;

// A layer that records its touch calls and claims the touches its rule says.
class ProbeLayer : public Layer {
public:
    static ProbeLayer* create(const std::string& name, int priority, bool swallows, bool claims = true) {
        ProbeLayer* layer = makeAutoreleased<ProbeLayer>();
        if (layer) {
            layer->name = name;
            layer->claims = claims;
            layer->setTouchPriority(priority);
            layer->setSwallowsTouches(swallows);
            // Comes after priority and swallowing are set. The layer is still off stage and has no
            // handler yet; it gets one when it enters the running scene.
            layer->setTouchEnabled(true);
        }
        return layer;
    }
    bool onTouchBegan(Touch* touch) override {
        g_calls.push_back(name + ".began");
        if (onBegan) {
            onBegan(this, touch);
        }
        // Read after the callback has run. The layer must therefore survive its own removal in
        // onBegan, and the answer still counts for the touch in hand.
        return claims;
    }
    void onTouchMoved(Touch*) override { g_calls.push_back(name + ".moved"); }
    void onTouchEnded(Touch* touch) override {
        g_calls.push_back(name + ".ended");
        if (onEnded) {
            onEnded(this, touch);
        }
    }
    void onTouchCancelled(Touch*) override { g_calls.push_back(name + ".cancelled"); }

    std::string name;
    bool claims = true;
    std::function<void(ProbeLayer*, Touch*)> onBegan;
    std::function<void(ProbeLayer*, Touch*)> onEnded;
};

class TouchDispatchTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
        // The layers get their handlers by entering a running scene, so one must be on stage
        // before a test adds them.
        m_scene = engine().runScene(Scene::create());
    }
    TouchDispatcher& dispatcher() { return *Director::shared().getTouchDispatcher(); }
    Scene* m_scene = nullptr;
};

TEST_F(TouchDispatchTest, LowerPriorityFirstAndNewestFirstAmongEquals) {
    m_scene->addChild(ProbeLayer::create("a", 0, false));
    m_scene->addChild(ProbeLayer::create("b", 0, false));
    m_scene->addChild(ProbeLayer::create("low", -128, false));
    m_scene->addChild(ProbeLayer::create("c", 0, false));
    EXPECT_TRUE(engine().touchDown(1, {10, 10}));
    // low goes first for its priority of -128, though it was added third. The other three share 0
    // and are asked from newest to oldest.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"low.began", "c.began", "b.began", "a.began"}));
}

TEST_F(TouchDispatchTest, SwallowingClaimerEndsTheSearchAndOnlyClaimersFollow) {
    m_scene->addChild(ProbeLayer::create("under", 0, true));
    // Swallows but claims nothing. Swallowing takes effect together with a claim, so the search
    // goes on to the next layer.
    m_scene->addChild(ProbeLayer::create("refuses", -10, true, false));
    m_scene->addChild(ProbeLayer::create("shares", -20, false));
    m_scene->addChild(ProbeLayer::create("swallows", -5, true));
    EXPECT_TRUE(engine().touchDown(1, {10, 10}));
    engine().touchMove(1, {12, 12});
    engine().touchUp(1, {12, 12});
    // By priority: shares at -20 claims and lets the touch pass, refuses at -10 declines, swallows
    // at -5 claims and stops it before under at 0 is asked. Moved and ended then go to the two
    // claimers in that same order.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"shares.began", "refuses.began", "swallows.began", "shares.moved",
                                        "swallows.moved", "shares.ended", "swallows.ended"}));
    // Lifting the finger must also drop the dispatcher's record of the touch and its claimers.
    EXPECT_EQ(dispatcher().activeTouchCount(), 0u);
}

TEST_F(TouchDispatchTest, UnclaimedTouchGetsNoFollowUps) {
    m_scene->addChild(ProbeLayer::create("a", 0, false, false));
    // False tells the caller that no layer claimed the touch. Having been asked gives a layer no
    // right to the move and the end.
    EXPECT_FALSE(engine().touchDown(3, {1, 1}));
    engine().touchMove(3, {2, 2});
    engine().touchUp(3, {2, 2});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.began"}));
}

// A dialog registers its swallow-all layer before its children enter, so its
// buttons at the same priority are asked first; a newer dialog beats it all.
TEST_F(TouchDispatchTest, NewerDialogButtonsBeatItsOwnSwallowAllLayer) {
    auto* dialog = ProbeLayer::create("dialog", -128, true);
    // Declines its touches, so the second part of the test can show the search moving on from the
    // button to the dialog behind it.
    dialog->addChild(ProbeLayer::create("button", -128, true, false));
    m_scene->addChild(dialog);

    auto* newer = ProbeLayer::create("newer", -128, true);
    newer->addChild(ProbeLayer::create("newerButton", -128, true));
    m_scene->addChild(newer);

    engine().touchDown(1, {5, 5});
    // The newest handler at -128 is the newer dialog's button. It claims and swallows, so neither
    // dialog layer nor the older button is asked.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"newerButton.began"}));

    g_calls.clear();
    // Takes the whole newer dialog off the stage while its button still has touch 1.
    newer->removeFromParent();
    engine().touchUp(1, {5, 5});  // its claimer is gone: nothing more
    EXPECT_TRUE(g_calls.empty());
    engine().touchDown(2, {5, 5});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"button.began", "dialog.began"}));
}

TEST_F(TouchDispatchTest, HandlerMayRemoveItselfInsideItsCall) {
    auto* closing = ProbeLayer::create("closing", 0, false);
    bool stillAlive = false;
    closing->onEnded = [&](ProbeLayer* self, Touch*) {
        // check accounts for one reference, so a count of two or more after the removal means
        // another holder is still there. Because check lives to the end of the callback,
        // self->name can be read on the last line.
        Retained<ProbeLayer> check(self);  // the dispatcher holds it during the call
        self->removeFromParent();
        stillAlive = self->getReferenceCount() >= 2;
        g_calls.push_back(self->name + ".after");
    };
    m_scene->addChild(closing);
    m_scene->addChild(ProbeLayer::create("other", 0, false));
    engine().touchDown(1, {0, 0});
    engine().touchUp(1, {0, 0});
    EXPECT_TRUE(stillAlive);
    // other was added later and is asked first. The closing.after entry shows that the callback
    // ran to its end after the removal.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"other.began", "closing.began", "other.ended",
                                                 "closing.ended", "closing.after"}));
    EXPECT_EQ(dispatcher().delegateCount(), 1u);
}

TEST_F(TouchDispatchTest, HandlerRemovedDuringADispatchIsNeverCalledAgain) {
    auto* victim = ProbeLayer::create("victim", 0, false);
    auto* first = ProbeLayer::create("first", -1, false);
    // first has the lower priority number and is asked before victim, which was already due for
    // this touch. Removal must take effect at once and not just from the next touch.
    first->onBegan = [&](ProbeLayer*, Touch*) { victim->removeFromParent(); };
    m_scene->addChild(victim);
    m_scene->addChild(first);
    engine().touchDown(1, {0, 0});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first.began"}));
}

TEST_F(TouchDispatchTest, HandlerClosingItselfOnDownStillSwallows) {
    m_scene->addChild(ProbeLayer::create("below", 0, true));
    auto* closer = ProbeLayer::create("closer", -128, true);
    // Takes the layer off stage before it has answered.
    closer->onBegan = [](ProbeLayer* self, Touch*) { self->removeFromParent(); };
    m_scene->addChild(closer);
    // The claim returned after the removal is still honoured: the touch counts as taken and below
    // is not asked. On the way up there is no claimer left, so the log stays at one entry.
    EXPECT_TRUE(engine().touchDown(1, {0, 0}));
    engine().touchUp(1, {0, 0});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"closer.began"}));
}

TEST_F(TouchDispatchTest, HandlerAddedDuringADispatchWaitsForTheNextTouch) {
    auto* adder = ProbeLayer::create("adder", 0, false);
    adder->onBegan = [&](ProbeLayer* self, Touch*) {
        // The tag marks the child as already added, so the second touch does not add another one.
        if (!self->getChildByTag(7)) {
            auto* added = ProbeLayer::create("added", -1, false);
            self->addChild(added, 0, 7);
        }
    };
    m_scene->addChild(adder);
    engine().touchDown(1, {0, 0});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"adder.began"}));
    g_calls.clear();
    engine().touchDown(2, {0, 0});
    // From the next touch on, added takes its place by priority: -1 is asked before 0, although it
    // was registered later.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"added.began", "adder.began"}));
}

TEST_F(TouchDispatchTest, CancelAllSendsCancelToEveryClaimer) {
    m_scene->addChild(ProbeLayer::create("a", 0, false));
    engine().touchDown(1, {0, 0});
    engine().touchDown(2, {9, 9});
    g_calls.clear();
    // Sending the engine to the background cancels the touches still down. One layer has claimed
    // two of them, so it gets two calls, one per touch, and no record stays behind.
    engine().background();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.cancelled", "a.cancelled"}));
    EXPECT_EQ(dispatcher().activeTouchCount(), 0u);
}

TEST_F(TouchDispatchTest, TouchLocationsAreKept) {
    auto* layer = ProbeLayer::create("a", 0, false);
    // Filled in by the ended callback and checked after the drag, because the touch is the
    // dispatcher's to hand out and not the test's to keep.
    Vec2 previous, start, now;
    layer->onEnded = [&](ProbeLayer*, Touch* touch) {
        previous = touch->getPreviousLocation();
        start = touch->getStartLocation();
        now = touch->getLocation();
    };
    m_scene->addChild(layer);
    // Three steps of 10 from x = 10 pass 20 and 30 and end at 40. On release the previous location
    // is still the step before, 30, and the start is still 10.
    engine().drag({10, 10}, {40, 10}, 3);
    EXPECT_EQ(start, Vec2(10, 10));
    EXPECT_EQ(previous, Vec2(30, 10));
    EXPECT_EQ(now, Vec2(40, 10));
}

TEST_F(TouchDispatchTest, PriorityChangeKeepsRegistrationOrder) {
    auto* a = ProbeLayer::create("a", 5, false);
    auto* b = ProbeLayer::create("b", 0, false);
    m_scene->addChild(a);
    m_scene->addChild(b);
    // Changing the priority moves the handler without renewing its age. If it were registered
    // afresh, a would count as the newest at 0 and be asked first.
    a->setTouchPriority(0);  // a registered first: b (newer) still comes first
    engine().touchDown(1, {0, 0});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.began", "a.began"}));
}

TEST_F(TouchDispatchTest, OffStageLayersHaveNoHandler) {
    auto* layer = ProbeLayer::create("a", 0, false);
    // Needed because the layer leaves the scene below and is then added again.
    Retained<ProbeLayer> keep(layer);
    EXPECT_FALSE(dispatcher().isRegistered(layer));
    m_scene->addChild(layer);
    EXPECT_TRUE(dispatcher().isRegistered(layer));
    // Without clean-up the layer keeps its touch setting, yet its handler must still go as it
    // leaves the stage.
    layer->removeFromParentAndCleanup(false);
    EXPECT_FALSE(dispatcher().isRegistered(layer));
    // Changed while off stage, so there is no handler to remove. The new setting has to be
    // remembered and must stop the registration when the layer enters again.
    layer->setTouchEnabled(false);
    m_scene->addChild(layer);
    EXPECT_FALSE(dispatcher().isRegistered(layer));
    // On stage the change takes effect at once, without leaving and entering again.
    layer->setTouchEnabled(true);
    EXPECT_TRUE(dispatcher().isRegistered(layer));
}

}  // namespace
}  // namespace eng
