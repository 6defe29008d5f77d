// A small TCP server that speaks the hall's packet format from the servers'
// side, for the demo and for tests. One thread per server runs the accept
// loop and every connection; handlers run on that thread.
//
//   Server server;
//   server.on(1, 2, [](Server& s, ConnectionId c, const Packet& p) {
//       s.send(c, 1, 100, reply.data(), reply.size());
//   });
//   server.start(0);           // 0: an ephemeral port, see port()
//   ...
//   server.stop();
//
// send(), close() and the fault helpers may be called from any thread.
// Besides handlers the server keeps a log of every frame it received, so
// tests can wait for what the client sent.
#pragma once

#include <any>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "servers/base/ServerCipher.h"

namespace loopback {

using ConnectionId = int;

// A frame the server received, as the log keeps it.
struct Received {
    ConnectionId connection = 0;
    Packet packet;
};

// An outgoing packet of a scripted reply.
struct Reply {
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> data;
};

class Server {
public:
    using Handler = std::function<void(Server&, ConnectionId, const Packet&)>;
    using ConnectionEvent = std::function<void(Server&, ConnectionId)>;

    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1:port (0 = ephemeral) and starts the thread.
    // False when the port cannot be bound or the server already runs.
    bool start(uint16_t port);
    // Closes every connection and the listener and joins the thread. Not
    // from a handler (it runs on that thread).
    void stop();
    bool running() const { return m_running.load(); }
    // The bound port (the real one after start(0)).
    uint16_t port() const { return m_port; }

    // Handler for one command; a later call replaces it. Set handlers
    // before start() or from the server thread.
    void on(uint16_t main, uint16_t sub, Handler handler);
    // Scripted reply: the packets are sent back, in order, each on its own
    // write, whenever (main, sub) arrives.
    void script(uint16_t main, uint16_t sub, std::vector<Reply> replies);
    // Frames no handler takes go here (default: none, the frame is only logged).
    void onUnhandled(Handler handler);
    void onAccept(ConnectionEvent handler);
    // Called once when a connection ends, whoever ended it.
    void onClosed(ConnectionEvent handler);

    // Enciphers and writes one packet. False when the connection is gone,
    // the client has not sent its key yet, or the data is over 8192 bytes.
    bool send(ConnectionId connection, uint16_t main, uint16_t sub, const void* data, size_t size);
    bool send(ConnectionId connection, uint16_t main, uint16_t sub, const std::vector<uint8_t>& data) {
        return send(connection, main, sub, data.data(), data.size());
    }
    // Closes a connection in the ordinary way (the client reads 0).
    bool close(ConnectionId connection);

    // Per-connection state for handlers (empty until set). Valid while the
    // connection lives; use from the server thread.
    std::any* state(ConnectionId connection);

    // ---- Fault injection ------------------------------------------------
    // Enciphers a packet without writing it (the connection's chain moves
    // on, so the bytes must then be written, whole or in parts, in order).
    std::vector<uint8_t> encipher(ConnectionId connection, uint16_t main, uint16_t sub,
                                  const std::vector<uint8_t>& data);
    // Writes bytes as they stand: split frames (one frame in two calls),
    // several frames in one segment, a broken header.
    bool sendRaw(ConnectionId connection, const std::vector<uint8_t>& bytes);
    // Writes the first `cut` bytes of a packet and then closes: a stream
    // that stops in the middle of a packet.
    bool sendTruncatedThenClose(ConnectionId connection, uint16_t main, uint16_t sub,
                                const std::vector<uint8_t>& data, size_t cut);
    // The keep-alive probe (main 0, sub 1) that the client must echo.
    bool sendKeepAlive(ConnectionId connection, const std::vector<uint8_t>& data) {
        return send(connection, NET_MAIN_CONTROL, NET_CONTROL_ECHO, data.data(), data.size());
    }
    // Closes with a reset instead of an orderly close.
    bool reset(ConnectionId connection);
    // A silent server reads and logs frames but runs no handler.
    void setSilent(bool silent) { m_silent.store(silent); }
    // How packets go out while a write fault is on: Split writes every
    // packet in two parts a moment apart, cut at a point that moves from
    // packet to packet (inside the header too); Merge holds the packets of
    // a connection back and writes them together, once per turn of the
    // server's loop. Off again, held packets go out in order.
    enum class WriteFault { None, Split, Merge };
    void setWriteFault(WriteFault fault);
    WriteFault writeFault() const { return m_writeFault.load(); }
    // Resets, or closes in the ordinary way, every open connection; returns
    // how many.
    size_t resetAll();
    size_t closeAll();
    // A stalled server: frames that come in the next `ms` are read and
    // logged, and their handlers run once the time is over.
    void stallFor(int ms);

    // ---- What happened (any thread) -------------------------------------
    // The frames received, in order: at most the last kKeptFrames of them,
    // so that a server left running for hours does not grow without bound.
    static constexpr size_t kKeptFrames = 4096;
    std::vector<Received> received() const;
    // All frames received so far (also those no longer kept).
    size_t receivedCount() const;
    // Connections accepted so far, in order (closed ones included).
    std::vector<ConnectionId> accepted() const;
    // Connections still open.
    std::vector<ConnectionId> open() const;
    bool isOpen(ConnectionId connection) const;
    // Frames from the client that could not be taken (bad kind, bad size,
    // a first frame without a key...).
    size_t brokenFrames() const { return m_brokenFrames.load(); }

private:
    struct Connection;

    void run();
    void acceptAll();
    // Reads what is there; returns false when the connection ended.
    bool readFrom(Connection& connection, std::vector<Received>& frames);
    void dispatch(const Received& frame);
    void endConnection(ConnectionId id, bool withReset);
    // Runs a copy of the accept or close handler, taken under the handler lock
    // so that the handler may set handlers again.
    void raise(const ConnectionEvent& event, ConnectionId id);
    bool writeAll(Connection& connection, const uint8_t* bytes, size_t size);
    // Writes a whole packet's bytes as the write fault says (under m_mutex).
    bool writeFrame(Connection& connection, const std::vector<uint8_t>& frame);
    // Writes what a connection holds back (under m_mutex).
    bool flushHeld(Connection& connection);
    void flushAllHeld();
    size_t endAll(bool withReset);

    int m_listenFd = -1;
    int m_wakeFds[2] = {-1, -1};
    uint16_t m_port = 0;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_silent{false};
    std::atomic<WriteFault> m_writeFault{WriteFault::None};
    size_t m_splitCount = 0;
    std::atomic<int64_t> m_stallUntilMs{0};  // steady clock
    std::atomic<size_t> m_brokenFrames{0};
    std::thread m_thread;

    mutable std::mutex m_mutex;  // connections, the log
    std::map<ConnectionId, std::unique_ptr<Connection>> m_connections;
    ConnectionId m_nextId = 1;
    std::vector<ConnectionId> m_accepted;
    std::vector<Received> m_log;
    size_t m_logDropped = 0;

    std::mutex m_handlerMutex;
    std::map<uint32_t, Handler> m_handlers;
    Handler m_unhandled;
    ConnectionEvent m_onAccept;
    ConnectionEvent m_onClosed;
};

}  // namespace loopback
