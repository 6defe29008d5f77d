// Keypad messages (back, menu, enter and the four arrows). Every listener
// gets every key, in registration order; changes during a dispatch are safe.
#pragma once

#include <memory>
#include <vector>

namespace eng {

// Message numbers as the key entry produces them.
enum class KeypadKey : int { Back = 1, Menu = 2, Enter = 3, Left = 4, Up = 5, Right = 6, Down = 7 };

// Listener hooks. A listener that is also a Ref is retained while registered
// and during its calls.
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void onKeyBack() {}
    virtual void onKeyMenu() {}
    // Enter and the arrows, as a remote control sends them (scenes hand
    // them on to their focus navigation).
    virtual void keyEnterClicked() {}
    // code: 4 left, 5 up, 6 right, 7 down.
    virtual void keyArrowClicked(int code) {}
};

class KeypadDispatcher {
public:
    KeypadDispatcher();
    ~KeypadDispatcher();
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    // Adding a listener twice is ignored.
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const KeypadDelegate* delegate) const;
    size_t delegateCount() const;

    // Hands a message (1..7) to every listener; false for an unknown message.
    bool dispatchKeypadMessage(int message);
    bool dispatchKey(KeypadKey key) { return dispatchKeypadMessage(static_cast<int>(key)); }

private:
    struct Listener;
    std::vector<std::unique_ptr<Listener>> m_listeners;
    int m_dispatchDepth = 0;
    void sweep();
};

}  // namespace eng
