// CCannonManager: the layer that owns the four seats of the table: each
// seat's cannon, score, multiple, bullet kind, fire model and cannon level,
// and the local player's shots under the fire rules (spacing, cost, the
// multiple a short score still pays for, continuous and triple fire, the
// idle kick). Chairs here are server chairs: the whole scene layer turns for
// a player at the top edge.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "Game/GameDefs.h"
#include "Game/PlayRules.h"
#include "Game/SeatRules.h"
#include "engine/core/Layer.h"
#include "engine/render/Sprite.h"

namespace eng {
class CharMapLabel;
class Label;
class MotionStreak;
class SpriteFrame;
}  // namespace eng
class CGameManager;
class SpriteButton;

// The nodes of one seat (all owned by the layer's tree).
struct SeatNodes {
    eng::Sprite* board = nullptr;
    eng::Sprite* waiting = nullptr;
    eng::Sprite* plate = nullptr;
    eng::Sprite* base = nullptr;
    SpriteButton* plus = nullptr;
    SpriteButton* minus = nullptr;
    SpriteButton* level = nullptr;
    eng::Sprite* levelBadge = nullptr;
    eng::Sprite* frozenMark = nullptr;
    eng::Sprite* faceFrame = nullptr;
    eng::Sprite* face = nullptr;
    eng::Label* nickname = nullptr;
    eng::Sprite* vip = nullptr;
};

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
    // ---- Seats
    void SetUserIDArray(uint16_t chair, uint32_t userId);
    void ResetUserIDArray(uint32_t userId);
    void ShowUserCannon(uint16_t chair, bool show);
    void comingCannon(uint16_t chair);
    // Faces: the numbered picture, then a custom face when the user has one.
    void onSetUserFaceByID(int faceId, uint16_t chair);
    void ImageDownLoad(eng::Node* node, eng::SpriteFrame* frame);
    // The face picture of an index 0..4 (else index 0).
    std::string Gettouxiang(int index) const;
    void setVipStatus(uint16_t chair, bool show, int level);
    void setGunMutipleButtonVisible(uint16_t chair, bool visible);
    // ---- Cannon level
    void SetCannonLevel(uint16_t chair, int level);
    int GetCannonLevel(uint16_t chair) const { return IsGameChair(chair) ? m_nCannonLevel[chair] : 1; }
    void UpdateUserCannonLv(uint16_t chair);
    void onClickUpCannonLv();
    void onListenUpCannonLv_0();
    void onListenUpCannonLv_1();
    void onListenUpCannonLv_2();
    void onListenUpCannonLv_3();
    // ---- State sprites and count-downs (type 1 ion bullets, 2 super state)
    void UpdateUserSuperCard(uint16_t chair, bool on);
    bool GetUserSuperCard(uint16_t chair) const { return IsGameChair(chair) && m_bSuperCard[chair]; }
    void onUpdateCountDownTimer(int type, int seconds);
    // The frozen scene: the overlay and each chair's mark.
    void ShowFrozenLayer(bool show);
    void ShowFrozenMark(uint16_t chair, bool show);
    // ---- Missions (the values the mission messages store in m_Mission)
    void SetGameMission(const seatrules::MissionValues& mission) { m_Mission = mission; }
    void ShowGameMission(bool withFish);
    void DestroyGameMission();
    void ShowMissionSuccess(int fishKind, int reward);
    // ---- Catch pop-ups
    void xiaoyufenshu(int64_t score, uint16_t chair, int fishKind);
    void dayufenshu(int64_t score);
    // The pop-up a caught fish earns (none, the board's or the big one).
    void ShowCatchPopup(uint16_t chair, int fishKind, int64_t score, int64_t extra);
    // ---- View, start marker, prize wheel
    void UpdateViewPoint();
    void kaijujiantou();
    void ShowSuperTurnTable();
    void onCallBackTurnTableResult(int index);
    // The wheel's maker; ShowSuperTurnTable adds what it builds to the
    // controls at kTurnTableZ with kTurnTableTag.
    using TurnTableFactory = eng::Node* (*)(CCannonManager& cannons);
    static void RegisterTurnTable(TurnTableFactory factory);
    static constexpr int kTurnTableTag = 12;
    static constexpr int kTurnTableZ = 10;
    // The sector 0..4 the server chose for the wheel (the treasure box's).
    int32_t m_nTurnTableIndex = 0;
    // ---- Action callbacks
    void callbackRemove(eng::Node* node);
    void callbackRemovetx(eng::Node* node);
    void CallbackAction(eng::Node* node);
    void callbackRemoveAction(eng::Node* node);
    bool IsCannonShow(uint16_t chair) const;
    eng::Vec2 GetMuzzlePosExcusion(uint16_t chair) const;
    void onClickOption() {}

    // The configuration's texts beside the ten places of the rank list.
    void SetRankListTexts(const char (&texts)[10][64]) { std::memcpy(m_szRankListText, texts, sizeof texts); }
    const char (*RankListTexts() const)[64] { return m_szRankListText; }
    int GetMultiple(uint16_t chair) const { return IsGameChair(chair) ? m_nCurrentMultiple[chair] : 0; }
    eng::Sprite* GetCannonSprite(uint16_t chair) const {
        return IsGameChair(chair) ? m_pCannon[chair] : nullptr;
    }
    const SeatNodes& Seat(uint16_t chair) const { return m_Seats[IsGameChair(chair) ? chair : 0]; }
    eng::Sprite* GetFrozenLayer() const { return m_pFrozenLayer; }
    eng::CharMapLabel* GetCountDownLabel(int type) const {
        return type == 1 ? m_pCountDown[0] : type == 2 ? m_pCountDown[1] : nullptr;
    }
    eng::MotionStreak* GetStreak() const { return m_pStreak; }
    eng::Node* GetBladeParticle() const { return m_pBladeParticle; }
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
    bool m_bSuperCard[GAME_CHAIR_COUNT] = {};
    bool m_bStartMarkerShown = false;
    seatrules::MissionValues m_Mission;
    int64_t m_llLastFireTime = 0;
    char m_szRankListText[10][64] = {};
    // Seconds since the last continuous-fire tick; one value for every game.
    static float s_fFireElapsed;
    eng::Vec2 m_ptTarget;
    eng::Vec2 m_ptBladeStart;
    eng::Vec2 m_ptBladeEnd;

    CCannonManager() = default;

protected:
    ~CCannonManager() override = default;

private:
    void buildSeat(uint16_t chair);
    void buildLayerNodes();
    void stepMultiple(int (*rule)(int current, int minimum, int maximum));
    void listenUpCannonLv(uint16_t chair);
    playrules::TouchState touchState() const;
    void setTouchState(const playrules::TouchState& s);
    void dropBladeParticle();
    eng::Sprite* missionFish(int fishKind) const;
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
    std::array<SeatNodes, GAME_CHAIR_COUNT> m_Seats{};
    eng::Sprite* m_pFrozenLayer = nullptr;
    eng::MotionStreak* m_pStreak = nullptr;
    eng::Node* m_pBladeParticle = nullptr;
    std::array<eng::CharMapLabel*, 2> m_pCountDown{};
    // Face downloads in flight: the chair's request number, so a late or
    // superseded picture is dropped.
    std::array<uint32_t, GAME_CHAIR_COUNT> m_nFaceRequest{};
};
