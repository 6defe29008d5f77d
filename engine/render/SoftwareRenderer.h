// Draws into an RGBA frame in memory: the DrawContext every node draws
// through, for screenshots, render textures and the desktop window.
//
// Pixel (x, y) covers world [x, x+1) × [y, y+1) with y up; a shape covers a
// pixel when the pixel's centre lies inside it (no edge smoothing, so the
// same tree always gives the same pixels). Pictures are sampled bilinearly
// inside their source rectangle. The frame is kept premultiplied.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/DrawContext.h"

namespace eng {

class Image;

class SoftwareRenderer : public DrawContext {
public:
    SoftwareRenderer(int width, int height);

    // Resizes (and clears) the frame.
    void resize(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Fills the whole frame (clips and masks are ignored) and drops any clips.
    void clear(const Color4B& color);

    // The frame as a new straight-alpha picture, top row first.
    Image* makeImage() const;
    // The same pixels into a buffer (RGBA8, width × height × 4), for a window.
    void readPixels(std::vector<uint8_t>& out) const;
    // Straight-alpha pixel at (x, y) in world orientation (y up from the bottom
    // row); transparent outside the frame.
    Color4B pixel(int x, int y) const;
    // Open clips and masks (0 after balanced drawing).
    size_t clipDepth() const { return m_clips.size() + m_masks.size(); }

    // DrawContext
    Size frameSize() const override { return {float(m_width), float(m_height)}; }
    void fillRect(const Rect& rect, const AffineTransform& world, const Color4B& color,
                  uint8_t opacity) override;
    void fillPolygon(const Vec2* points, size_t count, const AffineTransform& world, const Color4B& color,
                     uint8_t opacity) override;
    void drawTexture(const TextureQuad& quad) override;
    void drawTriangles(const Texture* texture, const TexturedVertex* vertices, size_t count,
                       const AffineTransform& world, uint8_t opacity, BlendMode blend) override;
    void drawCoverage(const CoverageBitmap& bitmap, const Vec2& origin, const AffineTransform& world,
                      const Color3B& color, uint8_t opacity) override;
    void beginMask() override;
    void endMask(bool inverted, float alphaThreshold) override;
    void popClip() override;

private:
    struct Premul {
        float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
    };
    struct PixelSpan {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive-exclusive, frame orientation (y up)
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };

    PixelSpan spanOf(const Vec2* worldPoints, size_t count) const;
    size_t indexOf(int x, int y) const { return (size_t(m_height - 1 - y) * size_t(m_width) + size_t(x)); }
    void plot(int x, int y, const Premul& src, BlendMode blend);

    int m_width = 0;
    int m_height = 0;
    std::vector<float> m_frame;  // premultiplied RGBA, top row first
    // Pass maps of the active clips (1 = drawable), innermost last; each
    // already intersected with the one below it.
    std::vector<std::vector<uint8_t>> m_clips;
    // Coverage being gathered for masks under construction, innermost last.
    std::vector<std::vector<float>> m_masks;
};

}  // namespace eng
