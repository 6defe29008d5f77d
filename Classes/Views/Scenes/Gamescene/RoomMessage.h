// The room server's messages apart from the scene: the room's explicit state
// (users, options, table play flags, the own record, the match records) and
// one handler that applies a received message to it, asking the host (the
// room scene, or a test's or the fuzzer's own host) for everything it shows
// or sends. OnSocketRead of the room scene is HandleRoomMessage and nothing
// else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/UserManager.h"
#include "GlobalDef/CMD_RoomServer.h"

class CGlobalUnits;
class CRoomGameSink;

// Fixed texts of the room.
inline constexpr const char* ROOM_TEXT_CONNECTING = "正在连接服务器...";
inline constexpr const char* ROOM_TEXT_LOGGING_ON = "请求登录服务器...";
inline constexpr const char* ROOM_TEXT_LOST = "与服务器断开连接!";
inline constexpr const char* ROOM_TEXT_CONNECT_FAILED = "连接服务器失败!";
inline constexpr const char* ROOM_TEXT_TIMED_OUT = "连接服务器超时!";
inline constexpr const char* ROOM_TEXT_LOADING = "正在加载数据...";
inline constexpr const char* ROOM_TEXT_SITTING = "正在请求坐上桌子...";
inline constexpr const char* ROOM_TEXT_LEAVING = "正在退出房间...";
inline constexpr const char* ROOM_TEXT_HIDDEN_NICKNAME = "游戏玩家";  // stored in GB2312
inline constexpr const char* ROOM_TEXT_NO_ROOM_SCENE = "进入房间失败!";
// The markers of a coloured system message, removed in this order when the
// first is present.
inline constexpr const char* ROOM_MARKERS[] = {"{cb/", "{cy/", "{cr/", "}"};

// Where in tagUserData::cbGameReserved the score message's second word is
// kept (after the 64-byte block handed to the game, which the room never
// fills).
inline constexpr size_t ROOM_USER_SCORE_WORD_AT = 64;

// The match messages as they last came (the match panel reads them).
struct tagRoomMatchData {
    bool bHasStartLeftTime = false;
    int64_t llStartLeftSeconds = 0;
    bool bHasSignup = false;
    CMD_GR_MatchSignupInfo Signup{};
    bool bHasAwardLines = false;
    CMD_GR_MatchAwardLines AwardLines{};
    uint16_t wMatchState = 0;
    bool bHasRewardTable = false;
    CMD_GR_MatchRewardTable RewardTable{};
    int32_t lMyRank = 0;
    bool bHasResult = false;
    CMD_GR_MatchResutAwards Result{};
};

// What the room knows of itself.
struct tagRoomState {
    CClientUserManager Users;
    // The player's own record in Users (its user id is the logged-on user's);
    // null until it arrived and after it left.
    tagUserData* pMeUserData = nullptr;
    bool bOptionReceived = false;
    uint16_t wTableCount = 0;  // at most ROOM_MAX_TABLES
    uint16_t wServerType = 0;
    bool bHideUserInfo = false;
    uint32_t dwHeartBeatMs = 0;
    bool bPlayFlags[ROOM_MAX_TABLES] = {};
    tagRoomMatchData Match;

    bool IsTableRoom() const { return wServerType == ROOM_TYPE_TABLE; }
    // The player's table, INVALID_TABLE when none.
    uint16_t MeTable() const { return pMeUserData != nullptr ? pMeUserData->wTableID : INVALID_TABLE; }
};

// What the handler asks of the room.
class CRoomHost {
public:
    virtual ~CRoomHost() = default;

    // ---- The link -----------------------------------------------------------
    // Closes and forgets the room socket.
    virtual void DestroyGameSocket() = 0;
    // Writes the leave request, then closes and forgets the socket.
    virtual void SendLeftGamePacket() = 0;

    // ---- The scene ----------------------------------------------------------
    // Back to the lobby with a quit kind (Msg_Type) and a UTF-8 text.
    virtual void ReturnToLobby(int kind, const std::string& textUtf8) = 0;
    virtual void ShowToast(const std::string& textUtf8) = 0;
    virtual void ShowWaiting(const std::string& textUtf8) = 0;
    virtual void ClearNoticeLayer() = 0;
    // The room logon succeeded: the room controls appear.
    virtual void ShowRoomControls() = 0;
    // The room option arrived: the table view or the match panel.
    virtual void OnRoomOption() = 0;
    virtual void OnRoomTitle() = 0;
    virtual void UpdateUserScoreInfo() = 0;
    // The current server's online count.
    virtual void UpdateServerOnline(size_t users) = 0;

    // ---- The logon finish -----------------------------------------------------
    virtual void SetTVListenAction() = 0;
    // The chat host becomes visible (the player is in the room, unseated).
    virtual void ShowChatHost() = 0;
    // The quick sit after 0.5 s.
    virtual void ScheduleQuickSitDown() = 0;
    // The horn-line check every 3 s.
    virtual void StartLobbyMsgCheck() = 0;

    // ---- The table view ---------------------------------------------------------
    virtual bool HasTableView() const = 0;
    virtual void SetTableUser(uint16_t table, uint16_t chair, tagUserData* user) = 0;
    virtual tagUserData* GetTableUser(uint16_t table, uint16_t chair) const = 0;

    // ---- The game ---------------------------------------------------------------
    virtual void StartGameClient(bool topChairs) = 0;
    // The attached game, null when none is attached.
    virtual CRoomGameSink* GameSink() const = 0;
    // The game layer exists and is visible.
    virtual bool IsGameViewVisible() const = 0;

    // ---- Messages and matches ---------------------------------------------------
    virtual void AddRoomMessage(const std::string& textUtf8) = 0;
    // A match record changed (its sub command); the match panel redraws.
    virtual void OnMatchMessage(uint16_t sub) = 0;
    // The match state is applied again (the own record or its right changed).
    virtual void ApplyMatchState() = 0;
};

// A text of at most `capacity` bytes, read up to its NUL.
std::string RoomFieldText(const void* field, size_t capacity);
// The GB2312 text from `offset` of a message, up to its NUL or the message's
// end, as UTF-8.
std::string RoomMessageText(const void* data, size_t size, size_t offset);
// A system message's text with the colour markers removed when "{cb/" is in
// it (a text without "{cb/" keeps its markers).
std::string StripRoomMarkers(std::string textUtf8);

// The logon request of the logged-on user.
CMD_GR_RequestLogon BuildRoomLogon(const CGlobalUnits& units);
// The sit request and the number of bytes that go out (5 + password length);
// the password is cut to 32 bytes.
CMD_GR_RequestSitDown BuildSitDown(uint16_t table, uint16_t chair, const char* password, uint16_t* size);

// The user record a head and its items describe, under the hide-users rules
// (`isMe`: the record is the logged-on user's; `hide`: the room hides users).
tagUserData ReadUserCome(const void* data, size_t size, bool isMe, bool hide);

// Applies one server message. Returns whether it was taken: false when it
// failed its size test (dropped with an assertion log) or is not handled.
bool HandleRoomMessage(CRoomHost& host, tagRoomState& state, CGlobalUnits& units, uint16_t main, uint16_t sub,
                       const void* data, size_t size);
