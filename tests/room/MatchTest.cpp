// The match room: the panel's rules as tables, and the room scene against a
// loopback match room (sign-up, count-down, the match's start and end, the
// award box with its saved picture, the reward table).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/Convert.h"
#include "RoomTestSupport.h"
#include "Views/Scenes/Gamescene/MatchAwardLayer.h"
#include "Views/Scenes/Gamescene/MatchRewardList.h"
#include "Views/Scenes/Gamescene/MatchRules.h"
#include "Widgets/SpriteButton.h"
#include "engine/render/Image.h"
#include "engine/services/Files.h"

namespace {

using roomtest::LabelTexts;
using roomtest::RoomFixture;

// Checks the match rules as plain functions first, then the room scene connected to a server
// running inside the test. Rewards builds the zeroed reward tables that both parts use. In the
// room tests StartAndEnter starts the server and logs on, Press taps a button, and advanceMatch
// moves the match's clock by hand. What the server sends arrives later, so RunUntil waits for the
// visible result before the next step. The last test plays a match twice, once for each kind of
// ranking record.
CMD_GR_MatchRewardTable Rewards(int rows, std::initializer_list<std::pair<int32_t, int32_t>> ranks) {
    CMD_GR_MatchRewardTable table;
    std::memset(&table, 0, sizeof(table));
    // Set apart from the number of ranks given, so a test can claim -5 or 30 rows without filling
    // them.
    table.lRowCount = rows;
    int i = 0;
    // Rank 1 goes to index 0. Ranks left out keep the zeros from the memset, which the rules read
    // as no reward.
    for (const auto& [beans, tickets] : ranks) {
        table.lBeans[i] = beans;
        table.lTickets[i] = tickets;
        ++i;
    }
    return table;
}

// ---- Rules -------------------------------------------------------------------------

TEST(MatchRules, TheSignUpButtonFollowsTheStateAndTheSignedUpBit) {
    struct Case {
        uint16_t state;
        bool signedUp;
        // False where the function reports no change; picture and action are then not compared.
        bool changes;
        const char* picture;
        matchrules::SignUpAction action;
    };
    using A = matchrules::SignUpAction;
    // State 2 offers Enter even to a player who has not signed up, and state 3 goes back to SignUp
    // even for one who has. 4 and 0xFFFF stand for states the rules do not know.
    const Case cases[] = {
        {0, true, true, "image/bisai/ts.png", A::Withdraw},
        {0, false, true, "image/bisai/bm.png", A::SignUp},
        {1, true, true, "image/bisai/jr.png", A::Enter},
        {1, false, true, "image/bisai/bm.png", A::SignUp},
        {2, true, true, "image/bisai/jr.png", A::Enter},
        {2, false, true, "image/bisai/jr.png", A::Enter},
        {3, true, true, "image/bisai/bm.png", A::SignUp},
        {3, false, true, "image/bisai/bm.png", A::SignUp},
        {4, true, false, nullptr, A::SignUp},
        {0xFFFF, false, false, nullptr, A::SignUp},
    };
    for (const Case& c : cases) {
        matchrules::SignUpButton button{nullptr, A::SignUp};
        EXPECT_EQ(matchrules::SignUpButtonFor(c.state, c.signedUp, &button), c.changes) << c.state;
        if (c.changes) {
            EXPECT_STREQ(button.picture, c.picture) << c.state << " " << c.signedUp;
            EXPECT_EQ(button.action, c.action) << c.state << " " << c.signedUp;
        }
    }
    // The signed-up mark is bit 28, sharing its number with other bits. The second value has every
    // lower bit set and must still read as not signed up.
    EXPECT_TRUE(matchrules::IsSignedUp(0x10000000u | 3u));
    EXPECT_FALSE(matchrules::IsSignedUp(0x0FFFFFFFu));
}

TEST(MatchRules, CountDownsDropWholeHoursOrShowThem) {
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. This text drops the hour, while
    // SignupLeftText below shows it as "01:02:05".
    EXPECT_EQ(matchrules::StartLeftText(3725), "02:05");
    EXPECT_EQ(matchrules::StartLeftText(0), "00:00");
    EXPECT_EQ(matchrules::StartLeftText(59), "00:59");
    // The remainder must be taken in 64 bits: 2^40 leaves 2176 seconds, or "36:16", while its low
    // 32 bits alone are 0 and would give "00:00".
    EXPECT_EQ(matchrules::StartLeftText(int64_t{1} << 40),
              matchrules::StartLeftText((int64_t{1} << 40) % 3600));
    EXPECT_EQ(matchrules::SignupLeftText(3725), "01:02:05");
    EXPECT_EQ(matchrules::SignupLeftText(1), "00:00:01");
}

TEST(MatchRules, RewardLinesShowBeansAndVouchersThatAreThere) {
    // Rank 2 has neither beans nor vouchers and gives an empty line. Rank 3 has vouchers alone, so
    // its line has no plus sign.
    const CMD_GR_MatchRewardTable table = Rewards(3, {{10000, 100}, {0, 0}, {0, 30}});
    EXPECT_EQ(matchrules::RewardLineText(table, 1), "第一名:10000秋豆+100奖券");
    EXPECT_EQ(matchrules::RewardLineText(table, 2), "");
    EXPECT_EQ(matchrules::RewardLineText(table, 3), "第三名:30奖券");
    // A negative amount counts as none, so just the beans are shown.
    EXPECT_EQ(matchrules::RewardLineText(Rewards(1, {{500, -4}}), 1), "第一名:500秋豆");
    // Rank 4 lies past the three rows of the table.
    EXPECT_EQ(matchrules::RewardLineText(table, 4), "");
}

TEST(MatchRules, TheTableHasAtMostTwentyRowsWithRankOneOnTop) {
    struct Case {
        int32_t count;
        int rows;
    };
    // The count comes out between 0 and 20: -5 becomes 0, while 21 and INT32_MAX become 20.
    for (const Case& c :
         {Case{-5, 0}, Case{0, 0}, Case{2, 2}, Case{20, 20}, Case{21, 20}, Case{INT32_MAX, 20}}) {
        EXPECT_EQ(matchrules::RewardRowCount(Rewards(c.count, {})), c.rows) << c.count;
    }
    // The rank is the row count less the cell's index, so 2 - 0 is rank 2 and 2 - 1 is rank 1.
    // Indexes outside the table give 0, which is no rank.
    EXPECT_EQ(matchrules::RankOfCell(2, 0), 2);  // the bottom row
    EXPECT_EQ(matchrules::RankOfCell(2, 1), 1);
    EXPECT_EQ(matchrules::RankOfCell(2, 2), 0);
    EXPECT_EQ(matchrules::RankOfCell(2, -1), 0);
    EXPECT_EQ(matchrules::RankText(7), "第7名");
    EXPECT_EQ(matchrules::RankText(0), "");
}

TEST(MatchRules, TheAwardBoxTitleAndTextsComeOnlyWithARank) {
    CMD_GR_MatchResutAwards result{};
    // The fields hold text converted by u2a, and the rules give it back as it stands in the source
    // here.
    const std::string name = u2a("积分赛");
    // Copies no NUL; the zeroed struct supplies it.
    std::memcpy(result.szMatchName, name.data(), name.size());
    const std::string award = u2a("10000秋豆");
    std::memcpy(result.szAward[0], award.data(), award.size());
    // Name and award are already filled in, so the empty texts come from the rank of 0 alone.
    EXPECT_EQ(matchrules::AwardTitle(result), "");
    EXPECT_EQ(matchrules::AwardText(result, 0), "");
    result.lRank = 2;
    EXPECT_EQ(matchrules::AwardTitle(result), "恭喜您在 积分赛 中获得第 2 名!");
    EXPECT_EQ(matchrules::AwardText(result, 0), "10000秋豆");
    EXPECT_EQ(matchrules::AwardText(result, 1), "");
    // A name that fills its field without a NUL stays within the title's 127 bytes.
    std::memset(result.szMatchName, 'n', sizeof(result.szMatchName));
    // Ten digits, the longest positive rank, together with the longest name.
    result.lRank = INT32_MAX;
    EXPECT_LE(matchrules::AwardTitle(result).size(), 127u);
    EXPECT_EQ(matchrules::AwardFileName(1700000000123ull), "matchresult_1700000000123.png");
}

// ---- The room ---------------------------------------------------------------------

class MatchRoom : public RoomFixture {
protected:
    // Returns null when the logon fails, so callers assert on it first. Otherwise it waits for the
    // first reward line, which shows that the reward table has arrived.
    CGameRoomScene* StartAndEnter(uint16_t type = ROOM_TYPE_MATCH) {
        roomserver::Options options;
        options.serverType = type;
        // 3725 seconds show as "01:02:05", so a dropped hour would be noticed.
        options.matchStartSeconds = 3725;
        options.matchPlaySeconds = 5;
        options.tableCount = 4;
        StartServer(options);
        CGameRoomScene* room = EnterAndLogOn();
        if (room != nullptr) {
            RunUntil([&] { return !room->GetRewardLineText(0).empty(); });
        }
        return room;
    }
    // Returns false if the tap did not go through; otherwise the room gets 30 steps to react
    // before the caller looks.
    bool Press(eng::Node* button) {
        if (!engine().tapNode(button)) {
            return false;
        }
        Settle(30);
        return true;
    }
    // Null until an award box is in the scene, which the tests use to wait for it.
    CMatchAwardLayer* AwardBox() { return engine().findByType<CMatchAwardLayer>(); }
};

TEST_F(MatchRoom, ThePanelShowsTheAwardsAndTheRewardsOfTheFirstRanks) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->HasMatchPanel());
    EXPECT_EQ(room->GetTableLayer(), nullptr);
    EXPECT_EQ(room->GetSignupCountText(), "0");
    EXPECT_EQ(room->GetCountDownText(), "");  // no count-down before a sign-up
    // The award lines have no colon after the rank, while the reward lines below have one; they
    // are separate texts.
    EXPECT_EQ(room->GetAwardLineText(0), "第一名10000秋豆+100奖券");
    EXPECT_EQ(room->GetAwardLineText(3), "第四名1000秋豆");
    EXPECT_EQ(room->GetRewardLineText(0), "第一名:10000秋豆+100奖券");
    EXPECT_EQ(room->GetRewardLineText(2), "第三名:2000秋豆");
    // 0 is sign up; the test below meets 1 for withdraw and 2 for enter.
    EXPECT_EQ(room->GetSignUpAction(), 0);
}

TEST_F(MatchRoom, SigningUpCountsDownStartsAndEndsWithTheAwardBox) {
    // Set before the room enters a game, so that the game it makes is the recording one LastGame
    // returns.
    SetRoomGameFactory(&roomtest::MakeRecordingGame);
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(Press(room->GetSignUpButton()));
    // The button changes when the server's answer arrives, not at the press.
    ASSERT_TRUE(RunUntil([&] { return room->GetSignUpAction() == 1; }));  // withdraw
    EXPECT_EQ(ReceivedCount(ROOM_MAIN_MATCH_REQUEST, ROOM_MATCH_SIGN_UP), 1u);
    EXPECT_TRUE(RunUntil([&] { return room->GetSignupCountText() == "1"; }));
    // The whole time to the start, with its hour, is shown right after the sign-up.
    EXPECT_EQ(room->GetCountDownText(), "01:02:05");
    // Withdraw does nothing.
    ASSERT_TRUE(Press(room->GetSignUpButton()));
    // Still the one request from the first press, so the second press sent no further sign-up.
    EXPECT_EQ(ReceivedCount(ROOM_MAIN_MATCH_REQUEST, ROOM_MATCH_SIGN_UP), 1u);
    server->advanceMatch(1);
    // 3724 seconds are left, or 1:02:04. The text now follows the form without hours, hence
    // "02:04".
    ASSERT_TRUE(RunUntil([&] { return room->GetCountDownText() == "02:04"; }));
    // With the one second above this makes 3725, exactly the start.
    server->advanceMatch(3724);
    ASSERT_TRUE(RunUntil([&] { return room->GetSignUpAction() == 2; }));  // enter
    EXPECT_EQ(room->GetCountDownText(), "");
    // A static member outlives the room, so a value left by an earlier test is cleared before the
    // press that enters.
    CGameRoomScene::quickstartClick = 0;
    ASSERT_TRUE(Press(room->GetSignUpButton()));
    ASSERT_TRUE(RunUntil([&] { return roomtest::LastGame() != nullptr; }));
    EXPECT_FALSE(room->IsControlsVisible());
    // A state while the game is up is not applied.
    server->advanceMatch(1);
    ASSERT_TRUE(
        RunUntil([&] { return room->GetRoomState().Match.wMatchState == roomserver::kMatchRunning; }));
    // The new state has reached the room's data; these steps give a wrong update the time to show.
    Settle(5);
    // Still the state from before the game came up, although the room's data already says running.
    EXPECT_EQ(room->GetAppliedMatchState(), roomserver::kMatchStarted);
    // More than the five seconds of play, so the match ends.
    server->advanceMatch(10);
    ASSERT_TRUE(RunUntil([&] { return AwardBox() != nullptr; }));
    CMatchAwardLayer* box = AwardBox();
    // The box belongs to the room and not to the game that is up.
    EXPECT_EQ(box->getParent(), room);
    EXPECT_EQ(box->getLocalZOrder(), CMatchAwardLayer::Z_ORDER);
    EXPECT_EQ(box->getTitleLabel()->getString(), "恭喜您在 捕鱼积分赛 中获得第 1 名!");
    EXPECT_EQ(box->getAwardLabel(0)->getString(), "10000秋豆");
    EXPECT_EQ(box->getAwardLabel(1)->getString(), "100奖券");
    // The first rank has two awards, so the third label stays empty.
    EXPECT_EQ(box->getAwardLabel(2)->getString(), "");
    // The own rank may come later than the award, so it is waited for.
    EXPECT_TRUE(RunUntil([&] { return room->GetRoomState().Match.lMyRank == 1; }));
}

TEST_F(MatchRoom, TheAwardBoxSavesAPictureOfItselfAndLeaves) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    CMD_GR_MatchResutAwards result{};
    // Without a rank the box keeps its title empty.
    result.lRank = 0;
    CMatchAwardLayer* empty = CMatchAwardLayer::create(room);
    ASSERT_NE(empty, nullptr);
    empty->onShowAwardLayer(&result);
    EXPECT_EQ(empty->getTitleLabel()->getString(), "");
    // A missing node or a missing file name is refused with false.
    EXPECT_FALSE(CMatchAwardLayer::snapShotScreen(nullptr, "x.png"));
    EXPECT_FALSE(CMatchAwardLayer::snapShotScreen(empty->getBox(), nullptr));

    result.lRank = 3;
    std::strcpy(result.szMatchName, "cup");
    CMatchAwardLayer* box = CMatchAwardLayer::create(room);
    ASSERT_NE(box, nullptr);
    box->onShowAwardLayer(&result);
    // The box joins the room before it is saved, and Settle gives it some steps there first.
    room->addChild(box, CMatchAwardLayer::Z_ORDER);
    Settle(2);
    box->onClickSave();
    ASSERT_FALSE(box->getSavedFile().empty());
    EXPECT_EQ(box->getSavedFile().rfind("matchresult_", 0), 0u);
    EXPECT_NE(LabelTexts(box).find("保存成功!"), std::string::npos);
    // The box keeps just the file's name, so the writable path is put in front to open it.
    const std::string path = eng::Files::shared().writablePath() + box->getSavedFile();
    eng::Image* picture = eng::Image::create();
    ASSERT_TRUE(picture->initWithFile(path));
    const eng::Size win = eng::Director::shared().getWinSize();
    // The picture has the size of the window, not of the box.
    EXPECT_EQ(picture->getWidth(), static_cast<int>(win.width));
    EXPECT_EQ(picture->getHeight(), static_cast<int>(win.height));
    // The box is in the middle of the picture, and nothing else is drawn.
    EXPECT_GT(picture->pixelAt(picture->getWidth() / 2, picture->getHeight() / 2).a, 0);
    EXPECT_EQ(picture->pixelAt(2, 2).a, 0);

    // Touches under the box reach nothing.
    EXPECT_TRUE(engine().tap({40.f, win.height - 35.f}));
    Settle(30);
    EXPECT_NE(Room(), nullptr);
    box->onClickQuitbs();
    // Leaving from the box goes back without a message to show.
    EXPECT_TRUE(ReturnedWith(MSG_TYPE_NONE, ""));
}

TEST_F(MatchRoom, TheRewardTableListsTheRanksAndTheOwnRank) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(Press(room->GetMatchRewardsButton()));
    // The cast gives null both for a missing child and for one of another type.
    auto* list = dynamic_cast<MatchRewardList*>(room->getChildByTag(CGameRoomScene::TAG_REWARD_TABLE));
    ASSERT_NE(list, nullptr);
    // Shown as long as the player has no rank.
    EXPECT_EQ(list->getMyRankLabel()->getString(), "未上榜");
    EXPECT_EQ(list->numberOfCellsInTableView(list->getTable()), 5u);
    EXPECT_EQ(list->getTable()->getShownCells().size(), 5u) << eng::test::EngineHarness::dumpTree(list);
    // The bottom cell is the last rank, shown with its digits; the top one rank 1's medal.
    eng::TableCell* bottom = list->tableCellAtIndex(list->getTable(), 0);
    // The pictures are looked up by name in the text dump of the cell's nodes.
    const std::string bottomDump = eng::test::EngineHarness::dumpTree(bottom);
    EXPECT_EQ(bottomDump.find("jl"), std::string::npos) << bottomDump;
    EXPECT_EQ(bottomDump.find("JQIcon"), std::string::npos) << bottomDump;
    eng::TableCell* top = list->tableCellAtIndex(list->getTable(), 4);
    const std::string topDump = eng::test::EngineHarness::dumpTree(top);
    EXPECT_NE(topDump.find("image/bisai/jl1.png"), std::string::npos) << topDump;
    EXPECT_NE(topDump.find("JQIcon"), std::string::npos) << topDump;
    // Sets the room's data and calls the handler directly, in place of a message from the server.
    // The open list must follow.
    room->RoomState().Match.lMyRank = 4;
    room->OnSocketMainMatch(ROOM_MATCH_MY_RANK);
    EXPECT_EQ(list->getMyRankLabel()->getString(), "第4名");
    list->onClickClose();
    // The list is looked for after these steps, to give its removal time to take effect.
    Settle(2);
    EXPECT_EQ(room->getChildByTag(CGameRoomScene::TAG_REWARD_TABLE), nullptr);
}

TEST_F(MatchRoom, ARowCountOfZeroKeepsTheLinesAndTheCopy) {
    CGameRoomScene* room = StartAndEnter();
    ASSERT_NE(room, nullptr);
    // Rank 1 has a reward here, so the unchanged line below shows that the count of 0 made the
    // room ignore the table.
    room->RoomState().Match.RewardTable = Rewards(0, {{1, 1}});
    room->OnSocketMainMatch(ROOM_MATCH_REWARD_TABLE);
    EXPECT_EQ(room->GetRewardLineText(0), "第一名:10000秋豆+100奖券");
    // 30 rows are more than the 20 a table may have, yet the table is applied: rank 1 is replaced,
    // and rank 2, with nothing to give, loses its line.
    room->RoomState().Match.RewardTable = Rewards(30, {{7, 0}, {0, 0}});
    room->OnSocketMainMatch(ROOM_MATCH_REWARD_TABLE);
    EXPECT_EQ(room->GetRewardLineText(0), "第一名:7秋豆");
    EXPECT_EQ(room->GetRewardLineText(1), "");
}

// The sign-up still counts in this room type, as the count of 1 shows, but the button does not
// move on to withdraw.
TEST_F(MatchRoom, InAnotherMatchTypeTheButtonStaysOnSignUp) {
    CGameRoomScene* room = StartAndEnter(4);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->HasMatchPanel());
    ASSERT_TRUE(Press(room->GetSignUpButton()));
    ASSERT_TRUE(RunUntil([&] { return room->GetSignupCountText() == "1"; }));
    // Gives a late state the time to change the button before it is checked.
    Settle(10);
    EXPECT_EQ(room->GetSignUpAction(), 0);
}

}  // namespace

namespace {
// Counts the entries that begin with the prefix, so a caller may name the message's numbers and
// leave out what follows.
size_t CallsLike(const std::vector<std::string>& calls, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& c : calls) {
        // The comparison is true when the prefix is found at position 0, and adds 1.
        n += c.rfind(prefix, 0) == 0;
    }
    return n;
}
}  // namespace

// While the match runs the player in its game gets the ranking record of
// the match's kind every second, and the room's game system message.
TEST_F(MatchRoom, TheRunningMatchSendsItsRankingRecordsAndTheGameItsSystemMessage) {
    // Both kinds run in one test, each with its own server and game, and the record of the other
    // kind must be absent.
    struct Case {
        bool challenge;
        const char* record;
    };
    for (const Case& c : {Case{false, "message 101/556 32"}, Case{true, "message 101/557 72"}}) {
        SCOPED_TRACE(c.record);
        SetRoomGameFactory(&roomtest::MakeRecordingGame);
        roomserver::Options options;
        options.serverType = ROOM_TYPE_MATCH;
        // A start after two seconds and thirty seconds of play, so the match is still running
        // after the three seconds advanced below.
        options.matchStartSeconds = 2;
        options.matchPlaySeconds = 30;
        options.matchChallenge = c.challenge;
        options.tableCount = 4;
        StartServer(options);
        CGameRoomScene* room = EnterAndLogOn();
        ASSERT_NE(room, nullptr);
        // The button is enough to begin here; this test does not look at the reward lines.
        ASSERT_TRUE(RunUntil([&] { return room->GetSignUpButton() != nullptr; }));
        ASSERT_TRUE(Press(room->GetSignUpButton()));
        ASSERT_TRUE(RunUntil([&] { return room->GetSignUpAction() == 1; }));
        server->advanceMatch(2);
        ASSERT_TRUE(RunUntil([&] { return room->GetSignUpAction() == 2; }));
        CGameRoomScene::quickstartClick = 0;
        ASSERT_TRUE(Press(room->GetSignUpButton()));
        ASSERT_TRUE(RunUntil([&] { return roomtest::LastGame() != nullptr; }));
        // Waits until the server has the player at a table, since the records go to players in a
        // game. INVALID_TABLE means no table yet.
        ASSERT_TRUE(RunUntil([&] {
            uint16_t table = 0, chair = 0;
            uint8_t status = 0;
            return server->placeOf(account.userId, &table, &chair, &status) && table != INVALID_TABLE;
        }));
        server->advanceMatch(3);
        // Three seconds at one record each; at least two are asked for.
        ASSERT_TRUE(RunUntil([&] { return CallsLike(roomtest::LastGame()->calls, c.record) >= 2; }));
        EXPECT_EQ(CallsLike(roomtest::LastGame()->calls, c.challenge ? "message 101/556" : "message 101/557"),
                  0u);
        // The returned number is how many players the message went to: the one in the game.
        EXPECT_EQ(server->sendGameSystemMessage("系统消息:{cy/测试}"), 1u);
        ASSERT_TRUE(RunUntil([&] { return CallsLike(roomtest::LastGame()->calls, "message 101/301") == 1; }));
        // An empty scene replaces the room before its server stops, so the next round does not
        // start with the old room still up.
        engine().runScene(eng::Scene::create());
        Settle(3);
        server->stop();
        // The server is dropped after it has stopped, and the next round starts its own.
        server.reset();
    }
}
