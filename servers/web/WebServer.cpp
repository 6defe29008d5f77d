#include "servers/web/WebServer.h"

#include <httplib.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "Common/Base64.h"
#include "Common/Convert.h"
#include "Common/UtilexTools.h"
#include "engine/base/Log.h"
#include "servers/web/QrPicture.h"

namespace loopback {
namespace {

constexpr const char* kTag = "web-server";
constexpr const char* kJson = "application/json; charset=utf-8";

// A JSON string literal.
std::string Quote(const std::string& text) {
    // Walks bytes as unsigned char: with a signed char, the bytes of UTF-8 text from 0x80 up would
    // be negative and land in the control character branch below.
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

// Builds the pay service's reply. The message is quoted here, but listJson goes in as it is, so
// the caller must pass finished JSON, "[]" for no rows.
std::string Result(int code, const std::string& message, const std::string& listJson) {
    return "{\"ResultCode\":" + std::to_string(code) + ",\"ResultMsg\":" + Quote(message) +
           ",\"ResultList\":" + listJson + "}";
}

// One row of the shop. The pair of cardType and displayIndex is what an order names, so it must
// stay unique within the table: the lookups take the first match. The member fields are only
// reported to the client; crediting an order uses beans alone.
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
// These two card types have no row in kProducts. BeansOf and AmountOf test them before the table
// and ignore the display index for them.
constexpr int kGiftPackCardType = 10;
constexpr int kFirstRechargeCardType = 3;
// Each row gives 30000 beans per yuan, for example 15.00 * 30000 = 450000. The name states the
// beans too, so a changed price or amount has to be carried through the whole row.
constexpr Product kProducts[] = {
    {13, 5.00, 150000, 1, 2, 0, 0, "15万秋豆"},    {14, 10.00, 300000, 2, 2, 0, 0, "30万秋豆"},
    {15, 15.00, 450000, 3, 2, 30, 1, "45万秋豆"},  {16, 30.00, 900000, 4, 2, 7, 4, "90万秋豆"},
    {17, 50.00, 1500000, 5, 2, 0, 0, "150万秋豆"}, {18, 100.00, 3000000, 6, 2, 30, 4, "300万秋豆"},
};

// A missing key or a value that does not start with a number gives 0, which callers then meet as
// an unknown id or product. Trailing text is ignored: "12abc" gives 12.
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
    // Card type 2 with display index 4 reaches the fourth row and gives 900000.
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
    // The cases follow the same order as in BeansOf. A product added to one function must be added
    // to the other, or the pay record would show beans and price that do not belong together.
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

// Local time as text, such as 2020-01-31 08:05:00. It uses localtime_r because localtime shares
// one static buffer, which handlers on several threads would overwrite for each other.
std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Used for the expiry of SMS codes. The steady clock never goes back, so setting the system time
// neither revives a code nor ends it early.
int64_t SteadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A random text of hex digits.
std::string RandomHex(size_t digits) {
    static const char* kDigits = "0123456789abcdef";
    std::random_device device;
    std::string out;
    for (size_t i = 0; i < digits; ++i) {
        out.push_back(kDigits[device() % 16]);
    }
    return out;
}

// Returns text rather than a number so that leading zeros survive: 004217 stays six digits long.
std::string RandomDigits(size_t digits) {
    std::random_device device;
    std::string out;
    for (size_t i = 0; i < digits; ++i) {
        out.push_back(static_cast<char>('0' + device() % 10));
    }
    return out;
}

// Timing-independent text comparison.
bool SameText(const std::string& a, const std::string& b) {
    // The length difference goes in first, since the loop covers only the shared part: "12" and
    // "123" agree in both shared bytes and still differ. The loop has no early exit, so its
    // duration does not show where the first difference lies.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

// The short form of Result for the phone routes, without the ResultList field.
std::string UserReply(int code, const std::string& message) {
    return "{\"ResultCode\":" + std::to_string(code) + ",\"ResultMsg\":" + Quote(message) + "}";
}

// The account a phone request names, when its name and password digest
// are the account's: the same test the logon makes.
std::optional<Account> PhoneRequestAccount(const AccountStore& store, const std::string& body) {
    auto account = store.findByGameId(UintValue(body, "gameID"));
    if (!account) {
        return std::nullopt;
    }
    // The form carries the name in UTF-8 while the store keeps GB2312, so it is converted before
    // the comparison. Guest accounts skip the name test.
    const std::string name = u2a(FormValue(body, "UserName").c_str());
    if (!account->guest && name != account->accounts) {
        return std::nullopt;
    }
    const std::string digest = FormValue(body, "PassWord");
    if (!account->passwordDigest.empty() && !AccountStore::DigestMatches(account->passwordDigest, digest)) {
        return std::nullopt;
    }
    // The caller gets a copy of the account. Changes to it do not reach the store, which is why
    // the binding route writes through m_store.update.
    return account;
}

// The error form of the /cgi-bin routes, whose field names differ from those of the user and pay
// services.
std::string JsonError(int code, const char* message) {
    return "{\"errcode\":" + std::to_string(code) + ",\"errmsg\":" + Quote(message) + "}";
}

}  // namespace

// Returns the user's paid orders, newest first, at most limit of them. Matching orders are copied
// under the lock, so sorting and the caller's use of the result need no lock and do not hold up a
// pay notice.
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
    // Sorts by the number given at creation, not by the time of payment. Comparing the order
    // numbers as text would not do: HX7-10 sorts before HX7-9.
    std::sort(paid.begin(), paid.end(),
              [](const auto& a, const auto& b) { return a.second.sequence > b.second.sequence; });
    if (paid.size() > limit) {
        paid.resize(limit);
    }
    return paid;
}

// Credits an order's beans to its user at most once. Returns false for an unknown order, one
// already paid, one without beans, or when the store refuses the update.
bool WebServer::creditOrder(const std::string& orderNumber) {
    Order order;
    {
        // The lock covers the paid test, the store update and the paid mark together. If it were
        // released in between, two notices for the same order could both pass the test and credit
        // it twice. The update callback must not call paidOrders or creditOrder, since this mutex
        // cannot be locked twice by one thread.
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
            // The sum is formed in 64 bits because signed 32-bit overflow is undefined. A score of
            // 2147400000 plus 150000 is 2147550000, above 2147483647, so the score ends at that
            // limit and the order still counts as credited.
            if (next > INT32_MAX) {
                ENG_LOGW(kTag, "score of %u would pass its limit: kept at the limit", a.userId);
            }
            a.score = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
            return true;
        });
        if (!done) {
            return false;
        }
        // Marked only after the store has accepted the update, so an order whose update failed
        // stays unpaid and a later notice can credit it.
        it->second.paid = true;
        it->second.paidAt = Now();
    }
    ENG_LOGI(kTag, "order credited to user %u", order.userId);
    return true;
}

// Finds the first pair with this key and returns its decoded value. Keys are compared as sent,
// without decoding. A missing key and an empty value both give an empty string, so callers cannot
// tell them apart.
std::string FormValue(const std::string& body, const std::string& key) {
    size_t at = 0;
    while (at <= body.size()) {
        size_t end = body.find('&', at);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string pair = body.substr(at, end - at);
        const size_t eq = pair.find('=');
        // Compares the whole key before the '=', so looking for "ID" does not match "UserID=5". A
        // pair without '=' is skipped.
        if (eq != std::string::npos && pair.compare(0, eq, key) == 0 && eq == key.size()) {
            return CUtilexTools::UrlDecode(pair.substr(eq + 1));
        }
        // After the last pair, end is body.size(), so this moves past the size and ends the loop.
        // For "a=1&b=2" the pairs start at 0 and 4.
        at = end + 1;
    }
    return {};
}

// Routes are registered before start can run the listener, so no handler is added while requests
// are being matched.
WebServer::WebServer(AccountStore& store) : m_store(store), m_http(std::make_unique<httplib::Server>()) {
    installRoutes();
}

// A std::thread destroyed while joinable terminates the program, so the listener has to be stopped
// and joined first.
WebServer::~WebServer() {
    stop();
}

// Returns false when already running or when the port cannot be bound. Binding happens here and
// not on the thread, so the caller learns of a failure at once.
bool WebServer::start(uint16_t port) {
    if (m_thread.joinable()) {
        return false;
    }
    if (port == 0) {
        const int bound = m_http->bind_to_any_port("127.0.0.1");
        if (bound <= 0) {
            return false;
        }
        // With port 0 the system picks the port. It is stored before the thread starts because
        // baseUrl builds links from it inside handlers.
        m_port = static_cast<uint16_t>(bound);
    } else {
        if (!m_http->bind_to_port("127.0.0.1", port)) {
            return false;
        }
        m_port = port;
    }
    // listen_after_bind blocks until stop is called, hence its own thread.
    m_thread = std::thread([this] { m_http->listen_after_bind(); });
    return true;
}

// Does nothing when the server is not running, so a call by hand followed by the destructor's is
// fine. Once it returns, the listener thread has ended.
void WebServer::stop() {
    if (m_thread.joinable()) {
        m_http->stop();
        m_thread.join();
    }
}

// Takes effect for later token requests. Tokens already issued stay in m_tokens and keep working.
// While both values are empty, the token route accepts any appid and secret.
void WebServer::setWeChatCredentials(std::string appId, std::string appSecret) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_appId = std::move(appId);
    m_appSecret = std::move(appSecret);
}

// Gives the code last issued to a game id, or an empty string when none is pending. It does not
// look at the expiry: an expired code is still returned until a binding attempt removes it.
std::string WebServer::smsCodeFor(uint32_t gameId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_smsCodes.find(gameId);
    return it == m_smsCodes.end() ? std::string() : it->second.code;
}

// Binding a phone takes two requests. The first stores a code, a token and the phone under the
// game id and returns the token; the second must bring back all three before the phone is written
// to the account.
void WebServer::installPhoneRoutes() {
    httplib::Server& http = *m_http;
    // The code goes to the log and to a file of the data folder instead of
    // a phone.
    http.Post("/UserApi/PhoneBindSendCode", [this](const httplib::Request& req, httplib::Response& res) {
        const auto account = PhoneRequestAccount(m_store, req.body);
        if (!account) {
            res.set_content(UserReply(1, "用户信息验证失败"), kJson);
            return;
        }
        const std::string phone = FormValue(req.body, "phoneNo");
        if (!CUtilexTools::CheckPhoneNo(phone)) {
            res.set_content(UserReply(1, "手机号码格式错误"), kJson);
            return;
        }
        PendingSmsCode pending;
        pending.phone = phone;
        pending.token = RandomHex(32);
        pending.code = RandomDigits(6);
        pending.expiresAt = SteadySeconds() + kSmsCodeSeconds;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Replaces the whole entry, so asking again makes the earlier code and token useless.
            // There is one pending code per game id, whatever the phone.
            m_smsCodes[account->gameId] = pending;
        }
        ENG_LOGI(kTag, "SMS code %s for %s (game id %u)", pending.code.c_str(), phone.c_str(),
                 account->gameId);
        const std::string path = m_store.filePath();
        // A store held in memory has no path and so no folder to write to; the code then goes to
        // the log only.
        if (!path.empty()) {
            const std::string folder = path.substr(0, path.find_last_of('/'));
            std::ofstream out(folder + "/" + kSmsFileName, std::ios::app);
            out << account->gameId << ' ' << phone << ' ' << pending.code << '\n';
        }
        res.set_content("{\"ResultCode\":0,\"ResultMsg\":\"验证码已发送\",\"SmsID\":" + Quote(pending.token) +
                            ",\"PhoneNo\":" + Quote(phone) + "}",
                        kJson);
    });
    http.Post("/UserApi/UserBindMobile", [this](const httplib::Request& req, httplib::Response& res) {
        const auto account = PhoneRequestAccount(m_store, req.body);
        if (!account) {
            res.set_content(UserReply(1, "用户信息验证失败"), kJson);
            return;
        }
        const std::string phone = FormValue(req.body, "phoneNo");
        const std::string token = FormValue(req.body, "smsToken");
        const std::string code = FormValue(req.body, "validateCode");
        // Stays null as long as nothing speaks against the binding. It only ever points to string
        // literals, so it remains valid after the lock is released.
        const char* refusal = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_smsCodes.find(account->gameId);
            if (it == m_smsCodes.end()) {
                // The order of these tests matters. Expiry comes first and removes the entry. A
                // wrong token or phone is refused without counting as a try, and only a wrong code
                // for the right token and phone raises wrongTries. Reaching the limit removes the
                // entry, so even the right code then needs a new request.
                refusal = "请先获取验证码!";
            } else if (it->second.expiresAt <= SteadySeconds()) {
                refusal = "验证码已失效,请重新获取";
                m_smsCodes.erase(it);
            } else if (!SameText(it->second.token, token) || it->second.phone != phone) {
                refusal = "请先获取验证码!";
            } else if (!SameText(it->second.code, code)) {
                refusal = "验证码错误";
                if (++it->second.wrongTries >= kSmsWrongTriesLimit) {
                    m_smsCodes.erase(it);
                }
            } else {
                m_smsCodes.erase(it);  // one binding per code
            }
        }
        // Runs after m_mutex is released, so the two locks are not nested here. The code is
        // already used up by now: if the update fails, the user has to ask for a new one.
        if (refusal == nullptr && !m_store.update(account->userId, [&](Account& a) {
                a.phoneNo = phone;
                return true;
            })) {
            refusal = "绑定失败";
        }
        res.set_content(refusal != nullptr ? UserReply(1, refusal) : UserReply(0, "绑定成功"), kJson);
    });
    http.Post("/UserApi/GetUserBindMobile", [this](const httplib::Request& req, httplib::Response& res) {
        const auto account = m_store.findByGameId(UintValue(req.body, "gameID"));
        if (!account) {
            res.set_content(UserReply(1, "用户不存在"), kJson);
            return;
        }
        // Reports only whether a phone is bound; the number itself is not part of the reply.
        const bool bound = !account->phoneNo.empty();
        res.set_content("{\"ResultCode\":0,\"ResultMsg\":" + Quote(bound ? "已绑定手机" : "") +
                            ",\"BindState\":" + (bound ? "1" : "0") + "}",
                        kJson);
    });
}

// Three steps depend on each other: a token from the first route is needed to create a ticket, and
// the ticket is needed to fetch the picture. Tokens and tickets are held in this object, shared by
// the handlers under m_mutex.
void WebServer::installWeChatRoutes() {
    httplib::Server& http = *m_http;
    // The public platform's token, ticket and picture endpoints.
    http.Get("/cgi-bin/token", [this](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("grant_type") != "client_credential") {
            res.set_content(JsonError(40002, "invalid grant_type"), kJson);
            return;
        }
        // Held from the credential comparison to the insert, since setWeChatCredentials may
        // replace the strings from another thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool open = m_appId.empty() && m_appSecret.empty();
        if (!open && (!SameText(req.get_param_value("appid"), m_appId) ||
                      !SameText(req.get_param_value("secret"), m_appSecret))) {
            res.set_content(JsonError(40013, "invalid appid or secret"), kJson);
            return;
        }
        const std::string token = RandomHex(40);
        m_tokens.insert(token);
        res.set_content("{\"access_token\":" + Quote(token) + ",\"expires_in\":7200}", kJson);
    });
    http.Post("/cgi-bin/qrcode/create", [this](const httplib::Request& req, httplib::Response& res) {
        rapidjson::Document doc;
        doc.Parse(req.body.data(), req.body.size());
        const rapidjson::Value* scene = nullptr;
        // Every level is tested before it is indexed because RapidJSON asserts on a missing member
        // or a wrong type. The pointer refers into doc and is valid only within this handler.
        if (!doc.HasParseError() && doc.IsObject() && doc.HasMember("action_info") &&
            doc["action_info"].IsObject() && doc["action_info"].HasMember("scene") &&
            doc["action_info"]["scene"].IsObject() && doc["action_info"]["scene"].HasMember("scene_id")) {
            scene = &doc["action_info"]["scene"]["scene_id"];
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested before the scene, so a request with both a bad token and a bad body gets 40001.
        if (m_tokens.count(req.get_param_value("access_token")) == 0) {
            res.set_content(JsonError(40001, "invalid credential"), kJson);
            return;
        }
        // Scene id 0 is refused because the picture route uses 0 to mean that the ticket was not
        // found.
        if (scene == nullptr || !scene->IsUint() || scene->GetUint() == 0) {
            res.set_content(JsonError(40053, "invalid action info"), kJson);
            return;
        }
        // Tickets carry '+' and '/' as the platform's do.
        const std::string ticket = "gQ" + RandomHex(24) + "+" + RandomHex(8) + "/" + RandomHex(4) + "==";
        m_tickets[ticket] = scene->GetUint();
        res.set_content("{\"ticket\":" + Quote(ticket) + ",\"expire_seconds\":604800}", kJson);
    });
    http.Get("/cgi-bin/showqrcode", [this](const httplib::Request& req, httplib::Response& res) {
        uint32_t sceneId = 0;
        {
            // The lock covers only the lookup; drawing and compressing the picture happens without
            // it, so other requests need not wait.
            std::lock_guard<std::mutex> lock(m_mutex);
            // The query is already decoded here. A client has to send the ticket's '+' as %2B,
            // since a bare '+' would arrive as a space and match no ticket.
            const auto it = m_tickets.find(req.get_param_value("ticket"));
            if (it != m_tickets.end()) {
                sceneId = it->second;
            }
        }
        std::vector<uint8_t> png;
        // The picture holds the scene id as decimal text, for example "1001", drawn at 8 pixels
        // per module.
        if (sceneId == 0 || !QrPng(std::to_string(sceneId), 8, &png)) {
            res.status = 404;
            res.set_content("no such ticket", "text/plain");
            return;
        }
        // Built from the iterators so that the zero bytes of the PNG are kept; a C string would
        // end at the first one.
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
}

std::string WebServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

// Called once from the constructor. Handlers read the port and the store when a request arrives,
// not when they are registered, which is why baseUrl can be used before the port is known.
void WebServer::installRoutes() {
    httplib::Server& http = *m_http;
    // Handlers capture this reference by reference, which binds to the store itself and not to the
    // local name, so it stays valid after this function returns. The store must outlive the
    // server.
    AccountStore& store = m_store;

    // ---- User service -------------------------------------------------------
    http.Get("/QiuMsg/GetMsgCount",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("0", "text/plain"); });
    http.Post("/UserAPi/MobileLoginAdList", [this](const httplib::Request& req, httplib::Response& res) {
        // Compared as text, so only exactly "100" gets the advert; a missing KindID gets the empty
        // list.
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
        // Decoded on the first request and then reused. The language makes this initialisation
        // happen once even if several threads arrive together.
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
    installPhoneRoutes();
    installWeChatRoutes();

    // ---- Pay service ------------------------------------------------------------
    http.Post("/MobileRequestProcess.ashx", [this, &store](const httplib::Request& req,
                                                           httplib::Response& res) {
        // One path serves several calls, told apart by the form field m. A missing or unknown m
        // ends in the last branch with ResultCode 1.
        const std::string method = FormValue(req.body, "m");
        if (method == "GetPayProduct") {
            std::ostringstream rows;
            rows << '[';
            bool first = true;
            for (const Product& p : kProducts) {
                // The comma goes before each row except the first, since JSON allows none after
                // the last. Amounts are printed in the stream's default form, so 5.00 goes out as
                // 5.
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
            // A missing or zero pagesize means 10 rows.
            const uint32_t size = UintValue(req.body, "pagesize");
            std::ostringstream rows;
            rows << '[';
            bool first = true;
            for (const auto& [number, order] : paidOrders(account->userId, size == 0 ? 10 : size)) {
                // Beans and price are looked up again from the product, since the order stores
                // only card type and display index. Editing a product therefore also changes how
                // its past orders are shown.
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
        // Refuses unknown products before a number is used up, so every stored order credits a
        // positive amount.
        if (BeansOf(order.cardType, order.displayIndex) <= 0) {
            res.set_content(Result(1, "商品不存在", "[]"), kJson);
            return;
        }
        // Shared by all servers in the process and raised atomically, so two requests at once get
        // different numbers. It starts at 1 in each run: the first order, if by user 1001, is
        // HX1001-1.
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
        // Only the text "0" means paid; a missing PayResult is empty and credits nothing. A
        // repeated notice for a credited order gets ResultCode 1, because creditOrder refuses it.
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
        // Limit 1 is enough, as only the existence of a paid order counts. Orders created but not
        // paid leave the answer at 0.
        const bool recharged = !paidOrders(user, 1).empty();
        res.set_content(
            Result(0, "成功", std::string("[{\"FirstRecharge\":") + (recharged ? "1" : "0") + "}]"), kJson);
    });
    http.Get("/MobilePay.aspx", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body>pay</body></html>", "text/html; charset=utf-8");
    });
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // The path only: queries and bodies may carry digests, secrets and
        // tokens.
        ENG_LOGI(kTag, "%s %s -> %d", req.method.c_str(), req.path.c_str(), res.status);
    });
}

}  // namespace loopback
