// Device information, the client serial and the web view over a fake app side.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Common/GlobalUnits.h"
#include "Platform/ClientSerialData.h"
#include "Platform/WebView.h"
#include "engine/core/Scene.h"
#include "engine/test/EngineHarness.h"
#include "platform/FakeAppSide.h"

namespace {

class DeviceInfoTest : public ::testing::Test {
protected:
    // setAppSide takes over the fake, so the raw pointer is saved first. Tests change the fake's
    // answers through it until TearDown replaces the app side.
    void SetUp() override {
        auto fake = std::make_unique<platform::FakeAppSide>();
        m_fake = fake.get();
        platform::setAppSide(std::move(fake));
    }
    void TearDown() override { platform::setAppSide(nullptr); }

    platform::FakeAppSide* m_fake = nullptr;
};

// A 40-character id keeps its first 32 characters, one of exactly 32 stays whole, and shorter ones
// are copied as they are.
TEST_F(DeviceInfoTest, SerialIsTheDeviceIdCutTo32) {
    const struct {
        std::optional<std::string> id;
        std::string serial;
    } cases[] = {
        {std::string("a1b2c3"), "a1b2c3"},
        {std::string(32, 'x'), std::string(32, 'x')},
        {std::string(40, 'y'), std::string(32, 'y')},
        {std::string(), ""},
        {std::nullopt, ""},  // the app lacks the method: an empty serial
    };
    for (const auto& c : cases) {
        m_fake->id = c.id;
        tagClientSerial serial;
        std::memset(&serial, 0, sizeof(serial));
        g_GlobalUnits.GetClientSerial(serial);
        EXPECT_EQ(std::string(serial.szSerial), c.serial);
        // An id of 32 characters fills the text, so this last byte is what ends it.
        EXPECT_EQ(serial.szSerial[CLIENT_SERIAL_LEN], '\0');
    }
}

TEST_F(DeviceInfoTest, ClipboardFitsItsElevenByteBuffer) {
    m_fake->clip = std::string("INVITE-CODE-123456");
    // Four extra bytes behind the real size act as guards: the '#' just past the end must survive
    // the call.
    char buffer[CLIPBOARD_TEXT_SIZE + 4];
    std::memset(buffer, '#', sizeof(buffer));
    g_GlobalUnits.GetClipboardString(buffer);
    EXPECT_STREQ(buffer, "INVITE-COD");           // a whole ten-digit code fits
    EXPECT_EQ(buffer[CLIPBOARD_TEXT_SIZE], '#');  // nothing written past the eleven bytes
}

// TRUE does not mean that text was written: a missing phone number also returns TRUE and leaves
// the buffer alone. A caller therefore has to preset the buffer. Only a null buffer is seen to
// give FALSE here.
TEST_F(DeviceInfoTest, TextOperationsCopyWithinTheBufferOrLeaveIt) {
    std::unique_ptr<CClientSerialDataImpl> device(__createClientSerialData());
    ASSERT_NE(device, nullptr);
    m_fake->name = std::string("Linux");
    m_fake->phone = std::nullopt;

    // Four bytes hold three characters and the NUL, so "Linux" is stored as "Lin".
    char buffer[4];
    std::memcpy(buffer, "old", 4);
    EXPECT_TRUE(device->PhoneNumber(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "old");  // missing: left as it was
    EXPECT_TRUE(device->DeviceName(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "Lin");
    EXPECT_TRUE(device->DeviceDetailName(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "Lin");
    EXPECT_FALSE(device->ClientSerialData(nullptr, 10));
    EXPECT_FALSE(device->GetClipboard(nullptr, 10));
    EXPECT_EQ(device->GoToAppStorePage(), 0);
}

// The view is never added to a scene, so nothing holds it once the release pool lets go. Until
// then it still passes addresses on to the app side.
TEST_F(DeviceInfoTest, WebViewOpensUrlWithoutBeingShown) {
    eng::test::EngineHarness harness;
    CWebView* view = CWebView::create();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(CWebView::currentImpl(), nullptr);
    view->opendURL("https://pay.example.com/MobilePay.aspx?psign=abc");
    view->openWebURL("https://www.example.com/");
    // Guards the index below. Only the last two calls are compared, so earlier calls on the fake
    // do not matter.
    ASSERT_GE(m_fake->calls.size(), 2u);
    EXPECT_EQ(m_fake->calls[m_fake->calls.size() - 2],
              "openUrl https://pay.example.com/MobilePay.aspx?psign=abc");
    EXPECT_EQ(m_fake->calls.back(), "openWebUrl https://www.example.com/");
    EXPECT_TRUE(harness.log().contains("MobilePay.aspx"));
    EXPECT_FALSE(harness.log().contains("psign"));  // the signature stays out of the log
    harness.stepFrames(2);                          // the release pool frees the unused view
    EXPECT_EQ(CWebView::currentImpl(), nullptr);
}

// The scene is the view's parent here, so the click must leave it without children. The view is
// not used afterwards, since leaving the parent may drop its last reference.
TEST_F(DeviceInfoTest, WebViewBackButtonLeavesItsParent) {
    eng::test::EngineHarness harness;
    eng::Scene* scene = harness.runScene(eng::Scene::create());
    CWebView* view = CWebView::create();
    scene->addChild(view);
    EXPECT_EQ(view->getParent(), scene);
    view->onBackbuttonClick();
    EXPECT_TRUE(scene->getChildren().empty());
}

}  // namespace
