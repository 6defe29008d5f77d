/*
 * Runs the channel, payment, push, share and analytics wrappers against a fake SDK that records
 * each call as a text line, with fakes for the message box and the process exit. A typical test
 * configures the fake, loads the plug-ins, fires a result or action from the SDK side, steps a
 * frame and then checks the recorded calls, boxes or callbacks. The wrappers are singletons that
 * outlive a test, so targets they point to must be detached and the wrappers purged before the
 * fakes go away. User and game ids are process-wide globals that the fixture saves and restores.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/GlobalUnits.h"
#include "Platform/PluginChannel.h"
#include "engine/services/Settings.h"
#include "engine/test/EngineHarness.h"
#include "platform/HostEntries.h"
#include "platform/LocalChannelSdk.h"
#include "platform/MessageBox.h"

namespace {

// Keeps the logon results in order of arrival, so a test can tell one failure from a failure
// reported twice.
class RecordingLogonScene : public CChannelLogonTarget {
public:
    void onRequestChannelLogon(bool success) override { results.push_back(success); }
    void onDestroyWnd() override { ++destroyed; }
    std::vector<bool> results;
    int destroyed = 0;
};

// Installs the three fakes for each test and removes them afterwards. The raw pointers only
// observe: ownership passes to the platform layer, so they are valid from SetUp until TearDown
// replaces the fakes.
class ChannelWrappers : public eng::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto sdk = std::make_unique<platform::FakeChannelSdk>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        m_sdk = sdk.get();
        platform::setChannelSdk(std::move(sdk));
        auto box = std::make_unique<platform::FakeMessageBox>();
        m_box = box.get();
        platform::setMessageBox(std::move(box));
        // Stands in for the real exit, so an action that ends the program is counted instead of
        // ending the test run.
        auto exit = std::make_unique<platform::FakeProcessExit>();
        m_exit = exit.get();
        platform::setProcessExit(std::move(exit));
        m_savedUserID = g_GlobalUnits.m_dwUserID;
        m_savedGameID = g_GlobalUnits.m_dwGameID;
    }
    void TearDown() override {
        // The wrappers keep plug-in pointers of this SDK: drop them with it.
        Share::getInstance()->purge();
        Push::getInstance()->purge();
        PluginChannel::getInstance()->purge();
        Analytics::getInstance()->purge();
        // Must come after the purges above, since the wrappers may still hold plug-in pointers
        // into this SDK. From here on m_sdk, m_box and m_exit mustn't be used.
        platform::setChannelSdk(nullptr);
        platform::setMessageBox(nullptr);
        platform::setProcessExit(nullptr);
        g_GlobalUnits.m_dwUserID = m_savedUserID;
        g_GlobalUnits.m_dwGameID = m_savedGameID;
        EngineTest::TearDown();
    }

    PluginChannel& channel() { return *PluginChannel::getInstance(); }
    // Clears the calls made while loading, so tests see only what they trigger themselves.
    // Supported functions and dropped plug-ins are set before this call, so that loading already
    // sees them.
    void Load() {
        channel().loadPlugins();
        m_sdk->clearCalls();
    }
    // Returns whole lines, arguments included, in recorded order. The order relative to lines with
    // other prefixes is lost, so tests that care about it compare the full log.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : m_sdk->calls()) {
            // Searching backwards from position 0 can match only at the start of the line, which
            // makes this a starts-with test.
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }

    platform::FakeChannelSdk* m_sdk = nullptr;
    platform::FakeMessageBox* m_box = nullptr;
    platform::FakeProcessExit* m_exit = nullptr;
    int32_t m_savedUserID = 0;
    uint32_t m_savedGameID = 0;
};

// The settings are written first because loading reads them and passes them to the SDK. It calls
// loadPlugins directly, as Load would wipe the very sequence being checked.
TEST_F(ChannelWrappers, LoadPluginsInOrderWithTheStoredCredentials) {
    eng::Settings& settings = eng::Settings::shared();
    settings.setString(CHANNEL_APP_KEY_SETTING, "key-1");
    settings.setString(CHANNEL_APP_SECRET_SETTING, "secret-1");
    settings.setString(CHANNEL_PRIVATE_KEY_SETTING, "private-1");
    settings.setString(CHANNEL_OAUTH_SERVER_SETTING, "http://127.0.0.1/oauth");
    channel().loadPlugins();

    EXPECT_EQ(m_sdk->credentials().appKey, "key-1");
    EXPECT_EQ(m_sdk->credentials().appSecret, "secret-1");
    EXPECT_EQ(m_sdk->credentials().privateKey, "private-1");
    EXPECT_EQ(m_sdk->credentials().oauthLoginServer, "http://127.0.0.1/oauth");
    const std::vector<std::string> expected{
        "init",
        "loadAllPlugins",
        "user.setActionListener",
        "pay.92.setResultListener",
        "analytics.startSession",
        "analytics.setCaptureUncaughtException true",
        "analytics.setSessionContinueMillis 30000",
        "analytics.logTimedEventBegin Load",
        "push.setActionListener",
        "push.startPush",
    };
    // Comparing the full log fixes the order: init comes before the plug-ins are loaded, and the
    // user, payment and push listeners are set only after that.
    EXPECT_EQ(m_sdk->calls(), expected);
    ASSERT_NE(channel().getPayPlugin(), nullptr);
    EXPECT_EQ(channel().getPayPlugin()->getPluginId(), PAY_PLUGIN_ID);
    // The secrets never reach the log.
    EXPECT_FALSE(engine().log().contains("secret-1"));
    EXPECT_FALSE(engine().log().contains("private-1"));
}

// All the optional functions used here except the tool bar are listed as supported, so their
// silence comes from the missing plug-in and not from the support check. Login must also skip its
// analytics event, or the log wouldn't be empty.
TEST_F(ChannelWrappers, WithoutUserPluginEverythingIsANoOp) {
    m_sdk->dropPlugin(platform::LocalChannelSdk::Plugin::User);
    m_sdk->config().supportedFunctions = {"enterPlatform", "exit", "realNameRegister", "logout"};
    Load();
    EXPECT_EQ(channel().getUserId(), "");
    EXPECT_EQ(channel().getPluginId(), "");
    channel().enterPlatform();
    channel().showToolBar(1);
    channel().Exit();
    channel().realNameRegister();
    channel().login();
    channel().logout();
    EXPECT_TRUE(m_sdk->calls().empty());
}

// Pause and exit aren't in the supported list and leave no line. Login isn't in it either but
// still goes through, since it is a direct plug-in call without that check, and it is followed by
// an analytics event.
TEST_F(ChannelWrappers, UserFunctionsOnlyWhenSupported) {
    m_sdk->config().supportedFunctions = {"enterPlatform", "hideToolBar", "realNameRegister"};
    Load();
    channel().enterPlatform();
    channel().hideToolBar();
    channel().pause();
    channel().Exit();
    channel().realNameRegister();
    channel().login();
    EXPECT_EQ(m_sdk->calls(),
              (std::vector<std::string>{"user.callFunction enterPlatform", "user.callFunction hideToolBar",
                                        "user.callFunction realNameRegister", "user.login",
                                        "analytics.logEvent login"}));
}

// No plug-ins are loaded, so these getters must work before loading. The channel id stays a string
// and keeps its leading zeros.
TEST_F(ChannelWrappers, GettersPassTheChannelsValues) {
    m_sdk->config().channelId = "000255";
    m_sdk->config().customParam = CHANNEL_PARAM_OWN;
    // Both getters are compared with literals, so a changed constant for the custom parameter
    // fails here too.
    EXPECT_EQ(channel().getChannelId(), "000255");
    EXPECT_EQ(channel().getCustomParam(), "vornalk8");
}

struct PayCase {
    int code;
    const char* box;  // null: no box
};

class PayResults : public ChannelWrappers, public ::testing::WithParamInterface<PayCase> {};

// The analytics function is declared as supported for every code, so the count at the end depends
// on the code alone: one call for 0 and none otherwise. The box shows a fixed text for the code,
// not the "order data" message that came with it.
TEST_P(PayResults, ShowTheOutcomeBox) {
    const PayCase& c = GetParam();
    m_sdk->config().supportedFunctions = {"onChargeOnlySuccess"};
    Load();
    m_sdk->firePayResult(PAY_PLUGIN_ID, c.code, "order data");
    // The outcome is checked only after a frame has run, so the wrapper may hand the result to the
    // main loop first.
    engine().stepFrames(1);
    if (c.box == nullptr) {
        EXPECT_TRUE(m_box->shown.empty());
    } else {
        // Stops the test before the indexed reads below if no box was shown.
        ASSERT_EQ(m_box->shown.size(), 1u);
        EXPECT_EQ(m_box->shown[0].text, c.box);
        EXPECT_EQ(m_box->shown[0].title, "提示");
    }
    EXPECT_EQ(Calls("analytics.callFunction onChargeOnlySuccess").size(), c.code == 0 ? 1u : 0u);
}

// Codes 0 to 4 each have a text of their own. Codes 5 to 8 and a negative one must pass without a
// box.
INSTANTIATE_TEST_SUITE_P(Codes, PayResults,
                         ::testing::Values(PayCase{0, "支付成功"}, PayCase{1, "支付失败"},
                                           PayCase{2, "支付取消"}, PayCase{3, "支付网络错误"},
                                           PayCase{4, "支付信息不全"}, PayCase{5, nullptr},
                                           PayCase{6, nullptr}, PayCase{7, nullptr}, PayCase{8, nullptr},
                                           PayCase{-1, nullptr}));

// The case holds the expected effects on all three outlets, so an action that reaches the wrong
// one fails even if the right one was reached as well.
struct ActionCase {
    const char* name;
    int code;
    std::string message;
    bool withScene;
    std::vector<bool> logonResults;
    int destroyed;
    int exits;
    // The boxes shown, in order, as {text, title}.
    std::vector<std::pair<std::string, std::string>> boxes;
};

class UserActions : public ChannelWrappers, public ::testing::WithParamInterface<ActionCase> {};

// The logon target is a local object registered with a singleton, so it has to be detached before
// the test returns. That must wait until the frame has run, or an action delivered during the
// frame would find no target.
TEST_P(UserActions, RouteToTheSceneTheBoxOrTheExit) {
    const ActionCase& c = GetParam();
    Load();
    RecordingLogonScene scene;
    channel().SetCurrentScene(c.withScene ? &scene : nullptr);
    m_sdk->fireUserAction(c.code, c.message);
    engine().stepFrames(1);
    channel().SetCurrentScene(nullptr);
    EXPECT_EQ(scene.results, c.logonResults);
    EXPECT_EQ(scene.destroyed, c.destroyed);
    // The size is cast so that it compares with the signed expected count.
    EXPECT_EQ(static_cast<int>(m_exit->codes.size()), c.exits);
    // The boxes are copied into pairs so that texts, titles and order are compared in one step.
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& box : m_box->shown) {
        shown.emplace_back(box.text, box.title);
    }
    EXPECT_EQ(shown, c.boxes);
}

// Code 1 exits even with a scene present, while code 12 closes the scene if there is one and exits
// only without it. Failure boxes don't depend on a scene; only the callback does. Code 5 shows two
// boxes: "timeout" appears first under "login fail!" and then under "fail", while either wording
// for a missing app is replaced by a fixed text in the first box and kept in the second. Code 4
// has no effect on any outlet.
INSTANTIATE_TEST_SUITE_P(
    Codes, UserActions,
    ::testing::Values(ActionCase{"Exit", 1, "", true, {}, 0, 1, {}},
                      ActionCase{"LogonSucceeded", 2, "session", true, {true}, 0, 0, {}},
                      ActionCase{"LogonSucceededNoScene", 2, "session", false, {}, 0, 0, {}},
                      ActionCase{"LogonFailed", 3, "bad", true, {false}, 0, 0, {{"bad", "fail"}}},
                      ActionCase{"LogonFailed6", 6, "bad6", false, {}, 0, 0, {{"bad6", "fail"}}},
                      // A failure with a reason: the reason box, then the same as a plain failure.
                      ActionCase{"NoWeChat",
                                 5,
                                 "Weixin NOT Installed",
                                 true,
                                 {false},
                                 0,
                                 0,
                                 {{"当前设备未安装微信", "提示"}, {"Weixin NOT Installed", "fail"}}},
                      ActionCase{"NoWeChatApp",
                                 5,
                                 "wx app is not installed",
                                 true,
                                 {false},
                                 0,
                                 0,
                                 {{"当前设备未安装微信", "提示"}, {"wx app is not installed", "fail"}}},
                      ActionCase{"OtherReason",
                                 5,
                                 "timeout",
                                 true,
                                 {false},
                                 0,
                                 0,
                                 {{"timeout", "login fail!"}, {"timeout", "fail"}}},
                      ActionCase{"OtherReasonNoScene",
                                 5,
                                 "timeout",
                                 false,
                                 {},
                                 0,
                                 0,
                                 {{"timeout", "login fail!"}, {"timeout", "fail"}}},
                      ActionCase{"CloseWithScene", 12, "", true, {}, 1, 0, {}},
                      ActionCase{"CloseWithoutScene", 12, "", false, {}, 0, 1, {}},
                      ActionCase{"Other", 4, "x", true, {}, 0, 0, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// Unloading stops the analytics session and unloads every plug-in, whether
// or not a payment plug-in was loaded.
class UnloadPlugins : public ChannelWrappers, public ::testing::WithParamInterface<bool> {};

// The expected log is the same with and without the payment plug-in, so unloading mustn't depend
// on finding one. The pointer is null afterwards in both cases.
TEST_P(UnloadPlugins, StopsAnalyticsAndUnloads) {
    if (!GetParam()) {
        // Dropped before loading, because the wrapper looks up its payment plug-in at that point.
        m_sdk->dropPlugin(platform::LocalChannelSdk::Plugin::Payment);
    }
    Load();
    EXPECT_EQ(channel().getPayPlugin() != nullptr, GetParam());
    channel().unloadPlugins();
    EXPECT_EQ(m_sdk->calls(), (std::vector<std::string>{"analytics.stopSession", "unloadAllPlugins"}));
    EXPECT_EQ(channel().getPayPlugin(), nullptr);
}

// Names the two cases after the state of the plug-in rather than a bare index.
INSTANTIATE_TEST_SUITE_P(PaymentPlugin, UnloadPlugins, ::testing::Values(true, false),
                         [](const auto& p) { return std::string(p.param ? "Loaded" : "Missing"); });

// A successful logon carries session data in its message. The log may name the action code but not
// the message, and checking for the code shows that the action was really handled.
TEST_F(ChannelWrappers, LogonResultMessageIsNotLogged) {
    Load();
    m_sdk->fireUserAction(2, "token=abcdef123");
    engine().stepFrames(1);
    EXPECT_FALSE(engine().log().contains("abcdef123"));
    EXPECT_TRUE(engine().log().contains("onActionResult:2"));
}

// The count is the number of real-name requests the reply should cause, one per open entry.
struct AntiAddictionCase {
    const char* name;
    const char* json;
    size_t registers;
};

class AntiAddiction : public ChannelWrappers, public ::testing::WithParamInterface<AntiAddictionCase> {};

// The request is declared as supported, so a count of 0 comes from the reply and not from the
// support check.
TEST_P(AntiAddiction, AsksForRealNameOnlyForEntriesNotCleared) {
    const AntiAddictionCase& c = GetParam();
    m_sdk->config().supportedFunctions = {"realNameRegister"};
    Load();
    m_sdk->fireUserAction(13, c.json);
    engine().stepFrames(1);
    EXPECT_EQ(Calls("user.callFunction realNameRegister").size(), c.registers);
}

// Status 2 counts as cleared, while 0 and 1 each cause a request, so two open entries give two.
// The error code may be the string "0" or the number 0. Any other code, an entry without a qid, a
// ret that isn't an array, a top-level array and cut-off text must all end without a request and
// without a crash.
INSTANTIATE_TEST_SUITE_P(
    Replies, AntiAddiction,
    ::testing::Values(
        AntiAddictionCase{
            "AllCleared",
            R"({"error_code":"0","content":{"ret":[{"qid":"1","status":2},{"qid":"2","status":2}]}})", 0},
        AntiAddictionCase{
            "OneOpen",
            R"({"error_code":"0","content":{"ret":[{"qid":"1","status":2},{"qid":"2","status":1}]}})", 1},
        AntiAddictionCase{
            "TwoOpen",
            R"({"error_code":0,"content":{"ret":[{"qid":"1","status":0},{"qid":"2","status":1}]}})", 2},
        AntiAddictionCase{"ErrorCode", R"({"error_code":"1","content":{"ret":[{"qid":"1","status":1}]}})", 0},
        AntiAddictionCase{"EntryWithoutQid", R"({"error_code":"0","content":{"ret":[{"status":1}]}})", 0},
        AntiAddictionCase{"NoArray", R"({"error_code":"0","content":{"ret":5}})", 0},
        AntiAddictionCase{"NotAnObject", R"([1,2])", 0}, AntiAddictionCase{"Broken", R"({"error_code":)", 0}),
    [](const auto& p) { return std::string(p.param.name); });

// Calls the handler directly, so no frame has to pass before the log is checked.
TEST_F(ChannelWrappers, BrokenAntiAddictionReplyIsLogged) {
    Load();
    channel().onCheckantiAddictionQuery("{oops");
    EXPECT_TRUE(engine().log().contains("GetParseError"));
}

// A user id of 0 stands for not being logged on. The alias sent is the game id, 4321, and not the
// user id that unlocks it.
TEST_F(ChannelWrappers, PushAliasNeedsALogon) {
    Load();
    g_GlobalUnits.m_dwGameID = 4321;
    g_GlobalUnits.m_dwUserID = 0;
    Push::getInstance()->setAlias();
    EXPECT_TRUE(Calls("push.setAlias").empty());
    g_GlobalUnits.m_dwUserID = 77;
    Push::getInstance()->setAlias();
    Push::getInstance()->setTags();
    // Matching every push line shows that the refused first attempt left nothing behind, and that
    // the alias was sent once.
    EXPECT_EQ(Calls("push."), (std::vector<std::string>{"push.setAlias 4321", "push.setTags game,vexa"}));
}

// The user id is set so that the logon check can't be what stops the alias; only the missing
// plug-in is left to explain the silence.
TEST_F(ChannelWrappers, PushWithoutPluginDoesNothing) {
    m_sdk->dropPlugin(platform::LocalChannelSdk::Plugin::Push);
    g_GlobalUnits.m_dwUserID = 77;
    Push::getInstance()->startPush();
    Push::getInstance()->setAlias();
    Push::getInstance()->setTags();
    EXPECT_TRUE(Calls("push.").empty());
}

// Ties one order id to two records: it travels as EXT in the payment request and as Order_Id in
// the charge record. The user id 501 becomes the role id as text. Looking fields up with at()
// fails the test if a key is missing.
TEST_F(ChannelWrappers, FirstRechargePayFillsTheRequestAndPays) {
    Load();
    g_GlobalUnits.m_dwUserID = 501;
    channel().onRequestPayByIDFirst("ORD-1");
    const platform::SdkParams& request = channel().getPayRequest();
    EXPECT_EQ(request.at("Product_Price"), "5");
    EXPECT_EQ(request.at("Product_Id"), "19");
    EXPECT_EQ(request.at("Role_Id"), "501");
    EXPECT_EQ(request.at("EXT"), "ORD-1");
    EXPECT_EQ(channel().getChargeRecord().at("Order_Id"), "ORD-1");
    EXPECT_EQ(channel().getChargeRecord().at("Currency_Type"), "CNY");
    // These three checks count calls only; they don't fix the order between resetting, paying and
    // logging.
    EXPECT_EQ(Calls("pay.92.resetPayState").size(), 1u);
    EXPECT_EQ(Calls("pay.92.payForProduct").size(), 1u);
    EXPECT_EQ(Calls("analytics.logEvent pay").size(), 1u);
}

// The product ids go out as one comma-separated line in a fixed order. The reply then fills the
// product list, which is read through a static getter and holds the single product sent back.
TEST_F(ChannelWrappers, ProductRequestNeedsThePayPlugin) {
    Load();
    channel().requestProducts();
    EXPECT_EQ(Calls("pay.92.requestProducts"),
              (std::vector<std::string>{"pay.92.requestProducts PD_10005,PD_10004,PD_10003"}));
    m_sdk->fireRequestResult(PAY_PLUGIN_ID, 0, "", {{"PD_10005", {{"price", "6"}}}});
    engine().stepFrames(1);
    EXPECT_EQ(PluginChannel::getProducts().size(), 1u);
}

class RecordingLobby : public CShareTarget {
public:
    void onShareSuccess() override { ++successes; }
    int successes = 0;
};

// A game id of 0 blocks sharing before the plug-in is reached. With 88 the link is built from the
// stored site address and ends in that id.
TEST_F(ChannelWrappers, ShareNeedsAGameIdAndReportsSuccessToTheLobby) {
    eng::Settings::shared().setString(MAIN_SITE_URL_SETTING, "http://127.0.0.1");
    Load();
    RecordingLobby lobby;
    Share* share = Share::getInstance();
    share->SetLobby(&lobby);
    g_GlobalUnits.m_dwGameID = 0;
    share->share();
    EXPECT_TRUE(Calls("share.share").empty());
    g_GlobalUnits.m_dwGameID = 88;
    share->share();
    const std::vector<std::string> shared = Calls("share.share");
    // Guards the indexed read below, and shows that the blocked attempt wasn't sent later.
    ASSERT_EQ(shared.size(), 1u);
    // Searches for the link inside the line, since the recorded call may carry other parameters
    // too.
    EXPECT_NE(shared[0].find("url=http://127.0.0.1/Ad/GameLucyMoney.aspx?password=88"), std::string::npos);
    // Four results arrive before a single frame runs, and together they must produce exactly one
    // success callback.
    for (int code : {1, 2, 3, 0}) {
        m_sdk->fireShareResult(code, "");
    }
    engine().stepFrames(1);
    EXPECT_EQ(lobby.successes, 1);
    // The lobby is a local object, so the singleton has to let go of it before the test returns.
    share->SetLobby(nullptr);
}

}  // namespace
