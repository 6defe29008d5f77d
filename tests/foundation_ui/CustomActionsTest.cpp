/*
 * Runs the custom actions on nodes of a test stage and steps the engine frame by frame or by
 * seconds to look at them in between. The shake is checked against a limit that grows with time
 * and must leave the node where it started. The endless rotation is measured as an angle modulo
 * 360, and the progress timer by the colour it gives its sprite.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "Widgets/CustomActions.h"
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"

namespace {

using uitest::UiTest;

class CustomActionsTest : public UiTest {};

float wrapDegrees(float degrees) {
    // fmod keeps the sign of its first argument, so -90 stays -90 and needs the extra turn to
    // become 270. Expected angles should keep clear of 0, because 359.9 and 0.1 are neighbours on
    // the circle but far apart for EXPECT_NEAR.
    float d = std::fmod(degrees, 360.f);
    return d < 0.f ? d + 360.f : d;
}

TEST_F(CustomActionsTest, ShakeGrowsWithinItsStrengthAndEndsAtTheStart) {
    struct Case {
        const char* name;
        float duration;
        float strengthX;
        float strengthY;
        int stopAfterFrames;  // 0: let it finish
    };
    const Case cases[] = {
        {"finished", 1.f, 10.f, 10.f, 0},
        {"x only", 0.5f, 6.f, 0.f, 0},
        {"stopped half-way", 1.f, 10.f, 10.f, 30},
    };
    eng::Layer* parent = stage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Node* node = eng::Node::create();
        node->setPosition(100.f, 200.f);
        parent->addChild(node);
        CShakeAction* shake = CShakeAction::createWithStrength(c.duration, c.strengthX, c.strengthY);
        node->runAction(shake);
        // One step counts as 1/60 s, so the 0.5 s case runs 30 frames; ceil covers durations that
        // are not whole frames.
        const int frames =
            c.stopAfterFrames ? c.stopAfterFrames : static_cast<int>(std::ceil(c.duration * 60.f));
        for (int i = 1; i <= frames; ++i) {
            engine().stepFrames(1);
            if (node->getNumberOfRunningActions() == 0) {
                break;
            }
            // The allowed offset rises in step with the elapsed share: at frame 15 of the 0.5 s
            // shake t is 0.5, which allows 3 of the 6 units on x. With strength 0 on y, just the
            // rounding margin remains.
            const float t = std::min(1.f, static_cast<float>(i) / 60.f / c.duration);
            EXPECT_LE(std::fabs(node->getPositionX() - 100.f), c.strengthX * t + 1e-3f) << "frame " << i;
            EXPECT_LE(std::fabs(node->getPositionY() - 200.f), c.strengthY * t + 1e-3f) << "frame " << i;
        }
        if (c.stopAfterFrames) {
            // Stopping early must also put the node back, since the position check below is the
            // same for both ways of ending.
            node->stopAllActions();
        } else {
            engine().stepFrames(2);
        }
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(node->getPositionX(), 100.f);
        EXPECT_FLOAT_EQ(node->getPositionY(), 200.f);
        node->removeFromParent();
    }
}

TEST_F(CustomActionsTest, ShakeOfEqualStrengthUsesItOnBothAxes) {
    eng::Layer* parent = stage();
    eng::Node* node = eng::Node::create();
    parent->addChild(node);
    node->runAction(CShakeAction::create(1.f, 10.f));
    float largestY = 0.f;
    // Stops one frame short of the full second, while the shake is still running.
    for (int i = 0; i < 59; ++i) {
        engine().stepFrames(1);
        largestY = std::max(largestY, std::fabs(node->getPositionY()));
    }
    EXPECT_GT(largestY, 0.f);
    EXPECT_LE(largestY, 10.f);
}

TEST_F(CustomActionsTest, EndlessRotationTurnsAtItsSpeedAndNeverEnds) {
    struct Case {
        float speed;
        float startRotation;
        double seconds;
        float expectedDegrees;  // modulo 360, added to the start
    };
    // The speed is in turns per second, and the expected angle already includes the start: 30 +
    // 0.5 * 360 = 210. For 2 turns over 10.25 s it is 20.5 turns, which leaves 180.
    const Case cases[] = {
        {0.5f, 0.f, 1.0, 180.f}, {0.5f, 30.f, 1.0, 210.f}, {1.f, 0.f, 0.25, 90.f},
        {0.5f, 0.f, 3.0, 180.f}, {2.f, 0.f, 10.25, 180.f},
    };
    eng::Layer* parent = stage();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " for " << c.seconds << " s");
        eng::Node* node = eng::Node::create();
        node->setRotation(c.startRotation);
        parent->addChild(node);
        CRotateForever* turn = CRotateForever::create(c.speed);
        node->runAction(turn);
        engine().runSeconds(c.seconds);
        EXPECT_NEAR(wrapDegrees(node->getRotationX()), wrapDegrees(c.expectedDegrees), 0.5f);
        EXPECT_NEAR(wrapDegrees(node->getRotationY()), wrapDegrees(c.expectedDegrees), 0.5f);
        EXPECT_FALSE(turn->isDone());
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        node->removeFromParent();
    }
}

TEST_F(CustomActionsTest, ProgressColourFollowsThePercentage) {
    eng::Layer* parent = stage();
    eng::Sprite* sprite = eng::Sprite::create("image/UI/loading.png");
    ASSERT_NE(sprite, nullptr);
    CProgressTimerEx* timer = CProgressTimerEx::createEx(sprite);
    ASSERT_NE(timer, nullptr);
    parent->addChild(timer);
    // The sprite's colour is the one at 0 percent and the timer's the one at 100. Half-way, red is
    // 0 + 200 * 0.5 = 100 and blue 200 - 200 * 0.5 = 100, while green is 100 at both ends.
    sprite->setColor(eng::Color3B(0, 100, 200));
    timer->setColor(eng::Color3B(200, 100, 0));
    timer->setPercentage(0.f);
    timer->runAction(CProgressToEx::create(1.f, 100.f, timer));
    engine().runSeconds(0.5);
    EXPECT_NEAR(timer->getPercentage(), 50.f, 1.f);
    EXPECT_NEAR(sprite->getColor().r, 100, 2);
    EXPECT_NEAR(sprite->getColor().b, 100, 2);
    // Goes to 1.1 s in total, past the 1 s duration, so the end values can be compared exactly.
    engine().runSeconds(0.6);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100.f);
    EXPECT_EQ(sprite->getColor().r, 200);
    EXPECT_EQ(sprite->getColor().g, 100);
    EXPECT_EQ(sprite->getColor().b, 0);
}

}  // namespace
