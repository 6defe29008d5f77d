// Node tree: child order, stage hooks, geometry under turned and mirrored
// parents, opacity cascade, and node timers on and off stage.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/Touch.h"
#include "engine/test/EngineHarness.h"
#include "engine/test/RecordingDrawContext.h"

namespace eng {
namespace {

// Hook calls of the HookNode objects in the order they ran. NodeTest::SetUp empties it, and tests
// clear it again midway to look at a single step.
std::vector<std::string> g_hooks;

class HookNode : public Node {
public:
    static HookNode* create(const std::string& name) {
        HookNode* n = makeAutoreleased<HookNode>();
        n->name = name;
        return n;
    }
    void onEnter() override {
        g_hooks.push_back(name + ".enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_hooks.push_back(name + ".finished");
        Node::onEnterTransitionDidFinish();
        // Adds a child from inside the hook, after the base has told the existing children. The
        // newcomer must catch up by itself, so its parent, enter and finished entries follow those
        // of its siblings. Clearing the flag keeps it to one late child.
        if (addOnFinish) {
            addChild(HookNode::create(name + "/late"));
            addOnFinish = false;
        }
    }
    void onExitTransitionDidStart() override {
        g_hooks.push_back(name + ".exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        g_hooks.push_back(name + ".exit");
        Node::onExit();
    }
    void setParent(Node* parent) override {
        // The same setter serves joining and leaving. A null parent means the node was let go, and
        // is noted as an orphan.
        g_hooks.push_back(name + (parent ? ".parent" : ".orphan"));
        Node::setParent(parent);
    }
    // Timer target that counts calls and ignores the time passed in.
    void tick(float) { ++ticks; }

    std::string name;
    bool addOnFinish = false;
    int ticks = 0;
};

class NodeTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_hooks.clear();
    }
};

TEST_F(NodeTest, ChildrenKeepZOrderThenArrival) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, -1);
    parent->addChild(c, 1);
    parent->addChild(d, 0);
    // Lowest z first: b at -1, d at 0, then a and c at 1 in the order they were added.
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, a, c}));
    // The z value does not change, yet the call still counts as a new arrival, so a moves behind
    // c.
    parent->reorderChild(a, 1);  // last among its equals
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, c, a}));
    // Changing z on the child itself must re-sort the parent's list too: b goes from first to
    // last.
    b->setLocalZOrder(5);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, c, a, b}));
}

TEST_F(NodeTest, ChildWithAParentIsRefused) {
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    first->addChild(child, 0, 4);
    // The refusal leaves both sides as they were: the child stays with its first parent, the
    // second gains nothing, and a line is logged.
    second->addChild(child);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    EXPECT_TRUE(engine().log().contains("already has a parent"));
    EXPECT_EQ(first->getChildByTag(4), child);
    first->removeChildByTag(4);
    // The child is still usable with no parent, because no frame has run since it was created and
    // the autorelease pool still holds it.
    EXPECT_EQ(child->getParent(), nullptr);

    // No loops: a node under itself would never end a walk of the tree.
    Node* grandChild = Node::create();
    // The child has no parent at this point, so the two refusals below come from the loop check
    // and not from the check for an existing parent. One attempt goes through the grandchild and
    // one is the node under itself, hence two log lines.
    child->addChild(grandChild);
    grandChild->addChild(child);
    child->addChild(child);
    EXPECT_EQ(grandChild->getChildrenCount(), 0u);
    EXPECT_EQ(child->getChildrenCount(), 1u);
    EXPECT_EQ(engine().log().count("own descendant"), 2u);
}

TEST_F(NodeTest, RotationReadsBackExactlyAsSet) {
    Node* n = Node::create();
    // Compared for exact equality, so the angle must be kept as given. Wrapping, or a trip through
    // radians and back, could change values such as 450 or 33.5.
    for (float degrees : {-90.f, 90.f, 270.f, 450.f, 720.f, -450.f, 33.5f}) {
        n->setRotation(degrees);
        EXPECT_EQ(n->getRotation(), degrees);
        // setRotation sets both axes; the separate setters below must then leave each other's
        // value alone.
        EXPECT_EQ(n->getRotationY(), degrees);
    }
    n->setRotationX(10.f);
    n->setRotationY(-20.f);
    EXPECT_EQ(n->getRotationX(), 10.f);
    EXPECT_EQ(n->getRotationY(), -20.f);
}

TEST_F(NodeTest, LayerTurned180MapsPointsAcrossTheWindow) {
    auto* scene = engine().runScene(Scene::create());
    Layer* layer = Layer::create();
    // A layer turns about its centre. At 960 by 640, the point (200, 100) goes to (960 - 200, 640
    // - 100) = (760, 540).
    layer->setRotation(180.f);
    scene->addChild(layer);
    Node* button = Node::create();
    button->setContentSize(Size(100, 40));
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setPosition(200, 100);
    layer->addChild(button);

    // (x, y) in the layer → (W - x, H - y) on screen.
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(200, 100)), Vec2(760, 540));
    EXPECT_EQ(layer->convertToNodeSpace(Vec2(760, 540)), Vec2(200, 100));
    EXPECT_EQ(test::EngineHarness::worldCentre(button), Vec2(760, 540));

    // One world point checked in two spaces: local is the expected point in the button's own
    // space, and inside says whether the button's box in the layer holds it.
    struct Case {
        Vec2 world;
        bool inside;
        Vec2 local;
    };
    // The button is centred on (200, 100), so in the layer it covers x 150 to 250 and y 80 to 120.
    // World (805, 555) is (155, 85) in the layer, and less the corner (150, 80) that gives (5, 5).
    // World (700, 540) becomes x = 260, ten past the right edge, so local x is 110.
    const Case cases[] = {
        {{760, 540}, true, {50, 20}},
        {{805, 555}, true, {5, 5}},  // turned: screen right is the button's
                                     // left
        {{715, 525}, true, {95, 35}},
        {{700, 540}, false, {110, 20}},
        {{760, 600}, false, {50, -40}},
    };
    for (const Case& c : cases) {
        const Vec2 local = button->convertToNodeSpace(c.world);
        EXPECT_EQ(local, c.local) << c.world.x << "," << c.world.y;
        // getBoundingBox is in the parent's space, so the point has to be taken to the layer
        // first. Testing it with the button's local point or the world point would mix two spaces.
        const Vec2 inLayer = layer->convertToNodeSpace(c.world);
        EXPECT_EQ(button->getBoundingBox().containsPoint(inLayer), c.inside) << c.world.x << "," << c.world.y;
    }
    Touch touch;
    touch.begin(0, Vec2(760, 540));
    // The AR form measures from the anchor point instead of the lower left corner. The touch is on
    // the button's centre, where its anchor is, so the answer is zero.
    EXPECT_EQ(button->convertTouchToNodeSpaceAR(&touch), Vec2(0, 0));
}

TEST_F(NodeTest, ConversionsUnderScaledAndMirroredParents) {
    Node* root = Node::create();
    root->setPosition(100, 50);
    // Unequal scales with one negative, combined with the child's quarter turn, make a transform
    // whose inverse can't be had by just negating the angle and the offset.
    root->setScale(2.f, -1.f);  // mirrored vertically
    Node* child = Node::create();
    child->setContentSize(Size(10, 10));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(20, 30);
    child->setRotation(90.f);
    root->addChild(child);

    // Two points on the lower edge, one within the 10 by 10 box and one outside it: conversion
    // must work for points beyond the node as well.
    const Vec2 points[] = {{0, 0}, {10, 0}, {3, 7}, {-4, 12.5f}};
    for (const Vec2& p : points) {
        const Vec2 world = child->convertToWorldSpace(p);
        const Vec2 back = child->convertToNodeSpace(world);
        // Compared with a tolerance, since the trip there and back passes through rounded float
        // arithmetic.
        EXPECT_NEAR(back.x, p.x, 1e-4);
        EXPECT_NEAR(back.y, p.y, 1e-4);
    }
    // The anchor lands on the position; AR conversions are relative to it.
    EXPECT_EQ(child->convertToWorldSpaceAR(Vec2()), Vec2(140, 20));
    // The child's position (20, 30) goes through the root's scale and offset: x = 100 + 20 * 2 =
    // 140 and y = 50 - 30 = 20.
    EXPECT_EQ(child->convertToNodeSpaceAR(Vec2(140, 20)), Vec2());
    // Turned a quarter clockwise: the local x axis points down in the parent.
    EXPECT_EQ(child->getNodeToParentTransform().applyVector(Vec2(1, 0)), Vec2(0, -1));
    // The box is in the root's space, so the root's scale plays no part. A 10 by 10 square turned
    // a quarter about its centre (20, 30) covers the same area as before, with its corner at (15,
    // 25).
    const Rect box = child->getBoundingBox();
    EXPECT_EQ(box, Rect(15, 25, 10, 10));
}

TEST_F(NodeTest, WorldPositionFollowsEveryAncestorChange) {
    Node* grand = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    grand->addChild(parent);
    parent->addChild(child);
    child->setPosition(1, 1);
    // Reading the world position between the changes matters: a transform remembered from an
    // earlier read would show up as a stale value at the next check.
    EXPECT_EQ(child->convertToWorldSpace(Vec2()), Vec2(1, 1));
    grand->setPosition(10, 0);
    EXPECT_EQ(child->convertToWorldSpace(Vec2()), Vec2(11, 1));
    // The parent stands at the origin of grand and has no size, so the scale doubles the child's
    // (1, 1) to (2, 2). Adding grand's offset of 10 gives (12, 2).
    parent->setScale(2.f);
    EXPECT_EQ(child->convertToWorldSpace(Vec2()), Vec2(12, 2));
    Node* elsewhere = Node::create();
    elsewhere->setPosition(100, 100);
    Retained<Node> keep(child);
    // Leaving the tree must also drop what the old ancestors added, so the child is back to its
    // own (1, 1) before it joins another branch.
    child->removeFromParent();
    EXPECT_EQ(child->convertToWorldSpace(Vec2()), Vec2(1, 1));
    elsewhere->addChild(child);
    EXPECT_EQ(child->convertToWorldSpace(Vec2()), Vec2(101, 101));
}

TEST_F(NodeTest, LayerPositionIsItsLowerLeftCornerButItScalesAboutItsCentre) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(960, 640));
    layer->setPosition(10, 20);
    EXPECT_EQ(layer->convertToWorldSpace(Vec2()), Vec2(10, 20));
    layer->setScale(0.5f);
    // The centre does not move under the scale: (480, 320) plus the position (10, 20) is (490,
    // 340).
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(480, 320)), Vec2(490, 340));
    // The corner does move, towards the centre. Half of (480, 320) is (240, 160), and (490, 340)
    // less that is (250, 180).
    EXPECT_EQ(layer->convertToWorldSpace(Vec2()), Vec2(250, 180));
}

TEST_F(NodeTest, OpacityCascadesButColourDoesNot) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setColor(Color3B(10, 20, 30));
    mid->setOpacity(128);
    leaf->setOpacity(255);
    // Displayed opacity is worked out from a node's own value and its parent's displayed value.
    // Zero at the root hides the whole branch without overwriting what mid and leaf were set to,
    // so they come back when the root returns to 255.
    root->setOpacity(0);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 0);
    root->setOpacity(255);
    EXPECT_EQ(mid->getDisplayedOpacity(), 128);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128);
    leaf->setOpacity(128);
    // 128 * 128 / 255 is about 64.3 and comes out as 64. The leaf's own value stays at 128.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
    EXPECT_EQ(leaf->getOpacity(), 128);
    // The root was given a colour above, and the leaf still reports plain white.
    EXPECT_EQ(leaf->getColor(), Color3B::white());

    // With the cascade off at mid, the leaf shows its own 128 and no longer the product. Switching
    // it back on readies mid for the child added next.
    mid->setCascadeOpacityEnabled(false);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128);
    mid->setCascadeOpacityEnabled(true);

    Node* late = Node::create();
    mid->addChild(late);  // joins with its parent's displayed opacity
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    late->removeFromParent();
    // Outside the tree there is no parent to dim it, so the node shows its own full value again.
    EXPECT_EQ(late->getDisplayedOpacity(), 255);
}

TEST_F(NodeTest, NodeAddedToARunningSceneFinishesEnteringOnce) {
    auto* scene = engine().runScene(Scene::create());
    HookNode* parent = HookNode::create("p");
    // Joined while both nodes are off stage, so just the parent hook runs here. That is why
    // c.parent opens the list, ahead of the parent's own entry.
    parent->addChild(HookNode::create("c"));
    parent->addOnFinish = true;
    scene->addChild(parent);
    // Enter runs through the whole subtree before finished starts. The late child comes last,
    // since p adds it after c has finished, and its three hooks run one after another inside that
    // addChild.
    EXPECT_EQ(g_hooks,
              (std::vector<std::string>{"c.parent", "p.parent", "p.enter", "c.enter", "p.finished",
                                        "c.finished", "p/late.parent", "p/late.enter", "p/late.finished"}));
    g_hooks.clear();
    engine().stepFrames(3);
    // Later frames must not deliver the hooks a second time.
    EXPECT_TRUE(g_hooks.empty());

    parent->removeFromParent();
    // Each hook notes itself before the base passes it on to the children;
    // nothing else holds the parent, so it goes and lets its children go.
    EXPECT_EQ(g_hooks,
              (std::vector<std::string>{"p.exitStart", "c.exitStart", "p/late.exitStart", "p.exit", "c.exit",
                                        "p/late.exit", "p.orphan", "c.orphan", "p/late.orphan"}));
}

TEST_F(NodeTest, NodeTimersWaitOffStageAndGoOnCleanup) {
    // Held by the test because frames run while the node has no parent, and the pool's reference
    // does not last through them.
    Retained<HookNode> n = HookNode::create("n");
    n->schedule(ENG_SCHEDULE(HookNode::tick), 0.f);
    engine().stepFrames(3);
    EXPECT_EQ(n->ticks, 0);

    auto* scene = engine().runScene(Scene::create());
    scene->addChild(n);
    engine().stepFrames(3);
    EXPECT_EQ(n->ticks, 3);

    // Leaving without clean-up pauses the timer and keeps it, so the count stands still at 3 and
    // goes on to 4 after one frame back on stage.
    n->removeFromParentAndCleanup(false);  // leaves: paused, kept
    engine().stepFrames(3);
    EXPECT_EQ(n->ticks, 3);
    EXPECT_TRUE(n->isScheduled(ENG_SCHEDULE(HookNode::tick)));

    scene->addChild(n);
    engine().stepFrames(1);
    EXPECT_EQ(n->ticks, 4);
    n->removeFromParent();  // with clean-up: the timer goes
    EXPECT_FALSE(n->isScheduled(ENG_SCHEDULE(HookNode::tick)));
    EXPECT_EQ(engine().timerCount(n.get()), 0u);
}

TEST_F(NodeTest, ManyChildrenLeaveInOnePassAsIfOneByOne) {
    auto* scene = engine().runScene(Scene::create());
    Node* parent = Node::create();
    // At 128 the parent dims its children, so a child that leaves can be told by its displayed
    // value going back to 255.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    scene->addChild(parent);
    std::vector<HookNode*> kids;
    for (const char* name : {"a", "b", "c", "d", "e", "one"}) {
        kids.push_back(HookNode::create(name));
        parent->addChild(kids.back());
        // Interval zero, one call per frame. The scheduler holds the targets of its timers, so
        // these timers add to the reference counts compared below.
        kids.back()->schedule(ENG_SCHEDULE(HookNode::tick), 0.f);
    }
    Retained<HookNode> d = kids[3];
    Retained<HookNode> b = kids[1];
    Node* stranger = Node::create();
    // The same references go as with the one-by-one removal.
    Retained<HookNode> one = kids[5];
    // The drop caused by one plain removal is measured and used as the yardstick for the batch.
    // Measuring it keeps the test free of a fixed number that depends on how many holders, such as
    // the parent and the scheduler, let go.
    const unsigned heldOne = one->getReferenceCount();
    parent->removeChild(one.get());
    const unsigned dropped = heldOne - one->getReferenceCount();
    const unsigned heldD = d->getReferenceCount();
    const unsigned heldB = b->getReferenceCount();
    g_hooks.clear();
    // Hooks in the order given, a stranger, a null and a repeat skipped.
    parent->removeChildren({kids[3], stranger, nullptr, kids[1], kids[3]});
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"d.exitStart", "d.exit", "d.orphan", "b.exitStart", "b.exit",
                                                 "b.orphan"}));
    // The children left behind close up and keep their order.
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{kids[0], kids[2], kids[4]}));
    for (HookNode* gone : {d.get(), b.get()}) {
        EXPECT_EQ(gone->getParent(), nullptr);
        EXPECT_FALSE(gone->isRunning());
        EXPECT_FALSE(gone->isScheduled(ENG_SCHEDULE(HookNode::tick)));  // cleaned up
        EXPECT_EQ(gone->getDisplayedOpacity(), 255);
    }
    // The same drop as for the single removal: a smaller one would mean a reference was left
    // behind, a larger one that too many were released.
    EXPECT_EQ(heldD - d->getReferenceCount(), dropped);
    EXPECT_EQ(heldB - b->getReferenceCount(), dropped);
    // Without clean-up the timers stay, paused; the node may come back.
    parent->removeChildren({kids[4]}, false);
    EXPECT_TRUE(kids[4]->isScheduled(ENG_SCHEDULE(HookNode::tick)));
    // A node removed in a batch can join again like a new one: it goes to the end of the list and
    // takes on the parent's 128.
    parent->addChild(d);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{kids[0], kids[2], d.get()}));
    EXPECT_EQ(d->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, HookMayRemoveItsOwnNode) {
    class SelfRemoving : public Node {
    public:
        void onEnterTransitionDidFinish() override {
            // The base runs first and finishes its work on the node. The removal then happens
            // while the scene's addChild is still under way, so the child count is already zero
            // when that call returns.
            Node::onEnterTransitionDidFinish();
            removeFromParent();
        }
    };
    auto* scene = engine().runScene(Scene::create());
    scene->addChild(makeAutoreleased<SelfRemoving>());
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    engine().stepFrames(1);
}

TEST_F(NodeTest, InvisibleSubtreesAndNegativeZAreVisitedInOrder) {
    // Drawing order without a renderer: nodes that note their draw.
    class Mark : public Node {
    public:
        // The list and the number come in through the constructor, so make() below uses new and
        // hands the object to the autorelease pool itself.
        Mark(std::vector<int>* out, int id) : m_out(out), m_id(id) {}
        void draw(DrawContext&, const AffineTransform&) override { m_out->push_back(m_id); }

    private:
        std::vector<int>* m_out;
        int m_id;
    };
    std::vector<int> order;
    auto make = [&](int id) {
        auto* m = new Mark(&order, id);
        m->autorelease();
        return m;
    };
    Node* root = make(0);
    root->addChild(make(1), 1);
    root->addChild(make(-1), -1);
    Node* hidden = make(2);
    // Node 3 is visible in its own right. Its absence from the result shows that hiding a node
    // takes out the whole branch below it.
    hidden->addChild(make(3));
    hidden->setVisible(false);
    root->addChild(hidden, 2);
    test::RecordingDrawContext ctx;
    root->visit(ctx, AffineTransform::identity());
    // Children with negative z are drawn before their parent and the others after it: -1, then the
    // root 0, then 1.
    EXPECT_EQ(order, (std::vector<int>{-1, 0, 1}));
}

TEST_F(NodeTest, NodeDestroyedOffTheMainThreadIsLogged) {
    Node* n = Node::create();
    // Taken before the frame that empties the pool. Without it the node would be destroyed on the
    // main thread and the worker would hold a dead pointer.
    n->retain();
    engine().stepFrames(1);  // only our reference is left
    // This release is the last one, so the destructor runs on the worker. The join below makes
    // sure the log line is written before it is looked for.
    std::thread worker([n] { n->release(); });
    worker.join();
    EXPECT_TRUE(engine().log().contains("off the main thread", LogLevel::Error));
}

}  // namespace
}  // namespace eng
