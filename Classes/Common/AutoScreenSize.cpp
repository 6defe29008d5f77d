/*
 * Derives the layout scale from the window size on the first init() and returns that same object
 * afterwards; compute() is plain arithmetic and does not touch the singleton.
 */
#include "Common/AutoScreenSize.h"

#include "engine/core/Director.h"

CAutoScreenSize* CAutoScreenSize::m_Size = nullptr;

CAutoScreenSize CAutoScreenSize::compute(float width, float height) {
    CAutoScreenSize size;
    // The quotients are single precision, kept as doubles.
    const float byWidth = width / SCREEN_DESIGN_WIDTH;
    const float byHeight = height / SCREEN_DESIGN_HEIGHT;
    // The height check comes first so a zero height never divides. A 1136 x 640 window has ratio
    // 1.775, giving uniform 1.0 and other about 1.183.
    if (height > 0.0f && width / height >= 1.5f) {
        size.m_dUniformScale = byHeight;
        size.m_dOtherScale = byWidth;
    } else {
        size.m_dUniformScale = byWidth;
        size.m_dOtherScale = byHeight;
    }
    return size;
}

CAutoScreenSize* CAutoScreenSize::init() {
    if (m_Size == nullptr) {
        const eng::Size win = eng::Director::shared().getWinSize();
        m_Size = new CAutoScreenSize(compute(win.width, win.height));
    }
    return m_Size;
}

void CAutoScreenSize::resetForTest() {
    delete m_Size;
    m_Size = nullptr;
}
