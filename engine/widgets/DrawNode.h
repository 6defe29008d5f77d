// A node drawn from shapes added in code: filled polygons with a border,
// dots and thick segments (rounded ends). Shapes draw in the order added and
// stay until cleared. Default anchor (0, 0).
#pragma once

#include <vector>

#include "engine/core/Node.h"

namespace eng {

class DrawNode : public Node {
public:
    static DrawNode* create();
    bool init() override;

    void drawDot(const Vec2& centre, float radius, const Color4B& color);
    // A line of the given half-width with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4B& color);
    // The fill, then a border of the given width centred on the edges (none
    // when the width is 0 or the colour fully transparent).
    void drawPolygon(const Vec2* points, size_t count, const Color4B& fill, float borderWidth,
                     const Color4B& border);
    void drawRect(const Rect& rect, const Color4B& fill) {
        const Vec2 pts[4] = {{rect.getMinX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMaxY()},
                             {rect.getMinX(), rect.getMaxY()}};
        drawPolygon(pts, 4, fill, 0.f, Color4B(0, 0, 0, 0));
    }
    void clear() { m_shapes.clear(); }
    size_t shapeCount() const { return m_shapes.size(); }

    void draw(DrawContext& ctx, const AffineTransform& world) override;

public:
    // Made through create() (public for makeAutoreleased).
    DrawNode() = default;

protected:
    ~DrawNode() override = default;

private:
    struct Shape {
        std::vector<Vec2> points;
        Color4B color;
    };
    void addShape(std::vector<Vec2> points, const Color4B& color);

    std::vector<Shape> m_shapes;
};

// Outline points of shapes (pure geometry, also used by the tests).
std::vector<Vec2> circlePoints(const Vec2& centre, float radius);
std::vector<Vec2> capsulePoints(const Vec2& from, const Vec2& to, float radius);

}  // namespace eng
