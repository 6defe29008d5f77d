// The pay dialogs' rules: the pay service's replies read with their types
// checked (good, bad, missing, wrong types), the built-in list, the roads,
// the strips' geometry and the pictures chosen by data; the exchange's phone
// check, records and marquee.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/Utf8Text.h"
#include "Views/Dialogs/ExchangeRules.h"
#include "Views/Dialogs/PayRules.h"
#include "Views/Scenes/Lobbyscene/LobbyRules.h"

namespace {

using payrules::Fault;

// The extra text lands just before the closing brace, so it has to bring its own leading comma, as
// in ,"MemberOrder":4.
std::string Row(const char* extra = "") {
    return std::string(
               "{\"ID\":13,\"Amount\":5.0,\"BeanScore\":150000,\"DisplayIndex\":1,\"GameCardType\":2,"
               "\"ProductName\":\"15万秋豆\"") +
           extra + "}";
}

// Rows are pasted in as they are, joined by commas when there are several. The message is there
// even with code 0, so a test can tell whether the code or the text decides.
std::string Reply(const std::string& rows, int code = 0) {
    return "{\"ResultCode\":" + std::to_string(code) + ",\"ResultMsg\":\"坏了\",\"ResultList\":[" + rows +
           "]}";
}

// Faults come at two levels. A problem with the reply as a whole gives a fault and no rows; a bad
// row is dropped by itself and the fault stays None. So the reply holding 3 and one good product
// yields one row.
TEST(PayRules, ProductReplies) {
    struct Case {
        const char* name;
        std::string body;
        Fault fault;
        size_t rows;
    };
    const Case kCases[] = {
        {"one good row", Reply(Row()), Fault::None, 1},
        {"not JSON", "<html>", Fault::NotJson, 0},
        {"an array", "[1,2]", Fault::NoResultCode, 0},
        {"ResultCode as a string", "{\"ResultCode\":\"0\",\"ResultList\":[]}", Fault::NoResultCode, 0},
        {"refused", Reply(Row(), 3), Fault::ResultCode, 0},
        {"no list", "{\"ResultCode\":0}", Fault::NoList, 0},
        {"list not an array", "{\"ResultCode\":0,\"ResultList\":{}}", Fault::NoList, 0},
        {"row without a name",
         Reply("{\"ID\":1,\"Amount\":1,\"BeanScore\":1,\"DisplayIndex\":1,\"GameCardType\":2}"), Fault::None,
         0},
        {"Amount as a string",
         Reply("{\"ID\":1,\"Amount\":\"5\",\"BeanScore\":1,\"DisplayIndex\":1,\"GameCardType\":2,"
               "\"ProductName\":\"x\"}"),
         Fault::None, 0},
        {"name as a number",
         Reply("{\"ID\":1,\"Amount\":5,\"BeanScore\":1,\"DisplayIndex\":1,\"GameCardType\":2,\"ProductName\":"
               "7}"),
         Fault::None, 0},
        {"a row that is not an object", Reply("3," + Row()), Fault::None, 1},
        {"two rows", Reply(Row() + "," + Row()), Fault::None, 2},
    };
    for (const Case& c : kCases) {
        const payrules::ProductReply r = payrules::ParseProductList(c.body);
        EXPECT_EQ(r.fault, c.fault) << c.name;
        EXPECT_EQ(r.rows.size(), c.rows) << c.name;
    }
    // The service's message survives a refusal, although the good row sent with it is dropped.
    EXPECT_EQ(payrules::ParseProductList(Reply(Row(), 3)).message, "坏了");
    // An unreadable or failed reply calls for the fallback. A reply that was read but refuses, or
    // has no list, does not.
    EXPECT_TRUE(payrules::FallsBack(Fault::NotJson));
    EXPECT_TRUE(payrules::FallsBack(Fault::Failed));
    EXPECT_FALSE(payrules::FallsBack(Fault::ResultCode));
    EXPECT_FALSE(payrules::FallsBack(Fault::NoList));
}

TEST(PayRules, ProductFieldsAndTheBuiltInList) {
    // The two extra fields are optional: a wrong type leaves the field at 0 and keeps the row,
    // whereas a wrong type in Amount loses the whole row.
    const auto one = payrules::ParseProductList(Reply(Row(",\"MemberOrder\":4,\"MemberDay\":\"7\"")));
    ASSERT_EQ(one.rows.size(), 1u);
    const CMD_GT_RequestPayListResult& p = one.rows[0];
    // The one ID in the row fills both product numbers.
    EXPECT_EQ(p.dwProductID, 13u);
    EXPECT_EQ(p.dwPayProductID, 13u);
    EXPECT_EQ(p.dwCardType, 2u);
    EXPECT_EQ(p.dwDisplayIndex, 1u);
    EXPECT_FLOAT_EQ(p.fAmount, 5.f);
    EXPECT_EQ(p.dwBeanScore, 150000u);
    EXPECT_STREQ(p.szProductName, "15万秋豆");
    EXPECT_EQ(p.dwMemberOrder, 4u);
    EXPECT_EQ(p.dwMemberDay, 0u);  // a string is no number

    // The built-in list is reply text too and goes through the same parser, so a slip in it would
    // show up here as a fault or a missing row.
    const auto builtIn = payrules::ParseProductList(payrules::BuiltInProductList());
    ASSERT_EQ(builtIn.fault, Fault::None);
    ASSERT_EQ(builtIn.rows.size(), 6u);
    EXPECT_EQ(builtIn.rows[0].dwProductID, 13u);
    EXPECT_EQ(builtIn.rows[5].dwProductID, 18u);
    EXPECT_FLOAT_EQ(builtIn.rows[5].fAmount, 100.f);
    EXPECT_EQ(builtIn.rows[2].dwMemberDay, 30u);
    EXPECT_EQ(builtIn.rows[3].dwMemberOrder, 4u);
    EXPECT_STREQ(builtIn.rows[4].szProductName, "150万秋豆");
}

TEST(PayRules, Utf8TextsAreCutAtCharacterBoundaries) {
    // Ten three-byte characters: 31 bytes keep ten only when all fit.
    const std::string name = "一二三四五六七八九十一";  // 33 bytes
    const auto r = payrules::ParseProductList(Reply(
        "{\"ID\":1,\"Amount\":1,\"BeanScore\":1,\"DisplayIndex\":1,\"GameCardType\":2,\"ProductName\":\"" +
        name + "\"}"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(std::string(r.rows[0].szProductName), "一二三四五六七八九十");
    // The text is five bytes long. A limit of 4 falls inside the last character, which is then
    // dropped whole, leaving two bytes; a limit of 5 just fits it.
    EXPECT_EQ(CutUtf8("ab一", 4), "ab");
    EXPECT_EQ(CutUtf8("ab一", 5), "ab一");
    EXPECT_EQ(CutUtf8("abc", 10), "abc");
    // Phone texts keep at most 18 bytes: twenty digits lose two.
    EXPECT_EQ(exchangerules::CutPhone("12345678901234567890"), "123456789012345678");
    // Sixteen digits and a three-byte character make 19 bytes, one too many, so the character goes
    // and 16 bytes remain.
    EXPECT_EQ(exchangerules::CutPhone("1234567890123456一"), "1234567890123456");
}

// A row counts when its UserID is a string, wholly decimal, equal to the given user. The first
// such row with an order number wins and later ones are ignored, so one reply leads to one payment
// at most.
TEST(PayRules, OrderRepliesPayOnceForTheOwnUser) {
    struct Case {
        const char* name;
        std::string rows;
        const char* order;  // null: none
    };
    const Case kCases[] = {
        {"own row", "{\"OrderNumber\":\"A1\",\"UserID\":\"1001\"}", "A1"},
        {"another user", "{\"OrderNumber\":\"A1\",\"UserID\":\"1002\"}", nullptr},
        {"id as a number", "{\"OrderNumber\":\"A1\",\"UserID\":1001}", nullptr},
        {"id not decimal", "{\"OrderNumber\":\"A1\",\"UserID\":\"1001x\"}", nullptr},
        {"no order number", "{\"UserID\":\"1001\"}", nullptr},
        {"two own rows: the first",
         "{\"OrderNumber\":\"A1\",\"UserID\":\"1001\"},"
         "{\"OrderNumber\":\"A2\",\"UserID\":\"1001\"}",
         "A1"},
        {"another user first",
         "{\"OrderNumber\":\"B\",\"UserID\":\"7\"},{\"OrderNumber\":\"C\",\"UserID\":\"1001\"}", "C"},
    };
    for (const Case& c : kCases) {
        const payrules::OrderReply r = payrules::ParseOrderReply(Reply(c.rows), 1001);
        if (c.order == nullptr) {
            EXPECT_FALSE(r.orderNumber.has_value()) << c.name;
        } else {
            // Fatal, because the next line reads the optional's value.
            ASSERT_TRUE(r.orderNumber.has_value()) << c.name;
            EXPECT_EQ(*r.orderNumber, c.order) << c.name;
        }
    }
    // User 0 never gets an order, even from a row that names user 0, so a client without a user id
    // cannot match by chance.
    EXPECT_FALSE(
        payrules::ParseOrderReply(Reply("{\"OrderNumber\":\"A1\",\"UserID\":\"0\"}"), 0).orderNumber);
}

TEST(PayRules, PayTypes) {
    // One of three rows is kept: the second has its ID as a string and the third has no name.
    const auto r = payrules::ParsePayTypes(
        Reply("{\"ID\":1,\"PayTypeName\":\"支付宝\"},{\"ID\":\"2\",\"PayTypeName\":\"x\"},{\"ID\":3}"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].dwTypeID, 1u);
    EXPECT_EQ(r.rows[0].cbEndFlag, 0);
    EXPECT_STREQ(r.rows[0].szPayTypeName, "支付宝");
    // The number in the file name is the index plus one behind a fixed 0, so index 9 gives 010 and
    // not 10.
    EXPECT_EQ(payrules::PayTypePicture(0), "image/Shop/czfs01.png");
    EXPECT_EQ(payrules::PayTypePicture(9), "image/Shop/czfs010.png");
}

TEST(PayRules, RoadsBodiesAndThePage) {
    EXPECT_EQ(payrules::ChooseRoad("vornalk8"), payrules::PayRoad::WebPage);
    EXPECT_EQ(payrules::ChooseRoad(""), payrules::PayRoad::Order);
    // A text the rules do not know takes the order road instead of failing.
    EXPECT_EQ(payrules::ChooseRoad("pay"), payrules::PayRoad::Order);
    // The same three fields, in the same order, as the services' test posts by hand to the order
    // page.
    EXPECT_EQ(payrules::OrderBody(1001, 10, 1), "UserID=1001&GameCardType=10&DisplayIndex=1");
    EXPECT_EQ(payrules::ProductListBody(6), "m=GetPayProduct&payTypeID=6");
    // The host, game and shop come from the caller; kindID is not an argument and comes from the
    // rules themselves.
    EXPECT_EQ(payrules::WebPayPageUrl("http://h", 7, 13),
              "http://h/MobilePay.aspx?gameID=7&shopID=13&kindID=100");
    // A text that is too long is cut to 255 characters, not refused. With a host of 300 the query
    // is lost entirely.
    EXPECT_EQ(payrules::WebPayPageUrl(std::string(300, 'h'), 7, 13).size(), 255u);
}

TEST(PayRules, StripGeometry) {
    struct Case {
        int count, perPage, pages;
    };
    // Pages are rounded up: 4 products at 3 a page need 2, and 7 need 3. An empty list still has
    // one page.
    constexpr Case kPages[] = {{1, 3, 1}, {3, 3, 1}, {4, 3, 2}, {6, 3, 2}, {7, 3, 3}, {5, 4, 2}, {0, 3, 1}};
    for (const Case& c : kPages) {
        EXPECT_EQ(payrules::PageCount(c.count, c.perPage), c.pages) << c.count << "/" << c.perPage;
    }
    // The fourth product sits at the left of page 2.
    EXPECT_FLOAT_EQ(payrules::CellX(3, payrules::SHOP_STRIP), 640.f + 640.f / 6);
    // Positions are cell centres. A 640-wide page with three cells has cells of about 213.3, so
    // the first centre is at 106.7; product 3 adds one page width and sits at about 746.7.
    EXPECT_FLOAT_EQ(payrules::CellX(0, payrules::SHOP_STRIP), 640.f / 6);
    // The fifth pay type is the first cell of page 2.
    EXPECT_FLOAT_EQ(payrules::CellX(4, payrules::PAY_TYPE_STRIP), 860.f + 860.f / 8);
    // Swipes: the strips share the room list's release rule.
    struct Swipe {
        float dx, dy;
        lobbyrules::Release release;
    };
    // The rows sit on both sides of each limit. A move of 2 on both axes is still a tap and 3 on
    // either one is not; 50 sideways snaps back and 51 turns the page, in both directions.
    constexpr Swipe kSwipes[] = {
        {2, 2, lobbyrules::Release::Tap},      {3, 0, lobbyrules::Release::SnapBack},
        {0, 3, lobbyrules::Release::SnapBack}, {50, 0, lobbyrules::Release::SnapBack},
        {51, 0, lobbyrules::Release::Swipe},   {-51, 0, lobbyrules::Release::Swipe}};
    for (const Swipe& s : kSwipes) {
        EXPECT_EQ(lobbyrules::ClassifyRelease(s.dx, s.dy), s.release) << s.dx << "," << s.dy;
    }
}

TEST(PayRules, Pictures) {
    EXPECT_EQ(payrules::GoldItemPicture(0), "image/Shop/golditem0.png");
    // An index of 8 is brought down to picture 5 and does not go into the name as it is.
    EXPECT_EQ(payrules::GoldItemPicture(8), "image/Shop/golditem5.png");
    struct Badge {
        uint32_t order, day;
        const char* picture;
    };
    // Order 1 gives the red badge and order 4 the violet one, each for 7 or 30 days. Other orders
    // give an empty name even when the days are valid.
    constexpr Badge kBadges[] = {{1, 30, "image/Shop/send30RedVip.png"},
                                 {1, 7, "image/Shop/send7RedVip.png"},
                                 {4, 7, "image/Shop/send7violetVip.png"},
                                 {4, 30, "image/Shop/send30violetVip.png"},
                                 {0, 30, ""},
                                 {2, 30, ""}};
    for (const Badge& b : kBadges) {
        EXPECT_EQ(payrules::VipBadgePicture(b.order, b.day), b.picture) << b.order << "/" << b.day;
    }
}

TEST(ExchangeRules, PhoneNumbers) {
    struct Case {
        const char* text;
        bool valid;
    };
    // A valid number has eleven digits and starts with 1. The rows with a trailing space and with
    // a plus sign are eleven characters long, so length alone would let them pass; nothing is
    // trimmed first.
    constexpr Case kCases[] = {{"13800138000", true},
                               {"23800138000", false},
                               {"1380013800", false},
                               {"138001380001", false},
                               {"1380013800 ", false},
                               {"+3800138000", false},
                               {"", false}};
    for (const Case& c : kCases) {
        EXPECT_EQ(exchangerules::PhoneValid(c.text), c.valid) << c.text;
    }
}

TEST(ExchangeRules, RecordsAndTheMarquee) {
    exchangerules::Records records{};
    std::string rows;
    // Twelve rows with ids 1 to 12 and names p0 to p11, so slot 9 must hold id 10 and "p9".
    for (int i = 0; i < 12; ++i) {
        rows += std::string(i ? "," : "") + "{\"ID\":" + std::to_string(i + 1) +
                ",\"UserID\":1,\"Accounts\":\"p" + std::to_string(i) + "\",\"GoodID\":1,\"GoodName\":\"g\"}";
    }
    ASSERT_TRUE(exchangerules::ParseRecords("{\"ResultCount\":12,\"Result\":[" + rows + "]}", &records));
    EXPECT_EQ(records[9].id, 10);
    EXPECT_STREQ(records[9].accounts, "p9");
    // A row without a goods name leaves its slot as it was.
    ASSERT_TRUE(exchangerules::ParseRecords(
        "{\"ResultCount\":2,\"Result\":[{\"ID\":5,\"UserID\":1,\"Accounts\":\"q\",\"GoodID\":1},"
        "{\"ID\":6,\"UserID\":1,\"Accounts\":\"r\",\"GoodID\":1,\"GoodName\":\"h\"}]}",
        &records));
    // The array is the one filled by the first reply, so slot 0 still shows id 1 and not 5. The
    // second row stays in slot 1: a skipped row does not move the later ones up.
    EXPECT_EQ(records[0].id, 1);
    EXPECT_EQ(records[1].id, 6);
    // The count must be a number above zero. Zero, a count sent as a string and text that is not
    // JSON all return false.
    EXPECT_FALSE(exchangerules::ParseRecords("{\"ResultCount\":0,\"Result\":[]}", &records));
    EXPECT_FALSE(exchangerules::ParseRecords("{\"ResultCount\":\"3\",\"Result\":[]}", &records));
    EXPECT_FALSE(exchangerules::ParseRecords("nope", &records));

    exchangerules::Records two{};
    two[0].id = 1;
    std::strcpy(two[0].accounts, "ann");
    std::strcpy(two[0].goodsName, "一万金币");
    // The goods name is set on purpose, to show that the id alone decides whether a record is left
    // out.
    two[1].id = 0;  // no id: left out
    std::strcpy(two[1].goodsName, "x");
    two[2].id = 3;
    std::strcpy(two[2].accounts, "bob");
    std::strcpy(two[2].goodsName, "卡");
    // Five spaces follow each entry, the last one included. The record between ann and bob leaves
    // no gap of its own.
    EXPECT_EQ(exchangerules::MarqueeText(two),
              "玩家[ann] 刚刚兑换了 [一万金币]     玩家[bob] 刚刚兑换了 [卡]     ");
    EXPECT_EQ(exchangerules::MarqueeText(exchangerules::Records{}), "");
    // Each step moves the text 2 to the left. It starts again at 684 once its position is below
    // minus its width: with a width of 100, -101 restarts, while -100 still moves on to -102.
    EXPECT_FLOAT_EQ(exchangerules::RollX(10, 100), 8.f);
    EXPECT_FLOAT_EQ(exchangerules::RollX(-101, 100), 684.f);
    EXPECT_FLOAT_EQ(exchangerules::RollX(-100, 100), -102.f);
}

TEST(ExchangeRules, GoodsRoads) {
    // With a first value of 0 or -3 the goods take the score road. With 1 the second value
    // decides: 3 asks for a phone and 0 leads nowhere.
    EXPECT_EQ(exchangerules::RoadOf(0, 1), exchangerules::GoodsRoad::Score);
    EXPECT_EQ(exchangerules::RoadOf(-3, 1), exchangerules::GoodsRoad::Score);
    EXPECT_EQ(exchangerules::RoadOf(1, 3), exchangerules::GoodsRoad::Phone);
    EXPECT_EQ(exchangerules::RoadOf(1, 0), exchangerules::GoodsRoad::None);
}

}  // namespace
