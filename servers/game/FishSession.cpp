/*
 * Runs one table of the fishing game: it sends fish, charges shots, decides catches and keeps the
 * seats' scores. Messages arrive in onGameMessage, which offers them to FishEvents first and hands
 * game messages it does not know to SeatPlay; onTick moves the clock on and drives both. The first
 * ready view starts the traces, the schedule and the bots. The fish map and id counter are shared
 * with FishEvents by reference, and its sweep wins come back through addScore. Scores live in the
 * seats while a player sits, and settle reports only the difference to the room.
 */
#include "servers/game/FishSession.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Common/ScoreMath.h"
#include "Game/CMD_Fish.h"
#include "Game/GameCmd.h"
#include "Game/PathManager.h"

namespace gameserver {
namespace {

constexpr uint16_t kMainGame = 100;
constexpr uint16_t kMainFrame = 101;
constexpr uint16_t kFrameViewReady = 1;
constexpr uint16_t kFrameGameStatus = 100;
constexpr uint16_t kFrameGameScene = 101;
constexpr int kMinMultiple = 1;
constexpr int kMaxMultiple = 1000;
constexpr int kMaxOpenBullets = 4096;
// Seconds a traced fish is taken to swim (the client's paths are shorter).
constexpr double kFishSeconds = 40.0;
constexpr float kPi = 3.14159265f;
// The kinds the traces bring: mostly small fish, now and then a bigger one.
constexpr int kTraceKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 10, 11, 12, 14, 16, 18};

template <class T>
std::vector<uint8_t> Bytes(const T& record) {
    std::vector<uint8_t> out(sizeof(T));
    std::memcpy(out.data(), &record, sizeof(T));
    return out;
}

// One chair's state. onSit and settle assign a fresh Seat, so open bullets, bot counters and the
// switch offer do not pass to the next player.
struct Seat {
    bool taken = false;
    bool bot = false;
    bool viewReady = false;
    uint32_t userId = 0;
    int64_t score = 0;
    int64_t settled = 0;  // what the room already holds
    int botClock = 0;
    int botShots = 0;
    int nextBulletId = 1;
    int cannonLevel = 1;
    bool switchOffered = false;
    // Keyed by the id the client chose for its shot. An entry entitles the chair to one catch
    // attempt, at the multiple and level noted when it was fired.
    std::unordered_map<int32_t, std::pair<int32_t, int32_t>> bullets;  // id -> multiple, level
    std::unordered_set<int32_t> bladeBullets;                          // the cuts among them
};

using LiveFish = SwimmingFish;

class FishSession : public roomserver::GameSession, private SeatPlayHost {
public:
    // The seed plus the table id gives each table its own, repeatable random sequence. The pay
    // callback captures this, so the session must stay at its address while m_events lives.
    FishSession(roomserver::TableLink& link, const FishSessionOptions& options)
        : m_link(link),
          m_options(options),
          m_random(options.seed + link.tableId()),
          m_seatPlay(*this, options.seatPlay, options.demands),
          m_events(link, m_fish, m_nextFish, options.schedule, options.control,
                   [this](uint16_t chair, int64_t won) { addScore(chair, won); }) {}

    void onSit(const roomserver::SeatedPlayer& player) override {
        if (player.chair >= m_seats.size()) {
            return;
        }
        Seat& seat = m_seats[player.chair];
        seat = Seat{};
        seat.taken = true;
        seat.bot = player.bot;
        seat.userId = player.userId;
        seat.score = player.score;
        // Equal to the score at first, so a player who leaves without playing causes no score
        // change.
        seat.settled = player.score;
        // A random start of 0 to 7 spreads out the shots of bots that sit down together.
        seat.botClock = static_cast<int>(m_random() % 8);
    }
    // Stand and leave both settle; whichever comes second finds the seat no longer taken and does
    // nothing.
    void onStand(uint16_t chair, uint32_t) override { settle(chair); }
    void onLeave(uint16_t chair, uint32_t) override { settle(chair); }

    void onGameMessage(uint16_t chair, uint16_t main, uint16_t sub,
                       const std::vector<uint8_t>& data) override {
        if (chair >= m_seats.size() || !m_seats[chair].taken) {
            return;
        }
        if (m_events.onGameMessage(chair, main, sub, data)) {
            return;
        }
        if (main == kMainFrame && sub == kFrameViewReady) {
            onViewReady(chair);
        } else if (main == kMainGame && sub == gamecmd::GAME_C_USER_FIRE) {
            CMD_C_UserFire fire;
            if (gamecmd::ReadRecord(data.data(), data.size(), &fire)) {
                onFire(chair, fire);
            }
        } else if (main == kMainGame && sub == gamecmd::GAME_C_BLADE_FIRE) {
            CMD_C_UserFire fire;
            if (gamecmd::ReadRecord(data.data(), data.size(), &fire)) {
                onBladeFire(chair, fire);
            }
        } else if (main == kMainGame && sub == gamecmd::GAME_C_CATCH_FISH) {
            CMD_C_CatchFish request;
            if (gamecmd::ReadRecord(data.data(), data.size(), &request)) {
                onCatch(chair, request);
            }
        } else if (main == kMainGame && sub == gamecmd::GAME_C_REQUEST_RANK_LIST) {
            CMD_C_RequestRankList request;
            if (gamecmd::ReadRecord(data.data(), data.size(), &request)) {
                sendRankList(chair, request.open != 0);
            }
        } else if (main == kMainGame && sub == gamecmd::GAME_C_UP_CANNON_LV) {
            CMD_C_UpCannonLv request;
            if (gamecmd::ReadRecord(data.data(), data.size(), &request)) {
                // The seat's level is passed by pointer, and onFire charges by this same field.
                const CMD_S_UpCannonResult result =
                    AnswerCannonLevel(chair, request, &m_seats[chair].cannonLevel);
                m_link.sendToChair(chair, kMainGame, gamecmd::GAME_S_UP_CANNON_RESULT, &result,
                                   sizeof result);
            }
        } else if (main == kMainGame) {
            // Game messages that no branch above takes go to SeatPlay; those with another main
            // number are dropped.
            m_seatPlay.onMessage(chair, sub, data, m_clock);
        }
    }

    void onTick(double seconds) override {
        m_clock += seconds;
        ++m_steps;
        // max(1, ...) prevents a remainder by zero; a traceEvery of 0 or less sends a trace on
        // every tick once the table has started.
        if (m_started && m_steps % std::max(1, m_options.traceEvery) == 0) {
            sendTrace();
        }
        m_seatPlay.onTick(m_clock);
        m_events.onTick(m_clock, m_started);
        // Drops fish whose time is over, so they can no longer be caught. erase returns the next
        // iterator, which keeps the loop valid.
        for (auto it = m_fish.begin(); it != m_fish.end();) {
            it = it->second.until < m_clock ? m_fish.erase(it) : std::next(it);
        }
        offerSwitchRoom();
        // Only the bots depend on these conditions, so expiry and room offers must stay above this
        // return.
        if (m_options.botShotEvery <= 0 || !m_started) {
            return;
        }
        for (uint16_t chair = 0; chair < m_seats.size(); ++chair) {
            Seat& seat = m_seats[chair];
            if (seat.taken && seat.bot && ++seat.botClock >= m_options.botShotEvery) {
                seat.botClock = 0;
                botShot(chair);
            }
        }
    }

private:
    void onViewReady(uint16_t chair) {
        m_seats[chair].viewReady = true;
        CMD_S_GameConfig config;
        gamecmd::ZeroRecord(&config);
        config.min_mulriple = kMinMultiple;
        config.max_mulriple = kMaxMultiple;
        for (int k = 0; k < gamecmd::kFishKindCount; ++k) {
            config.fish_mulriple[k] = FishMultiple(k);
            config.fish_speed[k] = 4;
            config.fish_width[k] = 60 + 2 * (k % 20);
            config.fish_height[k] = 36 + (k % 20);
            config.fish_size[k] = 1;
        }
        for (int b = 0; b < gamecmd::kBulletKindCount; ++b) {
            config.bullet_speed[b] = 12;
            config.net_radius[b] = 60;
        }
        config.rank_list_enabled = 1;
        FillRankTexts(&config);
        config.ticket_popup_min = 5;
        config.big_score_popup = 10000;
        for (size_t s = 0; s < 4; ++s) {
            config.skill_value[s] = m_options.seatPlay.skillSeconds[s];
        }
        m_link.sendToChair(chair, kMainGame, gamecmd::GAME_S_GAME_CONFIG, &config, sizeof config);
        const uint8_t status[2] = {0, 0};
        m_link.sendToChair(chair, kMainFrame, kFrameGameStatus, status, sizeof status);
        CMD_GF_GameScene scene;
        gamecmd::ZeroRecord(&scene);
        for (size_t c = 0; c < m_seats.size(); ++c) {
            scene.fish_score[c] = m_seats[c].taken ? m_seats[c].score : 0;
        }
        m_link.sendToChair(chair, kMainFrame, kFrameGameScene, &scene, sizeof scene);
        // The first ready view opens the table: a trace goes out at once instead of waiting for
        // traceEvery, and from here on m_started lets onTick send traces, run the schedule and
        // fire for bots. Later views find it set.
        if (!m_started) {
            m_started = true;
            sendTrace();
        }
        m_seatPlay.onViewReady(chair, m_clock);
    }

    void sendRankList(uint16_t chair, bool open) {
        std::vector<RankEntry> players;
        for (uint16_t c = 0; c < m_seats.size(); ++c) {
            const roomserver::SeatedPlayer* player = m_link.player(c);
            // Uses the seat's current score, including wins and costs the room has not been told
            // of.
            if (m_seats[c].taken && player != nullptr) {
                players.push_back(RankEntry{player->nickNameGb, m_seats[c].score});
            }
        }
        const CMD_S_RankList record = BuildRankList(std::move(players), open);
        m_link.sendToChair(chair, kMainGame, gamecmd::GAME_S_RANK_TOP10, &record, sizeof record);
    }

    void sendSwitchRoom(uint16_t chair, bool limitReached, int32_t serverId) {
        const CMD_S_SwitchRoom record = BuildSwitchRoom(chair, limitReached, serverId);
        m_link.sendToChair(chair, kMainGame, gamecmd::GAME_S_SWITCH_ROOM, &record, sizeof record);
    }

    void offerSwitchRoom() {
        if (m_options.switchRoom) {
            for (const SwitchRoomDemands::Demand& d : m_options.switchRoom->take()) {
                if (d.chair < m_seats.size() && m_seats[d.chair].taken) {
                    sendSwitchRoom(d.chair, d.limitReached, d.serverId);
                }
            }
        }
        if (m_options.switchRoomBelow <= 0) {
            return;
        }
        for (uint16_t chair = 0; chair < m_seats.size(); ++chair) {
            Seat& seat = m_seats[chair];
            // switchOffered limits this to one offer per sitting, and viewReady holds it back
            // until the client has reported its view. A score equal to the limit gets no offer.
            if (seat.taken && !seat.bot && seat.viewReady && !seat.switchOffered &&
                seat.score < m_options.switchRoomBelow) {
                seat.switchOffered = true;
                sendSwitchRoom(chair, false, m_options.switchRoomServer);
            }
        }
    }

    void sendTrace() {
        std::vector<CMD_S_FishTrace> traces(static_cast<size_t>(std::max(1, m_options.fishPerTrace)));
        // A running mission's fish come in every trace.
        const std::vector<int32_t> wanted = m_seatPlay.wantedKinds();
        for (size_t i = 0; i < traces.size(); ++i) {
            CMD_S_FishTrace& t = traces[i];
            gamecmd::ZeroRecord(&t);
            t.fish_id = m_nextFish++;
            // Wanted kinds take the first places and random kinds fill the rest: with 5 fish and 2
            // wanted kinds, 3 are drawn. kTraceKinds lists kinds 0 to 3 twice among its 20
            // entries, so each of them comes up about twice as often as another listed kind.
            t.fish_kind = i < wanted.size()
                              ? wanted[i]
                              : kTraceKinds[m_random() % (sizeof kTraceKinds / sizeof kTraceKinds[0])];
            t.path_type = static_cast<int32_t>(m_random() % fishpath::kSetCount);
            // The number of paths depends on the set, so path_type must be drawn first.
            t.path_index = static_cast<int32_t>(m_random() % fishpath::kSetFileCount[t.path_type]);
            m_fish[t.fish_id] = LiveFish{t.fish_kind, FishMultiple(t.fish_kind), m_clock + kFishSeconds};
        }
        m_link.sendToTable(kMainGame, gamecmd::GAME_S_FISH_TRACE, traces.data(),
                           traces.size() * sizeof(CMD_S_FishTrace));
    }

    void echo(uint16_t chair, int32_t bulletId, int32_t multiple, int32_t level, int32_t lockId, float angle,
              int32_t kind) {
        CMD_S_UserFire fire;
        gamecmd::ZeroRecord(&fire);
        fire.chair_id = chair;
        fire.bullet_id = bulletId;
        fire.bullet_mulriple = multiple;
        fire.cannon_level = level;
        fire.lock_fish_id = lockId;
        fire.second_chair_id = 0xFFFF;
        fire.angle = angle;
        fire.score = -static_cast<int64_t>(multiple);  // the seat changes by level x this
        fire.bullet_kind = kind;
        m_link.sendToTable(kMainGame, gamecmd::GAME_S_USER_FIRE, &fire, sizeof fire);
    }

    void onFire(uint16_t chair, const CMD_C_UserFire& fire) {
        Seat& seat = m_seats[chair];
        // The seat's shots cost and echo the level the seat was given.
        const int32_t level = seat.cannonLevel;
        // Multiplied in 64 bits, so a multiple not yet checked cannot overflow before the range
        // test below. A multiple of 10 at level 3 costs 30. The cannon_level the client sends is
        // only range-checked.
        const int64_t cost = static_cast<int64_t>(fire.bullet_mulriple) * level;
        if (fire.bullet_mulriple < kMinMultiple || fire.bullet_mulriple > kMaxMultiple ||
            fire.cannon_level < 1 || fire.cannon_level > 3 || fire.bullet_kind < 0 ||
            fire.bullet_kind >= gamecmd::kBulletKindCount || !std::isfinite(fire.angle) ||
            seat.score < cost) {
            return;  // a shot the seat cannot pay for is not echoed
        }
        seat.score -= cost;
        if (seat.bullets.size() >= kMaxOpenBullets) {
            // Keeps the map at its limit; begin() of an unordered_map is an arbitrary bullet, not
            // the oldest, and the one dropped can no longer catch.
            seat.bullets.erase(seat.bullets.begin());
        }
        seat.bullets[fire.fire_count] = {fire.bullet_mulriple, level};
        echo(chair, fire.fire_count, fire.bullet_mulriple, level, fire.lock_fish_id, fire.angle,
             fire.bullet_kind);
    }

    void onCatch(uint16_t chair, const CMD_C_CatchFish& request) {
        Seat& seat = m_seats[chair];
        // Only the sender's own bullets, each once, on a fish that swims.
        if (request.chair_id != chair) {
            return;
        }
        // Both are looked up before the bullet is spent, so a bullet that reports a fish already
        // gone stays open for another catch.
        auto bullet = seat.bullets.find(request.bullet_id);
        auto fish = m_fish.find(request.fish_id);
        if (bullet == seat.bullets.end() || fish == m_fish.end()) {
            return;
        }
        // Copies the pair, since the next line erases the entry it comes from.
        const auto [multiple, level] = bullet->second;
        seat.bullets.erase(bullet);
        const bool blade = request.blade != 0 && seat.bladeBullets.erase(request.bullet_id) > 0;
        if (blade) {
            // A cut is paid when it lands on a fish.
            const int64_t cost = static_cast<int64_t>(multiple) * level;
            // By now the bullet is used up; a seat that cannot pay loses no score, and the fish
            // swims on.
            if (seat.score < cost) {
                return;
            }
            seat.score -= cost;
            m_seatPlay.onBladeCut(chair, multiple, level, request.fish_id);
        }
        // A failed roll still uses up the bullet, and the fish stays in the map.
        if (!CatchRule(static_cast<uint32_t>(m_random()), fish->second.multiple)) {
            return;
        }
        // Has to come before the erase below: a sweep needs its fish in the map until the
        // collection arrives.
        if (m_events.startSweep(chair, request.fish_id, fish->second, multiple, level)) {
            return;  // paid when the client's collection comes
        }
        // Fish multiple x bullet multiple x level in 64 bits: kind 12 has multiple 17, so a bullet
        // of 10 at level 2 wins 340.
        const int64_t won = static_cast<int64_t>(fish->second.multiple) * multiple * level;
        const int32_t kind = fish->second.kind;
        const int32_t fishMultiple = fish->second.multiple;
        m_fish.erase(fish);
        sendCatch(chair, request.fish_id, won, m_events.onCaught(chair, kind));
        m_seatPlay.onCatch(chair, kind, fishMultiple, blade);
    }

    // A blade cut: checked like a shot, its cost taken when its catch comes.
    void onBladeFire(uint16_t chair, const CMD_C_UserFire& fire) {
        Seat& seat = m_seats[chair];
        // A cut needs fire model 1 and is only noted here; it is neither charged nor echoed.
        if (fire.bullet_mulriple < kMinMultiple || fire.bullet_mulriple > kMaxMultiple ||
            fire.cannon_level < 1 || fire.cannon_level > 3 || m_seatPlay.fireModel(chair) != 1) {
            return;
        }
        if (seat.bullets.size() >= kMaxOpenBullets) {
            seat.bullets.erase(seat.bullets.begin());
            seat.bladeBullets.clear();
        }
        seat.bullets[fire.fire_count] = {fire.bullet_mulriple, fire.cannon_level};
        seat.bladeBullets.insert(fire.fire_count);
    }

    // SeatPlayHost.
    bool seated(uint16_t chair) const override { return chair < m_seats.size() && m_seats[chair].taken; }
    uint32_t userId(uint16_t chair) const override { return seated(chair) ? m_seats[chair].userId : 0; }
    // Ignores an empty seat. The sum saturates, so a huge win stays at the limit instead of
    // wrapping around.
    void addScore(uint16_t chair, int64_t delta) override {
        if (seated(chair)) {
            m_seats[chair].score = scoremath::SaturatedAdd64(m_seats[chair].score, delta, "seat score");
        }
    }
    int64_t score(uint16_t chair) const override { return seated(chair) ? m_seats[chair].score : 0; }
    void sendToChair(uint16_t chair, uint16_t main, uint16_t sub, const void* data, size_t size) override {
        m_link.sendToChair(chair, main, sub, data, size);
    }
    void sendToTable(uint16_t main, uint16_t sub, const void* data, size_t size) override {
        m_link.sendToTable(main, sub, data, size);
    }

    void sendCatch(uint16_t chair, int32_t fishId, int64_t won, int32_t ion = 0) {
        addScore(chair, won);
        CMD_S_CatchFish result;
        gamecmd::ZeroRecord(&result);
        result.chair_id = chair;
        result.fish_score = won;
        result.fish_id = fishId;
        result.bullet_ion = ion;
        m_link.sendToTable(kMainGame, gamecmd::GAME_S_CATCH_FISH, &result, sizeof result);
    }

    void botShot(uint16_t chair) {
        Seat& seat = m_seats[chair];
        const int32_t multiple = 10;
        // Bots fire at level 1, so the multiple is the whole cost.
        if (seat.score < multiple) {
            return;
        }
        seat.score -= multiple;
        // Top chairs aim down the playfield, bottom chairs up, spread +-40 degrees.
        const float spread = (static_cast<float>(m_random() % 81) - 40.f) * kPi / 180.f;
        const float angle = (chair < 2 ? kPi : 2.f * kPi) + spread;
        echo(chair, seat.nextBulletId++, multiple, 1, 0, angle, 0);
        // With botCatchEvery 5, shots 5, 10 and 15 catch. Such a catch skips CatchRule and takes
        // any swimming fish; if none swims at that shot, the next chance is 5 shots later.
        if (m_options.botCatchEvery > 0 && ++seat.botShots % m_options.botCatchEvery == 0 &&
            !m_fish.empty()) {
            auto fish = m_fish.begin();
            std::advance(fish, static_cast<long>(m_random() % m_fish.size()));
            const int32_t id = fish->first;
            const int64_t won = static_cast<int64_t>(fish->second.multiple) * multiple;
            m_fish.erase(fish);
            sendCatch(chair, id, won);
        }
    }

    void settle(uint16_t chair) {
        if (chair >= m_seats.size() || !m_seats[chair].taken) {
            return;
        }
        Seat& seat = m_seats[chair];
        // Seated with 1000 and now at 850, the room is told -150.
        const int64_t delta = seat.score - seat.settled;
        if (delta != 0) {
            m_link.changeScore(chair, delta);
            seat.settled = seat.score;
        }
        // Emptied after the difference is sent and before SeatPlay is told, so a score or seat
        // query made from onSeatCleared finds the chair empty.
        seat = Seat{};
        m_seatPlay.onSeatCleared(chair);
    }

    roomserver::TableLink& m_link;
    FishSessionOptions m_options;
    std::mt19937 m_random;
    std::array<Seat, gamecmd::kChairCount> m_seats{};
    std::unordered_map<int32_t, LiveFish> m_fish;
    int32_t m_nextFish = 1;
    double m_clock = 0;
    int64_t m_steps = 0;
    bool m_started = false;
    SeatPlay m_seatPlay;
    FishEvents m_events;  // after the fish and ids it shares
};

}  // namespace

// Kinds 0 to 9 give 2 to 6 by whole-number division (kind 9: 2 + 4), and from kind 10 on the
// multiple starts at 15 and grows by 1 per kind. Kinds out of range give 0, which CatchRule never
// lets through.
int FishMultiple(int kind) {
    if (kind < 0 || kind >= gamecmd::kFishKindCount) {
        return 0;
    }
    return kind < 10 ? 2 + kind / 2 : 5 + kind;
}

// Compares the remainder of the roll by the odds. Multiple 17 gives odds of 8, so one remainder in
// 8 catches. Multiples 1 to 3 give odds of 2 and accept both remainders, so every shot catches; 4
// and 5 accept one of the two. A multiple of 0 or less never catches.
bool CatchRule(uint32_t roll, int multiple) {
    // One in (multiple / 2) shots, at least every other shot for small fish.
    const uint32_t odds = static_cast<uint32_t>(std::max(2, multiple / 2));
    return roll % odds < (multiple <= 3 ? 2u : 1u) && multiple > 0;
}

std::unique_ptr<roomserver::GameSession> MakeFishSession(roomserver::TableLink& link,
                                                         const FishSessionOptions& options) {
    return std::make_unique<FishSession>(link, options);
}

roomserver::GameSessionFactory FishSessionFactory(FishSessionOptions options) {
    // Captured by value, so the factory stays usable after the caller's options are gone. Sessions
    // made from it share one FishControl through the copied pointer.
    return [options](roomserver::TableLink& link) { return MakeFishSession(link, options); };
}

}  // namespace gameserver
