#include "Network/SocketCipher.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include "GlobalDef/CipherTables.h"

namespace {

std::atomic<CSocketCipher::MicrosecondClock> g_clock{nullptr};

uint32_t ReadWord(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void WriteWord(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

void WriteHalf(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

// Bytes after the packet that fill its last word: (4 - (size - 4) % 4) % 4.
uint32_t PadBytes(uint32_t size) {
    return (4 - (size - 4) % 4) % 4;
}

}  // namespace

uint32_t CSocketCipher::NextKey(uint32_t value) {
    const uint32_t high = value >> 16;
    const uint32_t low = value & 0xFFFFu;
    const uint32_t newHigh = (high * CIPHER_KEY_MULTIPLIER + CIPHER_KEY_ADDEND) >> 16;
    const uint32_t newLow = (low * CIPHER_KEY_MULTIPLIER + CIPHER_KEY_ADDEND) >> 16;
    return ((newHigh << 16) | newLow) ^ CIPHER_KEY_MASK;
}

uint32_t CSocketCipher::MakeStartingKey(uint32_t t1, uint32_t t2) {
    const uint32_t seed = (t1 * t2) & 0xFFFFu;
    return (((seed * CIPHER_KEY_MULTIPLIER + CIPHER_KEY_ADDEND) >> 16) | CIPHER_SEED_PATTERN) ^
           CIPHER_KEY_MASK;
}

void CSocketCipher::SetClock(MicrosecondClock clock) {
    g_clock.store(clock);
}

uint32_t CSocketCipher::MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u);
}

uint32_t CSocketCipher::EncryptBuffer(uint8_t* buffer, uint32_t size, size_t capacity) {
    if (buffer == nullptr || size < SOCKET_HEAD_SIZE || size > SOCKET_BUFFER ||
        capacity < size_t(size) + SOCKET_KEY_SIZE + SOCKET_CIPHER_SPARE) {
        return 0;
    }
    const uint32_t pad = PadBytes(size);
    std::memset(buffer + size, 0, pad);

    // Byte stage over the command and the data; the check byte is taken
    // from the plain bytes. The loops keep the state in locals and store it
    // back once: a write through the byte buffer could otherwise alias the
    // members, and the compiler would reload and store them on every byte.
    uint8_t sum = 0;
    uint8_t round = m_cbSendRound;
    for (uint32_t i = 4; i < size; ++i) {
        const uint8_t plain = buffer[i];
        sum = uint8_t(sum + plain);
        buffer[i] = CIPHER_SEND_BYTE_MAP[uint8_t(plain + round)];
        round = uint8_t(round + CIPHER_BYTE_STEP);
    }
    m_cbSendRound = round;

    buffer[0] = SOCKET_KIND;
    buffer[1] = uint8_t(-sum);
    WriteHalf(buffer + 2, uint16_t(size));

    const bool first = m_dwSendPacketCount == 0;
    if (first) {
        MicrosecondClock clock = g_clock.load();
        if (clock == nullptr) {
            clock = &MonotonicMicroseconds;
        }
        const uint32_t t1 = clock();
        const uint32_t t2 = clock();
        m_dwSendXorKey = MakeStartingKey(t1, t2);
        m_dwRecvXorKey = m_dwSendXorKey;
    }

    // Word stage: the key moves on from each enciphered word.
    const uint32_t words = (size - 4 + pad) / 4;
    uint32_t key = m_dwSendXorKey;
    for (uint32_t w = 0; w < words; ++w) {
        uint8_t* at = buffer + 4 + w * 4;
        const uint32_t enciphered = ReadWord(at) ^ key;
        WriteWord(at, enciphered);
        key = NextKey(enciphered);
    }
    m_dwSendXorKey = key;

    uint32_t sent = size;
    if (first) {
        std::memmove(buffer + SOCKET_HEAD_SIZE + SOCKET_KEY_SIZE, buffer + SOCKET_HEAD_SIZE,
                     size - SOCKET_HEAD_SIZE);
        // The receive chain has not moved yet: it still holds the starting key.
        WriteWord(buffer + SOCKET_HEAD_SIZE, m_dwRecvXorKey);
        sent = size + SOCKET_KEY_SIZE;
        WriteHalf(buffer + 2, uint16_t(sent));
    }
    ++m_dwSendPacketCount;
    return sent;
}

uint32_t CSocketCipher::CrevasseBuffer(uint8_t* buffer, uint32_t size, size_t capacity) {
    if (buffer == nullptr || size < SOCKET_HEAD_SIZE || capacity < size_t(size) + SOCKET_CIPHER_SPARE) {
        return 0;
    }
    const uint32_t pad = PadBytes(size);
    std::memset(buffer + size, 0, pad);

    // As in EncryptBuffer, the state lives in locals while the loops run.
    const uint32_t words = (size - 4 + pad) / 4;
    uint32_t key = m_dwRecvXorKey;
    for (uint32_t w = 0; w < words; ++w) {
        uint8_t* at = buffer + 4 + w * 4;
        uint32_t enciphered = ReadWord(at);
        if (w + 1 == words && pad > 0) {
            // The pad bytes were never sent: take them from the key so that
            // they decipher to zero and the key chain stays the sender's.
            const uint32_t keptMask = 0xFFFFFFFFu >> (pad * 8);
            enciphered = (enciphered & keptMask) | (key & ~keptMask);
        }
        WriteWord(at, key ^ enciphered);
        key = NextKey(enciphered);
    }
    m_dwRecvXorKey = key;

    uint8_t round = m_cbRecvRound;
    for (uint32_t i = 4; i < size; ++i) {
        buffer[i] = uint8_t(CIPHER_RECV_BYTE_MAP[buffer[i]] - round);
        round = uint8_t(round + CIPHER_BYTE_STEP);
    }
    m_cbRecvRound = round;
    return size;
}
