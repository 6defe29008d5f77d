// UTF-8 cuts: whole characters only, and nothing past the first byte that
// does not start a well-formed character.
#include <gtest/gtest.h>

#include <string>

#include "Common/Utf8Text.h"

namespace {

// The limit counts bytes and the result rounds down to the end of a character. "中文" takes 3 + 3
// bytes, so a limit of 5 keeps one character and a limit of 6 keeps both. In the mixed box of 18,
// "ab" and five ideographs make 2 + 15 = 17 bytes, and a sixth would need 20.
TEST(Utf8Text, CutsKeepWholeWellFormedCharacters) {
    struct Case {
        const char* name;
        // A std::string and not a C string, because the row with a NUL inside has to give its
        // length of 3 explicitly.
        std::string text;
        size_t maxBytes;
        std::string cut;
    } const cases[] = {
        {"ASCII cut", "abc", 2, "ab"},
        {"ASCII that fits", "abc", 10, "abc"},
        {"nothing fits", "abc", 0, ""},
        {"empty", "", 5, ""},
        {"a character that does not fit", "中文", 5, "中"},
        {"two that fit", "中文", 6, "中文"},
        {"after ASCII", "ab一", 4, "ab"},
        {"after ASCII, fits", "ab一", 5, "ab一"},
        {"box of 18, ASCII", "abcdefghijklmnopqrst", 18, "abcdefghijklmnopqr"},
        {"box of 18, ideographs", "一二三四五六七", 18, "一二三四五六"},
        {"box of 18, mixed", "ab一二三四五六", 18, "ab一二三四五"},
        {"two, three and four bytes", "\xC2\xA9\xE2\x82\xAC\xF0\x9F\x90\x9F", 9,
         "\xC2\xA9\xE2\x82\xAC\xF0\x9F\x90\x9F"},
        {"a four-byte character that does not fit", "a\xF0\x9F\x90\x9F", 4, "a"},
        {"the last code point", "\xF4\x8F\xBF\xBF", 4, "\xF4\x8F\xBF\xBF"},
        // Stray and broken bytes end the cut, even where they would fit.
        {"a broken tail", "a\xE4\xB8", 10, "a"},
        {"a stray continuation byte first", "\x80zz", 10, ""},
        {"a stray continuation byte inside", "ab\x80zz", 10, "ab"},
        {"a lead byte with ASCII after it", "ab\xE4z\xB8\xAD", 10, "ab"},
        {"a byte that never leads",
         "ab\xFF"
         "cd",
         10, "ab"},
        {"an overlong two-byte form", "a\xC0\xAF", 10, "a"},
        {"an overlong three-byte form", "a\xE0\x80\xAF", 10, "a"},
        {"an overlong four-byte form", "a\xF0\x80\x80\xAF", 10, "a"},
        {"a surrogate", "a\xED\xA0\x80", 10, "a"},
        {"past U+10FFFF", "a\xF4\x90\x80\x80", 10, "a"},
        {"a GB2312 text is not UTF-8", "\xD6\xD0\xCE\xC4", 10, ""},
        {"a NUL is a character", std::string("a\0b", 3), 10, std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut = CutUtf8(c.text, c.maxBytes);
        EXPECT_EQ(cut, c.cut);
        // A cut of a cut changes nothing.
        EXPECT_EQ(CutUtf8(cut, c.maxBytes), cut);
    }
}

// Zero means that no whole, well-formed character starts at the offset, so a loop that advances by
// the result has to stop on zero or it would stand still. The last rows lie on both sides of the
// surrogate range: ED 9F BF is U+D7FF and EE 80 80 is U+E000, each 3 bytes long.
TEST(Utf8Text, CharacterLengths) {
    struct Case {
        std::string text;
        // A byte offset, not a character index. It may equal the size of the text, as in "a" at 1,
        // and then gives 0.
        size_t at;
        size_t length;
    } const cases[] = {
        {"a", 0, 1},
        {"\xC2\xA9", 0, 2},
        {"\xE4\xB8\xAD", 0, 3},
        {"\xF0\x9F\x90\x9F", 0, 4},
        {"\xE4\xB8\xAD", 1, 0},  // inside a character
        {"\xE4\xB8", 0, 0},      // cut short
        {"a", 1, 0},             // past the end
        {"\xC1\x81", 0, 0},
        {"\xF5\x80\x80\x80", 0, 0},
        {"\xED\x9F\xBF", 0, 3},
        {"\xEE\x80\x80", 0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8CharLength(c.text, c.at), c.length) << c.text << " at " << c.at;
    }
}

}  // namespace
