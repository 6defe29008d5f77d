// The play layers' numbers: coin groups, chip stacks on a fake clock, the
// lock-on chain, seat pictures, the touch and blade stroke, skill refusals,
// starts and ends, auto fire and the in-game controls' buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/PlayRules.h"

namespace {

using namespace playrules;

// Covers how a score splits into coins, then where a group of coins is laid out around the fish.
TEST(CoinRules, GroupCountsAndRows) {
    struct Case {
        int64_t score;
        // 11 gives one ten and one unit. 150 would be 15 tens but is held at 10, with no units
        // left over, and 1000 is held at 10 in the same way. Zero and negative scores give no
        // coins.
        int tens, units;
    } cases[] = {{9, 0, 9}, {150, 10, 0}, {1000, 10, 0}, {11, 1, 1}, {0, 0, 0}, {-5, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CoinTensCount(c.score), c.tens) << c.score;
        EXPECT_EQ(CoinUnitsCount(c.score), c.units) << c.score;
    }
    // Shared by all the layouts below, so each call has to replace the earlier coins: after nine,
    // a group of one must leave a size of 1.
    std::vector<FPoint> at;
    const float w = 20.f;
    // A full row of five starts 2.5 coins left, at 100 - 2.5 * 20 = 50, and drops by one coin to y
    // 80. The fifth coin is at 50 + 4 * 20 = 130, and the sixth starts the second row at x 50 and
    // y 100.
    CoinGroupLayout({100.f, 100.f}, 9, w, at);  // five, then four above
    ASSERT_EQ(at.size(), 9u);
    EXPECT_FLOAT_EQ(at[0].x, 50.f);
    EXPECT_FLOAT_EQ(at[0].y, 80.f);
    EXPECT_FLOAT_EQ(at[4].x, 130.f);
    EXPECT_FLOAT_EQ(at[5].x, 50.f);
    EXPECT_FLOAT_EQ(at[5].y, 100.f);
    CoinGroupLayout({100.f, 100.f}, 1, w, at);  // one coin at the fish point
    ASSERT_EQ(at.size(), 1u);
    EXPECT_FLOAT_EQ(at[0].x, 100.f);
    EXPECT_FLOAT_EQ(at[0].y, 100.f);
    CoinGroupLayout({100.f, 100.f}, 3, w, at);  // one row, starting 1.5 coins left
    ASSERT_EQ(at.size(), 3u);
    EXPECT_FLOAT_EQ(at[0].x, 70.f);
    EXPECT_FLOAT_EQ(at[0].y, 100.f);
    CoinGroupLayout({100.f, 100.f}, 5, w, at);  // five drop by one coin
    EXPECT_FLOAT_EQ(at[0].y, 80.f);
    // A count of 0 has to clear the points of the previous group, not leave them in place.
    CoinGroupLayout({100.f, 100.f}, 0, w, at);
    EXPECT_TRUE(at.empty());
}

// Holds one set of rows for all chairs and collects the ids of stacks that leave. Targets lists
// the final heights of a chair's stacks, oldest first.
struct JettonFixture : ::testing::Test {
    JettonRows rows;
    JettonPlace place;
    std::vector<int32_t> removed;
    std::vector<int32_t> Targets(int chair) const {
        std::vector<int32_t> t;
        for (const Jetton& j : rows.Row(chair)) {
            t.push_back(j.target);
        }
        return t;
    }
};

// Heights are relative to the largest score in the row, so an added stack can change the targets
// of those already standing.
TEST_F(JettonFixture, HeightsFollowTheLargestScore) {
    EXPECT_GT(rows.Add(2, 500, 1000, place, &removed), 0);
    EXPECT_EQ(Targets(2), std::vector<int32_t>({1}));
    // Empties the row first; otherwise the 500 would still be scaled against the next score and
    // appear in the targets.
    rows.Release(2, &removed);
    rows.Add(2, 70000, 1000, place, &removed);
    EXPECT_EQ(Targets(2), std::vector<int32_t>({62}));
    rows.Release(2, &removed);
    rows.Add(2, 100000, 1000, place, &removed);
    // Half of the largest score gets half of its height: 62 * 50000 / 100000 = 31.
    rows.Add(2, 50000, 1000, place, &removed);
    EXPECT_EQ(Targets(2), std::vector<int32_t>({62, 31}));
    // The new maximum rescales the older two: 100000 falls to 31, and 50000 to 15.5, cut to 15.
    rows.Add(2, 200000, 1000, place, &removed);
    EXPECT_EQ(Targets(2), std::vector<int32_t>({31, 15, 62}));
    // Colours alternate along the row.
    EXPECT_EQ(rows.Row(2)[0].colour, 0);
    EXPECT_EQ(rows.Row(2)[1].colour, 1);
    EXPECT_EQ(rows.Row(2)[2].colour, 0);
    // The largest scores neither overflow nor leave the height range.
    rows.Add(2, INT64_MAX, 1000, place, &removed);
    // This fourth stack pushed out the 100000, and the remaining two are tiny beside it, so they
    // test the lower bound. Multiplying the largest score by a height before dividing would
    // overflow 64 bits.
    for (int32_t t : Targets(2)) {
        EXPECT_GE(t, kJettonMinLayers);
        EXPECT_LE(t, kJettonMaxLayers);
    }
}

// A refused Add returns 0, which cannot be mistaken for a stack's id because accepted ones are
// above 0. Releasing a chair that has no row changes nothing and reports no removed id.
TEST_F(JettonFixture, IgnoredChairsAndScores) {
    EXPECT_EQ(rows.Add(4, 1000, 0, place, &removed), 0);
    EXPECT_EQ(rows.Add(-1, 1000, 0, place, &removed), 0);
    EXPECT_EQ(rows.Add(1, 0, 0, place, &removed), 0);
    EXPECT_EQ(rows.Add(1, -10, 0, place, &removed), 0);
    rows.Release(7, &removed);
    EXPECT_TRUE(rows.Row(1).empty());
    EXPECT_TRUE(removed.empty());
}

// A row holds three stacks. The fourth removes the front one, and the others move up by one place.
TEST_F(JettonFixture, FourthStackPushesTheOldestAndTheRestSlide) {
    place.scale = 1.f;
    for (int i = 0; i < 4; ++i) {
        // Times of 1000 to 1300 are far less than four seconds apart, so it is the row's limit and
        // not age that removes the first stack.
        rows.Add(1, 1000 * (i + 1), 1000 + i * 100, place, &removed);
    }
    ASSERT_EQ(rows.Row(1).size(), 3u);
    EXPECT_EQ(removed, std::vector<int32_t>({1}));
    // The stack now in front was added at 1100, but its time restarts at 1300, the moment it
    // became the oldest.
    EXPECT_EQ(rows.Row(1).front().timeMs, 1300);
    const float startX = rows.Row(1).front().pos.x;  // stood at index 1
    const float goal = JettonPos(place, 1, 0).x;
    // Chair 1's places run leftwards, 40 units apart at scale 1, so the stack has to slide right
    // by 40.
    EXPECT_FLOAT_EQ(startX - goal, -40.f);
    // The newest stack slides too, along with the two that were already there.
    for (const Jetton& j : rows.Row(1)) {
        EXPECT_TRUE(j.slide);
    }
    int steps = 0;
    while (rows.Row(1).front().slide && steps < 100) {
        // Movement counts updates, not elapsed time. The clock advances just 1 ms per call, so the
        // front stack cannot age out during the slide.
        rows.Frame(1300 + steps, place, &removed);
        ++steps;
    }
    EXPECT_EQ(steps, 16);  // 40 units at 2.5 per update
    EXPECT_FLOAT_EQ(rows.Row(1).front().pos.x, goal);
}

// Shows that only the front stack ages, and that its successor gets a full four seconds of its
// own.
TEST_F(JettonFixture, OldestAgesOutAfterFourSeconds) {
    rows.Add(3, 3000, 1000, place, &removed);
    rows.Add(3, 3000, 1500, place, &removed);
    // At 5000 the first stack is exactly 4000 ms old and stays; the limit has to be exceeded,
    // which happens at 5001.
    rows.Frame(5000, place, &removed);
    EXPECT_EQ(rows.Row(3).size(), 2u);
    EXPECT_EQ(rows.Row(3)[0].height, 1);  // grows one layer per update
    rows.Frame(5001, place, &removed);
    ASSERT_EQ(rows.Row(3).size(), 1u);
    // The second stack's time moves from 1500 to 5001. With the old time it would be gone by 5501;
    // instead it is still there at 9001 and leaves at 9002.
    EXPECT_EQ(rows.Row(3)[0].timeMs, 5001);
    rows.Frame(9001, place, &removed);
    EXPECT_EQ(rows.Row(3).size(), 1u);
    rows.Frame(9002, place, &removed);
    EXPECT_TRUE(rows.Row(3).empty());
    EXPECT_EQ(removed, std::vector<int32_t>({1, 2}));
}

// At scale 2 a row starts 500 out from its base and each index comes 80 nearer: 500, 420, 340.
// Chairs 0 and 3 extend left of 280, chairs 1 and 2 right of 680. Chairs 0 and 1 are measured from
// the top, 1280 - 100 = 1180.
TEST(JettonPlaces, BesideEachCannon) {
    JettonPlace place;
    place.scale = 2.f;
    place.winH = 1280.f;
    struct Case {
        int chair, index;
        float x, y;
    } cases[] = {{0, 0, 280.f - 500.f, 1180.f},
                 {0, 1, 280.f - 420.f, 1180.f},
                 {1, 0, 680.f + 500.f, 1180.f},
                 {2, 2, 680.f + 340.f, 100.f},
                 {3, 0, 280.f - 500.f, 100.f}};
    for (const Case& c : cases) {
        const FPoint p = JettonPos(place, c.chair, c.index);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.chair << "/" << c.index;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.chair << "/" << c.index;
    }
    // 0 counts as one digit, and the largest 64-bit value has 19.
    EXPECT_EQ(DecimalDigits(0), 1);
    EXPECT_EQ(DecimalDigits(99999), 5);
    EXPECT_EQ(DecimalDigits(INT64_MAX), 19);
}

// An empty trace has no last link, so its position reads as 0, 0. A line of 640 units needs about
// 640 / 64 = 10 links, and its end may be up to one link away from the target.
TEST(LockTrace, LinksEvery64UnitsAndTheEndPoint) {
    std::vector<FPoint> trace;
    EXPECT_FLOAT_EQ(LockPos(trace).x, 0.f);
    EXPECT_FLOAT_EQ(LockPos(trace).y, 0.f);
    BuildLockTrace({0.f, 0.f}, {640.f, 0.f}, trace);
    ASSERT_GE(trace.size(), 10u);
    EXPECT_NEAR(trace[1].x - trace[0].x, kLockLinkStep, 0.01f);
    EXPECT_NEAR(LockPos(trace).x, 640.f, 64.f);
}

// Face numbers from 8 upwards and negative ones fall back to 0, while 7 is kept. The badge begins
// at level 4.
TEST(SeatPictures, FacesBadgesAndPlaces) {
    EXPECT_EQ(FaceNumber(9), 0);
    EXPECT_EQ(FaceNumber(8), 0);
    EXPECT_EQ(FaceNumber(7), 7);
    EXPECT_EQ(FaceNumber(-3), 0);
    EXPECT_TRUE(VipHasBadge(4));
    EXPECT_FALSE(VipHasBadge(3));
    EXPECT_FLOAT_EQ(BoardPlace(2).x, 680.f);
    EXPECT_FLOAT_EQ(CannonPlace(0).y, 610.f);
    EXPECT_FLOAT_EQ(CannonPlace(9).x, 0.f);  // a chair above 3 places nothing
    EXPECT_TRUE(TopChair(1));
    EXPECT_FALSE(TopChair(2));
}

// The third argument of TouchBegan and TouchMoved and the second of TouchEnded say whether blade
// mode is on. In cannon mode a touch is held until it ends; in blade mode it draws a stroke.
TEST(TouchAndBlade, OneTouchAtATimeAndStrokes) {
    TouchState s;
    // Before the first entry effect no touch is taken.
    EXPECT_EQ(TouchBegan(s, {10.f, 10.f}, false, false), TouchTake::Refused);
    EXPECT_FALSE(s.held);
    s.armed = true;
    // With lock selection on, the touch picks a target and is still held like any other cannon
    // touch.
    EXPECT_EQ(TouchBegan(s, {10.f, 10.f}, false, true), TouchTake::CannonSelectLock);
    EXPECT_TRUE(s.held);
    EXPECT_EQ(TouchBegan(s, {10.f, 10.f}, false, false), TouchTake::Refused);  // a second finger
    // Ending the touch frees the hold but leaves the layer armed, so the next touch is accepted
    // without another entry effect.
    TouchEnded(s, false);
    EXPECT_TRUE(s.armed);
    EXPECT_FALSE(s.held);
    // Blade: never held; a hit restarts the segment at the finger.
    EXPECT_EQ(TouchBegan(s, {1.f, 2.f}, true, false), TouchTake::Blade);
    EXPECT_FALSE(s.held);
    // The move returns true for a stroke to be sent. The start stays at 1 because moving changes
    // the end alone; BladeHit is what brings the start up to 50.
    EXPECT_TRUE(TouchMoved(s, {50.f, 60.f}, true, false));
    EXPECT_FLOAT_EQ(s.bladeStart.x, 1.f);
    BladeHit(s);
    EXPECT_FLOAT_EQ(s.bladeStart.x, 50.f);
    EXPECT_FALSE(TouchMoved(s, {70.f, 60.f}, true, true));  // a scene switch: drawn, not sent
    EXPECT_FLOAT_EQ(s.bladeEnd.x, 70.f);
    // Outside blade mode a move gives no stroke to send.
    EXPECT_FALSE(TouchMoved(s, {70.f, 60.f}, false, false));
    // Ending in blade mode zeroes both points, so the next stroke does not begin at the old finger
    // position.
    TouchEnded(s, true);
    EXPECT_FLOAT_EQ(s.bladeStart.x, 0.f);
    EXPECT_FLOAT_EQ(s.bladeEnd.y, 0.f);
}

// The first context flag is blade mode and the last the critical state. Rage with both set gets
// the blade text, so that refusal is tested first. The second flag stops freezing and the third
// stops locking, both without a toast. Skill numbers 0 and 5 are outside the range and neither
// send nor explain.
TEST(Skills, PressRefusals) {
    struct Case {
        int skill;
        SkillContext ctx;
        bool send;
        const char* toast;
    } cases[] = {
        {kSkillFrozen, {}, true, nullptr},
        {kSkillFrozen, {false, true, false, false}, false, nullptr},
        {kSkillLock, {true, false, false, false}, false, "非炮台状态不能使用锁定!"},
        {kSkillLock, {false, false, true, false}, false, nullptr},
        {kSkillLock, {}, true, nullptr},
        {kSkillRage, {true, false, false, true}, false, "非炮台状态不能使用狂暴!"},
        {kSkillRage, {false, false, false, true}, false, "暴击状态不能使用狂暴!"},
        {kSkillRage, {}, true, nullptr},
        {kSkillTopSpeed, {true, false, false, false}, false, "非炮台状态不能使用极速!"},
        {kSkillTopSpeed, {}, true, nullptr},
        {0, {}, false, nullptr},
        {5, {}, false, nullptr},
    };
    for (const Case& c : cases) {
        const SkillPress p = PressSkill(c.skill, c.ctx);
        EXPECT_EQ(p.send, c.send) << c.skill;
        // A missing toast is turned into an empty string first, because a std::string must not be
        // built from a null pointer. This also compares the texts and not their addresses.
        EXPECT_EQ(std::string(p.toast ? p.toast : ""), std::string(c.toast ? c.toast : "")) << c.skill;
    }
}

// A skill is started by its number but ended by its dial's tag, so the mapping has to work both
// ways: skill to tag, and tag back to the same skill.
TEST(Skills, StartAndEndByDialTag) {
    struct Case {
        int skill;
        int tag;
        bool cannonMode;
        SkillFlags started;
    } cases[] = {
        {kSkillFrozen, 9, true, {false, false, false, false, false, true}},
        {kSkillLock, 4, true, {false, false, true, false, true, false}},
        {kSkillRage, 6, true, {false, false, false, true, false, false}},
        {kSkillTopSpeed, 8, true, {false, true, false, false, false, false}},
        {kSkillTopSpeed, 8, false, {}},  // started in blade mode: no fast fire, the dial still runs
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkillDialTag(c.skill), c.tag);
        EXPECT_EQ(SkillFromDialTag(c.tag), c.skill);
        // Fresh flags for each row, so a flag left from the previous skill cannot hide one that
        // was not set.
        SkillFlags f;
        SkillStart(c.skill, c.cannonMode, f);
        EXPECT_EQ(f.fastFire, c.started.fastFire) << c.skill;
        EXPECT_EQ(f.lockSelect, c.started.lockSelect) << c.skill;
        EXPECT_EQ(f.lockState, c.started.lockState) << c.skill;
        EXPECT_EQ(f.tripleFire, c.started.tripleFire) << c.skill;
        EXPECT_EQ(f.sendFrozen, c.started.sendFrozen) << c.skill;
        // Ending clears what the start set. Locking needs this most, as it raises both lockSelect
        // and lockState.
        SkillEnd(c.tag, f);
        EXPECT_FALSE(f.fastFire || f.lockSelect || f.lockState || f.tripleFire) << c.skill;
    }
    // Unknown skills and tags map to 0, and an unknown skill has no button picture, so callers
    // have to allow for null.
    EXPECT_EQ(SkillDialTag(7), 0);
    EXPECT_EQ(SkillFromDialTag(5), 0);
    EXPECT_EQ(SkillButtonPicture(9), nullptr);
}

// These functions return null when the action is allowed and the toast's text when it is refused.
TEST(Skills, AutoFireAndModeSwitch) {
    SkillFlags f;
    const char* pic = nullptr;
    EXPECT_EQ(ToggleAutoFire(false, f, &pic), nullptr);
    EXPECT_TRUE(f.autoFire);
    EXPECT_STREQ(pic, "image/UI/shoudong.png");
    // In blade mode the toggle is refused and the flag keeps its value, here still true from the
    // first call.
    EXPECT_STREQ(ToggleAutoFire(true, f, &pic), "请先切换回炮台状态再使用!");
    EXPECT_TRUE(f.autoFire);
    // Kind 4 is refused and kind 3 is not, which fixes where the refusals begin.
    EXPECT_STREQ(CutModeRefusal(4), "能量炮状态不能切换操作方式!");
    EXPECT_EQ(CutModeRefusal(3), nullptr);
    EXPECT_STREQ(CannonLevelRefusal(5), "能量炮状态不能升级炮台!");
    TouchState t;
    t.held = true;
    // Everything the switch has to clear is turned on first; auto fire is still on from above.
    // Otherwise the checks after it would pass without the switch doing anything.
    f.fastFire = f.lockSelect = f.lockState = true;
    bool off = false;
    // Going from mode 0 to 1 drops the held touch and the firing and lock flags, but arms the
    // layer so blade strokes are accepted at once.
    EXPECT_EQ(SwitchCutMode(0, t, f, &pic, &off), 1);
    EXPECT_TRUE(off);
    EXPECT_TRUE(t.armed);
    EXPECT_FALSE(t.held || f.autoFire || f.fastFire || f.lockSelect || f.lockState);
    EXPECT_STREQ(pic, "image/UI/fapao.png");
    // Switching back returns 0, writes false over the true left in off by the first call, and
    // changes the picture again.
    EXPECT_EQ(SwitchCutMode(1, t, f, &pic, &off), 0);
    EXPECT_FALSE(off);
    EXPECT_STREQ(pic, "image/UI/huayu.png");
}

// Restricted mode hides recharge at the start, while the bank starts hidden even without it and
// appears through the "more" toggle.
TEST(Controls, ButtonsByRoomTypeAndRestrictedMode) {
    EXPECT_FALSE(ControlShownAtStart(Control::Recharge, true));
    EXPECT_TRUE(ControlShownAtStart(Control::Recharge, false));
    EXPECT_FALSE(ControlShownAtStart(Control::Bank, false));
    MoreState more;
    ToggleMore(more, false);
    EXPECT_TRUE(more.rank && more.bank && more.back);
    ToggleMore(more, false);
    EXPECT_FALSE(more.rank || more.bank || more.back);
    // Repeated toggles cover both the opening and the closing state, and the bank has to stay
    // hidden in each.
    for (int i = 0; i < 3; ++i) {
        ToggleMore(more, true);
        EXPECT_FALSE(more.bank);  // restricted: never the bank
    }
    EXPECT_STREQ(BankRefusal(1), "非财富房间禁止使用银行!");
    EXPECT_EQ(BankRefusal(2), nullptr);
    EXPECT_STREQ(RankRefusal(false), "本房间未开启排行榜功能!");
    // The time starts at 0, so the first request at 100 passes. The refusal at 105 leaves it at
    // 100; had it been moved, 110 would be just 5 seconds later and would be refused as well.
    // Exactly ten seconds is enough.
    int64_t last = 0;
    EXPECT_EQ(GiftRequest(100, &last), nullptr);
    EXPECT_STREQ(GiftRequest(105, &last), "您领取操作过于频繁,请稍后再尝试!");
    EXPECT_EQ(last, 100);
    EXPECT_EQ(GiftRequest(110, &last), nullptr);
    EXPECT_EQ(last, 110);
    // The two places use different window sizes and scales, 1 and 2, so a position that ignored
    // the scale would fail in the second.
    const FPoint back = ControlPlace(Control::Back, 960.f, 640.f, 1.f);
    EXPECT_FLOAT_EQ(back.x, 830.f);
    EXPECT_FLOAT_EQ(back.y, 244.f);
    const FPoint lock = ControlPlace(Control::Lock, 1920.f, 1280.f, 2.f);
    EXPECT_FLOAT_EQ(lock.x, 860.f);
    EXPECT_FLOAT_EQ(lock.y, 110.f);
    EXPECT_EQ(ControlInfo(Control::Frozen).focusRow, 4);
    EXPECT_STREQ(ControlInfo(Control::More).handler, "onClickMore");
}

}  // namespace
