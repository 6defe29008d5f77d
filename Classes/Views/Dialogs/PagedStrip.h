// CPagedStrip: the paged strip of cards that the shop, the prize exchange
// and the pay-type choice show (three or four cards a page). It is swiped by
// touches its dialog forwards (the dialog takes every touch first), turned a
// page at a time by the remote through its dialog, and hands a tap on a card
// to `OnClickItemID`. A touch counts only when it began inside the strip's
// band: its moves and its end are measured from its own start point.
#pragma once

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/PayRules.h"
#include "Views/Scenes/Lobbyscene/LobbyRules.h"
#include "Widgets/GameTouch.h"
#include "engine/base/Log.h"
#include "engine/core/Layer.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/ScrollView.h"

// The touch steps of a paged strip (the dialogs' card strips and the
// lobby's room list), measured by its drag tracker: a touch that began in
// the band presses, drags the strip across its pages, and at its end taps a
// card, turns a page (then `swiped` runs) or settles on the current page.
// `Strip` is a GameTouchEvent with IsTouchList, getScrollView, getPageCount
// and adjustScrollView.
namespace striptouch {

inline constexpr int kPress = 0;
inline constexpr int kTap = 1;
inline constexpr int kEnd = 2;

template <class Strip>
void Began(Strip& strip, lobbyrules::PageDrag& drag, eng::Touch* touch, const char* logTag) {
    if (drag.Begin(strip.IsTouchList(touch), touch->getLocation(),
                   strip.getScrollView()->getContentOffset())) {
        ENG_LOGI(logTag, "touch begin.");
        strip.sendTouchMessage(touch, kPress);
    }
}

template <class Strip>
void Moved(Strip& strip, const lobbyrules::PageDrag& drag, eng::Touch* touch) {
    float x = 0.f;
    if (drag.Move(strip.IsTouchList(touch), touch->getLocation(), strip.getPageCount(), &x)) {
        strip.getScrollView()->setContentOffset({x, 0.f}, false);
    }
}

template <class Strip, class Swiped>
void Ended(Strip& strip, lobbyrules::PageDrag& drag, eng::Touch* touch, Swiped swiped) {
    const lobbyrules::PageDrag::Outcome outcome = drag.Finish(strip.IsTouchList(touch), touch->getLocation());
    switch (outcome.end) {
        case lobbyrules::PageDrag::End::Ignored:
            return;
        case lobbyrules::PageDrag::End::LeftBand:
            // A drag that left the band must not leave the strip between pages.
            strip.adjustScrollView(0.f);
            return;
        case lobbyrules::PageDrag::End::Tap:
            strip.sendTouchMessage(touch, kTap);
            break;
        case lobbyrules::PageDrag::End::Swipe:
            strip.adjustScrollView(outcome.dx);
            swiped();
            break;
        case lobbyrules::PageDrag::End::SnapBack:
            strip.adjustScrollView(0.f);
            break;
    }
    strip.sendTouchMessage(touch, kEnd);
}

template <class Strip>
void Cancelled(Strip& strip, lobbyrules::PageDrag& drag) {
    drag.Cancel();
    strip.adjustScrollView(0.f);
}

}  // namespace striptouch

class CPagedStrip : public eng::Layer, public GameTouchEvent {
public:
    static constexpr int TAG_BALLS = 1002;
    static constexpr int TAG_SELECTED_BALL = 1000;
    static constexpr float kScrollSeconds = 0.2f;
    static constexpr float kBallSpacing = 50.f;

    // Builds `count` cards of `shape`; call from the strip's init.
    bool initStrip(const payrules::StripShape& shape, int count);

    // One card, made while the strip is built (null to leave it out).
    virtual eng::Sprite* getSpriteByLevel(int index) = 0;
    virtual void OnClickItemID(int index) = 0;

    void touchEventAction(GameTouch* hit, int type) override;
    // Page step (dx < 0 next, dx > 0 previous, 0 stay) with the 0.2 s scroll.
    void adjustScrollView(float dx);
    void setCurPageBall();
    // Whether a touch lies in the band (y from 0 to the strip's height).
    bool IsTouchList(const eng::Touch* touch) const;

    // The touches its dialog forwards.
    void stripTouchBegan(eng::Touch* touch);
    void stripTouchMoved(eng::Touch* touch);
    void stripTouchEnded(eng::Touch* touch);
    void stripTouchCancelled(eng::Touch* touch);

    eng::Node* getContainLayer() const { return m_pContainer; }
    eng::ScrollView* getScrollView() const { return m_pScrollView.get(); }
    int getCurPage() const { return m_nCurPage; }
    int getPageCount() const { return m_nPageCount; }
    int getItemCount() const { return m_nItemCount; }
    const payrules::StripShape& getShape() const { return m_shape; }

protected:
    CPagedStrip() = default;

private:
    payrules::StripShape m_shape{payrules::SHOP_STRIP};
    lobbyrules::PageDrag m_drag;
    int m_nItemCount = 0;
    int m_nCurPage = 0;
    int m_nPageCount = 1;
    eng::Node* m_pContainer = nullptr;
    eng::Retained<eng::ScrollView> m_pScrollView;
};

// A dialog that shows one paged strip: it forwards every touch to the strip
// while the strip is visible, turns the strip a page when the remote's focus
// moves to another page, and replaces an older strip by a new one.
class CStripDialog : public CDialogFrame {
public:
    void onClickLeft();
    void onClickRight();
    // The focus reached card `index` (only the first two pages are followed).
    void OnFocusShopItem(int index);

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

protected:
    // Removes the strip shown (when any), then adds `strip` to `parent`.
    void setStrip(CPagedStrip* strip, eng::Node* parent, const eng::Vec2& at);
    CPagedStrip* getStrip() const { return m_pStrip; }

private:
    bool stripTakesTouches() const { return m_pStrip != nullptr && m_pStrip->isVisible(); }

    CPagedStrip* m_pStrip = nullptr;  // a child of the panel
    int m_nLastFocus = -1;
};
