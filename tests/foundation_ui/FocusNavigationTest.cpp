/*
 * Tests the path of a remote-control key: an Android code becomes a keypad message, the focus tool
 * passes a key to the newest listener on its stack, and a CTVFocusItem grid moves the focus or
 * presses the focused cell. The grid keeps two separate things, the current position and the mark,
 * and the tests set them apart to check how arrows and enter depend on each. Recorder and KeyLog
 * write down the calls they get as text, so a comparison covers order, arguments and unwanted
 * extra calls at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/KeyMap.h"
#include "UiTestSupport.h"
#include "Widgets/TVFocus.h"
#include "Widgets/UiKitDefs.h"
#include "engine/core/Director.h"
#include "engine/input/KeypadDispatcher.h"

namespace {

using uitest::UiTest;

// Receives the grid's and the focus tool's calls.
class Recorder : public eng::Node {
public:
    // The result is autoreleased, so a test that steps frames or keeps it without a parent has to
    // hold it in an eng::Retained.
    static Recorder* create() { return eng::makeAutoreleased<Recorder>(); }
    void press() { calls.push_back("press"); }
    void pressIndex(int index) { calls.push_back("press " + std::to_string(index)); }
    void focus(int index) { calls.push_back("focus " + std::to_string(index)); }
    void key(int code) { calls.push_back("key " + std::to_string(code)); }
    std::vector<std::string> calls;
};

// ---- Key map ----------------------------------------------------------------

class KeyLog : public eng::KeypadDelegate {
public:
    void onKeyBack() override { calls.push_back("back"); }
    void onKeyMenu() override { calls.push_back("menu"); }
    void keyEnterClicked() override { calls.push_back("enter"); }
    void keyArrowClicked(int code) override { calls.push_back("arrow " + std::to_string(code)); }
    std::vector<std::string> calls;
};

class KeyMapTest : public UiTest {};

TEST_F(KeyMapTest, AndroidCodesBecomeKeypadMessagesForEveryListener) {
    struct Case {
        int androidCode;
        int message;          // 0: not in the map
        const char* handler;  // what each listener hears
    };
    // Several codes may share a message: 10, 23, 66 and 96 all become 3. Arrow listeners are
    // handed the message number, not the Android code, so 21 is heard as "arrow 4". An unmapped
    // code such as 98, between the mapped 97 and 99, must make ClientKeyEntry return false and
    // reach nobody.
    const Case cases[] = {
        {4, 1, "back"},     {97, 1, "back"},    {82, 2, "menu"},  {99, 2, "menu"},    {10, 3, "enter"},
        {23, 3, "enter"},   {66, 3, "enter"},   {96, 3, "enter"}, {21, 4, "arrow 4"}, {19, 5, "arrow 5"},
        {22, 6, "arrow 6"}, {20, 7, "arrow 7"}, {0, 0, nullptr},  {24, 0, nullptr},   {98, 0, nullptr},
        {-1, 0, nullptr},   {3, 0, nullptr},    {67, 0, nullptr},
    };
    KeyLog first;
    KeyLog second;
    eng::KeypadDispatcher* keypad = eng::Director::shared().getKeypadDispatcher();
    keypad->addDelegate(&first);
    keypad->addDelegate(&second);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "android code " << c.androidCode);
        first.calls.clear();
        second.calls.clear();
        EXPECT_EQ(KeypadMessageForAndroidKey(c.androidCode), c.message);
        EXPECT_EQ(ClientKeyEntry(c.androidCode), c.message != 0);
        const std::vector<std::string> heard =
            c.handler ? std::vector<std::string>{c.handler} : std::vector<std::string>{};
        EXPECT_EQ(first.calls, heard);
        EXPECT_EQ(second.calls, heard);
    }
    // The listeners are locals while the dispatcher is shared, so they must be unregistered before
    // they go out of scope. The checks in the loop are EXPECTs, which carry on after a failure, so
    // this point is still reached.
    keypad->removeDelegate(&first);
    keypad->removeDelegate(&second);
}

// ---- Listener stack -----------------------------------------------------------

class FocusToolTest : public UiTest {};

TEST_F(FocusToolTest, OnlyTheNewestListenerHearsAndRemovalByIdentityKeepsTheOthers) {
    CTVFocusTool* tool = CTVFocusTool::GetTVFocusTool();
    eng::Retained<Recorder> lower(Recorder::create());
    eng::Retained<Recorder> middle(Recorder::create());
    eng::Retained<Recorder> upper(Recorder::create());

    // Neither a key nor a pop may fail on an empty stack, and the pop must not push the count
    // below 0.
    tool->OnActionTV(3);  // empty stack: nothing
    tool->onPopStackListen();
    EXPECT_EQ(tool->listenerCount(), 0u);

    tool->setNodeListener(lower.get(), TV_KEY_SELECTOR(Recorder::key));
    tool->setNodeListener(middle.get(), TV_KEY_SELECTOR(Recorder::key));
    tool->setNodeListener(upper.get(), TV_KEY_SELECTOR(Recorder::key));
    tool->OnActionTV(5);
    EXPECT_EQ(upper->calls, std::vector<std::string>{"key 5"});
    EXPECT_TRUE(middle->calls.empty());

    // The middle one closes out of order: the top keeps the keys.
    tool->removeNodeListener(middle.get());
    tool->OnActionTV(6);
    EXPECT_EQ(upper->calls, (std::vector<std::string>{"key 5", "key 6"}));
    EXPECT_TRUE(middle->calls.empty());

    // Now upper goes, and since middle has already left, lower is next in line. Three listeners
    // less one removal and one pop leaves one.
    tool->onPopStackListen();
    tool->OnActionTV(3);
    EXPECT_EQ(lower->calls, std::vector<std::string>{"key 3"});
    EXPECT_EQ(tool->listenerCount(), 1u);
}

// ---- Focus grid ---------------------------------------------------------------

struct Cell {
    // x is the column and y the row, with rows counted downwards: the up arrow looks for a smaller
    // y.
    int x;
    int y;
    bool hidden = false;
};

struct NavCase {
    const char* name;
    std::vector<Cell> cells;
    int startX;  // -1: no focus yet
    int startY;
    // False keeps the start cell as the current position but clears its mark, which makes the
    // arrows search in a different order.
    bool startMarked;
    int key;
    int expectX;
    int expectY;
};

class FocusGridTest : public UiTest {
protected:
    // Each cell's index is x * 100 + y, which is unique because coordinates stay below 50: (45, 3)
    // reports as "focus 4503". The nodes become children of m_target, which the test empties
    // between cases.
    void build(CTVFocusItem& grid, const std::vector<Cell>& cells) {
        for (const Cell& cell : cells) {
            eng::Node* node = eng::Node::create();
            node->setContentSize(eng::Size(40.f, 30.f));
            node->setVisible(!cell.hidden);
            m_target->addChild(node);
            grid.AddTVFocusItemArrayN(cell.x, cell.y, m_target.get(), node,
                                      TV_INDEX_SELECTOR(Recorder::pressIndex), cell.x * 100 + cell.y,
                                      TV_INDEX_SELECTOR(Recorder::focus));
        }
    }
    // Has no parent, so this reference is what keeps it alive. gtest builds a new fixture for each
    // test, so the recorded calls start empty.
    eng::Retained<Recorder> m_target{Recorder::create()};
};

TEST_F(FocusGridTest, ArrowsMoveTheFocusByTheGridRules) {
    // Without a focus, an arrow takes the first usable cell, column by column: (0, 7) comes before
    // (3, 0). With a marked cell, left and right stay in the row and wrap between 0 and 49. Up and
    // down go to the nearest row with a usable cell and prefer the same column there, else the
    // lowest one: from (5, 3) up, with 7 and 2 in row 2, the focus goes to (2, 2).
    const NavCase cases[] = {
        {"first arrow left takes (0,0)", {{0, 0}, {0, 1}}, -1, -1, false, TV_KEY_LEFT, 0, 0},
        {"first arrow up takes (0,0)", {{0, 0}, {0, 1}}, -1, -1, false, TV_KEY_UP, 0, 0},
        {"first arrow down takes (0,0)", {{0, 1}, {0, 0}}, -1, -1, false, TV_KEY_DOWN, 0, 0},
        {"first arrow scans columns first", {{3, 0}, {0, 7}}, -1, -1, false, TV_KEY_RIGHT, 0, 7},
        {"first arrow skips hidden", {{0, 0, true}, {0, 4}}, -1, -1, false, TV_KEY_RIGHT, 0, 4},
        {"no usable cell: nothing", {{0, 0, true}, {2, 2, true}}, -1, -1, false, TV_KEY_RIGHT, -1, -1},
        {"right wraps from 49", {{49, 3}, {0, 3}, {10, 4}}, 49, 3, true, TV_KEY_RIGHT, 0, 3},
        {"left wraps from 0", {{0, 3}, {45, 3}, {10, 4}}, 0, 3, true, TV_KEY_LEFT, 45, 3},
        {"left skips a hidden cell", {{5, 5}, {4, 5, true}, {2, 5}}, 5, 5, true, TV_KEY_LEFT, 2, 5},
        {"right stays in its row", {{1, 1}, {3, 2}}, 1, 1, true, TV_KEY_RIGHT, 1, 1},
        {"up takes the same column", {{5, 3}, {5, 2}, {1, 2}}, 5, 3, true, TV_KEY_UP, 5, 2},
        {"up without the same column takes the row's first",
         {{5, 3}, {7, 2}, {2, 2}},
         5,
         3,
         true,
         TV_KEY_UP,
         2,
         2},
        {"up past a hidden same-column cell", {{5, 3}, {5, 2, true}, {8, 2}}, 5, 3, true, TV_KEY_UP, 8, 2},
        {"up skips empty rows", {{4, 9}, {6, 2}}, 4, 9, true, TV_KEY_UP, 6, 2},
        {"up wraps to the bottom rows", {{0, 0}, {0, 1}}, 0, 0, true, TV_KEY_UP, 0, 1},
        {"down from OK wraps to close", {{0, 0}, {0, 1}}, 0, 1, true, TV_KEY_DOWN, 0, 0},
        {"down takes the next row before a farther same-column cell",
         {{3, 1}, {3, 4}, {0, 2}},
         3,
         1,
         true,
         TV_KEY_DOWN,
         0,
         2},
        {"up with only its own row: stays", {{2, 2}, {6, 2}}, 2, 2, true, TV_KEY_UP, 2, 2},
        {"unmarked right walks rows", {{3, 0}, {1, 1}}, 3, 0, false, TV_KEY_RIGHT, 1, 1},
        {"unmarked left walks rows back", {{3, 0}, {1, 1}}, 1, 1, false, TV_KEY_LEFT, 3, 0},
        {"unmarked up walks columns", {{0, 5}, {1, 9}, {2, 0}}, 0, 5, false, TV_KEY_UP, 1, 9},
        {"unmarked down walks columns back", {{1, 9}, {0, 5}}, 1, 9, false, TV_KEY_DOWN, 0, 5},
        {"unmarked up takes the cell above first", {{0, 5}, {0, 2}, {1, 9}}, 0, 5, false, TV_KEY_UP, 0, 2},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTVFocusItem grid;
        build(grid, c.cells);
        // When the mark is cleared, right and left run on into the next or previous row. Up and
        // down finish their own column first and then change column: from (0, 5) up, (0, 2) wins
        // over (1, 9), which is reached when nothing lies above.
        if (c.startX >= 0) {
            grid.SetDefaultFocusState(c.startX, c.startY);
            if (!c.startMarked) {
                grid.ResetAllItemFocus();
            }
        }
        // Drops whatever setting the start focus has recorded, so the list holds the effect of the
        // key alone.
        m_target->calls.clear();
        grid.OnActionTVFocusItem(c.key);
        EXPECT_EQ(grid.getCurrentX(), c.expectX);
        EXPECT_EQ(grid.getCurrentY(), c.expectY);
        // Also false when there was no focus and none was found, as -1 is then both start and
        // expectation. A focus that stays put must not be announced again.
        const bool moved = c.expectX != c.startX || c.expectY != c.startY;
        if (moved) {
            EXPECT_TRUE(grid.isMarked(c.expectX, c.expectY));
            EXPECT_EQ(m_target->calls,
                      std::vector<std::string>{"focus " + std::to_string(c.expectX * 100 + c.expectY)});
        } else {
            EXPECT_TRUE(m_target->calls.empty());
        }
        m_target->removeAllChildren();
    }
}

TEST_F(FocusGridTest, EnterPressesOnlyTheMarkedVisibleEntry) {
    eng::Node* plainNode = eng::Node::create();
    eng::Node* indexedNode = eng::Node::create();
    m_target->addChild(plainNode);
    m_target->addChild(indexedNode);
    CTVFocusItem grid;
    grid.AddTVFocusItemArray(0, 0, m_target.get(), plainNode, TV_CALLFUNC_SELECTOR(Recorder::press));
    grid.AddTVFocusItemArrayN(1, 0, m_target.get(), indexedNode, TV_INDEX_SELECTOR(Recorder::pressIndex), 7);

    grid.OnActionTVFocusItem(TV_KEY_ENTER);  // no focus yet
    EXPECT_TRUE(m_target->calls.empty());

    grid.SetDefaultFocusState(0, 0);
    grid.OnActionTVFocusItem(TV_KEY_ENTER);
    grid.OnActionTVFocusItem(TV_KEY_RIGHT);
    grid.OnActionTVFocusItem(TV_KEY_ENTER);
    // The indexed entry passes on the 7 it was added with, not its position. The right arrow adds
    // no line because these entries were given no focus callback.
    EXPECT_EQ(m_target->calls, (std::vector<std::string>{"press", "press 7"}));

    m_target->calls.clear();
    // The cell stays current and marked, so its visibility alone decides here; the next step shows
    // the node again and clears the mark instead.
    indexedNode->setVisible(false);
    grid.OnActionTVFocusItem(TV_KEY_ENTER);
    EXPECT_TRUE(m_target->calls.empty()) << "a hidden node cannot be pressed";

    indexedNode->setVisible(true);
    grid.ResetAllItemFocus();
    grid.OnActionTVFocusItem(TV_KEY_ENTER);
    EXPECT_TRUE(m_target->calls.empty()) << "an unmarked entry cannot be pressed";

    for (int code : {0, 1, 2, 8, 99}) {
        grid.OnActionTVFocusItem(code);
    }
    EXPECT_TRUE(m_target->calls.empty());
}

TEST_F(FocusGridTest, RefusedEntriesAreIgnored) {
    eng::Node* node = eng::Node::create();
    m_target->addChild(node);
    CTVFocusItem grid;
    // Valid coordinates run from 0 to 49, so -1 and 50 are the first values outside on each side
    // of both axes.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {50, 0}, {0, 50}};
    for (const auto& [x, y] : outside) {
        grid.AddTVFocusItemArray(x, y, m_target.get(), node, TV_CALLFUNC_SELECTOR(Recorder::press));
        EXPECT_FALSE(grid.IsTVFocusButton(x, y));
    }
    // Cells (1, 1) to (3, 1) lie inside the grid, so the cause of each refusal is the null target,
    // the null node or the index of -2.
    grid.AddTVFocusItemArray(1, 1, nullptr, node, TV_CALLFUNC_SELECTOR(Recorder::press));
    grid.AddTVFocusItemArray(2, 1, m_target.get(), nullptr, TV_CALLFUNC_SELECTOR(Recorder::press));
    grid.AddTVFocusItemArrayN(3, 1, m_target.get(), node, TV_INDEX_SELECTOR(Recorder::pressIndex), -2);
    EXPECT_FALSE(grid.IsTVFocusButton(1, 1));
    EXPECT_FALSE(grid.IsTVFocusButton(2, 1));
    EXPECT_FALSE(grid.IsTVFocusButton(3, 1));
    m_target->setVisible(false);
    grid.AddTVFocusItemArray(4, 1, m_target.get(), node, TV_CALLFUNC_SELECTOR(Recorder::press));
    EXPECT_FALSE(grid.IsTVFocusButton(4, 1)) << "a hidden target makes the cell unusable";
}

TEST_F(FocusGridTest, TheFrameFollowsTheFocusAndGivesBackTheNodesOwnScale) {
    eng::Node* first = eng::Node::create();
    eng::Node* second = eng::Node::create();
    first->setContentSize(eng::Size(140.f, 56.f));
    second->setContentSize(eng::Size(100.f, 50.f));
    first->setScale(0.8f);
    m_target->addChild(first);
    m_target->addChild(second);
    CTVFocusItem grid;
    grid.AddTVFocusItemArray(0, 0, m_target.get(), first, TV_CALLFUNC_SELECTOR(Recorder::press));
    grid.AddTVFocusItemArray(1, 0, m_target.get(), second, TV_CALLFUNC_SELECTOR(Recorder::press));

    grid.SetDefaultFocusState(0, 0);
    eng::Node* frame = first->getChildByTag(uikit::kFocusFrameTag);
    ASSERT_NE(frame, nullptr);
    // The focus enlarges the node relative to its own scale: 0.8 * 1.1 = 0.88. The frame is a
    // child and is scaled along with it, so its size is the unscaled 140 by 56.
    EXPECT_FLOAT_EQ(first->getScale(), 0.8f * 1.1f);
    EXPECT_FLOAT_EQ(frame->getContentSize().width, 140.f);
    EXPECT_FLOAT_EQ(frame->getContentSize().height, 56.f);
    EXPECT_FLOAT_EQ(frame->getAnchorPoint().x, 0.f);
    EXPECT_FLOAT_EQ(frame->getPosition().x, 0.f);

    // A press animation puts the button back to its own scale while framed.
    first->setScale(0.8f);
    grid.OnActionTVFocusItem(TV_KEY_RIGHT);
    EXPECT_EQ(first->getChildByTag(uikit::kFocusFrameTag), nullptr);
    // Dividing the present scale by 1.1 would give 0.8 / 1.1 = 0.727, and the button would lose a
    // little with each such visit. The grid has to restore the scale the node had before it was
    // framed.
    EXPECT_FLOAT_EQ(first->getScale(), 0.8f) << "the button must not shrink for good";
    EXPECT_NE(second->getChildByTag(uikit::kFocusFrameTag), nullptr);
    EXPECT_FLOAT_EQ(second->getScale(), 1.1f);

    // Marking without making current draws no frame.
    grid.SetTVItemFocusState(0, 0);
    EXPECT_EQ(first->getChildByTag(uikit::kFocusFrameTag), nullptr);
    EXPECT_EQ(second->getChildByTag(uikit::kFocusFrameTag), nullptr);
    EXPECT_FLOAT_EQ(second->getScale(), 1.f);
    EXPECT_TRUE(grid.isMarked(0, 0));
    EXPECT_EQ(grid.getCurrentX(), 1);

    // Replacing the framed entry takes the frame off its old node.
    grid.SetDefaultFocusState(1, 0);
    eng::Node* third = eng::Node::create();
    m_target->addChild(third);
    grid.AddTVFocusItemArray(1, 0, m_target.get(), third, TV_CALLFUNC_SELECTOR(Recorder::press));
    EXPECT_EQ(second->getChildByTag(uikit::kFocusFrameTag), nullptr);
    EXPECT_FLOAT_EQ(second->getScale(), 1.f);
}

TEST_F(FocusGridTest, AnEntryKeepsItsNodeAfterTheNodeLeavesItsParent) {
    CTVFocusItem grid;
    {
        eng::Node* node = eng::Node::create();
        m_target->addChild(node);
        grid.AddTVFocusItemArray(0, 0, m_target.get(), node, TV_CALLFUNC_SELECTOR(Recorder::press));
        grid.SetDefaultFocusState(0, 0);
        // From here on, the grid's entry is what can keep the node alive: the parent has let go,
        // and the pool gives up its reference in the frames stepped below.
        node->removeFromParent();
    }
    engine().stepFrames(2);  // the release pool drains
    EXPECT_TRUE(grid.IsTVFocusButton(0, 0));
    // Enter checks the node's visibility, so it would touch freed memory if the entry held a bare
    // pointer. The press also shows that a node without a parent still counts as usable.
    grid.OnActionTVFocusItem(TV_KEY_ENTER);
    EXPECT_EQ(m_target->calls, std::vector<std::string>{"press"});
}

}  // namespace
