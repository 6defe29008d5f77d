/*
 * Runs one non-blocking TCP link from dialing to closing, driven by a scheduler poll that calls
 * runSchedule. While connecting, the poll waits for an answer, an error or the timeout; once
 * connected, it reads, cuts the stream into frames, deciphers them for the delegate, then writes
 * at most one queued packet. Both cipher chains depend on packet order, so frames are deciphered
 * once as they arrive, and an enciphered packet is finished before another starts. Closing clears
 * the delegate and gives up a reference, which may destroy the socket.
 */
#include "Network/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace {

constexpr const char* kTag = "CTcpSocket";
// A packet as the socket builds or cuts it: the largest frame plus the key
// of a first packet and the word padding of the cipher.
constexpr size_t kPacketRoom = SOCKET_BUFFER + SOCKET_KEY_SIZE + SOCKET_CIPHER_SPARE;
constexpr unsigned long kNoAddress = 0xFFFFFFFFul;

CTcpSocket::SendFunction g_send = nullptr;
CTcpSocket::PendingErrorFunction g_pendingError = nullptr;

eng::Scheduler* PollScheduler() {
    return eng::Director::shared().getScheduler();
}

uint16_t ReadHalf(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

void WriteHalf(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

// Zero-timeout readiness test; poll() has no descriptor limit.
short PollNow(int fd, short events) {
    if (fd < 0) {
        return 0;
    }
    pollfd entry{fd, events, 0};
    if (poll(&entry, 1, 0) <= 0) {
        return 0;
    }
    return entry.revents;
}

}  // namespace

// ---- Creation ------------------------------------------------------------

CTcpSocket::CTcpSocket() = default;

// The descriptor is closed here and not through CloseSocket, which would also call release() on an
// object already being destroyed. The delegate is cleared first, so nothing is reported from here.
CTcpSocket::~CTcpSocket() {
    m_pDelegate = nullptr;
    StopPoll();
    m_SendQueue.clear();
    if (m_hSocket >= 0) {
        close(m_hSocket);
        m_hSocket = -1;
    }
    ENG_LOGI(kTag, "CTcpSocket[%d] - Socket removed", m_nConnectCount);
    ENG_LOGI(kTag, "CTcpSocket----release()");
}

CTcpSocket* CTcpSocket::createconnect(CTcpSocketDelegate* delegate, const char* host, unsigned short port,
                                      long timeoutSeconds) {
    return createconnectToServer(delegate, TranslateAddr(host), port, timeoutSeconds);
}

CTcpSocket* CTcpSocket::createconnectToServer(CTcpSocketDelegate* delegate, unsigned long address,
                                              unsigned short port, long timeoutSeconds) {
    CTcpSocket* socket = new CTcpSocket();
    socket->initWithListener(delegate, address, port, timeoutSeconds);
    return socket;
}

// Starts in the connected state with no dialing and no poll, so FeedReceivedBytes can push bytes
// through the normal cutting and deciphering path.
CTcpSocket* CTcpSocket::createDetached(CTcpSocketDelegate* delegate) {
    CTcpSocket* socket = new CTcpSocket();
    socket->m_pDelegate = delegate;
    socket->m_nState = STATE_CONNECTED;
    return socket;
}

// Returns the IPv4 address in network byte order. Dotted text is converted directly; any other
// name goes to getaddrinfo, which blocks the calling thread until it answers, and the first IPv4
// entry wins.
unsigned long CTcpSocket::TranslateAddr(const char* host) {
    if (host == nullptr) {
        return kNoAddress;
    }
    in_addr dotted{};
    if (inet_pton(AF_INET, host, &dotted) == 1) {
        return dotted.s_addr;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    unsigned long address = kNoAddress;
    if (getaddrinfo(host, nullptr, &hints, &found) == 0) {
        for (addrinfo* item = found; item != nullptr; item = item->ai_next) {
            if (item->ai_family == AF_INET) {
                address = reinterpret_cast<const sockaddr_in*>(item->ai_addr)->sin_addr.s_addr;
                break;
            }
        }
        freeaddrinfo(found);
    }
    return address;
}

void CTcpSocket::SetSystemHooks(SendFunction send, PendingErrorFunction pendingError) {
    g_send = send;
    g_pendingError = pendingError;
}

long CTcpSocket::SystemSend(int fd, const void* bytes, size_t size, int flags) {
    return long(::send(fd, bytes, size, flags));
}

int CTcpSocket::SystemPendingError(int fd) {
    int error = 0;
    socklen_t length = sizeof(error);
    // Reading SO_ERROR also clears it, so one call must decide the outcome. The -1 of a failed
    // query is non-zero too and makes IsConnected report a failed connect.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return -1;
    }
    return error;
}

bool CTcpSocket::initWithListener(CTcpSocketDelegate* delegate, unsigned long address, unsigned short port,
                                  long timeoutSeconds) {
    m_pDelegate = delegate;
    return bRequestConnect(address, port, timeoutSeconds);
}

bool CTcpSocket::bRequestConnect(unsigned long address, unsigned short port, long timeoutSeconds) {
    if (m_nState == STATE_CONNECTING || m_nState == STATE_CONNECTED) {
        return false;
    }
    m_fTimeout = float(timeoutSeconds);
    m_fElapsed = 0.0f;
    const bool started = bConnect(address, port);
    // A connect that cannot start is still polled, so that the owner hears
    // of it on the first poll (never from inside the creator, whose result
    // the owner does not hold yet).
    m_bStartFailed = !started;
    StartPoll();
    m_nState = STATE_CONNECTING;
    ++m_nConnectCount;
    if (started) {
        ENG_LOGI(kTag, "CTcpSocket[%d] - create", m_nConnectCount);
    } else {
        ENG_LOGW(kTag, "CTcpSocket[%d] - connect cannot start", m_nConnectCount);
    }
    return started;
}

bool CTcpSocket::bInit() {
    // An older descriptor is closed before its number is overwritten. Every failure below leaves
    // m_hSocket at -1, which the other methods read as no socket.
    if (m_hSocket >= 0) {
        close(m_hSocket);
        m_hSocket = -1;
    }
    m_hSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_hSocket < 0) {
        return false;
    }
    // The current flags are read first so that O_NONBLOCK is added without dropping the others.
    // Non-blocking mode lets connect, recv and send return at once instead of holding up the poll;
    // TCP_NODELAY sends small packets without gathering them.
    const int flags = fcntl(m_hSocket, F_GETFL, 0);
    const int noDelay = 1;
    if (flags < 0 || fcntl(m_hSocket, F_SETFL, flags | O_NONBLOCK) != 0 ||
        setsockopt(m_hSocket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay)) != 0) {
        close(m_hSocket);
        m_hSocket = -1;
        return false;
    }
    return true;
}

bool CTcpSocket::bConnect(unsigned long address, unsigned short port) {
    // The all-ones address is what a failed name lookup leaves: there is
    // nobody to dial.
    if (address == kNoAddress) {
        return false;
    }
    if (m_hSocket < 0 && !bInit()) {
        return false;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = in_addr_t(address);
    if (connect(m_hSocket, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0) {
        return true;
    }
    // EINPROGRESS is the normal answer of a non-blocking connect: the handshake goes on and
    // IsConnected finds out how it ended.
    return errno == EINPROGRESS;
}

// ---- Readiness and raw I/O -------------------------------------------------

int CTcpSocket::IsConnected() {
    // Not writable yet means the handshake still runs. A failed connect also wakes the poll, so
    // readiness alone proves nothing and the pending error has to be read.
    if (PollNow(m_hSocket, POLLOUT) == 0) {
        return STATE_CONNECTING;
    }
    const int error = (g_pendingError != nullptr ? g_pendingError : &SystemPendingError)(m_hSocket);
    if (error != 0) {
        // Refused, timed out, unreachable...: any pending error is a failed
        // connect, never a connection.
        return STATE_CONNECT_FAILED;
    }
    return STATE_CONNECTED;
}

bool CTcpSocket::IsReadable() {
    // Hang-up and error count as readable so that runRead is called, gets 0 or -1 from recv and
    // reports the loss.
    return (PollNow(m_hSocket, POLLIN) & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool CTcpSocket::IsWriteable() {
    return (PollNow(m_hSocket, POLLOUT) & (POLLOUT | POLLHUP | POLLERR)) != 0;
}

long CTcpSocket::ReadData(void* buffer, size_t size) {
    if (m_hSocket < 0) {
        return -1;
    }
    return long(recv(m_hSocket, buffer, size, 0));
}

long CTcpSocket::WriteData(const void* buffer, size_t size) {
    if (m_hSocket < 0) {
        return -1;
    }
    // A peer that has gone must not raise SIGPIPE: the failed send is
    // reported as a lost link instead.
    return (g_send != nullptr ? g_send : &SystemSend)(m_hSocket, buffer, size, MSG_NOSIGNAL);
}

// ---- Queue and writing -----------------------------------------------------

bool CTcpSocket::SendSocketData(unsigned short main, unsigned short sub, const void* data,
                                unsigned short size) {
    if (size > SOCKET_PACKET) {
        ENG_LOGE(kTag, "CTcpSocket[%d] - packet %u/%u refused: %u bytes of data, at most %u", m_nConnectCount,
                 unsigned(main), unsigned(sub), unsigned(size), SOCKET_PACKET);
        return false;
    }
    if (size > 0 && data == nullptr) {
        ENG_LOGE(kTag, "CTcpSocket[%d] - packet %u/%u refused: no data", m_nConnectCount, unsigned(main),
                 unsigned(sub));
        return false;
    }
    QueuedPacket packet;
    packet.wMainCmdID = main;
    packet.wSubCmdID = sub;
    packet.wDataSize = size;
    if (size > 0) {
        // The queue owns a copy, so the caller may reuse its bytes at once. The state is not
        // tested: packets queued while dialing wait until the link is up.
        packet.pData = std::make_unique<uint8_t[]>(size);
        std::memcpy(packet.pData.get(), data, size);
    }
    m_SendQueue.push_back(std::move(packet));
    return true;
}

bool CTcpSocket::SendSocketDataNow(unsigned short main, unsigned short sub, const void* data,
                                   unsigned short size) {
    if (m_nState != STATE_CONNECTED || size > SOCKET_PACKET || (size > 0 && data == nullptr)) {
        return false;
    }
    // A failed write reports the loss and lets go of the owner's reference:
    // this call keeps the socket alive until it returns.
    retain();
    // Older bytes go first: the unsent tail, then the queue, then this packet. FlushUnsentTail
    // also returns true when bytes remain, so the tail is tested again.
    bool written = !HasUnsentTail() || (FlushUnsentTail() && !HasUnsentTail());
    while (written && m_nState == STATE_CONNECTED && !m_SendQueue.empty()) {
        QueuedPacket head = std::move(m_SendQueue.front());
        m_SendQueue.pop_front();
        // SendData returns true even when the write lost the link, so the state is tested as well.
        written = SendData(head.wMainCmdID, head.wSubCmdID, head.pData.get(), head.wDataSize) &&
                  m_nState == STATE_CONNECTED && !HasUnsentTail();
    }
    written = written && m_nState == STATE_CONNECTED && SendData(main, sub, data, size) &&
              m_nState == STATE_CONNECTED;
    release();
    return written;
}

// Refuses only before EncryptBuffer runs, because enciphering moves the key chain and the same
// packet could not be enciphered again for a retry. False therefore means that the cipher is
// unchanged and the packet may be offered again.
bool CTcpSocket::SendData(unsigned short main, unsigned short sub, const void* data, unsigned short size) {
    // A packet still half written must go out whole before any other.
    if (size > SOCKET_PACKET || HasUnsentTail() || !IsWriteable()) {
        return false;
    }
    uint8_t buffer[kPacketRoom];
    WriteHalf(buffer + 4, main);
    WriteHalf(buffer + 6, sub);
    if (size > 0) {
        std::memcpy(buffer + SOCKET_HEAD_SIZE, data, size);
    }
    // Fills in bytes 0 to 3 and returns 4 more than it was given for the first packet: with 10
    // data bytes, 18 goes in and 22 comes out, with the key at offset 8.
    const uint32_t length = m_Cipher.EncryptBuffer(buffer, SOCKET_HEAD_SIZE + size, sizeof(buffer));
    SendDataBuffer(buffer, length);
    // True once written, and also when the write failed and the socket
    // has reported the loss and closed.
    return true;
}

// Sends until all is taken, the send buffer is full or the link fails, and counts progress in
// done. False means a lost link only. With 100 bytes, 60 taken and then EAGAIN, done is 60 and the
// result true.
bool CTcpSocket::WriteWhileTaken(const uint8_t* bytes, size_t length, size_t* done) {
    while (*done < length) {
        const long written = WriteData(bytes + *done, length - *done);
        if (written > 0) {
            *done += size_t(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A full send buffer is not a lost link.
        return written == 0 || errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

bool CTcpSocket::SendDataBuffer(const uint8_t* bytes, size_t length) {
    size_t done = 0;
    if (!WriteWhileTaken(bytes, length, &done)) {
        LoseConnection();
        return false;
    }
    if (done < length) {
        // The send buffer is full: the rest goes out on the next writable
        // frame, before anything else.
        m_UnsentTail.assign(bytes + done, bytes + length);
        m_dwTailSent = 0;
    }
    return true;
}

bool CTcpSocket::FlushUnsentTail() {
    if (!WriteWhileTaken(m_UnsentTail.data(), m_UnsentTail.size(), &m_dwTailSent)) {
        LoseConnection();
        return false;
    }
    if (m_dwTailSent < m_UnsentTail.size()) {
        return true;
    }
    m_UnsentTail.clear();
    m_dwTailSent = 0;
    return true;
}

void CTcpSocket::runWrite() {
    // Finishing a half-written packet is this frame's write.
    if (HasUnsentTail()) {
        FlushUnsentTail();
        return;
    }
    if (m_SendQueue.empty()) {
        return;
    }
    QueuedPacket head = std::move(m_SendQueue.front());
    m_SendQueue.pop_front();
    if (!SendData(head.wMainCmdID, head.wSubCmdID, head.pData.get(), head.wDataSize)) {
        // SendData only read from the packet, so a refused one goes back whole to the front and
        // keeps its place in the order.
        m_SendQueue.push_front(std::move(head));
    }
}

// ---- Reading ---------------------------------------------------------------

bool CTcpSocket::runRead() {
    CompactReceived();
    // Reads behind the bytes already held. Any result of 0 or below ends the link, even a recv
    // with nothing waiting, so runSchedule calls this only after IsReadable.
    const long received = ReadData(m_cbRecvBuffer + m_dwRecvSize, RECV_BUFFER_SIZE - m_dwRecvSize);
    if (received <= 0) {
        LoseConnection();
        return false;
    }
    m_dwRecvSize += uint32_t(received);
    return CutPackets();
}

bool CTcpSocket::FeedReceivedBytes(const uint8_t* bytes, size_t size) {
    if (m_nState != STATE_CONNECTED) {
        return false;
    }
    CompactReceived();
    const size_t take = std::min<size_t>(size, RECV_BUFFER_SIZE - m_dwRecvSize);
    if (take == 0 || bytes == nullptr) {
        LoseConnection();
        return false;
    }
    std::memcpy(m_cbRecvBuffer + m_dwRecvSize, bytes, take);
    m_dwRecvSize += uint32_t(take);
    return CutPackets();
}

void CTcpSocket::CompactReceived() {
    if (m_dwRecvOffset == 0) {
        return;
    }
    m_dwRecvSize -= m_dwRecvOffset;
    std::memmove(m_cbRecvBuffer, m_cbRecvBuffer + m_dwRecvOffset, m_dwRecvSize);
    m_dwRecvOffset = 0;
}

bool CTcpSocket::CutPackets() {
    // Packets are taken from the read offset on; what is left moves to the
    // front once, when the cut ends. The offset lives in the socket, not
    // here, so that the buffer is consistent during every delegate call.
    bool connected = true;
    // Example: 20 bytes are held and the first frame is 12 long. It is cut, 8 stay, and if their
    // header says 16 the loop stops until more arrive.
    while (GetHeldBytes() >= SOCKET_HEAD_SIZE) {
        const uint8_t* head = m_cbRecvBuffer + m_dwRecvOffset;
        const uint16_t size = ReadHalf(head + 2);
        if (size < SOCKET_HEAD_SIZE) {
            // Shorter than its own header: the stream is broken and could
            // never move on.
            ENG_LOGE(kTag, "CTcpSocket[%d] - broken stream: packet size %u", m_nConnectCount, unsigned(size));
            CompactReceived();
            LoseConnection();
            return false;
        }
        if (head[0] != SOCKET_KIND || size > SOCKET_BUFFER || GetHeldBytes() < size) {
            break;
        }
        uint8_t packet[kPacketRoom];
        // Works on a copy because CrevasseBuffer zeroes up to 3 bytes after the packet, which in
        // the receive buffer can be the start of the next frame. The size test above keeps the
        // copy within 8200 of the 8207 bytes.
        std::memcpy(packet, head, size);
        m_dwRecvOffset += size;
        m_Cipher.CrevasseBuffer(packet, size, sizeof(packet));

        CMD_Command command{ReadHalf(packet + 4), ReadHalf(packet + 6)};
        const auto dataSize = static_cast<unsigned short>(size - SOCKET_HEAD_SIZE);
        if (command.wMainCmdID != NET_MAIN_CONTROL) {
            ReturnReadData(command, packet + SOCKET_HEAD_SIZE, dataSize);
        } else if (command.wSubCmdID == NET_CONTROL_ECHO) {
            // The probe's data goes back ahead of the queue, enciphered anew with the send chain.
            // While a tail waits or the socket is not writable, SendData refuses and no answer is
            // sent.
            SendData(command.wMainCmdID, command.wSubCmdID, packet + SOCKET_HEAD_SIZE, dataSize);
        }
        // Closed by the owner inside its call, or lost while echoing.
        if (m_nState != STATE_CONNECTED) {
            connected = false;
            break;
        }
    }
    CompactReceived();
    return connected;
}

// ---- The poll ----------------------------------------------------------------

void CTcpSocket::runSchedule(float dt) {
    switch (m_nState) {
        case STATE_CONNECTED:
            if (IsReadable() && !runRead()) {
                return;
            }
            if (m_nState == STATE_CONNECTED && (HasUnsentTail() || !m_SendQueue.empty()) && IsWriteable()) {
                runWrite();
            }
            break;
        case STATE_CONNECTING: {
            // A failed start may have left no descriptor, which IsConnected would report as still
            // connecting until the timeout.
            const int result = m_bStartFailed ? STATE_CONNECT_FAILED : IsConnected();
            if (result == STATE_CONNECTED) {
                // The state is set before the report, so the delegate can already call
                // SendSocketDataNow from inside it.
                m_nState = STATE_CONNECTED;
                ReturnConnectState(SOCKET_CONNECTED);
            } else if (result == STATE_CONNECT_FAILED) {
                // Poll and state are settled before the report, so a Close() from the delegate
                // returns early and the reference is dropped once, by CloseSocket below.
                StopPoll();
                m_nState = STATE_CONNECT_FAILED;
                ReturnConnectState(SOCKET_CONNECT_FAILED);
                CloseSocket();
            } else if (m_fElapsed > m_fTimeout) {
                // Elapsed time is compared before dt is added and must exceed the limit: with 5
                // seconds and polls 0.5 apart, the twelfth poll sees 5.5 and gives up.
                StopPoll();
                m_nState = STATE_TIMED_OUT;
                m_fElapsed = 0.0f;
                ReturnConnectState(SOCKET_CONNECT_TIMEOUT);
                Disconnect();
            } else {
                m_fElapsed += dt;
            }
            break;
        }
        default:
            break;
    }
}

void CTcpSocket::StartPoll() {
    if (m_bPolling) {
        return;
    }
    if (eng::Scheduler* scheduler = PollScheduler()) {
        m_bPolling = true;
        scheduler->schedule(ENG_SCHEDULE(CTcpSocket::runSchedule), this, 0.0f, false);
    }
}

void CTcpSocket::StopPoll() {
    if (!m_bPolling) {
        return;
    }
    m_bPolling = false;
    if (eng::Scheduler* scheduler = PollScheduler()) {
        scheduler->unschedule(ENG_SCHEDULE(CTcpSocket::runSchedule), this);
    }
}

// ---- Reports and closing -----------------------------------------------------

void CTcpSocket::LoseConnection() {
    // The idle state makes a Close() from inside the report do nothing. CloseSocket comes after
    // the report because it forgets the delegate and may destroy the socket.
    StopPoll();
    m_nState = STATE_IDLE;
    ReturnConnectState(SOCKET_DISCONNECTED);
    CloseSocket();
}

void CTcpSocket::ReturnConnectState(CSocketStatus status) {
    if (m_pDelegate != nullptr) {
        m_pDelegate->OnSocketConnectState(status);
    }
}

void CTcpSocket::ReturnReadData(CMD_Command command, void* data, unsigned short size) {
    if (m_pDelegate != nullptr) {
        m_pDelegate->OnSocketRead(command, data, size);
    }
}

// The owner's way to end the link: nothing is reported, and a second call returns early, so the
// reference is not dropped twice.
void CTcpSocket::Close() {
    ENG_LOGI(kTag, "CTcpSocket----Close()");
    if (m_nState != STATE_CONNECTING && m_nState != STATE_CONNECTED) {
        return;
    }
    StopPoll();
    m_nState = STATE_IDLE;
    CloseSocket();
}

void CTcpSocket::CloseSocket() {
    if (m_hSocket >= 0) {
        close(m_hSocket);
        m_hSocket = -1;
        ENG_LOGI(kTag, "---------CTcpSocket[%d] - Socket close", m_nConnectCount);
    }
    // The delegate is forgotten before release(), so a socket still held elsewhere reports nothing
    // more to it. release() stays last, as it may destroy the object.
    m_pDelegate = nullptr;
    release();
}

void CTcpSocket::Disconnect() {
    if (m_hSocket >= 0) {
        ENG_LOGI(kTag, "CTcpSocket - dddddd");
        CloseSocket();
    }
}
