/*
 * Holds the arithmetic of the sign-in wheel: where it stops, how a prize looks, where tiles sit
 * and how the winners' text scrolls. A prize type drives both the stop angle and the pictures, so
 * those two mappings must change together. The overflow measured by `BuildWinnersText` is the
 * distance `Marquee` needs in `Reset` before `Tick` moves the label.
 */
#include "Views/Dialogs/SignInWheelRules.h"

#include <cstring>

#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "Common/ScoreMath.h"
#include "Common/Utf8Text.h"
#include "GameChat/ChatRules.h"
#include "GlobalDef/CMD_ToolServer.h"

namespace wheelrules {

int SegmentOf(int prizeType) {
    // Adding `kSegments` keeps the remainder from going negative. With eight segments, type 1
    // gives 7, type 2 gives 0 and type -1 gives 5.
    const int mod = ((prizeType % kSegments) + kSegments) % kSegments;
    return (mod + 6) % kSegments;
}

float StopAngleOf(int prizeType) {
    return kFullTurnsDegrees + kSegmentDegrees * static_cast<float>(SegmentOf(prizeType));
}

PrizeLook LookOf(int prizeType) {
    static constexpr PrizeLook kLooks[] = {
        {"tipone6s.png", false, "qiudou.png", "ipone6s.png"},
        {"tqiudou1.png", true, "qiudou.png", "qiudou1.png"},
        {"tqiudou1.png", true, "qiudou.png", "qiudou4.png"},
        {"tqiudou1.png", true, "qiudou.png", "qiudou2.png"},
        {"tjingdongka.png", false, "qiudou.png", "jingdongka.png"},
        {"tqiudou1.png", true, "qiudou.png", "qiudou3.png"},
        {"tqiudou1.png", true, "qiudou.png", "qiudou3.png"},
        {"jiangjuan.png", true, "zhang.png", "juangjuan.png"},
    };
    // Types count from 1 while the table counts from 0. Others get a null first picture and no
    // amount row, so `ShowsAmount` is false for them.
    if (prizeType < 1 || prizeType > kSegments) {
        return {nullptr, false, "qiudou.png", "qiudou3.png"};
    }
    return kLooks[prizeType - 1];
}

bool ShowsAmount(int prizeType, long amount) {
    return LookOf(prizeType).amountRow && amount >= 1;
}

long PrizeAmount(int32_t first, int32_t second) {
    return scoremath::SaturatedAdd(first, second, "wheel prize amount");
}

eng::Vec2 TilePosition(int index, const eng::Size& frame, const eng::Size& tile) {
    const int row = index <= 4 ? 0 : 1;
    const int column = index - 5 * row;
    // Six equal gaps surround five columns, cut to whole points: a width of 650 leaves 45 and a
    // gap of 7. Index 7 is row 1, column 2; row 0 has the larger y.
    const float g = static_cast<float>(static_cast<int>((frame.width - 605.f) / 6.f));
    const float h = static_cast<float>(static_cast<int>((frame.height - 198.f) / 3.f));
    const float x = static_cast<float>(column + 1) * g + (static_cast<float>(column) + 0.5f) * tile.width;
    const float y = row == 0 ? 2.f * h + 1.5f * tile.height : h + 0.5f * tile.height;
    return {x, y};
}

Winner WinnerOf(const CMD_GP_RequestPCLotteryRecord& row) {
    return {FieldText(row.szNickName, sizeof(row.szNickName)), FieldText(row.szPrize, sizeof(row.szPrize))};
}

WinnersText BuildWinnersText(const std::vector<Winner>& winners) {
    WinnersText out;
    for (const Winner& winner : winners) {
        const std::string line =
            a2u(winner.nickName.c_str()) + "  " + kTextWon + "  " + a2u(winner.prize.c_str());
        out.text += CutUtf8(line, kLineLimit - 1) + "\n";
        out.overflow += kLineHeight;
    }
    out.overflow -= kOverflowSlack;
    if (out.overflow < 0) {
        out.overflow = 0;
    }
    return out;
}

void Marquee::Reset(int newOverflow) {
    overflow = newOverflow;
    offset = 0;
    labelY = static_cast<float>(kWindowHeight);
    fromBelow = false;
}

void Marquee::Tick(size_t rows) {
    if (rows <= kScrollingRows) {
        return;
    }
    labelY += kScrollStep;
    offset += static_cast<int>(kScrollStep);
    // The first pass starts at the window height and travels only the overflow. Later passes
    // restart at 0, so they need one window height more.
    const int limit = overflow + (fromBelow ? kWindowHeight : 0);
    if (offset > limit) {
        offset = 0;
        labelY = 0.f;
        fromBelow = true;
    }
}

}  // namespace wheelrules
