// Frame animation on a sprite.
#include <gtest/gtest.h>

#include "FramesFixture.h"
#include "engine/actions/Animate.h"

namespace eng::actions_test {
namespace {

// Runs frame animations on a sprite and checks which picture shows at chosen moments. The sprite
// starts on frames[0], which is not part of the walk over frames 1 to 3, so a restored start frame
// can be told from an animation frame. The walk lasts 0.3 s, or 18 steps.
class AnimateTest : public FramesTest {
protected:
    void SetUp() override {
        FramesTest::SetUp();
        sprite = Sprite::createWithSpriteFrame(frames[0]);
        scene->addChild(sprite);
    }

    // Frames 1..3 at 0.1 s each.
    Animation* walk(bool restore) { return Walk(0.1f, restore); }

    Sprite* sprite = nullptr;
};

TEST_F(AnimateTest, ShowsFrameFloorOfProgressTimesCount) {
    Animation* animation = walk(false);
    auto* animate = Animate::create(animation);
    EXPECT_EQ(animate->getAnimation(), animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
    sprite->runAction(animate);
    // Three of 18 steps is a progress of 1/6; times 3 frames that is 0.5, whose floor picks the
    // first, frames[1]. Nine steps give 1.5 and fifteen give 2.5, so the checks fall mid-frame,
    // away from rounding at the edges.
    step(3);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[1]));
    step(6);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[2]));
    step(6);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[3]));
    step(3);  // 18 frames: the end shows the last frame
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[3]));
}

TEST_F(AnimateTest, RestoresTheStartFrameWhenAsked) {
    sprite->runAction(Animate::create(walk(true)));
    step(18);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[0]));

    // Stopping half-way must restore as well, not only running to the end.
    Action* stopped = sprite->runAction(Animate::create(walk(true)));
    step(9);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[2]));
    sprite->stopAction(stopped);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[0]));
}

TEST_F(AnimateTest, ForeverLoopsAndOtherNodesAreLeftAlone) {
    sprite->runAction(RepeatForever::create(Animate::create(walk(false))));
    // One full round and three steps of the next, which shows the first walk frame again.
    step(18 + 3);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[1]));

    node->runAction(Sequence::create({Animate::create(walk(false)), record()}));  // not a sprite
    EXPECT_EQ(framesUntilIdle(node), 18);
    EXPECT_EQ(recorder->frames.size(), 1u);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

}  // namespace
}  // namespace eng::actions_test
