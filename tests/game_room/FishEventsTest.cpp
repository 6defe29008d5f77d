// The loopback fish session's events: formations of every kind with their
// counts, the ring's speed and interval, circle bursts with the red fish,
// the schedule after the first view, sweep catches collected by the client
// and paid once, ion bullets and the scene lock with their time-outs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FakeTableLink.h"
#include "Game/CMD_Fish.h"
#include "servers/game/FishEvents.h"
#include "servers/game/FishSession.h"

namespace {

using testsupport::Bytes;

// Runs a fish session directly, without a server or a client. Requests go in through
// onGameMessage, time passes only through Tick, and whatever the session sends is collected in
// link for the test to look up by sub id. Events asked for through control are seen after the next
// Tick.
class FishEventsTest : public ::testing::Test {
protected:
    // Overwrites the trace, bot and control options whatever the caller passed, so that regular
    // traces and bot shots stay out of the recorded messages. Other options, such as the schedule,
    // are kept.
    void Start(gameserver::FishSessionOptions options = {}) {
        options.traceEvery = 1000000;
        options.botShotEvery = 0;
        options.control = control;
        session = gameserver::MakeFishSession(link, options);
        session->onSit(link.me);
        session->onGameMessage(0, 101, 1, {});
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            session->onTick(roomserver::GameSession::kTickSeconds);
        }
    }
    // A shot and a catch request for `fishId`, repeated until the rule says
    // caught (a sweep fish starts its sweep instead).
    void CatchUntil(int32_t fishId, uint16_t resultSub) {
        // The loop stops at the first recorded resultSub message, so a leftover from an earlier
        // catch would end it before any shot; clear link.sent first when catching twice. If all
        // 399 shots miss, it returns quietly and the caller's size check fails.
        for (int shot = 1; shot < 400 && link.Of(resultSub).empty(); ++shot) {
            CMD_C_UserFire fire;
            gamecmd::ZeroRecord(&fire);
            // The sweep test's expected score multiplies by this 10.
            fire.bullet_mulriple = 10;
            fire.cannon_level = 1;
            fire.fire_count = shot;
            session->onGameMessage(0, 100, gamecmd::GAME_C_USER_FIRE, Bytes(fire));
            CMD_C_CatchFish request;
            gamecmd::ZeroRecord(&request);
            request.chair_id = 0;
            // The same number as the shot's fire_count, which ties the request to the bullet just
            // fired.
            request.bullet_id = shot;
            request.fish_id = fishId;
            session->onGameMessage(0, 100, gamecmd::GAME_C_CATCH_FISH, Bytes(request));
        }
    }

    // The starting score is far above 399 shots of multiple 10, which come to 3990.
    testsupport::FakeTableLink link{{/*table*/ 0, /*chair*/ 0, /*userId*/ 7, /*score*/ 100000}};
    std::shared_ptr<gameserver::FishControl> control = std::make_shared<gameserver::FishControl>();
    // Declared after link, so it is destroyed before the link it was created with.
    std::unique_ptr<roomserver::GameSession> session;
};

TEST_F(FishEventsTest, FormationsOfEveryKindCarryTheirCountsKindsAndRing) {
    Start();
    struct Case {
        int kind;
        int count;
        int kindAt0;
        int lastKind;
    };
    // Kinds 0 to 5 have as many fish as the six path tables have paths, since each fish needs a
    // path of its own; kind 6 is the ring formation.
    const Case cases[] = {{0, 210, 1, 19}, {1, 214, 2, 13}, {2, 242, 3, 16}, {3, 40, 8, 8},
                          {4, 236, 2, 17}, {5, 129, 5, 14}, {6, 299, 0, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without this the messages of earlier cases would still be counted and the size check
        // would fail from the second case on.
        link.sent.clear();
        control->Formation(c.kind, 8, 3);
        Tick();
        const auto sent = link.Of(gamecmd::GAME_S_SWITCH_SCENE);
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].data.size(), sizeof(CMD_S_SwitchScene));
        const auto s = sent[0].As<CMD_S_SwitchScene>();
        EXPECT_EQ(s.scene_kind, c.kind);
        EXPECT_EQ(s.fish_count, c.count);
        EXPECT_EQ(s.fish_kind[0], c.kindAt0);
        EXPECT_EQ(s.fish_kind[c.count - 1], c.lastKind);
        // The ids are consecutive: with 210 fish the last is the first plus 209.
        EXPECT_EQ(s.fish_id[c.count - 1], s.fish_id[0] + c.count - 1) << "fresh ids in order";
        // Ring speed and interval are carried for every kind, not just for the ring formation.
        EXPECT_EQ(s.ring_speed, 8);
        EXPECT_EQ(s.ring_interval, 3);
    }
    // The ring formation's layout: kind k on ring k.
    EXPECT_EQ(gameserver::FormationFishKind(6, 149), 4);
    // Places 0 to 149 fill rings 0 to 4, so place 150 is the first on ring 5.
    EXPECT_EQ(gameserver::FormationFishKind(6, 150), 5);
    EXPECT_EQ(gameserver::FormationFishKind(6, 290), 15);
}

TEST_F(FishEventsTest, ABurstAndATraceOnDemandAndTheSchedule) {
    gameserver::FishSessionOptions options;
    options.schedule.formationAt = 1.0;
    options.schedule.formationKind = 3;
    options.schedule.burstAt = 2.0;
    options.schedule.burstCount = 61;
    Start(options);
    // Asks for 300 fish, more than the record can name, to show that the count is cut to 120 while
    // the other values pass through unchanged.
    control->Burst(4, 300, 100.f, 200.f, 5, 1.5f, 7);
    control->Trace(23);
    Tick();
    // A copy of what was sent so far; it has to be fetched again after later ticks.
    auto bursts = link.Of(gamecmd::GAME_S_BUILD_CIRCLE_FISH_TRACE);
    ASSERT_EQ(bursts.size(), 1u);
    const auto b = bursts[0].As<CMD_S_BuildCircleFishTrace>();
    EXPECT_EQ(b.fish_count, 120) << "held at the record's ids";
    EXPECT_EQ(b.red_fish, 7);
    EXPECT_EQ(b.speed, 5);
    EXPECT_FLOAT_EQ(b.interval, 1.5f);
    EXPECT_FLOAT_EQ(b.center_y, 200.f);
    const auto traces = link.Of(gamecmd::GAME_S_FISH_TRACE);
    ASSERT_FALSE(traces.empty());
    EXPECT_EQ(traces.back().As<CMD_S_FishTrace>().fish_kind, 23);
    EXPECT_TRUE(link.Of(gamecmd::GAME_S_SWITCH_SCENE).empty());
    // 39 ticks in all, just short of the formation's one second. The next three pass it, which
    // fits a tick of about 25 ms.
    Tick(38);
    EXPECT_TRUE(link.Of(gamecmd::GAME_S_SWITCH_SCENE).empty());
    Tick(3);  // 1 s after the first step with a view
    ASSERT_EQ(link.Of(gamecmd::GAME_S_SWITCH_SCENE).size(), 1u);
    EXPECT_EQ(link.Of(gamecmd::GAME_S_SWITCH_SCENE)[0].As<CMD_S_SwitchScene>().fish_count, 40);
    Tick(40);
    bursts = link.Of(gamecmd::GAME_S_BUILD_CIRCLE_FISH_TRACE);
    // One burst came from control and one from the schedule at two seconds.
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[1].As<CMD_S_BuildCircleFishTrace>().fish_count, 61);
    // Some ten more seconds, long enough for a wrongly repeated formation to show up.
    Tick(400);
    EXPECT_EQ(link.Of(gamecmd::GAME_S_SWITCH_SCENE).size(), 1u) << "once without a period";
}

TEST_F(FishEventsTest, ASweepIsCollectedByTheClientAndPaidOnce) {
    Start();
    control->Burst(3, 5);  // five fish of multiple FishMultiple(3)
    control->Trace(23);
    Tick();
    const auto b = link.Of(gamecmd::GAME_S_BUILD_CIRCLE_FISH_TRACE)[0].As<CMD_S_BuildCircleFishTrace>();
    // The id has to come from the server's own trace message, as the session hands out fresh ids.
    const int32_t bomb = link.Of(gamecmd::GAME_S_FISH_TRACE).back().As<CMD_S_FishTrace>().fish_id;
    CatchUntil(bomb, gamecmd::GAME_S_CAT_SWEEP_FISH);
    const auto starts = link.Of(gamecmd::GAME_S_CAT_SWEEP_FISH);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].As<CMD_S_CatchSweepFish>().fish_id, bomb);
    EXPECT_TRUE(link.Of(gamecmd::GAME_S_CATCH_FISH).empty()) << "no plain catch for a sweep";

    CMD_C_CatchSweepFish collect;
    gamecmd::ZeroRecord(&collect);
    collect.fish_id = bomb;
    collect.chair_id = 0;
    collect.catch_fish_count = 4;
    collect.catch_fish_id[0] = b.fish_id[0];
    collect.catch_fish_id[1] = b.fish_id[1];
    collect.catch_fish_id[2] = b.fish_id[1];  // twice: paid once
    collect.catch_fish_id[3] = 999999;        // no such fish
    // Another sweep's id, or a wrong size, is not taken.
    CMD_C_CatchSweepFish wrong = collect;
    // Both bad requests must leave the sweep open: the proper one sent after them is still paid.
    wrong.fish_id = bomb + 1;
    session->onGameMessage(0, 100, gamecmd::GAME_C_CATCH_SWEEP_FISH, Bytes(wrong));
    std::vector<uint8_t> shortRecord = Bytes(collect);
    shortRecord.pop_back();
    session->onGameMessage(0, 100, gamecmd::GAME_C_CATCH_SWEEP_FISH, shortRecord);
    EXPECT_TRUE(link.Of(gamecmd::GAME_S_CAT_SWEEP_FISH_RESULT).empty());
    session->onGameMessage(0, 100, gamecmd::GAME_C_CATCH_SWEEP_FISH, Bytes(collect));
    // The same request again. The first one closes the sweep, so this must not bring a second
    // result.
    session->onGameMessage(0, 100, gamecmd::GAME_C_CATCH_SWEEP_FISH, Bytes(collect));
    const auto results = link.Of(gamecmd::GAME_S_CAT_SWEEP_FISH_RESULT);
    ASSERT_EQ(results.size(), 1u) << "paid once";
    const auto r = results[0].As<CMD_S_CatchSweepFishResult>();
    // Four ids were sent, but the repeated one and the unknown one drop out, leaving two.
    EXPECT_EQ(r.catch_fish_count, 2);
    EXPECT_EQ(r.catch_fish_id[0], b.fish_id[0]);
    EXPECT_EQ(r.catch_fish_id[1], b.fish_id[1]);
    // The sweep fish's own multiple counts once and the swept fish's multiple twice, all times the
    // bullet's 10.
    EXPECT_EQ(r.fish_score, (gameserver::FishMultiple(23) + 2 * gameserver::FishMultiple(3)) * 10);
}

TEST_F(FishEventsTest, IonBulletsAndTheSceneLockEndWithTheirTimeouts) {
    Start();
    control->IonNextCatch(0, 1.0);
    control->LockScene(0.5);
    control->Trace(2);
    Tick();
    EXPECT_EQ(link.Of(gamecmd::GAME_S_LOCK_SCENE_MSG).size(), 1u);
    const int32_t fish = link.Of(gamecmd::GAME_S_FISH_TRACE).back().As<CMD_S_FishTrace>().fish_id;
    // Shots and catches do not call onTick, so no session time passes here however many are
    // needed; that is why the lock cannot have timed out yet below.
    CatchUntil(fish, gamecmd::GAME_S_CATCH_FISH);
    const auto caught = link.Of(gamecmd::GAME_S_CATCH_FISH);
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].As<CMD_S_CatchFish>().bullet_ion, 1);
    EXPECT_TRUE(link.Of(gamecmd::GAME_S_LOCK_TIMEOUT).empty());
    // Takes the session past the half-second lock but not past the one second of ion bullets, so
    // exactly one of the two may have ended.
    Tick(20);
    EXPECT_EQ(link.Of(gamecmd::GAME_S_LOCK_TIMEOUT).size(), 1u);
    EXPECT_TRUE(link.Of(gamecmd::GAME_S_BULLET_ION_TIMEOUT).empty());
    Tick(21);
    const auto ends = link.Of(gamecmd::GAME_S_BULLET_ION_TIMEOUT);
    ASSERT_EQ(ends.size(), 1u);
    // The time-out record is just the two-byte chair id.
    EXPECT_EQ(ends[0].data.size(), 2u);
    EXPECT_EQ(ends[0].As<CMD_S_BulletIonTimeout>().chair_id, 0);
    // Only the one catch had ion bullets.
    control->Trace(2);
    Tick();
    const int32_t next = link.Of(gamecmd::GAME_S_FISH_TRACE).back().As<CMD_S_FishTrace>().fish_id;
    // The first catch is still recorded and would make CatchUntil return without a shot. The new
    // fish's id is read before this, since its trace message is wiped too.
    link.sent.clear();
    CatchUntil(next, gamecmd::GAME_S_CATCH_FISH);
    ASSERT_EQ(link.Of(gamecmd::GAME_S_CATCH_FISH).size(), 1u);
    EXPECT_EQ(link.Of(gamecmd::GAME_S_CATCH_FISH)[0].As<CMD_S_CatchFish>().bullet_ion, 0);
}

}  // namespace
