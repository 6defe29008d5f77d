// Shared set-up of the UI kit tests: a fresh engine per test, the screen
// scale measured from the test window, an empty remote-key listener stack,
// and a scene that forwards the remote's enter and arrows to the focus tool
// as the system's scenes do.
#pragma once

#include "Common/AutoScreenSize.h"
#include "Widgets/TVFocus.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/test/EngineHarness.h"

namespace uitest {

class KeyForwardingLayer : public eng::Layer {
public:
    static KeyForwardingLayer* create() { return eng::makeAutoreleased<KeyForwardingLayer>(); }
    bool init() override {
        if (!eng::Layer::init()) {
            return false;
        }
        setKeypadEnabled(true);
        return true;
    }
    void keyEnterClicked() override { CTVFocusTool::GetTVFocusTool()->OnActionTV(3); }
    void keyArrowClicked(int code) override { CTVFocusTool::GetTVFocusTool()->OnActionTV(code); }
};

// A full-window layer under the nodes under test that claims every touch
// it sees, counting them.
class TouchProbe : public eng::Layer {
public:
    static TouchProbe* create() { return eng::makeAutoreleased<TouchProbe>(); }
    bool init() override {
        if (!eng::Layer::init()) {
            return false;
        }
        setTouchEnabled(true);
        setSwallowsTouches(true);
        return true;
    }
    bool onTouchBegan(eng::Touch*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

class UiTest : public eng::test::EngineTest {
protected:
    void SetUp() override {
        eng::test::EngineTest::SetUp();
        CAutoScreenSize::resetForTest();
        CTVFocusTool::GetTVFocusTool()->clearForTest();
    }
    void TearDown() override {
        CTVFocusTool::GetTVFocusTool()->clearForTest();
        eng::test::EngineTest::TearDown();
        CAutoScreenSize::resetForTest();
    }
    // A running scene holding a key-forwarding layer (tag 1), which is
    // returned as the parent for the nodes under test.
    eng::Layer* stage() {
        eng::Scene* scene = eng::Scene::create();
        KeyForwardingLayer* layer = KeyForwardingLayer::create();
        scene->addChild(layer, 0, 1);
        engine().runScene(scene);
        return layer;
    }
};

}  // namespace uitest
