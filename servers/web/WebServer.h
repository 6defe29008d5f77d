// The loopback web services: one HTTP server standing in for both the pay
// service and the user service (their base addresses may point at the same
// server). Every path the client calls answers UTF-8 JSON, or a bare number
// for the message count. Account data come from the shared account store.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "servers/common/AccountStore.h"

namespace httplib {
class Server;
}

namespace loopback {

inline constexpr uint16_t kWebPort = 9080;

// The phone binding's pending SMS code of one game id.
struct PendingSmsCode {
    std::string phone;
    std::string token;
    std::string code;
    int64_t expiresAt = 0;  // steady seconds
    int wrongTries = 0;
};

class WebServer {
public:
    // A code lives 30 minutes and serves one binding; five wrong codes end it.
    static constexpr int64_t kSmsCodeSeconds = 30 * 60;
    static constexpr int kSmsWrongTriesLimit = 5;
    // The file of the data folder that receives every SMS code instead of a
    // phone.
    static constexpr const char* kSmsFileName = "sms-codes.txt";

    explicit WebServer(AccountStore& store);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Listens on 127.0.0.1:port (0 = ephemeral) on a thread of its own.
    bool start(uint16_t port);
    void stop();
    uint16_t port() const { return m_port; }
    std::string baseUrl() const;

    // The pay notice path: the channel's server reports a paid order here,
    // and the order's beans go to the account's score once.
    static constexpr const char* kPayNoticePath = "/AnySDK/PayNotify.aspx";
    // What the gift pack's order (card type 10) credits.
    static constexpr int32_t kGiftPackBeans = 280000;
    // What the first-recharge gift's order (card type 3) credits and costs.
    static constexpr int32_t kFirstRechargeBeans = 200000;
    static constexpr double kFirstRechargePrice = 5.0;

    // An order the pay service handed out.
    struct Order {
        uint32_t userId = 0;
        uint32_t cardType = 0;
        uint32_t displayIndex = 0;
        bool paid = false;
        std::string paidAt;  // "YYYY-MM-DD HH:MM:SS" once paid
        uint64_t sequence = 0;
    };
    // The user's paid orders, newest first, at most `limit`.
    std::vector<std::pair<std::string, Order>> paidOrders(uint32_t userId, size_t limit);
    // Credits a paid order; false for an unknown or already paid order or
    // one whose product is unknown.
    bool creditOrder(const std::string& orderNumber);
    // The application id and secret that the token endpoint accepts; both
    // empty (the default) accept any.
    void setWeChatCredentials(std::string appId, std::string appSecret);
    // The last SMS code sent for a game id ("" when none), for tests.
    std::string smsCodeFor(uint32_t gameId) const;

private:
    void installRoutes();
    void installPhoneRoutes();
    void installWeChatRoutes();

    AccountStore& m_store;
    mutable std::mutex m_mutex;  // the SMS codes, tokens and tickets
    std::map<uint32_t, PendingSmsCode> m_smsCodes;
    std::string m_appId;
    std::string m_appSecret;
    std::set<std::string> m_tokens;
    std::map<std::string, uint32_t> m_tickets;  // ticket -> scene id
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_thread;
    uint16_t m_port = 0;
    std::mutex m_ordersMutex;
    std::map<std::string, Order> m_orders;
};

// The value of one key of a key=value&... body (or query), "" when absent.
std::string FormValue(const std::string& body, const std::string& key);

}  // namespace loopback
