// What each kind does to its node: end states, midpoints, reverses, and the
// custom-action base.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ActionFixture.h"

namespace eng::actions_test {
namespace {

using KindsTest = ActionTest;

// Runs a table of actions, each on a fresh node with the same start values, and checks the node
// once it is idle. The start values differ from the defaults, so a relative action that ignored
// them would end in the wrong place.
TEST_F(KindsTest, EndStates) {
    struct Case {
        const char* what;
        // A function rather than a ready action, so that each action is made just before it runs
        // and is not kept through the frames of the earlier cases.
        std::function<Action*()> make;
        std::function<void(Node*)> check;
    };
    // Every case starts from position (10, 20), scale 2, rotation 30,
    // opacity 200, colour (100, 100, 100), visible.
    const Case cases[] = {
        {"move to", [] { return MoveTo::create(0.1f, Vec2(-5, 7)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(-5, 7)); }},
        {"move by", [] { return MoveBy::create(0.1f, Vec2(-5, 7)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(5, 27)); }},
        {"scale to", [] { return ScaleTo::create(0.1f, 0.5f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.5f);
             EXPECT_EQ(n->getScaleY(), 0.5f);
         }},
        {"scale to x, y", [] { return ScaleTo::create(0.1f, 3.0f, -1.0f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 3.0f);
             EXPECT_EQ(n->getScaleY(), -1.0f);
         }},
        {"scale by", [] { return ScaleBy::create(0.1f, 1.5f, 0.25f); },
         [](Node* n) {
             // The factors multiply the start scale: 2 * 1.5 = 3 and 2 * 0.25 = 0.5.
             EXPECT_EQ(n->getScaleX(), 3.0f);
             EXPECT_EQ(n->getScaleY(), 0.5f);
         }},
        {"rotate to the shorter way", [] { return RotateTo::create(0.1f, -20.0f); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), -20.0f); }},
        {"rotate by x, y", [] { return RotateBy::create(0.1f, 90.0f, -90.0f); },
         [](Node* n) {
             // Each axis turns by its own amount from 30: 30 + 90 = 120 and 30 - 90 = -60.
             EXPECT_EQ(n->getRotationX(), 120.0f);
             EXPECT_EQ(n->getRotationY(), -60.0f);
         }},
        {"fade out", [] { return FadeOut::create(0.1f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"fade to", [] { return FadeTo::create(0.1f, 50); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 50); }},
        {"fade in", [] { return FadeIn::create(0.1f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"tint to", [] { return TintTo::create(0.1f, 255, 0, 7); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(255, 0, 7)); }},
        {"tint by, clamped", [] { return TintBy::create(0.1f, 200, -50, -150); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(255, 50, 0)); }},
        {"jump by", [] { return JumpBy::create(0.1f, Vec2(30, 0), 50.0f, 3); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(40, 20)); }},
        {"jump to", [] { return JumpTo::create(0.1f, Vec2(0, 0), 50.0f, 2); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0, 0)); }},
        {"bezier by",
         [] {
             // The first point is the end and the other two are the controls. Here they are
             // offsets, so the node ends at (10, 20) + (100, 0).
             return BezierBy::create(0.1f, BezierConfig{Vec2(100, 0), Vec2(0, 50), Vec2(100, 50)});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(110, 20)); }},
        {"bezier to",
         [] {
             // The same points taken as absolute: the end is (100, 0) wherever the node started.
             return BezierTo::create(0.1f, BezierConfig{Vec2(100, 0), Vec2(0, 50), Vec2(100, 50)});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 0)); }},
        {"blink restores visibility", [] { return Blink::create(0.1f, 3); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"hide", [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"show after hide",
         [] {
             return Sequence::create({Hide::create(), Show::create()});
         },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"toggle", [] { return ToggleVisibility::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"place", [] { return Place::create(Vec2(3, 4)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(3, 4)); }},
        {"tint by and its reverse",
         [] {
             // From 100 each, these steps reach 150, 40 and 170. Nothing is clamped on the way, so
             // the reverse can return to exactly 100.
             auto* tint = TintBy::create(0.1f, 50, -60, 70);
             // The cast gives the reversed action the type that the sequence's list takes.
             return Sequence::create({tint, static_cast<FiniteTimeAction*>(tint->reverse())});
         },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(100, 100, 100)); }},
        {"move by and its reverse",
         [] {
             auto* move = MoveBy::create(0.1f, Vec2(7, -9));
             return Sequence::create({move, static_cast<FiniteTimeAction*>(move->reverse())});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(10, 20)); }},
        {"sequence reverse",
         [] {
             // Reversing turns round both the order and each part: the fade comes first, as a fade
             // in, then a move by (-1, 0). The opacity therefore ends at 255, not at the 200 it
             // started from, and x ends at 9.
             return Sequence::create({MoveBy::create(0.1f, Vec2(1, 0)), FadeOut::create(0.1f)})->reverse();
         },
         [](Node* n) {
             EXPECT_EQ(n->getPosition(), Vec2(9, 20));
             EXPECT_EQ(n->getOpacity(), 255);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = Node::create();
        scene->addChild(n);
        n->setPosition(10, 20);
        n->setScale(2.0f);
        n->setRotation(30.0f);
        n->setOpacity(200);
        n->setColor(Color3B(100, 100, 100));
        Action* action = c.make();
        ASSERT_NE(action, nullptr);
        n->runAction(action);
        // The longest cases are two parts of 0.1 s, 6 frames each. Instant actions need fewer,
        // hence an upper bound.
        EXPECT_LE(framesUntilIdle(n), 12);
        c.check(n);
        n->removeFromParent();
    }
}

TEST_F(KindsTest, RotationReadsBackUnwrapped) {
    // The prize wheel: three turns plus a sector, eased, over 5 s.
    const float turns[] = {1080.0f, 1080.0f + 72.0f * 3, 1080.0f + 45.0f * 7, -725.5f};
    // The angle must be kept as the plain sum, not brought back into one turn: 30 + 1296 reads
    // 1326, not 246. The list holds whole turns, whole turns plus a part, and a negative fraction.
    for (float degrees : turns) {
        SCOPED_TRACE(degrees);
        node->setRotation(30.0f);
        node->runAction(EaseExponentialInOut::create(RotateBy::create(5.0f, degrees)));
        // 5 s at 60 frames a second. The comparisons after it are exact, so the easing has to
        // reach its end without a rounding error.
        EXPECT_EQ(framesUntilIdle(node), 300);
        EXPECT_EQ(node->getRotation(), 30.0f + degrees);
        EXPECT_EQ(node->getRotationY(), 30.0f + degrees);
    }
}

TEST_F(KindsTest, FadeInStartsFromTransparent) {
    node->setOpacity(200);
    node->runAction(FadeIn::create(0.5f));
    EXPECT_EQ(node->getOpacity(), 0);  // at once, before the first frame
    step();
    EXPECT_EQ(node->getOpacity(), 9);  // 255 / 30, rounded
    step(14);
    // Half of 255 is 127.5, which rounds up.
    EXPECT_EQ(node->getOpacity(), 128);
    step(15);
    EXPECT_EQ(node->getOpacity(), 255);

    node->setOpacity(200);
    node->runAction(FadeOut::create(0.5f));  // from the current value
    // Half of the 30 frames, so half of 200 is left.
    step(15);
    EXPECT_EQ(node->getOpacity(), 100);
}

TEST_F(KindsTest, BlinkTogglesAndStopRestores) {
    node->setVisible(true);
    // Two blinks in 60 frames take 30 frames each: hidden for the first 15, shown for the other
    // 15.
    Action* blink = node->runAction(Blink::create(1.0f, 2));
    std::string seen;
    for (int i = 0; i < 60; ++i) {
        step();
        // i counts from 0, so the samples are taken after 8, 23, 38 and 53 frames, near the middle
        // of each 15-frame half and clear of the switches.
        if (i % 15 == 7) {
            seen += node->isVisible() ? 'v' : '-';
        }
    }
    EXPECT_EQ(seen, "-v-v");
    EXPECT_TRUE(node->isVisible());

    // Starts hidden this time: stopping must bring back the visibility from before the blink, not
    // simply show the node.
    node->setVisible(false);
    blink = node->runAction(Blink::create(1.0f, 5));
    step(4);
    node->stopAction(blink);
    EXPECT_FALSE(node->isVisible());
}

TEST_F(KindsTest, MidpointsFollowTheirCurves) {
    node->setPosition(0, 0);
    node->runAction(JumpBy::create(1.0f, Vec2(60, 0), 40.0f, 1));
    // Half of the 60 frames: x is half of the 60 units and the single jump is at its full height.
    step(30);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 40.0f, 1e-3f);  // top of the jump
    // Lets the jump finish first; two running actions would both set the position.
    framesUntilIdle(node);

    node->setPosition(0, 0);
    node->runAction(BezierBy::create(1.0f, BezierConfig{Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)}));
    // At the half-way point a cubic curve weighs start, controls and end by 1/8, 3/8, 3/8 and 1/8.
    // So x = 37.5 + 12.5 = 50 and y = 37.5 + 37.5 = 75.
    step(30);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 75.0f, 1e-3f);
    framesUntilIdle(node);

    node->setColor(Color3B(0, 0, 0));
    node->runAction(TintTo::create(1.0f, 200, 100, 0));
    step(30);
    EXPECT_EQ(node->getColor(), Color3B(100, 50, 0));
}

// Needs no fixture, as the curves are static functions of progress alone.
TEST(EaseCurveTest, ExponentialInOutIsExactAtTheEndsAndSymmetric) {
    EXPECT_EQ(EaseExponentialInOut::curve(0.0f), 0.0f);
    EXPECT_EQ(EaseExponentialInOut::curve(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(EaseExponentialInOut::curve(0.5f), 0.5f);
    float previous = 0.0f;
    // Walks the inside of the curve in hundredths. Each value may not fall below the one before,
    // and the values at t and 1 - t must add up to 1, within float error.
    for (int i = 1; i < 100; ++i) {
        const float t = static_cast<float>(i) / 100.0f;
        const float v = EaseExponentialInOut::curve(t);
        EXPECT_GE(v, previous);
        EXPECT_NEAR(v + EaseExponentialInOut::curve(1.0f - t), 1.0f, 1e-5f);
        previous = v;
    }
    EXPECT_LT(EaseExponentialInOut::curve(0.1f), 0.01f);  // slow start
    EXPECT_EQ(EaseExponentialIn::curve(1.0f), 1.0f);
    EXPECT_EQ(EaseExponentialOut::curve(0.0f), 0.0f);
}

// A custom action in the way the game's own are made: a shake that saves the
// position at the start and puts it back when it ends or is stopped.
class Shake : public ActionInterval {
public:
    static Shake* create(float duration, float strength) {
        auto* shake = makeAutoreleased<Shake>(duration);
        if (shake) {
            shake->m_strength = strength;
        }
        return shake;
    }
    // The base runs first, and the position is read afresh at each start, so a repeated shake
    // returns to where that round began.
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        m_start = target->getPosition();
        ++starts;
    }
    // Works from the saved start, not from the current position, so the offsets don't add up from
    // frame to frame.
    void update(float t) override {
        lastT = t;
        getTarget()->setPosition(m_start + Vec2(m_strength * t, -m_strength * t));
    }
    // The position goes back before the base stop, while getTarget() still gives the node; a
    // stopped action has no target.
    void stop() override {
        ++stops;
        getTarget()->setPosition(m_start);
        ActionInterval::stop();
    }

    int starts = 0;
    int stops = 0;
    // Outside the 0 to 1 range of progress, so it shows that no update has come yet.
    float lastT = -1.0f;

private:
    Vec2 m_start;
    float m_strength = 0.0f;
};

TEST_F(KindsTest, CustomActionStopsOnceOnFinishAndOnEarlyStop) {
    node->setPosition(100, 100);
    // Retained so that its counters can still be read after the node has let go of it.
    Retained<Shake> shake = Shake::create(0.1f, 6.0f);
    node->runAction(shake);
    EXPECT_EQ(shake->starts, 1);
    // Three of 6 frames is t = 0.5, an offset of 6 * 0.5 = 3 to the right and down.
    step(3);
    EXPECT_FLOAT_EQ(shake->lastT, 0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(103, 97));
    // The last update gets exactly 1, which would leave the node at (106, 94); stop() then puts it
    // back.
    step(3);
    EXPECT_EQ(shake->lastT, 1.0f);
    EXPECT_EQ(shake->stops, 1);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));

    Retained<Shake> early = Shake::create(1.0f, 6.0f);
    node->runAction(Sequence::create({early.get(), record()}));
    step(10);
    // Stopping the sequence has to reach the part that is running. The shake restores the
    // position, and the call after it must not run.
    node->stopAllActions();
    EXPECT_EQ(early->stops, 1);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
    // Longer than the shake had left, to show that neither the recorded call nor a second stop
    // comes late.
    step(60);
    EXPECT_TRUE(recorder->frames.empty());
    EXPECT_EQ(early->stops, 1);

    // Inside a repeat-forever it starts again every round and stops once per round.
    Retained<Shake> looped = Shake::create(0.05f, 1.0f);
    node->runAction(RepeatForever::create(looped.get()));
    // A round takes 3 frames, so 9 frames finish three rounds and the fourth has already started:
    // 4 starts against 3 stops.
    step(9);
    EXPECT_EQ(looped->starts, 4);
    EXPECT_EQ(looped->stops, 3);
    // Stopping in the open fourth round evens the two counts.
    node->stopAllActions();
    EXPECT_EQ(looped->stops, 4);
}

TEST_F(KindsTest, CallbacksGetTheNodeAndData) {
    int payload = 5;
    node->runAction(Sequence::create({CallFunc::create(recorder.get(), &Recorder::call),
                                      CallFunc::create(recorder.get(), &Recorder::callWithNode),
                                      CallFunc::create(recorder.get(), &Recorder::callWithData, &payload)}));
    // Instant actions take no time, so all three calls run in the first frame. Each adds a frame,
    // two of them add the node and one the data pointer.
    step();
    EXPECT_EQ(recorder->frames, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(recorder->nodes, (std::vector<Node*>{node, node}));
    EXPECT_EQ(recorder->payloads, std::vector<void*>{&payload});
}

TEST_F(KindsTest, RemoveSelfTakesTheNodeOutOfTheTree) {
    bool destroyed = false;
    ProbeNode* child = ProbeNode::create(&destroyed);
    scene->addChild(child);
    // Counted with the child already in the scene, hence one less at the end.
    const size_t before = scene->getChildrenCount();
    // The wait takes 3 frames, and the removal runs in the same frame in which the wait ends.
    child->runAction(Sequence::create({DelayTime::create(0.05f), RemoveSelf::create()}));
    step(2);
    EXPECT_FALSE(destroyed);
    // The scene held the child, so once it is out and its sequence is over nothing keeps it: it is
    // gone by the end of this step.
    step();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene->getChildrenCount(), before - 1);
}

}  // namespace
}  // namespace eng::actions_test
