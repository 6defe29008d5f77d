/*
 * Connects the game to the channel SDK's plug-ins and turns their callbacks into scene calls,
 * message boxes and analytics records. loadPlugins has to run before Push or Share is first made,
 * because their constructors register with whatever plug-in the SDK holds at that moment. A
 * payment runs through two member maps: requestPay fills them, payMode can send the request again,
 * and onPayResult reports the charge from them. Plug-ins may be absent, so the forwarding calls
 * test for null and then do nothing or give an empty answer.
 */
#include "Platform/PluginChannel.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/services/Settings.h"
#include "platform/HostEntries.h"
#include "platform/MessageBox.h"

namespace {

constexpr const char* kTag = "PluginChannel";

constexpr const char* kBoxTitleHint = "提示";
constexpr const char* kBoxTitleFail = "fail";
constexpr const char* kBoxTitleLoginFail = "login fail!";
constexpr const char* kNoWeChatText = "当前设备未安装微信";

// A static inside the function is built on first use, so it doesn't depend on the start-up order
// of other globals. It also stands apart from the PluginChannel object, so the products survive a
// purge.
std::map<std::string, platform::SdkParams>& ProductTable() {
    static std::map<std::string, platform::SdkParams> table;
    return table;
}

// A key that was never stored gives an empty string, so callers need no separate test for a
// missing setting.
std::string Setting(const char* key) {
    return eng::Settings::shared().getString(key, "");
}

platform::ChannelSdk& Sdk() {
    return platform::channelSdk();
}

}  // namespace

// ---- PluginChannel ----------------------------------------------------------

PluginChannel* PluginChannel::_pInstance = nullptr;

// The null test has no lock, so the first call must not race with another thread.
PluginChannel* PluginChannel::getInstance() {
    if (_pInstance == nullptr) {
        _pInstance = new PluginChannel();
    }
    return _pInstance;
}

// The static pointer is cleared before the delete, so the next getInstance builds a fresh object
// instead of returning a dead one. Pointers that callers kept from earlier are invalid after this
// call.
void PluginChannel::purge() {
    if (_pInstance == this) {
        _pInstance = nullptr;
    }
    delete this;
}

// Deleting the object also ends the analytics session and unloads the SDK's plug-ins for everyone,
// not just for this class.
PluginChannel::~PluginChannel() {
    unloadPlugins();
}

// The order matters: the credentials go to the SDK first, then the plug-ins are loaded, and only
// then can they be fetched and given their listeners.
void PluginChannel::loadPlugins() {
    platform::SdkCredentials credentials;
    credentials.appKey = Setting(CHANNEL_APP_KEY_SETTING);
    credentials.appSecret = Setting(CHANNEL_APP_SECRET_SETTING);
    credentials.privateKey = Setting(CHANNEL_PRIVATE_KEY_SETTING);
    credentials.oauthLoginServer = Setting(CHANNEL_OAUTH_SERVER_SETTING);
    Sdk().init(credentials);
    Sdk().loadAllPlugins();

    if (platform::UserPlugin* user = Sdk().getUserPlugin()) {
        user->setActionListener(this);
    }
    // Maps a plug-in id to its payment plug-in. The pointers are only borrowed, as this class
    // never deletes them, and a value may be null, so each use tests it.
    m_pluginsIAPMap = Sdk().getIAPPlugin();
    for (auto& [id, plugin] : m_pluginsIAPMap) {
        if (plugin != nullptr) {
            plugin->setResultListener(this);
        }
    }

    // The session is started before its options are set and before the first timed event. The
    // continue time of 30000 milliseconds is half a minute.
    Analytics* analytics = Analytics::getInstance();
    analytics->startSession();
    analytics->setCaptureUncaughtException(true);
    analytics->setSessionContinueMillis(ANALYTICS_SESSION_CONTINUE_MS);
    analytics->logTimedEventBegin("Load");

    // Push keeps the plug-in pointer it finds in its constructor, so its first getInstance must
    // come after loadAllPlugins.
    Push::getInstance()->startPush();

    // Cleared first so that a second load without the id "92" leaves null here and not the pointer
    // from the earlier load.
    m_pPayPlugin = nullptr;
    for (auto& [id, plugin] : m_pluginsIAPMap) {
        eng::logPrint(eng::LogLevel::Debug, kTag, "it->first: %s----\n", id.c_str());
        if (id == PAY_PLUGIN_ID) {
            m_pPayPlugin = plugin;
        }
    }
}

// The session is stopped while the analytics plug-in is still loaded. Afterwards the map and the
// pay pointer are emptied, so later pay calls find no plug-in instead of using an unloaded one.
void PluginChannel::unloadPlugins() {
    Analytics::getInstance()->stopSession();
    Sdk().unloadAllPlugins();
    m_pluginsIAPMap.clear();
    m_pPayPlugin = nullptr;
}

// An empty string means there is no user plug-in or that the plug-in itself gave an empty id; the
// caller can't tell these apart.
std::string PluginChannel::getUserId() {
    platform::UserPlugin* user = Sdk().getUserPlugin();
    return user != nullptr ? user->getUserID() : std::string();
}

std::string PluginChannel::getChannelId() {
    return Sdk().getChannelId();
}

std::string PluginChannel::getCustomParam() {
    return Sdk().getCustomParam();
}

std::string PluginChannel::getPluginId() {
    platform::UserPlugin* user = Sdk().getUserPlugin();
    return user != nullptr ? user->getPluginId() : std::string();
}

std::string PluginChannel::getResourceId(const std::string& name) {
    eng::logPrint(eng::LogLevel::Debug, kTag, "getResourceId:%s\n", name.c_str());
    return std::string();
}

// Joins the two tests, plug-in present and function supported, into one null check for callers.
// The name tested must be the same text that is later passed to callFunction.
platform::UserPlugin* PluginChannel::userPluginFor(const char* function) {
    platform::UserPlugin* user = Sdk().getUserPlugin();
    if (user == nullptr || !user->isFunctionSupported(function)) {
        return nullptr;
    }
    return user;
}

// For functions without parameters. An unsupported function is skipped silently, so the public
// wrappers built on this give the caller no sign that nothing happened.
void PluginChannel::callUserFunction(const char* function) {
    if (platform::UserPlugin* user = userPluginFor(function)) {
        user->callFunction(function);
    }
}

void PluginChannel::enterPlatform() {
    callUserFunction("enterPlatform");
}

// The SDK takes parameters as text, so a place of 2 is sent as "place" with the value "2".
void PluginChannel::showToolBar(int place) {
    if (platform::UserPlugin* user = userPluginFor("showToolBar")) {
        user->callFunction("showToolBar", {{"place", std::to_string(place)}});
    }
}

void PluginChannel::hideToolBar() {
    callUserFunction("hideToolBar");
}
void PluginChannel::pause() {
    callUserFunction("pause");
}
void PluginChannel::destroy() {
    callUserFunction("destroy");
}
void PluginChannel::Exit() {
    callUserFunction("exit");
}
void PluginChannel::antiAddictionQuery() {
    callUserFunction("antiAddictionQuery");
}
void PluginChannel::accountSwitch() {
    callUserFunction("accountSwitch");
}
void PluginChannel::realNameRegister() {
    callUserFunction("realNameRegister");
}
void PluginChannel::logout() {
    callUserFunction("logout");
}

// Calls the plug-in directly, without the support test the other operations use. The event records
// that a logon was asked for, not that it worked; the outcome arrives in onActionResult.
void PluginChannel::login() {
    if (platform::UserPlugin* user = Sdk().getUserPlugin()) {
        user->login();
        Analytics::getInstance()->logEvent("login");
    }
}

// Also returns false for a null `json`. True means only that the plug-in was asked: the text is
// handed over unparsed and may be empty.
bool PluginChannel::getUserInfo(std::string* json) {
    platform::UserPlugin* user = Sdk().getUserPlugin();
    if (user == nullptr || json == nullptr) {
        return false;
    }
    *json = user->callStringFunction("getUserInfo");
    return true;
}

// Applies to one channel id only and needs a logged-on user. The guard looks at the user id, while
// the role sent is the game id; level, zone and type are fixed texts.
void PluginChannel::submitLoginGameRole() {
    if (getChannelId() != "000255" || g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    platform::UserPlugin* user = userPluginFor("submitLoginGameRole");
    if (user == nullptr) {
        return;
    }
    user->callFunction("submitLoginGameRole", {{"roleId", std::to_string(g_GlobalUnits.m_dwGameID)},
                                               {"roleName", a2u(g_GlobalUnits.m_szNickName)},
                                               {"roleLevel", "1"},
                                               {"zoneId", "1"},
                                               {"zoneName", "GameServer"},
                                               {"dataType", "1"},
                                               {"ext", "login"}});
}

// Central switch for the user plug-in's results. Codes without a case are logged and otherwise
// ignored. The scene pointer is not owned, so a scene must be taken out with
// SetCurrentScene(nullptr) before it is destroyed.
void PluginChannel::onActionResult(platform::UserPlugin* /*plugin*/, int code, const std::string& message) {
    // The message of a logon result may carry the channel's session data: only
    // its length is logged.
    eng::logPrint(eng::LogLevel::Info, kTag, "PluginChannel, onActionResult:%d, msg(%zu bytes)\n", code,
                  message.size());
    switch (code) {
        case kUserActionExit:
            platform::processExit().exit(0);
            break;
        case kUserActionLoginSuccess:
            eng::logPrint(eng::LogLevel::Info, kTag,
                          "登录成功==================================================%s",
                          getUserId().c_str());
            // The scene is optional: without one, a successful logon is only logged.
            if (m_pCurrentScene != nullptr) {
                m_pCurrentScene->onRequestChannelLogon(true);
            }
            break;
        case kUserActionLoginFailReason:
            if (message == "Weixin NOT Installed" || message == "wx app is not installed") {
                platform::messageBox().show(kNoWeChatText, kBoxTitleHint);
            } else {
                platform::messageBox().show(message, kBoxTitleLoginFail);
            }
            [[fallthrough]];
        case kUserActionLoginFail:
        case kUserActionLoginFail2:
            platform::messageBox().show(message, kBoxTitleFail);
            // Codes 3, 5 and 6 all arrive here, so the waiting scene is told of the failure
            // whichever of them the channel sends.
            if (m_pCurrentScene != nullptr) {
                m_pCurrentScene->onRequestChannelLogon(false);
            }
            break;
        // A current scene decides for itself how to close. With none set, the engine is ended
        // first and then the process.
        case kUserActionClose:
            if (m_pCurrentScene != nullptr) {
                m_pCurrentScene->onDestroyWnd();
            } else {
                eng::Director::shared().end();
                platform::processExit().exit(0);
            }
            break;
        case kUserActionAntiAddiction:
            onCheckantiAddictionQuery(message);
            break;
        default:
            break;
    }
}

// Starts the real-name registration for players whose status is not 2. For example, an error_code
// of "0" with a content.ret array holding one entry, qid "7" and status "1", calls
// realNameRegister once; with status 2 or "2" it calls nothing. An answer of another shape is
// dropped.
void PluginChannel::onCheckantiAddictionQuery(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError()) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "GetParseError %d\n", static_cast<int>(doc.GetParseError()));
        return;
    }
    // RapidJSON allows member lookup only on an object, and its operator[] needs the member to
    // exist. Each level is therefore tested for type and presence before it is read.
    if (!doc.IsObject()) {
        return;
    }
    if (!doc.HasMember("error_code")) {
        return;
    }
    const rapidjson::Value& error = doc["error_code"];
    // The code may come as text or as a number: both "0" and 0 pass, while a text such as "00"
    // does not.
    const bool ok =
        (error.IsString() && std::string(error.GetString()) == "0") || (error.IsInt() && error.GetInt() == 0);
    if (!ok || !doc.HasMember("content") || !doc["content"].IsObject()) {
        return;
    }
    const rapidjson::Value& content = doc["content"];
    if (!content.HasMember("ret") || !content["ret"].IsArray()) {
        return;
    }
    // An entry must have a qid to count, though its value isn't read. Incomplete entries are
    // skipped without ending the loop.
    for (const auto& entry : content["ret"].GetArray()) {
        if (!entry.IsObject() || !entry.HasMember("qid") || !entry.HasMember("status")) {
            continue;
        }
        const auto& status = entry["status"];
        // Starts as false, so a status that is neither an integer nor a string is treated like any
        // value other than 2.
        bool isTwo = false;
        if (status.IsInt()) {
            isTwo = status.GetInt() == 2;
        } else if (status.IsString()) {
            isTwo = std::string(status.GetString()) == "2";
        }
        if (!isTwo) {
            realNameRegister();
        }
    }
}

// Looks the code up in a fixed table. A code outside 0 to 7 matches no row and has no effect
// beyond the first log line.
void PluginChannel::onPayResult(int code, const std::string& /*message*/,
                                const platform::SdkParams& /*info*/) {
    eng::logPrint(eng::LogLevel::Info, kTag, "onPayResult, %d\n", code);
    // `box` tells whether the player sees the text: rows 0 to 4 open a message box, while 5 to 7
    // are only logged.
    struct Outcome {
        int code;
        const char* text;
        bool box;
    };
    static const Outcome kOutcomes[] = {
        {0, "支付成功", true},        {1, "支付失败", true},     {2, "支付取消", true},
        {3, "支付网络错误", true},    {4, "支付信息不全", true}, {5, "支付初始化成功", false},
        {6, "支付初始化失败", false}, {7, "支付ing", false},
    };
    for (const Outcome& outcome : kOutcomes) {
        if (outcome.code != code) {
            continue;
        }
        eng::logPrint(eng::LogLevel::Info, kTag, "%s==========", outcome.text);
        // The result carries no order that is read here, so the charge reported is the record the
        // last requestPay left in m_chargeInfo.
        if (code == 0) {
            Analytics::getInstance()->onChargeOnlySuccess(m_chargeInfo);
        }
        if (outcome.box) {
            platform::messageBox().show(outcome.text, kBoxTitleHint);
        }
        return;
    }
}

// The whole table is replaced, so products from an earlier answer don't linger. A reference
// obtained from getProducts stays valid and shows the new contents.
void PluginChannel::onRequestResult(int /*code*/, const std::string& /*message*/,
                                    const std::map<std::string, platform::SdkParams>& products) {
    eng::logPrint(eng::LogLevel::Info, kTag, "get all iap-iphone products info:%lu\n",
                  static_cast<unsigned long>(products.size()));
    ProductTable() = products;
}

const std::map<std::string, platform::SdkParams>& PluginChannel::getProducts() {
    return ProductTable();
}

// Builds two maps from the same arguments: m_productInfo for the payment plug-in and m_chargeInfo
// for analytics. They are members because payMode and onPayResult read them after this call has
// returned.
void PluginChannel::requestPay(const std::string& price, const std::string& productId,
                               const std::string& productName, const std::string& orderId,
                               const std::string& virtualAmount) {
    if (m_pPayPlugin != nullptr) {
        m_pPayPlugin->resetPayState();
    }
    // Emptied first so that no key of the previous request can remain in this one.
    m_productInfo.clear();
    m_productInfo["Product_Price"] = price;
    m_productInfo["Product_Id"] = productId;
    m_productInfo["Product_Name"] = productName;
    m_productInfo["Server_Id"] = "100";
    m_productInfo["Product_Count"] = "1";
    m_productInfo["Role_Id"] = std::to_string(g_GlobalUnits.m_dwUserID);
    m_productInfo["Role_Name"] = a2u(g_GlobalUnits.m_szNickName);
    m_productInfo["Role_Grade"] = "1";
    m_productInfo["Role_Balance"] = std::to_string(g_GlobalUnits.m_lScore);
    // The order id travels in EXT here and under Order_Id in the charge record; both must name the
    // same order.
    m_productInfo["EXT"] = orderId;

    m_chargeInfo.clear();
    m_chargeInfo["Currency_Amount"] = price;
    m_chargeInfo["Currency_Type"] = "CNY";
    // Names the plug-in with id "92", or is empty when that one isn't loaded.
    m_chargeInfo["Payment_Type"] = m_pPayPlugin != nullptr ? m_pPayPlugin->getPluginName() : std::string();
    m_chargeInfo["Virtual_Currency_Amount"] = virtualAmount;
    m_chargeInfo["Product_Name"] = productName;
    m_chargeInfo["Order_Id"] = orderId;

    // Both reports go out before the payment starts, so a request is recorded even when no plug-in
    // is called below.
    Analytics::getInstance()->logEvent("pay", m_productInfo);
    Analytics::getInstance()->onChargeRequest(m_chargeInfo);
    // With a single plug-in there is nothing to choose, so it is paid at once. With two or more,
    // this call only prepares the request, and payMode sends it to the plug-in of a given id.
    if (m_pluginsIAPMap.size() == 1 && m_pluginsIAPMap.begin()->second != nullptr) {
        m_pluginsIAPMap.begin()->second->payForProduct(m_productInfo);
    }
}

void PluginChannel::onRequestPayByIDFirst(const std::string& orderId) {
    requestPay("5", "19", "5元首充礼包", orderId, "200000");
}

// Differs from onRequestPayByIDFirst in the product name alone: price, product id and virtual
// amount are the same.
void PluginChannel::onRequestPayGift(const std::string& orderId) {
    requestPay("5", "19", "贵族礼包", orderId, "200000");
}

// The index refers to the shop list in g_GlobalUnits. A negative index, one past the end or an
// empty slot is logged and no request is built, so the previous one stays as it was.
void PluginChannel::onRequestPayByID(int index, const std::string& orderId) {
    const CPayListArray& list = g_GlobalUnits.m_PayListArray;
    if (index < 0 || index >= list.GetCount() || list.GetAt(index) == nullptr) {
        ENG_LOGW(kTag, "no shop product %d", index);
        return;
    }
    const CMD_GT_RequestPayListResult& product = *list.GetAt(index);
    char price[32];
    // %g drops trailing zeros, so 6.0 becomes "6" and 12.5 stays "12.5". It keeps six significant
    // digits at most.
    std::snprintf(price, sizeof(price), "%g", static_cast<double>(product.fAmount));
    // One byte longer than the field and filled with zeros, so the copy is terminated even when
    // the name uses the whole field.
    char name[sizeof(product.szProductName) + 1] = {};
    std::memcpy(name, product.szProductName, sizeof(product.szProductName));
    requestPay(price, std::to_string(product.dwPayProductID), name, orderId,
               std::to_string(product.dwBeanScore));
}

void PluginChannel::pay() {
    requestPay("1", "1", "test", "123456", "1");
}

// Sends m_productInfo as it stands, so requestPay must have filled it before. An unknown id or a
// null plug-in ends the call without a payment.
void PluginChannel::payMode(const std::string& pluginId) {
    eng::logPrint(eng::LogLevel::Debug, kTag, "111");
    auto it = m_pluginsIAPMap.find(pluginId);
    if (it == m_pluginsIAPMap.end() || it->second == nullptr) {
        eng::logPrint(eng::LogLevel::Debug, kTag, "222");
        return;
    }
    eng::logPrint(eng::LogLevel::Debug, kTag, "333");
    it->second->payForProduct(m_productInfo);
    eng::logPrint(eng::LogLevel::Debug, kTag, "444");
}

// Searches the map on each call, so after unloadPlugins it gives null.
platform::PaymentPlugin* PluginChannel::getiapppay() {
    auto it = m_pluginsIAPMap.find(IAPP_PAY_PLUGIN_ID);
    return it != m_pluginsIAPMap.end() ? it->second : nullptr;
}

// Asks the plug-in with id "92" for three fixed products. The answer comes to onRequestResult,
// because loadPlugins made this object the plug-in's listener.
void PluginChannel::requestProducts() {
    auto it = m_pluginsIAPMap.find(PAY_PLUGIN_ID);
    if (it == m_pluginsIAPMap.end() || it->second == nullptr) {
        eng::logPrint(eng::LogLevel::Info, kTag, "iap iphone isn't find!");
        return;
    }
    it->second->requestProducts({"PD_10005", "PD_10004", "PD_10003"});
}

// ---- Analytics --------------------------------------------------------------

Analytics* Analytics::_pInstance = nullptr;

Analytics* Analytics::getInstance() {
    if (_pInstance == nullptr) {
        _pInstance = new Analytics();
    }
    return _pInstance;
}

void Analytics::purge() {
    if (_pInstance == this) {
        _pInstance = nullptr;
    }
    delete this;
}

// Fetches the plug-in anew on every call, so no pointer outlives an unload and a missing plug-in
// makes the call a no-op. The do-while makes the macro a single statement. Commas are allowed in
// the argument because they sit inside the call's own parentheses.
#define WITH_ANALYTICS(call)                                                  \
    do {                                                                      \
        if (platform::AnalyticsPlugin* plugin = Sdk().getAnalyticsPlugin()) { \
            plugin->call;                                                     \
        }                                                                     \
    } while (0)

void Analytics::startSession() {
    WITH_ANALYTICS(startSession());
}
void Analytics::stopSession() {
    WITH_ANALYTICS(stopSession());
}
void Analytics::setSessionContinueMillis(long millis) {
    WITH_ANALYTICS(setSessionContinueMillis(millis));
}
void Analytics::setCaptureUncaughtException(bool on) {
    WITH_ANALYTICS(setCaptureUncaughtException(on));
}
void Analytics::logError(const std::string& errorId, const std::string& message) {
    WITH_ANALYTICS(logError(errorId, message));
}
void Analytics::logEvent(const std::string& name) {
    WITH_ANALYTICS(logEvent(name));
}
void Analytics::logEvent(const std::string& name, const platform::SdkParams& params) {
    WITH_ANALYTICS(logEvent(name, params));
}
void Analytics::logTimedEventBegin(const std::string& name) {
    WITH_ANALYTICS(logTimedEventBegin(name));
}
void Analytics::logTimedEventEnd(const std::string& name) {
    WITH_ANALYTICS(logTimedEventEnd(name));
}

#undef WITH_ANALYTICS

// Without an analytics plug-in nothing counts as supported.
bool Analytics::isFunctionSupported(const std::string& name) {
    platform::AnalyticsPlugin* plugin = Sdk().getAnalyticsPlugin();
    return plugin != nullptr && plugin->isFunctionSupported(name);
}

namespace {

// Passes on exactly the six keys listed. A key missing from the record is sent as an empty string,
// and extra keys are left out: a record holding only Order_Id still yields six parameters, five of
// them empty.
void PassChargeRecord(const char* function, const platform::SdkParams& record) {
    platform::AnalyticsPlugin* plugin = Sdk().getAnalyticsPlugin();
    if (plugin == nullptr || !plugin->isFunctionSupported(function)) {
        return;
    }
    static const char* const kKeys[] = {"Order_Id",      "Product_Name", "Currency_Amount",
                                        "Currency_Type", "Payment_Type", "Virtual_Currency_Amount"};
    platform::SdkParams params;
    for (const char* key : kKeys) {
        auto it = record.find(key);
        params[key] = it != record.end() ? it->second : std::string();
    }
    plugin->callFunction(function, params);
}

}  // namespace

// Reached from onPayResult on code 0, whereas onChargeRequest is sent by requestPay before the
// payment begins. Both pass their own name as the plug-in function to call.
void Analytics::onChargeOnlySuccess(const platform::SdkParams& record) {
    PassChargeRecord("onChargeOnlySuccess", record);
}

void Analytics::onChargeRequest(const platform::SdkParams& record) {
    PassChargeRecord("onChargeRequest", record);
}

// Sends the same three fixed values whatever the function, and does nothing if the plug-in is
// missing or lacks it.
void Analytics::callWithTestValues(const char* function) {
    platform::AnalyticsPlugin* plugin = Sdk().getAnalyticsPlugin();
    if (plugin == nullptr || !plugin->isFunctionSupported(function)) {
        return;
    }
    plugin->callFunction(function, {{"Id", "123456"}, {"Name", "test"}, {"Count", "1"}});
}

// Here and in the wrappers below, the string is the name looked up in the plug-in, so renaming a
// method must not change its text.
void Analytics::finishTask() {
    callWithTestValues("finishTask");
}
void Analytics::finishLevel() {
    callWithTestValues("finishLevel");
}
void Analytics::onChargeSuccess() {
    callWithTestValues("onChargeSuccess");
}
void Analytics::failTask() {
    callWithTestValues("failTask");
}
void Analytics::failLevel() {
    callWithTestValues("failLevel");
}
void Analytics::startLevel() {
    callWithTestValues("startLevel");
}
void Analytics::onChargeFail() {
    callWithTestValues("onChargeFail");
}
void Analytics::PayTest() {
    callWithTestValues("PayTest");
}
void Analytics::onReward() {
    callWithTestValues("onReward");
}
void Analytics::onUse() {
    callWithTestValues("onUse");
}
void Analytics::onPurchase() {
    callWithTestValues("onPurchase");
}
void Analytics::startTask() {
    callWithTestValues("startTask");
}
void Analytics::setAccount() {
    callWithTestValues("setAccount");
}

// ---- Push -------------------------------------------------------------------

Push* Push::_pInstance = nullptr;

// The pointer is read once and never refreshed. If the SDK has no push plug-in at this moment, it
// stays null and the push operations do nothing for the life of this object.
Push::Push() : m_pPush(Sdk().getPushPlugin()) {
    if (m_pPush != nullptr) {
        m_pPush->setActionListener(this);
    }
}

Push* Push::getInstance() {
    if (_pInstance == nullptr) {
        _pInstance = new Push();
    }
    return _pInstance;
}

void Push::purge() {
    if (_pInstance == this) {
        _pInstance = nullptr;
    }
    delete this;
}

namespace {
// One list serves both setTags and delTags, so what is removed is what was set.
const std::vector<std::string>& PushTags() {
    static const std::vector<std::string> tags{"game", "vexa"};
    return tags;
}
}  // namespace

void Push::startPush() {
    if (m_pPush != nullptr) {
        m_pPush->startPush();
    }
}

void Push::closePush() {
    if (m_pPush != nullptr) {
        m_pPush->closePush();
    }
}

void Push::setAlias() {
    if (m_pPush != nullptr && g_GlobalUnits.m_dwUserID > 0) {
        m_pPush->setAlias(std::to_string(g_GlobalUnits.m_dwGameID));
    }
}

// Has no logon test and uses the game id held at the time of the call, so it must run before that
// id changes if it is to remove the alias set earlier.
void Push::delAlias() {
    if (m_pPush != nullptr) {
        m_pPush->delAlias(std::to_string(g_GlobalUnits.m_dwGameID));
    }
}

void Push::setTags() {
    if (m_pPush != nullptr) {
        m_pPush->setTags(PushTags());
    }
}

void Push::delTags() {
    if (m_pPush != nullptr) {
        m_pPush->delTags(PushTags());
    }
}

// The message is logged only for code 0; other codes leave just the fixed line.
void Push::onActionResult(int code, const std::string& message) {
    eng::logPrint(eng::LogLevel::Info, "Push", "Push::onActionResult");
    if (code == 0) {
        eng::logWrite(eng::LogLevel::Info, "Push", message.c_str());
    }
}

// ---- Share ------------------------------------------------------------------

Share* Share::_pInstance = nullptr;

// Registers for results once, here, while share() fetches the plug-in again each time. An object
// made before the plug-ins are loaded would not be registered as the listener.
Share::Share() {
    if (platform::SharePlugin* plugin = Sdk().getSharePlugin()) {
        plugin->setResultListener(this);
    }
}

Share* Share::getInstance() {
    if (_pInstance == nullptr) {
        _pInstance = new Share();
    }
    return _pInstance;
}

void Share::purge() {
    if (_pInstance == this) {
        _pInstance = nullptr;
    }
    delete this;
}

// Needs a share plug-in and a game id other than 0, because the shared link carries that id.
// Otherwise it returns without telling the lobby.
void Share::share() {
    platform::SharePlugin* plugin = Sdk().getSharePlugin();
    if (plugin == nullptr || g_GlobalUnits.m_dwGameID == 0) {
        return;
    }
    const std::string text = "百舸渔猎之爆机版,爆机的快感，快来玩呀!";
    char path[64];
    // The fixed part is 32 characters and an unsigned 32-bit id has at most 10 digits, so 43 bytes
    // with the terminator fit in the 64.
    std::snprintf(path, sizeof(path), "/Ad/GameLucyMoney.aspx?password=%u", g_GlobalUnits.m_dwGameID);
    // The path begins with a slash, so the stored site address is joined to it as it is.
    const std::string url = Setting(MAIN_SITE_URL_SETTING) + path;
    plugin->share({{"title", text},
                   {"text", text},
                   {"titleUrl", url},
                   {"siteUrl", url},
                   {"url", url},
                   {"site", CHANNEL_PARAM_OWN},
                   {"imagePath", ""},
                   {"imageUrl", Setting(MOBILE_SITE_URL_SETTING) + "/Content/images/Game/dmoc.png"},
                   {"comment", "无"}});
}

// Only code 0 reaches the lobby; codes 1 to 3 are just logged. The lobby is not owned, so it has
// to be removed with SetLobby(nullptr) before it is destroyed.
void Share::onShareResult(int code, const std::string& /*message*/) {
    eng::logPrint(eng::LogLevel::Info, "Share", "onShareResult %d\n", code);
    switch (code) {
        case 0:
            eng::logPrint(eng::LogLevel::Info, "Share", "onShareResult success");
            if (m_pLobby != nullptr) {
                m_pLobby->onShareSuccess();
            }
            break;
        case 1:
            eng::logPrint(eng::LogLevel::Info, "Share", "onShareResult fail");
            break;
        case 2:
            eng::logPrint(eng::LogLevel::Info, "Share", "onShareResult cancel");
            break;
        case 3:
            eng::logPrint(eng::LogLevel::Info, "Share", "onShareResult error");
            break;
        default:
            break;
    }
}
