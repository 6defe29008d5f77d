/*
 * Checks how sprites, sheet frames, animations, batch nodes and nine-slice panels get their
 * picture and size. The fixture writes small one-colour PNGs and a sheet description to disk, and
 * the tests then load them through the shared texture and frame caches. The files have different
 * dimensions, so a size alone tells which picture an object took. A sheet has to be loaded before
 * its frames can be found by name. The nine-slice layout functions are pure arithmetic on
 * rectangles and are tested without the fixture.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/Animation.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace eng::test {
namespace {

// The sheet gives rectangles in two forms: as one text, "{{0,0},{20,10}}", and as separate x, y,
// width and height numbers. The third entry is malformed on purpose. The texture name carries no
// folder although the picture is written to "sheets/", so it has to be found next to the plist.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>fish_01.png</key>
    <dict><key>frame</key><string>{{0,0},{20,10}}</string></dict>
    <key>fish_02.png</key>
    <dict><key>x</key><integer>20</integer><key>y</key><integer>0</integer>
          <key>width</key><integer>20</integer><key>height</key><integer>10</integer></dict>
    <key>bad.png</key>
    <dict><key>frame</key><string>nonsense</string></dict>
  </dict>
  <key>metadata</key>
  <dict><key>textureFileName</key><string>fishes.png</string></dict>
</dict>
</plist>
)";

// Supplies pictures of 48×32, 10×6 and 40×10 pixels, the last being the sheet that the plist cuts
// into two 20×10 frames. Changing a size here changes the numbers expected throughout the tests.
class SpriteTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs against
        // files that could not be written.
        ASSERT_TRUE(writePng(res("pic.png"), 48, 32, {200, 0, 0, 255}));
        ASSERT_TRUE(writePng(res("other.png"), 10, 6, {0, 200, 0, 255}));
        // The folder has to exist before the sheet picture and its plist are written into it.
        std::filesystem::create_directories(m_root / "sheets");
        ASSERT_TRUE(writePng(res("sheets/fishes.png"), 40, 10, {0, 0, 200, 255}));
        writeText(res("sheets/fish.plist"), kSheet);
    }
};

TEST_F(SpriteTest, ContentSizeFollowsThePictureOrRectangle) {
    // Loaded first because the table below creates sprites by frame name while it is being
    // initialised.
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheets/fish.plist"));
    Texture* pic = TextureCache::getInstance().addImage("pic.png");
    ASSERT_NE(pic, nullptr);
    SpriteFrame* frame = SpriteFrame::createWithTexture(pic, Rect(4, 4, 12, 8));

    struct Case {
        const char* how;
        Sprite* sprite;
        Size size;
    } cases[] = {
        {"empty", Sprite::create(), Size(0, 0)},
        {"file", Sprite::create("pic.png"), Size(48, 32)},
        {"file + rect", Sprite::create("pic.png", Rect(8, 0, 16, 24)), Size(16, 24)},
        {"frame", Sprite::createWithSpriteFrame(frame), Size(12, 8)},
        {"frame name (rect text)", Sprite::createWithSpriteFrameName("fish_01.png"), Size(20, 10)},
        {"frame name (numbers)", Sprite::createWithSpriteFrameName("fish_02.png"), Size(20, 10)},
        {"texture", Sprite::createWithTexture(pic), Size(48, 32)},
        {"texture + rect", Sprite::createWithTexture(pic, Rect(0, 0, 5, 7)), Size(5, 7)},
        {"missing file (placeholder)", Sprite::create("image/none.png"), Size(64, 64)},
    };
    for (const Case& c : cases) {
        // A null sprite ends the test with the name of its case, before the size check would use
        // the pointer.
        ASSERT_NE(c.sprite, nullptr) << c.how;
        EXPECT_EQ(c.sprite->getContentSize(), c.size) << c.how;
        // Whatever way a sprite is created, even with no picture, its anchor is expected in the
        // centre.
        EXPECT_EQ(c.sprite->getAnchorPoint(), Vec2(0.5f, 0.5f)) << c.how;
    }
}

// A button-like subclass whose own init loads its picture.
class PictureButton : public Sprite {
public:
    // The new object starts with one reference, held by this function. On failure that reference
    // is released; on success it is handed to the autorelease pool, so a caller who wants to keep
    // the button has to retain it or add it to a parent.
    static PictureButton* create() {
        auto* b = new PictureButton();
        if (!b->init()) {
            b->release();
            return nullptr;
        }
        b->autorelease();
        return b;
    }
    // initWithFile() must not call the virtual init() in turn, because the call would land here
    // again and never end. The counter shows that init() runs exactly once.
    bool init() override {
        ++inits;
        return initWithFile("pic.png");
    }
    int inits = 0;
};

TEST_F(SpriteTest, SubclassInitMayLoadThroughTheCreatorsInit) {
    PictureButton* button = PictureButton::create();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->inits, 1);
    EXPECT_EQ(button->getContentSize(), Size(48, 32));
    EXPECT_EQ(button->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(SpriteTest, CreationFailsWithoutAPicture) {
    // Outside strict mode a missing file yields a placeholder picture and creation succeeds.
    // Strict mode turns that into a null result, which the first and last checks here depend on.
    TextureCache::getInstance().setStrict(true);
    EXPECT_EQ(Sprite::create("image/none.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no_such_frame"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(NineSlice::create("image/none.png"), nullptr);
}

TEST_F(SpriteTest, TextureRectangleAndDisplayFrame) {
    Sprite* sprite = Sprite::create("pic.png", Rect(0, 0, 10, 10));
    ASSERT_NE(sprite, nullptr);
    Texture* other = TextureCache::getInstance().addImage("other.png");

    sprite->setTexture(nullptr);  // nothing changes
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 10, 10));
    EXPECT_EQ(sprite->getContentSize(), Size(10, 10));

    sprite->setTexture(other);  // the whole new picture
    EXPECT_EQ(sprite->getTexture(), other);
    // The old rectangle was 10×10, which would not fit this 10×6 picture. Setting a texture
    // replaces the rectangle as well as the picture.
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 10, 6));
    EXPECT_EQ(sprite->getContentSize(), Size(10, 6));

    sprite->setTextureRect(Rect(2, 1, 3, 4));
    EXPECT_EQ(sprite->getContentSize(), Size(3, 4));

    Texture* pic = TextureCache::getInstance().addImage("pic.png");
    SpriteFrame* frame = SpriteFrame::createWithTexture(pic, Rect(10, 10, 20, 12));
    // A frame brings both its texture and its rectangle, so the sprite changes from the 10×6
    // picture back to the 48×32 one in a single call.
    sprite->setDisplayFrame(frame);
    EXPECT_EQ(sprite->getContentSize(), Size(20, 12));
    // Compares pointers: the sprite hands back the very frame it was given, not an equal copy.
    EXPECT_EQ(sprite->getDisplayFrame(), frame);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));

    sprite->setTextureRect(Rect(0, 0, 1, 1));
    // The rectangle set by hand no longer agrees with the frame shown before, so the sprite has to
    // answer with a frame that describes its current texture and rectangle.
    SpriteFrame* shown = sprite->getDisplayFrame();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getRect(), Rect(0, 0, 1, 1));
    EXPECT_EQ(shown->getTexture(), pic);
    EXPECT_EQ(Sprite::create()->getDisplayFrame(), nullptr);

    // Cleared, it is an empty sprite again; a frame shown later takes hold.
    sprite->setDisplayFrame(frame);
    sprite->clearPicture();
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTextureRect(), Rect());
    EXPECT_EQ(sprite->getContentSize(), Size());
    EXPECT_EQ(sprite->getDisplayFrame(), nullptr);
    EXPECT_FALSE(sprite->isFrameDisplayed(frame));
    // This is the same frame that was shown before clearing. If the sprite still took it for the
    // current one, setting it again could be passed over and the sprite would stay empty.
    sprite->setDisplayFrame(frame);
    EXPECT_EQ(sprite->getDisplayFrame(), frame);
}

TEST_F(SpriteTest, SheetsAndAnimations) {
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    EXPECT_FALSE(frames.addSpriteFramesWithFile("sheets/absent.plist"));
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheets/fish.plist"));
    EXPECT_EQ(frames.getSpriteFrameByName("bad.png"), nullptr);  // malformed entry skipped
    SpriteFrame* second = frames.getSpriteFrameByName("fish_02.png");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getRect(), Rect(20, 0, 20, 10));
    // The texture is the whole 40×10 sheet; the frame only marks the 20 pixels on its right half.
    EXPECT_EQ(second->getTexture()->getContentSize(), Size(40, 10));

    Animation* anim = Animation::create();
    EXPECT_TRUE(anim->addSpriteFrameWithName("fish_01.png"));
    EXPECT_TRUE(anim->addSpriteFrameWithName("fish_02.png"));
    // An unknown frame name returns false and adds nothing, which is why the count below is 3
    // after four calls.
    EXPECT_FALSE(anim->addSpriteFrameWithName("fish_03.png"));
    EXPECT_TRUE(anim->addSpriteFrameWithFileName("other.png"));
    anim->setDelayPerUnit(0.2f);
    anim->setRestoreOriginalFrame(true);
    EXPECT_EQ(anim->getFrameCount(), 3u);
    // Three frames of 0.2 seconds each.
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.6f);
    // Index 2 is the frame made from a file name. It covers the whole 10×6 picture, and the index
    // after it gives null.
    EXPECT_EQ(anim->getFrame(2)->getRect(), Rect(0, 0, 10, 6));
    EXPECT_EQ(anim->getFrame(3), nullptr);

    AnimationCache::getInstance().addAnimation(anim, "swim");
    EXPECT_EQ(AnimationCache::getInstance().getAnimation("swim"), anim);
    EXPECT_EQ(AnimationCache::getInstance().getAnimation("water"), nullptr);
    AnimationCache::getInstance().removeAnimation("swim");
    EXPECT_EQ(AnimationCache::getInstance().getAnimation("swim"), nullptr);

    // Frames are removed by the same plist name they were loaded with.
    frames.removeSpriteFramesFromFile("sheets/fish.plist");
    EXPECT_EQ(frames.getSpriteFrameByName("fish_01.png"), nullptr);
}

TEST_F(SpriteTest, BatchNodeCapacityGrows) {
    SpriteBatchNode* batch = SpriteBatchNode::create("pic.png", 2);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getTexture(), TextureCache::getInstance().getTextureForKey("pic.png"));
    for (int i = 0; i < 30; ++i) {
        batch->addChild(Sprite::createWithTexture(batch->getTexture()));
    }
    EXPECT_EQ(batch->getChildrenCount(), 30u);
    // Thirty children go into a batch created for two. Only a lower bound is checked, so the step
    // by which the capacity grows stays open.
    EXPECT_GE(batch->getCapacity(), 30u);
    // Created without a capacity, a batch starts at 29.
    EXPECT_EQ(SpriteBatchNode::create("pic.png")->getCapacity(), 29u);
}

TEST(NineSliceLayout, PiecesForSizesIncludingZero) {
    // A 30×30 source whose centre is 10×10 at (10, 10) leaves caps of 10 on every side. For a
    // target of 100×50 the centre gets 100 - 20 = 80 by 50 - 20 = 30.
    const Rect source(0, 0, 30, 30);
    const Rect insets(10, 10, 10, 10);
    struct Case {
        Size size;
        float leftWidth;
        float centreWidth;
        float bottomHeight;
        float centreHeight;
    } cases[] = {
        {{100, 50}, 10, 80, 10, 30},                            // caps keep their size
        {{30, 30}, 10, 10, 10, 10},  {{10, 40}, 5, 0, 10, 20},  // narrower than both caps: they shrink
        {{0, 0}, 0, 0, 0, 0},        {{-5, -5}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The pieces run row by row from the top left: 0 is the top-left corner, 3 the left edge,
        // 6 the bottom-left corner and 7 the bottom edge. For the 10×40 target the two side caps
        // share the width, 5 each, and the centre gets 0, while the height still holds both caps
        // and a middle of 20.
        const auto pieces = layoutNineSlice(source, insets, c.size);
        EXPECT_FLOAT_EQ(pieces[6].dest.size.width, c.leftWidth) << c.size.width;  // bottom-left
        EXPECT_FLOAT_EQ(pieces[6].dest.size.height, c.bottomHeight) << c.size.height;
        EXPECT_FLOAT_EQ(pieces[7].dest.size.width, c.centreWidth) << c.size.width;     // bottom edge
        EXPECT_FLOAT_EQ(pieces[3].dest.size.height, c.centreHeight) << c.size.height;  // left edge
        float covered = 0.f;
        for (const NineSlicePiece& p : pieces) {
            covered += p.dest.size.width * p.dest.size.height;
        }
        // The nine areas have to add up to the target's area, which catches gaps and overlaps that
        // change the total. Negative sizes count as zero, as in the layout itself.
        EXPECT_FLOAT_EQ(covered, std::max(0.f, c.size.width) * std::max(0.f, c.size.height)) << c.size.width;
    }
    // The top-left piece comes from the picture's top-left corner and sits at the top.
    const auto pieces = layoutNineSlice(source, insets, {100, 50});
    EXPECT_EQ(pieces[0].source, Rect(0, 0, 10, 10));
    // Source rectangles count y from the top of the picture, destinations from the bottom of the
    // panel. The top cap of 10 in a height of 50 therefore starts at y = 40.
    EXPECT_EQ(pieces[0].dest, Rect(0, 40, 10, 10));
}

TEST(NineSliceLayout, ZeroInsetsTakeTheCentreThirdAndInsetsStayInside) {
    EXPECT_EQ(effectiveCapInsets(Rect(0, 0, 30, 60), Rect()), Rect(10, 20, 10, 20));
    EXPECT_EQ(effectiveCapInsets(Rect(0, 0, 481, 156), Rect(40, 80, 401, 36)), Rect(40, 80, 401, 36));
    // From x = 15 only 5 of the 20 pixels remain, so the width of 50 is cut to 5. The vertical
    // part, 5 to 10, already fits and stays as it is.
    EXPECT_EQ(effectiveCapInsets(Rect(0, 0, 20, 20), Rect(15, 5, 50, 5)), Rect(15, 5, 5, 5));
}

TEST_F(SpriteTest, NineSliceSizes) {
    NineSlice* whole = NineSlice::create("pic.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getPreferredSize(), Size(48, 32));
    NineSlice* box = NineSlice::create("pic.png", Rect(0, 0, 39, 41), Rect(10, 10, 19, 21));
    ASSERT_NE(box, nullptr);
    // The original size is the rectangle passed to create() and not the size of the picture file,
    // which is 48×32.
    EXPECT_EQ(box->getOriginalSize(), Size(39, 41));
    box->setPreferredSize({180, 41});
    EXPECT_EQ(box->getContentSize(), Size(180, 41));
    // Zero is kept as a size in its own right and does not fall back to the original one.
    box->setPreferredSize({0, 0});
    EXPECT_EQ(box->getPreferredSize(), Size(0, 0));

    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("sheets/fish.plist"));
    NineSlice* framed = NineSlice::createWithSpriteFrameName("fish_01.png");
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getContentSize(), Size(20, 10));
    EXPECT_EQ(framed->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

}  // namespace
}  // namespace eng::test
