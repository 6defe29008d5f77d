/*
 * Makes picture files for the tests and isolates each test from the engine's shared state. The
 * writers take full paths, which tests usually get from res(), so the fixture's SetUp must have
 * created the directory first. SetUp points Files at a random temporary root and empties the
 * singletons; TearDown empties them again, restores the old paths and deletes the directory.
 */
#include "RenderTestSupport.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include <jpeglib.h>
#include <zlib.h>

#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/render/Animation.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"

namespace eng::test {

// Goes through Image itself, so a size that Image refuses gives false and no file;
// pngHeaderClaiming exists for such sizes.
bool writePng(const std::string& path, int width, int height, const Color4B& fill) {
    Retained<Image> image = Image::create();
    if (!image->initWithColor(width, height, fill)) {
        return false;
    }
    return image->saveToFile(path);
}

// Returns false when the file cannot be opened or when closing it fails.
bool writeJpeg(const std::string& path, int width, int height, uint8_t grey, bool progressive) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return false;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error handler has to be in place before the compressor is created, since creation can
    // already report errors.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Defaults depend on the input colour space, so that is set first. They also overwrite quality
    // and scan settings, so those come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    // One row serves for the whole picture, as all pixels are alike; equal red, green and blue
    // give the grey. Writing a row advances next_scanline, which ends the loop.
    std::vector<uint8_t> row(size_t(width) * 3, grey);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Finishing writes out the remaining data, so it must come before the file is closed; libjpeg
    // does not close it. The result of fclose shows whether the last buffered bytes were written.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
}

std::vector<uint8_t> pngHeaderClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // PNG numbers are stored high byte first: 8193 becomes 00 00 20 01.
    auto put32 = [&bytes](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(uint8_t(v >> shift));
        }
    };
    // Type and data are gathered together because the CRC covers both, while the length before
    // them counts the data alone: 4 + 4 + 5 = 13.
    std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            chunk.push_back(uint8_t(v >> shift));
        }
    }
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    put32(13);
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    put32(uint32_t(crc32(0, chunk.data(), uInt(chunk.size()))));
    // An empty IDAT and the end, so only the size can be the reason to refuse.
    const uint8_t idat[] = {'I', 'D', 'A', 'T'};
    // A chunk without data still has a length, a type and a CRC over the type, 12 bytes in all.
    // The whole result is 8 + 25 + 12 + 12 = 57 bytes.
    put32(0);
    bytes.insert(bytes.end(), idat, idat + 4);
    put32(uint32_t(crc32(0, idat, 4)));
    const uint8_t iend[] = {'I', 'E', 'N', 'D'};
    put32(0);
    bytes.insert(bytes.end(), iend, iend + 4);
    put32(uint32_t(crc32(0, iend, 4)));
    return bytes;
}

// A file that cannot be opened gives an empty vector, so callers that need content must check the
// size.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces an existing file. Nothing is reported on failure, such as an absent parent directory.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Binary mode keeps line ends exactly as given on every platform.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void PictureTest::SetUp() {
    std::random_device rd;
    // Two random numbers in the name keep test processes running at the same time apart. Creating
    // the inner directory creates the root as well.
    m_root = std::filesystem::temp_directory_path() /
             ("render_test_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(m_root / "w");
    // The old paths must be read before they are replaced, or TearDown would restore the temporary
    // ones.
    m_oldRoot = Files::shared().resourceRoot();
    m_oldWritable = Files::shared().writablePath();
    Files::shared().setResourceRoot(m_root.string());
    Files::shared().setWritablePath((m_root / "w").string());
    Director::shared().reset();
    TextureCache::getInstance().removeAllTextures();
    TextureCache::getInstance().setStrict(false);
    SpriteFrameCache::getInstance().removeAllSpriteFrames();
    AnimationCache::getInstance().purge();
}

void PictureTest::TearDown() {
    // Scenes are dropped first and pooled objects next, so that users of textures and frames go
    // before the caches are emptied.
    Director::shared().reset();
    AutoreleasePool::shared().drain();
    TextureCache::getInstance().removeAllTextures();
    TextureCache::getInstance().setStrict(false);
    SpriteFrameCache::getInstance().removeAllSpriteFrames();
    AnimationCache::getInstance().purge();
    Files::shared().setResourceRoot(m_oldRoot);
    Files::shared().setWritablePath(m_oldWritable);
    std::error_code ec;
    // The error code form does not throw, so a failed deletion leaves files behind without failing
    // the test.
    std::filesystem::remove_all(m_root, ec);
}

}  // namespace eng::test
