// The logon scene's further roads that no control starts: the registration
// dialog (its checks, the name check and a registration that logs the new
// account on), the channel's own logon with and without the WeChat profile,
// the quick logon with a platform id, and the client-version check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/MD5.h"
#include "LogonTestSupport.h"
#include "Platform/PluginChannel.h"
#include "Views/Scenes/Logonscene/LogonLayer.h"
#include "Views/Scenes/Logonscene/LogonRules.h"
#include "Views/Scenes/Logonscene/RegisterLayer.h"
#include "Widgets/ModalDialogLayer.h"
#include "engine/net/HttpResponse.h"
#include "platform/LocalChannelSdk.h"

namespace {

using logontest::LogonFixture;
using namespace logonrules;

// The length check counts UTF-8 bytes, three for each of these ideographs, so the two names lie on
// either side of its limit of 16.
const std::string kFiveHan = "汉字五个字";   // 15 bytes
const std::string kSixHan = "汉字六个字啊";  // 18 bytes

TEST(RegisterRules, ChecksRunInOrderAndTheFirstFailureSpeaks) {
    // A null refusal means that the input is accepted. The second row has an empty confirmation
    // that also differs from the password, and the empty-field text must win. The rows with 16 and
    // 17 characters mark the upper limits, those with five and six digits the lower limit of the
    // password.
    const struct {
        std::string account, password, confirm;
        const char* refusal;
    } cases[] = {
        {"", "secret1", "secret1", TEXT_REGISTER_EMPTY},
        {"abcd", "secret1", "", TEXT_REGISTER_EMPTY},
        {"abc", "secret1", "secret1", TEXT_REGISTER_ACCOUNT_LENGTH},
        {"abcd", "secret1", "secret1", nullptr},
        {"abcdefghijklmnop", "secret1", "secret1", nullptr},
        {"abcdefghijklmnopq", "secret1", "secret1", TEXT_REGISTER_ACCOUNT_LENGTH},
        {kFiveHan, "secret1", "secret1", nullptr},
        {kSixHan, "secret1", "secret1", TEXT_REGISTER_ACCOUNT_LENGTH},
        {"abcd", "12345", "12345", TEXT_REGISTER_PASSWORD_LENGTH},
        {"abcd", "123456", "123456", nullptr},
        {"abcd", "1234567890123456", "1234567890123456", nullptr},
        {"abcd", "12345678901234567", "12345678901234567", TEXT_REGISTER_PASSWORD_LENGTH},
        {"abcd", "secret1", "secret2", TEXT_REGISTER_CONFIRM},
        // The name pattern covers the whole text: leading marks fail.
        {"!!!!abcd", "secret1", "secret1", TEXT_REGISTER_ACCOUNT_PATTERN},
        {"ab cd", "secret1", "secret1", TEXT_REGISTER_ACCOUNT_PATTERN},
        // Two ideographs are six bytes but two characters.
        {"汉字", "secret1", "secret1", TEXT_REGISTER_ACCOUNT_PATTERN},
        // A character outside the password set fails last.
        {"abcd", "secret 1", "secret 1", TEXT_REGISTER_PASSWORD_PATTERN},
        {"abcd", "密码密码", "密码密码", TEXT_REGISTER_PASSWORD_PATTERN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account + " / " + c.password + " / " + c.confirm);
        const char* refusal = RegisterRefusal(c.account, c.password, c.confirm);
        if (c.refusal == nullptr) {
            // The message is streamed only when the check fails, and then refusal is not null.
            EXPECT_EQ(refusal, nullptr) << refusal;
        } else {
            EXPECT_STREQ(refusal, c.refusal);
        }
    }
    // An empty name has a text of its own here, other than the registration's text for an empty
    // field.
    EXPECT_STREQ(CheckNameRefusal(""), TEXT_CHECK_NAME_EMPTY);
    EXPECT_STREQ(CheckNameRefusal("abc"), TEXT_REGISTER_ACCOUNT_LENGTH);
    EXPECT_EQ(CheckNameRefusal("!!!!"), nullptr) << "the name check tests the length only";
}

TEST(RegisterRules, AccountNamesAreWholeTextsOfFourToSixteenCharacters) {
    // The count here is in characters, so four ideographs pass although they take 12 bytes, and a
    // single one fails with its three. The characters 一 and 龥 are U+4E00 and U+9FA5, the two ends
    // of the accepted ideographs. Broken UTF-8 is refused: EA opens a three-byte character, and
    // four of them in a row have no following bytes.
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"Player01", true},
        {"abc", false},
        {"汉字汉字", true},
        {"一龥龥一", true},
        {"\xE4\xB8\x80", false},
        {"abcdefghijklmnop", true},
        {"abcdefghijklmnopq", false},
        {"abcd!", false},
        {"\xE3\x80\x80"
         "abcd",
         false},                // ideographic space
        {"ab\xE4\xB8", false},  // cut character
        {"\xEA\xEA\xEA\xEA", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckAccountName(c.name), c.ok) << c.name;
    }
}

// Just the two listed names are barred, and an empty name passes. The scene test further down
// feeds the same two names in through the SDK's customParam.
TEST(ChannelRules, TheOwnAndThePayChannelsNeverLogOnThroughThePlugin) {
    EXPECT_FALSE(ChannelLogonAllowed("vornalk8"));
    EXPECT_FALSE(ChannelLogonAllowed("pay"));
    EXPECT_TRUE(ChannelLogonAllowed(""));
    EXPECT_TRUE(ChannelLogonAllowed("other"));
}

TEST(ChannelRules, TheWeChatProfileIsReadWithItsTypesAndCutToItsFields) {
    // Both texts are longer than their fields: 40 bytes of nickname are cut to 31, and 7 + 300 =
    // 307 bytes of address to 255.
    const std::string longNick(40, 'n');
    const std::string longUrl = "http://" + std::string(300, 'u');
    using R = WeChatInfo::Result;
    // The result has to be a number: the text "0" and the array count as no result, while a number
    // other than 0 is a failure whose nickname is dropped. An avatarUrl of the wrong type leaves
    // the address empty but does not spoil the profile.
    const struct {
        std::string json;
        R result;
        std::string nick;
        size_t urlLength;
    } cases[] = {
        {"not json", R::ParseError, "", 0},
        {"{\"nickname\":\"a\"}", R::NoResult, "", 0},
        {"[1]", R::NoResult, "", 0},
        {"{\"result\":\"0\"}", R::NoResult, "", 0},
        {"{\"result\":1,\"nickname\":\"a\"}", R::Failed, "", 0},
        {"{\"result\":0,\"nickname\":\"" + longNick + "\",\"avatarUrl\":\"" + longUrl + "\"}", R::Ok,
         std::string(31, 'n'), 255},
        // Eleven ideographs are 33 bytes: ten whole ones fit in 31.
        {"{\"result\":0,\"nickname\":\"一二三四五六七八九十百\",\"avatarUrl\":7}", R::Ok,
         "一二三四五六七八九十", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 60));
        const WeChatInfo info = ParseWeChatInfo(c.json);
        EXPECT_EQ(info.result, c.result);
        EXPECT_EQ(info.nickName, c.nick);
        EXPECT_EQ(info.faceURL.size(), c.urlLength);
    }
}

TEST(ChannelRules, OnlyANewerVersionOffersTheUpdate) {
    // The client counts as version 5 here, so 5 brings no update and 6 does. A ResultCode other
    // than the number 0, a MaxVersion that is missing or a text, or a body that is no such object
    // all mean no update, so a bad answer never raises the box.
    const struct {
        const char* body;
        bool update;
    } cases[] = {
        {"{\"ResultCode\":0,\"Result\":{\"MaxVersion\":4}}", false},
        {"{\"ResultCode\":0,\"Result\":{\"MaxVersion\":5}}", false},
        {"{\"ResultCode\":0,\"Result\":{\"MaxVersion\":6}}", true},
        {"{\"ResultCode\":1,\"Result\":{\"MaxVersion\":6}}", false},
        {"{\"ResultCode\":0,\"Result\":{}}", false},
        {"{\"ResultCode\":0,\"Result\":{\"MaxVersion\":\"6\"}}", false},
        {"{\"ResultCode\":0,\"Result\":[6]}", false},
        {"{\"ResultCode\":\"0\",\"Result\":{\"MaxVersion\":6}}", false},
        {"6", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionNeedsUpdate(c.body), c.update) << c.body;
    }
}

// Adds a fake channel SDK to the logon fixture. A test sets the SDK's config, calls a handler of
// the scene directly, and then reads the last packet the server received to see what was sent.
class RegisterChannelTest : public LogonFixture {
protected:
    void SetUp() override {
        LogonFixture::SetUp();
        auto sdk = std::make_unique<platform::FakeChannelSdk>();
        m_sdk = sdk.get();
        // The SDK must be in place before loadPlugins, which takes its plug-ins from it. The raw
        // pointer is taken first because the move empties sdk.
        platform::setChannelSdk(std::move(sdk));
        PluginChannel::getInstance()->loadPlugins();
        // This flag is global and the WeChat logon sets it to 1, so it is reset at both ends. Left
        // over, it would make a later channel logon ask for a profile.
        g_GlobalUnits.m_bWeChatLogon = 0;
    }
    void TearDown() override {
        // The base goes first, so that the scene leaves the stage while the plug-in wrappers still
        // have their SDK.
        LogonFixture::TearDown();
        // The wrappers keep plug-in pointers of this SDK: drop them with it.
        Share::getInstance()->purge();
        Push::getInstance()->purge();
        PluginChannel::getInstance()->purge();
        Analytics::getInstance()->purge();
        platform::setChannelSdk(nullptr);
        g_GlobalUnits.m_bWeChatLogon = 0;
    }
    CRegisterLayer* OpenRegister() {
        m_logon = RunLogon();
        // The handler is called directly because no control leads to it. The result is null when
        // no dialog came up, so callers assert on it.
        m_logon->onClickRegister();
        engine().stepFrames(1);
        return engine().findByType<CRegisterLayer>();
    }
    static void Fill(CRegisterLayer* dialog, const std::string& account, const std::string& password,
                     const std::string& confirm) {
        dialog->getAccountBox()->setText(account);
        dialog->getPasswordBox()->setText(password);
        dialog->getConfirmBox()->setText(confirm);
    }
    const loopback::Packet* LastRequest() {
        // The received packets are kept in m_frames so that the returned pointer outlives this
        // call. The next call replaces them and makes an earlier pointer invalid.
        m_frames = server().transport().received();
        return m_frames.empty() ? nullptr : &m_frames.back().packet;
    }
    platform::FakeChannelSdk* m_sdk = nullptr;
    // Set by OpenRegister only, and usable only while that logon scene lives. After the change to
    // the lobby it must not be followed.
    LogonScene* m_logon = nullptr;
    std::vector<loopback::Received> m_frames;
};

TEST_F(RegisterChannelTest, TheRegisterHandlerOpensTheDialogOnceWithItsBoxes) {
    CRegisterLayer* dialog = OpenRegister();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), m_logon);
    EXPECT_EQ(dialog->getLocalZOrder(), 2);
    m_logon->onClickRegister();
    engine().stepFrames(1);
    // The children are counted, because a search by type would hand back one dialog even if the
    // second call had added another.
    int dialogs = 0;
    for (eng::Node* child : m_logon->getChildren()) {
        dialogs += dynamic_cast<CRegisterLayer*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(dialog->getAccountBox()->getMaxLength(), 16);
    EXPECT_EQ(dialog->getPasswordBox()->getMaxLength(), 16);
    EXPECT_EQ(dialog->getConfirmBox()->getInputFlag(), eng::EditBoxInputFlag::Password);
    ASSERT_NE(dialog->getFocusItem(), nullptr);
    EXPECT_TRUE(dialog->isListeningKeys());
}

TEST_F(RegisterChannelTest, ARefusedCheckToastsOnTheDialogAndSendsNothing) {
    CRegisterLayer* dialog = OpenRegister();
    ASSERT_NE(dialog, nullptr);
    Fill(dialog, "abcd", "secret1", "secret2");
    dialog->onRegister();
    Settle(5);
    EXPECT_TRUE(NoticeSays(dialog, TEXT_REGISTER_CONFIRM));
    // No socket exists, so the refusal came before any connection was tried.
    EXPECT_EQ(m_logon->getLogonSocket(), nullptr);
    EXPECT_EQ(engine().findByType<CRegisterLayer>(), dialog);
}

TEST_F(RegisterChannelTest, ARegistrationLogsTheNewAccountOnAndSavesIt) {
    CRegisterLayer* dialog = OpenRegister();
    ASSERT_NE(dialog, nullptr);
    // The name mixes both kinds of characters: three ideographs and three letters are 3 × 3 + 3 =
    // 12 bytes, but six characters, so it passes the byte limit and the pattern.
    Fill(dialog, "新玩家abc", "secret1", "secret1");
    dialog->onRegister();
    // No frame is stepped before this check, so the dialog has to leave within onRegister itself,
    // not when the server answers.
    EXPECT_EQ(engine().findByType<CRegisterLayer>(), nullptr) << "the dialog goes";
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
    const loopback::Packet* request = LastRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->sub, LOGON_REQUEST_REGISTER);
    char digest[33];
    CMD5Encrypt::EncryptData("secret1", digest);
    // The digest lies as zero-terminated text 36 bytes into the packet's data.
    EXPECT_STREQ(reinterpret_cast<const char*>(request->data.data() + 36), digest)
        << "the password travels as its digest";
    // The store and the globals hold the name in the converted encoding, hence u2a for the search
    // and a2u for the comparison. The settings keep it in UTF-8, and the last line compares it as
    // it is.
    const auto stored = server().accounts().find(u2a("新玩家abc"), false);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->passwordDigest, digest);
    EXPECT_EQ(a2u(g_GlobalUnits.m_szAccounts), "新玩家abc");
    EXPECT_EQ(settings().getString(KEY_USER_NAME_0), "新玩家abc");
}

TEST_F(RegisterChannelTest, ATakenOrRefusedNameStaysOnTheLogonScene) {
    AddAccount("taken01", "secret1");
    LogonScene* logon = RunLogon();
    // Calling the scene directly goes round the dialog and its checks, so the answer has to come
    // from the server, and it appears on the scene and not on a dialog.
    logon->onRequestRegister("taken01", "secret1");
    ASSERT_TRUE(RunUntil([&] { return NoticeSays(logon, logonserver::kTextAccountTaken); }));
    // A client that skips its own checks meets the server's.
    logon->onRequestRegister("!!!!abcd", "secret1");
    ASSERT_TRUE(RunUntil([&] { return NoticeSays(logon, logonserver::kTextAccountRefused); }));
    // A refused name must leave no account behind.
    EXPECT_FALSE(server().accounts().find("!!!!abcd", false).has_value());
    EXPECT_FALSE(InLobby());
}

TEST_F(RegisterChannelTest, TheNameCheckAsksTheServerAndShowsItsAnswer) {
    AddAccount("taken01", "secret1");
    CRegisterLayer* dialog = OpenRegister();
    ASSERT_NE(dialog, nullptr);
    dialog->getAccountBox()->setText("abc");
    dialog->onCheckName();
    // A name that is too short is refused on the dialog at once, so no frames are run before this
    // check.
    EXPECT_TRUE(NoticeSays(dialog, TEXT_REGISTER_ACCOUNT_LENGTH));
    dialog->getAccountBox()->setText("taken01");
    dialog->onCheckName();
    // The server's answer, unlike the local refusal, appears on the logon scene's own notice and
    // takes some frames to arrive.
    ASSERT_TRUE(RunUntil([&] { return NoticeSays(m_logon, logonserver::kTextAccountTaken); }));
    dialog->getAccountBox()->setText("free0001");
    dialog->onCheckName();
    // The notice of the previous name may still be showing, so the wait is for this exact text and
    // not just for some notice.
    ASSERT_TRUE(RunUntil([&] { return NoticeSays(m_logon, logonserver::kTextAccountFree); }));
    EXPECT_EQ(engine().findByType<CRegisterLayer>(), dialog) << "the dialog stays for the registration";
}

TEST_F(RegisterChannelTest, ClosingGoesBackToTheAccountDialog) {
    CRegisterLayer* dialog = OpenRegister();
    ASSERT_NE(dialog, nullptr);
    dialog->onClickClose();
    engine().stepFrames(1);
    EXPECT_EQ(engine().findByType<CRegisterLayer>(), nullptr);
    // The account dialog must be back after the close, or the player would be left on the scene
    // without either dialog.
    EXPECT_NE(engine().findByType<CLogonLayer>(), nullptr);
}

TEST_F(RegisterChannelTest, TheChannelLogonSendsTheChannelsIdsAndEntersTheLobby) {
    m_sdk->config().channelId = "000255";
    m_sdk->config().userId = "chan-user-7";
    m_sdk->config().loginResult = 2;
    LogonScene* logon = RunLogon();
    // True asks the SDK for a login. Its result comes back to the scene, which then sends the
    // request, so only this one call is needed to reach the lobby.
    logon->onConnectChannel(true);
    EXPECT_EQ(PluginChannel::getInstance()->GetCurrentScene(), logon);
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
    const loopback::Packet* request = LastRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->sub, LOGON_REQUEST_CHANNEL);
    // The size is asserted first, so that the copy below can't read past the end of the packet.
    ASSERT_EQ(request->data.size(), sizeof(CMD_GP_RequestChannelLogon));
    CMD_GP_RequestChannelLogon sent;
    std::memcpy(&sent, request->data.data(), sizeof(sent));
    EXPECT_STREQ(sent.szChannelID, "000255");
    EXPECT_STREQ(sent.szChannelUserID, "chan-user-7");
    // The device id travels in the password field, and the nickname stays empty because this is
    // not a WeChat logon.
    EXPECT_STREQ(sent.szPassword, logontest::kDeviceId);
    EXPECT_STREQ(sent.szNickName, "");
    const int first = g_GlobalUnits.m_dwUserID;
    EXPECT_GT(first, 0);
    // The channel object outlives the scene, so a pointer kept after the change to the lobby would
    // dangle.
    EXPECT_EQ(PluginChannel::getInstance()->GetCurrentScene(), nullptr)
        << "the scene that left is no longer the channel's";
    // The same channel player gets the same account again.
    engine().runScene(LogonScene::scene());
    engine().stepFrames(1);
    // The SDK's config has not changed, so this second scene sends the same channel id and user
    // id. The server must then answer with the first user id instead of making another account.
    engine().findByType<LogonScene>()->onConnectChannel(true);
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
    EXPECT_EQ(g_GlobalUnits.m_dwUserID, first);
}

TEST_F(RegisterChannelTest, TheOwnOrPayChannelNeitherLogsInNorTakesAResult) {
    for (const char* param : {"pay", "vornalk8"}) {
        m_sdk->config().customParam = param;
        // The recorded calls are cleared for each name, so that the second round is not judged by
        // the calls of the first.
        m_sdk->clearCalls();
        LogonScene* logon = RunLogon();
        logon->onConnectChannel(true);
        // True would ask for a login and false for a logout. With these names neither may reach
        // the SDK.
        logon->onConnectChannel(false);
        EXPECT_FALSE(m_sdk->wasCalled("user.login")) << param;
        EXPECT_FALSE(m_sdk->wasCalled("user.callFunction logout")) << param;
        // A login result handed to the scene directly is ignored too, so no socket is opened.
        logon->onRequestChannelLogon(true);
        EXPECT_EQ(logon->getLogonSocket(), nullptr) << param;
    }
}

TEST_F(RegisterChannelTest, TheWeChatProfileGoesIntoTheRequestOrStopsTheAttempt) {
    m_sdk->config().loginResult = 2;
    LogonScene* logon = RunLogon();
    logon->onClickWXLogon();
    EXPECT_EQ(g_GlobalUnits.m_bWeChatLogon, 1);
    EXPECT_TRUE(m_sdk->wasCalled("user.login"));
    // The login result arrives over the next frames, and only then is the profile asked for.
    Settle(3);
    EXPECT_TRUE(m_sdk->wasCalled("user.callStringFunction getUserInfo"));

    // From here the test plays the end of the login itself: it changes the profile and reports the
    // result to the scene. A profile without a result stops silently, one with result 3 stops with
    // a notice, and both leave the socket null.
    m_sdk->config().userInfo = "{\"uid\":\"x\"}";
    logon->onRequestChannelLogon(true);
    EXPECT_EQ(logon->getLogonSocket(), nullptr) << "no result: nothing";
    EXPECT_EQ(NoticeText(logon), "");
    m_sdk->config().userInfo = "{\"result\":3}";
    logon->onRequestChannelLogon(true);
    EXPECT_EQ(logon->getLogonSocket(), nullptr);
    EXPECT_TRUE(NoticeSays(logon, TEXT_WECHAT_INFO_FAILED));
    logon->onRequestChannelLogon(false);
    EXPECT_EQ(NoticeText(logon), "") << "a failed login only clears the notice";

    m_sdk->config().userInfo =
        "{\"result\":0,\"nickname\":\"微信玩家\",\"avatarUrl\":\"http://127.0.0.1/f.png\"}";
    // Only result 0 lets the attempt go on to the server, with the nickname and the picture
    // address in the request.
    logon->onRequestChannelLogon(true);
    ASSERT_TRUE(RunUntil([&] { return InLobby(); })) << NoticeText(logon);
    CMD_GP_RequestChannelLogon sent;
    const loopback::Packet* request = LastRequest();
    ASSERT_NE(request, nullptr);
    std::memcpy(&sent, request->data.data(), sizeof(sent));
    // The nickname travels in the converted encoding and is turned back for the comparison. The
    // address is plain ASCII and needs no conversion.
    EXPECT_EQ(a2u(sent.szNickName), "微信玩家");
    EXPECT_STREQ(sent.szFaceURL, "http://127.0.0.1/f.png");
    EXPECT_EQ(a2u(g_GlobalUnits.m_szNickName), "微信玩家") << "the server keeps the channel's nickname";
}

TEST_F(RegisterChannelTest, APlatformIdLogsOnAsAQuickLogon) {
    LogonScene* logon = RunLogon();
    // Missing data and an id that is not a text must both be ignored without a crash. One socket
    // check after the two calls covers them, since neither may open a connection.
    logon->LogonSelector(nullptr, nullptr);
    eng::ValueMap notText{{"id", eng::Value(7)}};
    logon->LogonSelector(nullptr, &notText);
    EXPECT_EQ(logon->getLogonSocket(), nullptr);
    eng::ValueMap data{{"id", eng::Value("sdk-id-0001")}};
    logon->LogonSelector(nullptr, &data);
    ASSERT_TRUE(RunUntil([&] { return InLobby(); }));
    const loopback::Packet* request = LastRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->sub, LOGON_REQUEST_QUICK);
    // The platform id lies as zero-terminated text 4 bytes into the data of the quick request.
    EXPECT_STREQ(reinterpret_cast<const char*>(request->data.data() + 4), "sdk-id-0001");
}

TEST_F(RegisterChannelTest, ANewerVersionShowsTheBoxThatStaysAndOpensTheDownloadPage) {
    LogonScene* logon = RunLogon();
    // Builds a finished answer by hand and passes it to the scene's handler, so no web server is
    // needed. The request is released as soon as the response is made, which works only because
    // the response holds a reference of its own. The response is released after the handler has
    // returned.
    auto reply = [&](const std::string& body) {
        auto* request = new eng::HttpRequest();
        request->setTag(HTTP_TAG_CLIENT_VERSION);
        auto* response = new eng::HttpResponse(request);
        request->release();
        response->setResponseCode(200);
        response->setResponseData(body.data(), body.size());
        response->finish();
        logon->onHttpRequestCompletedClientVersion(nullptr, response);
        response->release();
    };
    reply("{\"ResultCode\":0,\"Result\":{\"MaxVersion\":5}}");
    EXPECT_EQ(logon->getChildByTag(LogonScene::TAG_UPDATE_BOX), nullptr);
    reply("{\"ResultCode\":0,\"Result\":{\"MaxVersion\":6}}");
    // The cast gives null both for a missing node and for a node of another type, so the assertion
    // below covers the two.
    auto* box = dynamic_cast<ModalDialogLayer*>(logon->getChildByTag(LogonScene::TAG_UPDATE_BOX));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLocalZOrder(), 100);
    // Without automatic closing the box is still there after OK, as the check further down shows.
    EXPECT_FALSE(box->isAutoClose());
    EXPECT_NE(logontest::LabelTexts(box).find(TEXT_NEW_VERSION), std::string::npos);
    // The download address is put together from this setting when OK is pressed, so it must be set
    // before the callback: the site address plus /dmoc.html.
    settings().setString(MOBILE_SITE_URL_SETTING, "http://127.0.0.1:9080");
    box->listenCallBackOK();
    engine().stepFrames(1);
    EXPECT_EQ(logon->getChildByTag(LogonScene::TAG_UPDATE_BOX), box) << "the box stays";
    // The list must not be empty before back() is read, since back() on an empty list is
    // undefined.
    ASSERT_FALSE(side().calls.empty());
    EXPECT_EQ(side().calls.back(), "openUrl http://127.0.0.1:9080/dmoc.html");
}

}  // namespace
