// The fish session's seat side over a recording table link: the view-ready
// player gets the skill seconds in the configuration, the seat's counts and
// the gift count-down; a running mission's fish come in the traces; seat
// messages reach the seat side; blade cuts are taken only in blade mode and
// paid when their catch comes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FakeTableLink.h"
#include "Game/CMD_Fish.h"
#include "servers/game/FishSession.h"

namespace {

using testsupport::Bytes;
using testsupport::Sent;

class SeatSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameserver::FishSessionOptions options;
        options.botShotEvery = 0;
        options.traceEvery = 4;
        options.fishPerTrace = 3;
        options.seatPlay.missionAfter = 0.05;
        options.seatPlay.skillSeconds = {7, 8, 9, 10};
        session = gameserver::MakeFishSession(link, options);
        session->onSit(link.me);
        session->onGameMessage(1, 101, 1, {0});
    }
    void Tick(int steps) {
        for (int i = 0; i < steps; ++i) {
            session->onTick(roomserver::GameSession::kTickSeconds);
        }
    }
    void Game(uint16_t sub, const std::vector<uint8_t>& data) { session->onGameMessage(1, 100, sub, data); }
    testsupport::FakeTableLink link{{/*table*/ 3, /*chair*/ 1, /*userId*/ 700, /*score*/ 5000}};
    std::unique_ptr<roomserver::GameSession> session;
};

TEST_F(SeatSessionTest, TheViewReadyPlayerGetsSkillSecondsCountsAndTheGiftTime) {
    const auto config = link.Of(gamecmd::GAME_S_GAME_CONFIG);
    ASSERT_EQ(config.size(), 1u);
    const auto c = config[0].As<CMD_S_GameConfig>();
    EXPECT_EQ(c.skill_value[0], 7);
    EXPECT_EQ(c.skill_value[3], 10);
    ASSERT_EQ(link.Of(gamecmd::GAME_S_SKILL_INFO).size(), 1u);
    EXPECT_EQ(link.Of(gamecmd::GAME_S_SKILL_INFO)[0].As<CMD_S_SkillInfo>().user_id, 700);
    ASSERT_EQ(link.Of(gamecmd::GAME_S_SEND_GIFT_STATE).size(), 1u);
    // A skill request through the session reaches the seat side.
    CMD_C_UserSkill skill{};
    skill.chair_id = 1;
    skill.skill = 4;
    Game(gamecmd::GAME_C_USER_SKILL, Bytes(skill));
    ASSERT_EQ(link.Of(gamecmd::GAME_S_SKILL_MSG).size(), 1u);
    EXPECT_EQ(link.Of(gamecmd::GAME_S_SKILL_MSG)[0].As<CMD_S_SkillMsg>().success, 1);
}

TEST_F(SeatSessionTest, ARunningMissionsFishComeInEveryTrace) {
    Tick(4);
    const auto missions = link.Of(gamecmd::GAME_S_GAME_MISSION);
    ASSERT_EQ(missions.size(), 1u);
    const auto m = missions[0].As<CMD_S_GameMission>();
    link.sent.clear();
    Tick(4);
    const auto traces = link.Of(gamecmd::GAME_S_FISH_TRACE);
    ASSERT_FALSE(traces.empty());
    const Sent& t = traces.back();
    ASSERT_EQ(t.data.size(), 3 * sizeof(CMD_S_FishTrace));
    CMD_S_FishTrace first{}, second{};
    std::memcpy(&first, t.data.data(), sizeof first);
    std::memcpy(&second, t.data.data() + sizeof first, sizeof second);
    EXPECT_EQ(first.fish_kind, m.fish_kind1);
    EXPECT_EQ(second.fish_kind, m.fish_kind2);
}

TEST_F(SeatSessionTest, BladeCutsAreTakenInBladeModeOnlyAndPaidWhenTheirCatchComes) {
    Tick(8);
    const auto traces = link.Of(gamecmd::GAME_S_FISH_TRACE);
    ASSERT_FALSE(traces.empty());
    CMD_S_FishTrace fish{};
    std::memcpy(&fish, traces.back().data.data(), sizeof fish);
    CMD_C_UserFire cut{};
    cut.bullet_mulriple = 10;
    cut.cannon_level = 2;
    cut.fire_count = 41;
    cut.lock_fish_id = -1;
    CMD_C_CatchFish catchFish{};
    catchFish.chair_id = 1;
    catchFish.bullet_id = 41;
    catchFish.fish_id = fish.fish_id;
    catchFish.blade = 1;
    // In cannon mode a blade cut is not taken, so its catch finds no bullet.
    Game(gamecmd::GAME_C_BLADE_FIRE, Bytes(cut));
    Game(gamecmd::GAME_C_CATCH_FISH, Bytes(catchFish));
    EXPECT_TRUE(link.Of(gamecmd::GAME_S_USER_CUT_FIRE).empty());
    CMD_C_SwitchCut blade{};
    blade.chair_id = 1;
    blade.fire_model = 1;
    Game(gamecmd::GAME_C_SWITCH_CUT, Bytes(blade));
    ASSERT_EQ(link.Of(gamecmd::GAME_S_SWITCH_CUT).size(), 1u);
    EXPECT_EQ(link.Of(gamecmd::GAME_S_SWITCH_CUT)[0].As<CMD_S_SwitchCut>().switched, 1);
    Game(gamecmd::GAME_C_BLADE_FIRE, Bytes(cut));
    Game(gamecmd::GAME_C_CATCH_FISH, Bytes(catchFish));
    const auto cuts = link.Of(gamecmd::GAME_S_USER_CUT_FIRE);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].As<CMD_S_UserCutFire>().chair_id, 1);
    EXPECT_EQ(cuts[0].As<CMD_S_UserCutFire>().mulriple, 10);
    EXPECT_EQ(cuts[0].As<CMD_S_UserCutFire>().cut_count, 2);
    EXPECT_EQ(cuts[0].As<CMD_S_UserCutFire>().fish_id, fish.fish_id);
    // The same cut again is not paid twice.
    Game(gamecmd::GAME_C_CATCH_FISH, Bytes(catchFish));
    EXPECT_EQ(link.Of(gamecmd::GAME_S_USER_CUT_FIRE).size(), 1u);
    // Standing up settles what the cut cost and what its catch won.
    int64_t won = 0;
    for (const Sent& s : link.Of(gamecmd::GAME_S_CATCH_FISH)) {
        won += s.As<CMD_S_CatchFish>().fish_score;
    }
    session->onStand(1, 700);
    EXPECT_EQ(link.scoreChanged, won - 20);
}

}  // namespace
