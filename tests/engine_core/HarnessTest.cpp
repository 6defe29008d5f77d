// The test harness itself: tapping nodes, finding them, the tree dump and
// running until a condition holds.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/Files.h"
#include "engine/test/EngineHarness.h"

namespace eng {
namespace {

// Tests the harness with small scenes whose outcome can be worked out by hand. A layer that counts
// its presses lets a tap be followed from the screen point down to the node. Other tests compare
// the tree dump as text, catch the failures that expectNoErrors reports, and count frames through
// the Director. Two fixtures override options() to start the engine with another window size or a
// temporary resource root.
class Button : public Layer {
public:
    // Tests the point in the button's own space, so the hit area follows any turn of its parents.
    // Returning false leaves the touch unclaimed and the press uncounted.
    bool onTouchBegan(Touch* touch) override {
        const Vec2 p = convertTouchToNodeSpace(touch);
        return Rect(Vec2(), getContentSize()).containsPoint(p);
    }
    void onTouchEnded(Touch*) override { ++presses; }
    int presses = 0;
};

class HarnessTest : public test::EngineTest {};

TEST_F(HarnessTest, TapNodeHitsTheNodeUnderATurnedParent) {
    Scene* scene = engine().runScene(Scene::create());
    Layer* turned = Layer::create();
    turned->setRotation(180.f);
    scene->addChild(turned, 0, 1);
    auto* button = makeAutoreleased<Button>();
    button->setContentSize(Size(80, 30));
    button->setPosition(10, 10);
    button->setTouchEnabled(true);
    turned->addChild(button, 0, 2);

    EXPECT_EQ(engine().findByTagPath({1, 2}), button);
    EXPECT_EQ(engine().findByTagPath({1, 3}), nullptr);
    EXPECT_EQ(engine().findByType<Button>(), button);
    // tapNode must go through the parent's turn; unturned, the button's centre would be (10 + 40,
    // 10 + 15) = (50, 25), the point tapped next.
    EXPECT_TRUE(engine().tapNode(button));
    EXPECT_EQ(button->presses, 1);
    // The unturned spot of the button is empty on screen.
    EXPECT_FALSE(engine().tap(Vec2(50, 25)));
    EXPECT_EQ(button->presses, 1);
}

TEST_F(HarnessTest, TreeDumpListsEveryNodeInDrawingOrder) {
    Scene* scene = engine().runScene(Scene::create());
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128), 100, 50);
    dim->setPosition(5, 6);
    scene->addChild(dim, 2, 7);
    Node* hidden = Node::create();
    hidden->setVisible(false);
    // Added last but with z -1, so it must be listed before dim; hidden nodes are listed too.
    scene->addChild(hidden, -1);
    EXPECT_EQ(engine().dumpScene(),
              "Scene tag=-1 z=0 pos=(0,0) rect=(0,0 960x640) visible opacity=255\n"
              "  Node tag=-1 z=-1 pos=(0,0) rect=(0,0 0x0) hidden opacity=255\n"
              "  LayerColor tag=7 z=2 pos=(5,6) rect=(5,6 100x50) visible opacity=128\n");
}

TEST_F(HarnessTest, ExpectNoErrorsReportsEachErrorLine) {
    engine().expectNoErrors();  // nothing yet
    ENG_LOGW("t", "only a warning");
    engine().expectNoErrors();
    ENG_LOGE("t", "broken %d", 1);
    ENG_LOGE("t", "broken %d", 2);
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // The two errors become test failures here; the fake reporter collects them, and its scope
        // ends before the checks so that those report normally.
        engine().expectNoErrors();
    }
    ASSERT_EQ(failures.size(), 2);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("broken 1"), std::string::npos);
}

TEST_F(HarnessTest, RunUntilStopsAtTheConditionOrTheLimit) {
    const uint64_t start = Director::shared().getTotalFrames();
    EXPECT_TRUE(engine().runUntil([&] { return Director::shared().getTotalFrames() >= start + 5; }));
    EXPECT_EQ(Director::shared().getTotalFrames(), start + 5);
    // This call uses up its limit of 10 frames, so with the full second that follows the total is
    // 5 + 10 + 60 = 75.
    EXPECT_FALSE(engine().runUntil([] { return false; }, 10));
    engine().runSeconds(1.0);
    EXPECT_EQ(Director::shared().getTotalFrames(), start + 75);
}

TEST_F(HarnessTest, EachTestStartsFromAFreshDirector) {
    // Whatever an earlier test left, nothing is registered or running now.
    EXPECT_EQ(Director::shared().getRunningScene(), nullptr);
    EXPECT_EQ(Director::shared().getTouchDispatcher()->delegateCount(), 0u);
    EXPECT_EQ(Director::shared().getWinSize(), Size(960, 640));
    EXPECT_FALSE(engine().writablePath().empty());
}

class SmallWindowTest : public test::EngineTest {
protected:
    test::HarnessOptions options() const override {
        test::HarnessOptions o;
        // Differs from the default 960x640 checked above, so the test shows that the option
        // reaches the scene's size.
        o.windowSize = Size(1280, 720);
        o.failOnLeaks = true;
        return o;
    }
};

TEST_F(SmallWindowTest, WindowSizeAndNoLeftovers) {
    Scene* scene = engine().runScene(Scene::create());
    EXPECT_EQ(scene->getContentSize(), Size(1280, 720));
    scene->addChild(Layer::create());
    // Nothing is removed by hand: the scene, its layer and this timer are still in place when the
    // test body ends with failOnLeaks set.
    scene->schedule(ENG_SCHEDULE(Node::update), 0.1f);
}

class TemporaryRootTest : public test::EngineTest {
protected:
    test::HarnessOptions options() const override {
        test::HarnessOptions o;
        o.temporaryResourceRoot = true;
        return o;
    }
};

TEST_F(TemporaryRootTest, FilesWrittenThereAreResources) {
    // The same path is asked for before and after the write, so a remembered miss would fail the
    // second check.
    EXPECT_FALSE(Files::shared().exists("image/a.txt"));
    ASSERT_TRUE(engine().writeResource("image/a.txt", "abc"));
    EXPECT_TRUE(Files::shared().exists("image/a.txt"));
    EXPECT_EQ(Files::shared().fullPath("image/a.txt"), engine().resourceRoot() + "image/a.txt");
}

}  // namespace
}  // namespace eng
