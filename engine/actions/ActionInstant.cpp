/*
 * Applies one change to the target node when update() runs, whatever the progress value is;
 * visibility, position and removal are skipped when there is no target. The create() functions
 * hand their arguments to makeAutoreleased, and the init() methods store them for that later
 * update. Where there is a reverse(), it builds a new action: show and hide swap, while toggling,
 * removal and the call-back give another of their own kind. The call-back alone owns something, a
 * counted reference to its callee.
 */
#include "engine/actions/ActionInstant.h"

#include <utility>

#include "engine/core/Node.h"

namespace eng {

Show* Show::create() {
    return makeAutoreleased<Show>();
}

void Show::update(float /*t*/) {
    if (m_target) {
        m_target->setVisible(true);
    }
}

Action* Show::reverse() const {
    return Hide::create();
}

Hide* Hide::create() {
    return makeAutoreleased<Hide>();
}

void Hide::update(float /*t*/) {
    if (m_target) {
        m_target->setVisible(false);
    }
}

Action* Hide::reverse() const {
    return Show::create();
}

ToggleVisibility* ToggleVisibility::create() {
    return makeAutoreleased<ToggleVisibility>();
}

void ToggleVisibility::update(float /*t*/) {
    if (m_target) {
        m_target->setVisible(!m_target->isVisible());
    }
}

Action* ToggleVisibility::reverse() const {
    return ToggleVisibility::create();
}

Place* Place::create(const Vec2& position) {
    return makeAutoreleased<Place>(position);
}

bool Place::init(const Vec2& position) {
    m_position = position;
    return true;
}

void Place::update(float /*t*/) {
    if (m_target) {
        m_target->setPosition(m_position);
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return makeAutoreleased<RemoveSelf>(cleanup);
}

bool RemoveSelf::init(bool cleanup) {
    m_cleanup = cleanup;
    return true;
}

void RemoveSelf::update(float /*t*/) {
    if (m_target) {
        // The manager holds the node, so it outlives this call.
        m_target->removeFromParentAndCleanup(m_cleanup);
    }
}

Action* RemoveSelf::reverse() const {
    return RemoveSelf::create(m_cleanup);
}

CallFunc* CallFunc::create(Function function) {
    return make(nullptr, std::move(function));
}

CallFunc* CallFunc::make(Ref* target, Function function) {
    return makeAutoreleased<CallFunc>(target, std::move(function));
}

// An empty function is refused before the retain, so a failed init() leaves no reference to give
// back. A null target is accepted and not retained.
bool CallFunc::init(Ref* target, Function function) {
    if (!function) {
        return false;
    }
    if (target) {
        target->retain();
    }
    m_callee = target;
    m_function = std::move(function);
    return true;
}

CallFunc::~CallFunc() {
    if (m_callee) {
        m_callee->release();
    }
}

void CallFunc::update(float /*t*/) {
    // Held for the call: the callee may drop its last other reference inside.
    Retained<Ref> keepCallee(m_callee);
    // The function may stop this action and drop the last other reference to it, so the action
    // holds itself until the call returns.
    Retained<CallFunc> keepSelf(this);
    Function function = m_function;
    function(m_target);
}

Action* CallFunc::reverse() const {
    return make(m_callee, m_function);
}

}  // namespace eng
