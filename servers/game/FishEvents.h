// The fishing game's events beside the steady fish traces: formation waves
// (kinds 0..6, the ring formation with its speed and interval), circle
// bursts, fish of chosen kinds on a trace, sweep catches (the screen bomb,
// the local bomb, the fish kings and red fish: the client collects the fish
// and the session pays them), ion bullets with their time-out and the scene
// lock with its time-out. They come on a schedule (seconds after the table's
// first view is ready) or on demand through a FishControl (tests).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace roomserver {
class TableLink;
}

namespace gameserver {

// A fish the session knows to swim, by id.
struct SwimmingFish {
    int32_t kind = 0;
    int32_t multiple = 0;
    double until = 0;  // session seconds
    bool red = false;
};
using FishMap = std::unordered_map<int32_t, SwimmingFish>;

// Events asked of the session from another thread; the session takes them
// at its next tick (the first session that ticks, when several share it).
class FishControl {
public:
    enum class What { Formation, Burst, Trace, LockScene, IonNextCatch };
    struct Command {
        What what = What::Formation;
        int kind = 0;
        int count = 0;
        int speed = 0;
        float interval = 0.f;
        float x = 0.f;
        float y = 0.f;
        int red = 0;
        uint16_t chair = 0;
        double seconds = 0;
    };

    // Formation wave `kind` (0..6); the ring formation's speed and interval.
    void Formation(int kind, int ringSpeed = 3, int ringInterval = 2);
    // `count` fish of `kind` in rings of 30 from (x, y) in the 1366 x 768
    // space; `red` the 1-based position of the red fish (0 none).
    void Burst(int kind, int count, float x = 683.f, float y = 384.f, int speed = 3, float interval = 0.f,
               int red = 0);
    // One fish of `kind` on a fish trace.
    void Trace(int kind);
    // The scene lock for `seconds`, then its time-out.
    void LockScene(double seconds);
    // The chair's next catch brings ion bullets for `seconds`.
    void IonNextCatch(uint16_t chair, double seconds);

    std::vector<Command> Take();

private:
    void push(const Command& command);
    std::mutex m_mutex;
    std::vector<Command> m_commands;
};

// Events at fixed times, in seconds after the table's first view is ready
// (0: never); `every` repeats them that much later (0: once).
struct FishSchedule {
    double formationAt = 0;
    int formationKind = 0;
    double burstAt = 0;
    int burstKind = 4;
    int burstCount = 90;
    double every = 0;
};

// The fish kinds of formation `kind` (0..6) by position, and its count
// (the client's tables: 210, 214, 242, 40, 236, 129; the ring formation 299).
int FormationCount(int kind);
int FormationFishKind(int kind, int index);
// Whether a catch of this fish starts a sweep that the client collects.
bool IsSweepFish(const SwimmingFish& fish);

class FishEvents {
public:
    // Adds a won score to a chair's seat.
    using Pay = std::function<void(uint16_t chair, int64_t won)>;

    FishEvents(roomserver::TableLink& link, FishMap& fish, int32_t& nextFish, FishSchedule schedule,
               std::shared_ptr<FishControl> control, Pay pay);

    // Each tick with the session's clock; `started` once a view was ready.
    void onTick(double clock, bool started);
    // A message the events answer (the sweep's fish from the client).
    bool onGameMessage(uint16_t chair, uint16_t main, uint16_t sub, const std::vector<uint8_t>& data);
    // A caught fish: true when it starts a sweep instead of a plain catch
    // (the fish stays until the client's collection comes).
    bool startSweep(uint16_t chair, int32_t fishId, const SwimmingFish& fish, int32_t multiple,
                    int32_t level);
    // A plain catch of `kind` for the chair: the ion flag it carries (the
    // time-out follows), and the scene lock's time-out after kind 60.
    int32_t onCaught(uint16_t chair, int32_t kind);

    static constexpr double kSweepSeconds = 10;
    static constexpr double kCoinShowerLockSeconds = 5;
    static constexpr double kEventFishSeconds = 90;

private:
    struct Sweep {
        int32_t fishId = 0;
        int64_t perMultiple = 0;  // bullet multiple x level
        double until = 0;
        bool active = false;
    };
    struct Timeout {
        double at = 0;
        uint16_t sub = 0;
        uint16_t chair = 0;
    };

    void run(const FishControl::Command& command);
    void sendFormation(int kind, int ringSpeed, int ringInterval);
    void sendBurst(const FishControl::Command& command);
    void sendTrace(int kind);
    void sendLock(double seconds);
    void onCollected(uint16_t chair, const std::vector<uint8_t>& data);

    roomserver::TableLink& m_link;
    FishMap& m_fish;
    int32_t& m_nextFish;
    FishSchedule m_schedule;
    std::shared_ptr<FishControl> m_control;
    Pay m_pay;
    double m_clock = 0;
    double m_start = -1;
    double m_nextFormation = 0;
    double m_nextBurst = 0;
    Sweep m_sweeps[4];
    double m_ionSeconds[4] = {};
    std::vector<Timeout> m_timeouts;
};

}  // namespace gameserver
