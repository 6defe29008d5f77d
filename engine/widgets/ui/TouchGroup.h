// A layer holding widgets and plain nodes, with one touch handler at its
// priority for all of them. A down is claimed only when it hits a widget
// (touch enabled, enabled, visible with its ancestors, inside it through
// every transform and clipping ancestor), the top-most first. When that
// widget sits inside a list, the list takes the touch over once it becomes
// a drag: the widget gets a cancel and the list scrolls.
#pragma once

#include "engine/core/Layer.h"

namespace eng::ui {

class ListView;
class Widget;

class TouchGroup : public Layer {
public:
    static TouchGroup* create();
    bool init() override;

    void addWidget(Widget* widget);
    void removeWidget(Widget* widget);
    // The top-most widget that takes a touch at the world point, or null.
    Widget* widgetAt(const Vec2& worldPoint) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

    // Made through create() (public for makeAutoreleased).
    TouchGroup() = default;

protected:
    ~TouchGroup() override = default;

private:
    void clearTouch();
    // The held touch is over: the list ends its drag, or the widget hears a
    // release (or a cancel when `cancelled`).
    void finishTouch(Touch* touch, bool cancelled);

    Retained<Touch> m_touch;
    Retained<Widget> m_target;
    Retained<ListView> m_list;  // the list around the target, if any
    bool m_listTookOver = false;
};

}  // namespace eng::ui
