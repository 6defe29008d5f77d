#include "engine/render/Screenshot.h"

#include <cmath>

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
    if (width <= 0 || height <= 0) {
        width = render::kDefaultFrameWidth;
        height = render::kDefaultFrameHeight;
    }
    SoftwareRenderer renderer(width, height);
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

}  // namespace eng
