/*
 * Rasterises rectangles, polygons, textured quads, triangles and coverage bitmaps on the CPU into
 * a frame of premultiplied float RGBA. Each draw call transforms its corners to frame points, gets
 * a range of candidate pixels from spanOf, tests the pixel centres exactly and hands the covered
 * ones to plot. Plot alone decides where a pixel goes: into the innermost open mask, or into the
 * frame if the current clip lets it through. Drawing coordinates have y upward while the rows are
 * stored top first, and plot makes that turn. A clip is made by beginMask, some drawing and
 * endMask, and lasts until popClip, clear or resize.
 */
#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

constexpr const char* kTag = "Renderer";
constexpr float kInv255 = 1.f / 255.f;

bool invertible(const AffineTransform& t) {
    // The products are taken in double so that small scales do not vanish to zero in float. A
    // zero, infinite or NaN determinant is refused, since the draw calls map pixels back through
    // the inverse.
    const double det = double(t.a) * t.d - double(t.b) * t.c;
    return std::isfinite(det) && det != 0.0;
}

// Four corners in order along the edges of a rectangle with sides parallel to
// the axes (a quad under a transform without rotation or shear).
bool isAxisAlignedRect(const Vec2* p) {
    // The comparisons are exact on purpose: a quad that is even slightly turned takes the general
    // polygon path.
    const bool firstHorizontal = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    const bool firstVertical = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    return firstHorizontal || firstVertical;
}

uint8_t toByte(float v) {
    // The clamp matters after dividing by alpha, where rounding can leave a value just above 1.
    // The result is rounded to nearest, so 0.5 becomes 128.
    return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// Bilinear sample of a premultiplied 4-channel or 1-channel grid inside the
// texel rectangle [minX..maxX] × [minY..maxY]; (sx, sy) in texel units with the
// first texel's centre at (0.5, 0.5), rows from the top.
struct Grid {
    const uint8_t* data;
    int width;
    int height;
    int stride;    // bytes per row
    int channels;  // 4 or 1
};

// Only the first g.channels entries of out are written; a one-channel grid leaves the other three
// unset.
void sampleBilinear(const Grid& g, float sx, float sy, int minX, int minY, int maxX, int maxY, float out[4]) {
    // Texel centres lie at half units, so the shift makes whole numbers mean centres. An sx of 2.5
    // gives texel 2 alone, while 3.0 gives 2.5 after the shift, half of texel 2 and half of texel
    // 3.
    const float fx = sx - 0.5f;
    const float fy = sy - 0.5f;
    const float flx = std::floor(fx);
    const float fly = std::floor(fy);
    const float tx = fx - flx;
    const float ty = fy - fly;
    if (tx == 0.f && ty == 0.f) {
        // On a texel centre (unscaled pictures at whole-pixel positions).
        const int x = std::clamp(int(flx), minX, maxX);
        const int y = std::clamp(int(fly), minY, maxY);
        const uint8_t* p = g.data + size_t(y) * g.stride + size_t(x) * g.channels;
        for (int c = 0; c < g.channels; ++c) {
            out[c] = p[c] * kInv255;
        }
        return;
    }
    // Clamping each neighbour repeats the border texel, so a piece cut from a larger picture never
    // blends in texels outside the given rectangle.
    const int x0 = std::clamp(int(flx), minX, maxX);
    const int x1 = std::clamp(int(flx) + 1, minX, maxX);
    const int y0 = std::clamp(int(fly), minY, maxY);
    const int y1 = std::clamp(int(fly) + 1, minY, maxY);
    const float w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
    const uint8_t* p00 = g.data + size_t(y0) * g.stride + size_t(x0) * g.channels;
    const uint8_t* p10 = g.data + size_t(y0) * g.stride + size_t(x1) * g.channels;
    const uint8_t* p01 = g.data + size_t(y1) * g.stride + size_t(x0) * g.channels;
    const uint8_t* p11 = g.data + size_t(y1) * g.stride + size_t(x1) * g.channels;
    for (int c = 0; c < g.channels; ++c) {
        // The four weights add up to 1. Blending premultiplied values keeps the colour of fully
        // transparent texels out of the edges.
        out[c] = (p00[c] * w00 + p10[c] * w10 + p01[c] * w01 + p11[c] * w11) * kInv255;
    }
}

Grid gridOf(const Texture& t) {
    return {t.premultipliedPixels(), t.getPixelsWide(), t.getPixelsHigh(), t.getPixelsWide() * 4, 4};
}

}  // namespace

SoftwareRenderer::SoftwareRenderer(int width, int height) {
    resize(width, height);
}

void SoftwareRenderer::resize(int width, int height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_frame.assign(size_t(m_width) * size_t(m_height) * 4, 0.f);
    // Clips and masks hold one entry per pixel of the old size, so plot would index them wrongly
    // after a change of size.
    m_clips.clear();
    m_masks.clear();
}

void SoftwareRenderer::clear(const Color4B& color) {
    // The colour is premultiplied once here, since the whole frame is kept in that form.
    const float a = color.a * kInv255;
    const float px[4] = {color.r * kInv255 * a, color.g * kInv255 * a, color.b * kInv255 * a, a};
    float* d = m_frame.data();
    const size_t n = m_frame.size();
    for (size_t i = 0; i < n; i += 4) {
        d[i] = px[0];
        d[i + 1] = px[1];
        d[i + 2] = px[2];
        d[i + 3] = px[3];
    }
    m_clips.clear();
    m_masks.clear();
}

Image* SoftwareRenderer::makeImage() const {
    Image* image = Image::create();
    std::vector<uint8_t> rgba;
    readPixels(rgba);
    image->initWithRawData(rgba.data(), m_width, m_height);  // an empty frame gives an empty picture
    return image;
}

void SoftwareRenderer::readPixels(std::vector<uint8_t>& out) const {
    out.resize(m_frame.size());
    for (size_t i = 0; i < m_frame.size(); i += 4) {
        const float a = m_frame[i + 3];
        // Colour is divided by alpha to return to straight alpha, so pixels without alpha are
        // written as zeros rather than divided by zero. Half-covered red, stored as 0.5 with alpha
        // 0.5, comes out as 255 with alpha 128.
        if (a <= 0.f) {
            std::fill(out.begin() + std::ptrdiff_t(i), out.begin() + std::ptrdiff_t(i) + 4, uint8_t(0));
            continue;
        }
        out[i] = toByte(m_frame[i] / a);
        out[i + 1] = toByte(m_frame[i + 1] / a);
        out[i + 2] = toByte(m_frame[i + 2] / a);
        out[i + 3] = toByte(a);
    }
}

Color4B SoftwareRenderer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return {0, 0, 0, 0};
    }
    const float* p = &m_frame[indexOf(x, y) * 4];
    const float a = p[3];
    if (a <= 0.f) {
        return {0, 0, 0, 0};
    }
    return {toByte(p[0] / a), toByte(p[1] / a), toByte(p[2] / a), toByte(a)};
}

// The result is half-open, x0 to x1 and y0 to y1, and kept inside the frame, which is what lets
// plot index without a bounds check of its own.
SoftwareRenderer::PixelSpan SoftwareRenderer::spanOf(const Vec2* pts, size_t count) const {
    PixelSpan span;
    if (count == 0) {
        return span;
    }
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    // The loop starts at 0, although the first point seeded the limits, so that this point is also
    // tested for being finite. One bad point gives up the whole shape by returning the default
    // span.
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) {
            return span;
        }
        minX = std::min(minX, pts[i].x);
        maxX = std::max(maxX, pts[i].x);
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    // Pixels whose centres may lie inside; the exact test is per pixel.
    const auto lo = [](float v, int limit) {
        // Pixel i has its centre at i + 0.5. A minimum of 2.3 gives ceil(1.8) = 2, the first
        // centre at or beyond it being 2.5. Clamping happens in float, before the cast, because
        // converting an out-of-range float to int is undefined.
        return int(std::clamp(std::ceil(v - 0.5f), 0.f, float(limit)));
    };
    const auto hi = [](float v, int limit) {
        // This is one past the last candidate: a maximum of 5.2 gives floor(4.7) + 1 = 5, so pixel
        // 4 is the last. At exactly 5.5 pixel 5 is still a candidate, and the caller's own test
        // decides.
        return int(std::clamp(std::floor(v - 0.5f) + 1.f, 0.f, float(limit)));
    };
    span.x0 = lo(minX, m_width);
    span.x1 = hi(maxX, m_width);
    span.y0 = lo(minY, m_height);
    span.y1 = hi(maxY, m_height);
    return span;
}

// Expects x and y inside the frame and a premultiplied source.
void SoftwareRenderer::plot(int x, int y, const Premul& src, BlendMode blend) {
    // Zero alpha changes nothing in normal blending, but additive blending can still add colour,
    // so it goes on.
    if (src.a <= 0.f && blend == BlendMode::Normal) {
        return;
    }
    const size_t index = size_t(m_height - 1 - y) * size_t(m_width) + size_t(x);
    if (!m_masks.empty()) {
        // While a mask is open only alpha is gathered and the frame stays untouched. Normal
        // drawing builds up as in the frame: 0.5 over 0.5 gives 0.75, whereas additive gives 1.
        float& m = m_masks.back()[index];
        m = blend == BlendMode::Additive ? std::min(1.f, m + src.a) : src.a + m * (1.f - src.a);
        return;
    }
    // Looking at the last clip is enough, because endMask has already combined it with the one
    // outside it.
    if (!m_clips.empty() && m_clips.back()[index] == 0) {
        return;
    }
    float* d = m_frame.data() + index * 4;
    if (blend == BlendMode::Additive) {
        d[0] = std::min(1.f, d[0] + src.r);
        d[1] = std::min(1.f, d[1] + src.g);
        d[2] = std::min(1.f, d[2] + src.b);
        d[3] = std::min(1.f, d[3] + src.a);
        return;
    }
    // Source-over for premultiplied colour: the source is added as it is and only what lies
    // beneath is scaled by the remaining transparency.
    const float k = 1.f - src.a;
    d[0] = src.r + d[0] * k;
    d[1] = src.g + d[1] * k;
    d[2] = src.b + d[2] * k;
    d[3] = src.a + d[3] * k;
}

void SoftwareRenderer::fillRect(const Rect& rect, const AffineTransform& world, const Color4B& color,
                                uint8_t opacity) {
    const Vec2 local[4] = {{rect.getMinX(), rect.getMinY()},
                           {rect.getMaxX(), rect.getMinY()},
                           {rect.getMaxX(), rect.getMaxY()},
                           {rect.getMinX(), rect.getMaxY()}};
    fillPolygon(local, 4, world, color, opacity);
}

void SoftwareRenderer::fillPolygon(const Vec2* points, size_t count, const AffineTransform& world,
                                   const Color4B& color, uint8_t opacity) {
    if (!points || count < 3) {
        return;
    }
    std::vector<Vec2> pts(count);
    for (size_t i = 0; i < count; ++i) {
        pts[i] = world.apply(points[i]);
    }
    const PixelSpan span = spanOf(pts.data(), count);
    if (span.empty()) {
        return;
    }
    // Colour alpha and opacity multiply: alpha 128 at opacity 128 gives about 0.25.
    const float a = color.a * kInv255 * (opacity * kInv255);
    const Premul src{color.r * kInv255 * a, color.g * kInv255 * a, color.b * kInv255 * a, a};
    // An upright rectangle needs only a range test per pixel, not a walk over its edges. Its lower
    // bounds are included and its upper ones are not, so two rectangles that touch never both
    // paint a pixel.
    if (count == 4 && isAxisAlignedRect(pts.data())) {
        // Every pixel whose centre lies in [min, max) on both axes.
        const PixelSpan inside = spanOf(pts.data(), count);
        const float minX = std::min({pts[0].x, pts[1].x, pts[2].x, pts[3].x});
        const float maxX = std::max({pts[0].x, pts[1].x, pts[2].x, pts[3].x});
        const float minY = std::min({pts[0].y, pts[1].y, pts[2].y, pts[3].y});
        const float maxY = std::max({pts[0].y, pts[1].y, pts[2].y, pts[3].y});
        for (int y = inside.y0; y < inside.y1; ++y) {
            const float cy = float(y) + 0.5f;
            if (cy < minY || cy >= maxY) {
                continue;
            }
            for (int x = inside.x0; x < inside.x1; ++x) {
                const float cx = float(x) + 0.5f;
                if (cx >= minX && cx < maxX) {
                    plot(x, y, src, BlendMode::Normal);
                }
            }
        }
        return;
    }
    for (int y = span.y0; y < span.y1; ++y) {
        const float cy = float(y) + 0.5f;
        for (int x = span.x0; x < span.x1; ++x) {
            const float cx = float(x) + 0.5f;
            // Even-odd crossing test, half-open in y so shared edges count once.
            bool inside = false;
            for (size_t i = 0, j = count - 1; i < count; j = i++) {
                const Vec2& p = pts[i];
                const Vec2& q = pts[j];
                // Only edges with ends on different sides of cy get here, so q.y - p.y cannot be
                // zero in the division. Counting crossings to the right of the centre handles
                // concave outlines, and leaves holes where an outline overlaps itself twice.
                if ((p.y > cy) != (q.y > cy)) {
                    const float xCross = p.x + (cy - p.y) * (q.x - p.x) / (q.y - p.y);
                    if (cx < xCross) {
                        inside = !inside;
                    }
                }
            }
            if (inside) {
                plot(x, y, src, BlendMode::Normal);
            }
        }
    }
}

void SoftwareRenderer::drawTexture(const TextureQuad& quad) {
    const Texture* texture = quad.texture;
    if (!texture || texture->getPixelsWide() <= 0 || quad.size.width == 0.f || quad.size.height == 0.f ||
        quad.source.size.width <= 0.f || quad.source.size.height <= 0.f || !invertible(quad.world)) {
        return;
    }
    const float w = quad.size.width;
    const float h = quad.size.height;
    const Vec2 corners[4] = {quad.world.apply({0, 0}), quad.world.apply({w, 0}), quad.world.apply({w, h}),
                             quad.world.apply({0, h})};
    const PixelSpan span = spanOf(corners, 4);
    if (span.empty()) {
        return;
    }
    // Mapping each pixel back to the quad, rather than texels forward, gives every covered pixel
    // exactly one sample, with no gaps under scaling or rotation.
    const AffineTransform inv = quad.world.inverse();
    const Grid grid = gridOf(*texture);
    const Rect& s = quad.source;
    const int minX = std::clamp(int(std::floor(s.getMinX())), 0, grid.width - 1);
    // The last texel is the one that holds the right edge: a source from 10 to 30 allows texels 10
    // to 29. The lower limit of minX keeps the range from turning inside out.
    const int maxX = std::clamp(int(std::ceil(s.getMaxX())) - 1, minX, grid.width - 1);
    const int minY = std::clamp(int(std::floor(s.getMinY())), 0, grid.height - 1);
    const int maxY = std::clamp(int(std::ceil(s.getMaxY())) - 1, minY, grid.height - 1);
    const float op = quad.opacity * kInv255;
    // Opacity is folded into the tint because the texels are premultiplied: colour must shrink
    // with alpha. The tint itself does not alter alpha.
    const float tint[3] = {quad.tint.r * kInv255 * op, quad.tint.g * kInv255 * op,
                           quad.tint.b * kInv255 * op};
    // A negative size is allowed. With w at -20 the quad covers -20 to 0, and dividing by w still
    // yields u between 0 and 1, which mirrors the picture.
    const float loX = std::min(0.f, w), hiX = std::max(0.f, w), loY = std::min(0.f, h),
                hiY = std::max(0.f, h);
    for (int y = span.y0; y < span.y1; ++y) {
        for (int x = span.x0; x < span.x1; ++x) {
            const Vec2 l = inv.apply({float(x) + 0.5f, float(y) + 0.5f});
            if (l.x < loX || l.x >= hiX || l.y < loY || l.y >= hiY) {
                continue;
            }
            float u = l.x / w;
            float v = 1.f - l.y / h;  // pictures are stored top row first
            if (quad.flipX) {
                u = 1.f - u;
            }
            if (quad.flipY) {
                v = 1.f - v;
            }
            float texel[4];
            sampleBilinear(grid, s.getMinX() + u * s.size.width, s.getMinY() + v * s.size.height, minX, minY,
                           maxX, maxY, texel);
            plot(x, y, {texel[0] * tint[0], texel[1] * tint[1], texel[2] * tint[2], texel[3] * op},
                 quad.blend);
        }
    }
}

void SoftwareRenderer::drawTriangles(const Texture* texture, const TexturedVertex* vertices, size_t count,
                                     const AffineTransform& world, uint8_t opacity, BlendMode blend) {
    if (!vertices || count < 3) {
        return;
    }
    const bool textured = texture && texture->getPixelsWide() > 0;
    // Without a texture the grid is a placeholder that is never sampled; the vertex colours alone
    // fill the triangle.
    const Grid grid = textured ? gridOf(*texture) : Grid{nullptr, 0, 0, 0, 4};
    const float op = opacity * kInv255;
    // Vertices are taken in separate groups of three, and one or two left over at the end are
    // ignored.
    for (size_t t = 0; t + 2 < count; t += 3) {
        const TexturedVertex* v[3] = {&vertices[t], &vertices[t + 1], &vertices[t + 2]};
        Vec2 p[3] = {world.apply(v[0]->position), world.apply(v[1]->position), world.apply(v[2]->position)};
        float area = (p[1] - p[0]).cross(p[2] - p[0]);
        // Written as a negated comparison so that a NaN area is skipped along with a zero one,
        // before the division by area.
        if (!(std::fabs(area) > 0.f)) {
            continue;
        }
        if (area < 0.f) {  // make every triangle counter-clockwise
            // Points and vertex pointers are swapped together, so each weight still belongs to the
            // right colour and uv.
            std::swap(p[1], p[2]);
            std::swap(v[1], v[2]);
            area = -area;
        }
        const PixelSpan span = spanOf(p, 3);
        for (int y = span.y0; y < span.y1; ++y) {
            for (int x = span.x0; x < span.x1; ++x) {
                const Vec2 c{float(x) + 0.5f, float(y) + 0.5f};
                float wgt[3];
                bool inside = true;
                for (int e = 0; e < 3 && inside; ++e) {
                    // Edge e lies opposite vertex e, so f / area is that vertex's weight: 1 at the
                    // vertex and 0 on the edge. The three add up to 1 inside the triangle. The
                    // loop stops at the first failed edge, so the weights are complete only when
                    // inside stays true.
                    const Vec2& a = p[(e + 1) % 3];
                    const Vec2& b = p[(e + 2) % 3];
                    const Vec2 edge = b - a;
                    const float f = edge.cross(c - a);
                    // A pixel on an edge shared by two triangles goes to one of
                    // them only: they walk the edge in opposite directions.
                    const bool owns = edge.y > 0.f || (edge.y == 0.f && edge.x < 0.f);
                    inside = f > 0.f || (f == 0.f && owns);
                    wgt[e] = f / area;
                }
                if (!inside) {
                    continue;
                }
                float col[4];
                for (int k = 0; k < 4; ++k) {
                    const auto channel = [k](const Color4B& cc) {
                        return float(k == 0 ? cc.r : k == 1 ? cc.g : k == 2 ? cc.b : cc.a) * kInv255;
                    };
                    col[k] = wgt[0] * channel(v[0]->color) + wgt[1] * channel(v[1]->color) +
                             wgt[2] * channel(v[2]->color);
                }
                // Vertex colours are straight alpha and are interpolated that way, then
                // premultiplied here together with the opacity.
                const float a = col[3] * op;
                Premul src{col[0] * a, col[1] * a, col[2] * a, a};
                if (textured) {
                    const float u = wgt[0] * v[0]->uv.x + wgt[1] * v[1]->uv.x + wgt[2] * v[2]->uv.x;
                    const float vv = wgt[0] * v[0]->uv.y + wgt[1] * v[1]->uv.y + wgt[2] * v[2]->uv.y;
                    float texel[4];
                    // Here uv runs from 0 to 1 over the whole texture with v counted from the top
                    // row, so there is no turn of y as in drawTexture.
                    sampleBilinear(grid, u * float(grid.width), vv * float(grid.height), 0, 0, grid.width - 1,
                                   grid.height - 1, texel);
                    // The texel already carries its own alpha in its colour, so it is multiplied
                    // only by the vertex colour and a.
                    src = {texel[0] * col[0] * a, texel[1] * col[1] * a, texel[2] * col[2] * a, texel[3] * a};
                }
                plot(x, y, src, blend);
            }
        }
    }
}

void SoftwareRenderer::drawCoverage(const CoverageBitmap& bitmap, const Vec2& origin,
                                    const AffineTransform& world, const Color3B& color, uint8_t opacity) {
    // A stride larger than the width is fine and means padded rows; a smaller one would make rows
    // overlap and is refused.
    if (!bitmap.pixels || bitmap.width <= 0 || bitmap.height <= 0 || bitmap.stride < bitmap.width ||
        !invertible(world)) {
        return;
    }
    const float w = float(bitmap.width);
    const float h = float(bitmap.height);
    const Vec2 corners[4] = {world.apply(origin), world.apply(origin + Vec2(w, 0)),
                             world.apply(origin + Vec2(w, h)), world.apply(origin + Vec2(0, h))};
    const PixelSpan span = spanOf(corners, 4);
    if (span.empty()) {
        return;
    }
    const AffineTransform inv = world.inverse();
    const Grid grid{bitmap.pixels, bitmap.width, bitmap.height, bitmap.stride, 1};
    const float op = opacity * kInv255;
    const float rgb[3] = {color.r * kInv255, color.g * kInv255, color.b * kInv255};
    for (int y = span.y0; y < span.y1; ++y) {
        for (int x = span.x0; x < span.x1; ++x) {
            // Taking origin off after the inverse gives a position within the bitmap, measured
            // from its lower-left corner.
            const Vec2 l = inv.apply({float(x) + 0.5f, float(y) + 0.5f}) - origin;
            if (l.x < 0.f || l.x >= w || l.y < 0.f || l.y >= h) {
                continue;
            }
            float cov[4];
            // The bitmap's rows run from the top, hence h - l.y. Coverage has one channel, so only
            // cov[0] is filled and read.
            sampleBilinear(grid, l.x, h - l.y, 0, 0, bitmap.width - 1, bitmap.height - 1, cov);
            const float a = cov[0] * op;
            plot(x, y, {rgb[0] * a, rgb[1] * a, rgb[2] * a, a}, BlendMode::Normal);
        }
    }
}

void SoftwareRenderer::beginMask() {
    // The new mask starts with nothing covered, and everything plotted until endMask adds to it.
    m_masks.emplace_back(size_t(m_width) * size_t(m_height), 0.f);
}

void SoftwareRenderer::endMask(bool inverted, float alphaThreshold) {
    const size_t n = size_t(m_width) * size_t(m_height);
    // Everything passes by default, so an endMask without a mask still pushes a clip and a later
    // popClip stays in balance.
    std::vector<uint8_t> pass(n, 1);
    if (m_masks.empty()) {
        ENG_LOGE(kTag, "endMask without beginMask");
    } else {
        const std::vector<float>& mask = m_masks.back();
        for (size_t i = 0; i < n; ++i) {
            const int a8 = int(std::lround(mask[i] * 255.f));
            // The comparison is strict: a threshold of 0.5 means 127.5, so 128 passes and 127 does
            // not. At 1 nothing could exceed 255, so that value instead selects every pixel with
            // any alpha after rounding.
            const bool covered = alphaThreshold >= 1.f ? a8 > 0 : float(a8) > alphaThreshold * 255.f;
            // Comparing for inequality flips the result when inverted is set, leaving the pixels
            // outside the drawn shape.
            pass[i] = uint8_t(covered != inverted);
        }
        m_masks.pop_back();
    }
    // Intersecting with the enclosing clip lets a nested clip only narrow the area; popClip then
    // brings the outer one back unchanged.
    if (!m_clips.empty()) {
        const std::vector<uint8_t>& outer = m_clips.back();
        for (size_t i = 0; i < n; ++i) {
            pass[i] = uint8_t(pass[i] & outer[i]);
        }
    }
    m_clips.push_back(std::move(pass));
}

void SoftwareRenderer::popClip() {
    if (m_clips.empty()) {
        ENG_LOGE(kTag, "popClip without a clip");
        return;
    }
    m_clips.pop_back();
}

}  // namespace eng
