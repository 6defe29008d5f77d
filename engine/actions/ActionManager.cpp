/*
 * Keeps each node's actions as slots in one element per node: addAction() files and starts them,
 * update() steps them in list order, and the removal calls stop them. Ending an action only flags
 * its slot; compaction erases it later, because a pass walks the lists by index while callbacks
 * change them. Lookups go through find(), which reads the element from the node's own fields or,
 * when another manager holds those, from m_byTarget.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace eng {

namespace {
constexpr const char* kTag = "ActionManager";
}

struct ActionManager::Slot {
    Retained<Action> action;
    bool removed = false;
    bool fresh = false;  // started during the current pass: first step next pass
};

struct ActionManager::Element {
    Retained<Node> target;
    std::vector<Slot> slots;
    bool paused = false;
};

ActionManager* ActionManager::create() {
    auto* manager = new ActionManager();
    manager->autorelease();
    return manager;
}

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Take everything out first: a node destroyed by the releases below may
    // call back into this manager, which then finds nothing.
    std::vector<std::unique_ptr<Element>> elements = std::move(m_elements);
    m_elements.clear();
    m_byTarget.clear();
    m_targets = 0;
    // Back pointers go in a loop of their own, before the first stop(): code run by one action's
    // stop() could otherwise reach, through another node, an element that m_elements no longer
    // holds.
    for (auto& element : elements) {
        if (element->target && element->target->m_actionsOwner == this) {
            element->target->m_actionsOwner = nullptr;
            element->target->m_actionsEntry = nullptr;
        }
    }
    for (auto& element : elements) {
        for (Slot& slot : element->slots) {
            if (!slot.removed) {
                slot.removed = true;
                slot.action->stop();
            }
        }
    }
}

ActionManager::Element* ActionManager::find(Node* target) const {
    if (!target) {
        return nullptr;
    }
    // If manager A listed the node first, B fails this test and uses its map. When A lets go, the
    // owner turns null but B's map entry still stands, so a null owner does not prove the node
    // unlisted.
    if (target->m_actionsOwner == this) {
        return static_cast<Element*>(target->m_actionsEntry);
    }
    if (m_byTarget.empty()) {
        return nullptr;
    }
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

// The paused argument counts only when the node gets a new element; a node already listed keeps
// its present state. A new element has no slots, so the duplicate check below cannot return and
// leave it empty.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        ENG_LOGE(kTag, "addAction needs an action and a target");
        return;
    }
    Element* element = find(target);
    if (!element) {
        std::unique_ptr<Element> made;
        if (m_spare.empty()) {
            made = std::make_unique<Element>();
        } else {
            made = std::move(m_spare.back());
            m_spare.pop_back();
        }
        made->target = target;
        made->paused = paused;
        element = made.get();
        m_elements.push_back(std::move(made));
        ++m_targets;
        if (!target->m_actionsOwner) {
            target->m_actionsOwner = this;
            target->m_actionsEntry = element;
        } else if (m_spareEntries.empty()) {
            m_byTarget.emplace(target, element);
        } else {
            ByTarget::node_type entry = std::move(m_spareEntries.back());
            m_spareEntries.pop_back();
            entry.key() = target;
            entry.mapped() = element;
            m_byTarget.insert(std::move(entry));
        }
    }
    // A flagged slot does not count as running, so an action stopped earlier in the pass can be
    // started again and then has two slots until compaction.
    for (const Slot& slot : element->slots) {
        if (!slot.removed && slot.action.get() == action) {
            ENG_LOGW(kTag, "action already running on this node; not started again");
            return;
        }
    }
    Slot slot;
    slot.action = action;
    slot.fresh = m_inPass;
    m_anyFresh = m_anyFresh || m_inPass;
    element->slots.push_back(std::move(slot));
    // Started only after it is listed, so adding the same action again from inside
    // startWithTarget() is caught as a duplicate. The element is not used afterwards, as that call
    // may change the lists.
    action->startWithTarget(target);
}

void ActionManager::stopSlot(Slot& slot) {
    if (slot.removed) {
        return;
    }
    // Flagged before stop() runs, so a nested removal of the same action finds nothing left to
    // stop. The slot must not be used after stop(), which may add actions and move the slots.
    slot.removed = true;
    m_anyRemoved = true;
    // Stopped at once, even inside its own step (the manager still holds it
    // until the step returns; containers notice and step no further).
    Retained<Action> keep = slot.action;
    keep->stop();
}

void ActionManager::stopSlots(Element& element) {
    // stop() may run code that adds actions to this node; index, not iterators.
    for (size_t i = 0; i < element.slots.size(); ++i) {
        if (!element.slots[i].removed) {
            Retained<Action> keep = element.slots[i].action;
            element.slots[i].removed = true;
            m_anyRemoved = true;
            keep->stop();
        }
    }
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < m_elements.size(); ++i) {
        stopSlots(*m_elements[i]);
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (Element* element = find(target)) {
        stopSlots(*element);
        compactElement(element);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    Element* element = find(action->getOriginalTarget());
    if (!element) {
        return;
    }
    for (size_t i = 0; i < element->slots.size(); ++i) {
        if (!element->slots[i].removed && element->slots[i].action.get() == action) {
            stopSlot(element->slots[i]);
            break;
        }
    }
    compactElement(element);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == Action::kInvalidTag) {
        ENG_LOGW(kTag, "removeActionByTag with the invalid tag");
        return;
    }
    Element* element = find(target);
    if (!element) {
        return;
    }
    // With two slots tagged 7, one call stops the first and a second call the other, even within
    // one pass, since the flagged slot is passed over.
    for (size_t i = 0; i < element->slots.size(); ++i) {
        if (!element->slots[i].removed && element->slots[i].action->getTag() == tag) {
            stopSlot(element->slots[i]);
            break;
        }
    }
    compactElement(element);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    if (tag == Action::kInvalidTag) {
        return nullptr;
    }
    if (Element* element = find(target)) {
        for (const Slot& slot : element->slots) {
            if (!slot.removed && slot.action->getTag() == tag) {
                return slot.action.get();
            }
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(Node* target) const {
    Element* element = find(target);
    if (!element) {
        return 0;
    }
    // Slots of a paused node count as well: three slots with one flagged give 2.
    return static_cast<size_t>(std::count_if(element->slots.begin(), element->slots.end(),
                                             [](const Slot& s) { return !s.removed; }));
}

size_t ActionManager::targetCount() const {
    // m_elements.size() would be too high after compactElement(), which leaves emptied elements in
    // the list.
    return m_targets;
}

void ActionManager::pauseTarget(Node* target) {
    // A node without an element has nowhere to keep the pause, so the call does not affect actions
    // added later.
    if (Element* element = find(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) {
        element->paused = false;
    }
}

bool ActionManager::isTargetPaused(Node* target) const {
    Element* element = find(target);
    return element && element->paused;
}

void ActionManager::update(float dt) {
    m_inPass = true;
    // Elements and slots may be appended during the pass (they are fresh and
    // skipped); nothing is erased before the pass ends, so indices stay valid.
    for (size_t i = 0; i < m_elements.size(); ++i) {
        Element* element = m_elements[i].get();
        // Pause is tested before each slot: if the first of three actions pauses the node, the
        // other two wait for a pass after it is resumed.
        for (size_t j = 0; j < element->slots.size() && !element->paused; ++j) {
            if (element->slots[j].removed || element->slots[j].fresh) {
                continue;
            }
            // The slot keeps the action alive through its step: no slot is
            // erased or cleared before the pass ends.
            Action* action = element->slots[j].action.get();
            action->step(dt);
            // Looked up by index again because step() may have added slots and moved the vector.
            // An action stopped inside its own step is already flagged, and the test keeps stop()
            // from running twice.
            if (!element->slots[j].removed && action->isDone()) {
                element->slots[j].removed = true;
                m_anyRemoved = true;
                action->stop();
            }
        }
    }
    if (m_anyFresh) {
        m_anyFresh = false;
        for (auto& element : m_elements) {
            for (Slot& slot : element->slots) {
                slot.fresh = false;
            }
        }
    }
    // Has to be off before compact(), which returns at once during a pass.
    m_inPass = false;
    compact();
}

// Unlists the node but leaves the element's target set; the caller moves that out. A node is
// listed through its fields or through the map, not both, so one branch is enough.
void ActionManager::forget(Node* target) {
    if (!target) {
        return;
    }
    if (target->m_actionsOwner == this) {
        target->m_actionsOwner = nullptr;
        target->m_actionsEntry = nullptr;
        --m_targets;
        return;
    }
    auto it = m_byTarget.find(target);
    if (it == m_byTarget.end()) {
        return;
    }
    --m_targets;
    if (m_spareEntries.size() < kMaxSpareTargets) {
        m_spareEntries.push_back(m_byTarget.extract(it));
    } else {
        m_byTarget.erase(it);
    }
}

// m_anyRemoved stays set here, so the next compact() still sweeps the list and can turn an emptied
// element into a spare.
void ActionManager::compactElement(Element* element) {
    // Only this target's list is tidied; an element left empty stays in the
    // list without its target until the next whole compaction, so a removal
    // costs the same however many nodes run actions.
    if (m_inPass) {
        return;
    }
    std::vector<Retained<Action>> finished;
    Retained<Node> idle;
    auto& slots = element->slots;
    for (Slot& slot : slots) {
        if (slot.removed) {
            finished.push_back(std::move(slot.action));
        }
    }
    slots.erase(std::remove_if(slots.begin(), slots.end(), [](const Slot& s) { return s.removed; }),
                slots.end());
    if (slots.empty() && element->target) {
        forget(element->target.get());
        idle = std::move(element->target);
    }
    // Released last, with the lists consistent.
    finished.clear();
    idle.reset();
}

void ActionManager::compact() {
    // Nothing ended or was stopped since the last compaction: nothing to do.
    if (m_inPass || !m_anyRemoved) {
        return;
    }
    m_anyRemoved = false;
    std::vector<Retained<Action>> finished;
    std::vector<Retained<Node>> idle;
    for (auto& element : m_elements) {
        auto& slots = element->slots;
        for (Slot& slot : slots) {
            if (slot.removed) {
                finished.push_back(std::move(slot.action));
            }
        }
        slots.erase(std::remove_if(slots.begin(), slots.end(), [](const Slot& s) { return s.removed; }),
                    slots.end());
        if (slots.empty()) {
            // For an element that compactElement() emptied earlier the target is null, and
            // forget() returns without lowering m_targets again.
            forget(element->target.get());
            idle.push_back(std::move(element->target));
        }
    }
    for (auto& element : m_elements) {
        // With m_spare full, an element without a target stays behind and the erase below destroys
        // it; those moved out have left null pointers, which go the same way.
        if (!element->target && m_spare.size() < kMaxSpareTargets) {
            element->paused = false;
            m_spare.push_back(std::move(element));
        }
    }
    m_elements.erase(std::remove_if(m_elements.begin(), m_elements.end(),
                                    [](const std::unique_ptr<Element>& e) { return !e || !e->target; }),
                     m_elements.end());
    // Released last, with the lists consistent: a node or callee destroyed here
    // may call back into the manager.
    finished.clear();
    idle.clear();
}

}  // namespace eng
