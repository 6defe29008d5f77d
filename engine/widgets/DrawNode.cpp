/*
 * Builds outlines as point lists, stores them with a colour and fills them on each draw. Dots,
 * segments and polygon borders all become filled polygons through addShape, so draw needs just one
 * kind of call. Points are stored untransformed and the world transform is passed along at drawing
 * time.
 */
#include "engine/widgets/DrawNode.h"

#include <cmath>
#include <numbers>

#include "engine/render/DrawContext.h"

namespace eng {

namespace {

// Points on a full circle; enough for smooth dots at game sizes.
constexpr int kCircleSegments = 32;

}  // namespace

std::vector<Vec2> circlePoints(const Vec2& centre, float radius) {
    std::vector<Vec2> pts;
    // Written as a negated test so that a NaN radius is refused as well as zero and negative ones.
    if (!(radius > 0.f)) {
        return pts;
    }
    pts.reserve(kCircleSegments);
    for (int i = 0; i < kCircleSegments; ++i) {
        const double a = 2.0 * std::numbers::pi * i / kCircleSegments;
        pts.emplace_back(centre.x + radius * float(std::cos(a)), centre.y + radius * float(std::sin(a)));
    }
    return pts;
}

std::vector<Vec2> capsulePoints(const Vec2& from, const Vec2& to, float radius) {
    if (!(radius > 0.f)) {
        return {};
    }
    const Vec2 d = to - from;
    // Equal ends give no direction to turn the caps to, so the shape is a plain circle.
    if (d.length() == 0.f) {
        return circlePoints(from, radius);
    }
    const double base = std::atan2(d.y, d.x);
    std::vector<Vec2> pts;
    const int half = kCircleSegments / 2;
    // Round end at `to` from one side to the other, then the one at `from`.
    for (int i = 0; i <= half; ++i) {
        // Half a turn centred on the segment's direction, both ends included, so each cap has 17
        // points. From (0, 0) to (10, 0) with radius 2 this cap runs (10, -2), (12, 0), (10, 2)
        // and the next one (0, 2), (-2, 0), (0, -2); the long sides join the caps.
        const double a = base - std::numbers::pi / 2 + std::numbers::pi * i / half;
        pts.emplace_back(to.x + radius * float(std::cos(a)), to.y + radius * float(std::sin(a)));
    }
    for (int i = 0; i <= half; ++i) {
        const double a = base + std::numbers::pi / 2 + std::numbers::pi * i / half;
        pts.emplace_back(from.x + radius * float(std::cos(a)), from.y + radius * float(std::sin(a)));
    }
    return pts;
}

DrawNode* DrawNode::create() {
    return makeAutoreleased<DrawNode>();
}

bool DrawNode::init() {
    return Node::init();
}

void DrawNode::addShape(std::vector<Vec2> points, const Color4B& color) {
    // Also drops the empty outlines returned for a radius that is not positive.
    if (points.size() >= 3) {
        m_shapes.push_back({std::move(points), color});
    }
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4B& color) {
    addShape(circlePoints(centre, radius), color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4B& color) {
    addShape(capsulePoints(from, to, radius), color);
}

void DrawNode::drawPolygon(const Vec2* points, size_t count, const Color4B& fill, float borderWidth,
                           const Color4B& border) {
    if (!points || count < 3) {
        return;
    }
    addShape(std::vector<Vec2>(points, points + count), fill);
    if (borderWidth > 0.f && border.a > 0) {
        for (size_t i = 0; i < count; ++i) {
            // The modulo closes the outline: with 4 points the last edge joins point 3 to point 0.
            addShape(capsulePoints(points[i], points[(i + 1) % count], borderWidth / 2.f), border);
        }
    }
}

void DrawNode::draw(DrawContext& ctx, const AffineTransform& world) {
    const uint8_t opacity = getDisplayedOpacity();
    for (const Shape& shape : m_shapes) {
        ctx.fillPolygon(shape.points.data(), shape.points.size(), world, shape.color, opacity);
    }
}

}  // namespace eng
