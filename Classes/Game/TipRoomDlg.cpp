/*
 * Shows why the player must change rooms and switches after a countdown or at OK. init builds the
 * panel, then onInitTipRoomInfo supplies the text and target server and starts the one-second
 * timer, so it must come after a successful init. Both endings, the last tick and the button, run
 * through onClickOk, where m_bClosed lets the switch happen once.
 */
#include "Game/TipRoomDlg.h"

#include "Common/AutoScreenSize.h"
#include "Game/GameDialogRules.h"
#include "Game/GameManager.h"
#include "Views/Scenes/Gamescene/GameClientBridge.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "engine/base/Log.h"
#include "engine/render/NineSlice.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kTag = "TipRoomDlg";
const eng::Size kFrameSize(460.f, 280.f);

}  // namespace

CTipRoomDlg* CTipRoomDlg::create() {
    return eng::makeAutoreleased<CTipRoomDlg>();
}

bool CTipRoomDlg::init() {
    DialogFrameStyle style = DialogFrameStyle::WithoutClose({0, 0});
    style.panelSize = kFrameSize;
    if (!initFrame(style)) {
        return false;
    }
    eng::NineSlice* frame = getPanel();
    // The message, seconds and button are children of the panel, so they scale with it and their
    // positions stay in the 460 x 280 frame.
    frame->setScale(static_cast<float>(CAutoScreenSize::init()->m_dUniformScale));
    m_pMessage = eng::Label::create("", "simhei", 20, eng::Size(360.f, 100.f), eng::TextHAlignment::Center,
                                    eng::TextVAlignment::Center);
    m_pSeconds = eng::Label::create(gamedialogs::kTipRoomFirstLabel, "simhei", 16);
    if (m_pMessage == nullptr || m_pSeconds == nullptr) {
        return false;
    }
    m_pMessage->setPosition(eng::Vec2(230.f, 140.f));
    frame->addChild(m_pMessage, 1);
    m_pSeconds->setPosition(eng::Vec2(330.f, 60.f));
    frame->addChild(m_pSeconds, 1);
    m_pOk = AddButton(frame, uikit::kOkButtonPicture,
                      eng::Vec2(kFrameSize.width / 2.f, kFrameSize.height / 2.f - 80.f),
                      BUTTON_CLICK(CTipRoomDlg::onClickOk), 0, 0);
    return true;
}

void CTipRoomDlg::onInitTipRoomInfo(bool limitReached, int server) {
    if (m_bClosed) {
        return;
    }
    // Zero or a negative server leaves the stored target as it was, though the text below is still
    // built from the value passed in.
    if (server > 0) {
        m_nServerID = server;
    }
    m_pMessage->setString(gamedialogs::TipRoomText(limitReached, server));
    schedule(ENG_SCHEDULE(CTipRoomDlg::onUpdateTime), kTickSeconds);
}

void CTipRoomDlg::onUpdateTime(float /*dt*/) {
    if (m_bClosed) {
        return;
    }
    // TipRoomTick works on m_nSeconds through the pointer; an empty label is its signal that the
    // countdown has ended.
    const std::string label = gamedialogs::TipRoomTick(&m_nSeconds);
    if (!label.empty()) {
        m_pSeconds->setString(label);
        return;
    }
    unschedule(ENG_SCHEDULE(CTipRoomDlg::onUpdateTime));
    // Nothing may touch members after this call, so it stays last.
    onClickOk();  // the box may be gone after this
}

void CTipRoomDlg::onClickOk() {
    if (m_bClosed) {
        return;
    }
    // Set before the room is told, so that a click or tick arriving during the switch returns at
    // once instead of asking twice.
    m_bClosed = true;
    unschedule(ENG_SCHEDULE(CTipRoomDlg::onUpdateTime));
    CGameManager* game = CGameManager::GetInstance();
    if (CRoomGameHost* room = game != nullptr ? RoomOfGame(game->GetFrameHost()) : nullptr) {
        room->onSwitchRoom(MSG_TYPE_ENTER_SERVER, m_nServerID);
    } else {
        ENG_LOGW(kTag, "no room to switch from");
    }
    // Runs with or without a room, so the box closes even when no switch could be requested.
    CloseDialog();
}
