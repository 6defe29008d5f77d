// The script player's "call" steps: an action the program registered runs at
// its step; an unknown name or an action that cannot run fails the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptPlayer.h"
#include "engine/core/Layer.h"
#include "engine/core/NodeDump.h"
#include "engine/core/Scene.h"
#include "engine/test/EngineHarness.h"

namespace {

class ScriptActions : public eng::test::EngineTest {
protected:
    void TearDown() override {
        // Registrations are static and outlive the test, while the "count" action holds a
        // reference to a local of the test body. A null action removes the entry before anything
        // could call it again.
        ScriptPlayer::RegisterAction("count", nullptr);
        ScriptPlayer::RegisterAction("refuse", nullptr);
        eng::test::EngineTest::TearDown();
    }
    // Parses and plays a script, stepping at most 100 frames, and returns the code passed to the
    // finished callback. A result of -1 means the callback never ran.
    int Play(const std::string& script) {
        std::vector<ScriptPlayer::Step> steps;
        std::string error;
        EXPECT_TRUE(ScriptPlayer::Parse(script, &steps, &error)) << error;
        int code = -1;
        auto* player = new ScriptPlayer(steps, engine().writablePath());
        // The callback writes to a local, so it must not run after Play returns; the player is
        // released only after the loop has ended.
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
    // In the second case the unknown name ends the run with code 1 before "call count" is reached,
    // so calls stays 0. The first case runs both steps and gives 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        calls = 0;
        EXPECT_EQ(Play(c.script), c.code);
        EXPECT_EQ(calls, c.calls);
    }
    std::vector<ScriptPlayer::Step> steps;
    std::string error;
    // A missing name is caught while parsing, whereas an unknown name parses well and fails only
    // when its step is played.
    EXPECT_FALSE(ScriptPlayer::Parse("call\n", &steps, &error)) << "a call needs its name";
    ScriptPlayer::RegisterAction("count", nullptr);
    EXPECT_EQ(Play("call count\n"), 1) << "a removed action is gone";
}

TEST_F(ScriptActions, AHandlerStepRunsTheOperationRegisteredForTheNodesType) {
    eng::Scene* scene = eng::Scene::create();
    engine().runScene(scene);
    eng::Layer* layer = eng::Layer::create();
    // Tag 7 is what the path form of a handler step addresses: the scene's type name followed by
    // "/7" leads to this layer.
    scene->addChild(layer, 0, 7);
    engine().stepFrames(1);
    // The name is asked for at run time, so the scripts don't depend on how a type is spelled.
    const std::string type = eng::nodeTypeName(layer);
    int runs = 0;
    eng::Node* seen = nullptr;
    ScriptPlayer::RegisterHandler(type, "poke", [&](eng::Node& node) {
        ++runs;
        seen = &node;
        return true;
    });
    ScriptPlayer::RegisterHandler(type, "refuse", [](eng::Node&) { return false; });
    const struct {
        std::string script;
        int code;
        int runs;
    } cases[] = {
        {"handler " + type + " poke\n", 0, 1},    {"handler " + eng::nodeTypeName(scene) + "/7 poke\n", 0, 1},
        {"handler " + type + " unknown\n", 1, 0}, {"handler " + type + " refuse\n", 1, 0},
        {"handler NoSuchNode poke\n", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        runs = 0;
        EXPECT_EQ(Play(c.script), c.code);
        EXPECT_EQ(runs, c.runs);
    }
    // seen is not reset between cases, so it holds the node of the last successful one, the path
    // form. This shows that the path led to the layer and not to the scene.
    EXPECT_EQ(seen, layer);
    std::vector<ScriptPlayer::Step> steps;
    std::string error;
    EXPECT_FALSE(ScriptPlayer::Parse("handler " + type + "\n", &steps, &error)) << "a handler needs its name";
    // The "poke" handler captures locals by reference, and TearDown removes only actions, so
    // handlers have to be removed here.
    ScriptPlayer::RegisterHandler(type, "poke", nullptr);
    ScriptPlayer::RegisterHandler(type, "refuse", nullptr);
    EXPECT_EQ(Play("handler " + type + " poke\n"), 1) << "a removed handler is gone";
}

}  // namespace
