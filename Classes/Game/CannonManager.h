// CCannonManager: the layer that owns the four seats of the table: each
// seat's cannon, score, multiple, bullet kind, fire model and cannon level,
// and the local player's shots under the fire rules (spacing, cost, the
// multiple a short score still pays for, continuous and triple fire, the
// idle kick). Chairs here are server chairs: the whole scene layer turns for
// a player at the top edge.
#pragma once

#include <array>
#include <cstdint>

#include "Game/GameDefs.h"
#include "engine/core/Layer.h"
#include "engine/render/Sprite.h"

namespace eng {
class CharMapLabel;
}
class CGameManager;

class CCannonManager : public eng::Layer {
public:
    static CCannonManager* cannonManager(CGameManager* game);
    using eng::Layer::init;
    bool init(CGameManager* game);
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    // One shot attempt of the local player.
    void onClickFire();
    // The step: idle kick and continuous fire.
    void onFrame(float dt, bool sceneLock);
    void Fire(uint16_t chair, BulletKind kind);
    void Switch(uint16_t chair, BulletKind kind);
    void SetCannonMulriple(uint16_t chair, int multiple);
    void SetCurrentAngle(uint16_t chair, float radians);
    float GetCurrentAngle(uint16_t chair) const;
    BulletKind GetCurrentBulletKind(uint16_t chair) const;
    void SetFireModel(uint16_t chair, FireModel model);
    FireModel GetFireModel(uint16_t chair) const;
    void UpdateUserFireModel(uint16_t chair);
    eng::Vec2 GetCannonPos(uint16_t chair) const;
    void SetFishScore(uint16_t chair, int64_t delta);
    int64_t GetFishScore(uint16_t chair) const;
    void ResetFishScore(uint16_t chair);
    void onClickUpCannon();
    void onClickDownCannon();
    void onUpdateMatchCannon();
    void onClickFireAngel(int key);
    bool bFishSceneState() const;
    void bShowSpecialScene(bool show);
    void exitGame(bool flag);
    int SendData(uint16_t main, uint16_t sub, void* data, uint16_t size);
    void SendUpCannonLv(int level);
    // Seats shown and hidden (the seat display fills in the rest).
    void ShowUserCannon(uint16_t chair, bool show);
    void SetUserIDArray(uint16_t chair, uint32_t userId);
    void ResetUserIDArray(uint32_t userId);
    void setGunMutipleButtonVisible(uint16_t chair, bool visible);
    void SetCannonLevel(uint16_t chair, int level);
    int GetCannonLevel(uint16_t chair) const { return IsGameChair(chair) ? m_nCannonLevel[chair] : 1; }
    int GetMultiple(uint16_t chair) const { return IsGameChair(chair) ? m_nCurrentMultiple[chair] : 0; }
    eng::Sprite* GetCannonSprite(uint16_t chair) const {
        return IsGameChair(chair) ? m_pCannon[chair] : nullptr;
    }
    eng::Node* GetIdlePanel() const { return m_pIdlePanel; }

    FireModel m_eFireModel[GAME_CHAIR_COUNT] = {};
    float m_fCurrentAngle[GAME_CHAIR_COUNT] = {};
    BulletKind m_eCurrentBulletKind[GAME_CHAIR_COUNT] = {};
    int m_nCurrentMultiple[GAME_CHAIR_COUNT] = {1, 1, 1, 1};
    int m_nCannonLevel[GAME_CHAIR_COUNT] = {1, 1, 1, 1};
    int64_t m_lFishScore[GAME_CHAIR_COUNT] = {};
    uint32_t m_dwUserID[GAME_CHAIR_COUNT] = {};
    uint16_t m_wMeChairID = INVALID_GAME_CHAIR;
    bool m_bTouchHeld = false;
    bool m_bAutoFire = false;
    bool m_bFastFire = false;
    bool m_bLockSelect = false;
    bool m_bTripleFire = false;
    bool m_bScoreArrived = false;
    bool m_bTouchArmed = false;
    bool m_bLeaving = false;  // the idle kick has asked to leave
    int64_t m_llLastFireTime = 0;
    // Seconds since the last continuous-fire tick; one value for every game.
    static float s_fFireElapsed;
    eng::Vec2 m_ptTarget;

    CCannonManager() = default;

protected:
    ~CCannonManager() override = default;

private:
    void buildSeat(uint16_t chair);
    // Rule A from step 4 on (also the continuous-fire tick).
    void fireFromPermission();
    void outOfScore();
    void singleShot(uint16_t chair, BulletKind kind, float angle, bool checkScore);
    void applyMultiple(uint16_t chair, int multiple, BulletKind kind);
    void showToast(const char* text);
    void idleKick();
    void aimAt(const eng::Vec2& point);
    uint16_t localChair() const;

    CGameManager* m_pGame = nullptr;
    std::array<eng::Sprite*, GAME_CHAIR_COUNT> m_pCannon{};
    std::array<eng::CharMapLabel*, GAME_CHAIR_COUNT> m_pMultipleLabel{};
    std::array<eng::CharMapLabel*, GAME_CHAIR_COUNT> m_pScoreLabel{};
    std::array<eng::Sprite*, GAME_CHAIR_COUNT> m_pIonHalo{};
    std::array<eng::Sprite*, GAME_CHAIR_COUNT> m_pSuperState{};
    eng::Sprite* m_pIdlePanel = nullptr;
    eng::CharMapLabel* m_pIdleLabel = nullptr;
    eng::Sprite* m_pFormationWaiting = nullptr;
    int m_nTouchId = -1;
};
