// The game manager's messages about the player's own seat and controls, on
// a running game over a fake room (player at chair 2, user id 1000): every
// handler refuses a wrong size and has its effect, others' records and
// chairs out of range change nothing, score changes saturate, and the
// senders keep their conditions.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "../game/GameTestSupport.h"
#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/OperateUILayer.h"
#include "Game/PlayRules.h"
#include "Game/PrizeWheel.h"
#include "Game/SeatRules.h"
#include "RecordedSends.h"
#include "Widgets/ResourcesManager.h"
#include "Widgets/SpriteButton.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"

namespace {

constexpr uint16_t kMe = 2;
// Some records name the player by user id and others by chair, so the tests need both; kMyId + 1
// stands for somebody else.
constexpr uint32_t kMyId = 1000;
constexpr uint16_t kOther = 3;

using testsupport::Bytes;

// Fills a record's fixed text field from UTF-8, converting it to the byte encoding the records
// use. The whole field is zeroed first and at most N - 1 bytes are copied, so the text always ends
// in a zero. The limit counts bytes, not characters.
template <size_t N>
void PutGb(char (&field)[N], const char* utf8) {
    const std::string gb = u2a(utf8);
    std::memset(field, 0, N);
    std::memcpy(field, gb.data(), std::min(gb.size(), N - 1));
}

// Runs a game with the player at chair 2 and feeds it records directly through OnGameMessage, with
// no server. Effects are read from the cannon manager and the controls, and outgoing packets from
// the fake room.
class SeatMessagesTest : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // This global outlives a test, and the gift test switches it on. It is reset here and
        // again in TearDown so that neither an earlier test nor a failed one decides the mode.
        g_GlobalUnits.m_bRestrictedMode = 0;
        RegisterPrizeWheel();
        game = StartGame(kMe);
        // Skills last a few seconds.
        CMD_S_GameConfig config = gametest::MakeConfig();
        for (int32_t& seconds : config.skill_value) {
            seconds = 5;
        }
        // The durations go in through the ordinary handler, before any test starts a skill.
        game->OnGameMessage(gamecmd::GAME_S_GAME_CONFIG, &config, sizeof config);
        cannons = game->GetCannonManager();
        controls = game->GetOperateUILayer();
        engine().stepFrames(1);
    }
    void TearDown() override {
        g_GlobalUnits.m_bRestrictedMode = 0;
        gametest::GameTest::TearDown();
    }
    // Hands the bytes to the game's dispatcher and returns its verdict: false for a refused size,
    // true for a record that was taken, even if it changed nothing. An empty vector is sent as a
    // null pointer with size 0.
    bool Send(uint16_t sub, const std::vector<uint8_t>& bytes) {
        return game->OnGameMessage(sub, bytes.empty() ? nullptr : bytes.data(),
                                   static_cast<uint16_t>(bytes.size()));
    }
    bool Toast(const char* text) { return gametest::ShowsText(game->getChildByTag(GAME_NOTICE_TAG), text); }
    // Tells whether the dial of a running skill is on its button. Skills count from 1 in the order
    // freeze, lock, rage, top speed, so skill 3 looks at buttons[2], the rage button. The index is
    // not checked; callers must stay within 1 to 4.
    bool Dial(int skill) {
        const playrules::Control buttons[] = {playrules::Control::Frozen, playrules::Control::Lock,
                                              playrules::Control::Rage, playrules::Control::TopSpeed};
        SpriteButton* button = controls->Button(buttons[skill - 1]);
        return button != nullptr && button->getChildByTag(playrules::SkillDialTag(skill)) != nullptr;
    }
    // A mission for the given chair with a different number in most fields, so that a value
    // landing in the wrong place shows up. Everything not set here is zero.
    CMD_S_GameMission Mission(uint16_t chair) {
        CMD_S_GameMission m;
        gamecmd::ZeroRecord(&m);
        m.chair_id = chair;
        m.seconds_left = 90;
        m.fish_kind1 = 3;
        m.fish_count1 = 2;
        // Not zero on purpose: the mission test expects the stored value16 to be 0 after this
        // record, so a new mission must not take it over.
        m.value16 = 7;
        m.value20 = 300;
        m.fish_kind2 = 4;
        m.fish_count2 = 1;
        m.value36 = 200;
        return m;
    }

    CGameManager* game = nullptr;
    CCannonManager* cannons = nullptr;
    COperateUILayer* controls = nullptr;
};

// Every handler of the seat: a payload one byte short or long is refused
// (except the mission end, which takes any size), the exact size is taken.
TEST_F(SeatMessagesTest, EveryHandlerRefusesAWrongSize) {
    struct Case {
        uint16_t sub;
        size_t size;
    };
    const Case cases[] = {
        {gamecmd::GAME_S_GAME_MISSION, sizeof(CMD_S_GameMission)},
        {gamecmd::GAME_S_MISSION_SUCCESS, sizeof(CMD_S_MissionSuccess)},
        {gamecmd::GAME_S_MISSION_STATE, sizeof(CMD_S_MissionState)},
        {gamecmd::GAME_S_MISSION_TICK_TIME, sizeof(CMD_S_MissionTickTime)},
        {gamecmd::GAME_S_SWITCH_CUT, sizeof(CMD_S_SwitchCut)},
        {gamecmd::GAME_S_BAOJI_STATE, sizeof(CMD_S_BaojiState)},
        {gamecmd::GAME_S_SEND_GIFT_STATE, sizeof(CMD_S_SendGiftState)},
        {gamecmd::GAME_S_SEND_GIFT_RESULT, sizeof(CMD_S_SendGiftResult)},
        {gamecmd::GAME_S_SKILL_MSG, sizeof(CMD_S_SkillMsg)},
        {gamecmd::GAME_S_SKILL_TIMER_OUT_MSG, sizeof(CMD_S_SkillTimerOut)},
        {gamecmd::GAME_S_SKILL_INFO, sizeof(CMD_S_SkillInfo)},
        {gamecmd::GAME_S_SET_FROZEN_SCENE, sizeof(CMD_S_SetFrozenScene)},
        {gamecmd::GAME_S_TREASURE_BOX_RESULT, sizeof(CMD_S_TreasureBoxResult)},
        {gamecmd::GAME_S_TREASURE_BOX, sizeof(CMD_S_TreasureBox)},
        {gamecmd::GAME_S_USER_CUT_FIRE, sizeof(CMD_S_UserCutFire)},
        {gamecmd::GAME_S_USER_COUNT_DOWN, sizeof(CMD_S_UserCountDown)},
        {gamecmd::GAME_S_USER_FIRE_CUT, sizeof(CMD_S_UserFireCut)},
    };
    for (const Case& c : cases) {
        // One buffer a byte longer than the record serves all three lengths, so even the oversized
        // call reads only memory that exists.
        const std::vector<uint8_t> zeros(c.size + 1, 0);
        EXPECT_FALSE(game->OnGameMessage(c.sub, zeros.data(), static_cast<uint16_t>(c.size - 1))) << c.sub;
        EXPECT_FALSE(game->OnGameMessage(c.sub, zeros.data(), static_cast<uint16_t>(c.size + 1))) << c.sub;
        // Checks only that the size is accepted. The zeroed record names chair 0 and user 0, not
        // the player, so its effects are left to the next test.
        EXPECT_TRUE(game->OnGameMessage(c.sub, zeros.data(), static_cast<uint16_t>(c.size))) << c.sub;
    }
    EXPECT_TRUE(game->OnGameMessage(gamecmd::GAME_S_MISSION_END, nullptr, 0));
    EXPECT_TRUE(game->OnGameMessage(gamecmd::GAME_S_MISSION_END, "xyz", 3));
}

// Each handler's effect, and the same record for someone else, which does nothing.
TEST_F(SeatMessagesTest, EachHandlerActsForThePlayerOnlyAndIgnoresOthers) {
    // One handler per case. The record that must do nothing is sent first and the one that must
    // work second, and the same question, applied, is asked after each.
    struct Case {
        const char* what;
        std::function<bool()> mine;    // sends the player's record
        std::function<bool()> others;  // sends another's (or an out-of-range chair)
        std::function<bool()> applied;
    };
    // All cases run on one game, so what an earlier case left behind is still there. Each applied
    // therefore looks for something of its own, such as a toast text no other case uses.
    const std::vector<Case> cases = {
        {"mission", [&] { return Send(gamecmd::GAME_S_GAME_MISSION, Bytes(Mission(kMe))); },
         [&] { return Send(gamecmd::GAME_S_GAME_MISSION, Bytes(Mission(kOther))); },
         [&] {
             // value16 was sent as 7 but must be stored as 0, while the other fields checked here
             // arrive as they were sent.
             const seatrules::MissionValues& m = cannons->m_Mission;
             return m.seconds == 90 && m.kind1 == 3 && m.count1 == 2 && m.value16 == 0 && m.value20 == 300 &&
                    m.kind2 == 4 && m.value36 == 200 && controls->GetMissionPanel()->isVisible() &&
                    controls->MissionLabelText(2) == "2";
         }},
        {"skill info",
         [&] {
             // Addressed by user id. The four counts belong to skills 1 to 4 in order, so the
             // third, 4, is the one that must appear on the rage button.
             CMD_S_SkillInfo r{kMyId, {3, 1, 4, 1}};
             return Send(gamecmd::GAME_S_SKILL_INFO, Bytes(r));
         },
         [&] {
             CMD_S_SkillInfo r{kMyId + 1, {9, 9, 9, 9}};
             return Send(gamecmd::GAME_S_SKILL_INFO, Bytes(r));
         },
         [&] {
             return controls->m_nSkillCount == std::array<int32_t, 4>{3, 1, 4, 1} &&
                    gametest::ShowsText(controls->Button(playrules::Control::Rage), "4");
         }},
        {"skill",
         [&] {
             // Skill 3 with success set must do three things together: start its dial, turn on
             // triple fire and show the text.
             CMD_S_SkillMsg r;
             gamecmd::ZeroRecord(&r);
             r.chair_id = kMe;
             r.skill = 3;
             r.success = 1;
             PutGb(r.text, "狂暴开启");
             return Send(gamecmd::GAME_S_SKILL_MSG, Bytes(r));
         },
         [&] {
             // Differs from the player's record in the chair and the text, so a missing chair
             // check would already start the player's dial.
             CMD_S_SkillMsg r;
             gamecmd::ZeroRecord(&r);
             r.chair_id = kOther;
             r.skill = 3;
             r.success = 1;
             PutGb(r.text, "别人的");
             return Send(gamecmd::GAME_S_SKILL_MSG, Bytes(r));
         },
         [&] { return Dial(3) && cannons->m_bTripleFire && Toast("狂暴开启"); }},
        {"gift result",
         [&] {
             CMD_S_SendGiftResult r;
             gamecmd::ZeroRecord(&r);
             r.user_id = kMyId;
             PutGb(r.text, "领取成功");
             return Send(gamecmd::GAME_S_SEND_GIFT_RESULT, Bytes(r));
         },
         [&] {
             CMD_S_SendGiftResult r;
             gamecmd::ZeroRecord(&r);
             r.user_id = kMyId + 1;
             PutGb(r.text, "别人的");
             return Send(gamecmd::GAME_S_SEND_GIFT_RESULT, Bytes(r));
         },
         [&] { return Toast("领取成功"); }},
        {"treasure box result",
         [&] {
             CMD_S_TreasureBoxResult r;
             gamecmd::ZeroRecord(&r);
             r.chair_id = kMe;
             PutGb(r.text, "宝箱奖励");
             return Send(gamecmd::GAME_S_TREASURE_BOX_RESULT, Bytes(r));
         },
         [&] {
             CMD_S_TreasureBoxResult r;
             gamecmd::ZeroRecord(&r);
             r.chair_id = kOther;
             PutGb(r.text, "别人的");
             return Send(gamecmd::GAME_S_TREASURE_BOX_RESULT, Bytes(r));
         },
         [&] { return Toast("宝箱奖励"); }},
        {"treasure box",
         [&] {
             // The user id is signed in this record, hence the cast. The last field is the sector
             // the wheel is to stop at.
             CMD_S_TreasureBox r{0, static_cast<int32_t>(kMyId), 3};
             return Send(gamecmd::GAME_S_TREASURE_BOX, Bytes(r));
         },
         [&] {
             CMD_S_TreasureBox r{0, static_cast<int32_t>(kMyId + 1), 3};
             return Send(gamecmd::GAME_S_TREASURE_BOX, Bytes(r));
         },
         [&] {
             // Both halves matter: the sector is stored and a wheel hangs under the controls with
             // the tag by which it is found.
             return cannons->m_nTurnTableIndex == 3 &&
                    dynamic_cast<Cchoujiangpan*>(controls->getChildByTag(CCannonManager::kTurnTableTag)) !=
                        nullptr;
         }},
        {"count-down",
         [&] {
             // Kind 2, the player's chair, three seconds left.
             CMD_S_UserCountDown r{2, kMe, 3};
             return Send(gamecmd::GAME_S_USER_COUNT_DOWN, Bytes(r));
         },
         [&] {
             CMD_S_UserCountDown r{2, kOther, 3};
             return Send(gamecmd::GAME_S_USER_COUNT_DOWN, Bytes(r));
         },
         [&] {
             return cannons->GetCountDownLabel(2)->isVisible() &&
                    cannons->GetCountDownLabel(2)->getString() == "3";
         }},
        {"super state",
         [&] {
             // The super state is kept for every seat, so another player's record must work here.
             // The record that must do nothing names chair 7, which does not exist.
             CMD_S_BaojiState r{kOther, 1};
             return Send(gamecmd::GAME_S_BAOJI_STATE, Bytes(r));
         },
         [&] {
             CMD_S_BaojiState r{7, 1};
             return Send(gamecmd::GAME_S_BAOJI_STATE, Bytes(r));
         },
         [&] {
             // The running action is looked for on the game node itself, apart from the seat's
             // card and state.
             return cannons->GetUserSuperCard(kOther) && game->GetSuperState(kOther) == 1 &&
                    game->getNumberOfRunningActions() > 0;
         }},
        {"frozen scene",
         [&] {
             // A freeze by somebody else must also show, so this case has no record that should be
             // ignored, and the loop below leaves out the check for it.
             CMD_S_SetFrozenScene r{kOther, 100};
             return Send(gamecmd::GAME_S_SET_FROZEN_SCENE, Bytes(r));
         },
         [] { return true; },  // every chair's freeze shows
         [&] {
             return cannons->GetFrozenLayer()->isVisible() && cannons->Seat(kOther).frozenMark->isVisible();
         }},
    };
    for (const Case& c : cases) {
        // Ignoring a record is not refusing it: the handler must still return true for someone
        // else's.
        ASSERT_TRUE(c.others()) << c.what;
        engine().stepFrames(1);
        if (std::string(c.what) != "frozen scene") {
            EXPECT_FALSE(c.applied()) << c.what << ": another's record changed nothing";
        }
        ASSERT_TRUE(c.mine()) << c.what;
        // One frame passes so that anything put up on the next step is there before it is looked
        // for.
        engine().stepFrames(1);
        EXPECT_TRUE(c.applied()) << c.what;
    }
}

TEST_F(SeatMessagesTest, MissionStateTickSuccessAndEnd) {
    // Progress and success need a running mission, so one is started first; its value20 of 300 is
    // the figure the progress record must leave alone.
    ASSERT_TRUE(Send(gamecmd::GAME_S_GAME_MISSION, Bytes(Mission(kMe))));
    CMD_S_MissionState state;
    gamecmd::ZeroRecord(&state);
    state.chair_id = kMe;
    state.user_id = kMyId;
    state.value16 = 1;
    state.value32 = 1;
    state.value20 = 999;  // progress only
    ASSERT_TRUE(Send(gamecmd::GAME_S_MISSION_STATE, Bytes(state)));
    // Of the three values sent, value16 and value32 are taken over, while value20 stays at the
    // mission's 300 and does not become 999.
    EXPECT_EQ(cannons->m_Mission.value16, 1);
    EXPECT_EQ(cannons->m_Mission.value32, 1);
    EXPECT_EQ(cannons->m_Mission.value20, 300);
    EXPECT_EQ(controls->MissionLabelText(4), "1");
    state.user_id = kMyId + 1;
    // Changed together with the user id, so that a record wrongly applied would be seen as 2.
    state.value16 = 2;
    ASSERT_TRUE(Send(gamecmd::GAME_S_MISSION_STATE, Bytes(state)));
    EXPECT_EQ(cannons->m_Mission.value16, 1) << "another player's progress";
    CMD_S_MissionTickTime tick{0, 61};
    ASSERT_TRUE(Send(gamecmd::GAME_S_MISSION_TICK_TIME, Bytes(tick)));
    // The mission began with 90 seconds, so 61 can only have come from the tick.
    EXPECT_EQ(cannons->m_Mission.seconds, 61);
    // Success of another player: nothing; of the player: the reward shows, the panel goes.
    const size_t before = cannons->getChildrenCount();
    CMD_S_MissionSuccess success{0, static_cast<int32_t>(kMyId + 1), 3, 500};
    ASSERT_TRUE(Send(gamecmd::GAME_S_MISSION_SUCCESS, Bytes(success)));
    EXPECT_TRUE(controls->GetMissionPanel()->isVisible());
    success.user_id = kMyId;
    ASSERT_TRUE(Send(gamecmd::GAME_S_MISSION_SUCCESS, Bytes(success)));
    EXPECT_FALSE(controls->GetMissionPanel()->isVisible());
    // Exactly one child more, and it carries the reward of 500 from the record.
    EXPECT_EQ(cannons->getChildrenCount(), before + 1);
    EXPECT_TRUE(gametest::ShowsText(cannons, "500"));
    // The stored mission is cleared along with the panel, so nothing of it is left for the next
    // one.
    EXPECT_EQ(cannons->m_Mission.kind1, 0);
    EXPECT_EQ(cannons->m_Mission.seconds, 0);
    // A success while no panel shows pays no pop-up.
    ASSERT_TRUE(Send(gamecmd::GAME_S_MISSION_SUCCESS, Bytes(success)));
    EXPECT_EQ(cannons->getChildrenCount(), before + 1);
    // The end clears a new mission too.
    ASSERT_TRUE(Send(gamecmd::GAME_S_GAME_MISSION, Bytes(Mission(kMe))));
    EXPECT_TRUE(controls->GetMissionPanel()->isVisible());
    ASSERT_TRUE(Send(gamecmd::GAME_S_MISSION_END, {}));
    EXPECT_FALSE(controls->GetMissionPanel()->isVisible());
    EXPECT_EQ(cannons->m_Mission.count1, 0);
}

TEST_F(SeatMessagesTest, GiftStateForTheRightPlayerOutsideRestrictedModeOnly) {
    struct Case {
        uint32_t user;
        bool restricted;
        int32_t valid;
        int32_t seconds;
        bool waitingShown;
        const char* time;  // null: the ready button
    };
    // The order of the rows matters because the buttons keep their state from row to row. The
    // first three expect no waiting button and so must come before the first row that shows it.
    // The rows with 0 and -3 seconds follow a running time and must bring the ready button back.
    const Case cases[] = {
        {kMyId + 1, false, 1, 65, false, nullptr},  // another user: nothing
        {kMyId, true, 1, 65, false, nullptr},       // restricted mode: nothing
        {kMyId, false, 0, 65, false, nullptr},      // not valid: nothing
        {kMyId, false, 1, 65, true, "01:05"},      {kMyId, false, 1, 600, true, "10:00"},
        {kMyId, false, 1, 0, false, nullptr},      {kMyId, false, 1, -3, false, nullptr},
    };
    SpriteButton* ready = controls->Button(playrules::Control::Gift);
    ASSERT_NE(ready, nullptr);
    for (const Case& c : cases) {
        g_GlobalUnits.m_bRestrictedMode = c.restricted ? 1 : 0;
        // Taken before the record is sent, so that the three ignored rows can be compared with
        // whatever value was there.
        const int secondsBefore = game->GetGiftSeconds();
        // The record's order is user, seconds, valid, which is not the order of the columns above.
        CMD_S_SendGiftState r{static_cast<int32_t>(c.user), c.seconds, c.valid};
        ASSERT_TRUE(Send(gamecmd::GAME_S_SEND_GIFT_STATE, Bytes(r)));
        // Fetched anew in each round, since the button may not exist before a waiting time is
        // first shown; null counts as not shown.
        SpriteButton* waiting = controls->GetGiftWaitingButton();
        EXPECT_EQ(waiting != nullptr && waiting->isVisible(), c.waitingShown) << c.seconds;
        if (c.time != nullptr) {
            // Minutes and seconds with two digits each: 65 seconds read 01:05 and 600 read 10:00.
            EXPECT_EQ(controls->GetGiftTimeLabel()->getString(), c.time);
            EXPECT_FALSE(ready->isVisible());
            EXPECT_EQ(game->GetGiftSeconds(), c.seconds);
        } else if (c.user == kMyId && !c.restricted && c.valid != 0) {
            // The right user, unrestricted and valid, but with no time left: zero and negative
            // seconds both mean that the gift can be fetched.
            EXPECT_TRUE(ready->isVisible()) << c.seconds;
        } else {
            EXPECT_EQ(game->GetGiftSeconds(), secondsBefore) << "changes nothing";
        }
    }
}

TEST_F(SeatMessagesTest, SkillsTimeOutsAndTheFrozenScene) {
    // A failed skill with an empty text does nothing; one with a text only tells it.
    CMD_S_SkillMsg skill;
    // With everything zero the record stands for a failure with no text, the case in which the
    // handler has nothing to tell.
    gamecmd::ZeroRecord(&skill);
    skill.chair_id = kMe;
    skill.skill = 1;
    ASSERT_TRUE(Send(gamecmd::GAME_S_SKILL_MSG, Bytes(skill)));
    EXPECT_FALSE(Dial(1));
    // This holds only while no toast has been shown, so the check has to come before the first
    // record with a text.
    EXPECT_EQ(game->getChildByTag(GAME_NOTICE_TAG), nullptr);
    PutGb(skill.text, "次数不足");
    ASSERT_TRUE(Send(gamecmd::GAME_S_SKILL_MSG, Bytes(skill)));
    EXPECT_FALSE(Dial(1));
    EXPECT_TRUE(Toast("次数不足"));
    // An unknown skill that succeeds starts nothing.
    skill.success = 1;
    skill.skill = 9;
    ASSERT_TRUE(Send(gamecmd::GAME_S_SKILL_MSG, Bytes(skill)));
    // Looks at all four real dials. Dial cannot be asked about skill 9 itself, because it indexes
    // an array of four.
    for (int s = 1; s <= 4; ++s) {
        EXPECT_FALSE(Dial(s));
    }
    // Freeze: the scene, the fish, the marks; a time-out with a frozen chair left keeps the scene.
    CFish* fish = game->ActiveConfiguredFish(1, 50, 3);
    ASSERT_NE(fish, nullptr);
    // The fish is made live by hand, with a path, a status and a position, and then given to the
    // fish manager, so that the freeze has a swimming fish to stop.
    fish->SetTimedPath({{600.f, 400.f, 0.f}, {610.f, 400.f, 0.f}, {620.f, 400.f, 0.f}}, 100.f);
    fish->m_bLive = true;
    fish->m_eStatus = FISH_STATUS_SWIMMING;
    fish->setPosition(600, 400);
    game->GetFishManager()->addFish(fish);
    CMD_S_SetFrozenScene frozen{kMe, 100};
    ASSERT_TRUE(Send(gamecmd::GAME_S_SET_FROZEN_SCENE, Bytes(frozen)));
    // A second chair freezes as well, so that the first time-out below still leaves one frozen.
    frozen.chair_id = kOther;
    ASSERT_TRUE(Send(gamecmd::GAME_S_SET_FROZEN_SCENE, Bytes(frozen)));
    EXPECT_TRUE(fish->m_bFrozen);
    // The freeze of the other chair ends with one frozen chair left. Its own mark goes, but the
    // layer, the fish and the player's mark must stay.
    CMD_S_SkillTimerOut out{kOther, 1, 1};
    ASSERT_TRUE(Send(gamecmd::GAME_S_SKILL_TIMER_OUT_MSG, Bytes(out)));
    EXPECT_TRUE(cannons->GetFrozenLayer()->isVisible());
    EXPECT_TRUE(fish->m_bFrozen);
    EXPECT_FALSE(cannons->Seat(kOther).frozenMark->isVisible());
    EXPECT_TRUE(cannons->Seat(kMe).frozenMark->isVisible());
    out.chair_id = kMe;
    // With none left the last time-out thaws everything: the layer goes and the fish is released.
    out.frozen_left = 0;
    ASSERT_TRUE(Send(gamecmd::GAME_S_SKILL_TIMER_OUT_MSG, Bytes(out)));
    EXPECT_FALSE(cannons->GetFrozenLayer()->isVisible());
    EXPECT_FALSE(fish->m_bFrozen);
    EXPECT_FALSE(cannons->Seat(kMe).frozenMark->isVisible());
    // A chair out of range on a time-out indexes nothing.
    out.chair_id = 900;
    // Skill 2 is used here, so the range check is also tried on a skill other than the freeze.
    out.skill = 2;
    EXPECT_TRUE(Send(gamecmd::GAME_S_SKILL_TIMER_OUT_MSG, Bytes(out)));
}

TEST_F(SeatMessagesTest, ASkillTimeOutAfterTheGameLeftDoesNothing) {
    CMD_S_SetFrozenScene frozen{kMe, 100};
    ASSERT_TRUE(Send(gamecmd::GAME_S_SET_FROZEN_SCENE, Bytes(frozen)));
    // From here on the game is leaving. It still takes the record and returns true, but must not
    // act on it.
    game->onActionExitGame(false);
    // The same kind of record, the player's freeze with none left, thaws the scene in a running
    // game, as the test before shows. The layer staying visible is therefore due to the leaving
    // alone.
    CMD_S_SkillTimerOut out{kMe, 1, 0};
    EXPECT_TRUE(Send(gamecmd::GAME_S_SKILL_TIMER_OUT_MSG, Bytes(out)));
    EXPECT_TRUE(cannons->GetFrozenLayer()->isVisible()) << "the leaving game is left as it is";
}

TEST_F(SeatMessagesTest, CountDownsShowOneToFiveSecondsAndOnlyTheirKinds) {
    struct Case {
        int32_t kind;
        int32_t seconds;
        bool visible;
        const char* text;
    };
    // The limits are tried on both sides: 5 and 1 show, while 6, 9, 0 and -4 hide the label and
    // set its text to 0. The first hiding row of each kind comes after a visible one, so it has
    // something to hide.
    const Case cases[] = {{1, 5, true, "5"},  {1, 9, false, "0"},  {2, 1, true, "1"},
                          {2, 0, false, "0"}, {2, -4, false, "0"}, {1, 6, false, "0"}};
    for (const Case& c : cases) {
        CMD_S_UserCountDown r{c.kind, kMe, c.seconds};
        ASSERT_TRUE(Send(gamecmd::GAME_S_USER_COUNT_DOWN, Bytes(r)));
        EXPECT_EQ(cannons->GetCountDownLabel(c.kind)->isVisible(), c.visible) << c.kind << " " << c.seconds;
        EXPECT_EQ(cannons->GetCountDownLabel(c.kind)->getString(), c.text) << c.kind << " " << c.seconds;
    }
    // The record is taken without effect. No label is asked for, since kind 3 has none.
    CMD_S_UserCountDown r{3, kMe, 4};  // no such count-down
    EXPECT_TRUE(Send(gamecmd::GAME_S_USER_COUNT_DOWN, Bytes(r)));
    // The super state's end stops the player's count-down.
    CMD_S_UserCountDown super{2, kMe, 4};
    ASSERT_TRUE(Send(gamecmd::GAME_S_USER_COUNT_DOWN, Bytes(super)));
    CMD_S_BaojiState off{kMe, 0};
    ASSERT_TRUE(Send(gamecmd::GAME_S_BAOJI_STATE, Bytes(off)));
    EXPECT_FALSE(cannons->GetCountDownLabel(2)->isVisible());
}

TEST_F(SeatMessagesTest, BladeSwitchesAndCutsChangeScoresBySaturatingSums) {
    // The player's own switch goes through the controls; another chair's is set.
    CMD_S_SwitchCut cut;
    gamecmd::ZeroRecord(&cut);
    // The flag says that the switch was granted; fire_model 1 then stands for the blade.
    cut.switched = 1;
    cut.chair_id = kMe;
    cut.fire_model = 1;
    ASSERT_TRUE(Send(gamecmd::GAME_S_SWITCH_CUT, Bytes(cut)));
    EXPECT_EQ(cannons->GetFireModel(kMe), FIRE_MODEL_BLADE);
    cut.chair_id = 0;
    // Chair 0 is not the player, yet it must change as well: a switch is shown for every seat in
    // range.
    ASSERT_TRUE(Send(gamecmd::GAME_S_SWITCH_CUT, Bytes(cut)));
    EXPECT_EQ(cannons->GetFireModel(0), FIRE_MODEL_BLADE);
    cut.chair_id = 4;  // out of range
    EXPECT_TRUE(Send(gamecmd::GAME_S_SWITCH_CUT, Bytes(cut)));
    cut.switched = 0;
    cut.chair_id = kMe;
    PutGb(cut.text, "无法切换");
    ASSERT_TRUE(Send(gamecmd::GAME_S_SWITCH_CUT, Bytes(cut)));
    EXPECT_TRUE(Toast("无法切换"));
    EXPECT_EQ(cannons->GetFireModel(kMe), FIRE_MODEL_BLADE);

    const int64_t mine = cannons->GetFishScore(kMe);
    // The cost is the multiple times the number of cuts, 10 x 3 = 30. The last field, 77, does not
    // enter the sum.
    CMD_S_UserCutFire fire{0, kMe, 10, 3, 77};
    ASSERT_TRUE(Send(gamecmd::GAME_S_USER_CUT_FIRE, Bytes(fire)));
    EXPECT_EQ(cannons->GetFishScore(kMe), mine - 30);
    // Another chair: multiple, score, blade mode and the blade cannon's picture.
    cannons->SetFishScore(kOther, 1000);
    fire.chair_id = kOther;
    fire.mulriple = 20;
    fire.cut_count = 2;
    ASSERT_TRUE(Send(gamecmd::GAME_S_USER_CUT_FIRE, Bytes(fire)));
    EXPECT_EQ(cannons->GetMultiple(kOther), 20);
    EXPECT_EQ(cannons->GetFishScore(kOther), 960);
    EXPECT_EQ(cannons->GetFireModel(kOther), FIRE_MODEL_BLADE);
    eng::Texture* blade = GetResourcesManager()->getTexture("Sprite cannonDao");
    ASSERT_NE(blade, nullptr);
    // Compares the texture itself, because the mode alone would not show that the picture of the
    // cannon had changed.
    EXPECT_EQ(cannons->GetCannonSprite(kOther)->getTexture(), blade);
    fire.chair_id = 1000;
    EXPECT_TRUE(Send(gamecmd::GAME_S_USER_CUT_FIRE, Bytes(fire)));
    // A cut that costs more than a seat holds, or whose product leaves the range.
    fire.chair_id = kOther;
    // Both factors negative give a positive product of 2 to the power of 62. That does not fit
    // into 32 bits and is far more than the seat's 960, so the score must stop at zero or above.
    fire.mulriple = INT32_MIN;
    fire.cut_count = INT32_MIN;
    ASSERT_TRUE(Send(gamecmd::GAME_S_USER_CUT_FIRE, Bytes(fire)));
    EXPECT_GE(cannons->GetFishScore(kOther), 0);

    // The player's cut score: factor x value, held at the top.
    CMD_S_UserFireCut pay;
    gamecmd::ZeroRecord(&pay);
    pay.chair_id = kMe;
    pay.factor = 3;
    pay.value = 40;
    // Read again at this point because the player's own cut above has already changed the score.
    const int64_t before = cannons->GetFishScore(kMe);
    ASSERT_TRUE(Send(gamecmd::GAME_S_USER_FIRE_CUT, Bytes(pay)));
    // A plain sum first: 3 x 40 = 120 is added.
    EXPECT_EQ(cannons->GetFishScore(kMe), before + 120);
    pay.chair_id = kOther;
    ASSERT_TRUE(Send(gamecmd::GAME_S_USER_FIRE_CUT, Bytes(pay)));
    EXPECT_EQ(cannons->GetFishScore(kMe), before + 120) << "only the player's own";
    pay.chair_id = kMe;
    pay.factor = 2;
    // Twice the largest 64-bit value overflows in the product, before the score is even added, so
    // the multiplication has to be held at the top as well as the sum.
    pay.value = INT64_MAX;
    ASSERT_TRUE(Send(gamecmd::GAME_S_USER_FIRE_CUT, Bytes(pay)));
    EXPECT_EQ(cannons->GetFishScore(kMe), INT64_MAX);
}

TEST_F(SeatMessagesTest, ASecondTreasureBoxWhileTheWheelSpinsIsIgnoredAndOneResultIsSent) {
    CMD_S_TreasureBox box{0, static_cast<int32_t>(kMyId), 3};
    ASSERT_TRUE(Send(gamecmd::GAME_S_TREASURE_BOX, Bytes(box)));
    eng::Node* wheel = controls->getChildByTag(CCannonManager::kTurnTableTag);
    ASSERT_NE(wheel, nullptr);
    // One frame lets the wheel start spinning before the second box arrives.
    engine().stepFrames(1);
    box.prize_index = 1;
    ASSERT_TRUE(Send(gamecmd::GAME_S_TREASURE_BOX, Bytes(box)));
    // The stored sector must stay at 3 too; taking over the 1 would part it from the sector the
    // running wheel is turning to.
    EXPECT_EQ(cannons->m_nTurnTableIndex, 3);
    size_t wheels = 0;
    // Counted by type and not by tag: a second wheel would carry the same tag, and a lookup by tag
    // would return just one of them.
    for (eng::Node* child : controls->getChildren()) {
        wheels += dynamic_cast<Cchoujiangpan*>(child) != nullptr;
    }
    EXPECT_EQ(wheels, 1u);
    // Long enough for the whole spin and the result, which comes 6.5 s after the start.
    engine().runSeconds(7.0);
    const auto results = Room().Of(gamecmd::GAME_C_TURN_TABLE_RESULT);
    ASSERT_EQ(results.size(), 1u);
    // The sector sent is that of the first box, so the ignored one left no trace in the result
    // either.
    EXPECT_EQ(results[0].As<CMD_C_TurnTableResult>().sector, 3);
    EXPECT_EQ(results[0].As<CMD_C_TurnTableResult>().chair_id, kMe);
    EXPECT_EQ(controls->getChildByTag(CCannonManager::kTurnTableTag), nullptr);
    // Once it has gone the next box opens a wheel again.
    ASSERT_TRUE(Send(gamecmd::GAME_S_TREASURE_BOX, Bytes(box)));
    // The record still holds prize index 1, which was ignored during the spin and is accepted now.
    EXPECT_EQ(cannons->m_nTurnTableIndex, 1);
    EXPECT_NE(controls->getChildByTag(CCannonManager::kTurnTableTag), nullptr);
}

TEST_F(SeatMessagesTest, SendersKeepTheirConditions) {
    // One call to a sender per case, with the message it should produce, how many of them must go
    // out, and a check of the first one's contents.
    struct Case {
        const char* what;
        std::function<void()> act;
        uint16_t sub;
        size_t sent;
        std::function<bool(const gametest::SentPacket&)> check;
    };
    // For rows that send nothing, or where only the number of packets matters.
    const auto none = [](const gametest::SentPacket&) { return true; };
    const std::vector<Case> cases = {
        {"gift while the time runs",
         [&] {
             // Thirty seconds are left, so the request must be held back; the next row sets the
             // time to 0 and expects exactly one.
             CMD_S_SendGiftState r{static_cast<int32_t>(kMyId), 30, 1};
             Send(gamecmd::GAME_S_SEND_GIFT_STATE, Bytes(r));
             game->SendRequestGift();
         },
         gamecmd::GAME_C_REQUEST_GIFT, 0, none},
        {"gift once the time is up",
         [&] {
             CMD_S_SendGiftState r{static_cast<int32_t>(kMyId), 0, 1};
             Send(gamecmd::GAME_S_SEND_GIFT_STATE, Bytes(r));
             game->SendRequestGift();
         },
         gamecmd::GAME_C_REQUEST_GIFT, 1,
         [](const gametest::SentPacket& p) {
             // The size is checked as well: the request is four bytes long and holds nothing but
             // the user id.
             return p.data.size() == 4 && p.As<CMD_C_RequestGift>().user_id == static_cast<int32_t>(kMyId);
         }},
        {"skill", [&] { game->onSendUserSkill(4); }, gamecmd::GAME_C_USER_SKILL, 1,
         [](const gametest::SentPacket& p) {
             return p.As<CMD_C_UserSkill>().chair_id == kMe && p.As<CMD_C_UserSkill>().skill == 4;
         }},
        {"freeze", [&] { game->onRequestFrozen(); }, gamecmd::GAME_C_REQUEST_FROZEN, 1,
         [](const gametest::SentPacket& p) { return p.As<CMD_C_RequestFrozen>().chair_id == kMe; }},
        {"scene lock", [&] { game->onRequestLockScene(); }, gamecmd::GAME_C_REQUEST_LOCK_SCENE, 1, none},
        {"scene lock while locked",
         [&] {
             // The lock message has no payload, so null and 0 are its proper form. The rows share
             // one game and the lock stays on, so this row has to come after the one that expects
             // a lock request to be sent.
             game->OnGameMessage(gamecmd::GAME_S_LOCK_SCENE_MSG, nullptr, 0);
             game->onRequestLockScene();
         },
         gamecmd::GAME_C_REQUEST_LOCK_SCENE, 0, none},
        {"wheel sector 5", [&] { game->onCallBackTurnTableResult(5); }, gamecmd::GAME_C_TURN_TABLE_RESULT, 0,
         none},
        {"wheel sector -1", [&] { game->onCallBackTurnTableResult(-1); }, gamecmd::GAME_C_TURN_TABLE_RESULT,
         0, none},
        {"wheel sector 4", [&] { game->onCallBackTurnTableResult(4); }, gamecmd::GAME_C_TURN_TABLE_RESULT, 1,
         [](const gametest::SentPacket& p) { return p.As<CMD_C_TurnTableResult>().sector == 4; }},
        {"blade from the cannon", [&] { game->SendSwitchCut(); }, gamecmd::GAME_C_SWITCH_CUT, 1,
         [](const gametest::SentPacket& p) { return p.As<CMD_C_SwitchCut>().fire_model == 1; }},
        {"cannon from the blade",
         [&] {
             // The sender asks for the opposite of the seat's present mode: 1 from the cannon in
             // the row before, 0 from the blade here.
             cannons->SetFireModel(kMe, FIRE_MODEL_BLADE);
             game->SendSwitchCut();
         },
         gamecmd::GAME_C_SWITCH_CUT, 1,
         [](const gametest::SentPacket& p) {
             return p.As<CMD_C_SwitchCut>().fire_model == 0 && p.As<CMD_C_SwitchCut>().chair_id == kMe;
         }},
        {"continue without a challenge", [&] { game->onSendContinueChallenge(); },
         gamecmd::GAME_C_CONTINUE_CHALLENGE, 0, none},
    };
    for (const Case& c : cases) {
        // Cleared before each act, so the count belongs to this row alone, although the game's
        // state carries over.
        Room().sent.clear();
        c.act();
        // Filtered by message, so other packets that an act may cause do not disturb the count.
        const auto sent = Room().Of(c.sub);
        ASSERT_EQ(sent.size(), c.sent) << c.what;
        if (!sent.empty()) {
            EXPECT_TRUE(c.check(sent[0])) << c.what;
        }
    }
    // The controls' buttons send through the same senders.
    Room().sent.clear();
    // The rows above left the seat in blade mode. It is set back to the cannon so that the click
    // must ask for fire model 1.
    cannons->SetFireModel(kMe, FIRE_MODEL_CANNON);
    controls->onClickCutMode();
    ASSERT_EQ(Room().Of(gamecmd::GAME_C_SWITCH_CUT).size(), 1u);
    EXPECT_EQ(Room().Of(gamecmd::GAME_C_SWITCH_CUT)[0].As<CMD_C_SwitchCut>().fire_model, 1);
}

}  // namespace
