/*
 * Turns the touch calls made on a widget into highlight changes and listener events, and builds a
 * clipping box and a two-picture button on that. Each touch call sets the highlight first and
 * sends its event second, so a listener reads the new state. One hit test, which takes in clipping
 * ancestors, decides both the highlight on a move and whether a release counts as Ended or
 * Canceled. The button follows the highlight through onHighlightChanged, which swaps its pictures.
 */
#include "engine/widgets/ui/Widget.h"

#include "engine/input/Touch.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/WidgetGeometry.h"

namespace eng::ui {

// ---- Widget -----------------------------------------------------------------------

Widget* Widget::create() {
    return makeAutoreleased<Widget>();
}

bool Widget::init() {
    return Node::init();
}

// Replaces the earlier target and handler. The callback from setTouchCallback is stored apart, and
// when both are set both are called, the callback first.
void Widget::addTouchEventListener(Ref* target, TouchHandler handler) {
    m_target = target;
    m_handler = handler;
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    if (!hitsContent(this, worldPoint)) {
        return false;
    }
    // A point on the widget may still be clipped out of view. With a widget 100 wide in a clipping
    // box 60 wide, left edges together, a touch at x = 80 is inside the widget but outside the
    // box, so it misses.
    for (const Node* n = getParent(); n; n = n->getParent()) {
        if (const auto* w = dynamic_cast<const Widget*>(n)) {
            if (w->isClippingContent() && !hitsContent(w, worldPoint)) {
                return false;
            }
        } else if (const auto* scroll = dynamic_cast<const ScrollView*>(n)) {
            if (!scroll->containsWorldPoint(worldPoint)) {
                return false;
            }
        }
    }
    return true;
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        onHighlightChanged();
    }
}

void Widget::sendTouchEvent(TouchEventType type) {
    Retained<Widget> self(this);
    // Retained before the callback runs, since m_target does not own the object and the callback
    // could release it.
    Retained<Ref> target(m_target);
    if (m_callback) {
        // A copy is called, because the callback may set a new one and so destroy m_callback while
        // it is running.
        TouchCallback callback = m_callback;
        callback(this, type);
    }
    if (target && m_handler) {
        (target.get()->*m_handler)(this, type);
    }
}

void Widget::touchPressed(Touch* touch) {
    setHighlighted(true);
    sendTouchEvent(TouchEventType::Began);
}

void Widget::touchMoved(Touch* touch) {
    setHighlighted(touch && hitTest(touch->getLocation()));
    sendTouchEvent(TouchEventType::Moved);
}

void Widget::touchReleased(Touch* touch) {
    // A null touch counts as outside and so ends in Canceled.
    const bool over = touch && hitTest(touch->getLocation());
    setHighlighted(false);
    sendTouchEvent(over ? TouchEventType::Ended : TouchEventType::Canceled);
}

void Widget::touchCancelled(Touch* touch) {
    setHighlighted(false);
    sendTouchEvent(TouchEventType::Canceled);
}

// ---- Layout -----------------------------------------------------------------------

Layout* Layout::create() {
    return makeAutoreleased<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.f, 0.f));
    return true;
}

void Layout::visit(DrawContext& ctx, const AffineTransform& parentWorld) {
    if (!m_clipping || !isVisible()) {
        Widget::visit(ctx, parentWorld);
        return;
    }
    // The mask is filled before Widget::visit, so this node's own transform is worked out here.
    // Widget::visit still gets parentWorld.
    const AffineTransform world = parentWorld.concat(getNodeToParentTransform());
    const Size& size = getContentSize();
    ctx.beginMask();
    ctx.fillRect(Rect(0.f, 0.f, size.width, size.height), world, Color4B(255, 255, 255, 255), 255);
    ctx.endMask(false, 1.f);
    Widget::visit(ctx, parentWorld);
    ctx.popClip();
}

// ---- Button -----------------------------------------------------------------------

Button::~Button() = default;

Button* Button::create() {
    return makeAutoreleased<Button>();
}

Button* Button::create(const std::string& normalFile, const std::string& pressedFile) {
    Button* button = create();
    if (button && !button->loadTextures(normalFile, pressedFile)) {
        return nullptr;  // the pool releases it
    }
    return button;
}

bool Button::init() {
    if (!Widget::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTouchEnabled(true);
    return true;
}

bool Button::loadTextures(const std::string& normalFile, const std::string& pressedFile) {
    // Both pictures are made before anything changes, so a failed load leaves the button as it
    // was. An empty pressedFile is valid and means no pressed picture.
    Sprite* normal = Sprite::create(normalFile);
    Sprite* pressed = pressedFile.empty() ? nullptr : Sprite::create(pressedFile);
    if (!normal || (!pressedFile.empty() && !pressed)) {
        return false;
    }
    for (Sprite* old : {m_normal.get(), m_pressed.get()}) {
        // The getters hand these sprites out, so one may have been moved to another parent; it is
        // then left there.
        if (old && old->getParent() == this) {
            removeChild(old, true);
        }
    }
    m_normal = normal;
    m_pressed = pressed;
    setContentSize(normal->getContentSize());
    for (Sprite* s : {normal, pressed}) {
        if (s) {
            s->setAnchorPoint(Vec2(0.5f, 0.5f));
            // Both are centred on the normal picture. If that is 100 x 40, the centre is (50, 20),
            // and a pressed picture of 110 x 44 sticks out by 5 at the sides and 2 above and
            // below.
            s->setPosition(Vec2(getContentSize().width * 0.5f, getContentSize().height * 0.5f));
            addChild(s);
        }
    }
    // setHighlighted calls this only on a change, so new sprites loaded while the button is held
    // need it here.
    onHighlightChanged();
    return true;
}

void Button::onHighlightChanged() {
    // Without a pressed picture this stays false, and the normal one remains visible while held.
    const bool pressedShown = isHighlighted() && m_pressed;
    if (m_normal) {
        m_normal->setVisible(!pressedShown);
    }
    if (m_pressed) {
        m_pressed->setVisible(pressedShown);
    }
}

}  // namespace eng::ui
