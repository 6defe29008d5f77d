// Instant action kinds: show, hide, toggle visibility, place, remove the node,
// and call-backs. Each create() returns an auto-released action.
#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace eng {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Action* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Action* reverse() const override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    Action* reverse() const override;
};

// Puts the node at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position);
    void update(float t) override;

private:
    Vec2 m_position;
};

// Removes the node from its parent (with clean-up: its actions and timers stop).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup);
    void update(float t) override;
    Action* reverse() const override;

private:
    bool m_cleanup = true;
};

// Calls a function when reached: a member of a reference-counted target with
// no argument, with the node, or with the node and a data pointer; or a plain
// function object with the node. The target is retained while the action
// lives, so it survives its own call.
class CallFunc : public ActionInstant {
public:
    using Function = std::function<void(Node* node)>;

    template <class T>
    static CallFunc* create(T* target, void (T::*method)()) {
        return make(target, [target, method](Node*) { (target->*method)(); });
    }
    template <class T>
    static CallFunc* create(T* target, void (T::*method)(Node*)) {
        return make(target, [target, method](Node* node) { (target->*method)(node); });
    }
    template <class T>
    static CallFunc* create(T* target, void (T::*method)(Node*, void*), void* data) {
        return make(target, [target, method, data](Node* node) { (target->*method)(node, data); });
    }
    static CallFunc* create(Function function);

    CallFunc() = default;
    ~CallFunc() override;
    bool init(Ref* target, Function function);
    void update(float t) override;
    Action* reverse() const override;
    Ref* getCallbackTarget() const { return m_callee; }

private:
    static CallFunc* make(Ref* target, Function function);

    Ref* m_callee = nullptr;  // retained
    Function m_function;
};

}  // namespace eng
