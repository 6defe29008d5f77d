/*
 * Encoding packs three bytes into 24 bits and cuts them into four 6-bit indexes; decoding pushes
 * each character's 6 bits into an accumulator and takes a byte out whenever eight are waiting.
 */
#include "Common/Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

std::string base64_encode(const unsigned char* data, unsigned length) {
    std::string out;
    if (data == nullptr) {
        return out;
    }
    // Counts a partial group as a whole one: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((static_cast<size_t>(length) + 2) / 3 * 4);
    unsigned i = 0;
    for (; i + 2 < length; i += 3) {
        const unsigned v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left, their missing low bits taken as zero: "M" becomes "TQ==" and "Ma"
    // becomes "TWE=".
    if (i < length) {
        unsigned v = data[i] << 16;
        if (i + 1 < length) {
            v |= data[i + 1] << 8;
        }
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += (i + 1 < length) ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64_decode(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : text) {
        const int v = sextet(c);
        if (v < 0) {
            break;  // "=" or a character outside the alphabet ends the text
        }
        // Bytes already taken drift out of the top of the unsigned value; only the low count bits
        // still matter. Bits left over at the end are dropped.
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}
