// Eased actions: wrap an interval action and bend its progress curve.
#pragma once

#include "engine/actions/Action.h"

namespace eng {

class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner);
    ~ActionEase() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return m_inner; }

protected:
    // The eased progress for t in 0..1.
    virtual float ease(float t) const = 0;

    ActionInterval* m_inner = nullptr;  // retained
};

// Slow start and end, fastest in the middle: 2^(10(2t−1))/2 in the first half,
// mirrored in the second; exactly 0 at 0 and 1 at 1.
class EaseExponentialInOut : public ActionEase {
public:
    static EaseExponentialInOut* create(ActionInterval* inner);
    Action* reverse() const override;
    static float curve(float t);

protected:
    float ease(float t) const override { return curve(t); }
};

class EaseExponentialIn : public ActionEase {
public:
    static EaseExponentialIn* create(ActionInterval* inner);
    Action* reverse() const override;
    static float curve(float t);

protected:
    float ease(float t) const override { return curve(t); }
};

class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* inner);
    Action* reverse() const override;
    static float curve(float t);

protected:
    float ease(float t) const override { return curve(t); }
};

}  // namespace eng
