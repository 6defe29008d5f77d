// Shared pieces of the chat tests: a logged-on player, the chat host
// installed as the notification node with a fake kit, and frames with a
// moment for the server threads between them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "GameChat/ChatBox.h"
#include "GameChat/GameChat.h"
#include "GameChat/MsgPopup.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Animation.h"
#include "engine/test/EngineHarness.h"
#include "platform/FakeVoiceKit.h"

namespace chattest {

// Writes the player straight into the globals; no server is asked. It also empties the horn list
// and the roll text, so a second call within a test starts without the horns received so far.
inline void LogOn(uint32_t userId, uint32_t gameId, const char* nickUtf8 = "玩家", uint16_t face = 2) {
    g_GlobalUnits.m_dwUserID = static_cast<int32_t>(userId);
    g_GlobalUnits.m_dwGameID = gameId;
    g_GlobalUnits.m_wFaceID = face;
    const std::string gb = u2a(nickUtf8);
    // Clearing the field and copying at most its size less one keeps it terminated for a nickname
    // of any length.
    std::memset(g_GlobalUnits.m_szNickName, 0, sizeof(g_GlobalUnits.m_szNickName));
    std::memcpy(g_GlobalUnits.m_szNickName, gb.data(),
                std::min(gb.size(), sizeof(g_GlobalUnits.m_szNickName) - 1));
    g_GlobalUnits.OnReleaseLobbyMsgList();
    g_GlobalUnits.m_szRollText[0] = '\0';
}

// Each test gets a fresh fake kit, a logged-on player and an empty scene. The host is not
// installed until a test calls InstallHost or OpenPanel.
class ChatFixture : public eng::test::EngineTest {
protected:
    void SetUp() override {
        eng::test::EngineTest::SetUp();
        auto fake = std::make_unique<platform::FakeVoiceKit>();
        // The raw pointer is taken before the move hands the kit over; it is valid until TearDown
        // sets the kit to null.
        kit = fake.get();
        kit->loginUser = platform::KitUserInfo{100, "Me", "2", true};
        platform::setVoiceKit(std::move(fake));
        LogOn(1001, 100);
        engine().runScene(eng::Scene::create());
    }
    void TearDown() override {
        // The host and the scene go first, while the fake kit is still installed for whatever they
        // call on their way out.
        engine().director().removeNotificationNode();
        engine().runScene(eng::Scene::create());
        engine().stepFrames(2);
        if (MsgPopup::pMsgPopup != nullptr) {
            // The popup is held in a static pointer, which would carry it into the next test.
            MsgPopup::pMsgPopup->release();
            MsgPopup::pMsgPopup = nullptr;
        }
        eng::AnimationCache::getInstance().removeAnimation("recordingaction");
        platform::setVoiceKit(nullptr);
        g_GlobalUnits.OnReleaseLobbyMsgList();
        g_GlobalUnits.m_dwUserID = 0;
        // The port is static as well, and a test may have pointed it at its own server.
        CGameChat::SetLobbyMsgPort(LOBBY_MSG_SERVER_PORT);
        eng::test::EngineTest::TearDown();
    }

    // The host as the lobby installs it.
    CGameChat* InstallHost() {
        CGameChat* host = CGameChat::create();
        engine().director().setNotificationNode(host);
        host->onEnter();
        return host;
    }
    ChatBox* OpenPanel() {
        CGameChat* host = CGameChat::shared();
        // An installed host is reused, so a test can set it up before opening the panel.
        if (host == nullptr) {
            host = InstallHost();
        }
        host->onClickbtChat(nullptr);
        engine().stepFrames(1);
        return ChatBox::shared();
    }
    // Frames with the kit pumped before each, as the start-up pump does.
    void Pump(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            platform::voiceKit().updateSdk();
            engine().stepFrames(1);
        }
    }

    // The 1 ms pause per frame gives other threads real time to answer. The result is false if the
    // condition still fails after maxFrames, so callers must check it.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 3000) {
        return engine().runUntilPausing(condition, maxFrames, std::chrono::milliseconds(1));
    }
    // For checks that nothing more arrives, where there is no condition to wait for.
    void Settle(int frames = 30) { engine().stepFramesPausing(frames, std::chrono::milliseconds(1)); }

    platform::FakeVoiceKit* kit = nullptr;
};

}  // namespace chattest
