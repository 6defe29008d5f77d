// The lobby scene in the engine harness: what it does first after logon and
// after a room, room entry and quick start, the room list's paging and taps,
// and the user service's replies, good and bad.
#include <cstring>

#include "LobbyTestSupport.h"
#include "Views/Scenes/Lobbyscene/LobbyRules.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "Views/Scenes/Lobbyscene/RoomListView.h"
#include "Views/Scenes/Logonscene/LogonScene.h"
#include "Widgets/ModalDialogLayer.h"
#include "engine/net/ScriptedHttpBackend.h"
#include "engine/widgets/ScrollView.h"

namespace {

using lobbytest::Opened;

// The server list of these tests: five table rooms (minimums 0, 100, 1000,
// 0, 200) and a match room, all of kind 100. The list is process-wide and
// keeps what it was given, so every test sees the same six rooms.
void FillServerList() {
    CServerListManager& list = g_GlobalUnits.m_ServerListManager;
    static bool filled = false;
    if (filled) {
        return;
    }
    // Set before filling, so later calls leave the process-wide list alone and the rooms are not
    // inserted twice.
    filled = true;
    list.InitServerListManager();
    tagGameType type;
    std::memset(&type, 0, sizeof(type));
    type.wTypeID = 1;
    list.InsertTypeItem(&type, 1);
    tagGameKind kind;
    std::memset(&kind, 0, sizeof(kind));
    kind.wTypeID = 1;
    kind.wKindID = 100;
    list.InsertKindItem(&kind, 1);
    const int32_t minimums[] = {0, 100, 1000, 0, 200, 0};
    tagGameServer servers[6];
    std::memset(servers, 0, sizeof(servers));
    for (int i = 0; i < 6; ++i) {
        servers[i].wKindID = 100;
        // Server ids start at 1 while the lobby counts rooms from 0, so room index 3 is server 4.
        // The tests below mix both: OnEnterRoom takes the index, the checks read the id.
        servers[i].wServerID = static_cast<uint16_t>(i + 1);
        // The match room comes last and has no minimum. A quick start that ignored the type would
        // therefore pick it.
        servers[i].wServerType = i == 5 ? lobbyrules::SERVER_TYPE_MATCH : lobbyrules::SERVER_TYPE_TABLE;
        servers[i].lMinEnterScore = minimums[i];
        servers[i].dwOnLineCount = static_cast<uint32_t>(i);
        lobbytest::PutGb(servers[i].szServerName, sizeof(servers[i].szServerName), "房间");
    }
    list.InsertServerItem(servers, 6);
}

class LobbyScene : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        lobbytest::LobbyFixture::SetUp();
        FillServerList();
        // The advert list is global too, and adverts from an earlier test would spoil the counts.
        g_GlobalUnits.OnReleaseGameAdList();
        // With 50 on hand and nothing in the bank, the rooms without a minimum are within reach
        // and those asking 100 or more are not.
        LogOn(1001, 50, 0);
    }
    void TearDown() override {
        // Leaves the lobby before the base fixture cleans up, so no scene is still running on that
        // state.
        engine().runScene(eng::Scene::create());
        lobbytest::LobbyFixture::TearDown();
    }
    // Advert and message-count replies.
    void ReplyAdverts(long status, const std::string& body) {
        // The request goes out while the lobby is being entered, so the reply has to be scripted
        // before EnterLobby.
        engine().http().reply("POST", lobbyweb::UserServiceUrl() + "/UserAPi/MobileLoginAdList", status,
                              body);
    }
    // Finds the first request whose address contains the given text, or null if none was sent.
    // Since a part is enough, a test can look for a path together with the start of its query.
    const eng::ScriptedHttpBackend::Sent* SentTo(const std::string& path) {
        for (const auto& sent : engine().http().sent()) {
            if (sent.url.find(path) != std::string::npos) {
                return &sent;
            }
        }
        return nullptr;
    }
};

// ---- The quit record --------------------------------------------------------------

TEST_F(LobbyScene, FirstEntryAfterLogonToastsThenOffersTheDailyGift) {
    // A gift on offer that has not been taken is what makes this entry open the daily gift.
    g_GlobalUnits.m_nPayGiftCount = 1;
    std::strcpy(g_GlobalUnits.m_szPassword, "5f933566e6a228758725650790720349");
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_FIRST_ENTRY, "欢迎回来");
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(HasLabel("欢迎回来"));
    EXPECT_EQ(Opened().count(LobbyService::HornLink), 1);
    EXPECT_EQ(Opened().count(LobbyService::DailyGift), 1);
    EXPECT_NE(lobby->getChildByTag(TOOL_DIALOG_DAILY_GIFT), nullptr);
    // The quit record is used up by the entry, so its message is not acted on a second time.
    EXPECT_EQ(lobby->getQuitRoomInfo().nMsgType, 0);
    // The message count goes out with the account and its digest.
    EXPECT_NE(SentTo("/QiuMsg/GetMsgCount?username=player&sign="), nullptr);
    // The daily gift takes the place of the adverts: while it is offered, they are not even asked
    // for.
    EXPECT_EQ(SentTo("/UserAPi/MobileLoginAdList"), nullptr);
    // The failed count request is logged without the digest.
    engine().stepFrames(5);
    EXPECT_FALSE(engine().log().contains(g_GlobalUnits.m_szPassword));
}

TEST_F(LobbyScene, FirstEntryWithTheGiftTakenLoadsAndShowsTheAdverts) {
    g_GlobalUnits.m_nPayGiftCount = 1;
    g_GlobalUnits.m_bPayGiftTaken = 1;
    // Three elements against a count of 2, the middle one with a text as its ID. Skipping it must
    // not use up a place, so adverts 7 and 9 are kept.
    ReplyAdverts(200, R"({"ResultCount":2,"Result":[{"ID":7,"ImageUrl":"http://ads/7.png"},)"
                      R"({"ID":"8","ImageUrl":"http://ads/8.png"},{"ID":9,"ImageUrl":"http://ads/9.png"}]})");
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_FIRST_ENTRY);
    const auto* sent = SentTo("/UserAPi/MobileLoginAdList");
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->method, "POST");
    EXPECT_EQ(sent->body, "KindID=100");
    EXPECT_EQ(sent->tag, CLobbyScene::HTTP_TAG_ADVERTS);
    ASSERT_TRUE(engine().runUntil([&] { return lobby->getChildByTag(CLobbyScene::TAG_ADVERTS) != nullptr; }));
    // The element whose ID is a text is skipped.
    ASSERT_EQ(g_GlobalUnits.m_GameAdArray.GetCount(), 2);
    EXPECT_EQ(g_GlobalUnits.m_GameAdArray[0]->dwAdID, 7u);
    // Showing the first advert marks it, while the second still waits for its turn.
    EXPECT_EQ(g_GlobalUnits.m_GameAdArray[0]->cbShown, 1);
    EXPECT_EQ(g_GlobalUnits.m_GameAdArray[1]->cbShown, 0);
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct BadReply {
    const char* name;
    long status;
    const char* body;
};

class LobbyBadAdverts : public LobbyScene, public ::testing::WithParamInterface<BadReply> {};

TEST_P(LobbyBadAdverts, AreLoggedAndChangeNothing) {
    // With the gift marked as taken the adverts are really requested. Without this the test would
    // pass with no reply read at all.
    g_GlobalUnits.m_bPayGiftTaken = 1;
    ReplyAdverts(GetParam().status, GetParam().body);
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_FIRST_ENTRY);
    // Nothing visible marks a refused reply, so the test gives it ten frames to arrive and then
    // looks for changes.
    engine().stepFrames(10);
    EXPECT_EQ(g_GlobalUnits.m_GameAdArray.GetCount(), 0);
    EXPECT_EQ(lobby->getChildByTag(CLobbyScene::TAG_ADVERTS), nullptr);
    EXPECT_EQ(Opened().count(LobbyService::Adverts), 0);
}

// Each reply is wrong in its own way. ServerError carries a well-formed body, so the status alone
// must refuse it; ZeroCount has a good element that the count of 0 rules out; ElementsWrong has a
// plain number and an address that is not a text, so no element is left.
INSTANTIATE_TEST_SUITE_P(
    Replies, LobbyBadAdverts,
    ::testing::Values(BadReply{"NotJson", 200, "<html>oops</html>"}, BadReply{"Array", 200, "[1,2]"},
                      BadReply{"CountIsText", 200, R"({"ResultCount":"1","Result":[]})"},
                      BadReply{"ResultNotArray", 200, R"({"ResultCount":1,"Result":{"ID":1}})"},
                      BadReply{"NoResult", 200, R"({"ResultCount":1})"},
                      BadReply{"ElementsWrong", 200,
                               R"({"ResultCount":2,"Result":[5,{"ID":1,"ImageUrl":3}]})"},
                      BadReply{"ZeroCount", 200, R"({"ResultCount":0,"Result":[{"ID":1,"ImageUrl":"u"}]})"},
                      BadReply{"ServerError", 500, R"({"ResultCount":1,"Result":[{"ID":1,"ImageUrl":"u"}]})"},
                      BadReply{"Empty", 200, ""}),
    [](const ::testing::TestParamInfo<BadReply>& param) { return std::string(param.param.name); });

TEST_F(LobbyScene, ALongAdvertAddressIsCutToItsField) {
    g_GlobalUnits.m_bPayGiftTaken = 1;
    // 300 characters must come out as 255, which leaves room for the closing NUL that strlen
    // relies on.
    const std::string url(300, 'u');
    ReplyAdverts(200, R"({"ResultCount":1,"Result":[{"ID":1,"ImageUrl":")" + url + R"("}]})");
    EnterLobby(MSG_TYPE_FIRST_ENTRY);
    ASSERT_TRUE(engine().runUntil([] { return g_GlobalUnits.m_GameAdArray.GetCount() == 1; }));
    EXPECT_EQ(std::strlen(g_GlobalUnits.m_GameAdArray[0]->szImageUrl), 255u);
}

// Score and bank count together here, unlike at a room's door.
struct GiftCase {
    int32_t score;
    int32_t bank;
    bool loggedOn;
    bool opens;
};

class LobbyGiftPack : public LobbyScene, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(LobbyGiftPack, BackFromARoomLowOnScoreOpensTheGiftPack) {
    const GiftCase& c = GetParam();
    // User id 0 stands for nobody logged on.
    LogOn(c.loggedOn ? 1001 : 0, c.score, c.bank);
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_NONE);
    EXPECT_EQ(Opened().count(LobbyService::PayGift), c.opens ? 1 : 0);
    EXPECT_EQ(lobby->getChildByTag(CLobbyScene::TAG_PAY_GIFT) != nullptr, c.opens);
}

// The limit is a sum of 5000: 4000 + 999 = 4999 opens the pack and 4000 + 1000 = 5000 does not. A
// negative score still counts as low, but without a user even 0 opens nothing.
INSTANTIATE_TEST_SUITE_P(Scores, LobbyGiftPack,
                         ::testing::Values(GiftCase{4000, 999, true, true}, GiftCase{4000, 1000, true, false},
                                           GiftCase{0, 0, false, false}, GiftCase{-10, 0, true, true}));

TEST_F(LobbyScene, KindsTextShopAndRoomSwitch) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT, "已离开房间");
    EXPECT_TRUE(HasLabel("已离开房间"));
    // A plain text message is used up as well, so the record is back at 0.
    EXPECT_EQ(lobby->getQuitRoomInfo().nMsgType, 0);

    EnterLobby(MSG_TYPE_OPEN_SHOP, "not shown");
    EXPECT_FALSE(HasLabel("not shown"));
    EXPECT_EQ(Opened().count(LobbyService::Shop), 1);

    // Server 0 and an unknown server stay in the lobby.
    EnterLobby(MSG_TYPE_ENTER_SERVER, "", 0);
    EnterLobby(MSG_TYPE_ENTER_SERVER, "", 77);
    EXPECT_EQ(Opened().count(LobbyService::RoomScene), 0);
    // Server 3 asks for 1000 and the user has 50, yet the room opens: a switch from another room
    // does not go through the lobby's minimum.
    EnterLobby(MSG_TYPE_ENTER_SERVER, "换房间", 3);
    EXPECT_EQ(Opened().count(LobbyService::RoomScene), 1);
    ASSERT_NE(g_GlobalUnits.m_pCurrentServer, nullptr);
    EXPECT_EQ(g_GlobalUnits.m_pCurrentServer->m_GameServer.wServerID, 3);
}

TEST_F(LobbyScene, AServiceNotBuiltYetShowsANotice) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    lobby->onClickbtSetting();
    EXPECT_TRUE(HasLabel("该功能暂未开放,敬请期待!"));
    lobby->onClickbtBank();
    EXPECT_EQ(Opened().count(LobbyService::Bank), 1);
    // A second click while the bank is open must not open it again, so the count stays at 1.
    lobby->onClickbtBank();  // already open
    EXPECT_EQ(Opened().count(LobbyService::Bank), 1);
}

// ---- Rooms ------------------------------------------------------------------------

TEST_F(LobbyScene, EnteringATableRoomNeedsItsMinimumOnHand) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    LogOn(1001, 99, 100000);  // the bank does not count
    // Index 1 is server 2 with a minimum of 100. One point short shows the notice and leaves the
    // current server null.
    lobby->OnEnterRoom(1);
    EXPECT_TRUE(HasLabel("本房间进入条件需身上分数达到100以上,您的分数不足!"));
    EXPECT_EQ(g_GlobalUnits.m_pCurrentServer, nullptr);
    // Exactly the minimum is enough to enter.
    g_GlobalUnits.m_lScore = 100;
    lobby->OnEnterRoom(1);
    EXPECT_EQ(Opened().count(LobbyService::RoomScene), 1);
    ASSERT_NE(g_GlobalUnits.m_pCurrentServer, nullptr);
    EXPECT_EQ(g_GlobalUnits.m_pCurrentServer->m_GameServer.wServerID, 2);
    // The list has indexes 0 to 5, so 6 is past its end and must give the notice, not a read
    // beyond the list.
    lobby->OnEnterRoom(6);
    EXPECT_TRUE(HasLabel("未找到合适的游戏房间!"));
}

TEST_F(LobbyScene, QuickStartTakesTheLastTableRoomBelowTheScore) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    LogOn(1001, 200, 0);  // room 5 needs 200: not strictly below
    lobby->onClickbtQuickStart();
    ASSERT_NE(g_GlobalUnits.m_pCurrentServer, nullptr);
    // Below 200 lie the minimums at indexes 0, 1 and 3, and the last of them is server 4.
    EXPECT_EQ(g_GlobalUnits.m_pCurrentServer->m_GameServer.wServerID, 4);
    EXPECT_EQ(g_GlobalUnits.m_bQuickStart, 1);
    LogOn(1001, 0, 0);
    // The minimum must be strictly below the score, so with 0 points even the rooms without a
    // minimum are passed over.
    lobby->onClickbtQuickStart();
    EXPECT_TRUE(HasLabel("未找到合适的游戏房间!"));
    // The button itself, under the room list's touch handler.
    LogOn(1001, 50, 0);
    engine().tap({engine().windowSize().width / 2, 52.f});
    // Two openings: the first quick start and this tap. The refused one in between adds none.
    EXPECT_EQ(Opened().count(LobbyService::RoomScene), 2);
    ASSERT_NE(g_GlobalUnits.m_pCurrentServer, nullptr);
    EXPECT_EQ(g_GlobalUnits.m_pCurrentServer->m_GameServer.wServerID, 4);
}

TEST_F(LobbyScene, RoomListSwipesPagesAndATapEntersTheRoom) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    RoomListView* list = lobby->getRoomListView();
    ASSERT_NE(list, nullptr);
    // Six rooms at five to a page make two pages.
    EXPECT_EQ(list->getPageCount(), 2);
    EXPECT_FALSE(list->getLeftArrow()->isVisible());
    EXPECT_TRUE(list->getRightArrow()->isVisible());
    // Room 5 is alone on the second page.
    const float w = engine().windowSize().width;
    // Cards carry their room index as tag. Index 5 starts the second page, one screen width on,
    // and a card is w / 5 wide, so its centre lies another w / 10 further.
    EXPECT_FLOAT_EQ(list->getContainLayer()->getChildByTag(5)->getPositionX(), w + w / 10);

    const float y = 90.f + list->getContentSize().height / 2;
    engine().drag({700.f, y}, {650.f, y});  // 50 px snaps back
    EXPECT_EQ(list->getCurPage(), 0);
    // One pixel more than the drag above, 51 against 50, is what turns the page.
    engine().drag({700.f, y}, {649.f, y});
    EXPECT_EQ(list->getCurPage(), 1);
    EXPECT_TRUE(list->getLeftArrow()->isVisible());
    EXPECT_FALSE(list->getRightArrow()->isVisible());
    engine().drag({700.f, y}, {500.f, y});  // no page past the last
    EXPECT_EQ(list->getCurPage(), 1);
    // The strip needs time to come to rest before the balls are compared and the next drag starts.
    engine().runSeconds(0.5);
    eng::Node* balls = list->getChildByTag(RoomListView::TAG_BALLS);
    ASSERT_NE(balls, nullptr);
    // Ball tags count from 0, so the ball for the second page has tag 1.
    EXPECT_EQ(balls->getChildByTag(RoomListView::TAG_SELECTED_BALL)->getPosition(),
              balls->getChildByTag(1)->getPosition());

    // Back to the first page, then tap room 3's card (no minimum).
    engine().drag({300.f, y}, {500.f, y});
    engine().runSeconds(0.5);
    EXPECT_EQ(list->getCurPage(), 0);
    // CardX gives the centre of a card in the strip, which equals the screen position only on the
    // first page. Index 3 leads to server 4.
    engine().tap({lobbyrules::CardX(3, w), y});
    EXPECT_EQ(Opened().count(LobbyService::RoomScene), 1);
    ASSERT_NE(g_GlobalUnits.m_pCurrentServer, nullptr);
    EXPECT_EQ(g_GlobalUnits.m_pCurrentServer->m_GameServer.wServerID, 4);
}

TEST_F(LobbyScene, ADragThatLeavesTheBandSnapsBack) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    RoomListView* list = lobby->getRoomListView();
    ASSERT_NE(list, nullptr);
    const float y = 90.f + list->getContentSize().height / 2;
    engine().touchDown(0, {700.f, y});
    // The 70 pixels sideways would be enough for a swipe. The finger is lifted at height 20, below
    // the list, so the page must not turn and the strip has to return to offset 0.
    engine().touchMove(0, {630.f, y});
    engine().touchUp(0, {630.f, 20.f});
    engine().runSeconds(0.5);
    EXPECT_EQ(list->getCurPage(), 0);
    EXPECT_FLOAT_EQ(list->getScrollView()->getContentOffset().x, 0.f);
}

TEST_F(LobbyScene, ReturnAsksFirstAndOnlyOnce) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    engine().key(eng::KeypadKey::Back);
    ASSERT_NE(lobby->getChildByTag(CLobbyScene::TAG_RETURN_BOX), nullptr);
    EXPECT_TRUE(HasLabel("您确定要退出大厅吗?"));
    const size_t children = lobby->getChildrenCount();
    // The button and the Back key share one box, so asking again while it is up adds no child.
    lobby->onClickbtReturn();
    EXPECT_EQ(lobby->getChildrenCount(), children);
    // Set to 1 so that the check at the end shows that leaving the lobby clears it.
    g_GlobalUnits.m_bFromSplash = 1;
    auto* box = dynamic_cast<ModalDialogLayer*>(lobby->getChildByTag(CLobbyScene::TAG_RETURN_BOX));
    ASSERT_NE(box, nullptr);
    // Confirms the box directly, without a tap on its button.
    box->listenCallBackOK();
    engine().stepFrames(2);
    // The lobby fades over to the logon scene in 0.3 s of the engine's clock.
    EXPECT_TRUE(eng::Director::shared().isTransitionRunning());
    engine().runSeconds(0.2);
    EXPECT_TRUE(eng::Director::shared().isTransitionRunning());
    engine().runSeconds(0.3);
    EXPECT_FALSE(eng::Director::shared().isTransitionRunning());
    EXPECT_NE(engine().findByType<LogonScene>(), nullptr);
    // The old lobby must be gone once the fade is over, not kept beside the logon scene.
    EXPECT_EQ(engine().findByType<CLobbyScene>(), nullptr);
    EXPECT_EQ(g_GlobalUnits.m_bFromSplash, 0);
}

TEST_F(LobbyScene, UserPanelShowsTheUserAndFitsALongScore) {
    // Nine digits are more than the seven that fit at full size, so the label has to shrink and
    // still show the whole number.
    LogOn(1001, 123456789, 0);
    g_GlobalUnits.m_dwUserLevel = 12;
    EnterLobby(MSG_TYPE_TEXT);
    EXPECT_TRUE(HasLabel("玩家"));
    EXPECT_TRUE(HasLabel("123456789"));
    EXPECT_TRUE(HasLabel("12"));
    // A download that brought no picture keeps the default face.
    CLobbyScene* lobby = engine().findByType<CLobbyScene>();
    ASSERT_NE(lobby, nullptr);
    // Nothing is checked afterwards: the test passes if the call returns with neither a client nor
    // a picture to work on.
    lobby->ImageDownLoad(nullptr, nullptr);
}

TEST_F(LobbyScene, RollTextShowsEachHornRecordOnceThenTheStateText) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    auto* record = new CMD_GL_SendMsg_Result();
    std::memset(record, 0, sizeof(*record));
    lobbytest::PutGb(record->szSendUser, sizeof(record->szSendUser), "甲");
    std::memset(record->szMessage, 'x', sizeof(record->szMessage));  // no NUL in the field
    record->wTime[0] = 0x4141;                                       // must not join the text
    g_GlobalUnits.OnReleaseLobbyMsgList();
    // The list keeps this very object, which is why the show count can be read through the pointer
    // below. It is given back with OnReleaseLobbyMsgList and not deleted here.
    g_GlobalUnits.AddLobbyMsgList(record);
    std::strcpy(g_GlobalUnits.m_szRollText, "公告");
    EXPECT_TRUE(lobby->onCheckNewRollMsg());
    // The message fills its field to the last byte, so its length must come from the field's size.
    // Reading on to a NUL would add the bytes of the time.
    EXPECT_TRUE(HasLabel("[甲]:" + std::string(sizeof(record->szMessage), 'x')));
    EXPECT_EQ(record->nShowCount, 1u);
    // True means that a horn record was shown. The record has had its turn, so the second check
    // returns false and falls back to the state text.
    EXPECT_FALSE(lobby->onCheckNewRollMsg());
    EXPECT_TRUE(HasLabel("公告"));
    g_GlobalUnits.OnReleaseLobbyMsgList();
    g_GlobalUnits.m_szRollText[0] = '\0';
}

TEST_F(LobbyScene, ARollTextScrollsOutAndStopsWhenNothingWaits) {
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_TEXT);
    g_GlobalUnits.OnReleaseLobbyMsgList();
    // With neither horn records nor a state text waiting, the roll must end after this message
    // instead of starting the next one.
    g_GlobalUnits.m_szRollText[0] = '\0';
    lobby->ShowSystemMessage("一条广播");
    engine().stepFrames(1);
    EXPECT_TRUE(lobby->isRollingText());
    // Scrolling out takes many frames, so the wait gets a higher limit of its own.
    ASSERT_TRUE(engine().runUntil([&] { return !lobby->isRollingText(); }, 3000));
    EXPECT_FALSE(HasLabel("一条广播"));
}

TEST_F(LobbyScene, TheMessageCountReplyIsReadAsANumber) {
    // The reply is scripted without the query that the real request carries.
    engine().http().reply("GET", lobbyweb::UserServiceUrl() + "/QiuMsg/GetMsgCount", 200, "3");
    EnterLobby(MSG_TYPE_TEXT);
    ASSERT_TRUE(engine().runUntil([&] { return engine().log().contains("count: 3"); }));
    EXPECT_TRUE(engine().log().contains("GET_MSGCOUNT completed"));
    EXPECT_TRUE(engine().log().contains("response code: 200"));
}

// ---- Rules --------------------------------------------------------------------------

TEST(LobbyRules, RoomListGeometryAndPaging) {
    EXPECT_EQ(lobbyrules::PageCount(1), 1);
    EXPECT_EQ(lobbyrules::PageCount(5), 1);
    EXPECT_EQ(lobbyrules::PageCount(6), 2);
    // Pages are rounded up: 11 rooms fill two pages of five and put one on a third.
    EXPECT_EQ(lobbyrules::PageCount(11), 3);
    EXPECT_FLOAT_EQ(lobbyrules::CardX(0, 960.f), 96.f);
    EXPECT_FLOAT_EQ(lobbyrules::CardX(4, 960.f), 4 * 192.f + 96.f);
    EXPECT_FLOAT_EQ(lobbyrules::CardX(5, 960.f), 960.f + 96.f);
    struct {
        float dx, dy;
        lobbyrules::Release release;
    } const releases[] = {
        {2.9f, 2.9f, lobbyrules::Release::Tap},     {3.f, 0.f, lobbyrules::Release::SnapBack},
        {50.f, 0.f, lobbyrules::Release::SnapBack}, {51.f, 0.f, lobbyrules::Release::Swipe},
        {-51.f, 0.f, lobbyrules::Release::Swipe},   {0.f, 80.f, lobbyrules::Release::SnapBack},
    };
    // The limits seen here: below 3 pixels on both axes is a tap, more than 50 sideways in either
    // direction is a swipe, and what lies between springs back. A vertical move of 80 never turns
    // a page.
    for (const auto& r : releases) {
        EXPECT_EQ(lobbyrules::ClassifyRelease(r.dx, r.dy), r.release) << r.dx << "," << r.dy;
    }
    // A negative distance, a drag to the left, goes to the next page and a positive one to the
    // previous. The result stays within the first and last page, and a distance of 0 changes
    // nothing.
    EXPECT_EQ(lobbyrules::StepPage(0, 1, -60.f), 0);
    EXPECT_EQ(lobbyrules::StepPage(1, 2, -60.f), 1);
    EXPECT_EQ(lobbyrules::StepPage(0, 2, 60.f), 0);
    EXPECT_EQ(lobbyrules::StepPage(1, 3, 0.f), 1);
    EXPECT_EQ(lobbyrules::FocusPaging(-1, 4), 0);
    // The page turns on the step between columns 2 and 3, forward or back. A start at -1 and the
    // move from 3 to 7 turn nothing.
    EXPECT_EQ(lobbyrules::FocusPaging(2, 3), 1);
    EXPECT_EQ(lobbyrules::FocusPaging(3, 2), -1);
    EXPECT_EQ(lobbyrules::FocusPaging(3, 7), 0);
}

// One touch on a paged strip: where it began, a move, where it ended.
TEST(LobbyRules, PageDragCountsOnlyTouchesThatBeganInTheBand) {
    using End = lobbyrules::PageDrag::End;
    // The end position serves for both the move and the release, so a case describes one straight
    // drag from (700, 100).
    struct Case {
        const char* name;
        bool beganInBand;
        bool movedInBand;
        int pages;
        eng::Vec2 end;
        bool endedInBand;
        bool moves;
        // The strip's offset at the start plus the finger's way: -640 + (640 - 700) = -700.
        float movedTo;  // the offset the move drags to, when it moves
        // The outcome does not depend on whether the strip was dragged. A single page still
        // reports a swipe, and StepPage then keeps the page where it is.
        End outcome;
        float dx;
    } const cases[] = {
        // Began at (700, 100) with the strip at offset -640.
        {"a swipe to the next page", true, true, 2, {640.f, 100.f}, true, true, -700.f, End::Swipe, -60.f},
        {"a swipe back", true, true, 3, {760.f, 120.f}, true, true, -580.f, End::Swipe, 60.f},
        {"fifty springs back", true, true, 2, {650.f, 100.f}, true, true, -690.f, End::SnapBack, -50.f},
        {"a tap", true, true, 2, {702.f, 102.f}, true, true, -638.f, End::Tap, 2.f},
        {"one page never drags", true, true, 1, {640.f, 100.f}, true, false, 0.f, End::Swipe, -60.f},
        {"a move out of the band does not drag",
         true,
         false,
         2,
         {640.f, 100.f},
         true,
         false,
         0.f,
         End::Swipe,
         -60.f},
        {"an end out of the band", true, true, 2, {640.f, 5.f}, false, true, -700.f, End::LeftBand, 0.f},
        {"began outside", false, true, 2, {640.f, 100.f}, true, false, 0.f, End::Ignored, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lobbyrules::PageDrag drag;
        // Begin reports whether the touch is taken. After a refusal both the move and the end must
        // be ignored.
        EXPECT_EQ(drag.Begin(c.beganInBand, {700.f, 100.f}, {-640.f, 0.f}), c.beganInBand);
        float x = 0.f;
        EXPECT_EQ(drag.Move(c.movedInBand, c.end, c.pages, &x), c.moves);
        if (c.moves) {
            EXPECT_FLOAT_EQ(x, c.movedTo);
        }
        const lobbyrules::PageDrag::Outcome outcome = drag.Finish(c.endedInBand, c.end);
        EXPECT_EQ(outcome.end, c.outcome);
        // A release outside the band reports no distance, although the finger went 60 pixels.
        EXPECT_FLOAT_EQ(outcome.dx, c.dx);
        // The end closes the touch: a second end or move is not counted.
        EXPECT_EQ(drag.Finish(true, c.end).end, End::Ignored);
        EXPECT_FALSE(drag.Move(true, c.end, c.pages, &x));
    }
    lobbyrules::PageDrag cancelled;
    ASSERT_TRUE(cancelled.Begin(true, {700.f, 100.f}, {0.f, 0.f}));
    // Cancel closes the touch as an end does, so the 100 pixels that follow are not taken for a
    // swipe.
    cancelled.Cancel();
    EXPECT_EQ(cancelled.Finish(true, {600.f, 100.f}).end, End::Ignored);
}

TEST(LobbyRules, ScoreLabelFitsItsWidth) {
    EXPECT_FLOAT_EQ(lobbyrules::ScoreLabelScale(7), 1.f);
    // A digit counts as 15 wide and the label has 115. Seven digits need 105 and keep their size,
    // eight need 120 and shrink by 115 / 120.
    EXPECT_FLOAT_EQ(lobbyrules::ScoreLabelScale(8), 115.f / 120.f);
    EXPECT_FLOAT_EQ(lobbyrules::ScoreLabelScale(12), 115.f / 180.f);
}

TEST(LobbyRules, QuickStartAndEntry) {
    using lobbyrules::RoomChoice;
    // The first number is the room's type, the second its minimum. Types 4 and 256 have no minimum
    // here but are never picked by quick start.
    const std::vector<RoomChoice> rooms = {{2, 0}, {4, 0}, {2, 500}, {256, 0}};
    EXPECT_EQ(lobbyrules::QuickStartIndex(rooms, 501, true), 2);
    // 500 is not strictly above the minimum of 500, so the choice falls back to index 0.
    EXPECT_EQ(lobbyrules::QuickStartIndex(rooms, 500, true), 0);
    EXPECT_EQ(lobbyrules::QuickStartIndex(rooms, 0, true), -1);
    EXPECT_EQ(lobbyrules::QuickStartIndex(rooms, 501, false), -1);
    EXPECT_EQ(lobbyrules::QuickStartIndex({}, 501, true), -1);
    // Entry accepts a score equal to the minimum, which quick start does not. A room of type 4
    // lets a score of 0 in despite its minimum of 500.
    EXPECT_TRUE(lobbyrules::MayEnterRoom({2, 500}, 500, true));
    EXPECT_FALSE(lobbyrules::MayEnterRoom({2, 500}, 499, true));
    EXPECT_TRUE(lobbyrules::MayEnterRoom({4, 500}, 0, true));
}

TEST(LobbyRules, MessageCountIsABareNumber) {
    // Starts at a value no reply gives, so the 3 below must come from the call.
    long count = -1;
    EXPECT_TRUE(lobbyrules::ParseMessageCount("3", &count));
    EXPECT_EQ(count, 3);
    // Spaces and line ends around the number are allowed, other characters are not.
    EXPECT_TRUE(lobbyrules::ParseMessageCount(" 0\r\n", &count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(lobbyrules::ParseMessageCount("abc", &count));
    EXPECT_FALSE(lobbyrules::ParseMessageCount("", &count));
    EXPECT_FALSE(lobbyrules::ParseMessageCount("3x", &count));
    // Twenty digits do not fit even a 64-bit long. The reply must be refused, not cut down to the
    // largest value.
    EXPECT_FALSE(lobbyrules::ParseMessageCount("99999999999999999999", &count));
}

}  // namespace
