#include "servers/web/WebServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>

#include "Common/Base64.h"
#include "Common/UtilexTools.h"
#include "engine/base/Log.h"

namespace loopback {
namespace {

constexpr const char* kTag = "web-server";
constexpr const char* kJson = "application/json; charset=utf-8";

// A JSON string literal.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof(buffer), "\\u%04x", c);
                    out += buffer;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    return out + "\"";
}

std::string Result(int code, const std::string& message, const std::string& listJson) {
    return "{\"ResultCode\":" + std::to_string(code) + ",\"ResultMsg\":" + Quote(message) +
           ",\"ResultList\":" + listJson + "}";
}

struct Product {
    int id;
    double amount;
    int beans;
    int displayIndex;
    int cardType;
    int memberDay;
    int memberOrder;
    const char* name;
};
constexpr int kGiftPackCardType = 10;
constexpr int kFirstRechargeCardType = 3;
constexpr Product kProducts[] = {
    {13, 5.00, 150000, 1, 2, 0, 0, "15万秋豆"},    {14, 10.00, 300000, 2, 2, 0, 0, "30万秋豆"},
    {15, 15.00, 450000, 3, 2, 30, 1, "45万秋豆"},  {16, 30.00, 900000, 4, 2, 7, 4, "90万秋豆"},
    {17, 50.00, 1500000, 5, 2, 0, 0, "150万秋豆"}, {18, 100.00, 3000000, 6, 2, 30, 4, "300万秋豆"},
};

uint32_t UintValue(const std::string& body, const std::string& key) {
    return static_cast<uint32_t>(std::strtoul(FormValue(body, key).c_str(), nullptr, 10));
}

// The beans an order credits: a shop product by its card type and display
// index, or the gift pack; 0 for none.
int32_t BeansOf(uint32_t cardType, uint32_t displayIndex) {
    if (cardType == static_cast<uint32_t>(kGiftPackCardType)) {
        return WebServer::kGiftPackBeans;
    }
    if (cardType == static_cast<uint32_t>(kFirstRechargeCardType)) {
        return WebServer::kFirstRechargeBeans;
    }
    for (const Product& p : kProducts) {
        if (static_cast<uint32_t>(p.cardType) == cardType &&
            static_cast<uint32_t>(p.displayIndex) == displayIndex) {
            return p.beans;
        }
    }
    return 0;
}

// What an order costs, in yuan.
double AmountOf(uint32_t cardType, uint32_t displayIndex) {
    if (cardType == static_cast<uint32_t>(kGiftPackCardType)) {
        return 28.0;
    }
    if (cardType == static_cast<uint32_t>(kFirstRechargeCardType)) {
        return WebServer::kFirstRechargePrice;
    }
    for (const Product& p : kProducts) {
        if (static_cast<uint32_t>(p.cardType) == cardType &&
            static_cast<uint32_t>(p.displayIndex) == displayIndex) {
            return p.amount;
        }
    }
    return 0.0;
}

std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

std::vector<std::pair<std::string, WebServer::Order>> WebServer::paidOrders(uint32_t userId, size_t limit) {
    std::vector<std::pair<std::string, Order>> paid;
    {
        std::lock_guard<std::mutex> lock(m_ordersMutex);
        for (const auto& [number, order] : m_orders) {
            if (order.userId == userId && order.paid) {
                paid.emplace_back(number, order);
            }
        }
    }
    std::sort(paid.begin(), paid.end(),
              [](const auto& a, const auto& b) { return a.second.sequence > b.second.sequence; });
    if (paid.size() > limit) {
        paid.resize(limit);
    }
    return paid;
}

bool WebServer::creditOrder(const std::string& orderNumber) {
    Order order;
    {
        std::lock_guard<std::mutex> lock(m_ordersMutex);
        auto it = m_orders.find(orderNumber);
        if (it == m_orders.end() || it->second.paid) {
            return false;
        }
        order = it->second;
        const int32_t beans = BeansOf(order.cardType, order.displayIndex);
        if (beans <= 0) {
            return false;
        }
        const bool done = m_store.update(order.userId, [beans](Account& a) {
            // Saturates: a balance never wraps.
            const int64_t next = static_cast<int64_t>(a.score) + beans;
            if (next > INT32_MAX) {
                ENG_LOGW(kTag, "score of %u would pass its limit: kept at the limit", a.userId);
            }
            a.score = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
            return true;
        });
        if (!done) {
            return false;
        }
        it->second.paid = true;
        it->second.paidAt = Now();
    }
    ENG_LOGI(kTag, "order credited to user %u", order.userId);
    return true;
}

std::string FormValue(const std::string& body, const std::string& key) {
    size_t at = 0;
    while (at <= body.size()) {
        size_t end = body.find('&', at);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string pair = body.substr(at, end - at);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.compare(0, eq, key) == 0 && eq == key.size()) {
            return CUtilexTools::UrlDecode(pair.substr(eq + 1));
        }
        at = end + 1;
    }
    return {};
}

WebServer::WebServer(AccountStore& store) : m_store(store), m_http(std::make_unique<httplib::Server>()) {
    installRoutes();
}

WebServer::~WebServer() {
    stop();
}

bool WebServer::start(uint16_t port) {
    if (m_thread.joinable()) {
        return false;
    }
    if (port == 0) {
        const int bound = m_http->bind_to_any_port("127.0.0.1");
        if (bound <= 0) {
            return false;
        }
        m_port = static_cast<uint16_t>(bound);
    } else {
        if (!m_http->bind_to_port("127.0.0.1", port)) {
            return false;
        }
        m_port = port;
    }
    m_thread = std::thread([this] { m_http->listen_after_bind(); });
    return true;
}

void WebServer::stop() {
    if (m_thread.joinable()) {
        m_http->stop();
        m_thread.join();
    }
}

std::string WebServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void WebServer::installRoutes() {
    httplib::Server& http = *m_http;
    AccountStore& store = m_store;

    // ---- User service -------------------------------------------------------
    http.Get("/QiuMsg/GetMsgCount",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("0", "text/plain"); });
    http.Post("/UserAPi/MobileLoginAdList", [this](const httplib::Request& req, httplib::Response& res) {
        if (FormValue(req.body, "KindID") != "100") {
            res.set_content("{\"ResultCount\":0,\"Result\":[]}", kJson);
            return;
        }
        res.set_content("{\"ResultCount\":1,\"Result\":[{\"ID\":1,\"ImageUrl\":" +
                            Quote(baseUrl() + "/Content/images/ad1.png") + "}]}",
                        kJson);
    });
    // The advert picture: a 1 x 1 PNG.
    http.Get("/Content/images/ad1.png", [](const httplib::Request&, httplib::Response& res) {
        static const std::string png = base64_decode(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=");
        res.set_content(png, "image/png");
    });
    http.Post("/Server/GetGameKindVersion", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"ResultCode\":0,\"Result\":{\"MaxVersion\":5}}", kJson);
    });
    http.Post("/UserAPi/MobileExchangeRecord", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "{\"ResultCount\":1,\"Result\":[{\"ID\":1,\"UserID\":1001,\"Accounts\":\"player\",\"GoodID\":1,"
            "\"GoodName\":\"一万金币\"}]}",
            kJson);
    });
    http.Post("/UserAPi/CheckUserSendMsgRight", [&store](const httplib::Request& req,
                                                         httplib::Response& res) {
        const bool known = store.findById(UintValue(req.body, "UserID")).has_value();
        res.set_content(
            known ? "{\"ReturnValue\":0}" : "{\"ReturnValue\":1,\"ResultDescribe\":\"用户不存在\"}", kJson);
    });
    http.Post("/UserApi/PhoneBindSendCode", [](const httplib::Request& req, httplib::Response& res) {
        const std::string phone = FormValue(req.body, "phoneNo");
        if (phone.size() != 11) {
            res.set_content("{\"ResultCode\":1,\"ResultMsg\":\"手机号码格式错误\"}", kJson);
            return;
        }
        res.set_content("{\"ResultCode\":0,\"ResultMsg\":\"验证码已发送\",\"SmsID\":\"sms-" + phone + "\"}",
                        kJson);
    });
    http.Post("/UserApi/UserBindMobile", [](const httplib::Request& req, httplib::Response& res) {
        const bool ok = FormValue(req.body, "smsToken") == "sms-" + FormValue(req.body, "phoneNo") &&
                        !FormValue(req.body, "validateCode").empty();
        res.set_content(ok ? "{\"ResultCode\":0,\"ResultMsg\":\"绑定成功\",\"PhoneNo\":" +
                                 Quote(FormValue(req.body, "phoneNo")) + "}"
                           : std::string("{\"ResultCode\":1,\"ResultMsg\":\"验证码错误\"}"),
                        kJson);
    });
    http.Post("/UserApi/GetUserBindMobile", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"ResultCode\":0,\"ResultMsg\":\"\",\"BindState\":0,\"PhoneNo\":\"\"}", kJson);
    });

    // ---- Pay service ------------------------------------------------------------
    http.Post("/MobileRequestProcess.ashx", [this, &store](const httplib::Request& req,
                                                           httplib::Response& res) {
        const std::string method = FormValue(req.body, "m");
        if (method == "GetPayProduct") {
            std::ostringstream rows;
            rows << '[';
            bool first = true;
            for (const Product& p : kProducts) {
                rows << (first ? "" : ",") << "{\"ID\":" << p.id << ",\"Amount\":" << p.amount
                     << ",\"BeanScore\":" << p.beans << ",\"DisplayIndex\":" << p.displayIndex
                     << ",\"GameCardType\":" << p.cardType << ",\"MemberDay\":" << p.memberDay
                     << ",\"MemberOrder\":" << p.memberOrder << ",\"ProductName\":" << Quote(p.name)
                     << ",\"CardDescription\":" << Quote(p.name) << '}';
                first = false;
            }
            rows << ']';
            res.set_content(Result(0, "成功", rows.str()), kJson);
        } else if (method == "GetAllPayType") {
            res.set_content(
                Result(0, "成功",
                       "[{\"ID\":1,\"PayTypeName\":\"支付宝\"},{\"ID\":2,\"PayTypeName\":\"微信支付\"}]"),
                kJson);
        } else if (method == "GetPayRecord") {
            // The name as the client holds it (GB2312), form-decoded.
            const std::optional<Account> account = store.findByAccounts(FormValue(req.body, "username"));
            if (!account) {
                res.set_content(Result(1, "用户不存在", "[]"), kJson);
                return;
            }
            const uint32_t size = UintValue(req.body, "pagesize");
            std::ostringstream rows;
            rows << '[';
            bool first = true;
            for (const auto& [number, order] : paidOrders(account->userId, size == 0 ? 10 : size)) {
                rows << (first ? "" : ",") << "{\"BeanScore\":" << BeansOf(order.cardType, order.displayIndex)
                     << ",\"RechargeAmount\":" << AmountOf(order.cardType, order.displayIndex)
                     << ",\"CreateDate\":" << Quote(order.paidAt) << ",\"OrderID\":" << Quote(number) << '}';
                first = false;
            }
            rows << ']';
            res.set_content(Result(0, "成功", rows.str()), kJson);
        } else {
            res.set_content(Result(1, "无效的请求", "[]"), kJson);
        }
    });
    http.Post("/AnySDK/AnyOrder.aspx", [this, &store](const httplib::Request& req, httplib::Response& res) {
        const uint32_t user = UintValue(req.body, "UserID");
        if (!store.findById(user)) {
            res.set_content(Result(1, "用户不存在", "[]"), kJson);
            return;
        }
        Order order;
        order.userId = user;
        order.cardType = UintValue(req.body, "GameCardType");
        order.displayIndex = UintValue(req.body, "DisplayIndex");
        if (BeansOf(order.cardType, order.displayIndex) <= 0) {
            res.set_content(Result(1, "商品不存在", "[]"), kJson);
            return;
        }
        static std::atomic<uint32_t> s_order{1};
        order.sequence = s_order++;
        const std::string number = "HX" + std::to_string(user) + "-" + std::to_string(order.sequence);
        {
            std::lock_guard<std::mutex> lock(m_ordersMutex);
            m_orders[number] = order;
        }
        res.set_content(Result(0, "成功",
                               "[{\"OrderNumber\":" + Quote(number) +
                                   ",\"UserID\":" + Quote(std::to_string(user)) + "}]"),
                        kJson);
    });
    http.Post(kPayNoticePath, [this](const httplib::Request& req, httplib::Response& res) {
        const bool paid = FormValue(req.body, "PayResult") == "0";
        const bool credited = paid && creditOrder(FormValue(req.body, "OrderNumber"));
        res.set_content(credited ? "{\"ResultCode\":0}" : "{\"ResultCode\":1}", kJson);
    });
    http.Post("/AnySDK/FirstRechargeByUserID.aspx", [this, &store](const httplib::Request& req,
                                                                   httplib::Response& res) {
        const uint32_t user = UintValue(req.body, "UserID");
        if (!store.findById(user)) {
            res.set_content(Result(1, "用户不存在", "[]"), kJson);
            return;
        }
        const bool recharged = !paidOrders(user, 1).empty();
        res.set_content(
            Result(0, "成功", std::string("[{\"FirstRecharge\":") + (recharged ? "1" : "0") + "}]"), kJson);
    });
    http.Get("/MobilePay.aspx", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body>pay</body></html>", "text/html; charset=utf-8");
    });
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // The path only: queries and bodies may carry digests.
        ENG_LOGI(kTag, "%s %s -> %d", req.method.c_str(), req.path.c_str(), res.status);
    });
}

}  // namespace loopback
