// The desktop front end without a window: options, the key map, the order of
// the system's entries, and the end of a run through the process exit.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "platform/HostEntries.h"
#include "platform/MessageBox.h"
#include "platform/PlatformConstants.h"
#include "platform/desktop/Desktop.h"

namespace {

std::optional<platform::DesktopOptions> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "hall");
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    return platform::parseDesktopOptions(int(argv.size()), argv.data());
}

TEST(DesktopOptionsTest, CommandLines) {
    auto options = parse({"--headless", "--size", "1280x720", "--frames", "5", "--screenshot", "out.png"});
    ASSERT_TRUE(options.has_value());
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->width, 1280);
    EXPECT_EQ(options->height, 720);
    EXPECT_EQ(options->frames, 5);
    EXPECT_EQ(options->screenshot, "out.png");

    // The rows are a size without a height, a well-formed size that is too small, trailing text
    // after a size, a negative count, an option missing its value, and an unknown option.
    for (auto bad : std::vector<std::vector<std::string>>{{"--size", "960"},
                                                          {"--size", "10x10"},
                                                          {"--size", "960x640x"},
                                                          {"--frames", "-1"},
                                                          {"--frames"},
                                                          {"--what"}}) {
        EXPECT_FALSE(parse(bad).has_value()) << bad[0];
    }
}

TEST(DesktopKeysTest, DesktopKeysBecomeAndroidCodesAndKeypadMessages) {
    struct Case {
        int sdlKey;
        int android;
        int keypad;
    };
    // Several keys share one Android code, as Escape and Backspace do with 4. A key without a
    // mapping gives 0, and 0 in turn gives keypad message 0.
    const Case cases[] = {
        {SDLK_ESCAPE, 4, 1},  {SDLK_BACKSPACE, 4, 1}, {SDLK_F1, 82, 2}, {SDLK_m, 82, 2},
        {SDLK_RETURN, 66, 3}, {SDLK_LEFT, 21, 4},     {SDLK_UP, 19, 5}, {SDLK_RIGHT, 22, 6},
        {SDLK_DOWN, 20, 7},   {SDLK_a, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::androidKeyFor(c.sdlKey), c.android) << c.sdlKey;
        // The second table is fed the expected code and not the first table's result, so a mistake
        // in one does not show up as a failure of the other.
        EXPECT_EQ(platform::keypadMessageFor(c.android), c.keypad) << c.android;
    }
}

TEST(DesktopRunTest, EntriesRunInOrderAndTheExitCodeComesBack) {
    std::vector<std::string> order;
    int framesSeen = 0;
    platform::HostEntries entries;
    entries.load = [&] {
        order.push_back("load");
        return platform::kLoadEntryVersion;
    };
    // These entries capture locals of the test by reference, which holds because runDesktop
    // returns before the locals go away.
    entries.rendererInit = [&](int w, int h) {
        order.push_back("init " + std::to_string(w) + "x" + std::to_string(h));
        eng::View::shared().setFrameSize(eng::Size(float(w), float(h)));
        eng::Director::shared().attachView(&eng::View::shared());
        // The system asks to quit after a few frames.
        eng::Director::shared().post([&] { ++framesSeen; });
        // The exit is requested from a job that another job posts, so it comes after the counting
        // job posted before it.
        eng::Director::shared().post(
            [&] { eng::Director::shared().post([] { platform::processExit().exit(3); }); });
    };
    platform::DesktopOptions options;
    options.headless = true;
    options.width = 320;
    options.height = 200;
    // The code given to processExit().exit inside the loop comes back as the return value; the
    // test process itself goes on.
    EXPECT_EQ(platform::runDesktop(options, entries), 3);
    EXPECT_EQ(order, (std::vector<std::string>{"load", "init 320x200"}));
    // The counting job was posted once and runs once, however many frames the run takes.
    EXPECT_EQ(framesSeen, 1);

    // A frame limit ends a run that nothing else ends.
    order.clear();
    options.frames = 3;
    // Null load and last entries are simply skipped. This init posts nothing, so the limit of 3
    // frames is what ends the run, with code 0.
    EXPECT_EQ(platform::runDesktop(options, {nullptr, [&](int, int) { order.push_back("init"); }, nullptr}),
              0);
    EXPECT_EQ(order, std::vector<std::string>{"init"});
}

TEST(MessageBoxTest, FakeRecordsAndDesktopHandsToItsPresenter) {
    platform::FakeMessageBox fake;
    fake.show("支付成功", "提示");
    ASSERT_EQ(fake.shown.size(), 1u);
    EXPECT_EQ(fake.shown[0].title, "提示");

    platform::DesktopMessageBox desktop;
    std::string seen;
    desktop.setPresenter(
        [&](const std::string& text, const std::string& title) { seen = title + ":" + text; });
    desktop.show("fail", "login fail!");
    // The presenter gets text first and title second. Joining them the other way round, with
    // different words, would expose a swap.
    EXPECT_EQ(seen, "login fail!:fail");
}

TEST(ProcessExitTest, FakeRecordsTheCode) {
    platform::FakeProcessExit exit;
    exit.exit(1);
    // The fake returns from exit, so a second call is possible and is recorded after the first.
    exit.exit(12);
    EXPECT_EQ(exit.codes, (std::vector<int>{1, 12}));
}

}  // namespace
