/*
 * Records a touch's points; moveTo() saves the old location before overwriting it, which
 * getDelta() needs.
 */
#include "engine/input/Touch.h"

namespace eng {

void Touch::begin(int id, const Vec2& location) {
    m_id = id;
    m_location = location;
    m_previous = location;
    m_start = location;
}

void Touch::moveTo(const Vec2& location) {
    m_previous = m_location;
    m_location = location;
}

}  // namespace eng
