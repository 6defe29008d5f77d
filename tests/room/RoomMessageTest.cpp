// The room's message handler without a scene: every size rule, the user
// records under the hide-users rules, the own record, users arriving and
// leaving in any order, status changes that start the game, table flags,
// system messages, and the bounds on what the server may name.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "GlobalDef/GlobalField.h"
#include "Views/Scenes/Gamescene/RoomGameLink.h"
#include "Views/Scenes/Gamescene/RoomMessage.h"

namespace {

// The id SetUp logs on with. The other users in these tests get ids from 2002 up, so a record with
// 1001 is the player's own.
constexpr uint32_t kMe = 1001;

// Writes each callback down as one line of text, so a test can compare the whole sequence, order
// and values together, with a single vector.
class Game : public CRoomGameSink {
public:
    std::vector<std::string> calls;
    // The payload is not looked at, only its size. Returning true tells the handler that the game
    // took the message.
    bool OnRoomGameMessage(uint16_t main, uint16_t sub, const void*, uint16_t size) override {
        calls.push_back("game " + std::to_string(main) + "/" + std::to_string(sub) + " " +
                        std::to_string(size));
        return true;
    }
    void OnRoomTableUser(const tagUserData& user) override {
        calls.push_back("user " + std::to_string(user.dwUserID));
    }
    void OnRoomUserStatus(uint32_t id, uint8_t status) override {
        calls.push_back("status " + std::to_string(id) + " " + std::to_string(status));
    }
    // The unnamed first argument is left out of the line. A score of 4321 for the player reads
    // "score 1001 4321".
    void OnRoomUserScore(uint32_t, uint32_t id, const tagUserScore& score) override {
        calls.push_back("score " + std::to_string(id) + " " + std::to_string(score.lScore));
    }
    void OnRoomTablePlay(bool playing) override { calls.push_back(playing ? "play begin" : "play end"); }
    void OnRoomBankResult(const void*, size_t size) override {
        calls.push_back("bank " + std::to_string(size));
    }
    void OnRoomLevelUp(uint32_t level, const uint32_t (&)[4]) override {
        calls.push_back("level " + std::to_string(level));
    }
};

// Stands in for the scene. Actions go into calls in the order they arrive, and the table view is a
// plain map that can be read back. The two overrides with empty bodies leave no trace, so tests
// that compare the whole of calls do not depend on them.
class Host : public CRoomHost {
public:
    std::vector<std::string> calls;
    // Keyed by table and chair. The pointers are borrowed from the user list in the room state, so
    // an entry must be erased before its record is given up. Tests compare them with User(id) by
    // address.
    std::map<std::pair<uint16_t, uint16_t>, tagUserData*> view;
    Game game;
    // Drives both GameSink and IsGameViewVisible. It starts false, so a test can seat users first
    // and then attach the game to hear only what follows.
    bool gameAttached = false;
    // The view's own limit, separate from the state's wTableCount. A test that opens a room of
    // more than ten tables must raise it too, or places from table 10 on are dropped here.
    uint16_t tableCount = 10;
    // Kept apart from calls, so the listed texts can be compared whole without the other actions
    // between them.
    std::vector<std::string> messages;

    void DestroyGameSocket() override { calls.push_back("destroy socket"); }
    void SendLeftGamePacket() override { calls.push_back("leave"); }
    void ReturnToLobby(int kind, const std::string& text) override {
        calls.push_back("lobby " + std::to_string(kind) + " " + text);
    }
    void ShowToast(const std::string& text) override { calls.push_back("toast " + text); }
    void ShowWaiting(const std::string& text) override { calls.push_back("waiting " + text); }
    void ClearNoticeLayer() override { calls.push_back("clear notice"); }
    void ShowRoomControls() override { calls.push_back("controls"); }
    void OnRoomOption() override { calls.push_back("option"); }
    void OnRoomTitle() override { calls.push_back("title"); }
    void UpdateUserScoreInfo() override { calls.push_back("score labels"); }
    void UpdateServerOnline(size_t) override {}
    void SetTVListenAction() override { calls.push_back("listen"); }
    void ShowChatHost() override { calls.push_back("chat host"); }
    void ScheduleQuickSitDown() override { calls.push_back("quick sit"); }
    void StartLobbyMsgCheck() override { calls.push_back("horn check"); }
    bool HasTableView() const override { return true; }
    // Places out of range are ignored. A null user erases the entry, so the map holds no null
    // pointers, and clearing an empty place does nothing.
    void SetTableUser(uint16_t table, uint16_t chair, tagUserData* user) override {
        if (table >= tableCount || chair >= ROOM_CHAIR_COUNT) {
            return;
        }
        if (user != nullptr) {
            view[{table, chair}] = user;
        } else {
            view.erase({table, chair});
        }
    }
    // Null means either an empty place or one outside the view; the two look the same to the
    // caller.
    tagUserData* GetTableUser(uint16_t table, uint16_t chair) const override {
        auto it = view.find({table, chair});
        return it != view.end() ? it->second : nullptr;
    }
    void StartGameClient(bool top) override { calls.push_back(top ? "start game top" : "start game bottom"); }
    // The method is const but the sink has to be written to. The cast is valid because the hosts
    // in these tests are not const objects.
    CRoomGameSink* GameSink() const override { return gameAttached ? const_cast<Game*>(&game) : nullptr; }
    bool IsGameViewVisible() const override { return gameAttached; }
    void AddRoomMessage(const std::string& text) override { messages.push_back(text); }
    void OnMatchMessage(uint16_t sub) override { calls.push_back("match " + std::to_string(sub)); }
    void ApplyMatchState() override {}

    // Compares whole lines and says nothing about order or count. Tests where the order matters
    // compare calls directly.
    bool Called(const std::string& call) const {
        for (const std::string& c : calls) {
            if (c == call) {
                return true;
            }
        }
        return false;
    }
};

// Builds an arrival: the fixed head, then at most one described item made of a 2-byte size, a
// 2-byte kind and the text with its NUL. A nick that converts to 2 bytes gives size 3 and an item
// of 7 bytes.
std::vector<uint8_t> UserCome(uint32_t id, uint16_t table, uint16_t chair, uint8_t status,
                              const char* nick = "", uint8_t privilege = 0) {
    CMD_GR_UserComeHead head{};
    head.dwUserID = id;
    head.dwGameID = id + 100000;
    head.wFaceID = 3;
    head.wTableID = table;
    head.wChairID = chair;
    head.cbUserStatus = status;
    head.cbPrivilegeLevel = privilege;
    // The score repeats the id, so a test can tell whose record reached the client state: 1001
    // there means the player's. The bank score of 55 and the 7 tickets are the same for everyone.
    head.UserScore.lScore = static_cast<int32_t>(id);
    head.UserScore.lBankScore = 55;
    head.UserScore.lTickets = 7;
    std::vector<uint8_t> bytes(sizeof(head));
    std::memcpy(bytes.data(), &head, sizeof(head));
    const std::string gb = u2a(nick);
    // Without a nick no item is added at all, and the message is the head alone.
    if (!gb.empty()) {
        // The size counts the closing NUL, which is pushed after the text below.
        const uint16_t size = static_cast<uint16_t>(gb.size() + 1);
        const uint16_t kind = DESC_NICKNAME;
        // Raw bytes of the integer, in the machine's own byte order, just like the head copied in
        // above.
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&size),
                     reinterpret_cast<const uint8_t*>(&size) + 2);
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&kind),
                     reinterpret_cast<const uint8_t*>(&kind) + 2);
        bytes.insert(bytes.end(), gb.begin(), gb.end());
        bytes.push_back(0);
    }
    return bytes;
}

// Copies the object's memory as it is, padding included, so T must be a plain, trivially copyable
// record.
template <class T>
std::vector<uint8_t> Record(const T& record) {
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &record, sizeof(T));
    return bytes;
}

std::vector<uint8_t> Status(uint32_t id, uint16_t table, uint16_t chair, uint8_t status) {
    // Filled by position, so the arguments must stay in the order of the record's fields.
    return Record(CMD_GR_UserStatusNotify{id, table, chair, status});
}

std::vector<uint8_t> Option(uint16_t tables, uint16_t type, bool hide = false, uint32_t heartbeat = 30000) {
    CMD_GR_RoomOption option{};
    option.wTableCount = tables;
    option.wServerType = type;
    option.cbHideUserInfo = hide ? 1 : 0;
    option.dwHeartBeatMs = heartbeat;
    return Record(option);
}

// Four bytes of head with the flags in the first two, then the text and its NUL. The result is
// padded to 9 bytes, the smallest size the handler takes: an empty text gives 4 + 1 = 5 bytes and
// four zeros more.
std::vector<uint8_t> SystemMessage(uint16_t flags, const char* textUtf8) {
    const std::string gb = u2a(textUtf8);
    std::vector<uint8_t> bytes(4, 0);
    std::memcpy(bytes.data(), &flags, 2);
    bytes.insert(bytes.end(), gb.begin(), gb.end());
    bytes.push_back(0);
    while (bytes.size() < 9) {
        bytes.push_back(0);
    }
    return bytes;
}

// Each test gets a new fixture object and with it a fresh host and room state. g_GlobalUnits is
// shared by the whole process, which is why SetUp has to put its fields back.
class RoomMessage : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler finds the player's own record by this id, so it must be set before any user
        // arrives. Global fields not listed here keep what an earlier test left in them.
        g_GlobalUnits.m_dwUserID = static_cast<int32_t>(kMe);
        g_GlobalUnits.m_bRestrictedMode = 0;
        g_GlobalUnits.m_bQuickStart = 0;
        g_GlobalUnits.m_lScore = 0;
    }
    void TearDown() override { g_GlobalUnits.m_dwUserID = 0; }
    // Returns whether the handler took the message, which is not the same as acting on it: several
    // tests expect true and no change. An empty vector is passed as a null pointer with size 0.
    bool Send(uint16_t main, uint16_t sub, const std::vector<uint8_t>& bytes) {
        return HandleRoomMessage(host(), state(), g_GlobalUnits, main, sub,
                                 bytes.empty() ? nullptr : bytes.data(), bytes.size());
    }
    bool Come(uint32_t id, uint16_t table, uint16_t chair, uint8_t status, const char* nick = "") {
        return Send(ROOM_MAIN_USER, ROOM_USER_COME, UserCome(id, table, chair, status, nick));
    }
    // Names only the new place and status. The old place is whatever the user's record held before
    // the message.
    bool Move(uint32_t id, uint16_t table, uint16_t chair, uint8_t status) {
        return Send(ROOM_MAIN_USER, ROOM_USER_STATUS, Status(id, table, chair, status));
    }
    // A table room of 10 tables with the player unseated.
    void EnterTableRoom() {
        // The option goes first, so the table count and room type are known when users are placed.
        // An ASSERT that fails in here returns from this helper only; the test itself goes on.
        ASSERT_TRUE(Send(ROOM_MAIN_INFO, ROOM_INFO_SERVER, Option(10, ROOM_TYPE_TABLE)));
        ASSERT_TRUE(Come(kMe, INVALID_TABLE, INVALID_CHAIR, ROOM_STATUS_FREE, "我"));
    }
    // Null when the user is not listed. Look the user up again after someone leaves, because a
    // freed record can be reused for the next arrival.
    tagUserData* User(uint32_t id) { return state().Users.SearchUserByUserID(id); }
    // A new room: nothing heard yet.
    void Reset() {
        // The old host goes first, since its view points into the old state. References taken from
        // host() or state() before this call are dangling afterwards, and g_GlobalUnits is not
        // touched.
        m_host = std::make_unique<Host>();
        m_state = std::make_unique<tagRoomState>();
    }
    Host& host() { return *m_host; }
    tagRoomState& state() { return *m_state; }

private:
    std::unique_ptr<Host> m_host = std::make_unique<Host>();
    std::unique_ptr<tagRoomState> m_state = std::make_unique<tagRoomState>();
};

// (main, sub, size) -> taken, for each size rule.
TEST_F(RoomMessage, SizeRulesTakeOrDropEachMessage) {
    struct Case {
        uint16_t main;
        uint16_t sub;
        size_t size;
        bool taken;
    };
    // Most rows sit right at a limit. Some messages have a minimum size and others refuse extra
    // bytes too: ROOM_USER_RIGHT is taken at 8 and dropped at 9. A sub id the handler does not
    // know, such as 999, is dropped.
    const Case cases[] = {
        {ROOM_MAIN_LOGON, ROOM_LOGON_FAILURE, 7, false},
        {ROOM_MAIN_LOGON, ROOM_LOGON_FAILURE, 8, true},
        {ROOM_MAIN_LOGON, ROOM_LOGON_RESERVED_103, 255, false},
        {ROOM_MAIN_LOGON, ROOM_LOGON_RESERVED_103, 256, true},
        {ROOM_MAIN_USER, ROOM_USER_COME, 147, false},
        {ROOM_MAIN_USER, ROOM_USER_STATUS, 11, false},
        {ROOM_MAIN_USER, ROOM_USER_STATUS, 12, true},
        {ROOM_MAIN_USER, ROOM_USER_SCORE, 47, false},
        {ROOM_MAIN_USER, ROOM_USER_RIGHT, 9, false},
        {ROOM_MAIN_USER, ROOM_USER_RIGHT, 8, true},
        {ROOM_MAIN_USER, ROOM_USER_MEMBER_ORDER, 7, false},
        {ROOM_MAIN_USER, ROOM_USER_MATCH_START_LEFT_TIME, 8, true},
        {ROOM_MAIN_USER, ROOM_USER_LOAD_CREATE_ROOM, 47, false},
        {ROOM_MAIN_USER, ROOM_USER_BANK_RESULT, 147, false},
        {ROOM_MAIN_USER, ROOM_USER_BANK_RESULT, 148, true},
        {ROOM_MAIN_USER, ROOM_USER_LEVEL_UP, 29, false},
        {ROOM_MAIN_INFO, ROOM_INFO_SERVER, 23, false},
        {ROOM_MAIN_STATUS, ROOM_STATUS_TABLE_STATUS, 15, false},
        {ROOM_MAIN_STATUS, ROOM_STATUS_TABLE_INFO, 0, true},
        {ROOM_MAIN_MATCH, ROOM_MATCH_SIGNUP_INFO, 19, false},
        {ROOM_MAIN_MATCH, ROOM_MATCH_AWARD_LINES, 832, true},
        {ROOM_MAIN_MATCH, ROOM_MATCH_REWARD_TABLE, 1443, false},
        {ROOM_MAIN_MATCH, ROOM_MATCH_STATE, 8, true},
        {ROOM_MAIN_MATCH, ROOM_MATCH_RESULT_AWARDS, 3, true},
        {ROOM_MAIN_SYSTEM, ROOM_SYSTEM_MESSAGE, 8, false},
        {ROOM_MAIN_SYSTEM, ROOM_SYSTEM_MESSAGE, 9, true},
        {ROOM_MAIN_SERVER_INFO, ROOM_SERVER_INFO_ONLINE, 12, false},
        {ROOM_MAIN_SERVER_INFO, ROOM_SERVER_INFO_ONLINE, 16, true},
        {ROOM_MAIN_GAME, 1711, ROOM_GAME_PAYLOAD_MAX + 1, false},
        {ROOM_MAIN_FRAME, 100, ROOM_GAME_PAYLOAD_MAX, true},
        {ROOM_MAIN_BANK, ROOM_BANK_OPERATE, 48, false},
        {ROOM_MAIN_USER, 999, 0, false},
    };
    for (const Case& c : cases) {
        // A new host and state for each row, so a message taken in one row cannot change the
        // outcome of the next.
        Host h;
        tagRoomState s;
        // The body is all zeros, so only the size decides the result.
        std::vector<uint8_t> bytes(c.size, 0);
        EXPECT_EQ(HandleRoomMessage(h, s, g_GlobalUnits, c.main, c.sub, bytes.data(), bytes.size()), c.taken)
            << c.main << "/" << c.sub << " of " << c.size;
    }
}

TEST_F(RoomMessage, LogonFailureOfEightBytesReturnsWithAnEmptyText) {
    EXPECT_FALSE(Send(ROOM_MAIN_LOGON, ROOM_LOGON_FAILURE, std::vector<uint8_t>(7, 0)));
    // A dropped message must leave no trace, not even the closed socket.
    EXPECT_TRUE(host().calls.empty());
    EXPECT_TRUE(Send(ROOM_MAIN_LOGON, ROOM_LOGON_FAILURE, std::vector<uint8_t>(8, 0)));
    // The text starts at byte 8, so 8 bytes leave it empty. The space at the end comes from the
    // line the host puts together.
    EXPECT_EQ(host().calls, (std::vector<std::string>{"destroy socket", "lobby 1 "}));
}

TEST_F(RoomMessage, LogonFailureTextStopsAtTheMessagesEnd) {
    std::vector<uint8_t> bytes(8, 0);
    const std::string gb = u2a("密码错误");
    // Nothing ends the text but the size of the message; a read that looked for a NUL would run
    // past the vector.
    bytes.insert(bytes.end(), gb.begin(), gb.end());  // no NUL
    EXPECT_TRUE(Send(ROOM_MAIN_LOGON, ROOM_LOGON_FAILURE, bytes));
    EXPECT_TRUE(host().Called("lobby 1 密码错误"));
}

TEST_F(RoomMessage, TheOwnRecordIsTheLoggedOnUsersWhicheverComesFirst) {
    ASSERT_TRUE(Send(ROOM_MAIN_INFO, ROOM_INFO_SERVER, Option(10, ROOM_TYPE_TABLE)));
    // Another user comes first, so a handler that took the first arrival as the player would fail
    // on the next line.
    ASSERT_TRUE(Come(2002, 0, 1, ROOM_STATUS_PLAYING, "他"));
    EXPECT_EQ(state().pMeUserData, nullptr);
    ASSERT_TRUE(Come(kMe, INVALID_TABLE, INVALID_CHAIR, ROOM_STATUS_FREE, "我"));
    ASSERT_NE(state().pMeUserData, nullptr);
    EXPECT_EQ(state().pMeUserData->dwUserID, kMe);
    // The 1001 and 55 that UserCome put in the record: the arrival of the own record also fills
    // the client state.
    EXPECT_EQ(g_GlobalUnits.m_lScore, static_cast<int32_t>(kMe));
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 55);
    EXPECT_TRUE(host().Called("score labels"));
    EXPECT_EQ(host().GetTableUser(0, 1), User(2002));
}

TEST_F(RoomMessage, AUserComingTwiceKeepsTheFirstRecord) {
    EnterTableRoom();
    ASSERT_TRUE(Come(2002, 0, 1, ROOM_STATUS_SITTING, "甲"));
    // Taken, but without effect. The count of 2 below is the player and the one record of 2002,
    // still at table 0 under the first name.
    ASSERT_TRUE(Come(2002, 3, 2, ROOM_STATUS_SITTING, "乙"));
    EXPECT_EQ(state().Users.GetActiveUserCount(), 2u);
    EXPECT_EQ(User(2002)->wTableID, 0);
    EXPECT_EQ(a2u(User(2002)->szNickName), "甲");
}

TEST_F(RoomMessage, HideUsersRoomsShowAPlaceholderUnlessThePlayerIsPrivileged) {
    struct Case {
        uint8_t myPrivilege;
        const char* othersName;
    };
    // Privileges 0 and 1 see the placeholder and 2 sees the real name. The player's own name is
    // shown in all three rows.
    const Case cases[] = {{0, "游戏玩家"}, {1, "游戏玩家"}, {2, "乙"}};
    for (const Case& c : cases) {
        Host h;
        tagRoomState s;
        const auto option = Option(10, ROOM_TYPE_TABLE, true);
        const auto me = UserCome(kMe, INVALID_TABLE, INVALID_CHAIR, 1, "我", c.myPrivilege);
        const auto other = UserCome(2002, 0, 0, 2, "乙");
        // The order matters: the hide flag and the player's own privilege must be in place when
        // the other user arrives, because the name checked below is the one stored in that user's
        // record.
        HandleRoomMessage(h, s, g_GlobalUnits, ROOM_MAIN_INFO, ROOM_INFO_SERVER, option.data(),
                          option.size());
        HandleRoomMessage(h, s, g_GlobalUnits, ROOM_MAIN_USER, ROOM_USER_COME, me.data(), me.size());
        HandleRoomMessage(h, s, g_GlobalUnits, ROOM_MAIN_USER, ROOM_USER_COME, other.data(), other.size());
        const tagUserData* listed = s.Users.SearchUserByUserID(2002);
        ASSERT_NE(listed, nullptr);
        EXPECT_EQ(a2u(listed->szNickName), c.othersName) << int(c.myPrivilege);
        EXPECT_EQ(a2u(s.pMeUserData->szNickName), "我");
        // Hidden users keep no face or game id; their place is still shown.
        EXPECT_EQ(listed->dwGameID == 0, c.myPrivilege <= 1);
        // Compares addresses: the view must hold the very record in the user list, not a copy.
        EXPECT_EQ(h.GetTableUser(0, 0), listed);
    }
}

TEST_F(RoomMessage, ALongItemIsSkippedAndFieldsEndWithANul) {
    EnterTableRoom();
    auto bytes = UserCome(2002, INVALID_TABLE, INVALID_CHAIR, 1);
    // A nickname item of 33 bytes is dropped whole, not cut to fit, so the name stays empty.
    const uint16_t size = 33;
    const uint16_t kind = DESC_NICKNAME;
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&size),
                 reinterpret_cast<const uint8_t*>(&size) + 2);
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&kind),
                 reinterpret_cast<const uint8_t*>(&kind) + 2);
    bytes.insert(bytes.end(), size, 'x');
    // The item after the skipped one must still be found, which proves that the skip moved on by
    // all 33 bytes. This one has no NUL either.
    const uint16_t faceSize = 256;
    const uint16_t faceKind = DESC_FACE_URL;
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&faceSize),
                 reinterpret_cast<const uint8_t*>(&faceSize) + 2);
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&faceKind),
                 reinterpret_cast<const uint8_t*>(&faceKind) + 2);
    bytes.insert(bytes.end(), faceSize, 'h');
    ASSERT_TRUE(Send(ROOM_MAIN_USER, ROOM_USER_COME, bytes));
    EXPECT_EQ(User(2002)->szNickName[0], '\0');
    // Of the 256 bytes sent 255 are kept, as the last place in the field goes to the NUL.
    EXPECT_EQ(strnlen(User(2002)->szCustomFaceURL, 256), 255u);
}

// Users who leave are cleared from the table view and from the own pointer,
// whatever the order of the messages.
TEST_F(RoomMessage, AUserWhoLeavesIsClearedEverywhere) {
    EnterTableRoom();
    ASSERT_TRUE(Come(2002, 4, 2, ROOM_STATUS_SITTING));
    ASSERT_EQ(host().GetTableUser(4, 2), User(2002));
    // Left the room straight from the chair, the place still named.
    ASSERT_TRUE(Move(2002, 4, 2, ROOM_STATUS_LEFT));
    EXPECT_EQ(host().GetTableUser(4, 2), nullptr);
    EXPECT_EQ(User(2002), nullptr);
    // The next arrival reuses the record; the old place stays empty.
    ASSERT_TRUE(Come(3003, INVALID_TABLE, INVALID_CHAIR, ROOM_STATUS_FREE));
    // If the entry had outlived the record, 3003 would now show up in the chair that 2002 left.
    EXPECT_EQ(host().GetTableUser(4, 2), nullptr);
    // The player leaving clears the own pointer.
    ASSERT_TRUE(Move(kMe, INVALID_TABLE, INVALID_CHAIR, ROOM_STATUS_LEFT));
    EXPECT_EQ(state().pMeUserData, nullptr);
    ASSERT_TRUE(Come(4004, INVALID_TABLE, INVALID_CHAIR, ROOM_STATUS_FREE));
    // The same check for the own pointer: it must not come back to life when someone else moves
    // into the room.
    EXPECT_EQ(state().pMeUserData, nullptr);
    // A status for a user who is not listed changes nothing.
    EXPECT_TRUE(Move(5005, 1, 1, ROOM_STATUS_SITTING));
    EXPECT_EQ(host().GetTableUser(1, 1), nullptr);
    // The view stays when a later option names a match room: a leaver is
    // still cleared from it before the record goes.
    ASSERT_TRUE(Come(6006, 3, 1, ROOM_STATUS_SITTING));
    ASSERT_EQ(host().GetTableUser(3, 1), User(6006));
    ASSERT_TRUE(Send(ROOM_MAIN_INFO, ROOM_INFO_SERVER, Option(10, ROOM_TYPE_MATCH)));
    ASSERT_TRUE(Move(6006, 3, 1, ROOM_STATUS_LEFT));
    EXPECT_EQ(host().GetTableUser(3, 1), nullptr);
}

// Status transitions: (who, old place, new place) -> view, game events, start.
TEST_F(RoomMessage, StatusChangesMoveTheViewAndStartTheGame) {
    // The field starts tells whether the message must start the game client, and shown whether the
    // view must hold the user at the named place.
    struct Case {
        const char* what;
        uint32_t who;
        uint16_t table, chair;
        uint8_t status;
        bool starts;
        bool shown;
    };
    // Chairs 0 and 1 start the game at the top, chairs 2 and 3 at the bottom. Looking on starts
    // the game as well but does not put the player in the chair. Another user's sit changes the
    // view only.
    const Case cases[] = {
        {"own sit starts a bottom game", kMe, 2, 3, ROOM_STATUS_SITTING, true, true},
        {"own sit at a top chair", kMe, 2, 1, ROOM_STATUS_SITTING, true, true},
        {"own move to no table", kMe, INVALID_TABLE, INVALID_CHAIR, ROOM_STATUS_FREE, false, false},
        {"own look-on place is not drawn", kMe, 2, 0, US_LOOKON_PLACE, true, false},
        {"another user's sit", 2002, 2, 0, ROOM_STATUS_SITTING, false, true},
    };
    for (const Case& c : cases) {
        // Without a new room the player would still sit where the row before left him, and the row
        // would test a different change.
        Reset();
        EnterTableRoom();
        ASSERT_TRUE(Come(2002, INVALID_TABLE, INVALID_CHAIR, ROOM_STATUS_FREE));
        // Drops the calls made on entering, so what is found below comes from the one Move.
        host().calls.clear();
        ASSERT_TRUE(Move(c.who, c.table, c.chair, c.status)) << c.what;
        const bool started = host().Called("start game top") || host().Called("start game bottom");
        EXPECT_EQ(started, c.starts) << c.what;
        if (c.starts) {
            EXPECT_TRUE(host().Called(c.chair < 2 ? "start game top" : "start game bottom")) << c.what;
        }
        // For the look-on row the chair is empty, so the null pointer differs from the player's
        // record and shown is false.
        const bool shown = c.table != INVALID_TABLE && host().GetTableUser(c.table, c.chair) == User(c.who);
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

TEST_F(RoomMessage, TheGameHearsOfItsTable) {
    EnterTableRoom();
    ASSERT_TRUE(Come(2002, 5, 0, ROOM_STATUS_PLAYING));
    ASSERT_TRUE(Move(kMe, 5, 3, ROOM_STATUS_SITTING));
    // Attached only now, so the arrival of 2002 and the player's own sit are not in the game's
    // list.
    host().gameAttached = true;
    ASSERT_TRUE(Come(3003, INVALID_TABLE, INVALID_CHAIR, ROOM_STATUS_FREE));
    ASSERT_TRUE(Move(3003, 5, 1, ROOM_STATUS_SITTING));
    ASSERT_TRUE(Move(3003, 6, 1, ROOM_STATUS_SITTING));
    CMD_GR_TableStateChange change{};
    change.wTableID = 5;
    change.cbPlayFlag = 1;
    ASSERT_TRUE(Send(ROOM_MAIN_STATUS, ROOM_STATUS_TABLE_STATUS, Record(change)));
    // The same flag a second time is no change, so "play begin" is expected once.
    ASSERT_TRUE(Send(ROOM_MAIN_STATUS, ROOM_STATUS_TABLE_STATUS, Record(change)));
    ASSERT_TRUE(Move(2002, INVALID_TABLE, INVALID_CHAIR, ROOM_STATUS_LEFT));
    // 3003 arriving without a table is not heard. His sit at table 5 gives the user line and the
    // first status, his move to table 6 the second status, since he leaves the player's table.
    // Then come the play flag and 2002 leaving from table 5.
    EXPECT_EQ(host().game.calls, (std::vector<std::string>{"user 3003", "status 3003 2", "status 3003 2",
                                                           "play begin", "status 2002 0"}));
}

TEST_F(RoomMessage, PlacesBeyondTheRoomAreIgnored) {
    // The message is taken but 101 tables are refused and the count stays 0; 100 is the most a
    // room may have.
    ASSERT_TRUE(Send(ROOM_MAIN_INFO, ROOM_INFO_SERVER, Option(101, ROOM_TYPE_TABLE)));
    EXPECT_EQ(state().wTableCount, 0);
    ASSERT_TRUE(Send(ROOM_MAIN_INFO, ROOM_INFO_SERVER, Option(100, ROOM_TYPE_TABLE)));
    EXPECT_EQ(state().wTableCount, 100);
    host().tableCount = 100;
    ASSERT_TRUE(Come(kMe, INVALID_TABLE, INVALID_CHAIR, ROOM_STATUS_FREE));
    // Two ways to be out of range: a valid table with chair 4, and table 100 where 99 is the last.
    // Both users are accepted, but neither is drawn.
    ASSERT_TRUE(Come(2002, 99, 4, ROOM_STATUS_SITTING));
    ASSERT_TRUE(Come(3003, 100, 0, ROOM_STATUS_SITTING));
    EXPECT_TRUE(host().view.empty());
    CMD_GR_TableStateChange change{};
    change.wTableID = 100;
    change.cbPlayFlag = 1;
    EXPECT_TRUE(Send(ROOM_MAIN_STATUS, ROOM_STATUS_TABLE_STATUS, Record(change)));
    // Looks at the whole array, so a flag written to some other table would be found as well.
    for (bool flag : state().bPlayFlags) {
        EXPECT_FALSE(flag);
    }
}

TEST_F(RoomMessage, TableInfoReadsOnlyTheWholeEntriesPresent) {
    // A 4-byte head, two whole entries of 16 bytes and 10 bytes of a third: 46 bytes. The head
    // claims 50 entries, but (46 - 4) / 16 gives 2, and that is what may be read.
    std::vector<uint8_t> bytes(4 + 16 * 2 + 10, 0);
    const uint16_t count = 50;
    std::memcpy(bytes.data(), &count, 2);
    // The flag is the second byte of an entry, so the three flags lie at bytes 5, 21 and 37. The
    // last is inside the message, yet its entry is cut short and must be ignored.
    bytes[5] = 1;
    bytes[5 + 16] = 1;
    bytes[5 + 32] = 1;  // in the partial third entry
    ASSERT_TRUE(Send(ROOM_MAIN_STATUS, ROOM_STATUS_TABLE_INFO, bytes));
    EXPECT_TRUE(state().bPlayFlags[0]);
    EXPECT_TRUE(state().bPlayFlags[1]);
    EXPECT_FALSE(state().bPlayFlags[2]);
}

TEST_F(RoomMessage, SystemMessagesAreListedAndKickWithTheirFlags) {
    struct Case {
        uint16_t flags;
        const char* text;
        bool restricted;
        const char* listed;  // null: not listed
        bool leaves;
    };
    // Listing and leaving are separate: 0x0001 only lists, 0x4000 only leaves, 0x1001 does both
    // and 0 does neither. A text with only a {cy/ marker is listed as it came, while the one that
    // also has a {cb/ marker loses all of its markers.
    const Case cases[] = {
        {0x0001, "欢迎{cb/光临}", false, "欢迎光临", false},
        {0x0001, "只有{cy/黄色}", false, "只有{cy/黄色}", false},
        {0x0001, "{cb/a}{cy/b}{cr/c}", false, "abc", false},
        {0x1001, "再见", false, "再见", true},
        {0x4000, "关闭", false, nullptr, true},
        {0x0001, "受限", true, nullptr, false},
        {0x0001, "", false, nullptr, false},
        {0x0000, "不列出", false, nullptr, false},
    };
    for (const Case& c : cases) {
        Host h;
        tagRoomState s;
        g_GlobalUnits.m_bRestrictedMode = c.restricted ? 1 : 0;
        const auto bytes = SystemMessage(c.flags, c.text);
        EXPECT_TRUE(HandleRoomMessage(h, s, g_GlobalUnits, ROOM_MAIN_SYSTEM, ROOM_SYSTEM_MESSAGE,
                                      bytes.data(), bytes.size()));
        if (c.listed != nullptr) {
            EXPECT_EQ(h.messages, std::vector<std::string>{c.listed}) << c.text;
        } else {
            EXPECT_TRUE(h.messages.empty()) << c.text;
        }
        EXPECT_EQ(h.Called("leave"), c.leaves) << c.text;
        // A kick sends the leave packet and returns to the lobby with the text, even when the text
        // is not listed. The expected text passes through StripRoomMarkers, so this checks that it
        // arrives, not how it is stripped.
        EXPECT_EQ(h.Called(std::string("lobby 1 ") + StripRoomMarkers(c.text)), c.leaves) << c.text;
    }
    // The last row leaves this at 0 already, but the field is global and must not depend on the
    // order of the rows.
    g_GlobalUnits.m_bRestrictedMode = 0;
}

TEST_F(RoomMessage, ASystemTextWithoutItsNulIsReadWithinTheMessage) {
    // Exactly the 9 bytes the size rule asks for. The text starts at byte 4 and runs to the end,
    // and the two 0xFF bytes after the flags do not affect the result.
    std::vector<uint8_t> bytes = {0x01, 0x00, 0xFF, 0xFF, 'a', 'b', 'c', 'd', 'e'};
    EXPECT_TRUE(Send(ROOM_MAIN_SYSTEM, ROOM_SYSTEM_MESSAGE, bytes));
    EXPECT_EQ(host().messages, std::vector<std::string>{"abcde"});
    // A format-like text is only text.
    EXPECT_TRUE(Send(ROOM_MAIN_SYSTEM, ROOM_SYSTEM_MESSAGE, SystemMessage(1, "%s%n%d")));
    EXPECT_EQ(host().messages.back(), "%s%n%d");
}

TEST_F(RoomMessage, LogonFinishSeatsAQuickStartOrStartsAReturningGame) {
    EnterTableRoom();
    g_GlobalUnits.m_bQuickStart = 1;
    host().calls.clear();
    ASSERT_TRUE(Send(ROOM_MAIN_LOGON, ROOM_LOGON_FINISH, {}));
    // The player has no seat, so the quick start asks for one and the game is not started yet.
    EXPECT_EQ(host().calls, (std::vector<std::string>{"listen", "clear notice", "chat host",
                                                      "waiting 正在加载数据...", "quick sit", "horn check"}));
    // Used up by the first finish; otherwise the second one below would look for a seat again.
    EXPECT_EQ(g_GlobalUnits.m_bQuickStart, 0);
    host().calls.clear();
    ASSERT_TRUE(Move(kMe, 7, 0, ROOM_STATUS_PLAYING));
    // The move to table 7 makes calls of its own, so they are cleared to leave only those of the
    // logon finish.
    host().calls.clear();
    ASSERT_TRUE(Send(ROOM_MAIN_LOGON, ROOM_LOGON_FINISH, {}));
    // With a seat already held the game starts at once, at the top for chair 0, and the steps for
    // a player in the room view are left out.
    EXPECT_EQ(host().calls, (std::vector<std::string>{"listen", "clear notice", "start game top"}));
}

TEST_F(RoomMessage, ScoresOfThePlayerReachTheClientStateAndTheGame) {
    EnterTableRoom();
    ASSERT_TRUE(Move(kMe, 1, 2, ROOM_STATUS_SITTING));
    host().gameAttached = true;
    CMD_GR_UserScoreNotify score{};
    score.dwUserID = kMe;
    score.UserScore.lScore = 4321;
    score.UserScore.lBankScore = 99;
    score.UserScore.lTickets = 3;
    score.UserScore.lExperience = 8;
    ASSERT_TRUE(Send(ROOM_MAIN_USER, ROOM_USER_SCORE, Record(score)));
    EXPECT_EQ(g_GlobalUnits.m_lScore, 4321);
    EXPECT_EQ(g_GlobalUnits.m_lBankScore, 99);
    EXPECT_EQ(g_GlobalUnits.m_lTickets, 3);
    EXPECT_EQ(g_GlobalUnits.m_dwExperience, 8u);
    // Only the last line is checked: the score reaches both the client state and the attached
    // game.
    EXPECT_EQ(host().game.calls.back(), "score 1001 4321");
}

TEST_F(RoomMessage, BankResultsAndLevelUpsGoToTheGameOfThePlayerOnly) {
    EnterTableRoom();
    CMD_GR_BankResult bank{};
    bank.dwUserID = 2002;
    // Sent three times: with no game attached, with a game but for user 2002, and with a game for
    // the player. Each is taken, and only the third is heard, as "bank 148".
    EXPECT_TRUE(Send(ROOM_MAIN_USER, ROOM_USER_BANK_RESULT, Record(bank)));
    host().gameAttached = true;
    EXPECT_TRUE(Send(ROOM_MAIN_USER, ROOM_USER_BANK_RESULT, Record(bank)));
    bank.dwUserID = kMe;
    EXPECT_TRUE(Send(ROOM_MAIN_USER, ROOM_USER_BANK_RESULT, Record(bank)));
    CMD_GR_LevelUpSuccess level{};
    level.dwUserID = kMe;
    level.dwNewLevel = 12;
    EXPECT_TRUE(Send(ROOM_MAIN_USER, ROOM_USER_LEVEL_UP, Record(level)));
    EXPECT_EQ(host().game.calls, (std::vector<std::string>{"bank 148", "level 12"}));
    // The new level is also kept in the client state, besides being passed to the game.
    EXPECT_EQ(g_GlobalUnits.m_dwUserLevel, 12u);
}

TEST_F(RoomMessage, GameMessagesReachOnlyAnAttachedGame) {
    // With no game attached the message is taken and goes nowhere, so it is missing from the list
    // below.
    EXPECT_TRUE(Send(ROOM_MAIN_GAME, 1711, std::vector<uint8_t>(76, 0)));
    host().gameAttached = true;
    EXPECT_TRUE(Send(ROOM_MAIN_GAME, 1711, std::vector<uint8_t>(76, 0)));
    EXPECT_TRUE(Send(ROOM_MAIN_FRAME, 100, {}));
    // The braces make a vector holding one byte with the value 1, hence the size of 1 in the last
    // line.
    EXPECT_TRUE(Send(ROOM_MAIN_GAME_EXTRA, 1, {1}));
    EXPECT_EQ(host().game.calls,
              (std::vector<std::string>{"game 100/1711 76", "game 101/100 0", "game 102/1 1"}));
}

TEST_F(RoomMessage, MatchRecordsAreKeptBounded) {
    CMD_GR_MatchResutAwards result{};
    result.lRank = 3;
    std::memset(result.szMatchName, 'n', sizeof(result.szMatchName));
    // Only the first 10 bytes are sent: 4 for the rank and 6 of the name, which give "nnnnnn". The
    // rest of the kept record must be zero, as the empty award shows.
    std::vector<uint8_t> shortResult(10, 0);
    std::memcpy(shortResult.data(), &result, shortResult.size());
    ASSERT_TRUE(Send(ROOM_MAIN_MATCH, ROOM_MATCH_RESULT_AWARDS, shortResult));
    EXPECT_TRUE(state().Match.bHasResult);
    EXPECT_EQ(state().Match.Result.lRank, 3);
    // The size of the field is passed along so that the read ends there even when a name fills it
    // without a NUL.
    EXPECT_EQ(RoomFieldText(state().Match.Result.szMatchName, sizeof(state().Match.Result.szMatchName)),
              "nnnnnn");
    EXPECT_EQ(state().Match.Result.szAward[0][0], '\0');
    CMD_GR_MatchState match{};
    match.wMatchState = 2;
    ASSERT_TRUE(Send(ROOM_MAIN_MATCH, ROOM_MATCH_STATE, Record(match)));
    EXPECT_EQ(state().Match.wMatchState, 2);
    EXPECT_TRUE(host().Called("match 409"));
}

TEST_F(RoomMessage, RequestsAreBuiltAsTheServerReadsThem) {
    std::strcpy(g_GlobalUnits.m_szPassword, "0123456789abcdef0123456789abcdef");
    g_GlobalUnits.m_dwRoomLogonWord = ROOM_LOGON_WORD;
    const CMD_GR_RequestLogon logon = BuildRoomLogon(g_GlobalUnits);
    EXPECT_EQ(logon.dwRoomLogonWord, 0x0009000Au);
    EXPECT_EQ(logon.dwUserID, kMe);
    EXPECT_EQ(std::string(logon.szPassword), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(logon.wDeviceWord, 2);
    uint16_t size = 0;
    // The size counts only what is to be sent: two 2-byte ids and the length byte make 5, with
    // nothing after them when the password is empty.
    const CMD_GR_RequestSitDown quick = BuildSitDown(ROOM_ANY_TABLE, ROOM_ANY_CHAIR, "", &size);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(quick.wTableID, 0xFFFF);
    EXPECT_EQ(quick.wChairID, 0xFFFF);
    // Longer than the 32 characters that fit. The text is cut to 32, so the size is 37, and the
    // NUL at index 32 is in the record but not counted in the size.
    const std::string longPassword(40, 'p');
    const CMD_GR_RequestSitDown locked = BuildSitDown(3, 1, longPassword.c_str(), &size);
    EXPECT_EQ(size, 5 + 32);
    EXPECT_EQ(locked.cbPassLen, 32);
    EXPECT_EQ(locked.szTablePass[32], '\0');
}

}  // namespace
