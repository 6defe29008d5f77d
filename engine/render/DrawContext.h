// The drawing interface node draw() methods talk to. It is pure (header only)
// so the core library can call it without linking a renderer; the software
// renderer in this folder implements it into an RGBA frame.
//
// Coordinates: world points = frame pixels, origin bottom-left, y up. Every
// call takes the local geometry plus the world transform that maps it into the
// frame. Opacity is the node's displayed opacity (0..255) and multiplies every
// alpha the call draws. Blending is source-over unless a call says otherwise.
//
// Clipping (ClippingNode):
//     ctx.beginMask();
//     stencil->visit(ctx, world);       // draws into the mask only
//     ctx.endMask(inverted, alphaThreshold);  // mask becomes the active clip
//     ... visit the clipped children ...
//     ctx.popClip();
// Nested clips intersect. A call drawn while no clip is active covers the
// whole frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/Types.h"

namespace eng {

class Texture;

enum class BlendMode : uint8_t {
    Normal,    // source-over
    Additive,  // source × alpha added (particles with additive blend)
};

// One picture region drawn as a quad: the source rectangle (pixels, origin at
// the picture's top-left, as in sheet files) stretched over the local
// rectangle (0, 0)–(size) under `world`.
struct TextureQuad {
    const Texture* texture = nullptr;
    Rect source;  // in texture pixels, top-left origin
    Size size;    // destination size in local points
    AffineTransform world;
    Color3B tint = Color3B::white();
    uint8_t opacity = 255;
    bool flipX = false;  // mirrors the picture inside its rectangle only
    bool flipY = false;
    BlendMode blend = BlendMode::Normal;
};

// A vertex of a textured triangle list (MotionStreak, particles, nine-slices).
// `uv` is normalised over the whole texture, (0, 0) = top-left.
struct TexturedVertex {
    Vec2 position;  // local points
    Vec2 uv;
    Color4B color;  // multiplies the texel (alpha included)
};

// An 8-bit coverage bitmap (a rasterised glyph or text run). Rows run from
// the top down; `stride` is bytes per row. It is drawn over the local
// rectangle (origin) – (origin + (width, height)), one pixel per point.
struct CoverageBitmap {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

class DrawContext {
public:
    virtual ~DrawContext() = default;

    // Size of the frame being drawn, in pixels (= points).
    virtual Size frameSize() const = 0;

    // Filled shapes in a colour; the colour's alpha and `opacity` multiply.
    virtual void fillRect(const Rect& rect, const AffineTransform& world, const Color4B& color,
                          uint8_t opacity) = 0;
    // A simple polygon (convex or not; even-odd fill), at least 3 points.
    virtual void fillPolygon(const Vec2* points, size_t count, const AffineTransform& world,
                             const Color4B& color, uint8_t opacity) = 0;

    virtual void drawTexture(const TextureQuad& quad) = 0;
    // Triangles, three vertices each (count is a multiple of 3). A null
    // texture draws the vertex colours alone.
    virtual void drawTriangles(const Texture* texture, const TexturedVertex* vertices, size_t count,
                               const AffineTransform& world, uint8_t opacity,
                               BlendMode blend = BlendMode::Normal) = 0;

    // Coverage × colour, e.g. text. `origin` is the bitmap's lower-left corner
    // in local points.
    virtual void drawCoverage(const CoverageBitmap& bitmap, const Vec2& origin, const AffineTransform& world,
                              const Color3B& color, uint8_t opacity) = 0;

    // Clip stack: draws between beginMask and endMask build a mask instead of
    // touching the frame. A pixel passes the mask where the mask's alpha is
    // above `alphaThreshold` (0..1; 1 means any covered pixel), or the
    // opposite when inverted. Masks may be built inside an active clip; the
    // new clip is intersected with it.
    virtual void beginMask() = 0;
    virtual void endMask(bool inverted, float alphaThreshold) = 0;
    virtual void popClip() = 0;
};

}  // namespace eng
