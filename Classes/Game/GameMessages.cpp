// The game manager's handlers of the game messages (main command 100) and
// of the game-frame scene record. Each handler takes a payload whose size
// the dispatch has already checked against the sub's size rule; subs whose
// handlers belong to the seat, skill and match layers pass the size check
// and have no effect here.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Common/ScoreMath.h"
#include "Common/UtilexTools.h"
#include "Game/Bullet.h"
#include "Game/CMD_Fish.h"
#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameManager.h"
#include "Game/OperateUILayer.h"
#include "Game/PathManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace {

constexpr const char* kTag = "GameManager";

// Copies the payload into a typed local record. It returns false when the size does not fit, so a
// handler can stop before it changes any state.
template <class T>
bool Read(const void* data, uint16_t size, T* out) {
    return gamecmd::ReadRecord(data, size, out);
}

}  // namespace

// Indexed by sub - GAME_S_FIRST; null: no effect in the game core.
const CGameManager::Handler CGameManager::kHandlers[gamecmd::GAME_S_LAST - gamecmd::GAME_S_FIRST + 1] = {
    nullptr,                                   // 1700 scene end
    nullptr,                                   // 1701 stock result
    &CGameManager::OnSubSwitchScene,           // 1702
    &CGameManager::OnSubHitFishQX,             // 1703
    &CGameManager::OnSubCatchSweepFishResult,  // 1704
    &CGameManager::OnSubCatchSweepFish,        // 1705
    &CGameManager::OnSubLockTimeout,           // 1706
    &CGameManager::OnSubBulletIonTimeout,      // 1707
    &CGameManager::OnSubCatchFish,             // 1708
    &CGameManager::OnSubUserFire,              // 1709
    &CGameManager::OnSubExchangeFishScore,     // 1710
    &CGameManager::OnSubFishTrace,             // 1711
    &CGameManager::OnSubGameConfig,            // 1712
    &CGameManager::OnSubBuildCircleFishTrace,  // 1713
    &CGameManager::OnSubGameMission,           // 1714
    &CGameManager::OnSubMissionEnd,            // 1715
    &CGameManager::OnSubMissionSuccess,        // 1716
    &CGameManager::OnSubMissionState,          // 1717
    &CGameManager::OnSubMissionTickTime,       // 1718
    &CGameManager::OnSubRankTop10,             // 1719
    &CGameManager::OnSubSwitchCut,             // 1720
    &CGameManager::OnSubBaojiState,            // 1721
    &CGameManager::OnSubSendGiftState,         // 1722
    &CGameManager::OnSubSendGiftResult,        // 1723
    &CGameManager::OnSubUpCannonResult,        // 1724
    nullptr,                                   // 1725 bank result
    nullptr,                                   // 1726
    nullptr,                                   // 1727
    &CGameManager::OnSubLockScene,             // 1728
    &CGameManager::OnSubSkillMsg,              // 1729
    &CGameManager::OnSubSkillTimerOut,         // 1730
    &CGameManager::OnSubSkillInfo,             // 1731
    &CGameManager::OnSubSetFrozenScene,        // 1732
    &CGameManager::OnSubTreasureBoxResult,     // 1733
    &CGameManager::OnSubTreasureBox,           // 1734
    &CGameManager::OnSubUserCutFire,           // 1735
    &CGameManager::OnSubUserCountDown,         // 1736
    &CGameManager::OnSubUserFireCut,           // 1737
    &CGameManager::OnSubSwitchRoom,            // 1738
};

// Returns false when the size check or the handler refuses the message. A sub with a null table
// entry returns true, so a message that has no effect here still counts as handled.
bool CGameManager::OnGameMessage(uint16_t sub, const void* data, uint16_t size) {
    // This check must come before the table lookup: the subtraction below gives a valid index only
    // for a sub from GAME_S_FIRST to GAME_S_LAST. For example, 1708 gives 1708 - 1700 = 8, the
    // OnSubCatchFish entry.
    if (!gamecmd::ServerSubSizeOk(sub, size)) {
        return false;
    }
    const Handler handler = kHandlers[sub - gamecmd::GAME_S_FIRST];
    return handler == nullptr ? true : (this->*handler)(data, size);
}

// Fills the per-kind tables that later messages read: OnSubUserFire takes bullet speeds and net
// radii from them, OnSubFishTrace the default fish multiples. It also puts all seats back to the
// lowest multiple, so a second config undoes a multiple chosen since the first.
bool CGameManager::OnSubGameConfig(const void* data, uint16_t size) {
    CMD_S_GameConfig config;
    if (!Read(data, size, &config)) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    const float sx = win.width / gamecmd::kGameSpaceWidth;
    const float sy = win.height / gamecmd::kGameSpaceHeight;
    // An area ratio, not a side ratio: if both window sides double, sx and sy double but sxy
    // becomes four times as large. Fish sizes, bullet speeds and net radii use it below.
    const float sxy = win.width * win.height / gamecmd::kGameSpaceArea;
    m_nConfigWords[0] = config.kept0[0];
    m_nConfigWords[1] = config.kept0[1];
    m_nConfigWords[2] = config.kept0[2];
    m_nMinMultiple = config.min_mulriple;
    m_nMaxMultiple = config.max_mulriple;
    m_fConfigFloat[0] = static_cast<float>(config.float_word[0]);
    m_fConfigFloat[1] = static_cast<float>(config.float_word[1]);
    std::copy(std::begin(config.kept32), std::end(config.kept32), m_nConfigWords2);
    std::copy(std::begin(config.skill_value), std::end(config.skill_value), m_nSkillValue);
    m_nTicketPopupMin = config.ticket_popup_min;
    m_nBigScorePopup = config.big_score_popup;
    // Must follow the assignment of m_nMinMultiple above. The current multiple and the bullet kind
    // are set together because the kind is the bracket of the multiple, and the ion handlers work
    // it out again from m_nCurrentMultiple.
    m_nCurrentMultiple = m_nMinMultiple;
    m_eCurrentBulletKind = MultipleBracket(m_nMinMultiple);
    for (uint16_t chair = 0; chair < GAME_CHAIR_COUNT; ++chair) {
        // Cleared here and filled per seat by OnGameSceneMessage from kept_score.
        m_lSceneValue[chair] = 0;
        m_pCannonManager->Switch(chair, m_eCurrentBulletKind);
        m_pCannonManager->SetCannonMulriple(chair, m_nMinMultiple);
    }
    for (int k = 0; k < FISH_KIND_COUNT; ++k) {
        m_nFishMultiple[k] = config.fish_mulriple[k];
        // Speed runs through two factors: the fixed kFishSpeedFactor and the horizontal window
        // ratio. Widths follow sx and heights sy, so a fish stretches with the window.
        m_fFishSpeed[k] = static_cast<float>(config.fish_speed[k]) * gamecmd::kFishSpeedFactor * sx;
        m_fFishWidth[k] = static_cast<float>(config.fish_width[k]) * sx;
        m_fFishHeight[k] = static_cast<float>(config.fish_height[k]) * sy;
        m_fFishSize[k] = static_cast<float>(config.fish_size[k]) * sxy;
    }
    for (int b = 0; b < BULLET_KIND_COUNT; ++b) {
        m_fBulletSpeed[b] = static_cast<float>(config.bullet_speed[b]) * sxy;
        m_fNetRadius[b] = static_cast<float>(config.net_radius[b]) * sxy;
    }
    if (m_pOperateUILayer != nullptr) {
        m_pOperateUILayer->OpenRankListbt(config.rank_list_enabled != 0);
    }
    m_pCannonManager->SetRankListTexts(config.rank_text);
    // Set last, once the tables above are filled, so the flag is not raised for a config that
    // failed to read.
    m_bConfigReceived = true;
    return true;
}

// Restores the table from the server's snapshot. The status is stored first, whatever its value;
// for a status other than 0 or 100 the payload is not read at all and the message counts as
// handled.
bool CGameManager::OnGameSceneMessage(uint8_t gameStatus, bool /*flag*/, const void* data, uint16_t size) {
    ENG_LOGI(kTag, "CGameClient: OnGameSceneMessage......");
    SetGameStatus(gameStatus);
    if (gameStatus != 0 && gameStatus != 100) {
        return true;
    }
    CMD_GF_GameScene scene;
    if (!Read(data, size, &scene)) {
        return false;
    }
    const uint16_t me = GetMeChairID();
    for (uint16_t chair = 0; chair < GAME_CHAIR_COUNT; ++chair) {
        if (scene.fire_model[chair] == FIRE_MODEL_BLADE) {
            m_pCannonManager->SetFireModel(chair, FIRE_MODEL_BLADE);
            m_pCannonManager->UpdateUserFireModel(chair);
        }
        // The scene gives the seat's score: a repeated scene sets it again
        // instead of adding it a second time.
        m_pCannonManager->SetFishScore(chair, -m_pCannonManager->GetFishScore(chair));
        // SetFishScore adds to the seat's score, so the call above first brings it to zero. With
        // 300 on the seat and 500 in the scene, the steps are 300 - 300 = 0, then 0 + 500 = 500;
        // without the first step the seat would show 800.
        m_pCannonManager->SetFishScore(chair, scene.fish_score[chair]);
        m_lSceneValue[chair] = scene.kept_score[chair];
        // Runs for each seat, so the multiple buttons are hidden at the other seats as well as
        // shown at the player's own.
        m_pCannonManager->setGunMutipleButtonVisible(chair, chair == me);
    }
    m_pCannonManager->UpdateViewPoint();
    m_nFireCounter = 0;
    m_pCannonManager->m_llLastFireTime = static_cast<int64_t>(CUtilexTools::getCurrentTime());
    m_pCannonManager->bShowSpecialScene(scene.special_scene != 0);
    if (scene.match_cannon != 0) {
        m_pCannonManager->onUpdateMatchCannon();
    }
    ENG_LOGI(kTag, "CGameClient: GameScene %d", gameStatus);
    return true;
}

// The record carries a change, not a total: SetFishScore adds swap_fish_score to what the seat
// already has.
bool CGameManager::OnSubExchangeFishScore(const void* data, uint16_t size) {
    CMD_S_ExchangeFishScore record;
    if (!Read(data, size, &record)) {
        return false;
    }
    m_pCannonManager->SetFishScore(record.chair_id, record.swap_fish_score);
    return true;
}

// Handles the server's echo of a shot. For another seat it replays the whole shot: kind, multiple,
// score, cannon and bullet. For the player's own seat it takes over just the lock target and the
// cannon level, so the echo neither changes the score nor fires a second bullet.
bool CGameManager::OnSubUserFire(const void* data, uint16_t size) {
    CMD_S_UserFire fire;
    if (!Read(data, size, &fire)) {
        return false;
    }
    const uint16_t chair = fire.chair_id;
    const uint16_t me = GetMeChairID();
    // Chairs and kinds from the server index the seats and the bullet tables.
    if (!IsGameChair(chair) || !IsBulletKind(fire.bullet_kind)) {
        ENG_LOGW(kTag, "fire echo dropped: chair %d kind %d", chair, fire.bullet_kind);
        return true;
    }
    // While the fish scene state is on, another seat's shot is dropped whole, including its score
    // change and lock target. The player's own echo still goes through.
    if (m_pCannonManager->bFishSceneState() && chair != me) {
        return true;
    }
    // An id of zero or less leaves the seat's earlier target as it is. If the fish is not found,
    // the id is still stored, with FISH_KIND_NONE as its kind.
    if (fire.lock_fish_id > 0) {
        const CFish* fish = m_pFishManager->GetFish(fire.lock_fish_id);
        m_pFishManager->SetLockTarget(chair, fire.lock_fish_id,
                                      fish != nullptr ? fish->m_eKind : FISH_KIND_NONE);
    }
    if (chair != me) {
        m_pCannonManager->Switch(chair, fire.bullet_kind);
        m_pCannonManager->SetCannonMulriple(chair, fire.bullet_mulriple);
        // The change is cannon level times score, for example 3 * 50 = 150. A product too large
        // for 64 bits stops at the limit instead of wrapping to the other sign.
        m_pCannonManager->SetFishScore(
            chair, scoremath::SaturatedProduct64(fire.cannon_level, fire.score, "fire echo score"));
        m_pCannonManager->Fire(chair, fire.bullet_kind);
        // A seat in blade mode gets no bullet and no new angle; its score and multiple have
        // already been updated above.
        if (m_pCannonManager->GetFireModel(chair) == FIRE_MODEL_CANNON) {
            m_pCannonManager->SetCurrentAngle(chair, fire.angle);
            const eng::Vec2 at = m_pCannonManager->GetCannonPos(chair);
            // The bullet starts at the cannon's place on this screen. Its speed and net radius are
            // looked up by bullet kind, which is why the kind was checked at the top.
            m_pBulletManager->Fire(at.x, at.y, fire.angle, fire.bullet_kind, fire.bullet_id,
                                   fire.bullet_mulriple, chair, m_fBulletSpeed[fire.bullet_kind],
                                   m_fNetRadius[fire.bullet_kind], fire.second_chair_id, fire.lock_fish_id);
        }
    }
    if (fire.cannon_level != m_pCannonManager->GetCannonLevel(chair)) {
        m_pCannonManager->SetCannonLevel(chair, fire.cannon_level);
    }
    return true;
}

// Pays out a caught fish: the fish manager handles the fish, then the seat's score and jetton
// follow, and a catch marked with bullet_ion moves the seat to an ion bullet kind.
bool CGameManager::OnSubCatchFish(const void* data, uint16_t size) {
    CMD_S_CatchFish record;
    if (!Read(data, size, &record)) {
        return false;
    }
    const uint16_t chair = record.chair_id;
    if (!IsGameChair(chair)) {
        ENG_LOGW(kTag, "catch dropped: chair %d", chair);
        return true;
    }
    const uint16_t me = GetMeChairID();
    if (m_pCannonManager->bFishSceneState() && chair != me) {
        return true;
    }
    if (chair == me) {
        ENG_LOGI(kTag, "own catch: fish %d pays %lld", int(record.fish_id),
                 static_cast<long long>(record.fish_score));
    }
    m_pFishManager->CatchFish(chair, record.fish_id, record.fish_score, record.extra);
    // While challenge continues remain, the catch does not change the seat's score. The jetton
    // below is added in both cases.
    if (m_pHooks->ChallengeContinueCount() < 1) {
        m_pCannonManager->SetFishScore(chair, record.fish_score);
    }
    m_pHooks->AddJetton(chair, record.fish_score);
    if (record.bullet_ion != 0) {
        BulletKind kind;
        if (chair == me) {
            // The own kind comes from the current multiple, so bracket 2 gives kind 4 + 2 = 6. It
            // is also kept in m_eCurrentBulletKind, which must agree with what the cannon shows.
            kind = 4 + MultipleBracket(m_nCurrentMultiple);
            m_eCurrentBulletKind = kind;
        } else {
            kind = m_pCannonManager->GetCurrentBulletKind(chair);
            // Kinds 0 to 3 have their ion forms at 4 to 7. Kind 1 becomes 5, while a seat already
            // at 6 stays there, so a second ion catch does not add 4 again.
            if (kind <= 3) {
                kind += 4;
            }
        }
        m_pCannonManager->Switch(chair, kind);
    }
    return true;
}

// Ends the ion kinds that OnSubCatchFish starts.
bool CGameManager::OnSubBulletIonTimeout(const void* data, uint16_t size) {
    CMD_S_BulletIonTimeout record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (!IsGameChair(record.chair_id)) {
        return true;
    }
    if (record.chair_id == GetMeChairID()) {
        // Worked out from the multiple in force now, so a change of multiple during the ion time
        // is respected.
        m_eCurrentBulletKind = MultipleBracket(m_nCurrentMultiple);
        m_pCannonManager->Switch(record.chair_id, m_eCurrentBulletKind);
        // Zero seconds for count-down kind 1, the ion one; OnSubBaojiState does the same for kind
        // 2.
        m_pCannonManager->onUpdateCountDownTimer(1, 0);
    } else {
        // The remainder undoes the added 4: kind 6 goes back to 2, and a seat already at 2 stays
        // at 2.
        m_pCannonManager->Switch(record.chair_id,
                                 m_pCannonManager->GetCurrentBulletKind(record.chair_id) % 4);
    }
    return true;
}

// Raises the flag that makes onRequestLockScene send nothing. OnSubLockTimeout lowers it; neither
// handler reads its payload.
bool CGameManager::OnSubLockScene(const void*, uint16_t) {
    m_bSceneLock = true;
    return true;
}

bool CGameManager::OnSubLockTimeout(const void*, uint16_t) {
    m_bSceneLock = false;
    return true;
}

// Passes the sweep's area to the fish manager and changes no score; scores for a sweep come in
// through OnSubCatchSweepFishResult.
bool CGameManager::OnSubCatchSweepFish(const void* data, uint16_t size) {
    CMD_S_CatchSweepFish record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (IsGameChair(record.chair_id)) {
        m_pFishManager->CatchSweepFish(record.chair_id, record.fish_id, record.area);
    }
    return true;
}

bool CGameManager::OnSubCatchSweepFishResult(const void* data, uint16_t size) {
    CMD_S_CatchSweepFishResult record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (!IsGameChair(record.chair_id)) {
        return true;
    }
    // The count comes from the server, so it is held to kMaxSweepFish before the fish manager uses
    // it to walk the list of caught ids.
    m_pFishManager->CatchSweepFishResult(
        record.chair_id, record.fish_id, record.fish_score, record.catch_fish_id,
        gamecmd::ClampCount(record.catch_fish_count, gamecmd::kMaxSweepFish));
    m_pHooks->AddJetton(record.chair_id, record.fish_score);
    // Same rule as in OnSubCatchFish: no score change while challenge continues remain, but the
    // jetton is added.
    if (m_pHooks->ChallengeContinueCount() < 1) {
        m_pCannonManager->SetFishScore(record.chair_id, record.fish_score);
    }
    return true;
}

bool CGameManager::OnSubHitFishQX(const void* data, uint16_t size) {
    CMD_S_HitFishQX record;
    if (!Read(data, size, &record)) {
        return false;
    }
    m_pFishManager->HitFishQX(record.chair_id, record.fish_id, record.fish_mulriple);
    return true;
}

// Puts new fish on the table from a payload that holds a variable number of elements. A negative
// count means the size does not fit; a count of zero is valid and still turns the special scene
// off.
bool CGameManager::OnSubFishTrace(const void* data, uint16_t size) {
    const int count = gamecmd::FishTraceCount(size);
    if (count < 0) {
        return false;
    }
    m_pCannonManager->bShowSpecialScene(false);
    CMD_S_FishTrace trace;
    int limit = count;
    // The first element decides for the whole payload. With five elements and group 7, one fish is
    // made if no fish of group 7 is present, and none if one is. With group 0, all five elements
    // are tried.
    if (count > 0 && gamecmd::ReadFishTrace(data, size, 0, &trace) && trace.group > 0) {
        if (m_pFishManager->GetFishFlagCount(trace.group) > 0) {
            return true;
        }
        limit = 1;
    }
    for (int i = 0; i < limit; ++i) {
        if (!gamecmd::ReadFishTrace(data, size, i, &trace)) {
            break;
        }
        // A kind from the server indexes the per-kind tables.
        if (!IsFishKind(trace.fish_kind)) {
            ENG_LOGW(kTag, "fish trace element dropped: kind %d", trace.fish_kind);
            continue;
        }
        // A positive multiple from the server wins over the configured one: 0 in the trace and 20
        // in the table give 20.
        const int multiple = trace.fish_mulriple > 0 ? trace.fish_mulriple : m_nFishMultiple[trace.fish_kind];
        CFish* fish = ActiveConfiguredFish(trace.fish_kind, trace.fish_id, multiple);
        if (fish == nullptr) {
            continue;
        }
        fish->m_nBezier = trace.bezier;
        fish->m_nGroup = trace.group;
        // A negative type or index selects the shared empty path, which leads to a life of zero
        // seconds below.
        const fishpath::MovePath& points =
            trace.path_type < 0 || trace.path_index < 0
                ? CPathManager::EmptyPath()
                : CPathManager::GetInstance()->GetPaths2(static_cast<FISH_PATH_TYPE>(trace.path_type),
                                                         trace.path_index);
        // The fish gets its own copy of the points, so the path manager's list is not changed when
        // the vector is moved into the fish.
        std::vector<FPointAngle> path;
        path.reserve(points.size());
        for (const CMovePoint& p : points) {
            path.push_back(FPointAngle{p.x, p.y, p.angle});
        }
        // Must be computed before the move below, after which path.size() no longer tells the
        // number of points.
        const float life = static_cast<float>(path.size()) * CFish::kSecondsPerPathPoint;
        fish->SetTimedPath(std::move(path), life);
        fish->m_bLive = true;
        fish->m_eStatus = FISH_STATUS_SWIMMING;
        // Starts the fish at negative coordinates, away from the play area, until its path gives
        // it a place.
        fish->setPosition(-500.f, -500.f);
        if (IsBossFishKind(trace.fish_kind)) {
            fish->setFishMultiple(multiple);
        }
        // Added last, so the manager receives a fish whose path, group and status are already set.
        m_pFishManager->addFish(fish);
    }
    return true;
}
