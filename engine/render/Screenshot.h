// Pictures of what the Director shows: the running scene (or the transition)
// and then the notification node, drawn into a frame of the window size
// without advancing time. Nothing is drawn unless one of these is called or
// a window asks for frames.
#pragma once

#include <string>

namespace eng {

class Image;

// A new autoreleased picture of the window (960×640 when no view has set a
// size).
Image* captureScreen();
// The same, saved as PNG at a path (a relative one under the writable path).
bool saveScreenshot(const std::string& path);

}  // namespace eng
