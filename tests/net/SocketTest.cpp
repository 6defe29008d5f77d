// The client socket against the loopback server: both directions through
// the cipher, framing, the connect life cycle and the socket's ownership.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "SocketTestSupport.h"
#include "engine/base/Log.h"
#include "servers/base/StalledListener.h"

namespace {

using nettest::SocketFixture;

// Fills byte i with the low eight bits of seed ^ (i * 13), so sender and checker can each rebuild
// the same data from size and seed. Bytes(3, 3) gives 3, 14, 25. Size 0 gives an empty vector, and
// the pattern repeats after 256 bytes.
std::vector<uint8_t> Bytes(size_t size, uint8_t seed) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = uint8_t(seed ^ (i * 13));
    }
    return data;
}

// A loopback port with nobody listening.
uint16_t ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The zeroed address asks for port 0, so the kernel picks a free port; getsockname then reads
    // back which one it was.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // listen was not called, and after this close nothing is bound to the port, so a connect there
    // is refused at once instead of staying pending.
    close(fd);
    return ntohs(address.sin_port);
}

// ---- Exchanging packets ------------------------------------------------------

class SocketExchange : public SocketFixture {};

TEST_F(SocketExchange, BothDirectionsThroughTheCipher) {
    // Empty data, each remainder of a division by four, an odd length near the top, and the
    // largest size SendSocketData accepts.
    const std::vector<size_t> sizes = {0, 1, 2, 3, 4, 9, 8191, SOCKET_PACKET};
    // The fixture brings a first packet of its own; it is removed so that index i means the same
    // packet in sizes, received and owner.packets.
    owner.firstPackets.clear();
    for (size_t i = 0; i < sizes.size(); ++i) {
        owner.firstPackets.push_back({uint16_t(10 + i), uint16_t(i), Bytes(sizes[i], uint8_t(i))});
    }
    // The handlers are in place before Connect(), so even the first packet finds its answer. i is
    // captured by value because the handler runs long after its loop step has ended.
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Each client packet answered by one of the same size.
        server.on(uint16_t(10 + i), uint16_t(i),
                  [&, i](loopback::Server& s, loopback::ConnectionId c, const loopback::Packet&) {
                      // Main, sub and seed all differ from the request, so a packet handed back
                      // unchanged could not pass for the answer. For i = 5 the answer is 205/305
                      // with nine bytes of seed 0x85.
                      s.send(c, uint16_t(200 + i), uint16_t(300 + i), Bytes(sizes[i], uint8_t(0x80 + i)));
                  });
    }
    Connect(server.port());
    // Each answer is sent from the handler of its request, so once all answers are here the server
    // has seen all requests and received() can be read without a further wait.
    ASSERT_TRUE(RunUntil([&] { return owner.packets.size() == sizes.size(); }));

    const auto received = server.received();
    ASSERT_EQ(received.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "packet " << i << ", " << sizes[i] << " bytes");
        // Only the first packet a client writes on a connection carries the key; the later ones
        // must do without it.
        EXPECT_EQ(received[i].packet.carriedKey, i == 0);
        EXPECT_TRUE(received[i].packet.checkOk);
        EXPECT_EQ(received[i].packet.main, 10 + i);
        EXPECT_EQ(received[i].packet.data, Bytes(sizes[i], uint8_t(i)));
        EXPECT_EQ(owner.packets[i].main, 200 + i);
        EXPECT_EQ(owner.packets[i].sub, 300 + i);
        EXPECT_EQ(owner.packets[i].data, Bytes(sizes[i], uint8_t(0x80 + i)));
    }
    EXPECT_EQ(owner.statuses, std::vector<int>{SOCKET_CONNECTED});
}

TEST_F(SocketExchange, PacketsQueuedBeforeConnectGoOutOnePerFrame) {
    owner.firstPackets.clear();
    CTcpSocket* socket = Connect(server.port());
    // Sending is accepted while the connect is still pending: the packet waits in the queue and
    // SendSocketData already returns true.
    ASSERT_TRUE(socket->SendSocketData(5, 1, "ab", 2));
    ASSERT_TRUE(socket->SendSocketData(5, 2, "cde", 3));
    ASSERT_TRUE(RunUntil([&] { return !owner.statuses.empty(); }));
    EXPECT_EQ(socket->GetQueuedPackets(), 2u) << "nothing is written on the frame that connects";
    // One packet leaves per frame, so the count goes from 2 to 1 here and to 0 on the next frame.
    Frame();
    EXPECT_EQ(socket->GetQueuedPackets(), 1u);
    Frame();
    EXPECT_EQ(socket->GetQueuedPackets(), 0u);

    // An empty queue only says that the bytes were handed to the system; the server reads them in
    // its own time, hence the wait.
    ASSERT_TRUE(RunUntil([&] { return server.receivedCount() == 2; }));
    const auto received = server.received();
    EXPECT_EQ(received[0].packet.sub, 1);
    // The key goes with the first packet written, even when that packet was queued before the link
    // was up.
    EXPECT_TRUE(received[0].packet.carriedKey);
    EXPECT_EQ(received[1].packet.sub, 2);
    EXPECT_FALSE(received[1].packet.carriedKey);
    EXPECT_EQ(received[1].packet.data, (std::vector<uint8_t>{'c', 'd', 'e'}));
}

// A frame written in two parts, cut at different places.
class SocketSplitFrame : public SocketFixture, public testing::WithParamInterface<size_t> {};

TEST_P(SocketSplitFrame, DispatchedOnceWhenTheLastByteArrives) {
    const loopback::ConnectionId connection = Established();
    // The frame is 8 bytes of header and 100 of data, 108 in all, so a cut at 107 holds back just
    // the last byte.
    const std::vector<uint8_t> frame = server.encipher(connection, 7, 8, Bytes(100, 3));
    const size_t cut = GetParam();
    ASSERT_TRUE(server.sendRaw(connection, std::vector<uint8_t>(frame.begin(), frame.begin() + cut)));
    // The second part may only be sent once the first has been read and is held. Otherwise both
    // could arrive in one read and the split would not be exercised.
    ASSERT_TRUE(RunUntil([&] { return owner.socket->GetHeldBytes() == cut; }));
    Settle(5);
    EXPECT_TRUE(owner.packets.empty());

    ASSERT_TRUE(server.sendRaw(connection, std::vector<uint8_t>(frame.begin() + cut, frame.end())));
    ASSERT_TRUE(RunUntil([&] { return !owner.packets.empty(); }));
    // The extra frames give a second dispatch of the same packet time to show up before the count
    // is checked.
    Settle(5);
    ASSERT_EQ(owner.packets.size(), 1u);
    EXPECT_EQ(owner.packets[0].data, Bytes(100, 3));
    EXPECT_EQ(owner.socket->GetHeldBytes(), 0u);
}

// Inside the header, at its end, inside the data, one byte short.
INSTANTIATE_TEST_SUITE_P(Cuts, SocketSplitFrame, testing::Values(3, 8, 50, 107));

TEST_F(SocketExchange, SeveralFramesInOneSegmentDispatchInOrderInOneFrame) {
    const loopback::ConnectionId connection = Established();
    std::vector<uint8_t> segment;
    for (uint16_t sub = 1; sub <= 3; ++sub) {
        // The frames must be enciphered in the order they are sent, because each one moves the
        // connection's cipher chain on. The data sizes are 5, 10 and 15 bytes.
        const std::vector<uint8_t> frame = server.encipher(connection, 9, sub, Bytes(sub * 5, uint8_t(sub)));
        segment.insert(segment.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(server.sendRaw(connection, segment));
    ASSERT_TRUE(RunUntil([&] { return owner.packets.size() == 3; }));
    for (uint16_t sub = 1; sub <= 3; ++sub) {
        EXPECT_EQ(owner.packets[sub - 1].sub, sub);
        EXPECT_EQ(owner.packets[sub - 1].data, Bytes(sub * 5, uint8_t(sub)));
        // All three packets must carry the frame number of the first: a single poll empties what
        // was read instead of handing out one packet per frame.
        EXPECT_EQ(owner.packets[sub - 1].frame, owner.packets[0].frame);
    }
}

TEST_F(SocketExchange, KeepAliveIsEchoedByTheSocketAlone) {
    const loopback::ConnectionId connection = Established();
    ASSERT_TRUE(server.sendKeepAlive(connection, {1, 2, 3, 4}));
    // The count is 2 because Established() has already brought one packet to the server; the echo
    // is therefore at index 1.
    ASSERT_TRUE(RunUntil([&] { return server.receivedCount() == 2; }));
    const loopback::Packet echo = server.received()[1].packet;
    EXPECT_EQ(echo.main, NET_MAIN_CONTROL);
    EXPECT_EQ(echo.sub, NET_CONTROL_ECHO);
    EXPECT_EQ(echo.data, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(echo.checkOk);

    // Other control packets are dropped: no echo, no delegate call. The
    // ordinary packet after it proves the chains still agree.
    ASSERT_TRUE(server.send(connection, NET_MAIN_CONTROL, 2, "xy", 2));
    ASSERT_TRUE(server.send(connection, 3, 4, "z", 1));
    ASSERT_TRUE(RunUntil([&] { return !owner.packets.empty(); }));
    Settle(5);
    ASSERT_EQ(owner.packets.size(), 1u);
    EXPECT_EQ(owner.packets[0].main, 3);
    // Still the first packet and the one echo, so the control packet with sub 2 got no answer.
    EXPECT_EQ(server.receivedCount(), 2u);

    // And the client's own next packet still deciphers on the server.
    owner.socket->SendSocketData(6, 6, "ok", 2);
    ASSERT_TRUE(RunUntil([&] { return server.receivedCount() == 3; }));
    EXPECT_EQ(server.received()[2].packet.data, (std::vector<uint8_t>{'o', 'k'}));
    // The echo was enciphered by the socket itself and moved the sending chain on. This check
    // fails if the echo and the queued packets did not share that chain.
    EXPECT_TRUE(server.received()[2].packet.checkOk);
}

TEST_F(SocketExchange, OversizeDataIsRefusedWhenQueued) {
    Established();
    eng::LogCapture log;
    const std::vector<uint8_t> big(SOCKET_PACKET + 1, 7);
    // The refusal comes from the call itself, so the caller learns of it at once and nothing is
    // left in the queue to fail later.
    EXPECT_FALSE(owner.socket->SendSocketData(4, 4, big.data(), static_cast<unsigned short>(big.size())));
    EXPECT_TRUE(log.contains("refused", eng::LogLevel::Error));
    EXPECT_EQ(owner.socket->GetQueuedPackets(), 0u);
    // Null data with a size other than 0 is refused as well.
    EXPECT_FALSE(owner.socket->SendSocketData(4, 4, nullptr, 3));

    // The queue is not blocked behind it.
    EXPECT_TRUE(owner.socket->SendSocketData(4, 5, big.data(), SOCKET_PACKET));
    // Two packets are the one from Established() and the one of exactly SOCKET_PACKET bytes, so
    // neither refused packet reached the wire.
    ASSERT_TRUE(RunUntil([&] { return server.receivedCount() == 2; }));
    EXPECT_EQ(server.received()[1].packet.data.size(), SOCKET_PACKET);
}

// ---- Connecting ----------------------------------------------------------------

class SocketConnect : public SocketFixture {};

// Time is counted in frames of 1/60 s, so the limit of 20 s is frame 1200. 1195 frames stay below
// it and the next 10 cross it, without the test having to wait in real time. The stalled listener
// keeps the connect pending throughout.
TEST_F(SocketConnect, TimesOutAfterTwentySecondsOfFrames) {
    loopback::StalledListener stalled;
    ASSERT_TRUE(stalled.start());
    Connect(stalled.port());
    Frames(1195);  // 19.9 s
    EXPECT_TRUE(owner.statuses.empty());
    Frames(10);
    EXPECT_EQ(owner.statuses, std::vector<int>{SOCKET_CONNECT_TIMEOUT});
    // Two more seconds of frames, in which a timeout that was reported again would show.
    Frames(120);
    EXPECT_EQ(owner.statuses, std::vector<int>{SOCKET_CONNECT_TIMEOUT});
    EXPECT_TRUE(SocketGone());
}

TEST_F(SocketConnect, RefusedReportsFailureOnce) {
    Connect(ClosedPort());
    ASSERT_TRUE(RunUntil([&] { return !owner.statuses.empty(); }));
    Settle();
    EXPECT_EQ(owner.statuses, std::vector<int>{SOCKET_CONNECT_FAILED});
    EXPECT_TRUE(SocketGone());
}

TEST_F(SocketConnect, ConnectThatCannotStartIsReportedOnTheFirstPoll) {
    // 255.255.255.255 is what a failed name lookup leaves.
    owner.socket = CTcpSocket::createconnectToServer(&owner, 0xFFFFFFFFul, 9, 20);
    // The creator returns a socket even though the connect could not start. The owner can store
    // the pointer first and hears of the failure through the delegate like any other.
    ASSERT_NE(owner.socket, nullptr);
    EXPECT_TRUE(owner.statuses.empty()) << "never reported from inside the creator";
    Frame();
    EXPECT_EQ(owner.statuses, std::vector<int>{SOCKET_CONNECT_FAILED});
    Frames(5);
    EXPECT_EQ(owner.statuses.size(), 1u);
    EXPECT_TRUE(SocketGone());
}

// The hook is a plain function pointer and cannot carry captured state, so the error it returns is
// kept here.
int g_pendingError = 0;
int FakePendingError(int) {
    return g_pendingError;
}

// The error the hook returns for the finished connect, and the one status the owner must then be
// given.
struct PendingErrorCase {
    int error;
    int status;
};

class SocketPendingError : public SocketFixture, public testing::WithParamInterface<PendingErrorCase> {};

// The connect itself is real and reaches the server, so a failure can only come from the faked
// error. The value -1 is no errno code; it makes sure that exactly 0 counts as success, not merely
// anything that is not positive.
TEST_P(SocketPendingError, OnlyNoErrorCountsAsConnected) {
    g_pendingError = GetParam().error;
    // Set before Connect(), because the pending error is asked for as soon as the connect
    // completes.
    CTcpSocket::SetSystemHooks(nullptr, &FakePendingError);
    Connect(server.port());
    ASSERT_TRUE(RunUntil([&] { return !owner.statuses.empty(); }));
    EXPECT_EQ(owner.statuses, std::vector<int>{GetParam().status});
}

INSTANTIATE_TEST_SUITE_P(Errors, SocketPendingError,
                         testing::Values(PendingErrorCase{0, SOCKET_CONNECTED},
                                         PendingErrorCase{ETIMEDOUT, SOCKET_CONNECT_FAILED},
                                         PendingErrorCase{ECONNREFUSED, SOCKET_CONNECT_FAILED},
                                         PendingErrorCase{EHOSTUNREACH, SOCKET_CONNECT_FAILED},
                                         PendingErrorCase{ENETUNREACH, SOCKET_CONNECT_FAILED},
                                         PendingErrorCase{-1, SOCKET_CONNECT_FAILED}));

TEST_F(SocketConnect, CloseWhileConnectingReportsNothing) {
    loopback::StalledListener stalled;
    ASSERT_TRUE(stalled.start());
    Connect(stalled.port());
    Frames(3);
    owner.socket->Close();
    // Close() gives up the socket's own reference, so the pointer must not be used after it.
    owner.socket = nullptr;
    // 1300 frames are about 21.7 s, past the 20 s limit, so a timeout still running for the closed
    // socket would be reported here.
    Frames(1300);
    EXPECT_TRUE(owner.statuses.empty());
    EXPECT_TRUE(SocketGone());
}

TEST_F(SocketConnect, TranslatesDottedAddressesAndLocalNames) {
    // The address is returned in network byte order, ready for s_addr, which is why it is compared
    // with htonl.
    EXPECT_EQ(CTcpSocket::TranslateAddr("127.0.0.1"), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(CTcpSocket::TranslateAddr("localhost"), htonl(INADDR_LOOPBACK));
    // A null name gives the same all-ones value as a failed lookup, and connecting to that value
    // reports SOCKET_CONNECT_FAILED on the first poll.
    EXPECT_EQ(CTcpSocket::TranslateAddr(nullptr), 0xFFFFFFFFul);
}

// ---- Ending the link -----------------------------------------------------------

class SocketEnd : public SocketFixture {};

TEST_F(SocketEnd, PeerCloseReportsLossOnceAndTheSocketGoes) {
    const loopback::ConnectionId connection = Established();
    // The capture starts after the connect, so the counts below cover only the end of the link.
    eng::LogCapture log;
    server.close(connection);
    ASSERT_TRUE(RunUntil([&] { return owner.statuses.size() == 2; }));
    Settle();
    EXPECT_EQ(owner.statuses, (std::vector<int>{SOCKET_CONNECTED, SOCKET_DISCONNECTED}));
    EXPECT_TRUE(SocketGone());
    // One line from each step of the teardown; a step that ran twice would count 2.
    EXPECT_EQ(log.count("Socket close"), 1u);
    EXPECT_EQ(log.count("Socket removed"), 1u);
    EXPECT_EQ(log.count("CTcpSocket----release()"), 1u);
}

// The server ends the link abruptly: a reset, or a stream that stops in
// the middle of a packet.
class SocketAbruptEnd : public SocketFixture, public testing::WithParamInterface<bool> {};

TEST_P(SocketAbruptEnd, ReportsLossWithoutAPacket) {
    const loopback::ConnectionId connection = Established();
    if (GetParam()) {
        ASSERT_TRUE(server.reset(connection));
    } else {
        // The 40 bytes of data are cut short before the close, so the socket is left with part of
        // a packet, which must be dropped and not dispatched.
        ASSERT_TRUE(server.sendTruncatedThenClose(connection, 5, 5, Bytes(40, 1), 20));
    }
    ASSERT_TRUE(RunUntil([&] { return owner.statuses.size() == 2; }));
    Settle(5);
    EXPECT_EQ(owner.statuses, (std::vector<int>{SOCKET_CONNECTED, SOCKET_DISCONNECTED}));
    EXPECT_TRUE(owner.packets.empty());
    EXPECT_TRUE(SocketGone());
}

INSTANTIATE_TEST_SUITE_P(Ends, SocketAbruptEnd, testing::Values(true, false),
                         [](const auto& param) { return param.param ? "Reset" : "StopsMidPacket"; });

TEST_F(SocketEnd, EchoToAClosedPeerReportsLossInsteadOfKillingTheProcess) {
    // Set by the server's callback while this thread only sleeps, so it has to be atomic.
    std::atomic<bool> closed{false};
    server.onClosed([&](loopback::Server&, loopback::ConnectionId) { closed = true; });
    const loopback::ConnectionId connection = Established();
    // Two probes and the close arrive before the next poll: the first echo
    // meets a closed socket (which answers with a reset), the second one a
    // connection that is gone.
    ASSERT_TRUE(server.sendKeepAlive(connection, {1, 2}));
    ASSERT_TRUE(server.sendKeepAlive(connection, {3}));
    ASSERT_TRUE(server.close(connection));
    // Waits up to about two seconds without running a frame. A frame in between would let the
    // socket echo before the close, and the writes would no longer meet a closed peer.
    for (int i = 0; i < 2000 && !closed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A short margin for the close to get from the server's side to the client's socket.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(RunUntil([&] { return owner.statuses.size() == 2; }));
    EXPECT_EQ(owner.statuses, (std::vector<int>{SOCKET_CONNECTED, SOCKET_DISCONNECTED}));
    Settle(3);
    EXPECT_TRUE(SocketGone());
}

TEST_F(SocketEnd, OwnerCloseReportsNothingMore) {
    const loopback::ConnectionId connection = Established();
    eng::LogCapture log;
    owner.socket->Close();
    owner.socket = nullptr;
    EXPECT_TRUE(log.contains("CTcpSocket----Close()"));
    Settle();
    EXPECT_EQ(owner.statuses, std::vector<int>{SOCKET_CONNECTED});
    EXPECT_TRUE(SocketGone());
    // The server must see the connection end too, which shows that the descriptor was closed and
    // not just forgotten.
    EXPECT_TRUE(RunUntil([&] { return !server.isOpen(connection); }));
}

TEST_F(SocketEnd, CloseInsideOnSocketReadDropsThePacketsBehind) {
    const loopback::ConnectionId connection = Established();
    // The socket is closed while it is still working through the bytes of this segment. Clearing
    // the pointer matches the reference that Close() gives up.
    owner.onRead = [&](CMD_Command) {
        owner.socket->Close();
        owner.socket = nullptr;
    };
    std::vector<uint8_t> segment;
    for (uint16_t sub = 1; sub <= 3; ++sub) {
        const std::vector<uint8_t> frame = server.encipher(connection, 9, sub, Bytes(8, 1));
        segment.insert(segment.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(server.sendRaw(connection, segment));
    ASSERT_TRUE(RunUntil([&] { return !owner.packets.empty(); }));
    Settle();
    // Packets 2 and 3 came in the same segment but must not be delivered to an owner that has
    // closed, and its own close is not reported to it as a loss.
    ASSERT_EQ(owner.packets.size(), 1u);
    EXPECT_EQ(owner.packets[0].sub, 1);
    EXPECT_EQ(owner.statuses, std::vector<int>{SOCKET_CONNECTED});
    EXPECT_TRUE(SocketGone());
}

TEST_F(SocketEnd, SilentServerLeavesTheLinkOpen) {
    // Silence and script are set before Established(), so the very first packet already meets a
    // server that has an answer prepared and does not send it.
    server.setSilent(true);
    server.script(1, 2, {{1, 100, {9}}});
    Established();
    Settle(30);
    EXPECT_TRUE(owner.packets.empty());
    EXPECT_EQ(owner.statuses, std::vector<int>{SOCKET_CONNECTED});
}

// A stream whose header announces fewer bytes than the header itself.
class SocketShortSize : public SocketFixture, public testing::WithParamInterface<uint16_t> {};

TEST_P(SocketShortSize, IsABrokenStream) {
    const loopback::ConnectionId connection = Established();
    const uint16_t size = GetParam();
    // The size lies in bytes 2 and 3, low byte first: 7 becomes 7, 0. All eight header bytes are
    // sent, so the socket has to judge the size and cannot simply be waiting for more.
    ASSERT_TRUE(server.sendRaw(connection, {SOCKET_KIND, 0, uint8_t(size), uint8_t(size >> 8), 1, 0, 1, 0}));
    ASSERT_TRUE(RunUntil([&] { return owner.statuses.size() == 2; }));
    EXPECT_EQ(owner.statuses, (std::vector<int>{SOCKET_CONNECTED, SOCKET_DISCONNECTED}));
    EXPECT_TRUE(owner.packets.empty());
    Settle(5);
    EXPECT_TRUE(SocketGone());
}

// All are below the 8 bytes of the header, with 7 just under the limit. A size of 8 would be
// valid: a packet without data.
INSTANTIATE_TEST_SUITE_P(Sizes, SocketShortSize, testing::Values(0, 1, 4, 7));

// ---- Writing faults --------------------------------------------------------------

struct SendScript {
    // While stalled every call finds the buffer full (EAGAIN).
    bool stalled = false;
    // Before that: bytes taken by the next calls (forwarded to the real
    // send), or -1 for a failure (ECONNRESET).
    std::vector<long> results;
    // Index of the next entry in results; entries before it have been used.
    size_t next = 0;
    // The flags of each call in order, also of calls that were made to fail.
    std::vector<int> flags;
};
// Global because the send hook is a plain function pointer; SocketWrite::SetUp() empties it for
// each test.
SendScript g_sendScript;

// Stands in for the system's send. The scripted results are used up first, then a stall answers
// with EAGAIN, and with neither the call goes through unchanged. Clearing stalled thus lets the
// link recover in the middle of a test.
long ScriptedSend(int fd, const void* bytes, size_t size, int flags) {
    g_sendScript.flags.push_back(flags);
    if (g_sendScript.next < g_sendScript.results.size()) {
        const long result = g_sendScript.results[g_sendScript.next++];
        if (result < 0) {
            errno = ECONNRESET;
            return -1;
        }
        // The smaller of the two sizes is passed on, so a scripted result larger than the packet
        // does not read past its end. The bytes really go out, which lets the server check later
        // that the tail fits on.
        return CTcpSocket::SystemSend(fd, bytes, std::min<size_t>(size, size_t(result)), flags);
    }
    if (g_sendScript.stalled) {
        errno = EAGAIN;
        return -1;
    }
    return CTcpSocket::SystemSend(fd, bytes, size, flags);
}

class SocketWrite : public SocketFixture {
protected:
    // The hook is installed before any test connects, so the packet written during Established()
    // passes through it too. The script is emptied first, or results left from an earlier test
    // would apply to that packet.
    void SetUp() override {
        SocketFixture::SetUp();
        g_sendScript = {};
        CTcpSocket::SetSystemHooks(&ScriptedSend, nullptr);
    }
};

TEST_F(SocketWrite, SendNeverRaisesSigpipe) {
    Established();
    // Without a recorded call the loop below would check nothing and still pass.
    ASSERT_FALSE(g_sendScript.flags.empty());
    for (int flags : g_sendScript.flags) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has reset raises SIGPIPE, which
        // ends the process by default.
        EXPECT_NE(flags & MSG_NOSIGNAL, 0);
    }
}

TEST_F(SocketWrite, FailedWriteReportsLossAndStopsThePoll) {
    Established();
    // Set only after Established(), so the failure hits the next write and not the one that opens
    // the exchange.
    g_sendScript.results = {-1};
    g_sendScript.next = 0;
    owner.socket->SendSocketData(3, 3, "abc", 3);
    ASSERT_TRUE(RunUntil([&] { return owner.statuses.size() == 2; }));
    EXPECT_EQ(owner.statuses, (std::vector<int>{SOCKET_CONNECTED, SOCKET_DISCONNECTED}));
    Frame();
    EXPECT_TRUE(SocketGone()) << "the scheduler must let a socket go after a failed write";
}

TEST_F(SocketWrite, FullSendBufferKeepsTheTailForTheNextFrame) {
    const loopback::ConnectionId connection = Established();
    // Five bytes of the packet are taken, then the buffer stays full.
    g_sendScript.results = {5};
    g_sendScript.next = 0;
    g_sendScript.stalled = true;
    // With its header this packet is 15 bytes: five are taken, and the other ten stay as the tail.
    owner.socket->SendSocketData(3, 7, "payload", 7);
    owner.socket->SendSocketData(3, 8, "next", 4);
    // The wait also ends when the socket is gone, so a link wrongly dropped fails at the next line
    // instead of being called through a null pointer.
    ASSERT_TRUE(RunUntil([&] { return owner.socket == nullptr || owner.socket->HasUnsentTail(); }, 50));
    ASSERT_NE(owner.socket, nullptr) << "a full send buffer is not a lost link";
    Settle(5);
    // The one queued packet is "next". The half-written packet has already left the queue and is
    // kept as the tail.
    EXPECT_EQ(owner.socket->GetQueuedPackets(), 1u) << "nothing more is written behind a half-written packet";

    // A keep-alive read meanwhile is not answered: its echo would cut into
    // the half-written packet.
    const uint32_t keyBefore = owner.socket->GetCipher().GetRecvXorKey();
    ASSERT_TRUE(server.sendKeepAlive(connection, {4, 4}));
    // A keep-alive reaches no delegate, so the changed receive key is the sign that it has been
    // read and deciphered. Only then may the stall end, or the socket could read it with no tail
    // left and answer it.
    ASSERT_TRUE(RunUntil([&] { return owner.socket->GetCipher().GetRecvXorKey() != keyBefore; }));

    g_sendScript.stalled = false;
    // Three packets are the one from Established(), the completed "payload" and "next", in that
    // order.
    ASSERT_TRUE(RunUntil([&] { return server.receivedCount() == 3; }));
    // With no tail left a keep-alive is answered again, so the echo is left out only while a
    // packet is half written.
    ASSERT_TRUE(server.sendKeepAlive(connection, {5}));
    ASSERT_TRUE(RunUntil([&] { return server.receivedCount() == 4; }));
    const auto received = server.received();
    EXPECT_EQ(received[1].packet.sub, 7);
    EXPECT_EQ(received[1].packet.data, (std::vector<uint8_t>{'p', 'a', 'y', 'l', 'o', 'a', 'd'}));
    EXPECT_EQ(received[2].packet.sub, 8);
    EXPECT_EQ(received[3].packet.sub, NET_CONTROL_ECHO);
    // The data is that of the second keep-alive; the echo of {4, 4} was dropped, not put off until
    // the buffer had room.
    EXPECT_EQ(received[3].packet.data, std::vector<uint8_t>{5});
    for (const auto& frame : received) {
        // A dropped echo must not move the sending chain on, or the packets after it would fail
        // their check on the server.
        EXPECT_TRUE(frame.packet.checkOk);
    }
    EXPECT_EQ(owner.statuses, std::vector<int>{SOCKET_CONNECTED});
    // The tail went on at exactly the sixth byte; one byte repeated or left out would have broken
    // the server's framing.
    EXPECT_EQ(server.brokenFrames(), 0u);
}

}  // namespace
