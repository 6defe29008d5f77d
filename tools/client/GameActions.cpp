#include "GameActions.h"

#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameManager.h"
#include "Game/OperateUILayer.h"
#include "Platform/ScriptPlayer.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/NineSlice.h"

namespace {

constexpr int kGameTouchId = 5;
bool g_touchHeld = false;
eng::Vec2 g_touchAt;

// The window point of the first swimming fish well inside the playfield.
bool FishInSight(eng::Vec2* at) {
    CGameManager* game = CGameManager::GetInstance();
    if (game == nullptr) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    for (const CFish* fish : game->GetFishManager()->Fishes()) {
        if (fish->m_eStatus != FISH_STATUS_SWIMMING || !fish->isVisible()) {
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

}  // namespace

void RegisterGameActions() {
    ScriptPlayer::RegisterAction("game-touch-fish", [] {
        eng::Vec2 at;
        if (!FishInSight(&at)) {
            const eng::Size win = eng::Director::shared().getWinSize();
            at = eng::Vec2(win.width / 2, win.height * 0.6f);
        }
        eng::TouchDispatcher* touches = eng::Director::shared().getTouchDispatcher();
        if (g_touchHeld) {
            touches->touchEnded(kGameTouchId, g_touchAt);
        }
        touches->touchBegan(kGameTouchId, at);
        g_touchHeld = true;
        g_touchAt = at;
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
