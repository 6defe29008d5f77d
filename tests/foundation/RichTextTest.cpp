/*
 * Checks the inline markup that colours and breaks text, with tags such as {cy/abc}, {h/} and
 * {d/}. strNumCount measures each run in half-width units, inserts {h/} where a line would pass
 * the limit and fills a list of widths; CAnalysis::parse splits the same text into items.
 * TextAnalysis then takes the text and the widths and places coloured labels under a node. The
 * widths belong to the text as it stands after the breaks went in, so the counting has to come
 * before the layout. WStrToUTF8 does the counting while it encodes a wide string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "Widgets/Analysis.h"
#include "engine/core/Node.h"
#include "engine/test/EngineHarness.h"
#include "engine/text/Label.h"

namespace {

struct ColourCase {
    const char* name;
    eng::Color3B colour;
};

// Tag names are case sensitive: "cb" is blue and "cB" black, while "CR" is unknown and gives
// white, as do an empty name and a null pointer.
TEST(RichTextColour, TagNamesGiveTheirColoursOthersWhite) {
    const ColourCase cases[] = {
        {"cr", {255, 0, 0}},   {"cy", {255, 246, 0}},   {"cb", {41, 186, 254}}, {"cg", {2, 235, 19}},
        {"cB", {0, 0, 0}},     {"c1", {107, 109, 107}}, {"c2", {255, 0, 29}},   {"cx", {255, 255, 255}},
        {"", {255, 255, 255}}, {"CR", {255, 255, 255}},
    };
    for (const ColourCase& c : cases) {
        EXPECT_EQ(CAnalysis::getTAColor(c.name), c.colour) << c.name;
    }
    EXPECT_EQ(CAnalysis::getTAColor(nullptr), eng::Color3B(255, 255, 255));
}

// In these cases a maxUnits of 0 means no limit. Each break mark has its own entry of 0 in
// expectedWidths, which keeps the list in step with the parsed items.
struct CountCase {
    const char* name;
    std::string text;
    int maxUnits;
    std::string expectedText;
    std::list<int> expectedWidths;
};

class StrNumCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(StrNumCount, WidthsAndInsertedBreaks) {
    const CountCase& c = GetParam();
    // strNumCount changes the text in place, so it works on a copy of the shared parameter.
    std::string text = c.text;
    std::list<int> widths;
    strNumCount(text, widths, c.maxUnits);
    EXPECT_EQ(text, c.expectedText);
    EXPECT_EQ(widths, c.expectedWidths);
    // The widths line up with the items of the text they were counted for.
    EXPECT_EQ(CAnalysis::parse(text).size(), widths.size());
}

// With a limit of 20 the break falls after the twentieth letter and leaves a run of 10.
const std::string k30(30, 'a');

// An ASCII letter counts one unit and a Chinese character two. With a limit of 3 the second
// Chinese character would make 4, so the break goes in front of it; a lone one stays unbroken even
// at a limit of 1, since no line could hold it. A break already in the text restarts the count, so
// "aaa{h/}aaa" gets no other at a limit of 4. An unterminated tag still counts its 3 letters, but
// a tag cut off before its slash yields no width.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrNumCount,
    ::testing::Values(
        CountCase{"OneColourTag", "{cy/abc}", 100, "{cy/abc}", {3}},
        CountCase{"BreakAfterTwentieth",
                  k30,
                  20,
                  std::string(20, 'a') + "{h/}" + std::string(10, 'a'),
                  {20, 0, 10}},
        CountCase{"PlainAndTags", "ab{cr/cd}ef", 0, "ab{cr/cd}ef", {2, 2, 2}},
        CountCase{"AdjacentTags", "{cr/ab}{cg/c}", 0, "{cr/ab}{cg/c}", {2, 1}},
        CountCase{"WideCharactersCountTwo", "中文", 3, "中{h/}文", {2, 0, 2}},
        CountCase{"BreakInsideATag", "{cy/aaaaabbb}", 4, "{cy/aaaa{h/}abbb}", {4, 0, 4}},
        CountCase{"OwnBreakRestartsTheLine", "aaa{h/}aaa", 4, "aaa{h/}aaa", {3, 0, 3}},
        CountCase{"ParagraphMark", "a{d/}b", 0, "a{d/}b", {1, 0, 1}},
        CountCase{"TooWideForAnyLine", "中", 1, "中", {2}},
        CountCase{"CutCharacterAtTheEnd", std::string("ab\xE4\xB8"), 0, std::string("ab\xE4\xB8"), {4}},
        CountCase{"UnterminatedTag", "{cr/abc", 0, "{cr/abc", {3}},
        CountCase{"StrayClose", "ab}c", 0, "ab}c", {4}}, CountCase{"TagNameOnly", "x{cr", 0, "x{cr", {1}},
        CountCase{"EmptyText", "", 10, "", {}}),
    [](const auto& p) { return std::string(p.param.name); });

// The break inside the yellow tag splits it into two items that both keep the name "cy". A tag
// with no content, such as {cr/}, comes out as a mark and does not colour the text after it.
TEST(RichTextParse, ItemsCarryTheirColourThroughANestedBreak) {
    const std::vector<MarkupItem> items = CAnalysis::parse("go {cy/aaaa{h/}bb}{d/}{cr/}end");
    struct Expected {
        const char* text;
        const char* name;
        bool mark;
    };
    const Expected expected[] = {{"go ", "", false},  {"aaaa", "cy", false}, {"", "h", true},
                                 {"bb", "cy", false}, {"", "d", true},       {"", "cr", true},
                                 {"end", "", false}};
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i].text) << i;
        EXPECT_EQ(items[i].name, expected[i].name) << i;
        EXPECT_EQ(items[i].mark, expected[i].mark) << i;
    }
}

// The return value differs by brace. A closing brace gives its own index, here 3. An opening brace
// sets the nested flag and gives the index before it: the brace is at 6 and 5 comes back. Without
// a brace the copy stops at the end index, which is exclusive.
TEST(RichTextParse, CopyAnalysisStopsAtBraces) {
    const char* text = "abc}de{f";
    std::string out;
    bool nested = false;
    EXPECT_EQ(CAnalysis::copyAnalysis(out, text, 0, 8, nested), 3);
    EXPECT_EQ(out, "abc");
    EXPECT_FALSE(nested);
    out.clear();
    EXPECT_EQ(CAnalysis::copyAnalysis(out, text, 4, 8, nested), 5);
    EXPECT_EQ(out, "de");
    EXPECT_TRUE(nested);
    // Text and flag are both reset so that the next checks see only what that call wrote.
    out.clear();
    nested = false;
    EXPECT_EQ(CAnalysis::copyAnalysis(out, "xyz", 0, 2, nested), 2);
    EXPECT_EQ(out, "xy");
}

struct WideCase {
    const char* name;
    std::wstring text;
    short maxUnits;
    std::string expectedText;
    std::list<int> expectedWidths;
};

class WideMarkup : public ::testing::TestWithParam<WideCase> {};

TEST_P(WideMarkup, EncodesAndCounts) {
    const WideCase& c = GetParam();
    // Starts with old content to show that the function replaces the string and does not append to
    // it.
    std::string out = "old";
    std::list<int> widths;
    WStrToUTF8(out, c.text, widths, c.maxUnits);
    EXPECT_EQ(out, c.expectedText);
    EXPECT_EQ(widths, c.expectedWidths);
}

// "ab" plus a Chinese character makes 4 units against a limit of 3, so the break goes before the
// character. It is written {H/} there, but {h/} before an ASCII letter or a four-byte character.
// Two-byte characters count nothing, so three of them stay on one line at a limit of 1 and give a
// width of 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, WideMarkup,
    ::testing::Values(WideCase{"WideBreakMark", L"ab\u4e2d", 3, "ab{H/}\xE4\xB8\xAD", {2, 0, 2}},
                      WideCase{"AsciiBreakMark", L"abcd", 3, "abc{h/}d", {3, 0, 1}},
                      WideCase{"AstralCountsTwo", L"a\U0001F600", 2, "a{h/}\xF0\x9F\x98\x80", {1, 0, 2}},
                      WideCase{
                          "TwoByteNotCounted", L"\u00e9\u00e9\u00e9", 1, "\xC3\xA9\xC3\xA9\xC3\xA9", {0}},
                      WideCase{"Tagged", L"{cr/ab}c", 0, "{cr/ab}c", {2, 1}}),
    [](const auto& p) { return std::string(p.param.name); });

class RichTextLayout : public eng::test::EngineTest {
protected:
    static AdvancedStringInfo Info() {
        AdvancedStringInfo info{};
        info.nWidth = 40;
        std::memcpy(info.szFontName, "wqy-microhei.ttc", sizeof(info.szFontName));  // all 16 bytes, no NUL
        info.nFontSize = 20;
        info.nParagraphGap = 10;
        info.nLineGap = 30;
        info.position = {100.f, 200.f};
        return info;
    }
    struct Placed {
        std::string text;
        eng::Vec2 position;
        eng::Color3B colour;
    };
    // Takes only the children that are labels, in child order, so the tests can index the runs as
    // they appear in the text.
    static std::vector<Placed> Labels(eng::Node* layer) {
        std::vector<Placed> out;
        for (eng::Node* child : layer->getChildren()) {
            auto* label = dynamic_cast<eng::Label*>(child);
            if (label != nullptr) {
                out.push_back({label->getString(), label->getPosition(), label->getColor()});
            }
        }
        return out;
    }
};

// At font size 20 one unit is 10 wide and a label is placed by its centre: "abc" spans 0 to 30 and
// sits at x 15. The {h/} moves down by nLineGap, from -10 to -40, and the {d/} by nParagraphGap,
// to -50; both start again at the left edge.
TEST_F(RichTextLayout, LabelsFollowTheWidthsAcrossLinesAndParagraphs) {
    eng::Node* root = eng::Node::create();
    std::string text = "{cy/abc}{h/}de{d/}{cr/f}";
    std::list<int> widths;
    // Must run before text.c_str() is taken below, since it may insert breaks into the string.
    strNumCount(text, widths, 40);
    const float height = CAnalysis::TextAnalysis(root, text.c_str(), widths, Info());
    ASSERT_EQ(root->getChildren().size(), 1u);
    eng::Node* layer = root->getChildren()[0];
    EXPECT_EQ(layer->getPosition(), eng::Vec2(100.f, 200.f));
    EXPECT_EQ(layer->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));

    const std::vector<Placed> labels = Labels(layer);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "abc");
    EXPECT_EQ(labels[0].colour, eng::Color3B(255, 246, 0));
    EXPECT_EQ(labels[0].position, eng::Vec2(15.f, -10.f));  // half width 20 * 3 / 4
    EXPECT_EQ(labels[1].text, "de");
    EXPECT_EQ(labels[1].colour, eng::Color3B(255, 255, 255));
    EXPECT_EQ(labels[1].position, eng::Vec2(10.f, -40.f));  // one line down
    EXPECT_EQ(labels[2].text, "f");
    EXPECT_EQ(labels[2].colour, eng::Color3B(255, 0, 0));
    EXPECT_EQ(labels[2].position, eng::Vec2(5.f, -50.f));  // one paragraph down
    EXPECT_FLOAT_EQ(height, 30.f + 10.f + 10.f + 20.f);
}

// Each run starts where the last one ended: "ab" covers 0 to 20, "cd" 20 to 40 and "e" 40 to 50,
// which puts the centres at 10, 30 and 45.
TEST_F(RichTextLayout, RunsOnOneLineFollowEachOther) {
    eng::Node* root = eng::Node::create();
    std::string text = "ab{cg/cd}e";
    std::list<int> widths;
    strNumCount(text, widths, 0);
    CAnalysis::TextAnalysis(root, text.c_str(), widths, Info());
    const std::vector<Placed> labels = Labels(root->getChildren()[0]);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_FLOAT_EQ(labels[0].position.x, 10.f);
    EXPECT_FLOAT_EQ(labels[1].position.x, 30.f);
    EXPECT_FLOAT_EQ(labels[2].position.x, 45.f);
}

// The list runs out after the first run, yet the third label must land at 45, the same place as
// with a complete list.
TEST_F(RichTextLayout, ShortWidthListFallsBackToTheRunsOwnWidths) {
    eng::Node* root = eng::Node::create();
    const std::list<int> widths{2};  // one entry for three runs
    CAnalysis::TextAnalysis(root, "ab{cr/cd}e", widths, Info());
    const std::vector<Placed> labels = Labels(root->getChildren()[0]);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_FLOAT_EQ(labels[2].position.x, 45.f);
}

// Broken markup must still end in one layer under the root and a height of at least 30. The low
// limit of 3 lets the break insertion take part as well.
TEST_F(RichTextLayout, MalformedMarkupShowsWhatItCan) {
    const char* texts[] = {"{", "}", "{cr", "{cr/", "{/}", "{{{{", "}}}}", "{cr/a{cg/b{cy/c}}}", "\xE4"};
    for (const char* text : texts) {
        eng::Node* root = eng::Node::create();
        std::string t = text;
        std::list<int> widths;
        strNumCount(t, widths, 3);
        const float height = CAnalysis::TextAnalysis(root, t.c_str(), widths, Info());
        EXPECT_GE(height, 30.f) << text;
        EXPECT_EQ(root->getChildren().size(), 1u) << text;
    }
}

}  // namespace
