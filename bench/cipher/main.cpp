// The packet cipher's throughput against the same algorithm written in this
// file with its state in locals (the reference), and a memcpy of the same
// bytes (the floor). Each kind is timed over batches of calls with one clock
// pair per batch, the batches of the three kinds interleaved; the fastest
// batch of each kind counts. One line per side and packet size:
//
//   <side> size=<data bytes> cipher_mb_s=<x> reference_mb_s=<y> ratio=<cipher time / reference time>
//          memcpy_mb_s=<z>
//
// Throughputs count the whole packet (8 header bytes and the data). Before
// timing, both sides are checked: the cipher and the reference give the same
// bytes and state, and a frame the servers' side enciphered deciphers back to
// its data.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "GlobalDef/CipherTables.h"
#include "GlobalDef/Packet.h"
#include "Network/SocketCipher.h"
#include "servers/base/ServerCipher.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kRoom = SOCKET_BUFFER + SOCKET_KEY_SIZE + SOCKET_CIPHER_SPARE;
constexpr size_t kDataSizes[] = {0, 64, 1024, SOCKET_PACKET};
constexpr int kRounds = 40;
// About this many packet bytes per batch, and never fewer calls than this.
constexpr size_t kBatchBytes = 256 * 1024;
constexpr size_t kMinBatchCalls = 64;

// Keeps the compiler from dropping or merging work on the buffer.
inline void Touch(const void* p) {
    asm volatile("" : : "r"(p) : "memory");
}

// ---- The reference: the same steps, the state in locals ---------------------------

struct ReferenceState {
    uint8_t sendRound = 0;
    uint8_t recvRound = 0;
    uint32_t sendKey = 0;
    uint32_t recvKey = 0;
};

inline uint32_t Load(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void Store(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline uint32_t NextKey(uint32_t value) {
    const uint32_t high = ((value >> 16) * CIPHER_KEY_MULTIPLIER + CIPHER_KEY_ADDEND) >> 16;
    const uint32_t low = ((value & 0xFFFFu) * CIPHER_KEY_MULTIPLIER + CIPHER_KEY_ADDEND) >> 16;
    return ((high << 16) | low) ^ CIPHER_KEY_MASK;
}

// A packet after the connection's first (no key to carry). Not inlined, as
// the cipher's calls are not.
__attribute__((noinline)) uint32_t ReferenceEncipher(ReferenceState& state, uint8_t* buffer, uint32_t size) {
    const uint32_t pad = (4 - (size - 4) % 4) % 4;
    std::memset(buffer + size, 0, pad);
    uint8_t round = state.sendRound;
    uint8_t sum = 0;
    for (uint32_t i = 4; i < size; ++i) {
        const uint8_t plain = buffer[i];
        sum = uint8_t(sum + plain);
        buffer[i] = CIPHER_SEND_BYTE_MAP[uint8_t(plain + round)];
        round = uint8_t(round + CIPHER_BYTE_STEP);
    }
    state.sendRound = round;
    buffer[0] = SOCKET_KIND;
    buffer[1] = uint8_t(-sum);
    buffer[2] = uint8_t(size);
    buffer[3] = uint8_t(size >> 8);
    uint32_t key = state.sendKey;
    const uint32_t words = (size - 4 + pad) / 4;
    for (uint32_t w = 0; w < words; ++w) {
        uint8_t* at = buffer + 4 + w * 4;
        const uint32_t enciphered = Load(at) ^ key;
        Store(at, enciphered);
        key = NextKey(enciphered);
    }
    state.sendKey = key;
    return size;
}

__attribute__((noinline)) uint32_t ReferenceDecipher(ReferenceState& state, uint8_t* buffer, uint32_t size) {
    const uint32_t pad = (4 - (size - 4) % 4) % 4;
    std::memset(buffer + size, 0, pad);
    uint32_t key = state.recvKey;
    const uint32_t words = (size - 4 + pad) / 4;
    for (uint32_t w = 0; w < words; ++w) {
        uint8_t* at = buffer + 4 + w * 4;
        uint32_t enciphered = Load(at);
        if (w + 1 == words && pad > 0) {
            const uint32_t keptMask = 0xFFFFFFFFu >> (pad * 8);
            enciphered = (enciphered & keptMask) | (key & ~keptMask);
        }
        Store(at, key ^ enciphered);
        key = NextKey(enciphered);
    }
    state.recvKey = key;
    uint8_t round = state.recvRound;
    for (uint32_t i = 4; i < size; ++i) {
        buffer[i] = uint8_t(CIPHER_RECV_BYTE_MAP[buffer[i]] - round);
        round = uint8_t(round + CIPHER_BYTE_STEP);
    }
    state.recvRound = round;
    return size;
}

// ---- Timing ------------------------------------------------------------------------

// Seconds one batch of `calls` calls of `work` takes.
template <class Work>
double TimeBatch(size_t calls, Work&& work) {
    const auto t0 = Clock::now();
    for (size_t i = 0; i < calls; ++i) {
        work();
    }
    const auto t1 = Clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

struct Best {
    double cipher = 1e30, reference = 1e30, copy = 1e30;
};

template <class Cipher, class Reference>
Best TimeSide(uint32_t length, Cipher&& cipher, Reference&& reference, uint8_t* from, uint8_t* to) {
    const size_t calls = std::max(kMinBatchCalls, kBatchBytes / length);
    auto copy = [&] {
        std::memcpy(to, from, length);
        Touch(to);
    };
    Best best;
    for (int round = 0; round < kRounds; ++round) {
        best.cipher = std::min(best.cipher, TimeBatch(calls, cipher) / double(calls));
        best.reference = std::min(best.reference, TimeBatch(calls, reference) / double(calls));
        best.copy = std::min(best.copy, TimeBatch(calls, copy) / double(calls));
    }
    return best;
}

void Print(const char* side, size_t dataSize, uint32_t length, const Best& best) {
    const double mb = double(length) / 1e6;
    std::printf("%s size=%zu cipher_mb_s=%.1f reference_mb_s=%.1f ratio=%.3f memcpy_mb_s=%.1f\n", side,
                dataSize, mb / best.cipher, mb / best.reference, best.cipher / best.reference,
                mb / best.copy);
}

bool Encipher(size_t dataSize) {
    const uint32_t length = uint32_t(SOCKET_HEAD_SIZE + dataSize);
    std::vector<uint8_t> plain(kRoom), work(kRoom), mirror(kRoom), copy(kRoom);
    for (size_t i = 0; i < plain.size(); ++i) {
        plain[i] = uint8_t(i * 31 + 5);
    }
    CSocketCipher cipher;
    // The first packet carries the key; the steady state starts after it.
    std::memcpy(work.data(), plain.data(), length);
    cipher.EncryptBuffer(work.data(), length, work.size());
    ReferenceState state;
    state.sendRound = cipher.GetSendRound();
    state.sendKey = cipher.GetSendXorKey();

    std::memcpy(work.data(), plain.data(), length);
    std::memcpy(mirror.data(), plain.data(), length);
    cipher.EncryptBuffer(work.data(), length, work.size());
    ReferenceEncipher(state, mirror.data(), length);
    if (std::memcmp(work.data(), mirror.data(), length) != 0 || state.sendKey != cipher.GetSendXorKey() ||
        state.sendRound != cipher.GetSendRound()) {
        std::printf("encipher size=%zu: the cipher and the reference differ\n", dataSize);
        return false;
    }
    uint8_t* w = work.data();
    uint8_t* m = mirror.data();
    const Best best = TimeSide(
        length,
        [&] {
            cipher.EncryptBuffer(w, length, kRoom);
            Touch(w);
        },
        [&] {
            ReferenceEncipher(state, m, length);
            Touch(m);
        },
        plain.data(), copy.data());
    Print("encipher", dataSize, length, best);
    return true;
}

bool Decipher(size_t dataSize) {
    std::vector<uint8_t> data(dataSize);
    for (size_t i = 0; i < dataSize; ++i) {
        data[i] = uint8_t(i * 7);
    }
    // A client that never wrote deciphers from a key of 0, so the servers'
    // side starts there too.
    loopback::ServerCipher server;
    server.acceptKey(0);
    const std::vector<uint8_t> frame = server.encipher(2, 3, data.data(), data.size());
    const uint32_t length = uint32_t(frame.size());
    std::vector<uint8_t> work(kRoom), mirror(kRoom), copy(kRoom);
    std::memcpy(work.data(), frame.data(), length);
    std::memcpy(mirror.data(), frame.data(), length);
    CSocketCipher cipher;
    ReferenceState state;
    cipher.CrevasseBuffer(work.data(), length, work.size());
    ReferenceDecipher(state, mirror.data(), length);
    if (std::memcmp(work.data() + SOCKET_HEAD_SIZE, data.data(), dataSize) != 0 ||
        std::memcmp(work.data(), mirror.data(), length) != 0 || state.recvKey != cipher.GetRecvXorKey() ||
        state.recvRound != cipher.GetRecvRound()) {
        std::printf("decipher size=%zu: the deciphered bytes differ\n", dataSize);
        return false;
    }
    // From here on both decipher whatever the buffer holds: the same work.
    uint8_t* w = work.data();
    uint8_t* m = mirror.data();
    const Best best = TimeSide(
        length,
        [&] {
            cipher.CrevasseBuffer(w, length, kRoom);
            Touch(w);
        },
        [&] {
            ReferenceDecipher(state, m, length);
            Touch(m);
        },
        const_cast<uint8_t*>(frame.data()), copy.data());
    Print("decipher", dataSize, length, best);
    return true;
}

}  // namespace

int main() {
    bool ok = true;
    for (size_t size : kDataSizes) {
        ok = Encipher(size) && ok;
    }
    for (size_t size : kDataSizes) {
        ok = Decipher(size) && ok;
    }
    return ok ? 0 : 1;
}
