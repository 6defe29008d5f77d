/*
 * Sets up window-sized scenes and works out the timing of a fade. The fade's state is its elapsed
 * time, advanced through addElapsed; the cover's opacity, the scene shown and the end all follow
 * from it.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/CoreConstants.h"
#include "engine/core/Director.h"

namespace eng {

Scene* Scene::create() {
    return makeAutoreleased<Scene>();
}

bool Scene::init() {
    if (!Node::init()) {
        return false;
    }
    setContentSize(Director::shared().getWinSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    return true;
}

SceneFade* SceneFade::create(float duration, Scene* scene, const Color3B& color) {
    if (!scene) {
        ENG_LOGE("scene", "SceneFade: no scene to show");
        return nullptr;
    }
    return makeAutoreleased<SceneFade>(duration, scene, color);
}

bool SceneFade::init(float duration, Scene* scene, const Color3B& color) {
    if (!scene || !Scene::init()) {
        return false;
    }
    m_duration = std::max(duration, 0.f);
    m_inScene = scene;
    m_color = color;
    return true;
}

bool SceneFade::isDone() const {
    // The tolerance absorbs rounding in the summed frame times; a zero duration is done at once.
    return double(m_elapsed) >= double(m_duration) - core::kTimeTolerance;
}

uint8_t SceneFade::coverOpacity() const {
    if (m_duration <= 0.f) {
        return 0;
    }
    // With duration 2 and 0.5 elapsed, t is 0.25, cover 0.5 and the result 128. Cover is full at
    // half time, just when showsOutgoing switches.
    const float t = std::clamp(m_elapsed / m_duration, 0.f, 1.f);
    const float cover = t < 0.5f ? t * 2.f : (1.f - t) * 2.f;
    return uint8_t(std::clamp(cover * 255.f + 0.5f, 0.f, 255.f));
}

bool SceneFade::showsOutgoing() const {
    return m_duration > 0.f && m_elapsed < m_duration * 0.5f;
}

}  // namespace eng
