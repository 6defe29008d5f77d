// The loopback lobby-message (horn) server: main command 10. A connection
// logs on with its user and game id, which must match one account of the
// shared store; every heartbeat and the logon get a sign of life back. A horn
// from a logged-on session is charged to that session's account and goes to
// every logged-on connection with the stored nickname (the packet's user id
// and nickname are not trusted); a horn the account cannot pay for is refused
// to its sender alone. System horns and roll texts can be sent on demand and,
// from the program, now and then.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "servers/base/LoopbackServer.h"
#include "servers/common/AccountStore.h"

struct CMD_GL_SendMsg_Result;

namespace loopback {

class MessageServer {
public:
    explicit MessageServer(AccountStore& store);
    MessageServer(const MessageServer&) = delete;
    MessageServer& operator=(const MessageServer&) = delete;

    bool start(uint16_t port) { return m_server.start(port); }
    void stop() { m_server.stop(); }
    uint16_t port() const { return m_server.port(); }
    Server& server() { return m_server; }

    // Score one horn costs ("3W秋豆/条").
    static constexpr int32_t kHornCost = 30000;
    static constexpr const char* kSystemSender = "系统";

    // Sends a broadcast (kind 0 horn, 1 roll text) from `senderUtf8` to every
    // logged-on connection; returns how many got it. Any thread.
    size_t broadcast(const std::string& senderUtf8, const std::string& textUtf8, uint32_t kind);
    // Logged-on connections now.
    size_t loggedOnCount() const;
    // Answers to logon and heartbeats are held back this long (a slow server).
    void setAnswerDelayMs(int ms) { m_answerDelayMs = ms; }

private:
    void installHandlers();
    size_t sendToAll(const CMD_GL_SendMsg_Result& record);
    void signOfLife(ConnectionId connection, uint16_t sub);

    AccountStore& m_store;
    Server m_server;
    mutable std::mutex m_mutex;
    std::set<ConnectionId> m_loggedOn;
    int m_answerDelayMs = 0;
};

}  // namespace loopback
