// Shows part of a sprite by a percentage (0–100): radial, swept from 12
// o'clock clockwise (or anticlockwise when reversed) about the midpoint, or
// a bar that grows from the midpoint at the change rate per axis (rate 0 on
// an axis keeps it whole; midpoint (0, y) with rate (1, 0) grows from the
// left). Colour and opacity go to the sprite. Default anchor: the centre.
#pragma once

#include <vector>

#include "engine/core/Node.h"

namespace eng {

class Sprite;

enum class ProgressType { Radial, Bar };

struct ProgressShape {
    ProgressType type = ProgressType::Radial;
    float percentage = 0.f;
    Vec2 midpoint{0.5f, 0.5f};
    Vec2 barChangeRate{1.f, 1.f};
    bool reverse = false;
};

// The visible polygon in unit coordinates of the sprite (0..1, y up), as a
// fan around its first point; empty when nothing shows.
std::vector<Vec2> progressPolygon(const ProgressShape& shape);

class ProgressTimer : public Node {
public:
    static ProgressTimer* create(Sprite* sprite);
    using Node::init;
    bool init(Sprite* sprite);

    void setType(ProgressType type) { m_shape.type = type; }
    ProgressType getType() const { return m_shape.type; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return m_shape.percentage; }
    void setReverseDirection(bool reverse) { m_shape.reverse = reverse; }
    bool isReverseDirection() const { return m_shape.reverse; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return m_shape.midpoint; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_shape.barChangeRate; }

    // The sprite shown (retained; content size follows it).
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite.get(); }

    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

    void draw(DrawContext& ctx, const AffineTransform& world) override;

public:
    // Made through create() (public for makeAutoreleased).
    ProgressTimer() = default;

protected:
    ~ProgressTimer() override = default;

private:
    Retained<Sprite> m_sprite;
    ProgressShape m_shape;
};

}  // namespace eng
