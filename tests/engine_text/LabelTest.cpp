// Label and character-map nodes: sizes read back by layouts, drawing calls,
// and cells outside a character map.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/DrawContext.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/test/EngineHarness.h"
#include "engine/test/RecordingDrawContext.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"

namespace eng {
namespace {

// Keeps what the nodes ask to draw.
using Recorder = test::RecordingDrawContext;

// Tests the two text nodes, Label and CharMapLabel, through the sizes they report and the calls
// they make on a recording draw context. A Label is expected to send one coverage image per draw,
// and a CharMapLabel one textured quad per character found in its map. mapTexture builds plain
// white sheets, so cell positions can be worked out by hand; one test uses a generated sheet
// instead. The recorder keeps adding to its lists, so quads from several draws into one context
// follow each other in order.
class TextNodes : public test::EngineTest {
protected:
    // The resource root is needed for the bundled font and for the generated digit sheet.
    test::HarnessOptions options() const override {
        test::HarnessOptions o;
        o.resourceRoot = HALL_RESOURCE_DIR;
        return o;
    }

    // A map picture of `columns` x `rows` cells of 10 x 20, plus `extra`
    // pixels on the right that do not make a whole cell.
    static Texture* mapTexture(int columns, int rows, int extra = 0) {
        Image* image = Image::create();
        image->initWithColor(columns * 10 + extra, rows * 20, Color4B(255, 255, 255, 255));
        return Texture::createWithImage(image);
    }
};

TEST_F(TextNodes, LabelSizeFollowsTextAndBox) {
    Label* label = Label::create("Hello", "simhei", 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(47, 24));
    // A new label is anchored at its centre, so setting its position places its middle.
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));

    label->setString("ab\nabc");
    EXPECT_EQ(label->getContentSize(), Size(32, 48));
    EXPECT_EQ(label->getLineCount(), 2u);

    // A box given after creation wraps the text it already has.
    label->setString("一二三四五六七八九十");
    // Height 0 leaves the height to the text: ten 20-pixel characters wrap to five per line,
    // giving two lines of 24. With height 30 the box is reported as given, although the text needs
    // 48.
    label->setDimensions(Size(100, 0));
    EXPECT_EQ(label->getContentSize(), Size(100, 48));
    label->setDimensions(Size(100, 30));
    EXPECT_EQ(label->getContentSize(), Size(100, 30));
    // An empty box turns wrapping off again. Ten characters at size 14 then make one line of 140,
    // and 2401 * 14 / 2048 = 16.4 is rounded up to 17.
    label->setDimensions(Size());
    label->setFontSize(14);
    EXPECT_EQ(label->getContentSize(), Size(140, 17));

    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
}

TEST_F(TextNodes, LabelDrawsItsGlyphsInColourAndOpacity) {
    Label* label =
        Label::create("Hi 中文", "simhei", 20, Size(120, 40), TextHAlignment::Left, TextVAlignment::Center);
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(128);
    Recorder ctx;
    label->draw(ctx, AffineTransform::identity());
    // The whole text arrives as a single image. It covers the full 120 x 40 box and not just the
    // glyphs, which is why its origin is (0, 0).
    ASSERT_EQ(ctx.coverages.size(), 1u);
    const Recorder::Coverage& c = ctx.coverages[0];
    EXPECT_EQ(c.width, 120);
    EXPECT_EQ(c.height, 40);
    EXPECT_EQ(c.origin, Vec2(0, 0));
    EXPECT_EQ(c.color, Color3B(255, 0, 0));
    // Opacity is handed over separately; the colour checked above is not darkened by it.
    EXPECT_EQ(c.opacity, 128);
    EXPECT_GT(c.inked, 100);

    // Nothing to draw for empty text.
    label->setString("");
    // A fresh recorder is needed because ctx still holds the coverage of the first draw.
    Recorder empty;
    label->draw(empty, AffineTransform::identity());
    EXPECT_TRUE(empty.coverages.empty());
}

TEST_F(TextNodes, LabelDumpShowsItsText) {
    Label* label = Label::create("分数 100", "simhei", 18);
    EXPECT_NE(label->describe().find("分数 100"), std::string::npos);
}

TEST_F(TextNodes, CharMapCellsRunRowByRow) {
    // 4 x 2 cells from '0': "0123" on the top row, "4567" below.
    CharMapLabel* label = CharMapLabel::createWithTexture("0", mapTexture(4, 2), 10, 20, U'0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getCellCount(), 8);
    // A cell's index is the character minus the first one. '4' has index 4, which in a map four
    // cells wide is column 0 of row 1, so y is 20. '8' and '/' lie just past the last cell and
    // just before the first.
    struct Case {
        char32_t c;
        bool inMap;
        Rect rect;
    } cases[] = {
        {U'0', true, {0, 0, 10, 20}},
        {U'3', true, {30, 0, 10, 20}},
        {U'4', true, {0, 20, 10, 20}},
        {U'7', true, {30, 20, 10, 20}},
        {U'8', false, {}},
        {U'/', false, {}},
        {0x4E2D, false, {}},
        {0x10FFFF, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(unsigned(c.c));
        Rect rect;
        EXPECT_EQ(label->cellRect(c.c, &rect), c.inMap);
        // The rectangle is compared only for characters in the map; its content after a refusal is
        // not part of what is tested.
        if (c.inMap) {
            EXPECT_EQ(rect, c.rect);
        }
    }
}

TEST_F(TextNodes, CharMapPunctuationCellsAreOrdinary) {
    // Cells follow character codes, with no special case for punctuation. From '0', ':' is code 58
    // - 48 = 10, so x is 100. From '+', which is 43, the text "+1,5" has indexes 0, 6, 1 and 10.
    struct Case {
        const char* name;
        char32_t first;
        int cells;
        const char* text;
        std::vector<float> sourceX;  // of the drawn cells
    } cases[] = {
        {"colon after the digits", U'0', 11, "12:30", {10, 20, 100, 30, 0}},
        {"slash first", U'/', 11, "3/5", {40, 0, 60}},
        {"plus first", U'+', 15, "+1,5", {0, 60, 10, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharMapLabel* label =
            CharMapLabel::createWithTexture(c.text, mapTexture(c.cells, 1), 10, 20, c.first);
        ASSERT_NE(label, nullptr);
        // Counting bytes is correct here only because all three texts are ASCII.
        EXPECT_EQ(label->getContentSize(), Size(10.f * float(std::string(c.text).size()), 20));
        Recorder ctx;
        label->draw(ctx, AffineTransform::identity());
        // Must be an ASSERT, since the loop below uses one index for both lists.
        ASSERT_EQ(ctx.quads.size(), c.sourceX.size());
        for (size_t i = 0; i < ctx.quads.size(); ++i) {
            EXPECT_EQ(ctx.quads[i].source.origin.x, c.sourceX[i]);
            EXPECT_EQ(ctx.quads[i].world.tx, 10.f * float(i));  // one cell per character
        }
    }
}

TEST_F(TextNodes, CharMapOutsideCharactersAreBlankCellsWarnedOnce) {
    // 2.5 cells wide: the partial third cell is never used.
    CharMapLabel* label = CharMapLabel::createWithTexture("-1", mapTexture(2, 1, 5), 10, 20, U'0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getCellCount(), 2);
    EXPECT_EQ(label->getContentSize(), Size(20, 20));  // the blank cell still takes its width

    // Capturing starts after the label was created and measured, so the warnings counted below
    // come from later steps such as drawing.
    LogCapture log;
    Recorder ctx;
    label->draw(ctx, AffineTransform::identity());
    label->setString("-12中");
    EXPECT_EQ(label->getContentSize(), Size(40, 20));  // characters, not bytes
    label->draw(ctx, AffineTransform::identity());
    // '1' is drawn twice; '-', '2' and '中' are blank.
    ASSERT_EQ(ctx.quads.size(), 2u);
    for (const TextureQuad& q : ctx.quads) {
        EXPECT_LE(q.source.getMaxX(), 25.f);
        EXPECT_LE(q.source.getMaxY(), 20.f);
    }
    // The second quad belongs to the second draw. The '1' still sits at x = 10 because the blank
    // '-' before it takes up one cell.
    EXPECT_EQ(ctx.quads[1].world.tx, 10.f);
    // '-' was drawn in both passes but may be reported only once. '2' counts as outside because
    // the map has just the cells for '0' and '1'.
    EXPECT_EQ(log.count("U+002D"), 1u);
    EXPECT_EQ(log.count("U+0032"), 1u);
    EXPECT_EQ(log.count("U+4E2D"), 1u);
}

TEST_F(TextNodes, CharMapFromTheGeneratedSheet) {
    // The mission digit sheet: 15 cells of 14 x 17 from '+'.
    CharMapLabel* label = CharMapLabel::create("12/30", "image/Task/taskfishnum.png", 14, 17, U'+');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getCellCount(), 15);
    // Five characters of 14 make 70. '/' is code 47 and '+' is 43, so the slash is cell 4 and
    // starts at x = 56.
    EXPECT_EQ(label->getContentSize(), Size(70, 17));
    Rect slash;
    ASSERT_TRUE(label->cellRect(U'/', &slash));
    EXPECT_EQ(slash.origin.x, 4 * 14);
}

TEST_F(TextNodes, CharMapRefusesCellsOfNoSize) {
    // A zero or negative cell size and a null texture give a null pointer and not an empty label,
    // so callers must check the result.
    EXPECT_EQ(CharMapLabel::createWithTexture("1", mapTexture(2, 1), 0, 20, U'0'), nullptr);
    EXPECT_EQ(CharMapLabel::createWithTexture("1", mapTexture(2, 1), 10, -1, U'0'), nullptr);
    EXPECT_EQ(CharMapLabel::createWithTexture("1", nullptr, 10, 20, U'0'), nullptr);
}

}  // namespace
}  // namespace eng
