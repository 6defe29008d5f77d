// The client's script player: reading scripts, and playing one against the
// logon scene and the loopback server as a player would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogonTestSupport.h"
#include "Platform/ScriptPlayer.h"
#include "Views/Scenes/Logonscene/LogonLayer.h"
#include "engine/base/Ref.h"

namespace {

using logontest::LogonFixture;

// The accepted script gives eight steps although it has more lines: the comment line and the blank
// line make no step, and the remark after the tap-node target is cut off before its words are
// split.
TEST(ScriptParse, ReadsStepsAndRefusesWhatItCannotPlay) {
    std::vector<ScriptPlayer::Step> steps;
    std::string error;
    ASSERT_TRUE(
        ScriptPlayer::Parse("# a comment\n\nwait-scene LogonScene 5\ntap-node LogonScene/24/20  # quick\n"
                            "type 你好 world\nkey back\nwait 0.5\nscreenshot shot-1\ntap 10 20\nquit\n",
                            &steps, &error))
        << error;
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].verb, "wait-scene");
    EXPECT_EQ(steps[0].words, (std::vector<std::string>{"LogonScene", "5"}));
    EXPECT_EQ(steps[1].words, (std::vector<std::string>{"LogonScene/24/20"}));
    // The rest field keeps the text after the verb as one string, so the space and the non-ASCII
    // characters of a typed line survive. The other verbs are checked through the split words.
    EXPECT_EQ(steps[2].rest, "你好 world");
    // Line numbers count every line of the script from 1, also those that make no step: comment 1,
    // blank 2, wait-scene 3, tap-node 4, type 5.
    EXPECT_EQ(steps[2].line, 5);

    const struct {
        const char* script;
        const char* line;
    } bad[] = {
        {"jump 3\n", "line 1"},
        {"wait-scene\n", "line 1"},
        {"key\n", "line 1"},
        {"quit\nkey sideways\n", "line 2"},
        {"wait soon\n", "line 1"},
        {"wait -1\n", "line 1"},
        {"tap 5\n", "line 1"},
        {"screenshot ../outside\n", "line 1"},
        {"screenshot a/b\n", "line 1"},
    };
    for (const auto& c : bad) {
        error.clear();
        EXPECT_FALSE(ScriptPlayer::Parse(c.script, &steps, &error)) << c.script;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.script << " -> " << error;
    }
}

class ScriptPlayerTest : public LogonFixture {
protected:
    // Parses and plays a whole script while running frames, then returns the player's exit code.
    // It stays -1 if the finish callback never ran, which matches neither success (0) nor a failed
    // step (1).
    int Play(const std::string& script, int* recoveries = nullptr) {
        std::vector<ScriptPlayer::Step> steps;
        std::string error;
        EXPECT_TRUE(ScriptPlayer::Parse(script, &steps, &error)) << error;
        int code = -1;
        auto* player = new ScriptPlayer(steps, engine().writablePath());
        // The callback writes to a local of this method, so the player has to finish before the
        // method returns; the wait below is there for that.
        player->setFinished([&code](int c) { code = c; });
        player->start();
        EXPECT_TRUE(RunUntil([&] { return player->isDone(); }, 20000));
        // Read before the release, after which the player may no longer be touched.
        if (recoveries != nullptr) {
            *recoveries = player->recoveries();
        }
        player->release();
        return code;
    }
};

TEST_F(ScriptPlayerTest, PlaysAGuestLogonIntoTheLobby) {
    RunLogon();
    EXPECT_EQ(Play("wait-scene LogonScene 5\n"
                   "wait-node LogonScene/24/20\n"
                   "tap-node LogonScene/24/20\n"
                   "wait-scene CLobbyScene 20\n"
                   "screenshot lobby\n"),
              0);
    EXPECT_TRUE(InLobby());
    EXPECT_GT(g_GlobalUnits.m_dwUserID, 0);
}

TEST_F(ScriptPlayerTest, AWaitThatRunsOutFailsTheRun) {
    RunLogon();
    // With no recover step in the script, the wait that runs out after half a second ends the run
    // with 1, and the log step behind it is not played.
    EXPECT_EQ(Play("wait-node NoSuchNode 0.5\nlog never reached\n"), 1);
    EXPECT_FALSE(engine().log().contains("never reached"));
}

// A failed step goes on at the next recover step (reached in order, that
// step does nothing); one after the last recover step still ends the run.
TEST_F(ScriptPlayerTest, AFailedStepGoesOnAtTheNextRecoverStep) {
    RunLogon();
    // In the third row the failed call goes on at the first recover, then the failed handler step
    // goes on at the second, which makes two recoveries and jumps over "skipped two". In the last
    // row the recover lies before the failure, so it cannot catch it: code 1 and no recovery.
    const struct {
        const char* script;
        int code;
        int recoveries;
        const char* reached;
        const char* skipped;
    } cases[] = {
        {"recover\nlog in order\n", 0, 0, "in order", "no step says this"},
        {"wait-node NoSuchNode 0.2\nlog skipped one\nrecover 0.1\nlog after one\n", 0, 1, "after one",
         "skipped one"},
        {"call no-such-action\nrecover 0\nhandler NoSuchNode op\nlog skipped two\nrecover 0\nlog after two\n",
         0, 2, "after two", "skipped two"},
        {"recover 0\nwait-node NoSuchNode 0.2\nlog skipped three\n", 1, 0, nullptr, "skipped three"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Starts at -1 so that a count which was never written cannot pass for the expected 0.
        int recoveries = -1;
        EXPECT_EQ(Play(c.script, &recoveries), c.code);
        EXPECT_EQ(recoveries, c.recoveries);
        if (c.reached != nullptr) {
            EXPECT_TRUE(engine().log().contains(c.reached));
        }
        // The rows share one engine log, so each uses its own wording; a repeated text could be
        // found from an earlier row.
        EXPECT_FALSE(engine().log().contains(c.skipped)) << c.skipped;
    }
    std::vector<ScriptPlayer::Step> steps;
    std::string error;
    // The number after recover is optional and may have a fraction, but a word in its place is
    // refused.
    EXPECT_TRUE(ScriptPlayer::Parse("recover\nrecover 2.5\n", &steps, &error)) << error;
    EXPECT_FALSE(ScriptPlayer::Parse("recover soon\n", &steps, &error));
}

TEST_F(ScriptPlayerTest, KeysAndTypingReachTheScene) {
    LogonScene* logon = RunLogon();
    EXPECT_EQ(Play("key back\nwait 0.1\n"), 0);
    EXPECT_NE(logon->getChildByTag(LogonScene::TAG_EXIT_BOX), nullptr) << "back opens the exit box";

    logon->onClickLogonbt();
    engine().stepFrames(1);
    auto* dialog = engine().findByType<CLogonLayer>();
    ASSERT_NE(dialog, nullptr);
    // The type step names no box, so the account box has to be the one being edited before the
    // script plays.
    dialog->onEditBoxAccountFocus();
    EXPECT_EQ(Play("type 玩家 one\n"), 0);
    EXPECT_EQ(dialog->getAccountBox()->getText(), "玩家 one");
}

}  // namespace
