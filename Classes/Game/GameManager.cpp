/*
 * Builds a table's scene, steps it and carries events between the room, the layers and the server.
 * Each step first takes finished paths from the worker and then advances fish, cannons, bullets
 * and hooks in that order. A fish whose path is being computed is held in m_PendingTrace under a
 * token, and the result finds it again by that token on the main thread. Room events update the
 * seat's user record and, as needed, the cannons and hooks, while senders fill zeroed records for
 * SendData. The worker is stopped on quitting, on exit and in the destructor, so stopping it
 * repeatedly has to stay harmless.
 */
#include "Game/GameManager.h"
#include "Game/OperateUILayer.h"
#include "Game/PlayLayers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Common/AutoScreenSize.h"
#include "Common/Convert.h"
#include "Common/UserManager.h"
#include "Common/UtilexTools.h"
#include "Game/Bullet.h"
#include "Game/CMD_Fish.h"
#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameScene.h"
#include "Platform/GameSoundManager.h"
#include "Widgets/CustomActions.h"
#include "Widgets/ModalDialogLayer.h"
#include "Widgets/NoticeLayer.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace {

constexpr const char* kTag = "GameManager";
constexpr const char* kGameMusic = "Sounds/bgm/bgm1.mp3";
constexpr const char* kQuitText = "正在退出游戏中...";
constexpr const char* kNoBulletText = "没有子弹了!";
constexpr float kQuitDelaySeconds = 0.3f;
constexpr float kShakeSeconds = 0.6f;
constexpr float kShakeStrength = 30.f;
// Least gap in milliseconds between two blade hits that are sent.
constexpr int64_t kBladeSpacingMs = 200;
constexpr int kCannonDialogTag = 10;

}  // namespace

// Doesn't own the manager: init sets it and the destructor clears it.
CGameManager* CGameManager::m_pGameClient = nullptr;

CGameManager* CGameManager::gameManager(CGameFrameHost* room, bool rotated) {
    return gameManager(room, rotated, nullptr);
}

CGameManager* CGameManager::gameManager(CGameFrameHost* room, bool rotated,
                                        std::unique_ptr<CGameFrameHost> owned) {
    CGameManager* manager = new CGameManager();
    // The host is moved in before init, so it already belongs to the manager while init works with
    // the room, and a failed init frees it along with the manager.
    manager->m_pOwnedHost = std::move(owned);
    if (!manager->init(room, rotated)) {
        manager->release();
        return nullptr;
    }
    // The caller gets an autoreleased object and must add it to a parent or retain it to keep it.
    manager->autorelease();
    return manager;
}

bool CGameManager::init(CGameFrameHost* room, bool rotated) {
    if (!eng::Layer::init()) {
        return false;
    }
    m_bRotated = rotated;
    // Default hooks go in first, so later code can call m_pHooks without a null test. SetPlayHooks
    // keeps this rule.
    m_pHooks = std::make_unique<CGamePlayHooks>();
    ENG_LOGI(kTag, "CGameClient: initGameManager......");
    m_bActive = false;

    m_pGameScene = CGameScene::create();
    m_pGameScene->setPosition(0.f, 0.f);
    addChild(m_pGameScene);
    // The fish, cannon and bullet layers are children of the scene, so this one half turn rotates
    // them all together.
    if (rotated) {
        m_pGameScene->setRotation(180.f);
    }
    m_pFishManager = CFishManager::fishManager();
    m_pCannonManager = CCannonManager::cannonManager(this);
    m_pBulletManager = CBulletManager::bulletManager();
    // Same origin and anchor for the three layers, so a position means the same point in each of
    // them.
    for (eng::Node* layer :
         {static_cast<eng::Node*>(m_pFishManager), static_cast<eng::Node*>(m_pCannonManager),
          static_cast<eng::Node*>(m_pBulletManager)}) {
        layer->setPosition(0.f, 0.f);
        layer->setAnchorPoint(eng::Vec2(0.f, 0.f));
    }
    m_pGameScene->addChild(m_pFishManager, GAME_FISH_Z);
    m_pGameScene->addChild(m_pCannonManager, GAME_CANNON_Z);
    m_pGameScene->addChild(m_pBulletManager, GAME_BULLET_Z);
    // The layers are linked only once all of them exist, because bullets need both the fish
    // manager and the scene.
    m_pGameScene->SetFishManager(m_pFishManager);
    m_pBulletManager->SetFishManager(m_pFishManager);
    m_pBulletManager->SetGameScene(m_pGameScene);
    InstallPlayLayers(this, m_pGameScene);
    m_pOperateUILayer = InstallOperateUILayer(this);

    // From here GetInstance returns this manager, so it can be reached during the view reset and
    // StartGameViewSuccess below.
    m_pGameClient = this;
    m_pGameScene->resetGameView();
    int id = 0;
    GameSoundManager::GetSoundManager()->FishSoundManager(id, kGameMusic, SOUND_MUSIC_PLAY);
    m_bActive = true;
    ENG_LOGI(kTag, "CGameClient: StartGameViewSuccess......");
    CGameFrame::StartGameViewSuccess(room, this);

    m_llLastBladeTime = 0;
    // The worker has to run before the first step, since placeFinishedTraces discards results
    // while it is stopped.
    m_PathWorker.Start();
    m_bSceneLock = false;
    m_bExitFlag = false;
    m_nTicketPopupMin = 5;
    m_nBigScorePopup = 10000;
    m_nFireCounter = 0;
    schedule(ENG_SCHEDULE(CGameManager::OnGameUpdate), kGameStepSeconds);
    return true;
}

CGameManager::~CGameManager() {
    // The worker stops before the waiting fish are released, so the cleanup doesn't compete with a
    // path still being built.
    m_PathWorker.Stop();
    releasePendingTraces();
    ENG_LOGI(kTag, "CGameManager: dealloc");
    // A newer manager keeps its name.
    if (m_pGameClient == this) {
        m_pGameClient = nullptr;
    }
}

void CGameManager::SetPlayHooks(std::unique_ptr<CGamePlayHooks> hooks) {
    // Null brings back the default hooks, so m_pHooks is not left empty.
    m_pHooks = hooks ? std::move(hooks) : std::make_unique<CGamePlayHooks>();
}

void CGameManager::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    // The back key is enabled only after the scene transition, so it can't ask to quit halfway
    // through it.
    setKeypadEnabled(true);
}

void CGameManager::onExit() {
    // Fish still waiting for a path are not released here; a later step or the destructor does
    // that.
    m_PathWorker.Stop();
    m_bActive = false;
    // The room hears of the game no more.
    if (m_pRoomScene != nullptr) {
        m_pRoomScene->SetGameFrame(nullptr);
    }
    GameSoundManager::GetSoundManager()->releaseSoundsResources(kGameMusic);
    eng::Layer::onExit();
}

void CGameManager::onKeyBack() {
    m_pHooks->OnQuitRequested();
}

// Defined here because the conversion to eng::Node needs the full CCannonManager type, which the
// header only declares.
eng::Node* CGameManager::GetCannonLayer() const {
    return m_pCannonManager;
}

eng::Node* CGameManager::NoticeParent() {
    return this;
}

void CGameManager::SetFormation(bool on) {
    m_bFormation = on;
    // The worker has its own copy of the flag. Setting both here keeps them equal.
    m_PathWorker.SetFormation(on);
}

int CGameManager::GetCannonLevel(uint16_t chair) const {
    // Level 1 stands in until there is a cannon manager.
    return m_pCannonManager != nullptr ? m_pCannonManager->GetCannonLevel(chair) : 1;
}

int CGameManager::NextFireCounter() {
    // Yields 1 up to the limit and never 0: from 0 it gives 1, one below the limit gives the
    // limit, and the limit gives 1 again. Wrapping there keeps the int from overflowing.
    m_nFireCounter = m_nFireCounter >= gamecmd::kFireCounterLimit ? 1 : m_nFireCounter + 1;
    return m_nFireCounter;
}

CFish* CGameManager::ActiveConfiguredFish(FishKind kind, int id, int multiple) {
    // The kind indexes the four configuration arrays below, so it is checked before any of them is
    // read. The arrays hold zeros until they are configured.
    if (!IsFishKind(kind) || m_pFishManager == nullptr) {
        return nullptr;
    }
    return m_pFishManager->activeFish(kind, id, multiple, m_fFishSpeed[kind], m_fFishWidth[kind],
                                      m_fFishHeight[kind], m_fFishSize[kind]);
}

// ---------------------------------------------------------------- the step

void CGameManager::OnGameUpdate(float dt) {
    // Finished paths come first, so a newly placed fish already takes part in this step. Fish
    // advance before bullets, so the bullets work with this step's fish positions.
    placeFinishedTraces();
    m_pFishManager->OnFrame(dt, m_bSceneLock);
    m_pCannonManager->onFrame(dt, m_bSceneLock);
    m_pBulletManager->onFrame(dt, m_bSceneLock);
    m_pHooks->OnFrame(dt);
}

void CGameManager::QueueTrace(CFish* fish, const FishTraceInfo& info) {
    if (fish == nullptr) {
        return;
    }
    FishTraceInfo request = info;
    request.token = m_nNextTraceToken++;
    // Zero is skipped when the 32-bit counter wraps: after 4294967295 the next token is 1.
    if (m_nNextTraceToken == 0) {
        m_nNextTraceToken = 1;
    }
    // The worker gets only the request, so this reference keeps the fish alive meanwhile. It is
    // stored before queuing, so every queued token has its fish.
    m_PendingTrace.emplace(request.token, eng::Retained<CFish>(fish));
    m_PathWorker.Queue(request);
}

void CGameManager::placeFinishedTraces() {
    std::vector<FishTraceResult> finished;
    m_PathWorker.TakeFinished(finished);
    const float half = eng::Director::shared().getWinSize().width / 2;
    for (FishTraceResult& result : finished) {
        auto it = m_PendingTrace.find(result.token);
        // The fish for this token is no longer held, so there is nothing to place.
        if (it == m_PendingTrace.end()) {
            continue;
        }
        // The reference moves to a local before the entry is erased; otherwise erasing could
        // destroy the fish while it is still needed.
        eng::Retained<CFish> fish = std::move(it->second);
        m_PendingTrace.erase(it);
        if (result.dropped || !m_PathWorker.IsRunning()) {
            continue;  // released here, on the main thread
        }
        fish->SetPath(std::move(result.path));
        fish->m_bLive = true;
        fish->m_eStatus = FISH_STATUS_SWIMMING;
        // A fish with an empty path is still added, but gets no start position and no flip here.
        if (!fish->m_Path.empty()) {
            const FPointAngle& start = fish->m_Path.front();
            fish->setPosition(start.x, start.y);
            // Flips a fish that starts on the right half of the window, or on the left half when
            // the scene is rotated. With a window 1280 wide, half is 640: a start at x 700 flips
            // only when not rotated, one at 100 only when rotated, and one at exactly 640 in
            // neither case.
            if (m_bRotated ? start.x < half : start.x > half) {
                fish->setFlipY(true);
            }
        }
        m_pFishManager->addFish(fish);
    }
}

void CGameManager::releasePendingTraces() {
    std::vector<FishTraceResult> finished;
    // Finished results are drained and thrown away, so none is left behind for a token whose fish
    // is released on the next line.
    m_PathWorker.TakeFinished(finished);
    m_PendingTrace.clear();
}

// ---------------------------------------------------------------- leaving, boxes, shake

void CGameManager::onActionExitGame(bool flag) {
    // Only the first request counts; a second one would schedule the closing again.
    if (m_bQuitting) {
        return;
    }
    m_bQuitting = true;
    m_PathWorker.Stop();
    m_bActive = false;
    // The delayed callback receives only the elapsed time, so the flag waits in a member until
    // onCloseGameClient needs it.
    m_bExitFlag = flag;
    CNoticeLayer* notice = CNoticeLayer::create(this, NOTICE_WAITING, kQuitText,
                                                CAutoScreenSize::init()->m_dUniformScale, eng::Size(350, 80));
    if (notice != nullptr) {
        addChild(notice, GAME_NOTICE_Z, GAME_NOTICE_TAG);
    }
    // Closing waits 0.3 seconds, so the notice added above can be drawn first. It is scheduled
    // even when no notice could be created.
    scheduleOnce(ENG_SCHEDULE(CGameManager::onQuiteGameDelay), kQuitDelaySeconds);
}

void CGameManager::onQuiteGameDelay(float) {
    onCloseGameClient(m_bExitFlag);
}

void CGameManager::ShowGameFrameMessageBox(const char* text) {
    // One box at a time: a text that arrives while a box is open is dropped, not queued.
    if (getChildByTag(GAME_MESSAGE_BOX_TAG) != nullptr) {
        return;
    }
    // An open cannon dialog gives way to the message box, and it is removed even if creating the
    // box then fails.
    m_pCannonManager->removeChildByTag(kCannonDialogTag);
    ModalDialogLayer* box = ModalDialogLayer::create("image/UI/Msgbk.png");
    if (box == nullptr) {
        return;
    }
    box->setContentText(a2u(text).c_str(), 32, 60, 40);
    box->addButton("image/UI/btOk.png", "image/UI/btOk.png", "", 0);
    box->addButton("image/UI/btClose.png", "image/UI/btClose.png", "", 1);
    addChild(box, 10, GAME_MESSAGE_BOX_TAG);
}

void CGameManager::ShakeScenes() {
    // A second shake would run on top of the first, so calls are ignored until the sequence ends
    // and onShakeOver clears the flag.
    if (m_bShaking) {
        return;
    }
    m_bShaking = true;
    runAction(eng::Sequence::create({CShakeAction::create(kShakeSeconds, kShakeStrength),
                                     eng::CallFunc::create(this, &CGameManager::onShakeOver)}));
}

void CGameManager::onShakeOver() {
    m_bShaking = false;
}

// The fish argument is unused. The flag takes effect in OnGameUpdate, which passes it to the fish,
// cannons and bullets.
void CGameManager::set_lock(bool lock, CFish*) {
    m_bSceneLock = lock;
}

void CGameManager::SetLockFishState(bool on) {
    const uint16_t me = GetMeChairID();
    if (!IsGameChair(me)) {
        return;
    }
    if (on) {
        FishKind kind = FISH_KIND_NONE;
        // LockFish returns the id and writes the kind through the pointer, so both have to be
        // taken from this one call.
        const int id = m_pFishManager->LockFish(&kind, 0, FISH_KIND_NONE);
        m_pFishManager->SetLockTarget(me, id, kind);
    } else {
        // Id 0 together with FISH_KIND_NONE means no target. The hook then drops the trace that
        // belonged to the old one.
        m_pFishManager->SetLockTarget(me, 0, FISH_KIND_NONE);
        m_pHooks->ClearLockTrace(me);
    }
}

void CGameManager::resetGameClient() {
    // Only the scene's view is reset; the manager's counters and configured values stay as they
    // are.
    m_pGameScene->resetGameView();
}

// ---------------------------------------------------------------- frame events

void CGameManager::OnEventUserEnter(tagUserData* user, uint16_t chair, bool flag) {
    if (flag || user == nullptr || !IsGameChair(chair)) {
        return;
    }
    // User records are filed by view chair, while the cannons and hooks use the table chair. The
    // mask keeps the index within 0..3, so a view chair of 5 would go to 1.
    SetUserInfo(SwitchViewChairID(chair) & 3, user);
    m_pCannonManager->SetUserIDArray(chair, user->dwUserID);
    m_pHooks->OnUserEnter(chair, user);
}

void CGameManager::OnEventUserLeave(tagUserData* user, uint16_t chair, bool flag) {
    if (flag) {
        return;
    }
    // 0xFFFF means the event names no chair, and the player is then found by user id in the last
    // branch. With a valid chair the user pointer isn't needed and may be null.
    if (chair != 0xFFFF) {
        if (!IsGameChair(chair)) {
            return;
        }
        SetUserInfo(SwitchViewChairID(chair) & 3, nullptr);
        // The seat's player leaves with the seat's label, multiple and chips.
        if (const uint32_t id = m_pCannonManager->m_dwUserID[chair]; id != 0) {
            m_pCannonManager->ResetUserIDArray(id);
        } else {
            // With no user id stored for the seat there is nothing to reset by id, so the cannon
            // is hidden directly.
            m_pCannonManager->ShowUserCannon(chair, false);
        }
        m_pHooks->ReleaseJettons(chair);
        m_pHooks->OnUserLeave(chair);
    } else if (user != nullptr) {
        m_pCannonManager->ResetUserIDArray(user->dwUserID);
        SetUserLeave(user->dwUserID);
    }
}

void CGameManager::OnEventUserScore(tagUserData* user, uint16_t chair, bool flag) {
    if (flag || user == nullptr || !IsGameChair(chair)) {
        return;
    }
    // Only the user record is replaced here; cannons and hooks are not told about the score.
    SetUserInfo(SwitchViewChairID(chair) & 3, user);
}

void CGameManager::OnShowGameFrameMsg(const char* text) {
    if (text != nullptr) {
        ShowGameFrameMessageBox(text);
    }
}

bool CGameManager::OnFrameMessage(uint16_t sub, const void* data, uint16_t size) {
    // Each message is accepted only at its exact record size. With null data it still counts as
    // handled and returns true, but the hook isn't called; any other sub or size returns false.
    if ((sub == gamecmd::FRAME_MATCH_OVER_LEFT_TIME && size == sizeof(CMD_GF_MatchOverLeftTime)) ||
        (sub == gamecmd::FRAME_CHALLENGE_MATCH_OVER_LEFT_TIME &&
         size == sizeof(CMD_GF_ChallengeMatchOverLeftTime))) {
        if (data != nullptr) {
            m_pHooks->OnMatchInfo(sub, data, size);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- senders

void CGameManager::SendUserFire(BulletKind kind, float angle, int multiple, int cannonLevel,
                                int lockedFishId) {
    ENG_LOGV(
        kTag,
        "CGameManager::SendUserFire bullet_kind:%d angle:%f bullet_mulriple:%d lock_fishid:%d 当前椅子号",
        kind, static_cast<double>(angle), multiple, lockedFishId);
    CMD_C_UserFire fire;
    // Cleared first, so fields that are not set below go out as zero instead of leftover stack
    // bytes.
    gamecmd::ZeroRecord(&fire);
    fire.bullet_mulriple = multiple;
    fire.cannon_level = cannonLevel;
    fire.lock_fish_id = lockedFishId;
    // The counter is sent as it stands, so the caller has to advance it with NextFireCounter
    // before each shot.
    fire.fire_count = m_nFireCounter;
    fire.angle = angle;
    fire.bullet_kind = kind;
    SendData(gamecmd::GAME_C_USER_FIRE, &fire, sizeof fire);
    m_pCannonManager->m_llLastFireTime = static_cast<int64_t>(CUtilexTools::getCurrentTime());
}

void CGameManager::SendCatchFish(int fishId, FishKind kind, uint16_t chair, int bulletId,
                                 BulletKind bulletKind, int multiple, int cannonLevel, int lockedFishId) {
    const CFish* fish = m_pFishManager->GetFish(fishId);
    // A fish still on the list goes through the overload below, which also fills the sweep fields.
    // If it has gone, the record carries the caller's kind and a sweep value of 0.
    if (fish != nullptr) {
        SendCatchFish(fish, chair, bulletId, bulletKind, multiple, cannonLevel, lockedFishId);
        return;
    }
    CMD_C_CatchFish catchFish;
    gamecmd::ZeroRecord(&catchFish);
    catchFish.chair_id = chair;
    catchFish.bullet_id = bulletId;
    catchFish.fish_id = fishId;
    catchFish.fish_kind = kind;
    catchFish.lock_fish_id = lockedFishId;
    catchFish.bullet_mulriple = multiple;
    catchFish.cannon_level = cannonLevel;
    catchFish.bullet_kind = bulletKind;
    SendData(gamecmd::GAME_C_CATCH_FISH, &catchFish, sizeof catchFish);
}

void CGameManager::SendCatchFish(const CFish* fish, uint16_t chair, int bulletId, BulletKind bulletKind,
                                 int multiple, int cannonLevel, int lockedFishId) {
    CMD_C_CatchFish catchFish;
    gamecmd::ZeroRecord(&catchFish);
    catchFish.chair_id = chair;
    catchFish.bullet_id = bulletId;
    catchFish.fish_id = fish->m_nFishID;
    // Id and kind are read from the fish itself, so the pointer must not be null.
    catchFish.fish_kind = fish->m_eKind;
    catchFish.lock_fish_id = lockedFishId;
    catchFish.bullet_mulriple = multiple;
    catchFish.cannon_level = cannonLevel;
    catchFish.bullet_kind = bulletKind;
    fillSweep(fish, true, &catchFish);
    SendData(gamecmd::GAME_C_CATCH_FISH, &catchFish, sizeof catchFish);
}

void CGameManager::fillSweep(const CFish* fish, bool withTickets, CMD_C_CatchFish* record) {
    const FishKind kind = fish->m_eKind;
    int64_t sweep = 0;
    // The first matching case wins, so a red fish of a king kind is counted as a king. Any other
    // fish keeps a sweep of 0.
    if (kind == FISH_KIND_SCREEN_BOMB) {
        sweep = m_pFishManager->GetScreenFish();
    } else if (kind == FISH_KIND_LOCAL_BOMB) {
        // The area has to be found first, because the count on the next line is taken for that
        // area.
        record->area = m_pFishManager->GetFishInWhichArea(fish->m_nFishID);
        sweep = m_pFishManager->GetJuBuBoomFish(fish->m_nFishID, record->area);
        if (withTickets) {
            record->ticket_fish_count = m_pFishManager->GetJiangQuanFishCount();
        }
    } else if (IsKingFishKind(kind)) {
        sweep = m_pFishManager->GetScreenSamekindFish(kind);
    } else if (fish->m_bRed) {
        sweep = m_pFishManager->GetScreenSameRedkindFish(kind);
    }
    // The record holds 32 bits, so a larger sum is capped instead of wrapping: 3000000000 is sent
    // as 2147483647.
    record->sweep_value = static_cast<int32_t>(std::clamp<int64_t>(sweep, INT32_MIN, INT32_MAX));
}

void CGameManager::SendBladeFish(int fishId) {
    const uint16_t me = GetMeChairID();
    if (!IsGameChair(me)) {
        return;
    }
    // An empty score ends the call with a toast, before the fish or the timing is looked at.
    if (m_pCannonManager->GetFishScore(me) <= 0) {
        CNoticeLayer* notice = CNoticeLayer::create(
            this, NOTICE_TOAST, kNoBulletText, CAutoScreenSize::init()->m_dUniformScale, eng::Size(350, 80));
        if (notice != nullptr) {
            addChild(notice, GAME_NOTICE_Z, GAME_NOTICE_TAG);
        }
        return;
    }
    const CFish* fish = m_pFishManager->GetFish(fishId);
    const int64_t now = static_cast<int64_t>(CUtilexTools::getCurrentTime());
    // Tested before anything changes, so a refused hit uses up neither the counter nor the time
    // slot. After a hit at 1000 ms, one at 1150 is dropped and one at 1200 goes through.
    if (fish == nullptr || now - m_llLastBladeTime < kBladeSpacingMs) {
        return;
    }
    m_llLastBladeTime = now;
    m_pCannonManager->m_llLastFireTime = now;
    // Advanced once for both records below, so the shot's fire_count and the catch's bullet_id
    // carry the same number.
    NextFireCounter();
    const int level = m_pCannonManager->GetCannonLevel(me);
    CMD_C_UserFire fire;
    gamecmd::ZeroRecord(&fire);
    fire.bullet_mulriple = m_nCurrentMultiple;
    fire.cannon_level = level;
    fire.lock_fish_id = -1;
    fire.fire_count = m_nFireCounter;
    fire.angle = m_pCannonManager->GetCurrentAngle(me);
    fire.bullet_kind = m_eCurrentBulletKind;
    // The shot is sent before the catch, because the catch names it by its number.
    SendData(gamecmd::GAME_C_BLADE_FIRE, &fire, sizeof fire);
    CMD_C_CatchFish catchFish;
    gamecmd::ZeroRecord(&catchFish);
    catchFish.chair_id = me;
    catchFish.bullet_id = m_nFireCounter;
    catchFish.fish_id = fishId;
    catchFish.fish_kind = fish->m_eKind;
    catchFish.lock_fish_id = -1;
    catchFish.bullet_mulriple = m_nCurrentMultiple;
    catchFish.cannon_level = level;
    catchFish.bullet_kind = m_eCurrentBulletKind;
    catchFish.blade = 1;
    // False leaves ticket_fish_count at 0, even for a local bomb.
    fillSweep(fish, false, &catchFish);
    SendData(gamecmd::GAME_C_CATCH_FISH, &catchFish, sizeof catchFish);
}

void CGameManager::SendCatchSweepFish(CMD_C_CatchSweepFish* record) {
    // The caller fills the whole record; it is sent unchanged, and null sends nothing.
    if (record != nullptr) {
        SendData(gamecmd::GAME_C_CATCH_SWEEP_FISH, record, sizeof *record);
    }
}

// The chair is not part of the record, which is given only the fish id.
void CGameManager::SendHitFishQX(uint16_t /*chair*/, int fishId) {
    CMD_C_HitFishQX hit;
    gamecmd::ZeroRecord(&hit);
    hit.fish_id = fishId;
    SendData(gamecmd::GAME_C_HIT_FISH_QX, &hit, sizeof hit);
}
