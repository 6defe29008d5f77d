/*
 * Puts up the logon screen and carries a logon attempt from a button or dialog to the lobby. An
 * entry method fills the account and password buffers and m_LogonType, and then
 * ConnectLogonServer() opens the socket. The buffers are read when OnSocketConnectState() reports
 * the connection and onRequestLogon() builds the request, so they must be complete before
 * connecting. Replies come in through OnSocketRead(), which fills the global user record and
 * server list until LOGON_FINISH saves the account and replaces the scene. The rest is decoration,
 * the version check, the exit box, and remote-control focus.
 */
#include "Views/Scenes/Logonscene/LogonScene.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Common/AutoScreenSize.h"
#include "Common/GlobalUnits.h"
#include "Common/ServerListManager.h"
#include "Common/StaticData.h"
#include "Platform/GameSoundManager.h"
#include "Platform/KeyMap.h"
#include "Platform/PluginChannel.h"
#include "Platform/WebView.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "Views/Scenes/Logonscene/LogonLayer.h"
#include "Views/Scenes/Logonscene/LogonRules.h"
#include "Views/Scenes/Logonscene/RegisterLayer.h"
#include "Widgets/CustomActions.h"
#include "Widgets/ModalDialogLayer.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TVFocus.h"
#include "Widgets/UiKitDefs.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Settings.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ParticleSystem.h"
#include "platform/HostEntries.h"

namespace {

constexpr const char* kTag = "logon";

// Texts of the scene.
constexpr const char* kTextConnecting = "正在连接服务器...";
constexpr const char* kTextConnected = "服务器连接成功!";
constexpr const char* kTextConnectFailed = "连接服务器失败!";
constexpr const char* kTextConnectTimeout = "连接服务器超时!";
constexpr const char* kTextDisconnected = "与服务器断开连接!";
constexpr const char* kTextNoSerial = "获取设备标识失败，请尝试其它登录方式!";
constexpr const char* kTextRequestLogon = "正在请求登录...";
constexpr const char* kTextRequestRegister = "正在请求注册...";
constexpr const char* kTextCheckAccounts = "正在检查帐号...";
constexpr const char* kTextChannelLogon = "正在登录...";
constexpr const char* kTextExitAsk = "您确定要退出吗?";
constexpr const char* kTextExiting = "正在退出游戏中...";

// Layout, in the 960 x 640 design (scaled by the screen scale).
constexpr float kDesignHeight = 640.f;
// Heights are scaled by window height over kDesignHeight. In a window 720 high the logo stands at
// 720 * 364 / 640 = 409.5 and the buttons at 720 * 102 / 640 = 114.75.
constexpr float kLogoY = 364.f;
constexpr float kButtonsY = 102.f;
// Added above the window's top edge after scaling, so the rays are centred off the screen and
// shine down into it.
constexpr float kRaysRise = 77.f;
constexpr float kRaysSpeed = -1.f / 24.f;
// Insets are measured from the right and top edges and multiplied by the uniform scale, so the
// return button and the version text stay by their edges at other window widths.
constexpr float kReturnInsetX = 46.f;
constexpr float kReturnInsetY = 51.f;
constexpr float kVersionInsetX = 320.f;
constexpr float kVersionFontSize = 18.f;
constexpr int kMenuTouchPriority = -126;
// The exit box and the update box both use these text sizes and the picture below, so a change
// here alters both.
constexpr int kExitTextSize = 32;
constexpr int kExitTextPadding = 60;
constexpr int kExitTextPaddingTop = 40;
constexpr const char* kExitBoxPicture = "image/UI/Msgbk.png";
constexpr const char* kReturnPicture = "image/Lobby/btReturn.png";
constexpr float kQuitDelay = 0.5f;
// Time for one picture of a swimming fish: the nine frames of kind 9 make a cycle of 1.8 seconds,
// the six of kind 17 one of 1.2 seconds.
constexpr float kFishFrameSeconds = 0.2f;

// Null when the effect cannot be created; init() then leaves that stream out. The caller still has
// to add the result to a node.
eng::ParticleSystem* MakeBubbles(const char* file, const eng::Vec2& at, float scale) {
    eng::ParticleSystem* bubbles = eng::ParticleSystem::create(file);
    if (bubbles != nullptr) {
        bubbles->setPosition(at);
        bubbles->setScale(scale);
    }
    return bubbles;
}

// A fish of the given kind at `at`, turned to swim right and playing its
// frames "fish<kind>_01.png" .. "fish<kind>_<frameCount>.png"; null when its
// first frame is missing.
eng::Sprite* MakeSwimmingFish(int kind, int frameCount, const eng::Vec2& at, float scale) {
    // Large enough for any 32-bit kind and frame number: "fish", 11 characters, "_", 11
    // characters, ".png" and the NUL make exactly 32 bytes.
    char name[32];
    std::snprintf(name, sizeof(name), "fish%d_01.png", kind);
    eng::Sprite* fish = eng::Sprite::createWithSpriteFrameName(name);
    if (fish == nullptr) {
        return nullptr;
    }
    fish->setPosition(at);
    fish->setRotation(-90.f);
    fish->setScale(scale);
    std::vector<eng::SpriteFrame*> frames;
    for (int i = 1; i <= frameCount; ++i) {
        std::snprintf(name, sizeof(name), "fish%d_%02d.png", kind, i);
        // A frame that is not in the cache is skipped and the others still play, so a gap shortens
        // the cycle instead of losing the fish. For kind 17 and i = 6 the name is "fish17_06.png".
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name)) {
            frames.push_back(frame);
        }
    }
    if (!frames.empty()) {
        // The endless animation is an action of its own, so the caller can run a movement on the
        // same sprite beside it. It has no end; the caller's movement has to see to the removal of
        // the fish.
        fish->runAction(eng::RepeatForever::create(
            eng::Animate::create(eng::Animation::createWithSpriteFrames(frames, kFishFrameSeconds))));
    }
    return fish;
}

// Gives 0 when there is no configuration store, so a request is still built, with zero in that
// field.
uint32_t ConfigWord(const char* key) {
    StaticData* data = StaticData::shared();
    return data == nullptr ? 0u : static_cast<uint32_t>(data->intFromKey(key));
}

// An absent configuration store gives an empty string, so callers need no null check of their own.
std::string ConfigText(const char* key) {
    StaticData* data = StaticData::shared();
    return data == nullptr ? std::string() : data->stringFromKey(key);
}

// Zero means that no test port is set and LOGON_SERVER_PORT applies. The value belongs to the
// process, not to a scene, so it holds for later scenes too until it is set back to 0.
unsigned short g_logonPortForTest = 0;

}  // namespace

void LogonScene::SetLogonPortForTest(unsigned short port) {
    g_logonPortForTest = port;
}

// Null when the engine scene itself cannot be made. If just the layer fails, the caller gets an
// empty scene.
eng::Scene* LogonScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    LogonScene* layer = LogonScene::create();
    if (layer != nullptr) {
        scene->addChild(layer);
    }
    return scene;
}

LogonScene* LogonScene::create() {
    return eng::makeAutoreleased<LogonScene>();
}

LogonScene::LogonScene() = default;

// Covers a scene that is destroyed without onExit() having run. After onExit() the pointer is
// already null and the call does nothing.
LogonScene::~LogonScene() {
    DestroyLogonSocket();
}

// Builds the screen from parts that may each be missing: a picture or effect that does not load is
// left out and the rest still works, so false comes back just when the base layer fails. Depths
// run from -1 for the background over 0 for decoration to 1 for the logo and menu; the dialogs
// added later use 2, the exit box 10 and the update box 100.
bool LogonScene::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    const CAutoScreenSize* screen = CAutoScreenSize::init();
    const float s1 = static_cast<float>(screen->m_dUniformScale);
    const float s2 = static_cast<float>(screen->m_dOtherScale);
    const eng::Size win = eng::Director::shared().getWinSize();
    const float w = win.width;
    const float h = win.height;

    if (auto* background = eng::Sprite::create("image/Lobby/roombg.jpg")) {
        background->setPosition({w / 2, h / 2});
        background->setScale(s2);
        addChild(background, -1);
    }
    if (auto* logo = eng::Sprite::create("image/Lobby/Logo.png")) {
        logo->setPosition({w / 2, h * kLogoY / kDesignHeight});
        logo->setScale(s1);
        addChild(logo, 1);
    }
    if (auto* bubbles = MakeBubbles("effects/qipao.plist", {w - 30.f, 0.f}, 1.f)) {
        addChild(bubbles, 0);
    }
    if (auto* bubbles = MakeBubbles("effects/qipao.plist", {30.f, 0.f}, 0.8f)) {
        addChild(bubbles, 0);
    }
    if (auto* bubbles = MakeBubbles("effects/qipaoshao.plist", {2 * w / 3, 150.f}, 0.8f)) {
        addChild(bubbles, 0);
    }
    if (auto* bubbles = MakeBubbles("effects/qipaoshao.plist", {w / 3, 100.f}, 0.6f)) {
        addChild(bubbles, 0);
    }
    if (auto* rays = eng::Sprite::create("image/Logon/guang.png")) {
        rays->setPosition({w / 2, h + kRaysRise * s2});
        rays->setScale(s2);
        if (auto* turn = CRotateForever::create(kRaysSpeed)) {
            rays->runAction(turn);
        }
        addChild(rays, 0);
    }
    if (auto* version = eng::Label::create(ConfigText("GameVersion"), "simhei", kVersionFontSize,
                                           {300.f, 20.f}, eng::TextHAlignment::Left)) {
        version->setColor({0, 0, 0});
        version->setAnchorPoint({0.f, 0.f});
        version->setPosition({w - kVersionInsetX * s1, 0.f});
        version->setScale(s1);
        addChild(version, 0);
    }

    // Must exist before the buttons below are made, since each of them enters itself in it.
    m_pFocusItem = std::make_unique<CTVFocusItem>();
    auto* menu = eng::Menu::create();
    if (menu != nullptr) {
        menu->setPosition({0.f, 0.f});
        // Below the account dialog and the notices, which take every touch
        // over the scene while they are up.
        menu->setTouchPriority(kMenuTouchPriority);
        addChild(menu, 1, TAG_MENU);
        struct ButtonSpec {
            const char* picture;
            eng::Vec2 at;
            eng::MenuHandler handler;
            int tag;
            int focusX;
            int focusY;
            SEL_TVCallFunc enter;
        };
        // The focus columns count from right to left and the rows from top to bottom: account
        // logon on the right is (0, 1), quick logon on the left is (1, 1), and the return button
        // in the upper right corner is (0, 0). Touch and remote control have separate handlers
        // that end in the same method.
        const ButtonSpec buttons[] = {
            {"image/Logon/btlogon.png",
             {w / 3, h * kButtonsY / kDesignHeight},
             ENG_MENU_HANDLER(LogonScene::onQuickLogonItem),
             TAG_QUICK_LOGON,
             1,
             1,
             TV_CALLFUNC_SELECTOR(LogonScene::onQuickLogonbt)},
            {"image/Logon/btaccountlogon.png",
             {2 * w / 3, h * kButtonsY / kDesignHeight},
             ENG_MENU_HANDLER(LogonScene::onAccountLogonItem),
             TAG_ACCOUNT_LOGON,
             0,
             1,
             TV_CALLFUNC_SELECTOR(LogonScene::onClickLogonbt)},
        };
        for (const ButtonSpec& spec : buttons) {
            eng::PictureItem* item = eng::PictureItem::create(spec.picture, spec.picture, this, spec.handler);
            // A button without its picture gets neither a menu item nor a focus cell, so the focus
            // table holds no null node.
            if (item == nullptr) {
                ENG_LOGW(kTag, "button picture %s missing", spec.picture);
                continue;
            }
            item->setPosition(spec.at);
            item->setScale(s1);
            menu->addChild(item, 1, spec.tag);
            m_pFocusItem->AddTVFocusItemArray(spec.focusX, spec.focusY, this, item, spec.enter);
        }
    }
    // The return button takes its touches ahead of the scene's menu.
    if (SpriteButton* back =
            SpriteButton::createButtonSprite(kReturnPicture, s1, uikit::kModalTouchPriority)) {
        back->setScale(s1);
        back->setPosition({w - kReturnInsetX * s1, h - kReturnInsetY * s1});
        back->setOnClickListener(this, BUTTON_CLICK(LogonScene::onClickReturnbt));
        addChild(back, 0, TAG_RETURN);
        m_pFocusItem->AddTVFocusItemArray(0, 0, this, back,
                                          TV_CALLFUNC_SELECTOR(LogonScene::onClickReturnbt));
    } else {
        ENG_LOGW(kTag, "button picture %s missing", kReturnPicture);
    }
    // The focus starts on the account logon button, cell (0, 1).
    m_pFocusItem->SetDefaultFocusState(0, 1);

    // Done while the scene is built, ahead of any connection whose replies could insert records in
    // OnSocketMainServerList().
    g_GlobalUnits.m_ServerListManager.InitServerListManager();
    setKeypadEnabled(true);
    m_LogonType = LOGON_TYPE_NONE;
    m_bSaveAccount = false;
    // Both frame sheets have to be loaded before onEnterTransitionDidFinish() starts the fish:
    // MakeSwimmingFish() looks frames up by name and returns null if the first is not cached.
    eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("image/Logon/fish17.plist");
    eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("image/Logon/fish9.plist");
    // A new scene starts without the quick logon mark; onQuickLogonbt() sets it again.
    eng::Settings::shared().setBool(logonrules::KEY_USER_QUICK, false);
    // The chat host goes with the player; the lobby makes a new one.
    eng::Director::shared().removeNotificationNode();
    return true;
}

// Takes the remote control and starts the fish once the transition is over. The listener set here
// is taken off in onExit(), and the two calls must stay paired so that the focus tool keeps no
// pointer to a scene that is gone.
void LogonScene::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    CTVFocusTool::GetTVFocusTool()->setNodeListener(this, TV_KEY_SELECTOR(LogonScene::TVkeyArrowClicked));
    int music = 0;
    GameSoundManager::GetSoundManager()->FishSoundManager(music, "", SOUND_MUSIC_STOP);
    onFishMove9();
    onFishMove17();
    g_GlobalUnits.InitGlobalUnits();
}

void LogonScene::onExit() {
    // Off the stage the scene takes no more replies, neither from its socket
    // nor from the channel's logon.
    DestroyLogonSocket();
    // Deregisters just when the channel still points at this scene. If another scene has
    // registered itself meanwhile, its entry must stay.
    if (PluginChannel* channel = PluginChannel::getInstance(); channel->GetCurrentScene() == this) {
        channel->SetCurrentScene(nullptr);
    }
    CTVFocusTool::GetTVFocusTool()->removeNodeListener(this);
    eng::Layer::onExit();
    // Animations refer to frames and frames to textures, so the caches are cleared in that order.
    // The other way round, a texture would still count as used by a frame about to go.
    eng::AnimationCache::getInstance().purge();
    eng::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    eng::TextureCache::getInstance().removeUnusedTextures();
}

// ---- Decorative fish ------------------------------------------------------------

void LogonScene::onFishMove9() {
    // The fish starts a quarter of a window left of the screen and ends a quarter right of it,
    // then removes itself. At a width of 960 that is from -240 to 1200, so 1440 units in 10
    // seconds. It does not start again by itself; onFish17Arrived() sends the next one.
    const float s1 = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    const eng::Size win = eng::Director::shared().getWinSize();
    const float y = win.height / 2 - 120.f * s1;
    eng::Sprite* fish = MakeSwimmingFish(9, 9, {-win.width / 4, y}, 0.8f * s1);
    if (fish == nullptr) {
        return;
    }
    fish->runAction(eng::Sequence::create(
        {eng::MoveTo::create(10.f, {1.25f * win.width, y}), eng::RemoveSelf::create()}));
    addChild(fish, 0);
}

// Starts 1.25 window widths to the left, so it comes into view well after the kind 9 fish that
// sets off with it. At a width of 960 it travels from -1200 to 960 plus its own unscaled width in
// 16 seconds. Its arrival is the clock for both fish: without its sprite there is no callback, and
// neither swims again.
void LogonScene::onFishMove17() {
    const float s1 = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    const eng::Size win = eng::Director::shared().getWinSize();
    const float y = win.height / 2 - 260.f * s1;
    eng::Sprite* fish = MakeSwimmingFish(17, 6, {-1.25f * win.width, y}, 0.6f * s1);
    if (fish == nullptr) {
        return;
    }
    fish->runAction(
        eng::Sequence::create({eng::MoveTo::create(16.f, {win.width + fish->getContentSize().width, y}),
                               eng::CallFunc::create(this, &LogonScene::onFish17Arrived)}));
    addChild(fish, 0);
}

// Removes the fish that arrived and starts the next pair. The kind 9 fish needs 10 seconds of the
// 16 and has removed itself by now, so fish do not pile up from round to round.
void LogonScene::onFish17Arrived(eng::Node* fish) {
    if (fish != nullptr) {
        fish->removeFromParentAndCleanup(true);
    }
    onFishMove9();
    onFishMove17();
}

// ---- Notices ------------------------------------------------------------------

void LogonScene::ShowNotice(int status, const char* text) {
    // `status` is cast without a check and must be one of the CNoticeStatus values. The scale is
    // read anew for each notice.
    const float s1 = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    CNoticeLayer::Show(this, static_cast<CNoticeStatus>(status), text, s1);
}

void LogonScene::ClearNoticeLayer() {
    CNoticeLayer::Clear(this);
}

// ---- Starting an attempt ------------------------------------------------------

void LogonScene::ConnectLogonServer() {
    // One connection per attempt: an earlier one is closed and forgotten
    // first, so that no socket is left reporting to this scene.
    DestroyLogonSocket();
    ShowNotice(NOTICE_WAITING, kTextConnecting);
    const std::string host = ConfigText("LoginAddress");
    // The outcome arrives in OnSocketConnectState(), which sends the request that m_LogonType
    // names. Callers therefore set the type and the buffers before coming here. The new pointer
    // replaces the one that was let go above.
    m_pLogonSocket = CTcpSocket::createconnect(
        this, host.c_str(), g_logonPortForTest != 0 ? g_logonPortForTest : LOGON_SERVER_PORT,
        LOGON_CONNECT_TIMEOUT);
}

void LogonScene::onQuickLogonbt() {
    g_GlobalUnits.m_bWeChatLogon = 0;
    eng::Settings::shared().setBool(logonrules::KEY_USER_QUICK, true);
    tagClientSerial serial{};
    g_GlobalUnits.GetClientSerial(serial);
    // Without a device serial there is nothing to identify a quick logon, so the attempt ends with
    // a toast before a connection is opened.
    if (serial.szSerial[0] == '\0') {
        ShowNotice(NOTICE_TOAST, kTextNoSerial);
        return;
    }
    // The serial takes the place of the password. The copy reads the whole length of the password
    // buffer, so szSerial must be at least that long; the last byte is then set to NUL in case the
    // serial fills it.
    std::memcpy(m_szLogonPassword, serial.szSerial, sizeof(m_szLogonPassword));
    m_szLogonPassword[sizeof(m_szLogonPassword) - 1] = '\0';
    m_bPasswordIsDigest = false;
    m_LogonType = LOGON_TYPE_QUICK;
    m_bSaveAccount = false;
    ConnectLogonServer();
}

void LogonScene::onClickLogonbt() {
    g_GlobalUnits.m_bWeChatLogon = 0;
    // The tag serves as the guard against a second dialog: a repeated press while one is open does
    // nothing.
    if (getChildByTag(TAG_LOGON_LAYER) != nullptr) {
        return;
    }
    if (CLogonLayer* dialog = CLogonLayer::create()) {
        addChild(dialog, 2, TAG_LOGON_LAYER);
    }
}

// Entered with the account and password to log on with; both are copied, cut to the buffers at a
// whole UTF-8 character.
void LogonScene::onAccountsLogon(const char* account, const char* password, bool passwordIsDigest) {
    logonrules::CopyBounded(m_szLogonAccounts, sizeof(m_szLogonAccounts), account, false);
    logonrules::CopyBounded(m_szLogonPassword, sizeof(m_szLogonPassword), password, false);
    // The caller's flag is believed only if the copied text really has the form of a digest. A
    // flagged text that is not 32 lower-case hex digits counts as a plain password and is hashed
    // for the request.
    m_bPasswordIsDigest = passwordIsDigest && logonrules::IsPasswordDigest(m_szLogonPassword);
    // An empty account or password ends the call without a notice and without a connection;
    // m_LogonType keeps its value.
    if (m_szLogonAccounts[0] == '\0' || m_szLogonPassword[0] == '\0') {
        return;
    }
    m_LogonType = LOGON_TYPE_ACCOUNTS;
    m_bSaveAccount = false;
    ConnectLogonServer();
}

// Shares the buffers and the request layout with an account logon; the type selects another
// sub-command. The password is marked as plain text, so even one that looks like a digest gets
// hashed. m_bSaveAccount stays set until OnLogonFinish(), which then stores the new account.
void LogonScene::onRequestRegister(const char* account, const char* password) {
    logonrules::CopyBounded(m_szLogonAccounts, sizeof(m_szLogonAccounts), account, false);
    logonrules::CopyBounded(m_szLogonPassword, sizeof(m_szLogonPassword), password, false);
    m_bPasswordIsDigest = false;
    if (m_szLogonAccounts[0] == '\0' || m_szLogonPassword[0] == '\0') {
        return;
    }
    m_LogonType = LOGON_TYPE_REGISTER;
    m_bSaveAccount = true;
    ConnectLogonServer();
}

// Needs the account name alone. The answer is LOGON_CHECK_RESULT, which closes the connection
// again, so a later registration opens its own.
void LogonScene::onRequestCheckAccounts(const char* account) {
    logonrules::CopyBounded(m_szLogonAccounts, sizeof(m_szLogonAccounts), account, false);
    if (m_szLogonAccounts[0] == '\0') {
        return;
    }
    m_LogonType = LOGON_TYPE_CHECK_ACCOUNTS;
    ConnectLogonServer();
}

// Builds and sends the request for `type` as soon as the connection stands. Client flag, version
// and serial are read at this moment, not when the button was pressed. Without a socket the notice
// is shown and nothing is sent.
void LogonScene::onRequestLogon(Logon_Type type) {
    logonrules::ClientInfo info;
    info.dwClientFlag = ConfigWord("ClientFlag");
    info.dwClientVer = ConfigWord("ClientVer");
    tagClientSerial serial{};
    g_GlobalUnits.GetClientSerial(serial);
    switch (type) {
        case LOGON_TYPE_ACCOUNTS:
        case LOGON_TYPE_REGISTER: {
            ShowNotice(NOTICE_WAITING,
                       type == LOGON_TYPE_ACCOUNTS ? kTextRequestLogon : kTextRequestRegister);
            const CMD_GP_RequestAccountsLogon request = logonrules::MakeAccountsLogon(
                m_szLogonAccounts, m_szLogonPassword, m_bPasswordIsDigest, serial, info);
            // Keeps the digest exactly as it was sent, because OnLogonFinish() has to save this
            // one and not the typed password.
            std::memcpy(m_szRequestDigest, request.szPassword, sizeof(m_szRequestDigest));
            if (m_pLogonSocket != nullptr) {
                m_pLogonSocket->SendSocketData(
                    LOGON_MAIN_REQUEST,
                    type == LOGON_TYPE_ACCOUNTS ? LOGON_REQUEST_ACCOUNTS : LOGON_REQUEST_REGISTER, &request,
                    sizeof(request));
            }
            break;
        }
        case LOGON_TYPE_QUICK: {
            ShowNotice(NOTICE_WAITING, kTextRequestLogon);
            const CMD_GP_RequestQuickLogon request =
                logonrules::MakeQuickLogon(m_szLogonPassword, serial, info);
            // A quick logon has no account digest. Clearing the field keeps one from an earlier
            // account attempt from reaching the settings at LOGON_FINISH.
            std::memset(m_szRequestDigest, 0, sizeof(m_szRequestDigest));
            if (m_pLogonSocket != nullptr) {
                m_pLogonSocket->SendSocketData(LOGON_MAIN_REQUEST, LOGON_REQUEST_QUICK, &request,
                                               sizeof(request));
            }
            break;
        }
        case LOGON_TYPE_CHECK_ACCOUNTS: {
            ShowNotice(NOTICE_WAITING, kTextCheckAccounts);
            const CMD_GP_RequestCheckAccounts request = logonrules::MakeCheckAccounts(m_szLogonAccounts);
            if (m_pLogonSocket != nullptr) {
                // Unlike the logon requests, the name check travels under LOGON_MAIN_LOGON, the
                // same main command as its answer.
                m_pLogonSocket->SendSocketData(LOGON_MAIN_LOGON, LOGON_CHECK_ACCOUNTS, &request,
                                               sizeof(request));
            }
            break;
        }
        case LOGON_TYPE_CHANNEL: {
            ShowNotice(NOTICE_WAITING, kTextChannelLogon);
            PluginChannel* channel = PluginChannel::getInstance();
            // The channel names the user; the password buffer holds the device serial, and
            // nickname and picture address are empty unless the WeChat profile was read in
            // onRequestChannelLogon().
            const std::string channelID = channel != nullptr ? channel->getChannelId() : std::string();
            const std::string userID = channel != nullptr ? channel->getUserId() : std::string();
            const CMD_GP_RequestChannelLogon request =
                logonrules::MakeChannelLogon(m_szLogonPassword, channelID.c_str(), userID.c_str(),
                                             m_szLogonNickName, m_szLogonFaceURL, serial, info);
            if (m_pLogonSocket != nullptr) {
                m_pLogonSocket->SendSocketData(LOGON_MAIN_REQUEST, LOGON_REQUEST_CHANNEL, &request,
                                               sizeof(request));
            }
            break;
        }
        case LOGON_TYPE_NONE:
            break;
    }
    // The pending attempt is used up. A further connection report without a new attempt would meet
    // LOGON_TYPE_NONE and send nothing.
    m_LogonType = LOGON_TYPE_NONE;
}

void LogonScene::DestroyLogonSocket() {
    if (m_pLogonSocket != nullptr) {
        // Close() lets go of the owner's reference.
        CTcpSocket* socket = m_pLogonSocket;
        // The member is cleared before Close(), so code that comes back here during the close
        // finds null and does not close the socket twice.
        m_pLogonSocket = nullptr;
        socket->Close();
    }
}

// ---- Socket callbacks --------------------------------------------------------------

void LogonScene::OnSocketConnectState(CSocketStatus status) {
    switch (status) {
        case SOCKET_CONNECTED:
            ShowNotice(NOTICE_WAITING, kTextConnected);
            // The connected case returns early to keep m_pLogonSocket, which the request and its
            // replies still need; the cases below fall through to dropping it.
            onRequestLogon(m_LogonType);
            return;
        case SOCKET_CONNECT_FAILED:
            ShowNotice(NOTICE_TOAST, kTextConnectFailed);
            break;
        case SOCKET_CONNECT_TIMEOUT:
            ShowNotice(NOTICE_TOAST, kTextConnectTimeout);
            break;
        case SOCKET_DISCONNECTED:
            ShowNotice(NOTICE_TOAST, kTextDisconnected);
            break;
    }
    // The socket has let go of itself: only the pointer is dropped.
    m_pLogonSocket = nullptr;
}

// Sorts replies by main command. System messages and unknown commands are passed over, and the
// result is true for them as well.
bool LogonScene::OnSocketRead(CMD_Command command, void* data, unsigned short size) {
    switch (command.wMainCmdID) {
        case LOGON_MAIN_LOGON:
            OnSocketMainLogon(command.wSubCmdID, data, size);
            break;
        case LOGON_MAIN_SERVER_LIST:
            OnSocketMainServerList(command.wSubCmdID, data, size);
            break;
        case LOGON_MAIN_SYSTEM:
        default:
            break;
    }
    return true;
}

void LogonScene::OnSocketMainLogon(uint16_t sub, const void* data, unsigned short size) {
    switch (sub) {
        case LOGON_SUCCESS:
            // A success does not end the exchange. The socket stays open for the server list, and
            // the change to the lobby waits for LOGON_FINISH. A payload that is too short leaves
            // the client state as it was.
            if (logonrules::ApplyLogonSuccess(g_GlobalUnits, data, size)) {
                ENG_LOGI(kTag, "logon result taken: user %d", g_GlobalUnits.m_dwUserID);
            }
            break;
        case LOGON_FAILURE: {
            // A failure may carry a text of varying length, so it is tested against a minimum; the
            // check result further down has one fixed size and must match it exactly.
            if (size < LOGON_FAILURE_MIN_SIZE) {
                ENG_ASSERT(size >= LOGON_FAILURE_MIN_SIZE, "OnSocketMainLogon: short logon failure");
                return;
            }
            // The text is converted into a string of its own before the socket is closed, so the
            // toast does not depend on the payload any more. The waiting notice goes first, and
            // the toast takes its place.
            const std::string text = logonrules::ReadServerText(data, size, LOGON_FAILURE_TEXT_OFFSET);
            ClearNoticeLayer();
            DestroyLogonSocket();
            ShowNotice(NOTICE_TOAST, text.c_str());
            break;
        }
        case LOGON_CHECK_RESULT: {
            if (size != LOGON_CHECK_RESULT_SIZE) {
                return;
            }
            const std::string text = logonrules::ReadServerText(data, size, LOGON_CHECK_RESULT_TEXT_OFFSET);
            ClearNoticeLayer();
            DestroyLogonSocket();
            // An empty text means there is nothing to tell: the waiting notice is gone and no
            // toast follows.
            if (!text.empty()) {
                ShowNotice(NOTICE_TOAST, text.c_str());
            }
            break;
        }
        case LOGON_FINISH:
            OnLogonFinish();
            break;
        default:
            break;
    }
}

namespace {

// Copies whole records out of the payload (which need not be aligned).
template <class Record>
std::vector<Record> CopyRecords(const void* data, int count) {
    // `count` must not be negative, since the cast would turn it into a huge size; the caller has
    // ruled that out. Zero gives an empty vector and leaves `data` unread. Record has to be a type
    // that may be filled byte by byte.
    std::vector<Record> records(static_cast<size_t>(count));
    if (count > 0) {
        std::memcpy(records.data(), data, sizeof(Record) * static_cast<size_t>(count));
    }
    return records;
}

}  // namespace

// Works in two passes over the sub-command: the first picks the record size, so that one length
// test serves all four lists, and the second copies and inserts the records. The list's end
// message carries no records and returns from the first pass.
void LogonScene::OnSocketMainServerList(uint16_t sub, const void* data, unsigned short size) {
    CServerListManager& list = g_GlobalUnits.m_ServerListManager;
    size_t recordSize = 0;
    switch (sub) {
        case LOGON_LIST_TYPE:
            recordSize = sizeof(tagGameType);
            break;
        case LOGON_LIST_KIND:
            recordSize = sizeof(tagGameKind);
            break;
        case LOGON_LIST_STATION:
            recordSize = sizeof(tagGameStation);
            break;
        case LOGON_LIST_SERVER:
            recordSize = sizeof(tagGameServer);
            break;
        case LOGON_LIST_FINISH: {
            unsigned long online = 0;
            // Adds up the online counts of the kinds until EnumKindItem() gives null. This must
            // wait for the finish message, as kinds may come in before it.
            for (int i = 0; CListKind* kind = list.EnumKindItem(i); ++i) {
                online += kind->m_GameKind.dwOnLineCount;
            }
            list.UpdateGameOnLineCount(online);
            return;
        }
        default:
            return;
    }
    const int count = logonrules::ListRecordCount(size, recordSize);
    // With records of R bytes, a payload of 2R gives 2, one of 2R + 1 gives -1 and is dropped with
    // an assertion, and an empty one gives 0 and goes on. A positive count with null data is
    // dropped too, but the assertion's condition holds there, so it reports nothing.
    if (count < 0 || (count > 0 && data == nullptr)) {
        ENG_ASSERT(count >= 0, "OnSocketMainServerList: payload not a whole number of records");
        return;
    }
    // Cannot lose bits: the payload size is an unsigned short and a record has at least one byte,
    // so the count is at most 65535.
    const auto n = static_cast<uint16_t>(count);
    switch (sub) {
        case LOGON_LIST_TYPE:
            // The temporary vector lives until the end of the statement, so its data is valid
            // throughout the insert call.
            list.InsertTypeItem(CopyRecords<tagGameType>(data, count).data(), n);
            break;
        case LOGON_LIST_KIND:
            list.InsertKindItem(CopyRecords<tagGameKind>(data, count).data(), n);
            break;
        case LOGON_LIST_STATION:
            list.InsertStationItem(CopyRecords<tagGameStation>(data, count).data(), n);
            break;
        case LOGON_LIST_SERVER:
            list.InsertServerItem(CopyRecords<tagGameServer>(data, count).data(), n);
            break;
        default:
            break;
    }
}

// Closes the connection first, since the lobby does not use it, then saves the account and only
// then changes the scene. The settings step reads this object's buffers and so belongs before
// replaceScene().
void LogonScene::OnLogonFinish() {
    ClearNoticeLayer();
    DestroyLogonSocket();
    eng::Settings& settings = eng::Settings::shared();
    logonrules::OnLogonFinishSettings(settings, m_bSaveAccount, m_szLogonAccounts, m_szRequestDigest);
    // The order to save applies to one registration; cleared here, it cannot carry over to a later
    // logon.
    m_bSaveAccount = false;

    tagQuitRoomInfo info{};
    info.nMsgType = MSG_TYPE_FIRST_ENTRY;
    ENG_LOGI(kTag, "logon finished: user %d", g_GlobalUnits.m_dwUserID);
    if (Push* push = Push::getInstance()) {
        push->setAlias();
        push->setTags();
    }
    // If the lobby cannot be built, the logon scene stays up with its socket closed, ready for
    // another attempt.
    if (eng::Scene* lobby = CLobbyScene::scene(info)) {
        eng::Director::shared().replaceScene(lobby);
    }
}

// ---- Registration ---------------------------------------------------------------

void LogonScene::onClickRegister() {
    // One registration dialog at a time, found by its tag, as with the account dialog.
    if (getChildByTag(TAG_REGISTER_LAYER) != nullptr) {
        return;
    }
    if (CRegisterLayer* dialog = CRegisterLayer::create()) {
        addChild(dialog, 2, TAG_REGISTER_LAYER);
    }
}

// ---- Channel logon --------------------------------------------------------------

void LogonScene::onClickWXLogon() {
    // Set before the channel is called, because onRequestChannelLogon() reads it when the answer
    // arrives to decide whether a WeChat profile is needed. Quick and account logon set it back to
    // 0.
    g_GlobalUnits.m_bWeChatLogon = 1;
    onConnectChannel(true);
}

void LogonScene::onConnectChannel(bool login) {
    PluginChannel* channel = PluginChannel::getInstance();
    // Registered before login() or logout(), so that the channel already knows this scene when it
    // answers. onExit() takes the entry back.
    channel->SetCurrentScene(this);
    ClearNoticeLayer();
    if (!logonrules::ChannelLogonAllowed(channel->getCustomParam())) {
        return;
    }
    if (login) {
        channel->login();
    } else {
        channel->logout();
    }
}

// Takes the channel's answer and turns it into a logon attempt of its own. A refusal, or a channel
// that may not log on this way, ends with the notice cleared and no connection.
void LogonScene::onRequestChannelLogon(bool ok) {
    ClearNoticeLayer();
    PluginChannel* channel = PluginChannel::getInstance();
    if (!ok || !logonrules::ChannelLogonAllowed(channel->getCustomParam())) {
        return;
    }
    tagClientSerial serial{};
    g_GlobalUnits.GetClientSerial(serial);
    logonrules::CopyBounded(m_szLogonPassword, sizeof(m_szLogonPassword), serial.szSerial, false);
    // Both fields are emptied first, so a channel logon without a WeChat profile does not send the
    // name and picture of an earlier one.
    std::memset(m_szLogonNickName, 0, sizeof(m_szLogonNickName));
    std::memset(m_szLogonFaceURL, 0, sizeof(m_szLogonFaceURL));
    m_bPasswordIsDigest = false;
    if (g_GlobalUnits.m_bWeChatLogon != 0) {
        std::string json;
        if (!channel->getUserInfo(&json)) {
            return;  // no user plug-in
        }
        // The profile may hold personal data: only its size is logged.
        ENG_LOGI(kTag, "微信帐号信息: %zu bytes", json.size());
        const logonrules::WeChatInfo info = logonrules::ParseWeChatInfo(json);
        // Only a complete profile leaves the switch and goes on to connect. A reply that cannot be
        // parsed is logged, one without a result is dropped quietly, and a reported failure shows
        // a toast.
        switch (info.result) {
            case logonrules::WeChatInfo::Result::ParseError:
                ENG_LOGW(kTag, "GetParseError %s\n", "getUserInfo");
                return;
            case logonrules::WeChatInfo::Result::NoResult:
                return;
            case logonrules::WeChatInfo::Result::Failed:
                ShowNotice(NOTICE_TOAST, logonrules::TEXT_WECHAT_INFO_FAILED);
                return;
            case logonrules::WeChatInfo::Result::Ok:
                ENG_LOGI(kTag, "微信昵称 %s\n", info.nickName.c_str());
                ENG_LOGI(kTag, "微信头像 %s\n", info.faceURL.c_str());
                logonrules::CopyBounded(m_szLogonNickName, sizeof(m_szLogonNickName), info.nickName.c_str(),
                                        false);
                logonrules::CopyBounded(m_szLogonFaceURL, sizeof(m_szLogonFaceURL), info.faceURL.c_str(),
                                        false);
                break;
        }
    }
    m_LogonType = LOGON_TYPE_CHANNEL;
    m_bSaveAccount = false;
    ConnectLogonServer();
}

// Runs the quick logon with `id` in the place of the device serial; null is ignored. From here on
// the request and the replies are those of a quick logon.
void LogonScene::onAndroidSdkLogon(const char* id) {
    if (id == nullptr) {
        return;
    }
    logonrules::CopyBounded(m_szLogonPassword, sizeof(m_szLogonPassword), id, false);
    m_bPasswordIsDigest = false;
    m_LogonType = LOGON_TYPE_QUICK;
    m_bSaveAccount = false;
    ConnectLogonServer();
}

// Accepts a map whose "id" is a string. A missing map, a missing key or a value of another type is
// ignored, so asString() is not called on something else.
void LogonScene::LogonSelector(eng::Node*, const eng::ValueMap* data) {
    if (data == nullptr) {
        return;
    }
    const auto id = data->find("id");
    if (id != data->end() && id->second.type() == eng::Value::Type::String) {
        onAndroidSdkLogon(id->second.asString().c_str());
    }
}

// ---- Version check --------------------------------------------------------------

void LogonScene::onHttpRequestClientUpdate() {
    // Gives "kindid=100". Even the longest 32-bit number needs just 7 + 11 characters and the NUL,
    // 19 of the 32 bytes.
    char body[32];
    std::snprintf(body, sizeof(body), "kindid=%d", logonrules::CLIENT_KIND_ID);
    lobbyweb::Send(this, lobbyweb::UserServiceUrl() + logonrules::PATH_CLIENT_VERSION,
                   logonrules::HTTP_TAG_CLIENT_VERSION, body,
                   &LogonScene::onHttpRequestCompletedClientVersion);
}

void LogonScene::onHttpRequestCompletedClientVersion(eng::HttpClient*, eng::HttpResponse* response) {
    if (!lobbyweb::LogReply(response)) {
        return;
    }
    // A view over the response's own bytes: its length comes from the size, not from a NUL, and it
    // must not be kept beyond this call.
    const std::string_view body(response->getResponseData(), response->getResponseDataSize());
    // With CLIENT_KIND_VERSION at 5, a reply with "ResultCode" 0 and "MaxVersion" 6 brings up the
    // box; "MaxVersion" 5 does not.
    if (logonrules::VersionNeedsUpdate(body)) {
        ShowMessageBoxUpdate(logonrules::TEXT_NEW_VERSION);
    }
}

void LogonScene::ShowMessageBoxUpdate(const char* text) {
    // A second reply while the box is up adds no second box.
    if (getChildByTag(TAG_UPDATE_BOX) != nullptr) {
        return;
    }
    ModalDialogLayer* box = ModalDialogLayer::create(kExitBoxPicture);
    if (box == nullptr) {
        return;
    }
    box->setContentText(text, kExitTextSize, kExitTextPadding, kExitTextPaddingTop);
    box->setCallbackFunc(this, MODAL_CALLBACK(LogonScene::ModalDialogbuttonCallbackUpdate));
    // Keeps the box in place after a button press, unlike the exit box, which closes itself.
    box->setAutoClose(false);
    box->addButton(uikit::kOkButtonPicture, uikit::kOkButtonPicture, "", uikit::kModalOkTag);
    box->addButton(uikit::kCloseButtonPicture, uikit::kCloseButtonPicture, "", uikit::kModalCloseTag);
    addChild(box, 100, TAG_UPDATE_BOX);
}

void LogonScene::ModalDialogbuttonCallbackUpdate(eng::Node*) {
    const std::string site = eng::Settings::shared().getString(MOBILE_SITE_URL_SETTING);
    if (site.empty()) {
        ENG_LOGW(kTag, "no mobile site address set: the download page cannot open");
        return;
    }
    if (CWebView* view = CWebView::create()) {
        // The stored address and the path are joined as they are. The path begins with a slash, so
        // the address is expected without one at its end.
        view->opendURL(site + logonrules::PATH_DOWNLOAD_PAGE);
    }
}

// ---- Exit --------------------------------------------------------------------------

void LogonScene::onClickReturnbt() {
    ShowMessageBox(kTextExitAsk);
}

void LogonScene::ShowMessageBox(const char* text) {
    // Pressing return or the back key again while the question is open does not stack another box.
    if (getChildByTag(TAG_EXIT_BOX) != nullptr) {
        return;
    }
    ModalDialogLayer* box = ModalDialogLayer::create(kExitBoxPicture);
    if (box == nullptr) {
        ENG_LOGW(kTag, "the exit box cannot be built");
        return;
    }
    box->setContentText(text, kExitTextSize, kExitTextPadding, kExitTextPaddingTop);
    box->setCallbackFunc(this, MODAL_CALLBACK(LogonScene::ModalDialogbuttonCallback));
    box->addButton(uikit::kOkButtonPicture, uikit::kOkButtonPicture, "", uikit::kModalOkTag);
    box->addButton(uikit::kCloseButtonPicture, uikit::kCloseButtonPicture, "", uikit::kModalCloseTag);
    addChild(box, 10, TAG_EXIT_BOX);
}

void LogonScene::ModalDialogbuttonCallback(eng::Node* button) {
    // The box closes itself after this handler.
    if (button != nullptr && button->getTag() == uikit::kModalOkTag) {
        onDestroyWnd();
    }
}

void LogonScene::onDestroyWnd() {
    ShowNotice(NOTICE_WAITING, kTextExiting);
    // Exiting at once would leave no time for the notice to be drawn, so the process ends half a
    // second later in onQuiteGameDelay().
    scheduleOnce(ENG_SCHEDULE(LogonScene::onQuiteGameDelay), kQuitDelay);
}

void LogonScene::onQuiteGameDelay(float) {
    platform::processExit().exit(0);
}

// ---- Buttons and keys -------------------------------------------------------------

void LogonScene::onQuickLogonItem(eng::Ref*) {
    // Menu handlers receive the sender and focus handlers do not, so this wrapper lets both lead
    // to one method.
    onQuickLogonbt();
}

void LogonScene::onAccountLogonItem(eng::Ref*) {
    onClickLogonbt();
}

// The back key asks before leaving, just as the return button does.
void LogonScene::onKeyBack() {
    onClickReturnbt();
}

void LogonScene::keyArrowClicked(int code) {
    // Arrow keys go through the shared focus tool and not straight to m_pFocusItem. This scene's
    // listener there is TVkeyArrowClicked(), set when the transition ends.
    CTVFocusTool::GetTVFocusTool()->OnActionTV(code);
}

// While a check layer is visible, enter dismisses it after a short delay and does not reach the
// focused button, so one key press cannot do both.
void LogonScene::keyEnterClicked() {
    eng::Node* check = getChildByTag(TAG_CHECK_LAYER);
    if (check != nullptr && check->isVisible()) {
        scheduleOnce(ENG_SCHEDULE(LogonScene::onClearCheckLaye), uikit::kCheckLayerDelay);
        return;
    }
    CTVFocusTool::GetTVFocusTool()->OnActionTV(TV_KEY_ENTER);
}

void LogonScene::onClearCheckLaye(float) {
    // Looked up again because the layer may have been removed or hidden during the delay; a
    // pointer kept from keyEnterClicked() could be stale.
    eng::Node* check = getChildByTag(TAG_CHECK_LAYER);
    if (check != nullptr && check->isVisible()) {
        ClearNoticeLayer();
    }
}

void LogonScene::TVkeyArrowClicked(int code) {
    // The focus table is made in init(), so a key that arrives without one is ignored.
    if (m_pFocusItem != nullptr) {
        m_pFocusItem->OnActionTVFocusItem(code);
    }
}
