/*
 * Registers script steps that follow a seat's mission and close the level-up box.
 * game-mission-running notes that a mission has been seen, and game-hunt-mission then steers one
 * touch from fish to fish, frame by frame, until that mission is no longer running. The two share
 * the flag g_missionSeen, so the first must have returned true before the second can finish.
 */
#include "SeatActions.h"

#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameManager.h"
#include "Game/OperateUILayer.h"
#include "Game/UpDengji.h"
#include "Platform/ScriptPlayer.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"

namespace {

// Differs from the id 5 that the steps in GameActions.cpp hold, so the two touches stay apart in
// the dispatcher.
constexpr int kHuntTouchId = 6;
// True between touchBegan and touchEnded, so that each began touch is ended once and no second one
// begins meanwhile.
bool g_huntHeld = false;
// Tells a mission that has ended from one that never started; both look the same to
// MissionRunning.
bool g_missionSeen = false;

bool MissionRunning(const CCannonManager* cannons) {
    const seatrules::MissionValues& m = cannons->m_Mission;
    // Needs time left and at least one target: 30 seconds with counts 5 and 0 is running, 0
    // seconds with the same counts is not.
    return m.seconds > 0 && (m.count1 > 0 || m.count2 > 0);
}

// The window point of a swimming fish of a kind the mission still wants.
bool MissionFishInSight(CGameManager* game, eng::Vec2* at) {
    const seatrules::MissionValues& m = game->GetCannonManager()->m_Mission;
    const eng::Size win = eng::Director::shared().getWinSize();
    for (const CFish* fish : game->GetFishManager()->Fishes()) {
        // A kind is wanted while its progress is below its count. With count1 at 5, kind1 is
        // wanted at value16 4 but no longer at 5.
        const bool wanted = (fish->m_eKind == m.kind1 && m.value16 < m.count1) ||
                            (fish->m_eKind == m.kind2 && m.value32 < m.count2);
        if (!wanted || fish->m_eStatus != FISH_STATUS_SWIMMING || !fish->isVisible()) {
            continue;
        }
        const eng::Vec2 p = fish->getParent()->convertToWorldSpace(fish->getPosition());
        // Keeps the touch away from the window's edges: in a 1000 by 600 window x must lie between
        // 100 and 900 and y between 150 and 540.
        if (p.x > win.width * 0.1f && p.x < win.width * 0.9f && p.y > win.height * 0.25f &&
            p.y < win.height * 0.9f) {
            *at = p;
            return true;
        }
    }
    return false;
}

// Does nothing when no touch is held, so callers need not check first.
void ReleaseHunt(const eng::Vec2& at) {
    if (g_huntHeld) {
        eng::Director::shared().getTouchDispatcher()->touchEnded(kHuntTouchId, at);
        g_huntHeld = false;
    }
}

}  // namespace

void RegisterSeatActions() {
    // True once the mission panel shows a running mission.
    ScriptPlayer::RegisterAction("game-mission-running", [] {
        CGameManager* game = CGameManager::GetInstance();
        if (game == nullptr || game->GetOperateUILayer() == nullptr) {
            return false;
        }
        eng::Node* panel = game->GetOperateUILayer()->GetMissionPanel();
        // Overwrites the flag at each poll, a false result included. Polling again after the
        // mission has ended would clear it and keep game-hunt-mission from returning true.
        g_missionSeen = panel != nullptr && panel->isVisible() && MissionRunning(game->GetCannonManager());
        return g_missionSeen;
    });
    // Each frame: a touch held on a fish the mission wants (following it);
    // true, with the touch let go, once the running mission has been paid.
    ScriptPlayer::RegisterAction("game-hunt-mission", [] {
        // Kept across calls because the touch must end somewhere even when no wanted fish is in
        // sight; the last point it was held at serves.
        static eng::Vec2 last;
        CGameManager* game = CGameManager::GetInstance();
        if (game == nullptr) {
            return false;
        }
        // Checked before the search for a fish, so the touch is let go in the first call that
        // finds the mission over. Clearing the flag makes the step report true once for each
        // mission seen.
        if (g_missionSeen && !MissionRunning(game->GetCannonManager())) {
            ReleaseHunt(last);
            g_missionSeen = false;
            return true;
        }
        eng::TouchDispatcher* touches = eng::Director::shared().getTouchDispatcher();
        eng::Vec2 at;
        if (!MissionFishInSight(game, &at)) {
            ReleaseHunt(last);
            return false;
        }
        // The same touch is moved as long as it is held, even when the target changes to another
        // fish.
        if (g_huntHeld) {
            touches->touchMoved(kHuntTouchId, at);
        } else {
            touches->touchBegan(kHuntTouchId, at);
            g_huntHeld = true;
        }
        last = at;
        return false;
    });
    ScriptPlayer::RegisterAction("game-level-up-ok", [] {
        CGameManager* game = CGameManager::GetInstance();
        COperateUILayer* controls = game != nullptr ? game->GetOperateUILayer() : nullptr;
        auto* box = controls != nullptr
                        ? dynamic_cast<UpDengji*>(controls->getChildByTag(COperateUILayer::kLevelUpTag))
                        : nullptr;
        // False until the box stands, so the step can be repeated while waiting for it.
        if (box == nullptr) {
            return false;
        }
        box->onClickClose();
        return true;
    });
}
