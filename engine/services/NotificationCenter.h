// NotificationCenter: named, synchronous notifications. Observers register a
// member function of a reference-counted target under a name, optionally
// limited to one sender; post calls every matching observer, in registration
// order, before it returns. Observers are not retained between posts (each is
// held only during its own call), so a target removes itself before it dies.
// Observers added or removed during a post are safe: one added is not called
// by that post, one removed is not called any more.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

// Posted by the engine when the app comes back to the foreground with a
// re-created drawing context.
inline constexpr const char* kNotificationComeToForeground = "event_come_to_foreground";

class NotificationCenter : public Ref {
public:
    using Handler = std::function<void(Ref* object)>;

    static NotificationCenter& shared();

    NotificationCenter();
    ~NotificationCenter() override;

    // Registers target->method(object) for posts of name (from sender only, when
    // sender is given). A second registration of the same target and name is
    // ignored.
    template <class T>
    void addObserver(T* target, void (T::*method)(Ref*), std::string_view name, Ref* sender = nullptr) {
        addHandler(
            target, [target, method](Ref* object) { (target->*method)(object); }, name, sender);
    }
    // The same with a plain function object; target identifies it for removal.
    void addHandler(Ref* target, Handler handler, std::string_view name, Ref* sender = nullptr);

    void removeObserver(Ref* target, std::string_view name);
    // Removes every registration of target; returns how many there were.
    int removeAllObservers(Ref* target);

    void postNotification(std::string_view name, Ref* object = nullptr);

    bool hasObserver(Ref* target, std::string_view name) const;
    size_t observerCount() const;

private:
    struct Entry {
        Ref* target = nullptr;
        Handler handler;
        std::string name;
        Ref* sender = nullptr;
        bool removed = false;
    };

    void compact();

    std::vector<std::shared_ptr<Entry>> m_entries;
    int m_postDepth = 0;
};

}  // namespace eng
