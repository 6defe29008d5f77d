/*
 * Handles the rank list, cannon level and switch-room messages, and computes what their dialogs
 * show. Each handler first reads the payload into a record and returns false only if that fails; a
 * message that is well formed but not for this player, or that comes while the needed part of the
 * game is absent, still returns true. All effects go through the host, so the handlers keep no
 * state of their own. The remaining functions work on their arguments alone, and TipRoomTick's
 * count-down lives with its caller.
 */
#include "Game/GameDialogRules.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "Game/CMD_Fish.h"
#include "Game/GameDefs.h"
#include "engine/base/Log.h"

namespace gamedialogs {
namespace {

constexpr const char* kTag = "GameDialogs";

template <class T>
bool Read(const void* data, uint16_t size, T* out) {
    return gamecmd::ReadRecord(data, size, out);
}

void ToastIfAny(CDialogMessageHost& host, const char* field, size_t capacity) {
    std::string text = WireText(field, capacity);
    if (!text.empty()) {
        host.Toast(text);
    }
}

}  // namespace

std::string WireText(const char* field, size_t capacity) {
    if (field == nullptr || capacity == 0) {
        return std::string();
    }
    const std::string gb = FieldText(field, capacity);
    // An empty field returns early, so the converter is not called for it.
    return gb.empty() ? std::string() : a2u(gb.c_str());
}

// ---- Messages -----------------------------------------------------------

bool OnRankTop10(CDialogMessageHost& host, const void* data, uint16_t size) {
    CMD_S_RankList record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (host.HasControls()) {
        host.UpdateRankList(record);
    }
    return true;
}

bool OnUpCannonResult(CDialogMessageHost& host, const void* data, uint16_t size) {
    CMD_S_UpCannonResult record;
    if (!Read(data, size, &record)) {
        return false;
    }
    const uint16_t me = host.MyChair();
    // The seat test is needed besides the comparison: without it, two equal chair numbers outside
    // 0..3, such as INVALID_GAME_CHAIR on both sides, would count as a match.
    if (!IsGameChair(record.chair_id) || record.chair_id != me) {
        return true;
    }
    if (record.result == 0 && host.HasCannonManager()) {
        if (record.cannon_level >= kMinCannonLevel && record.cannon_level <= kMaxCannonLevel) {
            host.SetCannonLevel(me, record.cannon_level);
        } else {
            ENG_LOGW(kTag, "cannon level %d from the server kept out", record.cannon_level);
        }
    }
    // The server's text is shown whatever the result was, so a refusal reaches the player as well,
    // and so does the text that comes with a level kept out above.
    ToastIfAny(host, record.text, sizeof record.text);
    return true;
}

bool OnSwitchRoom(CDialogMessageHost& host, const void* data, uint16_t size) {
    CMD_S_SwitchRoom record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (IsGameChair(record.chair_id) && record.chair_id == host.MyChair() && host.HasControls()) {
        host.ShowTipRoom(record.flag != 0, record.server_id);
    }
    return true;
}

void SendRequestRankList(CDialogMessageHost& host, bool open) {
    if (!IsGameChair(host.MyChair())) {
        return;
    }
    CMD_C_RequestRankList request;
    gamecmd::ZeroRecord(&request);
    request.open = open ? 1 : 0;
    host.Send(gamecmd::GAME_C_REQUEST_RANK_LIST, &request, sizeof request);
}

void SendUpCannonLv(CDialogMessageHost& host, int level) {
    const uint16_t me = host.MyChair();
    // The order matters: the seat is checked before CannonLevel is asked about it, and asking for
    // the level already held sends nothing.
    if (level < kMinCannonLevel || level > kMaxCannonLevel || !IsGameChair(me) || !host.HasMe() ||
        level == host.CannonLevel(me)) {
        return;
    }
    CMD_C_UpCannonLv request;
    gamecmd::ZeroRecord(&request);
    request.chair_id = me;
    request.cannon_level = level;
    host.Send(gamecmd::GAME_C_UP_CANNON_LV, &request, sizeof request);
}

// ---- Rank list ----------------------------------------------------------

std::string addCommaToNumber(const std::string& number) {
    const size_t dot = number.rfind('.');
    const std::string integer = dot == std::string::npos ? number : number.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : number.substr(dot);
    // A sign is not a digit of the first group.
    const size_t digits = !integer.empty() && (integer[0] == '-' || integer[0] == '+') ? 1 : 0;
    std::string out = integer.substr(0, digits);
    const size_t count = integer.size() - digits;
    for (size_t i = 0; i < count; ++i) {
        // A comma goes in wherever the digits still to come form whole groups of three. For
        // "1234567" that is at i = 1 (6 left) and i = 4 (3 left), giving "1,234,567". The i > 0
        // test stops a leading comma when the length itself is a multiple of three.
        if (i > 0 && (count - i) % 3 == 0) {
            out += ',';
        }
        out += integer[digits + i];
    }
    return out + fraction;
}

std::array<RankRow, kRankRows> RankRows(const CMD_S_RankList& record, const char (*rewards)[kRankTextSize]) {
    std::array<RankRow, kRankRows> rows;
    // A closed list leaves every row at its default, which is not shown.
    if (record.closed != 0) {
        return rows;
    }
    // The count comes from the message, so it is held to the row count before it indexes the
    // record's arrays, the rewards and the rows.
    const int count = gamecmd::ClampCount(record.count, kRankRows);
    for (int i = 0; i < count; ++i) {
        RankRow& row = rows[static_cast<size_t>(i)];
        row.shown = true;
        row.nickname = WireText(record.nick_name[i], sizeof record.nick_name[i]);
        if (rewards != nullptr) {
            row.reward = WireText(rewards[i], kRankTextSize);
        }
        char digits[32];
        std::snprintf(digits, sizeof digits, "%" PRId64, record.score[i]);
        row.score = addCommaToNumber(digits);
    }
    return rows;
}

// ---- Switch-room box ----------------------------------------------------

const char* TipRoomText(bool limitReached, int serverId) {
    // The limit case is decided first, so the server id matters only when the player has too
    // little for the room. An id of 0 or below then offers leaving, and a positive one offers
    // moving to a lower room.
    if (limitReached) {
        return "恭喜您赢到该房间限制上限,请前往更高级渔场,点击[确定]立即前往！";
    }
    if (serverId <= 0) {
        return "您当前渔币已低于该渔场最低要求,不能继续在该渔场打鱼,点击[确定]立即离开！";
    }
    return "您当前渔币已低于该渔场最低要求,请前往其它低等级渔场,点击[确定]立即前往！";
}

// Starting from 2, the first call returns "(1)"; the second reaches 0, returns the empty string
// and refills the counter. The caller must treat the empty string as the end, because the counter
// itself no longer shows it.
std::string TipRoomTick(int* secondsLeft) {
    *secondsLeft -= 1;
    if (*secondsLeft > 0) {
        char label[16];
        std::snprintf(label, sizeof label, "(%d)", *secondsLeft);
        return label;
    }
    *secondsLeft = kTipRoomSeconds;
    return std::string();
}

// ---- Cannon level -------------------------------------------------------

CannonStep StepCannonLevel(int level, int delta, bool busy) {
    CannonStep step;
    // The level is brought into range before stepping, so a stored level of 0 counts as 1 and a
    // plus step leads to 2.
    step.level = ShownCannonLevel(level);
    if (busy || delta == 0) {
        return step;
    }
    // Only the sign of delta counts: +5 moves up one level, just as +1 does. At either end the
    // level stays put, accepted stays false and the toast gives the reason.
    const int next = step.level + (delta > 0 ? 1 : -1);
    if (next > kMaxCannonLevel) {
        step.toast = kTextCannonTop;
    } else if (next < kMinCannonLevel) {
        step.toast = kTextCannonBottom;
    } else {
        step.level = next;
        step.accepted = true;
    }
    return step;
}

int ShownCannonLevel(int level) {
    return level >= kMinCannonLevel && level <= kMaxCannonLevel ? level : kMinCannonLevel;
}

std::string CannonPreviewPicture(int level) {
    char name[40];
    // Levels 2 and 3 share one picture, and a level outside the range falls back to the picture of
    // level 1.
    std::snprintf(name, sizeof name, "image/cannon/gun1_%d.png", ShownCannonLevel(level) == 1 ? 1 : 5);
    return name;
}

const char* CannonStepAnimation(int level) {
    return ShownCannonLevel(level) == 1 ? "Animation cannon2_normal" : "Animation cannon2sj_normal";
}

}  // namespace gamedialogs
