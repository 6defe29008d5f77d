// The fish game's answers to a seat's requests: the rank list record and the
// cannon-level answer as tables; then over the loopback room server the rank
// list with the table's players, a level kept for the seat's later shots,
// and a switch-room offer that takes the player back to the lobby.
#include <gtest/gtest.h>

#include "../room/RoomTestSupport.h"
#include "Game/CMD_Fish.h"
#include "Game/CannonManager.h"
#include "Game/GameDialogRules.h"
#include "Game/GameManager.h"
#include "Game/OperateUILayer.h"
#include "Game/PathManager.h"
#include "Game/RankList.h"
#include "Game/TipRoomDlg.h"
#include "Views/Scenes/Gamescene/GameClientBridge.h"
#include "engine/text/CharMapLabel.h"
#include "servers/game/FishSession.h"
#include "servers/game/SeatRequests.h"

namespace {

using gameserver::RankEntry;

// Thirteen players go in, lowest first, so the order of the result must come from sorting. Scores
// 0 to 1100 in steps of 100 plus 5000 give 5000, 1100, 1000 and so on down to 300 at index 9; the
// 200, 100 and 0 are left out.
TEST(SeatRequests, RankListHasTheBestTenFirstOrIsClosed) {
    std::vector<RankEntry> players;
    for (int i = 0; i < 12; ++i) {
        players.push_back({"p" + std::to_string(i), i * 100});
    }
    // Forty letters come back as 31, and the 5000 points put this name in the first row, where the
    // check below reads it.
    players.push_back({std::string(40, 'n'), 5000});  // longer than its field
    const CMD_S_RankList list = gameserver::BuildRankList(players, true);
    EXPECT_EQ(list.count, 10);
    EXPECT_EQ(list.closed, 0);
    EXPECT_EQ(list.score[0], 5000);
    EXPECT_EQ(std::string(gamecmd::RecordText(list.nick_name[0])), std::string(31, 'n'));
    EXPECT_EQ(list.score[1], 1100);
    EXPECT_STREQ(list.nick_name[1], "p11");
    EXPECT_EQ(list.score[9], 300);
    // A closed list carries no rows even though the same thirteen players are passed in; the count
    // is 0 and the closed flag tells it from an open list with nobody in it.
    const CMD_S_RankList closed = gameserver::BuildRankList(players, false);
    EXPECT_EQ(closed.closed, 1);
    EXPECT_EQ(closed.count, 0);
    EXPECT_EQ(gameserver::BuildRankList({}, true).count, 0);
    // A name of two-byte characters is cut between characters.
    const std::string wide = u2a("一二三四五六七八九十一二三四五六七八九十");
    // Twenty characters take 40 bytes. A plain cut at 31 would keep half of the sixteenth
    // character, so the expected text stops at 30 bytes, which is fifteen whole characters.
    const CMD_S_RankList cut = gameserver::BuildRankList({{wide, 1}}, true);
    EXPECT_EQ(std::string(gamecmd::RecordText(cut.nick_name[0])), wide.substr(0, 30));
}

TEST(SeatRequests, CannonLevelIsGivenForOneToThreeOnTheOwnChair) {
    struct Case {
        uint16_t chair, asked;
        int32_t level;
        int32_t result;
        int kept;
    };
    // Each row is the sender's chair, the chair named in the request, the level asked for, the
    // result (0 given, 1 refused) and the level kept. The row {2, 1, 3, 1, 2} asks for a permitted
    // level but names chair 1 from chair 2, so it is refused for the chair alone.
    const Case cases[] = {
        {2, 2, 3, 0, 3}, {2, 2, 1, 0, 1}, {0, 0, 2, 0, 2},  {2, 2, 0, 1, 2},
        {2, 2, 4, 1, 2}, {2, 1, 3, 1, 2}, {2, 2, -5, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "chair " << c.chair << " asks " << c.asked << " level " << c.level);
        // Every case starts at level 2. A refusal must leave it there, while the granted levels 3
        // and 1 show that the function writes through the pointer.
        int level = 2;
        CMD_C_UpCannonLv request{c.asked, c.level};
        const CMD_S_UpCannonResult answer = gameserver::AnswerCannonLevel(c.chair, request, &level);
        EXPECT_EQ(answer.chair_id, c.chair);
        EXPECT_EQ(answer.result, c.result);
        EXPECT_EQ(level, c.kept);
        EXPECT_EQ(answer.cannon_level, c.kept);
        // The refusal text must be there exactly when the result is not 0, so a granted level may
        // not carry it either.
        EXPECT_EQ(a2u(answer.text) == gameserver::kCannonLevelRefusal, c.result != 0);
    }
}

class SeatRequestsOverRoom : public roomtest::RoomFixture {
protected:
    // Starts a server with the given fish options, logs on, sits down at table 0, chair 1, and
    // waits for the game to be playable. Returns null if a step fails or the wait runs out, so
    // each caller asserts the pointer first.
    CGameManager* SitAndPlay(gameserver::FishSessionOptions fish) {
        // The path manager is a single shared instance, so it is emptied before the paths are
        // loaded for this test.
        CPathManager::GetInstance()->Clear();
        CPathManager::GetInstance()->InitialisePath("path/", 960.f, 640.f);
        roomserver::Options options;
        // Set on the by-value copy before the factory is built from it, so it holds for whatever
        // options a test passes and leaves the caller's struct unchanged.
        fish.botShotEvery = 0;
        options.sessions = gameserver::FishSessionFactory(fish);
        StartServer(options);
        RegisterGameClient();
        CGameRoomScene* room = EnterAndLogOn();
        if (room == nullptr || !room->SendSitDownPacket(0, 1, "")) {
            return nullptr;
        }
        // The manager is looked up again on each try because it may not exist yet. A positive
        // score for chair 1 is awaited as well as the configuration, since the tests rely on the
        // seat being filled in.
        if (!RunUntil([] {
                CGameManager* g = CGameManager::GetInstance();
                return g != nullptr && g->IsConfigReceived() && g->GetCannonManager()->GetFishScore(1) > 0;
            })) {
            return nullptr;
        }
        return CGameManager::GetInstance();
    }
};

TEST_F(SeatRequestsOverRoom, RankListAndALevelKeptForLaterShots) {
    CGameManager* game = SitAndPlay({});
    ASSERT_NE(game, nullptr);
    COperateUILayer* ui = game->GetOperateUILayer();
    ui->onClickRank();
    auto* list = dynamic_cast<CFishRankList*>(ui->getChildByTag(COperateUILayer::kRankTag));
    ASSERT_NE(list, nullptr);
    // The list is open before the server has answered; its first row becoming visible marks the
    // arrival of the record.
    ASSERT_TRUE(RunUntil([&] { return list->NicknameLabel(0)->isVisible(); }));
    EXPECT_EQ(list->NicknameLabel(0)->getString(), "玩家甲");
    EXPECT_EQ(list->ScoreLabel(0)->getString(), "3,000");
    EXPECT_EQ(list->RewardLabel(0)->getString(), "奖励10000金币") << "the configuration's text";
    // One player sits at the table, so the second row stays hidden.
    EXPECT_FALSE(list->NicknameLabel(1)->isVisible());

    game->SendUpCannonLv(2);
    ASSERT_TRUE(RunUntil([&] { return game->GetCannonLevel(1) == 2; }));
    // The seat's shots go on at the level the server gave.
    game->GetCannonManager()->SetCannonLevel(1, 1);
    // The local level has just been set back to 1, so a return to 2 can come only from the
    // server's side. Without that reset the wait below would be met at once and prove nothing.
    game->SendUserFire(0, 0.5f, 10, 1, 0);
    ASSERT_TRUE(RunUntil([&] { return game->GetCannonLevel(1) == 2; })) << "the echo carries level 2";
    // A level outside 1..3 is refused and the seat keeps its level.
    CMD_C_UpCannonLv bad{1, 7};
    // Sent as a raw record, so that level 7 goes out without passing through SendUpCannonLv.
    game->SendData(gamecmd::GAME_C_UP_CANNON_LV, &bad, sizeof bad);
    ASSERT_TRUE(RunUntil([&] {
        const eng::Node* toast = game->getChildByTag(GAME_NOTICE_TAG);
        return toast != nullptr && engine().findIf([](eng::Node* n) {
            auto* l = dynamic_cast<eng::Label*>(n);
            return l != nullptr && l->getString() == gameserver::kCannonLevelRefusal;
        }) != nullptr;
    }));
    EXPECT_EQ(game->GetCannonLevel(1), 2);
}

TEST_F(SeatRequestsOverRoom, SwitchRoomOfferGoesBackToTheLobbyForTheTargetRoom) {
    gameserver::FishSessionOptions fish;
    // The options are copied into SitAndPlay, but the copy shares this pointer. That is how a
    // demand pushed after the game has started still reaches the running session.
    fish.switchRoom = std::make_shared<gameserver::SwitchRoomDemands>();
    CGameManager* game = SitAndPlay(fish);
    ASSERT_NE(game, nullptr);
    fish.switchRoom->push({1, false, 17});
    COperateUILayer* ui = game->GetOperateUILayer();
    ASSERT_TRUE(RunUntil([&] { return ui->getChildByTag(COperateUILayer::kTipRoomTag) != nullptr; }));
    auto* box = dynamic_cast<CTipRoomDlg*>(ui->getChildByTag(COperateUILayer::kTipRoomTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->TargetServer(), 17);
    box->onClickOk();
    ASSERT_TRUE(ReturnedWith(MSG_TYPE_ENTER_SERVER, ""));
    EXPECT_EQ(CGameRoomScene::LastQuitRoomInfo().wServerID, 17);
}

TEST_F(SeatRequestsOverRoom, ALowScoreIsOfferedAnotherRoomOnce) {
    gameserver::FishSessionOptions fish;
    // 3000 is below 5000, so the offer comes from the score alone; nothing is pushed by the test.
    fish.switchRoomBelow = 5000;  // the seat starts with 3000
    fish.switchRoomServer = 3;
    CGameManager* game = SitAndPlay(fish);
    ASSERT_NE(game, nullptr);
    COperateUILayer* ui = game->GetOperateUILayer();
    ASSERT_TRUE(RunUntil([&] { return ui->getChildByTag(COperateUILayer::kTipRoomTag) != nullptr; }));
    auto* box = dynamic_cast<CTipRoomDlg*>(ui->getChildByTag(COperateUILayer::kTipRoomTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->TargetServer(), 3);
    EXPECT_EQ(box->MessageLabel()->getString(), gamedialogs::TipRoomText(false, 3));
    // Put away by hand, it does not come again for the same sitting.
    box->removeFromParent();
    // The score is still below the limit during this wait, so a box that came back would be seen
    // here.
    Settle(30);
    EXPECT_EQ(ui->getChildByTag(COperateUILayer::kTipRoomTag), nullptr);
}

}  // namespace
