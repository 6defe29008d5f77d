// Glyph-sheet fonts: the description reader on broken input, and labels drawn
// from the generated sheet or, when it cannot be loaded, the bundled font.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/DrawContext.h"
#include "engine/render/Texture.h"
#include "engine/test/EngineHarness.h"
#include "engine/test/RecordingDrawContext.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/BitmapLabel.h"
#include "engine/text/Label.h"
#include "engine/text/TextConstants.h"

namespace eng {
namespace {

// Tests fonts made of a glyph sheet and a text description, first the reader alone and then whole
// labels. The reader tests pass strings such as kGood to parseBitmapFont and inspect the resulting
// data, including glyphs dropped because they are broken or lie off the page. The label tests load
// a real sheet through the harness's resource root and record the quads that are drawn. A missing
// description leads to the fallback, which is compared with an ordinary Label.
constexpr const char* kGood =
    "info face=\"test\" size=16\n"
    "common lineHeight=19 base=15 scaleW=64 scaleH=32 pages=1\n"
    "page id=0 file=\"my sheet.png\"\n"
    "chars count=3\n"
    "char id=65 x=1 y=2 width=9 height=12 xoffset=1 yoffset=3 xadvance=10 page=0\n"
    "char id=20013 x=20 y=0 width=16 height=16 xoffset=0 yoffset=1 xadvance=16 page=0\r\n"
    "char id=66 x=40 y=0 width=9 height=12 xoffset=0 yoffset=3 xadvance=10 page=1\n";

TEST(BitmapFontReader, ReadsRecordsAndQuotedValues) {
    text::BitmapFontData font;
    ASSERT_TRUE(text::parseBitmapFont(kGood, &font));
    EXPECT_EQ(font.size, 16);
    EXPECT_EQ(font.lineHeight, 19);
    EXPECT_EQ(font.base, 15);
    // The quoted name contains a space, so the reader may not split a record at every blank; the
    // quotes themselves are removed.
    EXPECT_EQ(font.pageFile, "my sheet.png");
    ASSERT_EQ(font.glyphs.size(), 2u);  // the page-1 glyph is left out
    const text::BitmapGlyph& a = font.glyphs.at(U'A');
    EXPECT_EQ(a.source, Rect(1, 2, 9, 12));
    EXPECT_EQ(a.xOffset, 1);
    EXPECT_EQ(a.yOffset, 3);
    EXPECT_EQ(a.advance, 10);
    // U+4E2D is 20013 in decimal. Its record ends in CRLF, which must not spoil the fields.
    EXPECT_EQ(font.glyphs.at(U'中').advance, 16);
}

TEST(BitmapFontReader, RefusesOrDropsWhatIsBroken) {
    // A description is usable once it has a line height and a page; its glyphs are judged one by
    // one. A broken glyph is therefore dropped while the result stays true, and "no page" is
    // refused although its one glyph was read. 1114112 is 0x110000, one past the last Unicode code
    // point.
    struct Case {
        const char* name;
        const char* text;
        bool usable;
        size_t glyphs;
    } cases[] = {
        {"no page", "common lineHeight=19\nchar id=65 x=0 y=0 width=1 height=1 xadvance=1\n", false, 1},
        {"no line height", "page id=0 file=\"a.png\"\n", false, 0},
        {"empty", "", false, 0},
        {"negative rectangle",
         "common lineHeight=9\npage id=0 file=a.png\nchar id=65 x=-1 y=0 width=1 height=1 xadvance=1\n", true,
         0},
        {"huge number",
         "common lineHeight=9\npage id=0 file=a.png\nchar id=65 x=99999999999 y=0 width=1 height=1 "
         "xadvance=1\n",
         true, 0},
        {"code point too large",
         "common lineHeight=9\npage id=0 file=a.png\nchar id=1114112 x=0 y=0 width=1 height=1 xadvance=1\n",
         true, 0},
        {"not a number",
         "common lineHeight=9\npage id=0 file=a.png\nchar id=6x5 x=0 y=0 width=1 height=1 xadvance=1\n", true,
         0},
        {"unterminated quote", "common lineHeight=9\npage id=0 file=\"a.png\n", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text::BitmapFontData font;
        EXPECT_EQ(text::parseBitmapFont(c.text, &font), c.usable);
        EXPECT_EQ(font.glyphs.size(), c.glyphs);
    }
}

TEST(BitmapFontReader, GlyphsOutsideThePageAreDropped) {
    text::BitmapFontData font;
    ASSERT_TRUE(text::parseBitmapFont(kGood, &font));
    // The return value is the number of glyphs removed. 'A' stays because it ends at x = 1 + 9 =
    // 10 and y = 2 + 12 = 14, inside 30 x 32.
    EXPECT_EQ(text::clipGlyphsToPage(&font, 30, 32), 1u);  // '中' reaches x 36
    EXPECT_EQ(font.glyphs.count(U'中'), 0u);
    EXPECT_EQ(font.glyphs.count(U'A'), 1u);
}

class BitmapLabels : public test::EngineTest {
protected:
    // Points the harness at the generated resources, from which the label tests load their sheet.
    test::HarnessOptions options() const override {
        test::HarnessOptions o;
        o.resourceRoot = HALL_RESOURCE_DIR;
        return o;
    }
};

TEST_F(BitmapLabels, GeneratedSheetWrapsCjkWithoutSpaces) {
    const std::string text = "第1种鱼的介绍第2种鱼的介绍第3种鱼的介绍第4种鱼的介绍";
    BitmapLabel* label = BitmapLabel::create(text, "fonts/baike3.fnt", 175, TextHAlignment::Center);
    ASSERT_NE(label, nullptr);
    // The 19-pixel line height and the quads checked below belong to the sheet, so the test stops
    // here if the fallback was taken.
    ASSERT_FALSE(label->usesFallback());
    EXPECT_GT(label->getLineCount(), 1u);
    // The label reports the wrap width it was given, not the width of its longest line.
    EXPECT_EQ(label->getContentSize().width, 175);
    EXPECT_EQ(label->getContentSize().height, 19.f * float(label->getLineCount()));

    label->setColor(Color3B(0, 255, 255));
    test::RecordingDrawContext ctx;
    label->draw(ctx, AffineTransform::identity());
    ASSERT_FALSE(ctx.quads.empty());
    // Reading the first quad is valid only after the ASSERT above. Its texture supplies the bounds
    // for all the quads.
    const Texture* page = ctx.quads[0].texture;
    for (const TextureQuad& q : ctx.quads) {
        EXPECT_EQ(q.tint, Color3B(0, 255, 255));
        EXPECT_LE(q.source.getMaxX(), float(page->getPixelsWide()));
        EXPECT_LE(q.source.getMaxY(), float(page->getPixelsHigh()));
        // Every glyph lies inside the label.
        EXPECT_GE(q.world.tx, 0.f);
        // One pixel of slack is allowed at the right edge, and none at the other edges.
        EXPECT_LE(q.world.tx + q.size.width, 175.f + 1.f);
        EXPECT_GE(q.world.ty, 0.f);
        EXPECT_LE(q.world.ty + q.size.height, label->getContentSize().height);
    }
}

TEST_F(BitmapLabels, MissingFontFallsBackToTheBundledFont) {
    BitmapLabel* label = BitmapLabel::create("第1种鱼的介绍", "fonts/missing.fnt", 175);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->usesFallback());
    // The fallback must measure exactly like a Label of the fallback size wrapped at the same 175;
    // the height 0 lets the box grow with the text.
    Label* reference = Label::create("第1种鱼的介绍", "", text::kBitmapFallbackSize, Size(175, 0));
    EXPECT_EQ(label->getContentSize(), reference->getContentSize());
    // Empty text keeps the wrap width but has no lines, so only the height drops to 0.
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(175, 0));
}

}  // namespace
}  // namespace eng
