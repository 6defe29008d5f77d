#include "Views/Scenes/Logonscene/SplashLayer.h"

#include "engine/base/Log.h"

eng::Scene* SplashLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    SplashLayer* layer = SplashLayer::create();
    if (layer != nullptr) {
        scene->addChild(layer);
    }
    return scene;
}

SplashLayer* SplashLayer::create() {
    return eng::makeAutoreleased<SplashLayer>();
}

bool SplashLayer::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    ENG_LOGI("splash", "splash scene not built yet");
    return true;
}
