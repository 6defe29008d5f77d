// Targeted touch dispatch. Each handler has a priority and a swallow flag; a
// touch goes down to handlers in order (lower priority first, and among equal
// priorities the most recently registered first) until a swallowing handler
// claims it. Moves, ends and cancels go only to the touch's claimers.
// Registrations changed during a dispatch take effect after it, except that a
// removed handler is never called again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/Touch.h"

namespace eng {

class Ref;

// Handler hooks. A handler that is also a Ref is retained while registered
// and during each of its calls.
class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    // Returns true to claim the touch.
    virtual bool onTouchBegan(Touch* touch) { return false; }
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}
};

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Registering a handler twice is refused (logged).
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    // Keeps the handler's place among equal priorities (its registration order).
    void setPriority(TouchDelegate* delegate, int priority);
    bool isRegistered(const TouchDelegate* delegate) const;
    size_t delegateCount() const;

    // While off, new touches are ignored (the Director turns it off during a
    // scene transition).
    void setDispatchEvents(bool on) { m_dispatchEvents = on; }
    bool isDispatchEvents() const { return m_dispatchEvents; }

    // Input entry points (world coordinates). touchBegan returns whether some
    // handler claimed the touch. A second down for an id already active cancels
    // the old touch first.
    bool touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    // Sends a cancel for every active touch to its claimers.
    void cancelAllTouches();

    size_t activeTouchCount() const { return m_touches.size(); }
    // The active touch with that id, or null.
    Touch* findTouch(int id) const;

private:
    struct Handler;
    enum class Phase { Moved, Ended, Cancelled };

    void dispatchFollowUp(int id, const Vec2& location, Phase phase);
    void sortHandlers();
    void applyPending();
    Handler* findHandler(const TouchDelegate* delegate) const;

    std::vector<std::unique_ptr<Handler>> m_handlers;  // in dispatch order
    std::vector<std::unique_ptr<Handler>> m_toAdd;
    std::vector<std::pair<TouchDelegate*, int>> m_priorityChanges;
    std::map<int, Retained<Touch>> m_touches;
    uint64_t m_nextSeq = 1;
    int m_dispatchDepth = 0;
    bool m_dispatchEvents = true;
};

}  // namespace eng
