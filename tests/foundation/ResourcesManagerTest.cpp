/*
 * Checks how plist catalogue entries become animation configs, textures, sprites and animates. The
 * main fixture writes plain coloured sheets and a small catalogue into a temporary resource root,
 * loads that catalogue into the object GetResourcesManager() returns, and the tests then ask for
 * entries by name. The manager is shared between tests, so teardown has to load the shipped
 * catalogue again. A second fixture works on the shipped catalogue and checks two of its
 * animations against their real pictures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Widgets/ResourcesManager.h"
#include "engine/actions/Animate.h"
#include "engine/render/Animation.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/test/EngineHarness.h"

namespace {

// Builds one plist key with its dict; numbers and rects go in as strings too. Nothing is escaped,
// so names and values must not contain XML characters such as & or <.
std::string Entry(const std::string& name, const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string text = "<key>" + name + "</key><dict>";
    for (const auto& [key, value] : keys) {
        text += "<key>" + key + "</key><string>" + value + "</string>";
    }
    return text + "</dict>";
}

class ResourceCatalogue : public eng::test::EngineTest {
protected:
    eng::test::HarnessOptions options() const override {
        eng::test::HarnessOptions o;
        // The sheets and the catalogue are written during the test, so they need a root of their
        // own instead of the build's resources.
        o.temporaryResourceRoot = true;
        o.strictPictures = true;
        return o;
    }
    void SetUp() override {
        EngineTest::SetUp();
        // Exactly four columns by three rows of 100, the 12 frames of "Animation grid".
        Sheet("sheet400.png", 400, 300);
        // Five columns of 100 leave 12 pixels unused on the right. A frame count per row that was
        // rounded up would give six.
        Sheet("sheet512.png", 512, 200);
        // "grid" sets the full range of keys and the others vary from it: "slow" has an fps of 0,
        // "child" overrides only the rect, "grandchild" has nothing but its super, and "broken"
        // names a picture that is never written. "Sprite gun" is the entry without the Animation
        // prefix.
        const std::string catalogue =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" +
            Entry("Animation grid", {{"resgroup", "2"},
                                     {"texture", "sheet400.png"},
                                     {"rect", "{{0,0},{100,100}}"},
                                     {"fps", "12.5"},
                                     {"frames", "12"},
                                     {"hotspot", "{50,40}"},
                                     {"mode", "loop"}}) +
            Entry("Animation padded",
                  {{"texture", "sheet512.png"}, {"rect", "{{0,0},{100,100}}"}, {"frames", "8"}}) +
            Entry(
                "Animation slow",
                {{"texture", "sheet400.png"}, {"rect", "{{0,0},{100,100}}"}, {"frames", "2"}, {"fps", "0"}}) +
            Entry("Animation child", {{"super", "Animation grid"}, {"rect", "{{0,0},{50,60}}"}}) +
            Entry("Animation grandchild", {{"super", "Animation child"}}) +
            Entry("Animation broken",
                  {{"texture", "missing.png"}, {"rect", "{{0,0},{10,10}}"}, {"frames", "1"}}) +
            Entry("Sprite gun", {{"texture", "sheet400.png"}, {"rect", "{{100,0},{100,150}}"}}) +
            "</dict></plist>";
        ASSERT_TRUE(engine().writeResource("catalogue.plist", catalogue));
        GetResourcesManager()->reloadCatalogue("catalogue.plist");
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Back to the shipped catalogue, now that the build's resources are
        // the root again.
        GetResourcesManager()->reloadCatalogue(RESOURCE_CATALOGUE_FILE);
    }
    // Returns void because the ASSERT macros return from the function they stand in; a failed one
    // records the failure and ends this helper only.
    void Sheet(const std::string& name, int width, int height) {
        eng::Image* image = eng::Image::create();
        ASSERT_TRUE(image->initWithColor(width, height, eng::Color4B{255, 0, 0, 255}));
        ASSERT_TRUE(image->saveToFile(engine().resourceRoot() + "/" + name));
    }
    // Copies the rects in frame order, so the result does not depend on how long the animate
    // lives.
    static std::vector<eng::Rect> FrameRects(eng::Animate* animate) {
        std::vector<eng::Rect> rects;
        for (const auto& frame : animate->getAnimation()->getFrames()) {
            rects.push_back(frame->getRect());
        }
        return rects;
    }
};

// The catalogue holds strings, so this covers their conversion: "{{0,0},{100,100}}" to a rect,
// "{50,40}" to a point and "12" to an int.
TEST_F(ResourceCatalogue, EntryKeysAreRead) {
    CResAnimate* res = GetResourcesManager()->getResConfig("Animation grid");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->m_nGroup, 2);
    EXPECT_EQ(res->m_strTexture, "sheet400.png");
    EXPECT_FLOAT_EQ(res->m_rect.size.width, 100.f);
    EXPECT_EQ(res->m_nFrames, 12);
    EXPECT_EQ(res->m_nFps, 12);  // truncated
    EXPECT_EQ(res->m_strMode, "loop");
    EXPECT_FLOAT_EQ(res->m_hotspot.x, 50.f);
    EXPECT_FLOAT_EQ(res->m_hotspot.y, 40.f);
}

// "Sprite gun" is in the catalogue, and TextureAndSprite gets a picture from it, yet the animation
// lookups must answer null for it. Unknown names also give null, not an empty entry.
TEST_F(ResourceCatalogue, OnlyAnimationEntriesThatExist) {
    CResourcesManager* m = GetResourcesManager();
    EXPECT_EQ(m->getResConfig("Sprite gun"), nullptr);
    EXPECT_EQ(m->getResConfig("Animation none"), nullptr);
    EXPECT_EQ(m->getCCAnimate("Animation none"), nullptr);
    EXPECT_EQ(m->getTexture("Animation none"), nullptr);
    EXPECT_EQ(m->getSprite("Sprite none"), nullptr);
    EXPECT_EQ(m->getSpriteAnimate("Sprite gun"), nullptr);
}

// The child keeps its own 50 by 60 rect and takes the texture and the 12 frames from "Animation
// grid". The grandchild sees only the keys written in the child's own dict, so it gets the rect
// but no texture.
TEST_F(ResourceCatalogue, SuperFillsOnlyMissingKeysOneLevelDeep) {
    CResAnimate* child = GetResourcesManager()->getResConfig("Animation child");
    ASSERT_NE(child, nullptr);
    EXPECT_FLOAT_EQ(child->m_rect.size.width, 50.f);  // its own
    EXPECT_FLOAT_EQ(child->m_rect.size.height, 60.f);
    EXPECT_EQ(child->m_strTexture, "sheet400.png");  // from the super entry
    EXPECT_EQ(child->m_nFrames, 12);
    CResAnimate* grandchild = GetResourcesManager()->getResConfig("Animation grandchild");
    ASSERT_NE(grandchild, nullptr);
    EXPECT_FLOAT_EQ(grandchild->m_rect.size.width, 50.f);  // from the child
    EXPECT_EQ(grandchild->m_strTexture, "");               // the child's super is not followed
}

// One expected layout; the name becomes the test's suffix, so it must be unique and made of
// letters, digits or underscores.
struct LayoutCase {
    const char* name;
    const char* entry;
    std::vector<std::pair<int, int>> origins;  // frame origins in frame units (column, row)
};

// Inherits the catalogue fixture, so the sheets and the catalogue are written anew for each case.
class FrameLayout : public ResourceCatalogue, public ::testing::WithParamInterface<LayoutCase> {};

// Both entries use cells of 100 by 100, so an origin is its column and row times 100. Frame 5 is
// at (100,100) on the 400 wide sheet, but at (0,100) on the 512 wide one, where the first row
// holds five.
TEST_P(FrameLayout, FramesRunAlongRowsOfTheTexture) {
    const LayoutCase& c = GetParam();
    eng::Animate* animate = GetResourcesManager()->getCCAnimate(c.entry);
    ASSERT_NE(animate, nullptr);
    const std::vector<eng::Rect> rects = FrameRects(animate);
    // Has to stop the test on a mismatch, because the loop indexes origins by the number of rects.
    ASSERT_EQ(rects.size(), c.origins.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_FLOAT_EQ(rects[i].origin.x, 100.f * static_cast<float>(c.origins[i].first)) << "frame " << i;
        EXPECT_FLOAT_EQ(rects[i].origin.y, 100.f * static_cast<float>(c.origins[i].second)) << "frame " << i;
        EXPECT_FLOAT_EQ(rects[i].size.width, 100.f);
        EXPECT_FLOAT_EQ(rects[i].size.height, 100.f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, FrameLayout,
    ::testing::Values(
        LayoutCase{
            "ExactlyFilled",
            "Animation grid",
            {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        // 512 wide holds five frames of 100: none may run past its edge.
        LayoutCase{"PaddedOnTheRight",
                   "Animation padded",
                   {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {1, 1}, {2, 1}}}),
    [](const auto& p) { return std::string(p.param.name); });

// The delay is one over the integer rate: 12.5 was cut to 12, giving 1/12 of a second. An fps of 0
// must not be divided by; it falls back to 30 frames a second.
TEST_F(ResourceCatalogue, DelayAndRestore) {
    eng::Animate* grid = GetResourcesManager()->getCCAnimate("Animation grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_FLOAT_EQ(grid->getAnimation()->getDelayPerUnit(), 1.f / 12.f);
    EXPECT_TRUE(grid->getAnimation()->getRestoreOriginalFrame());
    eng::Animate* slow = GetResourcesManager()->getCCAnimate("Animation slow");
    ASSERT_NE(slow, nullptr);
    EXPECT_FLOAT_EQ(slow->getAnimation()->getDelayPerUnit(), 1.f / 30.f);
}

TEST_F(ResourceCatalogue, AnimatesOfANameShareTheirFramesWhileTheTextureStays) {
    CResourcesManager* m = GetResourcesManager();
    // Kept alive for the whole test: unequal pointers prove a new object only while the old one
    // still exists, since a freed address can be handed out again.
    eng::Retained<eng::Animate> first(m->getCCAnimate("Animation grid"));
    eng::Retained<eng::Animate> second(m->getCCAnimate("Animation grid"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get()) << "each caller runs its own";
    EXPECT_EQ(first->getAnimation(), second->getAnimation());
    // "slow" uses the same sheet and the same cell size, so sharing must go by entry and not by
    // texture.
    EXPECT_NE(m->getCCAnimate("Animation slow")->getAnimation(), first->getAnimation());
    // A texture that left the cache, or a new catalogue: the frames are cut
    // again, from the texture the cache has now.
    eng::TextureCache::getInstance().removeTextureForKey(eng::Files::shared().fullPath("sheet400.png"));
    eng::Retained<eng::Animate> recut(m->getCCAnimate("Animation grid"));
    ASSERT_TRUE(recut);
    EXPECT_NE(recut->getAnimation(), first->getAnimation());
    // The cache is keyed by the full path, not by the bare file name in the catalogue, so removal
    // and lookup both build that path.
    EXPECT_EQ(
        recut->getAnimation()->getFrame(0)->getTexture(),
        eng::TextureCache::getInstance().getTextureForKey(eng::Files::shared().fullPath("sheet400.png")));
    EXPECT_EQ(recut->getAnimation()->getFrameCount(), 12u);
    // The texture stays cached this time, so a new cut can only come from the reload, even though
    // the catalogue text is the same.
    m->reloadCatalogue("catalogue.plist");
    EXPECT_NE(m->getCCAnimate("Animation grid")->getAnimation(), recut->getAnimation());
}

TEST_F(ResourceCatalogue, TextureThatDoesNotLoadGivesNoAnimation) {
    EXPECT_EQ(GetResourcesManager()->getCCAnimate("Animation broken"), nullptr);
    // The function takes either a name or an entry; the cast selects the entry overload for the
    // null.
    EXPECT_EQ(GetResourcesManager()->getCCAnimate(static_cast<CResAnimate*>(nullptr)), nullptr);
}

// The texture is the whole 400 wide sheet, while the sprite takes only the entry's 100 by 150 rect
// as its size.
TEST_F(ResourceCatalogue, TextureAndSprite) {
    eng::Texture* texture = GetResourcesManager()->getTexture("Sprite gun");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 400);
    eng::Sprite* sprite = GetResourcesManager()->getSprite("Sprite gun");
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->getContentSize().width, 100.f);
    EXPECT_FLOAT_EQ(sprite->getContentSize().height, 150.f);
}

// The shipped catalogue and its pictures.
class ShippedCatalogue : public eng::test::EngineTest {
protected:
    eng::test::HarnessOptions options() const override {
        // No temporary root here, so the catalogue and its pictures are read from the build's
        // resources.
        eng::test::HarnessOptions o;
        o.strictPictures = true;
        return o;
    }
};

TEST_F(ShippedCatalogue, GameAnimationsCutToTheirFrameSizes) {
    // Loaded explicitly so the result does not depend on which test used the shared manager
    // before.
    GetResourcesManager()->reloadCatalogue(RESOURCE_CATALOGUE_FILE);
    for (const char* name : {"Animation fish1", "Animation coingold"}) {
        CResAnimate* res = GetResourcesManager()->getResAnimate(name);
        ASSERT_NE(res, nullptr) << name;
        eng::Animate* animate = GetResourcesManager()->getCCAnimate(res);
        ASSERT_NE(animate, nullptr) << name;
        const auto& frames = animate->getAnimation()->getFrames();
        // Compared with the entry's own count, so a changed shipped catalogue needs no new numbers
        // here.
        ASSERT_EQ(static_cast<int>(frames.size()), res->m_nFrames) << name;
        eng::Texture* texture = GetResourcesManager()->getTexture(name);
        ASSERT_NE(texture, nullptr) << name;
        for (const auto& frame : frames) {
            const eng::Rect& r = frame->getRect();
            EXPECT_FLOAT_EQ(r.size.width, res->m_rect.size.width) << name;
            EXPECT_FLOAT_EQ(r.size.height, res->m_rect.size.height) << name;
            // A frame may touch the edge but not cross it: at x 300 with width 100 it ends at 400,
            // which still fits a 400 wide texture.
            EXPECT_LE(r.origin.x + r.size.width, texture->getContentSize().width) << name;
            EXPECT_LE(r.origin.y + r.size.height, texture->getContentSize().height) << name;
        }
    }
}

}  // namespace
