// CBullet: one bullet of a chair, a sprite that flies straight to the
// window's edge, rebounds off the walls until it hits a fish, then opens its
// net. CBulletManager: the layer that holds every flying bullet of the four
// chairs, moves them each game step and tests them against the fish.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Game/GameDefs.h"
#include "Game/MathAide.h"
#include "engine/actions/Animate.h"
#include "engine/core/Layer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

class CFishManager;
class CGameScene;

enum BulletState : int { BULLET_STATE_DONE = 0, BULLET_STATE_FLYING = 1, BULLET_STATE_NET = 2 };

// The straight flight of a bullet in a W x H window, apart from any node.
namespace bulletpath {

// Where a shot from (x, y) at `angle` (radians, the cannon's convention:
// the direction is (sin angle, cos angle)) meets the window's border.
FPoint GetTargetPoint(float W, float H, float x, float y, float angle);

// The rebound at the end of `path` (last point on a wall): the new angle and
// the new path from that wall point. A corner first rebounds as from the top
// or bottom edge; when that leads straight out again it turns back the way
// it came. False (path emptied) when no new flight can be built.
bool Rebound(float W, float H, std::vector<FPoint>& path, float speed, float* angle);

// The flight from (x, y) at `angle` to the border, one point per `speed`.
void BuildFlight(float W, float H, float x, float y, float angle, float speed, std::vector<FPoint>& path);

}  // namespace bulletpath

class CBullet : public eng::Sprite {
public:
    // A bullet of `chair` with its animations (state done, no second chair,
    // no lock), scaled by the uniform screen scale. `ownChair` is the
    // player's chair, `superState` the chair's super state (both read from
    // the live game by the short form).
    static CBullet* bullet(BulletKind kind, int id, int multiple, uint16_t chair, float netRadius,
                           int cannonLevel);
    static CBullet* bullet(BulletKind kind, int id, int multiple, uint16_t chair, float netRadius,
                           int cannonLevel, uint16_t ownChair, bool superState);

    using eng::Sprite::init;
    bool initBullet(BulletKind kind, int id, int multiple, uint16_t chair, float netRadius, int cannonLevel,
                    uint16_t ownChair, bool superState);

    // One step of the flight: moves to the next path point; true when the
    // path has ended (the bullet has to rebound).
    bool onFrame();
    void set_angle(float angle);
    // Opens the net: without a net animation the bullet is done at once.
    void CastingNet();
    void CastingNetOver();
    // Done: the bullet leaves its layer at the layer's next flush (the
    // layer hears of it here, so set the state through this).
    void Finish();

    BulletKind m_eKind = 0;
    int m_nState = BULLET_STATE_DONE;  // flying from Fire; done through Finish
    int m_nMultiple = 0;
    int m_nBulletID = 0;
    uint16_t m_wChairID = 0;
    uint16_t m_wSecondChairID = INVALID_GAME_CHAIR;
    int m_nLockFishID = 0;
    float m_fNetRadius = 0.f;
    float m_fSpeed = 0.f;
    float m_fAngle = 0.f;
    int m_nCannonLevel = 1;
    std::vector<FPoint> m_Path;
    size_t m_nIndex = 0;
    bool m_bHasNet = false;
    int m_nHitFishID = 0;  // the fish that stopped the bullet

    CBullet() = default;

protected:
    ~CBullet() override;

private:
    eng::Retained<eng::Action> m_pFlight;  // the flight animation, the only other action a bullet runs
    eng::Retained<eng::Animate> m_pNetAnimate;
};

class CBulletManager : public eng::Layer {
public:
    static constexpr int kMaxOwnBullets = 2000;

    static CBulletManager* bulletManager();
    bool init() override;

    // The peers the step works with (the game manager sets them).
    void SetFishManager(CFishManager* fish) { m_pFishManager = fish; }
    void SetGameScene(CGameScene* scene) { m_pGameScene = scene; }

    // A bullet from (x, y); null for a chair above 3 or an angle that is not
    // a number.
    CBullet* Fire(float x, float y, float angle, BulletKind kind, int id, int multiple, uint16_t chair,
                  float speed, float netRadius, uint16_t secondChair, int lockedFishId);
    // Moves and tests every bullet; bullets whose net has ended leave at the
    // end of the step.
    void onFrame(float dt, bool sceneLock);
    // Whether the player may fire: at most 2000 own bullets in flight;
    // otherwise the toast on `noticeParent` (when given) and false.
    bool getMeBulletFire(eng::Node* noticeParent = nullptr);
    void GetTargetPoint(uint16_t chair, float x, float y, float angle, float& outX, float& outY) const;
    void ReboundBullet(CBullet* bullet);
    bool FreeBullet(CBullet* bullet);
    void FreeAllBullet();
    // A bullet of this layer is done (CBullet::Finish reports it).
    void OnBulletDone(CBullet* bullet);

    int BulletCount(uint16_t chair) const { return IsGameChair(chair) ? m_nBulletCount[chair] : 0; }
    const std::vector<CBullet*>& Bullets() const { return m_Bullets; }

    CBulletManager() = default;

protected:
    ~CBulletManager() override;

private:
    void flush();

    // Bullets by address, for membership tests that do not touch them.
    class BulletSet {
    public:
        void Assign(const std::vector<CBullet*>& bullets);
        bool Has(const CBullet* bullet) const;

    private:
        size_t Slot(const CBullet* bullet) const;
        std::vector<const CBullet*> m_Slots;  // open addressing, a power of two long
    };
    struct FlyingBullet {
        CBullet* bullet;
        float x, y;
        int lockFishId;
    };
    std::vector<CBullet*> m_Bullets;   // retained, in firing order
    std::vector<CBullet*> m_InFlight;  // of those, the ones still flying at the last step, in order
    std::vector<CBullet*>
        m_Done;  // of those, the ones reported done since the last flush (a scratch list in it)
    std::vector<FlyingBullet> m_Flying;  // the step's flying bullets
    std::vector<eng::Node*> m_Leaving;   // the bullets a flush takes out
    BulletSet m_DoneSet;
    std::array<int, GAME_CHAIR_COUNT> m_nBulletCount{};
    CFishManager* m_pFishManager = nullptr;
    CGameScene* m_pGameScene = nullptr;
    bool m_bNeedsFlush = false;
};
