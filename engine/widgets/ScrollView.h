// A window onto a larger container node. The offset is the container's
// position: (0, 0) puts the container's lower-left corner at the view's;
// the smallest offset is view size − content size, the largest (0, 0).
// Offsets set from code are taken as given (not clamped).
//
// Touches (priority 0, not swallowing): a down inside the view
// rectangle claims it while the view and its ancestors are visible; drags
// move the container along the allowed direction; after the up an offset out
// of range springs back in 0.2 s (clamped to the largest, then the smallest,
// so short content rests at the top). The touch calls are public for parents
// that forward touches; moves and ups of a touch the view did not claim are
// ignored. The content is clipped to the view rectangle.
#pragma once

#include <cstdint>

#include "engine/core/Node.h"
#include "engine/input/TouchDispatcher.h"

namespace eng {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // The offset changed (drag, animation or code).
    virtual void scrollViewDidScroll(ScrollView* view) {}
};

enum class ScrollDirection : uint8_t { Horizontal, Vertical, Both };

class ScrollView : public Node, public TouchDelegate {
public:
    // A null container makes an empty node.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    using Node::init;
    bool init(const Size& viewSize, Node* container);

    Node* getContainer() const { return m_container.get(); }
    // Replaces the container (the old one is removed).
    void setContainer(Node* container);

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }
    // The container's size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;

    void setDirection(ScrollDirection direction) { m_direction = direction; }
    ScrollDirection getDirection() const { return m_direction; }
    void setBounceable(bool bounce) { m_bounceable = bounce; }
    bool isBounceable() const { return m_bounceable; }

    // Animated: a 0.2-s move of the container; the delegate hears every frame.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Animated over the given time.
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    bool isAnimating() const;

    // Not retained.
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    // Default on, priority 0; applies at once while on stage.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    bool isDragging() const { return m_dragging; }
    // Whether the current or last touch moved beyond a tap.
    bool isTouchMoved() const { return m_touchMoved; }

    // The view rectangle (0, 0, view size) contains the world point.
    bool containsWorldPoint(const Vec2& worldPoint) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    void onEnter() override;
    void onExit() override;
    void visit(DrawContext& ctx, const AffineTransform& parentWorld) override;

    // Made through create() (public for makeAutoreleased).
    ScrollView() = default;

protected:
    ~ScrollView() override = default;

    // Called whenever the offset changed; the base tells the delegate.
    virtual void didScroll();
    // The touch being followed, or null.
    Touch* trackedTouch() const { return m_touch.get(); }
    // Springs an out-of-range offset back.
    void relaxOffset();

private:
    Vec2 clampedOffset(const Vec2& offset) const;
    // The end of a claimed touch (up or cancel).
    void finishTouch(Touch* touch);
    void stopAnimation();
    void animationTick(float dt);

    Retained<Node> m_container;  // a child, held so that outside removals cannot leave it dangling
    Size m_viewSize;
    ScrollDirection m_direction = ScrollDirection::Both;
    bool m_bounceable = true;
    ScrollViewDelegate* m_delegate = nullptr;

    Retained<Touch> m_touch;
    Vec2 m_touchStart;  // in this node's space
    bool m_dragging = false;
    bool m_touchMoved = false;
    bool m_touchEnabled = true;
    bool m_registered = false;
    int m_touchPriority = 0;
    Vec2 m_lastAnimated;
};

}  // namespace eng
