// Remote-control focus: a process-wide stack of key listeners (only the
// newest one, the top-most open dialog, gets the arrows and enter) and a
// 50 × 50 grid of focusable nodes that the arrows move a focus frame across
// and enter presses.
#pragma once

#include <array>
#include <deque>
#include <memory>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"

// A listener's key handler: receives the remote key code.
using SEL_TVKeyHandler = void (eng::Ref::*)(int);
// An entry's enter callback.
using SEL_TVCallFunc = void (eng::Ref::*)();
// An entry's indexed enter callback and its focus callback.
using SEL_TVIndexHandler = void (eng::Ref::*)(int);

#define TV_KEY_SELECTOR(method) static_cast<SEL_TVKeyHandler>(&method)
#define TV_CALLFUNC_SELECTOR(method) static_cast<SEL_TVCallFunc>(&method)
#define TV_INDEX_SELECTOR(method) static_cast<SEL_TVIndexHandler>(&method)

struct StackCallback {
    eng::Ref* target = nullptr;  // not retained: a listener leaves the stack before it dies
    SEL_TVKeyHandler callback = nullptr;
};

class CTVFocusTool {
public:
    static CTVFocusTool* GetTVFocusTool();

    // Pushes a listener; the newest one gets the keys.
    void setNodeListener(eng::Ref* target, SEL_TVKeyHandler callback);
    // Pops the top listener; nothing when the stack is empty.
    void onPopStackListen();
    // Takes every entry of this target out of the stack, wherever it is.
    // Dialogs leave through this so that a dialog that closes out of order
    // (or never opened) cannot leave a listener behind.
    void removeNodeListener(eng::Ref* target);
    // Calls the top listener with the code (held for the call, so it may close
    // itself); nothing when the stack is empty.
    void OnActionTV(int code);

    size_t listenerCount() const { return m_stack.size(); }
    eng::Ref* topListener() const { return m_stack.empty() ? nullptr : m_stack.back()->target; }
    // Test hook: empties the stack.
    void clearForTest() { m_stack.clear(); }

    static CTVFocusTool* pTVFocusTool;

private:
    CTVFocusTool() = default;
    std::deque<std::unique_ptr<StackCallback>> m_stack;
};

class CTVFocusItem {
public:
    static constexpr int kGridSize = 50;

    CTVFocusItem();
    ~CTVFocusItem();
    CTVFocusItem(const CTVFocusItem&) = delete;
    CTVFocusItem& operator=(const CTVFocusItem&) = delete;

    // Stores an entry at (x, y) in place of any earlier one there (which is
    // freed). Ignored outside the grid or without a node or target.
    void AddTVFocusItemArray(int x, int y, eng::Ref* target, eng::Node* node, SEL_TVCallFunc enterCallback,
                             SEL_TVIndexHandler focusCallback = nullptr);
    // The same with an index handed to the indexed callback (ignored when the
    // index is negative).
    void AddTVFocusItemArrayN(int x, int y, eng::Ref* target, eng::Node* node,
                              SEL_TVIndexHandler indexedCallback, int index,
                              SEL_TVIndexHandler focusCallback = nullptr);

    // Marks the entry at (x, y), makes it the current cell and draws the frame
    // (no callback, no visibility test).
    void SetDefaultFocusState(int x, int y);
    // Marks a usable cell and redraws; the current cell stays.
    void SetTVItemFocusState(int x, int y);
    // Marks a usable cell, redraws and calls its focus callback with its index.
    void SetTVItemFocus(int x, int y);
    // Whether the cell holds an entry whose node and target are visible.
    bool IsTVFocusButton(int x, int y) const;

    // 3 enter, 4 left, 5 up, 6 right, 7 down; other codes do nothing.
    void OnActionTVFocusItem(int code);

    // Clears every mark and the frame.
    void ResetAllItemFocus();
    // Frees every entry (the frame goes with it).
    void OnReleaseAllActionItem();

    int getCurrentX() const { return m_currentX; }
    int getCurrentY() const { return m_currentY; }
    bool isMarked(int x, int y) const;

private:
    struct Entry {
        eng::Retained<eng::Node> node;
        eng::Ref* target = nullptr;  // usually the grid's owner
        SEL_TVCallFunc enterCallback = nullptr;
        SEL_TVIndexHandler indexedCallback = nullptr;
        SEL_TVIndexHandler focusCallback = nullptr;
        int index = -1;
        bool focused = false;
        // While the frame is on the node: the node's scale before it grew.
        bool framed = false;
        float savedScaleX = 1.f;
        float savedScaleY = 1.f;
    };

    static bool inGrid(int x, int y) { return x >= 0 && x < kGridSize && y >= 0 && y < kGridSize; }
    Entry* at(int x, int y) const { return inGrid(x, y) ? m_cells[y * kGridSize + x].get() : nullptr; }
    void store(int x, int y, std::unique_ptr<Entry> entry);
    bool usable(int x, int y) const { return IsTVFocusButton(x, y); }
    bool candidate(int x, int y) const { return usable(x, y) && !isMarked(x, y); }
    void clearMarks();
    void redraw();
    void removeFrame(Entry& entry);
    void addFrame(Entry& entry);
    void moveTo(int x, int y);

    bool findFirstUsable(int* x, int* y) const;
    bool searchRow(int step, int* x, int* y) const;
    bool searchLinear(int step, int* x, int* y) const;
    bool searchColumnRows(int step, int* x, int* y) const;
    bool searchColumnOrder(int step, bool skipCurrentRow, int* x, int* y) const;

    std::array<std::unique_ptr<Entry>, kGridSize * kGridSize> m_cells;
    int m_currentX = -1;
    int m_currentY = -1;
};
