// The timer rule, re-scheduling, and how the scheduler holds its targets.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"
#include "engine/test/EngineHarness.h"

namespace eng {
namespace {

// A timer target that records its calls. It has two tick methods because timers are told apart by
// method as well as by target, and onTick lets a test act on the scheduler from inside a call.
class Counter : public Ref {
public:
    Counter() = default;
    bool init() { return true; }
    void tick(float dt) {
        ++calls;
        dts.push_back(dt);
        // Last in the method, so the call is already counted when the callback drops or replaces
        // the timer.
        if (onTick) {
            onTick(this);
        }
    }
    void other(float) { ++otherCalls; }

    int calls = 0;
    int otherCalls = 0;
    std::vector<float> dts;
    std::function<void(Counter*)> onTick;
};

// Tells when it is destroyed.
class Watched : public Counter {
public:
    explicit Watched(bool* gone) : m_gone(gone) {}
    // Writes through a pointer to the test's own flag, so the flag must outlive the object.
    ~Watched() override { *m_gone = true; }

private:
    bool* m_gone;
};

class SchedulerTest : public test::EngineTest {
protected:
    Scheduler& scheduler() { return *Director::shared().getScheduler(); }
    Counter* counter() {
        Counter* c = makeAutoreleased<Counter>();
        // The extra reference lets a test read the counts after the scheduler has given up the
        // target.
        m_keep.push_back(c);
        return c;
    }
    void TearDown() override {
        m_keep.clear();
        EngineTest::TearDown();
    }
    std::vector<Retained<Counter>> m_keep;
};

TEST_F(SchedulerTest, TimerCallsFollowWholeIntervalsAtSixtyFrames) {
    struct Case {
        float interval;
        int frames;
        int expected;
    };
    const Case cases[] = {
        {0.025f, 3, 2},    // 0.05 s: two whole intervals
        {0.025f, 60, 40},  // one second: forty calls, never one per frame
        {0.025f, 1, 0},    // less than an interval: the time is kept
        {0.025f, 2, 1},     {0.2f, 60, 5},   {1.0f, 59, 0},
        {1.0f, 60, 1},      {0.001f, 1, 16},  // 1/60 s holds 16 whole milliseconds
        {0.001f, 60, 1000},
    };
    // Each case gets a fresh target, so time left over from one interval can't leak into the next.
    for (const Case& c : cases) {
        Counter* target = counter();
        scheduler().schedule(ENG_SCHEDULE(Counter::tick), target, c.interval, false);
        engine().stepFrames(c.frames);
        EXPECT_EQ(target->calls, c.expected) << "interval " << c.interval << ", " << c.frames << " frames";
        // The call gets its interval as dt and not the frame time, even where one frame makes 16
        // calls of 0.001 s.
        for (float dt : target->dts) {
            EXPECT_FLOAT_EQ(dt, c.interval);
        }
        scheduler().unscheduleAllForTarget(target);
    }
}

TEST_F(SchedulerTest, RemainderIsCarriedFromFrameToFrame) {
    Counter* target = counter();
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), target, 0.025f, false);
    // In sixtieths of a second an interval is 1.5 frames. Two frames hold one interval and half a
    // frame over; the third frame completes the second interval; the fourth adds just one frame,
    // so the count stays at 2. If the remainder were thrown away, the calls would come late.
    const int expectedAfterFrame[] = {0, 1, 2, 2, 3, 4};  // 1/60 s per frame
    for (int frame = 0; frame < 6; ++frame) {
        engine().stepFrames(1);
        EXPECT_EQ(target->calls, expectedAfterFrame[frame]) << "after frame " << frame + 1;
    }
}

TEST_F(SchedulerTest, IntervalZeroRunsOncePerFrameWithTheFrameTime) {
    Counter* target = counter();
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), target, 0.f, false);
    engine().stepFrames(5);
    ASSERT_EQ(target->calls, 5);
    // With no interval to report, the call gets the real frame time instead of zero.
    EXPECT_FLOAT_EQ(target->dts[0], float(1.0 / 60.0));
}

TEST_F(SchedulerTest, BacklogAboveTheCapIsDroppedWithOneWarning) {
    Counter* target = counter();
    // One frame holds 16 whole milliseconds, far above a cap of 4. Three frames therefore give 3 *
    // 4 = 12 calls, and the overflow is reported once and not per frame.
    scheduler().setCallCap(4);
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), target, 0.001f, false);
    engine().stepFrames(3);
    EXPECT_EQ(target->calls, 12);
    EXPECT_EQ(engine().log().count("backlog"), 1u);
    // The cap belongs to the shared Director's scheduler and not to this timer, so it is put back.
    scheduler().setCallCap(Scheduler::kDefaultCallCap);
}

TEST_F(SchedulerTest, ReschedulingChangesTheTimerWithoutAddingOne) {
    Counter* target = counter();
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), target, 0.5f, false);
    engine().stepFrames(20);  // 1/3 s collected
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), target, 0.1f, false);
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), target, 0.1f, false);
    EXPECT_EQ(scheduler().timerCount(target), 1u);
    engine().stepFrames(1);
    // The collected time stays: 21 frames = 0.35 s → three calls at once.
    EXPECT_EQ(target->calls, 3);
    // 27 frames are 0.45 s in total, which holds four intervals of 0.1 s: one more than before.
    engine().stepFrames(6);
    EXPECT_EQ(target->calls, 4);
}

TEST_F(SchedulerTest, OnceAfterADelayAndRepeatCounts) {
    Counter* once = counter();
    Counter* nextFrame = counter();
    Counter* thrice = counter();
    scheduler().scheduleOnce(ENG_SCHEDULE(Counter::tick), once, 0.5f, false);
    scheduler().scheduleOnce(ENG_SCHEDULE(Counter::tick), nextFrame, 0.f, false);
    // The count is of repeats after the first call, so 2 gives three calls. The delay of zero adds
    // no wait before the first interval.
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), thrice, 0.1f, 2, 0.f, false);

    engine().stepFrames(1);
    EXPECT_EQ(nextFrame->calls, 1);
    // 29 frames are about 0.483 s, just short of the delay.
    engine().stepFrames(28);
    EXPECT_EQ(once->calls, 0);
    engine().stepFrames(1);  // 30 frames = 0.5 s
    EXPECT_EQ(once->calls, 1);
    engine().stepFrames(120);
    EXPECT_EQ(once->calls, 1);
    EXPECT_EQ(nextFrame->calls, 1);
    EXPECT_EQ(thrice->calls, 3);
    // Timers that have run out are removed together with their hold on the target, without an
    // unschedule call.
    EXPECT_EQ(scheduler().targetCount(), 0u);
}

TEST_F(SchedulerTest, PausedTargetsCollectNoTime) {
    Counter* target = counter();
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), target, 0.5f, true);
    engine().stepFrames(60);
    EXPECT_EQ(target->calls, 0);
    // Sixty frames passed while paused, twice the interval. Had that time been collected, the call
    // would come on the first frame after this; instead a full 30 frames are needed.
    scheduler().resumeTarget(target);
    engine().stepFrames(29);
    EXPECT_EQ(target->calls, 0);
    engine().stepFrames(1);
    EXPECT_EQ(target->calls, 1);
    scheduler().pauseTarget(target);
    engine().stepFrames(60);
    EXPECT_EQ(target->calls, 1);
}

TEST_F(SchedulerTest, TargetRemovedInsideItsOwnCallLivesToTheEndOfThePass) {
    bool gone = false;
    // Made with new and kept out of m_keep and the pool, so the release further down leaves the
    // scheduler as the sole holder.
    auto* target = new Watched(&gone);
    bool laterTimerRan = false;
    Counter* later = counter();
    later->onTick = [&](Counter*) {
        // The first target unscheduled itself earlier in this pass.
        EXPECT_FALSE(gone);
        laterTimerRan = true;
    };
    target->onTick = [&](Counter* self) {
        // Gives up the timer that keeps the object alive, from within that object's own call. The
        // scheduler has to hold it until the pass is over, or the rest of tick would run on a
        // destroyed object.
        Director::shared().getScheduler()->unscheduleAllForTarget(self);
        EXPECT_FALSE(gone);
        self->other(0.f);  // still usable after giving up the timer
    };
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), target, 0.f, false);
    // Scheduled second so that it runs after the target in the same pass and can look at the flag
    // in between.
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), later, 0.f, false);
    target->release();  // only the scheduler holds it now
    ASSERT_FALSE(gone);

    engine().stepFrames(1);
    EXPECT_TRUE(laterTimerRan);
    EXPECT_TRUE(gone);
}

TEST_F(SchedulerTest, TimersAddedDuringThePassStartNextFrame) {
    Counter* adder = counter();
    Counter* added = counter();
    adder->onTick = [&](Counter* self) {
        Scheduler& s = *Director::shared().getScheduler();
        // Adds a timer for another target and one for a second method of this target, then drops
        // the running one. Neither new timer may run in the current pass, or the counts would
        // depend on where in the list they landed.
        s.schedule(ENG_SCHEDULE(Counter::tick), added, 0.f, false);
        s.schedule(ENG_SCHEDULE(Counter::other), self, 0.f, false);
        s.unschedule(ENG_SCHEDULE(Counter::tick), self);
    };
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), adder, 0.f, false);
    engine().stepFrames(1);
    EXPECT_EQ(adder->calls, 1);
    EXPECT_EQ(added->calls, 0);
    EXPECT_EQ(adder->otherCalls, 0);
    engine().stepFrames(1);
    EXPECT_EQ(adder->calls, 1);
    EXPECT_EQ(added->calls, 1);
    EXPECT_EQ(adder->otherCalls, 1);
}

TEST_F(SchedulerTest, RemovingAndReaddingInsideTheCallKeepsOneTimer) {
    Counter* target = counter();
    target->onTick = [](Counter* self) {
        Scheduler& s = *Director::shared().getScheduler();
        s.unschedule(ENG_SCHEDULE(Counter::tick), self);
        s.schedule(ENG_SCHEDULE(Counter::tick), self, 0.f, false);
    };
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), target, 0.f, false);
    // Four frames give four calls: the timer put back during a call waits for the next frame and
    // does not run twice in one.
    engine().stepFrames(4);
    EXPECT_EQ(target->calls, 4);
    EXPECT_EQ(scheduler().timerCount(target), 1u);
    // A hold left over from one of the remove and add rounds would push this above two.
    EXPECT_EQ(target->getReferenceCount(), 2u);  // ours and the scheduler's
}

TEST_F(SchedulerTest, TimerUnscheduledInsideItsCallGetsNoMoreCallsThatFrame) {
    Counter* target = counter();
    target->onTick = [](Counter* self) {
        Director::shared().getScheduler()->unschedule(ENG_SCHEDULE(Counter::tick), self);
    };
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), target, 0.001f, false);
    // The first frame has 16 calls due. The first call drops the timer, so the remaining 15 must
    // be given up, and the second frame adds none.
    engine().stepFrames(2);
    EXPECT_EQ(target->calls, 1);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityBeforeTimers) {
    std::vector<int> order;
    Counter* a = counter();
    Counter* b = counter();
    Counter* c = counter();
    Counter* timer = counter();
    a->onTick = [&](Counter*) { order.push_back(1); };
    b->onTick = [&](Counter*) { order.push_back(2); };
    c->onTick = [&](Counter*) { order.push_back(3); };
    timer->onTick = [&](Counter*) { order.push_back(9); };
    // Scheduled before the updates on purpose: its 9 must still come last.
    scheduler().schedule(ENG_SCHEDULE(Counter::tick), timer, 0.f, false);
    scheduler().scheduleUpdate(c, ENG_SCHEDULE(Counter::tick), 5, false);
    scheduler().scheduleUpdate(a, ENG_SCHEDULE(Counter::tick), -1, false);
    scheduler().scheduleUpdate(b, ENG_SCHEDULE(Counter::tick), 5, false);
    // A repeat for the same target and priority. It must neither run b twice nor move it, so c,
    // scheduled first at 5, stays ahead of b.
    scheduler().scheduleUpdate(b, ENG_SCHEDULE(Counter::tick), 5, false);  // no second update
    engine().stepFrames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 9}));
}

}  // namespace
}  // namespace eng
