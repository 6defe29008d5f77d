// GB2312 <-> UTF-8 and wide texts to UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Common/Convert.h"

namespace {

struct TextPair {
    const char* gb2312;
    const char* utf8;
};

// Byte escapes keep the table independent of the source file's encoding. The literals with a
// trailing A are split because a hex escape takes in as many hex digits as follow: "\xD4A" would
// be read as one escape.
const TextPair kKnownTexts[] = {
    {"\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},  // zhong wen
    {"abc 123", "abc 123"},                            // ASCII unchanged
    {"\xB2\xE2\xCA\xD4"
     "A",
     "\xE6\xB5\x8B\xE8\xAF\x95"
     "A"},                         // ce shi + A
    {"\xA1\xA1", "\xE3\x80\x80"},  // ideographic space
};

TEST(Convert, KnownTextsBothWays) {
    for (const TextPair& p : kKnownTexts) {
        EXPECT_EQ(a2u(p.gb2312), p.utf8) << p.utf8;
        EXPECT_EQ(u2a(p.utf8), p.gb2312) << p.utf8;
    }
}

// A null pointer is treated as an empty text, so callers may pass one.
TEST(Convert, EmptyAndNullGiveEmpty) {
    EXPECT_EQ(a2u(""), "");
    EXPECT_EQ(u2a(""), "");
    EXPECT_EQ(a2u(nullptr), "");
    EXPECT_EQ(u2a(nullptr), "");
}

// One bad sequence discards the whole result: "ab" followed by two bad bytes gives an empty string
// and not "ab". The same holds in the other direction.
TEST(Convert, TextsThatDoNotConvertGiveEmpty) {
    const char* notGb2312[] = {
        "\xD6",        // a lead byte with nothing after it
        "ab\xFF\xFF",  // bytes outside the code table
        "\xD6\x20",    // a lead byte followed by ASCII
    };
    for (const char* text : notGb2312) {
        EXPECT_EQ(a2u(text), "") << "a2u case " << text;
    }
    const char* notInGb2312[] = {
        "\xF0\x9F\x98\x80",  // an emoji
        "a\xE2\x82\xAC",     // the euro sign
        "\xC3\x28",          // broken UTF-8
        "\xE4\xB8",          // a UTF-8 sequence cut short
    };
    for (const char* text : notInGb2312) {
        EXPECT_EQ(u2a(text), "") << "u2a case";
    }
}

// Each character takes two bytes in GB2312 and three in UTF-8, so 4000 bytes become 6000. An
// output sized by the input length would cut the text.
TEST(Convert, LongTextsConvertWhole) {
    std::string gb, utf8;
    for (int i = 0; i < 2000; ++i) {
        gb += "\xD6\xD0";
        utf8 += "\xE4\xB8\xAD";
    }
    EXPECT_EQ(a2u(gb.c_str()), utf8);
    EXPECT_EQ(u2a(utf8.c_str()), gb);
}

TEST(Convert, CodeConvertZeroFillsAndReportsTooSmallOutput) {
    char out[8];
    // Filled with 'x' first, so the NUL found in the last byte shows that the whole output was
    // zeroed and not just the part after the text.
    std::memset(out, 'x', sizeof(out));
    EXPECT_EQ(code_convert("gb2312", "utf-8", "\xD6\xD0", 2, out, sizeof(out)), 0);
    EXPECT_STREQ(out, "\xE4\xB8\xAD");
    EXPECT_EQ(out[7], '\0');

    // The character needs three bytes in UTF-8 and only two are offered, so the call reports -1.
    // An unknown charset name gives the same value.
    char tiny[2];
    EXPECT_EQ(code_convert("gb2312", "utf-8", "\xD6\xD0", 2, tiny, sizeof(tiny)), -1);
    EXPECT_EQ(code_convert("no-such-charset", "utf-8", "a", 1, out, sizeof(out)), -1);
}

struct WideCase {
    char32_t code;
    const char* utf8;
};

// The pairs sit on each side of the points where UTF-8 grows by a byte: 0x7F and 0x80, 0x7FF and
// 0x800, 0xFFFF and 0x10000. 0x110000 lies past the last Unicode code point and becomes a question
// mark.
const WideCase kWideCases[] = {
    {0x41, "A"},
    {0x7F, "\x7F"},
    {0x80, "\xC2\x80"},
    {0x7FF, "\xDF\xBF"},
    {0x800, "\xE0\xA0\x80"},
    {0x4E2D, "\xE4\xB8\xAD"},
    {0xFFFF, "\xEF\xBF\xBF"},
    {0x10000, "\xF0\x90\x80\x80"},
    {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    {0x110000, "?"},
};

TEST(Convert, WideCodePointsToUtf8AtEveryBoundary) {
    for (const WideCase& c : kWideCases) {
        // Needs a 32-bit wchar_t; with 16 bits 0x10000 would be cut to 0.
        const std::wstring in(1, static_cast<wchar_t>(c.code));
        EXPECT_EQ(WStrToUTF8(in), c.utf8) << std::hex << static_cast<uint32_t>(c.code);
    }
    // The old content must vanish, as this overload replaces its output and does not append to it.
    std::string out = "stale";
    WStrToUTF8(out, L"a\u4e2db");
    EXPECT_EQ(out,
              "a\xE4\xB8\xAD"
              "b");
}

}  // namespace
