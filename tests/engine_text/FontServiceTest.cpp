// Measures with the bundled font. The expected numbers come from the font's
// own tables (2048 units per em, line spacing 2401 units, 'a' 1087, CJK 2048).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/services/Files.h"
#include "engine/text/FontService.h"
#include "engine/text/TextConstants.h"
#include "engine/text/Utf8.h"

namespace eng::text {
namespace {

// Checks measuring and rasterising against the bundled font, and what happens when the font has to
// be found elsewhere or is missing. Tests of the fixture use the shared FontService, so SetUp sets
// the resource root and font file again each time; if loading fails there, the test body does not
// run. Text is decoded to code points, laid out into lines and a content size, and that layout is
// then passed to rasterize together with the same text. The last two tests build a FontService of
// their own, so the shared one's loaded state cannot affect them.
class BundledFont : public ::testing::Test {
protected:
    void SetUp() override {
        Files::shared().setResourceRoot(HALL_RESOURCE_DIR);
        FontService::shared().setFontFile("");
        ASSERT_TRUE(FontService::shared().ensureLoaded()) << FontService::shared().fontFile();
    }

    // Returns only the content size. The default box of 0 x 0 means no wrapping and no fixed
    // height.
    static Size measure(const std::string& text, float size, Size box = Size()) {
        return FontService::shared()
            .layout(decodeUtf8(text), size, box, TextHAlignment::Center, TextVAlignment::Top)
            .contentSize;
    }
};

TEST_F(BundledFont, FaceMetrics) {
    const FontMetrics m = FontService::shared().metrics();
    EXPECT_EQ(m.unitsPerEm, 2048);
    EXPECT_EQ(m.lineSpacing, 2401);
    EXPECT_EQ(FontService::shared().advanceUnits(U'a'), 1087);
    EXPECT_EQ(FontService::shared().advanceUnits(U'中'), 2048);
}

// Line heights are rounded up one by one: 2401 * 20 / 2048 = 23.4 gives 24, and two lines give 48.
// A CJK character is as wide as the font size, so four at 20 make 80, and a box 100 wide takes
// five per line. A box with a height, such as 200 x 100, is returned as it is.
TEST_F(BundledFont, ContentSizes) {
    struct Case {
        const char* name;
        std::string text;
        float size;
        Size box;
        Size expected;
    } cases[] = {
        {"ascii", "Hello", 20, {}, {47, 24}},
        {"ascii small", "Hello World", 14, {}, {75, 17}},
        {"cjk", "中文测试", 20, {}, {80, 24}},
        {"multi-line", "ab\nabc", 20, {}, {32, 48}},
        {"empty", "", 20, {}, {0, 0}},
        {"invalid utf-8", "a\xFF", 20, {}, {31, 24}},  // 'a' + U+FFFD
        {"wrapped cjk", "一二三四五六七八九十", 20, {100, 0}, {100, 48}},
        {"wrapped words", "Hello World", 20, {60, 0}, {60, 48}},
        {"fixed box", "Hello", 20, {200, 100}, {200, 100}},
        {"digits", "0123456789", 16, {}, {89, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(measure(c.text, c.size, c.box), c.expected);
    }
}

TEST_F(BundledFont, LongLinesHaveNoLimit) {
    const std::string line(1100, 'x');  // 1100 x 1024 units at 20 px
    // With no box width the line is neither wrapped nor cut: each 'x' is 1024 / 2048 * 20 = 10
    // wide, and 1100 of them make 11000.
    EXPECT_EQ(measure(line, 20), Size(11000, 24));
}

TEST_F(BundledFont, RasterisesTheSameEveryTime) {
    const std::u32string text = decodeUtf8("Hi 中文");
    const TextLayout layout =
        FontService::shared().layout(text, 20, Size(), TextHAlignment::Center, TextVAlignment::Top);
    CoverageImage first, second;
    ASSERT_TRUE(FontService::shared().rasterize(text, layout, 20, &first));
    ASSERT_TRUE(FontService::shared().rasterize(text, layout, 20, &second));
    EXPECT_EQ(first.width, int(layout.contentSize.width));
    EXPECT_EQ(first.height, 24);
    EXPECT_EQ(first.pixels, second.pixels);
    // Counts well-covered pixels, so that the equality above cannot be satisfied by two blank
    // images.
    int inked = 0;
    for (uint8_t p : first.pixels)
        inked += p > 128;
    EXPECT_GT(inked, 50);
    // The text sits in the line: nothing drawn in the top row of a 24 px line.
    for (int x = 0; x < first.width; ++x)
        EXPECT_EQ(first.pixels[size_t(x)], 0) << x;
}

TEST_F(BundledFont, FixedBoxClipsOverflow) {
    const std::u32string text = decodeUtf8("一二三四五六七八九十");
    const TextLayout layout =
        FontService::shared().layout(text, 20, Size(40, 30), TextHAlignment::Left, TextVAlignment::Top);
    // Two 20-pixel characters fit in a width of 40, so ten make five lines. The layout keeps them
    // all, though they need 120 pixels of height; only the image is cut to the box.
    EXPECT_EQ(layout.lines.size(), 5u);
    CoverageImage image;
    ASSERT_TRUE(FontService::shared().rasterize(text, layout, 20, &image));
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 30);
}

TEST_F(BundledFont, UnknownNamesAreLoggedOnce) {
    LogCapture log;
    FontService::shared().resolveName("simhei");
    FontService::shared().resolveName("fonts/Marker.ttf");
    // The repeated call is deliberate: the second lookup of the same name must add no log line.
    FontService::shared().resolveName("fonts/Marker.ttf");
    EXPECT_EQ(log.count("fonts/Marker.ttf"), 1u);
    EXPECT_FALSE(log.contains("simhei"));
}

TEST(FontServiceFallback, FindsTheBundledFontWhenTheRootMoves) {
    // A test pointing the resource root at a folder of its own still gets text.
    const std::string previousRoot = Files::shared().resourceRoot();
    // Copied into a string because the pointer from getenv may become invalid once setenv changes
    // the variable.
    const std::string previousEnv = std::getenv("HALL_RESOURCE_DIR") ? std::getenv("HALL_RESOURCE_DIR") : "";
    Files::shared().setResourceRoot(HALL_TEST_DATA_DIR);
    setenv("HALL_RESOURCE_DIR", HALL_RESOURCE_DIR, 1);
    // A new service has loaded nothing yet, so it has to search with the moved root and the
    // environment variable set above.
    FontService service;
    // EXPECT and not ASSERT, because a fatal failure would leave the test before the root and the
    // environment are restored for later tests.
    EXPECT_TRUE(service.ensureLoaded());
    EXPECT_EQ(service.advanceUnits(U'a'), 1087);
    Files::shared().setResourceRoot(previousRoot);
    // An earlier value that was empty is treated like an unset one.
    if (previousEnv.empty()) {
        unsetenv("HALL_RESOURCE_DIR");
    } else {
        setenv("HALL_RESOURCE_DIR", previousEnv.c_str(), 1);
    }
}

TEST(FontServiceMissingFile, MeasuresNothingAndSaysSo) {
    FontService service;
    service.setFontFile(std::string(HALL_RESOURCE_DIR) + "/fonts/no-such-font.ttf");
    LogCapture log;
    EXPECT_FALSE(service.ensureLoaded());
    // The second call must fail as well, but without logging the missing file again.
    EXPECT_FALSE(service.ensureLoaded());
    EXPECT_EQ(log.count("no-such-font"), 1u);
    const TextLayout layout =
        service.layout(decodeUtf8("Hello"), 20, Size(), TextHAlignment::Center, TextVAlignment::Top);
    // Without a face the layout is empty and rasterize reports failure, so callers have to check
    // its result before using the image.
    EXPECT_EQ(layout.contentSize, Size(0, 0));
    CoverageImage image;
    EXPECT_FALSE(service.rasterize(decodeUtf8("Hello"), layout, 20, &image));
}

}  // namespace
}  // namespace eng::text
