// Line layout rules on made-up metrics: every Latin letter 10 units, a space
// 5, a CJK character 20, at 1 unit = 1 pixel, line height 12.
#include <gtest/gtest.h>

#include "engine/text/TextLayout.h"
#include "engine/text/Utf8.h"

namespace eng::text {
namespace {

class FixedAdvances : public GlyphAdvances {
public:
    int advanceUnits(char32_t c) const override {
        if (isBreakingSpace(c))
            return 5;
        if (isCjk(c))
            return 20;
        return 10;
    }
};

constexpr FontMetrics kMetrics{100, 9, -3, 12};  // 100 upem at size 100: 1 unit = 1 px

struct Laid {
    std::vector<std::string> lines;
    std::vector<float> widths;
    TextLayout layout;
};

std::string encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

Laid lay(const std::string& utf8, Size box, TextHAlignment h = TextHAlignment::Left,
         TextVAlignment v = TextVAlignment::Top) {
    FixedAdvances advances;
    const std::u32string text = decodeUtf8(utf8);
    Laid out;
    out.layout = layoutText(text, kMetrics, advances, 100.f, box, h, v);
    for (const LayoutLine& line : out.layout.lines) {
        out.lines.push_back(encode(text.substr(line.begin, line.end - line.begin)));
        out.widths.push_back(line.width);
    }
    return out;
}

using Lines = std::vector<std::string>;

TEST(TextLayout, ContentSizeWithoutBox) {
    struct Case {
        const char* text;
        Size size;
        size_t lines;
    } cases[] = {
        {"", {0, 0}, 0},
        {"abc", {30, 12}, 1},
        {"ab\nabcd\n", {40, 36}, 3},  // a trailing newline starts an empty line
        {"\n", {0, 24}, 2},
        {"a b", {25, 12}, 1},  // spaces count in the width
        {"中文", {40, 12}, 1},
        {"a very long line that is never wrapped without a box", {0, 12}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Laid laid = lay(c.text, Size());
        if (c.size.width > 0 || c.lines == 0) {
            EXPECT_EQ(laid.layout.contentSize.width, c.size.width);
        }
        EXPECT_EQ(laid.layout.contentSize.height, c.size.height);
        EXPECT_EQ(laid.lines.size(), c.lines);
    }
}

TEST(TextLayout, WrapsAtTheBoxWidth) {
    struct Case {
        const char* text;
        float width;
        Lines lines;
    } cases[] = {
        // Breaks after spaces; the space stays at the end of its line.
        {"aaa bbb ccc", 75, {"aaa bbb ", "ccc"}},
        {"aaa bbb", 30, {"aaa ", "bbb"}},
        // Trailing spaces hang past the edge instead of wrapping.
        {"aaa     bbb", 30, {"aaa     ", "bbb"}},
        // An over-long word breaks between characters.
        {"abcdefgh", 30, {"abc", "def", "gh"}},
        {"ab abcdefgh", 30, {"ab ", "abc", "def", "gh"}},
        // Between CJK characters, and between CJK and Latin text.
        {"中文中文中", 60, {"中文中", "文中"}},
        {"ab中文", 40, {"ab中", "文"}},
        {"ab中", 30, {"ab", "中"}},
        {"中文ab", 50, {"中文", "ab"}},
        // A character wider than the box still gets a line of its own.
        {"中中", 10, {"中", "中"}},
        // Explicit newlines are kept inside wrapped text.
        {"ab\ncd ef", 40, {"ab", "cd ", "ef"}},
        // Exactly the box width fits.
        {"abcd", 40, {"abcd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Laid laid = lay(c.text, Size(c.width, 0));
        EXPECT_EQ(laid.lines, c.lines);
        EXPECT_EQ(laid.layout.contentSize, Size(c.width, 12.f * float(c.lines.size())));
    }
}

TEST(TextLayout, WrappedLineWidthLeavesOutHangingSpaces) {
    Laid laid = lay("aaa bbb", Size(30, 0), TextHAlignment::Right);
    ASSERT_EQ(laid.widths.size(), 2u);
    EXPECT_EQ(laid.widths[0], 30.f);
    EXPECT_EQ(laid.layout.lines[0].x, 0.f);
}

TEST(TextLayout, FixedBoxAlignsAndKeepsItsSize) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float x;
        float top;
    } cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 0, 0},
        {TextHAlignment::Center, TextVAlignment::Center, 35, 44},
        {TextHAlignment::Right, TextVAlignment::Bottom, 70, 88},
    };
    for (const Case& c : cases) {
        Laid laid = lay("abc", Size(100, 100), c.h, c.v);
        EXPECT_EQ(laid.layout.contentSize, Size(100, 100));
        ASSERT_EQ(laid.lines.size(), 1u);
        EXPECT_EQ(laid.layout.lines[0].x, c.x);
        EXPECT_EQ(laid.layout.top, c.top);
    }
    // Overflowing text keeps the box; the lines past it are clipped when drawn.
    Laid tall = lay("aaa aaa aaa aaa", Size(30, 20));
    EXPECT_EQ(tall.layout.contentSize, Size(30, 20));
    EXPECT_EQ(tall.lines.size(), 4u);
}

TEST(TextLayout, CentresShorterLinesWithoutBox) {
    Laid laid = lay("abcd\nab", Size(), TextHAlignment::Center);
    ASSERT_EQ(laid.lines.size(), 2u);
    EXPECT_EQ(laid.layout.lines[0].x, 0.f);
    EXPECT_EQ(laid.layout.lines[1].x, 10.f);
}

TEST(TextLayout, PixelsRoundUp) {
    EXPECT_EQ(unitsToPixelsCeil(1024, 16.f, 2048), 8.f);  // exact stays exact
    EXPECT_EQ(unitsToPixelsCeil(1025, 16.f, 2048), 9.f);
    EXPECT_EQ(unitsToPixelsCeil(0, 16.f, 2048), 0.f);
    EXPECT_EQ(lineHeightFor(FontMetrics{2048, 1918, -483, 2401}, 20.f), 24.f);
}

TEST(Utf8, DecodesAndReplacesInvalidBytes) {
    struct Case {
        const char* bytes;
        std::u32string expected;
    } cases[] = {
        {"abc", U"abc"},
        {"\xE4\xB8\xAD\xE6\x96\x87", U"中文"},
        {"\xF0\x9F\x90\x9F", U"\U0001F41F"},
        {"a\xFF"
         "b",
         U"a\uFFFDb"},
        {"\x80\x80", U"\uFFFD\uFFFD"},  // stray continuation bytes
        {"\xE4\xB8", U"\uFFFD"},        // truncated at the end
        {"\xE4\xB8"
         "a",
         U"\uFFFDa"},                                       // truncated before ASCII
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(decodeUtf8(c.bytes), c.expected);
    }
}

}  // namespace
}  // namespace eng::text
