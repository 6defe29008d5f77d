// Menus: which touches they claim, selection while the finger moves, and
// activation on release, with items, their ancestors and the menu hidden or
// disabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetSceneTest.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/NineSlice.h"
#include "engine/test/EngineHarness.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/WidgetConstants.h"

namespace eng {
namespace {

// Sends touches to a menu with two items and checks which item is selected while the finger is
// down and which one fires on release. The items share one target whose handler appends the
// sender's tag, so the list shows both who fired and how often. The fixture nests scene, layer,
// menu and items, which lets a test hide or disable the chain at different levels. The picture and
// node item tests need no scene; they create items directly and check their size and which child
// shows.
class Target : public Ref {
public:
    Target() = default;
    bool init() { return true; }
    void onItem(Ref* sender) { calls.push_back(static_cast<MenuItem*>(sender)->getTag()); }
    std::vector<int> calls;
};

class MenuTest : public WidgetSceneTest {
protected:
    void SetUp() override {
        WidgetSceneTest::SetUp();
        holder = Layer::create();
        scene->addChild(holder);
        target = makeAutoreleased<Target>();
        // The target comes autoreleased, so without this reference it could be freed when a frame
        // drains the pool while the test still reads its calls. TearDown gives the reference back.
        target->retain();
        menu = Menu::create();
        holder->addChild(menu);
        // Two overlapping items: b is added later, so it is on top.
        a = addItem(1, Vec2(100, 100));
        b = addItem(2, Vec2(120, 100));
    }
    void TearDown() override {
        target->release();
        test::EngineTest::TearDown();
    }

    // An item is centred on its position. With a width of 40, the one at x 100 covers 80 to 120
    // and the one at x 120 covers 100 to 140, so x 85 hits only the first and x 135 only the
    // second.
    MenuItem* addItem(int tag, const Vec2& at) {
        MenuItem* item = MenuItem::create(target, ENG_MENU_HANDLER(Target::onItem));
        item->setContentSize(Size(40, 40));
        item->setPosition(at);
        menu->addChild(item, 0, tag);
        return item;
    }

public:
    // These are public because the lambdas in ClaimRules reach them through a MenuTest reference,
    // which protected access would not allow from a derived test class.
    Layer* holder = nullptr;
    Target* target = nullptr;
    Menu* menu = nullptr;
    MenuItem* a = nullptr;
    MenuItem* b = nullptr;
};

TEST_F(MenuTest, SitsAtTheOriginWindowSizedAtTheMenuPriority) {
    EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
    // The menu is as large as the window, but its size alone claims nothing: ClaimRules shows that
    // a touch beside the items passes by.
    EXPECT_EQ(menu->getContentSize(), engine().windowSize());
    EXPECT_EQ(menu->getTouchPriority(), kMenuTouchPriority);
    EXPECT_TRUE(menu->isSwallowsTouches());
    EXPECT_EQ(menu->getItemByTag(2), b);
    EXPECT_EQ(menu->getItemByTag(9), nullptr);
}

TEST_F(MenuTest, TapActivatesTheTopMostItemAfterUnselectingIt) {
    // (125, 100) is inside both; b is on top.
    EXPECT_TRUE(engine().touchDown(0, Vec2(125, 100)));
    EXPECT_TRUE(b->isSelected());
    EXPECT_FALSE(a->isSelected());
    engine().touchUp(0, Vec2(125, 100));
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(target->calls, std::vector<int>{2});
}

TEST_F(MenuTest, ClaimRules) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture and get the fixture as an
        // argument. Null marks the case that touches empty space at (500, 500) instead of the
        // item.
        void (*prepare)(MenuTest&);
        bool claimed;
    };
    const Case cases[] = {
        {"enabled item", [](MenuTest&) {}, true},
        {"outside every item", nullptr, false},
        {"item disabled", [](MenuTest& t) { t.a->setEnabled(false); }, false},
        {"item hidden", [](MenuTest& t) { t.a->setVisible(false); }, false},
        {"menu hidden", [](MenuTest& t) { t.menu->setVisible(false); }, false},
        {"ancestor hidden", [](MenuTest& t) { t.holder->setVisible(false); }, false},
        {"menu disabled", [](MenuTest& t) { t.menu->setEnabled(false); }, false},
        {"menu touch off", [](MenuTest& t) { t.menu->setTouchEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case switches one thing off and leaves it so; all switches are put back on here to
        // keep the cases independent.
        a->setEnabled(true);
        a->setVisible(true);
        menu->setVisible(true);
        menu->setEnabled(true);
        menu->setTouchEnabled(true);
        holder->setVisible(true);
        Vec2 point(85, 100);  // a only
        if (c.prepare) {
            c.prepare(*this);
        } else {
            point = Vec2(500, 500);
        }
        EXPECT_EQ(engine().touchDown(0, point), c.claimed);
        // The release is sent for refused touches too, so touch 0 is over before the next case
        // starts.
        engine().touchUp(0, point);
    }
    // Only the first case is claimed, so the item fires once over the whole table.
    EXPECT_EQ(target->calls, std::vector<int>{1});
}

TEST_F(MenuTest, MovingChangesTheSelectionAndReleaseOutsideActivatesNothing) {
    ASSERT_TRUE(engine().touchDown(0, Vec2(85, 100)));
    EXPECT_TRUE(a->isSelected());
    // The claim belongs to the menu and not to the item first hit, so the selection can pass from
    // one item to the other within one touch.
    engine().touchMove(0, Vec2(135, 100));
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    engine().touchMove(0, Vec2(400, 400));
    EXPECT_FALSE(b->isSelected());
    engine().touchUp(0, Vec2(400, 400));
    EXPECT_TRUE(target->calls.empty());

    ASSERT_TRUE(engine().touchDown(0, Vec2(85, 100)));
    engine().touchMove(0, Vec2(135, 100));
    // The release decides: a touch that began on the first item fires the second one, and the
    // first stays silent.
    engine().touchUp(0, Vec2(135, 100));
    EXPECT_EQ(target->calls, std::vector<int>{2});
}

TEST_F(MenuTest, CancelUnselectsWithoutActivating) {
    ASSERT_TRUE(engine().touchDown(0, Vec2(85, 100)));
    // The finger is still on the item, where a normal release would have fired it.
    engine().touchCancel(0, Vec2(85, 100));
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(MenuTest, SelectionFromCodePersistsAndAHandlerMayReselect) {
    b->selected();
    engine().stepFrames(2);
    EXPECT_TRUE(b->isSelected());
    // A tab handler selects its own item again after the tap unselected it.
    a->setCallback([](MenuItem* item) { item->selected(); });
    // The tap unselects the item before it runs the callback. In the reverse order the selection
    // made by the callback would be wiped.
    engine().tap(Vec2(85, 100));
    EXPECT_TRUE(a->isSelected());
    // A tap on one item does not clear a selection that code made on another, so a group of tabs
    // has to unselect the old tab itself.
    EXPECT_TRUE(b->isSelected());
}

TEST_F(MenuTest, ActivateFromCodeHonoursEnabled) {
    a->activate();
    a->setEnabled(false);
    a->activate();
    EXPECT_EQ(target->calls, std::vector<int>{1});
}

TEST_F(MenuTest, AHandlerMayRemoveItsMenu) {
    a->setCallback([this](MenuItem* item) { holder->removeFromParent(); });
    engine().tap(Vec2(85, 100));
    // The target handler runs as well as the callback, even though the callback takes the whole
    // layer out of the scene.
    EXPECT_EQ(target->calls, std::vector<int>{1});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // One more frame lets releases left over from the removal happen inside the test.
    engine().stepFrames(1);
}

TEST_F(MenuTest, MenuBeatsADialogLayerBelowIt) {
    // A swallowing layer at the menu's priority, registered before the menu:
    // the newer menu is asked first.
    Layer* dialog = Layer::create();
    dialog->setTouchPriority(kMenuTouchPriority);
    dialog->setSwallowsTouches(true);
    dialog->setTouchEnabled(true);
    scene->addChild(dialog);
    Menu* top = Menu::create();
    MenuItem* item = MenuItem::create(target, ENG_MENU_HANDLER(Target::onItem));
    item->setContentSize(Size(20, 20));
    item->setPosition(Vec2(300, 300));
    top->addChild(item, 0, 7);
    // The menu joins the scene only here, after the dialog, and that makes it the newer of the two
    // at the same priority.
    dialog->addChild(top);
    engine().tap(Vec2(300, 300));
    EXPECT_EQ(target->calls, std::vector<int>{7});
}

class PictureItemTest : public test::EngineTest {};

TEST_F(PictureItemTest, ContentSizeIsTheNormalPictureAndTheLookFollowsTheState) {
    PictureItem* item = PictureItem::create("image/UI/btClose.png", "image/UI/loading.png");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(140, 56));
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getSelectedImage()->isVisible());
    item->selected();
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    item->unselected();
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

TEST_F(PictureItemTest, NodeItemsTakeTheNormalNodesSizeAndRefuseAdoptedNodes) {
    NineSlice* normal = NineSlice::create("image/UI/notice9Sprite.png");
    NineSlice* pressed = NineSlice::create("image/UI/notice9Sprite.png");
    ASSERT_TRUE(normal && pressed);
    // Both nodes get their size before the item is created, as the item takes over the size of the
    // normal node.
    normal->setPreferredSize(Size(120, 45));
    pressed->setPreferredSize(Size(120, 45));
    NodeItem* item = NodeItem::create(normal, pressed);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(120, 45));
    EXPECT_EQ(normal->getParent(), item);
    EXPECT_EQ(NodeItem::create(nullptr, pressed), nullptr);
    item->setEnabled(false);
    EXPECT_TRUE(normal->isVisible());  // no disabled node: the normal one shows
}

// Turns on strict pictures for its tests through the harness options, so that a missing file makes
// create return null for either of the two pictures.
class StrictPictureItemTest : public test::EngineTest {
protected:
    test::HarnessOptions options() const override {
        test::HarnessOptions o;
        o.strictPictures = true;
        return o;
    }
};

TEST_F(StrictPictureItemTest, AMissingPictureFailsTheItem) {
    EXPECT_EQ(PictureItem::create("image/none.png", "image/UI/btClose.png"), nullptr);
    EXPECT_EQ(PictureItem::create("image/UI/btClose.png", "image/none.png"), nullptr);
    EXPECT_NE(PictureItem::create("image/UI/btClose.png", ""), nullptr);
}

}  // namespace
}  // namespace eng
