// RoomListView: the lobby's paged strip of room cards, five per page, one
// card per server of the flat server list. Swiped by touch or paged by the
// lobby's remote keys, with blinking arrows and page balls; a tap on a card
// enters that room through the lobby.
#pragma once

#include "Views/Scenes/Lobbyscene/LobbyRules.h"
#include "Widgets/GameTouch.h"
#include "engine/core/Layer.h"
#include "engine/widgets/ScrollView.h"

class CLobbyScene;

class RoomListView : public eng::Layer, public GameTouchEvent {
public:
    static constexpr int TAG_BALLS = 1002;
    static constexpr int TAG_SELECTED_BALL = 1000;
    static constexpr float kScrollSeconds = 0.2f;

    // Null when the initialisation fails.
    static RoomListView* create(int count, CLobbyScene* lobby);
    using eng::Layer::init;
    virtual bool init(int count, CLobbyScene* lobby);
    void touchEventAction(GameTouch* hit, int type) override;
    virtual eng::ScrollView* getScrollView() const { return m_pScrollView.get(); }
    virtual void setScrollView(eng::ScrollView* view) { m_pScrollView = view; }

    // Page step (dx < 0 next, dx > 0 previous, 0 stay) with the 0.2 s scroll.
    void adjustScrollView(float dx);
    void setCurPageBall();
    void OnClickItemID(int index);
    // Whether a touch lies in the band (y from 0 to the view's height).
    bool IsTouchList(const eng::Touch* touch) const;

    int getCurPage() const { return m_nCurPage; }
    int getPageCount() const { return m_nPageCount; }
    eng::Node* getLeftArrow() const { return m_pLeftArrow; }
    eng::Node* getRightArrow() const { return m_pRightArrow; }
    eng::Node* getContainLayer() const { return m_pContainer; }

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    RoomListView() = default;

private:
    eng::Sprite* getSpriteByLevel(int index);

    CLobbyScene* m_pLobby = nullptr;  // the parent
    eng::Sprite* m_pLeftArrow = nullptr;
    eng::Sprite* m_pRightArrow = nullptr;
    eng::Node* m_pContainer = nullptr;
    lobbyrules::PageDrag m_drag;
    int m_nRoomCount = 0;
    int m_nCurPage = 0;
    int m_nPageCount = 1;
    eng::Retained<eng::ScrollView> m_pScrollView;
};
