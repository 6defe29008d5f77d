// MatchRewardList: the match's reward table over the room (tag 101): a
// scrolling list of ranks with the beans and vouchers each wins, from the
// copy of the reward table the room scene keeps, and the player's own rank
// ("未上榜" while there is none). It takes every touch and hands those that
// begin inside its panel to the list.
#pragma once

#include <string>

#include "Views/Dialogs/DialogFrame.h"
#include "engine/widgets/TableView.h"

namespace eng {
class Label;
class NineSlice;
}  // namespace eng
class CGameRoomScene;

class MatchRewardList : public CDialogFrame, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr int Z_ORDER = 10;
    static constexpr int TAG_ROW_BACKGROUND = 1;
    static constexpr float kCellWidth = 630.f;
    static constexpr float kCellHeight = 70.f;

    static MatchRewardList* create();
    bool init() override;

    // Shows the scene's copy of the table and its stored rank.
    void onReloadData(CGameRoomScene* scene);
    // A rank of 1 or more becomes "第%d名".
    void updateCurrentRank(int rank);
    void onClickClose() override;

    // eng::TableViewDataSource
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, unsigned index) override;
    eng::TableCell* tableCellAtIndex(eng::TableView* table, unsigned index) override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    eng::TableView* getTable() const { return m_pTable; }
    eng::Label* getMyRankLabel() const { return m_pMyRank; }

    MatchRewardList() = default;

private:
    int rowCount() const;

    eng::NineSlice* m_pPanel = nullptr;
    eng::TableView* m_pTable = nullptr;
    CGameRoomScene* m_pScene = nullptr;
    eng::Label* m_pMyRank = nullptr;
    bool m_bForwarding = false;
};
