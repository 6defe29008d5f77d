// Layers: window-sized nodes whose position names the lower-left corner and
// which scale and turn about their centre. A layer can take touches (one
// targeted handler at its priority, registered before its children enter, so
// its children's same-priority handlers are asked first) and keypad keys.
#pragma once

#include "engine/core/CoreConstants.h"
#include "engine/core/Node.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"

namespace eng {

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    bool init() override;

    // Registers or drops the handler at once when on stage, else on enter.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    // Default 0. Applies at once while registered (the handler keeps its
    // place among equal priorities).
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    // Default false. Applies at once while registered.
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    // The registration hook: the default adds a targeted handler at the
    // layer's priority and swallow flag. Overrides may choose another
    // priority, or register nothing.
    virtual void registerWithTouchDispatcher();

    // Keys go to the layer while it is on stage and the switch is on.
    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    // Down claims nothing by default.
    bool onTouchBegan(Touch* touch) override { return false; }

    void onEnter() override;
    void onExit() override;

public:
    // Made through create() (public for makeAutoreleased).
    Layer() = default;

protected:
    ~Layer() override = default;

private:
    void unregisterTouch();
    bool m_touchEnabled = false;
    bool m_keypadEnabled = false;
    bool m_swallowsTouches = false;
    int m_touchPriority = core::kDefaultTouchPriority;
};

// A layer filled with one colour, of any size and position.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void draw(DrawContext& ctx, const AffineTransform& world) override;

public:
    // Made through create() (public for makeAutoreleased).
    LayerColor() = default;

protected:
    ~LayerColor() override = default;
};

}  // namespace eng
