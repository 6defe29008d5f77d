// A scroll view that shows rows (or columns) of cells from a data source,
// making only the visible ones and keeping the ones that scroll away in a
// reuse queue.
//
// Vertical tables fill bottom-up by default (index 0 at the bottom) or
// top-down. Offsets are the scroll view's: (0, 0) puts the container's bottom
// at the view's bottom, (0, view h − content h) shows the top. The first
// reload of a vertical table shows the top; later reloads keep the offset.
//
// A touch that moved no more than 8 points is a tap on the cell under it; a
// drag scrolls. Touches the table did not begin are ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/widgets/ScrollView.h"

namespace eng {

class TableView;

// A row of a table: a node that knows its index. Recycled cells keep their
// children, so a data source can find its labels by tag when it reuses one.
class TableCell : public Node {
public:
    static constexpr unsigned kNoIndex = ~0u;

    static TableCell* create();
    bool init() override;

    unsigned getIdx() const { return m_index; }
    void setIdx(unsigned index) { m_index = index; }
    // Back to no index (the cell waits in the reuse queue).
    void reset() { m_index = kNoIndex; }

    // Made through create() (public for makeAutoreleased).
    TableCell() = default;

protected:
    ~TableCell() override = default;

private:
    unsigned m_index = kNoIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // Asked on every reload and scroll; it must give the same answer until
    // the data changes.
    virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
    // The size of every cell, unless the per-index size is answered.
    virtual Size cellSizeForTable(TableView* table) { return Size(); }
    // The size of one cell (zero allowed).
    virtual Size tableCellSizeForIndex(TableView* table, unsigned index) { return cellSizeForTable(table); }
    // A cell for the index: a recycled one (dequeueCell) or a new one.
    virtual TableCell* tableCellAtIndex(TableView* table, unsigned index) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableCell* cell) {}
    virtual void tableCellHighlight(TableView* table, TableCell* cell) {}
    virtual void tableCellUnhighlight(TableView* table, TableCell* cell) {}
    // The cell leaves the view and goes to the reuse queue.
    virtual void tableCellWillRecycle(TableView* table, TableCell* cell) {}
};

enum class TableFillOrder : uint8_t { TopDown, BottomUp };

class TableView : public ScrollView {
public:
    // Vertical; neither the source nor the delegate is retained.
    static TableView* create(TableViewDataSource* source, const Size& viewSize);
    using ScrollView::init;
    bool init(TableViewDataSource* source, const Size& viewSize);

    void setDataSource(TableViewDataSource* source) { m_source = source; }
    TableViewDataSource* getDataSource() const { return m_source; }
    // Also the scroll delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return m_tableDelegate; }

    void setVerticalFillOrder(TableFillOrder order);
    TableFillOrder getVerticalFillOrder() const { return m_fillOrder; }

    // Asks the count and sizes afresh, recycles the shown cells and builds
    // the visible ones in ascending index.
    void reloadData();
    // Rebuilds the cell of one index (when it is visible).
    void updateCellAtIndex(unsigned index);
    // A recycled cell, or null.
    TableCell* dequeueCell();
    // The shown cell with the index, or null.
    TableCell* cellAtIndex(unsigned index) const;
    // The shown cells in ascending index.
    std::vector<TableCell*> getShownCells() const;
    size_t getQueuedCellCount() const { return m_queue.size(); }

    // Where the cell of the index stands in the container (its lower-left
    // corner), from the sizes of the last reload.
    Vec2 offsetForIndex(unsigned index) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    // Made through create() (public for makeAutoreleased).
    TableView() = default;

protected:
    ~TableView() override;
    void didScroll() override;

private:
    bool isVertical() const { return getDirection() != ScrollDirection::Horizontal; }
    // Recomputes the per-index starts and the container size.
    void updateLayout(unsigned count);
    // Recycles cells out of view and builds the missing visible ones.
    void updateCells();
    void recycle(TableCell* cell);
    void placeCell(unsigned index);
    TableCell* cellUnder(const Vec2& worldPoint) const;
    void unhighlight();

    TableViewDataSource* m_source = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    TableFillOrder m_fillOrder = TableFillOrder::BottomUp;
    // Start of each cell along the scroll axis from the first index; one
    // more entry than cells (the total).
    std::vector<float> m_starts;
    std::vector<float> m_sizes;
    // Children of the container in ascending index, held so that a cell
    // removed by other means cannot leave the table pointing at a dead node.
    std::vector<Retained<TableCell>> m_shown;
    std::vector<Retained<TableCell>> m_queue;  // recycled
    Retained<TableCell> m_touchedCell;
    bool m_reloaded = false;
    bool m_updating = false;
};

}  // namespace eng
