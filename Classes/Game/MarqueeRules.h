// The in-game system-message banner's rules apart from its nodes: the text
// it takes (bounded, cut at a character boundary), the line width it lays
// the text out for, and the scroll of its text node; and the reading of the
// in-game first-recharge reply.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marquee {

inline constexpr float kStartX = 560.f;
inline constexpr float kLabelX = 700.f;
inline constexpr float kTextY = 25.f;
// Units per frame, whatever the frame time.
inline constexpr float kStep = 4.f;
inline constexpr int kFontSize = 22;
inline constexpr const char* kFont = "simhei";
inline constexpr float kClipHeight = 46.f;
inline constexpr float kClipInset = 46.f;
// The longest text the banner takes, in bytes; longer ones are cut at a
// character boundary.
inline constexpr size_t kMaxTextBytes = 1024;
// The widest line the width count is asked for, in units (half the font
// size each).
inline constexpr int kMaxLineUnits = 4096;

// The text as the banner shows it.
std::string BannerText(const char* text);
// The line width in units for a node `width` wide (one unit is half the font
// size), within 1..kMaxLineUnits.
int LineUnits(float width);
// The line width the banner's text is laid out for: the node's width, but
// never less than the text's own width in units, so that the one line the
// banner scrolls is not broken where the font's widths differ from the unit
// count.
int BannerLineUnits(float width, int textUnits);

// The text node's scroll.
struct Scroll {
    float x = kStartX;
    float width = 0.f;
    bool running = false;
};
void Start(Scroll* scroll, float width);
// One frame: moves the text on, or, once its right end has passed the left
// edge, stops and returns false (the banner hides).
bool Step(Scroll* scroll);

// ---- The in-game first-recharge request -------------------------------------
inline constexpr const char* kFirstPayTag = "GET_FirstPay";
inline constexpr const char* kFirstPayPath = "/AnySDK/FirstRechargeByUserID.aspx";
// The channel whose players choose a pay type instead of the shop.
inline constexpr const char* kChoiceChannel = "vornalk8";
inline constexpr int kFirstRechargeGuardTag = 25;
enum class FirstPayAnswer { None, Toast, Open };
struct FirstPayReply {
    FirstPayAnswer answer = FirstPayAnswer::None;
    std::string text;  // the toast
};
// An object with a number "ResultCode": not 0 shows its text "ResultMsg";
// 0 with an array "ResultList" that has an element holding "FirstRecharge"
// opens the offer once. Anything else is None.
FirstPayReply ReadFirstPayReply(std::string_view body);

}  // namespace marquee
