// The channel SDK stand-in: plug-ins present or dropped, the call record,
// results delivered on the main thread to the listener registered then, and
// the desktop configuration file.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/test/EngineHarness.h"
#include "platform/LocalChannelSdk.h"
#include "platform/PlatformConstants.h"

namespace {

using platform::FakeChannelSdk;
using platform::LocalChannelSdk;

// Fires results at a channel SDK and compares what a listener heard. One recorder implements the
// four listener interfaces and turns each callback into a line of text, so a single vector shows
// content and order across the plug-ins. A fire call just queues its result; the next engine frame
// delivers it to whichever listener the plug-in has at that moment. Listeners are registered on
// the plug-ins themselves, so SetUp loads the plug-ins before it registers any.
struct Recorder : platform::UserActionListener,
                  platform::PayResultListener,
                  platform::PushActionListener,
                  platform::ShareResultListener {
    // The leading plug-in pointer sets this overload apart from the push listener's
    // onActionResult, and the prefix keeps the two apart in the record.
    void onActionResult(platform::UserPlugin*, int code, const std::string& message) override {
        events.push_back("user " + std::to_string(code) + " " + message);
    }
    void onPayResult(int code, const std::string& message, const platform::SdkParams&) override {
        events.push_back("pay " + std::to_string(code) + " " + message);
    }
    void onRequestResult(int code, const std::string&,
                         const std::map<std::string, platform::SdkParams>& products) override {
        // Just the number of products is recorded, so their contents play no part in the
        // comparison.
        events.push_back("products " + std::to_string(code) + " " + std::to_string(products.size()));
    }
    void onActionResult(int code, const std::string& message) override {
        events.push_back("push " + std::to_string(code) + " " + message);
    }
    void onShareResult(int code, const std::string& message) override {
        events.push_back("share " + std::to_string(code) + " " + message);
    }
    std::vector<std::string> events;
};

class ChannelSdkTest : public eng::test::EngineTest {
protected:
    void SetUp() override {
        eng::test::EngineTest::SetUp();
        // The secret and the private key are given conspicuous texts because a later test searches
        // the call record and the log for them.
        m_sdk.init({"key", "secret-value", "PRIVATE-VALUE", "http://oauth.local/"});
        m_sdk.loadAllPlugins();
        m_sdk.getUserPlugin()->setActionListener(&m_recorder);
        m_sdk.getIAPPlugin().at("92")->setResultListener(&m_recorder);
        m_sdk.getPushPlugin()->setActionListener(&m_recorder);
        m_sdk.getSharePlugin()->setResultListener(&m_recorder);
    }
    FakeChannelSdk m_sdk;
    Recorder m_recorder;
};

TEST_F(ChannelSdkTest, ResultsComeOnlyInAFrame) {
    m_sdk.fireUserAction(2, "ok");
    m_sdk.firePayResult("92", 0, "paid");
    // One product with no parameters, hence "products 0 1" in the record: code 0, one entry.
    m_sdk.fireRequestResult("92", 0, "", {{"PD_10005", {}}});
    m_sdk.firePushResult(0, "alias set");
    m_sdk.fireShareResult(1, "fail");
    EXPECT_TRUE(m_recorder.events.empty());
    engine().stepFrames(1);
    // One frame delivers the whole queue, in the order of the fire calls even though they belong
    // to different plug-ins.
    EXPECT_EQ(m_recorder.events, (std::vector<std::string>{"user 2 ok", "pay 0 paid", "products 0 1",
                                                           "push 0 alias set", "share 1 fail"}));
}

TEST_F(ChannelSdkTest, ResultGoesToTheListenerOfDeliveryTime) {
    Recorder later;
    m_sdk.fireUserAction(12, "close");
    // The result is already queued when the listener changes, so this tells delivery time apart
    // from firing time.
    m_sdk.getUserPlugin()->setActionListener(&later);
    m_sdk.firePayResult("92", 1, "x");
    // With no listener left at delivery, the payment result is dropped without a callback.
    m_sdk.getIAPPlugin().at("92")->setResultListener(nullptr);
    engine().stepFrames(1);
    EXPECT_TRUE(m_recorder.events.empty());
    EXPECT_EQ(later.events, std::vector<std::string>{"user 12 close"});
}

TEST_F(ChannelSdkTest, DroppedPluginsAreMissingAndTheirResultsGoNowhere) {
    // Queued while the share plug-in still exists, so the frame further down meets a result whose
    // plug-in is gone.
    m_sdk.fireShareResult(0, "ok");
    m_sdk.dropPlugin(LocalChannelSdk::Plugin::Share);
    m_sdk.dropPlugin(LocalChannelSdk::Plugin::Payment);
    // Loading again must not bring back the dropped plug-ins.
    m_sdk.loadAllPlugins();
    EXPECT_EQ(m_sdk.getSharePlugin(), nullptr);
    // Payment plug-ins come as a map by id, so their absence shows as an empty map and not as a
    // null pointer.
    EXPECT_TRUE(m_sdk.getIAPPlugin().empty());
    EXPECT_NE(m_sdk.getUserPlugin(), nullptr);
    engine().stepFrames(1);
    EXPECT_TRUE(m_recorder.events.empty());
}

TEST_F(ChannelSdkTest, CallsAreRecordedWithoutSecrets) {
    auto* analytics = m_sdk.getAnalyticsPlugin();
    analytics->startSession();
    analytics->setSessionContinueMillis(30000);
    analytics->logEvent("pay", {{"Product_Id", "19"}, {"EXT", "77"}});
    m_sdk.getPushPlugin()->setTags({"game", "vexa"});
    m_sdk.getUserPlugin()->callFunction("realNameRegister");
    // Event parameters are logged in key order: Product_Id was given first, yet EXT comes first in
    // the line. The init line stands without its arguments, as these are the credentials.
    for (const char* line :
         {"init", "loadAllPlugins", "analytics.startSession", "analytics.setSessionContinueMillis 30000",
          "analytics.logEvent pay EXT=77&Product_Id=19", "push.setTags game,vexa",
          "user.callFunction realNameRegister"}) {
        EXPECT_TRUE(m_sdk.wasCalled(line)) << line;
    }
    // The SDK does hold the key, so its absence from the record below is not for want of having
    // it.
    EXPECT_EQ(m_sdk.credentials().privateKey, "PRIVATE-VALUE");
    for (const auto& line : m_sdk.calls()) {
        EXPECT_EQ(line.find("secret-value"), std::string::npos);
        EXPECT_EQ(line.find("PRIVATE-VALUE"), std::string::npos);
    }
    EXPECT_FALSE(engine().log().contains("secret-value"));
    EXPECT_FALSE(engine().log().contains("PRIVATE-VALUE"));
}

TEST_F(ChannelSdkTest, DesktopReadsItsConfigurationFile) {
    const std::string path = engine().writablePath() + "channel.plist";
    // PushPlugin false removes a plug-in, PaymentPlugins creates one per listed id, and PayResult
    // sets the code with which app payments end. The stream is a temporary and closes before the
    // file is read.
    std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>ChannelId</key><string>000255</string>
<key>CustomParam</key><string>vornalk8</string>
<key>PushPlugin</key><false/>
<key>PaymentPlugins</key><array><string>92</string><string>132</string></array>
<key>SupportedFunctions</key><array><string>exit</string></array>
<key>PayResult</key><integer>0</integer>
</dict></plist>)";
    auto sdk = platform::makeDesktopChannelSdk(path);
    sdk->loadAllPlugins();
    // The id is kept as text; read as a number, it would lose its leading zeros.
    EXPECT_EQ(sdk->getChannelId(), "000255");
    EXPECT_EQ(sdk->getCustomParam(), "vornalk8");
    EXPECT_EQ(sdk->getPushPlugin(), nullptr);
    EXPECT_EQ(sdk->getIAPPlugin().size(), 2u);
    EXPECT_TRUE(sdk->getUserPlugin()->isFunctionSupported("exit"));
    // With a list of functions in the file, a name outside it is not supported.
    EXPECT_FALSE(sdk->getUserPlugin()->isFunctionSupported("pause"));

    Recorder recorder;
    // The listener sits on the second of the two payment plug-ins and still hears of the app
    // payment.
    sdk->getIAPPlugin().at("132")->setResultListener(&recorder);
    sdk->onAppPayment("order-1");
    engine().stepFrames(1);
    // The 0 comes from PayResult in the file.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"pay 0 desktop payment"});

    // Without a file: the defaults, app payments end as cancelled.
    auto plain = platform::makeDesktopChannelSdk(engine().writablePath() + "none.plist");
    EXPECT_EQ(plain->config().payResult, platform::kDesktopDefaultPayResult);
    EXPECT_EQ(plain->getCustomParam(), "");
}

TEST_F(ChannelSdkTest, ResultsQueuedForAnSdkThatIsGoneAreDropped) {
    // Declared outside the block so that it outlives the SDK and can be read after the frame.
    Recorder recorder;
    {
        FakeChannelSdk sdk;
        sdk.loadAllPlugins();
        sdk.getUserPlugin()->setActionListener(&recorder);
        // The SDK dies at the end of this block with the result still queued. The queued work must
        // notice that, since delivering it would use a destroyed object.
        sdk.fireUserAction(1, "exit");
    }
    engine().stepFrames(1);
    EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
