// The prize exchange's rules apart from its nodes: the phone number's check
// and cut, the recent-exchange records of the user service and the marquee
// built from them, and the road a goods row takes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace exchangerules {

inline constexpr const char* TEXT_CONFIRM = "您确定要兑换当前物品吗?";
inline constexpr const char* TEXT_PHONE_HOLDER = "点击输入手机号码";
inline constexpr const char* TEXT_BAD_PHONE = "输入的手机号码不合法,请查正后重新输入!";
inline constexpr size_t PHONE_MAX_BYTES = 18;
inline constexpr int RECORD_ROWS = 10;
inline constexpr float MARQUEE_START_X = 684.f;
inline constexpr float MARQUEE_STEP = 2.f;

struct Record {
    int32_t id = 0;
    char accounts[32] = {};  // UTF-8
    char goodsName[50] = {};
};
using Records = std::array<Record, RECORD_ROWS>;

// The phone box keeps its first 18 bytes (never half a character).
std::string CutPhone(std::string_view text);
// The digit 1 and ten more digits, nothing else.
bool PhoneValid(const std::string& text);

// {"ResultCount" > 0, "Result": [...]}: row i below 10 with "ID" (number),
// "UserID", "Accounts" (string), "GoodID" and "GoodName" (string) fills
// record i; other rows leave theirs. False when nothing was read.
bool ParseRecords(std::string_view body, Records* records);
// "玩家[%s] 刚刚兑换了 [%s]     " for every record with an id above 0 and a
// goods name, each piece at most 127 bytes.
std::string MarqueeText(const Records& records);
// The marquee's next x: back to the start once it has run out on the left.
float RollX(float x, float width);

// Goods of a kind below 1 are exchanged for score after a yes/no box; the
// others are sent to a phone number.
enum class GoodsRoad { None, Score, Phone };
GoodsRoad RoadOf(int32_t kind, uint32_t goodsId);

}  // namespace exchangerules
