// Who holds what: targets and actions kept alive while they run, released
// after; call-backs removing their own node or an ancestor.
#include <gtest/gtest.h>

#include <vector>

#include "ActionFixture.h"
#include "engine/base/Ref.h"

namespace eng::actions_test {
namespace {

using LifetimeTest = ActionTest;

// Drives a manager of its own, outside any scene.
class ManagerTest : public ::testing::Test {
protected:
    // No engine runs here to empty the pool, so objects still waiting in it are freed by hand.
    void TearDown() override { AutoreleasePool::shared().drain(); }
    // new starts with one reference and Retained adds its own; the constructor below gives the
    // first one back, which leaves the member as sole owner.
    Retained<ActionManager> manager{new ActionManager()};
    ManagerTest() { manager->release(); }
};

// The two waits end at different times, to show that the first end does not yet free the node.
TEST_F(ManagerTest, KeepsTheTargetAliveUntilItsLastActionEnds) {
    bool destroyed = false;
    Node* node = ProbeNode::create(&destroyed);
    manager->addAction(DelayTime::create(0.05f), node, false);
    manager->addAction(DelayTime::create(0.1f), node, false);
    AutoreleasePool::shared().drain();  // the creator's reference is gone
    EXPECT_FALSE(destroyed);
    // Five steps make about 0.083 s: past the 0.05 s wait, short of the 0.1 s one.
    for (int i = 0; i < 5; ++i) {
        manager->update(1.0f / 60.0f);
    }
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1u);
    // The sixth step reaches 0.1 s and ends the last action. The node is freed with it, so from
    // here on its pointer must not be used.
    manager->update(1.0f / 60.0f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager->targetCount(), 0u);
}

TEST_F(ManagerTest, ReleasesActionsWhenTheyEndOrAreStopped) {
    Retained<Node> node = Node::create();
    Retained<Action> finishing = DelayTime::create(1.0f / 60.0f);
    Retained<Action> stopped = DelayTime::create(10.0f);
    // Clears the pool's references, so that the counts below are made up of the test's own and the
    // manager's.
    AutoreleasePool::shared().drain();
    manager->addAction(finishing, node, false);
    manager->addAction(stopped, node, false);
    // One reference is held by the test and one by the manager.
    EXPECT_EQ(finishing->getReferenceCount(), 2u);
    manager->update(1.0f / 60.0f);
    EXPECT_EQ(finishing->getReferenceCount(), 1u);
    manager->removeAction(stopped);
    EXPECT_EQ(stopped->getReferenceCount(), 1u);
    // Neither action is left, so the manager has let go of the node too.
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

TEST_F(ManagerTest, TagsCountsAndPausing) {
    Retained<Node> node = Node::create();
    Action* a = DelayTime::create(1.0f);
    a->setTag(13);
    Action* b = DelayTime::create(1.0f);
    b->setTag(7);
    manager->addAction(a, node, false);
    manager->addAction(b, node, false);
    manager->addAction(a, node, false);  // already running: not twice
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2u);
    EXPECT_EQ(manager->getActionByTag(13, node), a);
    EXPECT_EQ(manager->getActionByTag(99, node), nullptr);
    // An action without a tag must not be found by asking for the value that means no tag.
    EXPECT_EQ(manager->getActionByTag(Action::kInvalidTag, node), nullptr);

    manager->pauseTarget(node);
    EXPECT_TRUE(manager->isTargetPaused(node));
    // Two seconds of updates, twice the length of the waits; without the pause both would be over.
    for (int i = 0; i < 120; ++i) {
        manager->update(1.0f / 60.0f);
    }
    EXPECT_EQ(static_cast<DelayTime*>(a)->getElapsed(), 0.0);
    manager->resumeTarget(node);
    // A single step after the resume counts in full, and none of the paused time is made up.
    manager->update(0.5f);
    EXPECT_DOUBLE_EQ(static_cast<DelayTime*>(a)->getElapsed(), 0.5);

    manager->removeActionByTag(13, node);
    EXPECT_EQ(manager->getActionByTag(13, node), nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1u);
    manager->removeAllActionsFromTarget(node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
    EXPECT_EQ(manager->targetCount(), 0u);
}

// The bookkeeping of nodes whose actions ended serves later nodes: each
// starts as its own first action asks (paused or not), finds only its own
// actions, and is let go when they end; the kept bookkeeping is bounded.
TEST_F(ManagerTest, KeptBookkeepingServesLaterNodesAsNew) {
    std::vector<Retained<Node>> first;
    for (int i = 0; i < 3; ++i) {
        first.emplace_back(Node::create());
        // The middle node starts paused, so one of the records kept for later has been through a
        // paused state.
        manager->addAction(DelayTime::create(0.01f), first.back(), i == 1);
    }
    // A paused action would not end, and its record would not become spare.
    manager->resumeTarget(first[1]);
    AutoreleasePool::shared().drain();
    // Longer than the 0.01 s waits, so all three nodes finish in one update and leave three spare
    // records.
    manager->update(0.02f);
    ASSERT_EQ(manager->targetCount(), 0u);
    EXPECT_EQ(manager->spareCount(), 3u);

    struct Case {
        bool paused;
        int tag;
    } cases[] = {{true, 1}, {false, 2}, {true, 3}, {false, 4}};
    // Four nodes for three spares: three take over a used record and the fourth needs a new one.
    // Paused and running take turns, so a flag left over from an earlier node would show up.
    std::vector<Retained<Node>> later;
    for (const Case& c : cases) {
        later.emplace_back(Node::create());
        Action* a = DelayTime::create(0.5f);
        a->setTag(c.tag);
        manager->addAction(a, later.back(), c.paused);
    }
    AutoreleasePool::shared().drain();
    EXPECT_EQ(manager->spareCount(), 0u);
    EXPECT_EQ(manager->targetCount(), 4u);
    manager->update(0.25f);
    for (size_t i = 0; i < later.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(manager->isTargetPaused(later[i]), cases[i].paused);
        ASSERT_NE(manager->getActionByTag(cases[i].tag, later[i]), nullptr);
        // The paused nodes have not moved, and the others have had exactly this one update; no
        // elapsed time comes over from the earlier use.
        EXPECT_DOUBLE_EQ(
            static_cast<DelayTime*>(manager->getActionByTag(cases[i].tag, later[i]))->getElapsed(),
            cases[i].paused ? 0.0 : 0.25);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(later[i]), 1u);
    }
    // The first nodes must no longer lead to the records that now serve other nodes.
    for (const Retained<Node>& node : first) {
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
        EXPECT_FALSE(manager->isTargetPaused(node));
        // Only the list in this test still holds the node.
        EXPECT_EQ(node->getReferenceCount(), 1u);
    }
    for (const Retained<Node>& node : later) {
        manager->resumeTarget(node);
    }
    // The nodes that were paused reach 0.5 s, exactly their length, and the others 0.75 s, so all
    // four end here.
    manager->update(0.5f);
    EXPECT_EQ(manager->targetCount(), 0u);
    for (const Retained<Node>& node : later) {
        EXPECT_EQ(node->getReferenceCount(), 1u);
    }

    // Many at once: what is kept stays within its bound.
    std::vector<Retained<Node>> many;
    // Ten more than may be kept, all ending in the same update.
    for (size_t i = 0; i < ActionManager::kMaxSpareTargets + 10; ++i) {
        many.emplace_back(Node::create());
        manager->addAction(DelayTime::create(0.01f), many.back(), false);
    }
    manager->update(0.02f);
    EXPECT_EQ(manager->targetCount(), 0u);
    EXPECT_EQ(manager->spareCount(), ActionManager::kMaxSpareTargets);
}

// A node may run actions under two managers: each finds, pauses, ends and
// lets go of its own, in either order of ending.
TEST_F(ManagerTest, ANodeUnderTwoManagersKeepsTheirActionsApart) {
    for (bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst);
        Retained<ActionManager> other{new ActionManager()};
        // Gives back the reference from new, so that the Retained is the only owner.
        other->release();
        Retained<Node> node = Node::create();
        // The lengths change places between the two rounds, so each manager is once the first to
        // let go of the node.
        Action* mine = DelayTime::create(firstEndsFirst ? 0.1f : 0.3f);
        mine->setTag(1);
        Action* theirs = DelayTime::create(firstEndsFirst ? 0.3f : 0.1f);
        theirs->setTag(2);
        manager->addAction(mine, node, false);
        other->addAction(theirs, node, false);
        // From here on each action is held by its own manager alone.
        AutoreleasePool::shared().drain();
        EXPECT_EQ(manager->getActionByTag(1, node), mine);
        EXPECT_EQ(manager->getActionByTag(2, node), nullptr);
        EXPECT_EQ(other->getActionByTag(2, node), theirs);
        EXPECT_EQ(other->getActionByTag(1, node), nullptr);
        // The pause belongs to the manager and not to the node, so the other manager's view must
        // not change.
        other->pauseTarget(node);
        EXPECT_FALSE(manager->isTargetPaused(node));
        other->resumeTarget(node);
        // After the first pass 0.2 s are over, which ends the 0.1 s wait but not the 0.3 s one;
        // after the second, 0.4 s ends both.
        for (int i = 0; i < 2; ++i) {
            manager->update(0.2f);
            other->update(0.2f);
            const bool firstDone = i == 0 ? firstEndsFirst : true;
            const bool otherDone = i == 0 ? !firstEndsFirst : true;
            EXPECT_EQ(manager->targetCount(), firstDone ? 0u : 1u);
            EXPECT_EQ(other->targetCount(), otherDone ? 0u : 1u);
            EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), firstDone ? 0u : 1u);
            EXPECT_EQ(other->getNumberOfRunningActionsInTarget(node), otherDone ? 0u : 1u);
        }
        EXPECT_EQ(node->getReferenceCount(), 1u);
        // Listed again afterwards, by either.
        other->addAction(DelayTime::create(0.1f), node, false);
        // The node is now paused under one manager and running under the other at the same time.
        manager->addAction(DelayTime::create(0.1f), node, true);
        EXPECT_TRUE(manager->isTargetPaused(node));
        EXPECT_FALSE(other->isTargetPaused(node));
        other->removeAllActionsFromTarget(node);
        manager->removeAllActionsFromTarget(node);
        EXPECT_EQ(node->getReferenceCount(), 1u);
        EXPECT_EQ(manager->targetCount() + other->targetCount(), 0u);
    }
}

TEST_F(LifetimeTest, CallbackRemovingItsOwnNodeStopsTheNodesOtherActions) {
    bool destroyed = false;
    ProbeNode* probe = ProbeNode::create(&destroyed);
    scene->addChild(probe);
    probe->setPosition(0, 0);
    // Retained so that it can be looked at after the node is gone.
    Retained<Action> other = MoveBy::create(1.0f, Vec2(60, 0));
    probe->runAction(Sequence::create(
        {DelayTime::create(0.05f), CallFunc::create([](Node* n) { n->removeFromParent(); }), record()}));
    // Added after the sequence, so in the third step the removal comes before this move has its
    // turn.
    probe->runAction(other);
    step(3);
    // The node left its parent inside the call: gone at the end of the pass,
    // its move stopped where it was and the rest of the sequence never ran.
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(recorder->frames.empty());
    // Not done but without a target: the move was stopped early, not run to its end.
    EXPECT_TRUE(other->isDone() == false && other->getTarget() == nullptr);
    step(5);
    EXPECT_TRUE(recorder->frames.empty());
}

TEST_F(LifetimeTest, CallbackRemovingAnAncestorStopsTheSubtree) {
    bool parentGone = false;
    bool childGone = false;
    ProbeNode* parent = ProbeNode::create(&parentGone);
    ProbeNode* child = ProbeNode::create(&childGone);
    scene->addChild(parent);
    parent->addChild(child);
    // The parent's action comes first in the pass; the child's removes the
    // parent; a later sibling's action must not be stepped after the parent went.
    parent->runAction(RepeatForever::create(RotateBy::create(1.0f, 360.0f)));
    // The call removes the parent from within the child's own sequence. The parts after it,
    // RemoveSelf and the recorded call, must then no longer run.
    child->runAction(Sequence::create({DelayTime::create(0.05f),
                                       CallFunc::create([parent](Node*) { parent->removeFromParent(); }),
                                       RemoveSelf::create(), record()}));
    // Would record in every frame. In the third, the action before it has already removed the
    // parent, so the list stays at 1 and 2.
    child->runAction(RepeatForever::create(Sequence::create({DelayTime::create(1.0f / 60.0f), record()})));
    step(2);
    EXPECT_EQ(recorder->frames, (std::vector<int>{1, 2}));
    step();
    EXPECT_TRUE(parentGone);
    EXPECT_TRUE(childGone);
    EXPECT_EQ(recorder->frames, (std::vector<int>{1, 2}));
    step(3);
    EXPECT_EQ(recorder->frames.size(), 2u);
}

TEST_F(LifetimeTest, CallbackTargetSurvivesDroppingItsLastReference) {
    // The call-back's object lets go of its last reference inside its own call.
    Recorder* owner = Recorder::create();
    owner->frame = &frame;
    // This reference outlasts the drain below, which takes the pool's one away. What is left is a
    // single owner that the test controls.
    owner->retain();
    AutoreleasePool::shared().drain();
    CallFunc* call = CallFunc::create(owner, &Recorder::call);
    owner->release();  // only the action holds it now
    // The second call makes the sequence go on after the recorder's call has returned.
    node->runAction(Sequence::create({call, CallFunc::create([](Node*) {})}));
    step();
    SUCCEED();  // no use after free under the address sanitizer
}

TEST_F(LifetimeTest, ActionsStartedDuringAPassWaitForTheNext) {
    node->setPosition(0, 0);
    // The wait ends in the first frame and the call runs in that same frame, so the move is added
    // while the manager is still going through its actions.
    node->runAction(Sequence::create({DelayTime::create(1.0f / 60.0f), CallFunc::create([](Node* n) {
                                          n->runAction(MoveBy::create(1.0f / 60.0f, Vec2(5, 0)));
                                      })}));
    step();
    EXPECT_EQ(node->getPositionX(), 0.0f);
    // The sequence is over and the new move is listed, but it has not been stepped: x is still 0.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    step();
    EXPECT_EQ(node->getPositionX(), 5.0f);
}

TEST_F(LifetimeTest, OffStageNodeWaitsUntilItEnters) {
    // Retained because no parent holds it, before it enters the scene and again after it leaves.
    Retained<Node> loose = Node::create();
    loose->setPosition(0, 0);
    loose->runAction(MoveBy::create(0.1f, Vec2(6, 0)));
    // More frames than the 6 the move needs, so progress made off stage would show.
    step(10);
    EXPECT_EQ(loose->getPositionX(), 0.0f);
    scene->addChild(loose);
    step(1);
    // One of 6 frames moves it by 1: the waiting time is not made up.
    EXPECT_FLOAT_EQ(loose->getPositionX(), 1.0f);
    // Without the clean-up the action stays with the node and keeps its progress.
    loose->removeFromParentAndCleanup(false);  // leaves the stage: waits again
    step(10);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 1.0f);
    scene->addChild(loose);
    // The remaining five frames finish the move from where it was left, at 6 and not at 7.
    step(5);
    EXPECT_EQ(loose->getPositionX(), 6.0f);
}

TEST_F(LifetimeTest, StopAllAndStopByTagThroughTheNode) {
    Action* tagged = node->runAction(ScaleTo::create(0.1f, 2.0f));
    // Tagged after it has started; the lookup still finds it.
    tagged->setTag(13);
    node->runAction(DelayTime::create(1.0f));
    EXPECT_EQ(node->getActionByTag(13), tagged);
    node->stopActionByTag(13);
    EXPECT_EQ(node->getActionByTag(13), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    step(10);
    // The scaling was stopped before its first frame, so the scale was not touched.
    EXPECT_EQ(node->getScale(), 1.0f);
}

}  // namespace
}  // namespace eng::actions_test
