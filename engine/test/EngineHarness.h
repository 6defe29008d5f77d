// Test harness for the engine and the system's tests: a Director on a fixed
// 1/60-s clock at a window size, a temporary writable path (and, when asked,
// a temporary resource root), settings in memory, the log captured, scripted
// HTTP, recorded audio and placeholder or strict pictures; frame stepping,
// touches, keys, node search and a text dump of the tree.
//
//     class MyTest : public eng::test::EngineTest {};
//     TEST_F(MyTest, Taps) {
//         auto* scene = engine().runScene(MyScene::create());
//         engine().tapNode(scene->getChildByTag(3));
//     }
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Types.h"
#include "engine/core/Director.h"
#include "engine/input/KeypadDispatcher.h"

namespace eng {
class Node;
class RecordingAudioBackend;
class Scene;
class ScriptedHttpBackend;
}  // namespace eng

namespace eng::test {

struct HarnessOptions {
    Size windowSize{960.f, 640.f};
    // Empty: keep the current resource root (the build's resources).
    std::string resourceRoot;
    // An empty temporary folder as the resource root (put files there with
    // writeResource); wins over resourceRoot.
    bool temporaryResourceRoot = false;
    // A missing picture fails instead of loading as a placeholder.
    bool strictPictures = false;
    // Lines also go to stderr (they are always captured).
    bool logToStderr = false;
    // Tear-down fails the test when more Refs live than at set-up.
    bool failOnLeaks = false;
};

class EngineHarness {
public:
    explicit EngineHarness(const HarnessOptions& options = {});
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // Resets the Director, drains the release pool, restores the resource
    // root and removes the temporary folder. Returns how many more Refs live
    // than at set-up. Called by the destructor when not called before.
    long tearDown();

    Director& director() { return Director::shared(); }
    // The Director's fixed-step clock (put back if a test replaced it).
    FixedStepClock& clock();
    LogCapture& log() { return *m_log; }
    // Fails the test once for every error line logged so far.
    void expectNoErrors() const;
    const std::string& writablePath() const { return m_writableDir; }
    const std::string& resourceRoot() const { return m_resourceDir; }
    // Writes a file under the resource root (folders made as needed).
    bool writeResource(const std::string& name, const std::string& bytes);
    // The scripted HTTP backend set for this test.
    ScriptedHttpBackend& http() { return *m_http; }
    // The recording audio backend set for this test.
    RecordingAudioBackend& audio();
    Size windowSize() const { return m_options.windowSize; }

    // ---- Frames -----------------------------------------------------------
    // Replaces the scene and steps one frame so that it is on stage.
    Scene* runScene(Scene* scene);
    void stepFrames(int frames = 1);
    // As many frames as make up the time (rounded up).
    void runSeconds(double seconds);
    // Steps until the predicate holds (checked before each frame); false when
    // frameLimit frames passed without it.
    bool runUntil(const std::function<bool()>& predicate, int frameLimit = 600);
    // The same for tests whose servers run on threads of their own: a pause
    // after each frame gives them a moment.
    bool runUntilPausing(const std::function<bool()>& predicate, int frameLimit,
                         std::chrono::microseconds pause);
    void stepFramesPausing(int frames, std::chrono::microseconds pause);
    // The application's background and foreground handlers (touches are
    // cancelled on the way out).
    void background();
    void foreground();

    // ---- Touches (world points, dispatched at once) ------------------------
    bool touchDown(int id, const Vec2& point);
    void touchMove(int id, const Vec2& point);
    void touchUp(int id, const Vec2& point);
    void touchCancel(int id, const Vec2& point);
    // Down, framesHeld frames, up. Returns whether the down was claimed.
    bool tap(const Vec2& point, int framesHeld = 1, int id = 0);
    // Down at from, one move per frame along the line, up at to.
    bool drag(const Vec2& from, const Vec2& to, int frames = 10, int id = 0);
    // Taps the world centre of the node's content rectangle.
    bool tapNode(const Node* node, int framesHeld = 1, int id = 0);
    static Vec2 worldCentre(const Node* node);

    // ---- Keys -------------------------------------------------------------
    bool key(KeypadKey key);

    // ---- Text (to the edit box being edited, limits and events applied) ----
    // Nothing happens while no box is being edited.
    void typeText(const std::string& text);
    // Erases the last character, `count` times.
    void eraseText(int count = 1);
    void pressReturn();
    void endEditing();
    bool isEditing() const;

    // ---- Tree -------------------------------------------------------------
    // Follows child tags from root (default: the running scene).
    Node* findByTagPath(const std::vector<int>& tags, Node* root = nullptr) const;
    Node* findInNotificationNode(const std::vector<int>& tags) const;
    // Depth-first, the root included.
    Node* findIf(const std::function<bool(Node*)>& predicate, Node* root = nullptr) const;
    std::vector<Node*> findAllIf(const std::function<bool(Node*)>& predicate, Node* root = nullptr) const;
    template <class T>
    T* findByType(Node* root = nullptr) const {
        return static_cast<T*>(findIf([](Node* n) { return dynamic_cast<T*>(n) != nullptr; }, root));
    }
    template <class T>
    std::vector<T*> findAllByType(Node* root = nullptr) const {
        std::vector<T*> out;
        for (Node* n : findAllIf([](Node* m) { return dynamic_cast<T*>(m) != nullptr; }, root)) {
            out.push_back(static_cast<T*>(n));
        }
        return out;
    }
    // One line per node, indented by depth: type, tag, z, position, world
    // rectangle, visibility, opacity and the node's own description.
    static std::string dumpTree(const Node* root);
    std::string dumpScene() const;

    // Timers and actions of a node, for checks.
    size_t timerCount(Node* node) const;
    size_t actionCount(Node* node) const;

private:
    Node* root(Node* given) const;

    HarnessOptions m_options;
    std::unique_ptr<LogCapture> m_log;
    std::string m_tempDir;
    std::string m_writableDir;
    std::string m_resourceDir;
    ScriptedHttpBackend* m_http = nullptr;  // owned by the HTTP client
    std::string m_previousRoot;
    size_t m_liveAtStart = 0;
    bool m_tornDown = false;
};

// A GoogleTest fixture owning one harness per test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Override to change the window size or other options.
    virtual HarnessOptions options() const { return {}; }
    EngineHarness& engine() { return *m_engine; }

private:
    std::unique_ptr<EngineHarness> m_engine;
};

}  // namespace eng::test
