/*
 * Turns client frames into packets and packets into server frames. Both directions run two layers:
 * a byte substitution shifted by a running counter, and a word XOR whose next key is made from the
 * enciphered word just handled. decipher() peels the words first and the bytes second, encipher()
 * applies them in the opposite order. Keys and counters carry over from frame to frame, so frames
 * must be passed in stream order, and encipher() yields nothing until decipher() or acceptKey()
 * has set a key.
 */
#include "servers/base/ServerCipher.h"

#include "GlobalDef/CipherTables.h"

namespace loopback {
namespace {

// Generator step: both 16-bit halves go through (h * M + A) >> 16 on their
// own, then the word is masked with X.
uint32_t advance(uint32_t key) {
    uint32_t halves[2] = {key & 0xFFFFu, key >> 16};
    for (uint32_t& h : halves) {
        // Each half must fit 16 bits again after the shift, because the return statement ORs the
        // two into one word.
        h = (h * CIPHER_KEY_MULTIPLIER + CIPHER_KEY_ADDEND) >> 16;
    }
    return (halves[0] | (halves[1] << 16)) ^ CIPHER_KEY_MASK;
}

// Little-endian whatever the host: bytes 01 02 03 04 give 0x04030201. The caller guarantees four
// bytes from `at`.
uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t w = 0;
    for (int i = 3; i >= 0; --i) {
        w = (w << 8) | bytes[at + size_t(i)];
    }
    return w;
}

void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t w) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = uint8_t(w >> (8 * i));
    }
}

}  // namespace

void ServerCipher::acceptKey(uint32_t key) {
    // The byte counters are not touched; both chains share the key but move apart as soon as one
    // side handles a frame.
    m_haveKey = true;
    m_startingKey = key;
    m_inKey = key;
    m_outKey = key;
}

bool ServerCipher::decipher(const uint8_t* frame, size_t length, Packet& out) {
    if (length < SOCKET_HEAD_SIZE || frame[0] != SOCKET_KIND) {
        return false;
    }
    // The size field counts the whole frame, header and any carried key included.
    const size_t announced = size_t(frame[2]) | (size_t(frame[3]) << 8);
    if (announced != length) {
        return false;
    }

    // Body = command + data, as it was enciphered (the key, if any, lifted out).
    std::vector<uint8_t> body;
    out.carriedKey = false;
    if (!m_haveKey) {
        if (length < SOCKET_HEAD_SIZE + SOCKET_KEY_SIZE || length > SOCKET_BUFFER + SOCKET_KEY_SIZE) {
            return false;
        }
        m_startingKey = uint32_t(frame[8]) | (uint32_t(frame[9]) << 8) | (uint32_t(frame[10]) << 16) |
                        (uint32_t(frame[11]) << 24);
        m_inKey = m_startingKey;
        m_outKey = m_startingKey;
        m_haveKey = true;
        out.carriedKey = true;
        // Skips the key at bytes 8 to 11: a 20-byte first frame gives a 12-byte body.
        body.assign(frame + 4, frame + 8);
        body.insert(body.end(), frame + 12, frame + length);
    } else {
        if (length > SOCKET_BUFFER) {
            return false;
        }
        body.assign(frame + 4, frame + length);
    }

    // Words first, over the body rounded up to whole words. The missing tail
    // of the last word is what the client's key had there, since the client
    // zeroed those bytes before XORing.
    const size_t bodyLength = body.size();
    // A 10-byte body has a tail of 2, a 12-byte body a tail of 0.
    const size_t tail = (4 - bodyLength % 4) % 4;
    body.resize(bodyLength + tail, 0);
    for (size_t at = 0; at < body.size(); at += 4) {
        uint32_t enciphered = wordAt(body, at);
        if (at + 4 == body.size()) {
            // With a tail of 2 this fills bytes 2 and 3. The whole enciphered word feeds
            // advance(), so a wrong pad would spoil the key for the next frame.
            for (size_t b = 4 - tail; b < 4; ++b) {
                enciphered |= m_inKey & (0xFFu << (8 * b));
            }
        }
        putWord(body, at, enciphered ^ m_inKey);
        m_inKey = advance(enciphered);
    }
    body.resize(bodyLength);

    // Then the byte substitution, undoing the counter.
    uint8_t sum = 0;
    for (uint8_t& b : body) {
        b = uint8_t(CIPHER_RECV_BYTE_MAP[b] - m_inCounter);
        m_inCounter = uint8_t(m_inCounter + CIPHER_BYTE_STEP);
        sum = uint8_t(sum + b);
    }
    // A mismatch still returns true, with both the chain and the counter moved on, so the caller
    // has to look at checkOk.
    out.checkOk = uint8_t(sum + frame[1]) == 0;
    out.main = uint16_t(body[0] | (body[1] << 8));
    out.sub = uint16_t(body[2] | (body[3] << 8));
    out.data.assign(body.begin() + 4, body.end());
    return true;
}

std::vector<uint8_t> ServerCipher::encipher(uint16_t main, uint16_t sub, const uint8_t* data, size_t size) {
    // Refusals come before any key or counter moves, so the stream stays in step.
    if (!m_haveKey || size > SOCKET_PACKET || (size > 0 && data == nullptr)) {
        return {};
    }
    const size_t length = SOCKET_HEAD_SIZE + size;
    std::vector<uint8_t> body;
    body.reserve(4 + size + 3);
    body.push_back(uint8_t(main));
    body.push_back(uint8_t(main >> 8));
    body.push_back(uint8_t(sub));
    body.push_back(uint8_t(sub >> 8));
    body.insert(body.end(), data, data + size);

    uint8_t sum = 0;
    for (uint8_t& b : body) {
        // The check covers plain bytes, so it is summed before the substitution.
        sum = uint8_t(sum + b);
        b = CIPHER_SEND_BYTE_MAP[uint8_t(b + m_outCounter)];
        m_outCounter = uint8_t(m_outCounter + CIPHER_BYTE_STEP);
    }

    const size_t bodyLength = body.size();
    body.resize(bodyLength + (4 - bodyLength % 4) % 4, 0);
    for (size_t at = 0; at < body.size(); at += 4) {
        const uint32_t enciphered = wordAt(body, at) ^ m_outKey;
        putWord(body, at, enciphered);
        m_outKey = advance(enciphered);
    }
    body.resize(bodyLength);  // the pad is never sent

    std::vector<uint8_t> frame;
    frame.reserve(length);
    frame.push_back(SOCKET_KIND);
    // Negated so that sum and check add up to 0 modulo 256: a sum of 0xF0 gives 0x10.
    frame.push_back(uint8_t(0u - sum));
    frame.push_back(uint8_t(length));
    frame.push_back(uint8_t(length >> 8));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

}  // namespace loopback
