/*
 * Builds a horizontal strip of room cards and turns it by pages. init makes the arrows, a card for
 * each room index and the scroll view around them; that same index picks the server record, places
 * the card and goes to the lobby when the card is tapped. Touches pass to the striptouch helpers,
 * which share m_drag, and adjustScrollView changes m_nCurPage. setCurPageBall brings the arrows
 * and balls in line with that page, so it has to follow a page change.
 */
#include "Views/Scenes/Lobbyscene/RoomListView.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Common/AutoScreenSize.h"
#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Views/Dialogs/PagedStrip.h"
#include "Views/Scenes/Lobbyscene/LobbyRules.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/TVFocus.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/text/Label.h"

namespace {
constexpr const char* kTag = "roomlist";
constexpr float kBandInset = 200.f;
constexpr float kBallSpacing = 30.f;
constexpr int kListTouchPriority = 0;
constexpr int kCardPictures = 3;
constexpr int kOnlineFactor = 10;
// The head count on a card is the server's number times kOnlineFactor plus this base, so 12
// players show as 270 and an empty room as 150.
constexpr int kOnlineBase = 150;

float UniformScale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}
}  // namespace

RoomListView* RoomListView::create(int count, CLobbyScene* lobby) {
    auto* view = new RoomListView();
    if (view->init(count, lobby)) {
        view->autorelease();
        return view;
    }
    // The view has not entered the autorelease pool yet, so this release gives up the reference
    // from new and the half-built view goes with it.
    view->release();
    return nullptr;
}

// The lobby pointer is kept as given, without a retain. Its focus item has to exist by now,
// because the cards register themselves there while they are built.
bool RoomListView::init(int count, CLobbyScene* lobby) {
    if (!eng::Layer::init()) {
        return false;
    }
    const float s1 = UniformScale();
    const eng::Size win = eng::Director::shared().getWinSize();
    m_nRoomCount = count < 0 ? 0 : count;
    m_pLobby = lobby;
    const eng::Size band{win.width, win.height - kBandInset * s1};
    setContentSize(band);

    m_pLeftArrow = eng::Sprite::create("image/Lobby/left.png");
    m_pRightArrow = eng::Sprite::create("image/Lobby/right.png");
    eng::Sprite* arrows[] = {m_pLeftArrow, m_pRightArrow};
    for (eng::Sprite* arrow : arrows) {
        if (arrow == nullptr) {
            continue;
        }
        const bool left = arrow == m_pLeftArrow;
        arrow->setAnchorPoint({left ? 0.f : 1.f, 0.5f});
        arrow->setPosition({left ? 0.f : band.width, band.height / 2});
        arrow->setScale(s1);
        arrow->setVisible(false);
        arrow->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::FadeIn::create(0.8f), eng::FadeOut::create(1.2f)})));
        addChild(arrow, 1);
    }

    m_nPageCount = lobbyrules::PageCount(m_nRoomCount);
    ENG_LOGI(kTag, "关卡数：%d, 页数：%d", m_nRoomCount, m_nPageCount);
    m_pContainer = eng::Layer::create();
    if (m_pContainer == nullptr) {
        return false;
    }
    for (int i = 0; i < m_nRoomCount; ++i) {
        eng::Sprite* card = getSpriteByLevel(i);
        if (card == nullptr) {
            // A card without a picture leaves a gap: the cards after it keep their own index,
            // place and tag.
            continue;
        }
        GameTouch* target = GameTouch::create();
        if (target == nullptr) {
            continue;
        }
        target->setDisplay(card);
        target->setPosition({lobbyrules::CardX(i, band.width), band.height / 2});
        target->setScale(s1);
        m_pContainer->addChild(target, 2, i);
        addGameTouch(target, i);
    }
    m_pContainer->setContentSize({static_cast<float>(m_nPageCount) * band.width, band.height});

    m_pScrollView = eng::ScrollView::create(band, m_pContainer);
    if (m_pScrollView == nullptr) {
        return false;
    }
    m_pScrollView->setDirection(eng::ScrollDirection::Horizontal);
    // The scroll view takes no touches of its own; drags come to this layer and its striptouch
    // calls instead.
    m_pScrollView->setTouchEnabled(false);
    m_pScrollView->setContentOffset({0.f, 0.f});
    addChild(m_pScrollView.get(), 0);

    setTouchEnabled(true);
    ENG_LOGI(kTag, "level view ...");
    setCurPageBall();
    return true;
}

// Match servers use roomitem3.png whatever their index. Otherwise rooms 0 to 2 have a picture
// each, and rooms from 3 on share number 2. An index with no server behind it still gets a card,
// without name and head count.
eng::Sprite* RoomListView::getSpriteByLevel(int index) {
    const CListServer* server = g_GlobalUnits.m_ServerListManager.EnumServerItem(static_cast<size_t>(index));
    char file[48];
    std::snprintf(file, sizeof(file), "image/Lobby/roomitem%d.png", index < kCardPictures ? index : 2);
    const uint16_t type = server != nullptr ? server->m_GameServer.wServerType : 0;
    const bool match = type == lobbyrules::SERVER_TYPE_MATCH || type == lobbyrules::SERVER_TYPE_MATCH_BIG;
    eng::Sprite* card = eng::Sprite::create(match ? "image/Lobby/roomitem3.png" : file);
    if (card == nullptr) {
        ENG_LOGW(kTag, "card picture %s missing", file);
        return nullptr;
    }
    const eng::Size size = card->getContentSize();
    if (server != nullptr) {
        const auto& record = server->m_GameServer;
        // One byte longer than the field and zeroed, so a name that fills the whole field still
        // ends.
        char name[sizeof(record.szServerName) + 1] = {};
        std::memcpy(name, record.szServerName, sizeof(record.szServerName));
        if (auto* label = eng::Label::create(a2u(name), "simhei", 14.f, {80.f, 30.f})) {
            label->setPosition({size.width / 2, size.height - 17.f});
            card->addChild(label, 1);
        }
        char online[48];
        std::snprintf(online, sizeof(online), "在线 %d 人",
                      static_cast<int>(record.dwOnLineCount) * kOnlineFactor + kOnlineBase);
        if (auto* label = eng::Label::create(online, "simhei", 14.f, {120.f, 30.f})) {
            label->setColor({201, 255, 255});
            label->setPosition({size.width / 2, 15.f});
            card->addChild(label, 1);
        }
    }
    // Registers the card under its index for both lobby callbacks, entering and focusing. Without
    // a lobby or a focus item the card is still returned, but the remote keys do not know it.
    if (m_pLobby != nullptr && m_pLobby->getFocusItem() != nullptr) {
        m_pLobby->getFocusItem()->AddTVFocusItemArrayN(index, 2, m_pLobby, card,
                                                       TV_INDEX_SELECTOR(CLobbyScene::OnEnterRoom), index,
                                                       TV_INDEX_SELECTOR(CLobbyScene::OnFocusRoomItem));
    }
    return card;
}

void RoomListView::registerWithTouchDispatcher() {
    eng::Director::shared().getTouchDispatcher()->addTargetedDelegate(this, kListTouchPriority, true);
}

bool RoomListView::IsTouchList(const eng::Touch* touch) const {
    const eng::Vec2 at = convertTouchToNodeSpace(touch);
    return at.y >= 0.f && at.y <= getContentSize().height;
}

// The result is true wherever the touch lies and whatever the helper makes of it.
bool RoomListView::onTouchBegan(eng::Touch* touch) {
    striptouch::Began(*this, m_drag, touch, kTag);
    return true;
}

void RoomListView::onTouchMoved(eng::Touch* touch) {
    striptouch::Moved(*this, m_drag, touch);
}

void RoomListView::onTouchEnded(eng::Touch* touch) {
    striptouch::Ended(*this, m_drag, touch, [this] { setCurPageBall(); });
}

void RoomListView::onTouchCancelled(eng::Touch*) {
    striptouch::Cancelled(*this, m_drag);
}

// Only a tap with a card under it enters a room. Other event types are just logged, with id -1
// when no card was hit.
void RoomListView::touchEventAction(GameTouch* hit, int type) {
    ENG_LOGI(kTag, "touch event action id: %d  type: %d", hit != nullptr ? hit->getEventId() : -1, type);
    if (type == striptouch::kTap && hit != nullptr) {
        OnClickItemID(hit->getEventId());
    }
}

void RoomListView::OnClickItemID(int index) {
    if (index >= 0 && m_pLobby != nullptr) {
        m_pLobby->OnEnterRoom(index);
    }
}

// The content moves left by whole band widths: at a width of 960, page index 2 scrolls to x =
// -1920. Arrows and balls stay as they are until setCurPageBall runs.
void RoomListView::adjustScrollView(float dx) {
    m_nCurPage = lobbyrules::StepPage(m_nCurPage, m_nPageCount, dx);
    const float width = getContentSize().width;
    m_pScrollView->setContentOffsetInDuration({-width * static_cast<float>(m_nCurPage), 0.f}, kScrollSeconds);
    ENG_LOGI(kTag, "current page index: %d", m_nCurPage);
}

// An arrow shows only toward a page that exists: of three pages, page 0 shows the right arrow,
// page 1 both and page 2 the left one.
void RoomListView::setCurPageBall() {
    const float s1 = UniformScale();
    const float d = kBallSpacing * s1;
    if (m_pLeftArrow != nullptr) {
        m_pLeftArrow->setVisible(m_nPageCount > 1 && m_nCurPage > 0);
    }
    if (m_pRightArrow != nullptr) {
        m_pRightArrow->setVisible(m_nPageCount > 1 && m_nCurPage < m_nPageCount - 1);
    }
    if (m_nPageCount <= 1) {
        return;
    }
    const auto ballAt = [d](int page) { return eng::Vec2(-d / 2 + static_cast<float>(page) * d, d / 2); };
    eng::Node* balls = getChildByTag(TAG_BALLS);
    // The balls are built once, on the first call with more than one page; later calls only move
    // the selected ball. Plain balls use their page number as tag and the selected one has its
    // own, by which it is found again.
    if (balls == nullptr) {
        balls = eng::Layer::create();
        if (balls == nullptr) {
            return;
        }
        for (int i = 0; i < m_nPageCount; ++i) {
            if (auto* ball = eng::Sprite::create("image/Lobby/BallEnable.png")) {
                ball->setPosition(ballAt(i));
                ball->setScale(s1);
                balls->addChild(ball, 0, i);
            }
        }
        if (auto* selected = eng::Sprite::create("image/Lobby/BallSel.png")) {
            selected->setPosition(ballAt(m_nCurPage));
            selected->setScale(s1);
            balls->addChild(selected, 1, TAG_SELECTED_BALL);
        }
        balls->setPosition({getContentSize().width / 2 - d * static_cast<float>(m_nPageCount - 1) / 2, 5.f});
        addChild(balls, 3, TAG_BALLS);
        return;
    }
    if (eng::Node* selected = balls->getChildByTag(TAG_SELECTED_BALL)) {
        selected->setPosition(ballAt(m_nCurPage));
    }
}
