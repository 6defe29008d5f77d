// Timers and per-frame updates on Ref targets.
//
// Timer rule: a timer with interval i > 0 collects frame time and is called
// once for every whole interval collected since its last call, each time with
// dt = i, keeping the remainder (comparisons allow 1 microsecond). A timer with
// interval 0 is called once per frame with the frame's dt. At most callCap()
// calls per timer per frame; a larger backlog is dropped with one warning.
//
// The scheduler holds one reference on a target from its first timer (or
// update) until its last one goes; a removal during the pass releases at the
// end of the pass, so a target may unschedule itself inside its own call.
// Timers added during a pass start with the next pass.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/CoreConstants.h"

namespace eng {

// A member function of a Ref-derived class taking the elapsed time.
using ScheduleSelector = void (Ref::*)(float);

}  // namespace eng

// Turns &Class::method into a ScheduleSelector.
#define ENG_SCHEDULE(method) static_cast<::eng::ScheduleSelector>(&method)

namespace eng {

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();
    static constexpr unsigned kDefaultCallCap = core::kDefaultTimerCallCap;
    // Update priority used by nodes that ask for a plain per-frame update.
    static constexpr int kDefaultUpdatePriority = 0;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Schedules selector on target. repeat = number of calls after the first
    // (kRepeatForever for no end); delay = time before the first call (0: the
    // first call comes after one interval, or next frame for interval 0).
    // Scheduling an existing (target, selector) again only changes its
    // interval, repeat and delay; its collected time is kept.
    // paused applies when the target has no timers yet; otherwise the
    // target's current paused state stays.
    void schedule(ScheduleSelector selector, Ref* target, float interval, unsigned repeat, float delay,
                  bool paused);
    void schedule(ScheduleSelector selector, Ref* target, float interval, bool paused);
    // One call after delay (delay 0: next frame).
    void scheduleOnce(ScheduleSelector selector, Ref* target, float delay, bool paused);

    // A per-frame update; lower priority values run first, equal ones in
    // scheduling order. A second request for the same target changes nothing.
    void scheduleUpdate(Ref* target, ScheduleSelector selector, int priority, bool paused);
    void unscheduleUpdate(Ref* target);

    void unschedule(ScheduleSelector selector, Ref* target);
    // Every timer and the update of a target.
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    bool isScheduled(ScheduleSelector selector, Ref* target) const;
    bool isUpdateScheduled(Ref* target) const;
    // Live timers of a target (not counting its update).
    size_t timerCount(Ref* target) const;
    // Targets currently holding timers or an update.
    size_t targetCount() const;

    void setCallCap(unsigned cap) { m_callCap = cap == 0 ? 1 : cap; }
    unsigned callCap() const { return m_callCap; }

    // Called first in every pass with the frame dt (the Director steps its
    // action manager here).
    void setFirstStep(std::function<void(float)> step) { m_firstStep = std::move(step); }

    // One scheduler pass: the first step, updates by priority, then timers
    // (targets in the order of their first timer, timers in scheduling order).
    void update(float dt);
    bool isInPass() const { return m_inPass; }

private:
    struct Timer;
    struct Update;
    struct Target;

    Target* findTarget(Ref* target) const;
    Target* findOrAddTarget(Ref* target, bool paused);
    void releaseTargetIfEmpty(Target* entry);
    void sweep();
    void runTimer(Target& target, Timer& timer, float dt);

    std::vector<std::unique_ptr<Target>> m_targets;  // order of first timer
    std::unordered_map<Ref*, Target*> m_byRef;
    std::vector<Update*> m_updates;  // sorted by priority, then order
    uint64_t m_pass = 0;
    uint64_t m_nextSeq = 1;
    unsigned m_callCap = kDefaultCallCap;
    bool m_inPass = false;
    bool m_needsSweep = false;
    std::function<void(float)> m_firstStep;
};

}  // namespace eng
