// The pay dialogs' rules apart from their nodes: the pay service's JSON
// replies (products, orders, pay types, exchange records) read with every
// member's type checked, the built-in product list, the two pay roads, the
// paged strip's geometry and the pictures chosen by data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GlobalDef/StateRecords.h"

namespace payrules {

// ---- Pay service -------------------------------------------------------------------
inline constexpr const char* PATH_REQUEST_PROCESS = "/MobileRequestProcess.ashx";
inline constexpr const char* PATH_ORDER = "/AnySDK/AnyOrder.aspx";
inline constexpr const char* PATH_WEB_PAY = "/MobilePay.aspx";
inline constexpr const char* PATH_EXCHANGE_RECORDS = "/UserAPi/MobileExchangeRecord";
inline constexpr const char* HTTP_TAG_PAY_LIST = "POST PayList";
inline constexpr const char* HTTP_TAG_PAY_TYPE = "POST PayType";
inline constexpr const char* HTTP_TAG_EXCHANGE_LIST = "POST ExchangeList";
inline constexpr int KIND_ID = 100;
inline constexpr size_t WEB_PAY_URL_LIMIT = 255;

inline constexpr const char* TEXT_WAIT_PRODUCTS = "正在请求商品列表...";
inline constexpr const char* TEXT_WAIT_DATA = "正在请求数据...";
inline constexpr const char* TEXT_WAIT_PAY_TYPES = "正在请求支付列表...";

// The gift pack: one fixed offer on the order road.
inline constexpr const char* GIFT_PACK_NAME = "贵族礼包";
inline constexpr float GIFT_PACK_PRICE = 28.0f;
inline constexpr int GIFT_PACK_CARD_TYPE = 10;
inline constexpr int GIFT_PACK_DISPLAY_INDEX = 1;

// The shop's pay type from the lobby's shop button and the in-game recharge.
inline constexpr int SHOP_PAY_TYPE = 6;

// Why a reply gave nothing. The product list falls back to the built-in list
// for the first three.
enum class Fault { None, NoResponse, Failed, NotJson, NoResultCode, ResultCode, NoList };
bool FallsBack(Fault fault);

struct ReplyHead {
    Fault fault = Fault::None;
    std::string message;  // "ResultMsg" of a non-zero "ResultCode" (UTF-8 as received)
};

struct ProductReply : ReplyHead {
    std::vector<CMD_GT_RequestPayListResult> rows;
};
// A row needs "Amount", "BeanScore", "ID", "GameCardType", "DisplayIndex"
// (numbers) and "ProductName" (a string); "MemberOrder" and "MemberDay" are 0
// unless numbers. The name is cut to 31 bytes at a character boundary.
ProductReply ParseProductList(std::string_view body);
// The pay service's text that stands in when the product list cannot be had.
const std::string& BuiltInProductList();

struct OrderReply : ReplyHead {
    std::optional<std::string> orderNumber;  // of the first row for this user
};
// Rows {"OrderNumber" string, "UserID" string of a decimal id}; only the first
// row for `userId` counts, so one tap pays at most once.
OrderReply ParseOrderReply(std::string_view body, int32_t userId);

struct PayTypeReply : ReplyHead {
    std::vector<CMD_GP_ReqeustPayTypeResult> rows;
};
// Rows {"ID" number, "PayTypeName" string}; the name cut to 63 bytes.
PayTypeReply ParsePayTypes(std::string_view body);

// ---- Request bodies and the web page ------------------------------------------------
std::string ProductListBody(int payTypeId);
std::string OrderBody(int32_t userId, uint32_t cardType, uint32_t displayIndex);
// PayServiceURL + "/MobilePay.aspx?gameID=..&shopID=..&kindID=100", cut to
// 255 characters.
std::string WebPayPageUrl(const std::string& payServiceUrl, uint32_t gameId, uint32_t shopId);

// The channel's own word opens the web pay page; every other channel asks
// for an order and pays through the app.
enum class PayRoad { WebPage, Order };
PayRoad ChooseRoad(const std::string& customParam);

// ---- Texts --------------------------------------------------------------------------

// ---- Paged strips --------------------------------------------------------------------
struct StripShape {
    float width;
    float height;
    int perPage;
    float cellLift;  // cell y = height / 2 + lift
    bool balls;
};
inline constexpr StripShape SHOP_STRIP{640.f, 400.f, 3, 50.f, true};
inline constexpr StripShape EXCHANGE_STRIP{640.f, 290.f, 3, 50.f, true};
inline constexpr StripShape PAY_TYPE_STRIP{860.f, 340.f, 4, 20.f, false};

int PageCount(int count, int perPage);
float CellX(int index, const StripShape& shape);
// The remote pages the shop and the exchange strips for their first two
// pages only.
inline constexpr int FOCUS_LAST_INDEX = 5;

// ---- Pictures -------------------------------------------------------------------------
// "image/Shop/golditem%d.png", 5 for every index above 5.
std::string GoldItemPicture(int index);
// The VIP badge of a product, or empty for none.
std::string VipBadgePicture(uint32_t memberOrder, uint32_t memberDay);
// "image/Shop/czfs0%d.png" with index + 1.
std::string PayTypePicture(int index);

}  // namespace payrules
