// The loopback web services once over real HTTP: the lobby's adverts through
// the engine's HTTP client, and the paths of the other services.
#include <httplib.h>

#include <cstring>

#include "LobbyTestSupport.h"
#include "Views/Scenes/Lobbyscene/LobbyRules.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "engine/net/HttpClient.h"
#include "engine/services/Settings.h"
#include "servers/common/AccountStore.h"
#include "servers/web/WebServer.h"

namespace {

// Checks a loopback web server over real HTTP, along with two string helpers that need no server.
// SetUp starts the server and then creates one account in the store behind it, so requests can
// name a known user. One test points the lobby's settings at the server and lets the lobby fetch
// by itself, while another sends requests with httplib directly. The base URL and port are read
// from the running server, so they can be used only after SetUp.
class WebServices : public lobbytest::LobbyFixture {
protected:
    void SetUp() override {
        lobbytest::LobbyFixture::SetUp();
        ASSERT_TRUE(web.start(0));
        user = store.create({});
    }
    void TearDown() override {
        // Every request sent to the real service comes back before the next test.
        RunUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; });
        engine().runScene(eng::Scene::create());
        // The client is a shared instance, so a backend set by one test would otherwise stay in
        // place for the next.
        eng::HttpClient::getInstance()->setBackend(nullptr);
        web.stop();
        lobbytest::LobbyFixture::TearDown();
    }
    // Opens a new connection for each call. A failed transfer yields a text that contains none of
    // the expected fragments, so the caller's search fails instead of a null result being read.
    // The HTTP status is not looked at.
    std::string Post(const std::string& path, const std::string& body) {
        httplib::Client client("127.0.0.1", web.port());
        auto res = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
        return res ? res->body : std::string("<no reply>");
    }

    // Declared before the server, which is built from it: members are destroyed in reverse order,
    // so the store outlives the server.
    loopback::AccountStore store{""};
    loopback::WebServer web{store};
    loopback::Account user;
};

TEST_F(WebServices, TheLobbyGetsItsAdvertsFromTheRealService) {
    eng::Settings::shared().setString(lobbyweb::SETTINGS_KEY_USER_SERVICE, web.baseUrl());
    eng::HttpClient::getInstance()->setBackend(eng::makeCurlHttpBackend());
    LogOn(user.userId, 100000, 0);
    // The list is global, and the wait below for a count above zero means something only if the
    // list starts empty.
    g_GlobalUnits.OnReleaseGameAdList();
    g_GlobalUnits.m_bPayGiftTaken = 1;
    CLobbyScene* lobby = EnterLobby(MSG_TYPE_FIRST_ENTRY);
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(RunUntil([] { return g_GlobalUnits.m_GameAdArray.GetCount() > 0; }));
    EXPECT_EQ(g_GlobalUnits.m_GameAdArray[0]->dwAdID, 1u);
    // A search that may match only at position 0 is a prefix test: the image address must begin
    // with this server's own base URL.
    EXPECT_EQ(std::string(g_GlobalUnits.m_GameAdArray[0]->szImageUrl).rfind(web.baseUrl(), 0), 0u);
}

TEST_F(WebServices, EveryPathAnswersWhatItsCallerReads) {
    struct Case {
        const char* path;
        std::string body;
        const char* expect;
    } const cases[] = {
        {"/Server/GetGameKindVersion", "kindid=100", "\"MaxVersion\":5"},
        {"/UserAPi/MobileExchangeRecord", "KindID=100", "\"GoodName\""},
        {"/UserAPi/CheckUserSendMsgRight", "UserID=" + std::to_string(user.userId), "\"ReturnValue\":0"},
        {"/UserAPi/CheckUserSendMsgRight", "UserID=9", "\"ReturnValue\":1"},
        {"/MobileRequestProcess.ashx", "m=GetPayProduct&payTypeID=1", "\"ProductName\":\"15万秋豆\""},
        {"/MobileRequestProcess.ashx", "m=GetAllPayType", "\"PayTypeName\""},
        {"/MobileRequestProcess.ashx", "m=GetPayRecord&username=x&kindid=100&pageindex=1&pagesize=10",
         "\"ResultCode\":1"},  // nobody of that name
        {"/AnySDK/AnyOrder.aspx", "UserID=" + std::to_string(user.userId) + "&GameCardType=2&DisplayIndex=1",
         "\"OrderNumber\""},
        {"/AnySDK/AnyOrder.aspx", "UserID=9&GameCardType=2&DisplayIndex=1", "\"ResultCode\":1"},
        {"/AnySDK/FirstRechargeByUserID.aspx", "UserID=" + std::to_string(user.userId),
         "\"FirstRecharge\":0"},
        {"/AnySDK/FirstRechargeByUserID.aspx", "UserID=1", "\"ResultCode\":1"},
    };
    // Only a fragment of each reply is compared, so other fields may change freely. A failed
    // expectation does not end the loop, and the path and body in the message tell which row
    // failed.
    for (const Case& c : cases) {
        EXPECT_NE(Post(c.path, c.body).find(c.expect), std::string::npos) << c.path << " " << c.body;
    }
    httplib::Client client("127.0.0.1", web.port());
    auto count = client.Get("/QiuMsg/GetMsgCount?username=a&sign=b");
    ASSERT_TRUE(count);
    long value = -1;
    EXPECT_TRUE(lobbyrules::ParseMessageCount(count->body, &value));
    auto picture = client.Get("/Content/images/ad1.png");
    ASSERT_TRUE(picture);
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(picture->body.substr(1, 3), "PNG");
}

// In the second form a plain search for the key would hit inside xUserID and give 1; the whole key
// gives 2. A key without an equals sign and an empty form both give an empty string.
TEST(WebForm, ValuesAreFoundByWholeKeyAndDecoded) {
    EXPECT_EQ(loopback::FormValue("m=GetPayRecord&username=a%20b&kindid=100", "username"), "a b");
    EXPECT_EQ(loopback::FormValue("xUserID=1&UserID=2", "UserID"), "2");
    EXPECT_EQ(loopback::FormValue("UserID", "UserID"), "");
    EXPECT_EQ(loopback::FormValue("", "m"), "");
}

}  // namespace

namespace {

// The three masked samples end the value in different ways: at the end of the text, at a space and
// at an ampersand. The key and everything after the value must survive, and text without such a
// key comes back unchanged.
TEST(LobbyWebLog, DigestsAndPasswordsNeverReachTheLog) {
    EXPECT_EQ(lobbyweb::MaskSecrets("http://h/QiuMsg/GetMsgCount?username=a&sign=0123abcd"),
              "http://h/QiuMsg/GetMsgCount?username=a&sign=***");
    EXPECT_EQ(lobbyweb::MaskSecrets("/MobilePay.aspx?psign=Zz%2B9 failed"),
              "/MobilePay.aspx?psign=*** failed");
    EXPECT_EQ(lobbyweb::MaskSecrets("gameID=1&PassWord=secret&UserName=b"),
              "gameID=1&PassWord=***&UserName=b");
    EXPECT_EQ(lobbyweb::MaskSecrets("nothing here"), "nothing here");
}

}  // namespace
