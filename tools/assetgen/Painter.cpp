/*
 * Draws shapes and text into an in-memory RGBA buffer and writes it out as a PNG. Shapes other
 * than the radial dot go through fillRect, which clips and overwrites pixels, while text goes
 * through blend, which composites each glyph's coverage over what is already there. The glyph
 * painter must have opened a font before it can measure or draw; until then its methods return
 * zero or false, or do nothing. The text methods share one FreeType face, whose pixel size is
 * state that each of them sets before loading glyphs.
 */
#include "Painter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assetgen {

namespace {

// Decodes UTF-8 by the lead byte's high bits. A stray continuation byte or a sequence cut off by
// the end of the string yields '?' and advances one byte, so decoding resumes at the next one.
std::u32string toCodePoints(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const uint8_t b = uint8_t(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size()) {
            out.push_back(U'?');
            ++i;
            continue;
        }
        // The mask strips the length marker from the lead byte: for three bytes, 0x7F >> 3 leaves
        // the low 4 bits, and two continuation bytes add 6 bits each.
        char32_t cp = len == 1 ? b : char32_t(b & (0x7F >> len));
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

}  // namespace

Rgba colourForName(const std::string& name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    const float hue = float(hash % 360u);
    // Saturation and brightness use higher bits of the hash than its plain remainder, and stay
    // within 0.45 to 0.74 and 0.55 to 0.84, so no name comes out grey, black or glaring.
    const float sat = 0.45f + float((hash >> 9) % 30u) / 100.f;
    const float val = 0.55f + float((hash >> 17) % 30u) / 100.f;
    const float c = val * sat;
    const float hp = hue / 60.f;
    // The middle channel of the HSV conversion. Hue 90 gives hp 1.5 and x = c / 2, so the second
    // branch makes a yellowish green.
    const float x = c * (1.f - std::fabs(std::fmod(hp, 2.f) - 1.f));
    float r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = c, g = x;
    } else if (hp < 2) {
        r = x, g = c;
    } else if (hp < 3) {
        g = c, b = x;
    } else if (hp < 4) {
        g = x, b = c;
    } else if (hp < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    // Raising all three channels by m brings the strongest one up to val.
    const float m = val - c;
    return Rgba{uint8_t((r + m) * 255.f), uint8_t((g + m) * 255.f), uint8_t((b + m) * 255.f), 255};
}

Rgba scaled(Rgba c, float factor) {
    auto one = [factor](uint8_t v) { return uint8_t(std::clamp(float(v) * factor, 0.f, 255.f)); };
    return Rgba{one(c.r), one(c.g), one(c.b), c.a};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height) * 4) {
    fillRect(0, 0, width, height, fill);
}

void Canvas::fillRect(int x, int y, int w, int h, Rgba c) {
    // Clipping to the canvas here lets callers pass rectangles that hang over an edge; one wholly
    // outside, or with no width or height, draws nothing.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(m_width, x + w), y1 = std::min(m_height, y + h);
    for (int yy = y0; yy < y1; ++yy) {
        uint8_t* p = m_pixels.data() + (size_t(yy) * size_t(m_width) + size_t(x0)) * 4;
        for (int xx = x0; xx < x1; ++xx, p += 4) {
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
}

void Canvas::strokeRect(int x, int y, int w, int h, int t, Rgba c) {
    // The corners are covered twice, which does no harm because fillRect replaces pixels instead
    // of blending.
    fillRect(x, y, w, t, c);
    fillRect(x, y + h - t, w, t, c);
    fillRect(x, y, t, h, c);
    fillRect(x + w - t, y, t, h, c);
}

void Canvas::dashedRect(int x, int y, int w, int h, Rgba c) {
    for (int i = 0; i < w; ++i) {
        // Dashes are 4 pixels long with gaps of 4: offsets 0 to 3 are drawn, 4 to 7 skipped.
        if ((i / 4) % 2)
            continue;
        fillRect(x + i, y, 1, 1, c);
        fillRect(x + i, y + h - 1, 1, 1, c);
    }
    for (int i = 0; i < h; ++i) {
        if ((i / 4) % 2)
            continue;
        fillRect(x, y + i, 1, 1, c);
        fillRect(x + w - 1, y + i, 1, 1, c);
    }
}

void Canvas::fillEllipse(int cx, int cy, int rx, int ry, Rgba c) {
    if (rx <= 0 || ry <= 0)
        return;
    for (int yy = cy - ry; yy <= cy + ry; ++yy) {
        const float dy = float(yy - cy) / float(ry);
        // Half the row's width from the ellipse equation. With rx 10 and ry 5, the row 3 below the
        // centre has dy 0.6 and half 8, so 16 pixels are filled. The max keeps rounding from
        // passing a negative number to sqrt.
        const float half = float(rx) * std::sqrt(std::max(0.f, 1.f - dy * dy));
        fillRect(int(std::lround(float(cx) - half)), yy, int(std::lround(2.f * half)), 1, c);
    }
}

void Canvas::blend(int x, int y, Rgba c, uint8_t coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage == 0)
        return;
    uint8_t* p = m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 4;
    const int sa = coverage * c.a / 255;
    const int da = p[3];
    // The destination shows through only where the source leaves room. Source alpha 128 over an
    // opaque pixel gives 128 + 127 = 255.
    const int outA = sa + da * (255 - sa) / 255;
    if (outA == 0)
        return;
    // Colours are stored without premultiplied alpha, so each is weighted by its alpha and divided
    // by the result's. With sa 128 over an opaque pixel, 200 over 100 becomes 150. The early
    // return above keeps outA from being zero here.
    auto mix = [&](uint8_t s, uint8_t d) { return uint8_t((s * sa + d * da * (255 - sa) / 255) / outA); };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = uint8_t(outA);
}

void Canvas::radialDot(Rgba c) {
    const float cx = float(m_width) / 2.f, cy = float(m_height) / 2.f;
    const float radius = std::min(cx, cy);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            // Distance is measured from the pixel's centre, hence the 0.5, and reaches 1 at the
            // edge of the shorter side.
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / radius;
            const float a = std::clamp(1.f - d, 0.f, 1.f);
            uint8_t* p = m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            // Squaring softens the falloff: halfway out, alpha is 64 rather than 128.
            p[3] = uint8_t(std::lround(a * a * 255.f));
        }
    }
}

bool Canvas::savePng(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false;  // survives libpng's error jump
    if (png && info) {
        // libpng reports write errors by jumping back here.
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file);
            png_set_compression_level(png, 6);
            png_set_IHDR(png, info, png_uint_32(m_width), png_uint_32(m_height), 8, PNG_COLOR_TYPE_RGBA,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < m_height; ++y) {
                png_write_row(png, m_pixels.data() + size_t(y) * size_t(m_width) * 4);
            }
            png_write_end(png, nullptr);
            ok = true;
        }
    }
    // Runs after success and after an error jump alike, and passes null for whatever was not
    // created.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered bytes may only reach the disk on close, so a failed close counts as a failed save.
    const bool closed = std::fclose(file) == 0;
    return closed && ok;
}

GlyphPainter::~GlyphPainter() {
    // The face goes first, because closing the library also destroys the faces it still owns.
    if (m_face)
        FT_Done_Face(m_face);
    if (m_library)
        FT_Done_FreeType(m_library);
}

bool GlyphPainter::open(const std::string& fontFile) {
    if (FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        return false;
    }
    if (FT_New_Face(m_library, fontFile.c_str(), 0, &m_face) != 0) {
        // The library stays open here and is released by the destructor.
        m_face = nullptr;
        return false;
    }
    return true;
}

int GlyphPainter::textWidth(const std::string& text, int pixelSize) {
    if (!m_face)
        return 0;
    FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixelSize));
    long width = 0;
    for (char32_t c : toCodePoints(text)) {
        if (FT_Load_Char(m_face, c, FT_LOAD_NO_HINTING) == 0)
            width += m_face->glyph->advance.x;
    }
    // Advances are in 64ths of a pixel and are summed before rounding up, so fractions are not
    // lost per glyph: 130 units become 3 pixels.
    return int((width + 63) / 64);
}

bool GlyphPainter::renderGlyph(char32_t c, int pixelSize, GlyphImage* out) {
    if (!m_face || pixelSize <= 0)
        return false;
    FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixelSize));
    if (FT_Load_Char(m_face, c, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot g = m_face->glyph;
    // Only 8-bit grey bitmaps can be copied as coverage. A glyph without rows, such as a space,
    // passes and yields just its advance.
    if (g->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && g->bitmap.rows > 0)
        return false;
    out->width = int(g->bitmap.width);
    out->height = int(g->bitmap.rows);
    out->left = g->bitmap_left;
    out->top = g->bitmap_top;
    out->advance = int((g->advance.x + 63) / 64);
    out->coverage.resize(size_t(out->width) * size_t(out->height));
    for (int row = 0; row < out->height; ++row) {
        // Source rows are pitch bytes apart, which may differ from the width, while the copy is
        // packed without padding.
        const uint8_t* src = g->bitmap.buffer + long(row) * g->bitmap.pitch;
        std::copy(src, src + out->width, out->coverage.begin() + long(row) * out->width);
    }
    return true;
}

int GlyphPainter::lineHeight(int pixelSize) const {
    if (!m_face)
        return 0;
    // Font metrics are in design units: a height of 2400 at 2000 units per em and 16 pixels gives
    // 19.2, rounded up to 20.
    return int(std::ceil(double(m_face->height) * pixelSize / m_face->units_per_EM));
}

int GlyphPainter::ascender(int pixelSize) const {
    if (!m_face)
        return 0;
    return int(std::ceil(double(m_face->ascender) * pixelSize / m_face->units_per_EM));
}

int GlyphPainter::fitSize(const std::string& text, int maxWidth, int maxSize, int minSize) {
    int size = std::max(maxSize, minSize);
    // Stops at minSize even when the text is still too wide there, so callers can't take the
    // result as proof of a fit.
    while (size > minSize && textWidth(text, size) > maxWidth)
        --size;
    return size;
}

// Relies on draw having set the face's pixel size. The offset shifts the whole text, which is how
// the rim is built.
void GlyphPainter::drawPass(Canvas& canvas, const std::u32string& text, int x, int baseline, Rgba colour,
                            int dx, int dy) {
    // The pen keeps 64ths of a pixel and is cut to whole pixels only when a glyph is placed, so
    // rounding does not pile up along the text.
    long pen = long(x) * 64;
    for (char32_t c : text) {
        if (FT_Load_Char(m_face, c, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = m_face->glyph;
        const int left = int(pen / 64) + g->bitmap_left + dx;
        const int top = baseline - g->bitmap_top + dy;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            const uint8_t* src = g->bitmap.buffer + long(row) * g->bitmap.pitch;
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                canvas.blend(left + int(col), top + int(row), colour, src[col]);
            }
        }
        pen += g->advance.x;
    }
}

void GlyphPainter::draw(Canvas& canvas, const std::string& text, int x, int baseline, int pixelSize,
                        Rgba colour, bool outline) {
    if (!m_face || pixelSize <= 0)
        return;
    FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixelSize));
    const std::u32string cps = toCodePoints(text);
    if (outline) {
        // The rim is the text drawn at the eight neighbouring offsets. It has to come before the
        // coloured pass, which would otherwise be covered by it.
        const Rgba rim{20, 20, 20, 220};
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx || dy)
                    drawPass(canvas, cps, x, baseline, rim, dx, dy);
            }
        }
    }
    drawPass(canvas, cps, x, baseline, colour, 0, 0);
}

}  // namespace assetgen
