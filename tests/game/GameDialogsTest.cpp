// The game's dialogs on a running game, stepped on the engine's fixed clock:
// the rank list asked for on opening, filled from the server's record and
// closed by a touch; the switch-room box's count-down to the room switch and
// its OK; the cannon-level panel's steps, sends and end animation, and the
// server's answer that refuses a level.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Common/Convert.h"
#include "Game/CannonManager.h"
#include "Game/GameDialogs.h"
#include "Game/OperateUILayer.h"
#include "Game/RankList.h"
#include "Game/TipRoomDlg.h"
#include "Game/UpCannonLv.h"
#include "GameTestSupport.h"
#include "Views/Scenes/Gamescene/GameClientBridge.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/SpriteImage.h"
#include "engine/render/TextureCache.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"

namespace {

// Hands the record's raw bytes and size to the game, just as a room message would, so T has to be
// the exact record type that `sub` stands for. A failed ASSERT_TRUE returns only from this helper.
// The calling test carries on, and its later checks then run against a game that refused the
// record.
template <class T>
void Deliver(CGameManager* game, uint16_t sub, const T& record) {
    ASSERT_TRUE(game->OnGameMessage(sub, &record, sizeof record));
}

class GameDialogsTest : public gametest::GameTest {
protected:
    // The base set-up has to come first. The dialogs are registered before any test body runs,
    // because the tests open them through the control layer, which finds them by that
    // registration.
    void SetUp() override {
        gametest::GameTest::SetUp();
        RegisterGameDialogs();
    }
    COperateUILayer* Controls(CGameManager* game) { return game->GetOperateUILayer(); }
};

// Builds a rank record with four names filled in whatever `count` says. With a count of 3 the
// fourth name is still in the record, so a list that ignored the count would show a fourth row and
// fail the visibility checks.
CMD_S_RankList Ranks(int count, bool closed) {
    CMD_S_RankList r;
    gamecmd::ZeroRecord(&r);
    r.count = count;
    r.closed = closed ? 1 : 0;
    const char* names[] = {"甲", "{cr/乙}", "丙", "丁"};
    for (int i = 0; i < 4; ++i) {
        // The record carries its text in the converted encoding, not in the UTF-8 of the source.
        // memcpy leaves out the terminator, which ZeroRecord has already supplied.
        const std::string gb = u2a(names[i]);
        std::memcpy(r.nick_name[i], gb.data(), gb.size());
        // The first place gets a seven-digit score so that the thousands separators can be
        // checked. The others get 999, 998 and 997, which keeps the list in falling order.
        r.score[i] = i == 0 ? 1000000 : 1000 - i;
    }
    return r;
}

TEST_F(GameDialogsTest, RankListAsksFillsHidesAndClosesAtATouch) {
    CGameManager* game = StartGame();
    // The configuration's text beside the first place.
    CMD_S_GameConfig config = gametest::MakeConfig();
    const std::string reward = u2a("第一名奖励");
    std::memcpy(config.rank_text[0], reward.data(), reward.size());
    Deliver(game, gamecmd::GAME_S_GAME_CONFIG, config);
    // Drops whatever the start and the configuration sent, so that the counts below start from
    // zero at the first click.
    Room().sent.clear();
    COperateUILayer* ui = Controls(game);
    ui->onClickRank();
    // The cast gives null both when no child has the tag and when the child is of another type, so
    // the one assertion covers both.
    auto* list = dynamic_cast<CFishRankList*>(ui->getChildByTag(COperateUILayer::kRankTag));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(Room().Count(gamecmd::GAME_C_REQUEST_RANK_LIST), 1u) << "opening asks for the list";
    // The request's payload is a single byte: 1 when the list is shown and 0 when it is hidden, as
    // the second click checks further down.
    EXPECT_EQ(Room().Of(gamecmd::GAME_C_REQUEST_RANK_LIST)[0].data, std::vector<uint8_t>{1});
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(list->NicknameLabel(i)->isVisible()) << "rows are hidden until the list comes";
    }

    Deliver(game, gamecmd::GAME_S_RANK_TOP10, Ranks(3, false));
    EXPECT_EQ(list->NicknameLabel(0)->getString(), "甲");
    EXPECT_EQ(list->ScoreLabel(0)->getString(), "1,000,000");
    EXPECT_EQ(list->RewardLabel(0)->getString(), "第一名奖励");
    EXPECT_EQ(list->NicknameLabel(1)->getString(), "{cr/乙}") << "a name's braces are text";
    for (int i = 0; i < 10; ++i) {
        // The index runs over all ten rows and not just the filled ones, so rows 3 to 9 are shown
        // to stay hidden after a list of three.
        EXPECT_EQ(list->NicknameLabel(i)->isVisible(), i < 3) << "row " << i;
        EXPECT_EQ(list->ScoreLabel(i)->isVisible(), i < 3) << "row " << i;
        EXPECT_EQ(list->RewardLabel(i)->isVisible(), i < 3) << "row " << i;
    }
    // The count is 3 again and only the closed flag differs, so it is the flag and not an empty
    // list that hides the rows.
    Deliver(game, gamecmd::GAME_S_RANK_TOP10, Ranks(3, true));
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(list->NicknameLabel(i)->isVisible()) << "a closed list hides row " << i;
    }

    // The button again hides the list and says so; a hidden list leaves
    // the touches to the game.
    ui->onClickRank();
    EXPECT_FALSE(list->isVisible());
    ASSERT_EQ(Room().Count(gamecmd::GAME_C_REQUEST_RANK_LIST), 2u);
    EXPECT_EQ(Room().Of(gamecmd::GAME_C_REQUEST_RANK_LIST)[1].data, std::vector<uint8_t>{0});
    // The list is hidden but is still a child of the layer. This tap in the middle of the screen
    // must not remove it, so the same pointer is expected under the tag afterwards.
    engine().touchDown(1, eng::Vec2(683.f, 500.f));
    engine().touchUp(1, eng::Vec2(683.f, 500.f));
    EXPECT_EQ(ui->getChildByTag(COperateUILayer::kRankTag), list);
    // A third click shows the same list again instead of creating another, because the hidden one
    // was never removed.
    ui->onClickRank();
    EXPECT_TRUE(list->isVisible());

    // Any touch closes the shown list.
    EXPECT_TRUE(engine().touchDown(2, eng::Vec2(10.f, 10.f)));
    engine().touchUp(2, eng::Vec2(10.f, 10.f));
    // The list is looked for only after a full frame has run, so the test does not depend on its
    // being removed inside the touch call itself.
    engine().stepFrames(1);
    EXPECT_EQ(ui->getChildByTag(COperateUILayer::kRankTag), nullptr);
    // A list that comes later goes nowhere.
    Deliver(game, gamecmd::GAME_S_RANK_TOP10, Ranks(3, false));
}

TEST_F(GameDialogsTest, RankButtonRefusesWhileTheRoomHasNoRankList) {
    CGameManager* game = StartGame();
    CMD_S_GameConfig config = gametest::MakeConfig();
    // With this switch off, the click must create no list at all and must put the reason in the
    // toast instead.
    config.rank_list_enabled = 0;
    Deliver(game, gamecmd::GAME_S_GAME_CONFIG, config);
    Controls(game)->onClickRank();
    EXPECT_EQ(Controls(game)->getChildByTag(COperateUILayer::kRankTag), nullptr);
    EXPECT_TRUE(gametest::ShowsText(Controls(game)->getChildByTag(COperateUILayer::kToastTag),
                                    "本房间未开启排行榜功能!"));
}

// The room behind the bridge, recording the room switch.
class SwitchRecordingRoom : public CRoomGameHost {
public:
    // The user record has to be complete before any game attaches, because AttachGame hands it
    // over at once. Chair 2 is the chair the tests later expect from GetMeChairID.
    SwitchRecordingRoom() {
        std::memset(&me, 0, sizeof me);
        me.dwUserID = 1000;
        me.wChairID = 2;
        me.wTableID = 0;
        me.cbUserStatus = 2;
    }
    // Keeps the sub-command only and reports success. The payload is dropped, so tests with this
    // room cannot look at what was sent.
    bool SendGameData(uint16_t, uint16_t sub, const void*, uint16_t) override {
        sentSubs.push_back(sub);
        return true;
    }
    // The sink is stored before the user is announced, so a call back into the room during
    // OnRoomTableUser already finds it set.
    void AttachGame(CRoomGameSink* s) override {
        sink = s;
        s->OnRoomTableUser(me);
    }
    // Clears the pointer only for the sink that is attached now, so a late detach from an earlier
    // game cannot cut off a newer one.
    void DetachGame(CRoomGameSink* s) override {
        if (sink == s) {
            sink = nullptr;
        }
    }
    void CloseGameClient() override {}
    void LeaveRoom(int, const std::string&) override {}
    void onSwitchRoom(int kind, int serverId) override {
        ++switches;
        switchKind = kind;
        switchServer = serverId;
    }
    const tagUserData* GetMeUserData() const override { return &me; }
    const tagUserData* GetTableUserData(uint16_t) const override { return nullptr; }
    uint16_t GetServerType() const override { return 2; }
    bool GetHideUserInfo() const override { return false; }

    tagUserData me;
    CRoomGameSink* sink = nullptr;
    std::vector<uint16_t> sentSubs;
    int switches = 0;
    int switchKind = -1;
    // Starts at -1 because 0 is a value the tests expect from a real switch. A zero here would let
    // the OK test's server check pass without any call.
    int switchServer = -1;
};

class TipRoomTest : public GameDialogsTest {
protected:
    // Starts the game through the bridge instead of the fixture's own room, since the room switch
    // has to reach onSwitchRoom. The layer joins a running scene first, then gets the
    // configuration, then the game scene, and one frame settles it. Returns null if the bridge
    // gives no layer, which the tests assert on before using the game.
    CGameManager* StartBridged() {
        eng::Scene* scene = eng::Scene::create();
        engine().runScene(scene);
        eng::Node* layer = StartGameClient(room, false);
        if (layer == nullptr) {
            return nullptr;
        }
        scene->addChild(layer, GAME_LAYER_Z, GAME_LAYER_TAG);
        auto* game = static_cast<CGameManager*>(layer);
        const CMD_S_GameConfig config = gametest::MakeConfig();
        game->OnGameMessage(gamecmd::GAME_S_GAME_CONFIG, &config, sizeof config);
        const CMD_GF_GameScene s = gametest::MakeScene(5000, 2);
        game->OnGameSceneMessage(0, false, &s, sizeof s);
        engine().stepFrames(1);
        return game;
    }
    // Null means that no box stands under the tag; the tests use this to see that the box has
    // closed.
    CTipRoomDlg* Box(CGameManager* game) {
        return dynamic_cast<CTipRoomDlg*>(
            game->GetOperateUILayer()->getChildByTag(COperateUILayer::kTipRoomTag));
    }
    SwitchRecordingRoom room;
};

TEST_F(TipRoomTest, CountsThirtySecondsDownThenSwitchesOnce) {
    CGameManager* game = StartBridged();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetMeChairID(), 2);
    Deliver(game, gamecmd::GAME_S_SWITCH_ROOM, CMD_S_SwitchRoom{2, 0, 8});
    CTipRoomDlg* box = Box(game);
    ASSERT_NE(box, nullptr);
    box->retain();  // to look at it after it has gone
    EXPECT_EQ(box->SecondsLabel()->getString(), "(10)");
    EXPECT_EQ(box->MessageLabel()->getString(), gamedialogs::TipRoomText(false, 8));
    EXPECT_EQ(box->TargetServer(), 8);

    engine().runSeconds(1.0);
    EXPECT_EQ(box->SecondsLabel()->getString(), "(29)");
    // A second offer while the box stands changes nothing.
    Deliver(game, gamecmd::GAME_S_SWITCH_ROOM, CMD_S_SwitchRoom{2, 1, 9});
    // The same pointer and the old target 8 show that the second offer, which names server 9,
    // neither replaced the box nor changed it.
    EXPECT_EQ(Box(game), box);
    EXPECT_EQ(box->TargetServer(), 8);
    // Touches on the game behind it are the box's.
    EXPECT_TRUE(engine().touchDown(3, eng::Vec2(683.f, 400.f)));
    // The cannon manager would set this flag on a touch that reached it, so false shows that the
    // box kept the touch to itself.
    EXPECT_FALSE(game->GetCannonManager()->m_bTouchHeld);
    engine().touchUp(3, eng::Vec2(683.f, 400.f));

    // One second has passed already, so 28 more make 29 and leave 1 on the label. The next second
    // completes the 30 and makes the switch.
    engine().runSeconds(28.0);
    EXPECT_EQ(box->SecondsLabel()->getString(), "(1)");
    EXPECT_EQ(room.switches, 0);
    engine().runSeconds(1.0);
    EXPECT_EQ(room.switches, 1) << "the switch comes 30 s after opening";
    EXPECT_EQ(room.switchKind, MSG_TYPE_ENTER_SERVER);
    EXPECT_EQ(room.switchServer, 8);
    EXPECT_EQ(Box(game), nullptr);
    EXPECT_EQ(box->getParent(), nullptr);
    // The closed box neither ticks nor switches again.
    engine().runSeconds(2.0);
    // Calls the handlers directly, as a late tap or tick would. Only the retain above keeps the
    // object alive for this.
    box->onClickOk();
    box->onUpdateTime(1.f);
    EXPECT_EQ(room.switches, 1);
    EXPECT_EQ(engine().timerCount(box), 0u);
    // Balances the retain and has to be the last use of the box, since it may free it. The checks
    // in between are EXPECTs, so a failing one does not return early and skip this line.
    box->release();
}

TEST_F(TipRoomTest, OkSwitchesAtOnceAndAWonLimitNamesTheHigherRoom) {
    CGameManager* game = StartBridged();
    ASSERT_NE(game, nullptr);
    // Turned on beforehand so that the check after the offer sees the box turn it off, and not a
    // flag that was never set.
    game->GetCannonManager()->m_bAutoFire = true;
    Deliver(game, gamecmd::GAME_S_SWITCH_ROOM, CMD_S_SwitchRoom{2, 1, 0});
    EXPECT_FALSE(game->GetCannonManager()->m_bAutoFire) << "auto fire stops for the box";
    CTipRoomDlg* box = Box(game);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MessageLabel()->getString(), gamedialogs::TipRoomText(true, 0));
    engine().runSeconds(3.0);
    ASSERT_NE(box->OkButton(), nullptr);
    EXPECT_TRUE(engine().tapNode(box->OkButton()));
    engine().runSeconds(0.3);  // the button's press
    EXPECT_EQ(room.switches, 1);
    EXPECT_EQ(room.switchServer, 0);
    EXPECT_EQ(Box(game), nullptr);
    // Runs past the whole count-down. If OK left the timer going, a second switch would show up
    // here.
    engine().runSeconds(30.0);
    EXPECT_EQ(room.switches, 1);
}

class CannonLevelTest : public GameDialogsTest {
protected:
    // Gives null when the control layer refuses to open the dialog and also when the child under
    // the tag is not the panel, so callers need only one check.
    CUpCannonLv* Open(CGameManager* game) {
        if (!Controls(game)->OpenDialog(GameDialog::CannonLevel)) {
            return nullptr;
        }
        return dynamic_cast<CUpCannonLv*>(Controls(game)->getChildByTag(COperateUILayer::kCannonLevelTag));
    }
    // Compares texture pointers, not picture names. This works because the cache gives back the
    // same texture for a path it has already loaded.
    static bool Shows(CSpriteImage* sprite, const char* picture) {
        return sprite->getTexture() == eng::TextureCache::getInstance().addImage(picture);
    }
};

TEST_F(CannonLevelTest, StepsSendOnceEachAndWaitForTheirAnimation) {
    CGameManager* game = StartGame();
    // Chair 2 is the player's seat and starts at level 2, the middle of the three levels. That
    // leaves one step up to the top and one step down to the bottom.
    game->GetCannonManager()->SetCannonLevel(2, 2);
    CUpCannonLv* panel = Open(game);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->LevelLabel()->getString(), "2");
    EXPECT_TRUE(Shows(panel->Preview(), "image/cannon/gun1_5.png"));

    panel->onClickUp();
    // The panel's own level moves at once, while the seat's level stays at 2 until the server
    // answers. The checks below depend on the two being different.
    EXPECT_EQ(panel->Level(), 3);
    EXPECT_TRUE(panel->Busy());
    ASSERT_EQ(Room().Count(gamecmd::GAME_C_UP_CANNON_LV), 1u);
    const auto request = Room().Of(gamecmd::GAME_C_UP_CANNON_LV)[0].As<CMD_C_UpCannonLv>();
    EXPECT_EQ(request.chair_id, 2);
    EXPECT_EQ(request.cannon_level, 3);
    // The click is ignored and not queued: the level stays at 3, nothing more is sent, and no step
    // down follows once the animation ends.
    panel->onClickDown();  // during the animation
    EXPECT_EQ(panel->Level(), 3);
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_UP_CANNON_LV), 1u);
    engine().runSeconds(1.0);
    EXPECT_FALSE(panel->Busy());
    EXPECT_TRUE(Shows(panel->Preview(), "image/cannon/gun1_5.png"));

    // The refusal shows a notice but starts no animation, which is why the click down right after
    // it works without a wait.
    panel->onClickUp();  // already at the top
    EXPECT_TRUE(gametest::ShowsText(panel->getChildByTag(100), gamedialogs::kTextCannonTop));
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_UP_CANNON_LV), 1u);
    // Back to the seat's own level (the server has not answered): nothing sent.
    panel->onClickDown();
    EXPECT_EQ(panel->Level(), 2);
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_UP_CANNON_LV), 1u);
    engine().runSeconds(1.0);
    panel->onClickDown();
    // Going from 2 to 1 leaves the seat's level, so this step is sent, unlike the one from 3 to 2
    // before it.
    EXPECT_EQ(Room().Count(gamecmd::GAME_C_UP_CANNON_LV), 2u);
    engine().runSeconds(1.0);
    EXPECT_TRUE(Shows(panel->Preview(), "image/cannon/gun1_1.png"));
    panel->onClickDown();
    EXPECT_TRUE(gametest::ShowsText(panel->getChildByTag(100), gamedialogs::kTextCannonBottom));

    // The server's answer: a refusal shows its text and keeps the level;
    // a success sets it.
    CMD_S_UpCannonResult answer;
    gamecmd::ZeroRecord(&answer);
    answer.chair_id = 2;
    answer.cannon_level = 3;
    answer.result = 1;
    const std::string no = u2a("金币不足,不能升级");
    std::memcpy(answer.text, no.data(), no.size());
    Deliver(game, gamecmd::GAME_S_UP_CANNON_RESULT, answer);
    EXPECT_EQ(game->GetCannonLevel(2), 2);
    EXPECT_TRUE(gametest::ShowsText(game->getChildByTag(GAME_NOTICE_TAG), "金币不足,不能升级"));
    answer.result = 0;
    // The same record is used again, still with chair 2 and level 3. Only the result and the text
    // change, so the result alone decides whether the level is taken.
    answer.text[0] = '\0';
    Deliver(game, gamecmd::GAME_S_UP_CANNON_RESULT, answer);
    EXPECT_EQ(game->GetCannonLevel(2), 3);

    // A touch outside the buttons closes the panel.
    engine().tap(eng::Vec2(20.f, 20.f));
    engine().stepFrames(1);
    EXPECT_EQ(Controls(game)->getChildByTag(COperateUILayer::kCannonLevelTag), nullptr);
}

TEST_F(CannonLevelTest, ButtonsAnswerTouchesAndTheFrameCloses) {
    CGameManager* game = StartGame();
    CUpCannonLv* panel = Open(game);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->LevelLabel()->getString(), "1");
    EXPECT_TRUE(Shows(panel->Preview(), "image/cannon/gun1_1.png"));
    ASSERT_NE(panel->PlusButton(), nullptr);
    // Taps the real button through the engine, where the other test calls the handler directly.
    // This also proves that the touch reaches the button and not the panel's closing touch.
    EXPECT_TRUE(engine().tapNode(panel->PlusButton()));
    engine().runSeconds(0.3);  // the button's press
    EXPECT_EQ(panel->Level(), 2);
    EXPECT_EQ(Controls(game)->getChildByTag(COperateUILayer::kCannonLevelTag), panel)
        << "a button's touch does not close the panel";
    panel->onClickClose();
    engine().stepFrames(1);
    EXPECT_EQ(Controls(game)->getChildByTag(COperateUILayer::kCannonLevelTag), nullptr);
}

// Tries three wrong chairs: the mark for no chair, a number beyond the table, and a real chair
// that belongs to someone else. The last attempt restores chair 2 and opens, so the refusals came
// from the chair and not from the set-up.
TEST_F(CannonLevelTest, OnlyTheLocalChairOfTheTableOpensIt) {
    CGameManager* game = StartGame();
    game->GetCannonManager()->m_wMeChairID = INVALID_GAME_CHAIR;
    EXPECT_EQ(Open(game), nullptr);
    game->GetCannonManager()->m_wMeChairID = 7;
    EXPECT_EQ(Open(game), nullptr);
    game->GetCannonManager()->m_wMeChairID = 1;  // not the player's own chair 2
    EXPECT_EQ(Open(game), nullptr);
    EXPECT_EQ(Controls(game)->getChildByTag(COperateUILayer::kCannonLevelTag), nullptr);
    game->GetCannonManager()->m_wMeChairID = 2;
    EXPECT_NE(Open(game), nullptr);
}

}  // namespace
