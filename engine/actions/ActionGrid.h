// Grid effects. Drawing does not deform the node; the actions keep their
// timing and parameters so that sequences around them behave as they should.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace eng {

struct GridSize {
    int x = 0;
    int y = 0;
};

// Waves across a grid: `waves` waves of `amplitude` points, moving rows
// (horizontal) and/or columns (vertical).
class Waves : public ActionInterval {
public:
    static Waves* create(float duration, const GridSize& grid, unsigned waves, float amplitude,
                         bool horizontal, bool vertical);
    bool init(float duration, const GridSize& grid, unsigned waves, float amplitude, bool horizontal,
              bool vertical);
    void update(float t) override;

    const GridSize& getGridSize() const { return m_grid; }
    unsigned getWaves() const { return m_waves; }
    float getAmplitude() const { return m_amplitude; }
    // The current amplitude after amplitude-rate scaling.
    float getCurrentAmplitude() const { return m_amplitude * m_amplitudeRate; }
    float getAmplitudeRate() const { return m_amplitudeRate; }
    void setAmplitudeRate(float rate) { m_amplitudeRate = rate; }
    bool isHorizontal() const { return m_horizontal; }
    bool isVertical() const { return m_vertical; }
    // The wave phase reached (0..1 of the duration) for drawing code.
    float getProgress() const { return m_progress; }

private:
    GridSize m_grid;
    unsigned m_waves = 0;
    float m_amplitude = 0.0f;
    float m_amplitudeRate = 1.0f;
    bool m_horizontal = false;
    bool m_vertical = false;
    float m_progress = 0.0f;
};

}  // namespace eng
