// CFishManager: the layer that holds every swimming fish. It creates fish by
// kind, moves them each game step, keeps the lock-on targets, answers the
// hit tests of bullets, nets and blade swipes, carries out catches and sweep
// catches, freezes fish and computes the sweep values of the catch messages.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Game/BoundingBox.h"
#include "Game/GameDefs.h"
#include "Game/MathAide.h"
#include "engine/core/Layer.h"

class CFish;
class CBullet;
struct CMD_C_CatchSweepFish;

// How a bullet finds the fish it hits. Both give the first fish in list
// order; the literal walk builds every fish's box for every bullet.
enum class FishHitWalk { Grid, Literal };

class CFishManager : public eng::Layer {
public:
    static CFishManager* fishManager();
    bool init() override;

    CFish* activeFish(FishKind kind, int id, int multiple, float speed, float width, float height,
                      float size);
    void addFish(CFish* fish);
    void removeFish(CFish* fish);
    CFish* GetFish(int id) const;
    const std::vector<CFish*>& Fishes() const { return m_Fishes; }

    void OnFrame(float dt, bool sceneLock);
    // The first fish in list order that the bullet hits (its boss report
    // and tint run), or false.
    bool BulletHitTest(CBullet* bullet) { return BulletHitFish(bullet) != nullptr; }
    CFish* BulletHitFish(CBullet* bullet);
    // The same for a bullet at (x, y) with its lock (the caller read them).
    CFish* BulletHitAt(CBullet* bullet, float x, float y, int lockFishId);
    bool NetHitTest(CBullet* bullet);
    // Sends a blade catch of the first fish the segment crosses; true on a hit.
    bool BladeHitTest(FPoint from, FPoint to);
    // Fish ready for the bullet tests of one step (built once per step).
    void PrepareBulletTests();
    void SetHitWalk(FishHitWalk walk) { m_eHitWalk = walk; }
    FishHitWalk GetHitWalk() const { return m_eHitWalk; }

    void CatchFish(uint16_t chair, int fishId, int64_t score, int extra);
    void CatchSweepFish(uint16_t chair, int fishId, int area);
    void CatchSweepFishResult(uint16_t chair, int fishId, int64_t score, const int* ids, int count);
    void HitFishQX(uint16_t chair, int fishId, int multiple);
    void onSetFishFrozen(int percent);
    void onReleaseFishFrozen();

    int LockFish(FishKind* kind, int excludeId, FishKind preferred) const;
    bool bSelectLockFish(FPoint p);

    int GetFishFlagCount(int group) const;
    int64_t GetScreenFish() const;
    int64_t GetScreenSamekindFish(FishKind kingKind) const;
    int64_t GetScreenSameRedkindFish(FishKind kind) const;
    int64_t GetJuBuBoomFish(int fishId, int area) const;
    int GetFishInWhichArea(int fishId) const;
    int GetJiangQuanFishCount() const;
    int GetFishKindCount(FishKind kind) const;
    bool InsideScreen(FPoint p) const;
    void PlayFishEffect(FishKind kind);
    // Collects the ids a sweep fish takes into the record (at most 300);
    // false when the sweep fish takes nothing of its own kind.
    bool CollectSweep(const CFish* sweep, int area, CMD_C_CatchSweepFish* record) const;
    // Removes every fish (hidden, status 0).
    void ClearAllFish();

    // Lock-on targets per chair (fish id 0 none, kind 72 none).
    int LockTargetId(uint16_t chair) const { return IsGameChair(chair) ? m_nLockFishId[chair] : 0; }
    FishKind LockTargetKind(uint16_t chair) const {
        return IsGameChair(chair) ? m_nLockFishKind[chair] : FISH_KIND_NONE;
    }
    void SetLockTarget(uint16_t chair, int fishId, FishKind kind);

    CFishManager() = default;

protected:
    ~CFishManager() override;

private:
    struct HitEntry {
        CFish* fish;
        BoundingBox box;
        float minX, minY, maxX, maxY;
        int fishId;
        bool waiting;
    };
    void flush();
    CFish* literalBulletHit(CBullet* bullet);
    CFish* literalNetHit(const CBullet* bullet);
    CFish* gridNetHit(const CBullet* bullet);
    CFish* gridBulletHit(CBullet* bullet, float x, float y, int lockFishId);
    BoundingBox AreaBox(int area) const;
    int64_t sumOnScreen(bool (*take)(const CFish*, const void*), const void* arg) const;
    void ensureGrid();
    void buildGrid();

    std::vector<CFish*> m_Fishes;  // retained, in insertion order
    bool m_bNeedsFlush = false;
    FishHitWalk m_eHitWalk = FishHitWalk::Grid;
    std::array<int, GAME_CHAIR_COUNT> m_nLockFishId{};
    std::array<FishKind, GAME_CHAIR_COUNT> m_nLockFishKind{FISH_KIND_NONE, FISH_KIND_NONE, FISH_KIND_NONE,
                                                           FISH_KIND_NONE};
    // Bullet-test grid of one step: the hittable fish with their boxes, and
    // per cell the entries whose box touches it, in list order: cell c holds
    // m_CellEntries[m_CellStart[c] .. m_CellStart[c + 1]).
    std::vector<HitEntry> m_HitEntries;
    std::vector<uint32_t> m_CellStart;
    std::vector<uint32_t> m_CellEntries;
    std::vector<uint32_t> m_CellFill;  // scratch of the build
    int m_nGridCols = 0;
    int m_nGridRows = 0;
    float m_fCellSize = 64.f;
    bool m_bPrepared = false;
    bool m_bPrepareWanted = false;
    std::vector<uint64_t> m_NetCandidates;  // one bit per hit entry
};
