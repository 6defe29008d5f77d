// Music and effect rules on the recording backend.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"

namespace {

using eng::Audio;

// Checks the bookkeeping of Audio from two sides: its own answers about playing, volume and active
// effects, and the text lines the recorder keeps of what reached the backend. Every test gets a
// fresh Audio object, which SetUp puts on the recorder at full volume. Clearing the log is the
// last step of SetUp, so the tests that compare the whole log see nothing of the preparation.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a backend of its own, Audio plays on the recorder that recorder() returns.
        m_audio.setBackend(nullptr);
        m_audio.setBackgroundMusicVolume(1.f);
        m_audio.setEffectsVolume(1.f);
        m_audio.recorder()->clearCalls();
    }
    const std::vector<std::string>& calls() { return m_audio.recorder()->calls(); }
    Audio m_audio;
};

TEST_F(AudioTest, MusicStateFollowsTheCalls) {
    using Step = std::function<void(Audio&)>;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool playing;
    };
    const Step play = [](Audio& a) { a.playBackgroundMusic("music/bgm.mp3", true); };
    const Step stop = [](Audio& a) { a.stopBackgroundMusic(); };
    const Step pause = [](Audio& a) { a.pauseBackgroundMusic(); };
    const Step resume = [](Audio& a) { a.resumeBackgroundMusic(); };
    const Step rewind = [](Audio& a) { a.rewindBackgroundMusic(); };
    // Two rows differ by one stop: play, pause, resume ends playing, while play, pause, stop,
    // resume ends silent. Stop therefore also ends the paused state and leaves resume nothing to
    // continue.
    const Case cases[] = {
        {"nothing", {}, false},
        {"play", {play}, true},
        {"play then stop", {play, stop}, false},
        {"resume after stop stays silent", {play, stop, resume}, false},
        {"pause", {play, pause}, false},
        {"pause then resume", {play, pause, resume}, true},
        {"pause, stop, resume", {play, pause, stop, resume}, false},
        {"resume without music", {resume}, false},
        {"rewind keeps playing", {play, rewind}, true},
        {"play after stop", {play, stop, play}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one Audio object, so the backend is set anew before each. The rewind row,
        // for one, ends with music still playing.
        m_audio.setBackend(nullptr);
        for (const Step& step : c.steps) {
            step(m_audio);
        }
        // Paused music counts as not playing here.
        EXPECT_EQ(m_audio.isBackgroundMusicPlaying(), c.playing);
    }
}

TEST_F(AudioTest, ResumeAfterStopNeverReachesTheBackend) {
    m_audio.playBackgroundMusic("music/bgm.mp3");
    m_audio.stopBackgroundMusic();
    m_audio.resumeBackgroundMusic();
    // Three calls leave two lines: Audio itself holds back the resume. The word loop shows that
    // music repeats when the second argument is left out.
    EXPECT_EQ(calls(), (std::vector<std::string>{"playMusic music/bgm.mp3 loop", "stopMusic"}));
}

TEST_F(AudioTest, EffectIdsStartAtOneAndUnknownIdsDoNothing) {
    const int first = m_audio.playEffect("sound/fire.mp3");
    const int second = m_audio.playEffect("sound/net.mp3", true);
    // Counting from 1 leaves 0 free as the result for an effect that could not be played.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // The two playEffect lines are removed so that the check for an empty log covers the unknown
    // ids alone.
    m_audio.recorder()->clearCalls();

    for (int unknown : {0, -1, 99}) {
        m_audio.stopEffect(unknown);
        m_audio.pauseEffect(unknown);
        m_audio.resumeEffect(unknown);
    }
    EXPECT_TRUE(calls().empty());

    m_audio.stopEffect(first);
    m_audio.stopEffect(first);  // already stopped: unknown now
    m_audio.pauseEffect(second);
    EXPECT_TRUE(m_audio.isEffectPaused(second));
    m_audio.resumeAllEffects();
    m_audio.stopAllEffects();
    // The second stop of effect 1 leaves no line. The calls for all effects reach the backend as
    // one call per effect still active, which is just effect 2 by then.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"stopEffect 1", "pauseEffect 2", "resumeEffect 2", "stopEffect 2"}));
    EXPECT_EQ(m_audio.activeEffectCount(), 0u);
}

TEST_F(AudioTest, VolumesClamp) {
    struct Case {
        float given;
        float kept;
    };
    // Values outside 0 to 1 move to the nearer end, -0.5 to 0 and 1.7 to 1, while 0.4 is kept as
    // given.
    const Case cases[] = {{-0.5f, 0.f}, {0.f, 0.f}, {0.4f, 0.4f}, {1.f, 1.f}, {1.7f, 1.f}};
    for (const Case& c : cases) {
        m_audio.setBackgroundMusicVolume(c.given);
        m_audio.setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(m_audio.getBackgroundMusicVolume(), c.kept) << c.given;
        EXPECT_FLOAT_EQ(m_audio.getEffectsVolume(), c.kept) << c.given;
    }
    // Stepping up from the top stays at the top.
    m_audio.setBackgroundMusicVolume(m_audio.getBackgroundMusicVolume() + 0.1f);
    EXPECT_FLOAT_EQ(m_audio.getBackgroundMusicVolume(), 1.f);
}

TEST_F(AudioTest, MissingFilePlaysNothingAndIsLoggedOnce) {
    // The capture has to be in place before the first attempt, because later attempts with the
    // same file log nothing.
    eng::LogCapture log;
    m_audio.recorder()->setMissing("sound/none.mp3");
    EXPECT_EQ(m_audio.playEffect("sound/none.mp3"), 0);
    EXPECT_EQ(m_audio.playEffect("sound/none.mp3"), 0);
    m_audio.playBackgroundMusic("sound/none.mp3");
    EXPECT_FALSE(m_audio.isBackgroundMusicPlaying());
    // Three attempts, two as an effect and one as music, give one entry, so the two kinds share
    // the memory of what was reported.
    EXPECT_EQ(log.count("sound/none.mp3"), 1u);
    // The next good sound still gets id 1.
    EXPECT_EQ(m_audio.playEffect("sound/fire.mp3"), 1);
}

TEST_F(AudioTest, UnloadingStopsItsSoundsAndUnknownFilesAreHarmless) {
    const int id = m_audio.playEffect("sound/fire.mp3", true);
    m_audio.playEffect("sound/net.mp3");
    m_audio.unloadEffect("sound/fire.mp3");
    m_audio.unloadEffect("music/never-loaded.mp3");
    // Two effects were started and the unload ended the one that used its file, leaving the other.
    EXPECT_EQ(m_audio.activeEffectCount(), 1u);
    m_audio.stopEffect(id);
    // The id went away with the unload, so stopEffect adds no line and the unload stays last. That
    // line also shows that unloading a file that was not loaded is still passed on.
    EXPECT_EQ(calls().back(), "unloadEffect music/never-loaded.mp3");
}

// A client without a sound device plays on the recorder for hours: its log
// keeps the latest calls only, in order.
TEST_F(AudioTest, TheRecorderKeepsItsLatestCallsOnly) {
    const size_t kept = eng::RecordingAudioBackend::kKeptCalls;
    // A round logs two lines, a play and a stop, so the loop makes 10 * kept + 6 lines and goes
    // far past the limit.
    for (size_t i = 0; i < 5 * kept + 3; ++i) {
        m_audio.stopEffect(m_audio.playEffect("sound/fire.mp3"));
        // The log may grow beyond kept between two trims but must stay below twice that. ASSERT
        // ends the loop at the first round that breaks this.
        ASSERT_LT(calls().size(), 2 * kept);
    }
    // The lower bound matters as well: a trim that emptied the log would pass the check in the
    // loop.
    ASSERT_GE(calls().size(), kept);
    // Ids are not reused after a stop. The last round has i = 5 * kept + 2, and with ids counted
    // from 1 its effect gets 5 * kept + 3.
    EXPECT_EQ(calls().back(), "stopEffect " + std::to_string(5 * kept + 3)) << "the newest call is last";
    EXPECT_EQ(calls()[calls().size() - 2],
              "playEffect " + std::to_string(5 * kept + 3) + " sound/fire.mp3 once");
}

}  // namespace
