// The loopback services behind the money dialogs: the room's in-game bank
// against the shared store, the pay service's orders and their credit by the
// channel's pay notice, and a desktop app payment that ends with the order
// credited before the client hears of it.
#include <httplib.h>

#include <cstring>

#include "../lobby/LobbyTestSupport.h"
#include "Views/Dialogs/BankRules.h"
#include "Views/Dialogs/ServiceRules.h"
#include "engine/net/HttpClient.h"
#include "platform/LocalChannelSdk.h"
#include "platform/PlatformConstants.h"
#include "servers/common/AccountStore.h"
#include "servers/common/RoomBank.h"
#include "servers/web/WebServer.h"

namespace {

// The rows run in order on one store, so each one starts from what the last left. The balances go
// from 100 and 1000 to 500 and 600 after 400 is taken out, then to 1100 and 0 after 600. Adding or
// moving a row changes what the later rows must expect.
TEST(RoomBank, QueriesAndWithdrawalsAgainstTheStore) {
    loopback::AccountStore store{""};
    // The callback sets no password, so the withdrawals below rely on the one a new account starts
    // with.
    const loopback::Account a = store.create([](loopback::Account& x) {
        x.score = 100;
        x.bankScore = 1000;
    });
    struct Case {
        const char* name;
        uint8_t op;
        uint32_t user;
        int32_t amount;
        const char* password;
        uint8_t result;
        // The balances the answer must report, not the change. A refused request from a known user
        // still reports the current ones; an unknown user gets zeros.
        int32_t score, bank;
    };
    // The two limit rows belong together: with 600 in the bank, 601 is refused and exactly 600 is
    // paid. A withdrawal of zero counts as a failure, not as an empty success.
    const Case kCases[] = {
        {"query", ROOM_BANK_QUERY, a.userId, 0, "", 0, 100, 1000},
        {"withdraw", ROOM_BANK_WITHDRAW, a.userId, 400, "123456", 0, 500, 600},
        {"wrong password", ROOM_BANK_WITHDRAW, a.userId, 100, "654321", 1, 500, 600},
        {"above the bank", ROOM_BANK_WITHDRAW, a.userId, 601, "123456", 1, 500, 600},
        {"zero", ROOM_BANK_WITHDRAW, a.userId, 0, "123456", 1, 500, 600},
        {"the whole bank", ROOM_BANK_WITHDRAW, a.userId, 600, "123456", 0, 1100, 0},
        {"unknown user", ROOM_BANK_QUERY, a.userId + 50, 0, "", 1, 0, 0},
        {"unknown operation", 7, a.userId, 1, "123456", 1, 1100, 0},
    };
    for (const Case& c : kCases) {
        const CMD_GR_BankOperate request = bankrules::MakeRoomBankRequest(c.op, c.user, c.amount, c.password);
        // The request goes in as a pointer and a byte count, which lets the check after the loop
        // pass a size shorter than the structure.
        const loopback::RoomBankAnswer answer = loopback::ServeRoomBank(store, &request, sizeof(request));
        EXPECT_EQ(answer.result.cbResult, c.result) << c.name;
        EXPECT_EQ(answer.result.dwUserID, c.user) << c.name;
        EXPECT_EQ(answer.score, c.score) << c.name;
        EXPECT_EQ(answer.bankScore, c.bank) << c.name;
        EXPECT_NE(answer.result.szText[sizeof(answer.result.szText) - 1], 1) << c.name;
    }
    // A failed withdrawal carries its text; a short request is refused.
    const CMD_GR_BankOperate bad = bankrules::MakeRoomBankRequest(ROOM_BANK_WITHDRAW, a.userId, 1, "x");
    EXPECT_STRNE(loopback::ServeRoomBank(store, &bad, sizeof(bad)).result.szText, "");
    EXPECT_EQ(loopback::ServeRoomBank(store, &bad, 20).result.cbResult, 1);
    // The refused requests moved nothing: 1100 is what the table's last good withdrawal left.
    EXPECT_EQ(store.findById(a.userId)->score, 1100);
}

class PayService : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        lobbytest::LobbyFixture::SetUp();
        // Port 0 lets the system pick a free port; Post and the notify address read the real one
        // back from the server.
        ASSERT_TRUE(web.start(0));
        user = store.create([](loopback::Account& a) { a.score = 1000; });
    }
    void TearDown() override {
        // Requests still under way are given time to end while the server can answer them. The
        // result is not checked, so the teardown goes on either way.
        RunUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
        // The client is shared by the whole process, so a backend left here would reach the next
        // test.
        eng::HttpClient::getInstance()->setBackend(nullptr);
        web.stop();
        lobbytest::LobbyFixture::TearDown();
    }
    // Uses its own blocking client, apart from the engine's, so no frames have to run. A reply
    // with any HTTP status gives its body; the placeholder stands for no response at all and holds
    // no order number, so OrderOf turns it into an empty string.
    std::string Post(const std::string& path, const std::string& body) {
        httplib::Client client("127.0.0.1", web.port());
        auto res = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
        return res ? res->body : std::string("<no reply>");
    }
    // The order number of an order reply.
    static std::string OrderOf(const std::string& reply) {
        // The key ends with the value's opening quote, so the number runs from there to the next
        // quote. The match is exact: a space after the colon would give an empty string.
        const std::string key = "\"OrderNumber\":\"";
        const size_t at = reply.find(key);
        return at == std::string::npos
                   ? std::string()
                   : reply.substr(at + key.size(), reply.find('"', at + key.size()) - at - key.size());
    }
    // Orders for the fixture's user. A refusal comes back as an empty string, which callers check
    // before they use the number.
    std::string Order(uint32_t cardType, uint32_t index) {
        return OrderOf(Post("/AnySDK/AnyOrder.aspx", "UserID=" + std::to_string(user.userId) +
                                                         "&GameCardType=" + std::to_string(cardType) +
                                                         "&DisplayIndex=" + std::to_string(index)));
    }

    // Declared before the server, which is built on it: members are destroyed in reverse order, so
    // the store outlives the server.
    loopback::AccountStore store{""};
    loopback::WebServer web{store};
    loopback::Account user;
};

TEST_F(PayService, APaidOrderIsCreditedOnce) {
    const std::string order = Order(2, 2);  // 300000 beans
    ASSERT_FALSE(order.empty());
    // A failed payment credits nothing but does not use up the order: the next notice succeeds
    // with the same number.
    EXPECT_EQ(Post(loopback::WebServer::kPayNoticePath, "OrderNumber=" + order + "&PayResult=1"),
              "{\"ResultCode\":1}");
    EXPECT_EQ(store.findById(user.userId)->score, 1000);
    EXPECT_EQ(Post(loopback::WebServer::kPayNoticePath, "OrderNumber=" + order + "&PayResult=0"),
              "{\"ResultCode\":0}");
    EXPECT_EQ(store.findById(user.userId)->score, 301000);
    // Repeating the success notice is answered with 1 and the score stays at 301000, so a notice
    // sent twice cannot pay twice.
    EXPECT_EQ(Post(loopback::WebServer::kPayNoticePath, "OrderNumber=" + order + "&PayResult=0"),
              "{\"ResultCode\":1}");
    EXPECT_EQ(store.findById(user.userId)->score, 301000);
    EXPECT_EQ(Post(loopback::WebServer::kPayNoticePath, "OrderNumber=nothing&PayResult=0"),
              "{\"ResultCode\":1}");
    // The gift pack's order.
    const std::string gift = Order(10, 1);
    ASSERT_FALSE(gift.empty());
    // Credits directly, without a notice, on top of the 301000 reached above.
    EXPECT_TRUE(web.creditOrder(gift));
    EXPECT_EQ(store.findById(user.userId)->score, 301000 + loopback::WebServer::kGiftPackBeans);
    // No order for a product the service does not sell.
    EXPECT_EQ(Order(2, 9), "");
    // The fixture's user can order this same product in the payment test below, so the refusal
    // comes from the user id.
    EXPECT_NE(
        Post("/AnySDK/AnyOrder.aspx", "UserID=1&GameCardType=2&DisplayIndex=1").find("\"ResultCode\":1"),
        std::string::npos);
}

// Reads the stored score inside the callback. Reading it after the wait would not show whether the
// credit came before the result.
struct PayRecorder : platform::PayResultListener {
    void onPayResult(int code, const std::string&, const platform::SdkParams& info) override {
        codes.push_back(code);
        // A missing order id is recorded as an empty string, so the three lists keep one entry for
        // each call.
        auto it = info.find("Order_Id");
        orders.push_back(it != info.end() ? it->second : "");
        scoreWhenTold.push_back(store != nullptr ? store->findById(userId)->score : -1);
    }
    std::vector<int> codes;
    std::vector<std::string> orders;
    std::vector<int32_t> scoreWhenTold;
    loopback::AccountStore* store = nullptr;
    uint32_t userId = 0;
};

TEST_F(PayService, ADesktopPaymentIsCreditedBeforeTheClientHears) {
    eng::HttpClient::getInstance()->setBackend(eng::makeCurlHttpBackend());
    struct Case {
        int payResult;
        bool notify;
        int32_t scoreAfter;
    };
    // All rows share one account, so the one that credits comes last: 1000 + 150000 = 151000.
    const Case kCases[] = {
        {platform::kPayCancel, true, 1000},
        {platform::kPayFail, true, 1000},
        {platform::kPaySuccess, false, 1000},  // no pay notice configured: nothing credited
        {platform::kPaySuccess, true, 151000},
    };
    for (const Case& c : kCases) {
        platform::ChannelConfig config;
        config.payResult = c.payResult;
        if (c.notify) {
            config.payNotifyUrl = web.baseUrl() + loopback::WebServer::kPayNoticePath;
        }
        platform::LocalChannelSdk sdk(config);
        sdk.loadAllPlugins();
        PayRecorder recorder;
        recorder.store = &store;
        recorder.userId = user.userId;
        // The recorder is handed over by pointer before the payment starts, so that no result can
        // be missed.
        sdk.getIAPPlugin().at("92")->setResultListener(&recorder);
        const std::string order = Order(2, 1);  // 150000 beans
        sdk.onAppPayment(order);
        // Must be fatal: without a result the lists are empty and the [0] reads below would be out
        // of range.
        ASSERT_TRUE(RunUntil([&] { return !recorder.codes.empty(); })) << c.payResult;
        EXPECT_EQ(recorder.codes[0], c.payResult);
        EXPECT_EQ(recorder.orders[0], order);
        EXPECT_EQ(recorder.scoreWhenTold[0], c.scoreAfter) << c.payResult;
        EXPECT_EQ(store.findById(user.userId)->score, c.scoreAfter);
    }
}

}  // namespace

namespace {

TEST_F(PayService, TheHistoryListsTheUsersPaidOrdersAndTheFirstRechargeCloses) {
    store.update(user.userId, [](loopback::Account& a) {
        // The name holds a & and a =, so a body built without escaping would split it into two
        // fields and ask for "p".
        a.accounts = "p&q=1";
        a.guest = false;
        return true;
    });
    const std::string state = "UserID=" + std::to_string(user.userId);
    EXPECT_TRUE(servicerules::FirstRechargeOpen(Post("/AnySDK/FirstRechargeByUserID.aspx", state)));
    const std::string body = servicerules::PayRecordBody("p&q=1");
    EXPECT_TRUE(servicerules::ParsePayRecords(Post("/MobileRequestProcess.ashx", body)).empty());
    const std::string first = Order(servicerules::FIRST_RECHARGE_CARD_TYPE, 1);
    ASSERT_FALSE(first.empty()) << "the first-recharge gift can be ordered";
    const std::string shop = Order(2, 4);
    // The first-recharge order is made and credited before the shop order, so the shop order must
    // come back as row 0.
    ASSERT_TRUE(web.creditOrder(first));
    ASSERT_TRUE(web.creditOrder(shop));
    EXPECT_EQ(store.findById(user.userId)->score, 1000 + loopback::WebServer::kFirstRechargeBeans + 900000);
    const auto rows = servicerules::ParsePayRecords(Post("/MobileRequestProcess.ashx", body));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0].szOrderID, shop.c_str()) << "newest first";
    EXPECT_EQ(rows[0].nBeanScore, 900000);
    EXPECT_EQ(servicerules::AmountText(rows[0].fRechargeAmount), "30.00");
    EXPECT_EQ(servicerules::AmountText(rows[1].fRechargeAmount), "5.00");
    // The date differs from run to run, so just its length is checked.
    EXPECT_EQ(std::strlen(rows[1].szCreateDate), 19u);
    EXPECT_FALSE(servicerules::FirstRechargeOpen(Post("/AnySDK/FirstRechargeByUserID.aspx", state)));
    // Another name, or nobody, sees nothing.
    EXPECT_TRUE(
        servicerules::ParsePayRecords(Post("/MobileRequestProcess.ashx", servicerules::PayRecordBody("p")))
            .empty());
    // An unknown user gets a closed first recharge, not an open one.
    EXPECT_FALSE(servicerules::FirstRechargeOpen(Post("/AnySDK/FirstRechargeByUserID.aspx", "UserID=99999")));
}

}  // namespace
