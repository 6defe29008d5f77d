// The game manager's handlers of the messages about the player's own seat
// and controls (missions, blade mode, the super state, gifts, skills and the
// frozen scene, treasure boxes, blade cuts, count-downs) and the senders the
// controls and the prize wheel call. The dispatch has checked each payload's
// size against its sub's rule; every handler reads its record again and
// returns false for a wrong size. Chairs from the server are range-checked
// before they index a seat; score changes by server values saturate.
#include <string>
#include <string_view>

#include "Common/AutoScreenSize.h"
#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Common/ScoreMath.h"
#include "Common/UserManager.h"
#include "Game/CMD_Fish.h"
#include "Game/CannonManager.h"
#include "Game/FishManager.h"
#include "Game/GameManager.h"
#include "Game/OperateUILayer.h"
#include "Game/PlayRules.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/ResourcesManager.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace {

constexpr const char* kTag = "GameSeat";
// Longest count-down accepted, in seconds; OnSubUserCountDown turns a longer one into 0.
constexpr int kCountDownLongest = 5;
constexpr const char* kBladeCannon = "Sprite cannonDao";

// Gives each handler below a typed copy of its payload, or false when the size does not match the
// record.
template <class T>
bool Read(const void* data, uint16_t size, T* out) {
    return gamecmd::ReadRecord(data, size, out);
}

}  // namespace

// Matches messages that name a user rather than a chair. It is false while the own seat has no
// user data. The cast makes the signed id of the message comparable with the unsigned stored one,
// so the bit pattern decides.
bool CGameManager::IsMyUserId(int32_t userId) const {
    const tagUserData* me = GetUserData(GetMeChairID());
    return me != nullptr && me->dwUserID == static_cast<uint32_t>(userId);
}

// Shows a server text as a toast on the game layer; an empty text shows nothing, so callers can
// pass the field on without testing it.
void CGameManager::ShowServerToast(std::string_view gb) {
    if (gb.empty()) {
        return;
    }
    // The view need not end in a zero byte, so it is first copied into a string to get a valid
    // c_str. The converted text stays in a local because create is given a pointer into it.
    const std::string utf8 = a2u(std::string(gb).c_str());
    CNoticeLayer* notice = CNoticeLayer::create(this, NOTICE_TOAST, utf8.c_str(),
                                                CAutoScreenSize::init()->m_dUniformScale, eng::Size(350, 80));
    if (notice != nullptr) {
        addChild(notice, GAME_NOTICE_Z, GAME_NOTICE_TAG);
    }
}

// ---------------------------------------------------------------- missions

bool CGameManager::OnSubGameMission(const void* data, uint16_t size) {
    CMD_S_GameMission record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (m_pCannonManager == nullptr || record.chair_id != GetMeChairID()) {
        return true;
    }
    // A reference, so the lines below write straight into the cannon manager. ShowGameMission
    // takes just a flag, so the values must be in place before it is called.
    seatrules::MissionValues& m = m_pCannonManager->m_Mission;
    m.chair = record.chair_id;
    m.seconds = record.seconds_left;
    m.kind1 = record.fish_kind1;
    m.count1 = record.fish_count1;
    m.value20 = record.value20;
    m.kind2 = record.fish_kind2;
    m.count2 = record.fish_count2;
    m.value32 = record.value32;
    m.value36 = record.value36;
    m_pCannonManager->ShowGameMission(true);
    return true;
}

// A progress update, matched by user id. It replaces the chair, value16 and value32; the fish
// kinds, counts and seconds stay as earlier messages left them.
bool CGameManager::OnSubMissionState(const void* data, uint16_t size) {
    CMD_S_MissionState record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (m_pCannonManager == nullptr || !IsMyUserId(record.user_id)) {
        return true;
    }
    seatrules::MissionValues& m = m_pCannonManager->m_Mission;
    m.chair = record.chair_id;
    m.value16 = record.value16;
    m.value32 = record.value32;
    m_pCannonManager->ShowGameMission(false);
    return true;
}

bool CGameManager::OnSubMissionTickTime(const void* data, uint16_t size) {
    CMD_S_MissionTickTime record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (m_pCannonManager != nullptr) {
        // Nothing but the remaining time changes, so a tick does not disturb the mission's kinds,
        // counts or progress.
        m_pCannonManager->m_Mission.seconds = record.seconds_left;
        m_pCannonManager->ShowGameMission(false);
    }
    return true;
}

// Ends a completed mission. The clearing at the end does not depend on the reward being shown, so
// the mission also goes away when the panel is hidden or there is no control layer.
bool CGameManager::OnSubMissionSuccess(const void* data, uint16_t size) {
    CMD_S_MissionSuccess record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (m_pCannonManager == nullptr || !IsMyUserId(record.user_id)) {
        return true;
    }
    // Asked before DestroyGameMission, while the panel still shows whether the player had the
    // mission open.
    if (m_pOperateUILayer != nullptr && m_pOperateUILayer->GetMissionPanel() != nullptr &&
        m_pOperateUILayer->GetMissionPanel()->isVisible()) {
        m_pCannonManager->ShowMissionSuccess(record.reward1, record.reward2);
    }
    m_pCannonManager->DestroyGameMission();
    // Resets all values, so a later partial update cannot mix with those of the finished mission.
    m_pCannonManager->m_Mission = seatrules::MissionValues{};
    return true;
}

// Clears the mission as OnSubMissionSuccess does, but without a reward and without reading the
// payload.
bool CGameManager::OnSubMissionEnd(const void*, uint16_t) {
    if (m_pCannonManager != nullptr) {
        m_pCannonManager->DestroyGameMission();
        m_pCannonManager->m_Mission = seatrules::MissionValues{};
    }
    return true;
}

// ---------------------------------------------------------------- blade mode, super state

bool CGameManager::OnSubSwitchCut(const void* data, uint16_t size) {
    CMD_S_SwitchCut record;
    if (!Read(data, size, &record)) {
        return false;
    }
    const uint16_t chair = record.chair_id;
    const bool mine = chair == GetMeChairID();
    // The change was refused. The player sees the reason if it was their own request; for other
    // seats nothing happens. No seat is indexed here, so the chair check can come afterwards.
    if (record.switched == 0) {
        if (mine) {
            ShowServerToast(gamecmd::RecordText(record.text));
        }
        return true;
    }
    if (!IsGameChair(chair)) {
        ENG_LOGW(kTag, "blade switch dropped: chair %d", chair);
        return true;
    }
    // The own change goes through the control layer; for another seat the model is set on the
    // cannon manager directly.
    if (mine) {
        if (m_pOperateUILayer != nullptr) {
            m_pOperateUILayer->onUpdateSwitchCutMode();
        }
    } else if (record.fire_model == FIRE_MODEL_CANNON || record.fire_model == FIRE_MODEL_BLADE) {
        // The cast is reached with one of the two known models only; another value from the server
        // leaves the seat as it was.
        m_pCannonManager->SetFireModel(chair, static_cast<FireModel>(record.fire_model));
        m_pCannonManager->UpdateUserFireModel(chair);
    }
    return true;
}

// Turns a seat's super state on or off. The shake happens when any seat turns it on; turning it
// off touches the count-down just for the player's own seat.
bool CGameManager::OnSubBaojiState(const void* data, uint16_t size) {
    CMD_S_BaojiState record;
    if (!Read(data, size, &record)) {
        return false;
    }
    const uint16_t chair = record.chair_id;
    if (m_pCannonManager == nullptr || !IsGameChair(chair)) {
        return true;
    }
    m_pCannonManager->UpdateUserSuperCard(chair, record.state != 0);
    m_cbSuperState[chair] = record.state;
    if (record.state != 0) {
        ShakeScenes();
    } else if (chair == GetMeChairID()) {
        // Zero seconds for count-down kind 2, the super state's, so no time is left showing after
        // it ends.
        m_pCannonManager->onUpdateCountDownTimer(2, 0);
    }
    return true;
}

// ---------------------------------------------------------------- gifts

bool CGameManager::OnSubSendGiftState(const void* data, uint16_t size) {
    CMD_S_SendGiftState record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (!IsMyUserId(record.user_id) || g_GlobalUnits.m_bRestrictedMode != 0 || m_pCannonManager == nullptr ||
        record.valid == 0) {
        return true;
    }
    m_nGiftSeconds = record.seconds;
    if (m_pOperateUILayer != nullptr) {
        m_pOperateUILayer->ShowGiftTime(record.seconds);
    }
    return true;
}

bool CGameManager::OnSubSendGiftResult(const void* data, uint16_t size) {
    CMD_S_SendGiftResult record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (IsMyUserId(record.user_id)) {
        ShowServerToast(gamecmd::RecordText(record.text));
    }
    return true;
}

void CGameManager::SendRequestGift() {
    const tagUserData* me = GetUserData(GetMeChairID());
    // Sends nothing while waiting time is left, as last stored by OnSubSendGiftState, or while the
    // own seat has no user data.
    if (m_nGiftSeconds > 0 || me == nullptr) {
        return;
    }
    CMD_C_RequestGift request;
    // Cleared before the fields are filled, so bytes not set below go out as zero rather than as
    // leftover stack contents.
    gamecmd::ZeroRecord(&request);
    request.user_id = static_cast<int32_t>(me->dwUserID);
    SendData(gamecmd::GAME_C_REQUEST_GIFT, &request, sizeof request);
}

// ---------------------------------------------------------------- skills

bool CGameManager::OnSubSkillMsg(const void* data, uint16_t size) {
    CMD_S_SkillMsg record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (record.chair_id != GetMeChairID()) {
        return true;
    }
    if (record.success != 0 && m_pOperateUILayer != nullptr) {
        switch (record.skill) {
            case playrules::kSkillFrozen:
                m_pOperateUILayer->onSetUserFrozen();
                break;
            case playrules::kSkillLock:
                m_pOperateUILayer->onSetUserLockFish();
                break;
            case playrules::kSkillRage:
                m_pOperateUILayer->onSetUserRage();
                break;
            case playrules::kSkillTopSpeed:
                m_pOperateUILayer->onSetUserTopSpeed();
                break;
            default:
                // An unknown skill starts nothing, but the server's text is still shown after the
                // switch.
                ENG_LOGW(kTag, "unknown skill %d", record.skill);
                break;
        }
    }
    ShowServerToast(gamecmd::RecordText(record.text));
    return true;
}

// Ends a skill that ran out. The own controls are told about any skill, while the effects on the
// table are undone here just for freezing and locking.
bool CGameManager::OnSubSkillTimerOut(const void* data, uint16_t size) {
    CMD_S_SkillTimerOut record;
    if (!Read(data, size, &record)) {
        return false;
    }
    // A time-out that comes while the game is leaving has nothing left to end.
    if (m_bQuitting || !IsFrameActive()) {
        return true;
    }
    const uint16_t chair = record.chair_id;
    if (chair == GetMeChairID() && m_pOperateUILayer != nullptr) {
        m_pOperateUILayer->onSkillTimerOut(record.skill);
    }
    if (record.skill == playrules::kSkillFrozen) {
        // Several freezes can overlap. If two seats froze the scene, the first time-out arrives
        // with frozen_left 1 and removes that seat's mark alone; the second, with 0, also removes
        // the layer and lets the fish go.
        if (record.frozen_left < 1) {
            m_pCannonManager->ShowFrozenLayer(false);
            m_pFishManager->onReleaseFishFrozen();
        }
        if (IsGameChair(chair)) {
            m_pCannonManager->ShowFrozenMark(chair, false);
        }
    } else if (record.skill == playrules::kSkillLock && IsGameChair(chair)) {
        m_pHooks->ClearLockTrace(chair);
    }
    return true;
}

// Freezes the table for all seats; OnSubSkillTimerOut undoes it. The layer and the fish do not
// depend on the chair, so an out-of-range chair loses just its mark.
bool CGameManager::OnSubSetFrozenScene(const void* data, uint16_t size) {
    CMD_S_SetFrozenScene record;
    if (!Read(data, size, &record)) {
        return false;
    }
    m_pCannonManager->ShowFrozenLayer(true);
    m_pFishManager->onSetFishFrozen(record.percent);
    if (IsGameChair(record.chair_id)) {
        m_pCannonManager->ShowFrozenMark(record.chair_id, true);
    }
    return true;
}

bool CGameManager::OnSubSkillInfo(const void* data, uint16_t size) {
    CMD_S_SkillInfo record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (!IsMyUserId(record.user_id)) {
        return true;
    }
    ENG_LOGI(kTag, "SKILL_FROZEN:%d", record.skill_count[0]);
    ENG_LOGI(kTag, "SKILL_LOCK:%d", record.skill_count[1]);
    ENG_LOGI(kTag, "SKILL_RAGE:%d", record.skill_count[2]);
    ENG_LOGI(kTag, "SKILL_TOPSPEED:%d", record.skill_count[3]);
    if (m_pOperateUILayer != nullptr) {
        // The control layer's array sets the number of entries, so the record must hold at least
        // as many. Both use the order of the log lines above: frozen, lock, rage, top speed.
        for (size_t s = 0; s < m_pOperateUILayer->m_nSkillCount.size(); ++s) {
            m_pOperateUILayer->m_nSkillCount[s] = record.skill_count[s];
        }
        m_pOperateUILayer->updateskillNum();
    }
    return true;
}

// Only sends the request. The controls start the skill when OnSubSkillMsg reports success.
void CGameManager::onSendUserSkill(int skill) {
    CMD_C_UserSkill request;
    gamecmd::ZeroRecord(&request);
    request.chair_id = GetMeChairID();
    request.skill = skill;
    SendData(gamecmd::GAME_C_USER_SKILL, &request, sizeof request);
}

void CGameManager::onRequestFrozen() {
    const tagUserData* me = GetUserData(GetMeChairID());
    if (me == nullptr) {
        return;
    }
    CMD_C_RequestFrozen request;
    gamecmd::ZeroRecord(&request);
    request.chair_id = me->wChairID;
    SendData(gamecmd::GAME_C_REQUEST_FROZEN, &request, sizeof request);
}

void CGameManager::onRequestLockScene() {
    const tagUserData* me = GetUserData(GetMeChairID());
    // No request goes out while the scene is already locked. The flag follows the server's
    // messages, in OnSubLockScene and OnSubLockTimeout, and is not set by sending.
    if (m_bSceneLock || me == nullptr) {
        return;
    }
    CMD_C_RequestLockScene request;
    gamecmd::ZeroRecord(&request);
    request.chair_id = me->wChairID;
    SendData(gamecmd::GAME_C_REQUEST_LOCK_SCENE, &request, sizeof request);
}

// ---------------------------------------------------------------- treasure box

bool CGameManager::OnSubTreasureBox(const void* data, uint16_t size) {
    CMD_S_TreasureBox record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (m_pCannonManager == nullptr || !IsMyUserId(record.user_id)) {
        return true;
    }
    // One wheel at a time: a second box while one spins would change the
    // sector the open wheel reports and open a second wheel.
    if (m_pOperateUILayer != nullptr &&
        m_pOperateUILayer->getChildByTag(CCannonManager::kTurnTableTag) != nullptr) {
        ENG_LOGW(kTag, "treasure box while a wheel is open ignored");
        return true;
    }
    // Stored first because ShowSuperTurnTable takes no argument and the prize reaches the wheel
    // through this field.
    m_pCannonManager->m_nTurnTableIndex = record.prize_index;
    m_pCannonManager->ShowSuperTurnTable();
    return true;
}

bool CGameManager::OnSubTreasureBoxResult(const void* data, uint16_t size) {
    CMD_S_TreasureBoxResult record;
    if (!Read(data, size, &record)) {
        return false;
    }
    const tagUserData* me = GetUserData(GetMeChairID());
    if (me != nullptr && record.chair_id == me->wChairID) {
        ShowServerToast(gamecmd::RecordText(record.text));
    }
    return true;
}

void CGameManager::onCallBackTurnTableResult(int sector) {
    const tagUserData* me = GetUserData(GetMeChairID());
    // Sectors run from 0 to 4; a call with 5 or -1 sends nothing.
    if (sector < 0 || sector > 4 || me == nullptr) {
        return;
    }
    CMD_C_TurnTableResult request;
    gamecmd::ZeroRecord(&request);
    request.chair_id = GetMeChairID();
    request.sector = sector;
    SendData(gamecmd::GAME_C_TURN_TABLE_RESULT, &request, sizeof request);
}

// ---------------------------------------------------------------- blade cuts

bool CGameManager::OnSubUserCutFire(const void* data, uint16_t size) {
    CMD_S_UserCutFire record;
    if (!Read(data, size, &record)) {
        return false;
    }
    const uint16_t chair = record.chair_id;
    if (!IsGameChair(chair)) {
        ENG_LOGW(kTag, "blade cut dropped: chair %d", chair);
        return true;
    }
    // Multiple times number of cuts: 10 * 3 = 30, which becomes a change of -30 because the cost
    // is taken from the score.
    const int64_t cost = scoremath::SaturatedProduct64(record.mulriple, record.cut_count, "blade cut cost");
    // The lowest 64-bit value has no positive counterpart, so negating it would overflow. The
    // largest value is used in its place.
    const int64_t change = cost == INT64_MIN ? INT64_MAX : -cost;
    if (chair == GetMeChairID()) {
        m_pCannonManager->SetFishScore(chair, change);
        return true;
    }
    m_pCannonManager->SetCannonMulriple(chair, record.mulriple);
    m_pCannonManager->SetFishScore(chair, change);
    // A seat that cuts must be in blade mode, so one still shown with a cannon is switched here
    // even if no switch message came before.
    if (m_pCannonManager->GetFireModel(chair) != FIRE_MODEL_BLADE) {
        m_pCannonManager->SetFireModel(chair, FIRE_MODEL_BLADE);
        m_pCannonManager->UpdateUserFireModel(chair);
    }
    if (eng::Sprite* cannon = m_pCannonManager->GetCannonSprite(chair)) {
        if (eng::Texture* texture = GetResourcesManager()->getTexture(kBladeCannon)) {
            cannon->setTexture(texture);
            // The blade picture may differ in size from the one before, so the visible part is set
            // to the whole new texture.
            cannon->setTextureRect(eng::Rect(eng::Vec2(0, 0), texture->getContentSize()));
        }
    }
    return true;
}

bool CGameManager::OnSubUserFireCut(const void* data, uint16_t size) {
    CMD_S_UserFireCut record;
    if (!Read(data, size, &record)) {
        return false;
    }
    // Both tests are needed: equal chairs do not prove that the number is a real seat, since the
    // own chair can itself be out of range.
    if (record.chair_id == GetMeChairID() && IsGameChair(record.chair_id)) {
        // Adds factor times value, for example 4 * 25 = 100, and stops at the 64-bit limit if the
        // product is too large.
        m_pCannonManager->SetFishScore(
            record.chair_id, scoremath::SaturatedProduct64(record.factor, record.value, "blade cut score"));
    }
    return true;
}

// Asks for the other fire model, sending 1 from cannon mode and 0 otherwise. The seat's model
// stays unchanged until OnSubSwitchCut brings the answer.
void CGameManager::SendSwitchCut() {
    const uint16_t me = GetMeChairID();
    if (!IsGameChair(me)) {
        return;
    }
    CMD_C_SwitchCut request;
    gamecmd::ZeroRecord(&request);
    request.chair_id = me;
    request.fire_model = m_pCannonManager->GetFireModel(me) == FIRE_MODEL_CANNON ? 1 : 0;
    SendData(gamecmd::GAME_C_SWITCH_CUT, &request, sizeof request);
}

// ---------------------------------------------------------------- count-downs, challenge

bool CGameManager::OnSubUserCountDown(const void* data, uint16_t size) {
    CMD_S_UserCountDown record;
    if (!Read(data, size, &record)) {
        return false;
    }
    if (record.chair_id != GetMeChairID() || (record.kind != 1 && record.kind != 2)) {
        return true;
    }
    // A value outside 1 to 5 becomes 0 instead of the nearest limit: 5 stays 5, but 6 gives 0, the
    // value the ion and super state handlers pass when their time ends.
    const int seconds = record.seconds >= 1 && record.seconds <= kCountDownLongest ? record.seconds : 0;
    m_pCannonManager->onUpdateCountDownTimer(record.kind, seconds);
    return true;
}

// Needs a seated player and at least one continue left. The message has no payload; the sub alone
// carries the request.
void CGameManager::onSendContinueChallenge() {
    if (GetUserData(GetMeChairID()) == nullptr || m_pHooks->ChallengeContinueCount() <= 0) {
        return;
    }
    SendData(gamecmd::GAME_C_CONTINUE_CHALLENGE);
}
