/*
 * Renders the Director's current scene into a temporary software frame, and measures how far two
 * pictures differ. saveScreenshot is captureScreen followed by a PNG write.
 */
#include "engine/render/Screenshot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/RenderConstants.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/services/Files.h"

namespace eng {

Image* captureScreen() {
    Size size = Director::shared().getWinSize();
    int width = int(std::lround(size.width));
    int height = int(std::lround(size.height));
    // One missing side is enough to replace both, so the default proportions are kept.
    if (width <= 0 || height <= 0) {
        width = render::kDefaultFrameWidth;
        height = render::kDefaultFrameHeight;
    }
    SoftwareRenderer renderer(width, height);
    // The opaque black base leaves no transparent pixels where the scene draws nothing.
    renderer.clear({0, 0, 0, 255});
    Director::shared().drawScene(renderer);
    return renderer.makeImage();
}

bool saveScreenshot(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const std::string full = path.front() == '/' ? path : Files::shared().writablePath() + path;
    const Image* image = captureScreen();
    return image && image->saveToFile(full);
}

ImageDifference compareImages(const Image& a, const Image& b, int tolerance) {
    ImageDifference diff;
    diff.sameSize = a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight();
    if (!diff.sameSize) {
        return diff;
    }
    const uint8_t* pa = a.getData();
    const uint8_t* pb = b.getData();
    for (size_t i = 0; i < a.getDataLen(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) {
            worst = std::max(worst, std::abs(int(pa[i + c]) - int(pb[i + c])));
        }
        diff.largestChannelDifference = std::max(diff.largestChannelDifference, worst);
        // A pixel counts once, by its worst channel, and a difference equal to the tolerance still
        // passes: with tolerance 2, differences of 2, 0, 1, 0 pass and 3, 0, 0, 0 do not.
        if (worst > tolerance) {
            ++diff.pixelsOverTolerance;
        }
    }
    return diff;
}

}  // namespace eng
