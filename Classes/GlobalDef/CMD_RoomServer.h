// The room server's conversation. One connection per visit of a room: the
// client logs on with its user id and password digest, the server answers
// with the room's options, its users, the table states and the finish; then
// sit, stand, heartbeats, system messages and the game's own messages (mains
// 100 to 102, handed to the game) travel on the same link. Little-endian,
// natural alignment, NUL-padded GB2312 texts.
//
// Every record carries its command (kMain, kSub) and its size rule (kRule,
// kSize); RoomSizeRules() is built from them, so a record, its command and its
// size cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/UserManager.h"
#include "GlobalDef/CMD_GameBank.h"

// ---- Main commands ----------------------------------------------------------
inline constexpr uint16_t ROOM_MAIN_LOGON = 1;
inline constexpr uint16_t ROOM_MAIN_USER = 2;
inline constexpr uint16_t ROOM_MAIN_INFO = 3;
inline constexpr uint16_t ROOM_MAIN_STATUS = 4;
inline constexpr uint16_t ROOM_MAIN_MATCH = 7;
inline constexpr uint16_t ROOM_MAIN_HIDE_GAME = 8;
inline constexpr uint16_t ROOM_MAIN_MATCH_REQUEST = 9;
inline constexpr uint16_t ROOM_MAIN_SYSTEM = 10;
inline constexpr uint16_t ROOM_MAIN_SERVER_INFO = 11;
inline constexpr uint16_t ROOM_MAIN_GAME = 100;
inline constexpr uint16_t ROOM_MAIN_FRAME = 101;
inline constexpr uint16_t ROOM_MAIN_GAME_EXTRA = 102;
inline constexpr uint16_t ROOM_MAIN_BANK = 103;

// ---- Client to server -------------------------------------------------------
inline constexpr uint16_t ROOM_LOGON_REQUEST = 2;     // main 1, CMD_GR_RequestLogon
inline constexpr uint16_t ROOM_USER_SIT_DOWN = 1;     // main 2, CMD_GR_RequestSitDown (5 + password)
inline constexpr uint16_t ROOM_USER_STAND_UP = 3;     // main 2, no data
inline constexpr uint16_t ROOM_USER_LEFT_GAME = 4;    // main 2, no data
inline constexpr uint16_t ROOM_USER_HEARTBEAT = 5;    // main 2, no data
inline constexpr uint16_t ROOM_USER_SIT_FLAG = 6;     // main 2, one byte
// ROOM_BANK_OPERATE (main 103, CMD_GR_BankOperate): CMD_GameBank.h
inline constexpr uint16_t ROOM_MATCH_SIGN_UP = 600;   // main 9, no data
inline constexpr uint16_t ROOM_FRAME_VIEW_READY = 1;  // main 101, one byte 0
inline constexpr uint16_t ROOM_FRAME_USER_READY = 2;  // main 101, no data (both ways)

// ---- Server to client -------------------------------------------------------
inline constexpr uint16_t ROOM_LOGON_SUCCESS = 100;
inline constexpr uint16_t ROOM_LOGON_FAILURE = 101;
inline constexpr uint16_t ROOM_LOGON_FINISH = 102;
inline constexpr uint16_t ROOM_LOGON_RESERVED_103 = 103;
inline constexpr uint16_t ROOM_LOGON_RESERVED_104 = 104;

inline constexpr uint16_t ROOM_USER_COME = 100;
inline constexpr uint16_t ROOM_USER_STATUS = 101;
inline constexpr uint16_t ROOM_USER_SCORE = 102;
inline constexpr uint16_t ROOM_USER_SIT_FAILED = 103;
inline constexpr uint16_t ROOM_USER_RIGHT = 104;
inline constexpr uint16_t ROOM_USER_MEMBER_ORDER = 105;
inline constexpr uint16_t ROOM_USER_LESS_SCORE = 106;
inline constexpr uint16_t ROOM_USER_HEARTBEAT_ACK = 108;
inline constexpr uint16_t ROOM_USER_CHAT = 200;
inline constexpr uint16_t ROOM_USER_WHISPER = 201;
inline constexpr uint16_t ROOM_USER_INVITE = 300;
inline constexpr uint16_t ROOM_USER_MATCH_START_LEFT_TIME = 305;
inline constexpr uint16_t ROOM_USER_LOAD_CREATE_ROOM = 308;
// ROOM_USER_BANK_RESULT (311, CMD_GR_BankResult): CMD_GameBank.h
inline constexpr uint16_t ROOM_USER_LEVEL_UP = 312;

inline constexpr uint16_t ROOM_INFO_SERVER = 100;
inline constexpr uint16_t ROOM_INFO_TITLE = 104;

inline constexpr uint16_t ROOM_STATUS_TABLE_INFO = 100;
inline constexpr uint16_t ROOM_STATUS_TABLE_STATUS = 101;

inline constexpr uint16_t ROOM_MATCH_SIGNUP_INFO = 401;
inline constexpr uint16_t ROOM_MATCH_RESERVED_407 = 407;
inline constexpr uint16_t ROOM_MATCH_AWARD_LINES = 408;
inline constexpr uint16_t ROOM_MATCH_STATE = 409;
inline constexpr uint16_t ROOM_MATCH_RESULT_AWARDS = 410;
inline constexpr uint16_t ROOM_MATCH_REWARD_TABLE = 411;
inline constexpr uint16_t ROOM_MATCH_MY_RANK = 412;

inline constexpr uint16_t ROOM_HIDE_GAME_CHECK = 502;

inline constexpr uint16_t ROOM_SYSTEM_MESSAGE = 100;
inline constexpr uint16_t ROOM_SYSTEM_RESERVED_105 = 105;
inline constexpr uint16_t ROOM_SYSTEM_RESERVED_106 = 106;

inline constexpr uint16_t ROOM_SERVER_INFO_ONLINE = 100;

// ---- Constants ----------------------------------------------------------------
// Server types of the room option.
inline constexpr uint16_t ROOM_TYPE_TABLE = 2;
inline constexpr uint16_t ROOM_TYPE_MATCH = 256;
// The room holds at most this many tables, each of ROOM_CHAIR_COUNT chairs.
inline constexpr uint16_t ROOM_MAX_TABLES = 100;
inline constexpr uint16_t ROOM_CHAIR_COUNT = 4;
// Table and chair of a quick sit: the server picks the place.
inline constexpr uint16_t ROOM_ANY_TABLE = INVALID_TABLE;
inline constexpr uint16_t ROOM_ANY_CHAIR = INVALID_CHAIR;
// User statuses.
inline constexpr uint8_t ROOM_STATUS_LEFT = 0;
inline constexpr uint8_t ROOM_STATUS_FREE = 1;
inline constexpr uint8_t ROOM_STATUS_SITTING = 2;
inline constexpr uint8_t ROOM_STATUS_PLAYING = 5;
// The second u16 of the logon request.
inline constexpr uint16_t ROOM_LOGON_DEVICE_WORD = 2;
// System message flags.
inline constexpr uint16_t ROOM_SMT_LIST = 0x0001;
inline constexpr uint16_t ROOM_SMT_CLOSE_ROOM = 0x1000;
inline constexpr uint16_t ROOM_SMT_CLOSE_LINK = 0x4000;
// Largest payload of a game message (mains 100 to 102) the room hands on.
inline constexpr uint16_t ROOM_GAME_PAYLOAD_MAX = 8176;
inline constexpr long ROOM_CONNECT_TIMEOUT = 20;
inline constexpr int ROOM_PASSWORD_LEN = 33;
inline constexpr int ROOM_TABLE_PASS_LEN = 33;

// How a received message's size is checked.
enum class RoomSizeRule : uint8_t {
    Any,         // no test
    AtLeast,     // size >= kSize
    Exact,       // size == kSize
    MoreThan,    // size > kSize
    MultipleOf,  // size % kSize == 0
};

// ---- Client to server records -------------------------------------------------

struct CMD_GR_RequestLogon {
    static constexpr uint16_t kMain = ROOM_MAIN_LOGON;
    static constexpr uint16_t kSub = ROOM_LOGON_REQUEST;
    uint32_t dwRoomLogonWord;  // CGlobalUnits::m_dwRoomLogonWord
    uint32_t dwReserved;       // 0
    uint32_t dwUserID;
    char szPassword[ROOM_PASSWORD_LEN];  // MD5 hex and a NUL
    uint16_t wDeviceWord;                // ROOM_LOGON_DEVICE_WORD
    uint8_t cbReserved;                  // 0
};
static_assert(sizeof(CMD_GR_RequestLogon) == 52);
static_assert(offsetof(CMD_GR_RequestLogon, szPassword) == 12);
static_assert(offsetof(CMD_GR_RequestLogon, wDeviceWord) == 46);
static_assert(offsetof(CMD_GR_RequestLogon, cbReserved) == 48);

// Sent as 5 + cbPassLen bytes.
struct CMD_GR_RequestSitDown {
    static constexpr uint16_t kMain = ROOM_MAIN_USER;
    static constexpr uint16_t kSub = ROOM_USER_SIT_DOWN;
    static constexpr uint16_t kFixedSize = 5;
    uint16_t wTableID;  // ROOM_ANY_TABLE with ROOM_ANY_CHAIR: any place
    uint16_t wChairID;
    uint8_t cbPassLen;
    char szTablePass[ROOM_TABLE_PASS_LEN];
};
static_assert(sizeof(CMD_GR_RequestSitDown) == 38);
static_assert(offsetof(CMD_GR_RequestSitDown, szTablePass) == 5);

// ---- Server to client records -------------------------------------------------

// Failure: a u32 and the GB2312 reason from offset 8.
struct CMD_GR_LogonFailure {
    static constexpr uint16_t kMain = ROOM_MAIN_LOGON;
    static constexpr uint16_t kSub = ROOM_LOGON_FAILURE;
    static constexpr RoomSizeRule kRule = RoomSizeRule::MoreThan;
    static constexpr size_t kSize = 7;
    static constexpr size_t kTextOffset = 8;
    int32_t lErrorCode;
    uint32_t dwReserved;
    char szDescribe[128];
};
static_assert(offsetof(CMD_GR_LogonFailure, szDescribe) == CMD_GR_LogonFailure::kTextOffset);

// Head of a user record, followed by tagged items (nickname 3, texts 9 and
// 301, face URL 11). The reserved words are kept in tagUserData as they came
// (see RoomRecords.h) and written back when the record goes to the game.
struct CMD_GR_UserComeHead {
    static constexpr uint16_t kMain = ROOM_MAIN_USER;
    static constexpr uint16_t kSub = ROOM_USER_COME;
    static constexpr RoomSizeRule kRule = RoomSizeRule::AtLeast;
    static constexpr size_t kSize = 148;
    uint16_t wFaceID;
    uint32_t dwUserID;
    uint32_t dwGameID;
    uint32_t dwReserved12;
    uint32_t dwUserRight;   // USER_RIGHT_MATCH_SIGNED_UP: signed up for the match
    uint32_t dwReserved20;  // the score message's first word updates it
    uint32_t dwReserved24;
    uint8_t cbReserved28;
    uint8_t cbMemberOrder;
    uint8_t cbPrivilegeLevel;
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbUserStatus;
    tagUserScore UserScore;
    uint32_t dwReserved76;
    uint8_t cbUnread[68];
};
static_assert(sizeof(CMD_GR_UserComeHead) == CMD_GR_UserComeHead::kSize);
static_assert(offsetof(CMD_GR_UserComeHead, dwUserID) == 4);
static_assert(offsetof(CMD_GR_UserComeHead, dwUserRight) == 16);
static_assert(offsetof(CMD_GR_UserComeHead, cbReserved28) == 28);
static_assert(offsetof(CMD_GR_UserComeHead, cbPrivilegeLevel) == 30);
static_assert(offsetof(CMD_GR_UserComeHead, wTableID) == 32);
static_assert(offsetof(CMD_GR_UserComeHead, cbUserStatus) == 36);
static_assert(offsetof(CMD_GR_UserComeHead, UserScore) == 40);
static_assert(offsetof(CMD_GR_UserComeHead, dwReserved76) == 76);
static_assert(offsetof(CMD_GR_UserComeHead, cbUnread) == 80);

struct CMD_GR_UserStatusNotify {
    static constexpr uint16_t kMain = ROOM_MAIN_USER;
    static constexpr uint16_t kSub = ROOM_USER_STATUS;
    static constexpr RoomSizeRule kRule = RoomSizeRule::AtLeast;
    static constexpr size_t kSize = 12;
    uint32_t dwUserID;
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbUserStatus;  // ROOM_STATUS_LEFT: the user left the room
};
static_assert(sizeof(CMD_GR_UserStatusNotify) == 12);
static_assert(offsetof(CMD_GR_UserStatusNotify, cbUserStatus) == 8);

struct CMD_GR_UserScoreNotify {
    static constexpr uint16_t kMain = ROOM_MAIN_USER;
    static constexpr uint16_t kSub = ROOM_USER_SCORE;
    static constexpr RoomSizeRule kRule = RoomSizeRule::AtLeast;
    static constexpr size_t kSize = 48;
    uint32_t dwReserved20;  // replaces the head's word at offset 20
    uint32_t dwReserved4;   // stored, read by nothing
    uint32_t dwUserID;
    tagUserScore UserScore;
};
static_assert(sizeof(CMD_GR_UserScoreNotify) == 48);
static_assert(offsetof(CMD_GR_UserScoreNotify, UserScore) == 12);

// A NUL-terminated GB2312 text from offset 0.
struct CMD_GR_SitFailed {
    static constexpr uint16_t kMain = ROOM_MAIN_USER;
    static constexpr uint16_t kSub = ROOM_USER_SIT_FAILED;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Any;
    static constexpr size_t kSize = 0;
};

struct CMD_GR_UserRight {
    static constexpr uint16_t kMain = ROOM_MAIN_USER;
    static constexpr uint16_t kSub = ROOM_USER_RIGHT;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Exact;
    static constexpr size_t kSize = 8;
    uint32_t dwUserID;
    uint32_t dwUserRight;
};
static_assert(sizeof(CMD_GR_UserRight) == 8);

struct CMD_GR_MemberOrder {
    static constexpr uint16_t kMain = ROOM_MAIN_USER;
    static constexpr uint16_t kSub = ROOM_USER_MEMBER_ORDER;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Exact;
    static constexpr size_t kSize = 8;
    uint32_t dwUserID;
    uint8_t cbMemberOrder;
};
static_assert(sizeof(CMD_GR_MemberOrder) == 8);

struct CMD_GR_MatchStartLeftTime {
    static constexpr uint16_t kMain = ROOM_MAIN_USER;
    static constexpr uint16_t kSub = ROOM_USER_MATCH_START_LEFT_TIME;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Exact;
    static constexpr size_t kSize = 8;
    int64_t llLeftSeconds;
};
static_assert(sizeof(CMD_GR_MatchStartLeftTime) == 8);

struct CMD_GR_LevelUpSuccess {
    static constexpr uint16_t kMain = ROOM_MAIN_USER;
    static constexpr uint16_t kSub = ROOM_USER_LEVEL_UP;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Exact;
    static constexpr size_t kSize = 28;
    uint32_t dwUserID;
    uint32_t dwReserved;
    uint32_t dwNewLevel;
    uint32_t dwAward[4];
};
static_assert(sizeof(CMD_GR_LevelUpSuccess) == 28);
static_assert(offsetof(CMD_GR_LevelUpSuccess, dwAward) == 12);

struct CMD_GR_RoomOption {
    static constexpr uint16_t kMain = ROOM_MAIN_INFO;
    static constexpr uint16_t kSub = ROOM_INFO_SERVER;
    static constexpr RoomSizeRule kRule = RoomSizeRule::AtLeast;
    static constexpr size_t kSize = 24;
    uint16_t wReserved0;
    uint16_t wTableCount;
    uint8_t cbReserved4[8];
    uint16_t wServerType;  // ROOM_TYPE_TABLE, ROOM_TYPE_MATCH or another match-style type
    uint8_t cbHideUserInfo;
    uint32_t dwHeartBeatMs;  // 0: no heartbeat
    uint8_t cbReserved20[4];
};
static_assert(sizeof(CMD_GR_RoomOption) == 24);
static_assert(offsetof(CMD_GR_RoomOption, wServerType) == 12);
static_assert(offsetof(CMD_GR_RoomOption, cbHideUserInfo) == 14);
static_assert(offsetof(CMD_GR_RoomOption, dwHeartBeatMs) == 16);

// u16 count at 0, then from offset 4 one entry per table.
struct tagTablePlayEntry {
    uint8_t cbReserved0;
    uint8_t cbPlayFlag;
    uint8_t cbReserved[14];
};
static_assert(sizeof(tagTablePlayEntry) == 16);
struct CMD_GR_TablePlayInfo {
    static constexpr uint16_t kMain = ROOM_MAIN_STATUS;
    static constexpr uint16_t kSub = ROOM_STATUS_TABLE_INFO;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Any;
    static constexpr size_t kSize = 0;
    static constexpr size_t kEntriesOffset = 4;
    uint16_t wTableCount;
    uint16_t wReserved;
    tagTablePlayEntry Tables[ROOM_MAX_TABLES];
};
static_assert(offsetof(CMD_GR_TablePlayInfo, Tables) == CMD_GR_TablePlayInfo::kEntriesOffset);

struct CMD_GR_TableStateChange {
    static constexpr uint16_t kMain = ROOM_MAIN_STATUS;
    static constexpr uint16_t kSub = ROOM_STATUS_TABLE_STATUS;
    static constexpr RoomSizeRule kRule = RoomSizeRule::AtLeast;
    static constexpr size_t kSize = 16;
    uint16_t wTableID;
    uint8_t cbReserved2;
    uint8_t cbPlayFlag;
    uint8_t cbReserved[12];
};
static_assert(sizeof(CMD_GR_TableStateChange) == 16);
static_assert(offsetof(CMD_GR_TableStateChange, cbPlayFlag) == 3);

// u16 flags, u16 length (not used), NUL-terminated GB2312 text from 4.
struct CMD_GR_SystemMessage {
    static constexpr uint16_t kMain = ROOM_MAIN_SYSTEM;
    static constexpr uint16_t kSub = ROOM_SYSTEM_MESSAGE;
    static constexpr RoomSizeRule kRule = RoomSizeRule::AtLeast;
    static constexpr size_t kSize = 9;
    static constexpr size_t kTextOffset = 4;
    uint16_t wFlags;
    uint16_t wLength;
    char szContent[1024];
};
static_assert(offsetof(CMD_GR_SystemMessage, szContent) == CMD_GR_SystemMessage::kTextOffset);

struct CMD_GR_KindOnline {
    static constexpr uint16_t kMain = ROOM_MAIN_SERVER_INFO;
    static constexpr uint16_t kSub = ROOM_SERVER_INFO_ONLINE;
    static constexpr RoomSizeRule kRule = RoomSizeRule::MultipleOf;
    static constexpr size_t kSize = 8;
    uint16_t wKindID;
    uint32_t dwOnLineCount;
};
static_assert(sizeof(CMD_GR_KindOnline) == 8);

// ---- Match records (kept for the match panel) -----------------------------------

struct CMD_GR_MatchSignupInfo {
    static constexpr uint16_t kMain = ROOM_MAIN_MATCH;
    static constexpr uint16_t kSub = ROOM_MATCH_SIGNUP_INFO;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Exact;
    static constexpr size_t kSize = 20;
    uint32_t dwSignupCount;
    uint8_t cbReserved[12];
    int32_t lStartSeconds;
};
static_assert(sizeof(CMD_GR_MatchSignupInfo) == 20);

struct CMD_GR_MatchReserved407 {
    static constexpr uint16_t kMain = ROOM_MAIN_MATCH;
    static constexpr uint16_t kSub = ROOM_MATCH_RESERVED_407;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Exact;
    static constexpr size_t kSize = 20;
};

struct CMD_GR_MatchAwardLines {
    static constexpr uint16_t kMain = ROOM_MAIN_MATCH;
    static constexpr uint16_t kSub = ROOM_MATCH_AWARD_LINES;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Exact;
    static constexpr size_t kSize = 832;
    char szTitle[4][16];
    char szText[12][64];  // the first four are shown
};
static_assert(sizeof(CMD_GR_MatchAwardLines) == 832);
static_assert(offsetof(CMD_GR_MatchAwardLines, szText) == 64);

struct CMD_GR_MatchState {
    static constexpr uint16_t kMain = ROOM_MAIN_MATCH;
    static constexpr uint16_t kSub = ROOM_MATCH_STATE;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Exact;
    static constexpr size_t kSize = 8;
    uint8_t cbReserved[6];
    uint16_t wMatchState;  // 0..3
};
static_assert(sizeof(CMD_GR_MatchState) == 8);
static_assert(offsetof(CMD_GR_MatchState, wMatchState) == 6);

// Read without a size test: copied, bounded, into a zeroed record.
struct CMD_GR_MatchResutAwards {
    static constexpr uint16_t kMain = ROOM_MAIN_MATCH;
    static constexpr uint16_t kSub = ROOM_MATCH_RESULT_AWARDS;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Any;
    static constexpr size_t kSize = 0;
    int32_t lRank;
    char szMatchName[32];
    char szAward[3][64];
};
static_assert(sizeof(CMD_GR_MatchResutAwards) == 228);
static_assert(offsetof(CMD_GR_MatchResutAwards, szAward) == 36);

struct CMD_GR_MatchRewardTable {
    static constexpr uint16_t kMain = ROOM_MAIN_MATCH;
    static constexpr uint16_t kSub = ROOM_MATCH_REWARD_TABLE;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Exact;
    static constexpr size_t kSize = 1444;
    static constexpr int kMaxRows = 20;
    int32_t lRowCount;
    int32_t lBeans[kMaxRows];
    int32_t lTickets[kMaxRows];
    char szRankText[kMaxRows][64];
};
static_assert(sizeof(CMD_GR_MatchRewardTable) == 1444);
static_assert(offsetof(CMD_GR_MatchRewardTable, lTickets) == 84);
static_assert(offsetof(CMD_GR_MatchRewardTable, szRankText) == 164);

struct CMD_GR_MatchMyRank {
    static constexpr uint16_t kMain = ROOM_MAIN_MATCH;
    static constexpr uint16_t kSub = ROOM_MATCH_MY_RANK;
    static constexpr RoomSizeRule kRule = RoomSizeRule::Exact;
    static constexpr size_t kSize = 8;
    int32_t lReserved;
    int32_t lMyRank;
};
static_assert(sizeof(CMD_GR_MatchMyRank) == 8);

// One size rule of a received (main, sub).
struct RoomSizeRow {
    uint16_t main;
    uint16_t sub;
    RoomSizeRule rule;
    size_t size;
};

// A record's own row.
template <class T>
constexpr RoomSizeRow RoomRowOf() {
    return RoomSizeRow{T::kMain, T::kSub, T::kRule, T::kSize};
}

// Every (main, sub) the client handles from the room server with its size
// rule (the game mains 100 to 102 are checked against ROOM_GAME_PAYLOAD_MAX
// on their own). A pair not in the table is ignored.
inline constexpr RoomSizeRow kRoomSizeRules[] = {
    {ROOM_MAIN_LOGON, ROOM_LOGON_SUCCESS, RoomSizeRule::Any, 0},
    RoomRowOf<CMD_GR_LogonFailure>(),
    {ROOM_MAIN_LOGON, ROOM_LOGON_FINISH, RoomSizeRule::Any, 0},
    {ROOM_MAIN_LOGON, ROOM_LOGON_RESERVED_103, RoomSizeRule::AtLeast, 256},
    {ROOM_MAIN_LOGON, ROOM_LOGON_RESERVED_104, RoomSizeRule::AtLeast, 128},
    RoomRowOf<CMD_GR_UserComeHead>(),
    RoomRowOf<CMD_GR_UserStatusNotify>(),
    RoomRowOf<CMD_GR_UserScoreNotify>(),
    RoomRowOf<CMD_GR_SitFailed>(),
    RoomRowOf<CMD_GR_UserRight>(),
    RoomRowOf<CMD_GR_MemberOrder>(),
    {ROOM_MAIN_USER, ROOM_USER_LESS_SCORE, RoomSizeRule::Any, 0},
    {ROOM_MAIN_USER, ROOM_USER_HEARTBEAT_ACK, RoomSizeRule::Any, 0},
    {ROOM_MAIN_USER, ROOM_USER_CHAT, RoomSizeRule::Any, 0},
    {ROOM_MAIN_USER, ROOM_USER_WHISPER, RoomSizeRule::Any, 0},
    {ROOM_MAIN_USER, ROOM_USER_INVITE, RoomSizeRule::Any, 0},
    RoomRowOf<CMD_GR_MatchStartLeftTime>(),
    {ROOM_MAIN_USER, ROOM_USER_LOAD_CREATE_ROOM, RoomSizeRule::AtLeast, 48},
    {ROOM_MAIN_USER, ROOM_USER_BANK_RESULT, RoomSizeRule::Exact, sizeof(CMD_GR_BankResult)},
    RoomRowOf<CMD_GR_LevelUpSuccess>(),
    RoomRowOf<CMD_GR_RoomOption>(),
    {ROOM_MAIN_INFO, ROOM_INFO_TITLE, RoomSizeRule::Any, 0},
    RoomRowOf<CMD_GR_TablePlayInfo>(),
    RoomRowOf<CMD_GR_TableStateChange>(),
    RoomRowOf<CMD_GR_MatchSignupInfo>(),
    RoomRowOf<CMD_GR_MatchReserved407>(),
    RoomRowOf<CMD_GR_MatchAwardLines>(),
    RoomRowOf<CMD_GR_MatchState>(),
    RoomRowOf<CMD_GR_MatchResutAwards>(),
    RoomRowOf<CMD_GR_MatchRewardTable>(),
    RoomRowOf<CMD_GR_MatchMyRank>(),
    {ROOM_MAIN_HIDE_GAME, ROOM_HIDE_GAME_CHECK, RoomSizeRule::Any, 0},
    RoomRowOf<CMD_GR_SystemMessage>(),
    {ROOM_MAIN_SYSTEM, ROOM_SYSTEM_RESERVED_105, RoomSizeRule::AtLeast, 256},
    {ROOM_MAIN_SYSTEM, ROOM_SYSTEM_RESERVED_106, RoomSizeRule::AtLeast, 128},
    RoomRowOf<CMD_GR_KindOnline>(),
};

// The row of a (main, sub), or null when the client ignores it.
constexpr const RoomSizeRow* FindRoomSizeRule(uint16_t main, uint16_t sub) {
    for (const RoomSizeRow& row : kRoomSizeRules) {
        if (row.main == main && row.sub == sub) {
            return &row;
        }
    }
    return nullptr;
}

constexpr bool RoomSizePasses(const RoomSizeRow& row, size_t size) {
    switch (row.rule) {
        case RoomSizeRule::Any:
            return true;
        case RoomSizeRule::AtLeast:
            return size >= row.size;
        case RoomSizeRule::Exact:
            return size == row.size;
        case RoomSizeRule::MoreThan:
            return size > row.size;
        case RoomSizeRule::MultipleOf:
            return row.size != 0 && size % row.size == 0;
    }
    return false;
}
