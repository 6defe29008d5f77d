// The play layers of the game's scene layer: coins that spring up where a
// fish died and fly to the catching cannon, the chip stacks beside each
// seat, and the lock-on chains from a cannon to its locked fish. The rules
// they draw are in PlayRules; `CPlayLayerHooks` hands them the core's events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/GameDefs.h"
#include "Game/GamePlayHooks.h"
#include "Game/MathAide.h"
#include "Game/PlayRules.h"
#include "engine/core/Layer.h"
#include "engine/render/Sprite.h"

class CCannonManager;
class CGameManager;

namespace eng {
class Animation;
class Legs;
class SpriteBatchNode;
}  // namespace eng

// One coin's flight: where it springs up, the cannon it flies to, the last
// leg's seconds and the wait before it shows (0: shown at once).
struct CoinFlightPlan {
    FPoint at;
    FPoint to;
    float flightSeconds = 0.f;
    float delay = 0.f;
};

// A coin sprite plays its frames round and round and its flight, which
// removes it at the end, as one action of its own. A coin layer takes a
// removed coin back and flies it again with the same action.
class CCoin : public eng::Sprite {
public:
    ~CCoin() override;
    static CCoin* coin();
    void onShowCallBack();
    // Back to the state of a new coin: no picture, no actions, placed at the
    // origin, unscaled, opaque and shown.
    void Reset();
    // Starts the frames (none when null) and the flight.
    void Fly(eng::Animation* frames, const CoinFlightPlan& plan);
    // The frames of the coin's last flight (null before its first).
    eng::Animation* Frames() const;

private:
    void Land();

    eng::Retained<eng::Legs> m_Flight;
};

class CCoinManager : public eng::Layer {
public:
    // Coins kept for later flights at most: a 300-fish sweep's.
    static constexpr size_t kMaxIdleCoins = 9000;

    ~CCoinManager() override;
    static CCoinManager* coinManager();
    bool LoadGameResource() { return true; }
    // From the fish's point to the cannon: tens and units of one animation.
    void BuildCoin(const FPointAngle& from, const FPoint& to, uint16_t chair, int64_t score);
    // Gold tens and silver units with a shorter last leg.
    void BuildCoinFly(const FPointAngle& from, const FPoint& to, uint16_t chair, int64_t score);
    // The coin sprites now on the layer (each leaves with its last action).
    size_t CoinCount() const { return getChildren().size(); }
    // Coins landed and kept for later flights (not on the layer).
    size_t IdleCount() const;
    // A landed coin, already off the layer, kept for a later flight.
    void TakeBack(CCoin* coin);

private:
    struct Idle {
        eng::Animation* frames = nullptr;  // the coins' own frames hold it
        std::vector<eng::Retained<CCoin>> coins;
    };
    // A coin animation's width and its frames as last looked up; the frames
    // are looked up again in a later frame of the display.
    struct Art {
        std::string animation;
        float width = 0.f;
        eng::Retained<eng::Animation> frames;
        uint64_t frame = 0;
    };
    void buildGroup(const char* animation, int n, FPointAngle from, FPoint to, float flightSeconds);
    CCoin* freshCoin(eng::Animation* frames);
    const Art& coinArt(const char* animation);
    std::vector<FPoint> m_Places;
    std::vector<Idle> m_Idle;
    size_t m_IdleCount = 0;
    std::vector<Art> m_Art;
};

class JettomManager : public eng::Layer {
public:
    ~JettomManager() override = default;
    static JettomManager* create(CCannonManager* cannons);
    bool LoadGameResource();
    void AddJetton(uint16_t chair, int64_t score);
    void ReleaseByChairID(uint16_t chair);
    void OnFrame(float dt);
    void OnUpdate();
    FPoint GetJettonPos(uint16_t chair, int index) const;
    const playrules::JettonRows& Rows() const { return m_Rows; }
    // The clock in milliseconds (the engine's by default; tests set their own).
    void SetClock(std::function<int64_t()> clock) { m_Clock = std::move(clock); }

private:
    playrules::JettonPlace place() const;
    void dropNodes();
    CCannonManager* m_pCannons = nullptr;
    playrules::JettonRows m_Rows;
    std::vector<int32_t> m_Removed;
    std::function<int64_t()> m_Clock;
};

class CLockFishManager : public eng::Layer {
public:
    ~CLockFishManager() override;
    static CLockFishManager* create(CCannonManager* cannons);
    void UpdateLockTrace(uint16_t chair, float x, float y);
    void ClearLockTrace(uint16_t chair);
    FPoint LockPos(uint16_t chair) const;
    void OnFrame(float dt);
    int LinkCount(uint16_t chair) const;

    int m_nLockFishID[GAME_CHAIR_COUNT] = {};
    FishKind m_nLockFishKind[GAME_CHAIR_COUNT] = {FISH_KIND_NONE, FISH_KIND_NONE, FISH_KIND_NONE,
                                                  FISH_KIND_NONE};

private:
    bool build(CCannonManager* cannons);
    CCannonManager* m_pCannons = nullptr;
    eng::SpriteBatchNode* m_pBatch = nullptr;
    eng::Sprite* m_pFlags[GAME_CHAIR_COUNT] = {};
    std::vector<FPoint> m_Trace[GAME_CHAIR_COUNT];
};

// The core's events for the coins, chips and lock chains; the rest keep the
// defaults until their layers fill them in.
class CPlayLayerHooks : public CGamePlayHooks {
public:
    CPlayLayerHooks(CCannonManager* cannons, CCoinManager* coins, JettomManager* jettons,
                    CLockFishManager* locks)
        : m_pCannons(cannons), m_pCoins(coins), m_pJettons(jettons), m_pLocks(locks) {}
    void OnFrame(float dt) override;
    void UpdateLockTrace(uint16_t chair, float x, float y) override;
    void ClearLockTrace(uint16_t chair) override;
    void OnFishCaught(uint16_t chair, FishKind kind, int multiple, int64_t score, int extra,
                      FPoint from) override;
    void OnSweepCaught(uint16_t chair, int64_t score, FPoint from) override;
    void AddJetton(uint16_t chair, int64_t score) override;
    void ReleaseJettons(uint16_t chair) override;
    // The in-game controls' match panels and marquee (reached through the
    // game, whose controls they are).
    void SetGame(CGameManager* game) { m_pGame = game; }
    int ChallengeContinueCount() const override;
    void ShowChallengeResult() override;
    void OnMatchInfo(uint16_t sub, const void* data, uint16_t size) override;
    void ShowSystemMessage(const char* text) override;
    CCoinManager* Coins() const { return m_pCoins; }
    JettomManager* Jettons() const { return m_pJettons; }
    CLockFishManager* Locks() const { return m_pLocks; }

private:
    FPoint cannonPos(uint16_t chair) const;
    CCannonManager* m_pCannons;
    CCoinManager* m_pCoins;
    JettomManager* m_pJettons;
    CLockFishManager* m_pLocks;
    CGameManager* m_pGame = nullptr;
};

// Builds the three layers into the game's scene layer and hands the game
// manager their hooks.
void InstallPlayLayers(CGameManager* game, eng::Node* sceneLayer);
