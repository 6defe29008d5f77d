// Progress actions on a progress timer (the skill cool-down dial).
#include <gtest/gtest.h>

#include "ActionFixture.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/widgets/ProgressTimer.h"

namespace eng::actions_test {
namespace {

// Steps percentage actions frame by frame on a timer dial and on a plain node. SetUp adds the dial
// to the base fixture's scene, which then holds it, so the raw pointer stays usable during a test.
class ProgressActionTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        Image* image = Image::create();
        ASSERT_TRUE(image->initWithColor(8, 8, Color4B(0, 0, 255, 255)));
        dial = ProgressTimer::create(Sprite::createWithTexture(Texture::createWithImage(image)));
        ASSERT_NE(dial, nullptr);
        scene->addChild(dial);
    }
    ProgressTimer* dial = nullptr;
};

TEST_F(ProgressActionTest, FromToRunsTheDialDownThenCallsBack) {
    // 40 differs from the action's start of 100, so the check below shows that runAction alone
    // changes nothing.
    dial->setPercentage(40.0f);
    dial->runAction(Sequence::create({ProgressFromTo::create(1.0f, 100.0f, 0.0f), record()}));
    EXPECT_EQ(dial->getPercentage(), 40.0f);  // the first step sets it
    step();
    EXPECT_NEAR(dial->getPercentage(), 100.0f - 100.0f / 60.0f, 1e-3f);
    step(29);
    EXPECT_NEAR(dial->getPercentage(), 50.0f, 1e-3f);
    step(30);
    EXPECT_EQ(dial->getPercentage(), 0.0f);
    EXPECT_EQ(recorder->frames, std::vector<int>{60});
}

TEST_F(ProgressActionTest, ToStartsFromTheCurrentPercentage) {
    dial->setPercentage(20.0f);
    // Half a second is 30 frames, so after 15 the dial is at 20 + 60 / 2 = 50.
    dial->runAction(ProgressTo::create(0.5f, 80.0f));
    step(15);
    EXPECT_NEAR(dial->getPercentage(), 50.0f, 1e-3f);
    step(15);
    EXPECT_EQ(dial->getPercentage(), 80.0f);

    // Reversed, it runs from 90 to 10 whatever the dial shows; unreversed it would end at 90.
    auto* reversed = static_cast<ProgressFromTo*>(ProgressFromTo::create(0.5f, 10.0f, 90.0f)->reverse());
    dial->runAction(reversed);
    step(30);
    EXPECT_EQ(dial->getPercentage(), 10.0f);

    node->runAction(ProgressTo::create(0.1f, 50.0f));  // not a timer: just time passes
    EXPECT_EQ(framesUntilIdle(node), 6);
}

}  // namespace
}  // namespace eng::actions_test
