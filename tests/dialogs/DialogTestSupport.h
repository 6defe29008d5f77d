// The dialog tests' stage: a logged-on lobby in the engine harness with the
// real lobby dialogs registered, talking to a loopback tool server in this
// process over the shared account store.
#pragma once

#include <atomic>
#include <cstring>

#include "../lobby/LobbyTestSupport.h"
#include "Common/AutoScreenSize.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/LobbyDialogs.h"
#include "Widgets/TVFocus.h"
#include "servers/common/AccountStore.h"
#include "servers/tool/ToolServer.h"

namespace dialogtest {

class DialogFixture : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        lobbytest::LobbyFixture::SetUp();
        CAutoScreenSize::resetForTest();
        CTVFocusTool::GetTVFocusTool()->clearForTest();
        lobbytest::UnregisterServices();
        dialogs::UnregisterSubDialogs();
        RegisterLobbyDialogs();
        ASSERT_TRUE(server.start(0));
        CLobbyScene::SetToolServerPort(server.port());
        server.setClock([this] { return now.load(); });
        account = store.create([](loopback::Account& a) {
            a.serial = "device";
            a.passwordDigest = "0123456789abcdef0123456789abcdef";
            a.guest = true;
        });
        LogOn(account.userId, account.score, account.bankScore);
        g_GlobalUnits.m_dwGameID = account.gameId;
        g_GlobalUnits.m_bGuestAccount = 1;
        g_GlobalUnits.m_bWeChatLogon = 0;
        g_GlobalUnits.m_bRestrictedMode = 0;
        g_GlobalUnits.m_bFormalPending = 0;
        g_GlobalUnits.m_szNewPassword[0] = '\0';
        std::strcpy(g_GlobalUnits.m_szPassword, account.passwordDigest.c_str());
        lobby = EnterLobby(MSG_TYPE_NONE);
        ASSERT_NE(lobby, nullptr);
        g_GlobalUnits.m_nPayGiftCount = 0;
    }
    void TearDown() override {
        engine().runScene(eng::Scene::create());
        server.stop();
        CLobbyScene::SetToolServerPort(TOOL_SERVER_PORT);
        dialogs::UnregisterSubDialogs();
        CTVFocusTool::GetTVFocusTool()->clearForTest();
        lobbytest::LobbyFixture::TearDown();
        CAutoScreenSize::resetForTest();
    }

    // The exchange is over: no link, an empty slot.
    bool Done() { return lobby->getToolSocket() == nullptr && lobby->getToolRequest().IsEmpty(); }
    bool WaitDone() {
        return RunUntil([&] { return Done(); });
    }
    loopback::Account Stored() { return *store.findById(account.userId); }
    template <class T>
    T* Child(eng::Node* parent, int tag) {
        return dynamic_cast<T*>(parent->getChildByTag(tag));
    }
    // A tap on a node, then time for its press animation.
    void Tap(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        engine().tapNode(node);
        engine().runSeconds(0.3);
    }
    void Key(eng::KeypadKey key) {
        engine().key(key);
        engine().runSeconds(0.05);
    }

    std::atomic<int64_t> now{1766880000};  // a day's start
    loopback::AccountStore store{""};
    loopback::ToolServer server{store};
    loopback::Account account;
    CLobbyScene* lobby = nullptr;
};

}  // namespace dialogtest
