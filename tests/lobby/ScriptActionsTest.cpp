// The script player's "call" steps: an action the program registered runs at
// its step; an unknown name or an action that cannot run fails the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptPlayer.h"
#include "engine/test/EngineHarness.h"

namespace {

class ScriptActions : public eng::test::EngineTest {
protected:
    void TearDown() override {
        ScriptPlayer::RegisterAction("count", nullptr);
        ScriptPlayer::RegisterAction("refuse", nullptr);
        eng::test::EngineTest::TearDown();
    }
    int Play(const std::string& script) {
        std::vector<ScriptPlayer::Step> steps;
        std::string error;
        EXPECT_TRUE(ScriptPlayer::Parse(script, &steps, &error)) << error;
        int code = -1;
        auto* player = new ScriptPlayer(steps, engine().writablePath());
        player->setFinished([&code](int c) { code = c; });
        player->start();
        for (int i = 0; i < 100 && !player->isDone(); ++i) {
            engine().stepFrames(1);
        }
        EXPECT_TRUE(player->isDone());
        player->release();
        return code;
    }
};

TEST_F(ScriptActions, ACallRunsItsActionAndAMissingOrRefusingOneFailsTheRun) {
    int calls = 0;
    ScriptPlayer::RegisterAction("count", [&calls] {
        ++calls;
        return true;
    });
    ScriptPlayer::RegisterAction("refuse", [] { return false; });
    struct Case {
        const char* script;
        int code;
        int calls;
    } const cases[] = {
        {"call count\ncall count\n", 0, 2},
        {"call nothing-there\ncall count\n", 1, 0},
        {"call refuse\ncall count\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        calls = 0;
        EXPECT_EQ(Play(c.script), c.code);
        EXPECT_EQ(calls, c.calls);
    }
    std::vector<ScriptPlayer::Step> steps;
    std::string error;
    EXPECT_FALSE(ScriptPlayer::Parse("call\n", &steps, &error)) << "a call needs its name";
    ScriptPlayer::RegisterAction("count", nullptr);
    EXPECT_EQ(Play("call count\n"), 1) << "a removed action is gone";
}

}  // namespace
