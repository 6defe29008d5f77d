// The room's message list: its first 20 lines drawn top down, the cell
// heights by line count, and the horn check taking one unshown record a call.
#include <cstring>

#include "ChatTestSupport.h"
#include "Views/Scenes/Gamescene/RoomChartLayer.h"
#include "Views/Scenes/Gamescene/RoomMessageList.h"
#include "engine/text/Label.h"

namespace {

class RoomChart : public chattest::ChatFixture {
protected:
    // Builds a record in the form the list keeps: the name in the wire encoding, the text in
    // UTF-8. The global list takes the pointer; the caller may read the record through the
    // returned one but must not delete it.
    CMD_GL_SendMsg_Result* AddHorn(const char* nickUtf8, const char* textUtf8, uint32_t shown = 0) {
        auto* record = new CMD_GL_SendMsg_Result();
        std::memset(record, 0, sizeof(*record));
        std::strcpy(record->szSendUser, u2a(nickUtf8).c_str());
        std::strcpy(record->szMessage, textUtf8);
        record->nShowCount = shown;
        g_GlobalUnits.AddLobbyMsgList(record);
        return record;
    }
    // The chart works on this list by address, so it is a member and outlives the scene that
    // TearDown replaces.
    CRoomMessageList list;
};

TEST_F(RoomChart, DrawsTheFirstTwentyLinesTopDown) {
    CRoomChartLayer* chart = CRoomChartLayer::create(nullptr, &list, 170.f, 300.f);
    ASSERT_NE(chart, nullptr);
    engine().director().getRunningScene()->addChild(chart);
    // With the 18-byte line below, the list holds 26 entries at indexes 0 to 25, six more than are
    // drawn.
    for (int i = 0; i < 25; ++i) {
        list.Add("line " + std::to_string(i));
    }
    list.Add(std::string(18, 'x'));
    engine().runSeconds(1.1);
    eng::TableView* table = chart->getTable();
    EXPECT_EQ(chart->numberOfCellsInTableView(table), 20u);
    EXPECT_EQ(chart->tableCellSizeForIndex(table, 0).height, 21.f);
    // Heights are answered for every entry in the list, drawn or not: two lines of 21 make 42.
    // Index 26 is past the end and gives 0.
    EXPECT_EQ(chart->tableCellSizeForIndex(table, 25).height, 42.f) << "18 bytes take two lines";
    EXPECT_EQ(chart->tableCellSizeForIndex(table, 26).height, 0.f);
    for (eng::TableCell* cell : table->getShownCells()) {
        EXPECT_LT(cell->getIdx(), 20u) << "later lines stay in the list but are not drawn";
    }
    eng::TableCell* top = table->cellAtIndex(0);
    ASSERT_NE(top, nullptr);
    auto* label = dynamic_cast<eng::Label*>(top->getChildByTag(CRoomChartLayer::TAG_CELL_LABEL));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "line 0");
    // The y axis points up, so the higher row has the larger offset.
    EXPECT_GT(table->offsetForIndex(0).y, table->offsetForIndex(1).y) << "the first line on top";
}

TEST_F(RoomChart, HornCheckTakesOneUnshownRecordACall) {
    // Records 0 and 1 must be passed over, one already shown and one without text, so the first
    // call takes record 2.
    AddHorn("甲", "old", 1);
    AddHorn("乙", "");
    CMD_GL_SendMsg_Result* first = AddHorn("丙", "{ff0000}红字");
    CMD_GL_SendMsg_Result* second = AddHorn("丁", "second");
    EXPECT_TRUE(TakeNextHornLine(list));
    ASSERT_EQ(list.Size(), 1u);
    // The literal is split after \x9B because a hex escape runs on over hex digits and would
    // swallow the "ff0000".
    EXPECT_EQ(list.Lines()[0],
              "[丙]:\xEF\xBD\x9B"
              "ff0000\xEF\xBD\x9D红字")
        << "markup defused";
    EXPECT_EQ(first->nShowCount, 1u);
    EXPECT_EQ(second->nShowCount, 0u);
    EXPECT_TRUE(TakeNextHornLine(list));
    // With no horn left the call returns false and adds no line, so the size stays at 2.
    EXPECT_FALSE(TakeNextHornLine(list));
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Lines()[1], "[丁]:second");
    EXPECT_EQ(g_GlobalUnits.m_LobbyMsgArray[1]->nShowCount, 0u) << "the empty record stays unshown";
}

}  // namespace
