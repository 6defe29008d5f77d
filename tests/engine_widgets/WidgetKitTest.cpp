// The widget kit: list ordering and lookup, offsets and scroll events, the
// hand-over of a drag from an item to its list, button events, hit tests
// through clipping lists, and the slider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetSceneTest.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/test/EngineHarness.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/WidgetConstants.h"
#include "engine/widgets/ui/ListView.h"
#include "engine/widgets/ui/TouchGroup.h"
#include "engine/widgets/ui/Widget.h"

namespace eng {
namespace {

using ui::ListView;
using ui::ScrollEventType;
using ui::TouchEventType;

// Rows are 400 wide to match the list, so a touch at x 200 hits their middle. The caller needn't
// release a row that never gets a parent: one test below leaves such a row behind, and the base
// fixture fails on leaked objects.
ui::Layout* row(float height, int tag) {
    ui::Layout* layout = ui::Layout::create();
    layout->setSize(Size(400, height));
    layout->setTag(tag);
    return layout;
}

// Reads the list's own item order, not its container's children. Tests tell rows apart by tag, so
// the expected order can be written as plain numbers.
std::vector<int> tags(const ListView* list) {
    std::vector<int> out;
    for (const ui::Widget* w : list->getItems()) {
        out.push_back(w->getTag());
    }
    return out;
}

std::string eventName(TouchEventType type) {
    switch (type) {
        case TouchEventType::Began:
            return "began";
        case TouchEventType::Moved:
            return "moved";
        case TouchEventType::Ended:
            return "ended";
        case TouchEventType::Canceled:
            return "cancelled";
    }
    // Reached only for a value outside the enumerators above.
    return "?";
}

class WidgetKitTest : public WidgetSceneTest {
protected:
    // The base must run first because it creates the scene that the group is added to. The list's
    // box then spans x 0..400 and y 100..400 on screen, and the touch points in the tests are
    // worked out from that.
    void SetUp() override {
        WidgetSceneTest::SetUp();
        group = ui::TouchGroup::create();
        group->setTouchPriority(kMenuTouchPriority);
        scene->addChild(group);
        list = ListView::create();
        list->setSize(Size(400, 300));
        list->setBounceEnabled(true);
        list->setPosition(Vec2(0, 100));
        // Event types are stored as ints, so expected values need the same cast. The callback
        // captures the fixture, which outlives the scene's use of it.
        list->setScrollCallback(
            [this](ListView*, ScrollEventType type) { scrollEvents.push_back(int(type)); });
        group->addWidget(list);
    }

    // A touch-enabled row recording its events.
    ui::Layout* tappableRow(float height, int tag) {
        // Every entry reads "tag:event", so one vector shows both which row was touched and in
        // what order. A test may replace this callback, after which rowEvents stays empty for that
        // row.
        ui::Layout* r = row(height, tag);
        r->setTouchEnabled(true);
        r->setTouchCallback([this](ui::Widget* w, TouchEventType type) {
            rowEvents.push_back(std::to_string(w->getTag()) + ":" + eventName(type));
        });
        return r;
    }

    ui::TouchGroup* group = nullptr;
    ListView* list = nullptr;
    std::vector<int> scrollEvents;
    std::vector<std::string> rowEvents;
};

// Heights in final order are 30, 100, 50, 20 and 20, 220 in all, which is less than the view's
// 300. Stacking runs down from 300, and a row's position is its lower edge: 300-30=270,
// 270-100=170, then 120, 100 and 80.
TEST_F(WidgetKitTest, ItemsKeepTheirOrderAndStackFromTheTop) {
    list->pushBackCustomItem(row(100, 1));
    list->pushBackCustomItem(row(50, 2));
    list->insertCustomItem(row(30, 3), 0);
    list->insertCustomItem(row(20, 4), 3);   // index = count appends
    list->insertCustomItem(row(20, 5), 99);  // past the end appends too
    EXPECT_EQ(tags(list), (std::vector<int>{3, 1, 2, 4, 5}));
    // Short content fills the view height; the first item is at the top.
    EXPECT_EQ(list->getInnerContainer()->getContentSize().height, 300.f);
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(0, 270));
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(0, 170));
    EXPECT_EQ(list->getItem(4)->getPosition(), Vec2(0, 80));

    EXPECT_EQ(list->getIndex(list->getItem(2)), 2);
    // A row that was never added gives -1, and the lookups below give null for an index on either
    // side of the range.
    EXPECT_EQ(list->getIndex(row(10, 9)), -1);
    EXPECT_EQ(list->getItem(5), nullptr);
    EXPECT_EQ(list->getItem(-1), nullptr);

    list->removeItem(0);
    list->removeItem(7);  // nothing
    EXPECT_EQ(tags(list), (std::vector<int>{1, 2, 4, 5}));
    // With the 30-point row gone, the 100-point row moves to the top: 300-100=200. Removal
    // therefore has to lay out the rest again.
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(0, 200));
}

// Emptying the inner container directly leaves the list's own record at two rows. Row 2's tag is
// still read at the end, so the list must keep its rows alive by itself and cope with items that
// no longer have a parent.
TEST_F(WidgetKitTest, RowsRemovedBehindTheListsBackAreSafe) {
    list->pushBackCustomItem(row(100, 1));
    list->pushBackCustomItem(row(100, 2));
    list->getInnerContainer()->removeAllChildren();
    engine().stepFrames(1);
    list->refreshView();
    list->removeItem(0);
    EXPECT_EQ(tags(list), std::vector<int>{2});
}

// Five rows of 100 make 500 points of content in a 300-point view. Offset 0 shows the bottom, and
// the top is at 300-500=-200.
TEST_F(WidgetKitTest, LongContentOpensAtTheTopAndScrollsToTheBottom) {
    for (int i = 0; i < 5; ++i) {
        list->pushBackCustomItem(row(100, i));
    }
    EXPECT_EQ(list->getInnerOffset(), list->topOffset());
    EXPECT_EQ(list->topOffset(), -200.f);
    list->scrollToBottom(0.01f, false);
    engine().stepFrames(2);
    EXPECT_EQ(list->getInnerOffset(), 0.f);
    EXPECT_EQ(scrollEvents.back(), int(ScrollEventType::ScrollToBottom));
    // A row added while the bottom is shown keeps the rows in view; the next
    // scroll brings the new one in.
    list->pushBackCustomItem(row(100, 5));
    // The content grows to 600 by gaining 100 points below, so the offset drops from 0 to -100 to
    // leave the visible rows where they were.
    EXPECT_EQ(list->getInnerOffset(), -100.f);
    // A zero duration takes effect within the call, so no frame is stepped before the check.
    list->scrollToBottom(0.f, false);
    EXPECT_EQ(list->getInnerOffset(), 0.f);
}

// These rows have no touch enabled, so the drag needs no hand-over from a row. The finger moves
// 100 points down, taking the offset from -200 to -300, past the top limit.
TEST_F(WidgetKitTest, APullPastTheTopReportsBounceTopAndSpringsBack) {
    for (int i = 0; i < 5; ++i) {
        list->pushBackCustomItem(row(100, i));
    }
    // Finger down: the content moves down past its top.
    engine().drag(Vec2(200, 350), Vec2(200, 250), 5);
    EXPECT_EQ(list->getInnerOffset(), -300.f);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE(scrollEvents.empty());
    EXPECT_EQ(scrollEvents.back(), int(ScrollEventType::BounceTop));
    // The extra 0.05 seconds lets the spring-back finish before the offset is read.
    engine().runSeconds(kScrollAnimationDuration + 0.05);
    EXPECT_EQ(list->getInnerOffset(), -200.f);
}

// One row is shorter than the view, so the content is stretched to 300 and the top and bottom
// offsets coincide. Any upward push then passes the bottom, and the list returns to the same
// resting offset.
TEST_F(WidgetKitTest, APushPastTheBottomReportsBounceBottom) {
    list->pushBackCustomItem(row(100, 0));
    engine().drag(Vec2(200, 150), Vec2(200, 250), 5);
    EXPECT_EQ(scrollEvents.back(), int(ScrollEventType::BounceBottom));
    engine().runSeconds(kScrollAnimationDuration + 0.05);
    EXPECT_EQ(list->getInnerOffset(), list->topOffset());
}

// A row sees the touch first and keeps it while the movement stays small. Once it counts as a
// drag, the row gets a cancel and the list takes over, so the release brings the row no "ended".
// The first 5 points aren't scrolled, which is why 50 points of finger travel give 45.
TEST_F(WidgetKitTest, ATapOnARowEndsButADragCancelsItAndScrolls) {
    for (int i = 0; i < 5; ++i) {
        list->pushBackCustomItem(tappableRow(100, i));
    }
    // The top row fills y 300..400 on screen.
    EXPECT_TRUE(engine().tap(Vec2(200, 350)));
    EXPECT_EQ(rowEvents, (std::vector<std::string>{"0:began", "0:ended"}));

    rowEvents.clear();
    engine().touchDown(0, Vec2(200, 350));
    engine().touchMove(0, Vec2(200, 355));  // within a tap
    engine().touchMove(0, Vec2(200, 380));  // a drag now
    engine().touchMove(0, Vec2(200, 400));
    engine().touchUp(0, Vec2(200, 400));
    EXPECT_EQ(rowEvents, (std::vector<std::string>{"0:began", "0:moved", "0:cancelled"}));
    // The list follows from the move that made it a drag: 25 + 20 points.
    EXPECT_EQ(list->getInnerOffset(), -200.f + 45.f);
}

// At the top offset, row 2 covers y 100..200 and row 3 covers y 0..100. The point (200, 50) is
// thus inside row 3 but outside the list's box, and the list's clipping decides.
TEST_F(WidgetKitTest, RowsScrolledOutOfTheListAreNotHit) {
    for (int i = 0; i < 5; ++i) {
        list->pushBackCustomItem(tappableRow(100, i));
    }
    // Row 3 lies below the list's box (y < 100 on screen).
    EXPECT_EQ(group->widgetAt(Vec2(200, 50)), nullptr);
    EXPECT_FALSE(engine().tap(Vec2(200, 50)));
    EXPECT_EQ(group->widgetAt(Vec2(200, 150)), list->getItem(2));
    // Hiding the list must also take its rows out of hit testing. Row 2 was found at this point
    // just before.
    list->setVisible(false);
    EXPECT_FALSE(engine().tap(Vec2(200, 150)));
    EXPECT_TRUE(rowEvents.empty());
}

// The handler holds a reference to a local vector, so no touch may reach the button once the test
// body has returned.
TEST_F(WidgetKitTest, ButtonEventsAndLooks) {
    ui::Button* button = ui::Button::create("image/UI/btClose.png", "image/UI/loading.png");
    ASSERT_NE(button, nullptr);
    button->setPosition(Vec2(700, 500));
    std::vector<std::string> events;
    button->setTouchCallback(
        [&events](ui::Widget*, TouchEventType type) { events.push_back(eventName(type)); });
    group->addWidget(button);
    EXPECT_EQ(button->getContentSize(), Size(140, 56));

    engine().touchDown(0, Vec2(700, 500));
    EXPECT_TRUE(button->getPressedSprite()->isVisible());
    EXPECT_FALSE(button->getNormalSprite()->isVisible());
    // This point is 200 to the right of the button's position, more than its 140 width. The button
    // still receives the move, drops its highlight, and turns the release outside into a cancel.
    engine().touchMove(0, Vec2(900, 600));  // leaves while held
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_TRUE(button->getNormalSprite()->isVisible());
    engine().touchUp(0, Vec2(900, 600));
    EXPECT_EQ(events, (std::vector<std::string>{"began", "moved", "cancelled"}));

    events.clear();
    engine().tap(Vec2(700, 500));
    engine().touchDown(0, Vec2(700, 500));
    engine().touchCancel(0, Vec2(700, 500));
    EXPECT_EQ(events, (std::vector<std::string>{"began", "ended", "began", "cancelled"}));

    button->setEnabled(false);
    EXPECT_FALSE(engine().tap(Vec2(700, 500)));
}

// The removal runs inside the touch dispatch, while the group, the list and the row's callback are
// all in use. They must survive until the dispatch unwinds, and the extra frame checks that
// nothing touches them later. The fixture's group and list pointers mustn't be used after the tap.
TEST_F(WidgetKitTest, AHandlerMayRemoveItsGroup) {
    ui::Layout* r = tappableRow(100, 1);
    r->setTouchCallback([this](ui::Widget*, TouchEventType type) {
        if (type == TouchEventType::Ended) {
            group->removeFromParent();
        }
    });
    list->pushBackCustomItem(r);
    engine().tap(Vec2(200, 350));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    engine().stepFrames(1);
}

class SliderTest : public WidgetSceneTest {
protected:
    void SetUp() override {
        WidgetSceneTest::SetUp();
        // 140 wide, centred at (300, 300): x 230..370.
        slider = Slider::create("image/UI/btClose.png", "image/UI/btClose.png", "image/UI/loading.png");
        ASSERT_NE(slider, nullptr);
        slider->setPosition(Vec2(300, 300));
        slider->setCallback([this](Slider* s) { reported.push_back(s->getValue()); });
        scene->addChild(slider);
    }
    Slider* slider = nullptr;
    std::vector<float> reported;
};

// The range is 0 to 100 without being set here. At 50 the thumb sits at 140*50/100=70, measured
// from the track's left end.
TEST_F(SliderTest, SetFromCodeClampsAndReportsNothing) {
    slider->setValue(150.f);
    EXPECT_EQ(slider->getValue(), 100.f);
    slider->setValue(-5.f);
    EXPECT_EQ(slider->getValue(), 0.f);
    slider->setValue(50.f);
    EXPECT_EQ(slider->getThumb()->getPositionX(), 70.f);
    EXPECT_TRUE(reported.empty());
}

// The handlers are called directly, so they can't rely on state set by a touch-down. The first
// value is (265-230)/140=0.25, or 25. The end handler also applies its position, which gives the
// final 100.
TEST_F(SliderTest, MoveAndUpWorkWithoutADown) {
    Touch* touch = makeAutoreleased<Touch>();
    touch->begin(0, Vec2(265, 300));  // a quarter along
    slider->onTouchMoved(touch);
    EXPECT_FLOAT_EQ(slider->getValue(), 25.f);
    touch->moveTo(Vec2(265, 310));  // same value: no report
    slider->onTouchMoved(touch);
    touch->moveTo(Vec2(500, 300));  // past the end: clamped
    slider->onTouchEnded(touch);
    EXPECT_EQ(reported, (std::vector<float>{25.f, 100.f}));
}

// The drag ends at (335-230)/140=0.75 of the track. The later tap is 200 points below the slider,
// so nothing claims it.
TEST_F(SliderTest, ADragAlongTheTrackFollowsTheFinger) {
    EXPECT_TRUE(engine().drag(Vec2(230, 300), Vec2(335, 300), 3));
    EXPECT_FLOAT_EQ(slider->getValue(), 75.f);
    EXPECT_FALSE(engine().tap(Vec2(300, 100)));
}

}  // namespace
}  // namespace eng
