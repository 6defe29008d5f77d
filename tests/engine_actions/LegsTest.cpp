// Legs against the composed form they stand for (frames repeated forever,
// and a sequence of waits, moves and calls) step by step, on steps that end
// legs and rounds of frames in their middle or pass several at once; the
// start frame put back; flying again; a call that removes its node.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FramesFixture.h"
#include "engine/actions/Legs.h"
#include "engine/core/Director.h"

namespace eng::actions_test {
namespace {

// One leg of a plan, for both forms.
struct Step {
    // A Wait uses only the seconds, a Move also the target position, and a Call neither. Calls get
    // their tags from their order in the plan.
    enum Kind { Wait, Move, Call } kind;
    float seconds;
    Vec2 to;
};

class LegsTest : public FramesTest {
protected:
    // The tests that need their own step length update this manager directly; step() runs whole
    // engine frames.
    static ActionManager* Manager() { return Director::shared().getActionManager(); }

    // Each sprite starts at the same place on frames[0], so two of them can be compared from step
    // 0.
    Sprite* NewSprite() {
        Sprite* s = Sprite::createWithSpriteFrame(frames[0]);
        s->setPosition(10, 20);
        scene->addChild(s);
        return s;
    }

    // The plan as legs; each call is noted with its node, tag and the number
    // of steps taken so far.
    Legs* AsLegs(const std::vector<Step>& plan, Animation* walk, std::vector<std::string>& calls) {
        Legs* legs = Legs::create();
        legs->setFrames(walk);
        // Holds the list by reference, so the list must live as long as the action can still call.
        legs->setCall([&calls, this](Node* n, int tag) { calls.push_back(Note(n, tag)); });
        int tag = 0;
        for (const Step& s : plan) {
            // Tags count from 1 in plan order. AsComposed counts the same way, so the notes of
            // both forms can be compared.
            const bool added = s.kind == Step::Wait   ? legs->addWait(s.seconds)
                               : s.kind == Step::Move ? legs->addMoveTo(s.seconds, s.to)
                                                      : legs->addCall(++tag);
            EXPECT_TRUE(added);
        }
        return legs;
    }

    // The same plan composed of the engine's actions, run on `twin`.
    void AsComposed(Sprite* composed, const std::vector<Step>& plan, Animation* walk,
                    std::vector<std::string>& calls) {
        if (walk != nullptr) {
            // The frames run as an action of their own beside the sequence and don't end with it.
            // twinHasFrames allows for the one left over.
            composed->runAction(RepeatForever::create(Animate::create(walk)));
        }
        std::vector<FiniteTimeAction*> parts;
        int tag = 0;
        for (const Step& s : plan) {
            if (s.kind == Step::Wait) {
                parts.push_back(DelayTime::create(s.seconds));
            } else if (s.kind == Step::Move) {
                parts.push_back(MoveTo::create(s.seconds, s.to));
            } else {
                // A copy for this call alone; tag goes on changing while the rest of the plan is
                // built.
                const int t = ++tag;
                parts.push_back(
                    CallFunc::create([&calls, this, t](Node* n) { calls.push_back(Note(n, t)); }));
            }
        }
        composed->runAction(Sequence::create(parts));
    }

    // Gives for example "legs:2@3": tag 2, called after 3 finished steps. Both names have four
    // letters, so cutting off 4 characters leaves the part that must be equal.
    std::string Note(Node* n, int tag) const {
        char s[48];
        std::snprintf(s, sizeof s, "%s:%d@%d", n == twin ? "twin" : "legs", tag, steps);
        return s;
    }

    // What differs between the two sprites, or "".
    std::string Differs(Sprite* a, Sprite* b) const {
        // Starts empty and is written by the first difference found, in the order position, frame,
        // running or idle. Positions are compared exactly, without a tolerance.
        char s[128] = "";
        if (a->getPosition() != b->getPosition()) {
            std::snprintf(s, sizeof s, "at (%.4f, %.4f), composed at (%.4f, %.4f)", a->getPosition().x,
                          a->getPosition().y, b->getPosition().x, b->getPosition().y);
        } else if (a->getTextureRect() != b->getTextureRect()) {
            // The frames come from one texture and differ in x alone, so the origin names the
            // frame.
            std::snprintf(s, sizeof s, "frame at x %g, composed at x %g", a->getTextureRect().origin.x,
                          b->getTextureRect().origin.x);
        } else if ((a->getNumberOfRunningActions() == 0) !=
                   (b->getNumberOfRunningActions() <= (twinHasFrames ? 1u : 0u))) {
            // The legs are idle with no action left. The composed form counts as idle with one
            // left when it has frames, since those repeat forever.
            std::snprintf(s, sizeof s, "actions %zu, composed %zu", a->getNumberOfRunningActions(),
                          b->getNumberOfRunningActions());
        }
        return s;
    }

    Sprite* twin = nullptr;
    bool twinHasFrames = false;  // the twin's frames run on after its sequence
    // Raised after each update, so a call during the first update is noted with 0.
    int steps = 0;
};

// Gives one plan to two sprites, as legs and as composed actions, and compares them before every
// step and once at the end. Then the notes of their calls must agree in number, order, tag and
// step.
TEST_F(LegsTest, PlaysAsTheComposedActions) {
    const std::vector<Step> flight = {{Step::Wait, 0.08f, {}},        {Step::Call, 0, {}},
                                      {Step::Move, 0.3f, {10, -130}}, {Step::Move, 0.3f, {10, 20}},
                                      {Step::Move, 0.1f, {10, 5}},    {Step::Move, 0.1f, {10, 20}},
                                      {Step::Move, 0.6f, {300, 700}}, {Step::Call, 0, {}}};
    // Two calls fall in the same instant, and a move of no length jumps to (0, 0), from where the
    // next move must start.
    const std::vector<Step> noWait = {{Step::Move, 0.25f, {50, 50}},
                                      {Step::Call, 0, {}},
                                      {Step::Call, 0, {}},
                                      {Step::Move, 0.f, {0, 0}},
                                      {Step::Move, 0.5f, {-40, 90}}};
    struct Case {
        const char* name;
        const std::vector<Step>* plan;
        float frameDelay;  // 0: no frames
        float dt;
    };
    // The steps run from finer than a leg to longer than the whole plan. With 0.35 s the second
    // step goes from 0.35 to 0.70, past the ends of both 0.3 s moves at 0.38 and 0.68, and stops
    // inside the next one. The step of 2 s covers all 0.75 s of the second plan at once.
    const Case cases[] = {
        {"flight, game step", &flight, 0.1f, 0.025f},    {"flight, display step", &flight, 0.1f, 1.f / 60.f},
        {"flight, coarse step", &flight, 0.07f, 0.05f},  {"flight, steps past legs", &flight, 0.1f, 0.35f},
        {"flight, no frames", &flight, 0.f, 1.f / 60.f}, {"calls together", &noWait, 0.04f, 0.03f},
        {"calls, one big step", &noWait, 0.04f, 2.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        std::vector<std::string> twinCalls;
        Sprite* sprite = NewSprite();
        // Must be set before the first update, because Note tells the two sprites apart by it.
        twin = NewSprite();
        steps = 0;
        Animation* walk = c.frameDelay > 0.f ? Walk(c.frameDelay) : nullptr;
        twinHasFrames = walk != nullptr;
        Legs* legs = AsLegs(*c.plan, walk, calls);
        // Both forms are started before the first update, so they have run for the same time at
        // every comparison.
        sprite->runAction(legs);
        AsComposed(twin, *c.plan, walk, twinCalls);
        // Only waits and moves take time: the first plan adds up to 1.48 s.
        float total = 0.f;
        for (const Step& s : *c.plan) {
            total += s.seconds;
        }
        EXPECT_FLOAT_EQ(legs->getDuration(), total);
        // Ends when the legs are idle; the 400 only stops a flight that would not end. The longest
        // case needs about 89 steps, 1.48 s at 1/60 s.
        for (; steps < 400 && sprite->getNumberOfRunningActions() > 0; ++steps) {
            const std::string d = Differs(sprite, twin);
            ASSERT_EQ(d, "") << "after " << steps << " steps of " << c.dt << " s";
            Manager()->update(c.dt);
        }
        // The loop leaves after an update without comparing, so the end state is checked here.
        EXPECT_EQ(Differs(sprite, twin), "");
        ASSERT_LT(steps, 400);
        // Fatal on a mismatch, as the loop below indexes both lists by the size of one.
        ASSERT_EQ(calls.size(), twinCalls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].substr(4), twinCalls[i].substr(4));
            EXPECT_EQ(calls[i].substr(0, 4), "legs");
        }
    }
}

TEST_F(LegsTest, PutsTheStartFrameBackWhenTheAnimationAsks) {
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore);
        Sprite* sprite = NewSprite();
        Legs* legs = Legs::create();
        legs->setFrames(Walk(0.1f, restore));
        // 0.15 s ends inside the second frame of the walk, which covers 0.1 to 0.2 s. Without a
        // restore the sprite therefore stays on frames[2].
        legs->addWait(0.15f);
        sprite->runAction(legs);
        step(6);
        EXPECT_TRUE(sprite->isFrameDisplayed(frames[2]));
        step(3);
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
        EXPECT_TRUE(sprite->isFrameDisplayed(restore ? frames[0] : frames[2]));
    }
}

// Fills one action to its limit, then uses it twice more with a clear() before each use: on a
// plain node and on a sprite.
TEST_F(LegsTest, FliesAgainAfterClearAndLeavesNodesWithoutFramesAlone) {
    std::vector<std::string> calls;
    Retained<Legs> legs(Legs::create());  // kept between flights, as its owner would
    legs->setCall([&calls, this](Node* n, int tag) { calls.push_back(Note(n, tag)); });
    for (size_t i = 0; i < Legs::kMaxLegs; ++i) {
        EXPECT_TRUE(legs->addWait(0.01f));
    }
    EXPECT_FALSE(legs->addCall(9));  // full: nothing added
    EXPECT_EQ(legs->getLegCount(), Legs::kMaxLegs);

    // A plain node moves; frames need a sprite.
    legs->clear();
    // The node below is not a sprite, so these frames have nothing to show on; the move and the
    // call must work all the same.
    legs->setFrames(Walk(0.1f));
    EXPECT_TRUE(legs->addMoveTo(0.1f, Vec2(70, 0)));
    EXPECT_TRUE(legs->addWait(-1.f));  // counts as none
    EXPECT_TRUE(legs->addCall(4));
    // The move alone counts; the negative wait takes nothing off the sum.
    EXPECT_FLOAT_EQ(legs->getDuration(), 0.1f);
    node->setPosition(10, 0);
    node->runAction(legs.get());
    EXPECT_EQ(framesUntilIdle(node), 6);
    EXPECT_EQ(node->getPosition(), Vec2(70, 0));
    // The call-back was set before clear() and still answers, so clearing drops the legs but not
    // the handler.
    ASSERT_EQ(calls.size(), 1u);
    // No twin is set in this test and steps is not counted, hence "legs" and 0.
    EXPECT_EQ(calls[0], "legs:4@0");

    // The same action again on a sprite, from where that sprite is.
    Sprite* sprite = NewSprite();
    legs->clear();
    EXPECT_NE(legs->getFrames(), nullptr);  // kept
    EXPECT_EQ(legs->getLegCount(), 0u);
    EXPECT_EQ(legs->getDuration(), 0.f);
    legs->setFrames(Walk(0.05f));
    legs->addMoveTo(0.1f, Vec2(0, 0));
    sprite->runAction(legs.get());
    // Half of the 6 frames, so half-way from the sprite's own start at (10, 20) to (0, 0). The end
    // of the earlier flight, (70, 0), plays no part.
    step(3);
    EXPECT_EQ(sprite->getPosition(), Vec2(5, 10));
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[2]));  // a third of a 0.15-s round
    step(3);
    EXPECT_EQ(sprite->getPosition(), Vec2(0, 0));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(LegsTest, ACallThatRemovesItsNodeEndsTheFlight) {
    bool destroyed = false;
    Node* probe = ProbeNode::create(&destroyed);
    scene->addChild(probe);
    int calls = 0;
    Legs* legs = Legs::create();
    // Removes the node from inside the call, which stops the very action that is making it.
    legs->setCall([&calls](Node* n, int) {
        ++calls;
        n->removeFromParentAndCleanup(true);
    });
    legs->addWait(0.05f);
    legs->addCall(1);
    legs->addCall(2);  // never reached
    legs->addMoveTo(1.f, Vec2(100, 100));
    probe->runAction(legs);
    // The wait ends in the third frame, where both calls are due at the same instant. The count of
    // 1 shows that the legs stop between the two.
    step(3);
    EXPECT_EQ(calls, 1);
    engine().stepFrames(2);
    EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace eng::actions_test
