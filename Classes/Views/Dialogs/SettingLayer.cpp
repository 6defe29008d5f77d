#include "Views/Dialogs/SettingLayer.h"

#include "Platform/GameSoundManager.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/services/Settings.h"

namespace {

constexpr float kPanelWidth = 480.f;
constexpr float kPanelHeight = 234.f;
constexpr float kKnobScale = 0.69f;
constexpr float kSwitchY = 100.f;

bool OpenSettings(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, CSettingLayer::create(), LobbyService::Settings, zOrder);
}

// Flips a stored switch and its knob; returns the new state.
bool Flip(SpriteButton* knob, const char* key) {
    const bool on = knob->getOpacity() != CSettingLayer::kKnobOn;
    eng::Settings::shared().setBool(key, on);
    eng::Settings::shared().flush();
    knob->setOpacity(on ? CSettingLayer::kKnobOn : CSettingLayer::kKnobOff);
    return on;
}

}  // namespace

void CSettingLayer::Register() {
    CLobbyScene::RegisterService(LobbyService::Settings, &OpenSettings);
}

bool CSettingLayer::init() {
    DialogFrameStyle style;
    style.panelSize = {kPanelWidth, kPanelHeight};
    style.title = "image/Setting/title.png";
    style.scaleWhole = true;
    if (!initFrame(style)) {
        return false;
    }
    eng::Node* panel = getPanel();
    const struct {
        const char* icon;
        float x;
    } icons[] = {{"image/Setting/MusicIcon.png", 70.f},
                 {"image/Setting/SoundIcon.png", kPanelWidth / 2 + 70.f}};
    for (const auto& icon : icons) {
        if (auto* sprite = eng::Sprite::create(icon.icon)) {
            sprite->setPosition({icon.x, kPanelHeight / 2 - 20.f});
            panel->addChild(sprite);
        }
    }
    const float musicX = 150.f;
    const float soundX = kPanelWidth / 2 + 150.f;
    for (float x : {musicX, soundX}) {
        if (auto* track = eng::Sprite::create("image/Setting/3.png")) {
            track->setPosition({x, kSwitchY});
            panel->addChild(track);
        }
    }
    m_pMusicKnob = AddButton(panel, "image/Setting/bt_on.png", {musicX, kSwitchY},
                             BUTTON_CLICK(CSettingLayer::onClickMusicOn), 0, 1, kKnobScale);
    m_pSoundKnob = AddButton(panel, "image/Setting/bt_on.png", {soundX, kSwitchY},
                             BUTTON_CLICK(CSettingLayer::onClickSoundOn), 1, 1, kKnobScale);
    const eng::Settings& settings = eng::Settings::shared();
    if (m_pMusicKnob != nullptr && !settings.getBool(SOUND_MUSIC_KEY, true)) {
        m_pMusicKnob->setOpacity(kKnobOff);
    }
    if (m_pSoundKnob != nullptr && !settings.getBool(SOUND_EFFECT_KEY, true)) {
        m_pSoundKnob->setOpacity(kKnobOff);
    }
    return true;
}

void CSettingLayer::onClickMusicOn() {
    if (m_pMusicKnob == nullptr) {
        return;
    }
    int id = 0;
    const bool on = Flip(m_pMusicKnob, SOUND_MUSIC_KEY);
    GameSoundManager::GetSoundManager()->FishSoundManager(id, on ? kLobbyMusic : "",
                                                          on ? SOUND_MUSIC_PLAY : SOUND_MUSIC_STOP);
}

void CSettingLayer::onClickSoundOn() {
    if (m_pSoundKnob != nullptr) {
        Flip(m_pSoundKnob, SOUND_EFFECT_KEY);
    }
}
