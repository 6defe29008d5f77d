/*
 * Enciphers a text to base64 and back. The text is cut at its first NUL, packed into 32-bit words
 * with its byte length as the last word, mixed in place, then unpacked and encoded. Deciphering
 * runs the same path in reverse and uses that length word to check the result and drop the
 * padding.
 */
#include "Common/XXTea.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "Common/Base64.h"

namespace {

constexpr uint32_t kDelta = 0x9E3779B9;
constexpr const char* kFailed = "false_false";

using Words = std::vector<uint32_t>;

// Texts are handled up to their first NUL.
std::string cString(const std::string& s) {
    return std::string(s.c_str());
}

// Packs little-endian and zero-fills the last data word: abcde with its length becomes 0x64636261,
// 0x65, 5.
Words toWords(const std::string& bytes, bool withLength) {
    const size_t n = (bytes.size() + 3) / 4;
    Words w(withLength ? n + 1 : n, 0);
    for (size_t i = 0; i < bytes.size(); ++i) {
        w[i / 4] |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << ((i % 4) * 8);
    }
    if (withLength) {
        w[n] = static_cast<uint32_t>(bytes.size());
    }
    return w;
}

// length must not exceed four times the word count.
std::string toBytes(const Words& w, size_t length) {
    std::string out(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        out[i] = static_cast<char>((w[i / 4] >> ((i % 4) * 8)) & 0xFF);
    }
    return out;
}

void keyWords(const std::string& keyText, uint32_t k[4]) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, keyText.data(), keyText.size() < 16 ? keyText.size() : 16);
    for (int i = 0; i < 4; ++i) {
        k[i] = static_cast<uint32_t>(bytes[i * 4]) | static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(bytes[i * 4 + 2]) << 16 | static_cast<uint32_t>(bytes[i * 4 + 3]) << 24;
    }
}

inline uint32_t mx(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const uint32_t k[4]) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void encipher(Words& v, const uint32_t k[4]) {
    const size_t n = v.size();
    if (n < 2) {
        return;
    }
    // Short texts get more rounds: 2 words give 32, 53 or more give 6. decipher has to compute the
    // same number.
    uint32_t rounds = static_cast<uint32_t>(6 + 52 / n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p) {
            const uint32_t y = v[p + 1];
            // z carries the new value on, so each word depends on the one just changed.
            z = v[p] += mx(sum, y, z, p, e, k);
        }
        const uint32_t y = v[0];
        z = v[n - 1] += mx(sum, y, z, p, e, k);
    }
}

void decipher(Words& v, const uint32_t k[4]) {
    const size_t n = v.size();
    if (n < 2) {
        return;
    }
    uint32_t rounds = static_cast<uint32_t>(6 + 52 / n);
    // The sum encipher ended with, modulo 2^32; it is stepped back after each round.
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    while (rounds-- > 0) {
        const uint32_t e = (sum >> 2) & 3;
        size_t p = n - 1;
        // Runs from the last word down, so that each word meets the same neighbour values encipher
        // mixed into it: v[p - 1] has not been restored yet.
        for (; p > 0; --p) {
            const uint32_t z = v[p - 1];
            y = v[p] -= mx(sum, y, z, p, e, k);
        }
        const uint32_t z = v[n - 1];
        y = v[0] -= mx(sum, y, z, p, e, k);
        sum -= kDelta;
    }
}

}  // namespace

std::string xxtea_encrypt(std::string data, std::string key) {
    const std::string plain = cString(data);
    uint32_t k[4];
    keyWords(cString(key), k);
    Words v = toWords(plain, true);
    encipher(v, k);
    const std::string bytes = toBytes(v, v.size() * 4);
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned>(bytes.size()));
}

std::string xxtea_decrypt(std::string base64, std::string key) {
    const std::string bytes = base64_decode(cString(base64));
    if (bytes.empty()) {
        return kFailed;
    }
    uint32_t k[4];
    keyWords(cString(key), k);
    Words v = toWords(bytes, false);
    decipher(v, k);
    // The last word is the length; it has to fit the words before it.
    const size_t room = (v.size() - 1) * 4;
    const uint32_t length = v.back();
    // Padding adds at most 3 bytes: with room 8, length 5 fits, but 4 and 9 fail. Testing length >
    // room first keeps length + 3 from wrapping.
    if (length > room || length + 3 < room) {
        return kFailed;
    }
    return toBytes(v, length);
}
