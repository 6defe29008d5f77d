// The loopback game's seat side against a recording table: missions with
// their ticks, progress, success and reward, the treasure box and its wheel
// result (one box at a time), level-ups, skills with their counts,
// refusals, time-outs and the frozen scene, the gift count-down and its
// gift, blade switches and cut scores, the super state with its count-down,
// and demands from another thread.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Common/Convert.h"
#include "Common/ScoreMath.h"
#include "Game/CMD_Fish.h"
#include "GlobalDef/CMD_RoomServer.h"
#include "RecordedSends.h"
#include "servers/game/SeatPlay.h"

namespace {

using gameserver::SeatDemand;
using gameserver::SeatPlay;
using gameserver::SeatPlayDemands;
using gameserver::SeatPlayOptions;

using testsupport::Bytes;
using testsupport::Sent;

// Plays both parts the tests need: the host that SeatPlay calls for seats, ids and scores, and the
// log that keeps each send. One log holds chair and table sends in order, so tests either clear it
// between steps or count over the whole run.
class Table : public gameserver::SeatPlayHost, public testsupport::SendLog {
public:
    // The range test comes first and guards the array. The score methods index without one, so
    // they rely on being called with chairs 0 to 3.
    bool seated(uint16_t chair) const override { return chair < 4 && taken[chair]; }
    // Ids follow from the chair: chair 2 is user 502, and 501 serves in the gift test as somebody
    // else's id.
    uint32_t userId(uint16_t chair) const override { return 500 + chair; }
    void addScore(uint16_t chair, int64_t delta) override { scores[chair] += delta; }
    int64_t score(uint16_t chair) const override { return scores[chair]; }
    void sendToChair(uint16_t chair, uint16_t main, uint16_t sub, const void* data, size_t size) override {
        record(chair, main, sub, data, size);
    }
    // Recorded under kTable in place of a chair; the tests read such a send back as chair -1.
    void sendToTable(uint16_t main, uint16_t sub, const void* data, size_t size) override {
        record(Sent::kTable, main, sub, data, size);
    }
    // Only chair 2 is taken. Chair 3 is the free chair in the demands test, and a test that
    // empties chair 2 does so by changing this array.
    bool taken[4] = {false, false, true, false};
    int64_t scores[4] = {};
};

// Reads at most 128 bytes, so a text field that fills its space without a terminator still ends;
// the temporary string supplies the terminator that a2u gets.
std::string TextOf(const char* gb) {
    return a2u(std::string(gb, strnlen(gb, 128)).c_str());
}

class SeatPlayTest : public ::testing::Test {
protected:
    // Short times and small counts, so a test can pass each limit in a few simulated seconds. The
    // tests have these numbers written into their Run lengths and expected values, so changing one
    // here means changing them too.
    SeatPlayOptions Options() {
        SeatPlayOptions o;
        o.missionAfter = 2;
        o.missionSeconds = 5;
        o.missionPause = 3;
        o.boxAfterMission = 1;
        o.giftSeconds = 3;
        o.skillCount = 1;
        // Skill n takes entry n - 1: skill 1 runs for 2 s and skill 2 for 3 s, which lets a test
        // see them end apart.
        o.skillSeconds = {2, 3, 2, 2};
        o.superMultiple = 20;
        // Longer than the five seconds that are counted down, so the test can tell a count of the
        // last seconds from a count of the whole state.
        o.superSeconds = 7;
        o.bladeBonusEvery = 2;
        return o;
    }
    // Must run before anything uses play or demands, and changes to the options must be made
    // before it. The test keeps its own share of the demand queue so that it can push to it later.
    void Make(const SeatPlayOptions& o) {
        demands = std::make_shared<SeatPlayDemands>();
        play = std::make_unique<SeatPlay>(table, o, demands);
        // This call alone, before any tick, already sends the skill counts and the gift state,
        // which tests read straight after Make.
        play->onViewReady(2, now);
    }
    // Whole seconds of ticks of 0.025 s.
    void Run(double seconds) {
        // The 0.5 rounds to the nearest tick: 2.1 s is 84 ticks even if the division lands just
        // under 84. Tests run slightly past a limit, such as 3.05 s for 3 s, because now gathers
        // rounding errors as it is summed.
        for (int i = 0; i < static_cast<int>(seconds / 0.025 + 0.5); ++i) {
            now += 0.025;
            play->onTick(now);
        }
    }
    // True from onMessage means the message was taken, not that the request was granted: refused
    // and silently ignored requests pass here too. Replies are in the log at once, without a tick.
    void Message(uint16_t sub, const std::vector<uint8_t>& data, uint16_t chair = 2) {
        EXPECT_TRUE(play->onMessage(chair, sub, data, now)) << sub;
    }
    // Declared ahead of play, so it is destroyed after it and the host outlives the SeatPlay built
    // on it.
    Table table;
    std::shared_ptr<SeatPlayDemands> demands;
    std::unique_ptr<SeatPlay> play;
    // Starts away from zero, so delays have to be measured from the time passed to onViewReady and
    // not from the clock's own zero.
    double now = 100;
};

TEST_F(SeatPlayTest, AMissionTicksCountsItsFishPaysItsRewardAndBringsATreasureBox) {
    Make(Options());
    EXPECT_TRUE(table.Of(gamecmd::GAME_S_GAME_MISSION).empty());
    Run(2.1);
    ASSERT_EQ(table.Of(gamecmd::GAME_S_GAME_MISSION).size(), 1u);
    const auto mission = table.Of(gamecmd::GAME_S_GAME_MISSION)[0].As<CMD_S_GameMission>();
    EXPECT_EQ(table.Of(gamecmd::GAME_S_GAME_MISSION)[0].chair, 2);
    EXPECT_EQ(mission.chair_id, 2);
    EXPECT_EQ(mission.seconds_left, 5);
    EXPECT_GT(mission.fish_count1, 0);
    EXPECT_GT(mission.value20, 0);
    EXPECT_NE(mission.fish_kind1, mission.fish_kind2);
    const std::vector<int32_t> wanted = play->wantedKinds();
    EXPECT_EQ(wanted.size(), 2u) << "the traces bring the mission's fish";
    // The mission began about 2 s in and the clock now stands at 3.1 s, so one whole second of its
    // five is gone and the last tick message says 4.
    Run(1.0);
    ASSERT_FALSE(table.Of(gamecmd::GAME_S_MISSION_TICK_TIME).empty());
    EXPECT_EQ(table.Of(gamecmd::GAME_S_MISSION_TICK_TIME).back().As<CMD_S_MissionTickTime>().seconds_left, 4);
    // A fish of another kind counts nothing; each of the mission's counts.
    play->onCatch(2, 40, 45, false);
    EXPECT_TRUE(table.Of(gamecmd::GAME_S_MISSION_STATE).empty());
    play->onCatch(2, mission.fish_kind1, 3, false);
    ASSERT_EQ(table.Of(gamecmd::GAME_S_MISSION_STATE).size(), 1u);
    const auto state = table.Of(gamecmd::GAME_S_MISSION_STATE)[0].As<CMD_S_MissionState>();
    EXPECT_EQ(state.user_id, 502);
    EXPECT_EQ(state.value16, 1);
    // Starts at 1 because the catch above already counted. The success is expected right after the
    // last catch of the second kind, with no tick between.
    for (int i = 1; i < mission.fish_count1; ++i) {
        play->onCatch(2, mission.fish_kind1, 3, false);
    }
    for (int i = 0; i < mission.fish_count2; ++i) {
        play->onCatch(2, mission.fish_kind2, 3, false);
    }
    ASSERT_EQ(table.Of(gamecmd::GAME_S_MISSION_SUCCESS).size(), 1u);
    const auto success = table.Of(gamecmd::GAME_S_MISSION_SUCCESS)[0].As<CMD_S_MissionSuccess>();
    EXPECT_EQ(success.user_id, 502);
    // Despite its name, reward1 carries the first fish kind; the amount paid is in reward2, the
    // sum of the mission's two values.
    EXPECT_EQ(success.reward1, mission.fish_kind1);
    EXPECT_EQ(success.reward2, mission.value20 + mission.value36);
    EXPECT_EQ(table.scores[2], success.reward2);
    EXPECT_FALSE(play->missionRunning(2));
    // The box comes a second later; its wheel's result pays the sector's prize once.
    Run(1.1);
    ASSERT_EQ(table.Of(gamecmd::GAME_S_TREASURE_BOX).size(), 1u);
    const auto box = table.Of(gamecmd::GAME_S_TREASURE_BOX)[0].As<CMD_S_TreasureBox>();
    EXPECT_EQ(box.user_id, 502);
    ASSERT_GE(box.prize_index, 0);
    ASSERT_LT(box.prize_index, 5);
    demands->push(SeatDemand::TreasureBox, 2, 1);  // while the wheel is open: none
    // Demands are only looked at on a tick, so time must pass before the missing second box proves
    // anything.
    Run(0.05);
    EXPECT_EQ(table.Of(gamecmd::GAME_S_TREASURE_BOX).size(), 1u);
    CMD_C_TurnTableResult result{};
    result.chair_id = 2;
    // A sector in range but wrong; the remainder wraps 4 round to 0, so the refusal is not just a
    // range check.
    result.sector = (box.prize_index + 1) % 5;
    Message(gamecmd::GAME_C_TURN_TABLE_RESULT, Bytes(result));
    EXPECT_TRUE(table.Of(gamecmd::GAME_S_TREASURE_BOX_RESULT).empty()) << "only the sector the server chose";
    result.sector = box.prize_index;
    // The mission's reward is already in the score, so the prize is measured as a difference.
    const int64_t before = table.scores[2];
    Message(gamecmd::GAME_C_TURN_TABLE_RESULT, Bytes(result));
    // The same valid result again: the first one closed the box, so this must bring neither a
    // second reply nor a second prize.
    Message(gamecmd::GAME_C_TURN_TABLE_RESULT, Bytes(result));
    ASSERT_EQ(table.Of(gamecmd::GAME_S_TREASURE_BOX_RESULT).size(), 1u);
    EXPECT_EQ(table.scores[2] - before, Options().wheelPrizes[static_cast<size_t>(box.prize_index)]);
    EXPECT_NE(TextOf(table.Of(gamecmd::GAME_S_TREASURE_BOX_RESULT)[0].As<CMD_S_TreasureBoxResult>().text)
                  .find(gameserver::seattext::kWheelPrize),
              std::string::npos);
    // And a level-up follows the prize.
    const auto levels = table.Of(ROOM_USER_LEVEL_UP);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].main, ROOM_MAIN_USER);
    EXPECT_EQ(levels[0].data.size(), sizeof(CMD_GR_LevelUpSuccess));
    EXPECT_EQ(levels[0].As<CMD_GR_LevelUpSuccess>().dwUserID, 502u);
    EXPECT_EQ(levels[0].As<CMD_GR_LevelUpSuccess>().dwNewLevel, 2u);
}

TEST_F(SeatPlayTest, AMissionThatRunsOutEndsAndTheNextComesAfterThePause) {
    Make(Options());
    Run(2.1);
    ASSERT_TRUE(play->missionRunning(2));
    // The clock reaches 7.1 s, past the end of a mission that began at about 2 s and lasts 5. The
    // 3 s pause is counted from that end, so the run to 10.2 s below brings the second mission.
    Run(5.0);
    EXPECT_FALSE(play->missionRunning(2));
    ASSERT_EQ(table.Of(gamecmd::GAME_S_MISSION_END).size(), 1u);
    EXPECT_TRUE(table.Of(gamecmd::GAME_S_MISSION_END)[0].data.empty());
    EXPECT_TRUE(table.Of(gamecmd::GAME_S_MISSION_SUCCESS).empty());
    Run(3.1);
    EXPECT_TRUE(play->missionRunning(2));
    EXPECT_EQ(table.Of(gamecmd::GAME_S_GAME_MISSION).size(), 2u);
}

TEST_F(SeatPlayTest, SkillsCountDownTheirUsesRefuseAndTimeOut) {
    Make(Options());
    ASSERT_EQ(table.Of(gamecmd::GAME_S_SKILL_INFO).size(), 1u);
    EXPECT_EQ(table.Of(gamecmd::GAME_S_SKILL_INFO)[0].As<CMD_S_SkillInfo>().skill_count[0], 1);
    struct Case {
        int skill;
        bool success;
        const char* text;
    };
    CMD_C_UserSkill skill{};
    skill.chair_id = 2;
    // The order matters, as each case builds on the uses before it. The second use of skill 1
    // finds its count at 0 and the skill still running, and the running text is expected: that
    // check goes ahead of the used-up one.
    const Case cases[] = {
        {1, true, gameserver::seattext::kSkillUsed},     {1, false, gameserver::seattext::kSkillRunning},
        {2, true, gameserver::seattext::kSkillUsed},     {9, false, gameserver::seattext::kSkillUnknown},
        {0, false, gameserver::seattext::kSkillUnknown},
    };
    for (const Case& c : cases) {
        table.sent.clear();
        skill.skill = c.skill;
        Message(gamecmd::GAME_C_USER_SKILL, Bytes(skill));
        const auto replies = table.Of(gamecmd::GAME_S_SKILL_MSG);
        ASSERT_EQ(replies.size(), 1u) << c.skill;
        const auto reply = replies[0].As<CMD_S_SkillMsg>();
        EXPECT_EQ(reply.success != 0, c.success) << c.skill;
        EXPECT_EQ(TextOf(reply.text), c.text) << c.skill;
        // A granted use also sends the new counts; a refusal changes nothing and sends none.
        EXPECT_EQ(table.Of(gamecmd::GAME_S_SKILL_INFO).size(), c.success ? 1u : 0u) << c.skill;
    }
    EXPECT_EQ(play->skillCount(2, 1), 0);
    // A request of another chair's record is not this chair's.
    skill.chair_id = 1;
    // Skill 3 has not been used, so its count and timer would allow it; the chair in the record is
    // the only thing that stops the request.
    skill.skill = 3;
    table.sent.clear();
    Message(gamecmd::GAME_C_USER_SKILL, Bytes(skill));
    EXPECT_TRUE(table.Of(gamecmd::GAME_S_SKILL_MSG).empty());
    // The freeze asks for the frozen scene, which the whole table sees.
    CMD_C_RequestFrozen frozen{};
    frozen.chair_id = 2;
    Message(gamecmd::GAME_C_REQUEST_FROZEN, Bytes(frozen));
    // Asked again during the same freeze, it must not send the scene twice. Both requests rest on
    // skill 1 still running from the cases above.
    Message(gamecmd::GAME_C_REQUEST_FROZEN, Bytes(frozen));
    ASSERT_EQ(table.Of(gamecmd::GAME_S_SET_FROZEN_SCENE).size(), 1u);
    EXPECT_EQ(table.Of(gamecmd::GAME_S_SET_FROZEN_SCENE)[0].chair, -1);
    EXPECT_EQ(table.Of(gamecmd::GAME_S_SET_FROZEN_SCENE)[0].As<CMD_S_SetFrozenScene>().percent, 80);
    // Freeze ends after 2 s, lock-on after 3 s; none frozen is left.
    table.sent.clear();
    // The clock stood still through all the cases, so both skills began at the same moment: at
    // 2.05 s only skill 1 is over, and skill 2 follows in the next second.
    Run(2.05);
    auto outs = table.Of(gamecmd::GAME_S_SKILL_TIMER_OUT_MSG);
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].As<CMD_S_SkillTimerOut>().skill, 1);
    EXPECT_EQ(outs[0].As<CMD_S_SkillTimerOut>().frozen_left, 0);
    Run(1.0);
    outs = table.Of(gamecmd::GAME_S_SKILL_TIMER_OUT_MSG);
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs[1].As<CMD_S_SkillTimerOut>().skill, 2);
    // Counts used up: refused with the text.
    skill.chair_id = 2;
    // Skill 1 has timed out by now, so the refusal comes from its count and no longer from its
    // running.
    skill.skill = 1;
    table.sent.clear();
    Message(gamecmd::GAME_C_USER_SKILL, Bytes(skill));
    EXPECT_EQ(TextOf(table.Of(gamecmd::GAME_S_SKILL_MSG)[0].As<CMD_S_SkillMsg>().text),
              gameserver::seattext::kSkillNone);
}

TEST_F(SeatPlayTest, TheGiftCountsDownThenPaysOnceAndCountsDownAgain) {
    Make(Options());
    auto states = table.Of(gamecmd::GAME_S_SEND_GIFT_STATE);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].As<CMD_S_SendGiftState>().seconds, 3);
    EXPECT_EQ(states[0].As<CMD_S_SendGiftState>().valid, 1);
    CMD_C_RequestGift gift{};
    gift.user_id = 502;
    Message(gamecmd::GAME_C_REQUEST_GIFT, Bytes(gift));
    EXPECT_EQ(TextOf(table.Of(gamecmd::GAME_S_SEND_GIFT_RESULT)[0].As<CMD_S_SendGiftResult>().text),
              gameserver::seattext::kGiftWait);
    EXPECT_EQ(table.scores[2], 0);
    Run(3.05);
    states = table.Of(gamecmd::GAME_S_SEND_GIFT_STATE);
    EXPECT_EQ(states.back().As<CMD_S_SendGiftState>().seconds, 0);
    gift.user_id = 501;  // another player's id
    Message(gamecmd::GAME_C_REQUEST_GIFT, Bytes(gift));
    // Still the one reply from the early request: a foreign id gets no answer at all, not a
    // refusal text.
    EXPECT_EQ(table.Of(gamecmd::GAME_S_SEND_GIFT_RESULT).size(), 1u);
    gift.user_id = 502;
    Message(gamecmd::GAME_C_REQUEST_GIFT, Bytes(gift));
    EXPECT_EQ(table.scores[2], Options().giftScore);
    EXPECT_EQ(table.Of(gamecmd::GAME_S_SEND_GIFT_STATE).back().As<CMD_S_SendGiftState>().seconds, 3);
    // Paying restarted the 3 s wait at this same moment, so an immediate repeat earns nothing.
    Message(gamecmd::GAME_C_REQUEST_GIFT, Bytes(gift));
    EXPECT_EQ(table.scores[2], Options().giftScore) << "the next gift waits for its time";
}

TEST_F(SeatPlayTest, BladeSwitchesRefusalsAndCutScores) {
    Make(Options());
    struct Case {
        int32_t model;
        bool switched;
        int chair;  // where the reply goes
    };
    // A switch that succeeds is told to the table, a refusal only to the asking chair. Model 1 is
    // refused the second time because it is already set, and 7 is refused without disturbing it,
    // so 0 and then 1 still count as switches.
    const Case cases[] = {{1, true, -1}, {1, false, 2}, {7, false, 2}, {0, true, -1}, {1, true, -1}};
    CMD_C_SwitchCut cut{};
    cut.chair_id = 2;
    for (const Case& c : cases) {
        table.sent.clear();
        cut.fire_model = c.model;
        Message(gamecmd::GAME_C_SWITCH_CUT, Bytes(cut));
        const auto replies = table.Of(gamecmd::GAME_S_SWITCH_CUT);
        ASSERT_EQ(replies.size(), 1u) << c.model;
        const auto reply = replies[0].As<CMD_S_SwitchCut>();
        EXPECT_EQ(reply.switched != 0, c.switched) << c.model;
        EXPECT_EQ(replies[0].chair, c.chair) << c.model;
        EXPECT_EQ(reply.chair_id, 2);
        EXPECT_EQ(reply.text[0] == 0, c.switched) << "a refusal says why";
    }
    EXPECT_EQ(play->fireModel(2), 1);
    // Cuts are told to the table; every second blade catch pays a bonus.
    table.sent.clear();
    play->onBladeCut(2, 10, 2, 77);
    ASSERT_EQ(table.Of(gamecmd::GAME_S_USER_CUT_FIRE).size(), 1u);
    const auto fire = table.Of(gamecmd::GAME_S_USER_CUT_FIRE)[0].As<CMD_S_UserCutFire>();
    EXPECT_EQ(fire.chair_id, 2);
    EXPECT_EQ(fire.mulriple, 10);
    EXPECT_EQ(fire.cut_count, 2);
    EXPECT_EQ(fire.fish_id, 77);
    // The last argument marks a blade catch. With bladeBonusEvery at 2 the first is only counted
    // and the second pays.
    play->onCatch(2, 3, 5, true);
    EXPECT_TRUE(table.Of(gamecmd::GAME_S_USER_FIRE_CUT).empty());
    play->onCatch(2, 3, 5, true);
    ASSERT_EQ(table.Of(gamecmd::GAME_S_USER_FIRE_CUT).size(), 1u);
    const auto bonus = table.Of(gamecmd::GAME_S_USER_FIRE_CUT)[0].As<CMD_S_UserFireCut>();
    // The score holds the bonus and nothing else, so onCatch does not add the fish's own worth to
    // it.
    EXPECT_EQ(bonus.factor * bonus.value, table.scores[2]);
}

TEST_F(SeatPlayTest, ABigCatchStartsTheSuperStateWithItsLastSecondsCountedDown) {
    Make(Options());
    // One below superMultiple, then exactly on it: the limit itself is enough to start the state.
    play->onCatch(2, 30, 19, false);
    EXPECT_FALSE(play->superState(2));
    play->onCatch(2, 30, 20, false);
    EXPECT_TRUE(play->superState(2));
    ASSERT_EQ(table.Of(gamecmd::GAME_S_BAOJI_STATE).size(), 1u);
    EXPECT_EQ(table.Of(gamecmd::GAME_S_BAOJI_STATE)[0].As<CMD_S_BaojiState>().state, 1);
    Run(7.05);
    EXPECT_FALSE(play->superState(2));
    const auto states = table.Of(gamecmd::GAME_S_BAOJI_STATE);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[1].As<CMD_S_BaojiState>().state, 0);
    std::vector<int32_t> seconds;
    for (const Sent& s : table.Of(gamecmd::GAME_S_USER_COUNT_DOWN)) {
        EXPECT_EQ(s.As<CMD_S_UserCountDown>().kind, 2);
        seconds.push_back(s.As<CMD_S_UserCountDown>().seconds);
    }
    // Of the seven seconds only the last five are announced, once each, and no zero is sent; the
    // end shows as state 0 instead.
    EXPECT_EQ(seconds, (std::vector<int32_t>{5, 4, 3, 2, 1}));
}

TEST_F(SeatPlayTest, DemandsFromAnotherThreadAreCarriedOutOnTheNextTick) {
    SeatPlayOptions o = Options();
    o.missionAfter = 0;
    Make(o);
    std::thread tester([this] {
        demands->push(SeatDemand::Mission, 2);
        demands->push(SeatDemand::LevelUp, 2);
        // The value holds two things: 109 arrives as kind 1 with 9 seconds, as checked below.
        demands->push(SeatDemand::CountDown, 2, 109);
        demands->push(SeatDemand::Super, 2, 1);
        demands->push(SeatDemand::GiftReady, 2);
        demands->push(SeatDemand::Mission, 3);  // a free chair: nothing
    });
    tester.join();
    // Pushing only queues; nothing may reach the table from the other thread, and a single tick
    // then carries out the whole queue.
    EXPECT_TRUE(table.Of(gamecmd::GAME_S_GAME_MISSION).empty());
    Run(0.025);
    EXPECT_EQ(table.Of(gamecmd::GAME_S_GAME_MISSION).size(), 1u);
    EXPECT_EQ(table.Of(ROOM_USER_LEVEL_UP).size(), 1u);
    ASSERT_EQ(table.Of(gamecmd::GAME_S_USER_COUNT_DOWN).size(), 1u);
    EXPECT_EQ(table.Of(gamecmd::GAME_S_USER_COUNT_DOWN)[0].As<CMD_S_UserCountDown>().kind, 1);
    EXPECT_EQ(table.Of(gamecmd::GAME_S_USER_COUNT_DOWN)[0].As<CMD_S_UserCountDown>().seconds, 9);
    EXPECT_TRUE(play->superState(2));
    EXPECT_EQ(table.Of(gamecmd::GAME_S_SEND_GIFT_STATE).back().As<CMD_S_SendGiftState>().seconds, 0);
    // Wins the mission that the earlier demand started, so it has to come after the tick that
    // started it.
    demands->push(SeatDemand::MissionWin, 2);
    Run(0.025);
    EXPECT_EQ(table.Of(gamecmd::GAME_S_MISSION_SUCCESS).size(), 1u);
}

TEST(SeatScores, SixtyFourBitSumsAndProductsHoldAtTheirBounds) {
    struct Case {
        int64_t a, b, sum, product;
    };
    // Results past either end stop at that end. INT64_MAX / 2 + 1 is 2^62, and doubled it is one
    // over the maximum, so it is held there; INT64_MIN times -1 is over by one as well. The last
    // row fits in 64 bits and must come out exact.
    const Case cases[] = {
        {2, 3, 5, 6},
        {INT64_MAX, 1, INT64_MAX, INT64_MAX},
        {INT64_MIN, -1, INT64_MIN, INT64_MAX},
        {INT64_MAX / 2 + 1, 2, INT64_MAX / 2 + 3, INT64_MAX},
        {-(INT64_MAX / 2) - 2, 2, -(INT64_MAX / 2), INT64_MIN},
        {INT32_MAX, INT32_MAX, int64_t(INT32_MAX) * 2, int64_t(INT32_MAX) * INT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scoremath::SaturatedAdd64(c.a, c.b, "test"), c.sum) << c.a << " " << c.b;
        EXPECT_EQ(scoremath::SaturatedProduct64(c.a, c.b, "test"), c.product) << c.a << " " << c.b;
    }
}

TEST_F(SeatPlayTest, ALeavingFrozenChairFreesTheScene) {
    Make(Options());
    CMD_C_UserSkill skill{};
    skill.chair_id = 2;
    skill.skill = 1;
    Message(gamecmd::GAME_C_USER_SKILL, Bytes(skill));
    CMD_C_RequestFrozen frozen{};
    frozen.chair_id = 2;
    Message(gamecmd::GAME_C_REQUEST_FROZEN, Bytes(frozen));
    table.sent.clear();
    // No tick has run since the freeze began, so the time-out message can only come from clearing
    // the seat. The chair still counts as taken during this call.
    play->onSeatCleared(2);
    const auto outs = table.Of(gamecmd::GAME_S_SKILL_TIMER_OUT_MSG);
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].As<CMD_S_SkillTimerOut>().frozen_left, 0);
    // Messages of a free chair are not taken.
    table.taken[2] = false;
    // Calls onMessage directly because the Message helper expects true.
    EXPECT_FALSE(play->onMessage(2, gamecmd::GAME_C_USER_SKILL, Bytes(skill), now));
}

}  // namespace
