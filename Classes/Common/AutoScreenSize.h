// CAutoScreenSize: the screen scale that all layout uses, against a 960 x 640
// design. The first value is the uniform scale for sprites, dialogs and boxes
// (the scale at which the design fits the window), the second the scale along
// the other axis. Built once from the window size of the first init() call.
#pragma once

inline constexpr float SCREEN_DESIGN_WIDTH = 960.0f;
inline constexpr float SCREEN_DESIGN_HEIGHT = 640.0f;

class CAutoScreenSize {
public:
    // The singleton, built from the director's window size on the first call.
    static CAutoScreenSize* init();
    // The scale for a window of w x h points (what init() computes).
    static CAutoScreenSize compute(float width, float height);
    // Test hook: forgets the singleton so the next init() measures again.
    static void resetForTest();

    double m_dUniformScale = 1.0;  // the smaller of W / 960 and H / 640
    double m_dOtherScale = 1.0;    // the larger of the two

    static CAutoScreenSize* m_Size;
};
