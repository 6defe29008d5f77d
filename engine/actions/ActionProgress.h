// Actions on a ProgressTimer's percentage. Other nodes are left alone.
#pragma once

#include "engine/actions/Action.h"

namespace eng {

class ProgressTimer;

// From the timer's percentage when it starts to the given one.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percentage);
    bool init(float duration, float percentage);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTimer* timer() const;

    float m_from = 0.0f;
    float m_to = 0.0f;
};

// From one given percentage to another.
class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool init(float duration, float fromPercentage, float toPercentage);
    void startWithTarget(Node* target) override;
    Action* reverse() const override;

private:
    float m_givenFrom = 0.0f;
};

}  // namespace eng
