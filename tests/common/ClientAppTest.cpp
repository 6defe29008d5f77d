// The launch, background and foreground handlers, the kit pump and the two
// entry points, on the engine harness with a recording kit and audio.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/GlobalUnits.h"
#include "Platform/AppEntry.h"
#include "Platform/ClientApp.h"
#include "Platform/GameSoundManager.h"
#include "Views/Scenes/Logonscene/SplashLayer.h"
#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"
#include "engine/services/Files.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/Settings.h"
#include "engine/test/EngineHarness.h"
#include "platform/FakeVoiceKit.h"
#include "platform/PlatformConstants.h"

namespace {

// Records the steps of the launch that it can see from outside.
std::vector<std::string>* g_steps = nullptr;

// Each override logs its step before calling the base version, so the real launch work still runs
// and the log keeps the order of the steps. The overrides write through g_steps unchecked, so it
// must point at a vector before run() is called.
class RecordingApp : public CClientApp {
protected:
    void LoadChannelPlugins() override {
        g_steps->push_back("plugins");
        CClientApp::LoadChannelPlugins();
    }
    void ConfigureVoiceKit() override {
        g_steps->push_back("kit");
        CClientApp::ConfigureVoiceKit();
    }
};

// Counts the channel chat reports that reach it, which lets a test compare deliveries with the
// reports it made.
class ChannelCounter : public platform::KitListener {
public:
    void onChannelChat(const platform::KitMessage&) override { ++received; }
    int received = 0;
};

class ClientAppTest : public ::testing::Test {
protected:
    // The kit is installed before the harness is built, and so before a test can launch the app.
    // setVoiceKit takes over the unique_ptr, which is why the raw pointer is saved first.
    void SetUp() override {
        g_steps = &m_steps;
        auto kit = std::make_unique<platform::FakeVoiceKit>();
        m_kit = kit.get();
        platform::setVoiceKit(std::move(kit));
        m_harness = std::make_unique<eng::test::EngineHarness>();
    }
    // The order matters. ClientShutdown ends an app made by the entry points, then the fixture's
    // own app goes while the harness still exists, because destroying an app takes its pump off
    // the harness's scheduler. The recording kit is replaced after both, and g_steps is cleared
    // last since it points into this fixture.
    void TearDown() override {
        ClientShutdown();
        m_app.reset();
        m_harness.reset();
        platform::setVoiceKit(nullptr);
        g_steps = nullptr;
    }

    // Makes the app on the first call and reuses it afterwards, so calling it twice in a test
    // means two runs of one object. The check is an EXPECT because a fatal gtest assertion cannot
    // be used in a function that returns a value.
    RecordingApp& launch() {
        if (!m_app) {
            m_app = std::make_unique<RecordingApp>();
        }
        EXPECT_EQ(m_app->run(), 0);
        return *m_app;
    }
    std::vector<std::string> kitCalls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : m_kit->calls) {
            // rfind with position 0 can match only at the start of the text. A short prefix can
            // catch more than one setting: "configure 1" would match both "configure 1 0x001 0"
            // and "configure 12 0".
            if (c.rfind(prefix, 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }

    std::vector<std::string> m_steps;
    // Borrowed pointer to the installed kit; it must not be used once TearDown has replaced the
    // kit.
    platform::FakeVoiceKit* m_kit = nullptr;
    std::unique_ptr<eng::test::EngineHarness> m_harness;
    // Declared after the harness, so it is also destroyed before it if the members go by default
    // order.
    std::unique_ptr<RecordingApp> m_app;
};

TEST_F(ClientAppTest, LaunchLoadsPluginsThenConfiguresTheKitThenRunsTheSplash) {
    // Starts from a value other than 1/60, so the check below passes only if the launch sets the
    // interval itself.
    m_harness->director().setAnimationInterval(0.5);
    RecordingApp& app = launch();
    EXPECT_EQ(m_steps, (std::vector<std::string>{"plugins", "kit"}));
    EXPECT_DOUBLE_EQ(m_harness->director().getAnimationInterval(), 1.0 / 60.0);
    EXPECT_TRUE(m_harness->director().hasView());

    const std::string path = eng::Files::shared().writablePath();
    // The whole list is compared in order, so a missing, extra or reordered configure call fails.
    // The first entry carries the default id because this test stores none.
    EXPECT_EQ(kitCalls("configure"), (std::vector<std::string>{
                                         "configure 0 " + std::to_string(VOICE_KIT_DEFAULT_APP_ID),
                                         "configure 2 " + path,
                                         "configure 3 0",
                                         "configure 1 0x001 0",
                                         "configure 4 33",
                                         "configure 12 0",
                                     }));
    EXPECT_EQ(kitCalls("start").size(), 1u);

    DispatchMsgNode* pump = app.getDispatchMsgNode();
    ASSERT_NE(pump, nullptr);
    EXPECT_TRUE(pump->isScheduled());
    // Asks the scheduler as well as the pump, so the pump's own flag is not the only evidence.
    EXPECT_TRUE(
        m_harness->director().getScheduler()->isScheduled(ENG_SCHEDULE(DispatchMsgNode::update), pump));

    m_harness->stepFrames(1);
    ASSERT_NE(m_harness->findByType<SplashLayer>(), nullptr);
    EXPECT_EQ(m_harness->findByType<SplashLayer>()->getLoadTarget(), SplashLayer::kLoadTarget);
}

TEST_F(ClientAppTest, KitApplicationIdComesFromTheSettings) {
    // Must be stored before launch(), because the kit is configured during the first run and not
    // again on a later one.
    eng::Settings::shared().setInt(VOICE_KIT_APP_ID_KEY, 7654321);
    launch();
    // Stops the test here if nothing matched, since front() on an empty vector is undefined.
    ASSERT_FALSE(kitCalls("configure 0").empty());
    EXPECT_EQ(kitCalls("configure 0").front(), "configure 0 7654321");
}

TEST_F(ClientAppTest, SecondLaunchKeepsTheKitAndThePump) {
    RecordingApp& app = launch();
    DispatchMsgNode* pump = app.getDispatchMsgNode();
    launch();
    // The first run gives "plugins" and "kit", the second only "plugins". The six configure calls
    // and one start below are therefore the work of the first run alone.
    EXPECT_EQ(m_steps, (std::vector<std::string>{"plugins", "kit", "plugins"}));
    EXPECT_EQ(kitCalls("configure").size(), 6u);
    EXPECT_EQ(kitCalls("start").size(), 1u);
    EXPECT_EQ(app.getDispatchMsgNode(), pump);
    // One timer after two launches: a second one would run the pump twice in each frame.
    EXPECT_EQ(m_harness->director().getScheduler()->timerCount(pump), 1u);
}

TEST_F(ClientAppTest, PumpDeliversKitReportsEveryFrame) {
    launch();
    m_harness->stepFrames(1);
    ChannelCounter counter;
    m_kit->addListener(platform::KitReport::ChannelChat, &counter);
    // One report is made and one frame stepped per round, so the count must read 1, 2 and 3 in
    // turn. A late or doubled delivery fails in the round where it happens.
    for (int frame = 1; frame <= 3; ++frame) {
        m_kit->report(platform::KitReport::ChannelChat,
                      [](platform::KitListener& l) { l.onChannelChat(platform::KitMessage{}); });
        m_harness->stepFrames(1);
        EXPECT_EQ(counter.received, frame);
    }
    // The counter lives on the stack while the kit lasts until TearDown, so the kit must drop its
    // pointer before the test body ends.
    m_kit->removeListenerAll(&counter);
}

TEST_F(ClientAppTest, DestroyingTheAppUnschedulesThePump) {
    RecordingApp& app = launch();
    DispatchMsgNode* pump = app.getDispatchMsgNode();
    pump->retain();  // keep it to look at after the app is gone
    m_app.reset();
    EXPECT_FALSE(pump->isScheduled());
    EXPECT_FALSE(
        m_harness->director().getScheduler()->isScheduled(ENG_SCHEDULE(DispatchMsgNode::update), pump));
    // Gives back the reference taken above; the pump must not be touched after this.
    pump->release();
}

TEST_F(ClientAppTest, BackgroundAndForeground) {
    // Both cases must fall silent in the background. They differ only in whether the music comes
    // back, which follows the stored switch.
    const struct {
        const char* name;
        bool musicSwitch;
        bool resumed;
    } cases[] = {{"music on", true, true}, {"music off", false, false}};
    launch();
    for (const auto& c : cases) {
        eng::Settings::shared().setBool(SOUND_MUSIC_KEY, c.musicSwitch);
        eng::Audio::shared().playBackgroundMusic("Sounds/music/lobby.mp3");
        // Cleared so that the 1 expected at the end of the round can only come from the foreground
        // handler.
        g_GlobalUnits.m_bEnterForeground = 0;

        m_harness->background();
        EXPECT_FALSE(m_harness->director().isAnimating()) << c.name;
        EXPECT_FALSE(eng::Audio::shared().isBackgroundMusicPlaying()) << c.name;

        m_harness->foreground();
        EXPECT_TRUE(m_harness->director().isAnimating()) << c.name;
        EXPECT_EQ(eng::Audio::shared().isBackgroundMusicPlaying(), c.resumed) << c.name;
        EXPECT_EQ(g_GlobalUnits.m_bEnterForeground, 1) << c.name;
    }
}

// Stores no music switch, so the foreground handler has to use its default. The test depends on
// the settings holding no value for that key when it starts.
TEST_F(ClientAppTest, MusicSwitchDefaultsToOn) {
    launch();
    eng::Audio::shared().playBackgroundMusic("Sounds/music/lobby.mp3");
    m_harness->background();
    m_harness->foreground();
    EXPECT_TRUE(eng::Audio::shared().isBackgroundMusicPlaying());
}

class ForegroundObserver : public eng::Ref {
public:
    void onForeground(eng::Ref*) { ++posts; }
    int posts = 0;
};

// The first renderer init creates the app and starts the kit. The second, made through the host
// table while the app exists, must keep the same app, leave the kit alone and post the foreground
// notice once.
TEST_F(ClientAppTest, EntryPointsStartOnceThenOnlyReloadForAContextLoss) {
    EXPECT_EQ(ClientLoadEntry(), 0x10004);
    EXPECT_EQ(ClientHostEntries().load(), platform::kLoadEntryVersion);

    // Detaches the view so that hasView() below proves that the renderer init attached one.
    m_harness->director().attachView(nullptr);
    ClientRendererInit(1024, 768);
    ASSERT_NE(ClientApplication(), nullptr);
    EXPECT_TRUE(m_harness->director().hasView());
    EXPECT_EQ(eng::View::shared().getFrameSize().width, 1024.f);
    EXPECT_EQ(eng::View::shared().getFrameSize().height, 768.f);
    EXPECT_EQ(kitCalls("start").size(), 1u);
    CClientApp* app = ClientApplication();

    auto* observer = new ForegroundObserver();
    // Registered after the first init, so posts counts only what the second one sends.
    eng::NotificationCenter::shared().addObserver(observer, &ForegroundObserver::onForeground,
                                                  eng::kNotificationComeToForeground);
    ClientHostEntries().rendererInit(1024, 768);
    EXPECT_EQ(observer->posts, 1);
    EXPECT_EQ(ClientApplication(), app);
    EXPECT_EQ(kitCalls("start").size(), 1u);
    // The observer is taken off the centre before the test gives up its own reference.
    eng::NotificationCenter::shared().removeAllObservers(observer);
    observer->release();
}

TEST(ClientAppDesktop, LaunchRunsOnTheDesktopKitWithoutErrors) {
    platform::setVoiceKit(nullptr);  // a fresh desktop kit
    {
        // The inner scope ends the harness before the kit is replaced, and ClientShutdown runs
        // inside it so the app goes while the harness is alive.
        eng::test::EngineHarness harness;
        harness.director().attachView(nullptr);
        ClientRendererInit(960, 640);
        ASSERT_NE(ClientApplication(), nullptr);
        harness.stepFrames(10);
        EXPECT_NE(harness.findByType<SplashLayer>(), nullptr);
        EXPECT_FALSE(harness.log().contains("", eng::LogLevel::Error));
        ClientShutdown();
    }
    platform::setVoiceKit(nullptr);
}

}  // namespace
