// The loopback server base as later servers use it: scripted replies,
// handlers with per-connection state, connection events, broken client
// frames; fresh cipher state for every new client connection; and the
// faults a server injects: split and merged packets, stalled replies, links
// reset or closed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <any>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "servers/common/FaultFile.h"

#include "SocketTestSupport.h"

namespace {

using nettest::RecordingOwner;
using nettest::SocketFixture;

// Gives these tests a suite name of their own, while the write fault tests build on the same
// fixture with a parameter.
class LoopbackServer : public SocketFixture {};

uint32_t g_tick = 0;
// A clock that moves by one at each call, so that two connections opened close together still get
// different times.
uint32_t TickClock() {
    return g_tick++;
}

TEST_F(LoopbackServer, ScriptedRepliesGoBackInOrder) {
    // The client sends (1, 2) as soon as it is connected, so the script has to be in place before
    // that. The last of its three replies has no data, which must still arrive as a packet.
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
        // The state starts out empty for each connection, and the handler puts its counter in on
        // the first packet. The cast to a reference matters: a copy would be raised and thrown
        // away, and every reply would say 1.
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
    // The clients send two and three packets. With one counter for both, the numbers would run on
    // to 5, while separate ones end at 2 and 3.
    other.firstPackets = {{7, 7, {}}, {7, 7, {}}, {7, 7, {}}};
    Connect(server.port());
    other.socket = CTcpSocket::createconnect(&other, "127.0.0.1", server.port(), 20);
    ASSERT_TRUE(RunUntil([&] { return owner.packets.size() == 2 && other.packets.size() == 3; }));
    EXPECT_EQ(owner.packets[1].data, std::vector<uint8_t>{2});
    EXPECT_EQ(other.packets[2].data, std::vector<uint8_t>{3});
    // This owner is a local of the test and its socket reports to it, so the socket is closed
    // before the owner goes away.
    other.socket->Close();
}

TEST_F(LoopbackServer, ReportsAcceptAndCloseOnce) {
    // Atomic, so that the callbacks may count on another thread than the one that reads here.
    std::atomic<int> accepted{0};
    std::atomic<int> closed{0};
    server.onAccept([&](loopback::Server&, loopback::ConnectionId) { ++accepted; });
    server.onClosed([&](loopback::Server&, loopback::ConnectionId) { ++closed; });
    const loopback::ConnectionId connection = Established();
    EXPECT_EQ(server.open(), std::vector<loopback::ConnectionId>{connection});
    owner.socket->Close();
    owner.socket = nullptr;
    ASSERT_TRUE(RunUntil([&] { return closed.load() == 1; }));
    // Some more frames after the first report, so that a second one for the same link would be
    // counted.
    Settle(5);
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_EQ(closed.load(), 1);
    EXPECT_TRUE(server.open().empty());
    // An ID whose connection has gone is refused with false.
    EXPECT_FALSE(server.send(connection, 1, 1, nullptr, 0));
}

// Nothing is scripted or registered for the client's first packet (1, 2), so it ends up in the
// fallback.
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
    // Ten frames more than the server keeps, so the oldest have to be dropped.
    const size_t sent = loopback::Server::kKeptFrames + 10;
    for (size_t i = 0; i < sent; ++i) {
        // Each frame carries its own number, which tells afterwards which ones were kept.
        const uint32_t number = uint32_t(i);
        ASSERT_TRUE(owner.socket->SendSocketDataNow(1, 9, &number, sizeof(number)));
        if (i % 256 == 255) {
            Frame();
        }
    }
    // One more than was sent in the loop: the first packet of the connection counts too.
    ASSERT_TRUE(RunUntil([&] { return server.receivedCount() == sent + 1; }));
    const auto received = server.received();
    // The number kept may be below the limit, so only the upper bound and the newest frame are
    // fixed.
    ASSERT_LE(received.size(), loopback::Server::kKeptFrames);
    ASSERT_FALSE(received.empty());
    uint32_t last = 0;
    ASSERT_EQ(received.back().packet.data.size(), sizeof(last));
    std::memcpy(&last, received.back().packet.data.data(), sizeof(last));
    EXPECT_EQ(last, uint32_t(sent - 1));
}

TEST_F(LoopbackServer, BrokenClientFrameEndsTheConnection) {
    // A plain socket is used because the client's own class would cipher the bytes properly.
    const int raw = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(raw, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Bytes 2 and 3 give the length as 8, and eight bytes are sent. The server has a whole frame
    // to judge and does not wait for more.
    const uint8_t garbage[8] = {0x55, 0, 8, 0, 1, 0, 1, 0};
    // MSG_NOSIGNAL keeps a link already closed by the server from ending the test program with
    // SIGPIPE; the call would fail instead.
    ASSERT_EQ(send(raw, garbage, sizeof(garbage), MSG_NOSIGNAL), 8);
    ASSERT_TRUE(RunUntil([&] { return server.brokenFrames() == 1; }));
    char byte = 0;
    // A result of 0 means the other side closed in order; an error would be -1.
    EXPECT_EQ(recv(raw, &byte, 1, 0), 0) << "the server closes the connection";
    close(raw);
    EXPECT_EQ(server.receivedCount(), 0u);
}

TEST_F(LoopbackServer, EveryConnectionStartsWithANewKeyAndFreshCounters) {
    g_tick = 0;
    CSocketCipher::SetClock(&TickClock);
    // Sent as soon as the connection stands, so it is the packet that carries the key.
    owner.firstPackets = {{4, 4, {9, 8, 7, 6, 5}}};
    uint32_t keys[2] = {};
    for (int round = 0; round < 2; ++round) {
        owner.statuses.clear();
        Connect(server.port());
        // The server's count runs on over both connections, so round 0 waits for 1 and round 1 for
        // 2.
        ASSERT_TRUE(RunUntil([&] { return server.receivedCount() == size_t(round + 1); }));
        // Read before the close, as the cipher belongs to the socket. The receive key equals the
        // starting key until a packet comes in.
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

// Packets of many sizes, so that the split cut falls in the header and in
// the body; the client must read each whole, in order, with the cipher
// chain intact.
class LoopbackWriteFault : public SocketFixture,
                           public ::testing::WithParamInterface<loopback::Server::WriteFault> {};

TEST_P(LoopbackWriteFault, PacketsArriveWholeAndInOrder) {
    const loopback::ConnectionId connection = Established();
    server.setWriteFault(GetParam());
    constexpr int kPackets = 40;
    for (int i = 0; i < kPackets; ++i) {
        // The sizes run 0, 7, 14 and so on up to 56, then go on at 63 % 61 = 2. As 61 is prime and
        // there are only 40 packets, no size comes twice, so packets that were mixed up would show
        // by their length as well as by their bytes.
        std::vector<uint8_t> data(size_t(i * 7 % 61), uint8_t(i));
        ASSERT_TRUE(server.send(connection, 2, uint16_t(100 + i), data));
    }
    ASSERT_TRUE(RunUntil([&] { return owner.packets.size() == kPackets; }));
    for (int i = 0; i < kPackets; ++i) {
        EXPECT_EQ(owner.packets[i].sub, 100 + i);
        EXPECT_EQ(owner.packets[i].data, std::vector<uint8_t>(size_t(i * 7 % 61), uint8_t(i)));
    }
    // The link must have stayed up throughout: a disconnect would have added a second status.
    EXPECT_EQ(owner.statuses, std::vector<int>{SOCKET_CONNECTED});
    server.setWriteFault(loopback::Server::WriteFault::None);
}

INSTANTIATE_TEST_SUITE_P(Faults, LoopbackWriteFault,
                         ::testing::Values(loopback::Server::WriteFault::Split,
                                           loopback::Server::WriteFault::Merge));

// Packets held back by a merge go out when it ends, before anything written
// later.
TEST_F(LoopbackServer, HeldPacketsGoFirstWhenTheMergeEnds) {
    const loopback::ConnectionId connection = Established();
    server.setWriteFault(loopback::Server::WriteFault::Merge);
    ASSERT_TRUE(server.send(connection, 2, 4, std::vector<uint8_t>{4}));
    server.setWriteFault(loopback::Server::WriteFault::None);
    ASSERT_TRUE(server.send(connection, 2, 5, std::vector<uint8_t>{5}));
    ASSERT_TRUE(RunUntil([&] { return owner.packets.size() == 2; }));
    EXPECT_EQ(owner.packets[0].sub, 4);
    EXPECT_EQ(owner.packets[1].sub, 5);
}

// A stall holds back the answers but not the reading, so the server counts the client's packet
// while the client still has nothing.
TEST_F(LoopbackServer, AStalledServerRepliesOnceTheStallIsOver) {
    server.script(1, 2, {{1, 100, {7}}});
    server.stallFor(1500);
    const auto start = std::chrono::steady_clock::now();
    Connect(server.port());
    ASSERT_TRUE(RunUntil([&] { return server.receivedCount() >= 1; }));
    Settle(20);
    EXPECT_TRUE(owner.packets.empty()) << "no reply while stalled";
    // The limit of 5000 leaves enough time beyond the stall of 1500 ms.
    ASSERT_TRUE(RunUntil([&] { return owner.packets.size() == 1; }, 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

// Every open link ends at once; the client sees a lost connection.
TEST_F(LoopbackServer, ResetAndCloseEndEveryOpenLink) {
    // Both ways of ending a link run on the same server and must look alike to the client.
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "close");
        owner.statuses.clear();
        // The count still holds the packets of the round before, so the wait is for a rise and not
        // for a fixed number.
        const size_t before = server.receivedCount();
        Connect(server.port());
        ASSERT_TRUE(RunUntil([&] { return server.receivedCount() > before; }));
        // The call returns how many links it ended.
        EXPECT_EQ(reset ? server.resetAll() : server.closeAll(), 1u);
        // The first status is the connect and the second is the loss of the link.
        ASSERT_TRUE(RunUntil([&] { return owner.statuses.size() == 2; }));
        EXPECT_EQ(owner.statuses[1], SOCKET_DISCONNECTED);
        // The client has let go of its socket by itself; the test did not close it.
        EXPECT_TRUE(owner.socket == nullptr);
        // The server has to drop the link from its list first, or the second call could still find
        // one to end.
        ASSERT_TRUE(RunUntil([&] { return server.open().empty(); }));
        EXPECT_EQ(reset ? server.resetAll() : server.closeAll(), 0u) << "nothing left to end";
    }
}

TEST(FaultCommand, ReadsTheFaultFilesLines) {
    using Kind = loopback::FaultCommand::Kind;
    struct Case {
        const char* line;
        bool ok;
        Kind kind;
        int seconds;
    };
    // Timed faults take a whole number of seconds from 1 to 600, and nothing may follow it,
    // neither a letter nor a second number. "reset" and "close" take no number. Spaces in front
    // and a carriage return at the end are accepted, while capital letters are not.
    const Case cases[] = {
        {"split 5", true, Kind::Split, 5},     {"merge 1", true, Kind::Merge, 1},
        {"  stall 3\r", true, Kind::Stall, 3}, {"reset", true, Kind::Reset, 0},
        {"close", true, Kind::Close, 0},       {"split 600", true, Kind::Split, 600},
        {"split 601", false, Kind::Reset, 0},  {"split 0", false, Kind::Reset, 0},
        {"split -2", false, Kind::Reset, 0},   {"split", false, Kind::Reset, 0},
        {"split 5s", false, Kind::Reset, 0},   {"merge 5 6", false, Kind::Reset, 0},
        {"reset 3", false, Kind::Reset, 0},    {"Reset", false, Kind::Reset, 0},
        {"explode", false, Kind::Reset, 0},    {"", false, Kind::Reset, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        loopback::FaultCommand command;
        ASSERT_EQ(loopback::ParseFaultCommand(c.line, &command), c.ok);
        // A refused line gives no command to compare, so the kind and seconds in those rows are
        // only there to fill the table.
        if (c.ok) {
            EXPECT_EQ(command.kind, c.kind);
            EXPECT_EQ(command.seconds, c.seconds);
        }
    }
}

// The program's file: taken and removed, its commands carried out, a timed
// write fault ended when its time is over; a bad line changes nothing.
TEST_F(LoopbackServer, TheFaultFileIsTakenAndItsTimedFaultsEnd) {
    Established();
    // The process ID and the port keep test programs that run side by side from taking each
    // other's file.
    const std::string path =
        ::testing::TempDir() + "/fault-" + std::to_string(::getpid()) + "-" + std::to_string(server.port());
    { std::ofstream(path) << "merge 2\nbogus 1\nreset\n"; }
    loopback::FaultFile faults(path, server, "test server");
    // The time is handed to each poll, so the test can move two seconds ahead without waiting.
    const auto now = loopback::FaultFile::Clock::now();
    // One poll carries out the whole file: the merge starts, the unknown word is passed over, and
    // the reset after it still ends the client's link.
    faults.poll(now);
    EXPECT_FALSE(std::ifstream(path).good()) << "the file is removed once read";
    EXPECT_EQ(server.writeFault(), loopback::Server::WriteFault::Merge);
    ASSERT_TRUE(RunUntil([&] { return owner.statuses.size() == 2; }));
    EXPECT_EQ(owner.statuses[1], SOCKET_DISCONNECTED);
    // The merge was set for 2 seconds. It still holds one second after the start and is over at
    // exactly two.
    faults.poll(now + std::chrono::seconds(1));
    EXPECT_EQ(server.writeFault(), loopback::Server::WriteFault::Merge);
    faults.poll(now + std::chrono::seconds(2));
    EXPECT_EQ(server.writeFault(), loopback::Server::WriteFault::None);
}

}  // namespace
