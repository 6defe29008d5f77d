/*
 * Lays timed points behind a node and draws them as a textured strip. update() ages the points,
 * drops expired ones from the back and adds the position at the front; visit() gives each point a
 * left and a right vertex and joins neighbours with two triangles. Both rely on the newest point
 * being first.
 */
#include "engine/widgets/MotionStreak.h"

#include <algorithm>
#include <vector>

#include "engine/render/DrawContext.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace eng {

MotionStreak* MotionStreak::create(float fade, float minSegment, float stroke, const Color3B& color,
                                   const std::string& file) {
    return create(fade, minSegment, stroke, color, TextureCache::getInstance().addImage(file));
}

MotionStreak* MotionStreak::create(float fade, float minSegment, float stroke, const Color3B& color,
                                   Texture* texture) {
    return makeAutoreleased<MotionStreak>(fade, minSegment, stroke, color, texture);
}

bool MotionStreak::init(float fade, float minSegment, float stroke, const Color3B& color, Texture* texture) {
    if (!texture || !Node::init()) {
        return false;
    }
    m_texture = texture;
    // A fade of zero or less becomes 0, with which visit() draws nothing.
    m_fade = fade > 0.f ? fade : 0.f;
    m_minSegment = std::max(0.f, minSegment);
    m_stroke = std::max(0.f, stroke);
    setColor(color);
    scheduleUpdate();
    return true;
}

void MotionStreak::update(float dt) {
    for (Point& p : m_points) {
        p.age += dt;
    }
    // Ages rise towards the back, so the loop can stop at the first point still young enough.
    while (!m_points.empty() && m_points.back().age >= m_fade) {
        m_points.pop_back();
    }
    const Vec2 here = getPosition();
    if (m_points.empty() || m_points.front().position.distance(here) >= m_minSegment) {
        m_points.push_front({here, 0.f});
    }
}

void MotionStreak::visit(DrawContext& ctx, const AffineTransform& parentWorld) {
    if (!isVisible() || m_points.size() < 2 || m_fade <= 0.f) {
        return;
    }
    const float half = m_stroke / 2.f;
    const Color3B& c = getColor();
    std::vector<TexturedVertex> sides;  // two per point: left, right
    sides.reserve(m_points.size() * 2);
    for (size_t i = 0; i < m_points.size(); ++i) {
        const Vec2& prev = m_points[i == 0 ? 0 : i - 1].position;
        const Vec2& next = m_points[i + 1 < m_points.size() ? i + 1 : i].position;
        // The direction runs between the neighbours on both sides, which smooths corners; an end
        // point stands in for its missing neighbour.
        Vec2 dir = next - prev;
        const float len = dir.length();
        // Coinciding neighbours have no direction, and dividing by their zero length must be
        // avoided.
        dir = len > 0.f ? dir / len : Vec2(1, 0);
        const Vec2 normal(-dir.y, dir.x);
        // With a fade of 0.3 and an age of 0.15, life is 0.5 and the alpha 128.
        const float life = std::clamp(1.f - m_points[i].age / m_fade, 0.f, 1.f);
        const Color4B colour(c, uint8_t(life * 255.f + 0.5f));
        // Runs from 0 at the head to 1 at the tail; the check for two points keeps the divisor
        // above zero.
        const float u = float(i) / float(m_points.size() - 1);
        sides.push_back({m_points[i].position + normal * half, {u, 0.f}, colour});
        sides.push_back({m_points[i].position - normal * half, {u, 1.f}, colour});
    }
    std::vector<TexturedVertex> triangles;
    triangles.reserve((m_points.size() - 1) * 6);
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        const TexturedVertex& a = sides[i * 2];
        const TexturedVertex& b = sides[i * 2 + 1];
        const TexturedVertex& d = sides[i * 2 + 2];
        const TexturedVertex& e = sides[i * 2 + 3];
        // The two triangles share the edge from b to d; three points give two such pairs, 12
        // vertices.
        triangles.insert(triangles.end(), {a, b, d, b, e, d});
    }
    ctx.drawTriangles(m_texture.get(), triangles.data(), triangles.size(), parentWorld,
                      getDisplayedOpacity());
}

}  // namespace eng
