// The sign-in wheel's rules: the pointer's stop for each prize type, what
// the prize boxes show, the winners text and the winners marquee.
#include <gtest/gtest.h>

#include <cstring>

#include "Common/Convert.h"
#include "GlobalDef/CMD_ToolServer.h"
#include "Views/Dialogs/SignInWheelRules.h"
#include "engine/text/Utf8.h"

namespace {

using wheelrules::LookOf;

// One expected row, checked against both StopAngleOf and LookOf. The tile is compared as a string
// for every row, so unlike the box it must not be null.
struct PrizeCase {
    int type;
    float angle;
    const char* box;  // null: only the glow
    bool amountRow;
    const char* tile;
};
// Each angle equals 1080 + 45 * ((type - 2) mod 8), with the remainder taken as non-negative:
// three full turns plus the segment. Type 4 gives 1080 + 90 = 1170; type -1 gives remainder 5, so
// 1305. Types 1 and 9 share 1395 but not their pictures.
const PrizeCase kPrizes[] = {
    {1, 1395.f, "tipone6s.png", false, "ipone6s.png"},
    {2, 1080.f, "tqiudou1.png", true, "qiudou1.png"},
    {3, 1125.f, "tqiudou1.png", true, "qiudou4.png"},
    {4, 1170.f, "tqiudou1.png", true, "qiudou2.png"},
    {5, 1215.f, "tjingdongka.png", false, "jingdongka.png"},
    {6, 1260.f, "tqiudou1.png", true, "qiudou3.png"},
    {7, 1305.f, "tqiudou1.png", true, "qiudou3.png"},
    {8, 1350.f, "jiangjuan.png", true, "juangjuan.png"},
    {9, 1395.f, nullptr, false, "qiudou3.png"},
    {0, 1350.f, nullptr, false, "qiudou3.png"},
    {-1, 1305.f, nullptr, false, "qiudou3.png"},
    {-7, 1395.f, nullptr, false, "qiudou3.png"},
};

TEST(WheelRules, EachPrizeTypeStopsAtItsSegmentAndShowsItsPictures) {
    for (const PrizeCase& c : kPrizes) {
        EXPECT_FLOAT_EQ(wheelrules::StopAngleOf(c.type), c.angle) << c.type;
        const wheelrules::PrizeLook look = LookOf(c.type);
        if (c.box == nullptr) {
            EXPECT_EQ(look.boxPicture, nullptr) << c.type;
        } else {
            // A null here ends the whole test, so the rows after it go unchecked; the streamed
            // type tells which row it was.
            ASSERT_NE(look.boxPicture, nullptr) << c.type;
            EXPECT_STREQ(look.boxPicture, c.box) << c.type;
        }
        EXPECT_EQ(look.amountRow, c.amountRow) << c.type;
        EXPECT_STREQ(look.tilePicture, c.tile) << c.type;
    }
    EXPECT_STREQ(LookOf(8).unitPicture, "zhang.png");
    EXPECT_STREQ(LookOf(2).unitPicture, "qiudou.png");
}

TEST(WheelRules, TheAmountRowNeedsAnAmountAndAnAmountType) {
    EXPECT_FALSE(wheelrules::ShowsAmount(5, 500));  // the shopping card: picture only
    EXPECT_FALSE(wheelrules::ShowsAmount(2, 0));
    EXPECT_TRUE(wheelrules::ShowsAmount(2, 1));
    EXPECT_FALSE(wheelrules::ShowsAmount(9, 100));
    // The two amounts add up without overflowing.
    EXPECT_EQ(wheelrules::PrizeAmount(2147483647, 5), 2147483647L);
    // The sum is held at the 32-bit limits at both ends, even where long is wider. The minimum is
    // written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(wheelrules::PrizeAmount(-2147483647 - 1, -1), -2147483647L - 1);
    EXPECT_EQ(wheelrules::PrizeAmount(300, 200), 500L);
}

TEST(WheelRules, TenDrawTilesFillTwoRowsOfFive) {
    const eng::Size frame{665.f, 234.f};  // gaps 10 and 12
    // Five tiles leave 665 - 605 = 60 points for six gaps, two rows leave 234 - 198 = 36 for
    // three. Positions are tile centres, and the first row has the larger y.
    const eng::Size tile{121.f, 99.f};
    EXPECT_EQ(wheelrules::TilePosition(0, frame, tile), eng::Vec2(10.f + 60.5f, 24.f + 148.5f));
    EXPECT_EQ(wheelrules::TilePosition(4, frame, tile), eng::Vec2(50.f + 4.5f * 121.f, 24.f + 148.5f));
    EXPECT_EQ(wheelrules::TilePosition(5, frame, tile), eng::Vec2(10.f + 60.5f, 12.f + 49.5f));
    // Gaps are cut to whole points.
    EXPECT_EQ(wheelrules::TilePosition(0, {610.f, 200.f}, tile).x, 60.5f);
}

// Takes lengths because a full field has no terminator. The zeroed record ends shorter texts, and
// longer ones are cut to the field's size.
CMD_GP_RequestPCLotteryRecord Row(const char* nickGb, size_t nickLength, const char* prizeGb,
                                  size_t prizeLength) {
    CMD_GP_RequestPCLotteryRecord row;
    std::memset(&row, 0, sizeof(row));
    std::memcpy(row.szNickName, nickGb, std::min(nickLength, sizeof(row.szNickName)));
    std::memcpy(row.szPrize, prizeGb, std::min(prizeLength, sizeof(row.szPrize)));
    return row;
}

TEST(WheelRules, WinnerLinesStayWithinTheirFieldsAndEndOnACharacter) {
    const std::string nick = u2a("幸运玩家");
    const std::string prize = u2a("1000金币");
    // A row whose fields are filled to the last byte, without a NUL.
    const std::string fullNick(32, 'A');
    std::string fullPrize;
    // Each character is two bytes in the GB encoding, so 32 rounds fill the field exactly.
    while (fullPrize.size() < 64) {
        fullPrize += u2a("金");
    }
    const std::vector<wheelrules::Winner> winners = {
        wheelrules::WinnerOf(Row(nick.c_str(), nick.size(), prize.c_str(), prize.size())),
        wheelrules::WinnerOf(Row(fullNick.data(), 32, fullPrize.data(), 64)),
    };
    EXPECT_EQ(winners[1].nickName.size(), 32u);
    EXPECT_EQ(winners[1].prize.size(), 64u);
    // The winners still hold GB bytes; the built text is UTF-8, where the 64-byte prize would need
    // 96 bytes.
    const wheelrules::WinnersText text = wheelrules::BuildWinnersText(winners);
    const size_t first = text.text.find('\n');
    EXPECT_EQ(text.text.substr(0, first), "幸运玩家  抽中  1000金币");
    const std::string second = text.text.substr(first + 1);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back(), '\n');
    EXPECT_LE(second.size(), wheelrules::kLineLimit);
    // A character cut in the middle would decode to the replacement character.
    EXPECT_EQ(eng::text::decodeUtf8(second).find(U'\uFFFD'), std::u32string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(second.rfind(std::string(32, 'A') + "  抽中  金", 0), 0u);
    EXPECT_EQ(text.overflow, 0);
}

TEST(WheelRules, OverflowIsTwentyALineBeyondTenLines) {
    const std::vector<wheelrules::Winner> thirteen(13, wheelrules::Winner{"a", "b"});
    // (13 - 10) * 20 = 60.
    EXPECT_EQ(wheelrules::BuildWinnersText(thirteen).overflow, 60);
    EXPECT_EQ(wheelrules::BuildWinnersText({}).overflow, 0);
    EXPECT_TRUE(wheelrules::BuildWinnersText({}).text.empty());
}

TEST(WheelRules, TheMarqueeScrollsPastTheEndAndEntersAgainFromBelow) {
    wheelrules::Marquee marquee;
    // The overflow is already 60 here, so the row count passed to Tick is what holds twelve rows
    // still.
    marquee.Reset(60);
    // Twelve rows stand still.
    marquee.Tick(12);
    EXPECT_EQ(marquee.labelY, 240.f);
    // Thirteen: 8 a tick until the offset passes 60 (eight ticks).
    for (int i = 0; i < 7; ++i) {
        marquee.Tick(13);
    }
    EXPECT_EQ(marquee.offset, 56);
    EXPECT_EQ(marquee.labelY, 296.f);
    // The eighth tick would reach 64, past 60, so the offset wraps to 0.
    marquee.Tick(13);
    EXPECT_EQ(marquee.offset, 0);
    EXPECT_EQ(marquee.labelY, 0.f);
    // From below it runs the window's height further, so every line shows.
    int ticks = 0;
    // The offset starts at 0, so without the tick check the loop would never run.
    while (marquee.offset != 0 || ticks == 0) {
        marquee.Tick(13);
        ++ticks;
    }
    // 37 ticks reach 296, still within 300; the 38th passes it and wraps.
    EXPECT_EQ(ticks, (60 + 240) / 8 + 1);
    EXPECT_EQ(marquee.labelY, 0.f);
    // A fresh text starts at the top again.
    marquee.Reset(10);
    EXPECT_EQ(marquee.labelY, 240.f);
    EXPECT_FALSE(marquee.fromBelow);
}

}  // namespace
