// The distribution channel's SDK: a manager that is initialised with the
// application key, secret, private key and login server address (settings of
// the deployment, never part of the source), loads its plug-ins (user,
// payment by id, analytics, push, share; each may be missing) and gives the
// channel id and custom parameter. Listener calls always come on the main
// thread, during a frame.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using SdkParams = std::map<std::string, std::string>;

class UserPlugin;

// User plug-in results: 1 exit, 2 logon succeeded, 3 and 6 logon failed, 5
// logon failed (with the reason in the message), 12 close, 13 anti-addiction
// reply (JSON in the message).
class UserActionListener {
public:
    virtual ~UserActionListener() = default;
    virtual void onActionResult(UserPlugin* plugin, int code, const std::string& message) = 0;
};

// Payment results 0 success, 1 fail, 2 cancel, 3 network error, 4 incomplete
// information, 5 init success, 6 init fail, 7 paying; product requests
// answer with a table of products.
class PayResultListener {
public:
    virtual ~PayResultListener() = default;
    virtual void onPayResult(int code, const std::string& message, const SdkParams& info) = 0;
    virtual void onRequestResult(int code, const std::string& message,
                                 const std::map<std::string, SdkParams>& products) {}
};

class PushActionListener {
public:
    virtual ~PushActionListener() = default;
    virtual void onActionResult(int code, const std::string& message) = 0;
};

// Share results 0 success, 1 fail, 2 cancel, 3 error.
class ShareResultListener {
public:
    virtual ~ShareResultListener() = default;
    virtual void onShareResult(int code, const std::string& message) = 0;
};

class UserPlugin {
public:
    virtual ~UserPlugin() = default;
    virtual void setActionListener(UserActionListener* listener) = 0;
    virtual bool isFunctionSupported(const std::string& name) = 0;
    virtual void callFunction(const std::string& name) = 0;
    virtual void callFunction(const std::string& name, const SdkParams& params) = 0;
    // "getUserInfo" answers JSON.
    virtual std::string callStringFunction(const std::string& name) = 0;
    virtual void login() = 0;
    virtual bool isLogined() = 0;
    virtual std::string getUserID() = 0;
    virtual std::string getPluginId() = 0;
};

class PaymentPlugin {
public:
    virtual ~PaymentPlugin() = default;
    virtual void setResultListener(PayResultListener* listener) = 0;
    virtual void payForProduct(const SdkParams& info) = 0;
    virtual void resetPayState() = 0;
    virtual std::string getPluginName() = 0;
    virtual std::string getPluginId() = 0;
    virtual void requestProducts(const std::vector<std::string>& productIds) = 0;
};

class AnalyticsPlugin {
public:
    virtual ~AnalyticsPlugin() = default;
    virtual void startSession() = 0;
    virtual void stopSession() = 0;
    virtual void setSessionContinueMillis(long millis) = 0;
    virtual void setCaptureUncaughtException(bool on) = 0;
    virtual void logError(const std::string& errorId, const std::string& message) = 0;
    virtual void logEvent(const std::string& name) = 0;
    virtual void logEvent(const std::string& name, const SdkParams& params) = 0;
    virtual void logTimedEventBegin(const std::string& name) = 0;
    virtual void logTimedEventEnd(const std::string& name) = 0;
    virtual bool isFunctionSupported(const std::string& name) = 0;
    virtual void callFunction(const std::string& name, const SdkParams& params) = 0;
};

class PushPlugin {
public:
    virtual ~PushPlugin() = default;
    virtual void setActionListener(PushActionListener* listener) = 0;
    virtual void startPush() = 0;
    virtual void closePush() = 0;
    virtual void setAlias(const std::string& alias) = 0;
    virtual void delAlias(const std::string& alias) = 0;
    virtual void setTags(const std::vector<std::string>& tags) = 0;
    virtual void delTags(const std::vector<std::string>& tags) = 0;
};

class SharePlugin {
public:
    virtual ~SharePlugin() = default;
    virtual void setResultListener(ShareResultListener* listener) = 0;
    virtual void share(const SdkParams& info) = 0;
};

struct SdkCredentials {
    std::string appKey;
    std::string appSecret;
    std::string privateKey;
    std::string oauthLoginServer;
};

class ChannelSdk {
public:
    virtual ~ChannelSdk() = default;

    virtual void init(const SdkCredentials& credentials) = 0;
    virtual void loadAllPlugins() = 0;
    virtual void unloadAllPlugins() = 0;

    // Null when the plug-in is missing.
    virtual UserPlugin* getUserPlugin() = 0;
    virtual AnalyticsPlugin* getAnalyticsPlugin() = 0;
    virtual PushPlugin* getPushPlugin() = 0;
    virtual SharePlugin* getSharePlugin() = 0;
    // By plug-in id.
    virtual std::map<std::string, PaymentPlugin*> getIAPPlugin() = 0;

    virtual std::string getChannelId() = 0;
    virtual std::string getCustomParam() = 0;

    // The app side's pay call was made for this order: the payment's outcome
    // is to reach the payment listener (the desktop reports its configured
    // result; a real channel reports what its payment screen gave).
    virtual void onAppPayment(const std::string& orderId) {}
};

// The SDK in use: the desktop one unless another was set.
ChannelSdk& channelSdk();
// Null puts back the desktop SDK.
void setChannelSdk(std::unique_ptr<ChannelSdk> sdk);

}  // namespace platform
