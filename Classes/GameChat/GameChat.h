// CGameChat: the chat host. One layer that lives across scenes as the
// Director's notification node: the lobby creates it and enters it, the
// logon scene exits it. It logs the player on to the voice and messaging kit,
// keeps the lobby-message (horn) connection with its 5-s heartbeat and its
// reopening after 15 s without a sign of life, keeps the horn broadcasts in
// the client state, and opens the chat panel and the horn dialog as its
// children. The chat pages put their toasts on it. It never takes a touch.
#pragma once

#include <cstdint>
#include <string>

#include "GameChat/ChatRules.h"
#include "Network/TcpSocket.h"
#include "engine/core/Layer.h"
#include "platform/VoiceKit.h"

class CGameChat : public eng::Layer,
                  public platform::KitListener,
                  public CTcpSocketDelegate,
                  public chatrules::CLobbyMsgHost {
public:
    static CGameChat* create();
    // The host installed as the notification node, or null.
    static CGameChat* shared();
    // The horn server's port (tests put an ephemeral one here).
    static void SetLobbyMsgPort(unsigned short port) { s_port = port; }

    bool init() override;
    void registerWithTouchDispatcher() override {}
    void onExit() override;

    void LoadSources();
    void onRequestLoginChat();
    void onCheckTime(float dt);

    // ---- The horn link ----------------------------------------------------
    void onConnectLobbyServer();
    bool SendLogonPacket();
    bool SendHeartPacket();
    void DestroySocket();
    bool OnSocketRead(CMD_Command command, void* data, unsigned short size) override;
    void OnSocketConnectState(CSocketStatus status) override;
    bool OnSocketLobbyMsg(CMD_Command command, const void* data, size_t size);
    // A horn message from the dialog; false (with a toast) when it cannot go.
    bool onSendLobbyMsg(const char* text);

    // ---- Children -----------------------------------------------------------
    void onClickbtChat(eng::Ref* sender);
    void onClickShowMsgDlg();
    void onAcitveApp() {}
    // A toast on the host (z 100, tag 100); shifted over the chat panel when
    // a page asks for it.
    void ShowToast(const std::string& text, bool overPanel = false);

    // chatrules::CLobbyMsgHost
    void ShowLobbyMsgToast(const std::string& text) override { ShowToast(text); }
    void OnLobbyMsgStored() override;

    // platform::KitListener: the two logons are not acted on.
    void onCpLogin(int) override {}
    void onKitLogin(int, uint32_t) override {}

    CTcpSocket* getHornSocket() const { return m_pSocket; }
    bool isHornLoggedOn() const { return m_bLoggedOn; }
    uint64_t getLastReceiveTime() const { return m_llLastRecvTime; }

    CGameChat() = default;

protected:
    ~CGameChat() override;

private:
    CTcpSocket* m_pSocket = nullptr;
    bool m_bLoggedOn = false;  // connected and the logon queued first
    uint64_t m_llLastRecvTime = 0;
    uint64_t m_llLastSendTime = 0;

    static unsigned short s_port;
};

// Registers the lobby's chat, horn, chat-host and horn-link openers.
void RegisterChatServices();
