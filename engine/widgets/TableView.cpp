/*
 * Shows a long run of cells while holding nodes only for those in view. A reload asks the data
 * source for the count and sizes and turns them into running starts along the scroll axis. After
 * that, each scroll pass compares those starts with the view's span, sends cells that left it to
 * the reuse queue and asks the source for the missing ones. Nothing is built before the first
 * reload, because there are no sizes to place cells by. The updating flag stops a scroll raised
 * during a pass from starting another inside it.
 */
#include "engine/widgets/TableView.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {
namespace {
constexpr const char* kTag = "TableView";
}  // namespace

// ---- TableCell -------------------------------------------------------------------

TableCell* TableCell::create() {
    return makeAutoreleased<TableCell>();
}

bool TableCell::init() {
    return Node::init();
}

// ---- TableView -------------------------------------------------------------------

TableView* TableView::create(TableViewDataSource* source, const Size& viewSize) {
    return makeAutoreleased<TableView>(source, viewSize);
}

TableView::~TableView() = default;

bool TableView::init(TableViewDataSource* source, const Size& viewSize) {
    if (!ScrollView::init(viewSize, nullptr)) {
        return false;
    }
    m_source = source;
    setDirection(ScrollDirection::Vertical);
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    m_tableDelegate = delegate;
    // The base class keeps its own pointer for scroll events, so both must be set together.
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(TableFillOrder order) {
    if (order == m_fillOrder) {
        return;
    }
    m_fillOrder = order;
    // Before the first reload there is nothing laid out to move; afterwards the shown cells stand
    // where the old order put them and must be rebuilt.
    if (m_reloaded) {
        reloadData();
    }
}

void TableView::updateLayout(unsigned count) {
    m_sizes.assign(count, 0.f);
    m_starts.assign(size_t(count) + 1, 0.f);
    float total = 0.f;
    for (unsigned i = 0; i < count; ++i) {
        const Size size = m_source->tableCellSizeForIndex(this, i);
        const float along = isVertical() ? size.height : size.width;
        // Zero and negative sizes both become 0, so the starts never run backwards.
        m_sizes[i] = along > 0.f ? along : 0.f;
        m_starts[i] = total;
        total += m_sizes[i];
    }
    m_starts[count] = total;
    const Size view = getViewSize();
    ScrollView::setContentSize(isVertical() ? Size(view.width, total) : Size(total, view.height));
}

Vec2 TableView::offsetForIndex(unsigned index) const {
    // This also covers the time before the first reload, when the starts are empty and have no
    // last entry to read.
    if (index >= m_sizes.size()) {
        return Vec2();
    }
    if (!isVertical()) {
        return Vec2(m_starts[index], 0.f);
    }
    if (m_fillOrder == TableFillOrder::BottomUp) {
        return Vec2(0.f, m_starts[index]);
    }
    // The total minus the next start gives the lower edge. With sizes 40, 60, 50 the starts are 0,
    // 40, 100, 150, so index 0 stands at 150 − 40 = 110 and index 2 at 0. Bottom-up, the same
    // cells stand at 0, 40 and 100.
    return Vec2(0.f, m_starts.back() - m_starts[index + 1]);
}

void TableView::reloadData() {
    if (!m_source || !getContainer()) {
        return;
    }
    // Source and delegate calls below may drop the last outside reference to the table.
    Retained<TableView> self(this);
    // The starts are about to be replaced, so a didScroll raised by the new content size or offset
    // must not place cells yet.
    m_updating = true;
    // Done before recycling, while the touched cell still has its index for the delegate to read.
    unhighlight();
    std::vector<Retained<TableCell>> shown;
    // Delegate calls made while recycling see an empty shown list, and the loop walks a list they
    // cannot change.
    shown.swap(m_shown);
    for (const Retained<TableCell>& cell : shown) {
        recycle(cell.get());
    }
    updateLayout(m_source->numberOfCellsInTableView(this));
    if (!m_reloaded && isVertical()) {
        ScrollView::setContentOffset(minContainerOffset(), false);
    }
    m_reloaded = true;
    m_updating = false;
    // Both flags must be settled by now, or this pass would return at once.
    updateCells();
}

void TableView::recycle(TableCell* cell) {
    Retained<TableCell> keep(cell);
    // The delegate is told first, while the cell still has its index and its place in the tree.
    if (m_tableDelegate) {
        m_tableDelegate->tableCellWillRecycle(this, cell);
    }
    if (cell->getParent()) {
        cell->removeFromParentAndCleanup(true);
    }
    cell->reset();
    m_queue.push_back(keep);
}

TableCell* TableView::dequeueCell() {
    if (m_queue.empty()) {
        return nullptr;
    }
    // The cell that has waited longest is reused first; this reference carries it across the
    // erase.
    Retained<TableCell> cell = m_queue.front();
    m_queue.erase(m_queue.begin());
    // Kept alive for the caller until the frame ends or it is placed.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

TableCell* TableView::cellAtIndex(unsigned index) const {
    for (const Retained<TableCell>& cell : m_shown) {
        if (cell->getIdx() == index) {
            return cell.get();
        }
    }
    return nullptr;
}

std::vector<TableCell*> TableView::getShownCells() const {
    std::vector<TableCell*> out;
    out.reserve(m_shown.size());
    for (const Retained<TableCell>& cell : m_shown) {
        out.push_back(cell.get());
    }
    return out;
}

void TableView::placeCell(unsigned index) {
    TableCell* cell = m_source->tableCellAtIndex(this, index);
    if (!cell) {
        ENG_LOGW(kTag, "no cell for index %u", index);
        return;
    }
    Node* container = getContainer();
    // A cell already in this container is accepted: the source may hand back a shown one, which
    // then moves to the new index.
    if (cell->getParent() && cell->getParent() != container) {
        ENG_LOGW(kTag, "the cell for index %u belongs to another node; not shown", index);
        return;
    }
    Retained<TableCell> keep(cell);
    // The old entry goes before the index changes, so the cell is not listed twice and the list
    // stays sorted for the search below.
    m_shown.erase(std::remove_if(m_shown.begin(), m_shown.end(),
                                 [cell](const Retained<TableCell>& c) { return c.get() == cell; }),
                  m_shown.end());
    // A cell handed back while still queued leaves the queue.
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [cell](const Retained<TableCell>& q) { return q.get() == cell; }),
                  m_queue.end());
    cell->setIdx(index);
    // offsetForIndex gives a lower-left corner, so the anchor must be that corner and must count.
    cell->setAnchorPoint(Vec2(0.f, 0.f));
    cell->setIgnoreAnchorPointForPosition(false);
    cell->setPosition(offsetForIndex(index));
    if (!cell->getParent()) {
        container->addChild(cell);
    }
    // Keeps the list in ascending index when scrolling back adds lower ones: with 3, 4 and 6
    // shown, 5 goes in before 6.
    auto at = std::lower_bound(m_shown.begin(), m_shown.end(), index,
                               [](const Retained<TableCell>& c, unsigned i) { return c->getIdx() < i; });
    m_shown.insert(at, cell);
}

void TableView::updateCells() {
    if (m_updating || !m_source || !getContainer() || !m_reloaded) {
        return;
    }
    Retained<TableView> self(this);
    m_updating = true;
    const unsigned asked = m_source->numberOfCellsInTableView(this);
    // Sizes date from the last reload. If the source now reports 12 cells but 10 were measured,
    // only 10 are considered; if it reports 7, shown cells from index 7 on are recycled.
    const unsigned count = std::min<unsigned>(asked, unsigned(m_sizes.size()));

    const Vec2 offset = getContentOffset();
    const Size view = getViewSize();
    // The offset is the container's position, so its negative is the view's near edge in container
    // space: an offset of −300 with a view 200 high covers 300 to 500.
    const float lo = isVertical() ? -offset.y : -offset.x;
    const float hi = lo + (isVertical() ? view.height : view.width);
    auto visible = [&](unsigned i) {
        const Vec2 at = offsetForIndex(i);
        const float start = isVertical() ? at.y : at.x;
        const float end = start + m_sizes[i];
        // A cell that only touches an edge is out: with a span of 300 to 500, one from 250 to 300
        // is not shown. An empty cell has no extent to overlap with, so its point counts with both
        // edges included.
        return m_sizes[i] > 0.f ? (start < hi && end > lo) : (start >= lo && start <= hi);
    };

    // The position advances only when a cell stays, since an erase moves the next cell into the
    // same place.
    for (size_t k = 0; k < m_shown.size();) {
        Retained<TableCell> cell = m_shown[k];
        if (cell->getIdx() >= count || !visible(cell->getIdx())) {
            if (cell.get() == m_touchedCell.get()) {
                unhighlight();
            }
            m_shown.erase(m_shown.begin() + long(k));
            recycle(cell.get());
        } else {
            ++k;
        }
    }
    for (unsigned i = 0; i < count; ++i) {
        // An index for which the source gave no cell is asked for again on the next pass.
        if (visible(i) && !cellAtIndex(i)) {
            placeCell(i);
        }
    }
    m_updating = false;
}

void TableView::updateCellAtIndex(unsigned index) {
    if (!m_source || index >= m_sizes.size()) {
        return;
    }
    Retained<TableView> self(this);
    if (TableCell* old = cellAtIndex(index)) {
        if (old == m_touchedCell.get()) {
            unhighlight();
        }
        Retained<TableCell> keep(old);
        m_shown.erase(std::remove_if(m_shown.begin(), m_shown.end(),
                                     [old](const Retained<TableCell>& c) { return c.get() == old; }),
                      m_shown.end());
        // The old cell is queued before the source is asked, so dequeueCell may hand that same
        // cell back.
        recycle(old);
    }
    m_updating = true;
    placeCell(index);
    m_updating = false;
}

void TableView::didScroll() {
    // Cells are brought in line with the new offset before the base class handles the scroll.
    updateCells();
    ScrollView::didScroll();
}

// ---- Touches -------------------------------------------------------------------

TableCell* TableView::cellUnder(const Vec2& worldPoint) const {
    Node* container = getContainer();
    if (!container) {
        return nullptr;
    }
    // Only the distance along the scroll axis is compared, so a cell is hit across the container's
    // whole width (or height, when horizontal).
    const Vec2 local = container->convertToNodeSpace(worldPoint);
    for (const Retained<TableCell>& cell : m_shown) {
        const unsigned i = cell->getIdx();
        if (i >= m_sizes.size() || m_sizes[i] <= 0.f) {
            continue;
        }
        const Vec2 at = offsetForIndex(i);
        const float along = isVertical() ? local.y - at.y : local.x - at.x;
        // The far edge is left out, so a point on a shared edge belongs to one cell: with cells 0
        // to 40 and 40 to 100, a touch at 40 hits the second.
        if (along >= 0.f && along < m_sizes[i]) {
            return cell.get();
        }
    }
    return nullptr;
}

void TableView::unhighlight() {
    Retained<TableCell> cell = std::move(m_touchedCell);
    // Cleared before the delegate is called, so a nested call finds no cell and the delegate hears
    // of it once.
    m_touchedCell = nullptr;
    if (cell && m_tableDelegate) {
        m_tableDelegate->tableCellUnhighlight(this, cell.get());
    }
}

bool TableView::onTouchBegan(Touch* touch) {
    if (!ScrollView::onTouchBegan(touch)) {
        return false;
    }
    m_touchedCell = cellUnder(touch->getLocation());
    if (m_touchedCell && m_tableDelegate) {
        m_tableDelegate->tableCellHighlight(this, m_touchedCell.get());
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch) {
    if (!touch || touch != trackedTouch()) {
        return;
    }
    ScrollView::onTouchMoved(touch);
    // Once the touch counts as a drag the highlight ends, and the release will not report a tap.
    if (isTouchMoved()) {
        unhighlight();
    }
}

void TableView::onTouchEnded(Touch* touch) {
    if (!touch || touch != trackedTouch()) {
        return;
    }
    Retained<TableView> self(this);
    // Taken before the base class ends the touch and before unhighlight clears the cell; the
    // reference keeps the cell alive for the delegate.
    Retained<TableCell> tapped = isTouchMoved() ? nullptr : m_touchedCell;
    ScrollView::onTouchEnded(touch);
    // The delegate gets the unhighlight before the tap, so a tap handler that reloads the table
    // meets no highlighted cell.
    unhighlight();
    if (tapped && m_tableDelegate) {
        m_tableDelegate->tableCellTouched(this, tapped.get());
    }
}

void TableView::onTouchCancelled(Touch* touch) {
    if (!touch || touch != trackedTouch()) {
        return;
    }
    unhighlight();
    ScrollView::onTouchCancelled(touch);
}

}  // namespace eng
