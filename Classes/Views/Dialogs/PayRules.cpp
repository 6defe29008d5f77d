/*
 * Turns the pay service's replies into typed rows and builds the texts, addresses and layout
 * numbers of the pay dialogs, with no nodes involved. The three parsers share ReadList, which
 * checks the reply's outer shape and either records a fault or yields the list. Each parser then
 * walks the rows and skips a malformed one without giving up the rest. The remaining functions are
 * plain calculations whose results depend on their arguments and on fixed constants.
 */
#include "Views/Dialogs/PayRules.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Common/FieldText.h"
#include "Platform/PluginChannel.h"

namespace payrules {
namespace {

using Value = rapidjson::Value;

// Steps 5 and 6 of every pay-service reply: JSON, an object with an integer
// "ResultCode" of 0 and a "ResultList" array. Null (with the fault) when the
// reply goes no further.
const Value* ReadList(std::string_view body, rapidjson::Document& doc, ReplyHead* head) {
    doc.Parse(body.data(), body.size());
    if (doc.HasParseError()) {
        head->fault = Fault::NotJson;
        return nullptr;
    }
    if (!doc.IsObject() || !doc.HasMember("ResultCode") || !doc["ResultCode"].IsInt()) {
        head->fault = Fault::NoResultCode;
        return nullptr;
    }
    if (doc["ResultCode"].GetInt() != 0) {
        head->fault = Fault::ResultCode;
        if (doc.HasMember("ResultMsg") && doc["ResultMsg"].IsString()) {
            // Copied with its length because the document is gone once the parser returns.
            head->message.assign(doc["ResultMsg"].GetString(), doc["ResultMsg"].GetStringLength());
        }
        return nullptr;
    }
    if (!doc.HasMember("ResultList") || !doc["ResultList"].IsArray()) {
        head->fault = Fault::NoList;
        return nullptr;
    }
    return &doc["ResultList"];
}

// The row must already be known to be an object, which is why callers test IsObject first in the
// same condition.
bool Number(const Value& row, const char* key) {
    return row.HasMember(key) && row[key].IsNumber();
}
bool Text(const Value& row, const char* key) {
    return row.HasMember(key) && row[key].IsString();
}

// A JSON number as an unsigned word (0 for negatives and non-integers out of
// range).
uint32_t Word(const Value& v) {
    if (v.IsUint()) {
        return v.GetUint();
    }
    if (v.IsDouble()) {
        const double d = v.GetDouble();
        return d >= 0.0 && d <= 4294967295.0 ? static_cast<uint32_t>(d) : 0u;
    }
    return 0u;
}

// N is deduced from the array itself, so the size passed on cannot disagree with the field.
template <size_t N>
void PutUtf8(char (&field)[N], const Value& v) {
    PutUtf8Field(field, N, std::string_view(v.GetString(), v.GetStringLength()));
}

// A decimal id as the order reply carries it: digits only.
bool ParseId(const Value& v, int64_t* id) {
    const char* s = v.GetString();
    const size_t n = v.GetStringLength();
    if (n == 0 || n > 10) {
        return false;
    }
    int64_t value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
        value = value * 10 + (s[i] - '0');
    }
    *id = value;
    return true;
}

}  // namespace

// A reply that was valid JSON but refused the request, or had no list, does not fall back: the
// service did answer.
bool FallsBack(Fault fault) {
    return fault == Fault::NoResponse || fault == Fault::Failed || fault == Fault::NotJson;
}

ProductReply ParseProductList(std::string_view body) {
    ProductReply reply;
    rapidjson::Document doc;
    const Value* list = ReadList(body, doc, &reply);
    if (list == nullptr) {
        return reply;
    }
    for (const Value& row : list->GetArray()) {
        if (!row.IsObject() || !Number(row, "Amount") || !Number(row, "BeanScore") || !Number(row, "ID") ||
            !Number(row, "GameCardType") || !Number(row, "DisplayIndex") || !Text(row, "ProductName")) {
            continue;
        }
        CMD_GT_RequestPayListResult p;
        // Zeroes the whole record first, so that a field not assigned below holds 0 rather than
        // stack contents.
        std::memset(&p, 0, sizeof(p));
        p.dwProductID = Word(row["ID"]);
        p.dwPayProductID = p.dwProductID;
        p.dwCardType = Word(row["GameCardType"]);
        p.dwDisplayIndex = Word(row["DisplayIndex"]);
        p.fAmount = static_cast<float>(row["Amount"].GetDouble());
        p.dwBeanScore = Word(row["BeanScore"]);
        PutUtf8(p.szProductName, row["ProductName"]);
        p.dwMemberOrder = Number(row, "MemberOrder") ? Word(row["MemberOrder"]) : 0;
        p.dwMemberDay = Number(row, "MemberDay") ? Word(row["MemberDay"]) : 0;
        reply.rows.push_back(p);
    }
    return reply;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The text has the same shape as a service reply and passes ParseProductList's checks.
const std::string& BuiltInProductList() {
    static const std::string text = [] {
        // The amount is held as text and written without quotes, so "5.00" keeps its two decimals
        // and still parses as a JSON number. Mind the column order, day before order: product 15
        // has MemberDay 30 and MemberOrder 1.
        struct Row {
            int id;
            const char* amount;
            int beans;
            int index;
            int day;
            int order;
            const char* name;
        };
        static constexpr Row kRows[] = {
            {13, "5.00", 150000, 1, 0, 0, "15万秋豆"},    {14, "10.00", 300000, 2, 0, 0, "30万秋豆"},
            {15, "15.00", 450000, 3, 30, 1, "45万秋豆"},  {16, "30.00", 900000, 4, 7, 4, "90万秋豆"},
            {17, "50.00", 1500000, 5, 0, 0, "150万秋豆"}, {18, "100.00", 3000000, 6, 30, 4, "300万秋豆"},
        };
        std::string out = "{\"ResultCode\":0,\"ResultMsg\":\"成功\",\"ResultList\":[";
        bool first = true;
        for (const Row& r : kRows) {
            char row[320];
            std::snprintf(row, sizeof(row),
                          "%s{\"Amount\":%s,\"BeanScore\":%d,\"CardDescription\":\"%s\",\"DisplayIndex\":%d,"
                          "\"GameCardType\":2,\"ID\":%d,\"MemberDay\":%d,\"MemberOrder\":%d,"
                          "\"ProductName\":\"%s\"}",
                          first ? "" : ",", r.amount, r.beans, r.name, r.index, r.id, r.day, r.order, r.name);
            out += row;
            first = false;
        }
        return out + "]}";
    }();
    return text;
}

OrderReply ParseOrderReply(std::string_view body, int32_t userId) {
    OrderReply reply;
    rapidjson::Document doc;
    const Value* list = ReadList(body, doc, &reply);
    // Without a logged-on user no row may match, so the list is not searched. The fault stays None
    // in that case, so callers have to test orderNumber itself.
    if (list == nullptr || userId <= 0) {
        return reply;
    }
    for (const Value& row : list->GetArray()) {
        int64_t id = 0;
        // The id is compared as a 64-bit number, so a ten-digit id that is too large for userId
        // simply fails to match instead of wrapping round to another user.
        if (!row.IsObject() || !Text(row, "OrderNumber") || !Text(row, "UserID") ||
            !ParseId(row["UserID"], &id) || id != userId) {
            continue;
        }
        reply.orderNumber = std::string(row["OrderNumber"].GetString(), row["OrderNumber"].GetStringLength());
        break;
    }
    return reply;
}

PayTypeReply ParsePayTypes(std::string_view body) {
    PayTypeReply reply;
    rapidjson::Document doc;
    const Value* list = ReadList(body, doc, &reply);
    if (list == nullptr) {
        return reply;
    }
    for (const Value& row : list->GetArray()) {
        if (!row.IsObject() || !Number(row, "ID") || !Text(row, "PayTypeName")) {
            continue;
        }
        CMD_GP_ReqeustPayTypeResult t;
        std::memset(&t, 0, sizeof(t));
        t.dwFirst = Word(row["ID"]);
        t.dwTypeID = t.dwFirst;
        t.dwTypeID2 = t.dwFirst;
        PutUtf8(t.szPayTypeName, row["PayTypeName"]);
        reply.rows.push_back(t);
    }
    return reply;
}

std::string ProductListBody(int payTypeId) {
    return "m=GetPayProduct&payTypeID=" + std::to_string(payTypeId);
}

std::string OrderBody(int32_t userId, uint32_t cardType, uint32_t displayIndex) {
    // The longest result is 66 characters, with an 11-character negative id and two 10-digit
    // numbers, so 96 bytes are enough.
    char body[96];
    std::snprintf(body, sizeof(body), "UserID=%d&GameCardType=%u&DisplayIndex=%u", userId, cardType,
                  displayIndex);
    return body;
}

std::string WebPayPageUrl(const std::string& payServiceUrl, uint32_t gameId, uint32_t shopId) {
    char query[96];
    std::snprintf(query, sizeof(query), "%s?gameID=%u&shopID=%u&kindID=%d", PATH_WEB_PAY, gameId, shopId,
                  KIND_ID);
    std::string url = payServiceUrl + query;
    if (url.size() > WEB_PAY_URL_LIMIT) {
        url.resize(WEB_PAY_URL_LIMIT);
    }
    return url;
}

PayRoad ChooseRoad(const std::string& customParam) {
    return customParam == CHANNEL_PARAM_OWN ? PayRoad::WebPage : PayRoad::Order;
}

// An empty list still has one page. Subtracting 1 before the division keeps a full page from
// opening another: at 3 per page, 6 items give 2 pages and 7 give 3.
int PageCount(int count, int perPage) {
    if (count <= 0 || perPage <= 0) {
        return 1;
    }
    return (count - 1) / perPage + 1;
}

// The centre of a cell along the whole strip, pages side by side. With SHOP_STRIP a cell is 640 /
// 3 = 213.3 wide; index 4 is the second cell of the second page, so 213.3 + 106.7 + 640 = 960. The
// integer division index / perPage is meant to drop the remainder, and perPage must not be 0.
float CellX(int index, const StripShape& shape) {
    const float cell = shape.width / static_cast<float>(shape.perPage);
    return static_cast<float>(index % shape.perPage) * cell + cell / 2 +
           static_cast<float>(index / shape.perPage) * shape.width;
}

// The index is clamped to 0..5 so that it always names one of six pictures: 7 gives golditem5 and
// -1 gives golditem0.
std::string GoldItemPicture(int index) {
    return "image/Shop/golditem" + std::to_string(index > 5 ? 5 : (index < 0 ? 0 : index)) + ".png";
}

// Both values must match a known pair. Order 4 with 30 days gives the violet 30-day badge, while 0
// and 0, as in most built-in products, gives none.
std::string VipBadgePicture(uint32_t memberOrder, uint32_t memberDay) {
    if (memberOrder == 1 && memberDay == 30) {
        return "image/Shop/send30RedVip.png";
    }
    if (memberOrder == 1 && memberDay == 7) {
        return "image/Shop/send7RedVip.png";
    }
    if (memberOrder == 4 && memberDay == 7) {
        return "image/Shop/send7violetVip.png";
    }
    if (memberOrder == 4 && memberDay == 30) {
        return "image/Shop/send30violetVip.png";
    }
    return {};
}

std::string PayTypePicture(int index) {
    return "image/Shop/czfs0" + std::to_string(index + 1) + ".png";
}

}  // namespace payrules
