/*
 * Checks the sprite that shows numbers from a sheet of equal cells, cuts pieces out of textures
 * and runs a count-down. The fixture registers a digit sheet as a frame inside a larger white
 * atlas, so the tests recognise a shown digit by its texture rectangle and not by its pixels. Cell
 * n of the sheet starts at x = 100 + 20 n and y = 10 in the atlas. Score layout, replaced scores,
 * out-of-range input, clipping and the timed count-down each build on that arithmetic.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "UiTestSupport.h"
#include "Widgets/SpriteImage.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"

namespace {

using uitest::UiTest;

constexpr const char* kSheetName = "test_score_digits.png";
constexpr float kCell = 20.f;  // 11 cells of 20 × 30: digits 0..9, then a sign

class SpriteImageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        eng::Retained<eng::Image> image(eng::Image::create());
        ASSERT_TRUE(image->initWithColor(220, 30, eng::Color4B(255, 255, 255, 255)));
        eng::Texture* texture = eng::Texture::createWithImage(image.get());
        ASSERT_NE(texture, nullptr);
        // The sheet sits inside a larger atlas, 100 px in.
        eng::Retained<eng::Image> atlas(eng::Image::create());
        ASSERT_TRUE(atlas->initWithColor(400, 64, eng::Color4B(255, 255, 255, 255)));
        m_atlas = eng::Texture::createWithImage(atlas.get());
        // The frame begins at (100, 10), not at the atlas origin, so code that forgets the frame's
        // offset gives wrong rectangles in the tests below.
        eng::SpriteFrameCache::getInstance().addSpriteFrame(
            eng::SpriteFrame::createWithTexture(m_atlas.get(), eng::Rect(100.f, 10.f, 220.f, 30.f)),
            kSheetName);
    }
    // Held for the whole test, because the tests build sprites from this texture and compare
    // against its pointer.
    eng::Retained<eng::Texture> m_atlas;
};

TEST_F(SpriteImageTest, ScoresAreLaidOutCellByCell) {
    struct Case {
        const char* name;
        long long score;
        unsigned short digitBase;
        unsigned short signCell;
        float spacing;
        std::vector<float> x;    // centres, left to right (sign first)
        std::vector<int> cells;  // cell shown by each sprite
        float width;
    };
    // Sprite i is centred at 10 + i × (20 + spacing), so 1200 with spacing 2 gives 10, 32, 54 and
    // 76. The width is 4 × 22 = 88 and includes the gap after the last digit. Sign cell 255 draws
    // no sign; another cell is drawn in front of positive and negative scores alike. The digit
    // base is added to each digit, so 9 with base 1 shows cell 10.
    const Case cases[] = {
        {"1200 spaced", 1200, 0, 255, 2.f, {10.f, 32.f, 54.f, 76.f}, {1, 2, 0, 0}, 4 * (kCell + 2.f)},
        {"zero shows one digit", 0, 0, 255, 2.f, {10.f}, {0}, kCell + 2.f},
        {"a sign in front", 7, 0, 10, 0.f, {10.f, 30.f}, {10, 7}, 2 * kCell},
        {"negative shows no minus of its own", -45, 0, 10, 0.f, {10.f, 30.f, 50.f}, {10, 4, 5}, 3 * kCell},
        {"negative without a sign cell", -45, 0, 255, 1.f, {10.f, 31.f}, {4, 5}, 2 * (kCell + 1.f)},
        {"digits from a later base", 9, 1, 255, 0.f, {10.f}, {10}, kCell},
    };
    eng::Layer* parent = stage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSpriteImage* number = CSpriteImage::spriteImageWithScoreFile(kSheetName, c.score, 11, c.digitBase,
                                                                      c.signCell, c.spacing);
        ASSERT_NE(number, nullptr);
        parent->addChild(number);
        EXPECT_FLOAT_EQ(number->getCellWidth(), kCell);
        EXPECT_FLOAT_EQ(number->getCellHeight(), 30.f);
        const auto& sprites = number->getScoreSprites();
        ASSERT_EQ(sprites.size(), c.x.size());
        for (size_t i = 0; i < sprites.size(); ++i) {
            EXPECT_FLOAT_EQ(sprites[i]->getPositionX(), c.x[i]) << "sprite " << i;
            EXPECT_FLOAT_EQ(sprites[i]->getPositionY(), 15.f);
            // The rectangle is in atlas coordinates: digit 2 must start at 100 + 20 × 2 = 140.
            EXPECT_FLOAT_EQ(sprites[i]->getTextureRect().origin.x,
                            100.f + kCell * static_cast<float>(c.cells[i]))
                << "sprite " << i;
            EXPECT_FLOAT_EQ(sprites[i]->getTextureRect().origin.y, 10.f);
            EXPECT_EQ(sprites[i]->getTexture(), m_atlas.get());
        }
        EXPECT_FLOAT_EQ(number->getContentSize().width, c.width);
        EXPECT_FLOAT_EQ(number->getContentSize().height, 30.f);
    }
}

TEST_F(SpriteImageTest, ANewScoreReplacesTheOldDigits) {
    CSpriteImage* number = CSpriteImage::spriteImageWithScoreFile(kSheetName, 1200, 11, 0, 10, 2.f);
    ASSERT_NE(number, nullptr);
    number->setScore(5, 2.f);
    // Two sprites are the sign and the 5. The child count is checked as well, because the five
    // sprites of the first score must leave the node and not just the list.
    EXPECT_EQ(number->getScoreSprites().size(), 2u);
    EXPECT_EQ(number->getChildrenCount(), 2u);
}

TEST_F(SpriteImageTest, ExtremeScoresAndBadSheetsAreSafe) {
    // LLONG_MIN has no positive counterpart in a long long, so its size cannot be had by plain
    // negation. It has 19 digits and begins with 9, hence cell 9 at x = 280.
    CSpriteImage* lowest = CSpriteImage::spriteImageWithScoreFile(kSheetName, LLONG_MIN, 11, 0, 255, 0.f);
    ASSERT_NE(lowest, nullptr);
    EXPECT_EQ(lowest->getScoreSprites().size(), 19u);
    EXPECT_FLOAT_EQ(lowest->getScoreSprites().front()->getTextureRect().origin.x, 100.f + 9 * kCell);

    // No cells, or digits past the sheet: nothing is drawn from outside it.
    CSpriteImage* noCells = CSpriteImage::spriteImageWithScoreFile(kSheetName, 42, 0, 0, 255, 0.f);
    ASSERT_NE(noCells, nullptr);
    EXPECT_TRUE(noCells->getScoreSprites().empty());
    // Digit 9 with base 5 would be cell 14, while the sheet ends at cell 10.
    CSpriteImage* pastEnd = CSpriteImage::spriteImageWithScoreFile(kSheetName, 9, 11, 5, 255, 0.f);
    ASSERT_NE(pastEnd, nullptr);
    EXPECT_TRUE(pastEnd->getScoreSprites().empty());
}

TEST_F(SpriteImageTest, SheetCellsAndClipping) {
    CSpriteImage* cell = CSpriteImage::create();
    cell->setCells(11, 0, 255);
    cell->setNumberTex(kSheetName);
    // Cell 3 starts at 100 + 3 × 20 = 160.
    cell->setTextureWithSpriteFrameIndex(3);
    EXPECT_FLOAT_EQ(cell->getTextureRect().origin.x, 160.f);
    EXPECT_FLOAT_EQ(cell->getContentSize().width, kCell);
    cell->setTextureWithSpriteFrameIndex(11);  // past the sheet: unchanged
    EXPECT_FLOAT_EQ(cell->getTextureRect().origin.x, 160.f);

    CSpriteImage* bar = CSpriteImage::spriteImageWithTexture(m_atlas.get(), eng::Rect(0.f, 0.f, 200.f, 60.f));
    ASSERT_NE(bar, nullptr);
    // Clipping keeps the far end of the rectangle: 50 of 200 leaves x from 150 to 200.
    bar->setTextureWithWidth(50.f);
    EXPECT_FLOAT_EQ(bar->getTextureRect().origin.x, 150.f);
    EXPECT_FLOAT_EQ(bar->getTextureRect().size.width, 50.f);
    // A width above the original is capped at 200. It grows back from 50, so the clipping works
    // from the full size and not from the last cut.
    bar->setTextureWithWidth(500.f);
    EXPECT_FLOAT_EQ(bar->getTextureRect().size.width, 200.f);
    // The height is cut in the same way: 20 of 60 starts at y = 40.
    bar->setTextureWithHeight(20.f);
    EXPECT_FLOAT_EQ(bar->getTextureRect().origin.y, 40.f);
    EXPECT_FLOAT_EQ(bar->getTextureRect().size.height, 20.f);

    // The 400 px atlas is split into 4 parts of 100, and the zero-based index 2 starts at 200. An
    // index equal to the count, or a count of zero, gives no sprite.
    CSpriteImage* third = CSpriteImage::spriteImageWithTexture(m_atlas.get(), 4, 2);
    ASSERT_NE(third, nullptr);
    EXPECT_FLOAT_EQ(third->getTextureRect().origin.x, 200.f);
    EXPECT_EQ(CSpriteImage::spriteImageWithTexture(m_atlas.get(), 4, 4), nullptr);
    EXPECT_EQ(CSpriteImage::spriteImageWithTexture(m_atlas.get(), 0, 0), nullptr);

    CSpriteImage* copy = CSpriteImage::spriteImageCopy(third);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTexture(), m_atlas.get());
    EXPECT_FLOAT_EQ(copy->getTextureRect().origin.x, 200.f);
}

class CountDownListener : public eng::Node {
public:
    static CountDownListener* create() { return eng::makeAutoreleased<CountDownListener>(); }
    void tick(eng::Node*) { ++ticks; }
    void timeUp(eng::Node*) { ++ends; }
    int ticks = 0;
    int ends = 0;
};

TEST_F(SpriteImageTest, CountDownShowsTheSecondsAndRemovesItselfAtZero) {
    eng::Layer* parent = stage();
    eng::SpriteFrame* background =
        eng::SpriteFrame::createWithTexture(m_atlas.get(), eng::Rect(0.f, 0.f, 80.f, 40.f));
    CSpriteImage* countDown =
        CSpriteImage::spriteImageWithFrameCountTimeBack(background, kSheetName, 12.f, 11, 0, 255);
    ASSERT_NE(countDown, nullptr);
    // The count-down takes itself off its parent at zero; this reference keeps it valid for the
    // checks after that.
    eng::Retained<CSpriteImage> keep(countDown);
    CountDownListener* listener = CountDownListener::create();
    parent->addChild(listener);
    countDown->setCountDownListener(listener, SPRITE_IMAGE_HANDLER(CountDownListener::timeUp),
                                    SPRITE_IMAGE_HANDLER(CountDownListener::tick));
    parent->addChild(countDown);
    // Reads the shown digits back as cell positions. The cast relies on the count-down having
    // digit sprites as its only children.
    const auto digits = [&] {
        std::vector<float> xs;
        for (eng::Node* child : countDown->getChildren()) {
            xs.push_back(static_cast<eng::Sprite*>(child)->getTextureRect().origin.x);
        }
        return xs;
    };
    EXPECT_EQ(digits(), (std::vector<float>{100.f + kCell * 1, 100.f + kCell * 2}));
    // Two digits of 20 are centred on the 80 px background: they start at 20, so their centres are
    // 30 and 50.
    EXPECT_FLOAT_EQ(countDown->getChildren()[0]->getPositionX(), 30.f);
    EXPECT_FLOAT_EQ(countDown->getChildren()[1]->getPositionX(), 50.f);
    engine().runSeconds(3.5);
    // 12 - 3.5 leaves 8.5 seconds, shown as 08: the fraction is dropped and the leading zero
    // stays.
    EXPECT_EQ(digits(), (std::vector<float>{100.f + kCell * 0, 100.f + kCell * 8}));
    EXPECT_GT(listener->ticks, 0);
    EXPECT_EQ(listener->ends, 0);
    // 12.5 seconds have now passed in all, so the end must have been reported, and only once.
    engine().runSeconds(9.0);
    EXPECT_EQ(listener->ends, 1);
    EXPECT_EQ(countDown->getParent(), nullptr);
}

}  // namespace
