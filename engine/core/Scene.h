// A scene: the root of what the Director shows. Window-sized; its position
// names its lower-left corner and it scales and turns about its centre.
//
// SceneFade hands over from the running scene to another through a colour:
// the old scene fades out in the first half, the new one in during the
// second. At the start the old scene gets exit-transition-start and the new
// one enter; at the end the old one exits and is cleaned up, then the new one
// gets transition-finished. Touches are ignored while it runs.
#pragma once

#include "engine/core/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

    // A transition in place of a scene (SceneFade) returns itself here.
    virtual class SceneFade* asTransition() { return nullptr; }

public:
    // Made through create() (public for makeAutoreleased).
    Scene() = default;

protected:
    ~Scene() override = default;
};

class SceneFade : public Scene {
public:
    // Null when scene is null.
    static SceneFade* create(float duration, Scene* scene, const Color3B& color = Color3B::black());
    using Scene::init;
    bool init(float duration, Scene* scene, const Color3B& color);

    SceneFade* asTransition() override { return this; }

    float getDuration() const { return m_duration; }
    Scene* getInScene() const { return m_inScene.get(); }
    const Color3B& getFadeColor() const { return m_color; }

    // Driven by the Director.
    float getElapsed() const { return m_elapsed; }
    void addElapsed(float dt) { m_elapsed += dt; }
    bool isDone() const;
    // Opacity of the colour cover now (rises to 255 at half time, then falls).
    uint8_t coverOpacity() const;
    // True while the outgoing scene is the one shown.
    bool showsOutgoing() const;

public:
    // Made through create() (public for makeAutoreleased).
    SceneFade() = default;

protected:
    ~SceneFade() override = default;

private:
    float m_duration = 0.f;
    float m_elapsed = 0.f;
    Retained<Scene> m_inScene;
    Color3B m_color = Color3B::black();
};

}  // namespace eng
