// The shop, the gift pack, the daily gift and the pay-type choice against
// scripted pay-service replies (good, refused, not JSON, failed, wrong
// types) and the in-process tool server: strips and their paging, both pay
// roads, one pay call per tap, the built-in list and the closing refresh.
#include "MoneyTestSupport.h"
#include "Platform/PluginChannel.h"
#include "Views/Dialogs/ChoiceRecharge.h"
#include "Views/Dialogs/PayGiftLayer.h"
#include "Views/Dialogs/ShopLayer.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/TVFocus.h"
#include "engine/text/CharMapLabel.h"
#include "platform/LocalChannelSdk.h"

namespace {

// Product lists and pay types are both fetched from this one address, so a test that needs both
// has to script the second reply after the first has arrived.
constexpr const char* kProducts = "http://pay.test/MobileRequestProcess.ashx";
constexpr const char* kOrder = "http://pay.test/AnySDK/AnyOrder.aspx";

// Builds a good reply whose rows count up together: row i has ID 20 + i, DisplayIndex i + 1 and
// the name "p" plus i. Row 1 is therefore ID 21, index 2, "p1". The tests below check these
// numbers in order bodies and page addresses, so changing a start value here breaks them.
std::string ProductRows(int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) {
        rows += std::string(i ? "," : "") + "{\"ID\":" + std::to_string(20 + i) +
                ",\"Amount\":5.5,\"BeanScore\":150000,\"DisplayIndex\":" + std::to_string(i + 1) +
                ",\"GameCardType\":2,\"ProductName\":\"p" + std::to_string(i) + "\"}";
    }
    return "{\"ResultCode\":0,\"ResultMsg\":\"\",\"ResultList\":[" + rows + "]}";
}

class ShopDialogs : public moneytest::MoneyFixture {
protected:
    // Goes through the lobby's own button handler and gives the dialog one frame to appear. The
    // result is null if no shop came up, which callers assert on. The product strip may still be
    // missing at this point, because it waits for the pay service's reply.
    CShopLayer* OpenShop(CLobbyScene* lobby) {
        lobby->onClickbtShop();
        engine().stepFrames(1);
        return engine().findByType<CShopLayer>(lobby);
    }
    // The user ID goes out as a JSON string, though the account holds it as a number.
    std::string OrderReply(uint32_t user, const char* order = "T1") {
        return "{\"ResultCode\":0,\"ResultList\":[{\"OrderNumber\":\"" + std::string(order) +
               "\",\"UserID\":\"" + std::to_string(user) + "\"}]}";
    }
};

// Each row scripts one product reply and checks three results together: the number of products
// kept, the strip with its height on the screen, and the notice shown.
TEST_F(ShopDialogs, ProductRepliesAndTheBuiltInList) {
    struct Case {
        const char* name;
        long status;
        std::string body;
        int products;
        float stripY;  // -1: no strip
        const char* toast;
    };
    // A reply that cannot be read as JSON or a failed request brings the built-in list of six. A
    // reply that is JSON but is refused, or has fields of the wrong type, brings no products and
    // no strip instead. Only the refused one has a message to show.
    const Case kCases[] = {
        {"four products", 200, ProductRows(4), 4, CShopLayer::kFetchedStripY, nullptr},
        {"not JSON", 200, "<html>", 6, CShopLayer::kBuiltInStripY, nullptr},
        {"a failed request", 500, "", 6, CShopLayer::kBuiltInStripY, nullptr},
        {"refused", 200, "{\"ResultCode\":2,\"ResultMsg\":\"暂停充值\"}", 0, -1.f, "暂停充值"},
        {"ResultCode as a string", 200, "{\"ResultCode\":\"0\",\"ResultList\":[]}", 0, -1.f, nullptr},
        {"rows of wrong types", 200,
         "{\"ResultCode\":0,\"ResultList\":[{\"ID\":\"1\",\"Amount\":1,\"BeanScore\":1,\"DisplayIndex\":1,"
         "\"GameCardType\":2,\"ProductName\":\"x\"}]}",
         0, -1.f, nullptr},
    };
    for (const Case& c : kCases) {
        // The product list is global and outlives the shop. Without this release the four products
        // of the first row would be shown again in the later rows and their replies would never be
        // asked for.
        g_GlobalUnits.OnReleasePayList();
        http->clearRules();
        http->reply("POST", kProducts, c.status, c.body);
        CLobbyScene* lobby = Lobby();
        CShopLayer* shop = OpenShop(lobby);
        ASSERT_NE(shop, nullptr) << c.name;
        // Three of the rows never get a strip, so the wait is for the end of the request and not
        // for the strip. The two frames after it let the dialog act on the reply.
        RunUntil([&] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
        engine().stepFrames(2);
        EXPECT_EQ(g_GlobalUnits.m_PayListArray.GetCount(), c.products) << c.name;
        if (c.stripY < 0) {
            EXPECT_EQ(shop->getListView(), nullptr) << c.name;
        } else {
            ASSERT_NE(shop->getListView(), nullptr) << c.name;
            EXPECT_FLOAT_EQ(shop->getListView()->getPositionY(), c.stripY) << c.name;
            EXPECT_EQ(shop->getListView()->getItemCount(), c.products) << c.name;
        }
        if (c.toast != nullptr) {
            EXPECT_TRUE(HasToast(shop, c.toast)) << c.name;
        }
        shop->onClickClose();
        engine().stepFrames(2);
    }
}

// A page is 640 wide and holds three products, so four products need two pages. Each cell is 640 /
// 3 wide with its product in the middle, 640 / 6 from the cell's left edge. Product 3 opens the
// second page and so sits at 640 + 106.67 = 746.67 in the scrolled layer.
TEST_F(ShopDialogs, FourProductsMakeTwoPagesAndTheCacheWins) {
    http->reply("POST", kProducts, 200, ProductRows(4));
    CLobbyScene* lobby = Lobby();
    CShopLayer* shop = OpenShop(lobby);
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(RunUntil([&] { return shop->getListView() != nullptr; }));
    CShopListView* strip = shop->getListView();
    EXPECT_EQ(strip->getPageCount(), 2);
    // The page marks hang under one node and are tagged by page number, so tags 0 and 1 stand for
    // the two pages.
    eng::Node* balls = strip->getChildByTag(CPagedStrip::TAG_BALLS);
    ASSERT_NE(balls, nullptr);
    EXPECT_NE(balls->getChildByTag(0), nullptr);
    EXPECT_NE(balls->getChildByTag(1), nullptr);
    // The fourth product sits at the left of page 2.
    EXPECT_FLOAT_EQ(strip->getContainLayer()->getChildByTag(3)->getPositionX(), 640.f + 640.f / 6);
    // A swipe of 51 px turns the page, one of 50 snaps back.
    const eng::Vec2 at = eng::test::EngineHarness::worldCentre(strip->getContainLayer()->getChildByTag(1));
    engine().drag(at, {at.x - 50.f, at.y});
    EXPECT_EQ(strip->getCurPage(), 0);
    // The point is a fixed place on the screen, taken before the first drag, which must have left
    // the strip on page 0 for this one to turn it to page 1.
    engine().drag(at, {at.x - 60.f, at.y});
    EXPECT_EQ(strip->getCurPage(), 1);
    // A touch that began outside the strip does not tap or turn on its end.
    const int pays = static_cast<int>(Pays().size());
    engine().drag({at.x, 2.f}, {at.x - 200.f, at.y});
    EXPECT_EQ(strip->getCurPage(), 1);
    EXPECT_EQ(static_cast<int>(Pays().size()), pays);
    shop->onClickClose();
    engine().stepFrames(2);

    // The shop opened again (for another pay type) shows the kept products.
    const int requests = SentTo("/MobileRequestProcess.ashx");
    // No reply is awaited here: the strip has to be there after two frames, built from the kept
    // list alone.
    ASSERT_TRUE(CShopLayer::OpenOnLobby(*lobby, 3));
    engine().stepFrames(2);
    CShopLayer* again = engine().findByType<CShopLayer>(lobby);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->getListView(), nullptr);
    EXPECT_EQ(again->getListView()->getItemCount(), 4);
    EXPECT_EQ(SentTo("/MobileRequestProcess.ashx"), requests);
}

// An order reply may hold several rows. The shop pays for a row that carries the player's own user
// ID, and at most once for each tap. All cases run on one open shop, so each also shows that the
// case before it left the shop usable.
TEST_F(ShopDialogs, TheOrderRoadPaysOncePerTapForTheOwnUser) {
    http->reply("POST", kProducts, 200, ProductRows(2));
    CLobbyScene* lobby = Lobby();
    CShopLayer* shop = OpenShop(lobby);
    ASSERT_TRUE(RunUntil([&] { return shop->getListView() != nullptr; }));
    struct Case {
        const char* name;
        std::string reply;
        size_t pays;
    };
    const std::string own = std::to_string(account.userId);
    // Two matching rows still give one pay call. A row for the next user ID gives none, so an
    // order made for somebody else cannot start a payment.
    const Case kCases[] = {
        {"own order", OrderReply(account.userId), 1},
        {"another user's", OrderReply(account.userId + 1), 0},
        {"two own rows",
         "{\"ResultCode\":0,\"ResultList\":[{\"OrderNumber\":\"A\",\"UserID\":\"" + own +
             "\"},{\"OrderNumber\":\"B\",\"UserID\":\"" + own + "\"}]}",
         1},
        {"refused", "{\"ResultCode\":1,\"ResultMsg\":\"下单失败\"}", 0},
        {"not JSON", "oops", 0},
    };
    for (const Case& c : kCases) {
        // Pay calls add up in this log, so it is emptied before each tap to make the count belong
        // to one case.
        app->calls.clear();
        http->reply("POST", kOrder, 200, c.reply);
        // Tag 1 is the second product, "p1" with display index 2, which is the index expected in
        // the order body after the loop.
        engine().tapNode(shop->getListView()->getContainLayer()->getChildByTag(1));
        ASSERT_TRUE(RunUntil([&] { return eng::HttpClient::getInstance()->pendingCount() == 0; })) << c.name;
        engine().stepFrames(2);
        EXPECT_EQ(Pays().size(), c.pays) << c.name;
        // Either there is no notice or it lets touches through. A blocking one left behind would
        // swallow the tap of the next case. The cast is reached only when a child with the notice
        // tag exists.
        EXPECT_EQ(
            shop->getChildByTag(uikit::kNoticeTag) == nullptr ||
                !dynamic_cast<CNoticeLayer*>(shop->getChildByTag(uikit::kNoticeTag))->isBlockingTouches(),
            true)
            << c.name;
    }
    // The order asked for the tapped product's card type and display index.
    EXPECT_EQ(http->sent().back().body, "UserID=" + own + "&GameCardType=2&DisplayIndex=2");
    app->calls.clear();
    http->reply("POST", kOrder, 200, OrderReply(account.userId, "T9"));
    // The argument is the place in the list and not the product's ID: 0 picks the row with ID 20.
    shop->getListView()->OnClickItemID(0);
    RunUntil([&] { return !Pays().empty(); });
    ASSERT_EQ(Pays().size(), 1u);
    // The pay call joins the product's name, its price with two decimals (5.5 becomes 5.50) and
    // the order number from the reply.
    EXPECT_EQ(Pays()[0], "pay p0 5.50 T9");
}

// With this channel setup a tap opens a web page that takes the payment, and no order is asked for
// beforehand.
TEST_F(ShopDialogs, TheOwnChannelOpensTheWebPayPage) {
    auto sdk = std::make_unique<platform::FakeChannelSdk>();
    sdk->config().customParam = "vornalk8";
    // The channel SDK is a global setting and takes over the object, so its config has to be
    // filled in before this call.
    platform::setChannelSdk(std::move(sdk));
    g_GlobalUnits.m_dwGameID = 101001;
    http->reply("POST", kProducts, 200, ProductRows(1));
    CLobbyScene* lobby = Lobby();
    CShopLayer* shop = OpenShop(lobby);
    ASSERT_TRUE(RunUntil([&] { return shop->getListView() != nullptr; }));
    shop->getListView()->OnClickItemID(0);
    engine().stepFrames(2);
    bool opened = false;
    // The app's log can hold other calls too, so each is searched for the address. The page gets
    // the product's ID, 20 for row 0, where the order road sends the display index.
    for (const std::string& call : app->calls) {
        opened = opened || call.find("http://pay.test/MobilePay.aspx?gameID=101001&shopID=20&kindID=100") !=
                               std::string::npos;
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(SentTo("/AnySDK/AnyOrder.aspx"), 0);
    // Taken out again, because a channel left in place would send the taps of later tests to the
    // web page as well.
    platform::setChannelSdk(nullptr);
}

TEST_F(ShopDialogs, ClosingInTheLobbyRefreshesWithoutOpeningTheBank) {
    http->reply("POST", kProducts, 200, ProductRows(1));
    CLobbyScene* lobby = Lobby();
    CShopLayer* shop = OpenShop(lobby);
    ASSERT_NE(shop, nullptr);
    // The score changes on the server's side only, while the shop is open. The client can learn of
    // it in no other way than by asking again when the shop closes.
    store.update(account.userId, [](loopback::Account& a) {
        a.score = 153000;  // a purchase the pay service credited
        return true;
    });
    shop->onClickClose();
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby) && g_GlobalUnits.m_lScore == 153000; }));
    engine().stepFrames(2);
    // The score comes back through the tool server, and its reply must not bring up the bank
    // dialog in the lobby.
    EXPECT_EQ(lobby->getChildByTag(TOOL_DIALOG_BANK), nullptr);
    EXPECT_EQ(g_GlobalUnits.m_bShopRefreshScore, 0);
}

TEST_F(ShopDialogs, TheRoomsPayButtonOpensTheSameShopOverTheRoom) {
    http->reply("POST", kProducts, 200, ProductRows(1));
    // Dialogs of the room are looked up by kind and come back as a function to call. A null here
    // would mean the shop has no opener.
    RoomDialogOpener opener = CGameRoomScene::DialogOpener(RoomDialog::Shop);
    ASSERT_NE(opener, nullptr);
    CGameRoomScene* room = CGameRoomScene::create();
    ASSERT_NE(room, nullptr);
    // The second argument is the z-order the dialog gets in the room, checked at the end.
    ASSERT_TRUE(opener(*room, 10));
    CShopLayer* shop = engine().findByType<CShopLayer>(room);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), 10);
}

// Eight products fill three pages: 0 to 2, 3 to 5, and 6 to 7. Remote focus and remote clicks both
// stop at index 5, the end of the second page.
TEST_F(ShopDialogs, TheRemoteReachesTheFirstTwoPagesOnly) {
    http->reply("POST", kProducts, 200, ProductRows(8));
    CLobbyScene* lobby = Lobby();
    CShopLayer* shop = OpenShop(lobby);
    ASSERT_TRUE(RunUntil([&] { return shop->getListView() != nullptr; }));
    shop->OnFocusShopItem(0);
    shop->OnFocusShopItem(3);
    EXPECT_EQ(shop->getListView()->getCurPage(), 1);
    shop->OnFocusShopItem(6);  // beyond the second page: not followed
    EXPECT_EQ(shop->getListView()->getCurPage(), 1);
    http->reply("POST", kOrder, 200, OrderReply(account.userId));
    // Product 7 is in the list but on the third page, so the click is dropped. The three frames
    // give a wrongly sent order time to show up.
    shop->OnClickShopItem(7);
    engine().stepFrames(3);
    EXPECT_EQ(SentTo("/AnySDK/AnyOrder.aspx"), 0);
    // Index 5 is the last one the remote can reach. The count is read with no frame in between, so
    // the order has to go out within the click itself.
    shop->OnClickShopItem(5);
    EXPECT_EQ(SentTo("/AnySDK/AnyOrder.aspx"), 1);
}

// No product list is scripted here: the pack's name, price, card type 10 and display index 1 come
// from the dialog itself. Only the order number comes from the service.
TEST_F(ShopDialogs, TheGiftPackPaysItsFixedOffer) {
    CLobbyScene* lobby = Lobby();
    lobby->onClickPayGift();
    auto* gift = dynamic_cast<CPayGiftLayer*>(lobby->getChildByTag(CLobbyScene::TAG_PAY_GIFT));
    ASSERT_NE(gift, nullptr);
    http->reply("POST", kOrder, 200, OrderReply(account.userId, "G1"));
    engine().tapNode(gift->getBuyButton());
    ASSERT_TRUE(RunUntil([&] { return !Pays().empty(); }));
    EXPECT_EQ(Pays()[0], "pay 贵族礼包 28.00 G1");
    EXPECT_EQ(http->sent().back().body,
              "UserID=" + std::to_string(account.userId) + "&GameCardType=10&DisplayIndex=1");
    // Another user's order pays nothing; the dialog stays.
    app->calls.clear();
    http->reply("POST", kOrder, 200, OrderReply(account.userId + 5));
    gift->onClickPay();
    // No pay call is expected, so there is none to wait for. The end of the request marks the
    // moment when a wrong one would have been made.
    RunUntil([&] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
    engine().stepFrames(2);
    EXPECT_TRUE(Pays().empty());
    EXPECT_EQ(lobby->getChildByTag(CLobbyScene::TAG_PAY_GIFT), gift);
}

TEST_F(ShopDialogs, TheDailyGiftClaimsClosesAndTheAdvertsFollowOnce) {
    // The client's globals and the server's account are set to the same state, one gift left and
    // not yet taken, so that the dialog opens and the server agrees to the claim.
    g_GlobalUnits.m_nPayGiftCount = 1;
    g_GlobalUnits.m_bPayGiftTaken = 0;
    store.update(account.userId, [](loopback::Account& a) {
        a.payGiftCount = 1;
        return true;
    });
    http->reply("POST", "http://user.test/UserAPi/MobileLoginAdList", 200,
                "{\"ResultCount\":0,\"Result\":[]}");
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_FIRST_ENTRY);
    engine().stepFrames(2);
    auto* gift = dynamic_cast<CGetPayGiftLayer*>(lobby->getChildByTag(TOOL_DIALOG_DAILY_GIFT));
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->getCountLabel()->getString(), "1");
    // The remote reaches it: enter on the claim button (the default cell).
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), static_cast<eng::Ref*>(gift));
    CTVFocusTool::GetTVFocusTool()->OnActionTV(3);
    ASSERT_TRUE(RunUntil([&] { return lobby->getChildByTag(TOOL_DIALOG_DAILY_GIFT) == nullptr; }));
    RunUntil([&] { return ToolDone(lobby); });
    EXPECT_EQ(g_GlobalUnits.m_bPayGiftTaken, 1);
    // The account starts with 3000, and the gift is added on the server, not just in the client's
    // display.
    EXPECT_EQ(Stored().score, 3000 + loopback::ToolServer::kDailyGiftScore);
    engine().stepFrames(3);
    // Three more frames have passed since the claim, so a second request for the adverts would be
    // counted here.
    EXPECT_EQ(SentTo("/UserAPi/MobileLoginAdList"), 1);
}

// Five types make two pages of four, each 860 wide. Unlike the shop's strip, this one shows no
// page marks. Its cells are 860 / 4 = 215 wide, so type 4 sits at 860 + 107.5 = 967.5.
TEST_F(ShopDialogs, PayTypesOpenTheShopByPosition) {
    std::string rows;
    for (int i = 0; i < 5; ++i) {
        rows += std::string(i ? "," : "") + "{\"ID\":" + std::to_string(40 + i) + ",\"PayTypeName\":\"t" +
                std::to_string(i) + "\"}";
    }
    http->reply("POST", kProducts, 200, "{\"ResultCode\":0,\"ResultList\":[" + rows + "]}");
    CLobbyScene* lobby = Lobby();
    lobby->OpenPayTypeDialog();
    auto* choice = engine().findByType<ChoiceRecharge>(lobby);
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(RunUntil([&] { return choice->getListView() != nullptr; }));
    bool asked = false;
    for (const auto& sent : http->sent()) {
        asked = asked || (sent.body == "m=GetAllPayType" && sent.tag == "POST PayType");
    }
    EXPECT_TRUE(asked);
    EXPECT_EQ(choice->getListView()->getPageCount(), 2);
    EXPECT_EQ(choice->getListView()->getChildByTag(CPagedStrip::TAG_BALLS), nullptr);
    EXPECT_FLOAT_EQ(choice->getListView()->getContainLayer()->getChildByTag(4)->getPositionX(),
                    860.f + 860.f / 8);
    // The shop fetches its products from the address that has just served the pay types, so the
    // new reply must be in place before the click.
    http->reply("POST", kProducts, 200, ProductRows(1));
    choice->getListView()->OnClickItemID(4);
    engine().stepFrames(2);
    CShopLayer* shop = engine().findByType<CShopLayer>(lobby);
    ASSERT_NE(shop, nullptr);
    // The shop gets the position plus one: position 4 gives 5, although that row's ID is 44.
    EXPECT_EQ(shop->getPayTypeId(), 5);
    EXPECT_NE(lobby->getChildren().size(), 0u);
    EXPECT_NE(engine().findByType<ChoiceRecharge>(lobby), nullptr);  // stays under the shop
}

}  // namespace
