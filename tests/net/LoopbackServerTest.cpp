// The loopback server base as later servers use it: scripted replies,
// handlers with per-connection state, connection events, broken client
// frames; and fresh cipher state for every new client connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <any>
#include <atomic>
#include <cstring>

#include "SocketTestSupport.h"

namespace {

using nettest::RecordingOwner;
using nettest::SocketFixture;

class LoopbackServer : public SocketFixture {};

uint32_t g_tick = 0;
uint32_t TickClock() {
    return g_tick++;
}

TEST_F(LoopbackServer, ScriptedRepliesGoBackInOrder) {
    server.script(1, 2, {{1, 100, {1}}, {1, 101, {2, 2}}, {3, 0, {}}});
    Established();
    ASSERT_TRUE(RunUntil([&] { return owner.packets.size() == 3; }));
    EXPECT_EQ(owner.packets[0].sub, 100);
    EXPECT_EQ(owner.packets[1].data, (std::vector<uint8_t>{2, 2}));
    EXPECT_EQ(owner.packets[2].main, 3);
    EXPECT_TRUE(owner.packets[2].data.empty());
}

TEST_F(LoopbackServer, HandlersKeepStatePerConnection) {
    // Each (7, 7) is answered with how many this connection has sent.
    server.on(7, 7, [](loopback::Server& s, loopback::ConnectionId c, const loopback::Packet&) {
        std::any* state = s.state(c);
        if (!state->has_value()) {
            *state = uint8_t(0);
        }
        uint8_t& count = std::any_cast<uint8_t&>(*state);
        ++count;
        s.send(c, 7, 8, &count, 1);
    });
    RecordingOwner other;
    owner.firstPackets = {{7, 7, {}}, {7, 7, {}}};
    other.firstPackets = {{7, 7, {}}, {7, 7, {}}, {7, 7, {}}};
    Connect(server.port());
    other.socket = CTcpSocket::createconnect(&other, "127.0.0.1", server.port(), 20);
    ASSERT_TRUE(RunUntil([&] { return owner.packets.size() == 2 && other.packets.size() == 3; }));
    EXPECT_EQ(owner.packets[1].data, std::vector<uint8_t>{2});
    EXPECT_EQ(other.packets[2].data, std::vector<uint8_t>{3});
    other.socket->Close();
}

TEST_F(LoopbackServer, ReportsAcceptAndCloseOnce) {
    std::atomic<int> accepted{0};
    std::atomic<int> closed{0};
    server.onAccept([&](loopback::Server&, loopback::ConnectionId) { ++accepted; });
    server.onClosed([&](loopback::Server&, loopback::ConnectionId) { ++closed; });
    const loopback::ConnectionId connection = Established();
    EXPECT_EQ(server.open(), std::vector<loopback::ConnectionId>{connection});
    owner.socket->Close();
    owner.socket = nullptr;
    ASSERT_TRUE(RunUntil([&] { return closed.load() == 1; }));
    Settle(5);
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_EQ(closed.load(), 1);
    EXPECT_TRUE(server.open().empty());
    EXPECT_FALSE(server.send(connection, 1, 1, nullptr, 0));
}

TEST_F(LoopbackServer, UnhandledFramesReachTheFallback) {
    std::atomic<int> unhandled{0};
    server.onUnhandled([&](loopback::Server&, loopback::ConnectionId, const loopback::Packet& p) {
        if (p.main == 1 && p.sub == 2) {
            ++unhandled;
        }
    });
    Established();
    ASSERT_TRUE(RunUntil([&] { return unhandled.load() == 1; }));
}

// A server left running keeps only the latest frames, but counts them all.
TEST_F(LoopbackServer, KeepsTheLatestFramesAndCountsAll) {
    Established();
    const size_t sent = loopback::Server::kKeptFrames + 10;
    for (size_t i = 0; i < sent; ++i) {
        const uint32_t number = uint32_t(i);
        ASSERT_TRUE(owner.socket->SendSocketDataNow(1, 9, &number, sizeof(number)));
        if (i % 256 == 255) {
            Frame();
        }
    }
    ASSERT_TRUE(RunUntil([&] { return server.receivedCount() == sent + 1; }));
    const auto received = server.received();
    ASSERT_LE(received.size(), loopback::Server::kKeptFrames);
    ASSERT_FALSE(received.empty());
    uint32_t last = 0;
    ASSERT_EQ(received.back().packet.data.size(), sizeof(last));
    std::memcpy(&last, received.back().packet.data.data(), sizeof(last));
    EXPECT_EQ(last, uint32_t(sent - 1));
}

TEST_F(LoopbackServer, BrokenClientFrameEndsTheConnection) {
    const int raw = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(raw, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const uint8_t garbage[8] = {0x55, 0, 8, 0, 1, 0, 1, 0};
    ASSERT_EQ(send(raw, garbage, sizeof(garbage), MSG_NOSIGNAL), 8);
    ASSERT_TRUE(RunUntil([&] { return server.brokenFrames() == 1; }));
    char byte = 0;
    EXPECT_EQ(recv(raw, &byte, 1, 0), 0) << "the server closes the connection";
    close(raw);
    EXPECT_EQ(server.receivedCount(), 0u);
}

TEST_F(LoopbackServer, EveryConnectionStartsWithANewKeyAndFreshCounters) {
    g_tick = 0;
    CSocketCipher::SetClock(&TickClock);
    owner.firstPackets = {{4, 4, {9, 8, 7, 6, 5}}};
    uint32_t keys[2] = {};
    for (int round = 0; round < 2; ++round) {
        owner.statuses.clear();
        Connect(server.port());
        ASSERT_TRUE(RunUntil([&] { return server.receivedCount() == size_t(round + 1); }));
        keys[round] = owner.socket->GetCipher().GetRecvXorKey();
        owner.socket->Close();
        owner.socket = nullptr;
        Frame();
    }
    CSocketCipher::SetClock(nullptr);
    EXPECT_NE(keys[0], keys[1]);
    // Each connection's server side starts from zero counters: it deciphers
    // both first packets only if the client restarted its own.
    const auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    for (const auto& frame : received) {
        EXPECT_TRUE(frame.packet.carriedKey);
        EXPECT_TRUE(frame.packet.checkOk);
        EXPECT_EQ(frame.packet.data, (std::vector<uint8_t>{9, 8, 7, 6, 5}));
    }
}

}  // namespace
