// Frame-exact timing: durations, sequence leftovers, repeats.
#include <gtest/gtest.h>

#include "ActionFixture.h"

namespace eng::actions_test {
namespace {

using TimingTest = ActionTest;

// Each row runs twice, as a pure delay and as a move, so the frame count must come from the
// duration and not from the kind of action. 0.025 s is 1.5 frames and ends in frame 2; a zero
// duration still takes one frame.
TEST_F(TimingTest, ActionsLastTheirDurationInFrames) {
    struct Case {
        float seconds;
        int frames;
    };
    // 60 frames a second; a duration between frames ends at the next frame.
    const Case cases[] = {{1.2f, 72},  {0.1f, 6},   {0.5f, 30}, {1.0f / 60.0f, 1}, {0.025f, 2},
                          {2.0f, 120}, {5.0f, 300}, {0.0f, 1},  {0.3f, 18},        {16.0f, 960}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        node->runAction(DelayTime::create(c.seconds));
        EXPECT_EQ(framesUntilIdle(node), c.frames);
        node->runAction(MoveBy::create(c.seconds, Vec2(10, 0)));
        EXPECT_EQ(framesUntilIdle(node), c.frames);
    }
}

TEST_F(TimingTest, FirstStepComesWithTheNextFrameAndAddsItsDt) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    EXPECT_EQ(node->getPositionX(), 0.0f);  // nothing before the first pass
    step();
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);  // one frame = a sixth
    step(5);
    EXPECT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(TimingTest, CallAfterAnIntervalFiresInTheFrameItEnds) {
    node->setScale(1.0f);
    node->runAction(Sequence::create({ScaleTo::create(0.1f, 1.2f), record()}));
    step(5);
    EXPECT_TRUE(recorder->frames.empty());
    EXPECT_LT(node->getScale(), 1.2f);
    step();
    EXPECT_EQ(recorder->frames, std::vector<int>{6});
    EXPECT_EQ(node->getScale(), 1.2f);
}

TEST_F(TimingTest, SequenceHandsTheLeftoverOn) {
    // 0.025 s ends inside frame 2; the second 0.025 s gets the rest of it, so
    // both end in frame 3 (0.05 s), not frame 4.
    node->runAction(Sequence::create({DelayTime::create(0.025f), DelayTime::create(0.025f), record()}));
    step(2);
    EXPECT_TRUE(recorder->frames.empty());
    step();
    EXPECT_EQ(recorder->frames, std::vector<int>{3});

    // Elements starting mid-sequence read the node as the previous left it.
    recorder->frames.clear();
    node->setPosition(0, 0);
    node->runAction(Sequence::create({MoveBy::create(0.05f, Vec2(30, 0)), MoveBy::create(0.05f, Vec2(0, 30)),
                                      record(), MoveTo::create(0.05f, Vec2(0, 0)), record()}));
    EXPECT_EQ(framesUntilIdle(node), 9);
    // Each move takes 3 frames, so the calls fall on frames 6 and 9 of this run. The fixture's
    // counter carries on from the first half, hence the values relative to frame.
    EXPECT_EQ(recorder->frames, (std::vector<int>{frame - 3, frame}));
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST_F(TimingTest, RepeatForeverRestartsWithTheLeftover) {
    // 40 calls a second from a 0.025-s loop at 60 frames a second.
    node->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.025f), record()})));
    // 60 frames are 1 s, and 1 / 0.025 = 40. A loop that dropped its leftover would need 2 frames
    // a round and call only 30 times.
    step(60);
    EXPECT_EQ(recorder->frames.size(), 40u);
    step(60);
    EXPECT_EQ(recorder->frames.size(), 80u);

    Node* spinner = Node::create();
    scene->addChild(spinner);
    spinner->setRotation(10.0f);
    spinner->runAction(RepeatForever::create(RotateBy::create(0.1f, 36.0f)));
    step(6);
    EXPECT_FLOAT_EQ(spinner->getRotation(), 46.0f);
    // 60 frames in all make ten turns of 36 degrees, 10 + 360 = 370; the angle is not wrapped at
    // 360.
    step(54);
    EXPECT_NEAR(spinner->getRotation(), 370.0f, 1e-3f);
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 1u);
}

TEST_F(TimingTest, RepeatRunsNTimesAndHandsOnItsLeftover) {
    node->runAction(Sequence::create(
        {Repeat::create(Sequence::create({DelayTime::create(0.025f), record()}), 4), record()}));
    EXPECT_EQ(framesUntilIdle(node), 6);  // 4 × 0.025 s = 0.1 s
    // Rounds end at 1.5, 3, 4.5 and 6 frames, which rounds up to 2, 3, 5 and 6. The second 6 is
    // the outer call, run in the same frame as the last round.
    EXPECT_EQ(recorder->frames, (std::vector<int>{2, 3, 5, 6, 6}));

    recorder->frames.clear();
    node->runAction(Repeat::create(record(), 3));  // instants all run at once
    step();
    EXPECT_EQ(recorder->frames.size(), 3u);
}

TEST_F(TimingTest, SpawnEndsWithItsLongestAction) {
    node->setPosition(0, 0);
    node->runAction(Sequence::create(
        {Spawn::create({MoveBy::create(0.1f, Vec2(6, 0)), FadeTo::create(0.5f, 0), record()}), record()}));
    // The call inside the spawn fires with the first frame; the one after it waits for the fade's
    // 30 frames, not for the move's 6.
    step();
    EXPECT_EQ(recorder->frames, std::vector<int>{1});
    step(5);
    EXPECT_EQ(node->getPositionX(), 6.0f);
    // 1 + 5 + 23 = 29 frames, one short of the end.
    step(23);
    EXPECT_EQ(recorder->frames.size(), 1u);
    step();
    EXPECT_EQ(recorder->frames, (std::vector<int>{1, 30}));
    EXPECT_EQ(node->getOpacity(), 0);
}

// Easing bends the time the inner sequence sees but not the total of 60 frames. The call between
// the moves must still run exactly once, and (10, 10) is reached only if both moves complete.
TEST_F(TimingTest, EasedSequenceStillRunsEveryElement) {
    node->setPosition(0, 0);
    node->runAction(EaseExponentialInOut::create(
        Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), record(), MoveBy::create(0.5f, Vec2(0, 10))})));
    EXPECT_EQ(framesUntilIdle(node), 60);
    EXPECT_EQ(recorder->frames.size(), 1u);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
}

// A grid effect counts as a 0.5 s interval like a move: 30 frames, then the call in that same
// frame.
TEST_F(TimingTest, GridWavesKeepTheirTime) {
    node->runAction(
        Sequence::create({Waves::create(0.5f, GridSize{10, 10}, 4, 8.0f, true, false), record()}));
    EXPECT_EQ(framesUntilIdle(node), 30);
    EXPECT_EQ(recorder->frames, std::vector<int>{30});
}

}  // namespace
}  // namespace eng::actions_test
