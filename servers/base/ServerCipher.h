// The servers' end of the packet cipher, one per accepted connection.
//
// A client always writes first, and its first frame carries the starting key
// in clear after the header. From then on:
//   - client frames are deciphered with a key chain that starts at that key
//     (mirroring the client's send side),
//   - server frames are enciphered with a second chain that also starts at
//     that key (mirroring the client's receive side).
// Each side also keeps its own 8-bit byte counter, starting at 0.
#pragma once

#include <cstdint>
#include <vector>

#include "GlobalDef/Packet.h"

namespace loopback {

// One deciphered client frame.
struct Packet {
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> data;
    // The check byte matched the plain bytes.
    bool checkOk = false;
    // This frame brought the starting key.
    bool carriedKey = false;
};

class ServerCipher {
public:
    // Deciphers one whole frame as cut from the stream (its size field gives
    // its length). The first frame of a connection must carry the key.
    // False for a frame that cannot be a client frame (too short, too long,
    // wrong kind byte).
    bool decipher(const uint8_t* frame, size_t length, Packet& out);

    // A whole frame ready to write. Data over SOCKET_PACKET bytes is refused
    // (empty result). Before the client's key has arrived the server has no
    // chain to encipher with and also gets an empty result.
    std::vector<uint8_t> encipher(uint16_t main, uint16_t sub, const uint8_t* data, size_t size);

    // Starts both chains at a key the client made known another way, as if
    // its first frame had carried it (streams fed to a client socket that
    // never wrote: its receive key is still 0).
    void acceptKey(uint32_t key);

    bool hasKey() const { return m_haveKey; }
    uint32_t startingKey() const { return m_startingKey; }

private:
    bool m_haveKey = false;
    uint32_t m_startingKey = 0;
    uint32_t m_inKey = 0;   // deciphers client frames
    uint32_t m_outKey = 0;  // enciphers server frames
    uint8_t m_inCounter = 0;
    uint8_t m_outCounter = 0;
};

}  // namespace loopback
