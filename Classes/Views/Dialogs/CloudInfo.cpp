/*
 * Shows the shared message array as a list with the chosen message beside it. The lobby builds the
 * dialog through a registered opener; once the dialog has finished entering, it empties the array
 * and asks for the messages, and onLoadFinish then redraws from what has arrived. A touched row
 * travels from the table through TouchRow into the dialog, which shows the text, records the id
 * and sends the read state. Rows are plain positions in that array, so the table has to be
 * reloaded after a change to it.
 */
#include "Views/Dialogs/CloudInfo.h"

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "engine/base/Log.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kTag = "message-box";

// Gives null for a row outside the array, so -1 or, with three messages, 3 is refused. The pointer
// leads into the shared array itself and must not be kept across a call that removes messages.
const CMD_GP_RequestCouldMsgResult* MessageAt(int index) {
    CCloudMsgArray& messages = g_GlobalUnits.m_CloudMsgArray;
    return index >= 0 && index < messages.GetCount() ? &messages.GetAt(index) : nullptr;
}

bool OpenMessageBox(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, CloudInfo::create(), LobbyService::MessageBox, zOrder);
}

}  // namespace

// ---- InfoLayer ----------------------------------------------------------------

InfoLayer* InfoLayer::create(CloudInfo* owner) {
    auto* list = new InfoLayer();
    if (list->init(owner)) {
        list->autorelease();
        return list;
    }
    list->release();
    return nullptr;
}

bool InfoLayer::init(CloudInfo* owner) {
    if (!eng::Layer::init()) {
        return false;
    }
    m_pOwner = owner;
    m_pTableView = eng::TableView::create(this, {kTableWidth, kTableHeight});
    if (m_pTableView == nullptr) {
        return false;
    }
    m_pTableView->setDirection(eng::ScrollDirection::Vertical);
    m_pTableView->setVerticalFillOrder(eng::TableFillOrder::TopDown);
    m_pTableView->setDelegate(this);
    // The list takes its touches ahead of the dialog, which swallows the rest.
    m_pTableView->setTouchPriority(uikit::kModalTouchPriority - 1);
    addChild(m_pTableView, 5);
    m_pTableView->reloadData();
    return true;
}

void InfoLayer::onLoadFinish() {
    if (m_pTableView == nullptr) {
        return;
    }
    m_pTableView->reloadData();
    // Only the first load moves the list to its starting offset; a later one, such as the redraw
    // after a delete, leaves the offset to the table.
    if (!m_bLoaded) {
        m_bLoaded = true;
        m_pTableView->setContentOffset({0.f, m_pTableView->minContainerOffset().y + 20.f});
    }
}

unsigned InfoLayer::numberOfCellsInTableView(eng::TableView*) {
    return static_cast<unsigned>(g_GlobalUnits.m_CloudMsgArray.GetCount());
}

// Rows share one height of 71, so five of them take 355 of the table's 356 and a sixth makes the
// list longer than its view.
eng::Size InfoLayer::cellSizeForTable(eng::TableView*) {
    return {kCellWidth, kCellHeight};
}

eng::TableCell* InfoLayer::tableCellAtIndex(eng::TableView* table, unsigned index) {
    eng::TableCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = eng::TableCell::create();
    } else {
        // A reused cell still carries the pictures and labels of the row it showed before, and new
        // ones would pile up on them.
        cell->removeAllChildrenWithCleanup(true);
    }
    const CMD_GP_RequestCouldMsgResult* message = MessageAt(static_cast<int>(index));
    if (message == nullptr) {
        return cell;
    }
    auto put = [cell](eng::Node* node, const eng::Vec2& at, int tag) {
        if (node != nullptr) {
            node->setPosition(at);
            cell->addChild(node, 0, tag);
        }
    };
    put(eng::Sprite::create("image/gonggao/d1.png"), {95.f, 30.f}, -1);
    if (eng::Sprite* mark = eng::Sprite::create("image/gonggao/d.png")) {
        mark->setVisible(m_selection.row == static_cast<int>(index));
        put(mark, {95.f, 30.f}, TAG_SELECTED);
    }
    put(eng::Sprite::create(message->dwReadFlag == 0 ? "image/gonggao/wck.png" : "image/gonggao/ck.png"),
        {35.f, 30.f}, TAG_READ_MARK);
    const std::string title = ToolWireText(message->szTitle, sizeof(message->szTitle));
    if (eng::Label* label = eng::Label::create(title, "simhei", 18.f, {110.f, 22.f},
                                               eng::TextHAlignment::Left, eng::TextVAlignment::Center)) {
        label->setColor({0, 0, 0});
        label->setAnchorPoint({0.f, 0.f});
        put(label, {70.f, 40.f}, -1);
    }
    if (eng::Label* sender = eng::Label::create(servicerules::MESSAGE_SENDER, "simhei", 18.f)) {
        sender->setAnchorPoint({0.f, 0.f});
        put(sender, {70.f, 2.f}, -1);
    }
    return cell;
}

void InfoLayer::tableCellTouched(eng::TableView*, eng::TableCell* cell) {
    if (cell != nullptr) {
        TouchRow(static_cast<int>(cell->getIdx()));
    }
}

// The first touch on an unread message with id 7 shows it, stores 7 as the chosen id, sets its
// flag to 1 and asks for the read state to be sent; a second touch finds the flag at 1 and asks
// for nothing. The message pointer is read again near the end, so nothing called in between may
// remove entries from the array.
void InfoLayer::TouchRow(int index) {
    ENG_LOGI(kTag, "cell touched at indexMsg: %i", index);
    // Checked here because the rows on screen can be older than the array, which the dialog
    // empties before the reply comes.
    CMD_GP_RequestCouldMsgResult* message = index >= 0 && index < g_GlobalUnits.m_CloudMsgArray.GetCount()
                                                ? &g_GlobalUnits.m_CloudMsgArray.GetAt(index)
                                                : nullptr;
    if (message == nullptr || m_pOwner == nullptr) {
        return;
    }
    ENG_LOGI(kTag, "isRead: %d", static_cast<int>(message->dwReadFlag));
    m_pOwner->ShowMessage(*message);
    m_pOwner->onSetSelIndexMsgID(static_cast<int>(message->dwMsgID));
    if (message->dwReadFlag == 0) {
        message->dwReadFlag = 1;
        m_pOwner->onRequestSetMsgState(static_cast<int>(message->dwMsgID),
                                       static_cast<int>(servicerules::MESSAGE_STATE_READ));
    }
    m_selection = servicerules::TouchMessageRow(m_selection, index, static_cast<int>(message->dwMsgID));
    if (m_pTableView != nullptr) {
        m_pTableView->reloadData();
    }
}

// ---- CloudInfo ----------------------------------------------------------------

CloudInfo* CloudInfo::create() {
    return eng::makeAutoreleased<CloudInfo>();
}

void CloudInfo::Register() {
    CLobbyScene::RegisterService(LobbyService::MessageBox, &OpenMessageBox);
}

bool CloudInfo::init() {
    DialogFrameStyle style;
    style.panelSize = {kFrameWidth, kFrameHeight};
    style.title = "image/gonggao/gonggaotitle.png";
    style.closeFocus = {0, 0};
    if (!initFrame(style)) {
        return false;
    }
    // Not null here: both sides of the panel size are above zero, and initFrame fails when such a
    // panel cannot be made.
    eng::NineSlice* frame = getPanel();
    const float w = kFrameWidth;
    const float h = kFrameHeight;
    if (eng::Sprite* base = eng::Sprite::create("image/gonggao/dt.png")) {
        base->setAnchorPoint({0.5f, 0.f});
        base->setPosition({w / 2, 17.f});
        frame->addChild(base, 1);
    }
    if (eng::Sprite* empty = eng::Sprite::create("image/gonggao/zwyj.png")) {
        empty->setPosition({w / 2, h / 2});
        empty->setVisible(false);
        frame->addChild(empty, 1);
        m_pEmptyMark = empty;
    }
    m_pList = InfoLayer::create(this);
    if (m_pList != nullptr) {
        m_pList->setPosition({30.f, 92.f});
        frame->addChild(m_pList, 2, TAG_LIST);
    }
    if (eng::NineSlice* panel =
            eng::NineSlice::create("image/gonggao/k.png", {0, 0, 108, 92}, {20, 20, 68, 52})) {
        panel->setPreferredSize({528.f, 359.f});
        panel->setAnchorPoint({0.f, 0.5f});
        panel->setPosition({220.f, h / 2});
        panel->setVisible(false);
        frame->addChild(panel, 1);
        m_pTextPanel = panel;
    }
    // The bottom left corner is at x 764 / 2 - 150 = 232 and y 530 / 2 - 175 = 90, so the 505 by
    // 330 text ends at 737 and 420. That keeps it inside the panel behind it, which spans 220 to
    // 748 across and 85.5 to 444.5 up.
    m_pTextLabel = eng::Label::create("", "simhei", 26.f, {505.f, 330.f}, eng::TextHAlignment::Left,
                                      eng::TextVAlignment::Top);
    if (m_pTextLabel != nullptr) {
        m_pTextLabel->setAnchorPoint({0.f, 0.f});
        m_pTextLabel->setPosition({w / 2 - 150.f, h / 2 - 175.f});
        frame->addChild(m_pTextLabel, 3, TAG_TEXT);
    }
    m_pDateLabel = eng::Label::create("", "simhei", 20.f, {200.f, 25.f}, eng::TextHAlignment::Right,
                                      eng::TextVAlignment::Center);
    if (m_pDateLabel != nullptr) {
        m_pDateLabel->setPosition({w / 2 + 150.f, h / 2 - 165.f});
        frame->addChild(m_pDateLabel, 3);
    }
    m_pDeleteButton =
        AddButton(frame, "image/gonggao/sc.png", {w / 2, 50.f}, BUTTON_CLICK(CloudInfo::onClickdelete));
    if (m_pDeleteButton != nullptr) {
        m_pDeleteButton->setVisible(false);
    }
    return true;
}

eng::Node* CloudInfo::getDeleteButton() const {
    return m_pDeleteButton;
}

void CloudInfo::onEnterTransitionDidFinish() {
    CDialogFrame::onEnterTransitionDidFinish();
    // Runs after entering because FindLobby needs the parent chain, which init does not have yet.
    // Without a user or a lobby the shared array is left as it was.
    if (g_GlobalUnits.m_dwUserID <= 0 || FindLobby() == nullptr) {
        return;
    }
    g_GlobalUnits.m_CloudMsgArray.RemoveAll();
    const CMD_GT_RequestMsgList request{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID),
                                        servicerules::MESSAGE_LIST_PAGE_SIZE,
                                        servicerules::MESSAGE_LIST_PAGE};
    SendToolRequest(TOOL_MSG_LIST, &request, sizeof(request));
}

// Serves both the end of a load and the redraw after a delete, so it works out what to show from
// the array count and the chosen id.
void CloudInfo::onLoadFinish() {
    eng::NineSlice* frame = getPanel();
    if (frame == nullptr || !frame->isVisible()) {
        return;
    }
    const bool empty = g_GlobalUnits.m_CloudMsgArray.GetCount() == 0;
    if (m_pEmptyMark != nullptr) {
        m_pEmptyMark->setVisible(empty);
    }
    if (m_pTextPanel != nullptr) {
        m_pTextPanel->setVisible(!empty);
    }
    // A message must be chosen before it can be deleted.
    if (m_pDeleteButton != nullptr) {
        m_pDeleteButton->setVisible(!empty && m_nMsgID > 0);
    }
    if (m_pList != nullptr && m_pList->isVisible()) {
        m_pList->onLoadFinish();
        if (m_pTextLabel != nullptr) {
            m_pTextLabel->setString("");
        }
        if (m_pDateLabel != nullptr) {
            m_pDateLabel->setString("");
        }
    }
}

void CloudInfo::ShowMessage(const CMD_GP_RequestCouldMsgResult& message) {
    if (m_pTextLabel != nullptr) {
        m_pTextLabel->setString(ToolWireText(message.szContent, sizeof(message.szContent)));
    }
    if (m_pDateLabel != nullptr) {
        m_pDateLabel->setString(servicerules::MessageDate(message));
    }
}

// An id below 1 is ignored and the earlier choice stays, so m_nMsgID holds either -1 for no choice
// or a positive id.
void CloudInfo::onSetSelIndexMsgID(int msgId) {
    if (msgId < 1 || g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    m_nMsgID = msgId;
    if (m_pDeleteButton != nullptr) {
        m_pDeleteButton->setVisible(true);
    }
}

void CloudInfo::onRequestSetMsgState(int msgId, int state) {
    if (msgId <= 0 || g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    const CMD_GT_RequestSetMsgState request{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID),
                                            static_cast<uint32_t>(msgId), static_cast<uint32_t>(state)};
    SendToolRequest(TOOL_SET_MSG_STATE, &request, sizeof(request));
}

// The id is copied first, since the member is reset before the request that needs it. With id 7
// chosen, message 7 leaves the array, m_nMsgID becomes -1, the redraw hides the button, and the
// request then carries 7 with the delete state. The redraw has to follow the reset, or the button
// would stay visible while other messages remain.
void CloudInfo::onClickdelete() {
    if (m_pDeleteButton == nullptr || !m_pDeleteButton->isVisible() || m_nMsgID <= 0) {
        return;
    }
    const int id = m_nMsgID;
    servicerules::RemoveMessage(g_GlobalUnits.m_CloudMsgArray, static_cast<uint32_t>(id));
    // The deleted message is no longer chosen: nothing is left to delete
    // twice, and no other row looks chosen.
    m_nMsgID = -1;
    if (m_pList != nullptr) {
        m_pList->ClearSelection();
    }
    onLoadFinish();
    onRequestSetMsgState(id, static_cast<int>(servicerules::MESSAGE_STATE_DELETE));
}

void CloudInfo::onClickClose() {
    // The lobby is looked up before closing, because a removed dialog has no parent chain to
    // search and may already be destroyed.
    if (CLobbyScene* lobby = FindLobby()) {
        lobby->SetMessageBoxReady(true);
    }
    CloseDialog();
}
