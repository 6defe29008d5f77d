// The money dialogs' tests: a logged-on lobby with the real dialogs
// registered, the in-process tool server on the shared account store, a
// scripted pay service and a recording app side.
#pragma once

#include <memory>

#include "../lobby/LobbyTestSupport.h"
#include "Views/Dialogs/LobbyDialogs.h"
#include "engine/net/ScriptedHttpBackend.h"
#include "engine/services/Settings.h"
#include "platform/FakeAppSide.h"
#include "servers/common/AccountStore.h"
#include "servers/tool/ToolServer.h"

namespace moneytest {

class MoneyFixture : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        lobbytest::LobbyFixture::SetUp();
        RegisterLobbyDialogs();
        ASSERT_TRUE(tool.start(0));
        // The port is known only after the start, so it has to be passed on before Lobby() enters
        // the scene. The setting is static, so TearDown puts the constant back.
        CLobbyScene::SetToolServerPort(tool.port());
        auto side = std::make_unique<platform::FakeAppSide>();
        // Ownership moves away on the next line. The plain pointer, like http below, can be used
        // until TearDown replaces the object.
        app = side.get();
        platform::setAppSide(std::move(side));
        auto backend = std::make_unique<eng::ScriptedHttpBackend>();
        http = backend.get();
        eng::HttpClient::getInstance()->setBackend(std::move(backend));
        eng::Settings::shared().setString("PayServiceURL", "http://pay.test");
        eng::Settings::shared().setString("UserServiceURL", "http://user.test");
        account = store.create([](loopback::Account& a) {
            a.serial = "device";
            a.passwordDigest = "0123456789abcdef0123456789abcdef";
            a.score = 3000;
            a.bankScore = 7000;
            a.tickets = 100;
        });
        // Repeats the stored score and bank score, so that client and server start from the same
        // balances.
        LogOn(account.userId, 3000, 7000);
        std::strcpy(g_GlobalUnits.m_szPassword, account.passwordDigest.c_str());
        // These lists live in a global object and would otherwise carry entries over from an
        // earlier test.
        g_GlobalUnits.OnReleasePayList();
        g_GlobalUnits.OnReleaseGoodsList();
        g_GlobalUnits.OnReleasePayType();
        g_GlobalUnits.OnReleaseGameAdList();
    }
    void TearDown() override {
        // The lobby is replaced by an empty scene, and two frames are run, before the server,
        // backend and app side are taken away.
        engine().runScene(eng::Scene::create());
        engine().stepFrames(2);
        tool.stop();
        CLobbyScene::SetToolServerPort(TOOL_SERVER_PORT);
        eng::HttpClient::getInstance()->setBackend(nullptr);
        platform::setAppSide(nullptr);
        g_GlobalUnits.OnReleasePayList();
        g_GlobalUnits.OnReleaseGoodsList();
        g_GlobalUnits.OnReleasePayType();
        g_GlobalUnits.OnReleaseGameAdList();
        lobbytest::LobbyFixture::TearDown();
    }

    // The lobby with no first-entry dialogs.
    CLobbyScene* Lobby() {
        CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
        engine().stepFrames(2);
        return lobby;
    }
    // The tool exchange is over.
    bool ToolDone(CLobbyScene* lobby) {
        return lobby->getToolSocket() == nullptr && lobby->getToolRequest().IsEmpty();
    }
    // A copy of the account as it is now; call it again after the server has changed something.
    loopback::Account Stored() { return *store.findById(account.userId); }
    // Requests the scripted services received for a path.
    int SentTo(const std::string& path) {
        int n = 0;
        for (const auto& sent : http->sent()) {
            // Matches any part of the address, so a short path also counts requests for longer
            // ones that contain it.
            n += sent.url.find(path) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> Pays() const {
        std::vector<std::string> pays;
        for (const std::string& call : app->calls) {
            // A search from the end limited to position 0 matches the start of the text alone, so
            // "pay " further along does not count.
            if (call.rfind("pay ", 0) == 0) {
                pays.push_back(call);
            }
        }
        return pays;
    }
    // The whole label text must be equal; a label that merely contains the text is not a match.
    bool HasToast(eng::Node* dialog, const std::string& text) {
        return engine().findIf(
                   [&](eng::Node* n) {
                       auto* label = dynamic_cast<eng::Label*>(n);
                       return label != nullptr && label->getString() == text;
                   },
                   dialog) != nullptr;
    }

    // Must stay above the tool server, which is built on it and is destroyed first.
    loopback::AccountStore store{""};
    loopback::ToolServer tool{store};
    loopback::Account account;
    platform::FakeAppSide* app = nullptr;
    eng::ScriptedHttpBackend* http = nullptr;
};

}  // namespace moneytest
