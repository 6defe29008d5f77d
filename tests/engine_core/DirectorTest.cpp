// The frame loop: deferred scene changes, the fade, the notification node,
// the main-thread queue and the order of a frame.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/test/EngineHarness.h"
#include "engine/test/RecordingDrawContext.h"

namespace eng {
namespace {

// Steps the engine by whole frames and checks what the Director does in them, mostly through this
// shared list. Probe scenes append a line from their stage hooks, timers and destructor, and
// posted tasks add their own; a test clears the list, asks for a change, steps and compares the
// order. Scene requests are only recorded at first and carried out later in a frame, after its
// tasks and timers. Other tests cover drawing, the clocks, the application object and the purge
// listeners.
std::vector<std::string> g_events;

// Each hook logs before it calls the base, so a scene's own line comes ahead of those its children
// write during the base call.
class ProbeScene : public Scene {
public:
    static ProbeScene* create(const std::string& name) {
        ProbeScene* s = makeAutoreleased<ProbeScene>();
        s->name = name;
        return s;
    }
    ~ProbeScene() override { g_events.push_back(name + ".destroyed"); }
    void onEnter() override {
        g_events.push_back(name + ".enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_events.push_back(name + ".finished");
        Scene::onEnterTransitionDidFinish();
        // Runs after the base call, so children already present finish before the late one enters.
        // The flag is cleared first, so a second finish adds nothing.
        if (addOnFinish) {
            addOnFinish = false;
            auto* late = ProbeScene::create(name + "/late");  // any node will do
            addChild(late);
        }
    }
    void onExitTransitionDidStart() override {
        g_events.push_back(name + ".exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        g_events.push_back(name + ".exit");
        Scene::onExit();
    }
    // A timer that asks for the next scene from inside the pass.
    void switchNow(float) {
        g_events.push_back(name + ".asks");
        Director::shared().replaceScene(next.get());
        // Logged after the request returns: the scene is still alive and on stage here, since the
        // switch waits until the pass is over.
        g_events.push_back(name + ".asked");
        unschedule(ENG_SCHEDULE(ProbeScene::switchNow));
    }
    void tick(float) { g_events.push_back(name + ".tick"); }

    std::string name;
    // Holds the next scene until the timer asks for it, possibly many frames after it was created.
    Retained<Scene> next;
    bool addOnFinish = false;
};

class DirectorTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
    Director& director() { return Director::shared(); }
};

TEST_F(DirectorTest, ReplacementWaitsForTheSwitchPointAndTheOldSceneLeavesFirst) {
    ProbeScene* a = ProbeScene::create("a");
    a->next = ProbeScene::create("b");
    director().runWithScene(a);
    EXPECT_EQ(director().getRunningScene(), nullptr);  // recorded only
    engine().stepFrames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "a.finished"}));

    g_events.clear();
    a->schedule(ENG_SCHEDULE(ProbeScene::switchNow), 0.f);
    // b's timer is set before b is on stage, yet no b.tick appears below: b enters only after this
    // frame's pass.
    a->next->schedule(ENG_SCHEDULE(ProbeScene::tick), 0.f);
    a = nullptr;  // the Director's reference is the only one left
    engine().stepFrames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.asks", "a.asked", "a.exitStart", "a.exit", "a.destroyed",
                                                  "b.enter", "b.finished"}));
    EXPECT_EQ(static_cast<ProbeScene*>(director().getRunningScene())->name, "b");
}

TEST_F(DirectorTest, LastRequestOfAFrameWins) {
    engine().runScene(ProbeScene::create("a"));
    g_events.clear();
    director().replaceScene(ProbeScene::create("b"));
    director().replaceScene(ProbeScene::create("c"));
    engine().stepFrames(1);
    // b is never entered. It is still referenced while the switch runs, so its destruction comes
    // after c has finished entering.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.exitStart", "a.exit", "a.destroyed", "c.enter",
                                                  "c.finished", "b.destroyed"}));
}

TEST_F(DirectorTest, MissingSceneKeepsTheRunningOne) {
    Scene* a = engine().runScene(ProbeScene::create("a"));
    director().replaceScene(nullptr);
    director().replaceScene(SceneFade::create(0.2f, nullptr));
    engine().stepFrames(1);
    EXPECT_EQ(director().getRunningScene(), a);
    EXPECT_TRUE(engine().log().contains("no scene", LogLevel::Error));
}

TEST_F(DirectorTest, FadeHandsOverInOrderAndIgnoresTouches) {
    engine().runScene(ProbeScene::create("a"));
    ProbeScene* b = ProbeScene::create("b");
    b->addOnFinish = true;
    Layer* buttons = Layer::create();
    buttons->setTouchEnabled(true);
    b->addChild(buttons);
    g_events.clear();

    // 0.2 s is 12 frames, counted from the frame after the switch; the first step only starts the
    // fade.
    director().replaceScene(SceneFade::create(0.2f, b, Color3B(255, 0, 0)));
    engine().stepFrames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.exitStart", "b.enter"}));
    EXPECT_EQ(director().getRunningScene(), b);
    EXPECT_TRUE(director().isTransitionRunning());

    // A node added to the incoming scene waits for the scene's own finish.
    auto* early = ProbeScene::create("early");
    b->addChild(early);
    EXPECT_FALSE(early->hasFinishedEntering());
    EXPECT_FALSE(engine().touchDown(1, {10, 10}));

    // Half way the cover is full and the new scene is the one shown.
    test::RecordingDrawContext ctx;
    engine().stepFrames(6);
    director().drawScene(ctx);
    ASSERT_FALSE(ctx.fills.empty());
    // The cover is the last fill, hence on top of b; after 6 of 12 frames it is at full opacity.
    EXPECT_EQ(ctx.fills.back().color, Color4B(255, 0, 0, 255));
    EXPECT_EQ(ctx.fills.back().opacity, 255);

    g_events.clear();
    engine().stepFrames(5);  // 11 frames after the start: still running
    EXPECT_TRUE(g_events.empty());
    engine().stepFrames(1);  // 12 frames = 0.2 s
    // The old scene is gone before the new one hears that it has finished. early waited for b,
    // while late, added to a scene that has already finished, enters and finishes at once.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.exit", "a.destroyed", "b.finished", "early.finished",
                                                  "b/late.enter", "b/late.finished"}));
    EXPECT_FALSE(director().isTransitionRunning());
    EXPECT_TRUE(director().getTouchDispatcher()->isDispatchEvents());
}

TEST_F(DirectorTest, NotificationNodeSurvivesReplacementsWithoutStageHooks) {
    ProbeScene* note = ProbeScene::create("note");
    director().setNotificationNode(note);
    engine().runScene(ProbeScene::create("a"));
    director().replaceScene(SceneFade::create(0.3f, ProbeScene::create("b")));
    engine().runSeconds(0.5);
    EXPECT_EQ(director().getNotificationNode(), note);
    // rfind at position 0 matches only a prefix, so this counts the lines logged by the node
    // itself: none of its hooks ran during the scene start and the fade.
    EXPECT_EQ(std::count_if(g_events.begin(), g_events.end(),
                            [](const std::string& e) { return e.rfind("note.", 0) == 0; }),
              0);
    // Its timers wait until someone brings it on stage by hand.
    note->schedule(ENG_SCHEDULE(ProbeScene::tick), 0.f);
    engine().stepFrames(2);
    // The Director leaves the node's hooks alone, so whoever enters it by hand must also take it
    // off again.
    note->onEnter();
    engine().stepFrames(1);
    EXPECT_EQ(g_events.back(), "note.tick");
    note->onExit();
    director().setNotificationNode(nullptr);
}

TEST_F(DirectorTest, NotificationNodeIsDrawnAfterTheScene) {
    LayerColor* back = LayerColor::create(Color4B(1, 2, 3, 255));
    Scene* scene = Scene::create();
    scene->addChild(back);
    engine().runScene(scene);
    director().setNotificationNode(LayerColor::create(Color4B(9, 9, 9, 128), 10, 10));
    test::RecordingDrawContext ctx;
    director().drawScene(ctx);
    ASSERT_EQ(ctx.fills.size(), 2u);
    EXPECT_EQ(ctx.fills[0].color, Color4B(1, 2, 3, 255));
    // The alpha of 128 given at creation shows up as the fill's opacity, while the colour itself
    // is recorded with 255.
    EXPECT_EQ(ctx.fills[1].color, Color4B(9, 9, 9, 255));
    EXPECT_EQ(ctx.fills[1].opacity, 128);
    EXPECT_EQ(ctx.fills[1].rect, Rect(0, 0, 10, 10));
    director().setNotificationNode(nullptr);
}

TEST_F(DirectorTest, FrameRunsTasksThenThePassThenTheSwitch) {
    ProbeScene* a = ProbeScene::create("a");
    engine().runScene(a);
    g_events.clear();
    a->next = ProbeScene::create("b");
    a->schedule(ENG_SCHEDULE(ProbeScene::switchNow), 0.f);
    director().post([] { g_events.push_back("task1"); });
    director().post([] {
        g_events.push_back("task2");
        // Posted while the queue is being run, so it is not taken up in the same frame; a task
        // that reposts itself cannot hold up the loop.
        Director::shared().post([] { g_events.push_back("task3"); });  // next frame
    });
    engine().stepFrames(1);
    const std::vector<std::string> expected{"task1",  "task2",       "a.asks",  "a.asked",   "a.exitStart",
                                            "a.exit", "a.destroyed", "b.enter", "b.finished"};
    EXPECT_EQ(g_events, expected);
    engine().stepFrames(1);
    EXPECT_EQ(g_events.back(), "task3");
}

TEST_F(DirectorTest, TasksMayBePostedFromOtherThreads) {
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            // Only post is called on the worker; the inner lambda runs in stepFrames on the test's
            // thread after join, so seen needs no lock. i is copied because it changes with the
            // loop.
            Director::shared().post([&seen, i] { seen.push_back(i); });
        }
    });
    worker.join();
    engine().stepFrames(1);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seen[size_t(i)], i);
    }
}

TEST_F(DirectorTest, StoppedLoopDoesNothingAndRestartsWithOneInterval) {
    ProbeScene* a = ProbeScene::create("a");
    engine().runScene(a);
    a->schedule(ENG_SCHEDULE(ProbeScene::tick), 0.f);
    g_events.clear();
    director().stopAnimation();
    engine().stepFrames(5);
    EXPECT_TRUE(g_events.empty());
    director().startAnimation();
    engine().stepFrames(1);
    // One tick, with a delta of 1/60 s: the five frames stepped while stopped are not made up for.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.tick"}));
    EXPECT_FLOAT_EQ(director().getDeltaTime(), float(1.0 / 60.0));
}

TEST_F(DirectorTest, EndTakesTheSceneDownAtTheNextFrame) {
    engine().runScene(ProbeScene::create("a"));
    g_events.clear();
    director().end();
    EXPECT_TRUE(g_events.empty());
    // end only records the request; the scene is taken down within the next frame, so it is still
    // there when the call returns.
    engine().stepFrames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.exitStart", "a.exit", "a.destroyed"}));
    EXPECT_TRUE(director().hasEnded());
    EXPECT_EQ(director().getRunningScene(), nullptr);
}

TEST_F(DirectorTest, WallTimeFollowsTheClock) {
    FixedStepClock& clock = engine().clock();
    clock.setWallEpoch(1000.5);
    EXPECT_EQ(director().getWallTime().milliseconds(), 1000500);
    engine().stepFrames(60);
    const WallTime t = director().getWallTime();
    // 1000.5 s plus 60 frames is 1001.5 s, split into whole seconds and 500000 microseconds.
    EXPECT_EQ(t.seconds, 1001);
    EXPECT_EQ(t.microseconds, 500000);
}

TEST_F(DirectorTest, RealClockStartsEachRunWithOneInterval) {
    RealClock clock;
    EXPECT_EQ(clock.nextFrameDelta(0.02), 0.02);
    const double next = clock.nextFrameDelta(0.02);
    // Measured in real time, so only the bounds can be checked: not negative and capped at
    // kMaxDelta.
    EXPECT_GE(next, 0.0);
    EXPECT_LE(next, RealClock::kMaxDelta);
    clock.restart();  // back from the background: that time is not a frame
    EXPECT_EQ(clock.nextFrameDelta(0.02), 0.02);
}

TEST_F(DirectorTest, ApplicationRunCallsLaunchAndBackgroundCancelsTouches) {
    class App : public Application {
    public:
        bool launchResult = true;
        std::vector<std::string> calls;

    protected:
        bool onLaunch() override {
            calls.push_back("launch");
            return launchResult;
        }
        void onBackground() override { calls.push_back("background"); }
        void onForeground() override { calls.push_back("foreground"); }
    };
    class Holder : public Layer {
    public:
        // Claiming the touch keeps it with this layer, so there is something to cancel when the
        // application goes to the background.
        bool onTouchBegan(Touch*) override { return true; }
        void onTouchCancelled(Touch*) override { ++cancels; }
        int cancels = 0;
    };
    App app;
    // Constructing the object is enough to make it the shared one.
    EXPECT_EQ(Application::shared(), &app);
    EXPECT_EQ(app.run(), 0);
    app.launchResult = false;
    EXPECT_EQ(app.run(), 1);

    Scene* scene = engine().runScene(Scene::create());
    auto* holder = makeAutoreleased<Holder>();
    holder->setTouchEnabled(true);
    scene->addChild(holder);
    engine().touchDown(4, {1, 1});
    engine().background();
    engine().foreground();
    EXPECT_EQ(holder->cancels, 1);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "launch", "background", "foreground"}));
}

TEST_F(DirectorTest, PurgeCallsEveryListener) {
    int calls = 0;
    const int first = director().addPurgeListener([&] { ++calls; });
    const int second = director().addPurgeListener([&] { calls += 10; });
    director().purgeCachedData();
    director().removePurgeListener(first);
    director().purgeCachedData();
    director().removePurgeListener(second);
    // 1 + 10 from the first purge and 10 from the second; removing the wrong listener would give
    // 12.
    EXPECT_EQ(calls, 21);
}

}  // namespace
}  // namespace eng
