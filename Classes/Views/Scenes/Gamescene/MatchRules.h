// The match room's rules apart from its nodes: the count-down texts, the
// sign-up button's picture and action for a match state, the reward lines of
// the first three ranks, the reward table's rows and the award box's title
// and file name. The room scene, the award box and the reward table show
// what these return.
#pragma once

#include <cstdint>
#include <string>

#include "Common/UserManager.h"
#include "GlobalDef/CMD_RoomServer.h"

namespace matchrules {

// Pictures of the sign-up button.
inline constexpr const char* kPictureSignUp = "image/bisai/bm.png";
inline constexpr const char* kPictureWithdraw = "image/bisai/ts.png";
inline constexpr const char* kPictureEnter = "image/bisai/jr.png";

// What the sign-up button does when pressed.
enum class SignUpAction : int { SignUp = 0, Withdraw = 1, Enter = 2 };

struct SignUpButton {
    const char* picture;
    SignUpAction action;
};

// The button for a match state (0..3) and whether the player has signed up;
// false for any other state (the button stays as it is).
bool SignUpButtonFor(uint16_t state, bool signedUp, SignUpButton* out);
// Whether a user right carries the signed-up bit.
inline bool IsSignedUp(uint32_t right) {
    return (right & USER_RIGHT_MATCH_SIGNED_UP) != 0;
}

// The start count-down (2/305): "%02d:%02d" of the seconds modulo an hour.
// Only for values of 0 or more.
std::string StartLeftText(int64_t seconds);
// The sign-up count-down (7/401): "%02d:%02d:%02d".
std::string SignupLeftText(int64_t seconds);
// Award line i (title and text joined, at most 99 bytes, as UTF-8).
std::string AwardLineText(const CMD_GR_MatchAwardLines& lines, int i);

// The reward table's rows: its count clamped to 0..20.
int RewardRowCount(const CMD_GR_MatchRewardTable& table);
// The reward line of rank 1..3 shown on the panel (empty without beans and
// vouchers or for a rank beyond the table).
std::string RewardLineText(const CMD_GR_MatchRewardTable& table, int rank);
// The rank (1-based) a reward-table cell shows: the table fills bottom-up,
// so cell 0 is the last rank. 0 for a cell beyond the rows.
int RankOfCell(int rowCount, int cell);
// "第%d名" for a rank of 1 or more, empty otherwise.
std::string RankText(int rank);
// The rank text of a row (the digits the server sent), cut at its NUL.
std::string RowRankText(const CMD_GR_MatchRewardTable& table, int rank);

// The award box's title, "恭喜您在 %s 中获得第 %d 名!" (at most 127 bytes);
// empty for a rank of 0 or less.
std::string AwardTitle(const CMD_GR_MatchResutAwards& result);
// Award text i (0..2) as UTF-8; empty when it is empty.
std::string AwardText(const CMD_GR_MatchResutAwards& result, int i);
// The award box's picture, "matchresult_<ms>.png".
std::string AwardFileName(uint64_t milliseconds);

// Texts of the match room.
inline constexpr const char* kTextAwardsBelow = "奖励如下:";
inline constexpr const char* kTextSaved = "保存成功!";
inline constexpr const char* kTextMyRank = "我的排名：";
inline constexpr const char* kTextNotRanked = "未上榜";
inline constexpr const char* kTextRankColumn = "排名";
inline constexpr const char* kTextRewardColumn = "奖励";

}  // namespace matchrules
