/*
 * Moves a container child behind a fixed window and clips the drawing to that window. The
 * container's position is the one record of the offset: drags, direct sets and a tagged move
 * action write it, and didScroll reports the change. A claimed touch stops the animation, drags
 * the container and springs it back into range when it ends. The action moves the container
 * without telling the view, so a scheduled tick compares positions to notice it. Touch
 * registration follows the stage and the enabled flag, and m_registered guards against adding the
 * view twice.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/render/DrawContext.h"
#include "engine/widgets/WidgetConstants.h"
#include "engine/widgets/WidgetGeometry.h"

namespace eng {

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return makeAutoreleased<ScrollView>(viewSize, container);
}

bool ScrollView::init(const Size& viewSize, Node* container) {
    if (!Node::init()) {
        return false;
    }
    m_touchPriority = kDefaultWidgetTouchPriority;
    m_viewSize = viewSize;
    // Called on Node by name because this class's own setContentSize resizes the container
    // instead.
    Node::setContentSize(viewSize);
    if (!container) {
        container = Node::create();
        if (!container) {
            return false;
        }
    } else if (container->getParent()) {
        // A container that already has a parent is refused, and init fails; setContainer would
        // silently ignore it and leave the view without one.
        return false;
    }
    setContainer(container);
    return true;
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == m_container || container->getParent()) {
        return;
    }
    if (m_container) {
        removeChild(m_container.get(), true);
    }
    m_container = container;
    // With the anchor at the lower-left corner, the container's position is the offset itself, as
    // the range calculation assumes.
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0.f, 0.f));
    container->setPosition(Vec2(0.f, 0.f));
    addChild(container);
}

void ScrollView::setViewSize(const Size& size) {
    m_viewSize = size;
    Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
    if (m_container) {
        m_container->setContentSize(size);
    }
}

const Size& ScrollView::getContentSize() const {
    // Static, so the returned reference stays valid when there is no container.
    static const Size kNone;
    return m_container ? m_container->getContentSize() : kNone;
}

Vec2 ScrollView::getContentOffset() const {
    return m_container ? m_container->getPosition() : Vec2();
}

Vec2 ScrollView::maxContainerOffset() const {
    return Vec2(0.f, 0.f);
}

Vec2 ScrollView::minContainerOffset() const {
    if (!m_container) {
        return Vec2();
    }
    const Size& content = m_container->getContentSize();
    // Scale counts: content 300 wide at scale 2 in a view 200 wide gives 200 − 600 = −400. Content
    // smaller than the view gives a positive value, above the maximum of 0.
    return Vec2(m_viewSize.width - content.width * m_container->getScaleX(),
                m_viewSize.height - content.height * m_container->getScaleY());
}

// For a view 200 high and content 500 high the range is −300..0, so 20 becomes 0 and −350 becomes
// −300. With content 100 high the minimum is 100 and wins over the maximum, which puts the
// content's top edge at the view's.
Vec2 ScrollView::clampedOffset(const Vec2& offset) const {
    const Vec2 lo = minContainerOffset();
    const Vec2 hi = maxContainerOffset();
    // Largest first, then smallest: short content rests at the top (and left).
    return Vec2(std::max(std::min(offset.x, hi.x), lo.x), std::max(std::min(offset.y, hi.y), lo.y));
}

bool ScrollView::isAnimating() const {
    return m_container && m_container->getActionByTag(kScrollAnimationTag) != nullptr;
}

void ScrollView::stopAnimation() {
    if (m_container) {
        m_container->stopActionByTag(kScrollAnimationTag);
    }
    unschedule(ENG_SCHEDULE(ScrollView::animationTick));
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kScrollAnimationDuration);
        return;
    }
    if (!m_container) {
        return;
    }
    // A move still running would overwrite the new position on its next step.
    stopAnimation();
    if (m_container->getPosition() != offset) {
        m_container->setPosition(offset);
        didScroll();
    }
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    if (!m_container) {
        return;
    }
    stopAnimation();
    Action* move = MoveTo::create(duration, offset);
    if (!move) {
        return;
    }
    // The tag is how isAnimating and stopAnimation find this action again.
    move->setTag(kScrollAnimationTag);
    m_container->runAction(move);
    // The starting position is the baseline, so the first tick reports nothing unless the
    // container has moved.
    m_lastAnimated = m_container->getPosition();
    schedule(ENG_SCHEDULE(ScrollView::animationTick));
}

void ScrollView::animationTick(float dt) {
    if (!m_container) {
        return;
    }
    const bool running = isAnimating();
    // Compared before the tick is unscheduled, so the last step of a finished move is still
    // reported.
    if (m_container->getPosition() != m_lastAnimated) {
        m_lastAnimated = m_container->getPosition();
        didScroll();
    }
    if (!running) {
        unschedule(ENG_SCHEDULE(ScrollView::animationTick));
    }
}

void ScrollView::didScroll() {
    if (m_delegate) {
        // Keeps the view alive through the call, since the delegate may drop the last other
        // reference to it.
        Retained<ScrollView> self(this);
        m_delegate->scrollViewDidScroll(this);
    }
}

void ScrollView::relaxOffset() {
    const Vec2 now = getContentOffset();
    const Vec2 target = clampedOffset(now);
    if (target != now) {
        setContentOffset(target, true);
    }
}

// ---- Touches -------------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) {
        return;
    }
    m_touchEnabled = enabled;
    TouchDispatcher* dispatcher = Director::shared().getTouchDispatcher();
    // Off stage just the flag changes, and onEnter registers later.
    if (isRunning() && enabled && !m_registered) {
        dispatcher->addTargetedDelegate(this, m_touchPriority, kScrollViewSwallowsTouches);
        m_registered = true;
    } else if (!enabled) {
        if (m_registered) {
            dispatcher->removeDelegate(this);
            m_registered = false;
        }
        // Forgetting the touch makes its later moves and ups be ignored.
        m_touch = nullptr;
        m_dragging = false;
    }
}

void ScrollView::setTouchPriority(int priority) {
    m_touchPriority = priority;
    // When not registered, the stored priority is used at the next registration.
    if (m_registered) {
        Director::shared().getTouchDispatcher()->setPriority(this, priority);
    }
}

bool ScrollView::containsWorldPoint(const Vec2& worldPoint) const {
    return hitsLocalRect(this, Rect(0.f, 0.f, m_viewSize.width, m_viewSize.height), worldPoint);
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // One touch at a time: while m_touch is set, a second finger is refused.
    if (!touch || m_touch || !m_touchEnabled || !isVisibleWithAncestors(this) ||
        !containsWorldPoint(touch->getLocation())) {
        return false;
    }
    // The finger takes over from wherever the animation had brought the container.
    stopAnimation();
    m_touch = touch;
    m_touchStart = convertToNodeSpace(touch->getLocation());
    m_touchMoved = false;
    m_dragging = true;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!touch || touch != m_touch.get() || !m_container) {
        return;
    }
    const Vec2 now = convertToNodeSpace(touch->getLocation());
    // Both points are converted to this node's space, so the drag follows the finger under
    // scaling: at a world scale of 2, 20 units of finger travel move the container by 10.
    const Vec2 before = convertToNodeSpace(touch->getPreviousLocation());
    // Once set, the flag stays set until the next claimed down, even if the finger returns to its
    // start. It does not hold back the drag, which begins with the first move.
    if (!m_touchMoved && now.distance(m_touchStart) > kTapSlop) {
        m_touchMoved = true;
    }
    Vec2 delta = now - before;
    if (m_direction == ScrollDirection::Horizontal) {
        delta.y = 0.f;
    } else if (m_direction == ScrollDirection::Vertical) {
        delta.x = 0.f;
    }
    Vec2 offset = m_container->getPosition() + delta;
    // Without bounce each step is held in range; with it the container may overshoot until
    // finishTouch springs it back.
    if (!m_bounceable) {
        offset = clampedOffset(offset);
    }
    if (offset != m_container->getPosition()) {
        m_container->setPosition(offset);
        didScroll();
    }
}

void ScrollView::finishTouch(Touch* touch) {
    if (!touch || touch != m_touch.get()) {
        return;
    }
    // Cleared before the spring-back, so the view no longer counts as dragging while that runs.
    // m_touchMoved is kept, so it can still be read after the up.
    m_touch = nullptr;
    m_dragging = false;
    relaxOffset();
}

void ScrollView::onTouchEnded(Touch* touch) {
    finishTouch(touch);
}

void ScrollView::onTouchCancelled(Touch* touch) {
    finishTouch(touch);
}

void ScrollView::onEnter() {
    if (m_touchEnabled && !m_registered) {
        Director::shared().getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority,
                                                                     kScrollViewSwallowsTouches);
        m_registered = true;
    }
    Node::onEnter();
}

void ScrollView::onExit() {
    Node::onExit();
    if (m_registered) {
        Director::shared().getTouchDispatcher()->removeDelegate(this);
        m_registered = false;
    }
    // A touch left over from before the exit would make onTouchBegan refuse every down after the
    // view returns.
    m_touch = nullptr;
    m_dragging = false;
}

void ScrollView::visit(DrawContext& ctx, const AffineTransform& parentWorld) {
    if (!isVisible()) {
        return;
    }
    // The mask needs the view's own world transform, but Node::visit is handed the parent's, as
    // this method was.
    const AffineTransform world = parentWorld.concat(getNodeToParentTransform());
    // The order matters: the rectangle is drawn into the mask, endMask closes it before the
    // content is drawn, and popClip ends the clip. The early return comes first, so a hidden view
    // leaves nothing open.
    ctx.beginMask();
    ctx.fillRect(Rect(0.f, 0.f, m_viewSize.width, m_viewSize.height), world, Color4B(255, 255, 255, 255),
                 255);
    ctx.endMask(false, 1.f);
    Node::visit(ctx, parentWorld);
    ctx.popClip();
}

}  // namespace eng
