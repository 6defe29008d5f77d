// The desktop app side: the per-install device id, the device texts, pages
// handed to the opener as one argument, payments reported through the
// channel SDK; the fake's record.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/base/Log.h"
#include "engine/services/Files.h"
#include "engine/test/EngineHarness.h"
#include "platform/DesktopAppSide.h"
#include "platform/FakeAppSide.h"
#include "platform/LocalChannelSdk.h"

namespace {

namespace fs = std::filesystem;
using platform::DesktopAppSide;

// Runs the desktop app side against directories made under the harness's writable path, so a test
// decides what an earlier run left on disk. The id tests build a new object for every read, which
// leaves the stored file as the link between reads. The page and payment tests follow a call to
// its far end: a shell script that writes down its arguments, and a channel plug-in listener that
// is called in the next frame. The last test looks at the recording fake and needs no engine.
class AppSideTest : public eng::test::EngineTest {
protected:
    // The trailing slash is part of the result because callers append a file name directly. An
    // existing directory is accepted too.
    std::string dir(const std::string& name) {
        const std::string path = engine().writablePath() + name + "/";
        fs::create_directories(path);
        return path;
    }
};

TEST_F(AppSideTest, DeviceIdIsStableAcrossRunsAndDiffersPerInstall) {
    const std::string first = dir("first");
    const std::string second = dir("second");
    const auto id = DesktopAppSide(first, "").deviceId();
    ASSERT_TRUE(id.has_value());
    // 32 characters and the closing NUL make 33 bytes.
    EXPECT_EQ(id->size(), 32u) << "fits the 33-byte serial record";
    // A new run (a new object) reads the kept id back.
    EXPECT_EQ(DesktopAppSide(first, "").deviceId(), id);
    const auto other = DesktopAppSide(second, "").deviceId();
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(*other, *id);
}

TEST_F(AppSideTest, UnusableStoredIdIsReplaced) {
    const std::string install = dir("broken");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // deviceId reads it.
    std::ofstream(install + platform::kDeviceIdFile) << "not an id";
    const auto id = DesktopAppSide(install, "").deviceId();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->size(), 32u);
    // A second object must return the same id, which shows that the replacement was stored and not
    // just made up in memory.
    EXPECT_EQ(DesktopAppSide(install, "").deviceId(), id);
}

TEST_F(AppSideTest, DesktopTexts) {
    DesktopAppSide side(dir("texts"), "");
    EXPECT_EQ(side.deviceName(), "Linux");
    EXPECT_EQ(side.deviceDetailName(), "Linux");
    EXPECT_FALSE(side.phoneNumber().has_value());
    side.setClipboardText("12345");
    EXPECT_EQ(side.clipboard(), "12345");
    EXPECT_EQ(side.textByMethod("getAndroidName"), "Linux");
    // An unknown method name yields no value, which a caller can tell from an empty text.
    EXPECT_FALSE(side.textByMethod("getSomethingElse").has_value());
}

TEST_F(AppSideTest, OnlyHttpAddressesAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme is compared without regard to case. The refused http rows have an empty host, a
    // host starting with a dash, a space in the host, and a line break after it, so a good scheme
    // alone is not enough.
    const Case cases[] = {
        {"http://pay.example/MobilePay.aspx?gameID=1&shopID=13&kindID=100", true},
        {"HTTPS://example.org/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"http://-n/", false},
        {"http://a b/", false},
        {"http://a/\nrm", false},
        {"ftp://example.org/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::isOpenableUrl(c.url), c.openable) << c.url;
    }
}

TEST_F(AppSideTest, PageGoesToTheOpenerAsOneArgument) {
    // The opener writes its arguments, one a line, into a file.
    const std::string tools = dir("tools");
    const std::string out = tools + "args.txt";
    const std::string opener = tools + "opener.sh";
    // "$@" in quotes keeps every argument whole, so the number of lines in the file is the number
    // of arguments. The stream is a temporary and is closed before the script is run.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out << "'\n";
    ::chmod(opener.c_str(), 0755);

    DesktopAppSide side(dir("open"), opener);
    // A shell that parsed this text would split it at the semicolon and run touch, leaving a file
    // named pwned in the working directory. The last check of the test looks for that file.
    const std::string url = "http://example.org/?a=1;touch${IFS}pwned&b=$(id)";
    eng::LogCapture log;
    side.openUrl(url);
    // The log keeps the address up to the question mark, since a query can carry order data.
    EXPECT_TRUE(log.contains("open page http://example.org/ (query left out)"));
    EXPECT_FALSE(log.contains("pwned"));
    side.openUrl("file:///etc/passwd");
    // The refused file address must not be recorded, so the list still holds the first page alone.
    EXPECT_EQ(side.openedUrls(), std::vector<std::string>{url});

    std::string written;
    // The script runs in its own process, so its output is polled for: 500 tries of 10 ms give it
    // about 5 seconds. A file that is not there yet and one still empty both read as an empty
    // string.
    for (int i = 0; i < 500 && written.empty(); ++i) {
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        written = text.str();
        if (written.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(written, url + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(AppSideTest, PaymentIsRecordedAndReportedOnTheMainThread) {
    struct Listener : platform::PayResultListener {
        void onPayResult(int code, const std::string&, const platform::SdkParams& info) override {
            codes.push_back(code);
            order = info.count("Order_Id") ? info.at("Order_Id") : "";
        }
        std::vector<int> codes;
        std::string order;
    } listener;
    platform::ChannelConfig config;
    config.payResult = platform::kPayCancel;
    auto sdk = std::make_unique<platform::LocalChannelSdk>(config);
    // The pointer is taken before the move, because setChannelSdk takes over ownership. It stays
    // usable until the SDK is replaced at the end of the test.
    auto* local = sdk.get();
    platform::setChannelSdk(std::move(sdk));
    local->loadAllPlugins();
    local->getIAPPlugin().at("92")->setResultListener(&listener);

    DesktopAppSide side(dir("pay"), "");
    // The app side is not given the SDK; it finds the one set through setChannelSdk.
    side.pay("15万秋豆", 5.f, "A20261227001");
    ASSERT_EQ(side.payments().size(), 1u);
    EXPECT_EQ(side.payments()[0].orderId, "A20261227001");
    EXPECT_FLOAT_EQ(side.payments()[0].price, 5.f);
    EXPECT_TRUE(listener.codes.empty()) << "never inside the pay call";
    engine().stepFrames(1);
    EXPECT_EQ(listener.codes, std::vector<int>{platform::kPayCancel});
    EXPECT_EQ(listener.order, "A20261227001");
    // The listener is a local of this test, so the SDK that points to it is taken away first.
    platform::setChannelSdk(nullptr);
}

TEST(FakeAppSideTest, RecordsCallsAndGivesSetTexts) {
    platform::FakeAppSide fake;
    fake.id = "abc";
    EXPECT_EQ(fake.deviceId(), "abc");
    EXPECT_FALSE(fake.clipboard().has_value());
    fake.openUrl("http://a/");
    fake.pay("gift", 5.f, "9");
    // The price is written with two decimals, 5.f as 5.00. The clipboard call is recorded although
    // it had no text to give.
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{"deviceId", "clipboard", "openUrl http://a/", "pay gift 5.00 9"}));
}

}  // namespace
