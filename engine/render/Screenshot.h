// Pictures of what the Director shows: the running scene (or the transition)
// and then the notification node, drawn into a frame of the window size
// without advancing time. Nothing is drawn unless one of these is called or
// a window asks for frames.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

class Image;

// A new autoreleased picture of the window (960×640 when no view has set a
// size).
Image* captureScreen();
// The same, saved as PNG at a path (a relative one under the writable path).
bool saveScreenshot(const std::string& path);

// How far two pictures are apart, for comparing a screenshot with a golden
// one: the largest difference of any channel and the pixels that differ by
// more than the tolerance. Pictures of different sizes never match.
struct ImageDifference {
    bool sameSize = false;
    int largestChannelDifference = 0;
    size_t pixelsOverTolerance = 0;
    bool matches() const { return sameSize && pixelsOverTolerance == 0; }
};
ImageDifference compareImages(const Image& a, const Image& b, int tolerance);

}  // namespace eng
