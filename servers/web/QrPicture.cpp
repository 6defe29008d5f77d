/*
 * Encodes the text with libqrencode, paints its dark modules as black squares into a white RGBA
 * buffer, and has the engine's image class write that buffer as a PNG.
 */
#include "servers/web/QrPicture.h"

#include <qrencode.h>

#include <memory>

#include "engine/render/Image.h"

namespace loopback {

bool QrPng(const std::string& text, int moduleSize, std::vector<uint8_t>* png) {
    constexpr int kQuietModules = 4;
    if (png == nullptr || text.empty() || moduleSize < 1 || moduleSize > 32) {
        return false;
    }
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M),
                                                    QRcode_free);
    if (!code) {
        return false;
    }
    const int modules = code->width + 2 * kQuietModules;
    const int side = modules * moduleSize;
    // Filling with 255 already settles the quiet zone, the light modules and every pixel's alpha,
    // so the loops write only the colour of dark modules. A code of 21 modules at size 8 gives (21
    // + 8) * 8 = 232 pixels a side.
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * static_cast<size_t>(side) * 4, 255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of a module byte holds its colour, 1 for dark.
            if ((code->data[y * code->width + x] & 1) == 0) {
                continue;
            }
            for (int py = 0; py < moduleSize; ++py) {
                for (int px = 0; px < moduleSize; ++px) {
                    const size_t row = static_cast<size_t>((y + kQuietModules) * moduleSize + py);
                    const size_t column = static_cast<size_t>((x + kQuietModules) * moduleSize + px);
                    uint8_t* pixel = &rgba[(row * static_cast<size_t>(side) + column) * 4];
                    pixel[0] = pixel[1] = pixel[2] = 0;
                }
            }
        }
    }
    // On the stack: server threads have no autorelease pool.
    eng::Image image;
    return image.initWithRawData(rgba.data(), side, side) && image.encodePng(*png);
}

}  // namespace loopback
