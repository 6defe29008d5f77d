/*
 * Turns a seed, a user id and a draw number into a prize by mixing them into one value and walking
 * a weighted table with it, and keeps a short list of winners. Draws touch no changing state, so
 * they repeat exactly and need no lock. The winners list is shared between threads under a mutex,
 * starts with sample rows and drops its oldest rows past the limit.
 */
#include "servers/tool/WheelDraws.h"

#include "Common/Convert.h"

namespace loopback {
namespace {

// splitmix64: one well-mixed value per (seed, user, draw).
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

constexpr const char* kStartingWinners[][2] = {
    {"海底捞月", "1000金币"}, {"渔夫老王", "10张奖券"}, {"金枪鱼", "5000金币"}, {"小丑鱼", "1000金币"},
    {"深海猎人", "2万金币"},  {"珊瑚礁", "10张奖券"},   {"大白鲨", "1000金币"}, {"蓝鲸", "5000金币"},
    {"海星", "10张奖券"},     {"章鱼哥", "1000金币"},   {"灯笼鱼", "5万金币"},  {"飞鱼", "10张奖券"},
    {"海豚湾", "1000金币"},   {"美人鱼", "5000金币"},
};

}  // namespace

const std::vector<WheelPrize>& WheelDraws::Prizes() {
    static const std::vector<WheelPrize> prizes = {
        {1, 0, 1, "iPhone6s"},       {2, 1000, 300, "1000金币"}, {3, 5000, 200, "5000金币"},
        {4, 20000, 100, "2万金币"},  {5, 0, 4, "京东卡"},        {6, 50000, 40, "5万金币"},
        {7, 100000, 15, "10万金币"}, {8, 10, 340, "10张奖券"},
    };
    return prizes;
}

const WheelPrize& WheelDraws::Draw(uint32_t seed, uint32_t userId, uint32_t drawNumber) {
    const std::vector<WheelPrize>& prizes = Prizes();
    int64_t total = 0;
    for (const WheelPrize& p : prizes) {
        total += p.weight;
    }
    const uint64_t value =
        Mix((static_cast<uint64_t>(seed) << 32) ^ (static_cast<uint64_t>(userId) << 20) ^ drawNumber);
    // The weights add up to 1000, so pick runs from 0 to 999. A pick of 450 passes type 1 (weight
    // 1) and becomes 449, passes type 2 (300) and becomes 149, then falls inside type 3 (200).
    int64_t pick = static_cast<int64_t>(value % static_cast<uint64_t>(total));
    for (const WheelPrize& p : prizes) {
        if (pick < p.weight) {
            return p;
        }
        pick -= p.weight;
    }
    return prizes.back();
}

int32_t WheelDraws::DayOf(int64_t unixSeconds) {
    // Rounds down before 1970 too, where plain division rounds toward zero: -1 gives 0 / 86400 - 1
    // = -1, not day 0.
    const int64_t day =
        unixSeconds >= 0 ? unixSeconds / kSecondsPerDay : (unixSeconds + 1) / kSecondsPerDay - 1;
    return static_cast<int32_t>(day);
}

WheelDraws::WheelDraws() {
    for (const auto& w : kStartingWinners) {
        m_winners.push_back({u2a(w[0]), u2a(w[1])});
    }
}

void WheelDraws::AddWinner(const std::string& nickNameGb, const std::string& prizeGb) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_winners.push_back({nickNameGb, prizeGb});
    if (m_winners.size() > kWinnersKept) {
        m_winners.erase(m_winners.begin(),
                        m_winners.begin() + static_cast<long>(m_winners.size() - kWinnersKept));
    }
}

std::vector<WheelDraws::Winner> WheelDraws::Winners() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_winners;
}

}  // namespace loopback
