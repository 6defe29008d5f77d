// Scroll and table views: offsets from code and from drags, spring-back,
// cells made only where visible, their reuse, fill orders, per-index sizes,
// one-cell updates and taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "WidgetSceneTest.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/test/EngineHarness.h"
#include "engine/test/RecordingDrawContext.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/WidgetConstants.h"

namespace eng {
namespace {

// Scrolls, taps and reloads views in a scene and compares the outcome with what a counting data
// source has seen. The source is also the delegate: its list of sizes gives the number and the
// heights of the cells, and its callbacks leave a trace in lists and counters. A test sets the
// sizes, reloads the table and then checks the offset, the shown indexes and the indexes asked
// for. The offset is where the content's lower left corner stands in the view, so content at its
// top has the offset view height minus content height.
constexpr int kMarkTag = 5;
constexpr float kViewW = 200.f;
constexpr float kViewH = 100.f;

class Source : public TableViewDataSource, public TableViewDelegate {
public:
    unsigned numberOfCellsInTableView(TableView*) override { return unsigned(sizes.size()); }
    // The sizes are heights only; the width is that of the view, which is why a horizontal table
    // gets cells 200 wide.
    Size tableCellSizeForIndex(TableView*, unsigned index) override { return Size(kViewW, sizes[index]); }
    // Asks the table for a used cell first and makes one only when there is none, so the count of
    // made cells measures reuse. The marked child goes into new cells only; finding it in a reused
    // cell shows that the children were kept.
    TableCell* tableCellAtIndex(TableView* table, unsigned index) override {
        asked.push_back(index);
        TableCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableCell::create();
            cell->addChild(Node::create(), 0, kMarkTag);
            ++made;
        }
        return cell;
    }
    void tableCellTouched(TableView*, TableCell* cell) override { touched.push_back(int(cell->getIdx())); }
    void tableCellHighlight(TableView*, TableCell* cell) override { ++highlights; }
    void tableCellUnhighlight(TableView*, TableCell* cell) override { ++unhighlights; }
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }

    std::vector<float> sizes;
    std::vector<unsigned> asked;
    std::vector<int> touched;
    int made = 0;
    int highlights = 0;
    int unhighlights = 0;
    int scrolls = 0;
};

// The indexes are not sorted here, so the comparisons also check that the table lists its shown
// cells in ascending order.
std::vector<unsigned> shownIndexes(const TableView* table) {
    std::vector<unsigned> out;
    for (const TableCell* cell : table->getShownCells()) {
        out.push_back(cell->getIdx());
    }
    return out;
}

class TableViewTest : public WidgetSceneTest {
protected:
    void SetUp() override {
        WidgetSceneTest::SetUp();
        source.sizes.assign(10, 40.f);  // 400 high in a 100-high view
    }

    // Reloads before it returns, so the sizes have to be set before the call. Delegate and fill
    // order come before the reload because the first layout depends on the order.
    TableView* addTable(TableFillOrder order) {
        TableView* table = TableView::create(&source, Size(kViewW, kViewH));
        table->setDelegate(&source);
        table->setVerticalFillOrder(order);
        table->setPosition(Vec2(100, 100));
        scene->addChild(table);
        table->reloadData();
        return table;
    }

    Source source;
};

TEST_F(TableViewTest, TopDownFirstReloadShowsIndexZeroAtTheTop) {
    TableView* table = addTable(TableFillOrder::TopDown);
    EXPECT_EQ(table->getContentSize(), Size(kViewW, 400));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, kViewH - 400));
    // At offset -300 the view shows content y 300 to 400. Index 0 spans 360 to 400, index 1 320 to
    // 360 and index 2 280 to 320, so the last one is only half in view.
    EXPECT_EQ(shownIndexes(table), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 360));
    EXPECT_EQ(source.asked, (std::vector<unsigned>{0, 1, 2}));
}

TEST_F(TableViewTest, BottomUpPutsIndexZeroAtTheBottom) {
    TableView* table = addTable(TableFillOrder::BottomUp);
    // The first reload shows the top: the last indexes.
    EXPECT_EQ(shownIndexes(table), (std::vector<unsigned>{7, 8, 9}));
    // Offset 0 brings content y 0 to 100 into view, and in this order that is where the lowest
    // indexes lie.
    table->setContentOffset(Vec2(0, 0));
    EXPECT_EQ(shownIndexes(table), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(table->cellAtIndex(2)->getPosition(), Vec2(0, 80));
}

TEST_F(TableViewTest, ScrollingRecyclesCellsWithTheirChildren) {
    TableView* table = addTable(TableFillOrder::TopDown);
    const int madeAtFirst = source.made;
    // Runs from -300 to 0 in steps of half a cell. The values are whole numbers that a float holds
    // exactly, so the last step lands on 0 and is not missed.
    for (float y = kViewH - 400; y <= 0.f; y += 20.f) {
        table->setContentOffset(Vec2(0, y));
    }
    // The content's lower end is in view: index 9 lies at y 0, index 8 at 40 and index 7 at 80.
    EXPECT_EQ(shownIndexes(table), (std::vector<unsigned>{7, 8, 9}));
    // Never more cells than fit the view plus one.
    EXPECT_LE(source.made, madeAtFirst + 1);
    for (const TableCell* cell : table->getShownCells()) {
        EXPECT_NE(cell->getChildByTag(kMarkTag), nullptr);
    }
    EXPECT_GT(source.scrolls, 0);
}

TEST_F(TableViewTest, LaterReloadsKeepTheOffset) {
    TableView* table = addTable(TableFillOrder::TopDown);
    table->setContentOffset(Vec2(0, -150));
    source.sizes.push_back(40.f);
    table->reloadData();
    // The offset is kept, not the cell on view. The content grew from 400 to 440, so index 4 moved
    // from y 200 to y 240 while the view still shows 150 to 250.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -150));
    EXPECT_EQ(table->getContentSize().height, 440.f);
}

TEST_F(TableViewTest, OffsetsFromCodeAreNotClamped) {
    source.sizes.assign(2, 30.f);  // shorter than the view
    TableView* table = addTable(TableFillOrder::TopDown);
    // Content shorter than the view also starts at its top: 100 - 60 gives the positive offset 40.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, kViewH - 60));
    table->setContentOffset(Vec2(0, 300));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 300));
}

TEST_F(TableViewTest, PerIndexSizesIncludingZero) {
    source.sizes = {10, 0, 30, 0, 50};
    TableView* table = addTable(TableFillOrder::TopDown);
    EXPECT_EQ(table->getContentSize().height, 90.f);
    // Each offset is the total of 90 less the heights down to and including that index: 90 - 10 =
    // 80, 80 - 0 = 80, 80 - 30 = 50, 50 - 0 = 50 and 50 - 50 = 0. An index of height zero shares
    // the offset of the one before it.
    const float expected[] = {80, 80, 50, 50, 0};
    for (unsigned i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table->offsetForIndex(i), Vec2(0, expected[i]));
    }
    // Cells of height zero count as shown too.
    EXPECT_EQ(shownIndexes(table).size(), 5u);
}

TEST_F(TableViewTest, UpdateCellRebuildsOnlyThatIndex) {
    TableView* table = addTable(TableFillOrder::TopDown);
    // Drops the indexes asked for by the first reload, so that only the update is counted.
    source.asked.clear();
    TableCell* before = table->cellAtIndex(1);
    table->updateCellAtIndex(1);
    EXPECT_EQ(source.asked, std::vector<unsigned>{1});
    // The recycled cell came straight back.
    EXPECT_EQ(table->cellAtIndex(1), before);
    // The rebuilt cell has to return to its place between its neighbours, not to the end of the
    // list.
    EXPECT_EQ(shownIndexes(table), (std::vector<unsigned>{0, 1, 2}));
    table->updateCellAtIndex(99);  // past the end: nothing
    EXPECT_EQ(source.asked.size(), 1u);
}

TEST_F(TableViewTest, TapTouchesTheCellUnderTheFingerAndADragDoesNot) {
    TableView* table = addTable(TableFillOrder::TopDown);
    // View from y 100 to 200; index 0 fills the top 40 points.
    EXPECT_TRUE(engine().tap(Vec2(150, 190)));
    // Index 1 spans screen y 120 to 160.
    EXPECT_TRUE(engine().tap(Vec2(150, 150)));
    EXPECT_EQ(source.touched, (std::vector<int>{0, 1}));
    // Checked before the drag, which starts on a cell and may highlight it as well.
    EXPECT_EQ(source.highlights, 2);
    EXPECT_EQ(source.unhighlights, 2);

    const Vec2 before = table->getContentOffset();
    engine().drag(Vec2(150, 120), Vec2(150, 180), 6);
    EXPECT_EQ(source.touched.size(), 2u);
    // The offset goes from -300 to -240. That is still inside the range -300 to 0, so no
    // spring-back disturbs the comparison.
    EXPECT_EQ(table->getContentOffset(), before + Vec2(0, 60));
    // Outside the view: not claimed.
    EXPECT_FALSE(engine().tap(Vec2(50, 50)));
}

TEST_F(TableViewTest, TouchesTheTableDidNotBeginAreIgnored) {
    TableView* table = addTable(TableFillOrder::TopDown);
    table->setTouchEnabled(false);
    const Vec2 before = table->getContentOffset();
    Touch* touch = makeAutoreleased<Touch>();
    touch->begin(0, Vec2(150, 150));
    touch->moveTo(Vec2(150, 190));
    // The move of 40 comes without a begin that the table accepted, so it must neither scroll nor
    // end in a tap.
    table->onTouchMoved(touch);
    table->onTouchEnded(touch);
    EXPECT_EQ(table->getContentOffset(), before);
    EXPECT_TRUE(source.touched.empty());
}

TEST_F(TableViewTest, HiddenAncestorStopsTheClaim) {
    Node* holder = Node::create();
    scene->addChild(holder);
    TableView* table = TableView::create(&source, Size(kViewW, kViewH));
    holder->addChild(table);
    table->reloadData();
    // Only the parent is hidden. The table itself stays visible, and it lies at the origin, so
    // (50, 50) would otherwise hit it.
    holder->setVisible(false);
    EXPECT_FALSE(engine().tap(Vec2(50, 50)));
}

TEST_F(TableViewTest, AMenuInACellBeatsTheTable) {
    TableView* table = addTable(TableFillOrder::TopDown);
    int pressed = 0;
    MenuItem* item = MenuItem::create([&pressed](MenuItem*) { ++pressed; });
    item->setContentSize(Size(40, 30));
    // On screen the item's y is the table's 100 plus the cell's 360 in the content, less the 300
    // of the offset, plus 20, which makes 180.
    item->setPosition(Vec2(20, 20));  // the cell's middle left
    Menu* menu = Menu::create({item});
    table->cellAtIndex(0)->addChild(menu);
    // Cell 0 spans y 160..200 on screen; the item centre is at (120, 180).
    engine().tap(Vec2(120, 180));
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(source.touched.empty());
    const Vec2 before = table->getContentOffset();
    // The drag begins on the item, so the menu holds the touch and the table does not scroll.
    engine().drag(Vec2(120, 180), Vec2(120, 130), 5);
    EXPECT_EQ(table->getContentOffset(), before);
}

TEST_F(TableViewTest, CellsRemovedBehindTheTablesBackAreSafe) {
    TableView* table = addTable(TableFillOrder::TopDown);
    table->getContainer()->removeAllChildren();
    engine().stepFrames(1);  // the pool drains: only the table holds them now
    // The table now has to recycle cells that no longer have a parent.
    table->setContentOffset(Vec2(0, -150));
    table->reloadData();
    // Container y 150..250 is in view.
    EXPECT_EQ(shownIndexes(table), (std::vector<unsigned>{3, 4, 5, 6}));
    // Reused cells must be attached to the container again. Indexes 3 and 6, at y 240 and 120, are
    // only partly in view.
    EXPECT_EQ(table->cellAtIndex(5)->getParent(), table->getContainer());
}

TEST_F(TableViewTest, TheTableSwallowsWhatItClaimsFromAnEarlierLayerAtItsLevel) {
    // Claims each touch it is offered, so it would take the tap on the table if it were asked
    // first.
    class Counter : public Layer {
    public:
        bool onTouchBegan(Touch*) override {
            ++downs;
            return true;
        }
        int downs = 0;
    };
    auto* layer = makeAutoreleased<Counter>();
    layer->setTouchEnabled(true);  // priority 0, registered before the table
    scene->addChild(layer);
    addTable(TableFillOrder::TopDown);
    engine().tap(Vec2(150, 150));
    EXPECT_EQ(source.touched, std::vector<int>{1});
    EXPECT_EQ(layer->downs, 0);
    // Outside the table the layer gets the touch.
    engine().tap(Vec2(900, 600));
    EXPECT_EQ(layer->downs, 1);
}

class ScrollViewTest : public WidgetSceneTest {
protected:
    // The view keeps its default position at the origin, so the screen points used in the drags
    // are also points in the view.
    void SetUp() override {
        WidgetSceneTest::SetUp();
        view = ScrollView::create(Size(kViewW, kViewH));
        view->setDirection(ScrollDirection::Vertical);
        view->setDelegate(&source);
        scene->addChild(view);
    }
    ScrollView* view = nullptr;
    Source source;
};

TEST_F(ScrollViewTest, AnimatedOffsetArrivesInTheAnimationTimeAndReportsOnTheWay) {
    view->setContentSize(Size(kViewW, 400));
    view->setContentOffset(Vec2(0, -300), true);
    // No frame has run yet, so an animated change must not show at once.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    // The small extra time covers the last frame step of the animation.
    engine().runSeconds(kScrollAnimationDuration + 0.05);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -300));
    EXPECT_GE(source.scrolls, 2);
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(ScrollViewTest, ADragPastAnEdgeSpringsBack) {
    struct Case {
        float contentH;
        float fromY, toY;
        float restY;
    };
    // Content 400 high may rest between 100 - 400 = -300 and 0, so -30 stays and 45 returns to 0.
    // For content 60 high both ends meet at 100 - 60 = 40: the drag by 40 ends right there, and
    // the one by -40 is brought back to it.
    const Case cases[] = {
        {400, 50, 20, -30},         // inside the range: stays
        {400, 50, 95, 0},           // pushed past the bottom edge
        {60, 50, 90, kViewH - 60},  // short content rests at the top
        {60, 50, 10, kViewH - 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toY);
        view->setContentSize(Size(kViewW, c.contentH));
        view->setContentOffset(Vec2(0, 0));
        engine().drag(Vec2(50, c.fromY), Vec2(50, c.toY), 5);
        // Each case starts from 0, so the offset equals the finger's way. Past the edge it still
        // follows one to one, and the spring-back needs frames that have not run yet.
        EXPECT_EQ(view->getContentOffset().y, c.toY - c.fromY);
        engine().runSeconds(kScrollAnimationDuration + 0.05);
        EXPECT_EQ(view->getContentOffset().y, c.restY);
    }
}

TEST_F(ScrollViewTest, WithoutBounceADragStaysInRange) {
    view->setContentSize(Size(kViewW, 400));
    view->setBounceable(false);
    view->setContentOffset(Vec2(0, -50));
    // The drag of 90 from -50 would reach 40; without bounce it stops at 0, and no later animation
    // is needed.
    engine().drag(Vec2(50, 5), Vec2(50, 95), 8);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, MirroredViewTakesTouchesWhereItIsDrawn) {
    Node* mirror = Node::create();
    mirror->setScaleY(-1.f);
    mirror->setPosition(Vec2(0, 640));
    // The fixture's own view lies at the origin and would claim the tap at (50, 50), which has to
    // go unclaimed.
    view->removeFromParent();
    scene->addChild(mirror);
    ScrollView* flipped = ScrollView::create(Size(kViewW, kViewH));
    mirror->addChild(flipped);
    // The view covers y 540..640 on screen.
    EXPECT_TRUE(engine().tap(Vec2(50, 600)));
    EXPECT_FALSE(engine().tap(Vec2(50, 50)));
}

TEST_F(ScrollViewTest, ContentIsDrawnInsideTheViewClip) {
    view->getContainer()->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 500, 500));
    view->setPosition(Vec2(10, 20));
    test::RecordingDrawContext ctx;
    view->visit(ctx, AffineTransform::identity());
    // The first fillRect draws the mask and the second the red layer. The clip is popped only
    // after the content, or the 500 by 500 layer would be drawn past the view.
    const std::vector<std::string> expected = {"beginMask", "fillRect", "endMask", "fillRect", "popClip"};
    EXPECT_EQ(ctx.calls, expected);
    ASSERT_EQ(ctx.fills.size(), 2u);
    // The mask is the view rectangle where the view stands.
    EXPECT_EQ(ctx.fills[0].world.applyRect(ctx.fills[0].rect), Rect(10, 20, kViewW, kViewH));

    view->setVisible(false);
    test::RecordingDrawContext hidden;
    view->visit(hidden, AffineTransform::identity());
    // A hidden view sends no mask calls either, so no clip is left open.
    EXPECT_TRUE(hidden.calls.empty());
}

TEST_F(TableViewTest, HorizontalTablesLayCellsLeftToRight) {
    TableView* table = TableView::create(&source, Size(kViewW, kViewH));
    table->setDirection(ScrollDirection::Horizontal);
    scene->addChild(table);
    source.sizes.assign(10, 40.f);
    table->reloadData();
    // Widths come from the size's width here: every cell is as wide as the view.
    EXPECT_EQ(table->getContentSize(), Size(10 * kViewW, kViewH));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    // A cell is exactly as wide as the view. Index 1 starts at x 200, just on the edge, and does
    // not count as shown.
    EXPECT_EQ(shownIndexes(table), std::vector<unsigned>{0});
    // Offset -400 brings content x 400 to 600 into view, which index 2 fills alone.
    table->setContentOffset(Vec2(-kViewW * 2, 0));
    EXPECT_EQ(shownIndexes(table), std::vector<unsigned>{2});
    EXPECT_EQ(table->cellAtIndex(2)->getPosition(), Vec2(2 * kViewW, 0));
}

}  // namespace
}  // namespace eng
