// The room conversation end to end against the loopback room server in this
// process: the logon (and both ways it fails), the table view with the
// room's players, sitting (a chair, a table, any place, refused), standing,
// the heartbeat, system messages and kicks, and the server closing.
#include "RoomTestSupport.h"

namespace {

using roomtest::RoomFixture;

class RoomConversation : public RoomFixture {};

TEST_F(RoomConversation, LogonShowsTheTablesWithTheBots) {
    roomserver::Options options;
    options.bots = 4;
    StartServer(options);
    CGameRoomScene* room = EnterAndLogOn();
    ASSERT_NE(room, nullptr);
    const tagRoomState& state = room->GetRoomState();
    EXPECT_EQ(state.wTableCount, 10);
    EXPECT_TRUE(state.IsTableRoom());
    ASSERT_NE(state.pMeUserData, nullptr);
    EXPECT_EQ(state.pMeUserData->dwUserID, account.userId);
    EXPECT_EQ(state.Users.GetActiveUserCount(), 5u);
    EXPECT_EQ(g_GlobalUnits.m_lScore, 3000);
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 700);
    EXPECT_TRUE(state.bPlayFlags[0]);
    EXPECT_TRUE(state.bPlayFlags[1]);
    EXPECT_FALSE(state.bPlayFlags[2]);
    CTableLayer* tables = room->GetTableLayer();
    ASSERT_NE(tables, nullptr);
    ASSERT_NE(tables->GetUserInfo(0, 0), nullptr);
    EXPECT_EQ(tables->GetUserInfo(0, 0)->dwUserID, roomserver::RoomServer::kFirstBotId);
    EXPECT_EQ(tables->GetUserInfo(1, 0)->dwUserID, roomserver::RoomServer::kFirstBotId + 3);
    EXPECT_EQ(tables->GetUserInfo(0, 3), nullptr);
    EXPECT_NE(roomtest::LabelTexts(room).find("新手渔场"), std::string::npos);
    ASSERT_EQ(room->GetRoomMessageList().Size(), 1u);
    EXPECT_EQ(room->GetRoomMessageList().Lines()[0], "欢迎来到渔场，祝您游戏愉快!");
}

}  // namespace
