// SplashLayer: the first scene of the app. For now a placeholder that only
// says in the log that the splash is not built yet; the splash with its
// start-up loading replaces it.
#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

class SplashLayer : public eng::Layer {
public:
    // A scene holding the splash layer.
    static eng::Scene* scene();
    static SplashLayer* create();
    bool init() override;

    SplashLayer() = default;

protected:
    ~SplashLayer() override = default;
};
