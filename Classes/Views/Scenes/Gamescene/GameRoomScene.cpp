/*
 * Runs the room screen between the lobby and a game: it connects to the room server, logs on,
 * shows the tables or the match panel and hands over to a game layer. Work starts in
 * onEnterTransitionDidFinish; later, OnSocketRead gives each message to HandleRoomMessage together
 * with m_State and this scene. A game takes over through AttachGame, which hides the room's
 * controls, and RemoveGameView brings them back. The ways out meet in leaveForLobby, which accepts
 * the first. Optional parts come from factories and openers that must be registered before they
 * are needed.
 */
#include "Views/Scenes/Gamescene/GameRoomScene.h"

#include <cstdio>
#include <cstring>

#include "Common/AutoScreenSize.h"
#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "Common/StaticData.h"
#include "Views/Scenes/Gamescene/LoadLayerEx.h"
#include "Views/Scenes/Gamescene/MatchAwardLayer.h"
#include "Views/Scenes/Gamescene/MatchRewardList.h"
#include "Views/Scenes/Gamescene/MatchRules.h"
#include "Views/Scenes/Gamescene/TableLayer.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TVFocus.h"
#include "Widgets/UiKitDefs.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Animation.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"

namespace {

constexpr const char* kTag = "CGameRoomScene";
constexpr int kButtonPriority = -128;
// Focus cells of the room's own controls.
constexpr int kFocusReturnX = 0, kFocusReturnY = 0;
constexpr int kFocusPayX = 1, kFocusPayY = 0;
constexpr int kFocusQuickX = 48, kFocusQuickY = 48;
constexpr int kEnterKeyCode = 3;

// These pointers are shared by all room scenes and stay null until something registers. Users of
// them check for null and carry on without that part.
RoomGameFactory g_gameFactory = nullptr;
RoomMessageViewFactory g_messageViewFactory = nullptr;
RoomHornCheck g_hornCheck = nullptr;
RoomDialogOpener g_dialogOpeners[static_cast<int>(RoomDialog::Count)] = {};
// Lives outside the scene so that the reason for leaving can still be read once the scene is gone.
tagQuitRoomInfo g_lastQuit{};

struct Scales {
    float s;
    float t;
};

// The callers unpack the pair by position. The first value sizes and places the controls, the
// second stretches the full-screen backgrounds.
Scales ScreenScales() {
    const CAutoScreenSize* screen = CAutoScreenSize::init();
    return {static_cast<float>(screen->m_dUniformScale), static_cast<float>(screen->m_dOtherScale)};
}

// Null when the picture cannot be made. buildLayout lets such nulls through and tests them
// together with its other nodes.
eng::NineSlice* MakeBox(const char* file, const eng::Rect& rect, const eng::Rect& insets,
                        const eng::Size& size) {
    eng::NineSlice* box = eng::NineSlice::create(file, rect, insets);
    if (box != nullptr) {
        box->setPreferredSize(size);
    }
    return box;
}

}  // namespace

void SetRoomGameFactory(RoomGameFactory factory) {
    g_gameFactory = factory;
}
RoomGameFactory GetRoomGameFactory() {
    return g_gameFactory;
}
void SetRoomMessageViewFactory(RoomMessageViewFactory factory) {
    g_messageViewFactory = factory;
}
RoomMessageViewFactory GetRoomMessageViewFactory() {
    return g_messageViewFactory;
}
void SetRoomHornCheck(RoomHornCheck check) {
    g_hornCheck = check;
}
RoomHornCheck GetRoomHornCheck() {
    return g_hornCheck;
}

// Static, so the count outlives a scene; onExit sets it back to 0 to give the next room its first
// click.
int CGameRoomScene::quickstartClick = 0;

const tagQuitRoomInfo& CGameRoomScene::LastQuitRoomInfo() {
    return g_lastQuit;
}

void CGameRoomScene::RegisterDialog(RoomDialog dialog, RoomDialogOpener opener) {
    // An id at or past Count would index beyond the table, so it is dropped here and answered with
    // null in DialogOpener.
    if (dialog < RoomDialog::Count) {
        g_dialogOpeners[static_cast<int>(dialog)] = opener;
    }
}

RoomDialogOpener CGameRoomScene::DialogOpener(RoomDialog dialog) {
    return dialog < RoomDialog::Count ? g_dialogOpeners[static_cast<int>(dialog)] : nullptr;
}

// ---- Life ------------------------------------------------------------------------

eng::Scene* CGameRoomScene::scene() {
    CGameRoomScene* layer = CGameRoomScene::create();
    if (layer == nullptr) {
        return nullptr;
    }
    eng::Scene* scene = eng::Scene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

CGameRoomScene* CGameRoomScene::create() {
    auto* layer = new CGameRoomScene();
    // init can fail when a picture is missing. The layer has no other owner at that point, so it
    // is deleted here; on success autorelease leaves it to the parent that adds it.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The server is taken once, when the scene is made, so a later change of the global choice does
// not move this room. It may be null, which ConnectGameServer checks.
CGameRoomScene::CGameRoomScene() : m_pCurrentServer(g_GlobalUnits.m_pCurrentServer) {}

CGameRoomScene::~CGameRoomScene() {
    // The socket was created with this scene as its listener, so it must not outlive the scene.
    // After onExit there is normally nothing left to close.
    DestroyGameSocket();
}

bool CGameRoomScene::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    // Cleared on entry so that LastQuitRoomInfo does not report the previous visit while this one
    // is running.
    g_lastQuit = tagQuitRoomInfo{};
    m_pFocusItem = std::make_unique<CTVFocusItem>();
    if (!buildLayout()) {
        ENG_LOGE(kTag, "the room could not be built");
        return false;
    }
    setKeypadEnabled(true);
    return true;
}

// Creates the nodes first, tests them in one condition and only then puts them together. A missing
// picture therefore fails the whole room before anything is attached to the scene. New required
// nodes belong in that test too, since the code after it uses the pointers unchecked.
bool CGameRoomScene::buildLayout() {
    const auto [s, t] = ScreenScales();
    const eng::Size win = eng::Director::shared().getWinSize();
    const float w = win.width;
    const float h = win.height;

    auto* roomBack = eng::Sprite::create("image/Lobby/roombg.jpg");
    m_pControlsLayer = eng::LayerColor::create({12, 48, 89, 0}, w, h);
    auto* back = eng::Sprite::create("image/Room/backgruond.jpg");
    auto* bar = MakeBox("image/Room/RoomTitlebg.png", {0, 0, 34, 72}, {10, 10, 10, 10}, {w, 72.f * s});
    SpriteButton* returnButton =
        SpriteButton::createButtonSprite("image/Lobby/btReturn.png", s, kButtonPriority);
    SpriteButton* quick = SpriteButton::createButtonSprite("image/Room/btQuickStart.png", s, kButtonPriority);
    auto* payMenu = eng::Menu::create();
    auto* pay = eng::PictureItem::create("image/UI/btpayroom.png", "image/UI/btpayroom.png", this,
                                         ENG_MENU_HANDLER(CGameRoomScene::onMenuPay));
    auto* glow = eng::Sprite::create("image/UI/guang.png");
    const eng::Rect boxRect{0, 0, 36, 42};
    const eng::Rect boxInsets{8, 8, 8, 8};
    auto* titleBox = MakeBox("image/Room/titlebg.png", boxRect, boxInsets, {340.f, 40.f});
    auto* scoreBox = MakeBox("image/Room/titlebg.png", boxRect, boxInsets, {216.f, 40.f});
    auto* voucherBox = MakeBox("image/Room/titlebg.png", boxRect, boxInsets, {140.f, 40.f});
    auto* scoreIcon = eng::Sprite::create("image/Room/ScoreIcon.png");
    auto* voucherIcon = eng::Sprite::create("image/Room/JQIcon.png");
    m_pTitleLabel = eng::Label::create("", "simhei", 20.f);
    m_pScoreLabel = eng::CharMapLabel::create("0", "image/Lobby/fonts_gold.png", 17, 19, U',');
    m_pVoucherLabel = eng::CharMapLabel::create("0", "image/Lobby/fonts_gold.png", 17, 19, U',');
    const eng::Rect chatRect{0, 0, 85, 66};
    const eng::Rect chatInsets{25, 25, 35, 16};
    // For a height of 720 and a scale of 1 the column is 181 by 646, and the panel inside it 167
    // by 546. The 14 units of side margin are not scaled, unlike the heights.
    const eng::Size columnSize{181.f * s, h - 74.f * s};
    auto* column = MakeBox("image/Room/chatbg.png", chatRect, chatInsets, columnSize);
    const eng::Size panelSize{columnSize.width - 14.f, columnSize.height - 100.f * s};
    auto* panel = MakeBox("image/Room/chat.png", chatRect, chatInsets, panelSize);
    auto* noticeMenu = eng::Menu::create();
    auto* notice = eng::PictureItem::create("image/Room/btgonggao.png", "image/Room/btgonggao.png", this,
                                            ENG_MENU_HANDLER(CGameRoomScene::onMenuGongGao));
    auto* chatMenu = eng::Menu::create();
    auto* chat = eng::PictureItem::create("image/Chat/btChat.png", "image/Chat/btChat.png", this,
                                          ENG_MENU_HANDLER(CGameRoomScene::onMenuChat));
    if (roomBack == nullptr || m_pControlsLayer == nullptr || back == nullptr || bar == nullptr ||
        returnButton == nullptr || quick == nullptr || payMenu == nullptr || pay == nullptr ||
        glow == nullptr || titleBox == nullptr || scoreBox == nullptr || voucherBox == nullptr ||
        scoreIcon == nullptr || voucherIcon == nullptr || m_pTitleLabel == nullptr ||
        m_pScoreLabel == nullptr || m_pVoucherLabel == nullptr || column == nullptr || panel == nullptr ||
        noticeMenu == nullptr || notice == nullptr || chatMenu == nullptr || chat == nullptr) {
        // No parent holds the layer yet, so the member must not keep pointing at it; the other
        // methods take null as no controls.
        m_pControlsLayer = nullptr;
        return false;
    }
    // Restricted mode hides the pay button, the voucher box and the chat button. They are still
    // built, so their member pointers are valid in both modes.
    const bool restricted = g_GlobalUnits.m_bRestrictedMode != 0;

    roomBack->setPosition({w / 2, h / 2});
    roomBack->setScale(t);
    addChild(roomBack, 0);

    // A clear layer: its opacity must not reach the controls.
    m_pControlsLayer->setCascadeOpacityEnabled(false);
    m_pControlsLayer->setPosition({0.f, 0.f});
    // Hidden until ShowRoomControls. The return, quick start, table and pay handlers test this
    // visibility, so they do nothing before the room is ready or while a game covers it.
    m_pControlsLayer->setVisible(false);
    addChild(m_pControlsLayer, 1, TAG_CONTROLS_LAYER);

    back->setPosition({w / 2, h / 2});
    back->setScale(t);
    m_pControlsLayer->addChild(back, 0);

    bar->setAnchorPoint({0.f, 1.f});
    bar->setPosition({0.f, h});
    m_pControlsLayer->addChild(bar, 0);

    returnButton->setPosition({40.f * s, h - 35.f * s});
    returnButton->setScale(s);
    returnButton->setOnClickListener(this, BUTTON_CLICK(CGameRoomScene::onClickbtReturn));
    m_pControlsLayer->addChild(returnButton, 1);
    m_pFocusItem->AddTVFocusItemArray(kFocusReturnX, kFocusReturnY, this, returnButton,
                                      TV_CALLFUNC_SELECTOR(CGameRoomScene::onClickbtReturn));

    quick->setPosition({w - 100.f * s, 35.f * s});
    quick->setScale(s);
    quick->setOnClickListener(this, BUTTON_CLICK(CGameRoomScene::onClickbtQuickStart));
    m_pControlsLayer->addChild(quick, 1);
    m_pQuickStartButton = quick;
    m_pFocusItem->AddTVFocusItemArray(kFocusQuickX, kFocusQuickY, this, quick,
                                      TV_CALLFUNC_SELECTOR(CGameRoomScene::onClickbtQuickStart));
    m_pFocusItem->SetDefaultFocusState(kFocusQuickX, kFocusQuickY);

    payMenu->setPosition({0.f, 0.f});
    pay->setAnchorPoint({1.f, 0.5f});
    pay->setPosition({w - 10.f * s, h - 35.f * s});
    pay->setScale(0.8f * s);
    glow->setPosition({55.f, 55.f});
    glow->setScale(1.25f);
    // The glow is a child of the pay button with order -1, which draws it behind the button's
    // picture and lets it share the button's scale and position.
    glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(3.f, 360.f)));
    pay->addChild(glow, -1);
    payMenu->addChild(pay);
    payMenu->setVisible(!restricted);
    m_pControlsLayer->addChild(payMenu, 1);
    m_pPayMenu = payMenu;
    m_pFocusItem->AddTVFocusItemArray(kFocusPayX, kFocusPayY, this, pay,
                                      TV_CALLFUNC_SELECTOR(CGameRoomScene::onClickbtPay));

    titleBox->setAnchorPoint({0.f, 0.5f});
    titleBox->setPosition({90.f * s, h - 35.f * s});
    titleBox->setScale(s);
    m_pControlsLayer->addChild(titleBox, 1);
    m_pTitleLabel->setColor({255, 255, 255});
    m_pTitleLabel->setAnchorPoint({0.f, 0.5f});
    m_pTitleLabel->setPosition({10.f, 20.f});
    titleBox->addChild(m_pTitleLabel);

    scoreBox->setAnchorPoint({0.f, 0.5f});
    scoreBox->setPosition({490.f * s, h - 35.f * s});
    scoreBox->setScale(s);
    m_pControlsLayer->addChild(scoreBox, 1);
    scoreIcon->setAnchorPoint({0.f, 0.5f});
    scoreIcon->setPosition({-10.f, 20.f});
    scoreBox->addChild(scoreIcon);
    m_pScoreLabel->setAnchorPoint({0.f, 0.5f});
    m_pScoreLabel->setPosition({40.f, 20.f});
    scoreBox->addChild(m_pScoreLabel);

    voucherBox->setAnchorPoint({0.f, 0.5f});
    voucherBox->setPosition({730.f * s, h - 35.f * s});
    voucherBox->setScale(s);
    voucherBox->setVisible(!restricted);
    m_pControlsLayer->addChild(voucherBox, 1);
    m_pVoucherBox = voucherBox;
    voucherIcon->setPosition({-10.f, 20.f});
    voucherBox->addChild(voucherIcon);
    m_pVoucherLabel->setAnchorPoint({0.f, 0.5f});
    m_pVoucherLabel->setPosition({35.f, 20.f});
    voucherBox->addChild(m_pVoucherLabel);

    column->setAnchorPoint({1.f, 1.f});
    column->setPosition({w - 10.f * s, h - 69.f * s});
    m_pControlsLayer->addChild(column, 1);
    panel->setAnchorPoint({0.5f, 0.f});
    panel->setPosition({columnSize.width / 2, 62.f * s});
    column->addChild(panel);
    m_pChatPanel = panel;
    // The message view is optional. Without a factory, or when the factory returns null, the panel
    // stays empty and the room still opens.
    if (RoomMessageViewFactory factory = GetRoomMessageViewFactory()) {
        if (eng::Node* view = factory(*this, m_RoomMessages, panelSize.width, panelSize.height)) {
            view->setPosition({5.f, 5.f});
            panel->addChild(view);
        }
    }
    noticeMenu->setPosition({0.f, 0.f});
    notice->setAnchorPoint({0.5f, 1.f});
    notice->setPosition({columnSize.width / 2, columnSize.height - 6.f});
    notice->setScale(s);
    noticeMenu->addChild(notice);
    column->addChild(noticeMenu);

    chatMenu->setPosition({0.f, 0.f});
    chat->setPosition({40.f * s, h / 2 + 180.f * s});
    chat->setScale(s);
    chatMenu->addChild(chat);
    chatMenu->setVisible(!restricted);
    m_pControlsLayer->addChild(chatMenu, 11);
    m_pChatMenu = chatMenu;

    eng::TextureCache::getInstance().addImage("image/Room/Face.png");
    ENG_LOGD(kTag, "x=%f,y=%f", static_cast<double>(quick->getPositionX()),
             static_cast<double>(quick->getPositionY()));
    return true;
}

void CGameRoomScene::onEnter() {
    eng::Layer::onEnter();
}

void CGameRoomScene::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    // A scene can be entered more than once, for example when another scene above it is popped.
    // The flag keeps the load and the connection from starting a second time.
    if (m_bLoadStarted) {
        return;
    }
    m_bLoadStarted = true;
    if (CLoadLayerEx* loading = CLoadLayerEx::create()) {
        addChild(loading, Z_LOAD_LAYER, TAG_LOAD_LAYER);
    } else {
        // Without a loading layer nothing else would start the connection, so it begins here.
        ConnectGameServer();
    }
}

void CGameRoomScene::onExit() {
    quickstartClick = 0;
    if (m_bListening) {
        CTVFocusTool::GetTVFocusTool()->onPopStackListen();
        m_bListening = false;
    }
    // The game is let go before the socket and the caches, so nothing is passed to it while the
    // scene comes apart. The timers are stopped before the base class leaves, as they call methods
    // that expect a running room.
    m_pGameSink = nullptr;
    DestroyGameSocket();
    releaseCaches();
    unschedule(ENG_SCHEDULE(CGameRoomScene::onCheckLobbyMsgList));
    unschedule(ENG_SCHEDULE(CGameRoomScene::HeartBeatTime));
    unschedule(ENG_SCHEDULE(CGameRoomScene::onLogonWatchdog));
    eng::Layer::onExit();
}

eng::Node* CGameRoomScene::GetControlsLayer() const {
    return m_pControlsLayer;
}

bool CGameRoomScene::IsControlsVisible() const {
    return m_pControlsLayer != nullptr && m_pControlsLayer->isVisible();
}

// ---- The connection -------------------------------------------------------------

bool CGameRoomScene::ConnectGameServer() {
    // A null server can happen when no room was chosen. If the scene is already leaving, the
    // ReturnToLobby below changes nothing, because leaveForLobby keeps the first way out.
    if (m_pCurrentServer == nullptr || m_bLeaving) {
        ENG_LOGW(kTag, "no room to connect to");
        ReturnToLobby(MSG_TYPE_TEXT, ROOM_TEXT_CONNECT_FAILED);
        return false;
    }
    // Any earlier link is closed first, so a repeated call cannot leave two sockets reporting to
    // this scene.
    DestroyGameSocket();
    ShowWaiting(ROOM_TEXT_CONNECTING);
    const tagGameServer& server = m_pCurrentServer->m_GameServer;
    // Either flag replaces the room's own address with the host name kept in StaticData. The port
    // comes from the room entry in both branches.
    if (g_GlobalUnits.m_bRestrictedMode != 0 || g_GlobalUnits.m_bUseServerAddress != 0) {
        std::string host;
        if (StaticData* data = StaticData::shared()) {
            host = data->stringFromKey(STATIC_KEY_SERVER_ADDRESS);
        }
        m_pGameSocket =
            CTcpSocket::createconnect(this, host.c_str(), server.wServerPort, ROOM_CONNECT_TIMEOUT);
    } else {
        m_pGameSocket = CTcpSocket::createconnectToServer(this, server.dwServerAddr, server.wServerPort,
                                                          ROOM_CONNECT_TIMEOUT);
    }
    if (m_pGameSocket == nullptr) {
        ReturnToLobby(MSG_TYPE_TEXT, ROOM_TEXT_CONNECT_FAILED);
        return false;
    }
    // The controls stay hidden until the room logon succeeds: a logon that
    // never finishes must not leave the player without a way out.
    scheduleOnce(ENG_SCHEDULE(CGameRoomScene::onLogonWatchdog), LOGON_WATCHDOG_SECONDS);
    return true;
}

void CGameRoomScene::onLogonWatchdog(float) {
    // Reached when the logon-finish message did not arrive in time, since OnSocketRead cancels
    // this timer on that message. It covers a server that accepts the connection but does not
    // complete the logon.
    ENG_LOGW(kTag, "the room logon did not finish");
    ReturnToLobby(MSG_TYPE_TEXT, ROOM_TEXT_CONNECT_FAILED);
}

void CGameRoomScene::DestroyGameSocket() {
    if (m_pGameSocket != nullptr) {
        // Close() lets go of the scene's reference.
        CTcpSocket* socket = m_pGameSocket;
        // Cleared before Close, so a call that comes back here during the close finds null and
        // does not close the socket twice.
        m_pGameSocket = nullptr;
        socket->Close();
    }
}

// Called once the link reports SOCKET_CONNECTED. The packet is built from the global user data at
// that moment, not from anything stored in the scene.
bool CGameRoomScene::SendLogonPacket() {
    if (m_pGameSocket == nullptr) {
        return false;
    }
    const CMD_GR_RequestLogon logon = BuildRoomLogon(g_GlobalUnits);
    return m_pGameSocket->SendSocketData(CMD_GR_RequestLogon::kMain, CMD_GR_RequestLogon::kSub, &logon,
                                         sizeof(logon));
}

bool CGameRoomScene::SendSitDownPacket(uint16_t table, uint16_t chair, const char* password) {
    uint16_t size = 0;
    // BuildSitDown reports through size how many bytes to send, and that value goes to the socket
    // instead of the size of the struct. Without a link the result is true and no waiting notice
    // appears, as no answer could come to clear it.
    const CMD_GR_RequestSitDown sit = BuildSitDown(table, chair, password, &size);
    if (m_pGameSocket == nullptr) {
        return true;
    }
    ShowWaiting(ROOM_TEXT_SITTING);
    return m_pGameSocket->SendSocketData(CMD_GR_RequestSitDown::kMain, CMD_GR_RequestSitDown::kSub, &sit,
                                         size);
}

bool CGameRoomScene::SendStandUpPacket() {
    // A missing link counts as success, which lets CloseGameClient remove the game view even when
    // the connection is already gone.
    if (m_pGameSocket == nullptr) {
        return true;
    }
    return m_pGameSocket->SendSocketData(ROOM_MAIN_USER, ROOM_USER_STAND_UP, nullptr, 0);
}

void CGameRoomScene::SendLeftGamePacket() {
    if (m_pGameSocket == nullptr) {
        return;
    }
    // The leave request goes out before the link is closed (a queued packet
    // would be dropped with the socket).
    if (!m_pGameSocket->SendSocketDataNow(ROOM_MAIN_USER, ROOM_USER_LEFT_GAME, nullptr, 0)) {
        ENG_LOGW(kTag, "the leave request could not be written");
    }
    DestroyGameSocket();
}

void CGameRoomScene::HeartBeatTime(float) {
    // The timer may still fire after the link has closed, for instance during the quit delay, so a
    // missing socket is simply passed over.
    if (m_pGameSocket != nullptr) {
        m_pGameSocket->SendSocketData(ROOM_MAIN_USER, ROOM_USER_HEARTBEAT, nullptr, 0);
    }
}

// Sends the sign-up request without a payload. True means that the socket took the packet, not
// that the server accepted the player; the button changes later, through UpdateMatchState.
bool CGameRoomScene::requestbaoming() {
    return m_pGameSocket != nullptr &&
           m_pGameSocket->SendSocketData(ROOM_MAIN_MATCH_REQUEST, ROOM_MATCH_SIGN_UP, nullptr, 0);
}

bool CGameRoomScene::SendSitDownPacketYD(uint8_t flag) {
    return m_pGameSocket != nullptr &&
           m_pGameSocket->SendSocketData(ROOM_MAIN_USER, ROOM_USER_SIT_FLAG, &flag, sizeof(flag));
}

void CGameRoomScene::PerformSitDownAction(uint16_t table, uint16_t chair) {
    SendSitDownPacket(table, chair, "");
}

void CGameRoomScene::onDelayQuickSitDown(float) {
    SendSitDownPacket(ROOM_ANY_TABLE, ROOM_ANY_CHAIR, "");
}

void CGameRoomScene::onClickbtQuickStart() {
    // The first click raises the count to 1 and may send; a second makes it 2 and is dropped, so
    // impatient clicking does not queue several seat requests. The match panel's Enter action
    // comes through here and shares the count.
    ++quickstartClick;
    if (quickstartClick > 1 || !IsControlsVisible()) {
        return;
    }
    SendSitDownPacket(ROOM_ANY_TABLE, ROOM_ANY_CHAIR, "");
}

void CGameRoomScene::onClickTable(uint16_t table, uint16_t chair) {
    if (!IsControlsVisible()) {
        return;
    }
    PerformSitDownAction(table, chair);
}

void CGameRoomScene::onTVFocusTableID(int number) {
    // Focus numbers start at 1 and tables at 0, so number 5 asks for table 4. No chair is chosen
    // here, so any free one will do.
    onClickTable(static_cast<uint16_t>(number - 1), ROOM_ANY_CHAIR);
}

void CGameRoomScene::OnFocusTableItem(int number) {
    if (m_pTableLayer != nullptr) {
        m_pTableLayer->OnFocusTableItem(number);
    }
}

bool CGameRoomScene::OnSocketRead(CMD_Command command, void* data, unsigned short size) {
    // The watchdog is stopped before the message is handled. The handler may change or leave the
    // scene, and a timer still pending would then send a player who did log on back to the lobby.
    if (command.wMainCmdID == ROOM_MAIN_LOGON && command.wSubCmdID == ROOM_LOGON_FINISH) {
        unschedule(ENG_SCHEDULE(CGameRoomScene::onLogonWatchdog));
    }
    return HandleRoomMessage(*this, m_State, g_GlobalUnits, command.wMainCmdID, command.wSubCmdID, data,
                             size);
}

void CGameRoomScene::OnSocketConnectState(CSocketStatus status) {
    ENG_LOGI(kTag, "room link state %d", static_cast<int>(status));
    // Success starts the logon at once. The three failures differ in their text but share the same
    // order: drop the pointer, then leave.
    switch (status) {
        case SOCKET_CONNECTED:
            ShowWaiting(ROOM_TEXT_LOGGING_ON);
            SendLogonPacket();
            return;
        case SOCKET_DISCONNECTED:
            // The socket has released itself: only the pointer goes.
            m_pGameSocket = nullptr;
            // The pointer has to be null by now: leaveForLobby calls DestroyGameSocket, which
            // would otherwise close a socket that has already released itself.
            ReturnToLobby(MSG_TYPE_TEXT, ROOM_TEXT_LOST);
            return;
        case SOCKET_CONNECT_FAILED:
            m_pGameSocket = nullptr;
            ReturnToLobby(MSG_TYPE_TEXT, ROOM_TEXT_CONNECT_FAILED);
            return;
        case SOCKET_CONNECT_TIMEOUT:
            m_pGameSocket = nullptr;
            ReturnToLobby(MSG_TYPE_TEXT, ROOM_TEXT_TIMED_OUT);
            return;
    }
}

// ---- Ways out --------------------------------------------------------------------

void CGameRoomScene::onReturnLobbyScene(int kind, const char* text) {
    tagQuitRoomInfo info;
    // Zeroing first gives the fields not set below, such as wServerID here, a defined value of 0
    // for the lobby to read.
    std::memset(&info, 0, sizeof(info));
    info.nMsgType = kind;
    // The size limits the copy to the fixed field, and a null text becomes an empty one.
    PutUtf8Field(info.szMessage, sizeof(info.szMessage), text != nullptr ? text : "");
    ENG_LOGI(kTag, "CGameRoomScene::onReturnLobbyScene");
    leaveForLobby(info);
}

void CGameRoomScene::onSwitchRoom(int kind, int serverId) {
    tagQuitRoomInfo info;
    std::memset(&info, 0, sizeof(info));
    info.nMsgType = kind;
    // Only the low 16 bits fit the field: 70000 would arrive as 4464. Ids from 0 to 65535 pass
    // unchanged.
    info.wServerID = static_cast<uint16_t>(serverId & 0xFFFF);
    ENG_LOGI(kTag, "CGameRoomScene::onSwitchRoom");
    leaveForLobby(info);
}

void CGameRoomScene::leaveForLobby(const tagQuitRoomInfo& info) {
    // Only the first way out counts; the scene goes at the next frame.
    if (m_bLeaving) {
        return;
    }
    // Set before the teardown, so that a way out triggered by closing the socket returns at the
    // check above and cannot replace the scene twice.
    m_bLeaving = true;
    DestroyGameSocket();
    eng::Director& director = eng::Director::shared();
    director.purgeCachedData();
    g_lastQuit = info;
    ENG_LOGI(kTag, "CGameRoomScene::replaceScene");
    director.replaceScene(CLobbyScene::scene(info));
}

void CGameRoomScene::onClickbtReturn() {
    if (!IsControlsVisible() || m_bLeaving) {
        return;
    }
    ENG_LOGI(kTag, "CGameRoomScene::onClickbtReturn");
    // The link goes first, so no further room message arrives while the notice is shown. The scene
    // itself changes in onQuiteRoomDelay, which gives the notice time to be drawn.
    DestroyGameSocket();
    ENG_LOGI(kTag, "CGameRoomScene::DestroyGameSocket");
    ShowWaiting(ROOM_TEXT_LEAVING);
    ENG_LOGI(kTag, "CGameRoomScene::DestroyGameSocket-------------------");
    // m_bLeaving is still false during this delay. If another way out comes first, it wins, and
    // the delayed call ends at the check in leaveForLobby.
    scheduleOnce(ENG_SCHEDULE(CGameRoomScene::onQuiteRoomDelay), QUIT_DELAY_SECONDS);
}

void CGameRoomScene::onQuiteRoomDelay(float) {
    ENG_LOGI(kTag, "CGameRoomScene::onQuiteRoomDelay");
    onReturnLobbyScene(MSG_TYPE_NONE, "");
}

void CGameRoomScene::onQuiteRoomByPayDelay(float) {
    onReturnLobbyScene(MSG_TYPE_OPEN_SHOP, "");
}

void CGameRoomScene::ReturnToLobby(int kind, const std::string& textUtf8) {
    onReturnLobbyScene(kind, textUtf8.c_str());
}

void CGameRoomScene::LeaveRoom(int kind, const std::string& textUtf8) {
    ReturnToLobby(kind, textUtf8);
}

// ---- Controls ---------------------------------------------------------------------

void CGameRoomScene::UpdateUserScoreInfo() {
    // Without a logged-on user the globals hold no score worth showing, so both labels keep their
    // present text.
    if (g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%ld", static_cast<long>(g_GlobalUnits.m_lScore));
    m_pScoreLabel->setString(text);
    std::snprintf(text, sizeof(text), "%ld", static_cast<long>(g_GlobalUnits.m_lTickets));
    m_pVoucherLabel->setString(text);
}

void CGameRoomScene::showNotice(int status, const std::string& textUtf8) {
    if (CNoticeLayer* notice =
            CNoticeLayer::create(this, static_cast<CNoticeStatus>(status), textUtf8.c_str(), ScreenScales().s,
                                 {uikit::kNoticeBoxWidth, uikit::kNoticeBoxHeight})) {
        // TAG_NOTICE serves twice, as the drawing order and as the tag by which ClearNoticeLayer
        // finds the notice. Changing one argument alone would break either the stacking or the
        // removal.
        addChild(notice, TAG_NOTICE, TAG_NOTICE);
    }
}

void CGameRoomScene::ShowToast(const std::string& textUtf8) {
    showNotice(NOTICE_TOAST, textUtf8);
}

void CGameRoomScene::ShowWaiting(const std::string& textUtf8) {
    showNotice(NOTICE_WAITING, textUtf8);
}

void CGameRoomScene::ClearNoticeLayer() {
    // Finding no notice is normal, so callers need not check first. The notice is hidden before
    // its children and then itself are taken out.
    if (eng::Node* notice = getChildByTag(TAG_NOTICE)) {
        notice->setVisible(false);
        notice->removeAllChildrenWithCleanup(true);
        notice->removeFromParentAndCleanup(true);
    }
}

void CGameRoomScene::releaseCaches() {
    // The order matters: animations hold sprite frames and frames hold textures. Purging the
    // animations first lets the next two calls find what has become unused; the other way round,
    // those pictures would still count as used.
    eng::AnimationCache::getInstance().purge();
    eng::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    eng::TextureCache::getInstance().removeUnusedTextures();
}

void CGameRoomScene::onClickbtPay() {
    if (!IsControlsVisible() || g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    // The opener is looked up at each click, so a shop registered after the room was built still
    // works. Without one the click is just logged.
    if (RoomDialogOpener opener = DialogOpener(RoomDialog::Shop)) {
        opener(*this, 10);
    } else {
        ENG_LOGI(kTag, "no shop to open");
    }
}

void CGameRoomScene::onClickbtChat() {
    if (RoomDialogOpener opener = DialogOpener(RoomDialog::Chat)) {
        opener(*this, 0);
    } else {
        ENG_LOGI(kTag, "no chat to open");
    }
}

// The menu callbacks carry a sender argument that the room does not need. They pass on to the
// plain handlers, so that touch and, for pay, the remote control's focus cell run the same checks.
void CGameRoomScene::onMenuPay(eng::Ref*) {
    onClickbtPay();
}

void CGameRoomScene::onMenuChat(eng::Ref*) {
    onClickbtChat();
}

void CGameRoomScene::onMenuGongGao(eng::Ref*) {
    onClickGongGao();
}

void CGameRoomScene::TVkeyArrowClicked(int code) {
    // Arrow keys take two steps. keyArrowClicked gives the raw key to the shared focus tool, and
    // the tool calls this method while the scene is its listener; here the key moves through the
    // room's own focus cells.
    m_pFocusItem->OnActionTVFocusItem(code);
}

void CGameRoomScene::onKeyBack() {
    // While a game is visible the back key is left to it, as leaving the room here would cut the
    // player's link in the middle of a game.
    if (IsGameViewVisible()) {
        return;
    }
    onClickbtReturn();
}

void CGameRoomScene::keyEnterClicked() {
    eng::Node* rewards = getChildByTag(TAG_REWARD_TABLE);
    // An open reward list takes the Enter key, so that the control focused behind it is not
    // pressed by accident.
    if (rewards != nullptr && rewards->isVisible()) {
        scheduleOnce(ENG_SCHEDULE(CGameRoomScene::onClearCheckLaye), REWARD_NOTICE_CLEAR_SECONDS);
        return;
    }
    CTVFocusTool::GetTVFocusTool()->OnActionTV(kEnterKeyCode);
}

void CGameRoomScene::keyArrowClicked(int code) {
    CTVFocusTool::GetTVFocusTool()->OnActionTV(code);
}

void CGameRoomScene::onClearCheckLaye(float) {
    eng::Node* rewards = getChildByTag(TAG_REWARD_TABLE);
    // Tested again because the list may have been closed during the delay. In that case a notice
    // now on screen belongs to something else and must stay.
    if (rewards != nullptr && rewards->isVisible()) {
        ClearNoticeLayer();
    }
}

// ---- CRoomHost ----------------------------------------------------------------------

void CGameRoomScene::ShowRoomControls() {
    // The GameSink() test keeps the controls hidden while a game is attached, even if a late room
    // message asks for them. RemoveGameView shows them itself once the game has gone.
    if (m_pControlsLayer != nullptr && !m_pControlsLayer->isVisible() && GameSink() == nullptr) {
        m_pControlsLayer->setVisible(true);
    }
}

void CGameRoomScene::OnRoomOption() {
    // Table rooms get the table layer and other rooms the match panel. Each branch first checks
    // whether its part exists, so a repeated option message does not build it twice.
    if (m_State.IsTableRoom()) {
        if (m_pTableLayer == nullptr) {
            const float s = ScreenScales().s;
            m_pTableLayer = CTableLayer::create(this);
            if (m_pTableLayer != nullptr) {
                m_pTableLayer->setPosition({10.f * s, 10.f * s});
                m_pControlsLayer->addChild(m_pTableLayer, 10, TAG_TABLE_LAYER);
            }
        }
        return;
    }
    ENG_LOGI(kTag, "match room of type %u", unsigned(m_State.wServerType));
    if (m_Match.pSignUpButton == nullptr) {
        createbisaiUI();
    }
}

void CGameRoomScene::OnRoomTitle() {
    if (m_pCurrentServer != nullptr) {
        const tagGameServer& server = m_pCurrentServer->m_GameServer;
        m_pTitleLabel->setString(
            a2u(RoomFieldText(server.szServerName, sizeof(server.szServerName)).c_str()));
    }
}

void CGameRoomScene::UpdateServerOnline(size_t users) {
    if (m_pCurrentServer != nullptr) {
        // This writes to the server entry shared through the globals, not to a copy, so the new
        // count can be seen outside the room too.
        m_pCurrentServer->m_GameServer.dwOnLineCount = static_cast<uint32_t>(users);
    }
}

void CGameRoomScene::SetTVListenAction() {
    // The focus tool keeps its listeners as a stack. The flag allows one push however often this
    // is called, and onExit pops exactly that one.
    if (!m_bListening) {
        CTVFocusTool::GetTVFocusTool()->setNodeListener(this,
                                                        TV_KEY_SELECTOR(CGameRoomScene::TVkeyArrowClicked));
        m_bListening = true;
    }
}

void CGameRoomScene::ShowChatHost() {
    if (eng::Node* host = eng::Director::shared().getNotificationNode()) {
        if (!host->isVisible()) {
            host->setVisible(true);
        }
    }
}

void CGameRoomScene::ScheduleQuickSitDown() {
    scheduleOnce(ENG_SCHEDULE(CGameRoomScene::onDelayQuickSitDown), QUICK_SIT_DELAY_SECONDS);
}

void CGameRoomScene::StartLobbyMsgCheck() {
    schedule(ENG_SCHEDULE(CGameRoomScene::onCheckLobbyMsgList), HORN_CHECK_SECONDS);
}

void CGameRoomScene::onCheckLobbyMsgList(float) {
    // Looked up on each tick, so the check can be registered or replaced while the timer runs;
    // without one the tick does nothing.
    if (RoomHornCheck check = GetRoomHornCheck()) {
        check(*this, m_RoomMessages);
    }
}

void CGameRoomScene::SetTableUser(uint16_t table, uint16_t chair, tagUserData* user) {
    // Match rooms have no table layer, so seat changes there are dropped and GetTableUser answers
    // null.
    if (m_pTableLayer != nullptr) {
        m_pTableLayer->SetUserInfo(table, chair, user);
    }
}

tagUserData* CGameRoomScene::GetTableUser(uint16_t table, uint16_t chair) const {
    return m_pTableLayer != nullptr ? m_pTableLayer->GetUserInfo(table, chair) : nullptr;
}

void CGameRoomScene::StartGameClient(bool topChairs) {
    ENG_LOGI(kTag, "CGameClient: StartGameClient......");
    // There are three cases. An attached game is attached again, which gives it the players and
    // reports the view ready once more. A game layer that is present but not attached is left to
    // finish by itself. Otherwise the factory makes a new one, which calls AttachGame when it is
    // up.
    if (m_pGameSink != nullptr) {
        AttachGame(m_pGameSink);
        return;
    }
    if (getChildByTag(TAG_GAME_LAYER) != nullptr) {
        return;
    }
    RoomGameFactory factory = GetRoomGameFactory();
    if (factory == nullptr) {
        ENG_LOGI(kTag, "no game to start");
        // The notice shown when the seat was requested is normally cleared by AttachGame. With no
        // game to attach, it has to go here or it would stay on the screen.
        ClearNoticeLayer();
        return;
    }
    if (eng::Node* game = factory(*this, topChairs)) {
        addChild(game, Z_GAME_LAYER, TAG_GAME_LAYER);
    } else {
        // A null layer also occurs when the factory has restarted a game that already stands, so
        // this is not treated as an error.
        ClearNoticeLayer();
    }
}

bool CGameRoomScene::IsGameViewVisible() const {
    const eng::Node* game = getChildByTag(TAG_GAME_LAYER);
    return game != nullptr && game->isVisible();
}

void CGameRoomScene::AddRoomMessage(const std::string& textUtf8) {
    m_RoomMessages.Add(textUtf8);
}

void CGameRoomScene::OnMatchMessage(uint16_t sub) {
    if (sub == ROOM_USER_MATCH_START_LEFT_TIME) {
        OnSocketSubMatchStartLeftTime();
    } else {
        OnSocketMainMatch(sub);
    }
}

void CGameRoomScene::ApplyMatchState() {
    // Applies the stored state again. UpdateMatchState ignores a change while the controls are
    // hidden, so the button has to catch up once they are back.
    UpdateMatchState(m_State.Match.wMatchState);
}

// ---- The match panel ----------------------------------------------------------------

namespace {

eng::Label* MakeMatchLine(eng::Node* parent, const eng::Size& box, const eng::Vec2& at,
                          const eng::Vec2& anchor) {
    eng::Label* label = eng::Label::create("", uikit::kUiFont, 26.f, box, eng::TextHAlignment::Left,
                                           eng::TextVAlignment::Center);
    if (label != nullptr) {
        label->setColor({255, 255, 255});
        label->setAnchorPoint(anchor);
        label->setPosition(at);
        parent->addChild(label);
    }
    return label;
}

eng::Sprite* AddPicture(eng::Node* parent, const char* file, const eng::Vec2& at, float scale) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (sprite != nullptr) {
        sprite->setPosition(at);
        sprite->setScale(scale);
        parent->addChild(sprite);
    }
    return sprite;
}

std::string CharMapText(const eng::CharMapLabel* label) {
    return label != nullptr ? label->getString() : std::string();
}

}  // namespace

// Builds the match panel on the controls layer, so it is hidden and shown with the room's
// controls. Apart from the award box, a missing picture just leaves its member null, and the
// methods that fill the panel test each member before use.
void CGameRoomScene::createbisaiUI() {
    if (m_pControlsLayer == nullptr) {
        return;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    const float s = ScreenScales().s;
    AddPicture(m_pControlsLayer, "image/bisai/mey.png",
               {win.width / 4.f - 30.f * s, win.height / 2.f + 30.f * s}, s);
    if (eng::Sprite* count = AddPicture(m_pControlsLayer, "image/bisai/bmzt.png",
                                        {win.width / 2.f - 20.f * s, win.height / 2.f + 180.f * s}, s)) {
        m_Match.pSignupCount = eng::CharMapLabel::create("0", "image/bisai/jlsz.png", 35, 44, U'0');
        if (m_Match.pSignupCount != nullptr) {
            m_Match.pSignupCount->setAnchorPoint({0.5f, 0.5f});
            m_Match.pSignupCount->setPosition({280.f, 20.f});
            count->addChild(m_Match.pSignupCount);
        }
    }
    if (eng::Sprite* panel = AddPicture(m_pControlsLayer, "image/bisai/jlbs.png",
                                        {win.width / 2.f, win.height / 2.f + 120.f * s}, s)) {
        // Hidden until the server reports a time left; the text set here is a placeholder that is
        // replaced before the panel is shown.
        panel->setVisible(false);
        m_Match.pCountDownPanel = panel;
        m_Match.pCountDown = eng::CharMapLabel::create("03:00", "image/bisai/bmsz.png", 26, 30, U'0');
        if (m_Match.pCountDown != nullptr) {
            m_Match.pCountDown->setAnchorPoint({0.5f, 0.5f});
            m_Match.pCountDown->setPosition({360.f, 20.f});
            panel->addChild(m_Match.pCountDown);
        }
    }
    eng::NineSlice* awards =
        MakeBox("image/bisai/k.png", {0.f, 0.f, 96.f, 94.f}, {30.f, 30.f, 36.f, 34.f}, {540.f, 310.f});
    if (awards == nullptr) {
        ENG_LOGW(kTag, "the match panel's pictures are missing");
        return;
    }
    awards->setPosition({win.width / 2.f, win.height / 2.f - 30.f * s});
    awards->setScale(s);
    m_pControlsLayer->addChild(awards);
    // Positions are in the box's own 540 by 310 units, because the box's scale carries its
    // children along. The lines hang from their top edge, 43 units apart and 30 high: the first
    // covers 304 down to 274, the second starts at 261.
    const float lineY[4] = {304.f, 261.f, 218.f, 175.f};
    for (int i = 0; i < 4; ++i) {
        m_Match.pAwardLines[i] =
            MakeMatchLine(awards, {i == 0 ? 350.f : 450.f, 30.f}, {20.f, lineY[i]}, {0.f, 1.f});
    }
    m_Match.pRewardLines[0] = MakeMatchLine(awards, {450.f, 30.f}, {155.f, 132.f}, {0.f, 1.f});
    m_Match.pRewardLines[1] = MakeMatchLine(awards, {450.f, 30.f}, {155.f, 85.f}, {0.f, 1.f});
    // Anchored at its lower edge, unlike the two above, so it covers 6 to 36 and rests near the
    // bottom of the box.
    m_Match.pRewardLines[2] = MakeMatchLine(awards, {450.f, 30.f}, {155.f, 6.f}, {0.f, 0.f});
    m_Match.pSignUpButton = SpriteButton::createButtonSprite(matchrules::kPictureSignUp, 1, kButtonPriority);
    if (m_Match.pSignUpButton != nullptr) {
        // The negative y puts the button below the box's lower edge; the rewards button stands on
        // the same line.
        m_Match.pSignUpButton->setPosition({113.f, -60.f});
        m_Match.pSignUpButton->setOnClickListener(this, BUTTON_CLICK(CGameRoomScene::onClickbaoming));
        awards->addChild(m_Match.pSignUpButton);
    }
    m_Match.pRewardsButton = SpriteButton::createButtonSprite("image/bisai/btbsjl.png", 1, kButtonPriority);
    if (m_Match.pRewardsButton != nullptr) {
        m_Match.pRewardsButton->setPosition({409.f, -60.f});
        m_Match.pRewardsButton->setOnClickListener(this, BUTTON_CLICK(CGameRoomScene::onClickMatchAwardInfo));
        awards->addChild(m_Match.pRewardsButton);
    }
    // Matches the sign-up picture the button was made with, so a click before the first match
    // state still does what the button shows.
    m_Match.nAction = static_cast<int>(matchrules::SignUpAction::SignUp);
}

eng::Node* CGameRoomScene::GetSignUpButton() const {
    return m_Match.pSignUpButton;
}

eng::Node* CGameRoomScene::GetMatchRewardsButton() const {
    return m_Match.pRewardsButton;
}

void CGameRoomScene::UpdateMatchState(uint16_t state) {
    // The button is shown only with the room's controls (never over the game).
    if (m_State.wServerType != ROOM_TYPE_MATCH || m_Match.pSignUpButton == nullptr ||
        !m_Match.pSignUpButton->isVisible() || !IsControlsVisible()) {
        return;
    }
    m_Match.wAppliedState = state;
    const tagUserData* me = m_State.pMeUserData;
    const bool signedUp = me != nullptr && matchrules::IsSignedUp(me->dwUserRight);
    // The button depends on two things, the match state and whether the player's rights mark him
    // as signed up. Without an own record he counts as not signed up.
    matchrules::SignUpButton button{};
    // A state that has no button of its own leaves the last picture and action as they are. Both
    // are otherwise changed together, so that a click does what the picture promises.
    if (!matchrules::SignUpButtonFor(state, signedUp, &button)) {
        return;
    }
    m_Match.pSignUpButton->setSpriteImageWithFile(button.picture);
    m_Match.nAction = static_cast<int>(button.action);
}

void CGameRoomScene::onClickbaoming() {
    // The panel stays in the scene under a running game, so a click that still reaches it is
    // ignored.
    if (IsGameViewVisible()) {
        return;
    }
    switch (static_cast<matchrules::SignUpAction>(m_Match.nAction)) {
        case matchrules::SignUpAction::SignUp:
            requestbaoming();
            break;
        case matchrules::SignUpAction::Withdraw:
            requesttuisai();
            break;
        case matchrules::SignUpAction::Enter:
            onClickbtQuickStart();
            break;
    }
}

void CGameRoomScene::onClickMatchAwardInfo() {
    if (IsGameViewVisible()) {
        return;
    }
    MatchRewardList* list = MatchRewardList::create();
    if (list == nullptr) {
        return;
    }
    // The tag is how keyEnterClicked and the rank message find the open list. The list is added to
    // the scene before it is told to load its data.
    addChild(list, MatchRewardList::Z_ORDER, TAG_REWARD_TABLE);
    list->onReloadData(this);
}

// Empties the count, the countdown and the award lines. The reward lines keep their text, and no
// visibility changes.
void CGameRoomScene::updatebisai() {
    if (m_Match.pSignupCount != nullptr) {
        m_Match.pSignupCount->setString("");
    }
    if (m_Match.pCountDown != nullptr) {
        m_Match.pCountDown->setString("");
    }
    for (eng::Label* line : m_Match.pAwardLines) {
        if (line != nullptr) {
            line->setString("");
        }
    }
}

void CGameRoomScene::OnSocketSubMatchStartLeftTime() {
    if (m_Match.pCountDownPanel == nullptr) {
        return;
    }
    const int64_t seconds = m_State.Match.llStartLeftSeconds;
    // A negative value means that there is no start to wait for and hides the panel; 0 still shows
    // it. The sign-up countdown in OnSocketMainMatch differs, as it needs at least 1.
    if (seconds < 0) {
        m_Match.pCountDownPanel->setVisible(false);
        return;
    }
    m_Match.pCountDownPanel->setVisible(true);
    if (m_Match.pCountDown != nullptr) {
        m_Match.pCountDown->setString(matchrules::StartLeftText(seconds));
    }
}

void CGameRoomScene::OnSocketMainMatch(uint16_t sub) {
    // The sub command tells which part of the match data is new; the values are read from
    // m_State.Match, so they must have been stored there before this call.
    tagRoomMatchData& match = m_State.Match;
    switch (sub) {
        case ROOM_MATCH_SIGNUP_INFO:
            if (m_Match.pSignupCount != nullptr) {
                m_Match.pSignupCount->setString(std::to_string(match.Signup.dwSignupCount));
            }
            if (m_Match.pCountDownPanel != nullptr) {
                // A sign-up time of 0 or less hides the countdown, and the old text stays in the
                // label unseen.
                m_Match.pCountDownPanel->setVisible(match.Signup.lStartSeconds >= 1);
                if (match.Signup.lStartSeconds >= 1 && m_Match.pCountDown != nullptr) {
                    m_Match.pCountDown->setString(matchrules::SignupLeftText(match.Signup.lStartSeconds));
                }
            }
            break;
        case ROOM_MATCH_AWARD_LINES:
            for (int i = 0; i < 4; ++i) {
                if (m_Match.pAwardLines[i] != nullptr) {
                    m_Match.pAwardLines[i]->setString(matchrules::AwardLineText(match.AwardLines, i));
                }
            }
            break;
        case ROOM_MATCH_STATE:
            if (m_State.wServerType == ROOM_TYPE_MATCH) {
                UpdateMatchState(match.wMatchState);
            }
            break;
        case ROOM_MATCH_RESULT_AWARDS:
            if (CMatchAwardLayer* box = CMatchAwardLayer::create(this)) {
                // The box is filled from the scene's own match data before it is added, so it is
                // not seen empty.
                box->onShowAwardLayer(&match.Result);
                addChild(box, CMatchAwardLayer::Z_ORDER);
            }
            break;
        case ROOM_MATCH_REWARD_TABLE:
            // An empty table leaves the earlier lines standing. Rows are asked for from 1, so
            // label 0 shows row 1 and label 2 shows row 3.
            if (match.RewardTable.lRowCount >= 1) {
                for (int i = 0; i < 3; ++i) {
                    if (m_Match.pRewardLines[i] != nullptr) {
                        m_Match.pRewardLines[i]->setString(
                            matchrules::RewardLineText(match.RewardTable, i + 1));
                    }
                }
            }
            break;
        case ROOM_MATCH_MY_RANK: {
            // The list exists only while the player has it open, and the cast gives null if it is
            // absent or another kind of node. The rank stays in m_State in either case.
            auto* list = dynamic_cast<MatchRewardList*>(getChildByTag(TAG_REWARD_TABLE));
            if (list != nullptr && list->isVisible()) {
                list->updateCurrentRank(match.lMyRank);
            }
            break;
        }
        default:
            break;
    }
}

std::string CGameRoomScene::GetSignupCountText() const {
    return CharMapText(m_Match.pSignupCount);
}

std::string CGameRoomScene::GetCountDownText() const {
    // A hidden panel may still hold the text of an earlier countdown, so it is reported as empty.
    if (m_Match.pCountDownPanel == nullptr || !m_Match.pCountDownPanel->isVisible()) {
        return {};
    }
    return CharMapText(m_Match.pCountDown);
}

std::string CGameRoomScene::GetAwardLineText(int i) const {
    // The range is tested before the array is read, so any index is allowed; one outside 0 to 3,
    // or a missing label, gives an empty text.
    return i >= 0 && i < 4 && m_Match.pAwardLines[i] != nullptr ? m_Match.pAwardLines[i]->getString()
                                                                : std::string();
}

std::string CGameRoomScene::GetRewardLineText(int i) const {
    return i >= 0 && i < 3 && m_Match.pRewardLines[i] != nullptr ? m_Match.pRewardLines[i]->getString()
                                                                 : std::string();
}

// ---- CRoomGameHost ----------------------------------------------------------------

bool CGameRoomScene::SendGameData(uint16_t main, uint16_t sub, const void* data, uint16_t size) {
    return m_pGameSocket != nullptr && m_pGameSocket->SendSocketData(main, sub, data, size);
}

void CGameRoomScene::AttachGame(CRoomGameSink* sink) {
    if (sink == nullptr) {
        return;
    }
    ENG_LOGI(kTag, "CGameClient: StartGameViewSuccess1111......");
    // Stored before the players are handed over, so the room already counts as having a game if
    // the sink calls back. The notice and the controls go now because the game view takes the
    // screen.
    m_pGameSink = sink;
    if (m_pControlsLayer != nullptr) {
        m_pControlsLayer->setVisible(false);
    }
    ClearNoticeLayer();
    const tagUserData* me = m_State.pMeUserData;
    // A player without a table has nobody to hand over. Otherwise his own record goes first, and
    // the loop skips it by its address so that the game does not get it twice. Onlookers at the
    // same table are left out.
    if (me != nullptr && me->wTableID != INVALID_TABLE) {
        sink->OnRoomTableUser(*me);
        for (uint16_t i = 0; i < m_State.Users.GetActiveUserCount(); ++i) {
            const tagUserData* user = m_State.Users.EnumUserItem(i);
            if (user != nullptr && user != me && user->wTableID == me->wTableID &&
                user->cbUserStatus != US_LOOKON_PLACE) {
                sink->OnRoomTableUser(*user);
            }
        }
    }
    // Sent after the players, so that the game knows its table before the server learns that the
    // view is ready and may send game messages.
    if (m_pGameSocket != nullptr) {
        const uint8_t ready = 0;
        m_pGameSocket->SendSocketData(ROOM_MAIN_FRAME, ROOM_FRAME_VIEW_READY, &ready, sizeof(ready));
    }
    startHeartBeat();
}

void CGameRoomScene::startHeartBeat() {
    // An interval of 0 means no heartbeat. Otherwise milliseconds become the seconds the scheduler
    // expects: 5000 gives 5.
    if (m_State.dwHeartBeatMs == 0) {
        return;
    }
    schedule(ENG_SCHEDULE(CGameRoomScene::HeartBeatTime), static_cast<float>(m_State.dwHeartBeatMs) / 1000.f);
}

void CGameRoomScene::DetachGame(CRoomGameSink* sink) {
    // Just the current game may detach itself. A late call from an older game must not cut off the
    // one that has taken its place.
    if (sink != nullptr && m_pGameSink == sink) {
        m_pGameSink = nullptr;
    }
}

void CGameRoomScene::CloseGameClient() {
    // The view is removed once the stand-up request has been taken, or when there is no link at
    // all. If the send fails the game stays, since the server still has the player in his chair.
    if (SendStandUpPacket()) {
        RemoveGameView();
    }
}

void CGameRoomScene::RemoveGameView() {
    // Cleared before the layer is removed, because the removal can destroy the game. No message
    // then reaches it, and a DetachGame from its teardown finds nothing to undo.
    m_pGameSink = nullptr;
    if (eng::Node* game = getChildByTag(TAG_GAME_LAYER)) {
        game->removeFromParentAndCleanup(true);
    }
    if (m_pControlsLayer != nullptr) {
        m_pControlsLayer->setVisible(true);
    }
    ShowChatHost();
}

const tagUserData* CGameRoomScene::GetTableUserData(uint16_t chair) const {
    const tagUserData* me = m_State.pMeUserData;
    // Without an own record or table there is no table to search, and a chair out of range has no
    // player.
    if (me == nullptr || me->wTableID == INVALID_TABLE || chair >= ROOM_CHAIR_COUNT) {
        return nullptr;
    }
    // Searches the whole user list for the same table and chair, passing over onlookers just as
    // AttachGame does. The player's own record is found as well when his chair is asked for. Null
    // means an empty chair.
    for (uint16_t i = 0; i < m_State.Users.GetActiveUserCount(); ++i) {
        const tagUserData* user = m_State.Users.EnumUserItem(i);
        if (user != nullptr && user->wTableID == me->wTableID && user->wChairID == chair &&
            user->cbUserStatus != US_LOOKON_PLACE) {
            return user;
        }
    }
    return nullptr;
}

// ---- The lobby's opener ----------------------------------------------------------------

namespace {

bool OpenRoomScene(CLobbyScene& lobby, int) {
    eng::Scene* room = CGameRoomScene::scene();
    if (room == nullptr) {
        // The lobby stays; the player is told.
        lobby.ShowToast(ROOM_TEXT_NO_ROOM_SCENE);
        return false;
    }
    // The connection is not opened during the fade: the room starts loading in
    // onEnterTransitionDidFinish, when the change of scene is complete.
    CLobbyScene::ReplaceSceneWithFade(room, CLobbyScene::ROOM_FADE_SECONDS);
    return true;
}

}  // namespace

// Has to run before the lobby is asked for a room, as this registration is what leads it to
// OpenRoomScene.
void RegisterRoomSceneService() {
    CLobbyScene::RegisterService(LobbyService::RoomScene, &OpenRoomScene);
}
