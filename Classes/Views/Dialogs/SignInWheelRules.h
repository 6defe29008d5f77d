// The sign-in wheel's rules apart from its nodes: where the pointer stops
// for a prize type, what the prize boxes show for it, the winners text and
// the winners marquee, and where the ten-draw tiles stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"

struct CMD_GP_RequestPCLotteryRecord;

namespace wheelrules {

// ---- Texts ---------------------------------------------------------------
inline constexpr const char* kTextOnePrice = "10W豆/次";
inline constexpr const char* kTextTenPrice = "100W豆/次";
inline constexpr const char* kTextFree = "免费";
inline constexpr const char* kTextTitle = "今日中奖名单";
inline constexpr const char* kTextWon = "抽中";

// ---- The pointer -----------------------------------------------------------
inline constexpr int kSegments = 8;
inline constexpr float kSegmentDegrees = 45.f;
inline constexpr float kFullTurnsDegrees = 1080.f;
inline constexpr float kSpinSeconds = 5.f;
inline constexpr float kPauseSeconds = 1.f;
// The segment a prize type stops at: ((type mod 8) + 6) mod 8, the modulo
// taken into 0..7 for negative types too.
int SegmentOf(int prizeType);
// The pointer's rotation at the stop: 1080 + 45 × segment degrees.
float StopAngleOf(int prizeType);

// ---- The prize boxes -------------------------------------------------------
inline constexpr const char* kPictureFolder = "image/QianDao/";
struct PrizeLook {
    const char* boxPicture;   // the single-draw box's picture, null for none
    bool amountRow;           // the single-draw box shows the amount
    const char* unitPicture;  // after the amount
    const char* tilePicture;  // the ten-draw box's tile
};
// The look of a type (any type outside 1..8: no picture, no amount row, the
// "qiudou3.png" tile). Picture names are file names in kPictureFolder.
PrizeLook LookOf(int prizeType);
// Whether the single-draw box shows the amount row.
bool ShowsAmount(int prizeType, long amount);
// The two amounts of a draw as one, saturating instead of overflowing.
long PrizeAmount(int32_t first, int32_t second);

// The ten-draw box: draw i (0..9) on row 0 (i <= 4) or 1, column i - 5 row;
// gaps g = (frame width - 605) / 6, h = (frame height - 198) / 3 cut to whole
// points.
eng::Vec2 TilePosition(int index, const eng::Size& frame, const eng::Size& tile);

// ---- The winners -----------------------------------------------------------
inline constexpr size_t kLineLimit = 63;  // bytes of a line with its line feed
inline constexpr int kLineHeight = 20;
inline constexpr int kWindowHeight = 240;
inline constexpr int kOverflowSlack = 200;
inline constexpr size_t kScrollingRows = 12;  // more rows than this scroll
inline constexpr float kScrollStep = 8.f;
inline constexpr float kTickSeconds = 0.3f;

// One winner as the list keeps it: the texts still GB2312, each within its
// field.
struct Winner {
    std::string nickName;
    std::string prize;
};
// The winner of a wire row, each text read only within its field.
Winner WinnerOf(const CMD_GP_RequestPCLotteryRecord& row);

struct WinnersText {
    std::string text;  // UTF-8, one line per winner, each ending in "\n"
    int overflow = 0;  // how far the text reaches past the window
};
// Lines of "nick  抽中  prize\n" in list order, each cut on a character
// boundary to keep its line feed within the line limit; the overflow is
// 20 per line less 200, and 0 when that is negative.
WinnersText BuildWinnersText(const std::vector<Winner>& winners);

// The marquee of the winners label in its clipping window.
struct Marquee {
    int overflow = 0;
    int offset = 0;
    float labelY = static_cast<float>(kWindowHeight);
    bool fromBelow = false;  // the list has restarted from below the window

    // A fresh text: back at the top of the window.
    void Reset(int newOverflow);
    // One 0.3-s tick with `rows` winners: up by 8 when there are more than
    // 12; past the end the list enters again from below the window (after a
    // restart from below it runs the window's height further before it
    // restarts again, so every line passes through the window).
    void Tick(size_t rows);
};

}  // namespace wheelrules
