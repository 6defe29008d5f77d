/*
 * Registers script steps for the rank list and the cannon-level panel, both children of the game's
 * control layer found by tag. Each step fetches the current controls when it is called, so without
 * a running game it returns false. A dialog must be opened by its open step, or by the player,
 * before the steps that act on it can succeed.
 */
#include "GameDialogActions.h"

#include "Game/GameManager.h"
#include "Game/OperateUILayer.h"
#include "Game/RankList.h"
#include "Game/UpCannonLv.h"
#include "Platform/ScriptPlayer.h"

namespace {

COperateUILayer* Controls() {
    CGameManager* game = CGameManager::GetInstance();
    return game != nullptr ? game->GetOperateUILayer() : nullptr;
}

// An action on the controls' dialog of type T under `tag`; fails without it.
template <class T>
void OnDialog(const char* name, int tag, void (*act)(T&)) {
    ScriptPlayer::RegisterAction(name, [tag, act] {
        COperateUILayer* ui = Controls();
        T* dialog = ui != nullptr ? dynamic_cast<T*>(ui->getChildByTag(tag)) : nullptr;
        if (dialog != nullptr) {
            act(*dialog);
        }
        // The act may have closed the dialog, so from here on the pointer is only compared with
        // null, not followed.
        return dialog != nullptr;
    });
}

}  // namespace

void RegisterGameDialogActions() {
    // The rank button, as the player presses it.
    ScriptPlayer::RegisterAction("game-rank-open", [] {
        COperateUILayer* ui = Controls();
        if (ui != nullptr) {
            ui->onClickRank();
        }
        // Looks for the list after the press, so the step succeeds only if the button really put
        // it there.
        return ui != nullptr && ui->getChildByTag(COperateUILayer::kRankTag) != nullptr;
    });
    OnDialog<CFishRankList>("game-rank-close", COperateUILayer::kRankTag,
                            [](CFishRankList& list) { list.CloseDialog(); });
    ScriptPlayer::RegisterAction("game-cannon-level-open", [] {
        COperateUILayer* ui = Controls();
        return ui != nullptr && ui->OpenDialog(GameDialog::CannonLevel);
    });
    OnDialog<CUpCannonLv>("game-cannon-level-up", COperateUILayer::kCannonLevelTag,
                          [](CUpCannonLv& panel) { panel.onClickUp(); });
    OnDialog<CUpCannonLv>("game-cannon-level-close", COperateUILayer::kCannonLevelTag,
                          [](CUpCannonLv& panel) { panel.onClickClose(); });
}
