/*
 * Stacks widgets down from the top of an inner container and scrolls by moving that container.
 * Drags, immediate scrolls and new layouts set the offset through moveInnerTo, which sends the
 * scrolling and edge events. In a timed scroll an action moves the container, and a scheduled tick
 * replays each step through moveInnerTo so that the same events go out. Touches on the list itself
 * use the same press, drag and end steps as touches taken over from an item.
 */
#include "engine/widgets/ui/ListView.h"

#include <algorithm>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/input/Touch.h"
#include "engine/widgets/WidgetConstants.h"

namespace eng::ui {

ListView* ListView::create() {
    return makeAutoreleased<ListView>();
}

bool ListView::init() {
    if (!Layout::init()) {
        return false;
    }
    m_inner = Node::create();
    if (!m_inner) {
        return false;
    }
    addChild(m_inner.get());
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

void ListView::setSize(const Size& size) {
    // Measured before the resize, because topOffset depends on the view and content heights that
    // are about to change.
    const float fromTop = getInnerOffset() - topOffset();
    Layout::setSize(size);
    layoutItems();
    // With content 500 high and a view growing from 200 to 260, the top moves from −300 to −240;
    // an offset of −250 was 50 from the top and becomes −190.
    moveInnerTo(topOffset() + fromTop);
}

float ListView::getInnerOffset() const {
    return m_inner ? m_inner->getPositionY() : 0.f;
}

float ListView::topOffset() const {
    if (!m_inner) {
        return 0.f;
    }
    return getContentSize().height - m_inner->getContentSize().height;
}

// ---- Items -----------------------------------------------------------------------

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, int(m_items.size()));
}

void ListView::insertCustomItem(Widget* item, int index) {
    // An item that already has a parent is refused, which includes one already in this list.
    if (!item || item->getParent()) {
        return;
    }
    // A negative index inserts at the front.
    const size_t at = index < 0 ? 0 : std::min(size_t(index), m_items.size());
    m_items.insert(m_items.begin() + long(at), item);
    m_inner->addChild(item);
    refreshView();
}

void ListView::removeItem(int index) {
    if (index < 0 || size_t(index) >= m_items.size()) {
        return;
    }
    // Keeps the item alive after the list lets go of it, for the removal from the container.
    Retained<Widget> item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    // The item may already have been taken out of the container by other means.
    if (item->getParent() == m_inner.get()) {
        m_inner->removeChild(item.get(), true);
    }
    refreshView();
}

void ListView::removeAllItems() {
    m_items.clear();
    m_inner->removeAllChildren();
    refreshView();
}

Widget* ListView::getItem(int index) const {
    if (index < 0 || size_t(index) >= m_items.size()) {
        return nullptr;
    }
    return m_items[size_t(index)].get();
}

std::vector<Widget*> ListView::getItems() const {
    std::vector<Widget*> out;
    out.reserve(m_items.size());
    for (const Retained<Widget>& item : m_items) {
        out.push_back(item.get());
    }
    return out;
}

int ListView::getIndex(const Widget* item) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == item) {
            return int(i);
        }
    }
    return -1;
}

void ListView::refreshView() {
    // The distance from the top stays, so the rows in view stay in view.
    const float fromTop = getInnerOffset() - topOffset();
    layoutItems();
    // While a scroll animation runs, its action sets the position, and a move from here would
    // compete with it.
    if (!m_inner->getActionByTag(kScrollAnimationTag)) {
        moveInnerTo(topOffset() + fromTop);
    }
}

void ListView::layoutItems() {
    float total = 0.f;
    for (const Retained<Widget>& item : m_items) {
        total += item->getContentSize().height;
    }
    const Size view = getContentSize();
    // The container is never shorter than the view, so topOffset is at most 0 and a short list
    // hangs from the top: items totalling 120 in a view of 200 give a height of 200, and a first
    // item 50 high spans 150 to 200.
    const float height = std::max(total, view.height);
    m_inner->setContentSize(Size(view.width, height));
    float top = height;
    for (const Retained<Widget>& item : m_items) {
        const Size size = item->getContentSize();
        // Positions refer to the anchor, so the item is shifted by its share of the size: a 100 by
        // 50 item anchored at its middle goes to x 50 and 25 above its lower edge. One that
        // ignores its anchor is placed by its lower-left corner.
        const Vec2 anchor = item->isIgnoreAnchorPointForPosition() ? Vec2() : item->getAnchorPoint();
        top -= size.height;
        item->setPosition(Vec2(anchor.x * size.width, top + anchor.y * size.height));
    }
}

// ---- Scrolling -------------------------------------------------------------------

void ListView::moveInnerTo(float y) {
    const float before = getInnerOffset();
    m_inner->setPositionY(y);
    // An unchanged offset sends no events.
    if (y == before) {
        return;
    }
    sendScrollEvent(ScrollEventType::Scrolling);
    const float top = topOffset();
    // The top is the lowest offset, and the event marks reaching it, not staying there: with the
    // top at −300, a move from −290 to −300 sends it, and a further pull to −310 does not.
    if (y <= top && before > top) {
        sendScrollEvent(ScrollEventType::ScrollToTop);
    }
    if (y >= bottomOffset() && before < bottomOffset()) {
        sendScrollEvent(ScrollEventType::ScrollToBottom);
    }
}

void ListView::stopAnimation() {
    m_inner->stopActionByTag(kScrollAnimationTag);
    // The tick goes with the action, or it would keep running with nothing to report.
    unschedule(ENG_SCHEDULE(ListView::animationTick));
}

void ListView::scrollTo(float y, float time, bool attenuated) {
    stopAnimation();
    if (time <= 0.f) {
        moveInnerTo(y);
        return;
    }
    ActionInterval* move = MoveTo::create(time, Vec2(m_inner->getPositionX(), y));
    Action* action = attenuated ? static_cast<Action*>(EaseExponentialOut::create(move)) : move;
    if (!action) {
        return;
    }
    action->setTag(kScrollAnimationTag);
    // The first tick compares against this offset to see whether the action has moved the
    // container.
    m_lastAnimated = getInnerOffset();
    m_inner->runAction(action);
    schedule(ENG_SCHEDULE(ListView::animationTick));
}

void ListView::animationTick(float dt) {
    // The tick that finds the action gone still reports the last move before it unschedules
    // itself.
    const bool running = m_inner->getActionByTag(kScrollAnimationTag) != nullptr;
    const float now = getInnerOffset();
    if (now != m_lastAnimated) {
        // The action already moved the container; report as a move from the
        // last seen offset.
        m_inner->setPositionY(m_lastAnimated);
        m_lastAnimated = now;
        moveInnerTo(now);
    }
    if (!running) {
        unschedule(ENG_SCHEDULE(ListView::animationTick));
    }
}

void ListView::scrollToBottom(float time, bool attenuated) {
    scrollTo(bottomOffset(), time, attenuated);
}

void ListView::scrollToTop(float time, bool attenuated) {
    scrollTo(topOffset(), time, attenuated);
}

void ListView::addEventListenerScrollView(Ref* target, ScrollHandler handler) {
    m_target = target;
    m_handler = handler;
}

void ListView::sendScrollEvent(ScrollEventType type) {
    // A handler may remove the list, so it is held until both handlers have run.
    Retained<ListView> self(this);
    Retained<Ref> target(m_target);
    if (m_scrollCallback) {
        // A copy is called, so a callback that replaces itself through setScrollCallback does not
        // destroy the function being run.
        ScrollCallback callback = m_scrollCallback;
        callback(this, type);
    }
    if (target && m_handler) {
        (target.get()->*m_handler)(this, type);
    }
}

// ---- Touches ---------------------------------------------------------------------

void ListView::interceptPressed(Touch* touch) {
    // A press halts a running scroll where it stands.
    stopAnimation();
    m_dragStart = touch->getLocation();
    m_dragging = false;
}

bool ListView::wantsTouch(const Touch* touch) const {
    // Distance counts in any direction, and exactly 8 is still a tap: 6 across and 6 up is about
    // 8.5 and starts a drag.
    return touch && isTouchEnabled() && touch->getLocation().distance(m_dragStart) > kTapSlop;
}

void ListView::dragMoved(Touch* touch) {
    if (!touch) {
        return;
    }
    m_dragging = true;
    // Both points are converted to the list's space, so the content keeps up with the finger when
    // the list is scaled: at scale 2, a world move of 20 is 10 here.
    const Vec2 now = convertToNodeSpace(touch->getLocation());
    const Vec2 before = convertToNodeSpace(touch->getPreviousLocation());
    float y = getInnerOffset() + (now.y - before.y);
    if (!m_bounce) {
        // Without bounce the offset stays between the edges: with the top at −300, −320 becomes
        // −300 and 15 becomes 0.
        y = std::max(std::min(y, bottomOffset()), topOffset());
    }
    moveInnerTo(y);
}

void ListView::dragEnded(Touch* touch) {
    m_dragging = false;
    const float y = getInnerOffset();
    // Checked even when no drag took place: a press can stop a spring back halfway, and the
    // release must then send the list to its edge.
    if (y < topOffset()) {
        sendScrollEvent(ScrollEventType::BounceTop);
        scrollTo(topOffset(), kScrollAnimationDuration, true);
    } else if (y > bottomOffset()) {
        sendScrollEvent(ScrollEventType::BounceBottom);
        scrollTo(bottomOffset(), kScrollAnimationDuration, true);
    }
}

void ListView::touchPressed(Touch* touch) {
    interceptPressed(touch);
    Layout::touchPressed(touch);
}

void ListView::touchMoved(Touch* touch) {
    // Once a drag has begun it goes on even if the finger returns close to its start.
    if (m_dragging || wantsTouch(touch)) {
        dragMoved(touch);
    }
    Layout::touchMoved(touch);
}

void ListView::touchReleased(Touch* touch) {
    dragEnded(touch);
    Layout::touchReleased(touch);
}

void ListView::touchCancelled(Touch* touch) {
    // A cancelled touch ends like a release, or a list pulled past an edge would stay there.
    dragEnded(touch);
    Layout::touchCancelled(touch);
}

}  // namespace eng::ui
