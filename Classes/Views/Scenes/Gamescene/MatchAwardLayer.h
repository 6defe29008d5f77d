// CMatchAwardLayer: the box a match's result comes in (room message 7/410).
// It stands over everything in the room scene (z 88), takes every touch, and
// shows the congratulation line and up to three award texts, a button that
// saves a picture of the box into the writable path and a button that leaves
// the room. It has no close button: it stays until the player leaves.
#pragma once

#include <string>

#include "GlobalDef/CMD_RoomServer.h"
#include "Views/Dialogs/DialogFrame.h"

namespace eng {
class Label;
class Node;
}  // namespace eng
class CGameRoomScene;

class CMatchAwardLayer : public CDialogFrame {
public:
    static constexpr int Z_ORDER = 88;
    static constexpr int TAG_BOX = 11;
    static constexpr int Z_BOX = 5;

    static CMatchAwardLayer* create(CGameRoomScene* scene);
    using eng::Layer::init;
    bool init(CGameRoomScene* scene);

    // Fills the labels from a result; nothing for a missing record or a rank
    // of 0 or less.
    void onShowAwardLayer(const CMD_GR_MatchResutAwards* result);
    // The save button: the box's picture as "matchresult_<ms>.png", a toast
    // when it was written.
    void onClickSave();
    // The leave button: back to the lobby without a text.
    void onClickQuitbs();
    // Draws the node into an off-screen frame of the view's size and saves it
    // under the name in the writable path; false for a null node or name or
    // a failed write.
    static bool snapShotScreen(eng::Node* node, const char* fileName);

    eng::Node* getBox() const { return m_pBox; }
    eng::Label* getTitleLabel() const { return m_pTitle; }
    eng::Label* getAwardLabel(int i) const { return i >= 0 && i < 3 ? m_pAwards[i] : nullptr; }
    // The file the last successful save wrote (empty before).
    const std::string& getSavedFile() const { return m_savedFile; }

    CMatchAwardLayer() = default;

private:
    CGameRoomScene* m_pScene = nullptr;
    eng::Node* m_pBox = nullptr;
    eng::Label* m_pTitle = nullptr;
    eng::Label* m_pAwardsBelow = nullptr;
    eng::Label* m_pAwards[3] = {};
    std::string m_savedFile;
};
