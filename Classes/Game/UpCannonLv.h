// CUpCannonLv: the cannon-level panel over the game, opened from the local
// seat's level button: a preview cannon, the level digits and plus and minus
// buttons. Each accepted step animates the preview and asks the game to send
// the new level (the game sends only a level 1..3 that differs from the
// seat's); the server's answer sets the seat. A touch outside the buttons
// closes the panel. It only ever reads and sends for the local chair, and
// only while that chair is one of the table's four.
#pragma once

#include "Views/Dialogs/DialogFrame.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace eng {
class CharMapLabel;
class Node;
}  // namespace eng
class CSpriteImage;

class CUpCannonLv : public CDialogFrame {
public:
    static CUpCannonLv* create();

    bool init() override;
    void registerWithTouchDispatcher() override;
    void onTouchEnded(eng::Touch* touch) override;

    void onClickUp();
    void onClickDown();
    // Reads the local chair's level and shows it.
    void onClickOk();
    void onClickClose() override;
    void UpdateLv();
    void ccFireOver(eng::Node* node);
    void SetTVListenAction();

    int Level() const { return m_nLevel; }
    bool Busy() const { return m_bBusy; }
    eng::CharMapLabel* LevelLabel() const { return m_pLevelLabel; }
    CSpriteImage* Preview() const { return m_pPreview; }
    eng::Node* Frame() const { return m_pFrame; }
    SpriteButton* PlusButton() const { return m_pPlus; }
    SpriteButton* MinusButton() const { return m_pMinus; }

    CUpCannonLv() = default;

private:
    void step(int delta);
    void showLevel();

    eng::CharMapLabel* m_pLevelLabel = nullptr;
    eng::Retained<eng::Texture> m_pPreviewTexture;  // the preview's own picture
    CSpriteImage* m_pPreview = nullptr;
    eng::Node* m_pFrame = nullptr;
    SpriteButton* m_pPlus = nullptr;
    SpriteButton* m_pMinus = nullptr;
    int m_nLevel = 1;
    bool m_bBusy = false;
};
