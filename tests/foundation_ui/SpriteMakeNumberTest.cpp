/*
 * Checks a number display that builds its text from one picture file per character. The fixture
 * writes small PNG files into a temporary resource root, and the tests point the display at them
 * with a key that serves as the path prefix. They then read back the positions, visibility and
 * texture paths of the character sprites.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "Widgets/SpriteMakeNumber.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace {

// Encodes the picture in memory and returns the raw PNG bytes; the string is only a byte container
// and may hold zeros.
std::string picture(int width, int height) {
    eng::Retained<eng::Image> image(eng::Image::create());
    image->initWithColor(width, height, eng::Color4B(10, 200, 10, 255));
    std::vector<uint8_t> out;
    image->encodePng(out);
    return std::string(out.begin(), out.end());
}

class SpriteMakeNumberTest : public uitest::UiTest {
protected:
    eng::test::HarnessOptions options() const override {
        eng::test::HarnessOptions o;
        // The pictures are written to disk, so they go to a temporary root and not among the real
        // resources.
        o.temporaryResourceRoot = true;
        return o;
    }
    void SetUp() override {
        // The base set-up has to come first, since writeResource needs the running engine.
        uitest::UiTest::SetUp();
        for (const char* name : {"0", "1", "2", "5", "p", "m", "Plus", "Reduction"}) {
            ASSERT_TRUE(engine().writeResource(std::string("num/") + name + ".png", picture(20, 30)));
        }
    }
};

TEST_F(SpriteMakeNumberTest, CharactersAreLaidOutByAlignmentWithOverlap) {
    struct Case {
        NUMBER_ALIGNMENT alignment;
        std::vector<float> x;
    };
    // An overlap of 0.25 on 20 px pictures gives a step of 15. Four characters span 3 × 15 + 20 =
    // 65, so right alignment puts the first centre at -65 + 10 = -55 and the last at -10.
    const Case cases[] = {
        {NUMBER_ALIGNMENT_LEFT, {10.f, 25.f, 40.f, 55.f}},
        {NUMBER_ALIGNMENT_RIGHT, {-55.f, -40.f, -25.f, -10.f}},
        {NUMBER_ALIGNMENT_CENTER, {-32.5f, -17.5f, -2.5f, 12.5f}},
    };
    SpriteMakeNumber* number = SpriteMakeNumber::create();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getChildrenCount(), 15u);
    number->setKeyName("num/");
    ASSERT_TRUE(number->isUsable());
    number->setOffsetX(0.25f);
    number->setNumber(std::string("12.5"));
    EXPECT_EQ(number->getLength(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        // Alignment is changed after the text was set, so the setter must lay the characters out
        // again.
        number->setAlignment(c.alignment);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(number->getCharacterSprite(i)->getPositionX(), c.x[static_cast<size_t>(i)]) << i;
            EXPECT_TRUE(number->getCharacterSprite(i)->isVisible());
        }
        EXPECT_FALSE(number->getCharacterSprite(4)->isVisible());
    }
}

TEST_F(SpriteMakeNumberTest, LongTextsAreCutAndUnknownKeysDisableIt) {
    SpriteMakeNumber* number = SpriteMakeNumber::create();
    number->setKeyName("num/");
    // 19 characters go in and 14 stay.
    number->setNumber(std::string("1111122222555550000"));
    EXPECT_EQ(number->getNumber().size(), 14u);
    EXPECT_EQ(number->getLength(), 14);
    number->setNumber(-5);
    EXPECT_EQ(number->getLength(), 2);
    EXPECT_TRUE(number->getCharacterSprite(0)->getTexture()->getPath().find("Reduction.png") !=
                std::string::npos);

    SpriteMakeNumber* broken = SpriteMakeNumber::create();
    broken->setKeyName("missing/");
    EXPECT_FALSE(broken->isUsable());
    broken->setNumber(12);
    // Without its pictures the display ignores the number and keeps length 0.
    EXPECT_EQ(broken->getLength(), 0);
    EXPECT_TRUE(engine().log().contains("missing/:pic key erro!!"));
}

}  // namespace
