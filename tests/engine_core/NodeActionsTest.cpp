// A node's actions go through the Director's action manager and wait while
// the node is off stage.
#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/test/EngineHarness.h"

namespace eng {
namespace {

class NodeActionsTest : public test::EngineTest {};

TEST_F(NodeActionsTest, ActionsWaitOffStageAndRunOnStage) {
    Retained<Node> n = Node::create();
    n->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    // Ten frames at 1/60 s are a third of the move's 0.5 s. The position stays at zero while the
    // action is still counted, so it is held back and not dropped.
    engine().stepFrames(10);
    EXPECT_EQ(n->getPosition(), Vec2());
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);

    Scene* scene = engine().runScene(Scene::create());
    scene->addChild(n);
    engine().runSeconds(0.5);
    EXPECT_EQ(n->getPosition(), Vec2(30, 0));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(NodeActionsTest, RotationByActionsIsNeverWrapped) {
    Scene* scene = engine().runScene(Scene::create());
    Node* n = Node::create();
    n->setRotation(270.f);
    scene->addChild(n);
    n->runAction(RotateBy::create(0.25f, 180.f));
    engine().runSeconds(0.25);
    // 270 + 180 = 450. An angle wrapped to one full turn would read back as 90.
    EXPECT_FLOAT_EQ(n->getRotation(), 450.f);
}

TEST_F(NodeActionsTest, TaggedActionsAndCleanup) {
    Scene* scene = engine().runScene(Scene::create());
    Node* n = Node::create();
    scene->addChild(n);
    Action* fade = FadeOut::create(1.f);
    fade->setTag(13);
    n->runAction(fade);
    n->runAction(MoveBy::create(1.f, Vec2(10, 10)));
    EXPECT_EQ(n->getActionByTag(13), fade);
    // Takes the fade alone. The untagged move stays, which leaves the clean-up below something to
    // stop.
    n->stopActionByTag(13);
    EXPECT_EQ(n->getActionByTag(13), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    // The node is read after it leaves its parent, so the test needs a reference of its own.
    Retained<Node> keep(n);
    n->removeFromParent();  // clean-up stops the rest
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace eng
