// One finger on the screen: an id and its locations in world space
// (points, origin bottom-left, y up).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Touch : public Ref {
public:
    Touch() = default;
    bool init() { return true; }

    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    Vec2 getDelta() const { return m_location - m_previous; }

    // Starts a new touch: every location is the given point.
    void begin(int id, const Vec2& location);
    // Moves the touch on: the previous location becomes the old current one.
    void moveTo(const Vec2& location);

private:
    int m_id = 0;
    Vec2 m_location;
    Vec2 m_previous;
    Vec2 m_start;
};

}  // namespace eng
