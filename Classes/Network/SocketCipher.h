// The client side of the packet cipher: one state per connection, born zero
// with the socket. EncryptBuffer runs on every packet the socket writes,
// CrevasseBuffer on every packet it reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GlobalDef/Packet.h"

class CSocketCipher {
public:
    // A monotonic clock in microseconds, kept to 32 bits.
    using MicrosecondClock = uint32_t (*)();

    CSocketCipher() = default;

    // Enciphers in place a packet of `size` bytes (8 bytes of header room,
    // the command at offset 4, then the data), writes its header and returns
    // the number of bytes to send: `size`, or `size` + 4 for the first packet
    // of the connection, which carries the starting key at offset 8.
    // `capacity` is the buffer's real size; it must leave room for the key
    // and the word padding (size + SOCKET_KEY_SIZE + SOCKET_CIPHER_SPARE).
    // Returns 0 and changes nothing for a size outside 8..SOCKET_BUFFER or a
    // buffer that is too small.
    uint32_t EncryptBuffer(uint8_t* buffer, uint32_t size, size_t capacity);

    // Deciphers in place a received packet of `size` bytes (its size field)
    // and returns `size`. `capacity` must leave SOCKET_CIPHER_SPARE bytes
    // after the packet. Returns 0 and changes nothing for a size below 8 or
    // a buffer that is too small. The check byte is not tested.
    uint32_t CrevasseBuffer(uint8_t* buffer, uint32_t size, size_t capacity);

    uint32_t GetSendPacketCount() const { return m_dwSendPacketCount; }
    uint8_t GetSendRound() const { return m_cbSendRound; }
    uint8_t GetRecvRound() const { return m_cbRecvRound; }
    uint32_t GetSendXorKey() const { return m_dwSendXorKey; }
    uint32_t GetRecvXorKey() const { return m_dwRecvXorKey; }

    // The generator step: each 16-bit half h becomes ((h * M + A) >> 16),
    // then the whole word is XORed with X.
    static uint32_t NextKey(uint32_t value);
    // Starting key from two clock readings taken one after the other.
    static uint32_t MakeStartingKey(uint32_t t1, uint32_t t2);
    // The clock the starting key reads; null puts back the monotonic clock.
    // Tests use this to make keys predictable.
    static void SetClock(MicrosecondClock clock);
    static uint32_t MonotonicMicroseconds();

private:
    uint32_t m_dwSendPacketCount = 0;
    uint8_t m_cbSendRound = 0;
    uint8_t m_cbRecvRound = 0;
    uint32_t m_dwSendXorKey = 0;
    uint32_t m_dwRecvXorKey = 0;
};
