/*
 * Shows part of a sprite by building a polygon in unit coordinates and drawing it as a textured
 * triangle fan. The setters keep their values in one shape record, and draw makes the polygon from
 * it afresh, so a change needs no rebuild step. The sprite is not added as a child: it lends its
 * texture, texture rectangle, flips, tint and blend mode, while size and opacity come from this
 * node.
 */
#include "engine/widgets/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/DrawContext.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Angle of a point seen from the centre, in degrees from 12 o'clock in the
// sweep direction, in [0, 360).
double sweepAngle(const Vec2& centre, const Vec2& p, bool reverse) {
    // Passing x before y to atan2 measures clockwise from straight up, and swapping the sign of x
    // mirrors the sweep. From centre (0.5, 0.5), corner (1, 1) gives 45 and (0, 1) gives −45,
    // which becomes 315.
    const double dx = reverse ? centre.x - p.x : p.x - centre.x;
    const double dy = p.y - centre.y;
    double a = std::atan2(dx, dy) / kDegToRad;
    if (a < 0.0) {
        a += 360.0;
    }
    return a;
}

// Where the ray from the centre at a sweep angle leaves the unit square.
Vec2 exitPoint(const Vec2& c, double degrees, bool reverse) {
    const double r = degrees * kDegToRad;
    const double dx = reverse ? -std::sin(r) : std::sin(r);
    const double dy = std::cos(r);
    // The nearest edge wins. A direction component close to zero is skipped to avoid dividing by
    // it; sine and cosine are never both that small, so t is always set. At 90 degrees from the
    // centre t is 0.5 and the exit is (1, 0.5).
    double t = 1e30;
    if (dx > 1e-12) {
        t = std::min(t, (1.0 - c.x) / dx);
    } else if (dx < -1e-12) {
        t = std::min(t, (0.0 - c.x) / dx);
    }
    if (dy > 1e-12) {
        t = std::min(t, (1.0 - c.y) / dy);
    } else if (dy < -1e-12) {
        t = std::min(t, (0.0 - c.y) / dy);
    }
    return {float(std::clamp(c.x + dx * t, 0.0, 1.0)), float(std::clamp(c.y + dy * t, 0.0, 1.0))};
}

std::vector<Vec2> radialPolygon(const ProgressShape& s) {
    const Vec2 c{std::clamp(s.midpoint.x, 0.f, 1.f), std::clamp(s.midpoint.y, 0.f, 1.f)};
    const double sweep = double(s.percentage) * 3.6;
    if (sweep >= 360.0) {
        return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    }
    std::vector<Vec2> pts = {c, {c.x, 1.f}};
    // Corners in sweep order.
    std::vector<std::pair<double, Vec2>> corners;
    for (const Vec2& k : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        corners.emplace_back(sweepAngle(c, k, s.reverse), k);
    }
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [angle, corner] : corners) {
        // Strict bounds leave out a corner that would repeat the 12 o'clock point or the exit
        // point. At 25 percent about the centre the sweep is 90: (1, 1) at 45 is taken, (1, 0) at
        // 135 is not, so the fan is centre, (0.5, 1), (1, 1), (1, 0.5).
        if (angle > 0.0 && angle < sweep) {
            pts.push_back(corner);
        }
    }
    pts.push_back(exitPoint(c, sweep, s.reverse));
    return pts;
}

std::vector<Vec2> barPolygon(const ProgressShape& s) {
    const float p = s.percentage / 100.f;
    float lo[2], hi[2];
    const float mid[2] = {s.midpoint.x, s.midpoint.y};
    const float rate[2] = {s.barChangeRate.x, s.barChangeRate.y};
    for (int axis = 0; axis < 2; ++axis) {
        // The shown fraction on this axis, centred on the midpoint and kept
        // inside the sprite.
        const float fraction = std::clamp((1.f - rate[axis]) + rate[axis] * p, 0.f, 1.f);
        lo[axis] = mid[axis] - fraction / 2.f;
        hi[axis] = mid[axis] + fraction / 2.f;
        // A window that sticks out is slid back at its full length. With midpoint 0, rate 1 and 40
        // percent, −0.2..0.2 becomes 0..0.4.
        if (lo[axis] < 0.f) {
            hi[axis] -= lo[axis];
            lo[axis] = 0.f;
        }
        if (hi[axis] > 1.f) {
            lo[axis] -= hi[axis] - 1.f;
            hi[axis] = 1.f;
        }
        lo[axis] = std::clamp(lo[axis], 0.f, 1.f);
    }
    if (hi[0] <= lo[0] || hi[1] <= lo[1]) {
        return {};
    }
    return {{lo[0], lo[1]}, {hi[0], lo[1]}, {hi[0], hi[1]}, {lo[0], hi[1]}};
}

}  // namespace

std::vector<Vec2> progressPolygon(const ProgressShape& shape) {
    // Written as a negated test so that NaN also gives the empty polygon.
    if (!(shape.percentage > 0.f)) {
        return {};
    }
    return shape.type == ProgressType::Radial ? radialPolygon(shape) : barPolygon(shape);
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return makeAutoreleased<ProgressTimer>(sprite);
}

bool ProgressTimer::init(Sprite* sprite) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

void ProgressTimer::setPercentage(float percentage) {
    // NaN would pass through clamp, so it becomes 0; so do both infinities.
    m_shape.percentage = std::isfinite(percentage) ? std::clamp(percentage, 0.f, 100.f) : 0.f;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    m_shape.midpoint = {std::clamp(midpoint.x, 0.f, 1.f), std::clamp(midpoint.y, 0.f, 1.f)};
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    m_shape.barChangeRate = {std::clamp(rate.x, 0.f, 1.f), std::clamp(rate.y, 0.f, 1.f)};
}

void ProgressTimer::setSprite(Sprite* sprite) {
    m_sprite = sprite;
    // The size is read from the sprite at this moment; a null sprite gives an empty size, and draw
    // then shows nothing.
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    // draw takes the tint from the sprite, so the colour has to be handed on to show.
    if (m_sprite) {
        m_sprite->setColor(color);
    }
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (m_sprite) {
        m_sprite->setOpacity(opacity);
    }
}

void ProgressTimer::draw(DrawContext& ctx, const AffineTransform& world) {
    if (!m_sprite || !m_sprite->getTexture()) {
        return;
    }
    const std::vector<Vec2> poly = progressPolygon(m_shape);
    if (poly.size() < 3) {
        return;
    }
    const Texture* texture = m_sprite->getTexture();
    const float tw = float(texture->getPixelsWide());
    const float th = float(texture->getPixelsHigh());
    const Rect& r = m_sprite->getTextureRect();
    const Size size = getContentSize();
    const Color3B& tint = m_sprite->getColor();
    auto vertex = [&](const Vec2& n) {
        const float u = m_sprite->isFlipX() ? 1.f - n.x : n.x;
        // Unit y points up while texture rows count down, so an unflipped sprite needs 1 − y: the
        // point (0, 1) reads the top row of the texture rectangle.
        const float v = m_sprite->isFlipY() ? n.y : 1.f - n.y;
        TexturedVertex out;
        out.position = {n.x * size.width, n.y * size.height};
        out.uv = {(r.getMinX() + u * r.size.width) / tw, (r.getMinY() + v * r.size.height) / th};
        // Vertex alpha stays full because the opacity goes to drawTriangles separately.
        out.color = Color4B(tint, 255);
        return out;
    };
    std::vector<TexturedVertex> triangles;
    // A fan of n points gives n − 2 triangles: 5 points make 3 triangles, or 9 vertices.
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        triangles.push_back(vertex(poly[0]));
        triangles.push_back(vertex(poly[i]));
        triangles.push_back(vertex(poly[i + 1]));
    }
    ctx.drawTriangles(texture, triangles.data(), triangles.size(), world, getDisplayedOpacity(),
                      m_sprite->getBlendMode());
}

}  // namespace eng
