/*
 * Shows the room's message list in a table with a fixed number of cells and moves horn records
 * into that list. The layer keeps no copy of the lines: the table asks it for sizes and cells,
 * both read the list through lineAt, and a new line appears at the next timed reload.
 * TakeNextHornLine works on the global horn records and the list, and RoomHornLines adds the
 * hand-over to the running game. The layer holds the list by plain pointer, so the list must
 * outlive it.
 */
#include "Views/Scenes/Gamescene/RoomChartLayer.h"

#include <vector>

#include "Common/AutoScreenSize.h"
#include "Common/GlobalUnits.h"
#include "Common/Utf8Text.h"
#include "GameChat/ChatRules.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Views/Scenes/Gamescene/RoomMessageList.h"
#include "engine/base/Log.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kTag = "RoomChart";
constexpr float kCellWidth = 166.f;
constexpr float kLabelWidth = 163.f;
constexpr float kRefreshSeconds = 1.0f;

eng::Node* MakeChartView(CGameRoomScene& room, CRoomMessageList& list, float width, float height) {
    return CRoomChartLayer::create(&room, &list, width, height);
}

}  // namespace

CRoomChartLayer* CRoomChartLayer::create(CGameRoomScene* scene, CRoomMessageList* list, float panelWidth,
                                         float panelHeight) {
    return eng::makeAutoreleased<CRoomChartLayer>(scene, list, panelWidth, panelHeight);
}

bool CRoomChartLayer::init(CGameRoomScene* scene, CRoomMessageList* list, float panelWidth,
                           float panelHeight) {
    if (!eng::Layer::init() || list == nullptr) {
        return false;
    }
    m_pScene = scene;
    // The list must be set before the table is built, because reloadData below asks this layer for
    // sizes and cells, which read it.
    m_pList = list;
    const eng::Size size{panelWidth - 4.f, panelHeight - 10.f};
    setContentSize(size);
    m_pTable = eng::TableView::create(this, size);
    m_pTable->setDirection(eng::ScrollDirection::Vertical);
    m_pTable->setVerticalFillOrder(eng::TableFillOrder::TopDown);
    m_pTable->setDelegate(this);
    m_pTable->setPosition({0.f, 0.f});
    addChild(m_pTable, Z_TABLE);
    m_pTable->reloadData();
    m_pTable->setContentOffset(m_pTable->maxContainerOffset());
    schedule(ENG_SCHEDULE(CRoomChartLayer::updatechart), kRefreshSeconds);
    return true;
}

void CRoomChartLayer::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    m_pTable->reloadData();
}

float CRoomChartLayer::scale() const {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

// An index past the end gives an empty string, since the table asks for its fixed number of cells
// however few lines there are.
std::string CRoomChartLayer::lineAt(unsigned index) const {
    const std::vector<std::string>& lines = m_pList->Lines();
    return index < lines.size() ? lines[index] : std::string();
}

void CRoomChartLayer::updatechart(float) {
    m_pTable->reloadData();
    const float content = m_pTable->getContainer()->getContentSize().height;
    // The height is read after the reload because the lines may have changed it. A view 200 high
    // with content 320 high gets the offset -120. This runs at every refresh, so a position the
    // player scrolled to lasts only until the next one.
    m_pTable->setContentOffset({0.f, m_pTable->getViewSize().height - content});
}

unsigned CRoomChartLayer::numberOfCellsInTableView(eng::TableView*) {
    return chatrules::kRoomChartCells;
}

eng::Size CRoomChartLayer::tableCellSizeForIndex(eng::TableView*, unsigned index) {
    const int lines = chatrules::RoomChartLines(lineAt(index));
    // The height includes the screen scale, while the label's own dimensions do not, because the
    // label is scaled as a node. Both use RoomChartLines on the same text, which keeps cell and
    // label in step.
    return {kCellWidth, static_cast<float>(lines) * chatrules::kRoomChartLineHeight * scale()};
}

eng::TableCell* CRoomChartLayer::tableCellAtIndex(eng::TableView* table, unsigned index) {
    // A recycled cell still carries its label and the old text. The label is therefore created
    // only with a new cell, found again by tag, and given new text and dimensions each time.
    eng::TableCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = eng::TableCell::create();
        if (auto* label =
                eng::Label::create("", "simhei", 15.f, {kLabelWidth, chatrules::kRoomChartLineHeight},
                                   eng::TextHAlignment::Left, eng::TextVAlignment::Top)) {
            label->setColor({6, 35, 45});
            label->setAnchorPoint({0.f, 0.f});
            label->setPosition({0.f, -5.f});
            label->setScale(scale());
            cell->addChild(label, 0, TAG_CELL_LABEL);
        }
    }
    auto* label = dynamic_cast<eng::Label*>(cell->getChildByTag(TAG_CELL_LABEL));
    if (label == nullptr) {
        return cell;
    }
    const std::string text = lineAt(index);
    if (!text.empty()) {
        label->setString(text);
        label->setDimensions({kLabelWidth, static_cast<float>(chatrules::RoomChartLines(text)) *
                                               chatrules::kRoomChartLineHeight});
    } else {
        // A recycled label must be cleared here, or the cell would go on showing its former line.
        label->setString("");
        label->setDimensions({kCellWidth, 0.f});
    }
    return cell;
}

void CRoomChartLayer::tableCellTouched(eng::TableView*, eng::TableCell*) {
    ENG_LOGI(kTag, "tableCellTouched");
}

void RoomHornLines(CGameRoomScene& room, CRoomMessageList& list) {
    std::string line;
    // The horn line is taken first, so it is listed and counted as shown even when no game is on
    // screen to scroll it.
    if (TakeNextHornLine(list, &line) && room.IsGameViewVisible() && room.GameSink() != nullptr) {
        room.GameSink()->OnRoomSystemLine(line.c_str());
    }
}

bool TakeNextHornLine(CRoomMessageList& list, std::string* line) {
    CLobbyMsgArray& records = g_GlobalUnits.m_LobbyMsgArray;
    std::vector<const CMD_GL_SendMsg_Result*> view;
    for (int i = 0; i < records.GetCount(); ++i) {
        // The view is filled in the order of the records, so the index NextUnshownHorn returns is
        // valid for both.
        view.push_back(records[i]);
    }
    const int next = chatrules::NextUnshownHorn(view);
    if (next < 0) {
        return false;
    }
    CMD_GL_SendMsg_Result* record = records[next];
    // Raising the counter keeps the next call from taking the same record again.
    record->nShowCount += 1;
    // Player text is shown as it was typed, never as markup.
    std::string text = CutUtf8(chatrules::EscapeMarkup(chatrules::HornLine(*record)), 255);
    list.Add(text);
    if (line != nullptr) {
        *line = std::move(text);
    }
    return true;
}

void RegisterRoomChart() {
    SetRoomMessageViewFactory(&MakeChartView);
    SetRoomHornCheck(&RoomHornLines);
}
