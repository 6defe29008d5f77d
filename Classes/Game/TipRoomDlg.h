// CTipRoomDlg: the switch-room box over the game (the in-game controls'
// child under tag 121). The server has found that the room no longer fits
// the player's score; the box says why, counts 30 seconds down and then, or
// at OK, asks the room to switch (back to the lobby with the target server).
// It takes every touch while it stands. Once it has closed it does nothing
// more: its timer goes with it and a second OK or tick finds it closed.
#pragma once

#include "Views/Dialogs/DialogFrame.h"

namespace eng {
class Label;
}

class CTipRoomDlg : public CDialogFrame {
public:
    static constexpr float kTickSeconds = 1.f;

    static CTipRoomDlg* create();

    bool init() override;
    void onInitTipRoomInfo(bool limitReached, int server);
    void onUpdateTime(float dt);
    void onClickOk();

    int TargetServer() const { return m_nServerID; }
    int SecondsLeft() const { return m_nSeconds; }
    eng::Label* MessageLabel() const { return m_pMessage; }
    eng::Label* SecondsLabel() const { return m_pSeconds; }
    SpriteButton* OkButton() const { return m_pOk; }

    CTipRoomDlg() = default;

private:
    int m_nServerID = 0;
    int m_nSeconds = 30;
    bool m_bClosed = false;
    eng::Label* m_pMessage = nullptr;
    eng::Label* m_pSeconds = nullptr;
    SpriteButton* m_pOk = nullptr;
};
