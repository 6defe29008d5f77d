/*
 * Hosts the chat and runs its links. LoadSources registers for the kit's logon reports, logs the
 * player on and starts the timer that sends horn heartbeats and reopens a silent link. The horn
 * link goes from connect to logon packet to heartbeats and messages, and m_pSocket and m_bLoggedOn
 * tell how far it has got. Incoming packets refresh the receive time and pass to chatrules, which
 * calls back here for toasts and dialog reloads. The free functions at the end are openers
 * registered with the lobby and the room, and except for the one that creates the host they find
 * it through shared().
 */
#include "GameChat/GameChat.h"

#include "Common/AutoScreenSize.h"
#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "Common/StaticData.h"
#include "Common/UtilexTools.h"
#include "GameChat/ChatBox.h"
#include "GameChat/ChatDefs.h"
#include "GameChat/LobbyMsgDlg.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Views/Scenes/Gamescene/RoomChartLayer.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/NoticeLayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace {

constexpr const char* kTag = "GameChat";

double ScreenScale() {
    return CAutoScreenSize::init()->m_dUniformScale;
}

}  // namespace

unsigned short CGameChat::s_port = LOBBY_MSG_SERVER_PORT;

CGameChat* CGameChat::create() {
    return eng::makeAutoreleased<CGameChat>();
}

// The cast gives null both when no notification node is installed and when it is of another class,
// so callers must test the result.
CGameChat* CGameChat::shared() {
    return dynamic_cast<CGameChat*>(eng::Director::shared().getNotificationNode());
}

bool CGameChat::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    LoadSources();
    setTouchEnabled(true);
    return true;
}

// The kit was given a plain pointer to this object, so both registrations must go before the
// memory does. The socket holds this object as its delegate and is closed for the same reason.
CGameChat::~CGameChat() {
    platform::voiceKit().removeListener(platform::KitReport::CpLogin, this);
    platform::voiceKit().removeListener(platform::KitReport::KitLogin, this);
    m_llLastRecvTime = 0;
    m_llLastSendTime = 0;
    DestroySocket();
}

void CGameChat::LoadSources() {
    platform::VoiceKit& kit = platform::voiceKit();
    if (kit.exists()) {
        // Removing before adding keeps one registration per report even if LoadSources runs again
        // on the same host.
        kit.removeListener(platform::KitReport::CpLogin, this);
        kit.addListener(platform::KitReport::CpLogin, this);
        kit.removeListener(platform::KitReport::KitLogin, this);
        kit.addListener(platform::KitReport::KitLogin, this);
        onRequestLoginChat();
    }
    // Scheduled even when the kit is absent, because the horn link does not depend on it.
    schedule(ENG_SCHEDULE(CGameChat::onCheckTime), chatrules::kCheckSeconds);
}

void CGameChat::onRequestLoginChat() {
    if (g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    // The nickname is a fixed-size field, so its size goes along to bound the read before the text
    // is converted for the kit.
    const std::string nick =
        a2u(FieldText(g_GlobalUnits.m_szNickName, sizeof(g_GlobalUnits.m_szNickName)).c_str());
    platform::voiceKit().cpLogin(chatrules::ChatUid(g_GlobalUnits.m_dwGameID), nick,
                                 std::to_string(g_GlobalUnits.m_wFaceID), "", 0, "", "");
}

void CGameChat::onExit() {
    platform::voiceKit().cpLogout();
    DestroySocket();
    eng::Layer::onExit();
}

// ---- The horn link ------------------------------------------------------------

void CGameChat::onConnectLobbyServer() {
    // Any earlier link is closed first, so the host never owns two sockets and m_bLoggedOn starts
    // again from false.
    DestroySocket();
    const std::string host = StaticData::shared() != nullptr
                                 ? StaticData::shared()->stringFromKey(STATIC_KEY_LOGIN_ADDRESS)
                                 : std::string();
    // A connection being opened counts as a sign of life, so a server that
    // speaks late is not torn down by the next tick.
    m_llLastRecvTime = CUtilexTools::getCurrentTime();
    m_pSocket = CTcpSocket::createconnect(this, host.c_str(), s_port, LOBBY_MSG_CONNECT_TIMEOUT);
}

// Called by the socket on a change of state. The logon goes out from here, at the first moment the
// link can carry it; any other status is taken as the end of the link, and the timer opens the
// next one.
void CGameChat::OnSocketConnectState(CSocketStatus status) {
    if (status == SOCKET_CONNECTED) {
        SendLogonPacket();
        return;
    }
    // The socket has closed itself and dropped the owner's reference.
    ENG_LOGI(kTag, "horn link ended (%d)", static_cast<int>(status));
    m_pSocket = nullptr;
    m_bLoggedOn = false;
}

// Sets m_bLoggedOn once the logon has been handed to the socket, not when the server answers. The
// result is true even without a socket, so callers must look at m_bLoggedOn to learn whether the
// link is usable.
bool CGameChat::SendLogonPacket() {
    if (m_pSocket != nullptr) {
        CMD_GL_Logon logon{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID), g_GlobalUnits.m_dwGameID};
        m_pSocket->SendSocketData(HORN_MAIN_LOBBY_MSG, CMD_GL_Logon::kSub, &logon, sizeof(logon));
        m_bLoggedOn = true;
    }
    return true;
}

bool CGameChat::SendHeartPacket() {
    // Only behind the logon: nothing may reach the server before it.
    if (m_pSocket != nullptr && m_bLoggedOn) {
        m_pSocket->SendSocketData(HORN_MAIN_LOBBY_MSG, HORN_HEARTBEAT, nullptr, 0);
    }
    return true;
}

void CGameChat::DestroySocket() {
    m_bLoggedOn = false;
    if (m_pSocket != nullptr) {
        CTcpSocket* socket = m_pSocket;
        // The member is cleared before Close, so code reached from inside Close finds no socket
        // and cannot close or use it a second time.
        m_pSocket = nullptr;
        socket->Close();
    }
}

// Packets of other main commands are accepted and ignored; they do not refresh the receive time,
// so only horn traffic keeps the link from being reopened.
bool CGameChat::OnSocketRead(CMD_Command command, void* data, unsigned short size) {
    if (command.wMainCmdID != HORN_MAIN_LOBBY_MSG) {
        return true;
    }
    return OnSocketLobbyMsg(command, data, size);
}

bool CGameChat::OnSocketLobbyMsg(CMD_Command command, const void* data, size_t size) {
    m_llLastRecvTime = CUtilexTools::getCurrentTime();
    return chatrules::HandleLobbyMsg(*this, g_GlobalUnits, command.wSubCmdID, data, size);
}

// The heartbeat goes first, then the silence is measured against the last horn packet or
// connection attempt. Silence is noticed only on a tick, so a reopening may come up to one tick
// after the limit. This is also the retry after a failed connection, since the failure itself
// starts none.
void CGameChat::onCheckTime(float) {
    SendHeartPacket();
    if (chatrules::Elapsed(CUtilexTools::getCurrentTime(), m_llLastRecvTime,
                           chatrules::kReconnectSilenceMs)) {
        DestroySocket();
        onConnectLobbyServer();
    }
}

// The throttle is tested before the link, so a player who sends too soon sees the throttle toast
// even when the link is down. The dialog uses the result to decide whether to clear its input.
bool CGameChat::onSendLobbyMsg(const char* text) {
    const uint64_t now = CUtilexTools::getCurrentTime();
    if (!chatrules::Elapsed(now, m_llLastSendTime, chatrules::kHornThrottleMs)) {
        ShowToast(chatdefs::kTextHornThrottle);
        return false;
    }
    if (m_pSocket == nullptr || !m_bLoggedOn) {
        // Nothing is lost and no allowance is spent while the link is down.
        ShowToast(chatdefs::kTextHornOffline);
        return false;
    }
    const CMD_GL_SendMsg message =
        chatrules::MakeSendMsg(static_cast<uint32_t>(g_GlobalUnits.m_dwUserID), g_GlobalUnits.m_szNickName,
                               text != nullptr ? text : "");
    m_pSocket->SendSocketData(HORN_MAIN_LOBBY_MSG, CMD_GL_SendMsg::kSub, &message, sizeof(message));
    // Only a message handed to the socket starts the throttle; the refusals above leave the time
    // untouched. It takes the time read at the top, the same one the throttle was tested with.
    m_llLastSendTime = now;
    return true;
}

// With the dialog closed there is nothing to refresh: the record is already in the client state,
// and the dialog reads that list when it opens.
void CGameChat::OnLobbyMsgStored() {
    if (auto* dialog = dynamic_cast<CLobbyMsgDlg*>(getChildByTag(chatdefs::TAG_LOBBY_MSG_DLG))) {
        dialog->onReloadData();
    }
}

// ---- Children -------------------------------------------------------------------

void CGameChat::onClickbtChat(eng::Ref*) {
    // A hidden panel is shown again instead of rebuilt, so it keeps its pages. An already visible
    // one is left as it is.
    if (eng::Node* box = getChildByTag(chatdefs::TAG_CHAT_BOX)) {
        if (!box->isVisible()) {
            box->setVisible(true);
        }
        return;
    }
    if (ChatBox* box = ChatBox::create()) {
        addChild(box, chatdefs::Z_CHAT_BOX, chatdefs::TAG_CHAT_BOX);
    }
}

void CGameChat::onClickShowMsgDlg() {
    // One horn dialog: a second one would hide the first from the reloads.
    if (getChildByTag(chatdefs::TAG_LOBBY_MSG_DLG) != nullptr) {
        return;
    }
    if (CLobbyMsgDlg* dialog = CLobbyMsgDlg::create()) {
        addChild(dialog, chatdefs::Z_LOBBY_MSG_DLG, chatdefs::TAG_LOBBY_MSG_DLG);
    }
}

void CGameChat::ShowToast(const std::string& text, bool overPanel) {
    const double scale = ScreenScale();
    CNoticeLayer* toast = CNoticeLayer::create(this, NOTICE_TOAST, text.c_str(), scale,
                                               {chatdefs::kToastWidth, chatdefs::kToastHeight});
    if (toast == nullptr) {
        return;
    }
    addChild(toast, chatdefs::Z_TOAST, chatdefs::TAG_TOAST);
    // Only the horizontal position is replaced, and the shift is multiplied by the screen scale so
    // that it follows the scaled panel.
    if (overPanel) {
        toast->setPositionX(chatdefs::kPageToastShift * static_cast<float>(scale));
    }
}

// ---- The lobby's openers ------------------------------------------------------------

namespace {

// The chat panel of the host, from the lobby's or the room's chat button.
bool OpenChatPanel() {
    if (CGameChat* host = CGameChat::shared()) {
        host->onClickbtChat(nullptr);
        return true;
    }
    return false;
}

bool OpenChat(CLobbyScene&, int) {
    return OpenChatPanel();
}

bool OpenChatInRoom(CGameRoomScene&, int) {
    return OpenChatPanel();
}

bool OpenHorn(CLobbyScene&, int) {
    if (CGameChat* host = CGameChat::shared()) {
        host->onClickShowMsgDlg();
        return true;
    }
    return false;
}

// Must run before the other openers, which return false while no host is installed.
bool OpenChatHost(CLobbyScene&, int) {
    CGameChat* host = CGameChat::create();
    if (host == nullptr) {
        return false;
    }
    eng::Director::shared().setNotificationNode(host);
    // The host is no scene's child, so no scene change enters it; it is entered by hand once it is
    // installed.
    host->onEnter();
    return true;
}

bool OpenHornLink(CLobbyScene&, int) {
    if (CGameChat* host = CGameChat::shared()) {
        host->onConnectLobbyServer();
        return true;
    }
    return false;
}

}  // namespace

void RegisterChatServices() {
    CLobbyScene::RegisterService(LobbyService::Chat, &OpenChat);
    CGameRoomScene::RegisterDialog(RoomDialog::Chat, &OpenChatInRoom);
    CLobbyScene::RegisterService(LobbyService::Horn, &OpenHorn);
    CLobbyScene::RegisterService(LobbyService::ChatHost, &OpenChatHost);
    CLobbyScene::RegisterService(LobbyService::HornLink, &OpenHornLink);
    RegisterRoomChart();
}
