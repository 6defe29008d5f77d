/*
 * Writes small PNG and JPEG files, loads them through Image and checks sizes, colours and
 * refusals. PNG input comes from Image's own saver, while JPEG input comes straight from libjpeg,
 * and oversized input is a hand-built header. Each test works in the temporary directory of
 * PictureTest and holds its images in Retained. A load has two outcomes here: a full
 * four-byte-per-pixel picture, or false with the image left empty.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/Image.h"

namespace eng::test {
namespace {

using ImageFiles = PictureTest;

TEST_F(ImageFiles, SizesAreReadBackFromRealFiles) {
    ASSERT_TRUE(writePng(res("a.png"), 37, 21, {10, 20, 30, 255}));
    ASSERT_TRUE(writeJpeg(res("b.jpg"), 33, 17, 200));
    // The format comes from the bytes, not the name.
    ASSERT_TRUE(writeJpeg(res("jpeg_named.png"), 9, 5, 90));
    ASSERT_TRUE(writeJpeg(res("progressive.jpg"), 70, 45, 120, true));

    // Width and height differ in each case, so swapped sides would show. Most sides are not
    // multiples of 8, so padding from JPEG blocks would show too.
    struct Case {
        const char* file;
        int width;
        int height;
    } cases[] = {{"a.png", 37, 21}, {"b.jpg", 33, 17}, {"jpeg_named.png", 9, 5}, {"progressive.jpg", 70, 45}};
    for (const Case& c : cases) {
        Retained<Image> image = Image::create();
        ASSERT_TRUE(image->initWithFile(res(c.file))) << c.file;
        EXPECT_EQ(image->getWidth(), c.width) << c.file;
        EXPECT_EQ(image->getHeight(), c.height) << c.file;
        // JPEG has no alpha but still decodes to four bytes a pixel: 33 x 17 x 4 = 2244 for b.jpg.
        EXPECT_EQ(image->getDataLen(), size_t(c.width) * size_t(c.height) * 4) << c.file;
    }
}

TEST_F(ImageFiles, DecodesFromMemoryWithColours) {
    ASSERT_TRUE(writePng(res("c.png"), 4, 3, {250, 128, 5, 77}));
    ASSERT_TRUE(writeJpeg(res("d.jpg"), 8, 8, 180));
    const std::vector<uint8_t> png = readFile(res("c.png"));
    const std::vector<uint8_t> jpg = readFile(res("d.jpg"));

    Retained<Image> a = Image::create();
    ASSERT_TRUE(a->initWithImageData(png.data(), png.size()));
    EXPECT_EQ(Image::detectFormat(png.data(), png.size()), Image::Format::Png);
    // The last pixel of the picture, with four different channel values so that a swapped order
    // shows. It also proves that colours are not multiplied by alpha: 250 at alpha 77 would come
    // back as about 75.
    EXPECT_EQ(a->pixelAt(3, 2), Color4B(250, 128, 5, 77));

    Retained<Image> b = Image::create();
    ASSERT_TRUE(b->initWithImageData(jpg.data(), jpg.size()));
    EXPECT_EQ(Image::detectFormat(jpg.data(), jpg.size()), Image::Format::Jpeg);
    const Color4B p = b->pixelAt(4, 4);
    // JPEG is lossy, so the grey may be off by up to 3; alpha is filled in as opaque.
    EXPECT_NEAR(p.r, 180, 3);
    EXPECT_EQ(p.a, 255);
}

TEST_F(ImageFiles, BrokenDataFailsWithoutCrashing) {
    ASSERT_TRUE(writePng(res("good.png"), 40, 40, {1, 2, 3, 255}));
    ASSERT_TRUE(writeJpeg(res("good.jpg"), 40, 40, 100));
    const std::vector<uint8_t> png = readFile(res("good.png"));
    const std::vector<uint8_t> jpg = readFile(res("good.jpg"));
    // The slices below count from both ends of the data, so the files must be long enough for them
    // to stay in range.
    ASSERT_GT(png.size(), 60u);
    ASSERT_GT(jpg.size(), 200u);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<uint8_t> garbage = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    std::vector<uint8_t> pngBadCrc = png;
    // The CRC starts at offset 29: 8 bytes of signature, 4 of length, 4 of type and 13 of header
    // data.
    pngBadCrc[29] ^= 0xff;  // inside the IHDR CRC
    // Dropping 20 bytes takes the 12-byte end chunk, the 4-byte CRC before it and the last 4 bytes
    // of pixel data.
    const Case cases[] = {
        {"zero bytes", {}},
        {"garbage", garbage},
        {"PNG signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"PNG cut in half", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2))},
        {"PNG ending inside its pixel data", std::vector<uint8_t>(png.begin(), png.end() - 20)},
        {"PNG header damaged", pngBadCrc},
        {"JPEG marker only", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 3)},
        {"JPEG cut in half", std::vector<uint8_t>(jpg.begin(), jpg.begin() + long(jpg.size() / 2))},
    };
    for (const Case& c : cases) {
        Retained<Image> image = Image::create();
        // Failure has to leave the image empty with width 0, not holding a part of the picture.
        EXPECT_FALSE(image->initWithImageData(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_TRUE(image->empty()) << c.name;
        EXPECT_EQ(image->getWidth(), 0) << c.name;
    }
    Retained<Image> none = Image::create();
    EXPECT_FALSE(none->initWithImageData(nullptr, 0));
    EXPECT_FALSE(none->initWithFile(res("absent.png")));
    EXPECT_FALSE(none->initWithFile(m_root.string()));  // a directory
}

TEST_F(ImageFiles, OversizedPicturesAreRefused) {
    struct Case {
        uint32_t width;
        // The first two break the limit on one side though they need little memory. 5000 x 5000
        // keeps to the side limit but needs 100,000,000 bytes, above 64 MiB. The last has a
        // product that does not fit in 32 bits.
        uint32_t height;
    } cases[] = {{8193, 1}, {1, 8193}, {5000, 5000}, {0x7fffffff, 0x7fffffff}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = pngHeaderClaiming(c.width, c.height);
        Retained<Image> image = Image::create();
        EXPECT_FALSE(image->initWithImageData(bytes.data(), bytes.size())) << c.width << "x" << c.height;
    }
    EXPECT_TRUE(Image::sizeAllowed(8192, 2048));  // exactly 64 MiB
    // One more row adds 8192 x 4 = 32768 bytes to a size that was exactly at the limit.
    EXPECT_FALSE(Image::sizeAllowed(8192, 2049));
    EXPECT_FALSE(Image::sizeAllowed(0, 10));
    Retained<Image> big = Image::create();
    // The same limit holds for images made in memory, not just for decoded files.
    EXPECT_FALSE(big->initWithColor(9000, 1, {0, 0, 0, 0}));
}

TEST_F(ImageFiles, SavedPngKeepsEveryPixel) {
    Retained<Image> image = Image::create();
    ASSERT_TRUE(image->initWithColor(5, 4, {0, 0, 0, 0}));
    // Opposite corners get different colours so that a flipped or shifted picture cannot match,
    // and alpha 128 and 0 test that transparency survives.
    image->setPixel(0, 0, {255, 0, 0, 255});
    image->setPixel(4, 3, {0, 255, 0, 128});
    ASSERT_TRUE(image->saveToFile(res("out.png")));

    Retained<Image> back = Image::create();
    ASSERT_TRUE(back->initWithFile(res("out.png")));
    EXPECT_EQ(back->getWidth(), 5);
    EXPECT_EQ(back->getHeight(), 4);
    EXPECT_EQ(back->pixels(), image->pixels());

    // An image without pixels cannot be saved, and saving does not create absent directories.
    Retained<Image> empty = Image::create();
    EXPECT_FALSE(empty->saveToFile(res("empty.png")));
    EXPECT_FALSE(image->saveToFile(res("no/such/dir/x.png")));
}

}  // namespace
}  // namespace eng::test
