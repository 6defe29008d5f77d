/*
 * Checks progress shapes in two stages. The first two tests need no engine state: they turn a
 * ProgressShape into a polygon in the unit square and compare its area or bounds with hand-worked
 * values. The last builds a ProgressTimer over a sprite, draws it with the software renderer and
 * samples pixels, so it needs the PictureTest fixture to clean up pooled objects and caches.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "engine/render/Image.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/widgets/ProgressTimer.h"

namespace eng::test {
namespace {

// Sums the cross products of neighbouring corners, with j starting at the last point so that the
// closing edge is included. For (0,0), (1,0), (0,1) the sum is 1 and the area 0.5. The absolute
// value makes the winding direction irrelevant. With no points the loop does not run and the
// result is 0.
float area(const std::vector<Vec2>& pts) {
    float twice = 0.f;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        twice += pts[j].cross(pts[i]);
    }
    return std::fabs(twice) / 2.f;
}

// Needs at least one point, because the first one seeds all four limits; callers assert the size
// beforehand.
Rect bounds(const std::vector<Vec2>& pts) {
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const Vec2& p : pts) {
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
        minY = std::fmin(minY, p.y);
        maxY = std::fmax(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Leaves type and midpoint at their defaults, which the expected values rely on: a radial sweep
// about the centre.
TEST(ProgressShapeTest, RadialSweepsFromTwelveOClock) {
    struct Case {
        float percentage;
        bool reverse;
        // Area equals percentage only where the sweep ends at a corner or the middle of a side, so
        // the cases keep to multiples of 12.5. At 12.5 the shape is a triangle with legs of 0.5,
        // area 0.125. At 5 the cut would be at 18 degrees and the area about 0.041.
        float area;
        float minX;  // left edge of what shows
        float maxX;
    } cases[] = {
        {0, false, 0.f, 0, 0},        {12.5f, false, 0.125f, 0.5f, 1.f}, {25, false, 0.25f, 0.5f, 1.f},
        {50, false, 0.5f, 0.5f, 1.f}, {75, false, 0.75f, 0.f, 1.f},      {100, false, 1.f, 0.f, 1.f},
        {25, true, 0.25f, 0.f, 0.5f}, {50, true, 0.5f, 0.f, 0.5f},
    };
    for (const Case& c : cases) {
        ProgressShape shape;
        shape.percentage = c.percentage;
        shape.reverse = c.reverse;
        const std::vector<Vec2> poly = progressPolygon(shape);
        // Nothing to show means no polygon at all, not one of zero area, and bounds() could not
        // take it.
        if (c.area == 0.f) {
            EXPECT_TRUE(poly.empty()) << c.percentage;
            continue;
        }
        ASSERT_GE(poly.size(), 3u) << c.percentage;
        EXPECT_NEAR(area(poly), c.area, 1e-4) << c.percentage << " reverse " << c.reverse;
        const Rect b = bounds(poly);
        EXPECT_NEAR(b.getMinX(), c.minX, 1e-4) << c.percentage << " reverse " << c.reverse;
        EXPECT_NEAR(b.getMaxX(), c.maxX, 1e-4) << c.percentage << " reverse " << c.reverse;
    }
}

TEST(ProgressShapeTest, BarGrowsFromTheMidpointAtTheChangeRate) {
    struct Case {
        Vec2 midpoint;
        // How far each axis shrinks: at 40 per cent a rate of 1 leaves 0.4 of the width, while a
        // rate of 0 keeps the full height. The midpoint does not matter on an axis with rate 0, so
        // the first two cases give the same rectangle. With both rates at 1, 50 per cent halves
        // both sides and shows a quarter of the area.
        Vec2 rate;
        float percentage;
        Rect shown;
    } cases[] = {
        {{0, 0}, {1, 0}, 40, Rect(0, 0, 0.4f, 1)},
        {{0, 0.5f}, {1, 0}, 40, Rect(0, 0, 0.4f, 1)},
        {{1, 0}, {1, 0}, 25, Rect(0.75f, 0, 0.25f, 1)},  // from the right
        {{0, 0}, {0, 1}, 50, Rect(0, 0, 1, 0.5f)},       // upwards
        {{0.5f, 0.5f}, {1, 1}, 50, Rect(0.25f, 0.25f, 0.5f, 0.5f)},
        {{0, 0}, {1, 0}, 100, Rect(0, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        ProgressShape shape;
        shape.type = ProgressType::Bar;
        shape.midpoint = c.midpoint;
        shape.barChangeRate = c.rate;
        shape.percentage = c.percentage;
        const std::vector<Vec2> poly = progressPolygon(shape);
        // Even the full bar is a plain four-cornered shape.
        ASSERT_EQ(poly.size(), 4u) << c.percentage;
        const Rect b = bounds(poly);
        EXPECT_NEAR(b.getMinX(), c.shown.getMinX(), 1e-5) << c.percentage;
        EXPECT_NEAR(b.getMaxX(), c.shown.getMaxX(), 1e-5) << c.percentage;
        EXPECT_NEAR(b.getMinY(), c.shown.getMinY(), 1e-5) << c.percentage;
        EXPECT_NEAR(b.getMaxY(), c.shown.getMaxY(), 1e-5) << c.percentage;
    }
}

using ProgressTimerNode = PictureTest;  // drains the release pool after each test

TEST_F(ProgressTimerNode, PercentageIsClampedAndDrawsItsPart) {
    Image* image = Image::create();
    image->initWithColor(20, 20, {255, 0, 0, 255});
    Sprite* sprite = Sprite::createWithTexture(Texture::createWithImage(image));
    ProgressTimer* timer = ProgressTimer::create(sprite);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getContentSize(), Size(20, 20));
    timer->setPercentage(140.f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100.f);
    timer->setPercentage(-3.f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0.f);

    timer->setPercentage(25.f);
    // Puts the lower left corner of the timer on the origin, so renderer pixels match sprite
    // pixels. A quarter sweep then covers x and y from 10 to 20, with y upwards; the other two
    // samples lie in neighbouring quarters and must stay background.
    timer->setAnchorPoint({0, 0});
    timer->setOpacity(255);
    SoftwareRenderer r(20, 20);
    r.clear({0, 0, 0, 255});
    Retained<Node> root = Node::create();
    root->addChild(timer);
    root->visit(r, AffineTransform::identity());
    EXPECT_EQ(r.pixel(15, 15), Color4B(255, 0, 0, 255));  // top-right quarter
    EXPECT_EQ(r.pixel(5, 15), Color4B(0, 0, 0, 255));
    EXPECT_EQ(r.pixel(15, 5), Color4B(0, 0, 0, 255));

    // The tint must reach the sprite the timer was made from.
    timer->setColor({0, 255, 0});
    EXPECT_EQ(sprite->getColor(), Color3B(0, 255, 0));
}

}  // namespace
}  // namespace eng::test
