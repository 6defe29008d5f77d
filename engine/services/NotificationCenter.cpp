#include "engine/services/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace eng {

NotificationCenter& NotificationCenter::shared() {
    // Never released: observers may still remove themselves during exit.
    static NotificationCenter* instance = new NotificationCenter();
    return *instance;
}

namespace {
// Made at start-up, so that it never shows up as a new live object in the
// leak checks of tests that first use it.
[[maybe_unused]] NotificationCenter& g_sharedAtStart = NotificationCenter::shared();
}  // namespace

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::addHandler(Ref* target, Handler handler, std::string_view name, Ref* sender) {
    if (!target || !handler || hasObserver(target, name)) {
        return;
    }
    auto entry = std::make_shared<Entry>();
    entry->target = target;
    entry->handler = std::move(handler);
    entry->name = std::string(name);
    entry->sender = sender;
    m_entries.push_back(std::move(entry));
}

void NotificationCenter::removeObserver(Ref* target, std::string_view name) {
    for (auto& entry : m_entries) {
        if (!entry->removed && entry->target == target && entry->name == name) {
            entry->removed = true;
        }
    }
    compact();
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int removed = 0;
    for (auto& entry : m_entries) {
        if (!entry->removed && entry->target == target) {
            entry->removed = true;
            ++removed;
        }
    }
    compact();
    return removed;
}

void NotificationCenter::postNotification(std::string_view name, Ref* object) {
    // Only the observers present when the post began are called, each only if
    // it is still registered when its turn comes.
    std::vector<std::shared_ptr<Entry>> snapshot;
    for (const auto& entry : m_entries) {
        if (!entry->removed && entry->name == name && (!entry->sender || entry->sender == object)) {
            snapshot.push_back(entry);
        }
    }
    ++m_postDepth;
    for (const auto& entry : snapshot) {
        if (entry->removed) {
            continue;
        }
        Retained<Ref> keepTarget(entry->target);
        Retained<Ref> keepObject(object);
        Handler handler = entry->handler;  // the entry may be removed inside the call
        handler(object);
    }
    --m_postDepth;
    compact();
}

bool NotificationCenter::hasObserver(Ref* target, std::string_view name) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const std::shared_ptr<Entry>& entry) {
        return !entry->removed && entry->target == target && entry->name == name;
    });
}

size_t NotificationCenter::observerCount() const {
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                             [](const std::shared_ptr<Entry>& e) { return !e->removed; }));
}

void NotificationCenter::compact() {
    if (m_postDepth > 0) {
        return;
    }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const std::shared_ptr<Entry>& e) { return e->removed; }),
                    m_entries.end());
}

}  // namespace eng
