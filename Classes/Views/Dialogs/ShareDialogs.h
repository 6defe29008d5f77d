// The invitation programme: the share window (`CShareWnd`, a lobby service)
// with its daily share, newbie gift and invite reward boxes, the invitation
// code dialog (`CEnterKey`) and the invite reward list (`CInviteSendGift`)
// that open over it. The window owns the programme's tool requests (219,
// 221, 223); the lobby reads their replies and calls `onUpdateShare` back.
#pragma once

#include <string>

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/TableView.h"

namespace eng {
class Label;
}

class CShareWnd : public CDialogFrame, public CToolReplyListener {
public:
    static CShareWnd* create() { return eng::makeAutoreleased<CShareWnd>(); }
    static void Register();

    bool init() override;
    void onEnter() override;

    void onSendRequestShareInfo();
    void onSendShareGetScore(int index);
    // Codes are unsigned 32-bit numbers; 0 sends nothing.
    void onSendShareKey(uint32_t code);
    void onClickWeiXin();
    void onClickQQ();
    void onClickEnterKey();
    void onClickGetGift();
    void onClickClose() override { CloseDialog(); }

    // CToolReplyListener
    void onUpdateShare() override;

    eng::Label* getInviteCountLabel() const { return m_pInviteCount; }

    CShareWnd() = default;

private:
    eng::Label* m_pInviteCount = nullptr;
    bool m_bRequested = false;
};

class CEnterKey : public CDialogFrame, public eng::EditBoxDelegate {
public:
    static CEnterKey* create() { return eng::makeAutoreleased<CEnterKey>(); }
    static void Register();

    bool init() override;
    void onClickZhantie();
    void onClickTijiao();

    void editBoxEditingBegan(eng::EditBox* box) override;
    void editBoxEditingEnded(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturned(eng::EditBox* box) override;

    eng::EditBox* getCodeBox() const { return m_pCodeBox; }

    CEnterKey() = default;

private:
    eng::EditBox* m_pCodeBox = nullptr;
};

class CInviteSendGift : public CDialogFrame, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static CInviteSendGift* create() { return eng::makeAutoreleased<CInviteSendGift>(); }
    static void Register();

    bool init() override;
    void onReloadData();
    void onClickGet(eng::Ref* sender);

    // Table data source
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableCell* tableCellAtIndex(eng::TableView* table, unsigned index) override;

    eng::TableView* getTableView() const { return m_pTableView; }
    eng::Label* getEmptyLabel() const { return m_pEmptyLabel; }

    // The row background's tag in a cell.
    static constexpr int TAG_ROW_BACKGROUND = 1;

    CInviteSendGift() = default;

private:
    eng::TableView* m_pTableView = nullptr;
    eng::Label* m_pEmptyLabel = nullptr;
};
