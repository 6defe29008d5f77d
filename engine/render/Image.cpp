/*
 * Decodes PNG and JPEG data into tightly packed 8-bit RGBA rows and writes such pixels back out as
 * PNG. Loading goes from the file's bytes through format detection to one of two decoders, and the
 * size limits are checked before pixel memory is allocated. Each init method first clears the
 * image, and a failed one leaves it empty. The JPEG path leaves libjpeg by longjmp on errors, so
 * its callbacks and decodeJpeg() have to be changed together.
 */
#include "engine/render/Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>
// jerror.h after jpeglib.h
#include <jerror.h>
#include <png.h>

#include "engine/base/Log.h"
#include "engine/render/RenderConstants.h"

namespace eng {

namespace {

constexpr const char* kTag = "Image";

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    // Only regular files of a sane size: a directory or a device would
    // otherwise report a nonsense length.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // Tested before the buffer is sized, so an oversized file costs no memory.
    if (ec || size > render::kMaxImageFileBytes) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.resize(size_t(size));
    // An empty file counts as read and fails later, in format detection. A file that yields fewer
    // bytes than its reported size fails here.
    return size == 0 || bool(in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size)));
}

// libjpeg reports fatal errors through error_exit, which must not return: it
// jumps back into decodeJpeg. Only plain data lives between the two points.
struct JpegError {
    // Must stay the first member: libjpeg only knows this part, and jpegErrorExit() casts its
    // address back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Negative levels are warnings about damaged data. Those other than an early end are ignored and
// decoding goes on; trace messages are dropped too.
void jpegMessage(j_common_ptr cinfo, int level) {
    // A file that ends early is corrupt; libjpeg would pad it with grey and
    // carry on, which would hand the caller a half picture as a success.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        jpegErrorExit(cinfo);
    }
}

// A progressive file can repeat scans without end, each pass over the whole
// picture; a real picture needs a dozen at most.
void jpegProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    // Ends the decode through the same jump as a fatal error.
    if (d->input_scan_number > render::kMaxJpegScans) {
        jpegErrorExit(cinfo);
    }
}

}  // namespace

Image* Image::create() {
    auto* image = new Image();
    image->autorelease();
    return image;
}

void Image::clear() {
    m_width = 0;
    m_height = 0;
    m_pixels.clear();
    // clear() alone would keep the capacity, and with it the memory of a large picture.
    m_pixels.shrink_to_fit();
}

// Bounds each side before multiplying. The factor 4 is the bytes of one RGBA pixel, so 1000 by 500
// needs 2,000,000 bytes.
bool Image::sizeAllowed(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0 || width > render::kMaxImageSide || height > render::kMaxImageSide) {
        return false;
    }
    return width * height * 4 <= render::kMaxImageBytes;
}

// Goes by the leading bytes, not by a file name. The length is tested before the bytes are read,
// so short or null data gives Unknown.
Image::Format Image::detectFormat(const uint8_t* data, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data && size >= sizeof(kPng) && std::memcmp(data, kPng, sizeof(kPng)) == 0) {
        return Format::Png;
    }
    if (data && size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
        return Format::Jpeg;
    }
    return Format::Unknown;
}

bool Image::initWithFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        // Needed here because initWithImageData(), which clears otherwise, is not reached.
        clear();
        ENG_LOGW(kTag, "cannot read picture file %s", path.c_str());
        return false;
    }
    if (!initWithImageData(bytes.data(), bytes.size())) {
        ENG_LOGW(kTag, "cannot decode picture file %s", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t size) {
    clear();
    bool ok = false;
    switch (detectFormat(data, size)) {
        case Format::Png:
            ok = decodePng(data, size);
            break;
        case Format::Jpeg:
            ok = decodeJpeg(data, size);
            break;
        case Format::Unknown:
            break;
    }
    if (!ok) {
        // A decoder may have sized m_pixels before it failed; this drops the partial picture.
        clear();
    }
    return ok;
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height) {
    // Frees the old pixels before the copy, so rgba must not point into this image's own buffer.
    clear();
    // The signs are tested before the casts, which would turn -1 into a huge unsigned number.
    if (!rgba || width <= 0 || height <= 0 || !sizeAllowed(uint64_t(width), uint64_t(height))) {
        return false;
    }
    m_width = width;
    m_height = height;
    m_pixels.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    return true;
}

bool Image::initWithColor(int width, int height, const Color4B& color) {
    clear();
    if (width <= 0 || height <= 0 || !sizeAllowed(uint64_t(width), uint64_t(height))) {
        return false;
    }
    m_width = width;
    m_height = height;
    m_pixels.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = color.r;
        m_pixels[i + 1] = color.g;
        m_pixels[i + 2] = color.b;
        m_pixels[i + 3] = color.a;
    }
    return true;
}

bool Image::decodePng(const uint8_t* data, size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    // Reads only the header, so the size can be judged before any pixels are decoded.
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        return false;
    }
    if (!sizeAllowed(image.width, image.height)) {
        ENG_LOGW(kTag, "PNG of %ux%u refused (over the size limit)", image.width, image.height);
        // A read given up halfway leaves libpng state that has to be freed by hand.
        png_image_free(&image);
        return false;
    }
    // Asks libpng to convert whatever the file holds, such as palette or grey, to RGBA. It must be
    // set before PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    m_pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, m_pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    m_width = int(image.width);
    m_height = int(image.height);
    return true;
}

bool Image::decodeJpeg(const uint8_t* data, size_t size) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.base.emit_message = jpegMessage;
    // Returns 0 when called directly and 1 when jpegErrorExit() jumps back. It has to be armed
    // before the first libjpeg call that can fail. Pixels decoded up to then are cleared by
    // initWithImageData().
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // The memory manager exists only after jpeg_create_decompress(), which also resets the
    // progress pointer, so both are set after it.
    cinfo.mem->max_memory_to_use = long(render::kMaxJpegWorkBytes);
    jpeg_progress_mgr progress;
    progress.progress_monitor = jpegProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        ENG_LOGW(kTag, "JPEG of %ux%u refused (over the size limit)", cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Must come after the header is read, which sets the default, and before decompression starts.
    // This libjpeg-turbo format fills alpha with 255.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t width = cinfo.output_width;
    const size_t height = cinfo.output_height;
    // m_pixels is reached through `this`, which does not change across the
    // jump, so its state stays well defined.
    m_pixels.resize(width * height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = m_pixels.data() + size_t(cinfo.output_scanline) * width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    m_width = int(width);
    m_height = int(height);
    return true;
}

// Outside the picture the result is transparent black. In a picture 10 wide, (2, 3) lies at byte
// (3 * 10 + 2) * 4 = 128.
Color4B Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return {0, 0, 0, 0};
    }
    const uint8_t* p = m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Writes outside the picture are ignored.
void Image::setPixel(int x, int y, const Color4B& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    uint8_t* p = m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

bool Image::encodePng(std::vector<uint8_t>& out) const {
    out.clear();
    if (empty()) {
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(m_width);
    image.height = png_uint_32(m_height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t needed = 0;
    // Without a buffer libpng only works out the size needed; the second call does the writing.
    if (!png_image_write_to_memory(&image, nullptr, &needed, 0, m_pixels.data(), 0, nullptr)) {
        return false;
    }
    out.resize(needed);
    if (!png_image_write_to_memory(&image, out.data(), &needed, 0, m_pixels.data(), 0, nullptr)) {
        out.clear();
        return false;
    }
    // Trims the buffer to the count the second call reported.
    out.resize(needed);
    return true;
}

bool Image::saveToFile(const std::string& path) const {
    std::vector<uint8_t> bytes;
    // Encoded before the file is opened, so a failed encode does not truncate an existing file.
    if (!encodePng(bytes)) {
        ENG_LOGW(kTag, "cannot encode picture for %s", path.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
        ENG_LOGW(kTag, "cannot write picture file %s", path.c_str());
        return false;
    }
    // Closing flushes what is still buffered, and a write error may show only then, so the stream
    // is tested afterwards.
    out.close();
    return bool(out);
}

}  // namespace eng
