/*
 * Walks UTF-8 text one well-formed character at a time, so that a byte budget never splits one.
 * The cutter adds up the lengths the checker returns and stops at the first 0 or overrun.
 */
#include "Common/Utf8Text.h"

size_t Utf8CharLength(std::string_view text, size_t at) {
    if (at >= text.size()) {
        return 0;
    }
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    // The range of the second byte; the later ones are 80..BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;  // no overlong form
        } else if (lead == 0xED) {
            high = 0x9F;  // no surrogate
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;  // no overlong form
        } else if (lead == 0xF4) {
            high = 0x8F;  // nothing past U+10FFFF
        }
    } else {
        return 0;
    }
    // at is below the size here, so the subtraction cannot wrap, and past this test every byte
    // read below exists.
    if (length > text.size() - at) {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

std::string CutUtf8(std::string_view text, size_t maxBytes) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t length = Utf8CharLength(text, end);
        // end never passes maxBytes, so the difference cannot wrap. With a budget of 2, one ASCII
        // letter followed by a 2-byte character stops at end 1, since 2 > 1.
        if (length == 0 || length > maxBytes - end) {
            break;
        }
        end += length;
    }
    return std::string(text.substr(0, end));
}
