// ActionManager: runs every node's actions, stepped by the Director first in
// each scheduler pass.
//
// Ownership: the manager retains a node from its first action until its last
// one ends, and retains each action while it runs. Finished and stopped
// actions are released after the step in which that happened. An action's
// callback may remove its own node or an ancestor, or stop the node's
// actions: the running action stays alive until its step returns, and the
// node's other actions are stopped and not stepped again. Actions started
// during a pass get their first step in the next pass. Nodes are stepped in
// the order of their first action, a node's actions in the order started.
// A node's entry is found through the node itself (a node listed by two
// managers is found by key in the second), and the bookkeeping of a node
// whose last action ended is kept for the next node that starts one (up to
// kMaxSpareTargets), so that many short-lived nodes cost no allocation and
// no search. A pass with nothing ended tidies nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"

namespace eng {

class Node;

class ActionManager : public Ref {
public:
    static constexpr size_t kMaxSpareTargets = 16384;

    static ActionManager* create();  // auto-released
    ActionManager();
    ~ActionManager() override;

    // Starts action on target (both retained). A paused target's actions wait.
    // An action already running is not started twice.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // Stops the first running action of target with this tag.
    void removeActionByTag(int tag, Node* target);

    // The first running action of target with this tag, or null.
    Action* getActionByTag(int tag, Node* target) const;
    // Actions of target not yet finished or stopped (including ones started
    // during this pass).
    size_t getNumberOfRunningActionsInTarget(Node* target) const;
    size_t targetCount() const;
    // Bookkeeping kept for nodes that start actions later.
    size_t spareCount() const { return m_spare.size(); }

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    // One action pass: every running action of every unpaused target steps dt.
    void update(float dt);

private:
    struct Slot;
    struct Element;

    Element* find(Node* target) const;
    void stopSlot(Slot& slot);
    void stopSlots(Element& element);
    void compact();
    void compactElement(Element* element);
    void forget(Node* target);

    using ByTarget = std::unordered_map<Node*, Element*>;
    std::vector<std::unique_ptr<Element>> m_elements;
    // A node listed here first holds its own entry; one already listed by
    // another manager is found by key.
    ByTarget m_byTarget;
    size_t m_targets = 0;
    std::vector<std::unique_ptr<Element>> m_spare;
    std::vector<ByTarget::node_type> m_spareEntries;
    bool m_inPass = false;
    bool m_anyFresh = false;    // slots started during this pass
    bool m_anyRemoved = false;  // slots ended or stopped since the last compaction
};

}  // namespace eng
