// A drawing context that draws nothing and keeps a list of what it was asked
// to draw, for checking drawing order, fills, picture quads and text
// coverage without a renderer.
#pragma once

#include <string>
#include <vector>

#include "engine/render/DrawContext.h"

namespace eng::test {

class RecordingDrawContext : public DrawContext {
public:
    struct Fill {
        Rect rect;
        AffineTransform world;
        Color4B color;
        uint8_t opacity = 255;
    };
    // A coverage bitmap as it came, with the number of its inked pixels.
    struct Coverage {
        int width = 0, height = 0;
        Vec2 origin;
        Color3B color;
        uint8_t opacity = 255;
        int inked = 0;
    };

    explicit RecordingDrawContext(const Size& frame = Size(960, 640)) : m_frame(frame) {}

    Size frameSize() const override { return m_frame; }
    void fillRect(const Rect& rect, const AffineTransform& world, const Color4B& color,
                  uint8_t opacity) override {
        fills.push_back({rect, world, color, opacity});
        calls.push_back("fillRect");
    }
    void fillPolygon(const Vec2*, size_t, const AffineTransform&, const Color4B&, uint8_t) override {
        calls.push_back("fillPolygon");
    }
    void drawTexture(const TextureQuad& quad) override {
        quads.push_back(quad);
        calls.push_back("drawTexture");
    }
    void drawTriangles(const Texture*, const TexturedVertex*, size_t, const AffineTransform&, uint8_t,
                       BlendMode) override {
        calls.push_back("drawTriangles");
    }
    void drawCoverage(const CoverageBitmap& bitmap, const Vec2& origin, const AffineTransform&,
                      const Color3B& color, uint8_t opacity) override {
        int inked = 0;
        for (int y = 0; y < bitmap.height; ++y) {
            for (int x = 0; x < bitmap.width; ++x) {
                inked += bitmap.pixels[y * bitmap.stride + x] > 0;
            }
        }
        coverages.push_back({bitmap.width, bitmap.height, origin, color, opacity, inked});
        calls.push_back("drawCoverage");
    }
    void beginMask() override { calls.push_back("beginMask"); }
    void endMask(bool, float) override { calls.push_back("endMask"); }
    void popClip() override { calls.push_back("popClip"); }

    std::vector<std::string> calls;
    std::vector<Fill> fills;
    std::vector<TextureQuad> quads;
    std::vector<Coverage> coverages;

private:
    Size m_frame;
};

}  // namespace eng::test
