// The tables of a table room: a vertical table view, three tables to a row
// and two rows in sight, each table with four chairs that show the seated
// players' faces and nicknames. A tap on a table asks for any chair at it, a
// tap on a chair for that chair; the remote's arrows move the focus over the
// tables and enter sits at the focused one. The room's user and status
// handlers feed it through SetUserInfo.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/ArrayTemplate.h"
#include "Common/UserManager.h"
#include "GlobalDef/CMD_RoomServer.h"
#include "engine/core/Layer.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/TableView.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
class Sprite;
class SpriteFrame;
}  // namespace eng
class CGameRoomScene;
class CSpriteImage;
class CTableLayer;
class CTableItem;

// One table of the room: its index, chair count and the players on its
// chairs (pointers into the room's user list; the first four are used).
struct tagTableState {
    uint8_t cbReserved[2] = {};
    uint32_t dwReserved = 0;
    uint16_t wTableID = 0;
    uint16_t wReserved = 0;
    uint16_t wChairCount = ROOM_CHAIR_COUNT;
    uint32_t dwReserved2 = 0;
    tagUserData* pUserData[100] = {};
};

// The view's arithmetic, apart from the nodes.
namespace tablerules {
inline constexpr int kTablesPerRow = 3;
// Rows of a room of `tables` tables.
inline constexpr unsigned RowCount(unsigned tables) {
    return (tables + kTablesPerRow - 1) / kTablesPerRow;
}
// The 1-based row that shows a 1-based table number.
inline constexpr int RowOfTable(int number) {
    return (number - 1) / kTablesPerRow + 1;
}
// The content offset's y that shows a 1-based row as the upper of the two
// visible rows; false for a row of 0 or above `rows`.
bool OffsetForRow(int row, int rows, float rowHeight, float* offsetY);
// Whether a table with these chair users shows the playing picture.
bool IsPlayingTable(const tagTableState* state);
// The face picture of a face number.
const char* FacePicture(int face, char* buffer, size_t capacity);
}  // namespace tablerules

class CChairItem : public eng::Node {
public:
    static constexpr int kFaceCount = 8;
    static constexpr float kFaceSize = 32.f;

    static CChairItem* create();
    bool init() override;

    void SetChairID(uint16_t chair);
    uint16_t GetChairID() const { return m_wChairID; }
    // Stores the pointer only; onUpdateChairView shows it.
    void SetUserData(tagUserData* user) { m_pUserData = user; }
    tagUserData* GetUserData() const { return m_pUserData; }
    void onUpdateChairView();
    void onSetUserFaceByID(int face);
    void ImageDownLoad(eng::Node* node, eng::SpriteFrame* frame);
    void onClickChair(eng::Ref* sender);

    eng::Label* GetNameLabel() const { return m_pNameLabel; }
    CSpriteImage* GetFace() const { return m_pFace; }
    eng::Node* GetChairButton() const { return m_pChairButton; }

    CChairItem() = default;

private:
    eng::MenuItem* m_pChairButton = nullptr;
    eng::Label* m_pNameLabel = nullptr;
    CSpriteImage* m_pFace = nullptr;
    uint16_t m_wChairID = 0;
    tagUserData* m_pUserData = nullptr;
    char m_szFaceFile[ROOM_CHAIR_COUNT][32] = {};
    // The user whose face a download was asked for: a late delivery for a
    // user this recycled chair no longer shows is dropped.
    uint32_t m_dwFaceUserID = 0;
};

class CTableItem : public eng::Node {
public:
    static CTableItem* create(CTableLayer* layer);
    using eng::Node::init;
    bool init(CTableLayer* layer);

    void SetTableID(uint16_t number);
    uint16_t GetTableID() const { return m_wTableNumber; }
    void SetTableData(tagTableState* state);
    tagTableState* GetTableData() const { return m_pTableState; }
    void onUpdateTableView();
    void onClickTable(eng::Ref* sender);
    void onClickChair(uint16_t chair);
    CChairItem* GetChair(uint16_t chair) const;
    eng::Node* GetFocusTarget() const { return m_pFocusTarget; }
    bool IsShowingPlaying() const;

    CTableItem() = default;

private:
    uint16_t m_wTableNumber = 0;  // 1-based
    eng::MenuItem* m_pNormalButton = nullptr;
    eng::MenuItem* m_pPlayingButton = nullptr;
    eng::Label* m_pNumberLabel = nullptr;
    tagTableState* m_pTableState = nullptr;
    CTableLayer* m_pTableLayer = nullptr;
    eng::Node* m_pFocusTarget = nullptr;
};

class CTableLayer : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static CTableLayer* create(CGameRoomScene* scene);
    using eng::Layer::init;
    bool init(CGameRoomScene* scene);
    void onEnterTransitionDidFinish() override;
    void onEnter() override;

    // Table view answers.
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableCell* tableCellAtIndex(eng::TableView* table, unsigned index) override;

    // The player on a chair; null when the table or chair is out of range.
    tagUserData* GetUserInfo(uint16_t table, uint16_t chair) const;
    // Ignored for a table at or above the table count or a chair of 4 or more.
    void SetUserInfo(uint16_t table, uint16_t chair, tagUserData* user);
    void onClickChair(uint16_t table, uint16_t chair);
    void showCellOfIndex(int row);
    void SetPlayFlag(uint16_t, bool) {}
    void OnFocusTableItem(int number);

    uint16_t GetTableCount() const { return m_wTableCount; }
    eng::TableView* GetTableView() const { return m_pTableView; }
    int GetFocusTable() const { return m_nFocusTable; }
    // The table item of a 1-based number among the shown cells, or null.
    CTableItem* FindTableItem(int number) const;

    CTableLayer() = default;

protected:
    ~CTableLayer() override;

private:
    eng::TableView* m_pTableView = nullptr;
    CGameRoomScene* m_pRoomScene = nullptr;
    CArrayTemplate<tagTableState*> m_TableStates;
    int m_nFocusTable = -1;
    uint16_t m_wTableCount = 0;
};
