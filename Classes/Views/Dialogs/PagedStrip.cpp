/*
 * Lays out cards on pages inside a scroll view and keeps the current page, the scroll offset and
 * the page balls in step. The strip's scroll view does not handle touches itself: the dialog
 * forwards them, the shared drag tracker judges them, and the result comes back as a page step or
 * a card event. The remote takes the same page step through the dialog. The ball is drawn from the
 * current page, so the step has to come first.
 */
#include "Views/Dialogs/PagedStrip.h"

#include "Common/AutoScreenSize.h"
#include "Views/Scenes/Lobbyscene/LobbyRules.h"
#include "engine/base/Log.h"

namespace {
constexpr const char* kTag = "strip";
constexpr float kContainerInset = 200.f;
}  // namespace

// Must run from the derived class's init and not its constructor, because it calls the virtual
// getSpriteByLevel. A negative count is treated as zero cards.
bool CPagedStrip::initStrip(const payrules::StripShape& shape, int count) {
    if (!eng::Layer::init()) {
        return false;
    }
    m_shape = shape;
    m_nItemCount = count < 0 ? 0 : count;
    m_nPageCount = payrules::PageCount(m_nItemCount, shape.perPage);
    setContentSize({shape.width, shape.height});
    ENG_LOGI(kTag, "关卡数：%d, 页数：%d", m_nItemCount, m_nPageCount);
    m_pContainer = eng::Layer::create();
    if (m_pContainer == nullptr) {
        return false;
    }
    const float s1 = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    for (int i = 0; i < m_nItemCount; ++i) {
        eng::Sprite* cell = getSpriteByLevel(i);
        GameTouch* target = cell != nullptr ? GameTouch::create() : nullptr;
        // A card left out keeps its index and place unused, so the cards after it do not shift and
        // their event ids still match their item numbers.
        if (target == nullptr) {
            continue;
        }
        target->setDisplay(cell);
        target->setPosition({payrules::CellX(i, shape), shape.height / 2 + shape.cellLift});
        m_pContainer->addChild(target, 2, i);
        addGameTouch(target, i);
    }
    m_pContainer->setContentSize(
        {static_cast<float>(m_nPageCount) * shape.width, shape.height - kContainerInset * s1});
    m_pScrollView = eng::ScrollView::create({shape.width, shape.height}, m_pContainer);
    if (m_pScrollView == nullptr) {
        return false;
    }
    m_pScrollView->setDirection(eng::ScrollDirection::Horizontal);
    // Touches arrive through the dialog, so the view's own scrolling is off; otherwise both would
    // move the container.
    m_pScrollView->setTouchEnabled(false);
    m_pScrollView->setContentOffset({0.f, 0.f});
    addChild(m_pScrollView.get(), 0);
    ENG_LOGI(kTag, "level view ...");
    if (shape.balls) {
        setCurPageBall();
    }
    return true;
}

// Only the height is tested, not x. The cast cuts y toward zero, so -0.5 becomes 0 and still
// counts as inside.
bool CPagedStrip::IsTouchList(const eng::Touch* touch) const {
    const int y = static_cast<int>(convertTouchToNodeSpace(touch).y);
    return y >= 0 && static_cast<float>(y) <= m_shape.height;
}

void CPagedStrip::stripTouchBegan(eng::Touch* touch) {
    striptouch::Began(*this, m_drag, touch, kTag);
}

void CPagedStrip::stripTouchMoved(eng::Touch* touch) {
    striptouch::Moved(*this, m_drag, touch);
}

void CPagedStrip::stripTouchEnded(eng::Touch* touch) {
    // The callback runs after a swipe only, when the page has already been stepped and the ball
    // can follow it.
    striptouch::Ended(*this, m_drag, touch, [this] {
        if (m_shape.balls) {
            setCurPageBall();
        }
    });
}

void CPagedStrip::stripTouchCancelled(eng::Touch*) {
    striptouch::Cancelled(*this, m_drag);
}

void CPagedStrip::touchEventAction(GameTouch* hit, int type) {
    ENG_LOGI(kTag, "touch event action id: %d  type: %d", hit != nullptr ? hit->getEventId() : -1, type);
    if (type == striptouch::kTap && hit != nullptr) {
        OnClickItemID(hit->getEventId());
    }
}

// Pages lie side by side and the container moves left to show later ones: with a width of 600,
// page 2 rests at x -1200. A dx of 0 scrolls back to the current page, which settles a strip left
// between pages.
void CPagedStrip::adjustScrollView(float dx) {
    m_nCurPage = lobbyrules::StepPage(m_nCurPage, m_nPageCount, dx);
    m_pScrollView->setContentOffsetInDuration({-m_shape.width * static_cast<float>(m_nCurPage), 0.f},
                                              kScrollSeconds);
    ENG_LOGI(kTag, "current page index: %d", m_nCurPage);
}

// The first call builds the row of balls and later calls only move the selected one. A single page
// gets none.
void CPagedStrip::setCurPageBall() {
    if (m_nPageCount < 2) {
        return;
    }
    const auto ballAt = [](int page) { return eng::Vec2(kBallSpacing * static_cast<float>(page), 25.f); };
    eng::Node* balls = getChildByTag(TAG_BALLS);
    if (balls == nullptr) {
        balls = eng::Layer::create();
        if (balls == nullptr) {
            return;
        }
        for (int p = 0; p < m_nPageCount; ++p) {
            if (auto* ball = eng::Sprite::create("image/Lobby/BallEnable.png")) {
                ball->setPosition(ballAt(p));
                balls->addChild(ball, 0, p);
            }
        }
        if (auto* selected = eng::Sprite::create("image/Lobby/BallSel.png")) {
            selected->setPosition(ballAt(m_nCurPage));
            balls->addChild(selected, 1, TAG_SELECTED_BALL);
        }
        // Centres the row: three balls at 0, 50 and 100 span 100, so the layer starts 50 left of
        // the strip's middle.
        balls->setPosition(
            {m_shape.width / 2 - kBallSpacing / 2 * static_cast<float>(m_nPageCount - 1), 5.f});
        addChild(balls, 3, TAG_BALLS);
        return;
    }
    if (eng::Node* selected = balls->getChildByTag(TAG_SELECTED_BALL)) {
        selected->setPosition(ballAt(m_nCurPage));
    }
}

// ---- The dialog of a strip ----------------------------------------------------------------

void CStripDialog::setStrip(CPagedStrip* strip, eng::Node* parent, const eng::Vec2& at) {
    if (m_pStrip != nullptr) {
        m_pStrip->removeFromParentAndCleanup(true);
        m_pStrip = nullptr;
    }
    if (strip == nullptr || parent == nullptr) {
        return;
    }
    m_pStrip = strip;
    strip->setPosition(at);
    parent->addChild(strip, 1);
}

void CStripDialog::OnFocusShopItem(int index) {
    // An index past the limit returns before the last focus is stored, so the next comparison
    // still uses the last card that was followed.
    if (index > payrules::FOCUS_LAST_INDEX) {
        return;
    }
    const int paging = lobbyrules::FocusPaging(m_nLastFocus, index);
    if (paging > 0) {
        onClickRight();
    } else if (paging < 0) {
        onClickLeft();
    }
    m_nLastFocus = index;
}

void CStripDialog::onClickLeft() {
    if (stripTakesTouches()) {
        // Step first, then the ball: setCurPageBall reads the page that adjustScrollView has just
        // set.
        m_pStrip->adjustScrollView(50.f);
        m_pStrip->setCurPageBall();
    }
}

void CStripDialog::onClickRight() {
    if (stripTakesTouches()) {
        m_pStrip->adjustScrollView(-50.f);
        m_pStrip->setCurPageBall();
    }
}

bool CStripDialog::onTouchBegan(eng::Touch* touch) {
    if (stripTakesTouches()) {
        m_pStrip->stripTouchBegan(touch);
    }
    // The touch is claimed even when no strip is visible.
    return true;
}

void CStripDialog::onTouchMoved(eng::Touch* touch) {
    if (stripTakesTouches()) {
        m_pStrip->stripTouchMoved(touch);
    }
}

void CStripDialog::onTouchEnded(eng::Touch* touch) {
    if (stripTakesTouches()) {
        m_pStrip->stripTouchEnded(touch);
    }
}

void CStripDialog::onTouchCancelled(eng::Touch* touch) {
    if (stripTakesTouches()) {
        m_pStrip->stripTouchCancelled(touch);
    }
}
