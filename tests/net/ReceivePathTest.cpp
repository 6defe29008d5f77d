// The socket's receive path on its own: bytes as recv would deliver them,
// cut, deciphered and dispatched, with no descriptor or poll.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Network/TcpSocket.h"
#include "engine/base/Ref.h"
#include "servers/base/ServerCipher.h"

namespace {

class Recorder : public CTcpSocketDelegate {
public:
    bool OnSocketRead(CMD_Command command, void* data, unsigned short size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        subs.push_back(command.wSubCmdID);
        payloads.emplace_back(bytes, bytes + size);
        return true;
    }
    void OnSocketConnectState(CSocketStatus status) override { statuses.push_back(status); }

    std::vector<uint16_t> subs;
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<int> statuses;
};

class ReceivePath : public ::testing::Test {
protected:
    void SetUp() override {
        m_socket = CTcpSocket::createDetached(&m_recorder);
        m_socket->retain();  // kept past the socket's own release on a loss
        // A socket that never wrote deciphers with a receive key of 0.
        m_server.acceptKey(0);
    }
    void TearDown() override {
        if (m_socket->GetState() == CTcpSocket::STATE_CONNECTED) {
            m_socket->release();
        }
        m_socket->release();
    }

    std::vector<uint8_t> Frame(uint16_t sub, size_t size) {
        std::vector<uint8_t> data(size);
        for (size_t i = 0; i < size; ++i) {
            data[i] = uint8_t(sub + i);
        }
        return m_server.encipher(2, sub, data.data(), data.size());
    }

    // kBurst packets, packet n with n % 9 bytes, small enough for one read.
    static constexpr uint16_t kBurst = 5000;
    std::vector<uint8_t> Burst() {
        std::vector<uint8_t> stream;
        for (uint16_t sub = 0; sub < kBurst; ++sub) {
            const std::vector<uint8_t> frame = Frame(sub, sub % 9u);
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        return stream;
    }

    CTcpSocket* m_socket = nullptr;
    Recorder m_recorder;
    loopback::ServerCipher m_server;
};

TEST_F(ReceivePath, MoreThan64KiBInOneReadAreAllKept) {
    std::vector<uint8_t> stream;
    for (uint16_t sub = 0; sub < 9; ++sub) {
        const std::vector<uint8_t> frame = Frame(sub, SOCKET_PACKET);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    ASSERT_GT(stream.size(), 65535u);
    ASSERT_TRUE(m_socket->FeedReceivedBytes(stream.data(), stream.size()));
    ASSERT_EQ(m_recorder.subs.size(), 9u);
    for (uint16_t sub = 0; sub < 9; ++sub) {
        ASSERT_EQ(m_recorder.payloads[sub].size(), SOCKET_PACKET);
        EXPECT_EQ(m_recorder.payloads[sub][100], uint8_t(sub + 100)) << "packet " << sub;
    }
    EXPECT_EQ(m_socket->GetHeldBytes(), 0u);
}

TEST_F(ReceivePath, ByteByByteGivesTheSamePackets) {
    std::vector<uint8_t> stream;
    for (uint16_t sub = 1; sub <= 4; ++sub) {
        const std::vector<uint8_t> frame = Frame(sub, sub * 3);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    for (uint8_t byte : stream) {
        ASSERT_TRUE(m_socket->FeedReceivedBytes(&byte, 1));
    }
    EXPECT_EQ(m_recorder.subs, (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(m_recorder.payloads[3], (std::vector<uint8_t>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

// Headers that are never taken: the stream stalls (nothing dispatched) until
// the receive buffer is full, and the read after that reports the loss.
struct StallCase {
    const char* name;
    std::vector<uint8_t> header;
};

class ReceiveStall : public ReceivePath, public testing::WithParamInterface<StallCase> {};

TEST_P(ReceiveStall, UntilTheBufferIsFull) {
    const std::vector<uint8_t>& header = GetParam().header;
    ASSERT_TRUE(m_socket->FeedReceivedBytes(header.data(), header.size()));
    const std::vector<uint8_t> filler(4096, SOCKET_KIND);
    while (m_socket->GetHeldBytes() < CTcpSocket::RECV_BUFFER_SIZE) {
        ASSERT_TRUE(m_socket->FeedReceivedBytes(filler.data(), filler.size()));
    }
    EXPECT_TRUE(m_recorder.subs.empty());
    EXPECT_TRUE(m_recorder.statuses.empty());
    EXPECT_EQ(m_socket->GetHeldBytes(), CTcpSocket::RECV_BUFFER_SIZE);

    EXPECT_FALSE(m_socket->FeedReceivedBytes(filler.data(), 1));
    EXPECT_EQ(m_recorder.statuses, std::vector<int>{SOCKET_DISCONNECTED});
}

INSTANTIATE_TEST_SUITE_P(Headers, ReceiveStall,
                         testing::Values(StallCase{"WrongKind", {0x55, 0, 8, 0, 1, 0, 1, 0}},
                                         // 8201 bytes: one over the largest packet.
                                         StallCase{"OverSize", {SOCKET_KIND, 0, 0x09, 0x20, 1, 0, 1, 0}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ReceivePath, SizeBelowHeaderEndsTheLinkAtOnce) {
    const std::vector<uint8_t> good = Frame(1, 2);
    std::vector<uint8_t> stream = good;
    stream.insert(stream.end(), {SOCKET_KIND, 0, 3, 0, 1, 0, 1, 0});
    EXPECT_FALSE(m_socket->FeedReceivedBytes(stream.data(), stream.size()));
    EXPECT_EQ(m_recorder.subs, std::vector<uint16_t>{1}) << "packets before the broken one still count";
    EXPECT_EQ(m_recorder.statuses, std::vector<int>{SOCKET_DISCONNECTED});
    EXPECT_FALSE(m_socket->FeedReceivedBytes(good.data(), good.size())) << "nothing is taken after the loss";
    EXPECT_EQ(m_recorder.subs.size(), 1u);
}

// Thousands of small packets in one stream, delivered in pieces of several
// sizes (one piece = one read): every packet arrives whole and in order,
// also those split between two reads.
class ReceiveBurst : public ReceivePath, public testing::WithParamInterface<size_t> {};

TEST_P(ReceiveBurst, EveryPacketWholeAndInOrder) {
    const std::vector<uint8_t> stream = Burst();
    ASSERT_LE(stream.size(), CTcpSocket::RECV_BUFFER_SIZE);
    const size_t piece = GetParam() == 0 ? stream.size() : GetParam();
    for (size_t at = 0; at < stream.size(); at += piece) {
        ASSERT_TRUE(m_socket->FeedReceivedBytes(stream.data() + at, std::min(piece, stream.size() - at)));
    }
    ASSERT_EQ(m_recorder.subs.size(), kBurst);
    for (uint16_t sub = 0; sub < kBurst; ++sub) {
        ASSERT_EQ(m_recorder.subs[sub], sub);
        std::vector<uint8_t> expected(sub % 9u);
        for (size_t i = 0; i < expected.size(); ++i) {
            expected[i] = uint8_t(sub + i);
        }
        ASSERT_EQ(m_recorder.payloads[sub], expected) << "packet " << sub;
    }
    EXPECT_EQ(m_socket->GetHeldBytes(), 0u);
    EXPECT_TRUE(m_recorder.statuses.empty());
}

// 0: the whole stream in one read.
INSTANTIATE_TEST_SUITE_P(Pieces, ReceiveBurst, testing::Values(size_t(0), size_t(997), size_t(8191)));

// An owner that closes the socket inside its call for one packet of a burst:
// nothing after that packet is delivered, nothing is reported, and the
// socket takes no more bytes.
class ClosingRecorder : public Recorder {
public:
    bool OnSocketRead(CMD_Command command, void* data, unsigned short size) override {
        Recorder::OnSocketRead(command, data, size);
        if (command.wSubCmdID == closeAt) {
            socket->Close();
        }
        return true;
    }

    CTcpSocket* socket = nullptr;
    uint16_t closeAt = 0;
};

TEST_F(ReceivePath, CloseInsideTheCallStopsTheDelivery) {
    ClosingRecorder owner;
    owner.closeAt = 2500;
    CTcpSocket* socket = CTcpSocket::createDetached(&owner);
    socket->retain();  // kept past the release of Close()
    owner.socket = socket;
    const std::vector<uint8_t> stream = Burst();
    EXPECT_FALSE(socket->FeedReceivedBytes(stream.data(), stream.size()));
    ASSERT_EQ(owner.subs.size(), 2501u);
    EXPECT_EQ(owner.subs.back(), 2500);
    EXPECT_TRUE(owner.statuses.empty());
    EXPECT_EQ(socket->GetState(), CTcpSocket::STATE_IDLE);
    EXPECT_FALSE(socket->FeedReceivedBytes(stream.data(), 8));
    EXPECT_EQ(owner.subs.size(), 2501u);
    socket->release();
}

// Every single-bit change of a valid stream: the socket either delivers
// packets within bounds, stalls, or reports the loss once; it never reads
// past what it holds (ASan watches the delegate's reads).
TEST(ReceivePathFlips, DamagedStreamsStayInBounds) {
    loopback::ServerCipher server;
    server.acceptKey(0);
    std::vector<uint8_t> stream;
    const uint8_t payload[5] = {1, 2, 3, 4, 5};
    for (uint16_t sub = 0; sub < 3; ++sub) {
        const std::vector<uint8_t> frame = server.encipher(2, sub, payload, sub + 2u);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    for (size_t bit = 0; bit < stream.size() * 8; ++bit) {
        std::vector<uint8_t> damaged = stream;
        damaged[bit / 8] ^= uint8_t(1u << (bit % 8));
        Recorder recorder;
        CTcpSocket* socket = CTcpSocket::createDetached(&recorder);
        socket->retain();
        socket->FeedReceivedBytes(damaged.data(), damaged.size());
        unsigned sum = 0;
        for (const auto& data : recorder.payloads) {
            EXPECT_LE(data.size(), SOCKET_PACKET);
            for (uint8_t b : data) {
                sum += b;
            }
        }
        EXPECT_LE(recorder.statuses.size(), 1u) << "bit " << bit << " (sum " << sum << ")";
        if (socket->GetState() == CTcpSocket::STATE_CONNECTED) {
            socket->release();
        }
        socket->release();
    }
}

}  // namespace
