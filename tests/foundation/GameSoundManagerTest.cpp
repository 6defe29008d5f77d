/*
 * Drives the sound manager through its single command entry and compares what reaches the audio
 * backend, which records calls as text lines. The fixture keeps one id slot that play commands
 * fill and later effect commands read, so the order of commands within a test matters. Stored
 * settings and the director's notification node are the other inputs: the first can silence music,
 * the second one-shot effects. The return value seldom tells whether anything was heard, so the
 * tests also look at the call log, the playing state or the slot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/GameSoundManager.h"
#include "Widgets/UiKitDefs.h"
#include "engine/audio/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/services/Settings.h"
#include "engine/test/EngineHarness.h"

namespace {

class SoundControl : public eng::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Drops whatever starting the engine has recorded, so tests can compare the whole log.
        engine().audio().clearCalls();
    }
    GameSoundManager& sound() { return *GameSoundManager::GetSoundManager(); }
    std::vector<std::string> calls() { return engine().audio().calls(); }
    // The manager writes to m_id through this call, so a play command changes what the next effect
    // command acts on. The default file name serves commands for which the name doesn't matter.
    bool Run(unsigned command, const char* file = "bgm.mp3") {
        return sound().FishSoundManager(m_id, file, command);
    }

    // The chat host with a panel under tag 10, shown or hidden.
    void OpenChatHost(bool panelVisible, int panelTag = uikit::kChatPanelTag) {
        eng::Node* host = eng::Node::create();
        eng::Node* panel = eng::Node::create();
        panel->setVisible(panelVisible);
        // The tag is what identifies the panel: a visible child under tag 11 doesn't silence
        // effects.
        host->addChild(panel, 0, panelTag);
        engine().director().setNotificationNode(host);
    }

    // A start value no played effect produces, since the tests expect ids above 0. Finding -7
    // afterwards means the slot wasn't written.
    int m_id = -7;
};

// With the switch off, the play command still returns true and still starts the track before
// stopping it. Only the playing query returns the real state.
TEST_F(SoundControl, MusicPlaysLoopedAndFollowsTheStoredSwitch) {
    eng::Settings::shared().setBool(SOUND_MUSIC_KEY, true);
    EXPECT_TRUE(Run(SOUND_MUSIC_PLAY));
    EXPECT_EQ(calls(), (std::vector<std::string>{"playMusic bgm.mp3 loop"}));
    EXPECT_TRUE(Run(SOUND_MUSIC_IS_PLAYING));

    engine().audio().clearCalls();
    eng::Settings::shared().setBool(SOUND_MUSIC_KEY, false);
    EXPECT_TRUE(Run(SOUND_MUSIC_PLAY, "lobby.mp3"));
    // Started and stopped at once: nothing is heard.
    EXPECT_EQ(calls(), (std::vector<std::string>{"playMusic lobby.mp3 loop", "stopMusic"}));
    EXPECT_FALSE(Run(SOUND_MUSIC_IS_PLAYING));
    // A resume after that stop stays silent.
    EXPECT_TRUE(Run(SOUND_MUSIC_RESUME));
    EXPECT_FALSE(eng::Audio::shared().isBackgroundMusicPlaying());
}

// Nothing is stored under the key here, so the test needs settings that don't carry over a value
// from another test.
TEST_F(SoundControl, MusicSwitchDefaultsToOn) {
    EXPECT_TRUE(Run(SOUND_MUSIC_PLAY));
    EXPECT_TRUE(eng::Audio::shared().isBackgroundMusicPlaying());
}

TEST_F(SoundControl, PauseAndResumeMusic) {
    Run(SOUND_MUSIC_PLAY);
    Run(SOUND_MUSIC_PAUSE);
    EXPECT_FALSE(Run(SOUND_MUSIC_IS_PLAYING));
    Run(SOUND_MUSIC_RESUME);
    EXPECT_TRUE(Run(SOUND_MUSIC_IS_PLAYING));
    Run(SOUND_MUSIC_REWIND);
    Run(SOUND_MUSIC_STOP);
    EXPECT_FALSE(Run(SOUND_MUSIC_IS_PLAYING));
    // The three playing queries leave no line in the log, so only the five control commands
    // appear.
    EXPECT_EQ(calls(), (std::vector<std::string>{"playMusic bgm.mp3 loop", "pauseMusic", "resumeMusic",
                                                 "rewindMusic", "stopMusic"}));
}

// The second play overwrites the first id, so pause, resume and stop all act on the looping
// effect. After the stop, the first effect is the one still active, and only the stop-all command
// reaches it. These commands take a null file name because they work from the slot or on
// everything.
TEST_F(SoundControl, EffectsUseTheIdSlot) {
    EXPECT_TRUE(Run(SOUND_EFFECT_PLAY, "shot.mp3"));
    const int first = m_id;
    EXPECT_GT(first, 0);
    EXPECT_TRUE(Run(SOUND_EFFECT_PLAY_LOOP, "wheel.mp3"));
    const int second = m_id;
    EXPECT_NE(second, first);
    EXPECT_TRUE(Run(SOUND_EFFECT_PAUSE, nullptr));
    EXPECT_TRUE(eng::Audio::shared().isEffectPaused(second));
    EXPECT_TRUE(Run(SOUND_EFFECT_RESUME, nullptr));
    EXPECT_FALSE(eng::Audio::shared().isEffectPaused(second));
    EXPECT_TRUE(Run(SOUND_EFFECT_STOP, nullptr));
    EXPECT_EQ(eng::Audio::shared().activeEffectCount(), 1u);
    EXPECT_TRUE(Run(SOUND_EFFECT_STOP_ALL, nullptr));
    EXPECT_EQ(eng::Audio::shared().activeEffectCount(), 0u);
    const std::vector<std::string> c = calls();
    // Guards the two indexed reads below; the lines after them aren't compared.
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[0], "playEffect " + std::to_string(first) + " shot.mp3 once");
    EXPECT_EQ(c[1], "playEffect " + std::to_string(second) + " wheel.mp3 loop");
}

// When host is false no node is set up, so visible and tag have no effect.
struct ChatCase {
    const char* name;
    bool host;
    bool visible;
    int tag;
    unsigned command;
    bool plays;
};

class SoundWithChat : public SoundControl, public ::testing::WithParamInterface<ChatCase> {};

// The command returns true whether or not the effect plays, so silence is read from an empty log
// and an untouched slot.
TEST_P(SoundWithChat, OneShotEffectsAreSilentWhileThePanelShows) {
    const ChatCase& c = GetParam();
    if (c.host) {
        OpenChatHost(c.visible, c.tag);
    }
    EXPECT_TRUE(Run(c.command, "coin.mp3"));
    EXPECT_EQ(!calls().empty(), c.plays);
    EXPECT_EQ(m_id != -7, c.plays);  // the slot is left alone when nothing plays
}

// Only a one-shot effect with a visible panel under the chat tag is silenced. A looping effect
// plays even then.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundWithChat,
    ::testing::Values(ChatCase{"NoHost", false, false, uikit::kChatPanelTag, SOUND_EFFECT_PLAY, true},
                      ChatCase{"PanelShowing", true, true, uikit::kChatPanelTag, SOUND_EFFECT_PLAY, false},
                      ChatCase{"PanelHidden", true, false, uikit::kChatPanelTag, SOUND_EFFECT_PLAY, true},
                      ChatCase{"OtherChildShowing", true, true, 11, SOUND_EFFECT_PLAY, true},
                      ChatCase{"LoopWhilePanelShows", true, true, uikit::kChatPanelTag,
                               SOUND_EFFECT_PLAY_LOOP, true}),
    [](const auto& p) { return std::string(p.param.name); });

// Each step is 0.1 and the first argument is the music volume. Music goes 0.5, 0.6, 0.5, 0.4;
// effects go from 0.95 to 1 rather than 1.05, and from 0.05 to 0 rather than -0.05. The music
// checks allow a tolerance because repeated float steps gather rounding errors.
TEST_F(SoundControl, VolumeStepsStayWithinRange) {
    sound().initSoundsVolume(0.5f, 0.95f);
    Run(SOUND_MUSIC_VOLUME_UP);
    EXPECT_NEAR(eng::Audio::shared().getBackgroundMusicVolume(), 0.6f, 1e-5);
    Run(SOUND_MUSIC_VOLUME_DOWN);
    Run(SOUND_MUSIC_VOLUME_DOWN);
    EXPECT_NEAR(eng::Audio::shared().getBackgroundMusicVolume(), 0.4f, 1e-5);
    Run(SOUND_EFFECT_VOLUME_UP);
    EXPECT_FLOAT_EQ(eng::Audio::shared().getEffectsVolume(), 1.f);
    sound().initSoundsVolume(0.05f, 0.05f);
    Run(SOUND_EFFECT_VOLUME_DOWN);
    EXPECT_FLOAT_EQ(eng::Audio::shared().getEffectsVolume(), 0.f);
}

// An unknown number is accepted with true and leaves both the log and the slot alone, including
// the largest 32-bit value.
TEST_F(SoundControl, UnknownCommandDoesNothing) {
    EXPECT_TRUE(Run(18));
    EXPECT_TRUE(Run(0xFFFFFFFFu));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(m_id, -7);
}

TEST_F(SoundControl, PreloadAndRelease) {
    sound().initSoundsVolume(1.f, 1.f);
    // Cleared again so that only the three resource calls are compared, whatever setting the
    // volumes recorded.
    engine().audio().clearCalls();
    sound().initSoundsResources("bgm.mp3");
    sound().initEffectResources("net.mp3");
    // Releasing unloads an effect; the preloaded music gets no unload call.
    sound().releaseSoundsResources("net.mp3");
    EXPECT_EQ(calls(), (std::vector<std::string>{"preloadMusic bgm.mp3", "preloadEffect net.mp3",
                                                 "unloadEffect net.mp3"}));
}

}  // namespace
