// A running scene with one node on stage, and helpers to count frames.
#pragma once

#include <functional>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/test/EngineHarness.h"

namespace eng::actions_test {

// Records the frame in which each call-back ran.
class Recorder : public Ref {
public:
    Recorder() = default;
    bool init() { return true; }
    static Recorder* create() { return makeAutoreleased<Recorder>(); }

    // Reads the counter when the call-back runs, so frame must be set first; the fixture's SetUp
    // does that.
    void call() { frames.push_back(*frame); }
    // Goes through call(), so the frame is noted as well and frames grows with every kind of
    // call-back.
    void callWithNode(Node* node) {
        nodes.push_back(node);
        call();
    }
    // Adds to all three lists: one call through here gives one payload, one node and one frame.
    void callWithData(Node* node, void* data) {
        payloads.push_back(data);
        callWithNode(node);
    }

    const int* frame = nullptr;
    std::vector<int> frames;
    std::vector<Node*> nodes;
    std::vector<void*> payloads;
};

// A node that notes its own destruction.
class ProbeNode : public Node {
public:
    // The flag is handed over after construction because the node is made without arguments. It
    // must outlive the node, whose destructor writes to it.
    static ProbeNode* create(bool* destroyed) {
        auto* node = makeAutoreleased<ProbeNode>();
        if (node) {
            node->m_destroyed = destroyed;
        }
        return node;
    }
    ~ProbeNode() override {
        if (m_destroyed) {
            *m_destroyed = true;
        }
    }

private:
    bool* m_destroyed = nullptr;
};

// Holds the scene and the node as plain pointers. The recorder is retained, because only the
// tests' call-backs would otherwise refer to it.
class ActionTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        scene = engine().runScene(Scene::create());
        node = Node::create();
        scene->addChild(node);
        recorder = Recorder::create();
        recorder->frame = &frame;
    }

    void TearDown() override {
        // The recorder is let go before the base class takes the engine down.
        recorder = nullptr;
        test::EngineTest::TearDown();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Raised before the engine runs the frame, so a call-back in the first step records 1,
            // not 0.
            ++frame;
            engine().stepFrames(1);
        }
    }

    // Frames until the node has no running action (limit: 100000).
    int framesUntilIdle(Node* n) {
        // Goes through step(), so the shared frame counter moves on too. An action without end
        // makes this return 100000 instead of hanging the test.
        int frames = 0;
        while (n->getNumberOfRunningActions() > 0 && frames < 100000) {
            step();
            ++frames;
        }
        return frames;
    }

    CallFunc* record() { return CallFunc::create(recorder.get(), &Recorder::call); }

    Scene* scene = nullptr;
    Node* node = nullptr;
    Retained<Recorder> recorder;
    int frame = 0;
};

}  // namespace eng::actions_test
