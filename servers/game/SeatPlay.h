// The seat side of the loopback fishing game: missions, the gift count-down
// and its gifts, treasure boxes with their prize wheel, level-ups, the four
// skills with their counts, time-outs and refusals, the frozen scene, the
// super state with its count-down, and blade mode with its cut scores. The
// fish session owns one and hands it the seat's messages, its catches and its
// ticks; it answers through the session (SeatPlayHost). Everything runs on
// a schedule (SeatPlayOptions) and, for tests, on demand (SeatPlayDemands,
// which any thread may fill; the next tick carries the demands out).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace gameserver {

struct SeatPlayOptions {
    // Seconds after a player's view is ready until the first mission (0: none
    // on the schedule), how long a mission runs, and the pause before the next.
    double missionAfter = 4;
    int missionSeconds = 90;
    double missionPause = 30;
    // The score each of a mission's two rows pays.
    int32_t missionReward = 300;
    // A treasure box this many seconds after a mission success (0: none).
    double boxAfterMission = 2;
    // The prize of each wheel sector (the score added).
    std::array<int32_t, 5> wheelPrizes{100, 200, 500, 1000, 2000};
    // The gift count-down (seconds) and what a gift pays.
    int giftSeconds = 30;
    int32_t giftScore = 200;
    // Skill counts at the start and their seconds (freeze, lock-on, rage,
    // top speed), the frozen scene's percentage.
    int skillCount = 3;
    std::array<int, 4> skillSeconds{10, 15, 20, 20};
    int frozenPercent = 80;
    // A catch of a fish of at least this multiple starts the super state
    // for superSeconds (0: never).
    int superMultiple = 20;
    int superSeconds = 10;
    // Every this many blade catches the cut pays a bonus of the fish's
    // multiple x this factor.
    int bladeBonusEvery = 5;
    int bladeBonusFactor = 2;
};

// What a test asks the game to do at once.
enum class SeatDemand {
    Mission,      // start a mission for the chair
    MissionEnd,   // end the running mission without success
    MissionWin,   // the chair's mission succeeds now
    TreasureBox,  // a treasure box whose wheel stops at `value`
    LevelUp,      // the chair's player reaches the next level
    Super,        // the super state on (`value` 1) or off (0)
    GiftReady,    // the gift count-down ends now
    CountDown,    // a count-down of kind `value` / 100 with `value` % 100 seconds
    SkillInfo,    // the skill counts again
};

class SeatPlayDemands {
public:
    struct Item {
        SeatDemand demand;
        uint16_t chair;
        int32_t value;
    };
    void push(SeatDemand demand, uint16_t chair, int32_t value = 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(Item{demand, chair, value});
    }
    std::vector<Item> take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Item> out;
        out.swap(m_items);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<Item> m_items;
};

// What the seat side asks of the session.
class SeatPlayHost {
public:
    virtual ~SeatPlayHost() = default;
    virtual bool seated(uint16_t chair) const = 0;
    virtual uint32_t userId(uint16_t chair) const = 0;
    // Adds to the seat's game score, held at the 64-bit range.
    virtual void addScore(uint16_t chair, int64_t delta) = 0;
    virtual int64_t score(uint16_t chair) const = 0;
    virtual void sendToChair(uint16_t chair, uint16_t main, uint16_t sub, const void* data, size_t size) = 0;
    virtual void sendToTable(uint16_t main, uint16_t sub, const void* data, size_t size) = 0;
};

// The texts the seat side sends (UTF-8; they go out in GB2312).
namespace seattext {
inline constexpr const char* kSkillUsed = "技能释放成功";
inline constexpr const char* kSkillNone = "技能次数不足";
inline constexpr const char* kSkillRunning = "技能正在使用中";
inline constexpr const char* kSkillUnknown = "没有这个技能";
inline constexpr const char* kGiftWait = "礼包还未准备好,请稍候";
inline constexpr const char* kGiftTaken = "领取礼包成功";
inline constexpr const char* kCutSame = "已经是这个模式了";
inline constexpr const char* kCutBad = "无法切换到这个模式";
inline constexpr const char* kWheelPrize = "恭喜获得宝箱奖励";
}  // namespace seattext

class SeatPlay {
public:
    SeatPlay(SeatPlayHost& host, const SeatPlayOptions& options, std::shared_ptr<SeatPlayDemands> demands);

    // The player at the chair sat down with a ready view, or left.
    void onViewReady(uint16_t chair, double now);
    void onSeatCleared(uint16_t chair);
    // A game message of main 100 from the chair; true when it was the seat
    // side's.
    bool onMessage(uint16_t chair, uint16_t sub, const std::vector<uint8_t>& data, double now);
    // A catch the session paid (blade: a blade cut's catch).
    void onCatch(uint16_t chair, int32_t fishKind, int32_t fishMultiple, bool blade);
    // The cost of a blade cut was taken: tells the table.
    void onBladeCut(uint16_t chair, int32_t multiple, int32_t cuts, int32_t fishId);
    void onTick(double now);

    // The kinds a running mission of the chair still wants (for the traces).
    std::vector<int32_t> wantedKinds() const;
    // State, for tests.
    bool missionRunning(uint16_t chair) const;
    int skillCount(uint16_t chair, int skill) const;
    int fireModel(uint16_t chair) const;
    bool superState(uint16_t chair) const;

private:
    struct Mission {
        bool running = false;
        int32_t kind[2] = {};
        int32_t need[2] = {};
        int32_t caught[2] = {};
        int32_t reward[2] = {};
        int secondsLeft = 0;
        double nextTick = 0;
    };
    struct Seat {
        bool ready = false;
        Mission mission;
        double nextMission = 0;  // 0: none planned
        double boxAt = 0;        // 0: none planned
        bool boxOpen = false;    // a wheel is open: no second box
        int32_t boxSector = 0;
        int giftLeft = 0;
        double giftTick = 0;
        std::array<int, 4> skills{};
        std::array<double, 4> skillUntil{};  // 0: not running
        bool frozen = false;
        int fireModel = 0;
        bool super = false;
        double superUntil = 0;
        int superShown = -1;  // the last count-down second sent
        int bladeCatches = 0;
        uint32_t level = 1;
    };

    void startMission(uint16_t chair, double now);
    void sendMission(uint16_t chair, uint16_t sub);
    void endMission(uint16_t chair, bool success);
    void sendTreasureBox(uint16_t chair, int32_t sector);
    void onWheelResult(uint16_t chair, int32_t sector);
    void levelUp(uint16_t chair);
    void onSkill(uint16_t chair, int32_t skill, double now);
    void onRequestFrozen(uint16_t chair);
    void skillTimeout(uint16_t chair, int skill);
    void sendSkillInfo(uint16_t chair);
    void sendGiftState(uint16_t chair);
    void onRequestGift(uint16_t chair);
    void onSwitchCut(uint16_t chair, int32_t model);
    void setSuper(uint16_t chair, bool on, double now);
    void sendCountDown(uint16_t chair, int32_t kind, int32_t seconds);
    void apply(const SeatPlayDemands::Item& item, double now);
    int frozenChairs() const;
    bool valid(uint16_t chair) const;

    SeatPlayHost& m_host;
    SeatPlayOptions m_options;
    std::shared_ptr<SeatPlayDemands> m_demands;
    std::array<Seat, 4> m_seats{};
    uint32_t m_nextKind = 0;
    double m_now = 0;  // the clock of the latest call
};

}  // namespace gameserver
