// The loopback tool server's sign-in wheel: the prizes and their weights, a
// seeded draw (the same seed, user and draw number always give the same
// prize), the once-a-day free draw, and today's winners list.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace loopback {

struct WheelPrize {
    int32_t type;    // 1..8 as the client knows them
    int32_t amount;  // score, or vouchers for type 8; 0 for goods
    int32_t weight;  // chance out of the table's total
    const char* name;
};

class WheelDraws {
public:
    // Score one paid draw costs; ten draws cost ten times as much.
    static constexpr int32_t kDrawCost = 100000;
    static constexpr int kBatchDraws = 10;
    static constexpr size_t kWinnersKept = 20;
    static constexpr int64_t kSecondsPerDay = 86400;

    static const std::vector<WheelPrize>& Prizes();
    // The prize of a user's n-th draw under a seed.
    static const WheelPrize& Draw(uint32_t seed, uint32_t userId, uint32_t drawNumber);
    // The day number of a time (seconds since 1970), for the free draw.
    static int32_t DayOf(int64_t unixSeconds);

    // Today's winners, oldest first, as GB2312 texts; a fresh server starts
    // with a few so the list can be seen before anyone has drawn.
    struct Winner {
        std::string nickNameGb;
        std::string prizeGb;
    };
    WheelDraws();
    void AddWinner(const std::string& nickNameGb, const std::string& prizeGb);
    std::vector<Winner> Winners() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Winner> m_winners;
};

}  // namespace loopback
