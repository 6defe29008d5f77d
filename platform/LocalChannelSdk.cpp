/*
 * Runs a channel SDK inside the process: plug-ins note calls as text lines in the SDK's one list
 * and answer with codes from the configuration. Plug-ins exist from loadAllPlugins() until they
 * are dropped or unloaded; outside that span their getters return null. A result passes from a
 * plug-in to a fire method and through later() to the Director, and the plug-in and its listener
 * are looked up when it runs. An app payment may first post a notice over HTTP and report after
 * the reply. channelSdk() builds the desktop SDK on first use unless setChannelSdk() has put
 * another in place.
 */
#include "platform/LocalChannelSdk.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/services/Files.h"
#include "platform/PlatformConstants.h"

namespace platform {
namespace {

constexpr const char* kTag = "channel";

// Joins the pairs in iteration order, with nothing escaped: Order_Id=7 and X=1 become
// "Order_Id=7&X=1". The text ends up in the call records, where wasCalled() compares whole lines,
// so a changed separator changes what a lookup must ask for.
std::string paramsText(const SdkParams& params) {
    std::string text;
    for (const auto& [key, value] : params) {
        text += (text.empty() ? "" : "&") + key + "=" + value;
    }
    return text;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
        text += (text.empty() ? "" : ",") + item;
    }
    return text;
}

// The channel's server telling the pay service that an order was paid; the
// payment's result reaches the client once the pay service has answered, so
// that what the client asks next sees the credited order.
class PayNotice : public eng::Ref {
public:
    PayNotice(std::weak_ptr<bool> alive, std::function<void()> then)
        : m_alive(std::move(alive)), m_then(std::move(then)) {}
    void onReply(eng::HttpClient*, eng::HttpResponse* response) {
        ENG_LOGI(kTag, "pay notice answered %ld", response != nullptr ? response->getResponseCode() : -1L);
        // The task holds a plain pointer to the SDK, so the flag is looked at first: if the SDK
        // was destroyed while the request was under way, the reply is logged and nothing else
        // happens.
        if (!m_alive.expired() && m_then) {
            m_then();
        }
    }

private:
    std::weak_ptr<bool> m_alive;
    std::function<void()> m_then;
};

// ---- Plug-ins ---------------------------------------------------------------------

class LocalUserPlugin : public UserPlugin {
public:
    explicit LocalUserPlugin(LocalChannelSdk* sdk) : m_sdk(sdk) {}
    void setActionListener(UserActionListener* listener) override {
        // A plain pointer, not owned: the caller keeps the listener alive while it is registered,
        // and setting null stops delivery. Results already queued go to whichever listener is set
        // when they run.
        m_listener = listener;
        m_sdk->record("user.setActionListener");
    }
    UserActionListener* listener() const { return m_listener; }
    bool isFunctionSupported(const std::string& name) override {
        return m_sdk->config().supportedFunctions.count(name) > 0;
    }
    void callFunction(const std::string& name) override { m_sdk->record("user.callFunction " + name); }
    void callFunction(const std::string& name, const SdkParams& params) override {
        // With no parameters the line still ends in the space after the name, so
        // "user.callFunction exit " differs from the "user.callFunction exit" that the other
        // overload records.
        m_sdk->record("user.callFunction " + name + " " + paramsText(params));
    }
    std::string callStringFunction(const std::string& name) override {
        m_sdk->record("user.callStringFunction " + name);
        if (name == "getUserInfo") {
            if (!m_sdk->config().userInfo.empty()) {
                return m_sdk->config().userInfo;
            }
            return "{\"uid\":\"" + m_sdk->config().userId + "\"}";
        }
        return {};
    }
    void login() override {
        m_sdk->record("user.login");
        const int code = m_sdk->config().loginResult;
        // A negative code leaves the call recorded and unanswered, so that a script can send the
        // result with fireUserAction(). Code 2 marks the user as logged in before the result is
        // queued, so the listener already sees isLogined() true and gets the id from getUserID().
        // Other codes are reported as "login fail" and leave m_logged as it was.
        if (code >= 0) {
            if (code == 2) {
                m_logged = true;
            }
            m_sdk->fireUserAction(code, code == 2 ? "login success" : "login fail");
        }
    }
    bool isLogined() override { return m_logged; }
    std::string getUserID() override { return m_logged ? m_sdk->config().userId : std::string(); }
    std::string getPluginId() override { return "local-user"; }

private:
    LocalChannelSdk* m_sdk;
    UserActionListener* m_listener = nullptr;
    // Kept in the plug-in, not in the SDK: after unloadAllPlugins() and a new load the user has to
    // log in again.
    bool m_logged = false;
};

class LocalPaymentPlugin : public PaymentPlugin {
public:
    LocalPaymentPlugin(LocalChannelSdk* sdk, std::string id) : m_sdk(sdk), m_id(std::move(id)) {}
    void setResultListener(PayResultListener* listener) override {
        m_listener = listener;
        m_sdk->record("pay." + m_id + ".setResultListener");
    }
    PayResultListener* listener() const { return m_listener; }
    void payForProduct(const SdkParams& info) override {
        m_sdk->record("pay." + m_id + ".payForProduct " + paramsText(info));
        // Read at the time of the call, so a change made through config() counts from the next
        // payment on. The purchase data goes back unchanged with the result; a negative code
        // reports nothing and leaves the answer to firePayResult().
        const int code = m_sdk->config().payResult;
        if (code >= 0) {
            m_sdk->firePayResult(m_id, code, "local payment", info);
        }
    }
    void resetPayState() override { m_sdk->record("pay." + m_id + ".resetPayState"); }
    std::string getPluginName() override { return "local" + m_id; }
    std::string getPluginId() override { return m_id; }
    void requestProducts(const std::vector<std::string>& productIds) override {
        m_sdk->record("pay." + m_id + ".requestProducts " + joined(productIds));
    }

private:
    LocalChannelSdk* m_sdk;
    std::string m_id;
    PayResultListener* m_listener = nullptr;
};

class LocalAnalyticsPlugin : public AnalyticsPlugin {
public:
    explicit LocalAnalyticsPlugin(LocalChannelSdk* sdk) : m_sdk(sdk) {}
    void startSession() override { m_sdk->record("analytics.startSession"); }
    void stopSession() override { m_sdk->record("analytics.stopSession"); }
    void setSessionContinueMillis(long millis) override {
        m_sdk->record("analytics.setSessionContinueMillis " + std::to_string(millis));
    }
    void setCaptureUncaughtException(bool on) override {
        m_sdk->record(std::string("analytics.setCaptureUncaughtException ") + (on ? "true" : "false"));
    }
    void logError(const std::string& errorId, const std::string& message) override {
        m_sdk->record("analytics.logError " + errorId + " " + message);
    }
    void logEvent(const std::string& name) override { m_sdk->record("analytics.logEvent " + name); }
    void logEvent(const std::string& name, const SdkParams& params) override {
        m_sdk->record("analytics.logEvent " + name + " " + paramsText(params));
    }
    void logTimedEventBegin(const std::string& name) override {
        m_sdk->record("analytics.logTimedEventBegin " + name);
    }
    void logTimedEventEnd(const std::string& name) override {
        m_sdk->record("analytics.logTimedEventEnd " + name);
    }
    bool isFunctionSupported(const std::string& name) override {
        return m_sdk->config().supportedFunctions.count(name) > 0;
    }
    void callFunction(const std::string& name, const SdkParams& params) override {
        m_sdk->record("analytics.callFunction " + name + " " + paramsText(params));
    }

private:
    LocalChannelSdk* m_sdk;
};

class LocalPushPlugin : public PushPlugin {
public:
    explicit LocalPushPlugin(LocalChannelSdk* sdk) : m_sdk(sdk) {}
    void setActionListener(PushActionListener* listener) override {
        m_listener = listener;
        m_sdk->record("push.setActionListener");
    }
    PushActionListener* listener() const { return m_listener; }
    void startPush() override { m_sdk->record("push.startPush"); }
    void closePush() override { m_sdk->record("push.closePush"); }
    void setAlias(const std::string& alias) override { m_sdk->record("push.setAlias " + alias); }
    void delAlias(const std::string& alias) override { m_sdk->record("push.delAlias " + alias); }
    void setTags(const std::vector<std::string>& tags) override {
        m_sdk->record("push.setTags " + joined(tags));
    }
    void delTags(const std::vector<std::string>& tags) override {
        m_sdk->record("push.delTags " + joined(tags));
    }

private:
    LocalChannelSdk* m_sdk;
    PushActionListener* m_listener = nullptr;
};

class LocalSharePlugin : public SharePlugin {
public:
    explicit LocalSharePlugin(LocalChannelSdk* sdk) : m_sdk(sdk) {}
    void setResultListener(ShareResultListener* listener) override {
        m_listener = listener;
        m_sdk->record("share.setResultListener");
    }
    ShareResultListener* listener() const { return m_listener; }
    void share(const SdkParams& info) override { m_sdk->record("share.share " + paramsText(info)); }

private:
    LocalChannelSdk* m_sdk;
    ShareResultListener* m_listener = nullptr;
};

}  // namespace

// The header only forward-declares this struct, since its members are types local to this file.
// The payments map is ordered by id as text, so "100" comes before "92"; onAppPayment() walks it
// in that order.
struct LocalChannelSdk::Plugins {
    std::unique_ptr<LocalUserPlugin> user;
    std::unique_ptr<LocalAnalyticsPlugin> analytics;
    std::unique_ptr<LocalPushPlugin> push;
    std::unique_ptr<LocalSharePlugin> share;
    std::map<std::string, std::unique_ptr<LocalPaymentPlugin>> payments;
};

// ---- Configuration ---------------------------------------------------------------

ChannelConfig ChannelConfig::fromFile(const std::string& path) {
    ChannelConfig config;
    if (path.empty() || !eng::Files::shared().exists(path)) {
        return config;
    }
    const eng::ValueMap dict = eng::Files::shared().readPlistDict(path);
    auto text = [&](const char* key, std::string* out) {
        if (auto it = dict.find(key); it != dict.end()) {
            *out = it->second.asString();
        }
    };
    auto flag = [&](const char* key, bool* out) {
        if (auto it = dict.find(key); it != dict.end()) {
            *out = it->second.asBool();
        }
    };
    auto number = [&](const char* key, int* out) {
        if (auto it = dict.find(key); it != dict.end()) {
            *out = it->second.asInt();
        }
    };
    text("ChannelId", &config.channelId);
    text("CustomParam", &config.customParam);
    text("UserId", &config.userId);
    text("UserInfo", &config.userInfo);
    flag("UserPlugin", &config.userPlugin);
    flag("AnalyticsPlugin", &config.analyticsPlugin);
    flag("PushPlugin", &config.pushPlugin);
    flag("SharePlugin", &config.sharePlugin);
    number("LoginResult", &config.loginResult);
    number("PayResult", &config.payResult);
    text("PayNotifyURL", &config.payNotifyUrl);
    if (auto it = dict.find("PaymentPlugins");
        it != dict.end() && it->second.type() == eng::Value::Type::Array) {
        // A listed array replaces the default list instead of adding to it: ["7"] leaves plug-in 7
        // without 92, and an empty array leaves no payment plug-in. A value that is not an array
        // is passed over and 92 stays.
        config.paymentPlugins.clear();
        for (const eng::Value& id : it->second.asArray()) {
            config.paymentPlugins.push_back(id.asString());
        }
    }
    if (auto it = dict.find("SupportedFunctions");
        it != dict.end() && it->second.type() == eng::Value::Type::Array) {
        for (const eng::Value& name : it->second.asArray()) {
            config.supportedFunctions.insert(name.asString());
        }
    }
    return config;
}

// ---- SDK ---------------------------------------------------------------------------

LocalChannelSdk::LocalChannelSdk(ChannelConfig config)
    : m_config(std::move(config)),
      m_plugins(std::make_unique<Plugins>()),
      m_alive(std::make_shared<bool>(true)) {}

// Has to stay in this file, where Plugins is complete: the unique_ptr cannot destroy it where only
// the forward declaration is visible. Destruction also ends m_alive's flag, which silences tasks
// still queued by later().
LocalChannelSdk::~LocalChannelSdk() = default;

void LocalChannelSdk::init(const SdkCredentials& credentials) {
    m_credentials = credentials;
    m_initialised = true;
    record("init");
    // The secret and the private key are never written out.
    ENG_LOGI(kTag, "SDK initialised (application key %s, secret %s, private key %s, login server %s)",
             credentials.appKey.empty() ? "missing" : "set",
             credentials.appSecret.empty() ? "missing" : "set",
             credentials.privateKey.empty() ? "missing" : "set", credentials.oauthLoginServer.c_str());
}

void LocalChannelSdk::loadAllPlugins() {
    record("loadAllPlugins");
    // A plug-in is made when it is configured, has not been dropped and does not exist yet.
    // Because of the last test a repeated load leaves existing plug-ins with their listeners and
    // login state, and pointers handed out earlier stay valid.
    auto present = [this](Plugin plugin, bool configured) { return configured && !m_dropped.count(plugin); };
    if (present(Plugin::User, m_config.userPlugin) && !m_plugins->user) {
        m_plugins->user = std::make_unique<LocalUserPlugin>(this);
    }
    if (present(Plugin::Analytics, m_config.analyticsPlugin) && !m_plugins->analytics) {
        m_plugins->analytics = std::make_unique<LocalAnalyticsPlugin>(this);
    }
    if (present(Plugin::Push, m_config.pushPlugin) && !m_plugins->push) {
        m_plugins->push = std::make_unique<LocalPushPlugin>(this);
    }
    if (present(Plugin::Share, m_config.sharePlugin) && !m_plugins->share) {
        m_plugins->share = std::make_unique<LocalSharePlugin>(this);
    }
    if (!m_dropped.count(Plugin::Payment)) {
        for (const std::string& id : m_config.paymentPlugins) {
            if (!m_plugins->payments.count(id)) {
                m_plugins->payments[id] = std::make_unique<LocalPaymentPlugin>(this, id);
            }
        }
    }
}

void LocalChannelSdk::unloadAllPlugins() {
    record("unloadAllPlugins");
    // Destroys the old plug-ins, so pointers from the getters must not be used afterwards. Results
    // still queued find no plug-in, or after a reload one without a listener until it is
    // registered again, and are discarded. m_dropped is kept, so dropped plug-ins stay away on the
    // next load.
    m_plugins = std::make_unique<Plugins>();
}

UserPlugin* LocalChannelSdk::getUserPlugin() {
    return m_plugins->user.get();
}
AnalyticsPlugin* LocalChannelSdk::getAnalyticsPlugin() {
    return m_plugins->analytics.get();
}
PushPlugin* LocalChannelSdk::getPushPlugin() {
    return m_plugins->push.get();
}
SharePlugin* LocalChannelSdk::getSharePlugin() {
    return m_plugins->share.get();
}

std::map<std::string, PaymentPlugin*> LocalChannelSdk::getIAPPlugin() {
    std::map<std::string, PaymentPlugin*> table;
    for (auto& [id, plugin] : m_plugins->payments) {
        table[id] = plugin.get();
    }
    return table;
}

void LocalChannelSdk::dropPlugin(Plugin plugin) {
    // Both steps are needed: the entry here stops later loads from making the plug-in again, and
    // the switch removes the one in use. Nothing takes an entry out, so a drop lasts for the life
    // of the SDK.
    m_dropped.insert(plugin);
    switch (plugin) {
        case Plugin::User:
            m_plugins->user.reset();
            break;
        case Plugin::Analytics:
            m_plugins->analytics.reset();
            break;
        case Plugin::Push:
            m_plugins->push.reset();
            break;
        case Plugin::Share:
            m_plugins->share.reset();
            break;
        case Plugin::Payment:
            m_plugins->payments.clear();
            break;
    }
}

bool LocalChannelSdk::wasCalled(const std::string& line) const {
    return std::find(m_calls.begin(), m_calls.end(), line) != m_calls.end();
}

void LocalChannelSdk::later(std::function<void()> task) {
    // The posted task holds a weak reference to the SDK's flag. When the SDK is destroyed first,
    // for instance by setChannelSdk(), lock() gives null and the task is skipped instead of
    // running on a dead object. This works only while m_alive is the sole lasting strong
    // reference, so copies handed out must be weak.
    std::weak_ptr<bool> alive = m_alive;
    eng::Director::shared().post([alive, task = std::move(task)]() {
        if (alive.lock()) {
            task();
        }
    });
}

void LocalChannelSdk::fireUserAction(int code, const std::string& message) {
    later([this, code, message]() {
        // Checked when the task runs, not when it is queued: if the plug-in was dropped or its
        // listener cleared in between, the result is lost without an error.
        if (m_plugins->user && m_plugins->user->listener()) {
            m_plugins->user->listener()->onActionResult(m_plugins->user.get(), code, message);
        }
    });
}

void LocalChannelSdk::firePayResult(const std::string& pluginId, int code, const std::string& message,
                                    const SdkParams& info) {
    // Carries the id rather than a plug-in pointer, as the plug-in may be gone by then; an unknown
    // id is passed over silently. The values are copied because the caller's references may have
    // ended before the task runs.
    later([this, pluginId, code, message, info]() {
        auto it = m_plugins->payments.find(pluginId);
        if (it != m_plugins->payments.end() && it->second->listener()) {
            it->second->listener()->onPayResult(code, message, info);
        }
    });
}

void LocalChannelSdk::fireRequestResult(const std::string& pluginId, int code, const std::string& message,
                                        const std::map<std::string, SdkParams>& products) {
    later([this, pluginId, code, message, products]() {
        auto it = m_plugins->payments.find(pluginId);
        if (it != m_plugins->payments.end() && it->second->listener()) {
            it->second->listener()->onRequestResult(code, message, products);
        }
    });
}

void LocalChannelSdk::firePushResult(int code, const std::string& message) {
    later([this, code, message]() {
        if (m_plugins->push && m_plugins->push->listener()) {
            m_plugins->push->listener()->onActionResult(code, message);
        }
    });
}

void LocalChannelSdk::fireShareResult(int code, const std::string& message) {
    later([this, code, message]() {
        if (m_plugins->share && m_plugins->share->listener()) {
            m_plugins->share->listener()->onShareResult(code, message);
        }
    });
}

// The call names no plug-in, so one is picked when the outcome is reported. With kPaySuccess and a
// notice URL the order is posted first and the outcome waits for the reply; with another code or
// an empty URL it is reported straight away. A negative code ends after the record.
void LocalChannelSdk::onAppPayment(const std::string& orderId) {
    record("appPayment " + orderId);
    const int code = m_config.payResult;
    if (code < 0) {
        return;
    }
    // The outcome goes to the listener of the first payment plug-in that has
    // one (the chosen plug-in is the one the system listens to).
    auto report = [this, code, orderId]() {
        // Stops at the first plug-in with a listener: with 92 and 95 loaded and a listener on 95
        // alone, the result goes out for 95. If none has one, nothing is reported. After a notice
        // this choice is made when the reply comes, so a listener registered meanwhile counts.
        for (auto& [id, plugin] : m_plugins->payments) {
            if (plugin->listener()) {
                firePayResult(id, code, "desktop payment", {{"Order_Id", orderId}});
                return;
            }
        }
    };
    if (code != kPaySuccess || m_config.payNotifyUrl.empty()) {
        report();
        return;
    }
    record("payNotice " + orderId);
    auto* notice = new PayNotice(m_alive, report);
    auto* request = new eng::HttpRequest();
    request->setUrl(m_config.payNotifyUrl);
    request->setRequestType(eng::HttpRequest::Type::Post);
    request->setRequestData("OrderNumber=" + orderId + "&PayResult=0");
    request->setTag("POST PayNotice");
    request->setResponseCallback(notice, &PayNotice::onReply);
    notice->release();  // the request holds it until the answer
    eng::HttpClient::getInstance()->send(request);
    request->release();
}

FakeChannelSdk::FakeChannelSdk()
    : LocalChannelSdk([] {
          // The lambda runs at once to give the base class a finished configuration. The login
          // code has to be overridden, as its default of 2 would report a success on its own; the
          // pay code repeats the default.
          ChannelConfig config;
          config.loginResult = -1;
          config.payResult = -1;
          return config;
      }()) {}

std::unique_ptr<LocalChannelSdk> makeDesktopChannelSdk(const std::string& configPath) {
    const std::string path =
        configPath.empty() ? eng::Files::shared().writablePath() + kChannelConfigFile : configPath;
    ChannelConfig config = ChannelConfig::fromFile(path);
    // A negative value counts as unset here, so a PayResult of -1 in the file gives the same code
    // as no file at all.
    if (config.payResult < 0) {
        config.payResult = kDesktopDefaultPayResult;
    }
    return std::make_unique<LocalChannelSdk>(std::move(config));
}

// ---- The SDK in use ------------------------------------------------------------------

namespace {
std::unique_ptr<ChannelSdk>& currentSdk() {
    static std::unique_ptr<ChannelSdk> sdk;
    return sdk;
}
}  // namespace

ChannelSdk& channelSdk() {
    auto& sdk = currentSdk();
    // Also true after setChannelSdk(nullptr), so the next use makes a fresh desktop SDK. The
    // returned reference lasts until the SDK is replaced; do not hold it across setChannelSdk().
    if (!sdk) {
        sdk = makeDesktopChannelSdk();
    }
    return *sdk;
}

void setChannelSdk(std::unique_ptr<ChannelSdk> sdk) {
    currentSdk() = std::move(sdk);
}

}  // namespace platform
