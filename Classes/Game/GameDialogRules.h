// The game's dialog messages and the numbers of its dialogs, apart from any
// node: the rank list (GAME_S_RANK_TOP10 and its request), the cannon level
// (GAME_S_UP_CANNON_RESULT and GAME_C_UP_CANNON_LV), the switch-room offer
// (GAME_S_SWITCH_ROOM); the rank list's rows and comma grouping, the
// switch-room box's text and count-down, the cannon-level steps.
//
// The handlers take what they need from a host (the game manager's own in
// the game, a recording one in tests) and return 0 for a wrong size, as
// every game handler does.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct CMD_S_RankList;

namespace gamedialogs {

// ---- Messages -----------------------------------------------------------

// What the dialog handlers ask of the game.
class CDialogMessageHost {
public:
    virtual ~CDialogMessageHost() = default;
    virtual uint16_t MyChair() const = 0;
    // My user record exists.
    virtual bool HasMe() const = 0;
    virtual bool HasCannonManager() const = 0;
    virtual bool HasControls() const = 0;
    virtual int CannonLevel(uint16_t chair) const = 0;
    // Sets the chair's level and redraws its seat.
    virtual void SetCannonLevel(uint16_t chair, int level) = 0;
    virtual void UpdateRankList(const CMD_S_RankList& record) = 0;
    virtual void ShowTipRoom(bool limitReached, int serverId) = 0;
    virtual void Toast(const std::string& textUtf8) = 0;
    // A game message (main 100) to the server.
    virtual void Send(uint16_t sub, const void* data, uint16_t size) = 0;
};

bool OnRankTop10(CDialogMessageHost& host, const void* data, uint16_t size);
bool OnUpCannonResult(CDialogMessageHost& host, const void* data, uint16_t size);
bool OnSwitchRoom(CDialogMessageHost& host, const void* data, uint16_t size);

// GAME_C_REQUEST_RANK_LIST {open}, for my chair 0..3 only.
void SendRequestRankList(CDialogMessageHost& host, bool open);
// GAME_C_UP_CANNON_LV {my chair, level}, only for a level 1..3 that differs
// from my chair's level and while my user record exists.
void SendUpCannonLv(CDialogMessageHost& host, int level);

// A fixed GB2312 text of the wire as UTF-8 ("" for an empty field).
std::string WireText(const char* field, size_t capacity);

// ---- Rank list ----------------------------------------------------------

inline constexpr int kRankRows = 10;
inline constexpr int kRankTextSize = 64;

// "1234567" -> "1,234,567"; the part from the last "." on is kept as it is.
std::string addCommaToNumber(const std::string& number);

struct RankRow {
    bool shown = false;
    std::string nickname;  // UTF-8, shown as plain text
    std::string score;     // with commas
    std::string reward;    // UTF-8
};
// The ten rows of a rank record; `rewards` are the configuration's texts
// beside the places (null: none).
std::array<RankRow, kRankRows> RankRows(const CMD_S_RankList& record, const char (*rewards)[kRankTextSize]);

// ---- Switch-room box ----------------------------------------------------

inline constexpr int kTipRoomSeconds = 30;
inline constexpr const char* kTipRoomFirstLabel = "(10)";
const char* TipRoomText(bool limitReached, int serverId);
// One tick of the count-down: the seconds drop by one; the label to show
// while they stay above 0, or "" when the time is up (and they start at
// kTipRoomSeconds again).
std::string TipRoomTick(int* secondsLeft);

// ---- Cannon level -------------------------------------------------------

inline constexpr int kMinCannonLevel = 1;
inline constexpr int kMaxCannonLevel = 3;
inline constexpr const char* kTextCannonTop = "炮台最高升级到3级!";
inline constexpr const char* kTextCannonBottom = "炮台最低降级到1级!";

struct CannonStep {
    int level = 1;                // the dialog's level afterwards
    bool accepted = false;        // a valid step: animate and send
    const char* toast = nullptr;  // the refusal at an end
};
// A plus (+1) or minus (-1) step from `level`; none while `busy`.
CannonStep StepCannonLevel(int level, int delta, bool busy);
// The level the dialog shows for a chair's level (outside 1..3: 1).
int ShownCannonLevel(int level);
// The preview cannon of a level: "image/cannon/gun1_1.png" at level 1,
// "image/cannon/gun1_5.png" above.
std::string CannonPreviewPicture(int level);
// The step animation of a level.
const char* CannonStepAnimation(int level);

}  // namespace gamedialogs
