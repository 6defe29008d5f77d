/*
 * Drives emitters and motion streaks through the real Director one frame at a time and checks both
 * their counters and the pixels they leave. The fixture writes its own picture and emitter file
 * into a temporary resource root, then starts an empty scene that each test adds its effect to.
 * Time passes only through frames(), at 1/60 s a step, so each expectation depends on how many
 * steps came before it. Drawing is separate: a test visits the scene with its own SoftwareRenderer
 * and reads pixels back.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/render/Image.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/widgets/MotionStreak.h"
#include "engine/widgets/ParticleSystem.h"

namespace eng::test {
namespace {

// The times matter to the tests: 0.5 s of emission plus a 0.25 s life with no variance means that
// the last particle is gone by 0.75 s, or 45 frames. A changed duration or lifespan needs the
// frame counts below changed too.
const char* kBurst = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>10</integer>
  <key>duration</key><real>0.5</real>
  <key>particleLifespan</key><real>0.25</real>
  <key>particleLifespanVariance</key><real>0</real>
  <key>angle</key><real>90</real>
  <key>speed</key><real>100</real>
  <key>startParticleSize</key><real>6</real>
  <key>finishParticleSize</key><real>-1</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>0</real>
  <key>startColorBlue</key><real>0</real>
  <key>startColorAlpha</key><real>1</real>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>textureFileName</key><string>spark.png</string>
</dict></plist>
)";

class EffectsTest : public PictureTest {
protected:
    // The base SetUp has to run first: it creates m_root, which res() builds on, and resets the
    // Director that is given a view and scene here. The effects directory must exist before the
    // two writes, since opening a file for writing does not create its parents.
    void SetUp() override {
        PictureTest::SetUp();
        std::filesystem::create_directories(m_root / "effects");
        ASSERT_TRUE(writePng(res("effects/spark.png"), 8, 8, {255, 255, 255, 255}));
        writeText(res("effects/burst.plist"), kBurst);
        View::shared().setFrameSize({64, 64});
        Director::shared().attachView(&View::shared());
        m_scene = Scene::create();
        Director::shared().runWithScene(m_scene);
        Director::shared().stepFrame();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            Director::shared().stepFrame();
        }
    }

    // A plain pointer that the fixture does not release; the base TearDown resets the Director and
    // drains the pool.
    Scene* m_scene = nullptr;
};

TEST_F(EffectsTest, ParticleFileFieldsAndFinishing) {
    ParticleSystem* burst = ParticleSystem::create("effects/burst.plist");
    ASSERT_NE(burst, nullptr);
    const EmitterConfig& c = burst->getConfig();
    EXPECT_EQ(c.maxParticles, 10);
    EXPECT_FLOAT_EQ(c.duration, 0.5f);
    EXPECT_TRUE(c.additive);
    EXPECT_EQ(burst->getTexture()->getContentSize(), Size(8, 8));

    // Keeps the emitter alive without a parent, both before it is added and after it removes
    // itself, because the last checks still read it.
    Retained<ParticleSystem> hold = burst;
    burst->setAutoRemoveOnFinish(true);
    frames(5);
    EXPECT_EQ(burst->getParticleCount(), 0u) << "off stage: not stepped";

    // From here 12 frames are 0.2 s, inside the 0.5 s duration, so the emitter is still active.
    // With 60 more the total is 1.2 s, well past the 0.75 s at which the last particle ends.
    m_scene->addChild(burst);
    frames(12);
    EXPECT_GT(burst->getParticleCount(), 0u);
    EXPECT_LE(burst->getParticleCount(), 10u);
    EXPECT_TRUE(burst->isActive());
    frames(60);  // past the duration and the last particle's life
    EXPECT_FALSE(burst->isActive());
    EXPECT_EQ(burst->getParticleCount(), 0u);
    EXPECT_EQ(burst->getParent(), nullptr) << "removed on finish";
}

TEST_F(EffectsTest, AbsurdParticleCountsAreHeldToTheLimit) {
    // Two billion still fits a signed 32-bit int (at most 2147483647), so the value is a valid
    // number and what is tested is the cap of 4096.
    writeText(res("effects/huge.plist"),
              "<plist version=\"1.0\"><dict><key>maxParticles</key><integer>2000000000</integer>"
              "<key>particleLifespan</key><real>1</real></dict></plist>");
    ParticleSystem* fx = ParticleSystem::create("effects/huge.plist");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->getConfig().maxParticles, 4096);
    m_scene->addChild(fx);
    frames(2);
    EXPECT_LE(fx->getParticleCount(), 4096u);
}

TEST_F(EffectsTest, MissingParticleFileGivesTheDefaultEmitterOrNullWhenStrict) {
    // Must exist before create() so that the message naming the absent file is captured. The
    // duration of -1 shows that the default settings were used.
    LogCapture log;
    ParticleSystem* fallback = ParticleSystem::create("effects/none.plist");
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(log.contains("effects/none.plist"));
    EXPECT_FLOAT_EQ(fallback->getConfig().duration, -1.f);
    ASSERT_NE(fallback->getTexture(), nullptr);

    // Strict mode sits on the shared cache and would outlast this test; PictureTest::TearDown
    // switches it off again.
    TextureCache::getInstance().setStrict(true);
    EXPECT_EQ(ParticleSystem::create("effects/none.plist"), nullptr);
}

TEST_F(EffectsTest, SeededParticlesRepeatExactly) {
    // The seed belongs to the class, so it is set again before each emitter is created. Ten frames
    // are about 0.17 s, less than one life, so no particle has expired when the scene is drawn.
    // The emitter is removed afterwards, or the second picture would hold both. The lambda returns
    // by value, so the pixels outlive the image.
    auto run = [this] {
        ParticleSystem::setEngineSeed(1234);
        ParticleSystem* fx = ParticleSystem::create("effects/burst.plist");
        fx->setPosition(32, 10);
        m_scene->addChild(fx);
        frames(10);
        SoftwareRenderer r(64, 64);
        r.clear({0, 0, 0, 255});
        m_scene->visit(r, AffineTransform::identity());
        fx->removeFromParent();
        Retained<Image> image = r.makeImage();
        return image->pixels();
    };
    const std::vector<uint8_t> first = run();
    EXPECT_EQ(first, run());
    // Something red was drawn above the emitter.
    bool red = false;
    // Four bytes a pixel, red first and green second. Red has to lead green by more than 50, so a
    // white pixel (255, 255) fails and so does the black background.
    for (size_t i = 0; i < first.size(); i += 4) {
        red = red || (first[i] > 100 && first[i] > first[i + 1] + 50);
    }
    EXPECT_TRUE(red);
}

TEST_F(EffectsTest, MotionStreakFollowsAndFades) {
    // Without a picture there is no streak at all, rather than an untextured one.
    ASSERT_EQ(MotionStreak::create(0.3f, 1.f, 15.f, {255, 255, 255}, nullptr), nullptr);
    MotionStreak* streak = MotionStreak::create(0.3f, 1.f, 6.f, {255, 255, 255}, "effects/spark.png");
    ASSERT_NE(streak, nullptr);
    m_scene->addChild(streak);
    // The points land at x = 10, 14 and so on up to 46. Ten frames are about 0.17 s, less than the
    // 0.3 s fade, so all ten are still there.
    for (int i = 0; i < 10; ++i) {
        streak->setPosition(10.f + 4.f * float(i), 32.f);
        frames(1);
    }
    EXPECT_EQ(streak->pointCount(), 10u);
    // The last point is at x = 46, so this move is 0.5 against a minimum of 1 and adds no point.
    streak->setPosition(46.5f, 32.f);  // less than the minimum segment
    frames(1);
    EXPECT_EQ(streak->pointCount(), 10u);

    SoftwareRenderer r(64, 64);
    r.clear({0, 0, 0, 255});
    m_scene->visit(r, AffineTransform::identity());
    // x = 44 lies between the two newest points and x = 12 between the two oldest, while y = 50 is
    // 18 pixels off the path.
    EXPECT_GT(r.pixel(44, 32).r, 150) << "bright at the head";
    EXPECT_LT(r.pixel(12, 32).r, r.pixel(44, 32).r) << "dimmer towards the tail";
    EXPECT_EQ(r.pixel(30, 50).r, 0) << "only along its path";

    frames(30);  // 0.5 s without moving: older points fade out
    EXPECT_LE(streak->pointCount(), 1u);
    streak->reset();
    EXPECT_EQ(streak->pointCount(), 0u);
}

}  // namespace
}  // namespace eng::test
