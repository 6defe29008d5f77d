// Wrappers of the distribution channel's SDK: PluginChannel (loading the
// plug-ins, the channel's ids and custom parameter, user-plug-in and payment
// results), Analytics, Push and Share. Each is made on first use and lives for
// the process. The SDK calls the listeners on the main thread.
#pragma once

#include <map>
#include <string>

#include "platform/ChannelSdk.h"

// Settings read when the plug-ins load; their values belong to the
// deployment (empty until one is stored).
inline constexpr const char* CHANNEL_APP_KEY_SETTING = "ChannelAppKey";
inline constexpr const char* CHANNEL_APP_SECRET_SETTING = "ChannelAppSecret";
inline constexpr const char* CHANNEL_PRIVATE_KEY_SETTING = "ChannelPrivateKey";
inline constexpr const char* CHANNEL_OAUTH_SERVER_SETTING = "ChannelOAuthLoginServer";
inline constexpr const char* MAIN_SITE_URL_SETTING = "MainSiteURL";
inline constexpr const char* MOBILE_SITE_URL_SETTING = "MobileSiteURL";

// The system's own channel (the shop then opens the web pay page), and the
// channel whose shop pays through the SDK.
inline constexpr const char* CHANNEL_PARAM_OWN = "vornalk8";
inline constexpr const char* CHANNEL_PARAM_PAY = "pay";
inline constexpr const char* PAY_PLUGIN_ID = "92";
inline constexpr const char* IAPP_PAY_PLUGIN_ID = "132";
inline constexpr long ANALYTICS_SESSION_CONTINUE_MS = 30000;

// User action result codes.
enum ChannelUserAction {
    kUserActionExit = 1,
    kUserActionLoginSuccess = 2,
    kUserActionLoginFail = 3,
    kUserActionLoginFailReason = 5,
    kUserActionLoginFail2 = 6,
    kUserActionClose = 12,
    kUserActionAntiAddiction = 13,
};

// The scene that waits for channel-logon results (the logon scene).
class CChannelLogonTarget {
public:
    virtual ~CChannelLogonTarget() = default;
    virtual void onRequestChannelLogon(bool success) = 0;
    virtual void onDestroyWnd() = 0;
};

// The scene told about a successful share (the lobby).
class CShareTarget {
public:
    virtual ~CShareTarget() = default;
    virtual void onShareSuccess() = 0;
};

class PluginChannel : public platform::UserActionListener, public platform::PayResultListener {
public:
    static PluginChannel* getInstance();
    void purge();

    void loadPlugins();
    void unloadPlugins();

    std::string getUserId();
    std::string getChannelId();
    std::string getCustomParam();
    std::string getPluginId();
    std::string getResourceId(const std::string& name);

    // User plug-in operations: each only when the plug-in exists and supports
    // the function of that name.
    void enterPlatform();
    void showToolBar(int place);
    void hideToolBar();
    void pause();
    void destroy();
    void Exit();
    void antiAddictionQuery();
    void accountSwitch();
    void realNameRegister();
    void submitLoginGameRole();
    void login();
    void logout();
    // The user plug-in's "getUserInfo" answer (JSON); false, with `json`
    // untouched, when there is no user plug-in.
    bool getUserInfo(std::string* json);

    void SetCurrentScene(CChannelLogonTarget* scene) { m_pCurrentScene = scene; }
    CChannelLogonTarget* GetCurrentScene() const { return m_pCurrentScene; }

    // Pay wrappers.
    void onRequestPayByIDFirst(const std::string& orderId);
    void onRequestPayGift(const std::string& orderId);
    void onRequestPayByID(int index, const std::string& orderId);
    void pay();
    void payMode(const std::string& pluginId);
    platform::PaymentPlugin* getiapppay();
    void requestProducts();
    void ChoosePayMode(const std::map<std::string, platform::PaymentPlugin*>& /*plugins*/) {}

    void onCheckantiAddictionQuery(const std::string& json);

    // Listeners.
    void onPayResult(int code, const std::string& message, const platform::SdkParams& info) override;
    void onRequestResult(int code, const std::string& message,
                         const std::map<std::string, platform::SdkParams>& products) override;
    void onActionResult(platform::UserPlugin* plugin, int code, const std::string& message) override;

    const platform::SdkParams& getPayRequest() const { return m_productInfo; }
    const platform::SdkParams& getChargeRecord() const { return m_chargeInfo; }
    platform::PaymentPlugin* getPayPlugin() const { return m_pPayPlugin; }
    // The products of the last product request, process-wide.
    static const std::map<std::string, platform::SdkParams>& getProducts();

    ~PluginChannel() override;

private:
    PluginChannel() = default;
    platform::UserPlugin* userPluginFor(const char* function);
    void callUserFunction(const char* function);
    // Fills the pay request and charge record, reports them, then pays when
    // exactly one payment plug-in is loaded.
    void requestPay(const std::string& price, const std::string& productId, const std::string& productName,
                    const std::string& orderId, const std::string& virtualAmount);

    platform::SdkParams m_productInfo;
    platform::SdkParams m_chargeInfo;
    std::map<std::string, platform::PaymentPlugin*> m_pluginsIAPMap;
    platform::PaymentPlugin* m_pPayPlugin = nullptr;
    CChannelLogonTarget* m_pCurrentScene = nullptr;

    static PluginChannel* _pInstance;
};

class Analytics {
public:
    static Analytics* getInstance();
    void purge();

    void startSession();
    void stopSession();
    void setSessionContinueMillis(long millis);
    void setCaptureUncaughtException(bool on);
    void logError(const std::string& errorId, const std::string& message);
    void logEvent(const std::string& name);
    void logEvent(const std::string& name, const platform::SdkParams& params);
    void logTimedEventBegin(const std::string& name);
    void logTimedEventEnd(const std::string& name);
    bool isFunctionSupported(const std::string& name);

    void onChargeOnlySuccess(const platform::SdkParams& record);
    void onChargeRequest(const platform::SdkParams& record);

    // Plug-in functions of the same name with fixed test values.
    void finishTask();
    void finishLevel();
    void onChargeSuccess();
    void failTask();
    void failLevel();
    void startLevel();
    void onChargeFail();
    void PayTest();
    void onReward();
    void onUse();
    void onPurchase();
    void startTask();
    void setAccount();

private:
    Analytics() = default;
    void callWithTestValues(const char* function);
    static Analytics* _pInstance;
};

class Push : public platform::PushActionListener {
public:
    static Push* getInstance();
    void purge();

    void startPush();
    void closePush();
    // The alias is the logged-on player's game id; nothing without a logon.
    void setAlias();
    void delAlias();
    void setTags();
    void delTags();
    void onActionResult(int code, const std::string& message) override;

private:
    Push();
    platform::PushPlugin* m_pPush = nullptr;
    static Push* _pInstance;
};

class Share : public platform::ShareResultListener {
public:
    static Share* getInstance();
    void purge();

    void SetLobby(CShareTarget* lobby) { m_pLobby = lobby; }
    CShareTarget* GetLobby() const { return m_pLobby; }
    void share();
    void onShareResult(int code, const std::string& message) override;

private:
    Share();
    CShareTarget* m_pLobby = nullptr;
    static Share* _pInstance;
};
