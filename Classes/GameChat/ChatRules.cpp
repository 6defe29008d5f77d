/*
 * Holds the chat's rules as functions without state of their own: throttling, text conversion and
 * cutting, horn records, bubble sizes and the reading of the right check's reply. Horn bytes are
 * checked and copied by HandleLobbyMsg, turned into a stored record by KeptRecord, picked by
 * NextUnshownHorn and formatted by the two line functions. A kept record mixes encodings: its
 * nickname stays GB while its message is already UTF-8, so only the nickname is converted for
 * display.
 */
#include "GameChat/ChatRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "Common/Utf8Text.h"
#include "engine/base/Log.h"

namespace chatrules {
namespace {

constexpr const char* kTag = "GameChat";
constexpr size_t kHeadLineBytes = 63;
constexpr size_t kHornLineBytes = 255;
constexpr int kFaceCount = 8;
// The full-width braces shown in place of markup braces.
constexpr const char* kOpenBrace = "\xEF\xBD\x9B";   // U+FF5B
constexpr const char* kCloseBrace = "\xEF\xBD\x9D";  // U+FF5D

}  // namespace

// The signed difference makes a clock that went back count as not elapsed: now 4000 and last 5000
// give -1000. The limit itself is not enough: with 10000, a difference of 10000 fails and 10001
// passes.
bool Elapsed(uint64_t now, uint64_t last, uint64_t limit) {
    const int64_t difference = static_cast<int64_t>(now - last);
    return difference > static_cast<int64_t>(limit);
}

// Walks from the start because a second byte can look like ASCII or like a lead byte. One ASCII
// letter and two double-byte characters cut to 4 bytes give 3, and a lone lead byte at the end is
// dropped.
std::string CutGb(const std::string& text, size_t maxBytes) {
    size_t end = 0;
    while (end < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[end]);
        const size_t length = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
        if (end + length > text.size() || end + length > maxBytes) {
            break;
        }
        end += length;
    }
    return text.substr(0, end);
}

void PutGbField(char* field, size_t capacity, const std::string& utf8) {
    std::memset(field, 0, capacity);
    // Without this return, capacity - 1 would wrap round to a huge limit.
    if (capacity == 0) {
        return;
    }
    const std::string cut = CutGb(u2a(utf8.c_str()), capacity - 1);
    std::memcpy(field, cut.data(), cut.size());
}

// Expects UTF-8, where a brace byte is never part of a longer character; in GB it could be a
// second byte. Each brace grows from 1 byte to 3.
std::string EscapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '{') {
            out += kOpenBrace;
        } else if (c == '}') {
            out += kCloseBrace;
        } else {
            out += c;
        }
    }
    return out;
}

// Numbers are not zero-filled, so 9, 5 and 7 print as 9:5:7. An overlong nickname costs the line
// its ending.
std::string HornHeadLine(const CMD_GL_SendMsg_Result& record) {
    const std::string nick = a2u(FieldText(record.szSendUser, sizeof(record.szSendUser)).c_str());
    char time[32];
    std::snprintf(time, sizeof(time), "%d:%d:%d   [", record.wTime[4], record.wTime[5], record.wTime[6]);
    return CutUtf8(std::string(time) + nick + "]说：", kHeadLineBytes);
}

std::string HornLine(const CMD_GL_SendMsg_Result& record) {
    const std::string nick = a2u(FieldText(record.szSendUser, sizeof(record.szSendUser)).c_str());
    const std::string text = FieldText(record.szMessage, sizeof(record.szMessage));
    return CutUtf8("[" + nick + "]:" + text, kHornLineBytes);
}

std::string ChatUid(uint32_t gameId) {
    return std::to_string(gameId);
}

// The zero fill and the size - 1 cut keep the nickname terminated. The message may be shortened,
// since a Chinese character grows from 2 bytes to 3 in UTF-8.
CMD_GL_SendMsg_Result KeptRecord(const CMD_GL_SendMsg_Result& wire) {
    CMD_GL_SendMsg_Result kept;
    std::memset(&kept, 0, sizeof(kept));
    kept.dwResult = wire.dwResult;
    kept.dwReserved = wire.dwReserved;
    kept.dwMsgKind = wire.dwMsgKind;
    const std::string nick =
        CutGb(FieldText(wire.szSendUser, sizeof(wire.szSendUser)), sizeof(kept.szSendUser) - 1);
    std::memcpy(kept.szSendUser, nick.data(), nick.size());
    std::memcpy(kept.wTime, wire.wTime, sizeof(kept.wTime));
    kept.nShowCount = 0;
    PutUtf8Field(kept.szMessage, sizeof(kept.szMessage),
                 a2u(FieldText(wire.szMessage, sizeof(wire.szMessage)).c_str()));
    return kept;
}

// False means only missing or short data; other sub-commands and unknown kinds are ignored with
// true.
bool HandleLobbyMsg(CLobbyMsgHost& host, CGlobalUnits& units, uint16_t sub, const void* data, size_t size) {
    if (sub != HORN_MSG) {
        return true;
    }
    if (size < HORN_RESULT_MIN_SIZE || data == nullptr) {
        ENG_LOGE(kTag, "assertion failed: OnSocketLobbyMsg line 249 (size %zu)", size);
        return false;
    }
    // Copying into a local makes the fields readable whatever the buffer's alignment.
    CMD_GL_SendMsg_Result wire;
    std::memcpy(&wire, data, sizeof(wire));
    if (wire.dwResult != 0) {
        const std::string text = a2u(FieldText(wire.szMessage, sizeof(wire.szMessage)).c_str());
        if (!text.empty()) {
            host.ShowLobbyMsgToast(text);
        }
        return true;
    }
    if (wire.dwMsgKind == HORN_KIND_MESSAGE) {
        // The record is stored before the host is told, so the host can find it.
        units.AddLobbyMsgList(new CMD_GL_SendMsg_Result(KeptRecord(wire)));
        host.OnLobbyMsgStored();
    } else if (wire.dwMsgKind == HORN_KIND_ROLL_TEXT) {
        PutUtf8Field(units.m_szRollText, sizeof(units.m_szRollText),
                     a2u(FieldText(wire.szMessage, sizeof(wire.szMessage)).c_str()));
    }
    return true;
}

// The nickname is already GB and is copied as it is; only the text is converted.
CMD_GL_SendMsg MakeSendMsg(uint32_t userId, const char (&nickNameGb)[32], const std::string& textUtf8) {
    CMD_GL_SendMsg message;
    std::memset(&message, 0, sizeof(message));
    message.dwUserID = userId;
    std::memcpy(message.szNickName, nickNameGb, sizeof(message.szNickName));
    PutGbField(message.szMessage, sizeof(message.szMessage), textUtf8);
    return message;
}

// "3" gives 3, while "8", "12" and an empty text give face 0.
int FaceIndex(const std::string& level) {
    if (level.size() != 1 || level[0] < '0' || level[0] > '0' + kFaceCount - 1) {
        return 0;
    }
    return level[0] - '0';
}

std::string FacePicture(const std::string& level) {
    return "image/selfinfo/rw" + std::to_string(FaceIndex(level)) + ".png";
}

// Rounds up, so 1200 ms shows as 2; the 64-bit sum cannot overflow.
std::string VoiceDurationLabel(uint32_t durationMs) {
    const uint32_t seconds = static_cast<uint32_t>((uint64_t(durationMs) + 999) / 1000);
    return std::to_string(seconds) + "\"";
}

// Rounds down, so the same 1200 ms gives 1.
float VoiceEndSeconds(uint32_t durationMs) {
    return static_cast<float>(durationMs / 1000);
}

// Sizes by padded area. Text of 90 x 30 becomes 100 x 40, area 4000, so 200 x 40; text of 590 x 20
// becomes 600 x 30, area 18000, so 250 x 72.
BubbleSize TextBubble(float textWidth, float textHeight) {
    const int w = static_cast<int>(textWidth + 10);
    const int h = static_cast<int>(textHeight + 10);
    const int area = w * h;
    if (area > 4999) {
        const int height = std::max(area / 250, 40);
        return {250, height, height / 2};
    }
    return {std::max(area / 20, 40), 40, 20};
}

// Indexes 5, 3 and 4 give 2. Index 1 gives -1 for nothing older, because 0 already stands for an
// empty cache.
int HistoryIndexBefore(const std::vector<int>& cachedIndexes) {
    if (cachedIndexes.empty()) {
        return 0;
    }
    const int index = *std::min_element(cachedIndexes.begin(), cachedIndexes.end()) - 1;
    return index < 1 ? -1 : index;
}

// describe must not be null. It carries the parser's error or the refusal's reason, and stays
// empty when ReturnValue is missing or not an int.
SendRight ParseSendRight(const std::string& body, std::string* describe) {
    describe->clear();
    rapidjson::Document doc;
    doc.Parse(body.c_str(), body.size());
    if (doc.HasParseError()) {
        *describe = rapidjson::GetParseError_En(doc.GetParseError());
        return SendRight::Unreadable;
    }
    // Members are tested before being read, because RapidJSON asserts on a missing one.
    if (!doc.IsObject() || !doc.HasMember("ReturnValue") || !doc["ReturnValue"].IsInt()) {
        return SendRight::Unreadable;
    }
    if (doc["ReturnValue"].GetInt() == 0) {
        return SendRight::Granted;
    }
    if (doc.HasMember("ResultDescribe") && doc["ResultDescribe"].IsString()) {
        *describe = doc["ResultDescribe"].GetString();
    }
    return SendRight::Refused;
}

// Counts bytes, not characters; a text of exactly one line's bytes gives 2.
int RoomChartLines(const std::string& text) {
    return text.empty() ? 0 : static_cast<int>(text.size()) / kRoomChartBytesPerLine + 1;
}

// Returns the position in the list, null entries included. Showing a record has to raise its
// nShowCount, or the same one is found again.
int NextUnshownHorn(const std::vector<const CMD_GL_SendMsg_Result*>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
        const CMD_GL_SendMsg_Result* record = records[i];
        if (record != nullptr && record->nShowCount == 0 && record->szMessage[0] != '\0') {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace chatrules
