// CloudInfo: the lobby's message box, the player's mail from the server: the
// titles with read and unread marks on the left (InfoLayer), the chosen
// message's text and date on the right, and a delete button. It loads the
// messages over the lobby's tool channel when it opens, marks a message read
// when it is opened and deletes it on request.
#pragma once

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/ServiceRules.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "engine/widgets/TableView.h"

namespace eng {
class Label;
}
class CloudInfo;

class InfoLayer : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr float kCellWidth = 195.f;
    static constexpr float kCellHeight = 71.f;
    static constexpr float kTableWidth = 190.f;
    static constexpr float kTableHeight = 356.f;
    static constexpr int TAG_SELECTED = 1;
    static constexpr int TAG_READ_MARK = 2;

    static InfoLayer* create(CloudInfo* owner);
    using eng::Layer::init;
    bool init(CloudInfo* owner);

    void onLoadFinish();
    // The row a touch chose (as the table reports a touched cell).
    void TouchRow(int index);
    // Forgets the chosen row (after a delete).
    void ClearSelection() { m_selection = servicerules::MessageSelection{}; }
    const servicerules::MessageSelection& selection() const { return m_selection; }
    eng::TableView* getTableView() const { return m_pTableView; }

    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableCell* tableCellAtIndex(eng::TableView* table, unsigned index) override;
    void tableCellTouched(eng::TableView* table, eng::TableCell* cell) override;

    InfoLayer() = default;

private:
    eng::TableView* m_pTableView = nullptr;
    CloudInfo* m_pOwner = nullptr;  // the dialog holds the list
    servicerules::MessageSelection m_selection;
    bool m_bLoaded = false;
};

class CloudInfo : public CDialogFrame, public CToolReplyListener {
public:
    static constexpr float kFrameWidth = 764.f;
    static constexpr float kFrameHeight = 530.f;
    static constexpr int TAG_LIST = 5;
    static constexpr int TAG_TEXT = 456;

    static CloudInfo* create();
    static void Register();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // CToolReplyListener: the end of the message stream.
    void onLoadFinish() override;
    void onClickClose() override;

    void onRequestSetMsgState(int msgId, int state);
    void onSetSelIndexMsgID(int msgId);
    // Shows a message's text and date.
    void ShowMessage(const CMD_GP_RequestCouldMsgResult& message);
    void onClickdelete();

    int getChosenMsgID() const { return m_nMsgID; }
    InfoLayer* getList() const { return m_pList; }
    eng::Node* getEmptyMark() const { return m_pEmptyMark; }
    eng::Node* getDeleteButton() const;
    eng::Node* getTextPanel() const { return m_pTextPanel; }
    eng::Label* getTextLabel() const { return m_pTextLabel; }
    eng::Label* getDateLabel() const { return m_pDateLabel; }

    CloudInfo() = default;

private:
    int m_nMsgID = -1;
    eng::Label* m_pTextLabel = nullptr;
    eng::Label* m_pDateLabel = nullptr;
    SpriteButton* m_pDeleteButton = nullptr;
    eng::Node* m_pEmptyMark = nullptr;
    eng::Node* m_pTextPanel = nullptr;
    InfoLayer* m_pList = nullptr;
};
