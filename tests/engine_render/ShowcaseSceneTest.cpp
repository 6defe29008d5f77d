// One scene built from the generated assets, the way screens are made: a
// picture, a nine-slice panel stretched to a new size, a Chinese label and a
// digit-sheet label, drawn by the software renderer and saved as a PNG.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/test/EngineHarness.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"

namespace eng::test {
namespace {

constexpr Color4B kBackground{20, 30, 60, 255};

// Pixels of a rectangle given in world points (origin lower left) that differ
// from the background.
size_t paintedPixels(const Image& shot, const Rect& world) {
    size_t painted = 0;
    const int height = shot.getHeight();
    for (int x = int(world.getMinX()); x < int(world.getMaxX()); ++x) {
        for (int y = int(world.getMinY()); y < int(world.getMaxY()); ++y) {
            const Color4B c = shot.pixelAt(x, height - 1 - y);
            if (c.r != kBackground.r || c.g != kBackground.g || c.b != kBackground.b) {
                ++painted;
            }
        }
    }
    return painted;
}

TEST(ShowcaseScene, PictureNineSliceChineseTextAndDigitsAreDrawnAndSaved) {
    EngineHarness harness;  // the build's generated resources
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kBackground));

    Sprite* logo = Sprite::create("image/Lobby/Logo.png");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getContentSize(), Size(100, 64));
    logo->setPosition({120, 560});
    scene->addChild(logo);

    NineSlice* panel = NineSlice::create("image/Logon/bk.png", Rect(0, 0, 481, 156), Rect(40, 80, 401, 36));
    ASSERT_NE(panel, nullptr);
    panel->setPreferredSize(Size(600, 300));
    panel->setPosition({480, 300});
    scene->addChild(panel);

    Label* title = Label::create("欢迎来到渔场", "simhei", 32);
    ASSERT_NE(title, nullptr);
    title->setPosition({480, 380});
    scene->addChild(title);

    CharMapLabel* digits = CharMapLabel::create("0123456789", "image/cannon/userscorenum.png", 11, 15, U'0');
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getContentSize(), Size(110, 15));
    digits->setPosition({425, 200});
    digits->setScale(1.f);
    scene->addChild(digits);

    harness.runScene(scene);
    Image* shot = captureScreen();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getWidth(), 960);
    ASSERT_EQ(shot->getHeight(), 640);

    EXPECT_GT(paintedPixels(*shot, Rect(70, 528, 100, 64)), 100 * 64 * 9 / 10u) << "the picture";
    EXPECT_GT(paintedPixels(*shot, Rect(180, 150, 600, 300)), 600 * 300 * 9 / 10u) << "the stretched panel";
    EXPECT_EQ(paintedPixels(*shot, Rect(10, 10, 100, 100)), 0u) << "bare background stays bare";

    // Text and digits sit on the panel: compare with the panel alone.
    title->setVisible(false);
    digits->setVisible(false);
    Image* bare = captureScreen();
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(compareImages(*shot, *bare, 8).matches());
    size_t differing = 0;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 960; ++x) {
            const Color4B a = shot->pixelAt(x, y);
            const Color4B b = bare->pixelAt(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) {
                ++differing;
                // Everything that changed lies in the title's or the digits' box.
                const int wy = 639 - y;
                const bool inTitle = x >= 330 && x <= 630 && wy >= 355 && wy <= 405;
                const bool inDigits = x >= 365 && x <= 485 && wy >= 190 && wy <= 210;
                EXPECT_TRUE(inTitle || inDigits) << "changed pixel at " << x << "," << wy;
                if (!inTitle && !inDigits) {
                    return;
                }
            }
        }
    }
    EXPECT_GT(differing, 200u);

    title->setVisible(true);
    digits->setVisible(true);
    const std::string out = harness.writablePath() + "showcase.png";
    ASSERT_TRUE(saveScreenshot(out));
    Image* reread = Image::create();
    ASSERT_TRUE(reread->initWithFile(out));
    EXPECT_TRUE(compareImages(*shot, *reread, 0).matches());
}

}  // namespace
}  // namespace eng::test
