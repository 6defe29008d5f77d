// CSettingLayer: the two sound switches, background music and effects. A
// switch's state is its knob's opacity (on 255, off 0); the switches are
// stored under the sound keys of GameSoundManager.h, which this dialog alone
// writes. Turning music on starts the lobby music again from its beginning.
#pragma once

#include "Views/Dialogs/DialogFrame.h"

class CSettingLayer : public CDialogFrame {
public:
    static constexpr const char* kLobbyMusic = "Sounds/bgm/bgm2.mp3";
    static constexpr unsigned char kKnobOn = 255;
    static constexpr unsigned char kKnobOff = 0;

    static CSettingLayer* create() { return eng::makeAutoreleased<CSettingLayer>(); }
    static void Register();
    bool init() override;

    void onClickMusicOn();
    void onClickSoundOn();

    SpriteButton* getMusicKnob() const { return m_pMusicKnob; }
    SpriteButton* getSoundKnob() const { return m_pSoundKnob; }

    CSettingLayer() = default;

private:
    SpriteButton* m_pMusicKnob = nullptr;
    SpriteButton* m_pSoundKnob = nullptr;
};
