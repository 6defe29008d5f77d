/*
 * Turns a straight-alpha RGBA image into premultiplied pixels and reads single pixels back as
 * straight alpha. init copies what it needs, so the image may be released afterwards.
 */
#include "engine/render/Texture.h"

#include <algorithm>

#include "engine/render/Image.h"

namespace eng {

Texture* Texture::createWithImage(const Image* image) {
    return makeAutoreleased<Texture>(image);
}

bool Texture::init(const Image* image) {
    if (!image || image->empty()) {
        return false;
    }
    m_width = image->getWidth();
    m_height = image->getHeight();
    const uint8_t* src = image->getData();
    const size_t n = image->getDataLen();
    m_pixels.resize(n);
    uint8_t* dst = m_pixels.data();
    // Adding 127 before the division rounds to nearest: 200 at alpha 128 becomes (25600 + 127) /
    // 255 = 100.
    for (size_t i = 0; i < n; i += 4) {
        const unsigned a = src[i + 3];
        dst[i] = uint8_t((src[i] * a + 127) / 255);
        dst[i + 1] = uint8_t((src[i + 1] * a + 127) / 255);
        dst[i + 2] = uint8_t((src[i + 2] * a + 127) / 255);
        dst[i + 3] = uint8_t(a);
    }
    return true;
}

Color4B Texture::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return {0, 0, 0, 0};
    }
    const uint8_t* p = m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 4;
    const unsigned a = p[3];
    if (a == 0) {
        return {0, 0, 0, 0};
    }
    // Undoing the multiplication is approximate: 100 at alpha 128 gives (25500 + 64) / 128 = 199,
    // not 200.
    auto un = [a](unsigned v) { return uint8_t(std::min(255u, (v * 255 + a / 2) / a)); };
    return {un(p[0]), un(p[1]), un(p[2]), uint8_t(a)};
}

}  // namespace eng
