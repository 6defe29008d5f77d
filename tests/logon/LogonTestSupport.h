// The logon scene on the engine harness against the loopback logon server,
// with a fake app side that gives the device id.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Logonscene/LogonScene.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/TVFocus.h"
#include "engine/core/Director.h"
#include "engine/services/Settings.h"
#include "engine/test/EngineHarness.h"
#include "engine/text/Label.h"
#include "platform/FakeAppSide.h"
#include "servers/logon/LogonServer.h"

namespace logontest {

// SetUp hands this id to the fake app side, and the channel logon test expects to find it again in
// the request's password field.
inline constexpr const char* kDeviceId = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

// The texts of a node's labels, depth first.
inline std::string LabelTexts(eng::Node* root) {
    std::string texts;
    // An empty text for a null node lets NoticeText pass on a missing notice without a check of
    // its own.
    if (root == nullptr) {
        return texts;
    }
    // The line break after each label keeps the texts of two labels from running together into a
    // false match.
    if (auto* label = dynamic_cast<eng::Label*>(root)) {
        texts += label->getString() + "\n";
    }
    for (eng::Node* child : root->getChildren()) {
        texts += LabelTexts(child);
    }
    return texts;
}

// Runs the real client scene against a real server in one process. The test itself steps the
// engine's frames while the server answers on its own thread, so a reply must be awaited with
// RunUntil or Settle and is not there right after a call.
class LogonFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto side = std::make_unique<platform::FakeAppSide>();
        side->id = kDeviceId;
        // The raw pointer is taken before the move empties side. It stays usable until TearDown
        // sets another app side.
        m_side = side.get();
        platform::setAppSide(std::move(side));
        m_engine = std::make_unique<eng::test::EngineHarness>();
        // The focus tool is shared by the whole process, so it is cleared at both ends of a test.
        CTVFocusTool::GetTVFocusTool()->clearForTest();
        logonserver::Options options;
        // The server keeps its account file in the harness's writable folder, so the harness must
        // exist before the options are filled.
        options.dataFolder = m_engine->writablePath();
        options.roomPort = 9160;
        m_server = std::make_unique<logonserver::LogonServer>(options);
        // Port 0 lets the system choose a free port. The scene is then told the port that was
        // really bound.
        ASSERT_TRUE(m_server->start(0));
        LogonScene::SetLogonPortForTest(m_server->port());
    }

    void TearDown() override {
        // An empty scene pushes the tested one off the stage, and the frames after it let that
        // scene leave while the server and the app side still exist.
        m_engine->director().replaceScene(eng::Scene::create());
        Settle(3);
        m_server->stop();
        LogonScene::SetLogonPortForTest(0);
        CTVFocusTool::GetTVFocusTool()->clearForTest();
        m_engine->tearDown();
        platform::setAppSide(nullptr);
    }

    eng::test::EngineHarness& engine() { return *m_engine; }
    logonserver::LogonServer& server() { return *m_server; }
    platform::FakeAppSide& side() { return *m_side; }

    // The logon scene on stage (its layer).
    LogonScene* RunLogon() {
        engine().runScene(LogonScene::scene());
        engine().stepFrames(1);
        return engine().findByType<LogonScene>();
    }

    // Frames with a moment for the server thread between them.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 3000) {
        // False means that the frames ran out before the condition held. With the default of 3000
        // frames the pauses alone add up to about 1.5 seconds.
        return engine().runUntilPausing(condition, maxFrames, std::chrono::microseconds(500));
    }
    void Settle(int frames = 20) { engine().stepFramesPausing(frames, std::chrono::milliseconds(1)); }

    CLobbyScene* Lobby() { return engine().findByType<CLobbyScene>(); }
    bool InLobby() { return Lobby() != nullptr; }

    // The text of the scene's notice (tag 100), or "" when there is none.
    std::string NoticeText(eng::Node* owner) {
        eng::Node* notice = owner != nullptr ? owner->getChildByTag(100) : nullptr;
        return LabelTexts(notice);
    }
    bool NoticeSays(eng::Node* owner, const std::string& text) {
        // An empty text is found in every string, so the absence of a notice has to be tested with
        // NoticeText and not here.
        return NoticeText(owner).find(text) != std::string::npos;
    }

    // Adds a formal account with a UTF-8 name.
    void AddAccount(const std::string& name, const std::string& password) {
        // The name is converted with u2a before it is stored, so a later find needs the same
        // conversion. It serves as the nickname too. A failed assertion leaves only this helper,
        // not the calling test.
        ASSERT_TRUE(server().accounts().addAccount(u2a(name.c_str()), password, u2a(name.c_str())));
    }

    eng::Settings& settings() { return eng::Settings::shared(); }

private:
    // Members are destroyed in reverse order, so the server goes before the engine whose folder it
    // uses.
    std::unique_ptr<eng::test::EngineHarness> m_engine;
    std::unique_ptr<logonserver::LogonServer> m_server;
    platform::FakeAppSide* m_side = nullptr;
};

}  // namespace logontest
