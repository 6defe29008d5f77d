/*
 * Turns match records and numbers into the button choices, texts and file name that the match room
 * shows. The functions keep no state and share only the constants below, so they can be called in
 * any order. An out-of-range rank, cell, index or match state gives an empty string, 0 or false.
 * Server text is read with RoomFieldText, which stops at the field's end, and is converted with
 * a2u where it may hold more than digits.
 */
#include "Views/Scenes/Gamescene/MatchRules.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Common/Convert.h"
#include "Common/Utf8Text.h"
#include "Views/Scenes/Gamescene/RoomMessage.h"

namespace matchrules {

namespace {

constexpr const char* kRankTitles[] = {"第一名", "第二名", "第三名"};
constexpr size_t kAwardLineBytes = 100;   // 99 and the NUL
constexpr size_t kAwardTitleBytes = 128;  // 127 and the NUL

}  // namespace

// States 0 and 1 differ only for a player who has signed up: withdraw in 0, enter in 1. States 2
// and 3 ignore signedUp. For any other state *out is not written, so the caller must check the
// result before using it.
bool SignUpButtonFor(uint16_t state, bool signedUp, SignUpButton* out) {
    switch (state) {
        case 0:
            *out = signedUp ? SignUpButton{kPictureWithdraw, SignUpAction::Withdraw}
                            : SignUpButton{kPictureSignUp, SignUpAction::SignUp};
            return true;
        case 1:
            *out = signedUp ? SignUpButton{kPictureEnter, SignUpAction::Enter}
                            : SignUpButton{kPictureSignUp, SignUpAction::SignUp};
            return true;
        case 2:
            *out = SignUpButton{kPictureEnter, SignUpAction::Enter};
            return true;
        case 3:
            *out = SignUpButton{kPictureSignUp, SignUpAction::SignUp};
            return true;
        default:
            return false;
    }
}

std::string StartLeftText(int64_t seconds) {
    // Whole hours are dropped: 3725 seconds leave 125 and read "02:05", and 3600 reads "00:00".
    const int64_t rest = seconds % 3600;
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d", static_cast<int>(rest / 60), static_cast<int>(rest % 60));
    return text;
}

std::string SignupLeftText(int64_t seconds) {
    char text[40];
    // The hours are not wrapped: 3725 reads "01:02:05" and 360000 reads "100:00:00".
    std::snprintf(text, sizeof(text), "%02lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                  static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
    return text;
}

std::string AwardLineText(const CMD_GR_MatchAwardLines& lines, int i) {
    if (i < 0 || i >= 4) {
        return {};
    }
    // The GB2312 join is cut before conversion, as the line's buffer holds it.
    std::string joined = RoomFieldText(lines.szTitle[i], sizeof(lines.szTitle[i])) +
                         RoomFieldText(lines.szText[i], sizeof(lines.szText[i]));
    // The limit counts GB2312 bytes: 100 joined bytes are cut to 99, and the UTF-8 result may be
    // longer than that.
    if (joined.size() >= kAwardLineBytes) {
        joined.resize(kAwardLineBytes - 1);
    }
    return a2u(joined.c_str());
}

int RewardRowCount(const CMD_GR_MatchRewardTable& table) {
    if (table.lRowCount < 0) {
        return 0;
    }
    return table.lRowCount > CMD_GR_MatchRewardTable::kMaxRows ? CMD_GR_MatchRewardTable::kMaxRows
                                                               : table.lRowCount;
}

std::string RewardLineText(const CMD_GR_MatchRewardTable& table, int rank) {
    if (rank < 1 || rank > 3) {
        return {};
    }
    const int32_t beans = table.lBeans[rank - 1];
    const int32_t tickets = table.lTickets[rank - 1];
    const char* title = kRankTitles[rank - 1];
    char text[128];
    // For rank 1, 500 beans and 20 vouchers give "第一名:500秋豆+20奖券". An amount of 0 or less drops
    // out together with its unit.
    if (beans > 0 && tickets > 0) {
        std::snprintf(text, sizeof(text), "%s:%d秋豆+%d奖券", title, beans, tickets);
    } else if (beans > 0) {
        std::snprintf(text, sizeof(text), "%s:%d秋豆", title, beans);
    } else if (tickets > 0) {
        std::snprintf(text, sizeof(text), "%s:%d奖券", title, tickets);
    } else {
        return {};
    }
    return text;
}

int RankOfCell(int rowCount, int cell) {
    if (cell < 0 || cell >= rowCount) {
        return 0;
    }
    // With 5 rows, cell 0 shows rank 5 and cell 4 shows rank 1. Ranks start at 1, which leaves 0
    // free to mean no row.
    return rowCount - cell;
}

std::string RankText(int rank) {
    if (rank < 1) {
        return {};
    }
    char text[32];
    std::snprintf(text, sizeof(text), "第%d名", rank);
    return text;
}

std::string RowRankText(const CMD_GR_MatchRewardTable& table, int rank) {
    if (rank < 1 || rank > CMD_GR_MatchRewardTable::kMaxRows) {
        return {};
    }
    // No conversion is needed for digits, which are the same bytes in GB2312 and UTF-8.
    return RoomFieldText(table.szRankText[rank - 1], sizeof(table.szRankText[rank - 1]));
}

std::string AwardTitle(const CMD_GR_MatchResutAwards& result) {
    if (result.lRank <= 0) {
        return {};
    }
    const std::string name = a2u(RoomFieldText(result.szMatchName, sizeof(result.szMatchName)).c_str());
    char text[256];
    std::snprintf(text, sizeof(text), "恭喜您在 %s 中获得第 %d 名!", name.c_str(), result.lRank);
    // The buffer is larger than the limit, so a character split at the buffer's end lies beyond
    // the bytes that are kept.
    return CutUtf8(text, kAwardTitleBytes - 1);
}

std::string AwardText(const CMD_GR_MatchResutAwards& result, int i) {
    // The rank test matches AwardTitle's, so no award text appears without a title.
    if (result.lRank <= 0 || i < 0 || i >= 3) {
        return {};
    }
    return a2u(RoomFieldText(result.szAward[i], sizeof(result.szAward[i])).c_str());
}

std::string AwardFileName(uint64_t milliseconds) {
    char name[64];
    std::snprintf(name, sizeof(name), "matchresult_%" PRIu64 ".png", milliseconds);
    return name;
}

}  // namespace matchrules
