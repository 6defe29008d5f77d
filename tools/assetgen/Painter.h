// A small RGBA canvas with the few shapes the placeholders need, text drawn
// with FreeType, and PNG output through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A colour of its own for every name (FNV-1a hash turned into a hue).
Rgba colourForName(const std::string& name);
Rgba scaled(Rgba c, float factor);  // brightness × factor, alpha kept

class Canvas {
public:
    Canvas(int width, int height, Rgba fill);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

    void fillRect(int x, int y, int w, int h, Rgba c);
    // An outline `thickness` pixels wide inside the rectangle.
    void strokeRect(int x, int y, int w, int h, int thickness, Rgba c);
    void dashedRect(int x, int y, int w, int h, Rgba c);
    void fillEllipse(int cx, int cy, int rx, int ry, Rgba c);
    // Source-over of `c` with the coverage value as alpha.
    void blend(int x, int y, Rgba c, uint8_t coverage);
    // Soft round dot filling the canvas (particles).
    void radialDot(Rgba c);

    bool savePng(const std::string& path) const;

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
};

// One rendered glyph: coverage rows from the top, placed `left` right of the
// pen and `top` above the baseline.
struct GlyphImage {
    int width = 0, height = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

class GlyphPainter {
public:
    GlyphPainter() = default;
    ~GlyphPainter();
    GlyphPainter(const GlyphPainter&) = delete;
    GlyphPainter& operator=(const GlyphPainter&) = delete;

    bool open(const std::string& fontFile);

    // Advance width of the text in pixels at the size.
    int textWidth(const std::string& text, int pixelSize);
    // Draws ASCII or UTF-8 text with its baseline at y (top-down) and a dark
    // rim so it reads on any background.
    void draw(Canvas& canvas, const std::string& text, int x, int baseline, int pixelSize, Rgba colour,
              bool outline = true);
    bool renderGlyph(char32_t c, int pixelSize, GlyphImage* out);
    // Line spacing and ascender in pixels at the size (rounded up).
    int lineHeight(int pixelSize) const;
    int ascender(int pixelSize) const;
    // Largest size (down to minSize) at which the text fits the width.
    int fitSize(const std::string& text, int maxWidth, int maxSize, int minSize);

private:
    void drawPass(Canvas& canvas, const std::u32string& text, int x, int baseline, Rgba colour, int dx,
                  int dy);
    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
};

}  // namespace assetgen
