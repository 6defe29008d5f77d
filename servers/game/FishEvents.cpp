/*
 * Produces table-wide fish events and settles sweep catches. Events start from the schedule or
 * from commands that other threads queue in FishControl, and both are carried out in onTick. New
 * fish go into the map and take ids from the counter that the session owns, so catches find them
 * like any traced fish. Catches come the other way: startSweep remembers a sweep per chair until
 * the client's list of fish arrives through onGameMessage, and onCaught queues time-outs that a
 * later tick sends. Deadlines are measured on the clock of the latest tick.
 */
#include "servers/game/FishEvents.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "Common/ScoreMath.h"
#include "Game/CMD_Fish.h"
#include "Game/GameCmd.h"
#include "Game/PathManager.h"
#include "servers/game/FishSession.h"
#include "servers/room/GameSession.h"

namespace gameserver {
namespace {

constexpr uint16_t kMainGame = 100;
constexpr int32_t kCoinShowerKind = 60;
constexpr int kRingFormation = 6;
constexpr int kTableCounts[] = {210, 214, 242, 40, 236, 129};
// The ring formation: 5 rings of 30, 5 of 20, 5 of 8 and 3 of 3, one kind
// per ring (kinds 0..17).
constexpr int kRingSizes[] = {30, 30, 30, 30, 30, 20, 20, 20, 20, 20, 8, 8, 8, 8, 8, 3, 3, 3};
// 5 x 30 + 5 x 20 + 5 x 8 + 3 x 3 = 299, the sum of kRingSizes; both must change together, or
// positions and count no longer agree.
constexpr int kRingCount = 299;

// Kinds of the table formations by position: up to `end` (exclusive) the
// kind given.
struct Run {
    int end;
    int kind;
};
// Ends must rise, and the last one equals the formation's entry in kTableCounts. Here positions 0
// to 99 are kind 1, 100 to 193 kind 4, 194 to 208 kind 7, and 209 alone is kind 19.
constexpr Run kFormation0[] = {{100, 1}, {194, 4}, {209, 7}, {210, 19}};
constexpr Run kFormation1[] = {{200, 2}, {207, 12}, {214, 13}};
constexpr Run kFormation2[] = {{50, 3},  {90, 5},  {120, 6}, {121, 16},
                               {171, 3}, {211, 5}, {241, 6}, {242, 16}};
constexpr Run kFormation3[] = {{40, 8}};
constexpr Run kFormation4[] = {{120, 2}, {184, 4}, {208, 6}, {234, 9}, {236, 17}};
constexpr Run kFormation5[] = {{48, 5}, {126, 1}, {129, 14}};

// Returns the kind of the first run whose end lies beyond the index; in kFormation0, index 100
// fails 100 < 100 and falls in the run ending at 194. An index past the last run gets the last
// run's kind.
template <size_t N>
int KindOf(const Run (&runs)[N], int index) {
    for (const Run& run : runs) {
        if (index < run.end) {
            return run.kind;
        }
    }
    return runs[N - 1].kind;
}

}  // namespace

// ---------------------------------------------------------------- control

void FishControl::push(const Command& command) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.push_back(command);
}

void FishControl::Formation(int kind, int ringSpeed, int ringInterval) {
    Command c;
    c.what = What::Formation;
    c.kind = kind;
    c.speed = ringSpeed;
    c.interval = static_cast<float>(ringInterval);
    push(c);
}

void FishControl::Burst(int kind, int count, float x, float y, int speed, float interval, int red) {
    Command c;
    c.what = What::Burst;
    c.kind = kind;
    c.count = count;
    c.x = x;
    c.y = y;
    c.speed = speed;
    c.interval = interval;
    c.red = red;
    push(c);
}

void FishControl::Trace(int kind) {
    Command c;
    c.what = What::Trace;
    c.kind = kind;
    push(c);
}

void FishControl::LockScene(double seconds) {
    Command c;
    c.what = What::LockScene;
    c.seconds = seconds;
    push(c);
}

void FishControl::IonNextCatch(uint16_t chair, double seconds) {
    Command c;
    c.what = What::IonNextCatch;
    c.chair = chair;
    c.seconds = seconds;
    push(c);
}

std::vector<FishControl::Command> FishControl::Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Command> out;
    // Swapping empties the queue under the lock and lets the caller carry out the commands without
    // holding it, so pushing threads wait only briefly. A command reaches one caller only.
    out.swap(m_commands);
    return out;
}

// ---------------------------------------------------------------- rules

int FormationCount(int kind) {
    if (kind >= 0 && kind < static_cast<int>(std::size(kTableCounts))) {
        return kTableCounts[kind];
    }
    // Unknown kinds count 0 fish, so sendFormation then sends a record without fish and adds none
    // to the map.
    return kind == kRingFormation ? kRingCount : 0;
}

int FormationFishKind(int kind, int index) {
    switch (kind) {
        case 0:
            return KindOf(kFormation0, index);
        case 1:
            return KindOf(kFormation1, index);
        case 2:
            return KindOf(kFormation2, index);
        case 3:
            return KindOf(kFormation3, index);
        case 4:
            return KindOf(kFormation4, index);
        case 5:
            return KindOf(kFormation5, index);
        default:
            break;
    }
    // Adds up ring sizes until the index falls inside; the ring number is the kind. Index 150 is
    // past the five rings of 30 and lands in ring 5, which covers 150 to 169.
    int first = 0;
    for (int ring = 0; ring < static_cast<int>(std::size(kRingSizes)); ++ring) {
        first += kRingSizes[ring];
        if (index < first) {
            return ring;
        }
    }
    return 0;
}

bool IsSweepFish(const SwimmingFish& fish) {
    return fish.kind == 23 || fish.kind == 51 || (fish.kind >= 30 && fish.kind <= 39) || fish.red;
}

// ---------------------------------------------------------------- events

FishEvents::FishEvents(roomserver::TableLink& link, FishMap& fish, int32_t& nextFish, FishSchedule schedule,
                       std::shared_ptr<FishControl> control, Pay pay)
    : m_link(link),
      m_fish(fish),
      m_nextFish(nextFish),
      m_schedule(schedule),
      m_control(std::move(control)),
      m_pay(std::move(pay)) {}

void FishEvents::onTick(double clock, bool started) {
    m_clock = clock;
    // The schedule counts from the first tick that sees started, and m_start does not change after
    // that. Until then it is -1, and nothing scheduled is sent.
    if (started && m_start < 0) {
        m_start = clock;
        m_nextFormation = m_schedule.formationAt;
        m_nextBurst = m_schedule.burstAt;
    }
    if (m_start >= 0) {
        const double since = clock - m_start;
        if (m_nextFormation > 0 && since >= m_nextFormation) {
            sendFormation(m_schedule.formationKind, 3, 2);
            // The next time is counted from the planned time, not from this tick, so late ticks do
            // not add up: with formationAt 20 and every 30, waves are due at 20, 50 and 80.
            // Setting 0 switches the wave off.
            m_nextFormation = m_schedule.every > 0 ? m_nextFormation + m_schedule.every : 0;
        }
        if (m_nextBurst > 0 && since >= m_nextBurst) {
            FishControl::Command burst;
            burst.kind = m_schedule.burstKind;
            burst.count = m_schedule.burstCount;
            burst.x = gamecmd::kGameSpaceWidth / 2;
            burst.y = gamecmd::kGameSpaceHeight / 2;
            burst.speed = 3;
            sendBurst(burst);
            m_nextBurst = m_schedule.every > 0 ? m_nextBurst + m_schedule.every : 0;
        }
    }
    if (m_control) {
        for (const FishControl::Command& command : m_control->Take()) {
            run(command);
        }
    }
    // Runs after the commands, so a lock of 0 seconds ends in the same tick. The index moves on
    // only when nothing was erased, because erasing shifts the next entry into its place.
    for (size_t i = 0; i < m_timeouts.size();) {
        if (m_timeouts[i].at <= clock) {
            const Timeout due = m_timeouts[i];
            m_timeouts.erase(m_timeouts.begin() + static_cast<long>(i));
            if (due.sub == gamecmd::GAME_S_BULLET_ION_TIMEOUT) {
                const CMD_S_BulletIonTimeout end{due.chair};
                m_link.sendToTable(kMainGame, due.sub, &end, sizeof end);
            } else {
                const uint16_t none = 0;
                m_link.sendToTable(kMainGame, due.sub, &none, sizeof none);
            }
        } else {
            ++i;
        }
    }
}

void FishEvents::run(const FishControl::Command& command) {
    switch (command.what) {
        case FishControl::What::Formation:
            sendFormation(command.kind, command.speed, static_cast<int>(command.interval));
            break;
        case FishControl::What::Burst:
            sendBurst(command);
            break;
        case FishControl::What::Trace:
            sendTrace(command.kind);
            break;
        case FishControl::What::LockScene:
            sendLock(command.seconds);
            break;
        case FishControl::What::IonNextCatch:
            if (command.chair < std::size(m_ionSeconds)) {
                m_ionSeconds[command.chair] = command.seconds;
            }
            break;
    }
}

void FishEvents::sendFormation(int kind, int ringSpeed, int ringInterval) {
    CMD_S_SwitchScene record;
    gamecmd::ZeroRecord(&record);
    record.scene_kind = kind;
    record.fish_count = FormationCount(kind);
    record.ring_speed = ringSpeed;
    record.ring_interval = ringInterval;
    for (int i = 0; i < record.fish_count; ++i) {
        record.fish_kind[i] = FormationFishKind(kind, i);
        // Ids come from the counter the session's own traces use, so event fish and traced fish do
        // not collide in the map.
        record.fish_id[i] = m_nextFish++;
        m_fish[record.fish_id[i]] =
            SwimmingFish{record.fish_kind[i], FishMultiple(record.fish_kind[i]), m_clock + kEventFishSeconds};
    }
    m_link.sendToTable(kMainGame, gamecmd::GAME_S_SWITCH_SCENE, &record, sizeof record);
}

void FishEvents::sendBurst(const FishControl::Command& command) {
    CMD_S_BuildCircleFishTrace record;
    gamecmd::ZeroRecord(&record);
    record.center_x = command.x;
    record.center_y = command.y;
    record.fish_kind = command.kind;
    record.speed = command.speed;
    record.fish_count = std::clamp(command.count, 0, gamecmd::kMaxCircleFish);
    record.interval = command.interval;
    record.red_fish = command.red;
    for (int i = 0; i < record.fish_count; ++i) {
        record.fish_id[i] = m_nextFish++;
        // command.red is a position counted from 1: 3 marks the fish at i = 2, and 0 marks none. A
        // marked fish counts as a sweep fish whatever its kind.
        m_fish[record.fish_id[i]] = SwimmingFish{command.kind, FishMultiple(command.kind),
                                                 m_clock + kEventFishSeconds, command.red == i + 1};
    }
    m_link.sendToTable(kMainGame, gamecmd::GAME_S_BUILD_CIRCLE_FISH_TRACE, &record, sizeof record);
}

void FishEvents::sendTrace(int kind) {
    CMD_S_FishTrace trace;
    gamecmd::ZeroRecord(&trace);
    trace.fish_id = m_nextFish++;
    trace.fish_kind = kind;
    trace.path_type = 1;
    trace.path_index = trace.fish_id % fishpath::kSetFileCount[1];
    m_fish[trace.fish_id] = SwimmingFish{kind, FishMultiple(kind), m_clock + kEventFishSeconds};
    m_link.sendToTable(kMainGame, gamecmd::GAME_S_FISH_TRACE, &trace, sizeof trace);
}

void FishEvents::sendLock(double seconds) {
    const uint16_t none = 0;
    m_link.sendToTable(kMainGame, gamecmd::GAME_S_LOCK_SCENE_MSG, &none, sizeof none);
    m_timeouts.push_back(Timeout{m_clock + seconds, gamecmd::GAME_S_LOCK_TIMEOUT, 0});
}

bool FishEvents::startSweep(uint16_t chair, int32_t fishId, const SwimmingFish& fish, int32_t multiple,
                            int32_t level) {
    if (chair >= std::size(m_sweeps) || !IsSweepFish(fish)) {
        return false;
    }
    // A chair has one sweep at a time, and a new one replaces an uncollected one. The fish stays
    // in the map, because onCollected needs its multiple. A bullet of 10 at level 3 gives 30 per
    // multiple.
    m_sweeps[chair] = Sweep{fishId, scoremath::SaturatedProduct64(multiple, level, "sweep bullet"),
                            m_clock + kSweepSeconds, true};
    CMD_S_CatchSweepFish start;
    gamecmd::ZeroRecord(&start);
    start.fish_id = fishId;
    start.chair_id = chair;
    start.area = 0;
    m_link.sendToTable(kMainGame, gamecmd::GAME_S_CAT_SWEEP_FISH, &start, sizeof start);
    return true;
}

int32_t FishEvents::onCaught(uint16_t chair, int32_t kind) {
    if (kind == kCoinShowerKind) {
        m_timeouts.push_back(Timeout{m_clock + kCoinShowerLockSeconds, gamecmd::GAME_S_LOCK_TIMEOUT, 0});
    }
    if (chair >= std::size(m_ionSeconds) || m_ionSeconds[chair] <= 0) {
        return 0;
    }
    m_timeouts.push_back(Timeout{m_clock + m_ionSeconds[chair], gamecmd::GAME_S_BULLET_ION_TIMEOUT, chair});
    // Cleared so that one request marks one catch only; the 1 returned below is the flag that goes
    // out with that catch.
    m_ionSeconds[chair] = 0;
    return 1;
}

bool FishEvents::onGameMessage(uint16_t chair, uint16_t main, uint16_t sub,
                               const std::vector<uint8_t>& data) {
    if (main != kMainGame || sub != gamecmd::GAME_C_CATCH_SWEEP_FISH) {
        return false;
    }
    onCollected(chair, data);
    return true;
}

void FishEvents::onCollected(uint16_t chair, const std::vector<uint8_t>& data) {
    CMD_C_CatchSweepFish request;
    if (chair >= std::size(m_sweeps) || !gamecmd::ReadRecord(data.data(), data.size(), &request)) {
        return;
    }
    Sweep& sweep = m_sweeps[chair];
    // Only the sweep this chair was told to collect, once, while it is fresh.
    if (!sweep.active || request.chair_id != chair || request.fish_id != sweep.fishId ||
        sweep.until < m_clock) {
        return;
    }
    // Cleared before anything is paid, so a repeated message finds no active sweep.
    sweep.active = false;
    auto own = m_fish.find(sweep.fishId);
    // The fish may have expired or been taken meanwhile; the sweep then pays nothing.
    if (own == m_fish.end()) {
        return;
    }
    // The total starts with the sweep fish's own multiple. Because that fish is erased next,
    // listing its id in the request adds nothing more.
    int64_t multiples = own->second.multiple;
    m_fish.erase(own);
    CMD_S_CatchSweepFishResult result;
    gamecmd::ZeroRecord(&result);
    result.fish_id = sweep.fishId;
    result.chair_id = chair;
    std::unordered_set<int32_t> seen;
    const int count = gamecmd::ClampCount(request.catch_fish_count, gamecmd::kMaxSweepFish);
    for (int i = 0; i < count; ++i) {
        const int32_t id = request.catch_fish_id[i];
        auto fish = m_fish.find(id);
        // Ids that no longer swim are skipped, and so are repeats, so a fish counts once.
        if (fish == m_fish.end() || !seen.insert(id).second) {
            continue;
        }
        multiples = scoremath::SaturatedAdd64(multiples, fish->second.multiple, "sweep multiples");
        m_fish.erase(fish);
        result.catch_fish_id[result.catch_fish_count++] = id;
    }
    // For a sweep fish of 40 with collected fish of 2 and 3, the multiples are 45; at 30 per
    // multiple the chair wins 1350.
    result.fish_score = scoremath::SaturatedProduct64(multiples, sweep.perMultiple, "sweep score");
    m_pay(chair, result.fish_score);
    m_link.sendToTable(kMainGame, gamecmd::GAME_S_CAT_SWEEP_FISH_RESULT, &result, sizeof result);
}

}  // namespace gameserver
