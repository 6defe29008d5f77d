/*
 * Sends remote key codes to the newest listener and moves a focus mark over a grid of nodes. A
 * grid keeps two separate things: the current cell, from which the arrows search, and the mark,
 * which can be cleared or put on another cell while the current one stays. An arrow picks its
 * search by whether the current cell is marked, and moveTo then stores the new cell, marks it,
 * draws the frame and runs the focus callback. Callbacks may free the grid or the listener entry,
 * so what a call needs is read or held beforehand and the call comes last.
 */
#include "Widgets/TVFocus.h"

#include <algorithm>

#include "Platform/KeyMap.h"
#include "Widgets/UiKitDefs.h"
#include "engine/render/NineSlice.h"

CTVFocusTool* CTVFocusTool::pTVFocusTool = nullptr;

namespace {

constexpr int kCells = CTVFocusItem::kGridSize * CTVFocusItem::kGridSize;

// In C++ the remainder takes the sign of the dividend: -1 % 50 is -1, which becomes 49 here, so a
// step left of column 0 lands in the last column.
int wrap(int value, int size) {
    const int r = value % size;
    return r < 0 ? r + size : r;
}

// A target that is not a node has no visibility of its own and counts as visible, leaving the
// decision to the entry's node.
bool isVisibleTarget(const eng::Ref* target) {
    const auto* node = dynamic_cast<const eng::Node*>(target);
    return node == nullptr || node->isVisible();
}

// Holds a listener or entry target for the length of its call.
class HoldRef {
public:
    explicit HoldRef(eng::Ref* ref) : m_ref(ref) {
        if (m_ref) {
            m_ref->retain();
        }
    }
    ~HoldRef() {
        if (m_ref) {
            m_ref->release();
        }
    }
    // A copy would release the same reference a second time.
    HoldRef(const HoldRef&) = delete;
    HoldRef& operator=(const HoldRef&) = delete;

private:
    eng::Ref* m_ref;
};

}  // namespace

// ---- CTVFocusTool -----------------------------------------------------------

CTVFocusTool* CTVFocusTool::GetTVFocusTool() {
    if (!pTVFocusTool) {
        pTVFocusTool = new CTVFocusTool();
    }
    return pTVFocusTool;
}

void CTVFocusTool::setNodeListener(eng::Ref* target, SEL_TVKeyHandler callback) {
    auto entry = std::make_unique<StackCallback>();
    entry->target = target;
    entry->callback = callback;
    m_stack.push_back(std::move(entry));
}

void CTVFocusTool::onPopStackListen() {
    if (!m_stack.empty()) {
        m_stack.pop_back();
    }
}

void CTVFocusTool::removeNodeListener(eng::Ref* target) {
    // A target that was pushed more than once loses all its entries here, while the others keep
    // their order.
    m_stack.erase(
        std::remove_if(m_stack.begin(), m_stack.end(),
                       [target](const std::unique_ptr<StackCallback>& e) { return e->target == target; }),
        m_stack.end());
}

void CTVFocusTool::OnActionTV(int code) {
    if (m_stack.empty()) {
        return;
    }
    // Both values are copied out because the handler may pop its own entry, which frees the
    // StackCallback during the call.
    eng::Ref* target = m_stack.back()->target;
    SEL_TVKeyHandler callback = m_stack.back()->callback;
    // An incomplete top entry swallows the key; it is not passed down to an older listener.
    if (!target || !callback) {
        return;
    }
    HoldRef hold(target);
    (target->*callback)(code);
}

// ---- CTVFocusItem -----------------------------------------------------------

CTVFocusItem::CTVFocusItem() = default;

CTVFocusItem::~CTVFocusItem() {
    // The nodes may outlive the grid, so they must lose the frame and get their own scale back.
    OnReleaseAllActionItem();
}

void CTVFocusItem::store(int x, int y, std::unique_ptr<Entry> entry) {
    std::unique_ptr<Entry>& slot = m_cells[y * kGridSize + x];
    // The saved scale lives in the old entry, so the frame has to come off before that entry is
    // freed, or the node would stay enlarged.
    if (slot) {
        removeFrame(*slot);
    }
    slot = std::move(entry);
}

void CTVFocusItem::AddTVFocusItemArray(int x, int y, eng::Ref* target, eng::Node* node,
                                       SEL_TVCallFunc enterCallback, SEL_TVIndexHandler focusCallback) {
    if (!inGrid(x, y) || !node || !target) {
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->node = node;
    entry->target = target;
    entry->enterCallback = enterCallback;
    entry->focusCallback = focusCallback;
    // -1 marks an entry for the plain enter callback. AddTVFocusItemArrayN refuses negative
    // indices, so the two kinds cannot be confused; a focus callback of this kind receives -1.
    entry->index = -1;
    store(x, y, std::move(entry));
}

void CTVFocusItem::AddTVFocusItemArrayN(int x, int y, eng::Ref* target, eng::Node* node,
                                        SEL_TVIndexHandler indexedCallback, int index,
                                        SEL_TVIndexHandler focusCallback) {
    if (!inGrid(x, y) || !node || !target || index < 0) {
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->node = node;
    entry->target = target;
    entry->indexedCallback = indexedCallback;
    entry->focusCallback = focusCallback;
    entry->index = index;
    store(x, y, std::move(entry));
}

bool CTVFocusItem::IsTVFocusButton(int x, int y) const {
    const Entry* entry = at(x, y);
    return entry && entry->node && entry->node->isVisible() && isVisibleTarget(entry->target);
}

bool CTVFocusItem::isMarked(int x, int y) const {
    const Entry* entry = at(x, y);
    return entry && entry->focused;
}

void CTVFocusItem::clearMarks() {
    for (auto& entry : m_cells) {
        if (entry) {
            entry->focused = false;
        }
    }
}

void CTVFocusItem::SetDefaultFocusState(int x, int y) {
    Entry* entry = at(x, y);
    if (!entry) {
        return;
    }
    // Old marks go first, so at most one cell is marked at a time.
    clearMarks();
    entry->focused = true;
    m_currentX = x;
    m_currentY = y;
    redraw();
}

void CTVFocusItem::SetTVItemFocusState(int x, int y) {
    if (!usable(x, y)) {
        return;
    }
    // Only a marked current cell gets a frame. With current cell (0,0), marking (2,0) here takes
    // the frame off (0,0) and draws none, and the next arrow still starts from (0,0).
    clearMarks();
    at(x, y)->focused = true;
    redraw();
}

void CTVFocusItem::SetTVItemFocus(int x, int y) {
    if (!usable(x, y)) {
        return;
    }
    clearMarks();
    Entry* entry = at(x, y);
    entry->focused = true;
    // The frame is drawn before the callback: the callback may rebuild or
    // free this grid, which is not touched after it.
    redraw();
    if (entry->focusCallback) {
        eng::Ref* target = entry->target;
        SEL_TVIndexHandler callback = entry->focusCallback;
        const int index = entry->index;
        HoldRef hold(target);
        (target->*callback)(index);
    }
}

// The current cell is kept, so the next arrow starts from it with the searches for an unmarked
// cell.
void CTVFocusItem::ResetAllItemFocus() {
    clearMarks();
    redraw();
}

void CTVFocusItem::OnReleaseAllActionItem() {
    for (auto& entry : m_cells) {
        if (entry) {
            removeFrame(*entry);
            entry.reset();
        }
    }
}

void CTVFocusItem::removeFrame(Entry& entry) {
    // The framed flag lets the saved scale be written back only once per frame. A scale given to
    // the node while it is framed is overwritten here.
    if (!entry.framed || !entry.node) {
        return;
    }
    entry.node->removeChildByTag(uikit::kFocusFrameTag);
    entry.node->setScaleX(entry.savedScaleX);
    entry.node->setScaleY(entry.savedScaleY);
    entry.framed = false;
}

void CTVFocusItem::addFrame(Entry& entry) {
    eng::Node* node = entry.node.get();
    if (!node || entry.framed) {
        return;
    }
    entry.savedScaleX = node->getScaleX();
    entry.savedScaleY = node->getScaleY();
    // Set before the picture is created, so that removeFrame restores the scale even when the
    // frame cannot be made.
    entry.framed = true;
    node->setScaleX(entry.savedScaleX * uikit::kFocusScale);
    node->setScaleY(entry.savedScaleY * uikit::kFocusScale);
    const auto& r = uikit::kFocusFrameRect;
    const auto& c = uikit::kFocusFrameInsets;
    eng::NineSlice* frame = eng::NineSlice::create(
        uikit::kFocusFramePicture, eng::Rect(r[0], r[1], r[2], r[3]), eng::Rect(c[0], c[1], c[2], c[3]));
    if (!frame) {
        return;
    }
    // The frame is a child and grows with the node, so it takes the plain content size, not the
    // enlarged one.
    frame->setPreferredSize(node->getContentSize());
    frame->setAnchorPoint(eng::Vec2(0.f, 0.f));
    frame->setPosition(eng::Vec2(0.f, 0.f));
    node->addChild(frame, 0, uikit::kFocusFrameTag);
}

void CTVFocusItem::redraw() {
    // Every frame comes off before the new one goes on. If one node sits in two cells, addFrame
    // would otherwise save the enlarged scale as the normal one.
    for (auto& entry : m_cells) {
        if (entry) {
            removeFrame(*entry);
        }
    }
    Entry* current = at(m_currentX, m_currentY);
    if (current && current->focused) {
        addFrame(*current);
    }
}

void CTVFocusItem::moveTo(int x, int y) {
    // The position is stored first because redraw frames only the current cell, and because the
    // focus callback may free the grid.
    m_currentX = x;
    m_currentY = y;
    SetTVItemFocus(x, y);
}

// Goes column by column from x = 0, so (0,7) is found before (1,0).
bool CTVFocusItem::findFirstUsable(int* x, int* y) const {
    for (int cx = 0; cx < kGridSize; ++cx) {
        for (int cy = 0; cy < kGridSize; ++cy) {
            if (usable(cx, cy)) {
                *x = cx;
                *y = cy;
                return true;
            }
        }
    }
    return false;
}

// Along the current row, `step` = -1 (left) or +1 (right), wrapping.
bool CTVFocusItem::searchRow(int step, int* x, int* y) const {
    // From column 1 going left the order is 0, 49, 48 and so on. The last step is the starting
    // cell itself, which candidate turns down while it is marked.
    for (int i = 1; i <= kGridSize; ++i) {
        const int cx = wrap(m_currentX + step * i, kGridSize);
        if (candidate(cx, m_currentY)) {
            *x = cx;
            *y = m_currentY;
            return true;
        }
    }
    return false;
}

// Through the linear number y × 50 + x, wrapping.
bool CTVFocusItem::searchLinear(int step, int* x, int* y) const {
    // Left from (0,2) is number 100 - 1 = 99, which is (49,1), the end of the row before. The
    // starting cell is tried last, so an unmarked current cell can get its mark back when nothing
    // else is usable.
    const int start = m_currentY * kGridSize + m_currentX;
    for (int i = 1; i <= kCells; ++i) {
        const int n = wrap(start + step * i, kCells);
        const int cx = n % kGridSize;
        const int cy = n / kGridSize;
        if (candidate(cx, cy)) {
            *x = cx;
            *y = cy;
            return true;
        }
    }
    return false;
}

// Row by row away from the current one, `step` = -1 (up) or +1 (down): the
// same column first, else the first usable unmarked cell of the row.
bool CTVFocusItem::searchColumnRows(int step, int* x, int* y) const {
    for (int i = 1; i <= kGridSize; ++i) {
        const int cy = wrap(m_currentY + step * i, kGridSize);
        if (usable(m_currentX, cy)) {
            if (!isMarked(m_currentX, cy)) {
                *x = m_currentX;
                *y = cy;
                return true;
            }
            // The marked cell is met when the walk is back in its own row. Skipping that row keeps
            // up and down from turning into a sideways move.
            continue;
        }
        // Takes the leftmost candidate of the row, not the one nearest to the current column.
        for (int cx = 0; cx < kGridSize; ++cx) {
            if (candidate(cx, cy)) {
                *x = cx;
                *y = cy;
                return true;
            }
        }
    }
    return false;
}

// Through the number x × 50 + (49 − y), `step` = +1 (up) or −1 (down).
bool CTVFocusItem::searchColumnOrder(int step, bool skipCurrentRow, int* x, int* y) const {
    // Cell (2,10) has number 2 × 50 + 39 = 139. Step +1 gives 140, which is (2,9), one up; after
    // (2,0), number 149, comes 150, which is (3,49), the bottom of the next column.
    const int start = m_currentX * kGridSize + (kGridSize - 1 - m_currentY);
    for (int i = 1; i <= kCells; ++i) {
        const int k = wrap(start + step * i, kCells);
        const int cx = k / kGridSize;
        const int cy = kGridSize - 1 - k % kGridSize;
        if (skipCurrentRow && cy == m_currentY) {
            continue;
        }
        if (candidate(cx, cy)) {
            *x = cx;
            *y = cy;
            return true;
        }
    }
    return false;
}

void CTVFocusItem::OnActionTVFocusItem(int code) {
    if (code == TV_KEY_ENTER) {
        Entry* entry = at(m_currentX, m_currentY);
        // The node may have been hidden since it was marked, so enter tests the cell again.
        if (!entry || !entry->focused || !usable(m_currentX, m_currentY)) {
            return;
        }
        // Held for the call: the press may close the dialog that owns this
        // grid; nothing of the grid is touched afterwards.
        eng::Retained<eng::Node> node = entry->node;
        eng::Ref* target = entry->target;
        HoldRef hold(target);
        if (entry->index == -1) {
            if (entry->enterCallback) {
                (target->*(entry->enterCallback))();
            }
        } else if (entry->indexedCallback) {
            (target->*(entry->indexedCallback))(entry->index);
        }
        return;
    }
    // The range test relies on the four arrow codes being consecutive, from left to down.
    if (code < TV_KEY_LEFT || code > TV_KEY_DOWN) {
        return;
    }
    int x = 0;
    int y = 0;
    // The current cell is (-1,-1) until one is set, so the first arrow, whatever its direction,
    // only lands on the first usable cell.
    if (!inGrid(m_currentX, m_currentY)) {
        if (findFirstUsable(&x, &y)) {
            moveTo(x, y);
        }
        return;
    }
    // A marked cell moves within its row, or to another row. An unmarked one searches the whole
    // grid, itself included.
    const bool marked = isMarked(m_currentX, m_currentY);
    bool found = false;
    switch (code) {
        case TV_KEY_LEFT:
            found = marked ? searchRow(-1, &x, &y) : searchLinear(-1, &x, &y);
            break;
        case TV_KEY_RIGHT:
            found = marked ? searchRow(+1, &x, &y) : searchLinear(+1, &x, &y);
            break;
        case TV_KEY_UP:
            found = marked ? (searchColumnRows(-1, &x, &y) || searchColumnOrder(+1, true, &x, &y))
                           : searchColumnOrder(+1, false, &x, &y);
            break;
        case TV_KEY_DOWN:
            found = marked ? (searchColumnRows(+1, &x, &y) || searchColumnOrder(-1, true, &x, &y))
                           : searchColumnOrder(-1, false, &x, &y);
            break;
        default:
            break;
    }
    // When nothing is found, the mark, frame and current cell stay as they are and no focus
    // callback runs.
    if (found) {
        moveTo(x, y);
    }
}
