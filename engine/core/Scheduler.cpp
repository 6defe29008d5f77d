/*
 * Runs per-frame updates and interval timers for Ref targets, with one live, retained entry per
 * target. A pass of update() calls the first-step hook, then the updates by rising priority, then
 * each target's timers through runTimer. Callbacks may unschedule while a pass runs, so removal
 * only sets a flag, and sweep() frees the memory and gives references back once the pass is over.
 * The entries own their timers and updates; m_updates and m_byRef hold bare pointers, which must
 * be dropped before the owner goes.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace eng {

namespace {
constexpr double kTolerance = core::kTimeTolerance;
}

// Time gathers in collected and is spent in steps of interval, or of delay for the first call
// while useDelay is on. An interval of 0 means one call per frame.
struct Scheduler::Timer {
    ScheduleSelector selector = nullptr;
    double interval = 0.0;
    unsigned repeat = kRepeatForever;
    double delay = 0.0;
    bool useDelay = false;
    double collected = 0.0;
    unsigned calls = 0;
    uint64_t addedInPass = 0;  // pass number while it was added inside a pass
    bool removed = false;
    bool warnedCap = false;
};

struct Scheduler::Update {
    Target* owner = nullptr;
    ScheduleSelector selector = nullptr;
    int priority = 0;
    uint64_t seq = 0;
    uint64_t addedInPass = 0;
    bool removed = false;
};

// Held by unique_ptr so that its address survives growth of m_targets: m_byRef, Update::owner and
// a running runTimer all point to it. The pause flag covers the timers and the update alike.
struct Scheduler::Target {
    Ref* ref = nullptr;
    std::vector<std::unique_ptr<Timer>> timers;
    std::unique_ptr<Update> update;
    bool paused = false;
    bool released = false;  // its reference was given back (entry about to go)

    bool hasLive() const {
        if (update && !update->removed) {
            return true;
        }
        for (const auto& t : timers) {
            if (!t->removed) {
                return true;
            }
        }
        return false;
    }
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    // With the flag down, each emptied target is swept at once and its reference given back; with
    // it up, entries would only be marked.
    m_inPass = false;
    unscheduleAll();
}

Scheduler::Target* Scheduler::findTarget(Ref* target) const {
    auto it = m_byRef.find(target);
    return it == m_byRef.end() ? nullptr : it->second;
}

// Takes one reference per entry, however many timers it holds. The paused argument counts only for
// a new entry; an existing one keeps its state.
Scheduler::Target* Scheduler::findOrAddTarget(Ref* target, bool paused) {
    if (Target* found = findTarget(target)) {
        return found;
    }
    auto entry = std::make_unique<Target>();
    entry->ref = target;
    entry->paused = paused;
    target->retain();
    Target* raw = entry.get();
    m_targets.push_back(std::move(entry));
    m_byRef[target] = raw;
    return raw;
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, unsigned repeat, float delay,
                         bool paused) {
    if (!selector || !target) {
        ENG_LOGE("scheduler", "schedule: missing target or callback");
        return;
    }
    // Negative values become 0: every frame for the interval, no wait for the delay.
    const double step = interval > 0.f ? double(interval) : 0.0;
    const double wait = delay > 0.f ? double(delay) : 0.0;
    Target* entry = findOrAddTarget(target, paused);
    for (auto& timer : entry->timers) {
        // Scheduling a live selector again rewrites its settings in place, so a target never has
        // two live timers for one selector. A removed timer awaiting the sweep is passed over.
        if (timer->selector == selector && !timer->removed) {
            timer->interval = step;
            timer->repeat = repeat;
            timer->delay = wait;
            timer->useDelay = wait > 0.0;
            timer->calls = 0;
            return;
        }
    }
    auto timer = std::make_unique<Timer>();
    timer->selector = selector;
    timer->interval = step;
    timer->repeat = repeat;
    timer->delay = wait;
    timer->useDelay = wait > 0.0;
    timer->addedInPass = m_inPass ? m_pass : 0;
    entry->timers.push_back(std::move(timer));
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, kRepeatForever, 0.f, paused);
}

void Scheduler::scheduleOnce(ScheduleSelector selector, Ref* target, float delay, bool paused) {
    // Repeat 0 means a single call. With a delay the callback is handed that delay, without one
    // the frame's dt.
    schedule(selector, target, 0.f, 0, delay, paused);
}

void Scheduler::scheduleUpdate(Ref* target, ScheduleSelector selector, int priority, bool paused) {
    if (!selector || !target) {
        ENG_LOGE("scheduler", "scheduleUpdate: missing target or callback");
        return;
    }
    Target* entry = findOrAddTarget(target, paused);
    // A live update is left as it is; a new priority or selector takes effect only after
    // unscheduleUpdate.
    if (entry->update && !entry->update->removed) {
        return;
    }
    if (entry->update) {
        // Removed earlier in this pass and not yet swept: take it out of the
        // order now so the new one is placed afresh.
        m_updates.erase(std::remove(m_updates.begin(), m_updates.end(), entry->update.get()),
                        m_updates.end());
    }
    entry->update = std::make_unique<Update>();
    Update* update = entry->update.get();
    update->owner = entry;
    update->selector = selector;
    update->priority = priority;
    update->seq = m_nextSeq++;
    update->addedInPass = m_inPass ? m_pass : 0;
    // upper_bound places the update after its equals, so ties keep the order of scheduling: a new
    // priority 0 among 0, 0, 5 lands at index 2.
    auto at = std::upper_bound(m_updates.begin(), m_updates.end(), update,
                               [](const Update* a, const Update* b) { return a->priority < b->priority; });
    m_updates.insert(at, update);
}

void Scheduler::unscheduleUpdate(Ref* target) {
    Target* entry = findTarget(target);
    if (!entry || !entry->update || entry->update->removed) {
        return;
    }
    entry->update->removed = true;
    m_needsSweep = true;
    releaseTargetIfEmpty(entry);
}

void Scheduler::unschedule(ScheduleSelector selector, Ref* target) {
    Target* entry = findTarget(target);
    if (!entry) {
        return;
    }
    for (auto& timer : entry->timers) {
        if (timer->selector == selector && !timer->removed) {
            timer->removed = true;
            m_needsSweep = true;
        }
    }
    releaseTargetIfEmpty(entry);
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    Target* entry = findTarget(target);
    if (!entry) {
        return;
    }
    for (auto& timer : entry->timers) {
        timer->removed = true;
    }
    if (entry->update) {
        entry->update->removed = true;
    }
    m_needsSweep = true;
    releaseTargetIfEmpty(entry);
}

void Scheduler::unscheduleAll() {
    // The refs are copied first because, outside a pass, each call below may sweep and shrink
    // m_targets. One whose entry has already gone is simply not found.
    std::vector<Ref*> refs;
    refs.reserve(m_targets.size());
    for (const auto& entry : m_targets) {
        refs.push_back(entry->ref);
    }
    for (Ref* ref : refs) {
        unscheduleAllForTarget(ref);
    }
}

// Once a target has nothing left, its entry leaves the lookup at once (so a
// new timer makes a fresh entry and a fresh reference); the reference itself
// is given back now outside a pass, or at the end of the pass.
void Scheduler::releaseTargetIfEmpty(Target* entry) {
    if (entry->released || entry->hasLive()) {
        return;
    }
    entry->released = true;
    m_byRef.erase(entry->ref);
    m_needsSweep = true;
    if (!m_inPass) {
        sweep();
    }
}

void Scheduler::sweep() {
    if (!m_needsSweep) {
        return;
    }
    // Cleared before the work, so that a destructor run by the releases below can request a sweep
    // of its own.
    m_needsSweep = false;
    // Must come before the updates are freed below: the predicate reads through these bare
    // pointers.
    m_updates.erase(
        std::remove_if(m_updates.begin(), m_updates.end(), [](const Update* u) { return u->removed; }),
        m_updates.end());
    std::vector<Ref*> toRelease;
    for (auto& entry : m_targets) {
        auto& timers = entry->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->removed; }),
                     timers.end());
        if (entry->update && entry->update->removed) {
            entry->update.reset();
        }
        if (entry->released) {
            toRelease.push_back(entry->ref);
        }
    }
    m_targets.erase(
        std::remove_if(m_targets.begin(), m_targets.end(), [](const auto& e) { return e->released; }),
        m_targets.end());
    // Released last: a destructor may come back here to unschedule.
    for (Ref* ref : toRelease) {
        ref->release();
    }
}

void Scheduler::pauseTarget(Ref* target) {
    // Nothing is remembered for a target without an entry; its first schedule call sets the state.
    if (Target* entry = findTarget(target)) {
        entry->paused = true;
    }
}

void Scheduler::resumeTarget(Ref* target) {
    if (Target* entry = findTarget(target)) {
        entry->paused = false;
    }
}

bool Scheduler::isTargetPaused(Ref* target) const {
    const Target* entry = findTarget(target);
    return entry && entry->paused;
}

bool Scheduler::isScheduled(ScheduleSelector selector, Ref* target) const {
    const Target* entry = findTarget(target);
    if (!entry) {
        return false;
    }
    for (const auto& timer : entry->timers) {
        if (timer->selector == selector && !timer->removed) {
            return true;
        }
    }
    return false;
}

bool Scheduler::isUpdateScheduled(Ref* target) const {
    const Target* entry = findTarget(target);
    return entry && entry->update && !entry->update->removed;
}

size_t Scheduler::timerCount(Ref* target) const {
    const Target* entry = findTarget(target);
    if (!entry) {
        return 0;
    }
    return size_t(
        std::count_if(entry->timers.begin(), entry->timers.end(), [](const auto& t) { return !t->removed; }));
}

size_t Scheduler::targetCount() const {
    // Counts the lookup rather than m_targets, which during a pass may still hold released
    // entries.
    return m_byRef.size();
}

void Scheduler::runTimer(Target& target, Timer& timer, float dt) {
    Ref* ref = target.ref;
    auto call = [&](float value) {
        (ref->*timer.selector)(value);
        ++timer.calls;
        // Repeat counts the calls after the first, so repeat 2 gives three calls. Releasing the
        // target here is harmless to the references in use, since a pass defers the sweep.
        if (timer.repeat != kRepeatForever && timer.calls > timer.repeat && !timer.removed) {
            timer.removed = true;
            m_needsSweep = true;
            releaseTargetIfEmpty(&target);
        }
    };
    auto stopped = [&] { return timer.removed || target.paused; };

    timer.collected += dt;
    if (timer.useDelay) {
        // With delay 1, interval 0.5 and a frame of 1.6, the delayed call spends 1 and leaves 0.6;
        // the loop below then calls once more in the same frame and keeps 0.1.
        if (timer.collected + kTolerance < timer.delay) {
            return;
        }
        timer.collected -= timer.delay;
        timer.useDelay = false;
        call(float(timer.delay));
        if (stopped() || timer.interval <= 0.0) {
            // An interval-0 timer starts counting frames from the next one.
            timer.collected = 0.0;
            return;
        }
    } else if (timer.interval <= 0.0) {
        timer.collected = 0.0;
        call(dt);
        return;
    }

    unsigned made = 0;
    while (timer.collected + kTolerance >= timer.interval) {
        // Limits the catch-up after a long frame. The remainder keeps the timer in phase: 3.2 left
        // at interval 0.5 becomes 0.2, and six calls are dropped. The warning appears once per
        // timer.
        if (made == m_callCap) {
            timer.collected = std::fmod(timer.collected, timer.interval);
            if (!timer.warnedCap) {
                timer.warnedCap = true;
                ENG_LOGW("scheduler", "timer backlog over %u calls in one frame dropped", m_callCap);
            }
            break;
        }
        timer.collected -= timer.interval;
        ++made;
        call(float(timer.interval));
        // The callback may have unscheduled this timer or paused its target, which ends the
        // catch-up at once.
        if (stopped()) {
            return;
        }
    }
    if (timer.collected < 0.0) {
        timer.collected = 0.0;  // the tolerance may leave a hair below zero
    }
}

void Scheduler::update(float dt) {
    // A nested pass would end in a sweep, freeing timers and entries the outer pass is still
    // using.
    if (m_inPass) {
        ENG_LOGE("scheduler", "update called inside its own pass");
        return;
    }
    m_inPass = true;
    ++m_pass;

    if (m_firstStep) {
        m_firstStep(dt);
    }

    // Updates by priority. New ones (added during this pass) wait.
    for (size_t i = 0; i < m_updates.size(); ++i) {
        Update* update = m_updates[i];
        // Tested just before each call, so a callback that unschedules or pauses a later target
        // takes effect within this pass.
        if (update->removed || update->addedInPass == m_pass || update->owner->paused) {
            continue;
        }
        Ref* ref = update->owner->ref;
        (ref->*update->selector)(dt);
    }

    // Timers: targets in order, timers in order; the vectors may grow during
    // the calls, so they are walked by index.
    for (size_t t = 0; t < m_targets.size(); ++t) {
        Target* entry = m_targets[t].get();
        for (size_t i = 0; i < entry->timers.size(); ++i) {
            // Timers are held by pointer and freed only by the sweep, so this stays valid even if
            // the callback adds timers or removes this one. A paused target's timers collect no
            // time.
            Timer* timer = entry->timers[i].get();
            if (timer->removed || timer->addedInPass == m_pass || entry->paused) {
                continue;
            }
            runTimer(*entry, *timer, dt);
        }
    }

    // Lowered before the sweep so that destructors which unschedule other targets have them swept
    // at once, not left until the next pass.
    m_inPass = false;
    sweep();
}

}  // namespace eng
