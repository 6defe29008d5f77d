// The lobby's operations that no live control reaches yet (the rating reward
// check, the share, the drifting bubble) and the avatar button's press.
#include <cstring>
#include <memory>

#include "LobbyTestSupport.h"
#include "Platform/PluginChannel.h"
#include "Widgets/ModalDialogLayer.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TVFocus.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/services/Settings.h"
#include "platform/FakeAppSide.h"
#include "platform/LocalChannelSdk.h"
#include "servers/common/AccountStore.h"
#include "servers/tool/ToolServer.h"

namespace {

using lobbytest::Opened;

class LobbyOperations : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        lobbytest::LobbyFixture::SetUp();
        LogOn(1001, 3000, 0);
        // The rating time and the reward flag are process-wide and outlive a scene, so they are
        // reset here or one test would decide the outcome of the next.
        g_GlobalUnits.m_llHaoPinTime = 0;
        eng::Settings::shared().setBool(SETTINGS_KEY_RATING_REWARD, false);
    }
    void TearDown() override {
        // An empty scene replaces the lobby before the base fixture tears down what the lobby
        // uses.
        engine().runScene(eng::Scene::create());
        g_GlobalUnits.m_llHaoPinTime = 0;
        lobbytest::LobbyFixture::TearDown();
    }
    // The avatar in the user panel, and a button there that keeps its
    // animation (the add-score button).
    static SpriteButton* PanelButton(CLobbyScene* lobby, bool avatar) {
        eng::Node* panel = lobby->getChildByTag(CLobbyScene::TAG_USER_PANEL);
        if (panel == nullptr) {
            return nullptr;
        }
        for (eng::Node* child : panel->getChildren()) {
            auto* button = dynamic_cast<SpriteButton*>(child);
            // The avatar is recognised by its rotation alone: it is the first button with a
            // nonzero one, and the other button is the first without. Giving another panel button
            // a rotation can make this pick the wrong one.
            if (button != nullptr && (button->getRotation() != 0.f) == avatar) {
                return button;
            }
        }
        return nullptr;
    }
};

TEST_F(LobbyOperations, TheAvatarKeepsItsScaleWhenPressedAndStillOpensTheAccountCentre) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    ASSERT_NE(lobby, nullptr);
    struct Case {
        bool avatar;
        bool animated;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.avatar ? "avatar" : "add-score button");
        SpriteButton* button = PanelButton(lobby, c.avatar);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->hasPressAnimation(), c.animated);
        const float base = button->getScale();
        const eng::Size size = button->getContentSize();
        const eng::Vec2 centre = button->convertToWorldSpace({size.width / 2, size.height / 2});
        // A fresh log for this case makes the count of one below belong to this press.
        Opened() = lobbytest::OpenLog();
        // Straight to the button: the placeholder pictures let other
        // controls overlap it.
        eng::Touch* touch = eng::makeAutoreleased<eng::Touch>();
        ASSERT_NE(touch, nullptr);
        touch->begin(0, centre);
        ASSERT_TRUE(button->onTouchBegan(touch));
        // The touch is held for 0.2 s, so the scale is read while the button is still down. The
        // animated button must be smaller by then and the avatar unchanged; after the release both
        // must be back at the base scale.
        engine().runSeconds(0.2);
        if (c.animated) {
            EXPECT_LT(button->getScale(), base);
        } else {
            EXPECT_FLOAT_EQ(button->getScale(), base);
        }
        button->onTouchEnded(touch);
        engine().runSeconds(0.3);
        EXPECT_FLOAT_EQ(button->getScale(), base);
        if (c.avatar) {
            EXPECT_EQ(Opened().count(LobbyService::AccountCentre), 1);
        }
    }
}

TEST_F(LobbyOperations, TheRatingRewardBoxShowsOnceAfterTheRatingPageAndOnlyWithoutTheReward) {
    struct Case {
        const char* name;
        int64_t openedAt;
        bool rewarded;
        bool box;
    };
    const Case cases[] = {
        {"page never opened", 0, false, false},
        {"reward already taken", 1234, true, false},
        {"page opened, no reward yet", 1234, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new lobby for each case, so a box left by an earlier case cannot answer for this one.
        CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
        ASSERT_NE(lobby, nullptr);
        g_GlobalUnits.m_llHaoPinTime = c.openedAt;
        eng::Settings::shared().setBool(SETTINGS_KEY_RATING_REWARD, c.rewarded);
        lobby->onCheckHaoPinTime(1.f);
        EXPECT_EQ(lobby->getChildByTag(CLobbyScene::TAG_RATING_REWARD_BOX) != nullptr, c.box);
        // The time is cleared just when the box appears. With the reward already taken, 1234 stays
        // as it was.
        EXPECT_EQ(g_GlobalUnits.m_llHaoPinTime, c.box ? 0 : c.openedAt) << "the time is used up by the box";
        // A second check, or a second box, adds nothing.
        const size_t children = lobby->getChildrenCount();
        lobby->onCheckHaoPinTime(1.f);
        // With the box up, a second text must not stack another box; without one, a null text must
        // not open any.
        lobby->ShowMessageBoxIOSHaoPin(c.box ? "again" : nullptr);
        EXPECT_EQ(lobby->getChildrenCount(), children);
    }
}

TEST_F(LobbyOperations, AShareReportsToItsLobbyAndNotToOneThatIsGone) {
    auto sdk = std::make_unique<platform::FakeChannelSdk>();
    // The raw pointer stays usable after the move because the platform now owns the fake. It must
    // not be touched after setChannelSdk(nullptr) at the end.
    platform::FakeChannelSdk* fake = sdk.get();
    platform::setChannelSdk(std::move(sdk));
    PluginChannel::getInstance()->loadPlugins();
    const uint32_t savedGameId = g_GlobalUnits.m_dwGameID;
    g_GlobalUnits.m_dwGameID = 101001;

    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    ASSERT_NE(lobby, nullptr);
    fake->clearCalls();
    lobby->onRequestShare();
    bool shared = false;
    for (const std::string& call : fake->calls()) {
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        shared = shared || call.rfind("share.share ", 0) == 0;
    }
    EXPECT_TRUE(shared);
    EXPECT_EQ(Share::getInstance()->GetLobby(), static_cast<CShareTarget*>(lobby));
    // A successful share asks the tool server to record it.
    loopback::AccountStore store("");
    loopback::ToolServer tool(store);
    // Port 0 lets the system pick a free port, which is then handed to the lobby.
    ASSERT_TRUE(tool.start(0));
    CLobbyScene::SetToolServerPort(tool.port());
    // The capture starts before the result is fired, so the reply's log line cannot be missed.
    eng::LogCapture log;
    fake->fireShareResult(0, "");
    ASSERT_TRUE(RunUntil([&] { return log.contains("tool reply 4/226"); }));
    // The server is stopped only once the lobby has let go of its socket, so the exchange is over
    // on both sides.
    ASSERT_TRUE(RunUntil([&] { return lobby->getToolSocket() == nullptr; }));
    tool.stop();
    // The port is static and would otherwise send later lobbies to the stopped server.
    CLobbyScene::SetToolServerPort(TOOL_SERVER_PORT);

    engine().runScene(eng::Scene::create());
    // The frames give the old lobby time to be destroyed. From then on Share must hold null, since
    // the next result arrives with no lobby to take it.
    engine().stepFrames(2);
    EXPECT_EQ(Share::getInstance()->GetLobby(), nullptr);
    fake->fireShareResult(0, "");
    engine().stepFrames(2);  // reaches no lobby (and frees nothing twice)

    g_GlobalUnits.m_dwGameID = savedGameId;
    // Share and the plugins are purged while the fake SDK is still set, and the SDK goes last.
    Share::getInstance()->purge();
    PluginChannel::getInstance()->purge();
    platform::setChannelSdk(nullptr);
}

TEST_F(LobbyOperations, ABubbleRisesFadesAndStartsAgainFromWhereItWas) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    ASSERT_NE(lobby, nullptr);
    eng::Node* bubble = eng::Node::create();
    bubble->setPosition({100.f, 50.f});
    lobby->addChild(bubble);
    lobby->runABlister(bubble);
    engine().runSeconds(1.5);
    EXPECT_GT(bubble->getPosition().y, 50.f);
    EXPECT_LT(bubble->getOpacity(), 255);
    engine().runSeconds(1.6);  // past the first rise: back at the start, rising again
    EXPECT_FLOAT_EQ(bubble->getPosition().x, 100.f);
    // At 1.5 + 1.6 = 3.1 s the bubble must be below 50 + 40 = 90, which shows that it went back to
    // its start and did not stay at the top.
    EXPECT_LT(bubble->getPosition().y, 50.f + 200.f * 0.2f);
    // A running action here tells a repeating drift from one that ended after a single rise.
    EXPECT_GT(bubble->getNumberOfRunningActions(), 0u);
    engine().runSeconds(1.5);
    EXPECT_GT(bubble->getPosition().y, 50.f);
}

TEST_F(LobbyOperations, EnterOverAShownCheckLayerClearsTheNoticeThreeSecondsLater) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "check layer shown" : "check layer hidden");
        CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
        ASSERT_NE(lobby, nullptr);
        eng::Node* check = eng::Node::create();
        check->setVisible(shown);
        lobby->addChild(check, 1, CLobbyScene::TAG_CHECK_LAYER);
        lobby->addChild(eng::Node::create(), 100, CLobbyScene::TAG_NOTICE);
        engine().key(eng::KeypadKey::Enter);
        // The two reads bracket the three seconds: at 2.8 s the notice must still be there, at 3.2
        // s it is gone if the check layer was visible. With the layer hidden it stays, so the last
        // check compares against shown.
        engine().runSeconds(2.8);
        EXPECT_NE(lobby->getChildByTag(CLobbyScene::TAG_NOTICE), nullptr);
        engine().runSeconds(0.4);
        EXPECT_EQ(lobby->getChildByTag(CLobbyScene::TAG_NOTICE) == nullptr, shown);
    }
}

TEST_F(LobbyOperations, ArrowKeysMoveTheLobbysFocusThroughTheFocusTool) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    ASSERT_NE(lobby, nullptr);
    // Keys go to the top listener, so the lobby must be that one or the key press below would
    // prove nothing.
    ASSERT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), lobby);
    CTVFocusItem* grid = lobby->getFocusItem();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isMarked(2, 3));
    engine().key(eng::KeypadKey::Left);
    const int x = grid->getCurrentX();
    const int y = grid->getCurrentY();
    // Where Left lands is left open. The test asks that the focus leaves (2, 3) and that the mark
    // moves with it.
    EXPECT_FALSE(x == 2 && y == 3) << "the focus stayed on quick start";
    EXPECT_TRUE(grid->isMarked(x, y));
    EXPECT_FALSE(grid->isMarked(2, 3));
}

TEST_F(LobbyOperations, TheWebPayPageOpensOnlyForALoggedOnUserAndAShop) {
    auto side = std::make_unique<platform::FakeAppSide>();
    // The fake records the calls instead of opening a browser. The platform owns it until
    // setAppSide(nullptr), so this pointer is good up to there.
    platform::FakeAppSide* fake = side.get();
    platform::setAppSide(std::move(side));
    const uint32_t savedGameId = g_GlobalUnits.m_dwGameID;
    g_GlobalUnits.m_dwGameID = 101001;
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    ASSERT_NE(lobby, nullptr);
    struct Case {
        const char* name;
        int32_t userId;
        int shopId;
        bool opens;
    };
    const Case cases[] = {
        {"logged on, shop 7", 1001, 7, true},
        {"no shop", 1001, 0, false},
        {"not logged on", 0, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id is changed under a lobby that is already open, so the check has to read it at the
        // time of the request.
        g_GlobalUnits.m_dwUserID = c.userId;
        // Both entry points must lead to the same page and refuse in the same cases.
        for (int way = 0; way < 2; ++way) {
            fake->calls.clear();
            if (way == 0) {
                lobby->onRequestPayByWeb(c.shopId);
            } else {
                lobby->onRequestOrderNumber(c.shopId);
            }
            if (c.opens) {
                ASSERT_EQ(fake->calls.size(), 1u);
                // The game id comes from the global set above and the shop id from the case.
                EXPECT_EQ(fake->calls[0],
                          "openUrl http://127.0.0.1:9080/MobilePay.aspx?gameID=101001&shopID=7&kindID=100");
            } else {
                EXPECT_TRUE(fake->calls.empty());
            }
        }
    }
    g_GlobalUnits.m_dwGameID = savedGameId;
    platform::setAppSide(nullptr);
}

}  // namespace
