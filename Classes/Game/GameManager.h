// CGameManager: the controller of one game at a table. A layer over the room
// scene and the game's frame (its link to the room): it builds the game's
// layers, keeps the state the server configures, dispatches the game
// messages, drives every moving part from one step every kGameStepSeconds
// and runs the path worker that builds circle bursts off the main thread.
// CGameManager::m_pGameClient names the live manager.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Game/GameDefs.h"
#include "Game/GamePlayHooks.h"
#include "Game/PathWorker.h"
#include "Views/Scenes/Gamescene/GameFrame.h"
#include "engine/core/Layer.h"

class CBulletManager;
class CCannonManager;
class CFish;
class CFishManager;
class CGameScene;
struct CMD_C_CatchFish;
struct CMD_C_CatchSweepFish;
struct CMD_S_SwitchScene;

class COperateUILayer;

class CGameManager : public eng::Layer, public CGameFrame {
public:
    static CGameManager* m_pGameClient;

    // Creates the manager over `room` (its frame host); `rotated` when the
    // player sits at chair 0 or 1.
    static CGameManager* gameManager(CGameFrameHost* room, bool rotated);
    // The same with the room side the manager keeps for its whole life.
    static CGameManager* gameManager(CGameFrameHost* room, bool rotated,
                                     std::unique_ptr<CGameFrameHost> owned);
    static CGameManager* GetInstance() { return m_pGameClient; }

    using eng::Layer::init;
    bool init(CGameFrameHost* room, bool rotated);
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onKeyBack() override;

    // The frame's virtual operations.
    bool OnGameMessage(uint16_t sub, const void* data, uint16_t size) override;
    bool OnGameSceneMessage(uint8_t gameStatus, bool flag, const void* data, uint16_t size) override;
    void OnEventUserEnter(tagUserData* user, uint16_t chair, bool flag) override;
    void OnEventUserLeave(tagUserData* user, uint16_t chair, bool flag) override;
    void OnEventUserScore(tagUserData* user, uint16_t chair, bool flag) override;
    bool OnFrameMessage(uint16_t sub, const void* data, uint16_t size) override;
    void OnShowGameFrameMsg(const char* text) override;

    // One game step (the scheduler calls it every kGameStepSeconds).
    void OnGameUpdate(float dt);

    void onActionExitGame(bool flag);
    void onQuiteGameDelay(float dt);
    void ShowGameFrameMessageBox(const char* text);
    void ShakeScenes();
    void onShakeOver();
    void set_lock(bool lock, CFish* fish);
    void SetLockFishState(bool on);
    void resetGameClient();

    // Senders.
    void SendUserFire(BulletKind kind, float angle, int multiple, int cannonLevel, int lockedFishId);
    void SendCatchFish(int fishId, FishKind kind, uint16_t chair, int bulletId, BulletKind bulletKind,
                       int multiple, int cannonLevel, int lockedFishId);
    // The same for a fish the caller holds (it is on the list).
    void SendCatchFish(const CFish* fish, uint16_t chair, int bulletId, BulletKind bulletKind, int multiple,
                       int cannonLevel, int lockedFishId);
    void SendBladeFish(int fishId);
    void SendCatchSweepFish(CMD_C_CatchSweepFish* record);
    void SendHitFishQX(uint16_t chair, int fishId);
    // Only a level 1..3 that differs from my chair's, while my record exists.
    void SendUpCannonLv(int level);
    // The seat's senders: gift request (only once the gift time is up),
    // skills, the freeze, the scene lock, the prize wheel's sector (0..4),
    // blade mode (asks for the other mode) and the challenge's continue.
    void SendRequestGift();
    void onSendUserSkill(int skill);
    void onRequestFrozen();
    void onRequestLockScene();
    void onCallBackTurnTableResult(int sector);
    void SendSwitchCut();
    void onSendContinueChallenge();
    int GetGiftSeconds() const { return m_nGiftSeconds; }
    // The rank list wanted (open) or not, for my chair 0..3.
    void SendRequestRankList(bool open);

    // Circle-burst fish go to the path worker; the step places them.
    void QueueTrace(CFish* fish, const FishTraceInfo& info);
    CPathWorker& PathWorker() { return m_PathWorker; }
    size_t PendingTraceCount() const { return m_PendingTrace.size(); }

    // The game's layers.
    CGameScene* GetGameScene() const { return m_pGameScene; }
    CFishManager* GetFishManager() const { return m_pFishManager; }
    CBulletManager* GetBulletManager() const { return m_pBulletManager; }
    CCannonManager* GetCannonManager() const { return m_pCannonManager; }
    COperateUILayer* GetOperateUILayer() const { return m_pOperateUILayer; }
    eng::Node* GetCannonLayer() const;
    // Where the game's notices go (the controls layer once it exists).
    eng::Node* NoticeParent();
    CGamePlayHooks& Hooks() { return *m_pHooks; }
    void SetPlayHooks(std::unique_ptr<CGamePlayHooks> hooks);

    // State the server configures.
    bool IsRotated() const { return m_bRotated; }
    bool IsConfigReceived() const { return m_bConfigReceived; }
    bool IsFormation() const { return m_bFormation; }
    // The kind of the last formation wave (0..6 as the server gave it).
    int GetSceneKind() const { return m_nSceneKind; }
    void SetFormation(bool on);
    bool IsSceneLock() const { return m_bSceneLock; }
    int GetMinMultiple() const { return m_nMinMultiple; }
    int GetMaxMultiple() const { return m_nMaxMultiple; }
    int GetCurrentMultiple() const { return m_nCurrentMultiple; }
    void SetCurrentMultiple(int multiple) { m_nCurrentMultiple = multiple; }
    BulletKind GetCurrentBulletKind() const { return m_eCurrentBulletKind; }
    // The configured seconds of a skill (1 frozen .. 4 top speed), 0 for others.
    int SkillSeconds(int skill) const { return skill >= 1 && skill <= 4 ? m_nSkillValue[skill - 1] : 0; }
    void SetCurrentBulletKind(BulletKind kind) { m_eCurrentBulletKind = kind; }
    float BulletSpeed(BulletKind kind) const { return IsBulletKind(kind) ? m_fBulletSpeed[kind] : 0.f; }
    float NetRadius(BulletKind kind) const { return IsBulletKind(kind) ? m_fNetRadius[kind] : 0.f; }
    int FishMultiple(FishKind kind) const { return IsFishKind(kind) ? m_nFishMultiple[kind] : 0; }
    float FishSpeed(FishKind kind) const { return IsFishKind(kind) ? m_fFishSpeed[kind] : 0.f; }
    float FishWidth(FishKind kind) const { return IsFishKind(kind) ? m_fFishWidth[kind] : 0.f; }
    float FishHeight(FishKind kind) const { return IsFishKind(kind) ? m_fFishHeight[kind] : 0.f; }
    float FishSize(FishKind kind) const { return IsFishKind(kind) ? m_fFishSize[kind] : 0.f; }
    uint8_t GetSuperState(uint16_t chair) const { return IsGameChair(chair) ? m_cbSuperState[chair] : 0; }
    int GetCannonLevel(uint16_t chair) const;
    int GetFireCounter() const { return m_nFireCounter; }
    int TicketPopupMin() const { return m_nTicketPopupMin; }
    int BigScorePopup() const { return m_nBigScorePopup; }
    // The counter of the next shot (restarts at 1 above 2100000000).
    int NextFireCounter();

    // Creates a fish of `kind` with the configured values (null for a kind
    // outside 0..71).
    CFish* ActiveConfiguredFish(FishKind kind, int id, int multiple);

    CGameManager() = default;

protected:
    ~CGameManager() override;

private:
    using Handler = bool (CGameManager::*)(const void* data, uint16_t size);
    static const Handler kHandlers[];

    void placeFinishedTraces();
    // The sweep value (and for a local bomb the area and ticket count) of a
    // catch of `fish`.
    void fillSweep(const CFish* fish, bool withTickets, CMD_C_CatchFish* record);
    void releasePendingTraces();
    bool OnSubGameConfig(const void* data, uint16_t size);
    bool OnSubUserFire(const void* data, uint16_t size);
    bool OnSubCatchFish(const void* data, uint16_t size);
    bool OnSubFishTrace(const void* data, uint16_t size);
    bool OnSubExchangeFishScore(const void* data, uint16_t size);
    bool OnSubLockScene(const void* data, uint16_t size);
    bool OnSubLockTimeout(const void* data, uint16_t size);
    bool OnSubCatchSweepFish(const void* data, uint16_t size);
    bool OnSubCatchSweepFishResult(const void* data, uint16_t size);
    bool OnSubHitFishQX(const void* data, uint16_t size);
    bool OnSubBulletIonTimeout(const void* data, uint16_t size);
    bool OnSubSwitchScene(const void* data, uint16_t size);
    bool OnSubBuildCircleFishTrace(const void* data, uint16_t size);
    // The formation fish, held back in the scene layer until the wave ends.
    void placeTableFormation(const CMD_S_SwitchScene& record, const std::vector<FPointAngle>* table);
    void placeRingFormation(const CMD_S_SwitchScene& record);
    void holdFormationFish(CFish* fish);
    // The seat's messages (GameMessagesSeat.cpp).
    bool IsMyUserId(int32_t userId) const;
    // A GB2312 text of the server as a toast, when it is not empty.
    void ShowServerToast(std::string_view gb);
    bool OnSubGameMission(const void* data, uint16_t size);
    bool OnSubMissionEnd(const void* data, uint16_t size);
    bool OnSubMissionSuccess(const void* data, uint16_t size);
    bool OnSubMissionState(const void* data, uint16_t size);
    bool OnSubMissionTickTime(const void* data, uint16_t size);
    bool OnSubSwitchCut(const void* data, uint16_t size);
    bool OnSubBaojiState(const void* data, uint16_t size);
    bool OnSubSendGiftState(const void* data, uint16_t size);
    bool OnSubSendGiftResult(const void* data, uint16_t size);
    bool OnSubSkillMsg(const void* data, uint16_t size);
    bool OnSubSkillTimerOut(const void* data, uint16_t size);
    bool OnSubSkillInfo(const void* data, uint16_t size);
    bool OnSubSetFrozenScene(const void* data, uint16_t size);
    bool OnSubTreasureBoxResult(const void* data, uint16_t size);
    bool OnSubTreasureBox(const void* data, uint16_t size);
    bool OnSubUserCutFire(const void* data, uint16_t size);
    bool OnSubUserCountDown(const void* data, uint16_t size);
    bool OnSubUserFireCut(const void* data, uint16_t size);
    // The dialogs' messages (GameDialogs.cpp).
    bool OnSubRankTop10(const void* data, uint16_t size);
    bool OnSubUpCannonResult(const void* data, uint16_t size);
    bool OnSubSwitchRoom(const void* data, uint16_t size);

    CGameScene* m_pGameScene = nullptr;
    CBulletManager* m_pBulletManager = nullptr;
    CCannonManager* m_pCannonManager = nullptr;
    COperateUILayer* m_pOperateUILayer = nullptr;
    CFishManager* m_pFishManager = nullptr;
    std::unique_ptr<CGamePlayHooks> m_pHooks;
    std::unique_ptr<CGameFrameHost> m_pOwnedHost;

    CPathWorker m_PathWorker;
    uint32_t m_nNextTraceToken = 1;
    std::unordered_map<uint32_t, eng::Retained<CFish>> m_PendingTrace;  // fish at the worker

    int32_t m_nConfigWords[4] = {};
    int m_nMinMultiple = 1;
    int m_nMaxMultiple = 1;
    BulletKind m_eCurrentBulletKind = 0;
    int m_nCurrentMultiple = 1;
    float m_fConfigFloat[2] = {};
    bool m_bSceneLock = false;
    int m_nTicketPopupMin = 5;
    int m_nBigScorePopup = 10000;
    std::array<int, FISH_KIND_COUNT> m_nFishMultiple{};
    std::array<float, FISH_KIND_COUNT> m_fFishSpeed{};
    std::array<float, FISH_KIND_COUNT> m_fFishWidth{};
    std::array<float, FISH_KIND_COUNT> m_fFishHeight{};
    std::array<float, FISH_KIND_COUNT> m_fFishSize{};
    std::array<float, BULLET_KIND_COUNT> m_fBulletSpeed{};
    std::array<float, BULLET_KIND_COUNT> m_fNetRadius{};
    int64_t m_lSceneValue[GAME_CHAIR_COUNT] = {};
    int m_nGiftSeconds = 0;
    bool m_bExitFlag = false;
    int32_t m_nConfigWords2[4] = {};
    uint8_t m_cbSuperState[GAME_CHAIR_COUNT] = {};
    bool m_bFormation = false;
    int m_nSceneKind = 0;
    int32_t m_nSkillValue[4] = {};
    int m_nUnread = 20;
    bool m_bConfigReceived = false;
    bool m_bRotated = false;
    int m_nFireCounter = 0;
    int64_t m_llLastBladeTime = 0;
    bool m_bShaking = false;
    bool m_bQuitting = false;
};
