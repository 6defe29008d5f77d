/*
 * Checks which registered card a touch reaches, judged by z order, place in the tree, visibility
 * and hit area. The fixture puts a recording list on stage with a container for cards under it.
 * Tests add cards to the container, register them with addGameTouch and send touches at chosen
 * points. The list is called back with the card and the touch type, and the helper reads the
 * newest record. Adding a card to the tree and registering it with the list are separate steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "Widgets/GameTouch.h"
#include "Widgets/UiKitDefs.h"
#include "engine/input/Touch.h"

namespace {

using uitest::UiTest;

class CardList : public eng::Node, public GameTouchEvent {
public:
    static CardList* create() { return eng::makeAutoreleased<CardList>(); }
    // Stores a null hit as well, so a reported miss leaves an entry and can be told from no report
    // at all.
    void touchEventAction(GameTouch* hit, int type) override {
        hits.push_back(hit);
        types.push_back(type);
    }
    std::vector<GameTouch*> hits;
    std::vector<int> types;
};

class GameTouchTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        eng::Layer* layer = stage();
        m_list = CardList::create();
        layer->addChild(m_list);
        m_container = eng::Node::create();
        m_list->addChild(m_container);
    }
    // A card of 140 × 56 centred on the point, under `parent`.
    GameTouch* card(eng::Node* parent, const eng::Vec2& at, int z = 0) {
        GameTouch* target = GameTouch::create();
        target->setDisplay(eng::Sprite::create(uikit::kOkButtonPicture));
        target->setPosition(at);
        parent->addChild(target, z);
        return target;
    }
    // Sends one touch and returns the card recorded for it, or null for a miss. The result is the
    // last entry of hits, so a miss also has to come back through touchEventAction.
    GameTouch* send(const eng::Vec2& point, int type = 2) {
        eng::Retained<eng::Touch> touch(eng::makeAutoreleased<eng::Touch>());
        touch->begin(0, point);
        EXPECT_TRUE(m_list->sendTouchMessage(touch.get(), type));
        EXPECT_EQ(m_list->types.back(), type);
        return m_list->hits.back();
    }
    CardList* m_list = nullptr;
    eng::Node* m_container = nullptr;
};

TEST_F(GameTouchTest, TheCardDrawnOnTopWins) {
    struct Case {
        const char* name;
        int zFirst;
        int zSecond;
        bool registerReversed;
        int winner;  // 0 first added to the parent, 1 second
    };
    const Case cases[] = {
        {"equal z: added later wins", 0, 0, false, 1},
        {"equal z, registered the other way round", 0, 0, true, 1},
        {"higher z wins though added first", 3, 0, false, 0},
        {"higher z wins, registered reversed", 3, 0, true, 0},
        {"lower z loses", -1, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_container->removeAllChildren();
        GameTouch* a = card(m_container, {400.f, 300.f}, c.zFirst);
        GameTouch* b = card(m_container, {430.f, 310.f}, c.zSecond);
        // Each round gets a new list, so cards registered in an earlier round cannot compete. The
        // container then moves under it, which puts both cards below the list they are registered
        // with.
        eng::Retained<CardList> fresh(CardList::create());
        m_list->removeFromParent();
        m_list = fresh.get();
        engine().findByTagPath({1})->addChild(m_list);
        m_container->removeFromParent();
        m_list->addChild(m_container);
        if (c.registerReversed) {
            // The ids stay with their cards, 1 for a and 2 for b, so the two branches differ only
            // in the order of registration.
            m_list->addGameTouch(b, 2);
            m_list->addGameTouch(a, 1);
        } else {
            m_list->addGameTouch(a, 1);
            m_list->addGameTouch(b, 2);
        }
        // Cards are 140 wide, so a covers x 330 to 470 and b covers 360 to 500: x 415 lies in
        // both, while x 350 below lies in a alone.
        GameTouch* hit = send({415.f, 305.f});
        EXPECT_EQ(hit, c.winner == 0 ? a : b);
        EXPECT_EQ(hit->getEventId(), c.winner == 0 ? 1 : 2);
        EXPECT_EQ(send({350.f, 300.f}), a) << "where only one card lies";
    }
}

TEST_F(GameTouchTest, BranchesCompareAtTheirCommonAncestor) {
    eng::Node* raised = eng::Node::create();
    m_container->addChild(raised, 5);
    eng::Node* inner = eng::Node::create();
    // The -3 matters only among the children of raised. The two cards part at the container, where
    // raised has z 5 and flat has z 2, so deep wins although its own z is 0.
    raised->addChild(inner, -3);
    GameTouch* deep = card(inner, {400.f, 300.f});
    GameTouch* flat = card(m_container, {400.f, 300.f}, 2);
    m_list->addGameTouch(flat, 1);
    m_list->addGameTouch(deep, 2);
    EXPECT_EQ(send({400.f, 300.f}), deep) << "its branch has z 5 against 2";
    // The answer must not depend on the order of the arguments.
    EXPECT_EQ(m_list->getPriorityTouch(deep, flat), deep);
    EXPECT_EQ(m_list->getPriorityTouch(flat, deep), deep);
}

TEST_F(GameTouchTest, CardsOffStageOrHiddenAreNeverHit) {
    GameTouch* below = card(m_container, {400.f, 300.f});
    GameTouch* above = card(m_container, {400.f, 300.f});
    m_list->addGameTouch(below, 1);
    m_list->addGameTouch(above, 2);
    EXPECT_EQ(send({400.f, 300.f}), above);
    above->setVisible(false);
    EXPECT_EQ(send({400.f, 300.f}), below);
    above->setVisible(true);
    // Holds the card through its removal from the parent, because isRunning is read from it
    // afterwards.
    eng::Retained<GameTouch> keep(above);
    above->removeFromParent();
    EXPECT_FALSE(above->isRunning());
    EXPECT_EQ(send({400.f, 300.f}), below);
    below->setVisible(false);
    // With both cards out of play the list still gets a report, and the type 7 passes through
    // unchanged.
    EXPECT_EQ(send({400.f, 300.f}, 7), nullptr);
}

TEST_F(GameTouchTest, AMissStillReportsWithNull) {
    m_list->addGameTouch(card(m_container, {400.f, 300.f}), 1);
    EXPECT_EQ(send({900.f, 50.f}, 4), nullptr);
    EXPECT_EQ(m_list->hits.size(), 1u);
}

TEST_F(GameTouchTest, HitAreaIsTheTextureAroundTheAnchorUnderTransforms) {
    struct Case {
        const char* name;
        float scale;
        float rotation;
        eng::Vec2 point;
        bool hit;
    };
    // An unscaled card reaches 70 sideways and 28 up or down from its centre at (400, 300). So 65
    // to the side is inside and 75 is outside, while scale 2 stretches the reach to 140 and takes
    // in 130. A quarter turn swaps the sides: 60 upwards is inside, 40 sideways is not.
    const Case cases[] = {
        {"inside", 1.f, 0.f, {465.f, 320.f}, true},
        {"just outside", 1.f, 0.f, {475.f, 320.f}, false},
        {"scaled card reaches further", 2.f, 0.f, {530.f, 320.f}, true},
        {"turned card is tall", 1.f, 90.f, {400.f, 360.f}, true},
        {"turned card is narrow", 1.f, 90.f, {440.f, 300.f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_container->removeAllChildren();
        GameTouch* target = card(m_container, {400.f, 300.f});
        target->setScale(c.scale);
        target->setRotation(c.rotation);
        // Takes out the card registered in the round before. In the first round the list is empty
        // and null is passed.
        m_list->removeGameTouch(m_list->getGameTouches().empty() ? nullptr
                                                                 : m_list->getGameTouches()[0].get());
        m_list->addGameTouch(target, 1);
        eng::Retained<eng::Touch> touch(eng::makeAutoreleased<eng::Touch>());
        touch->begin(0, c.point);
        // The card's own point test and the list's choice must agree.
        EXPECT_EQ(target->containsCCTouchPoint(touch.get()), c.hit);
        EXPECT_EQ(send(c.point), c.hit ? target : nullptr);
    }
}

TEST_F(GameTouchTest, DisplayIsReplacedUnderItsTag) {
    GameTouch* target = card(m_container, {0.f, 0.f});
    eng::Sprite* second = eng::Sprite::create(uikit::kCloseButtonPicture);
    target->setDisplay(second);
    EXPECT_EQ(target->getDisplay(), second);
    // One child left means the first picture was removed, not covered by the second.
    EXPECT_EQ(target->getChildrenCount(), 1u);
    EXPECT_EQ(second->getTag(), uikit::kGameTouchDisplayTag);
    EXPECT_TRUE(target->isParentAllVisible(m_list));
    // Hides an ancestor and not the card itself: the check has to walk up the parents as far as
    // the given list.
    m_container->setVisible(false);
    EXPECT_FALSE(target->isParentAllVisible(m_list));
}

}  // namespace
