#include "GameActions.h"

#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameManager.h"
#include "Game/GameScene.h"
#include "Game/OperateUILayer.h"
#include "Game/PlayLayers.h"
#include "Platform/ScriptPlayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/NineSlice.h"

namespace {

constexpr int kGameTouchId = 5;
bool g_touchHeld = false;
int g_pollFrames = 0;
eng::Vec2 g_touchAt;

// The window point of the first swimming fish well inside the playfield.
bool FishInSight(eng::Vec2* at, int minKind = 0) {
    CGameManager* game = CGameManager::GetInstance();
    if (game == nullptr) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    for (const CFish* fish : game->GetFishManager()->Fishes()) {
        if (fish->m_eStatus != FISH_STATUS_SWIMMING || !fish->isVisible() || fish->m_eKind < minKind) {
            continue;
        }
        const eng::Vec2 p = fish->getParent()->convertToWorldSpace(fish->getPosition());
        if (p.x > win.width * 0.15f && p.x < win.width * 0.85f && p.y > win.height * 0.3f &&
            p.y < win.height * 0.85f) {
            *at = p;
            return true;
        }
    }
    return false;
}

CPlayLayerHooks* PlayHooks() {
    CGameManager* game = CGameManager::GetInstance();
    return game != nullptr ? dynamic_cast<CPlayLayerHooks*>(&game->Hooks()) : nullptr;
}

COperateUILayer* Controls() {
    CGameManager* game = CGameManager::GetInstance();
    return game != nullptr ? game->GetOperateUILayer() : nullptr;
}

// A new touch at the point (the held one ends first), so a held cannon
// fires at it and a lock skill picks the fish there.
void HoldTouchAt(const eng::Vec2& at) {
    eng::TouchDispatcher* touches = eng::Director::shared().getTouchDispatcher();
    if (g_touchHeld) {
        touches->touchEnded(kGameTouchId, g_touchAt);
    }
    touches->touchBegan(kGameTouchId, at);
    g_touchHeld = true;
    g_touchAt = at;
}

void TouchFishAgain(int minKind) {
    eng::Vec2 at;
    if (FishInSight(&at, minKind)) {
        HoldTouchAt(at);
    }
}

// Polls: true once `done` holds, else every `every` frames a fish is
// touched again.
bool PollWithTouches(bool (*done)(CGameManager& game, CPlayLayerHooks& hooks), int every, int minKind) {
    CGameManager* game = CGameManager::GetInstance();
    CPlayLayerHooks* hooks = PlayHooks();
    if (game == nullptr || hooks == nullptr) {
        return false;
    }
    if (done(*game, *hooks)) {
        return true;
    }
    if (++g_pollFrames % every == 0) {
        TouchFishAgain(minKind);
    }
    return false;
}

// Fish of the game holding `kind` that the scene still holds back or that
// wait for their start (a burst's later rings).
size_t CountFish(const CGameManager* game, FishKind kind, bool waiting) {
    size_t n = 0;
    for (const CFish* fish : game->GetFishManager()->Fishes()) {
        n += fish->m_eKind == kind && fish->m_bWait == waiting;
    }
    return n;
}

}  // namespace

void RegisterGameActions() {
    // Keeps firing at fish until a catch sends coins to the seat and a chip
    // stack stands beside it.
    ScriptPlayer::RegisterAction("game-coins-flying", [] {
        return PollWithTouches(
            [](CGameManager& game, CPlayLayerHooks& hooks) {
                return hooks.Coins()->CoinCount() > 0 &&
                       !hooks.Jettons()->Rows().Row(game.GetMeChairID()).empty();
            },
            30, 0);
    });
    ScriptPlayer::RegisterAction("game-lock-skill", [] {
        COperateUILayer* controls = Controls();
        if (controls != nullptr) {
            controls->onClickLockfish();
        }
        return controls != nullptr;
    });
    // The lock skill's start: the server's answer, or when none came the
    // client's own start of the skill.
    ScriptPlayer::RegisterAction("game-lock-ensure", [] {
        CGameManager* game = CGameManager::GetInstance();
        if (Controls() == nullptr) {
            return false;
        }
        if (!game->GetCannonManager()->m_bLockSelect) {
            ENG_LOGI("demo", "no skill start from the server: the lock skill starts on the client");
            game->GetOperateUILayer()->onSetUserLockFish();
        }
        return game->GetCannonManager()->m_bLockSelect;
    });
    // Touches fish until one is locked and its chain is drawn. A formation
    // wave or the skill's time-out can end the choice before a fish was
    // locked (slow builds take longer to get here); the choice then starts
    // again on the client.
    ScriptPlayer::RegisterAction("game-lock-drawn", [] {
        CGameManager* current = CGameManager::GetInstance();
        CPlayLayerHooks* layers = PlayHooks();
        if (current != nullptr && layers != nullptr && current->GetOperateUILayer() != nullptr &&
            !current->IsFormation() && !current->GetCannonManager()->m_bLockSelect &&
            layers->Locks()->LinkCount(current->GetMeChairID()) == 0) {
            ENG_LOGI("demo", "the lock choice ended before a fish was locked: it starts again");
            current->GetOperateUILayer()->onSetUserLockFish();
        }
        return PollWithTouches(
            [](CGameManager& game, CPlayLayerHooks& hooks) {
                return hooks.Locks()->LinkCount(game.GetMeChairID()) > 0;
            },
            20, FISH_KIND_LOCKABLE_FIRST);
    });
    ScriptPlayer::RegisterAction("game-quit-box", [] {
        COperateUILayer* controls = Controls();
        if (controls == nullptr) {
            return false;
        }
        controls->onClickQuite();
        return controls->getChildByTag(COperateUILayer::kQuitBoxTag) != nullptr;
    });
    ScriptPlayer::RegisterAction("game-quit-ok", [] {
        COperateUILayer* controls = Controls();
        if (controls == nullptr || controls->getChildByTag(COperateUILayer::kQuitBoxTag) == nullptr) {
            return false;
        }
        controls->ModalDialogbuttonCallback(0);
        return true;
    });
    // The demo's formation wave (the turning wheels) has arrived: its fish
    // swim and the background stands.
    ScriptPlayer::RegisterAction("game-formation-shown", [] {
        CGameManager* game = CGameManager::GetInstance();
        return game != nullptr && game->GetSceneKind() == 4 && !game->IsFormation() &&
               game->GetGameScene()->WaitingFishCount() == 0 &&
               game->GetFishManager()->Fishes().size() >= 100;
    });
    // A circle burst's first ring has left its centre (kind 4 in the demo).
    ScriptPlayer::RegisterAction("game-burst-shown", [] {
        CGameManager* game = CGameManager::GetInstance();
        if (game == nullptr || CountFish(game, 4, true) < 30) {
            return false;
        }
        for (const CFish* fish : game->GetFishManager()->Fishes()) {
            if (fish->m_eKind == 4 && fish->m_bWait && fish->m_nWait == 0 && fish->m_nIndex > 60) {
                return true;
            }
        }
        return false;
    });
    ScriptPlayer::RegisterAction("game-touch-fish", [] {
        eng::Vec2 at;
        if (!FishInSight(&at)) {
            const eng::Size win = eng::Director::shared().getWinSize();
            at = eng::Vec2(win.width / 2, win.height * 0.6f);
        }
        HoldTouchAt(at);
        return CGameManager::GetInstance() != nullptr;
    });
    ScriptPlayer::RegisterAction("game-release-touch", [] {
        if (g_touchHeld) {
            eng::Director::shared().getTouchDispatcher()->touchEnded(kGameTouchId, g_touchAt);
            g_touchHeld = false;
        }
        return true;
    });
    // The match panel's toggle: the ranking frame opens into its info strip.
    ScriptPlayer::RegisterAction("match-panel-expand", [] {
        CGameManager* game = CGameManager::GetInstance();
        COperateUILayer* controls = game != nullptr ? game->GetOperateUILayer() : nullptr;
        if (controls == nullptr || controls->MatchFrame() == nullptr ||
            !controls->MatchFrame()->isVisible()) {
            return false;
        }
        if (!controls->MatchState().expanded) {
            controls->onClickpaiwei();
        }
        return true;
    });
}
