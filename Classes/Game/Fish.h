// CFish: one fish, a sprite with its path, its motion, its hit tests and its
// catch effects; the special kinds derive from it: CFishQX (growing boss
// fish showing its multiple), CFish24 (the screen bomb), CFishSanSi (dish
// groups) and CFishKing (fish kings).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Game/BoundingBox.h"
#include "Game/GameDefs.h"
#include "Game/MathAide.h"
#include "engine/actions/Action.h"
#include "engine/actions/Animate.h"
#include "engine/core/Layer.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"

class CBullet;

// The points of a fish's path: its own, or points shared by many fish and
// never changed while they swim (a formation table, the path of a ring
// point). The reads are those of a vector; Edit makes the points the
// fish's own first.
class FishPath {
public:
    using Points = std::vector<FPointAngle>;

    void Own(Points points) {
        m_Own = std::move(points);
        m_pShared = nullptr;
        m_Keep.reset();
    }
    // Points that outlive the fish (the formation tables live as long as
    // the process); the fish reads them where they are.
    void Share(const Points* points) {
        Points().swap(m_Own);
        m_pShared = points;
        m_Keep.reset();
    }
    // Points kept alive by the fish sharing them.
    void Share(std::shared_ptr<const Points> points) {
        Share(points.get());
        m_Keep = std::move(points);
    }
    Points& Edit() {
        if (m_pShared != nullptr) {
            Points copy = *m_pShared;
            Own(std::move(copy));
        }
        return m_Own;
    }

    const Points& points() const { return m_pShared != nullptr ? *m_pShared : m_Own; }
    size_t size() const { return points().size(); }
    bool empty() const { return points().empty(); }
    const FPointAngle& operator[](size_t i) const { return points()[i]; }
    const FPointAngle& front() const { return points().front(); }
    const FPointAngle& back() const { return points().back(); }
    Points::const_iterator begin() const { return points().begin(); }
    Points::const_iterator end() const { return points().end(); }

private:
    Points m_Own;
    const Points* m_pShared = nullptr;
    std::shared_ptr<const Points> m_Keep;
};

class CFish : public eng::Sprite {
public:
    static constexpr int kSwimActionTag = 100;
    static constexpr int kTintActionTag = 101;
    // Seconds of path per point of a path-file path.
    static constexpr float kSecondsPerPathPoint = 0.065f;
    // Side of the square around a net in which fish show a hit.
    static constexpr float kNetBoxSide = 120.f;

    CFish() = default;
    // Stores the values, clears the state and starts the animations.
    virtual bool initFish(FishKind kind, int id, int multiple, float speed, float width, float height,
                          float size);

    virtual void setFishStatus(FishStatus status);
    virtual void setFishMultiple(int multiple);

    // One game step: waits, stops, holds and motion along the path.
    void OnFrame(float dt, bool sceneLock);
    void SetFishStop(unsigned index, unsigned count);
    void SetRedFish(bool red);
    // The path, copied or moved in; the point index starts again at 0.
    void SetPath(std::vector<FPointAngle> path);
    // A path shared with other fish (see FishPath); the index starts at 0.
    void SetSharedPath(const std::vector<FPointAngle>* path);
    void SetSharedPath(std::shared_ptr<const std::vector<FPointAngle>> path);
    void SetTimedPath(std::vector<FPointAngle> path, float lifeTime);

    // The turned box the hit tests use (centred on the node position).
    BoundingBox HitBox() const;
    // Whether the fish may be hit at all (live, valid, swimming, point
    // index within the path), waiting or not.
    bool IsHittable() const;
    // Hidden and dead: the fish leaves at the next step.
    void onDeathOver();
    bool BulletHitTest(CBullet* bullet);
    // BulletHitTest in two halves: whether this bullet may hit the fish at
    // all, and what a hit does (the boss report, the tint).
    bool BulletCandidate(const CBullet* bullet) const;
    void OnBulletHit(CBullet* bullet);
    bool NetHitTest(const CBullet* bullet) const;
    bool FishInNetTest(const CBullet* bullet) const;
    bool BladeHitTest(FPoint from, FPoint to);
    // The hit tint, once at a time (nothing for a red fish).
    virtual void onRunActionTintBy();
    // Dying with its effect; `score` is shown above the fish.
    void CatchFish(uint16_t chair, int64_t score);
    void SetBingo(uint16_t chair, int64_t score);
    // The point of the path the screen tests use: the node position of a
    // timed fish, the path point at the index of a point-motion fish; false
    // when that index is past the path's end.
    bool CurrentPoint(FPoint* out) const;
    // The path point at the index, the index first brought back to the last
    // point; y flipped to window space. False for an empty path.
    bool CatchPoint(FPoint* out) const;

    FishKind m_eKind = 0;
    bool m_bLive = false;
    bool m_bValid = true;
    bool m_bRed = false;
    bool m_bTintBusy = false;
    bool m_bFrozen = false;
    FishStatus m_eStatus = FISH_STATUS_DEAD;
    int m_nFishID = 0;
    int m_nMultiple = 0;
    float m_fSpeed = 0.f;
    float m_fWidth = 0.f;
    float m_fHeight = 0.f;
    float m_fSize = 0.f;
    int m_nWait = 0;
    int m_nGroup = 0;
    bool m_bWait = false;
    bool m_bTimed = false;
    float m_fElapsed = 0.f;
    float m_fLifeTime = 0.f;
    int m_nBezier = 0;
    FishPath m_Path;
    size_t m_nIndex = 0;
    unsigned m_nStopIndex = 0;
    unsigned m_nStopCount = 0;
    unsigned m_nStopCounter = 0;

protected:
    ~CFish() override;
    // The node the hit tint runs on, once at a time.
    void tintOnce(eng::Node* node);
    void onTintOver();
    void runForever(eng::Node* node, const char* animation, int tag);
    virtual bool hasOwnDeath() const { return false; }
    virtual void runOwnDeath() {}

    eng::Retained<eng::Action> m_pSwimAnimate;
    eng::Retained<eng::Animate> m_pDeathAnimate;
    eng::Retained<eng::CharMapLabel> m_pScoreLabel;
};

class CFishQX : public CFish {
public:
    bool initFish(FishKind kind, int id, int multiple, float speed, float width, float height,
                  float size) override;
    void setFishMultiple(int multiple) override;
    eng::CharMapLabel* m_pMultipleLabel = nullptr;  // child once shown
};

class CFish24 : public CFish {
public:
    int m_nWord = 0;
};

class CFishSanSi : public CFish {
public:
    // Number of dishes and the kind of the fish on them, by kind 24..29.
    static int DishCount(FishKind kind);
    static FishKind DishBaseKind(FishKind kind);

    bool initFish(FishKind kind, int id, int multiple, float speed, float width, float height,
                  float size) override;
    void onRunActionTintBy() override;

    std::array<eng::Sprite*, 4> m_pDish{};  // children
    std::array<eng::Sprite*, 4> m_pDishFish{};
    int m_nDishCount = 0;
    bool m_bBlink = false;

protected:
    bool hasOwnDeath() const override { return true; }
    void runOwnDeath() override;
};

class CFishKing : public CFish {
public:
    bool initFish(FishKind kind, int id, int multiple, float speed, float width, float height,
                  float size) override;
    void onRunActionTintBy() override;

    eng::Sprite* m_pHalo = nullptr;      // child
    eng::Sprite* m_pBaseFish = nullptr;  // child
    bool m_bBlink = false;

protected:
    bool hasOwnDeath() const override { return true; }
    void runOwnDeath() override;
};

// An empty layer of fish that nothing builds.
class CFishLayer : public eng::Layer {
public:
    void LoadSources() {}
};

// The catch effect of a kind: 0 none, 1 "boomeffect_1", 2 "boomeffect_2",
// 3 the coin shower. Kinds with an effect also shake the screen.
int FishCatchEffect(FishKind kind);
// Seconds a dish group or king turns before it goes.
inline constexpr float kFishSpecialDeathSeconds = 2.5f;
