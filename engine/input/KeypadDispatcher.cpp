/*
 * Delivers one key number at a time to a list of listeners that may change while it is being
 * walked. Removal only sets a flag, and sweep() destroys flagged entries once m_dispatchDepth is
 * back at zero, so a Listener pointer taken from the list stays valid through nested dispatches.
 * Each Listener owns the reference taken in addDelegate(), and its destructor gives it back.
 */
#include "engine/input/KeypadDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace eng {

struct KeypadDispatcher::Listener {
    KeypadDelegate* delegate = nullptr;
    Ref* ref = nullptr;  // retained while registered
    bool removed = false;

    ~Listener() {
        if (ref) {
            ref->release();
        }
    }
};

// Defined here because destroying the unique_ptr list needs the complete Listener type, which the
// header only declares.
KeypadDispatcher::KeypadDispatcher() = default;
KeypadDispatcher::~KeypadDispatcher() = default;

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate || isRegistered(delegate)) {
        return;
    }
    auto listener = std::make_unique<Listener>();
    listener->delegate = delegate;
    listener->ref = dynamic_cast<Ref*>(delegate);
    if (listener->ref) {
        listener->ref->retain();
    }
    // Appended: a listener added during a dispatch is not reached by it,
    // because the dispatch stops at the size it started with.
    m_listeners.push_back(std::move(listener));
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    for (auto& l : m_listeners) {
        if (l->delegate == delegate) {
            l->removed = true;
        }
    }
    if (m_dispatchDepth == 0) {
        sweep();
    }
}

void KeypadDispatcher::removeAllDelegates() {
    for (auto& l : m_listeners) {
        l->removed = true;
    }
    if (m_dispatchDepth == 0) {
        sweep();
    }
}

// Flagged entries count as absent, so a delegate removed during a dispatch can be added again at
// once, as a new entry at the end.
bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    return std::any_of(m_listeners.begin(), m_listeners.end(),
                       [&](const auto& l) { return l->delegate == delegate && !l->removed; });
}

size_t KeypadDispatcher::delegateCount() const {
    return size_t(
        std::count_if(m_listeners.begin(), m_listeners.end(), [](const auto& l) { return !l->removed; }));
}

void KeypadDispatcher::sweep() {
    // Entries move here first, so a release that runs a delegate's destructor and calls back in
    // finds the list already compacted.
    std::vector<std::unique_ptr<Listener>> gone;
    for (auto& l : m_listeners) {
        if (l->removed) {
            gone.push_back(std::move(l));
        }
    }
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
    gone.clear();
}

bool KeypadDispatcher::dispatchKeypadMessage(int message) {
    // Turns away 0 and 8 alike, so the default case below can only mean 4 to 7.
    if (message < static_cast<int>(KeypadKey::Back) || message > static_cast<int>(KeypadKey::Down)) {
        return false;
    }
    ++m_dispatchDepth;
    const size_t count = m_listeners.size();
    for (size_t i = 0; i < count; ++i) {
        Listener* l = m_listeners[i].get();
        // With three listeners, if the second removes the third, count is still 3 and this check
        // skips index 2.
        if (l->removed) {
            continue;
        }
        Retained<Ref> hold(l->ref);
        switch (static_cast<KeypadKey>(message)) {
            case KeypadKey::Back:
                l->delegate->onKeyBack();
                break;
            case KeypadKey::Menu:
                l->delegate->onKeyMenu();
                break;
            case KeypadKey::Enter:
                l->delegate->keyEnterClicked();
                break;
            default:
                l->delegate->keyArrowClicked(message);
                break;
        }
    }
    --m_dispatchDepth;
    if (m_dispatchDepth == 0) {
        sweep();
    }
    return true;
}

}  // namespace eng
