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
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "Common/UserManager.h"
#include "Game/CMD_Fish.h"
#include "Game/CannonManager.h"
#include "Game/GameManager.h"
#include "Game/PathManager.h"
#include "Game/PlayLayers.h"
#include "Game/SceneTrace.h"
#include "Platform/GameSoundManager.h"
#include "Views/Scenes/Gamescene/GameFrame.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/services/Files.h"
#include "engine/services/Settings.h"

namespace {

constexpr float kW = 1366.f;
constexpr float kH = 768.f;
constexpr double kFrameUs = 16667.0;
constexpr int kRepeats = 41;
constexpr uint32_t kSeed = 20261227;

class BenchRoom : public CGameFrameHost {
public:
    BenchRoom() {
        for (uint16_t c = 0; c < 4; ++c) {
            std::memset(&users[c], 0, sizeof(tagUserData));
            users[c].dwUserID = 100 + c;
            users[c].wChairID = c;
        }
    }
    bool SendProcessData(uint16_t, uint16_t, void*, uint16_t) override { return true; }
    const tagUserData* GetMeUserItem() const override { return &users[2]; }
    tagUserData* GetUserInfo(uint16_t chair) override { return chair < 4 ? &users[chair] : nullptr; }
    tagUserData* SearchUserItem(uint32_t) override { return nullptr; }
    uint8_t GetGameStatus() const override { return 0; }
    void SetGameStatus(uint8_t) override {}
    void SetGameFrame(CGameFrame*) override {}
    void StartGameViewSuccess() override {}
    void CloseGameClient(bool) override {}
    void ResetData() override {}
    bool SendUserReady(void*, uint16_t) override { return true; }
    bool SendSetTableScore(void*, uint16_t) override { return true; }
    bool SendLeaveGame() override { return true; }
    uint16_t GetMeTableID() const override { return 0; }
    tagUserData users[4];
};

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
    if (old != nullptr) {
        old->removeFromParent();
        eng::AutoreleasePool::shared().drain();
    }
    CGameManager* game = CGameManager::gameManager(&room, false);
    scene->addChild(game, GAME_LAYER_Z, GAME_LAYER_TAG);
    CMD_S_GameConfig config;
    gamecmd::ZeroRecord(&config);
    config.min_mulriple = 1;
    config.max_mulriple = 1000;
    for (int k = 0; k < gamecmd::kFishKindCount; ++k) {
        config.fish_mulriple[k] = 2 + k;
        config.fish_speed[k] = 4;
        config.fish_width[k] = 60;
        config.fish_height[k] = 40;
        config.fish_size[k] = 1;
    }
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
    eng::setLogToStderr(false);
    eng::setLogLevel(eng::LogLevel::Error);
    eng::View::shared().setFrameSize(eng::Size(kW, kH));
    eng::Director::shared().attachView(&eng::View::shared());
    eng::Director::shared().setClock(std::make_unique<eng::FixedStepClock>());
    eng::Files::shared().setResourceRoot(HALL_RESOURCE_DIR);
    eng::Settings::shared().useMemory();
    eng::Audio::shared().setBackend(nullptr);
    eng::Settings::shared().setBool(SOUND_EFFECT_KEY, false);
    eng::Settings::shared().setBool(SOUND_MUSIC_KEY, false);
    CPathManager::GetInstance()->InitialisePath("path/", kW, kH);

    BenchRoom room;
    eng::Scene* scene = eng::Scene::create();
    eng::Director::shared().runWithScene(scene);
    CGameManager* game = CGameManager::gameManager(&room, false);
    if (game == nullptr) {
        std::printf("no game manager\n");
        return 1;
    }
    scene->addChild(game, GAME_LAYER_Z, GAME_LAYER_TAG);
    for (uint16_t c = 0; c < 4; ++c) {
        game->OnEventUserEnter(&room.users[c], c, false);
    }
    auto* layers = dynamic_cast<CPlayLayerHooks*>(&game->Hooks());
    if (layers == nullptr) {
        std::printf("no play layers\n");
        return 1;
    }
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<float> x(100.f, kW - 100.f), y(100.f, kH - 100.f);

    Print("sweep_catch_300_coins", MedianUs(
                                       [&] {
                                           for (int i = 0; i < 300; ++i) {
                                               layers->OnSweepCaught(2, 19, FPoint{x(random), y(random)});
                                           }
                                       },
                                       [&] { layers->Coins()->removeAllChildren(); }));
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
    return 0;
}
