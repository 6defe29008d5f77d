// Feeds arbitrary bytes to the picture decoder: it must refuse or decode,
// never read out of bounds, and a decoded picture must hold exactly
// width × height RGBA pixels within the size limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::setLogToStderr(false);
        return true;
    }();
    (void)quiet;
    auto* image = new eng::Image();
    if (image->initWithImageData(data, size)) {
        const size_t expected = size_t(image->getWidth()) * size_t(image->getHeight()) * 4;
        if (image->getDataLen() != expected ||
            !eng::Image::sizeAllowed(uint64_t(image->getWidth()), uint64_t(image->getHeight()))) {
            std::abort();
        }
    }
    image->release();
    return 0;
}
