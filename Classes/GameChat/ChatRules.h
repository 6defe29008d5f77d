// The chat's rules apart from its nodes: the lobby-message (horn) records and
// their handler, the throttles, text cuts, the rows' sizes and labels, the
// history index of a friend conversation and the room's message list
// arithmetic. Nothing here touches the engine; the chat host, the horn dialog,
// the pages and the room's message list call these and only draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "GlobalDef/StateRecords.h"

class CGlobalUnits;

// ---- The lobby-message link (main command 10) -------------------------------

inline constexpr uint16_t HORN_MAIN_LOBBY_MSG = 10;
inline constexpr uint16_t HORN_LOGON = 1;
inline constexpr uint16_t HORN_MSG = 2;
inline constexpr uint16_t HORN_HEARTBEAT = 3;
inline constexpr unsigned short LOBBY_MSG_SERVER_PORT = 9053;
inline constexpr long LOBBY_MSG_CONNECT_TIMEOUT = 20;

// The first packet on every connection.
struct CMD_GL_Logon {
    static constexpr uint16_t kSub = HORN_LOGON;
    uint32_t dwUserID;
    uint32_t dwGameID;
};
static_assert(sizeof(CMD_GL_Logon) == 8);
static_assert(offsetof(CMD_GL_Logon, dwGameID) == 4);

// A horn message to broadcast; the server takes the sender from the session.
struct CMD_GL_SendMsg {
    static constexpr uint16_t kSub = HORN_MSG;
    uint32_t dwUserID;
    char szNickName[32];  // GB2312, as the client state holds it
    char szMessage[128];  // GB2312, NUL-terminated
    uint8_t cbReserved[16];
};
static_assert(sizeof(CMD_GL_SendMsg) == 180);
static_assert(offsetof(CMD_GL_SendMsg, szNickName) == 4);
static_assert(offsetof(CMD_GL_SendMsg, szMessage) == 36);
static_assert(offsetof(CMD_GL_SendMsg, cbReserved) == 164);

// A broadcast or refusal from the server is CMD_GL_SendMsg_Result
// (StateRecords.h), at least this long. The kept copy holds its nickname in
// GB2312 and its text in UTF-8.
inline constexpr size_t HORN_RESULT_MIN_SIZE = sizeof(CMD_GL_SendMsg_Result);
inline constexpr uint32_t HORN_KIND_MESSAGE = 0;
inline constexpr uint32_t HORN_KIND_ROLL_TEXT = 1;

namespace chatrules {

// ---- Timing -------------------------------------------------------------------

inline constexpr float kCheckSeconds = 5.0f;            // heartbeat tick
inline constexpr uint64_t kReconnectSilenceMs = 15000;  // reopen after more
inline constexpr uint64_t kHornThrottleMs = 14999;      // a horn needs more
inline constexpr uint64_t kChatThrottleMs = 9999;       // text and voice need more
inline constexpr float kRecordSeconds = 59.0f;          // longest recording
inline constexpr float kShortestRecordSeconds = 1.0f;
inline constexpr float kLongPressSeconds = 1.0f;
inline constexpr float kHistoryDelaySeconds = 0.01f;

// now - last > limit with signed 64-bit arithmetic: a clock that went back
// counts as too soon.
bool Elapsed(uint64_t now, uint64_t last, uint64_t limit);

// ---- Texts --------------------------------------------------------------------

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a
// GB2312 character boundary (a lead byte 0x81..0xFE takes the next byte
// with it). UTF-8 texts are cut by CutUtf8 (Common/Utf8Text.h).
std::string CutGb(const std::string& text, size_t maxBytes);
// A GB2312 field from a UTF-8 text, cut at a GB2312 boundary with its NUL.
void PutGbField(char* field, size_t capacity, const std::string& utf8);
// Player text shown through the markup label: the markup's braces become
// their full-width look-alikes so no player can colour or break lines.
std::string EscapeMarkup(const std::string& text);

// The horn dialog's head line "%d:%d:%d   [%s]说：", at most 63 bytes, cut at
// a character boundary.
std::string HornHeadLine(const CMD_GL_SendMsg_Result& record);
// "[nick]:text" for the lobby's and the room's lines, at most 255 bytes.
std::string HornLine(const CMD_GL_SendMsg_Result& record);

// The kit's user id text: the game id in decimal (all ten digits of a u32).
std::string ChatUid(uint32_t gameId);

// ---- The horn handler -----------------------------------------------------------

// What the horn handler needs of the chat host.
class CLobbyMsgHost {
public:
    virtual ~CLobbyMsgHost() = default;
    // A refusal's text (UTF-8) as a toast on the host.
    virtual void ShowLobbyMsgToast(const std::string& text) = 0;
    // A broadcast was kept: an open horn dialog reloads.
    virtual void OnLobbyMsgStored() = 0;
};

// One packet of main command 10 (the caller has refreshed its receive time).
// False for a broadcast shorter than its record, which is dropped.
bool HandleLobbyMsg(CLobbyMsgHost& host, CGlobalUnits& units, uint16_t sub, const void* data, size_t size);

// The broadcast record from the wire, as the client keeps it: the nickname
// bytes as sent (NUL-terminated within the field), the text converted to
// UTF-8 and cut with its NUL, the counter 0.
CMD_GL_SendMsg_Result KeptRecord(const CMD_GL_SendMsg_Result& wire);

// The record the send button puts on the wire.
CMD_GL_SendMsg MakeSendMsg(uint32_t userId, const char (&nickNameGb)[32], const std::string& textUtf8);

// ---- Chat rows --------------------------------------------------------------------

// The avatar number of a level text: 0..7, other values 0.
int FaceIndex(const std::string& level);
std::string FacePicture(const std::string& level);
// "%d\"" with the whole seconds rounded up (1..1000 ms give 1).
std::string VoiceDurationLabel(uint32_t durationMs);
// When a playing voice counts as ended: the whole seconds, rounded down.
float VoiceEndSeconds(uint32_t durationMs);

struct BubbleSize {
    int width;
    int height;
    int textY;  // the text's y on the bubble
};
// The bubble of a text measured as (width, height) at the row's font.
BubbleSize TextBubble(float textWidth, float textHeight);

// The history index asked for when the list is pulled past its top: 0 when
// nothing is cached, else the smallest index - 1, and -1 below 1.
int HistoryIndexBefore(const std::vector<int>& cachedIndexes);

// ---- The send-right check ------------------------------------------------------------

enum class SendRight { Granted, Refused, Unreadable };
// The user service's JSON reply: "ReturnValue" 0 grants; another value
// refuses, with "ResultDescribe" (when present) in *describe; anything else
// (not JSON, not an object, no value) is unreadable, with the parse error
// in *describe when there was one.
SendRight ParseSendRight(const std::string& body, std::string* describe);

// ---- The room's message list ---------------------------------------------------------

inline constexpr int kRoomChartCells = 20;
inline constexpr int kRoomChartBytesPerLine = 18;
inline constexpr float kRoomChartLineHeight = 21.f;
// Lines of a text: byte length / 18 + 1, 0 for an empty text.
int RoomChartLines(const std::string& text);

// The index of the first horn record not shown yet with a text, or -1.
int NextUnshownHorn(const std::vector<const CMD_GL_SendMsg_Result*>& records);

}  // namespace chatrules
