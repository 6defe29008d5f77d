// Two picture pages of the help hub that no live control opens: CBaikeLayer,
// the fish encyclopedia (eleven rows of four fish with a picture, a turning
// halo and a description from the packaged text table), and teshuLayer, the
// special play modes (seven cards on a paged strip, teshulistView, that a
// tap only marks).
#pragma once

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/PagedStrip.h"
#include "Views/Dialogs/ServiceRules.h"
#include "engine/widgets/TableView.h"

class CBaikeLayer : public CDialogFrame, public eng::TableViewDataSource {
public:
    static constexpr float kPanelWidth = 732.f;
    static constexpr float kPanelHeight = 494.f;
    static constexpr float kTableWidth = 680.f;
    static constexpr float kTableHeight = 390.f;
    static constexpr int TAG_ROW_BACKGROUND = 500;
    static constexpr int TAG_FRAMES = 1;
    static constexpr int TAG_PICTURES = 2;
    static constexpr int TAG_FIRST_TEXT = 8;
    static constexpr int TAG_HALO_TURN = 77;

    static CBaikeLayer* create();
    static void Register();
    bool init() override;

    // The frame group and the picture group of a row whose first fish
    // counts `base` from the top.
    eng::Node* addfeiyuansu(int base);
    eng::Node* addyutupian(int base);

    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableCell* tableCellAtIndex(eng::TableView* table, unsigned index) override;

    eng::TableView* getTableView() const { return m_pTableView; }

    CBaikeLayer() = default;

private:
    eng::TableView* m_pTableView = nullptr;
};

class teshulistView : public CPagedStrip {
public:
    static constexpr int TAG_PRESS_MARK = 10001;
    static constexpr int TAG_TAP_MARK = 10002;

    static teshulistView* create(int count);
    using eng::Layer::init;
    bool init(int count) { return initStrip(servicerules::SPECIAL_MODE_STRIP, count); }

    eng::Sprite* getSpriteByLevel(int index) override;
    // Taps only mark a card.
    void OnClickItemID(int /*index*/) override {}
    void touchEventAction(GameTouch* hit, int type) override;

    teshulistView() = default;

private:
    void mark(GameTouch* hit, int tag);
};

class teshuLayer : public CStripDialog {
public:
    static constexpr float kPanelWidth = 710.f;
    static constexpr float kPanelHeight = 430.f;

    static teshuLayer* create();
    static void Register();
    bool init() override;

    teshulistView* getListView() const { return static_cast<teshulistView*>(getStrip()); }

    teshuLayer() = default;
};
