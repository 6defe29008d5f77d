// LogonScene: the hall's logon screen. A quick (guest) logon with the device
// serial and an account logon through the account dialog; one connection to
// the logon server per attempt, whose replies fill the client state and the
// server list; the finish saves the account and goes on to the lobby.
#pragma once

#include <cstdint>
#include <memory>

#include "GlobalDef/CMD_LogonServer.h"
#include "Network/TcpSocket.h"
#include "Platform/PluginChannel.h"
#include "Widgets/UiKitDefs.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/services/Value.h"

class CTVFocusItem;
namespace eng {
class HttpClient;
class HttpResponse;
class Node;
}  // namespace eng

// The request the next successful connect sends.
enum Logon_Type {
    LOGON_TYPE_NONE = 0,
    LOGON_TYPE_ACCOUNTS = 1,
    LOGON_TYPE_QUICK = 2,
    LOGON_TYPE_REGISTER = 3,
    LOGON_TYPE_CHECK_ACCOUNTS = 4,
    LOGON_TYPE_CHANNEL = 5,
};

class LogonScene : public eng::Layer, public CTcpSocketDelegate, public CChannelLogonTarget {
public:
    // Children.
    static constexpr int TAG_NOTICE_LAYER = uikit::kNoticeTag;
    static constexpr int TAG_EXIT_BOX = 11;
    static constexpr int TAG_CHECK_LAYER = 101;
    static constexpr int TAG_QUICK_LOGON = 20;
    static constexpr int TAG_ACCOUNT_LOGON = 21;
    static constexpr int TAG_RETURN = 22;  // the return button, a child of the scene
    static constexpr int TAG_LOGON_LAYER = 23;
    static constexpr int TAG_MENU = 24;
    static constexpr int TAG_REGISTER_LAYER = 25;
    static constexpr int TAG_UPDATE_BOX = 12;

    static eng::Scene* scene();
    static LogonScene* create();
    // Tests point the scene at a logon server on another port (0: the
    // standard one).
    static void SetLogonPortForTest(unsigned short port);
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Buttons and the entry points of the dialogs.
    void onQuickLogonbt();
    void onClickLogonbt();
    // `passwordIsDigest`: the password is a remembered digest, sent as it is.
    void onAccountsLogon(const char* account, const char* password, bool passwordIsDigest = false);
    void onRequestRegister(const char* account, const char* password);
    void onRequestCheckAccounts(const char* account);
    void onRequestLogon(Logon_Type type);
    void onClickReturnbt();
    // The registration dialog (no control opens it).
    void onClickRegister();

    // The channel's own logon (no control starts it): the WeChat variant
    // first takes the player's nickname and avatar from the user plug-in.
    void onClickWXLogon();
    void onConnectChannel(bool login);
    void onRequestChannelLogon(bool ok) override;
    void onAndroidSdkLogon(const char* id);
    // With a dictionary: `onAndroidSdkLogon` with its "id".
    void LogonSelector(eng::Node* node, const eng::ValueMap* data);

    // The client-version check over the user service.
    void onHttpRequestClientUpdate();
    void onHttpRequestCompletedClientVersion(eng::HttpClient* client, eng::HttpResponse* response);
    void ShowMessageBoxUpdate(const char* text);
    void ModalDialogbuttonCallbackUpdate(eng::Node* button);
    void onDestroyWnd() override;

    // CTcpSocketDelegate
    void OnSocketConnectState(CSocketStatus status) override;
    bool OnSocketRead(CMD_Command command, void* data, unsigned short size) override;

    void DestroyLogonSocket();
    void ClearNoticeLayer();
    void ShowMessageBox(const char* text);

    // Keys.
    void onKeyBack() override;
    void keyEnterClicked() override;
    void keyArrowClicked(int code) override;
    void TVkeyArrowClicked(int code);

    CTcpSocket* getLogonSocket() const { return m_pLogonSocket; }
    Logon_Type getLogonType() const { return m_LogonType; }

    LogonScene();

protected:
    ~LogonScene() override;

private:
    void OnSocketMainLogon(uint16_t sub, const void* data, unsigned short size);
    void OnSocketMainServerList(uint16_t sub, const void* data, unsigned short size);
    void OnLogonFinish();
    void ConnectLogonServer();
    void ShowNotice(int status, const char* text);
    // The exit box's buttons: tag 0 confirms, tag 1 only closes the box.
    void ModalDialogbuttonCallback(eng::Node* button);
    void onQuiteGameDelay(float dt);
    void onClearCheckLaye(float dt);
    void onQuickLogonItem(eng::Ref* sender);
    void onAccountLogonItem(eng::Ref* sender);
    void onFishMove9();
    void onFishMove17();
    void onFish17Arrived(eng::Node* fish);

    CTcpSocket* m_pLogonSocket = nullptr;
    Logon_Type m_LogonType = LOGON_TYPE_NONE;
    char m_szLogonAccounts[LOGON_ACCOUNTS_LEN] = {};
    char m_szLogonPassword[LOGON_PASSWORD_LEN] = {};
    char m_szLogonNickName[LOGON_NICKNAME_LEN] = {};
    char m_szLogonFaceURL[LOGON_FACE_URL_LEN] = {};
    bool m_bSaveAccount = false;
    // m_szLogonPassword holds a remembered digest, not a typed password.
    bool m_bPasswordIsDigest = false;
    // The digest the last request carried (for the finish's saved account).
    char m_szRequestDigest[LOGON_PASSWORD_LEN] = {};
    std::unique_ptr<CTVFocusItem> m_pFocusItem;
};
