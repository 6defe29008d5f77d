// The single-call cost of the play layers' events on the main thread, each
// the median of repeated calls with a fixed seed, headless: the coins of a
// 300-fish sweep catch, a chip stack added beside a seat, one update of four
// lock-on chains, and a full seat refresh (four players leaving and coming
// back), each formation's arrival (the message that creates its fish and
// holds them back), the ring formation at ring speeds 1, 3 and 8, and a
// 120-fish circle burst (the message and the step that places what the
// path worker built; the worker's own time is not counted). One line per
// event: its median in microseconds and its share of a 16.7 ms frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "Game/CMD_Fish.h"
#include "Game/CannonManager.h"
#include "Game/GameManager.h"
#include "Game/PlayLayers.h"
#include "Game/SceneTrace.h"
#include "HeadlessGame.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"

namespace {

constexpr float kW = headless::kWidth;
constexpr float kH = headless::kHeight;
constexpr double kFrameUs = 16667.0;
constexpr int kRepeats = 41;
constexpr uint32_t kSeed = 20261227;

using BenchRoom = headless::Room;

template <class F>
double MedianUs(F&& call, const std::function<void()>& reset) {
    std::vector<double> us;
    for (int i = 0; i < kRepeats; ++i) {
        reset();
        const auto t0 = std::chrono::steady_clock::now();
        call();
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        eng::AutoreleasePool::shared().drain();
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

// A fresh manager over `room` in `scene`, configured: the formation events
// each start from one (the reset is not timed).
CGameManager* FreshGame(eng::Scene* scene, BenchRoom& room, CGameManager* old) {
    headless::DropGame(old);
    CGameManager* game = headless::NewGame(room, scene);
    const CMD_S_GameConfig config = headless::GameConfig();
    game->OnGameMessage(gamecmd::GAME_S_GAME_CONFIG, &config, sizeof config);
    return game;
}

CMD_S_SwitchScene Formation(int kind, int count) {
    CMD_S_SwitchScene s;
    gamecmd::ZeroRecord(&s);
    s.scene_kind = kind;
    s.fish_count = count;
    for (int i = 0; i < gamecmd::kMaxSceneFish; ++i) {
        s.fish_kind[i] = i % 20;
        s.fish_id[i] = 1 + i;
    }
    return s;
}

// The ring formation's 299 fish: 5 rings of 30, 5 of 20, 5 of 8, 3 of 3.
CMD_S_SwitchScene Ring(int speed) {
    CMD_S_SwitchScene s = Formation(6, 299);
    const int rings[][3] = {{0, 4, 30}, {5, 9, 20}, {10, 14, 8}, {15, 17, 3}};
    int i = 0;
    for (const auto& ring : rings) {
        for (int kind = ring[0]; kind <= ring[1]; ++kind) {
            for (int p = 0; p < ring[2]; ++p) {
                s.fish_kind[i++] = kind;
            }
        }
    }
    s.ring_speed = speed;
    s.ring_interval = 2;
    return s;
}

void Print(const char* name, double us) {
    std::printf("event=%s us=%.1f frame_share=%.2f%%\n", name, us, us / kFrameUs * 100.0);
    std::fflush(stdout);
}

}  // namespace

int main() {
    headless::EngineOptions options;
    options.resourceRoot = HALL_RESOURCE_DIR;
    headless::StartEngine(options);

    BenchRoom room;
    eng::Scene* scene = headless::StageScene();
    CGameManager* game = headless::NewGame(room, scene, true);
    if (game == nullptr) {
        std::printf("no game manager\n");
        return 1;
    }
    auto* layers = dynamic_cast<CPlayLayerHooks*>(&game->Hooks());
    if (layers == nullptr) {
        std::printf("no play layers\n");
        return 1;
    }
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<float> x(100.f, kW - 100.f), y(100.f, kH - 100.f);

    // Between calls the coins fly to the end, as in the game: each leaves the
    // layer with its last action and is kept for a later flight. The first
    // call finds no kept coins and makes every sprite.
    eng::ActionManager* actions = eng::Director::shared().getActionManager();
    std::vector<double> landingUs;
    const auto sweep = [&] {
        for (int i = 0; i < 300; ++i) {
            layers->OnSweepCaught(2, 19, FPoint{x(random), y(random)});
        }
    };
    const auto land = [&] {
        double worst = 0.0;
        for (int frame = 0; frame < 400 && layers->Coins()->CoinCount() > 0; ++frame) {
            const auto t0 = std::chrono::steady_clock::now();
            actions->update(kGameStepSeconds);
            const auto t1 = std::chrono::steady_clock::now();
            worst = std::max(worst, std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        landingUs.push_back(worst);
    };
    const auto cold0 = std::chrono::steady_clock::now();
    sweep();
    const auto cold1 = std::chrono::steady_clock::now();
    Print("sweep_catch_300_coins_first", std::chrono::duration<double, std::micro>(cold1 - cold0).count());
    Print("sweep_catch_300_coins", MedianUs(sweep, land));
    std::sort(landingUs.begin(), landingUs.end());
    Print("sweep_coins_worst_flight_frame", landingUs[landingUs.size() / 2]);
    Print("chip_stack_add", MedianUs([&] { layers->AddJetton(1, 123456); }, [] {}));
    for (uint16_t c = 0; c < 4; ++c) {
        layers->Locks()->m_nLockFishID[c] = 1 + c;
        layers->UpdateLockTrace(c, kW / 2, kH / 2);
    }
    Print("lock_chains_4", MedianUs([&] { layers->Locks()->OnFrame(kGameStepSeconds); }, [] {}));
    Print("seat_refresh", MedianUs(
                              [&] {
                                  for (uint16_t c = 0; c < 4; ++c) {
                                      game->OnEventUserLeave(&room.users[c], c, false);
                                      game->OnEventUserEnter(&room.users[c], c, false);
                                  }
                              },
                              [] {}));

    BuildSceneKind1Trace(kW, kH);
    BuildSceneKind2Trace(kW, kH);
    BuildSceneKind3Trace(kW, kH);
    BuildSceneKind4Trace(kW, kH);
    BuildSceneKind5Trace(kW, kH);
    BuildSceneKind6Trace(kW, kH);
    CGameManager* fresh = nullptr;
    const auto reset = [&] { fresh = FreshGame(scene, room, fresh); };
    for (int kind = 0; kind < scenetrace::kFormationCount; ++kind) {
        const CMD_S_SwitchScene s = Formation(kind, scenetrace::kCounts[kind]);
        char name[32];
        std::snprintf(name, sizeof name, "formation_%d_arrival", kind + 1);
        Print(name,
              MedianUs([&] { fresh->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s); }, reset));
    }
    for (int speed : {1, 3, 8}) {
        const CMD_S_SwitchScene s = Ring(speed);
        char name[32];
        std::snprintf(name, sizeof name, "ring_speed_%d", speed);
        Print(name,
              MedianUs([&] { fresh->OnGameMessage(gamecmd::GAME_S_SWITCH_SCENE, &s, sizeof s); }, reset));
    }
    CMD_S_BuildCircleFishTrace burst;
    gamecmd::ZeroRecord(&burst);
    burst.center_x = kW / 2;
    burst.center_y = kH / 2;
    burst.fish_kind = 4;
    burst.speed = 3;
    burst.fish_count = gamecmd::kMaxCircleFish;
    for (int i = 0; i < gamecmd::kMaxCircleFish; ++i) {
        burst.fish_id[i] = 1 + i;
    }
    std::vector<double> burstUs;
    for (int i = 0; i < kRepeats; ++i) {
        reset();
        const auto t0 = std::chrono::steady_clock::now();
        fresh->OnGameMessage(gamecmd::GAME_S_BUILD_CIRCLE_FISH_TRACE, &burst, sizeof burst);
        const auto t1 = std::chrono::steady_clock::now();
        fresh->PathWorker().WaitAllFinished(gamecmd::kMaxCircleFish, 10000);
        const auto t2 = std::chrono::steady_clock::now();
        fresh->OnGameUpdate(kGameStepSeconds);
        const auto t3 = std::chrono::steady_clock::now();
        burstUs.push_back(std::chrono::duration<double, std::micro>((t1 - t0) + (t3 - t2)).count());
        eng::AutoreleasePool::shared().drain();
    }
    std::sort(burstUs.begin(), burstUs.end());
    Print("circle_burst_120_placed", burstUs[burstUs.size() / 2]);
    headless::DropGame(fresh);
    headless::DropGame(game);
    return 0;
}
