/*
 * Computes MD5 over input that may arrive in pieces. MD5Update counts the bits, collects partial
 * blocks in the buffer and passes each full 64 bytes to Transform, which folds them into the
 * state. MD5Final pads through the same MD5Update, writes the state out and resets the context.
 * EncryptData runs the whole sequence on one text and spells the digest in hexadecimal.
 */
#include "Common/MD5.h"

#include <cstring>

namespace {

// Transform adds one entry per step, indexed by the step number; changing any entry changes the
// digests.
constexpr uint32_t kSineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// The row is the round and the column the step modulo 4: step 17 rotates by row 1, column 1, which
// is 9.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must be 1 to 31, since a shift by 32 is undefined; the table stays within 4 to 23.
inline uint32_t rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Writes the low byte first whatever the host's byte order: 0x67452301 becomes 01 23 45 67. The
// byte count must be a multiple of 4.
void encodeWords(unsigned char* out, const uint32_t* in, size_t bytes) {
    for (size_t i = 0, j = 0; j < bytes; ++i, j += 4) {
        out[j] = static_cast<unsigned char>(in[i] & 0xff);
        out[j + 1] = static_cast<unsigned char>((in[i] >> 8) & 0xff);
        out[j + 2] = static_cast<unsigned char>((in[i] >> 16) & 0xff);
        out[j + 3] = static_cast<unsigned char>((in[i] >> 24) & 0xff);
    }
}

}  // namespace

// The padding is one 0x80 byte followed by zeros. MD5Init leaves it alone, so it is set up just
// once.
CMD5::CMD5() {
    std::memset(m_Padding, 0, sizeof(m_Padding));
    m_Padding[0] = 0x80;
    MD5Init();
}

void CMD5::MD5Init() {
    m_Count[0] = m_Count[1] = 0;
    m_State[0] = 0x67452301;
    m_State[1] = 0xefcdab89;
    m_State[2] = 0x98badcfe;
    m_State[3] = 0x10325476;
    std::memset(m_Buffer, 0, sizeof(m_Buffer));
}

void CMD5::MD5Update(const unsigned char* input, size_t length) {
    if (input == nullptr || length == 0) {
        return;
    }
    // The fill position in the buffer, read before the count moves on: after 70 bytes the count is
    // 560 bits, and 70 modulo 64 is 6.
    size_t index = (m_Count[0] >> 3) & 0x3F;
    // Joined to 64 bits so that a carry out of the low word reaches the high one.
    const uint64_t bits =
        (static_cast<uint64_t>(m_Count[1]) << 32 | m_Count[0]) + (static_cast<uint64_t>(length) << 3);
    m_Count[0] = static_cast<uint32_t>(bits);
    m_Count[1] = static_cast<uint32_t>(bits >> 32);

    const size_t partLength = 64 - index;
    size_t i = 0;
    // With 60 bytes buffered and 10 arriving, 4 complete the block and the other 6 start the next.
    // Further whole blocks are hashed straight from the input.
    if (length >= partLength) {
        std::memcpy(&m_Buffer[index], input, partLength);
        Transform(m_Buffer);
        for (i = partLength; i + 63 < length; i += 64) {
            Transform(&input[i]);
        }
        index = 0;
    }
    std::memcpy(&m_Buffer[index], &input[i], length - i);
}

void CMD5::MD5Final(unsigned char digest[16]) {
    unsigned char bits[8];
    // The length must be saved before padding, because MD5Update counts the padding bytes too.
    encodeWords(bits, m_Count, 8);
    const size_t index = (m_Count[0] >> 3) & 0x3f;
    // Pads to 56 modulo 64, leaving 8 bytes for the length. Index 3 needs 53 (3 + 53 + 8 = 64);
    // index 60 needs 60, ending at 128. The most is 64, at index 56, which is all m_Padding holds.
    const size_t padLength = (index < 56) ? (56 - index) : (120 - index);
    MD5Update(m_Padding, padLength);
    MD5Update(bits, 8);
    encodeWords(digest, m_State, 16);
    MD5Init();
}

void CMD5::Transform(const unsigned char block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Assembling the words byte by byte gives the same values on any host and needs no
        // alignment of the input.
        x[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    }
    uint32_t a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f = 0;
        int g = 0;
        switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                g = i;
                break;
            case 1:
                f = (b & d) | (c & ~d);
                // The odd multipliers make each round visit all 16 words once; step 17 reads word
                // (85 + 1) % 16 = 6.
                g = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
                break;
        }
        // Sums wrap modulo 2^32, as the algorithm requires. b is replaced last because c takes its
        // old value.
        const uint32_t next = b + rotl(a + f + kSineTable[i] + x[g], kShifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    m_State[0] += a;
    m_State[1] += b;
    m_State[2] += c;
    m_State[3] += d;
}

void CMD5Encrypt::EncryptData(const char* text, char out[kDigestTextLength + 1]) {
    if (out == nullptr) {
        return;
    }
    CMD5 md5;
    if (text != nullptr) {
        md5.MD5Update(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
    }
    unsigned char digest[16];
    md5.MD5Final(digest);
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // High half first, so 0x4f is written as "4f".
        out[i * 2] = kHex[digest[i] >> 4];
        out[i * 2 + 1] = kHex[digest[i] & 0x0f];
    }
    out[kDigestTextLength] = '\0';
}
