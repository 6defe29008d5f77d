/*
 * Keeps a layer's touch and keypad registrations in step with its switches and its time on stage,
 * and draws filled layers. Off stage a switch only stores its value; onEnter registers what is on
 * and onExit drops it, while a change on stage reaches the dispatcher at once. LayerColor splits
 * its colour into the node's colour and opacity, and draw joins them again.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/render/DrawContext.h"

namespace eng {

Layer* Layer::create() {
    return makeAutoreleased<Layer>();
}

bool Layer::init() {
    if (!Node::init()) {
        return false;
    }
    // Read once: the size is zero without a view, and a later change of the view does not resize
    // the layer.
    setContentSize(Director::shared().getWinSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Keeps the pivot in the middle but the position at the corner. For a 480 wide layer at x = 0
    // and scale 0.5, tx is 0 - 240 * 0.5 + 240 = 120, so it shrinks evenly from both sides.
    setIgnoreAnchorPointForPosition(true);
    return true;
}

void Layer::registerWithTouchDispatcher() {
    Director::shared().getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
}

void Layer::unregisterTouch() {
    Director::shared().getTouchDispatcher()->removeDelegate(this);
}

void Layer::setTouchEnabled(bool enabled) {
    // Switching on twice while on stage would otherwise ask the dispatcher for a second
    // registration.
    if (enabled == m_touchEnabled) {
        return;
    }
    m_touchEnabled = enabled;
    if (isRunning()) {
        if (enabled) {
            registerWithTouchDispatcher();
        } else {
            unregisterTouch();
        }
    }
}

void Layer::setTouchPriority(int priority) {
    if (priority == m_touchPriority) {
        return;
    }
    m_touchPriority = priority;
    if (m_touchEnabled && isRunning()) {
        Director::shared().getTouchDispatcher()->setPriority(this, priority);
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallows == m_swallowsTouches) {
        return;
    }
    m_swallowsTouches = swallows;
    if (m_touchEnabled && isRunning()) {
        // The flag is passed only on registration, so the handler is taken out and added anew. It
        // then counts as the latest among equal priorities. Going through the virtual hook keeps
        // an override's own choice of priority.
        unregisterTouch();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == m_keypadEnabled) {
        return;
    }
    m_keypadEnabled = enabled;
    if (isRunning()) {
        KeypadDispatcher* keypad = Director::shared().getKeypadDispatcher();
        if (enabled) {
            keypad->addDelegate(this);
        } else {
            keypad->removeDelegate(this);
        }
    }
}

void Layer::onEnter() {
    // Before the children enter, so that their handlers at the same priority
    // (registered later) are asked before this layer's.
    if (m_touchEnabled) {
        registerWithTouchDispatcher();
    }
    if (m_keypadEnabled) {
        Director::shared().getKeypadDispatcher()->addDelegate(this);
    }
    Node::onEnter();
}

void Layer::onExit() {
    // The children leave first, the reverse of onEnter. The switches keep their values, so the
    // next onEnter registers the layer again.
    Node::onExit();
    if (m_touchEnabled) {
        unregisterTouch();
    }
    if (m_keypadEnabled) {
        Director::shared().getKeypadDispatcher()->removeDelegate(this);
    }
}

// ---- LayerColor -------------------------------------------------------------------

LayerColor* LayerColor::create() {
    return makeAutoreleased<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    return makeAutoreleased<LayerColor>(color);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return makeAutoreleased<LayerColor>(color, width, height);
}

bool LayerColor::init() {
    // Opacity 0 keeps the layer unseen until setOpacity raises it.
    return init(Color4B(0, 0, 0, 0));
}

bool LayerColor::init(const Color4B& color) {
    const Size win = Director::shared().getWinSize();
    return init(color, win.width, win.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Replaces the window size set by Layer::init. The anchor is a fraction, so the pivot follows
    // to the new centre.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, getContentSize().height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(getContentSize().width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

void LayerColor::draw(DrawContext& ctx, const AffineTransform& world) {
    const Color3B& c = getColor();
    // The colour's alpha already sits in the opacity. Passing it here as well would count it
    // twice: 128 would show as about 64.
    ctx.fillRect(Rect(Vec2(), getContentSize()), world, Color4B(c, 255), getDisplayedOpacity());
}

}  // namespace eng
