// A fading ribbon left behind by a moving node: each frame on stage it adds
// its position when it has moved at least the minimum segment, and drops
// points older than the fade time. The ribbon is drawn in the parent's space
// (the points stay where they were laid), its alpha falling with age from
// the head to the tail.
#pragma once

#include <deque>
#include <string>

#include "engine/core/Node.h"

namespace eng {

class Texture;

class MotionStreak : public Node {
public:
    // Null when the picture cannot be had.
    static MotionStreak* create(float fade, float minSegment, float stroke, const Color3B& color,
                                const std::string& file);
    static MotionStreak* create(float fade, float minSegment, float stroke, const Color3B& color,
                                Texture* texture);
    using Node::init;
    bool init(float fade, float minSegment, float stroke, const Color3B& color, Texture* texture);

    // Forgets every point.
    void reset() { m_points.clear(); }
    size_t pointCount() const { return m_points.size(); }
    float getStroke() const { return m_stroke; }
    Texture* getTexture() const { return m_texture.get(); }

    void update(float dt) override;
    void visit(DrawContext& ctx, const AffineTransform& parentWorld) override;

public:
    // Made through create() (public for makeAutoreleased).
    MotionStreak() = default;

protected:
    ~MotionStreak() override = default;

private:
    struct Point {
        Vec2 position;  // in the parent's space
        float age = 0.f;
    };

    Retained<Texture> m_texture;
    float m_fade = 0.3f;
    float m_minSegment = 1.f;
    float m_stroke = 15.f;
    std::deque<Point> m_points;  // newest first
};

}  // namespace eng
