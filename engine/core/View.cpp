/*
 * Keeps one process-wide frame size in two atomic floats, created on first use of shared().
 */
#include "engine/core/View.h"

namespace eng {

View& View::shared() {
    static View view;
    return view;
}

void View::setFrameSize(const Size& size) {
    m_width.store(size.width);
    m_height.store(size.height);
}

Size View::getFrameSize() const {
    return {m_width.load(), m_height.load()};
}

}  // namespace eng
