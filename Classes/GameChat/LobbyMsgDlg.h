// CLobbyMsgDlg: the horn dialog on the chat host (tag 211, z 2). It lists the
// horn broadcasts received since logon, oldest first (the client state's
// list, no copy), and sends one through the host.
#pragma once

#include "engine/core/Layer.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/TableView.h"

class CLobbyMsgDlg : public eng::Layer,
                     public eng::EditBoxDelegate,
                     public eng::TableViewDataSource,
                     public eng::TableViewDelegate {
public:
    static CLobbyMsgDlg* create();
    bool init() override;

    void onClickSendMsg();
    void onClickClose();
    void onReloadData();

    bool onTouchBegan(eng::Touch* touch) override;

    // eng::TableViewDataSource
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableCell* tableCellAtIndex(eng::TableView* table, unsigned index) override;

    eng::EditBox* getInput() const { return m_pInput; }
    eng::TableView* getTable() const { return m_pTable; }

    CLobbyMsgDlg() = default;

private:
    eng::EditBox* m_pInput = nullptr;
    eng::TableView* m_pTable = nullptr;
};
