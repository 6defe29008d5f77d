// The widget kit the chat pages are built from: widgets take touches only
// through a TouchGroup (one handler for the group), which hands a touch to
// the top-most widget under it and lets an enclosing list take the touch
// over once it turns into a drag.
//
// A widget's touch sequence: began; moved while held (leaving the widget
// unhighlights it); ended when released over it, cancelled when released
// outside or cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Node.h"

namespace eng {
class Sprite;
class Touch;
}  // namespace eng

namespace eng::ui {

enum class TouchEventType : uint8_t { Began = 0, Moved = 1, Ended = 2, Canceled = 3 };

// A handler receiving the widget (as its sender) and the event.
using TouchHandler = void (Ref::*)(Ref* sender, TouchEventType type);
// Turns &Class::method into a TouchHandler.
#define ENG_UI_TOUCH_HANDLER(method) static_cast<::eng::ui::TouchHandler>(&method)

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Widget*, TouchEventType)>;

    static Widget* create();
    bool init() override;

    // Off by default for plain widgets and layouts, on for buttons and lists.
    virtual void setTouchEnabled(bool enabled) { m_touchEnabled = enabled; }
    bool isTouchEnabled() const { return m_touchEnabled; }
    // A disabled widget takes no touches.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isHighlighted() const { return m_highlighted; }

    // The content size.
    virtual void setSize(const Size& size) { setContentSize(size); }
    const Size& getSize() const { return getContentSize(); }

    // The target is not retained (it usually owns the widget); it and the
    // widget are held during each call.
    void addTouchEventListener(Ref* target, TouchHandler handler);
    void setTouchCallback(TouchCallback callback) { m_callback = std::move(callback); }

    // Inside the content rectangle and inside every clipping ancestor.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Whether the widget clips its children (and so their hit areas).
    virtual bool isClippingContent() const { return false; }

    // The touch sequence, called by the group.
    virtual void touchPressed(Touch* touch);
    virtual void touchMoved(Touch* touch);
    virtual void touchReleased(Touch* touch);
    virtual void touchCancelled(Touch* touch);

    // Made through create() (public for makeAutoreleased).
    Widget() = default;

protected:
    ~Widget() override = default;
    virtual void onHighlightChanged() {}
    void setHighlighted(bool highlighted);
    void sendTouchEvent(TouchEventType type);

private:
    Ref* m_target = nullptr;  // not retained
    TouchHandler m_handler = nullptr;
    TouchCallback m_callback;
    bool m_touchEnabled = false;
    bool m_enabled = true;
    bool m_highlighted = false;
};

// A box of a size holding nodes and widgets; anchor (0, 0). Subclasses may
// take touches through the listener.
class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;

    // Children outside the box are neither drawn nor hit.
    void setClippingEnabled(bool clip) { m_clipping = clip; }
    bool isClippingEnabled() const { return m_clipping; }
    bool isClippingContent() const override { return m_clipping; }

    void visit(DrawContext& ctx, const AffineTransform& parentWorld) override;

    // Made through create() (public for makeAutoreleased).
    Layout() = default;

protected:
    ~Layout() override = default;

private:
    bool m_clipping = false;
};

// A button of two pictures: normal, and pressed while held over it. The
// content size is the normal picture's; anchor at the centre.
class Button : public Widget {
public:
    static Button* create();
    // Null when the normal picture (or a named pressed one) cannot be had.
    static Button* create(const std::string& normalFile, const std::string& pressedFile = std::string());
    bool init() override;
    bool loadTextures(const std::string& normalFile, const std::string& pressedFile);

    Sprite* getNormalSprite() const { return m_normal.get(); }
    Sprite* getPressedSprite() const { return m_pressed.get(); }

    // Made through create() (public for makeAutoreleased).
    Button() = default;

protected:
    ~Button() override;
    void onHighlightChanged() override;

private:
    Retained<Sprite> m_normal;  // children
    Retained<Sprite> m_pressed;
};

}  // namespace eng::ui
