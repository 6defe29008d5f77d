/*
 * Runs a TCP server on the loopback address in one thread that polls a wake pipe, the listener and
 * every connection. Bytes read are cut into frames, deciphered, logged and handed to the handler
 * chosen by command, and replies are enciphered and written on the caller's thread. Closing is
 * split in two: callers only mark a connection and write to the pipe, and the loop, or stop()
 * after the join, closes the descriptor. m_mutex guards connections and log, m_handlerMutex the
 * handlers; neither is held while a handler runs, so handlers may call back into the server.
 */
#include "servers/base/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "engine/base/Log.h"

namespace loopback {
namespace {

constexpr const char* kTag = "loopback";
// How long a write may wait for room in the socket before the connection
// counts as stuck.
constexpr int kWriteWaitMs = 2000;
// The longest the loop sleeps when nothing arrives. A close mark set without a wake byte, as
// flushAllHeld() does, is noticed after this time at the latest if the loop is idle.
constexpr int kPollMs = 100;
// While packets are merged the loop turns (and writes what it holds) this often.
constexpr int kMergePollMs = 25;
// The pause between the two parts of a split packet, so that they arrive apart.
constexpr int kSplitGapMs = 3;
// A connection holding this much writes it at once, merged or not.
constexpr size_t kMaxHeldBytes = 16384;

// Packs both numbers into one map key, main in the low half: main 1, sub 2 gives 0x00020001.
uint32_t commandKey(uint16_t main, uint16_t sub) {
    return uint32_t(main) | (uint32_t(sub) << 16);
}

bool setNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

// Lives in m_connections behind a unique_ptr and is used under m_mutex. Only endConnection()
// closes fd and erases the entry.
struct Server::Connection {
    ConnectionId id = 0;
    int fd = -1;
    ServerCipher cipher;
    // Bytes received but not yet cut into frames; an incomplete frame waits here for the next
    // read.
    std::vector<uint8_t> input;
    std::any state;
    // Once set, send() and sendRaw() refuse and the loop reads no more from it; the loop ends the
    // connection on its next turn.
    bool closeRequested = false;
    // Makes endConnection() drop held packets and close hard. It is set together with
    // closeRequested, the flag the loop looks for.
    bool resetRequested = false;
    std::vector<uint8_t> held;  // packets merged, not yet written
};

Server::Server() = default;

Server::~Server() {
    stop();
}

bool Server::start(uint16_t port) {
    if (m_running.load()) {
        return false;
    }
    m_listenFd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_listenFd < 0) {
        return false;
    }
    const int on = 1;
    // Lets a new server bind a fixed port again while old connections on it are still in
    // TIME_WAIT.
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // getsockname() reads back the port the system chose when 0 was asked for. The pipe is made
    // last, so a failure at any step leaves only the listener to close.
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listenFd, 16) != 0 || !setNonBlocking(m_listenFd) ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(m_wakeFds) != 0) {
        ENG_LOGE(kTag, "cannot listen on port %u: errno %d", unsigned(port), errno);
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    // The loop drains the pipe until read() fails; with a blocking read end it would hang there
    // once the pipe is empty.
    setNonBlocking(m_wakeFds[0]);
    m_port = ntohs(address.sin_port);
    // Must be set before the thread starts, since run() leaves as soon as it sees false.
    m_running.store(true);
    m_thread = std::thread([this] { run(); });
    return true;
}

void Server::stop() {
    // The exchange lets just one caller do the shutdown; a second call, or one without a
    // successful start(), returns at once.
    if (!m_running.exchange(false)) {
        return;
    }
    const char wake = 1;
    [[maybe_unused]] ssize_t ignored = write(m_wakeFds[1], &wake, 1);
    // The loop polls the listener, the pipe and the connections, so it has to be finished before
    // their descriptors are closed below.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // The ids are copied first because endConnection() takes m_mutex itself and erases from the
    // map. The close handlers of these connections run on the thread that called stop().
    std::vector<ConnectionId> ids;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [id, connection] : m_connections) {
            ids.push_back(id);
        }
    }
    for (ConnectionId id : ids) {
        endConnection(id, false);
    }
    ::close(m_listenFd);
    ::close(m_wakeFds[0]);
    ::close(m_wakeFds[1]);
    m_listenFd = -1;
    m_wakeFds[0] = m_wakeFds[1] = -1;
}

void Server::on(uint16_t main, uint16_t sub, Handler handler) {
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    m_handlers[commandKey(main, sub)] = std::move(handler);
}

void Server::script(uint16_t main, uint16_t sub, std::vector<Reply> replies) {
    // The replies are moved into the handler, so they live as long as it stays registered. Each
    // goes through send() and thus follows the write fault in force.
    on(main, sub, [replies = std::move(replies)](Server& server, ConnectionId connection, const Packet&) {
        for (const Reply& reply : replies) {
            server.send(connection, reply.main, reply.sub, reply.data);
        }
    });
}

void Server::onUnhandled(Handler handler) {
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    m_unhandled = std::move(handler);
}

void Server::onAccept(ConnectionEvent handler) {
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    m_onAccept = std::move(handler);
}

void Server::onClosed(ConnectionEvent handler) {
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    m_onClosed = std::move(handler);
}

// Continues after partial writes. The deadline covers the whole buffer, not each attempt, and is
// checked only when the socket is full or the call was interrupted. On false, part of the bytes
// may already be out. Callers hold m_mutex, so a client that doesn't read can block the other
// users of that lock for about kWriteWaitMs.
bool Server::writeAll(Connection& connection, const uint8_t* bytes, size_t size) {
    size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteWaitMs);
    while (done < size) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would end the process.
        const ssize_t n = ::send(connection.fd, bytes + done, size - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) &&
            std::chrono::steady_clock::now() < deadline) {
            pollfd wait{connection.fd, POLLOUT, 0};
            poll(&wait, 1, 10);
            continue;
        }
        return false;
    }
    return true;
}

bool Server::flushHeld(Connection& connection) {
    if (connection.held.empty()) {
        return true;
    }
    std::vector<uint8_t> bytes;
    // The buffer is emptied before the write, so a failed flush is not tried again with bytes that
    // may be partly sent.
    bytes.swap(connection.held);
    return writeAll(connection, bytes.data(), bytes.size());
}

void Server::flushAllHeld() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [id, connection] : m_connections) {
        if (!connection->held.empty() && !flushHeld(*connection)) {
            // Part of a frame may be missing from the stream now, so the connection is given up;
            // the loop closes it on a later turn.
            connection->closeRequested = true;
        }
    }
}

// Under Merge, true can mean that the frame is merely held, not written. Both other modes flush
// held bytes first, because frames must leave in the order they were enciphered.
bool Server::writeFrame(Connection& connection, const std::vector<uint8_t>& frame) {
    switch (m_writeFault.load()) {
        case WriteFault::Merge:
            connection.held.insert(connection.held.end(), frame.begin(), frame.end());
            return connection.held.size() < kMaxHeldBytes || flushHeld(connection);
        case WriteFault::Split:
            if (flushHeld(connection) && frame.size() >= 2) {
                // The cut runs from 1 to size - 1, so neither part is empty. For a 12-byte frame,
                // count 0 cuts after 1 byte, count 10 after 11, and count 11 after 1 again.
                const size_t cut = 1 + m_splitCount++ % (frame.size() - 1);
                if (!writeAll(connection, frame.data(), cut)) {
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(kSplitGapMs));
                return writeAll(connection, frame.data() + cut, frame.size() - cut);
            }
            break;
        case WriteFault::None:
            break;
    }
    return flushHeld(connection) && writeAll(connection, frame.data(), frame.size());
}

void Server::setWriteFault(WriteFault fault) {
    // The mode is stored before the flush. writeFrame() reads it under m_mutex, so a send that
    // still saw Merge has added its frame before flushAllHeld() gets the lock.
    m_writeFault.store(fault);
    if (fault != WriteFault::Merge) {
        flushAllHeld();
    }
}

// Marks connections and returns before they are closed. Those already marked are neither counted
// nor changed, so a pending orderly close does not become a reset here.
size_t Server::endAll(bool withReset) {
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [id, connection] : m_connections) {
            if (!connection->closeRequested) {
                connection->closeRequested = true;
                connection->resetRequested = withReset;
                ++count;
            }
        }
    }
    // The byte's value is irrelevant; it only makes the pipe readable so that poll() returns at
    // once.
    const char wake = 1;
    [[maybe_unused]] ssize_t ignored = write(m_wakeFds[1], &wake, 1);
    return count;
}

namespace {
int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

void Server::stallFor(int ms) {
    // Each call replaces the previous end time, so 0 or a negative value ends a running stall.
    m_stallUntilMs.store(steadyMs() + (ms > 0 ? ms : 0));
}

size_t Server::resetAll() {
    return endAll(true);
}

size_t Server::closeAll() {
    return endAll(false);
}

bool Server::send(ConnectionId id, uint16_t main, uint16_t sub, const void* data, size_t size) {
    // Enciphering and writing share one lock. The cipher's chain moves with each packet, so two
    // threads sending at once must not write in another order than they enciphered.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_connections.find(id);
    if (found == m_connections.end() || found->second->closeRequested) {
        return false;
    }
    Connection& connection = *found->second;
    const std::vector<uint8_t> frame =
        connection.cipher.encipher(main, sub, static_cast<const uint8_t*>(data), size);
    if (frame.empty()) {
        return false;
    }
    return writeFrame(connection, frame);
}

std::vector<uint8_t> Server::encipher(ConnectionId id, uint16_t main, uint16_t sub,
                                      const std::vector<uint8_t>& data) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_connections.find(id);
    if (found == m_connections.end()) {
        return {};
    }
    return found->second->cipher.encipher(main, sub, data.data(), data.size());
}

bool Server::sendRaw(ConnectionId id, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_connections.find(id);
    if (found == m_connections.end() || found->second->closeRequested) {
        return false;
    }
    // Held packets were enciphered earlier and go first. The bytes themselves bypass the write
    // fault: they are neither split nor merged.
    return flushHeld(*found->second) && writeAll(*found->second, bytes.data(), bytes.size());
}

bool Server::sendTruncatedThenClose(ConnectionId id, uint16_t main, uint16_t sub,
                                    const std::vector<uint8_t>& data, size_t cut) {
    std::vector<uint8_t> frame = encipher(id, main, sub, data);
    // `cut` counts bytes of the finished frame, header included, and must leave at least one off.
    // With 0 nothing is written and the connection just closes.
    if (frame.empty() || cut >= frame.size()) {
        return false;
    }
    frame.resize(cut);
    return sendRaw(id, frame) && close(id);
}

bool Server::close(ConnectionId id) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_connections.find(id);
        if (found == m_connections.end()) {
            return false;
        }
        // Only marked here: the loop may be polling the descriptor. Asking again before the loop
        // gets to it still returns true.
        found->second->closeRequested = true;
    }
    const char wake = 1;
    [[maybe_unused]] ssize_t ignored = write(m_wakeFds[1], &wake, 1);
    return true;
}

bool Server::reset(ConnectionId id) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_connections.find(id);
        if (found == m_connections.end()) {
            return false;
        }
        found->second->closeRequested = true;
        found->second->resetRequested = true;
    }
    const char wake = 1;
    [[maybe_unused]] ssize_t ignored = write(m_wakeFds[1], &wake, 1);
    return true;
}

std::any* Server::state(ConnectionId id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_connections.find(id);
    // The pointer outlives the lock. Other connections coming and going don't move it, since the
    // map holds pointers, but endConnection() destroys it.
    return found == m_connections.end() ? nullptr : &found->second->state;
}

std::vector<Received> Server::received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

size_t Server::receivedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // After 5000 frames, for example, 2048 have been dropped and 2952 are kept, which still gives
    // 5000.
    return m_logDropped + m_log.size();
}

std::vector<ConnectionId> Server::accepted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

std::vector<ConnectionId> Server::open() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<ConnectionId> ids;
    for (const auto& [id, connection] : m_connections) {
        if (!connection->closeRequested) {
            ids.push_back(id);
        }
    }
    return ids;
}

bool Server::isOpen(ConnectionId id) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_connections.find(id);
    return found != m_connections.end() && !found->second->closeRequested;
}

// An id already gone returns early, so the close handler runs once per connection. By then the
// entry is erased: within the handler, state() gives null and send() false for this id.
void Server::endConnection(ConnectionId id, bool withReset) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_connections.find(id);
        if (found == m_connections.end()) {
            return;
        }
        if (withReset || found->second->resetRequested) {
            // Lingering on with a zero timeout makes close() discard unsent data and send a reset
            // rather than a FIN.
            const linger hard{1, 0};
            setsockopt(found->second->fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
        } else {
            flushHeld(*found->second);
        }
        ::close(found->second->fd);
        m_connections.erase(found);
    }
    raise(m_onClosed, id);
}

void Server::raise(const ConnectionEvent& event, ConnectionId id) {
    ConnectionEvent copy;
    {
        std::lock_guard<std::mutex> lock(m_handlerMutex);
        copy = event;
    }
    if (copy) {
        copy(*this, id);
    }
}

void Server::acceptAll() {
    // The listener is non-blocking, so the loop takes every waiting client and ends when accept()
    // has none left.
    for (;;) {
        const int fd = accept(m_listenFd, nullptr, nullptr);
        if (fd < 0) {
            return;
        }
        setNonBlocking(fd);
        const int on = 1;
        // Without this the system could hold back the second part of a split packet until the
        // first is acknowledged, or join small packets.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        ConnectionId id = 0;
        {
            // The connection is registered before the accept handler runs, so that handler can
            // already use state() or close() with the id.
            std::lock_guard<std::mutex> lock(m_mutex);
            id = m_nextId++;
            auto connection = std::make_unique<Connection>();
            connection->id = id;
            connection->fd = fd;
            m_connections.emplace(id, std::move(connection));
            m_accepted.push_back(id);
        }
        raise(m_onAccept, id);
    }
}

// Called under m_mutex. On false, `frames` may still hold good frames that came before the end or
// the broken one; run() dispatches them before closing.
bool Server::readFrom(Connection& connection, std::vector<Received>& frames) {
    uint8_t chunk[16384];
    // Frames that came before the end of the stream are still taken (a last
    // word written just before the close).
    bool ended = false;
    for (;;) {
        const ssize_t n = recv(connection.fd, chunk, sizeof(chunk), 0);
        if (n == 0) {
            ended = true;
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                ended = true;
            }
            break;
        }
        connection.input.insert(connection.input.end(), chunk, chunk + n);
    }

    // Cut whole frames. The client's first frame may be 4 bytes longer.
    std::vector<uint8_t>& input = connection.input;
    size_t at = 0;
    while (input.size() - at >= 4) {
        // The size is little-endian and counts the whole frame: bytes 0x10, 0x01 give 16 + 256 =
        // 272. It is checked before waiting for the rest, so a bad header fails at once.
        const size_t size = size_t(input[at + 2]) | (size_t(input[at + 3]) << 8);
        const size_t limit = connection.cipher.hasKey() ? SOCKET_BUFFER : SOCKET_BUFFER + SOCKET_KEY_SIZE;
        if (input[at] != SOCKET_KIND || size < SOCKET_HEAD_SIZE || size > limit) {
            ENG_LOGW(kTag, "connection %d: broken frame header, closing", connection.id);
            m_brokenFrames.fetch_add(1);
            return false;
        }
        if (input.size() - at < size) {
            break;
        }
        Received frame;
        frame.connection = connection.id;
        if (!connection.cipher.decipher(input.data() + at, size, frame.packet)) {
            ENG_LOGW(kTag, "connection %d: frame cannot be deciphered, closing", connection.id);
            m_brokenFrames.fetch_add(1);
            return false;
        }
        at += size;
        if (m_log.size() >= kKeptFrames) {
            // The older half goes at once, so that dropping stays cheap.
            m_log.erase(m_log.begin(), m_log.begin() + std::ptrdiff_t(kKeptFrames / 2));
            m_logDropped += kKeptFrames / 2;
        }
        m_log.push_back(frame);
        frames.push_back(std::move(frame));
    }
    // Removes all the frames cut in this call in one go; the tail of an unfinished frame moves to
    // the front.
    input.erase(input.begin(), input.begin() + std::ptrdiff_t(at));
    return !ended;
}

void Server::dispatch(const Received& frame) {
    if (m_silent.load()) {
        return;
    }
    // The handler is copied and called without the lock, so it may replace itself through on()
    // while it runs.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_handlerMutex);
        auto found = m_handlers.find(commandKey(frame.packet.main, frame.packet.sub));
        if (found != m_handlers.end()) {
            handler = found->second;
        } else {
            handler = m_unhandled;
        }
    }
    if (handler) {
        handler(*this, frame.connection, frame.packet);
    }
}

void Server::run() {
    while (m_running.load()) {
        std::vector<pollfd> fds;
        std::vector<ConnectionId> ids;
        std::vector<ConnectionId> closing;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& [id, connection] : m_connections) {
                if (connection->closeRequested) {
                    closing.push_back(id);
                }
            }
        }
        for (ConnectionId id : closing) {
            // A requested reset still happens despite the false, because endConnection() also
            // looks at resetRequested.
            endConnection(id, false);
        }
        flushAllHeld();
        // The pipe and the listener take slots 0 and 1, so the connection ids[i] is at fds[i + 2].
        // Clients accepted further down are not in this list and are first polled on the next
        // turn.
        fds.push_back({m_wakeFds[0], POLLIN, 0});
        fds.push_back({m_listenFd, POLLIN, 0});
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& [id, connection] : m_connections) {
                fds.push_back({connection->fd, POLLIN, 0});
                ids.push_back(id);
            }
        }
        const bool merging = m_writeFault.load() == WriteFault::Merge;
        if (poll(fds.data(), fds.size(), merging ? kMergePollMs : kPollMs) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (read(m_wakeFds[0], drain, sizeof(drain)) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) {
            acceptAll();
        }
        for (size_t i = 0; i < ids.size(); ++i) {
            if ((fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            std::vector<Received> frames;
            bool alive = true;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Looked up again because a handler run earlier in this turn, or another thread,
                // may have asked for a close since the list was built.
                auto found = m_connections.find(ids[i]);
                if (found == m_connections.end() || found->second->closeRequested) {
                    continue;
                }
                alive = readFrom(*found->second, frames);
            }
            // The stall holds up the whole loop, so accepts, closes and other connections wait as
            // well. stop() cuts it short, and the frames already read are still dispatched.
            while (!frames.empty() && m_running.load() && steadyMs() < m_stallUntilMs.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            for (const Received& frame : frames) {
                dispatch(frame);
            }
            // Ended only after its last frames were handled, so that their handlers still find the
            // connection's state.
            if (!alive) {
                endConnection(ids[i], false);
            }
        }
    }
}

}  // namespace loopback
