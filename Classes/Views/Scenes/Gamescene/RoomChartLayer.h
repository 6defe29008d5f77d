// CRoomChartLayer: the message list in the room's chat panel. It draws the
// first 20 lines of the room's message list (the room server's listed system
// messages and the horn lines) in a top-down table that refreshes every
// second. RoomHornLines is the room's 3-s check: it takes one horn record not
// shown yet into the list.
#pragma once

#include <string>

#include "engine/core/Layer.h"
#include "engine/widgets/TableView.h"

class CGameRoomScene;
class CRoomMessageList;

class CRoomChartLayer : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr int TAG_CELL_LABEL = 456;
    static constexpr int Z_TABLE = 5;

    using eng::Layer::init;
    static CRoomChartLayer* create(CGameRoomScene* scene, CRoomMessageList* list, float panelWidth,
                                   float panelHeight);
    bool init(CGameRoomScene* scene, CRoomMessageList* list, float panelWidth, float panelHeight);
    void onEnterTransitionDidFinish() override;

    void updatechart(float dt);
    void changelabelcontent() {}

    // eng::TableViewDataSource
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, unsigned index) override;
    eng::TableCell* tableCellAtIndex(eng::TableView* table, unsigned index) override;
    // eng::TableViewDelegate
    void tableCellTouched(eng::TableView* table, eng::TableCell* cell) override;

    eng::TableView* getTable() const { return m_pTable; }

    CRoomChartLayer() = default;

private:
    // The i-th line of the list, empty when there is none.
    std::string lineAt(unsigned index) const;
    float scale() const;

    eng::TableView* m_pTable = nullptr;
    CGameRoomScene* m_pScene = nullptr;
    CRoomMessageList* m_pList = nullptr;
};

// The room's horn check: the first horn record whose counter is 0 and whose
// text is not empty becomes the line "[nick]:text" (markup braces defused),
// its counter rises; one record a call. While the game is on screen the
// line also scrolls through the game's system-message banner.
void RoomHornLines(CGameRoomScene& room, CRoomMessageList& list);
// The same on the list alone; true when a line was added (and then `line`,
// when given, holds it).
bool TakeNextHornLine(CRoomMessageList& list, std::string* line = nullptr);
// Installs the message list's view and the horn check with the room scene.
void RegisterRoomChart();
