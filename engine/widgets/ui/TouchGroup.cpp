/*
 * Carries one touch at a time from the layer to the widget under it. A down searches the node tree
 * for a target and notes the nearest list around it; moves go to the target until that list claims
 * the touch, and to the list from then on. An up or a cancel clears the held state first and then
 * tells the side that has the touch. The held touch, target, list and take-over flag are set
 * together and cleared together, and events for another touch are ignored.
 */
#include "engine/widgets/ui/TouchGroup.h"

#include "engine/widgets/WidgetGeometry.h"
#include "engine/widgets/ui/ListView.h"
#include "engine/widgets/ui/Widget.h"

namespace eng::ui {
namespace {

// Depth first, the top-most child first, then the node itself.
Widget* findWidget(Node* node, const Vec2& worldPoint) {
    const std::vector<Node*>& children = node->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // A hidden node takes its whole subtree out of the search. A disabled widget does not: its
        // own flags are tested after its children, which can still be found.
        if (!(*it)->isVisible()) {
            continue;
        }
        if (Widget* found = findWidget(*it, worldPoint)) {
            return found;
        }
    }
    auto* widget = dynamic_cast<Widget*>(node);
    if (widget && widget->isTouchEnabled() && widget->isEnabled() && widget->hitTest(worldPoint)) {
        return widget;
    }
    return nullptr;
}

ListView* enclosingList(const Widget* widget) {
    for (Node* n = widget->getParent(); n; n = n->getParent()) {
        if (auto* list = dynamic_cast<ListView*>(n)) {
            // The nearest list settles it: with its touches off the answer is null, and a list
            // further out is not tried.
            return list->isTouchEnabled() ? list : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

TouchGroup* TouchGroup::create() {
    return makeAutoreleased<TouchGroup>();
}

bool TouchGroup::init() {
    if (!Layer::init()) {
        return false;
    }
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void TouchGroup::addWidget(Widget* widget) {
    if (widget) {
        addChild(widget);
    }
}

void TouchGroup::removeWidget(Widget* widget) {
    if (widget && widget->getParent() == this) {
        removeChild(widget, true);
    }
}

Widget* TouchGroup::widgetAt(const Vec2& worldPoint) const {
    if (!isVisibleWithAncestors(this)) {
        return nullptr;
    }
    return findWidget(const_cast<TouchGroup*>(this), worldPoint);
}

bool TouchGroup::onTouchBegan(Touch* touch) {
    if (!touch || m_touch) {
        return false;
    }
    Widget* widget = widgetAt(touch->getLocation());
    if (!widget) {
        return false;
    }
    Retained<TouchGroup> self(this);
    // The state is stored before the handlers run, so if one of them leads to onExit, the cleared
    // state stays cleared.
    m_touch = touch;
    m_target = widget;
    m_list = enclosingList(widget);
    m_listTookOver = false;
    if (m_list) {
        m_list->interceptPressed(touch);
    }
    widget->touchPressed(touch);
    return true;
}

void TouchGroup::onTouchMoved(Touch* touch) {
    if (!touch || touch != m_touch.get() || !m_target) {
        return;
    }
    Retained<TouchGroup> self(this);
    // The list is asked on each move until it agrees; the flag then holds until the touch is over,
    // so the widget gets one cancel and no further moves.
    if (m_list && !m_listTookOver && m_list->wantsTouch(touch)) {
        m_listTookOver = true;
        Retained<Widget> target = m_target;
        target->touchCancelled(touch);
    }
    if (m_listTookOver) {
        // Tested again because the cancel handler above may have led to clearTouch.
        if (m_list) {
            m_list->dragMoved(touch);
        }
        return;
    }
    Retained<Widget> target = m_target;
    target->touchMoved(touch);
}

void TouchGroup::onTouchEnded(Touch* touch) {
    finishTouch(touch, false);
}

void TouchGroup::onTouchCancelled(Touch* touch) {
    finishTouch(touch, true);
}

void TouchGroup::finishTouch(Touch* touch, bool cancelled) {
    if (!touch || touch != m_touch.get()) {
        return;
    }
    Retained<TouchGroup> self(this);
    // Copied out before clearTouch, so a handler that comes back into the group finds it free,
    // while these references keep both objects alive through the call.
    Retained<Widget> target = m_target;
    Retained<ListView> list = m_list;
    const bool listTookOver = m_listTookOver;
    clearTouch();
    if (listTookOver) {
        if (list) {
            list->dragEnded(touch);
        }
    } else if (target) {
        if (cancelled) {
            target->touchCancelled(touch);
        } else {
            target->touchReleased(touch);
        }
    }
}

void TouchGroup::clearTouch() {
    m_touch = nullptr;
    m_target = nullptr;
    m_list = nullptr;
    m_listTookOver = false;
}

void TouchGroup::onExit() {
    clearTouch();
    Layer::onExit();
}

}  // namespace eng::ui
