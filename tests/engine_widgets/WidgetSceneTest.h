// The fixture the widget tests start from: a running empty scene, and a
// failure for any object still alive when the test ends.
#pragma once

#include "engine/core/Scene.h"
#include "engine/test/EngineHarness.h"

namespace eng {

class WidgetSceneTest : public test::EngineTest {
protected:
    test::HarnessOptions options() const override {
        test::HarnessOptions o;
        o.failOnLeaks = true;
        return o;
    }
    void SetUp() override {
        test::EngineTest::SetUp();
        scene = engine().runScene(Scene::create());
    }

    Scene* scene = nullptr;
};

}  // namespace eng
