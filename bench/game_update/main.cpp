// The game's step (fish motion, cannons, bullet flight, rebounds and hit
// tests) at fish counts 0, 50, 150, 300, 500 and flying bullets 0, 50, 200,
// 2000, 8000 of the own and the other chairs, with and without hits. Fish
// come through the fish-trace handler, other chairs' bullets through the fire
// echo, all with a fixed seed, headless. Each case runs twice in the same
// process: with the game's grid walk and with the literal walk as the
// reference (every flying bullet tested against every fish in list order,
// the fish's box rebuilt for each test). Both must give the same digest:
// fish positions, the catch messages sent and the fish each bullet hit.
// Finally the path worker's CPU over 2 s with nothing queued.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Game/Bullet.h"
#include "Game/CMD_Fish.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameArt.h"
#include "Game/GameManager.h"
#include "HeadlessGame.h"
#include "engine/actions/ActionManager.h"

namespace {

constexpr float kW = headless::kWidth;
constexpr float kH = headless::kHeight;
constexpr int kFishCounts[] = {0, 50, 150, 300, 500};
constexpr int kBulletCounts[] = {0, 50, 200, 2000, 8000};
eng::Scene* g_stage = nullptr;  // the running scene the games play in
int g_updates = 40;             // one second of game (HALL_BENCH_UPDATES changes it for profiling)
constexpr uint32_t kSeed = 20261227;
constexpr uint16_t kOwnChair = headless::kOwnChair;
constexpr int kAbsentFish = 0x7fffffff;

// FNV-1a over what the digest covers.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h = (h ^ b[i]) * 1099511628211ull;
        }
    }
    template <class T>
    void add(const T& v) {
        add(&v, sizeof v);
    }
};

class BenchRoom : public headless::Room {
public:
    Digest sent;
    int catches = 0;

protected:
    void OnGameSend(uint16_t gameMain, uint16_t gameSub, const uint8_t* payload, uint16_t size) override {
        if (gameSub == gamecmd::GAME_C_CATCH_FISH) {
            ++catches;
            sent.add(payload, size);
        }
    }
};

struct Result {
    double usPerUpdate = 0;
    uint64_t digest = 0;
    int catches = 0;
    int hits = 0;
};

// Fish sizes by kind, so that boxes differ.
CMD_S_GameConfig Config() {
    CMD_S_GameConfig c = headless::GameConfig();
    for (int k = 0; k < gamecmd::kFishKindCount; ++k) {
        c.fish_width[k] = 40 + 3 * (k % 20);
        c.fish_height[k] = 24 + 2 * (k % 20);
    }
    return c;
}

// One shot from the bottom edge, close to straight up, so that in the case
// without hits no bullet meets a wall (and loses its lock) within the run.
struct Shot {
    float x;
    float angle;
};
Shot NextShot(std::mt19937& random) {
    std::uniform_real_distribution<float> x(300.f, kW - 300.f);
    std::uniform_real_distribution<float> spread(-0.3f, 0.3f);
    const float a = spread(random);
    return {x(random), a < 0 ? 2.f * 3.14159265f + a : a};
}

void FireOne(CGameManager* game, std::mt19937& random, int n, bool hits) {
    const Shot shot = NextShot(random);
    const uint16_t chair = static_cast<uint16_t>(n % 4);
    const int lock = hits ? 0 : kAbsentFish;
    if (chair == kOwnChair) {
        game->GetBulletManager()->Fire(shot.x, 1.f, shot.angle, 0, n + 1, 10, chair, 10.f, 60.f,
                                       INVALID_GAME_CHAIR, lock);
        return;
    }
    CMD_S_UserFire fire;
    gamecmd::ZeroRecord(&fire);
    fire.chair_id = chair;
    fire.bullet_id = n + 1;
    fire.bullet_mulriple = 10;
    fire.cannon_level = 1;
    fire.lock_fish_id = lock;
    fire.second_chair_id = INVALID_GAME_CHAIR;
    fire.angle = shot.angle;
    fire.score = -10;
    fire.bullet_kind = 0;
    game->OnGameMessage(gamecmd::GAME_S_USER_FIRE, &fire, sizeof fire);
    // The echo fires from the chair's cannon; the bench wants the same lanes
    // for every chair.
    CBullet* b = game->GetBulletManager()->Bullets().back();
    bulletpath::BuildFlight(kW, kH, shot.x, 1.f, shot.angle, 10.f, b->m_Path);
    b->m_nIndex = 0;
    b->setPosition(shot.x, 1.f);
}

int FlyingCount(CGameManager* game) {
    int n = 0;
    for (const CBullet* b : game->GetBulletManager()->Bullets()) {
        n += b->m_nState == BULLET_STATE_FLYING;
    }
    return n;
}

Result RunCase(int fishCount, int bulletCount, bool hits, FishHitWalk walk) {
    SeedGameRandom(kSeed);
    std::mt19937 random(kSeed);
    BenchRoom room;
    CGameManager* game = headless::NewGame(room, g_stage);
    game->GetFishManager()->SetHitWalk(walk);
    const CMD_S_GameConfig config = Config();
    game->OnGameMessage(gamecmd::GAME_S_GAME_CONFIG, &config, sizeof config);
    CMD_GF_GameScene scene;
    gamecmd::ZeroRecord(&scene);
    for (int c = 0; c < 4; ++c) {
        scene.fish_score[c] = 1000000000;
    }
    game->OnGameSceneMessage(0, false, &scene, sizeof scene);

    std::vector<CMD_S_FishTrace> traces(static_cast<size_t>(fishCount));
    for (int i = 0; i < fishCount; ++i) {
        CMD_S_FishTrace& t = traces[static_cast<size_t>(i)];
        gamecmd::ZeroRecord(&t);
        t.fish_id = i + 1;
        t.fish_kind = static_cast<int>(random() % 20);
        t.path_type = static_cast<int>(random() % 4);
        t.path_index = static_cast<int>(random() % 30);
    }
    if (fishCount > 0) {
        game->OnGameMessage(gamecmd::GAME_S_FISH_TRACE, traces.data(),
                            static_cast<uint16_t>(traces.size() * sizeof(CMD_S_FishTrace)));
    }
    // Let the fish swim in for a while before the bullets come.
    for (int i = 0; i < 80; ++i) {
        game->OnGameUpdate(kGameStepSeconds);
    }
    int fired = 0;
    for (; fired < bulletCount; ++fired) {
        FireOne(game, random, fired, hits);
    }
    std::vector<double> times;
    for (int u = 0; u < g_updates; ++u) {
        const auto t0 = std::chrono::steady_clock::now();
        game->OnGameUpdate(kGameStepSeconds);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        // The engine's frame between two steps: nets and deaths play on.
        eng::Director::shared().getActionManager()->update(kGameStepSeconds);
        eng::AutoreleasePool::shared().drain();
        // Bullets that opened a net are made up for between the steps.
        for (int missing = bulletCount - FlyingCount(game); missing > 0; --missing) {
            FireOne(game, random, fired++, hits);
        }
    }
    Result r;
    // The median step: the machine is shared, so single steps can stall.
    std::sort(times.begin(), times.end());
    r.usPerUpdate = times[times.size() / 2] * 1e6;
    Digest d;
    for (const CFish* f : game->GetFishManager()->Fishes()) {
        d.add(f->m_nFishID);
        d.add(f->getPositionX());
        d.add(f->getPositionY());
    }
    d.add(room.sent.h);
    for (const CBullet* b : game->GetBulletManager()->Bullets()) {
        d.add(b->m_wChairID);
        d.add(b->m_nBulletID);
        d.add(b->m_nHitFishID);
        r.hits += b->m_nHitFishID != 0;
    }
    r.digest = d.h;
    r.catches = room.catches;
    headless::DropGame(game);
    if (eng::RecordingAudioBackend* recorder = eng::Audio::shared().recorder()) {
        recorder->clearCalls();
    }
    return r;
}

double WorkerIdleCpuPercent() {
    BenchRoom room;
    CGameManager* game = headless::NewGame(room);
    double before = 0;
    double after = 0;
    game->PathWorker().ThreadCpuSeconds(&before);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    game->PathWorker().ThreadCpuSeconds(&after);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    headless::DropGame(game);
    return (after - before) / wall * 100.0;
}

}  // namespace

int main(int argc, char** argv) {
    // Optional: only the cases of one fish count and one bullet count.
    const int onlyFish = argc > 2 ? std::atoi(argv[1]) : -1;
    const int onlyBullets = argc > 2 ? std::atoi(argv[2]) : -1;
    if (const char* updates = std::getenv("HALL_BENCH_UPDATES")) {
        g_updates = std::max(1, std::atoi(updates));
    }
    headless::EngineOptions options;
    options.resourceRoot = HALL_RESOURCE_DIR;
    // No fire sounds: the recording backend would keep every one.
    options.silent = true;
    if (!headless::StartEngine(options)) {
        std::printf("no path files under %s\n", HALL_RESOURCE_DIR);
        return 1;
    }
    g_stage = headless::StageScene();
    // For profiling: HALL_BENCH_GRID_ONLY=1 runs only the grid walk of the
    // case with hits (fish and bullets from the arguments).
    const char* gridOnly = std::getenv("HALL_BENCH_GRID_ONLY");
    if (gridOnly != nullptr && std::atoi(gridOnly) != 0) {
        const int fish = std::max(onlyFish, 0);
        const int bullets = std::max(onlyBullets, 0);
        const Result r = RunCase(fish, bullets, true, FishHitWalk::Grid);
        std::printf("grid fish=%d bullets=%d hits=yes ours_us=%.1f catches=%d\n", fish, bullets,
                    r.usPerUpdate, r.catches);
        return 0;
    }
    bool allSame = true;
    for (bool hits : {true, false}) {
        for (int fish : kFishCounts) {
            for (int bullets : kBulletCounts) {
                if ((onlyFish >= 0 && fish != onlyFish) || (onlyBullets >= 0 && bullets != onlyBullets)) {
                    continue;
                }
                // Two runs of each, interleaved; the faster of each pair counts.
                Result reference = RunCase(fish, bullets, hits, FishHitWalk::Literal);
                Result ours = RunCase(fish, bullets, hits, FishHitWalk::Grid);
                const Result reference2 = RunCase(fish, bullets, hits, FishHitWalk::Literal);
                const Result ours2 = RunCase(fish, bullets, hits, FishHitWalk::Grid);
                const bool repeatable = reference2.digest == reference.digest && ours2.digest == ours.digest;
                reference.usPerUpdate = std::min(reference.usPerUpdate, reference2.usPerUpdate);
                ours.usPerUpdate = std::min(ours.usPerUpdate, ours2.usPerUpdate);
                const bool same =
                    repeatable && ours.digest == reference.digest && ours.catches == reference.catches;
                allSame = allSame && same;
                const double speedup = ours.usPerUpdate > 0 ? reference.usPerUpdate / ours.usPerUpdate : 0;
                std::printf(
                    "case fish=%d bullets=%d hits=%s ours_us=%.1f reference_us=%.1f speedup=%.1fx "
                    "tick_share=%.3f%% digest=%s catches=%d bullet_hits=%d\n",
                    fish, bullets, hits ? "yes" : "no", ours.usPerUpdate, reference.usPerUpdate, speedup,
                    ours.usPerUpdate / (kGameStepSeconds * 1e6) * 100.0, same ? "same" : "DIFFERENT",
                    ours.catches, ours.hits);
                std::fflush(stdout);
            }
        }
    }
    std::printf("worker_idle_cpu=%.4f%%\n", WorkerIdleCpuPercent());
    return allSame ? 0 : 1;
}
