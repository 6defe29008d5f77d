/*
 * Checks what the software renderer paints by building small node trees, visiting them with an
 * identity transform and reading single pixels back. Several tests share a 4×2 picture whose four
 * corners differ in colour, so one probe tells whether it was flipped, turned or shifted. World y
 * grows upwards while image rows count from the top, so probes into captured and saved images turn
 * y into height - 1 - y. The screenshot and render texture tests also write a PNG, load it again
 * and check its pixels. The screenshot test works on the shared View and Director and sets both up
 * before it runs a scene.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/widgets/ClippingNode.h"
#include "engine/widgets/DrawNode.h"

namespace eng::test {
namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kGrey{40, 40, 40, 255};

// A 4×2 picture: top row red red green green, bottom row blue blue white white.
Texture* quadrantTexture() {
    Image* image = Image::create();
    image->initWithColor(4, 2, kWhite);
    for (int x = 0; x < 4; ++x) {
        // Row 0 is the top of the image, so this row ends up at the sprite's higher world y and
        // the blue and white row at its lower one.
        image->setPixel(x, 0, x < 2 ? kRed : kGreen);
        image->setPixel(x, 1, x < 2 ? kBlue : kWhite);
    }
    return Texture::createWithImage(image);
}

// With the anchor at (0, 0) the position is the lower-left corner: a sprite at (2, 2) covers x 2
// to 5 and y 2 to 3. The pixel coordinates expected in the tests are worked out from this.
Sprite* cornerSprite(const Vec2& at) {
    Sprite* sprite = Sprite::createWithTexture(quadrantTexture());
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(at);
    return sprite;
}

// The four pixels of a sprite's top row, left to right, in world pixels.
std::vector<Color4B> topRow(const SoftwareRenderer& r, int x, int y) {
    // (x, y) is the sprite's lower-left pixel, and the picture is two pixels high, so its top row
    // is at y + 1. This holds only for a sprite that is neither scaled nor turned.
    return {r.pixel(x, y + 1), r.pixel(x + 1, y + 1), r.pixel(x + 2, y + 1), r.pixel(x + 3, y + 1)};
}

class RendererTest : public PictureTest {};

TEST_F(RendererTest, SpritesAreDrawnWithFlipsMirroringOnlyThePicture) {
    SoftwareRenderer r(40, 20);
    r.clear(kGrey);
    Retained<Node> root = Node::create();
    root->addChild(cornerSprite({2, 2}));
    Sprite* fx = cornerSprite({10, 2});
    fx->setFlipX(true);
    root->addChild(fx);
    Sprite* fy = cornerSprite({20, 2});
    fy->setFlipY(true);
    root->addChild(fy);
    root->visit(r, AffineTransform::identity());

    const std::vector<Color4B> plain = {kRed, kRed, kGreen, kGreen};
    const std::vector<Color4B> mirrored = {kGreen, kGreen, kRed, kRed};
    // Flipping vertically swaps the two rows, so the bottom row's colours show at the top while
    // left and right stay as they were.
    const std::vector<Color4B> upsideDown = {kBlue, kBlue, kWhite, kWhite};
    EXPECT_EQ(topRow(r, 2, 2), plain);
    EXPECT_EQ(r.pixel(2, 2), kBlue);  // bottom-left corner
    EXPECT_EQ(topRow(r, 10, 2), mirrored);
    EXPECT_EQ(topRow(r, 20, 2), upsideDown);
    // Outside the pictures the background shows.
    EXPECT_EQ(r.pixel(1, 2), kGrey);
    // x = 2 + 4 = 6 is the first column right of the plain sprite, and y = 2 + 2 = 4 in the next
    // check is the first row above it.
    EXPECT_EQ(r.pixel(6, 2), kGrey);
    EXPECT_EQ(r.pixel(2, 4), kGrey);
    // The flipped sprite keeps its box.
    EXPECT_EQ(fx->getBoundingBox(), Rect(10, 2, 4, 2));

    // A content size set by hand does not stretch the picture.
    SoftwareRenderer again(40, 20);
    again.clear(kGrey);
    Sprite* wide = cornerSprite({2, 2});
    // If the picture were stretched to this size it would reach from x 2 to 21, and the probe at
    // (6, 2) would no longer find the background.
    wide->setContentSize({20, 10});
    Retained<Node> holder = Node::create();
    holder->addChild(wide);
    holder->visit(again, AffineTransform::identity());
    EXPECT_EQ(topRow(again, 2, 2), plain);
    EXPECT_EQ(again.pixel(6, 2), kGrey);
}

TEST_F(RendererTest, TransformsTintAndOpacity) {
    SoftwareRenderer r(40, 20);
    r.clear(kBlack);
    Retained<Node> root = Node::create();
    Sprite* big = cornerSprite({0, 0});
    big->setScale(2.f);  // 8×4: each texel covers 2×2 pixels
    root->addChild(big);
    Sprite* turned = cornerSprite({20, 10});
    turned->setRotation(180.f);  // turns about its lower-left corner (anchor 0, 0)
    root->addChild(turned);
    Sprite* tinted = cornerSprite({30, 0});
    tinted->setColor({255, 0, 0});
    root->addChild(tinted);
    Sprite* faded = cornerSprite({30, 10});
    faded->setOpacity(128);
    root->addChild(faded);
    root->visit(r, AffineTransform::identity());

    // At double size the picture fills x 0 to 7 and y 0 to 3, so the four probes here are its
    // outermost corner pixels.
    EXPECT_EQ(r.pixel(0, 3), kRed);
    EXPECT_EQ(r.pixel(7, 0), kWhite);  // corners are exact; between texels it blends
    EXPECT_EQ(r.pixel(7, 3), kGreen);
    EXPECT_EQ(r.pixel(0, 0), kBlue);
    // 180°: the picture's top-left texel lands at the lower right of (20, 10).
    EXPECT_EQ(r.pixel(19, 8), kRed);
    // The half turn sends a point (x, y) of the sprite to (20 - x, 10 - y), so the picture covers
    // x 16 to 19 and y 8 to 9. Its bottom-right texel, white, comes to the upper left at (16, 9).
    EXPECT_EQ(r.pixel(16, 9), kWhite);
    // Tint multiplies: white becomes red, blue becomes black.
    EXPECT_EQ(r.pixel(33, 0), kRed);
    // The tint (255, 0, 0) keeps the red channel and zeroes the other two. Blue has no red to
    // keep, so nothing but black is left.
    EXPECT_EQ(r.pixel(30, 0), kBlack);
    // Half opacity over black.
    const Color4B half = r.pixel(30, 11);
    // The pixel is the faded sprite's top-left texel: red 255 at opacity 128 of 255 gives 128 over
    // black. The tolerance of 1 leaves room for rounding in the blend.
    EXPECT_NEAR(half.r, 128, 1);
    EXPECT_EQ(half.g, 0);
}

TEST_F(RendererTest, ClippingShowsChildrenOnlyInsideTheStencil) {
    struct Case {
        const char* name;
        bool inverted;
        Color4B inside;
        Color4B outside;
    } cases[] = {{"normal", false, kGreen, kGrey}, {"inverted", true, kGrey, kGreen}};
    for (const Case& c : cases) {
        SoftwareRenderer r(30, 30);
        r.clear(kGrey);
        DrawNode* stencil = DrawNode::create();
        stencil->drawRect(Rect(0, 0, 10, 10), kWhite);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setInverted(c.inverted);
        clip->setPosition(5, 5);
        // The layer reaches from (5, 5) past the edge of the 30×30 target, so it lies under the
        // outside probes too. Only the stencil can make them grey, and inverting it has to turn
        // them green.
        clip->addChild(LayerColor::create(kGreen, 30, 30));
        Retained<Node> root = Node::create();
        root->addChild(clip);
        root->visit(r, AffineTransform::identity());
        // The stencil is in the clipping node's space: (5, 5)–(15, 15).
        EXPECT_EQ(r.pixel(5, 5), c.inside) << c.name;
        // The 10-wide stencil starts at 5, so 14 is the last pixel it covers and 15 the first one
        // beyond it.
        EXPECT_EQ(r.pixel(14, 14), c.inside) << c.name;
        EXPECT_EQ(r.pixel(15, 15), c.outside) << c.name;
        EXPECT_EQ(r.pixel(20, 8), c.outside) << c.name;
        // A clip left on the renderer after the visit would go on limiting whatever is drawn next,
        // so the depth has to be back at zero.
        EXPECT_EQ(r.clipDepth(), 0u) << c.name;
    }
}

TEST_F(RendererTest, NestedClipsIntersectAndAlphaThresholdFilters) {
    SoftwareRenderer r(30, 30);
    r.clear(kGrey);
    DrawNode* outerMask = DrawNode::create();
    outerMask->drawRect(Rect(0, 0, 20, 20), kWhite);
    DrawNode* innerMask = DrawNode::create();
    innerMask->drawRect(Rect(10, 10, 20, 20), kWhite);
    ClippingNode* outer = ClippingNode::create(outerMask);
    ClippingNode* inner = ClippingNode::create(innerMask);
    // The blue layer fills the whole target, so a grey pixel can only come from a mask. The masks
    // span 0 to 20 and 10 to 30 on both axes, which leaves 10 to 20 as their common part.
    inner->addChild(LayerColor::create(kBlue, 30, 30));
    outer->addChild(inner);
    Retained<Node> root = Node::create();
    root->addChild(outer);
    root->visit(r, AffineTransform::identity());
    EXPECT_EQ(r.pixel(15, 15), kBlue);
    EXPECT_EQ(r.pixel(5, 5), kGrey);    // outside the inner mask
    EXPECT_EQ(r.pixel(25, 25), kGrey);  // outside the outer mask

    // A faint stencil counts with threshold 1 but not above its alpha.
    struct Case {
        float threshold;
        bool shown;
    } cases[] = {{1.f, true}, {0.05f, true}, {0.5f, false}};
    for (const Case& c : cases) {
        SoftwareRenderer faint(10, 10);
        faint.clear(kGrey);
        DrawNode* mask = DrawNode::create();
        // Alpha 64 of 255 is about 0.25. That is above the threshold 0.05, so the child shows, and
        // below 0.5, so it is hidden. A threshold of 1 lets the mask count although its alpha is
        // lower.
        mask->drawRect(Rect(0, 0, 10, 10), Color4B(255, 255, 255, 64));
        ClippingNode* clip = ClippingNode::create(mask);
        clip->setAlphaThreshold(c.threshold);
        clip->addChild(LayerColor::create(kRed, 10, 10));
        Retained<Node> holder = Node::create();
        holder->addChild(clip);
        holder->visit(faint, AffineTransform::identity());
        EXPECT_EQ(faint.pixel(5, 5) == kRed, c.shown) << c.threshold;
    }
}

TEST_F(RendererTest, SameTreeGivesTheSamePixels) {
    // Each call builds a new renderer and a new tree, so nothing drawn by the first run can carry
    // over into the second.
    auto render = [] {
        SoftwareRenderer r(32, 32);
        r.clear(kBlack);
        Retained<Node> root = Node::create();
        Sprite* s = cornerSprite({16, 16});
        s->setAnchorPoint({0.5f, 0.5f});
        // A scale of 3.3 and a turn of 33° put texel edges between pixels, where sampling and
        // blending have to round. A run that rounded differently would show up there.
        s->setScale(3.3f);
        s->setRotation(33.f);
        root->addChild(s);
        DrawNode* dots = DrawNode::create();
        dots->drawDot({5, 5}, 4.f, Color4B(0, 128, 255, 200));
        dots->drawSegment({0, 30}, {30, 20}, 1.5f, kWhite);
        root->addChild(dots);
        root->visit(r, AffineTransform::identity());
        Retained<Image> image = r.makeImage();
        // Return type deduction drops references, so the caller gets a value of its own and not a
        // reference into `image`, which ends with the lambda.
        return image->pixels();
    };
    EXPECT_EQ(render(), render());
}

TEST_F(RendererTest, ScreenshotOfTheRunningSceneThenTheNotificationNode) {
    // The capture is expected to have this frame size, 48×32, and the blue layer, created without
    // a size, is expected to fill it.
    View::shared().setFrameSize({48, 32});
    Director::shared().attachView(&View::shared());
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kBlue));
    scene->addChild(cornerSprite({4, 4}));
    Sprite* flipped = cornerSprite({12, 4});
    flipped->setFlipX(true);
    scene->addChild(flipped);
    // Green shows only inside the stencil's 6×6 square at (30, 10).
    DrawNode* stencil = DrawNode::create();
    stencil->drawRect(Rect(0, 0, 6, 6), kWhite);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(30, 10);
    LayerColor* green = LayerColor::create(kGreen, 20, 20);
    // Shifted by -5, the 20×20 layer covers (25, 5) to (45, 25) in the world. It sticks out of the
    // stencil square on every side, so each edge seen in the picture is the stencil's and not the
    // layer's.
    green->setPosition(-5, -5);
    clip->addChild(green);
    scene->addChild(clip);
    Director::shared().runWithScene(scene);
    Director::shared().stepFrame();

    Retained<Node> note = Node::create();
    note->addChild(LayerColor::create(kRed, 4, 4));
    // No frame is stepped between this call and the capture, so the red square can only appear if
    // the capture shows the present state and not the last frame.
    Director::shared().setNotificationNode(note.get());

    Retained<Image> shot = captureScreen();
    ASSERT_EQ(shot->getWidth(), 48);
    ASSERT_EQ(shot->getHeight(), 32);
    // Image rows run from the top: world y = 31 - row.
    EXPECT_EQ(shot->pixelAt(47, 0), kBlue);
    EXPECT_EQ(shot->pixelAt(4, 31 - 5), kRed);     // sprite's top-left texel
    EXPECT_EQ(shot->pixelAt(7, 31 - 4), kWhite);   // sprite's bottom-right texel
    EXPECT_EQ(shot->pixelAt(0, 31), kRed);         // notification node over the scene
    EXPECT_EQ(shot->pixelAt(12, 31 - 5), kGreen);  // flipped: its top-left shows the top-right texel
    // Mirrored, the bottom row reads white, white, blue, blue, so its right end at x = 12 + 3 is
    // blue.
    EXPECT_EQ(shot->pixelAt(15, 31 - 4), kBlue);
    EXPECT_EQ(shot->pixelAt(30, 31 - 10), kGreen);  // clipped area
    // The square spans x 30 to 35 and y 10 to 15, so this is its far corner pixel and x = 36 in
    // the next check is just outside.
    EXPECT_EQ(shot->pixelAt(35, 31 - 15), kGreen);
    EXPECT_EQ(shot->pixelAt(36, 31 - 15), kBlue);  // the layer goes on past the stencil, unseen
    EXPECT_EQ(shot->pixelAt(29, 31 - 10), kBlue);

    ASSERT_TRUE(saveScreenshot("shot.png"));
    Retained<Image> saved = Image::create();
    ASSERT_TRUE(saved->initWithFile(writable("shot.png")));
    // PNG is lossless and the scene has not changed since the first capture, so the file has to
    // match with no tolerance at all.
    EXPECT_TRUE(compareImages(*saved, *shot, 0).matches());

    // A golden comparison tolerates small differences only.
    Retained<Image> nudged = Image::create();
    ASSERT_TRUE(nudged->initWithRawData(shot->getData(), shot->getWidth(), shot->getHeight()));
    nudged->setPixel(10, 10, Color4B(0, 0, 252, 255));  // blue off by 3
    nudged->setPixel(20, 10, Color4B(0, 90, 255, 255));
    // With tolerance 3 the pixel that is off by exactly 3 still passes, as only larger differences
    // count. The other pixel differs by 90 in green, which makes it the single one over the limit
    // and the largest difference.
    const ImageDifference near = compareImages(*nudged, *shot, 3);
    EXPECT_EQ(near.pixelsOverTolerance, 1u);
    EXPECT_EQ(near.largestChannelDifference, 90);
    EXPECT_FALSE(near.matches());
    Retained<Image> small = Image::create();
    ASSERT_TRUE(small->initWithColor(4, 4, kBlue));
    // A tolerance of 255 accepts any channel value, so this can only fail to match because the
    // sizes differ, 4×4 against 48×32.
    EXPECT_FALSE(compareImages(*small, *shot, 255).matches());
    // The Director outlives the test, so the node is taken off it before the local `note` gives up
    // its reference.
    Director::shared().setNotificationNode(nullptr);
}

TEST_F(RendererTest, RenderTextureDrawsASubtreeAndSavesIt) {
    RenderTexture* rt = RenderTexture::create(20, 10);
    ASSERT_NE(rt, nullptr);
    Retained<Node> box = Node::create();
    box->setPosition(3, 2);
    // The box at (3, 2) and the sprite at (1, 1) add up to (4, 3), so the picture covers x 4 to 7
    // and y 3 to 4 of the render texture.
    box->addChild(cornerSprite({1, 1}));
    // The box's own parent is elsewhere; it is drawn as if that parent were at the origin.
    Retained<Node> far = Node::create();
    far->setPosition(500, 500);
    far->addChild(box.get());

    rt->begin();
    // The box's own position counts but its parent's does not. With the parent's (500, 500) added,
    // the sprite would fall far outside the 20×10 target.
    rt->drawNode(box.get());
    rt->end();
    ASSERT_TRUE(rt->saveToFile("match_1.png"));
    Retained<Image> back = Image::create();
    ASSERT_TRUE(back->initWithFile(writable("match_1.png")));
    EXPECT_EQ(back->getWidth(), 20);
    EXPECT_EQ(back->getHeight(), 10);
    EXPECT_EQ(back->pixelAt(4, 9 - 4), kRed);             // world (4, 4): top-left texel
    EXPECT_EQ(back->pixelAt(0, 9), Color4B(0, 0, 0, 0));  // cleared to transparent
    // The ended frame is what its sprite shows.
    EXPECT_EQ(rt->getSprite()->getTexture()->pixelAt(4, 5), kRed);

    struct Bad {
        const char* name;
    } bad[] = {{""}, {"../escape.png"}, {"sub/dir.png"}, {".."}};
    // Names that lead into another folder, such as "sub/dir.png" or "../escape.png", have to be
    // refused, so that a save takes a plain file name only.
    for (const Bad& b : bad) {
        EXPECT_FALSE(rt->saveToFile(b.name)) << b.name;
    }
    // A side of zero or one as large as 9000 gives no render texture, so callers have to check the
    // result for null.
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(9000, 10), nullptr);
}

}  // namespace
}  // namespace eng::test
