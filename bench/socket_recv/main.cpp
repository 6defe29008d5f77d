// Feeds one read of 100, 1,000 and 5,000 packets (as many as the receive
// buffer holds) of 0, 8 and 64 data bytes, enciphered by the loopback
// server's cipher, to a detached client socket in one call, and takes the
// best of repeated runs. One line per case:
//   payload=<bytes> packets=<n> us_per_packet=<x>
// and last the growth of the per-packet time from 100 to 5,000 packets of
// 8 bytes (the reference is the 100-packet case of the same run):
//   growth=<x>
// A cut whose cost per packet does not depend on the packets around it
// stays near 1.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "GlobalDef/Packet.h"
#include "Network/TcpSocket.h"
#include "engine/base/Log.h"
#include "servers/base/ServerCipher.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 30;
constexpr size_t kPayloads[] = {0, 8, 64};
constexpr size_t kCounts[] = {100, 1000, 5000};
constexpr size_t kGrowthPayload = 8;

class Counter : public CTcpSocketDelegate {
public:
    bool OnSocketRead(CMD_Command command, void* data, unsigned short size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        ok = ok && command.wSubCmdID == uint16_t(packets) && (size == 0 || bytes[size - 1] == uint8_t(size));
        ++packets;
        return true;
    }

    size_t packets = 0;
    bool ok = true;
};

// One read of `count` packets as the server writes them to a socket whose
// receive key is still 0.
std::vector<uint8_t> Stream(size_t payload, size_t count) {
    loopback::ServerCipher server;
    server.acceptKey(0);
    const std::vector<uint8_t> data(payload, uint8_t(payload));
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < count; ++i) {
        const std::vector<uint8_t> frame = server.encipher(2, uint16_t(i), data.data(), data.size());
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// Best time of one call in microseconds, or a negative value when a run
// lost or damaged a packet.
double BestMicros(const std::vector<uint8_t>& stream, size_t count) {
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        Counter counter;
        CTcpSocket* socket = CTcpSocket::createDetached(&counter);
        socket->retain();  // kept past the socket's own release on a loss
        const auto start = Clock::now();
        const bool kept = socket->FeedReceivedBytes(stream.data(), stream.size());
        const auto end = Clock::now();
        const bool whole = kept && counter.ok && counter.packets == count && socket->GetHeldBytes() == 0;
        if (socket->GetState() == CTcpSocket::STATE_CONNECTED) {
            socket->release();
        }
        socket->release();
        if (!whole) {
            return -1.0;
        }
        best = std::min(best, std::chrono::duration<double, std::micro>(end - start).count());
    }
    return best;
}

}  // namespace

int main() {
    eng::setLogToStderr(false);
    double growthFrom = 0;
    double growthTo = 0;
    for (size_t payload : kPayloads) {
        const size_t frame = SOCKET_HEAD_SIZE + payload;
        for (size_t wanted : kCounts) {
            const size_t count = std::min(wanted, size_t(CTcpSocket::RECV_BUFFER_SIZE) / frame);
            const std::vector<uint8_t> stream = Stream(payload, count);
            const double micros = BestMicros(stream, count);
            if (micros < 0) {
                std::printf("payload=%zu packets=%zu: packets lost or damaged\n", payload, count);
                return 1;
            }
            const double perPacket = micros / double(count);
            std::printf("payload=%zu packets=%zu us_per_packet=%.4f\n", payload, count, perPacket);
            if (payload == kGrowthPayload && wanted == kCounts[0]) {
                growthFrom = perPacket;
            }
            if (payload == kGrowthPayload && wanted == kCounts[2]) {
                growthTo = perPacket;
            }
        }
    }
    std::printf("growth=%.3f\n", growthTo / growthFrom);
    return 0;
}
