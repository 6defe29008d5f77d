/*
 * Checks the two scales computed from a window size against a base of 960 x 640: the uniform scale
 * is the smaller of the width and height quotients, the other scale the larger. compute works from
 * the numbers it is given, while init measures the running engine's window once and keeps the
 * result until resetForTest.
 */
#include <gtest/gtest.h>

#include "Common/AutoScreenSize.h"
#include "engine/test/EngineHarness.h"

namespace {

struct ScaleCase {
    float width, height;
    double uniform, other;
};

// The quotients are single precision, so the expected values are too.
const ScaleCase kCases[] = {
    {1280, 720, 720.0f / 640.0f, 1280.0f / 960.0f},
    {1024, 768, 1024.0f / 960.0f, 768.0f / 640.0f},
    {960, 640, 1.0, 1.0},
    {640, 960, 640.0f / 960.0f, 960.0f / 640.0f},
    {1920, 1080, 1080.0f / 640.0f, 1920.0f / 960.0f},
};

TEST(AutoScreenSize, ScalesForWindowSizes) {
    for (const ScaleCase& c : kCases) {
        const CAutoScreenSize s = CAutoScreenSize::compute(c.width, c.height);
        EXPECT_EQ(s.m_dUniformScale, c.uniform) << c.width << "x" << c.height;
        EXPECT_EQ(s.m_dOtherScale, c.other) << c.width << "x" << c.height;
        EXPECT_LE(s.m_dUniformScale, s.m_dOtherScale);
    }
    // Stored as doubles of float quotients, not double quotients.
    EXPECT_NE(CAutoScreenSize::compute(1280, 720).m_dOtherScale, 1280.0 / 960.0);
}

TEST(AutoScreenSize, InitMeasuresTheWindowOnce) {
    // The kept result is static, so one left by an earlier test in the process would hide this
    // window's size.
    CAutoScreenSize::resetForTest();
    {
        eng::test::HarnessOptions options;
        options.windowSize = eng::Size(1280.f, 720.f);
        eng::test::EngineHarness harness(options);
        CAutoScreenSize* first = CAutoScreenSize::init();
        ASSERT_NE(first, nullptr);
        // 720 / 640 = 1.125 is smaller than 1280 / 960, so the height decides.
        EXPECT_DOUBLE_EQ(first->m_dUniformScale, 1.125);
        EXPECT_EQ(CAutoScreenSize::m_Size, first);
    }
    {
        eng::test::HarnessOptions options;
        // Measured afresh, this window would give 1024 / 960, about 1.067.
        options.windowSize = eng::Size(1024.f, 768.f);
        eng::test::EngineHarness harness(options);
        // A later window size does not change the values.
        EXPECT_DOUBLE_EQ(CAutoScreenSize::init()->m_dUniformScale, 1.125);
    }
    CAutoScreenSize::resetForTest();
}

}  // namespace
