// Labels through the software renderer: glyphs land where the alignment puts
// them, in world orientation (y up), and a fixed box clips its overflow.
#include <gtest/gtest.h>

#include "engine/render/SoftwareRenderer.h"
#include "engine/test/EngineHarness.h"
#include "engine/text/Label.h"

namespace eng {
namespace {

class LabelRender : public test::EngineTest {
protected:
    test::HarnessOptions options() const override {
        test::HarnessOptions o;
        o.resourceRoot = HALL_RESOURCE_DIR;
        return o;
    }

    // Inked rows and columns of a frame drawn with one label whose lower-left
    // corner is at (0, bottom).
    struct Ink {
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
        int count = 0;
    };
    static Ink render(Label* label, int w, int h, float bottom = 0.f) {
        SoftwareRenderer renderer(w, h);
        renderer.clear(Color4B(0, 0, 0, 255));
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(0.f, bottom);
        label->visit(renderer, AffineTransform::identity());
        Ink ink;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (renderer.pixel(x, y).r < 128)
                    continue;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
                ++ink.count;
            }
        }
        return ink;
    }
};

TEST_F(LabelRender, AlignmentPlacesTheText) {
    struct Case {
        const char* name;
        TextHAlignment h;
        TextVAlignment v;
        bool left, top;  // which half of the 200 x 100 box the ink is in
    } cases[] = {
        {"left top", TextHAlignment::Left, TextVAlignment::Top, true, true},
        {"right bottom", TextHAlignment::Right, TextVAlignment::Bottom, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = Label::create("Ab", "simhei", 20, Size(200, 100), c.h, c.v);
        const Ink ink = render(label, 200, 100);
        ASSERT_GT(ink.count, 20);
        EXPECT_EQ(ink.maxX < 100, c.left);
        EXPECT_EQ(ink.minX >= 100, !c.left);
        EXPECT_EQ(ink.minY >= 50, c.top);  // y grows upwards
        EXPECT_EQ(ink.maxY < 50, !c.top);
    }
}

TEST_F(LabelRender, FixedBoxClipsOverflowingLines) {
    // Five lines of two characters in a box one and a half lines high.
    Label* label = Label::create("一二三四五六七八九十", "simhei", 20, Size(40, 36), TextHAlignment::Left,
                                 TextVAlignment::Top);
    // The box spans y 30..66; the lines that overflow it would reach y 0.
    const Ink ink = render(label, 100, 100, 30.f);
    ASSERT_GT(ink.count, 20);
    EXPECT_GE(ink.minY, 30);  // nothing below the box
    EXPECT_LT(ink.maxY, 66);
    EXPECT_LT(ink.maxX, 40);
}

}  // namespace
}  // namespace eng
