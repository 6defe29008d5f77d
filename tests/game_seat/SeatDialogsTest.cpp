// The level-up box and the prize wheel over a running game's controls, on
// the harness's clock: the box's figures, its OK by touch and by the
// remote's enter with the keys handed back; the wheel's turn per sector, its
// result 6.5 s after the spin starts, the game below it still firing while
// it spins, a sector outside the wheel, and the level-up the room hands to
// the game.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../game/GameTestSupport.h"
#include "Game/CannonManager.h"
#include "Game/OperateUILayer.h"
#include "Game/PrizeWheel.h"
#include "Game/UpDengji.h"
#include "Platform/KeyMap.h"
#include "Views/Scenes/Gamescene/GameClientBridge.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TVFocus.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"
#include "engine/widgets/Menu.h"

namespace {

constexpr uint16_t kMe = 2;

// Records the key codes it is given, in order, so a test can tell the keys that reached the game
// from those the box kept.
class KeyListener : public eng::Ref {
public:
    bool init() { return true; }
    void OnKey(int code) { keys.push_back(code); }
    std::vector<int> keys;
};

class SeatDialogsTest : public gametest::GameTest {
protected:
    // The base class may skip the test; then no game is started and the pointers below stay null,
    // so nothing here may touch them.
    void SetUp() override {
        gametest::GameTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The focus tool is one shared instance. It is emptied before and after each test so that
        // no listener of another test is left on it.
        CTVFocusTool::GetTVFocusTool()->clearForTest();
        RegisterPrizeWheel();
        game = StartGame(kMe);
        controls = game->GetOperateUILayer();
        cannons = game->GetCannonManager();
        engine().stepFrames(40);  // the seats' entry effects end; touches are taken from then on
    }
    void TearDown() override {
        CTVFocusTool::GetTVFocusTool()->clearForTest();
        gametest::GameTest::TearDown();
    }
    // Looks the box up afresh on each call and gives null once it has closed. Tests use this, not
    // a kept pointer, to ask whether the box is still there.
    UpDengji* LevelUpBox() {
        return dynamic_cast<UpDengji*>(controls->getChildByTag(COperateUILayer::kLevelUpTag));
    }
    Cchoujiangpan* Wheel() {
        return dynamic_cast<Cchoujiangpan*>(controls->getChildByTag(CCannonManager::kTurnTableTag));
    }
    // Opens the wheel as a treasure box of `sector` does.
    Cchoujiangpan* OpenWheel(int sector) {
        // The index has to be set before the wheel is shown, because the wheel takes its sector
        // from it.
        cannons->m_nTurnTableIndex = sector;
        cannons->ShowSuperTurnTable();
        return Wheel();
    }

    // Borrowed from the running game and valid until TearDown; the fixture does not release them.
    CGameManager* game = nullptr;
    COperateUILayer* controls = nullptr;
    CCannonManager* cannons = nullptr;
};

TEST_F(SeatDialogsTest, LevelUpShowsTheLevelAndTheSecondAndFourthAwards) {
    // The four figures after the level are the awards 1, 500, 2 and 30. The box shows the second
    // and the fourth, hence 500 and 30 below.
    controls->onShowLeveUpSuccess(12, 1, 500, 2, 30);
    UpDengji* box = LevelUpBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetLevelLabel(), nullptr);
    ASSERT_NE(box->GetSecondLabel(), nullptr);
    ASSERT_NE(box->GetThirdLabel(), nullptr);
    EXPECT_EQ(box->GetLevelLabel()->getString(), "12");
    EXPECT_EQ(box->GetSecondLabel()->getString(), "500");
    EXPECT_EQ(box->GetThirdLabel()->getString(), "30");
    ASSERT_NE(box->GetFrame(), nullptr);
    EXPECT_FLOAT_EQ(box->GetFrame()->getContentSize().width, UpDengji::kFrameWidth);
    EXPECT_FLOAT_EQ(box->GetFrame()->getContentSize().height, UpDengji::kFrameHeight);
    // Largest figures the room can send are written whole.
    box->UpdateNum(4294967295u, 0, 4294967295u, 0, 0);
    // This is the top of the unsigned 32-bit range; written through a signed int it would read -1.
    EXPECT_EQ(box->GetLevelLabel()->getString(), "4294967295");
}

TEST_F(SeatDialogsTest, LevelUpIsModalAndItsOkClosesIt) {
    controls->onShowLeveUpSuccess(3, 0, 10, 0, 20);
    engine().stepFrames(1);
    UpDengji* box = LevelUpBox();
    ASSERT_NE(box, nullptr);
    // A touch on the playfield goes to the box, not to the cannon.
    const size_t shots = Room().Count(gamecmd::GAME_C_USER_FIRE);
    // A high elapsed time rules out the pause between shots as the reason for a missing shot, so
    // the unchanged count can be put down to the box.
    CCannonManager::s_fFireElapsed = 10.f;
    engine().touchDown(0, eng::Vec2(683, 600));
    engine().stepFrames(20);
    engine().touchUp(0, eng::Vec2(683, 600));
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), shots);
    ASSERT_NE(LevelUpBox(), nullptr) << "a touch beside the OK button does nothing";
    ASSERT_TRUE(engine().tapNode(box->GetOkButton()));
    engine().runSeconds(0.5);
    EXPECT_EQ(LevelUpBox(), nullptr);
}

TEST_F(SeatDialogsTest, TheRemotesEnterOnTheOkClosesTheBoxAndGivesTheKeysBack) {
    CTVFocusTool* tool = CTVFocusTool::GetTVFocusTool();
    // The retained handle keeps the listener alive until the end of the test, past the last key
    // sent to it.
    eng::Retained<KeyListener> keys(eng::makeAutoreleased<KeyListener>());
    // Registered before the box opens, so the box's own listener lies above it and must come off
    // again for this one to be on top.
    tool->setNodeListener(keys.get(), TV_KEY_SELECTOR(KeyListener::OnKey));
    controls->onShowLeveUpSuccess(5, 0, 1, 0, 2);
    engine().stepFrames(1);
    ASSERT_NE(LevelUpBox(), nullptr);
    EXPECT_EQ(tool->topListener(), LevelUpBox());
    tool->OnActionTV(TV_KEY_ENTER);
    engine().stepFrames(1);
    EXPECT_EQ(LevelUpBox(), nullptr);
    EXPECT_EQ(tool->topListener(), keys.get());
    tool->OnActionTV(TV_KEY_ENTER);
    // Enter was pressed twice but is recorded once: the first press went to the box and closed it,
    // the second came here.
    EXPECT_EQ(keys->keys, std::vector<int>(1, TV_KEY_ENTER)) << "the game has its keys again";
}

TEST_F(SeatDialogsTest, TheRoomsLevelUpReachesTheControlsThroughTheBridge) {
    // A host with fixed answers, there because the bridge needs one to be built. It is declared
    // before the bridge and so outlives it.
    struct Room : CRoomGameHost {
        bool SendGameData(uint16_t, uint16_t, const void*, uint16_t) override { return true; }
        void AttachGame(CRoomGameSink*) override {}
        void DetachGame(CRoomGameSink*) override {}
        void CloseGameClient() override {}
        void LeaveRoom(int, const std::string&) override {}
        void onSwitchRoom(int, int) override {}
        const tagUserData* GetMeUserData() const override { return nullptr; }
        const tagUserData* GetTableUserData(uint16_t) const override { return nullptr; }
        uint16_t GetServerType() const override { return 2; }
        bool GetHideUserInfo() const override { return false; }
    } room;
    CGameClientBridge bridge(room);
    // With the same rule as above, entries 1 and 3 of the array, 700 and 40, are the ones that
    // must show.
    const uint32_t awards[4] = {1, 700, 2, 40};
    bridge.OnRoomLevelUp(9, awards);  // no game yet: nothing
    EXPECT_EQ(LevelUpBox(), nullptr);
    bridge.SetGameFrame(game);
    bridge.OnRoomLevelUp(9, awards);
    ASSERT_NE(LevelUpBox(), nullptr);
    EXPECT_EQ(LevelUpBox()->GetSecondLabel()->getString(), "700");
    EXPECT_EQ(LevelUpBox()->GetThirdLabel()->getString(), "40");
    // Takes the game off the bridge again before the bridge goes out of scope.
    bridge.SetGameFrame(nullptr);
}

TEST_F(SeatDialogsTest, TheWheelTurnsToItsSectorAndSendsItSixAndAHalfSecondsLater) {
    struct Case {
        int sector;
        float degrees;
    };
    // Three full turns plus 72 degrees per sector: sector 3 gives 1080 + 216 = 1296, sector 0
    // gives 1080 and sector 4 gives 1080 + 288 = 1368.
    const Case cases[] = {{3, 1296.f}, {0, 1080.f}, {4, 1368.f}};
    for (const Case& c : cases) {
        Room().sent.clear();
        Cchoujiangpan* wheel = OpenWheel(c.sector);
        ASSERT_NE(wheel, nullptr) << c.sector;
        EXPECT_FLOAT_EQ(Cchoujiangpan::SpinDegrees(c.sector), c.degrees);
        // The wheel leaves the controls after its result. This reference keeps it alive so that
        // IsDone can still be asked afterwards.
        eng::Retained<Cchoujiangpan> keep(wheel);
        engine().stepFrames(1);
        ASSERT_TRUE(wheel->IsSpinning()) << c.sector;
        ASSERT_NE(wheel->GetStartMenu(), nullptr);
        EXPECT_FALSE(wheel->GetStartMenu()->isEnabled()) << "the wheel starts by itself";
        // The times add up around the 6.5 s mark: after 5.05 s the turn is complete, after 6.35 s
        // nothing may have been sent, and after 6.65 s the result must be out.
        engine().runSeconds(5.05);
        EXPECT_NEAR(std::fmod(wheel->GetWheel()->getRotation(), 360.f), std::fmod(c.degrees, 360.f), 0.01f);
        EXPECT_NEAR(wheel->GetWheel()->getRotation(), c.degrees, 0.01f) << c.sector;
        engine().runSeconds(1.3);
        EXPECT_EQ(Room().Count(gamecmd::GAME_C_TURN_TABLE_RESULT), 0u) << "not before 6.5 s";
        EXPECT_EQ(Wheel(), wheel);
        engine().runSeconds(0.3);
        const auto sent = Room().Of(gamecmd::GAME_C_TURN_TABLE_RESULT);
        ASSERT_EQ(sent.size(), 1u) << c.sector;
        EXPECT_EQ(sent[0].As<CMD_C_TurnTableResult>().sector, c.sector);
        EXPECT_TRUE(wheel->IsDone());
        EXPECT_EQ(Wheel(), nullptr) << "closed after its result";
        // Another second passes to show that the result is sent once and not repeated.
        engine().runSeconds(1);
        EXPECT_EQ(Room().Count(gamecmd::GAME_C_TURN_TABLE_RESULT), 1u);
    }
}

// The opposite of the level-up box: the same touch at the same place must pass the spinning wheel
// and reach the cannon.
TEST_F(SeatDialogsTest, TappingTheGameDuringTheSpinStillFires) {
    ASSERT_NE(OpenWheel(2), nullptr);
    engine().stepFrames(1);
    const size_t shots = Room().Count(gamecmd::GAME_C_USER_FIRE);
    CCannonManager::s_fFireElapsed = 10.f;
    ASSERT_TRUE(engine().touchDown(0, eng::Vec2(683, 600)));
    engine().stepFrames(20);
    engine().touchUp(0, eng::Vec2(683, 600));
    // The touch is held for twenty frames, which may give more than one shot, so the count is only
    // required to grow.
    EXPECT_GT(Room().Count(gamecmd::GAME_C_USER_FIRE), shots);
    ASSERT_NE(Wheel(), nullptr);
    EXPECT_TRUE(Wheel()->IsSpinning());
}

TEST_F(SeatDialogsTest, ASectorOutsideTheWheelSpinsNothingSendsNothingAndATouchClosesIt) {
    // The first value past the last sector, the first below zero, and one far outside.
    for (int sector : {5, -1, 1000}) {
        Room().sent.clear();
        Cchoujiangpan* wheel = OpenWheel(sector);
        ASSERT_NE(wheel, nullptr);
        engine().stepFrames(1);
        EXPECT_FALSE(wheel->IsSpinning()) << sector;
        // Longer than the 6.5 s after which a spinning wheel would have sent its result.
        engine().runSeconds(7);
        EXPECT_EQ(Room().Count(gamecmd::GAME_C_TURN_TABLE_RESULT), 0u) << sector;
        ASSERT_EQ(Wheel(), wheel) << "it stays open";
        engine().tap(eng::Vec2(100, 100));
        engine().stepFrames(1);
        EXPECT_EQ(Wheel(), nullptr) << sector;
        // The list of sent packets was cleared at the top of the round, so the count covers the
        // closing tap too.
        EXPECT_EQ(Room().Count(gamecmd::GAME_C_USER_FIRE), 0u) << "the closing touch is the wheel's";
    }
}

}  // namespace
