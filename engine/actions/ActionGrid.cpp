/*
 * Holds the parameters of a wave effect and records the progress that the interval timing of the
 * base class reaches, without touching the target node.
 */
#include "engine/actions/ActionGrid.h"

#include <algorithm>

namespace eng {

Waves* Waves::create(float duration, const GridSize& grid, unsigned waves, float amplitude, bool horizontal,
                     bool vertical) {
    return makeAutoreleased<Waves>(duration, grid, waves, amplitude, horizontal, vertical);
}

bool Waves::init(float duration, const GridSize& grid, unsigned waves, float amplitude, bool horizontal,
                 bool vertical) {
    initWithDuration(duration);
    // Negative sizes become 0, each axis on its own: 12 by -1 is kept as 12 by 0.
    m_grid = GridSize{std::max(grid.x, 0), std::max(grid.y, 0)};
    m_waves = waves;
    m_amplitude = amplitude;
    m_horizontal = horizontal;
    m_vertical = vertical;
    return true;
}

void Waves::update(float t) {
    m_progress = t;
}

}  // namespace eng
