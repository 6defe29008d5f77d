// Touch routing for lists of tappable cards: each card is a GameTouch target
// held by the list's GameTouchEvent dispatcher; on a touch the list asks the
// dispatcher, which picks the hit card drawn on top and hands it to the list.
#pragma once

#include <vector>

#include "engine/core/Node.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"

class GameTouch : public eng::Node {
public:
    static GameTouch* create();
    bool init() override;

    // The display sprite (child with tag 80, z order 0) replaces the old one.
    void setDisplay(eng::Sprite* sprite);
    eng::Sprite* getDisplay() const;
    void setEventId(int id) { m_nEventId = id; }
    int getEventId() const { return m_nEventId; }

    // Whether the touch lies in the display's texture rectangle centred on its
    // anchor.
    bool containsCCTouchPoint(const eng::Touch* touch) const;
    // A hit on a target that is on stage and visible.
    bool selfCheck(const eng::Touch* touch, eng::Node* listNode) const;
    // Whether every parent up to the list node is visible.
    bool isParentAllVisible(eng::Node* listNode) const;

    GameTouch();

protected:
    ~GameTouch() override;

private:
    int m_nEventId = 0;
};

// The dispatcher, taken by list nodes as a second base.
class GameTouchEvent {
public:
    GameTouchEvent();
    virtual ~GameTouchEvent();
    GameTouchEvent(const GameTouchEvent&) = delete;
    GameTouchEvent& operator=(const GameTouchEvent&) = delete;

    // Receives the top-most hit target (null when nothing was hit) and the
    // caller's type value.
    virtual void touchEventAction(GameTouch* hit, int type) = 0;

    void addGameTouch(GameTouch* target, int id);
    void removeGameTouch(GameTouch* target);
    // Tests every target and always reports (null for a miss); true.
    bool sendTouchMessage(const eng::Touch* touch, int type);
    // The one of two hit targets drawn on top.
    GameTouch* getPriorityTouch(GameTouch* first, GameTouch* second) const;

    const std::vector<eng::Retained<GameTouch>>& getGameTouches() const { return m_targets; }

private:
    // The list node this dispatcher belongs to (itself as a node), or null.
    eng::Node* listNode() const;

    std::vector<eng::Retained<GameTouch>> m_targets;  // in the order added
};
