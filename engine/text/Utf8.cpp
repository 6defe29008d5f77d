/*
 * Turns UTF-8 bytes into code points in one forward pass. The lead byte sets the sequence length
 * and the first payload bits, then each continuation byte shifts in six more. The index moves by
 * the number of bytes accepted, so decoding resumes at the byte that broke a sequence.
 */
#include "engine/text/Utf8.h"

#include <cstdint>

#include "engine/text/TextConstants.h"

namespace eng::text {

namespace {

bool isContinuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

std::u32string decodeUtf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t lead = uint8_t(bytes[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t cp = 0;
        // The range the second byte must fall in, which rules out overlong
        // forms, surrogates and values above U+10FFFF.
        uint8_t lo = 0x80, hi = 0xBF;
        // C0 and C1 are left out because they could only encode values below 0x80; they fall to
        // the replacement branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            if (lead == 0xE0)
                lo = 0xA0;
            if (lead == 0xED)
                hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            if (lead == 0xF0)
                lo = 0x90;
            if (lead == 0xF4)
                hi = 0x8F;
        } else {
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        size_t used = 1;
        bool ok = true;
        while (used < length) {
            if (i + used >= n) {
                ok = false;
                break;
            }
            const uint8_t b = uint8_t(bytes[i + used]);
            const bool inRange = used == 1 ? (b >= lo && b <= hi) : isContinuation(b);
            if (!inRange) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
            ++used;
        }
        if (ok) {
            out.push_back(cp);
        } else {
            out.push_back(kReplacementChar);
        }
        // The byte that failed is not counted in used, so it is read again as a lead: E2 82 41
        // gives one replacement character, then 'A'. used starts at 1, so the loop moves on.
        i += used;
    }
    return out;
}

}  // namespace eng::text
