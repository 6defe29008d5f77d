/*
 * Builds the horn dialog and keeps its list in step with the client state. The table holds no
 * messages of its own: its data source methods read g_GlobalUnits.m_LobbyMsgArray on each call, so
 * after a change to that array onReloadData must run. Sending goes from the input box to
 * CGameChat, which decides whether the message may go and later triggers the reload when a
 * broadcast has been stored.
 */
#include "GameChat/LobbyMsgDlg.h"

#include "Common/AutoScreenSize.h"
#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "GameChat/ChatDefs.h"
#include "GameChat/ChatRules.h"
#include "GameChat/GameChat.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/SpriteButton.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/WidgetGeometry.h"

namespace {

constexpr float kFrameWidth = 650.f;
constexpr float kFrameHeight = 450.f;
constexpr float kCellWidth = 600.f;
// Also used by onReloadData to work out the content height, so every row must have this same
// height.
constexpr float kCellHeight = 80.f;
// The background is tagged within the cell and the two labels within the background, so a reused
// cell can find and replace them.
constexpr int kTagCellBack = 10;
constexpr int kTagHead = 1;
constexpr int kTagText = 2;
constexpr int kMaxInput = 128;
constexpr float kLabelSize = 14.f;

}  // namespace

CLobbyMsgDlg* CLobbyMsgDlg::create() {
    return eng::makeAutoreleased<CLobbyMsgDlg>();
}

// Only the frame is indispensable and makes init fail; the other parts are skipped when they
// cannot be created, which is why later methods test m_pInput and m_pTable.
bool CLobbyMsgDlg::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    const float s = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    // Three screens wide and high, moved back by one and a half: on a screen 800 wide it runs from
    // -1200 to 1200 and so covers 0 to 800 with margin to spare.
    if (auto* dim = eng::LayerColor::create({0, 0, 0, 153}, win.width * 3, win.height * 3)) {
        dim->setPosition({-win.width * 1.5f, -win.height * 1.5f});
        addChild(dim);
    }
    eng::NineSlice* frame = eng::NineSlice::create("image/Logon/bk.png", {0, 0, 480, 156}, {40, 80, 400, 36});
    if (frame == nullptr) {
        return false;
    }
    frame->setPreferredSize({kFrameWidth, kFrameHeight});
    frame->setPosition({win.width / 2, win.height / 2});
    // The scale is set on the frame alone. Its children are placed in unscaled 650 by 450 units
    // and grow with it, so they must not be scaled again.
    frame->setScale(s);
    addChild(frame);
    if (auto* ornament = eng::Sprite::create("image/selfinfo/GBD.png")) {
        ornament->setPosition({kFrameWidth - 19.f, kFrameHeight - 29.5f});
        frame->addChild(ornament);
    }
    if (auto* close =
            SpriteButton::createButtonSprite("image/UI/btClose.png", 1.0, chatdefs::kTouchPriority)) {
        close->setPosition({kFrameWidth - 19.f, kFrameHeight - 26.f});
        close->setOnClickListener(this, BUTTON_CLICK(CLobbyMsgDlg::onClickClose));
        frame->addChild(close, 1);
    }
    m_pInput = eng::EditBox::create({480.f, 60.f}, eng::NineSlice::create("image/UI/Res_Inputbk.png"));
    if (m_pInput != nullptr) {
        // Anchored at its lower left corner, the box spans 30 to 510 across and 30 to 90 up, which
        // leaves the right side to the send button and the space from 100 upwards to the table.
        m_pInput->setAnchorPoint({0.f, 0.f});
        m_pInput->setPosition({30.f, 30.f});
        m_pInput->setFont(chatdefs::kFont, 30.f);
        m_pInput->setFontColor({0, 0, 0});
        m_pInput->setPlaceHolder(chatdefs::kTextHornPlaceholder);
        m_pInput->setPlaceholderFontColor({120, 131, 136});
        m_pInput->setMaxLength(kMaxInput);
        m_pInput->setReturnType(eng::EditBoxReturnType::Go);
        m_pInput->setDelegate(this);
        m_pInput->setTouchPriority(chatdefs::kTouchPriority);
        frame->addChild(m_pInput);
    }
    if (auto* send =
            SpriteButton::createButtonSprite("image/Chat/btSend.png", 1.0, chatdefs::kTouchPriority)) {
        send->setPosition({565.f, 63.f});
        send->setOnClickListener(this, BUTTON_CLICK(CLobbyMsgDlg::onClickSendMsg));
        frame->addChild(send, 1);
    }
    // The view is 270 high and a row 80, so three full rows and part of a fourth are in view.
    m_pTable = eng::TableView::create(this, {600.f, 270.f});
    if (m_pTable != nullptr) {
        m_pTable->setDirection(eng::ScrollDirection::Vertical);
        // Oldest at the top, a new broadcast as the last row.
        m_pTable->setVerticalFillOrder(eng::TableFillOrder::TopDown);
        m_pTable->setDelegate(this);
        m_pTable->setPosition({25.f, 100.f});
        m_pTable->setTouchPriority(chatdefs::kTouchPriority);
        frame->addChild(m_pTable);
        // Fills the table at once with the broadcasts that came in while the dialog was closed.
        onReloadData();
    }
    // The layer shares its priority with its buttons, input and table, and swallows what it
    // claims, so touches on the dimmed area do not reach the scene underneath.
    setTouchPriority(chatdefs::kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

bool CLobbyMsgDlg::onTouchBegan(eng::Touch*) {
    // A hidden host (the room's loading) leaves every touch to the scene.
    return eng::isVisibleWithAncestors(this);
}

// The input is cleared only after the host has accepted the message. When it is throttled or the
// link is down the text stays, so the player can send it again without retyping.
void CLobbyMsgDlg::onClickSendMsg() {
    if (g_GlobalUnits.m_dwUserID <= 0 || m_pInput == nullptr) {
        return;
    }
    const std::string text = m_pInput->getText();
    if (text.empty()) {
        const double s = CAutoScreenSize::init()->m_dUniformScale;
        // This toast is a child of the dialog, while the refusals from onSendLobbyMsg put theirs
        // on the host.
        if (CNoticeLayer* toast = CNoticeLayer::create(this, NOTICE_TOAST, chatdefs::kTextHornEmpty, s,
                                                       {chatdefs::kToastWidth, chatdefs::kToastHeight})) {
            addChild(toast, chatdefs::Z_TOAST, chatdefs::TAG_TOAST);
        }
        return;
    }
    CGameChat* host = CGameChat::shared();
    if (host != nullptr && host->onSendLobbyMsg(text.c_str())) {
        m_pInput->setText("");
    }
}

// Touches are switched off before the layer leaves its parent. Once it is gone, the host finds no
// child with the dialog's tag and will open a new one.
void CLobbyMsgDlg::onClickClose() {
    setTouchEnabled(false);
    removeFromParentAndCleanup(true);
}

// Offset 0 puts the bottom of the content at the bottom of the view. Five rows make 400, more than
// the 270 in view, so the offset is 0 and the last row shows. Two rows make 160, so the offset is
// 110 and lifts them to the top edge.
void CLobbyMsgDlg::onReloadData() {
    if (m_pTable == nullptr) {
        return;
    }
    m_pTable->reloadData();
    // The newest (last) row in view; a short list stays at the top.
    const float content = kCellHeight * static_cast<float>(numberOfCellsInTableView(m_pTable));
    const float view = m_pTable->getViewSize().height;
    m_pTable->setContentOffset({0.f, content < view ? view - content : 0.f});
}

unsigned CLobbyMsgDlg::numberOfCellsInTableView(eng::TableView*) {
    return static_cast<unsigned>(g_GlobalUnits.m_LobbyMsgArray.GetCount());
}

eng::Size CLobbyMsgDlg::cellSizeForTable(eng::TableView*) {
    return {kCellWidth, kCellHeight};
}

// Gives a reused or new cell for one record. The background stays with the cell, while both labels
// are removed and built again, so nothing of the row shown before remains.
eng::TableCell* CLobbyMsgDlg::tableCellAtIndex(eng::TableView* table, unsigned index) {
    eng::TableCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = eng::TableCell::create();
        if (auto* back =
                eng::NineSlice::create("image/Message/nine_rank.png", {0, 0, 44, 44}, {10, 10, 22, 22})) {
            // At 75 high and centred in the 80 of the cell, the background leaves 2.5 free above
            // and below, a gap of 5 between rows.
            back->setPreferredSize({kCellWidth, 75.f});
            back->setPosition({300.f, 40.f});
            cell->addChild(back, 0, kTagCellBack);
        }
    }
    eng::Node* back = cell->getChildByTag(kTagCellBack);
    if (back == nullptr) {
        return cell;
    }
    for (int tag : {kTagHead, kTagText}) {
        if (eng::Node* old = back->getChildByTag(tag)) {
            old->removeFromParentAndCleanup(true);
        }
    }
    CLobbyMsgArray& records = g_GlobalUnits.m_LobbyMsgArray;
    // An index past the end or an empty slot gives a row with only its background; the test must
    // come before the record is dereferenced.
    if (static_cast<int>(index) >= records.GetCount() || records[static_cast<int>(index)] == nullptr) {
        return cell;
    }
    const CMD_GL_SendMsg_Result& record = *records[static_cast<int>(index)];
    if (auto* head = eng::Label::create(chatrules::HornHeadLine(record), chatdefs::kFont, kLabelSize)) {
        head->setColor({255, 255, 0});
        head->setAnchorPoint({0.f, 1.f});
        // Hung from its top edge, 10 below the top of the background: with a height of 75 that is
        // 65, just above the message box, which fills 0 to 50.
        head->setPosition({20.f, back->getContentSize().height - 10.f});
        back->addChild(head, 1, kTagHead);
    }
    // The message is a fixed-size field, so its size is passed to bound the read.
    const std::string text = FieldText(record.szMessage, sizeof(record.szMessage));
    if (auto* label = eng::Label::create(text, chatdefs::kFont, kLabelSize, {560.f, 50.f},
                                         eng::TextHAlignment::Left, eng::TextVAlignment::Center)) {
        label->setAnchorPoint({0.f, 0.f});
        label->setPosition({20.f, 0.f});
        back->addChild(label, 1, kTagText);
    }
    return cell;
}
