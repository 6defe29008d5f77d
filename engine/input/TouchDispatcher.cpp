/*
 * Routes each touch from its first contact to its end or cancel through a sorted handler list.
 * touchBegan() offers a new touch to the handlers and records claims by touch id in each Handler;
 * dispatchFollowUp() then serves only those that hold the id. Handlers may change registrations
 * from inside a call: removals set a flag, additions wait in m_toAdd and priority changes in
 * m_priorityChanges, and applyPending() settles all three when the outermost dispatch returns.
 * That keeps indexes and Handler pointers steady through nested dispatches.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>
#include <set>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace eng {

// Owns one reference on a delegate that is a Ref: addTargetedDelegate() retains, the destructor
// releases. Destroying an entry may therefore destroy the delegate.
struct TouchDispatcher::Handler {
    TouchDelegate* delegate = nullptr;
    Ref* ref = nullptr;  // the delegate as a Ref, retained; null for plain objects
    int priority = 0;
    bool swallows = false;
    // Set once at registration and left alone by setPriority(), so a handler moved to another
    // priority still ranks by age there.
    uint64_t seq = 0;
    bool removed = false;
    std::set<int> claimed;  // ids of touches this handler claimed

    ~Handler() {
        if (ref) {
            ref->release();
        }
    }
};

namespace {

// Holds the delegate's Ref (if any) for the length of one call.
class CallGuard {
public:
    explicit CallGuard(Ref* ref) : m_ref(ref) {}

private:
    Retained<Ref> m_ref;
};

}  // namespace

TouchDispatcher::TouchDispatcher() = default;
TouchDispatcher::~TouchDispatcher() = default;

// Searches waiting additions too, so a second registration in the same dispatch is refused.
// Flagged entries are passed over, which lets a delegate be removed and added again within one
// call.
TouchDispatcher::Handler* TouchDispatcher::findHandler(const TouchDelegate* delegate) const {
    for (const auto& h : m_handlers) {
        if (h->delegate == delegate && !h->removed) {
            return h.get();
        }
    }
    for (const auto& h : m_toAdd) {
        if (h->delegate == delegate && !h->removed) {
            return h.get();
        }
    }
    return nullptr;
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate) {
        return;
    }
    if (findHandler(delegate)) {
        ENG_LOGW("touch", "handler registered twice; the second registration is ignored");
        return;
    }
    auto handler = std::make_unique<Handler>();
    handler->delegate = delegate;
    handler->ref = dynamic_cast<Ref*>(delegate);
    if (handler->ref) {
        handler->ref->retain();
    }
    handler->priority = priority;
    handler->swallows = swallowsTouches;
    handler->seq = m_nextSeq++;
    if (m_dispatchDepth > 0) {
        m_toAdd.push_back(std::move(handler));
        return;
    }
    m_handlers.push_back(std::move(handler));
    sortHandlers();
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (!delegate) {
        return;
    }
    for (auto* list : {&m_handlers, &m_toAdd}) {
        for (auto& h : *list) {
            if (h->delegate == delegate) {
                h->removed = true;
            }
        }
    }
    if (m_dispatchDepth == 0) {
        applyPending();
    }
}

void TouchDispatcher::removeAllDelegates() {
    for (auto* list : {&m_handlers, &m_toAdd}) {
        for (auto& h : *list) {
            h->removed = true;
        }
    }
    if (m_dispatchDepth == 0) {
        applyPending();
    }
}

void TouchDispatcher::setPriority(TouchDelegate* delegate, int priority) {
    Handler* handler = findHandler(delegate);
    if (!handler) {
        return;
    }
    // Sorting now would shift entries under the running index loop, so a handler could be skipped
    // or called twice.
    if (m_dispatchDepth > 0) {
        m_priorityChanges.emplace_back(delegate, priority);
        return;
    }
    handler->priority = priority;
    sortHandlers();
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
    return findHandler(delegate) != nullptr;
}

size_t TouchDispatcher::delegateCount() const {
    size_t n = 0;
    for (auto* list : {&m_handlers, &m_toAdd}) {
        n += size_t(std::count_if(list->begin(), list->end(), [](const auto& h) { return !h->removed; }));
    }
    return n;
}

// Priorities 0, 0 and -1 with seq 1, 2 and 3 sort to seq 3, 2, 1: the lowest priority first, then
// the newer of the equal pair.
void TouchDispatcher::sortHandlers() {
    std::stable_sort(m_handlers.begin(), m_handlers.end(), [](const auto& a, const auto& b) {
        if (a->priority != b->priority) {
            return a->priority < b->priority;
        }
        return a->seq > b->seq;  // newest first among equals
    });
}

void TouchDispatcher::applyPending() {
    // Handlers are destroyed (released) after the lists are consistent again.
    std::vector<std::unique_ptr<Handler>> gone;
    for (auto* list : {&m_handlers, &m_toAdd}) {
        for (auto& h : *list) {
            if (h->removed) {
                gone.push_back(std::move(h));
            }
        }
        list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
    }
    for (auto& h : m_toAdd) {
        m_handlers.push_back(std::move(h));
    }
    m_toAdd.clear();
    // Runs after the merge, so changes queued for waiting handlers reach them too; with several
    // for one delegate the last wins.
    for (const auto& [delegate, priority] : m_priorityChanges) {
        for (auto& h : m_handlers) {
            if (h->delegate == delegate) {
                h->priority = priority;
            }
        }
    }
    m_priorityChanges.clear();
    sortHandlers();
    gone.clear();
}

Touch* TouchDispatcher::findTouch(int id) const {
    auto it = m_touches.find(id);
    return it == m_touches.end() ? nullptr : it->second.get();
}

bool TouchDispatcher::touchBegan(int id, const Vec2& location) {
    // Comes before the m_dispatchEvents check, so the old touch gets its cancel even while new
    // touches are refused.
    if (m_touches.count(id)) {
        touchCancelled(id, location);
    }
    if (!m_dispatchEvents) {
        return false;
    }
    Retained<Touch> touch = makeAutoreleased<Touch>();
    touch->begin(id, location);
    m_touches[id] = touch;

    bool claimedByAny = false;
    ++m_dispatchDepth;
    // The list does not change during the dispatch: additions wait in
    // m_toAdd and removals only set the flag.
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        Handler* h = m_handlers[i].get();
        if (h->removed) {
            continue;
        }
        bool claimed = false;
        {
            CallGuard guard(h->ref);
            claimed = h->delegate->onTouchBegan(touch.get());
        }
        if (claimed) {
            // A handler that claims and closes itself in the same call still
            // swallows the touch; it just gets nothing more of it.
            claimedByAny = true;
            if (!h->removed) {
                h->claimed.insert(id);
            }
            // Say A claims without swallowing, then B claims and swallows: C after them is not
            // asked, and both A and B get the moves.
            if (h->swallows) {
                break;
            }
        }
    }
    --m_dispatchDepth;
    if (m_dispatchDepth == 0) {
        applyPending();
    }
    if (!claimedByAny) {
        m_touches.erase(id);
    }
    return claimedByAny;
}

void TouchDispatcher::dispatchFollowUp(int id, const Vec2& location, Phase phase) {
    auto it = m_touches.find(id);
    if (it == m_touches.end()) {
        return;
    }
    Retained<Touch> touch = it->second;
    if (phase == Phase::Moved) {
        touch->moveTo(location);
    } else {
        // An end at the last known point leaves the previous location alone, so getDelta() keeps
        // the last move: after x went from 10 to 14, an end at 14 still gives 4, while an end at
        // 15 gives 1.
        if (location != touch->getLocation()) {
            touch->moveTo(location);
        }
        // Erased before the calls, so a handler that calls touchCancelled() for this id from its
        // callback finds no touch and starts no second round.
        m_touches.erase(it);
    }

    ++m_dispatchDepth;
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        Handler* h = m_handlers[i].get();
        if (h->removed || !h->claimed.count(id)) {
            continue;
        }
        // The claim goes before the call, so a later touch that reuses the id does not reach this
        // handler unless it claims again.
        if (phase != Phase::Moved) {
            h->claimed.erase(id);
        }
        CallGuard guard(h->ref);
        switch (phase) {
            case Phase::Moved:
                h->delegate->onTouchMoved(touch.get());
                break;
            case Phase::Ended:
                h->delegate->onTouchEnded(touch.get());
                break;
            case Phase::Cancelled:
                h->delegate->onTouchCancelled(touch.get());
                break;
        }
    }
    --m_dispatchDepth;
    if (m_dispatchDepth == 0) {
        applyPending();
    }
}

void TouchDispatcher::touchMoved(int id, const Vec2& location) {
    dispatchFollowUp(id, location, Phase::Moved);
}

void TouchDispatcher::touchEnded(int id, const Vec2& location) {
    dispatchFollowUp(id, location, Phase::Ended);
}

void TouchDispatcher::touchCancelled(int id, const Vec2& location) {
    dispatchFollowUp(id, location, Phase::Cancelled);
}

void TouchDispatcher::cancelAllTouches() {
    // A copy, because touchCancelled() erases from m_touches and would invalidate the iterator of
    // a loop over it.
    std::vector<std::pair<int, Vec2>> active;
    for (const auto& [id, touch] : m_touches) {
        active.emplace_back(id, touch->getLocation());
    }
    for (const auto& [id, location] : active) {
        touchCancelled(id, location);
    }
}

}  // namespace eng
