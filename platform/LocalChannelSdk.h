// The channel SDK stand-in that runs in the process: the desktop's SDK and,
// through FakeChannelSdk, the tests' one. Every call is recorded (never with
// the secret or the private key); results are queued for the main thread and
// reach the listener registered at the time of delivery.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ChannelSdk.h"

namespace platform {

struct ChannelConfig {
    std::string channelId = "000000";
    std::string customParam;
    std::string userId = "desktop";
    bool userPlugin = true;
    bool analyticsPlugin = true;
    bool pushPlugin = true;
    bool sharePlugin = true;
    std::vector<std::string> paymentPlugins{"92"};
    std::set<std::string> supportedFunctions;
    // Result codes reported on their own: after login() and after an app
    // payment (negative: nothing is reported).
    int loginResult = 2;
    int payResult = -1;
    // Where a successful app payment is reported to the pay service, as the
    // channel's server would (empty: not reported). The result reaches the
    // listener after the pay service has answered.
    std::string payNotifyUrl;
    // The user plug-in's "getUserInfo" answer; empty answers {"uid": userId}.
    std::string userInfo;

    // Reads a property-list dictionary (keys: ChannelId, CustomParam, UserId,
    // UserPlugin, AnalyticsPlugin, PushPlugin, SharePlugin, PaymentPlugins,
    // SupportedFunctions, LoginResult, PayResult, PayNotifyURL,
    // UserInfo). Missing keys keep their
    // defaults; a missing file gives the defaults.
    static ChannelConfig fromFile(const std::string& path);
};

class LocalChannelSdk : public ChannelSdk {
public:
    enum class Plugin { User, Analytics, Push, Share, Payment };

    explicit LocalChannelSdk(ChannelConfig config = {});
    ~LocalChannelSdk() override;

    // ChannelSdk
    void init(const SdkCredentials& credentials) override;
    void loadAllPlugins() override;
    void unloadAllPlugins() override;
    UserPlugin* getUserPlugin() override;
    AnalyticsPlugin* getAnalyticsPlugin() override;
    PushPlugin* getPushPlugin() override;
    SharePlugin* getSharePlugin() override;
    std::map<std::string, PaymentPlugin*> getIAPPlugin() override;
    std::string getChannelId() override { return m_config.channelId; }
    std::string getCustomParam() override { return m_config.customParam; }
    void onAppPayment(const std::string& orderId) override;

    // ---- Records and scripting ---------------------------------------------
    // One line per call: "init", "loadAllPlugins", "user.callFunction exit",
    // "pay.92.payForProduct EXT=...", "analytics.logEvent login", ...
    const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    bool wasCalled(const std::string& line) const;
    const SdkCredentials& credentials() const { return m_credentials; }
    bool isInitialised() const { return m_initialised; }
    ChannelConfig& config() { return m_config; }

    // Takes a plug-in away (it is missing from the next load on, and at once).
    void dropPlugin(Plugin plugin);

    // Results delivered at the next frame to the listener registered then.
    void fireUserAction(int code, const std::string& message);
    void firePayResult(const std::string& pluginId, int code, const std::string& message,
                       const SdkParams& info = {});
    void fireRequestResult(const std::string& pluginId, int code, const std::string& message,
                           const std::map<std::string, SdkParams>& products = {});
    void firePushResult(int code, const std::string& message);
    void fireShareResult(int code, const std::string& message);

    // Used by the plug-ins.
    void record(const std::string& line) { m_calls.push_back(line); }
    void later(std::function<void()> task);

    struct Plugins;

private:
    ChannelConfig m_config;
    SdkCredentials m_credentials;
    bool m_initialised = false;
    std::vector<std::string> m_calls;
    std::unique_ptr<Plugins> m_plugins;
    std::set<Plugin> m_dropped;
    std::shared_ptr<bool> m_alive;
};

// The tests' SDK: every plug-in present, nothing reported unless fired.
class FakeChannelSdk : public LocalChannelSdk {
public:
    FakeChannelSdk();
};

// The desktop's SDK: configured from the channel file in the writable path
// (or the given file); app payments end with the configured result.
std::unique_ptr<LocalChannelSdk> makeDesktopChannelSdk(const std::string& configPath = {});

}  // namespace platform
