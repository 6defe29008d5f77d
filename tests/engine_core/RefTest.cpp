/*
 * Checks object lifetime from creator to last release by comparing counts of live objects, and
 * checks that logged lines and a failed assertion reach a capture.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace {

struct Probe : eng::Ref {
    // The argument of create arrives here, so false stands for an init that fails.
    bool init(bool ok) { return ok; }
    static Probe* create(bool ok) { return eng::makeAutoreleased<Probe>(ok); }
};

TEST(Ref, CreatorAutoreleasesAndFailedInitGivesNull) {
    const size_t before = eng::Ref::liveCount();
    EXPECT_EQ(Probe::create(false), nullptr);
    EXPECT_EQ(eng::Ref::liveCount(), before);

    Probe* p = Probe::create(true);
    ASSERT_NE(p, nullptr);
    eng::RefPtr<Probe> keep(p);
    // Takes the pool's reference away, which leaves the one in keep.
    eng::AutoreleasePool::shared().drain();
    EXPECT_EQ(p->getReferenceCount(), 1u);
    keep.reset();
    EXPECT_EQ(eng::Ref::liveCount(), before);
}

TEST(Log, CaptureSeesLinesAndAssertCarriesOn) {
    eng::LogCapture capture;
    ENG_LOGI("t", "value %d", 7);
    // Plain text, so the percent sign must come out unchanged.
    eng::logWrite(eng::LogLevel::Warn, "t", "100% as sent");
    ENG_ASSERT(1 == 2, "numbers");
    EXPECT_TRUE(capture.contains("value 7"));
    EXPECT_TRUE(capture.contains("100% as sent"));
    EXPECT_TRUE(capture.contains("assertion failed: 1 == 2", eng::LogLevel::Error));
}

}  // namespace
