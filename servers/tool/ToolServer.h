// The loopback tool server: answers every tool request (main 4) of the lobby
// and its dialogs from the shared account store. One request per
// connection; list replies go one row per packet up to their end row; after
// the exchange and the account-formal replies the server closes the link,
// after the others it waits for the client to close.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "servers/base/LoopbackServer.h"
#include "servers/common/AccountStore.h"
#include "servers/tool/WheelDraws.h"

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
    // The clock of the monthly sign-in and the wheel's daily free draw
    // (seconds since 1970, UTC); tests set
    // their own.
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

    // The amount one borrow puts into the bank.
    static constexpr int32_t kLoanAmount = 5000;
    // Score that one wheel draw costs when no free draw is left.
    static constexpr int32_t kWheelDrawCost = WheelDraws::kDrawCost;
    // The wheel's draws are seeded by this unless a test sets another seed.
    static constexpr uint32_t kDefaultWheelSeed = 20140815;
    // Score the daily gift gives.
    static constexpr int32_t kDailyGiftScore = 10000;

    // The file in the store's folder where feedback is kept, one line each:
    // the user id and the text (GB2312, as hex); empty for a store in memory.
    static constexpr const char* kFeedbackFileName = "hall-feedback.txt";
    std::string feedbackPath() const;
    // Feedback kept so far (GB2312 texts), oldest first.
    std::vector<std::string> feedbackOf(uint32_t userId) const;

    // A message of the mail the server keeps for each user.
    struct Mail {
        uint32_t id;
        bool read;
        const char* titleUtf8;
        const char* textUtf8;
        uint16_t time[8];
    };
    // The user's mail (every user starts with the same three messages).
    std::vector<Mail> mailOf(uint32_t userId);

    // The seed of the wheel's draws (its once-a-day free draw goes by the
    // clock above).
    void setWheelSeed(uint32_t seed) { m_wheelSeed = seed; }
    uint32_t wheelSeed() const { return m_wheelSeed; }
    WheelDraws& wheel() { return m_wheel; }

private:
    void installHandlers();
    void installWheelHandlers();
    int32_t today() const;
    // Marks a message read (state 0) or deletes it (1); false for an unknown
    // message or state.
    bool setMailState(uint32_t userId, uint32_t msgId, uint32_t state);
    bool keepFeedback(uint32_t userId, const std::string& textGb);

    AccountStore& m_store;
    Server m_server;
    mutable std::mutex m_mailMutex;
    std::map<uint32_t, std::vector<Mail>> m_mail;
    std::vector<std::pair<uint32_t, std::string>> m_feedback;  // a store in memory
    std::function<int64_t()> m_clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
    std::atomic<uint32_t> m_spins{0};  // turntable spins served
    WheelDraws m_wheel;
    uint32_t m_wheelSeed = kDefaultWheelSeed;
};

}  // namespace loopback
