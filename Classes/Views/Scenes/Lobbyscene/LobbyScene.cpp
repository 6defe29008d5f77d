/*
 * Builds the lobby and runs it while it is on the stage: the user panel, the buttons, the room
 * list, the rolling text and the quit record left by a room. Taps and remote keys end in the same
 * handlers, most of which ask OpenService for a dialog through a table of registered openers.
 * Entering a room sets the global current server first and then opens the room scene. HTTP replies
 * come back by tag, while tool requests are stored, sent once the socket connects and answered
 * through HandleToolReply. Leaving the stage closes the socket and drops the child pointers, which
 * is why handlers check them for null.
 */
#include "Views/Scenes/Lobbyscene/LobbyScene.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "Common/AutoScreenSize.h"
#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "Common/StaticData.h"
#include "Common/UtilexTools.h"
#include "GameChat/ChatBox.h"
#include "Platform/ClientApp.h"
#include "Platform/GameSoundManager.h"
#include "Platform/KeyMap.h"
#include "Platform/WebView.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Views/Scenes/Lobbyscene/LobbyRules.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "Views/Scenes/Lobbyscene/RoomListView.h"
#include "Views/Scenes/Logonscene/LogonScene.h"
#include "Widgets/CustomActions.h"
#include "Widgets/ImageDownloader.h"
#include "Widgets/ModalDialogLayer.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TVFocus.h"
#include "Widgets/UiKitDefs.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Settings.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"
#include "engine/widgets/ClippingNode.h"
#include "engine/widgets/DrawNode.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ParticleSystem.h"

namespace {

constexpr const char* kTag = "lobby";

// Fixed texts.
constexpr const char* kTextNoRoom = "未找到合适的游戏房间!";
constexpr const char* kTextRoomScore = "本房间进入条件需身上分数达到%ld以上,您的分数不足!";
constexpr const char* kTextQuitLobby = "您确定要退出大厅吗?";
constexpr const char* kTextNotAvailable = dialogs::kTextNotOpenYet;

constexpr const char* kLobbyMusic = "Sounds/bgm/bgm2.mp3";
constexpr const char* kPressSound = "Sounds/effect/press.wav";
// Serves both as the kind used to look up the server named in a quit record and as the KindID sent
// with the advert request.
constexpr int kRoomKindId = 100;
constexpr int kButtonPriority = -128;
// Interval of the check for new text while nothing rolls. A finished roll looks for the next
// message itself and does not wait for this.
constexpr float kRollCheckSeconds = 3.f;
constexpr float kRollStep = 2.f;
constexpr float kRollStartInset = 100.f;
constexpr int kFaceCount = 8;
constexpr float kFaceSize = 84.f;
constexpr float kPopScale = 1.25f;
constexpr float kPopUpSeconds = 0.15f;
constexpr float kPopDownSeconds = 0.1f;
// The button's tag in both message boxes. onReturnBoxButton compares with it, so another button of
// the return box must carry a different tag.
constexpr int kReturnBoxOk = 0;
constexpr int kPayServiceKindId = 100;
constexpr int kTextSize = 32;
constexpr const char* kTextRatingReward = "感谢您的评价,奖励将在审核后发放!";
// The drifting bubble: how far and how long it rises before it starts again.
constexpr float kBlisterRise = 200.f;
constexpr float kBlisterSeconds = 3.f;

// One rise of a bubble; its last step starts the next one. The lobby is not
// held, so a bubble may outlive it.
void RunBlister(eng::Node* node) {
    if (node == nullptr) {
        return;
    }
    // Read anew on each round. Place has put the node back by the time RunBlister is called again,
    // so the bubble does not climb a little higher every time.
    const eng::Vec2 start = node->getPosition();
    node->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::MoveBy::create(kBlisterSeconds, {0.f, kBlisterRise}),
                             eng::FadeOut::create(kBlisterSeconds)}),
         eng::Place::create(start), eng::FadeIn::create(0.f), eng::CallFunc::create(&RunBlister)}));
}

std::array<LobbyServiceOpener, static_cast<size_t>(LobbyService::Count)>& Openers() {
    // A function-local static is built on first use, so RegisterService may be called from another
    // file's static initialiser. Entries start as null, which OpenService takes as a service that
    // is not available.
    static std::array<LobbyServiceOpener, static_cast<size_t>(LobbyService::Count)> openers{};
    return openers;
}

float UniformScale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

bool LoggedOn() {
    return g_GlobalUnits.m_dwUserID > 0;
}

std::vector<lobbyrules::RoomChoice> RoomChoices() {
    std::vector<lobbyrules::RoomChoice> rooms;
    const CServerListManager& list = g_GlobalUnits.m_ServerListManager;
    for (size_t i = 0; i < list.GetServerCount(); ++i) {
        const CListServer* server = list.EnumServerItem(i);
        lobbyrules::RoomChoice choice;
        if (server != nullptr) {
            choice.wServerType = server->m_GameServer.wServerType;
            choice.lMinEnterScore = server->m_GameServer.lMinEnterScore;
        }
        // A null server still gets an entry, so that positions here stay equal to positions in the
        // server list. Its default type 0 is not a table room, so quick start never picks it.
        rooms.push_back(choice);
    }
    return rooms;
}

// Creates a button, wires its click to the lobby and adds it to the parent. A missing picture is
// logged and gives null, so callers check the result before they register it for the remote focus.
SpriteButton* AddButton(eng::Node* parent, const char* picture, double scale, const eng::Vec2& at,
                        CLobbyScene* lobby, SEL_ButtonClick click, int z = 1) {
    SpriteButton* button = SpriteButton::createButtonSprite(picture, scale, kButtonPriority);
    if (button == nullptr) {
        ENG_LOGW(kTag, "button picture %s missing", picture);
        return nullptr;
    }
    button->setScale(static_cast<float>(scale));
    button->setPosition(at);
    button->setOnClickListener(lobby, click);
    parent->addChild(button, z);
    return button;
}

}  // namespace

// ---- Creation -----------------------------------------------------------------

eng::Scene* CLobbyScene::scene(const tagQuitRoomInfo& info) {
    eng::Scene* scene = eng::Scene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    CLobbyScene* layer = CLobbyScene::create();
    if (layer != nullptr) {
        // The record is filled in after create() has returned, so code that runs during creation
        // cannot read it. ShowQuitRoomInfo reads it once the lobby's entry transition has
        // finished.
        std::memcpy(&layer->m_QuitRoomInfo, &info, sizeof(info));
        // The message comes in as a raw field; ending it here bounds later reads even if the
        // sender filled all its bytes.
        layer->m_QuitRoomInfo.szMessage[sizeof(info.szMessage) - 1] = '\0';
        scene->addChild(layer);
    }
    return scene;
}

CLobbyScene* CLobbyScene::create() {
    return eng::makeAutoreleased<CLobbyScene>();
}

void CLobbyScene::RegisterService(LobbyService service, LobbyServiceOpener opener) {
    // Count is the table's size and not a service, so it and larger values are ignored here and
    // yield null in ServiceOpener.
    if (service < LobbyService::Count) {
        Openers()[static_cast<size_t>(service)] = opener;
    }
}

LobbyServiceOpener CLobbyScene::ServiceOpener(LobbyService service) {
    return service < LobbyService::Count ? Openers()[static_cast<size_t>(service)] : nullptr;
}

unsigned short CLobbyScene::s_toolServerPort = TOOL_SERVER_PORT;

CLobbyScene::CLobbyScene() = default;

CLobbyScene::~CLobbyScene() {
    // The share wrapper must not report to a lobby that is gone.
    if (m_bShareLobby && Share::getInstance()->GetLobby() == this) {
        Share::getInstance()->SetLobby(nullptr);
    }
    DestroyToolSocket(true);
    std::memset(&m_QuitRoomInfo, 0, sizeof(m_QuitRoomInfo));
}

bool CLobbyScene::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    // Must exist before buildLayout, which registers the buttons with it as it creates them.
    m_pFocusItem = std::make_unique<CTVFocusItem>();
    buildLayout();
    GameSoundManager::GetSoundManager()->initSoundsResources(kLobbyMusic);
    setKeypadEnabled(true);
    eng::Director& director = eng::Director::shared();
    // The chat host hangs on the director and not on this scene, so one may already be there from
    // an earlier scene. It is then only made visible; otherwise the registered opener, if there is
    // one, is asked to create it.
    if (eng::Node* host = director.getNotificationNode()) {
        if (!host->isVisible()) {
            host->setVisible(true);
        }
    } else if (LobbyServiceOpener opener = ServiceOpener(LobbyService::ChatHost)) {
        opener(*this, 0);
    }
    // A new lobby starts without a pending quick start; onClickbtQuickStart raises this again just
    // before the room opens.
    g_GlobalUnits.m_bQuickStart = 0;
    m_pToolSocket = nullptr;
    m_bRollingText = 0;
    onUpdateUserFaceByID(g_GlobalUnits.m_wFaceID);
    return true;
}

// Creates the nodes from back to front and registers buttons with the focus grid on the way. A
// picture that fails to load leaves its member null and the rest is still built, so code that uses
// these members has to allow for that. Sizes and edge distances follow the uniform scale, while
// the bottom row is placed by fractions of a 960 by 640 screen.
void CLobbyScene::buildLayout() {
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
    if (auto* rays = eng::Sprite::create("image/Logon/guang.png")) {
        rays->setPosition({w / 2, h + 77.f * s2});
        rays->setScale(s2);
        if (auto* turn = CRotateForever::create(-1.f / 24.f)) {
            rays->runAction(turn);
        }
        addChild(rays, 0);
    }

    // User panel.
    if (auto* panel = eng::Sprite::create("image/Lobby/facebg.png")) {
        panel->setAnchorPoint({0.f, 1.f});
        panel->setScale(s1);
        panel->setPosition({-11.f, h});
        addChild(panel, 1, TAG_USER_PANEL);
        constexpr double kAvatarScale = 71.0 / 84.0;
        m_pAvatarButton =
            SpriteButton::createButtonSprite("image/selfinfo/rw0.png", kAvatarScale, kButtonPriority);
        if (m_pAvatarButton != nullptr) {
            m_pAvatarButton->setScale(static_cast<float>(kAvatarScale));
            m_pAvatarButton->setRotation(-5.f);
            m_pAvatarButton->setPressAnimation(false);
            m_pAvatarButton->setPosition({68.f, 62.f});
            m_pAvatarButton->setOnClickListener(this, BUTTON_CLICK(CLobbyScene::onClickUserCenter));
            panel->addChild(m_pAvatarButton, -1);
            // The two numbers are a column and a row of the remote's grid. They follow the screen:
            // row 1 runs along the top from the avatar to the return button, row 3 along the
            // bottom from sign-in to the bank.
            m_pFocusItem->AddTVFocusItemArray(0, 1, this, m_pAvatarButton,
                                              TV_CALLFUNC_SELECTOR(CLobbyScene::onClickUserCenter));
        }
        m_pVipIcon = eng::Sprite::create("image/Lobby/VIP1.png");
        if (m_pVipIcon != nullptr) {
            m_pVipIcon->setPosition({44.f, 81.f});
            m_pVipIcon->setVisible(false);
            panel->addChild(m_pVipIcon, 1);
        }
        m_pNickNameLabel = eng::Label::create("", "simhei", 16.f, {150.f, 21.f});
        if (m_pNickNameLabel != nullptr) {
            m_pNickNameLabel->setAnchorPoint({0.5f, 0.5f});
            m_pNickNameLabel->setPosition({200.f, 34.f});
            panel->addChild(m_pNickNameLabel, 5);
        }
        if (SpriteButton* add = AddButton(panel, "image/Lobby/fuhaoadd.png", 1.0, {349.f, 74.f}, this,
                                          BUTTON_CLICK(CLobbyScene::onClickbtShop))) {
            m_pFocusItem->AddTVFocusItemArray(1, 1, this, add,
                                              TV_CALLFUNC_SELECTOR(CLobbyScene::onClickbtShop));
        }
        m_pScoreLabel = eng::CharMapLabel::create("0", "image/Lobby/fonts_gold.png", 17, 19, U',');
        if (m_pScoreLabel != nullptr) {
            m_pScoreLabel->setAnchorPoint({0.f, 0.5f});
            m_pScoreLabel->setPosition({160.f, 73.f});
            panel->addChild(m_pScoreLabel, 1);
        }
        m_pLevelLabel = eng::CharMapLabel::create("1", "image/Lobby/szx.png", 11, 15, U'0');
        if (m_pLevelLabel != nullptr) {
            m_pLevelLabel->setAnchorPoint({0.5f, 0.5f});
            m_pLevelLabel->setPosition({107.f, 27.f});
            panel->addChild(m_pLevelLabel, 1);
        }
    }

    struct Spec {
        const char* picture;
        const char* base;  // the round base under an icon, or null
        eng::Vec2 at;
        SEL_ButtonClick click;
        int fx;
        int fy;
    };
    // The grid cell at the end of an entry must match where the button stands, or the arrows would
    // jump about. Bottom x values scale with the window: on a width of 1920, the bank's 859 / 960
    // gives 1718.
    const Spec buttons[] = {
        {"image/Lobby/btReturn.png",
         nullptr,
         {w - 46.f * s1, h - 51.f * s1},
         BUTTON_CLICK(CLobbyScene::onClickbtReturn),
         5,
         1},
        {"image/UI/settingicon.png",
         "image/UI/dikuang.png",
         {w * 730.f / 960.f, h * 48.f / 640.f},
         BUTTON_CLICK(CLobbyScene::onClickbtSetting),
         3,
         3},
        {"image/Lobby/3.png",
         nullptr,
         {w - 152.f * s1, h - 50.f * s1},
         BUTTON_CLICK(CLobbyScene::onClickbtShop),
         4,
         1},
        {"image/UI/bankicon.png",
         "image/UI/dikuang.png",
         {w * 859.f / 960.f, h * 48.f / 640.f},
         BUTTON_CLICK(CLobbyScene::onClickbtBank),
         4,
         3},
        {"image/UI/signicon.png",
         "image/UI/dikuang.png",
         {w * 103.f / 960.f, h * 48.f / 640.f},
         BUTTON_CLICK(CLobbyScene::onRequestSignInState),
         0,
         3},
        {"image/Lobby/btGZLB.png",
         nullptr,
         {w - 352.f * s1, h - 50.f * s1},
         BUTTON_CLICK(CLobbyScene::onClickPayGift),
         2,
         1},
        {"image/Lobby/4.png",
         nullptr,
         {w - 253.f * s1, h - 50.f * s1},
         BUTTON_CLICK(CLobbyScene::onClickbtHelp),
         3,
         1},
        {"image/UI/shopicon.png",
         "image/UI/dikuang.png",
         {w * 231.f / 960.f, h * 48.f / 640.f},
         BUTTON_CLICK(CLobbyScene::onClickbtDuihuan),
         1,
         3},
    };
    for (const Spec& spec : buttons) {
        if (spec.base != nullptr) {
            if (auto* base = eng::Sprite::create(spec.base)) {
                base->setScale(s1);
                // The base takes its x from the icon but its own height, 45 of 640 against the
                // icon's 48, so the icon sits slightly above its middle.
                base->setPosition({spec.at.x, h * 45.f / 640.f});
                addChild(base, 1);
            }
        }
        SpriteButton* button = AddButton(this, spec.picture, s1, spec.at, this, spec.click, 2);
        if (button != nullptr) {
            m_pFocusItem->AddTVFocusItemArray(spec.fx, spec.fy, this, button, spec.click);
            // The gift button is told apart by its handler, so giving a second entry the same
            // handler would make the member point to the later one.
            if (spec.click == BUTTON_CLICK(CLobbyScene::onClickPayGift)) {
                m_pPayGiftButton = button;
            }
        }
    }

    auto* menu = eng::Menu::create();
    if (menu != nullptr) {
        menu->setPosition({0.f, 0.f});
        addChild(menu, 3);
        if (auto* quick =
                eng::PictureItem::create("image/Lobby/btQuickStartbg.png", "image/Lobby/btQuickStartbg1.png",
                                         this, ENG_MENU_HANDLER(CLobbyScene::onMenuQuickStart))) {
            quick->setScale(s1);
            quick->setPosition({w / 2, 52.f * s1});
            // The touch path calls onMenuQuickStart with a sender, the remote path calls
            // onClickbtQuickStart without one. Both end in the same function, so a change belongs
            // in the latter.
            menu->addChild(quick, 1);
            m_pFocusItem->AddTVFocusItemArray(2, 3, this, quick,
                                              TV_CALLFUNC_SELECTOR(CLobbyScene::onClickbtQuickStart));
        }
        if (auto* chat = eng::PictureItem::create("image/Chat/btChat.png", "image/Chat/btChat.png", this,
                                                  ENG_MENU_HANDLER(CLobbyScene::onMenuChat))) {
            chat->setScale(s1);
            chat->setPosition({40.f * s1, h / 2 + 180.f * s1});
            menu->addChild(chat, 1);
            m_pChatButton = chat;
        }
    }

    // The room list, when the server list has rooms.
    const size_t rooms = g_GlobalUnits.m_ServerListManager.GetServerCount();
    // Decided once, when the layout is built. Rooms that reach the server list later do not create
    // a view here, and the paging handlers then find a null pointer and do nothing.
    if (rooms > 0) {
        m_pRoomListView = RoomListView::create(static_cast<int>(rooms), this);
        if (m_pRoomListView != nullptr) {
            m_pRoomListView->setPosition({0.f, 90.f * s1});
            addChild(m_pRoomListView, 2, TAG_ROOM_LIST);
        }
    }

    // Light sweep over the title.
    if (auto* stencil = eng::Sprite::create("image/Lobby/d.png")) {
        auto* clip = eng::ClippingNode::create(stencil);
        auto* streak = eng::Sprite::create("image/Lobby/xiexian.png");
        if (clip != nullptr && streak != nullptr) {
            const float sw = stencil->getContentSize().width;
            clip->setAlphaThreshold(0.05f);
            clip->setScale(s1);
            clip->setPosition({w / 2 - 5.f * s1, 0.76f * stencil->getContentSize().height * s1});
            streak->setPosition({-sw, 0.f});
            // With a stencil 200 wide the first pass runs from -200 to 400. Place then sets the
            // streak to -400, so later passes cover 800 in the same two seconds, and their first
            // part lies outside the title as a pause.
            streak->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::MoveTo::create(2.f, {2 * sw, 0.f}), eng::Place::create({-2 * sw, 0.f})})));
            clip->addChild(streak);
            addChild(clip, 1);
        }
    }

    // Horn bar and the roll text.
    auto* bar = eng::NineSlice::create("image/Message/guangbobg.png", {0.f, 0.f, 702.f, 36.f},
                                       {150.f, 10.f, 402.f, 16.f});
    if (bar != nullptr) {
        // On a 960 wide window at scale 1 the bar is 660 wide and its clip ends at 655. The text
        // starts at 860 in bar coordinates, so it is hidden at first and slides in from the right.
        const eng::Size barSize{w - 300.f * s1, 36.f * s1};
        bar->setPreferredSize(barSize);
        bar->setAnchorPoint({0.5f, 0.5f});
        bar->setPosition({w / 2, h - 120.f * s1});
        addChild(bar, 3, TAG_ROLL_BAR);
        auto* stencil = eng::DrawNode::create();
        auto* clip = eng::ClippingNode::create();
        if (stencil != nullptr && clip != nullptr) {
            stencil->drawRect({5.f, 0.f, barSize.width - 10.f, barSize.height}, {255, 255, 255, 255});
            clip->setStencil(stencil);
            bar->addChild(clip, 1);
            m_pRollText = eng::Label::create("", "simhei", 24.f * s1);
            if (m_pRollText != nullptr) {
                m_pRollText->setAnchorPoint({0.f, 0.5f});
                m_pRollText->setPosition({w - kRollStartInset, barSize.height / 2});
                clip->addChild(m_pRollText);
            }
        }
        if (SpriteButton* horn =
                AddButton(bar, "image/Message/btlaba.png", s1, {barSize.width, barSize.height / 2}, this,
                          BUTTON_CLICK(CLobbyScene::onClickLaba), 2)) {
            (void)horn;
        }
    }
    // Column 2, row 3 is the quick-start button. Set last, when the cells have been registered.
    m_pFocusItem->SetDefaultFocusState(2, 3);
}

// ---- Stage ----------------------------------------------------------------------

void CLobbyScene::onEnter() {
    eng::Layer::onEnter();
    // A notice still attached from before is taken down whenever the lobby comes onto the stage.
    ClearNoticeLayer();
}

void CLobbyScene::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    // The flag pairs this registration with the removal in onExit, so the lobby is not registered
    // twice if this runs again before it exits.
    if (!m_bListening) {
        CTVFocusTool::GetTVFocusTool()->setNodeListener(this,
                                                        TV_KEY_SELECTOR(CLobbyScene::TVkeyArrowClicked));
        m_bListening = true;
    }
    // A null current server means that the player is in no room; onRequestRefrushScore depends on
    // it. This must come before ShowQuitRoomInfo, which may choose a server and enter it at once.
    g_GlobalUnits.m_pCurrentServer = nullptr;
    onUpdateUserInfo();
    const eng::Size win = eng::Director::shared().getWinSize();
    struct Bubble {
        const char* file;
        eng::Vec2 at;
        float scale;
    };
    const Bubble bubbles[] = {{"effects/qipao.plist", {win.width - 30.f, 0.f}, 1.f},
                              {"effects/qipao.plist", {30.f, 0.f}, 0.8f},
                              {"effects/qipaoshao.plist", {2 * win.width / 3, 150.f}, 0.8f},
                              {"effects/qipaoshao.plist", {win.width / 3, 100.f}, 0.6f}};
    for (const Bubble& b : bubbles) {
        if (auto* particles = eng::ParticleSystem::create(b.file)) {
            particles->setPosition(b.at);
            particles->setScale(b.scale);
            addChild(particles, 4);
        }
    }
    // Comes after the user panel is filled, since it may open dialogs or go straight on into a
    // room.
    ShowQuitRoomInfo();
    if (eng::Settings::shared().getBool(SOUND_MUSIC_KEY, true)) {
        int id = 0;
        GameSoundManager::GetSoundManager()->FishSoundManager(id, kLobbyMusic, SOUND_MUSIC_PLAY);
    }
    onRequestMsgCount();
    schedule(ENG_SCHEDULE(CLobbyScene::onCheckTextTime), kRollCheckSeconds);
}

// Takes the lobby apart as soon as the way out begins. The socket goes first because closing it
// also clears the notice on this layer, then timers and focus entries, and the children last.
// Callbacks that still arrive afterwards find null members.
void CLobbyScene::onExitTransitionDidStart() {
    eng::Layer::onExitTransitionDidStart();
    // Off the stage the lobby takes no more tool replies.
    DestroyToolSocket(true);
    GameSoundManager::GetSoundManager()->releaseSoundsResources(kLobbyMusic);
    unscheduleAllSelectors();
    if (m_pFocusItem != nullptr) {
        // The focus entries refer to the buttons, so they are released before the children are
        // removed.
        m_pFocusItem->OnReleaseAllActionItem();
    }
    removeAllChildrenWithCleanup(true);
    // These are plain pointers to children that have just been removed. Without the reset, a late
    // image or a user update would reach into destroyed nodes.
    m_pScoreLabel = nullptr;
    m_pLevelLabel = nullptr;
    m_pNickNameLabel = nullptr;
    m_pVipIcon = nullptr;
    m_pRollText = nullptr;
    m_pAvatarButton = nullptr;
    m_pPayGiftButton = nullptr;
    m_pChatButton = nullptr;
    m_pRoomListView = nullptr;
    // Runs after the children are gone, so that their pictures are no longer in use when the
    // caches are purged.
    eng::Director::shared().purgeCachedData();
}

void CLobbyScene::onExit() {
    // A repeat of the call made at the start of the transition. With no socket left it only clears
    // the notice and the stored request, and it covers an exit that came without that earlier
    // step.
    DestroyToolSocket(true);
    if (m_bListening) {
        CTVFocusTool::GetTVFocusTool()->removeNodeListener(this);
        m_bListening = false;
    }
    eng::Layer::onExit();
    eng::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    eng::TextureCache::getInstance().removeUnusedTextures();
}

// ---- Services -------------------------------------------------------------------

bool CLobbyScene::OpenService(LobbyService service) {
    return OpenService(service, dialogs::PlaceOf(service).z);
}

// The common gate for dialogs. A single dialog that is already open under its tag gives false
// without a word; a service with no opener gives a toast and false. Otherwise the opener's own
// result is returned, and callers such as EnterRoomScene and onClickbtGonggao undo their
// preparations on false.
bool CLobbyScene::OpenService(LobbyService service, int zOrder) {
    const dialogs::DialogPlace place = dialogs::PlaceOf(service);
    if (place.single && place.tag != dialogs::kNoTag && getChildByTag(place.tag) != nullptr) {
        return false;
    }
    LobbyServiceOpener opener = ServiceOpener(service);
    if (opener == nullptr) {
        ShowToast(kTextNotAvailable);
        return false;
    }
    return opener(*this, zOrder);
}

void CLobbyScene::onClickUserCenter() {
    OpenService(LobbyService::AccountCentre);
}

void CLobbyScene::onClickbtShop() {
    // Without a login the tap is dropped silently, also when the shop was asked for by a quit
    // record.
    if (LoggedOn()) {
        OpenService(LobbyService::Shop);
    }
}

void CLobbyScene::onClickbtSetting() {
    OpenService(LobbyService::Settings);
}

void CLobbyScene::onClickbtBank() {
    // Tested here as well as in OpenService, so that a second tap leaves the refresh flag alone
    // while the bank is open.
    if (getChildByTag(TOOL_DIALOG_BANK) != nullptr) {
        return;
    }
    g_GlobalUnits.m_bShopRefreshScore = 0;
    OpenService(LobbyService::Bank);
}

void CLobbyScene::onRequestSignInState() {
    OpenService(LobbyService::SignInWheel);
}

void CLobbyScene::onClickPayGift() {
    OpenService(LobbyService::PayGift);
}

void CLobbyScene::onClickbtHelp() {
    OpenService(LobbyService::Help);
}

void CLobbyScene::onClickbtDuihuan() {
    OpenService(LobbyService::Exchange);
}

void CLobbyScene::onClickbtChat() {
    // Without a chat host there is no chat to open.
    if (eng::Director::shared().getNotificationNode() != nullptr) {
        OpenService(LobbyService::Chat);
    }
}

void CLobbyScene::onClickLaba() {
    OpenService(LobbyService::Horn);
}

void CLobbyScene::onClickbtShare() {
    OpenService(LobbyService::Share);
}

void CLobbyScene::onClickHaoPin() {
    OpenService(LobbyService::RatingPrompt);
}

void CLobbyScene::onCheckHaoPinTime(float) {
    // Does nothing while no time is noted or once the reward setting is true.
    if (g_GlobalUnits.m_llHaoPinTime <= 0 ||
        eng::Settings::shared().getBool(SETTINGS_KEY_RATING_REWARD, false)) {
        return;
    }
    // Cleared before the box is shown, so the next call returns at once instead of asking for the
    // box again.
    g_GlobalUnits.m_llHaoPinTime = 0;
    ShowMessageBoxIOSHaoPin(kTextRatingReward);
}

void CLobbyScene::ShowMessageBoxIOSHaoPin(const char* text) {
    if (text == nullptr || getChildByTag(TAG_RATING_REWARD_BOX) != nullptr) {
        return;
    }
    ModalDialogLayer* box = ModalDialogLayer::create("image/UI/Msgbk.png");
    if (box == nullptr) {
        return;
    }
    box->setContentText(text, kTextSize, 0, 0);
    // No callback is set, as this box only informs; the return box below does set one.
    box->addButton("image/UI/btOk.png", "image/UI/btOk.png", "", kReturnBoxOk);
    addChild(box, 10, TAG_RATING_REWARD_BOX);
}

void CLobbyScene::onRequestShare() {
    m_bShareLobby = true;
    // Share must know the lobby before the sharing starts, so that its result can reach it. The
    // destructor withdraws the pointer, but only if Share still holds this lobby and not a newer
    // one.
    Share::getInstance()->SetLobby(this);
    Share::getInstance()->share();
}

void CLobbyScene::runABlister(eng::Node* node) {
    RunBlister(node);
}

void CLobbyScene::onClickErweima() {
    OpenService(LobbyService::QrCode);
}

void CLobbyScene::onClickFirstCharge() {
    OpenService(LobbyService::FirstRecharge);
}

void CLobbyScene::onClickbtGonggao() {
    if (!m_bMessageBoxReady) {
        return;
    }
    // Lowered before the box is opened, so that further taps are ignored meanwhile. It is raised
    // again here only on failure; after a successful opening it stays down when this handler ends.
    m_bMessageBoxReady = false;
    if (!OpenService(LobbyService::MessageBox)) {
        m_bMessageBoxReady = true;
    }
}

void CLobbyScene::onMenuQuickStart(eng::Ref*) {
    onClickbtQuickStart();
}

void CLobbyScene::onMenuChat(eng::Ref*) {
    onClickbtChat();
}

// ---- Rooms ----------------------------------------------------------------------

void CLobbyScene::EnterRoomScene() {
    eng::Director::shared().purgeCachedData();
    // Callers set the current server beforehand because the room scene is opened for it. If the
    // opening fails the choice is withdrawn, so that the lobby does not count as being in a room.
    if (!OpenService(LobbyService::RoomScene)) {
        g_GlobalUnits.m_pCurrentServer = nullptr;
    }
}

void CLobbyScene::OnEnterRoom(int index) {
    CServerListManager& list = g_GlobalUnits.m_ServerListManager;
    // The index comes from the room list and refers to the whole server list, not to a page.
    if (index < 0 || static_cast<size_t>(index) >= list.GetServerCount()) {
        ShowToast(kTextNoRoom);
        return;
    }
    const CListServer* item = list.EnumServerItem(static_cast<size_t>(index));
    // Enumeration gives read-only access, so the entry is looked up again by kind and server id to
    // get the pointer that the globals keep.
    CListServer* server =
        item != nullptr ? list.SearchServerItem(item->m_GameServer.wKindID, item->m_GameServer.wServerID)
                        : nullptr;
    g_GlobalUnits.m_pCurrentServer = server;
    if (server == nullptr) {
        ShowToast(kTextNoRoom);
        return;
    }
    const lobbyrules::RoomChoice choice{server->m_GameServer.wServerType,
                                        server->m_GameServer.lMinEnterScore};
    // The carried score alone counts. With a minimum of 1000 a score of 999 is refused with the
    // toast and 1000 passes; a player who is not logged on is let through by this check.
    if (!lobbyrules::MayEnterRoom(choice, g_GlobalUnits.m_lScore, LoggedOn())) {
        char text[160];
        std::snprintf(text, sizeof(text), kTextRoomScore, static_cast<long>(choice.lMinEnterScore));
        ShowToast(text);
        // The server was already made current above, so a refusal has to take it back.
        g_GlobalUnits.m_pCurrentServer = nullptr;
        return;
    }
    EnterRoomScene();
}

void CLobbyScene::onClickbtQuickStart() {
    CServerListManager& list = g_GlobalUnits.m_ServerListManager;
    // Being logged off and having no fitting room both give -1, and both end in the toast below.
    const int index = lobbyrules::QuickStartIndex(RoomChoices(), g_GlobalUnits.m_lScore, LoggedOn());
    CListServer* server = nullptr;
    if (index >= 0) {
        const CListServer* item = list.EnumServerItem(static_cast<size_t>(index));
        if (item != nullptr) {
            server = list.SearchServerItem(item->m_GameServer.wKindID, item->m_GameServer.wServerID);
        }
    }
    if (server == nullptr) {
        // The press sound belongs to the refusal only and follows the player's effect setting,
        // which counts as on when it was never saved.
        if (eng::Settings::shared().getBool(SOUND_EFFECT_KEY, true)) {
            int id = 0;
            GameSoundManager::GetSoundManager()->FishSoundManager(id, kPressSound, SOUND_EFFECT_PLAY);
        }
        ShowToast(kTextNoRoom);
        return;
    }
    g_GlobalUnits.m_pCurrentServer = server;
    g_GlobalUnits.m_bQuickStart = 1;
    // The room's own quick-start button waits until a game has been shown.
    ++CGameRoomScene::quickstartClick;
    EnterRoomScene();
}

void CLobbyScene::OnFocusRoomItem(int index) {
    // Such an index leaves the remembered cell unchanged, so the next step is still measured from
    // the last cell within range.
    if (index > 5) {
        return;
    }
    const int step = lobbyrules::FocusPaging(m_nFocusRoomItem, index);
    if (m_pRoomListView != nullptr) {
        if (step > 0) {
            onClickRight();
        } else if (step < 0) {
            onClickLeft();
        }
    }
    // Stored even without a list view. Going from cell 2 to 3 pages right once, and a following
    // move to 4 stays on that page because 3 is now the reference.
    m_nFocusRoomItem = index;
}

void CLobbyScene::onClickLeft() {
    // A positive distance asks for the previous page and a negative one for the next, the same
    // signs as a finger's drag in StepPage. A hidden list is not paged, and the page marker is
    // updated after the move.
    if (m_pRoomListView != nullptr && m_pRoomListView->isVisible()) {
        m_pRoomListView->adjustScrollView(lobbyrules::SWIPE_LIMIT);
        m_pRoomListView->setCurPageBall();
    }
}

void CLobbyScene::onClickRight() {
    if (m_pRoomListView != nullptr && m_pRoomListView->isVisible()) {
        m_pRoomListView->adjustScrollView(-lobbyrules::SWIPE_LIMIT);
        m_pRoomListView->setCurPageBall();
    }
}

// ---- Return ------------------------------------------------------------------

void CLobbyScene::onClickbtReturn() {
    // An open chat panel is closed first, so that the question is not asked underneath it.
    if (ChatBox* panel = ChatBox::shared()) {
        panel->onClickbtExitChat(nullptr);
    }
    ShowMessageBox(kTextQuitLobby);
}

void CLobbyScene::ShowMessageBox(const char* text) {
    // The tag keeps the box to one, even if the back key is pressed repeatedly.
    if (getChildByTag(TAG_RETURN_BOX) != nullptr) {
        return;
    }
    ModalDialogLayer* box = ModalDialogLayer::create("image/UI/Msgbk.png");
    if (box == nullptr) {
        return;
    }
    box->setContentText(text, kTextSize, 0, 0);
    box->addButton("image/UI/btOk.png", "image/UI/btOk.png", "", kReturnBoxOk);
    box->addButton("image/UI/btClose.png", "image/UI/btClose.png", "", 1);
    box->setCallbackFunc(this, static_cast<SEL_ModalCallback>(&CLobbyScene::onReturnBoxButton));
    addChild(box, 10, TAG_RETURN_BOX);
}

void CLobbyScene::onReturnBoxButton(eng::Node* button) {
    // Only the OK button leaves the lobby. The close button carries tag 1 and needs no work here.
    if (button == nullptr || button->getTag() != kReturnBoxOk) {
        return;
    }
    // Cleared before the logon scene is built, so that its creation already sees that the player
    // came from the lobby and not from the splash.
    g_GlobalUnits.m_bFromSplash = 0;
    ReplaceSceneWithFade(LogonScene::scene(), LOGON_FADE_SECONDS);
}

void CLobbyScene::ReplaceSceneWithFade(eng::Scene* scene, float seconds) {
    if (scene == nullptr) {
        return;
    }
    eng::SceneFade* fade = eng::SceneFade::create(seconds, scene);
    // If the fade cannot be created the scene is still changed, only without the effect.
    eng::Director::shared().replaceScene(fade != nullptr ? fade : scene);
}

// ---- Keys -------------------------------------------------------------------

void CLobbyScene::onKeyBack() {
    onClickbtReturn();
}

void CLobbyScene::keyArrowClicked(int code) {
    // The key goes to the shared focus tool and comes back to the registered listener,
    // TVkeyArrowClicked, which moves the focus within this lobby's own grid. Before the entry
    // transition has finished the lobby is not registered there.
    CTVFocusTool::GetTVFocusTool()->OnActionTV(code);
}

void CLobbyScene::keyEnterClicked() {
    eng::Node* check = getChildByTag(TAG_CHECK_LAYER);
    // While a check layer is visible, enter dismisses it after a short delay and does not press
    // the focused button behind it.
    if (check != nullptr && check->isVisible()) {
        scheduleOnce(ENG_SCHEDULE(CLobbyScene::onClearCheckLayer), uikit::kCheckLayerDelay);
        return;
    }
    CTVFocusTool::GetTVFocusTool()->OnActionTV(TV_KEY_ENTER);
}

void CLobbyScene::onClearCheckLayer(float) {
    ClearNoticeLayer();
}

void CLobbyScene::TVkeyArrowClicked(int code) {
    if (m_pFocusItem != nullptr) {
        m_pFocusItem->OnActionTVFocusItem(code);
    }
}

// ---- User panel -------------------------------------------------------------------

void CLobbyScene::onUpdateUserInfo() {
    // Without a user the panel keeps the values it was built with.
    if (g_GlobalUnits.m_dwUserID < 1) {
        return;
    }
    if (m_pNickNameLabel != nullptr) {
        m_pNickNameLabel->setString(
            a2u(FieldText(g_GlobalUnits.m_szNickName, sizeof(g_GlobalUnits.m_szNickName)).c_str()));
    }
    // Order 0 does not touch the icon, which was created hidden. It is not hidden again here if it
    // was shown before.
    if (g_GlobalUnits.m_cbMemberOrder != 0) {
        updatevip(g_GlobalUnits.m_cbMemberOrder);
        if (m_pVipIcon != nullptr) {
            m_pVipIcon->setVisible(true);
        }
    }
    if (m_pScoreLabel != nullptr) {
        char text[24];
        std::snprintf(text, sizeof(text), "%ld", static_cast<long>(g_GlobalUnits.m_lScore));
        m_pScoreLabel->setString(text);
        // The scale is set anew with each text, so a shorter score grows back. Nine digits take
        // 135 px and are drawn at about 0.85.
        m_pScoreLabel->setScale(lobbyrules::ScoreLabelScale(std::strlen(text)));
    }
    if (m_pLevelLabel != nullptr) {
        char text[16];
        std::snprintf(text, sizeof(text), "%u", g_GlobalUnits.m_dwUserLevel);
        m_pLevelLabel->setString(text);
    }
    onUpdateUserFaceByID(g_GlobalUnits.m_wFaceID);
}

void CLobbyScene::updatevip(int level) {
    // Other levels leave the picture as it is.
    if (m_pVipIcon == nullptr || (level != 1 && level != 2 && level != 4)) {
        return;
    }
    char file[40];
    std::snprintf(file, sizeof(file), "image/Lobby/VIP%d.png", level);
    // The temporary sprite only serves to load the file; its frame is handed to the icon already
    // in the panel, which keeps its place and visibility.
    if (eng::Sprite* icon = eng::Sprite::create(file)) {
        m_pVipIcon->setSpriteFrame(icon->getDisplayFrame());
    }
}

void CLobbyScene::onUpdateUserFaceByID(int face) {
    if (m_pAvatarButton == nullptr) {
        return;
    }
    char file[40];
    // A face number outside 0 to 7 falls back to picture 0. This built-in face is set at once and
    // stays until a custom one arrives, or for good if none does.
    std::snprintf(file, sizeof(file), "image/selfinfo/rw%d.png", face >= 0 && face < kFaceCount ? face : 0);
    m_pAvatarButton->setSpriteImageWithFile(file);
    if (LoggedOn() && g_GlobalUnits.m_szCustomFaceURL[0] != '\0') {
        // The file is named after the user, so user 12 gets face12.png and players sharing a
        // device do not overwrite each other's picture.
        std::snprintf(g_GlobalUnits.m_szFaceFileName, sizeof(g_GlobalUnits.m_szFaceFileName), "face%d.png",
                      g_GlobalUnits.m_dwUserID);
        const std::string url =
            FieldText(g_GlobalUnits.m_szCustomFaceURL, sizeof(g_GlobalUnits.m_szCustomFaceURL));
        if (CImageDownloader* downloader = CImageDownloader::create()) {
            downloader->SendHttpRequest(this, IMAGE_LOADED(CLobbyScene::ImageDownLoad), url.c_str(),
                                        m_pAvatarButton, g_GlobalUnits.m_szFaceFileName);
        }
    }
}

void CLobbyScene::ImageDownLoad(eng::Node*, eng::SpriteFrame* frame) {
    // A delivery without a picture keeps the default face.
    if (frame == nullptr || m_pAvatarButton == nullptr || frame->getRect().size.width <= 0.f) {
        return;
    }
    m_pAvatarButton->setSpriteFrame(frame);
    // Fits the frame by its width: one 168 wide gets scale 0.5 and so takes 84 in the panel's
    // units.
    m_pAvatarButton->setScale(kFaceSize / frame->getRect().size.width);
}

// ---- Quit record ------------------------------------------------------------------

void CLobbyScene::ShowQuitRoomInfo() {
    const int kind = m_QuitRoomInfo.nMsgType;
    if (kind == MSG_TYPE_NONE) {
        // The sum is taken in 64 bits so that two large scores cannot overflow. 3000 carried and
        // 1999 in the bank make 4999 and still open the pack; one more does not.
        if (LoggedOn() && static_cast<int64_t>(g_GlobalUnits.m_lScore) + g_GlobalUnits.m_lBankScore <=
                              lobbyrules::GIFT_PACK_SCORE_LIMIT) {
            onClickPayGift();
        }
        return;
    }
    if (kind == MSG_TYPE_OPEN_SHOP) {
        onClickbtShop();
    } else {
        if (m_QuitRoomInfo.szMessage[0] != '\0') {
            ShowToast(FieldText(m_QuitRoomInfo.szMessage, sizeof(m_QuitRoomInfo.szMessage)).c_str());
        }
        if (kind == MSG_TYPE_FIRST_ENTRY) {
            // Called directly and not through OpenService, so a missing link is passed over
            // without a toast.
            if (LobbyServiceOpener link = ServiceOpener(LobbyService::HornLink)) {
                link(*this, 0);
            }
            onShowPayGiftWnd();
        } else if (kind == MSG_TYPE_ENTER_SERVER && m_QuitRoomInfo.wServerID != 0) {
            g_GlobalUnits.m_pCurrentServer =
                g_GlobalUnits.m_ServerListManager.SearchServerItem(kRoomKindId, m_QuitRoomInfo.wServerID);
            if (g_GlobalUnits.m_pCurrentServer != nullptr) {
                // Wiped before the room is entered, because this path returns early and would miss
                // the wipe at the end.
                std::memset(&m_QuitRoomInfo, 0, sizeof(m_QuitRoomInfo));
                EnterRoomScene();
                return;
            }
        }
    }
    std::memset(&m_QuitRoomInfo, 0, sizeof(m_QuitRoomInfo));
}

void CLobbyScene::onShowPayGiftWnd() {
    // The gift comes before the adverts: they are requested only when there is no gift or it has
    // been taken.
    if (g_GlobalUnits.m_nPayGiftCount >= 1 && g_GlobalUnits.m_bPayGiftTaken == 0) {
        onShowGetPayGift();
    } else {
        onLoadGameAD();
    }
}

void CLobbyScene::onShowGetPayGift() {
    if (OpenService(LobbyService::DailyGift)) {
        // The dialog is looked up by its tag because OpenService tells only whether it opened. It
        // then swells to 1.25 and settles back to 1 within a quarter of a second.
        if (eng::Node* gift = getChildByTag(TOOL_DIALOG_DAILY_GIFT)) {
            gift->runAction(eng::Sequence::create({eng::ScaleTo::create(kPopUpSeconds, kPopScale),
                                                   eng::ScaleTo::create(kPopDownSeconds, 1.f)}));
        }
    }
}

void CLobbyScene::onShowGameADLayer() {
    CGameAdArray& adverts = g_GlobalUnits.m_GameAdArray;
    for (int i = 0; i < adverts.GetCount(); ++i) {
        tagGameAdInfo* advert = adverts[i];
        if (advert == nullptr || advert->cbShown != 0) {
            continue;
        }
        // An advert counts as shown only once its dialog stands, and that
        // dialog is told which advert it is for.
        if (OpenService(LobbyService::Adverts)) {
            advert->cbShown = 1;
            if (eng::Node* layer = getChildByTag(TAG_ADVERTS)) {
                if (auto* view = dynamic_cast<CAdvertView*>(layer)) {
                    view->onLoadData(advert);
                }
                layer->runAction(eng::Sequence::create({eng::ScaleTo::create(kPopUpSeconds, kPopScale),
                                                        eng::ScaleTo::create(kPopDownSeconds, 1.f)}));
            }
        }
        // One advert per call, whether or not its dialog could be opened. If it could not, cbShown
        // stays 0 and a later call tries the same one again.
        return;
    }
}

// ---- HTTP ---------------------------------------------------------------------

void CLobbyScene::onRequestMsgCount() {
    if (!LoggedOn()) {
        return;
    }
    // FieldText bounds the read by the size of the field. Both values are encoded below, as a
    // character such as & would otherwise split the query.
    const std::string account = FieldText(g_GlobalUnits.m_szAccounts, sizeof(g_GlobalUnits.m_szAccounts));
    const std::string digest = FieldText(g_GlobalUnits.m_szPassword, sizeof(g_GlobalUnits.m_szPassword));
    const std::string url = lobbyweb::UserServiceUrl() +
                            "/QiuMsg/GetMsgCount?username=" + CUtilexTools::UrlEncode(account) +
                            "&sign=" + CUtilexTools::UrlEncode(digest);
    lobbyweb::Send(this, url, HTTP_TAG_MSG_COUNT, nullptr, &CLobbyScene::onHttpRequestCompleted);
}

void CLobbyScene::onLoadGameAD() {
    // The old list is released before the request goes out, since onAdvertReply appends and would
    // otherwise mix old and new adverts.
    g_GlobalUnits.OnReleaseGameAdList();
    char body[24];
    std::snprintf(body, sizeof(body), "KindID=%d", kRoomKindId);
    lobbyweb::Send(this, lobbyweb::UserServiceUrl() + "/UserAPi/MobileLoginAdList", HTTP_TAG_ADVERTS, body,
                   &CLobbyScene::onHttpRequestCompleted);
}

void CLobbyScene::onRequestFirstRecharge() {
    char body[32];
    std::snprintf(body, sizeof(body), "UserID=%d", g_GlobalUnits.m_dwUserID);
    lobbyweb::Send(this, lobbyweb::PayServiceUrl() + "/AnySDK/FirstRechargeByUserID.aspx", HTTP_TAG_FIRST_PAY,
                   body, &CLobbyScene::onHttpRequestCompleted);
}

void CLobbyScene::onRequestPayByWeb(int shopId) {
    // Shop ids start at 1; other values open no page.
    if (!LoggedOn() || shopId <= 0) {
        return;
    }
    // Large enough: the fixed text with its kind number takes 42 characters and the two numbers at
    // most 10 each, 62 in all before the terminator.
    char query[96];
    std::snprintf(query, sizeof(query), "/MobilePay.aspx?gameID=%u&shopID=%d&kindID=%d",
                  g_GlobalUnits.m_dwGameID, shopId, kPayServiceKindId);
    OpenWebPage(lobbyweb::PayServiceUrl() + query);
}

void CLobbyScene::onHttpRequestCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    if (!lobbyweb::LogReply(response) || !isRunning()) {
        // A lobby that has left the stage reads no more replies.
        return;
    }
    const std::string tag = response->getTag();
    // The tag given to lobbyweb::Send is what links a reply to its request, as the replies share
    // this one handler.
    if (tag == HTTP_TAG_MSG_COUNT) {
        onMessageCountReply(response);
    } else if (tag == HTTP_TAG_ADVERTS) {
        onAdvertReply(response);
    }
}

void CLobbyScene::onMessageCountReply(eng::HttpResponse* response) {
    long count = 0;
    if (!lobbyrules::ParseMessageCount(response->bodyView(), &count)) {
        ENG_LOGW(kTag, "message count is not a number");
        return;
    }
    ENG_LOGI(kTag, "count: %ld", count);
    // Zero and negative counts are valid numbers but bring no notice of new messages.
    if (count > 0) {
        bGetNewMessage(true);
    }
}

void CLobbyScene::onAdvertReply(eng::HttpResponse* response) {
    std::vector<tagGameAdInfo> adverts;
    std::string error;
    // Parsed into a local list first, so a broken reply leaves the global array as it was.
    if (!lobbyrules::ParseAdvertList(response->bodyView(), &adverts, &error)) {
        ENG_LOGW(kTag, "GetParseError %s", error.c_str());
        return;
    }
    for (const tagGameAdInfo& advert : adverts) {
        // The array holds pointers and outlives this function, so each advert gets its own copy on
        // the heap.
        g_GlobalUnits.m_GameAdArray.Add(new tagGameAdInfo(advert));
    }
    if (g_GlobalUnits.m_GameAdArray.GetCount() > 0) {
        onShowGameADLayer();
    }
}

// ---- Roll text -------------------------------------------------------------------

void CLobbyScene::onCheckTextTime(float) {
    // While a text is moving RollText looks for the next one itself; starting another here would
    // cut the current one off.
    if (m_bRollingText == 0) {
        onCheckNewRollMsg();
    }
}

// Starts the first player message that has not been shown yet, and returns true only for such a
// message. If there is none, the general roll text is started but false is returned, so the caller
// lowers the rolling flag; the next RollText step raises it again. The general text therefore
// repeats while no new message is waiting.
bool CLobbyScene::onCheckNewRollMsg() {
    CLobbyMsgArray& messages = g_GlobalUnits.m_LobbyMsgArray;
    for (int i = 0; i < messages.GetCount(); ++i) {
        CMD_GL_SendMsg_Result* record = messages[i];
        if (record == nullptr || record->nShowCount != 0 || record->szMessage[0] == '\0') {
            continue;
        }
        // The kept text is UTF-8 and at most its 128-byte field.
        const std::string nick = a2u(FieldText(record->szSendUser, sizeof(record->szSendUser)).c_str());
        const std::string text = FieldText(record->szMessage, sizeof(record->szMessage));
        ShowSystemMessage("[" + nick + "]:" + text);
        // Counted as soon as it starts, so a message rolls once and the next search goes on to the
        // one behind it.
        record->nShowCount += 1;
        return true;
    }
    if (g_GlobalUnits.m_szRollText[0] != '\0') {
        ShowSystemMessage(FieldText(g_GlobalUnits.m_szRollText, sizeof(g_GlobalUnits.m_szRollText)));
    }
    return false;
}

void CLobbyScene::ShowSystemMessage(const std::string& text) {
    if (m_pRollText == nullptr) {
        return;
    }
    m_pRollText->setString(text);
    // Back to the start position, out of sight to the right, so a new text does not begin where
    // the last one stopped.
    m_pRollText->setPositionX(eng::Director::shared().getWinSize().width - kRollStartInset);
    schedule(ENG_SCHEDULE(CLobbyScene::RollText));
}

void CLobbyScene::RollText(float) {
    // Raised by the first step and not by ShowSystemMessage, so the flag means that the text is
    // really moving.
    m_bRollingText = 1;
    if (m_pRollText == nullptr) {
        unschedule(ENG_SCHEDULE(CLobbyScene::RollText));
        m_bRollingText = 0;
        return;
    }
    // The text moves until its right end has passed the bar's left edge. A text 300 wide that
    // starts at 860 has 1160 to cover, about 580 steps of 2 at scale 1.
    if (m_pRollText->getPositionX() + m_pRollText->getContentSize().width >= 0.f) {
        m_pRollText->setPositionX(m_pRollText->getPositionX() - kRollStep * UniformScale());
        return;
    }
    // Must come before onCheckNewRollMsg, which may schedule RollText for the next text;
    // unscheduling afterwards would stop that one.
    unschedule(ENG_SCHEDULE(CLobbyScene::RollText));
    m_pRollText->setString("");
    m_pRollText->setPositionX(eng::Director::shared().getWinSize().width - kRollStartInset);
    if (!onCheckNewRollMsg()) {
        m_bRollingText = 0;
    }
}

// ---- Notices -------------------------------------------------------------------

void CLobbyScene::ShowToast(const char* text) {
    CNoticeLayer::Show(this, NOTICE_TOAST, text, UniformScale());
}

void CLobbyScene::ShowWaiting(const char* text) {
    CNoticeLayer::Show(this, NOTICE_WAITING, text, UniformScale());
}

void CLobbyScene::ClearNoticeLayer() {
    CNoticeLayer::Clear(this);
}

// ---- Tool channel ----------------------------------------------------------------

void CLobbyScene::RequestConnectToolServer() {
    // One connection at a time: an open one is closed first, so that no
    // earlier link can report into this lobby or end the new exchange.
    if (m_pToolSocket != nullptr) {
        // Close() lets go of the lobby's reference.
        CTcpSocket* socket = m_pToolSocket;
        // The member is emptied before Close(), so that nothing called on the way finds the
        // closing socket through it.
        m_pToolSocket = nullptr;
        socket->Close();
    }
    ShowWaiting(TOOL_TEXT_CONNECTING);
    std::string host;
    if (StaticData* data = StaticData::shared()) {
        host = data->stringFromKey(STATIC_KEY_LOGIN_ADDRESS);
    }
    m_pToolSocket = CTcpSocket::createconnect(this, host.c_str(), s_toolServerPort, TOOL_CONNECT_TIMEOUT);
    ENG_LOGI(kTag, "m_pToolSocket: %p", static_cast<void*>(m_pToolSocket));
}

void CLobbyScene::SendToolSocketData() {
    // Called when the link comes up. If the request has been cleared meanwhile, nothing is sent.
    if (m_ToolRequest.IsEmpty() || m_pToolSocket == nullptr) {
        return;
    }
    ShowWaiting(TOOL_TEXT_SENDING);
    m_pToolSocket->SendSocketData(m_ToolRequest.wMainCmdID, m_ToolRequest.wSubCmdID,
                                  m_ToolRequest.pBuffer.get(), m_ToolRequest.wDataSize);
}

// Drops the link and the stored request together, so an old request cannot go out over a later
// connection. It may be called without a socket. Passing false leaves the notice on screen, which
// the failure path needs for its toast.
void CLobbyScene::DestroyToolSocket(bool clearNotice) {
    if (clearNotice) {
        ClearNoticeLayer();
    }
    if (m_pToolSocket != nullptr) {
        CTcpSocket* socket = m_pToolSocket;
        m_pToolSocket = nullptr;
        socket->Close();
    }
    m_ToolRequest.Clear();
}

bool CLobbyScene::OnSocketRead(CMD_Command command, void* data, unsigned short size) {
    ENG_LOGI(kTag, "tool reply %u/%u, %u bytes", command.wMainCmdID, command.wSubCmdID, size);
    // The lobby only passes the reply on with itself as the target; reading the command and
    // updating dialogs is done there.
    HandleToolReply(*this, command.wMainCmdID, command.wSubCmdID, data, size);
    return true;
}

void CLobbyScene::OnSocketConnectState(CSocketStatus status) {
    ENG_LOGI(kTag, "tool link state %d", static_cast<int>(status));
    switch (status) {
        case SOCKET_CONNECTED:
            SendToolSocketData();
            return;
        case SOCKET_CONNECT_FAILED:
        case SOCKET_CONNECT_TIMEOUT:
            // The socket has released itself: only the pointer goes.
            m_pToolSocket = nullptr;
            ClearNoticeLayer();
            // The waiting notice has been taken down just before, so the toast takes its place.
            // The following call passes false for the same reason: true would remove the toast at
            // once.
            ShowToast(status == SOCKET_CONNECT_FAILED ? TOOL_TEXT_CONNECT_FAILED : TOOL_TEXT_CONNECT_TIMEOUT);
            DestroyToolSocket(false);
            return;
        case SOCKET_DISCONNECTED:
            // Emptied first, so that DestroyToolSocket does not call Close() on a link that has
            // already ended.
            m_pToolSocket = nullptr;
            DestroyToolSocket(true);
            return;
    }
}

void CLobbyScene::sendUserRequest(uint16_t sub) {
    if (!LoggedOn()) {
        return;
    }
    CMD_GT_RequestUserID request{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID)};
    // The request is stored before the connection is asked for, since SendToolSocketData takes it
    // from there once the link stands. The other tool requests keep the same order.
    m_ToolRequest.Fill(sub, &request, sizeof(request));
    RequestConnectToolServer();
}

void CLobbyScene::onRequestRefrushScore() {
    // Skipped while a server is chosen, so this refresh runs only for a player who is in the
    // lobby.
    if (g_GlobalUnits.m_pCurrentServer == nullptr) {
        sendUserRequest(TOOL_REFRESH_SCORE);
    }
}

void CLobbyScene::onRequestGoodsList() {
    if (!LoggedOn()) {
        return;
    }
    m_ToolRequest.Fill(TOOL_GOODS_LIST, nullptr, 0);
    RequestConnectToolServer();
}

void CLobbyScene::onRequestPayTypeList() {
    if (!LoggedOn()) {
        return;
    }
    m_ToolRequest.Fill(TOOL_PAY_TYPE_LIST, nullptr, 0);
    RequestConnectToolServer();
}

void CLobbyScene::onRequestExchangeGoodsbyID(int goodsId, const char* phone) {
    if (!LoggedOn()) {
        return;
    }
    CMD_GT_RequestExchangeGoods request;
    // Zeroed first, so a null phone goes out as an empty field and no leftover stack bytes are
    // sent.
    std::memset(&request, 0, sizeof(request));
    request.dwUserID = static_cast<uint32_t>(g_GlobalUnits.m_dwUserID);
    request.dwGoodsID = static_cast<uint32_t>(goodsId);
    // The phone number is copied up to its end, never past it.
    if (phone != nullptr) {
        std::strncpy(request.szPhone, phone, sizeof(request.szPhone));
    }
    m_ToolRequest.Fill(TOOL_EXCHANGE_GOODS, &request, sizeof(request));
    RequestConnectToolServer();
}

void CLobbyScene::onRequestUserCenterFishLv() {
    sendUserRequest(TOOL_USER_FISH_LEVEL);
}

void CLobbyScene::onRequestGetPayGift() {
    if (!LoggedOn()) {
        return;
    }
    // A gift already taken is answered locally without a connection: the toast tells the player
    // and the gift dialog is closed, even if it is hidden at the moment.
    if (g_GlobalUnits.m_bPayGiftTaken == 1) {
        ShowToast(TOOL_TEXT_GIFT_TAKEN);
        if (CToolReplyListener* gift = FindToolDialog(TOOL_DIALOG_DAILY_GIFT, false)) {
            gift->onClickClose();
        }
        return;
    }
    CMD_GT_RequestPayGift request{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID), TOOL_KIND_WORD};
    m_ToolRequest.Fill(TOOL_GET_PAY_GIFT, &request, sizeof(request));
    RequestConnectToolServer();
}

void CLobbyScene::onRequestContinuityAward() {
    sendUserRequest(TOOL_CONTINUITY_AWARD);
}

void CLobbyScene::onShareSuccess() {
    sendUserRequest(TOOL_SHARE_SUCCESS);
}

CToolReplyListener* CLobbyScene::FindToolDialog(int tag, bool visibleOnly) {
    eng::Node* child = getChildByTag(tag);
    if (child == nullptr || (visibleOnly && !child->isVisible())) {
        return nullptr;
    }
    // Gives null as well when the child under this tag does not take tool replies, so callers need
    // just one check.
    return dynamic_cast<CToolReplyListener*>(child);
}

void CLobbyScene::OpenToolBankDialog() {
    // Passes its own z order in place of the table's. The rule of one open bank still holds, as
    // OpenService checks the tag in both forms.
    OpenService(LobbyService::Bank, dialogs::kBankRefreshZOrder);
}

void CLobbyScene::OpenPayTypeDialog() {
    OpenService(LobbyService::PayTypeChoice);
}

void CLobbyScene::OpenWebPage(const std::string& url) {
    // If no web view can be created the call does nothing and the player stays in the lobby.
    if (CWebView* view = CWebView::create()) {
        view->opendURL(url);
    }
}
