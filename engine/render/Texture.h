// A picture ready for drawing. Its pixel size is its content size (points =
// pixels). Pixels are kept premultiplied by alpha, rows from the top down, so
// the renderer can filter them without colour fringes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Image;

class Texture : public Ref {
public:
    Texture() = default;

    static Texture* createWithImage(const Image* image);
    bool init(const Image* image);

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return {float(m_width), float(m_height)}; }

    // True for the stand-in made for a missing picture.
    bool isPlaceholder() const { return m_placeholder; }
    void setPlaceholder(bool on) { m_placeholder = on; }
    // The full path (or key) the picture was loaded under; empty if none.
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }

    // Premultiplied RGBA8 (top row first).
    const uint8_t* premultipliedPixels() const { return m_pixels.data(); }
    // Straight-alpha pixel at (x, y), y from the top; transparent outside.
    Color4B pixelAt(int x, int y) const;

private:
    int m_width = 0;
    int m_height = 0;
    bool m_placeholder = false;
    std::string m_path;
    std::vector<uint8_t> m_pixels;
};

}  // namespace eng
