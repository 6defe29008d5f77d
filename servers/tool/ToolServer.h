// The loopback tool server: answers every tool request (main 4) of the lobby
// and its dialogs from the shared account store. One request per
// connection; list replies go one row per packet up to their end row; after
// the exchange and the account-formal replies the server closes the link,
// after the others it waits for the client to close.
#pragma once

#include <cstdint>
#include <memory>

#include "servers/base/LoopbackServer.h"
#include "servers/common/AccountStore.h"

namespace loopback {

class ToolServer {
public:
    explicit ToolServer(AccountStore& store);
    ToolServer(const ToolServer&) = delete;
    ToolServer& operator=(const ToolServer&) = delete;

    bool start(uint16_t port) { return m_server.start(port); }
    void stop() { m_server.stop(); }
    uint16_t port() const { return m_server.port(); }
    Server& server() { return m_server; }

    // The amount one borrow puts into the bank.
    static constexpr int32_t kLoanAmount = 5000;
    // Score that one wheel draw costs when no free draw is left.
    static constexpr int32_t kWheelDrawCost = 1000;
    // Score the daily gift gives.
    static constexpr int32_t kDailyGiftScore = 10000;

private:
    void installHandlers();

    AccountStore& m_store;
    Server m_server;
};

}  // namespace loopback
