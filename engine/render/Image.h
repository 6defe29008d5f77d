// A decoded picture: RGBA8, straight alpha, rows from the top down.
// PNG and JPEG are told apart by their first bytes, not by the file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Image : public Ref {
public:
    enum class Format { Unknown, Png, Jpeg };

    Image() = default;

    static Image* create();  // empty; fill it with one of the init calls

    // Each returns false (and leaves the picture empty) on an unreadable file,
    // an unknown format, a decode error or a picture over the size limits.
    bool initWithFile(const std::string& path);
    bool initWithImageData(const uint8_t* data, size_t size);
    // Takes a copy of width × height RGBA8 pixels (top row first).
    bool initWithRawData(const uint8_t* rgba, int width, int height);
    // A picture of one colour.
    bool initWithColor(int width, int height, const Color4B& color);

    static Format detectFormat(const uint8_t* data, size_t size);
    // Whether a picture of this size is within the limits.
    static bool sizeAllowed(uint64_t width, uint64_t height);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    bool empty() const { return m_pixels.empty(); }
    const uint8_t* getData() const { return m_pixels.data(); }
    uint8_t* getData() { return m_pixels.data(); }
    size_t getDataLen() const { return m_pixels.size(); }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

    // Pixel at (x, y) with y counted from the top row; transparent black
    // outside the picture.
    Color4B pixelAt(int x, int y) const;
    void setPixel(int x, int y, const Color4B& c);

    // Encodes as PNG (RGBA). False when empty or on a write error.
    bool saveToFile(const std::string& path) const;
    bool encodePng(std::vector<uint8_t>& out) const;

private:
    bool decodePng(const uint8_t* data, size_t size);
    bool decodeJpeg(const uint8_t* data, size_t size);
    void clear();

    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};

}  // namespace eng
