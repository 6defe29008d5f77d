// A vertical list of widgets stacked from the top inside a clipped box.
// Drags move the inner container; with bounce on the list may be pulled past
// an edge and springs back after the release. A drag that starts on an item
// is taken over by the list once it moves more than 8 points: the item gets
// a cancel and the list scrolls.
//
// Scroll events: 0 the top reached, 1 the bottom reached, 4 scrolling,
// 5 released past the top (springing back), 6 released past the bottom.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/widgets/ui/Widget.h"

namespace eng::ui {

enum class ScrollEventType : uint8_t {
    ScrollToTop = 0,
    ScrollToBottom = 1,
    ScrollToLeft = 2,
    ScrollToRight = 3,
    Scrolling = 4,
    BounceTop = 5,
    BounceBottom = 6,
};

using ScrollHandler = void (Ref::*)(Ref* sender, ScrollEventType type);
// Turns &Class::method into a ScrollHandler.
#define ENG_UI_SCROLL_HANDLER(method) static_cast<::eng::ui::ScrollHandler>(&method)

class ListView : public Layout {
public:
    using ScrollCallback = std::function<void(ListView*, ScrollEventType)>;

    static ListView* create();
    bool init() override;

    void setSize(const Size& size) override;
    void setBounceEnabled(bool bounce) { m_bounce = bounce; }
    bool isBounceEnabled() const { return m_bounce; }

    // ---- Items ------------------------------------------------------------
    void pushBackCustomItem(Widget* item);
    // An index at or past the end appends.
    void insertCustomItem(Widget* item, int index);
    void removeItem(int index);
    void removeAllItems();
    std::vector<Widget*> getItems() const;
    size_t getItemCount() const { return m_items.size(); }
    // Null past the end.
    Widget* getItem(int index) const;
    // -1 when not an item.
    int getIndex(const Widget* item) const;
    // Lays the items out again (item sizes may have changed).
    void refreshView();

    Node* getInnerContainer() const { return m_inner.get(); }
    // Offset of the inner container: 0 shows the bottom, (view h − content h)
    // the top.
    float getInnerOffset() const;
    float topOffset() const;
    float bottomOffset() const { return 0.f; }

    // Over the time (immediately when 0 or less); attenuated eases out.
    void scrollToBottom(float time, bool attenuated);
    void scrollToTop(float time, bool attenuated);

    // The target is not retained.
    void addEventListenerScrollView(Ref* target, ScrollHandler handler);
    void setScrollCallback(ScrollCallback callback) { m_scrollCallback = std::move(callback); }

    bool isClippingContent() const override { return true; }

    // The list's own touches (on its empty parts) drag it at once.
    void touchPressed(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchReleased(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

    // A touch that began on an item inside the list: the group asks the list
    // whether it takes the touch over.
    void interceptPressed(Touch* touch);
    // True once the touch moved more than a tap from its start.
    bool wantsTouch(const Touch* touch) const;
    void dragMoved(Touch* touch);
    void dragEnded(Touch* touch);

    // Made through create() (public for makeAutoreleased).
    ListView() = default;

protected:
    ~ListView() override = default;

private:
    void layoutItems();
    void moveInnerTo(float y);
    void scrollTo(float y, float time, bool attenuated);
    void animationTick(float dt);
    void stopAnimation();
    void sendScrollEvent(ScrollEventType type);

    Retained<Node> m_inner;  // a child
    // Children of the inner container, held so that a row removed by other
    // means cannot leave the list pointing at a dead node.
    std::vector<Retained<Widget>> m_items;
    bool m_bounce = false;
    Vec2 m_dragStart;
    bool m_dragging = false;
    float m_lastAnimated = 0.f;
    Ref* m_target = nullptr;  // not retained
    ScrollHandler m_handler = nullptr;
    ScrollCallback m_scrollCallback;
};

}  // namespace eng::ui
