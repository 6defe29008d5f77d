/*
 * Keeps listeners per report kind, delivers queued reports to them, and holds the kit in use. What
 * queue() takes in waits for updateSdk(), so listeners are called from the pump. They are held as
 * plain pointers, not owned, and must be removed before they are destroyed.
 */
#include "platform/VoiceKit.h"

#include <algorithm>

#include "platform/LocalVoiceKit.h"

namespace platform {

VoiceKit::~VoiceKit() = default;

void VoiceKit::addListener(KitReport kind, KitListener* listener) {
    if (!listener || kind == KitReport::Count) {
        return;
    }
    auto& list = m_listeners[static_cast<int>(kind)];
    // A listener added twice for a kind still gets each report once.
    if (std::find(list.begin(), list.end(), listener) == list.end()) {
        list.push_back(listener);
    }
}

void VoiceKit::removeListener(KitReport kind, KitListener* listener) {
    if (kind == KitReport::Count) {
        return;
    }
    auto& list = m_listeners[static_cast<int>(kind)];
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void VoiceKit::removeListenerAll(KitListener* listener) {
    for (auto& list : m_listeners) {
        list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    }
}

bool VoiceKit::hasListener(KitReport kind, const KitListener* listener) const {
    if (kind == KitReport::Count) {
        return false;
    }
    const auto& list = m_listeners[static_cast<int>(kind)];
    return std::find(list.begin(), list.end(), listener) != list.end();
}

void VoiceKit::queue(KitReport kind, std::function<void(KitListener&)> deliver) {
    m_queue.push_back({kind, std::move(deliver)});
}

void VoiceKit::updateSdk() {
    // Runs first, so reports it queues go out in this same pump.
    onPump();
    std::vector<Pending> pending;
    // Empties the queue before delivery: a report queued by a listener waits for the next
    // updateSdk() and leaves this loop undisturbed.
    pending.swap(m_queue);
    for (const Pending& report : pending) {
        // A copy: listeners may come and go inside the calls; each one is
        // checked again just before its call.
        const std::vector<KitListener*> listeners = m_listeners[static_cast<int>(report.kind)];
        for (KitListener* listener : listeners) {
            if (hasListener(report.kind, listener)) {
                report.deliver(*listener);
            }
        }
    }
}

namespace {
std::unique_ptr<VoiceKit>& currentKit() {
    static std::unique_ptr<VoiceKit> kit;
    return kit;
}
}  // namespace

VoiceKit& voiceKit() {
    auto& kit = currentKit();
    if (!kit) {
        kit = std::make_unique<LocalVoiceKit>();
    }
    return *kit;
}

void setVoiceKit(std::unique_ptr<VoiceKit> kit) {
    // The old kit goes with its listeners and undelivered reports; after null, the next voiceKit()
    // builds a LocalVoiceKit.
    currentKit() = std::move(kit);
}

}  // namespace platform
