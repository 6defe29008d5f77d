// The splash: its worker raises the progress by 10 per step, the main thread
// switches to the logon scene on the first frame that reads 70, the worker
// sizes its tables for the window as it was at its start, and a worker that
// cannot start leaves the splash up.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Common/GlobalUnits.h"
#include "Game/PathManager.h"
#include "Game/SceneTrace.h"
#include "Views/Scenes/Logonscene/LogonScene.h"
#include "Views/Scenes/Logonscene/SplashLayer.h"
#include "Widgets/TVFocus.h"
#include "engine/test/EngineHarness.h"

namespace {

class SplashTest : public eng::test::EngineTest {
protected:
    eng::test::HarnessOptions options() const override {
        eng::test::HarnessOptions o;
        // The first test compares these numbers with the size the worker hands to each load step.
        o.windowSize = {1024.f, 768.f};
        return o;
    }
    // The order matters. The worker may still call the load step hook, so it is waited for before
    // the hook is cleared. Both hooks are static and would otherwise carry over into the next
    // test. The empty scene then takes the place of the splash or logon scene, with two frames to
    // complete the switch, before the shared focus tool is cleared.
    void TearDown() override {
        SplashLayer::WaitForLoading();
        SplashLayer::SetLoadStepForTest(nullptr);
        SplashLayer::SetThreadStartErrorForTest(0);
        engine().director().replaceScene(eng::Scene::create());
        engine().stepFrames(2);
        CTVFocusTool::GetTVFocusTool()->clearForTest();
        eng::test::EngineTest::TearDown();
    }
    SplashLayer* Splash() { return engine().findByType<SplashLayer>(); }
    bool OnLogon() { return engine().findByType<LogonScene>() != nullptr; }
};

TEST_F(SplashTest, SwitchesOnTheFirstFrameThatReadsSeventy) {
    std::atomic<bool> release{false};
    std::mutex mutex;
    std::vector<int> steps;
    std::vector<eng::Size> sizes;
    // The hook runs on the worker thread, so what it shares with the test is either atomic or
    // guarded by the mutex.
    SplashLayer::SetLoadStepForTest([&](int step, float w, float h) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            steps.push_back(step);
            sizes.push_back({w, h});
        }
        // Holds the worker inside its last step. The lock above has already been given up, so the
        // wait does not block a reader of the two vectors.
        while (step == SplashLayer::kLoadSteps && !release.load()) {
            std::this_thread::yield();
        }
    });
    g_GlobalUnits.m_bFromSplash = 0;
    engine().runScene(SplashLayer::scene());
    SplashLayer* splash = Splash();
    ASSERT_NE(splash, nullptr);
    // Six ended steps of 10 each read 60; the seventh has begun but adds its 10 only when it ends.
    ASSERT_TRUE(engine().runUntil([&] { return splash->getLoadProgress() == 60; }, 100000));
    engine().stepFrames(30);
    EXPECT_EQ(Splash(), splash) << "no switch before the seventh step has ended";
    EXPECT_FALSE(OnLogon());

    release.store(true);
    // Waits without running a frame, so that the single frame after the loop is the first one that
    // can read 70.
    while (splash->getLoadProgress() < SplashLayer::kLoadTarget) {
        std::this_thread::yield();
    }
    // The switch takes two frames here: the first sets the flag that tells where the logon scene
    // was entered from, and the second has the logon scene in place.
    engine().stepFrames(1);
    EXPECT_EQ(g_GlobalUnits.m_bFromSplash, 1);
    engine().stepFrames(1);
    EXPECT_TRUE(OnLogon());

    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    for (const eng::Size& size : sizes) {
        EXPECT_EQ(size.width, 1024.f);
        EXPECT_EQ(size.height, 768.f);
    }
}

TEST_F(SplashTest, WaitingForLoadingReturnsOnlyOnceTheWorkerHasEnded) {
    std::atomic<bool> release{false};
    SplashLayer::SetLoadStepForTest([&](int step, float, float) {
        while (step == 1 && !release.load()) {
            std::this_thread::yield();
        }
    });
    engine().runScene(SplashLayer::scene());
    std::atomic<bool> waited{false};
    // WaitForLoading blocks its caller, so it gets a thread of its own and the test can look at
    // the flag meanwhile.
    std::thread waiter([&] {
        SplashLayer::WaitForLoading();
        waited.store(true);
    });
    // Gives the waiter time to return too early, if it were going to, before the flag is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(waited.load()) << "the worker is still in its first step";
    release.store(true);
    waiter.join();
    EXPECT_TRUE(waited.load());
    // No frame has run since the worker ended, so the splash is still the scene although its
    // progress already reads the target.
    EXPECT_EQ(Splash()->getLoadProgress(), SplashLayer::kLoadTarget);
}

TEST_F(SplashTest, AWorkerThatCannotStartLeavesTheSplashUp) {
    // EAGAIN is what thread creation reports when the system lacks the resources for another
    // thread.
    SplashLayer::SetThreadStartErrorForTest(EAGAIN);
    engine().runScene(SplashLayer::scene());
    engine().stepFrames(120);
    ASSERT_NE(Splash(), nullptr);
    EXPECT_EQ(Splash()->getLoadProgress(), 0);
    EXPECT_FALSE(OnLogon());
    EXPECT_TRUE(engine().log().contains("could not start"));
}

TEST_F(SplashTest, TheRealStepsBuildTheTablesBeforeTheSwitch) {
    // Empties the trace tables first, so that finding them filled below proves that this run's
    // worker built them.
    ReleaseSceneTrace();
    engine().runScene(SplashLayer::scene());
    // The worker needs real time: a frame, then a moment, until the switch.
    SplashLayer* splash = Splash();
    ASSERT_NE(splash, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (splash->getLoadProgress() < SplashLayer::kLoadTarget &&
           std::chrono::steady_clock::now() < deadline) {
        // No frame runs in this loop, so the scene cannot switch and the splash pointer stays good
        // for the check after it. The deadline uses real time because the worker does not depend
        // on frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(splash->getLoadProgress(), SplashLayer::kLoadTarget);
    engine().stepFrames(2);
    ASSERT_TRUE(OnLogon());
    EXPECT_FALSE(scene_kind_1_trace_[0].empty());
    EXPECT_FALSE(scene_kind_6_trace_[0].empty());
    EXPECT_TRUE(CPathManager::GetInstance()->IsLoaded());
    EXPECT_GT(CPathManager::GetInstance()->PathCount(FISH_PATH_SMALL), 0u);
}

}  // namespace
