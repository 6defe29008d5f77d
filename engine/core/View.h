// The output surface: its frame size (the window size, in points) and whether
// one is attached. The size may be read from any thread.
#pragma once

#include <atomic>

#include "engine/base/Types.h"

namespace eng {

class View {
public:
    static View& shared();

    void setFrameSize(const Size& size);
    Size getFrameSize() const;
    float getFrameWidth() const { return m_width.load(); }
    float getFrameHeight() const { return m_height.load(); }

private:
    View() = default;
    std::atomic<float> m_width{0.f};
    std::atomic<float> m_height{0.f};
};

}  // namespace eng
