/*
 * Takes the player from the goods list to an exchange request and shows recent exchanges
 * meanwhile. Once the dialog has entered, it builds the strip from the goods in g_GlobalUnits, or
 * asks the lobby for them when there are none. A click runs from OnClickShopItem to the strip's
 * OnClickItemID, which chooses between the confirm box and the phone dialog; both roads meet in
 * onRequestExchange. While the confirm box is open, m_nGoodsId holds the chosen goods. The marquee
 * runs apart from this: the record reply fills m_records, onUpdateRecord makes the text and
 * RollText moves it.
 */
#include "Views/Dialogs/ExchangeLayer.h"

#include <cstdio>

#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Scenes/Lobbyscene/LobbyRules.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "Widgets/ModalDialogLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/text/Label.h"
#include "engine/widgets/ClippingNode.h"
#include "engine/widgets/DrawNode.h"

namespace {

constexpr float kPanelWidth = 685.f;
constexpr float kPanelHeight = 461.f;
constexpr float kPhonePanelWidth = 600.f;
constexpr float kPhonePanelHeight = 328.f;
constexpr int kBoxZOrder = 10;
constexpr int kConfirmTextSize = 32;
constexpr const char* kFont = "simhei";

bool OpenExchange(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, DuihuanLayer::create(), LobbyService::Exchange, zOrder);
}

// Cells and clicks carry an index, not a pointer, and look the goods up here each time. An index
// outside the present list gives nullptr, which callers must check.
const CMD_GT_RequestGoodsList* GoodsAt(int index) {
    return index >= 0 && index < g_GlobalUnits.m_GoodsArray.GetCount() ? g_GlobalUnits.m_GoodsArray[index]
                                                                       : nullptr;
}

}  // namespace

// ---- The strip ------------------------------------------------------------------------

DuihuanListView* DuihuanListView::create(int count, DuihuanLayer* owner) {
    auto* view = new DuihuanListView();
    if (view->init(count, owner)) {
        view->autorelease();
        return view;
    }
    // A failed init never reached autorelease, so the creation reference is dropped by hand.
    view->release();
    return nullptr;
}

bool DuihuanListView::init(int count, DuihuanLayer* owner) {
    // Set before initStrip, because getSpriteByLevel needs the owner to register a cell's focus
    // entry.
    m_pOwner = owner;
    return initStrip(payrules::EXCHANGE_STRIP, count);
}

eng::Sprite* DuihuanListView::getSpriteByLevel(int index) {
    const CMD_GT_RequestGoodsList* goods = GoodsAt(index);
    eng::Sprite* cell = eng::Sprite::create("image/Shop/ShopItem.png");
    // Without goods the bare cell picture is returned, with no name, price or focus entry; without
    // the picture the result is nullptr.
    if (cell == nullptr || goods == nullptr) {
        return cell;
    }
    const eng::Size size = cell->getContentSize();
    if (auto* glow = eng::Sprite::create("image/Shop/faguang.png")) {
        glow->setPosition({size.width / 2, size.height / 2});
        // One full turn every 5 seconds, without end.
        glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(5.f, 360.f)));
        cell->addChild(glow, -1);
    }
    if (auto* picture = eng::Sprite::create("image/Shop/huafei.png")) {
        picture->setPosition({size.width / 2, size.height / 2});
        cell->addChild(picture);
    }
    // The name is read within its field, whatever the server filled in.
    const std::string name = a2u(FieldText(goods->szGoodsName, sizeof(goods->szGoodsName)).c_str());
    if (auto* label = eng::Label::create(name, kFont, 24.f, {200.f, 45.f}, eng::TextHAlignment::Center,
                                         eng::TextVAlignment::Center)) {
        label->setColor({19, 25, 25});
        // A negative y puts the name below the cell's bottom edge; the price tag further down does
        // the same with -18.
        label->setPosition({size.width / 2, -42.f});
        cell->addChild(label, 1);
    }
    if (auto* tag = eng::Sprite::create("image/Shop/jiangjuankuang.png")) {
        tag->setAnchorPoint({0.5f, 0.f});
        tag->setPosition({size.width / 2, -18.f});
        if (auto* price = eng::Label::create(std::to_string(goods->dwPrice), kFont, 20.f, {100.f, 25.f},
                                             eng::TextHAlignment::Left, eng::TextVAlignment::Center)) {
            price->setAnchorPoint({0.f, 0.5f});
            price->setPosition({50.f, 20.f});
            tag->addChild(price);
        }
        cell->addChild(tag, 1);
    }
    // The entry hands the cell's index back to the dialog on click and on focus, so the index must
    // be the one GoodsAt understands.
    if (m_pOwner != nullptr && m_pOwner->getFocusItem() != nullptr) {
        m_pOwner->getFocusItem()->AddTVFocusItemArrayN(
            index, 1, m_pOwner, cell, TV_INDEX_SELECTOR(DuihuanLayer::OnClickShopItem), index,
            TV_INDEX_SELECTOR(DuihuanLayer::OnFocusShopItem));
    }
    return cell;
}

void DuihuanListView::OnClickItemID(int index) {
    const CMD_GT_RequestGoodsList* goods = GoodsAt(index);
    if (goods == nullptr || m_pOwner == nullptr) {
        return;
    }
    // RoadOf gives None for id 0 and for ids above the largest int, so the casts below cannot turn
    // an id negative. Goods of kind 0 with id 12 go to the confirm box, those of kind 1 to the
    // phone dialog, and None leaves the click without effect.
    switch (exchangerules::RoadOf(goods->nGoodsKind, goods->dwGoodsID)) {
        case exchangerules::GoodsRoad::Score:
            m_pOwner->onRequestExchangeScore(static_cast<int>(goods->dwGoodsID));
            break;
        case exchangerules::GoodsRoad::Phone:
            m_pOwner->duihuanGoodId(static_cast<int>(goods->dwGoodsID));
            break;
        case exchangerules::GoodsRoad::None:
            break;
    }
}

// ---- The phone dialog -------------------------------------------------------------------

bool duihuanqueren::init(int goodsId) {
    m_nGoodsId = goodsId;
    DialogFrameStyle style;
    style.panelSize = {kPhonePanelWidth, kPhonePanelHeight};
    // The same pair is given to the submit button below, so focus starts there and not on the
    // phone box, which is entered under 0, 1.
    style.defaultFocus = {1, 1};
    if (!initFrame(style)) {
        return false;
    }
    eng::Node* panel = getPanel();
    if (auto* title = eng::Sprite::create("image/Shop/dhqr.png")) {
        title->setAnchorPoint({0.5f, 1.f});
        title->setPosition({kPhonePanelWidth / 2, kPhonePanelHeight - 30.f});
        panel->addChild(title);
    }
    if (auto* caption = eng::Sprite::create("image/Shop/wz.png")) {
        caption->setPosition({kPhonePanelWidth / 2 - 152.f, kPhonePanelHeight / 2 + 24.f});
        panel->addChild(caption);
    }
    eng::NineSlice* back = eng::NineSlice::create("image/selfinfo/d1.png", {0, 0, 85, 51}, {20, 10, 6, 10});
    m_pPhoneBox = eng::EditBox::create({311.f, 51.f}, back);
    if (m_pPhoneBox != nullptr) {
        m_pPhoneBox->setPosition({kPhonePanelWidth / 2 + 114.f, kPhonePanelHeight / 2 + 24.f});
        m_pPhoneBox->setFont(kFont, 30.f);
        m_pPhoneBox->setFontColor({255, 255, 255});
        m_pPhoneBox->setPlaceHolder(exchangerules::TEXT_PHONE_HOLDER);
        m_pPhoneBox->setPlaceholderFontColor({120, 131, 136});
        m_pPhoneBox->setMaxLength(static_cast<int>(exchangerules::PHONE_MAX_BYTES));
        m_pPhoneBox->setReturnType(eng::EditBoxReturnType::Go);
        m_pPhoneBox->setDelegate(this);
        // The box takes no touches by itself; the dialog's onTouch methods pass them on to it.
        m_pPhoneBox->setTouchEnabled(false);
        panel->addChild(m_pPhoneBox, 1);
        getFocusItem()->AddTVFocusItemArray(0, 1, this, m_pPhoneBox,
                                            TV_CALLFUNC_SELECTOR(duihuanqueren::onEditBoxFocus));
    }
    AddButton(panel, "image/Shop/dh.png", {kPhonePanelWidth / 2, 80.f},
              BUTTON_CLICK(duihuanqueren::onClicktijiao), 1, 1);
    return true;
}

void duihuanqueren::onEditBoxFocus() {
    if (m_pPhoneBox != nullptr) {
        m_pPhoneBox->beginEditing();
    }
}

// Cuts the text to PHONE_MAX_BYTES after each change. The text is set again only when the cut
// altered it, so a further change notice caused by setText would find nothing left to cut and end
// there.
void duihuanqueren::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    const std::string cut = exchangerules::CutPhone(text);
    if (cut != text) {
        box->setText(cut);
    }
}

// A refused number leaves the dialog open with a toast, so the player can correct it. A sent one
// does not close it here either: that is left to DuihuanLayer::ClearWnd.
void duihuanqueren::onClicktijiao() {
    const std::string phone = m_pPhoneBox != nullptr ? m_pPhoneBox->getText() : std::string();
    if (!exchangerules::PhoneValid(phone)) {
        ShowToast(exchangerules::TEXT_BAD_PHONE);
        return;
    }
    // duihuanGoodId adds this dialog directly to the DuihuanLayer, and the request depends on
    // that: under another parent the cast gives nullptr and nothing is sent.
    if (auto* exchange = dynamic_cast<DuihuanLayer*>(getParent())) {
        exchange->onRequestExchange(m_nGoodsId, phone.c_str());
    }
}

bool duihuanqueren::onTouchBegan(eng::Touch* touch) {
    if (m_pPhoneBox != nullptr) {
        m_pPhoneBox->onTouchBegan(touch);
    }
    // True even without a phone box, so the dialog claims the touch and gets its moves and its
    // end.
    return true;
}

void duihuanqueren::onTouchMoved(eng::Touch* touch) {
    if (m_pPhoneBox != nullptr) {
        m_pPhoneBox->onTouchMoved(touch);
    }
}

void duihuanqueren::onTouchEnded(eng::Touch* touch) {
    if (m_pPhoneBox != nullptr) {
        m_pPhoneBox->onTouchEnded(touch);
    }
}

// ---- The exchange dialog ---------------------------------------------------------------

void DuihuanLayer::Register() {
    CLobbyScene::RegisterService(LobbyService::Exchange, &OpenExchange);
}

bool DuihuanLayer::init() {
    DialogFrameStyle style;
    style.panelSize = {kPanelWidth, kPanelHeight};
    style.title = "image/Shop/duihuanhf.png";
    style.scaleWhole = true;
    if (!initFrame(style)) {
        return false;
    }
    eng::Node* panel = getPanel();
    if (SpriteButton* record = AddButton(panel, "image/Shop/duihuanjilu.png", {170.f, 60.f},
                                         BUTTON_CLICK(DuihuanLayer::onClickRecord), -1, -1, 1.f, 2)) {
        record->setVisible(false);
    }
    // The band leaves 20 on either side of the panel: 685 - 40 = 645. The stencil is 10 narrower,
    // 635, and its clip node is shifted by 5, so the text is cut off 5 short of both band edges.
    const float bandWidth = kPanelWidth - 40.f;
    eng::LayerColor* band = eng::LayerColor::create(eng::Color4B(0, 0, 0, 153), bandWidth, 40.f);
    if (band != nullptr) {
        band->setPosition({20.f, 30.f});
        // Stays hidden until onUpdateRecord has a text to show.
        band->setVisible(false);
        panel->addChild(band, 10);
        m_pRollBand = band;
        eng::DrawNode* stencil = eng::DrawNode::create();
        if (stencil != nullptr) {
            stencil->drawRect({0.f, 0.f, bandWidth - 10.f, 40.f}, eng::Color4B(255, 255, 255, 255));
        }
        eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
        if (clip != nullptr) {
            clip->setPosition({5.f, 0.f});
            band->addChild(clip);
            m_pRollLabel = eng::Label::create("", kFont, 20.f);
            if (m_pRollLabel != nullptr) {
                m_pRollLabel->setAnchorPoint({0.f, 0.5f});
                m_pRollLabel->setPosition({eng::Director::shared().getWinSize().width - 100.f, 20.f});
                clip->addChild(m_pRollLabel);
            }
        }
    }
    return true;
}

// With an empty list the strip is built later, when onReloadData is called; otherwise the list at
// hand is used and no new one is requested. The records are fetched on each entry in both cases.
void DuihuanLayer::onEnterTransitionDidFinish() {
    CDialogFrame::onEnterTransitionDidFinish();
    if (g_GlobalUnits.m_GoodsArray.GetCount() == 0) {
        if (CLobbyScene* lobby = FindLobby()) {
            lobby->onRequestGoodsList();
        }
    } else {
        onReloadData();
    }
    onLoadDuiHuanRecord();
}

void DuihuanLayer::onReloadData() {
    // A later goods list replaces the strip shown, focus cells and all.
    setStrip(DuihuanListView::create(g_GlobalUnits.m_GoodsArray.GetCount(), this), getPanel(),
             {kPanelWidth / 2 - payrules::EXCHANGE_STRIP.width / 2, kStripY});
}

void DuihuanLayer::ClearWnd() {
    // Removes the phone dialog only. The confirm box is a child of the lobby, so this call does
    // not reach it.
    removeChildByTag(TAG_PHONE_DIALOG);
}

void DuihuanLayer::duihuanGoodId(int goodsId) {
    m_nGoodsId = goodsId;
    // An earlier phone dialog goes first, so that a single child bears the tag by which ClearWnd
    // finds it.
    removeChildByTag(TAG_PHONE_DIALOG);
    if (duihuanqueren* phone = duihuanqueren::create(goodsId)) {
        addChild(phone, 5, TAG_PHONE_DIALOG);
    }
}

void DuihuanLayer::onRequestExchange(int goodsId, const char* phone) {
    if (CLobbyScene* lobby = FindLobby()) {
        lobby->onRequestExchangeGoodsbyID(goodsId, phone);
    }
}

void DuihuanLayer::onRequestExchangeScore(int goodsId) {
    // Must be stored before the box opens: the callback receives only the pressed button and reads
    // the goods from here.
    m_nGoodsId = goodsId;
    ShowMessageBox(exchangerules::TEXT_CONFIRM);
}

// The box is added to the lobby, not to this dialog, at z order 10, above the 5 that the dialog
// table gives the exchange. Without a lobby nothing opens.
void DuihuanLayer::ShowMessageBox(const char* text) {
    CLobbyScene* lobby = FindLobby();
    if (lobby == nullptr) {
        return;
    }
    ModalDialogLayer* box = ModalDialogLayer::create("image/UI/Msgbk.png");
    if (box == nullptr) {
        return;
    }
    box->setContentText(text, kConfirmTextSize, 0, 0);
    box->addButton("image/UI/btOk.png", "image/UI/btOk.png", "", uikit::kModalOkTag);
    box->addButton("image/UI/btClose.png", "image/UI/btClose.png", "", uikit::kModalCloseTag);
    box->setCallbackFunc(this, MODAL_CALLBACK(DuihuanLayer::ModalDialogbuttonCallback));
    lobby->addChild(box, kBoxZOrder, TAG_CONFIRM_BOX);
}

void DuihuanLayer::ModalDialogbuttonCallback(eng::Node* button) {
    // Only the OK button with a chosen id sends a request. The id is reset after either button:
    // with id 12, OK sends 12 and leaves -1, so a second call would send nothing.
    if (button != nullptr && button->getTag() == uikit::kModalOkTag && m_nGoodsId > 0) {
        // The score road sends no phone number: an empty, zero-filled field.
        onRequestExchange(m_nGoodsId, "");
    }
    m_nGoodsId = -1;
}

// ---- Records and the marquee --------------------------------------------------------------

void DuihuanLayer::onLoadDuiHuanRecord() {
    // Room for the longest case: 7 characters of "KindID=", up to 11 for a 32-bit number with its
    // sign, and the closing zero make 19.
    char body[24];
    std::snprintf(body, sizeof(body), "KindID=%d", payrules::KIND_ID);
    lobbyweb::Send(this, lobbyweb::UserServiceUrl() + payrules::PATH_EXCHANGE_RECORDS,
                   payrules::HTTP_TAG_EXCHANGE_LIST, body, &DuihuanLayer::onHttpRequestCompletedRecordList);
}

void DuihuanLayer::onHttpRequestCompletedRecordList(eng::HttpClient*, eng::HttpResponse* response) {
    // The reply can arrive after the dialog has left the stage, so it is dropped unless the dialog
    // is still running.
    if (!lobbyweb::LogReply(response) || !isRunning()) {
        return;
    }
    // False means that no row was usable; the marquee then stays as it was.
    if (exchangerules::ParseRecords(response->bodyView(), &m_records)) {
        onUpdateRecord();
    }
}

void DuihuanLayer::onUpdateRecord() {
    const std::string text = exchangerules::MarqueeText(m_records);
    // With no usable record the text is empty and the band stays as it is.
    if (text.size() <= 1 || m_pRollLabel == nullptr || m_pRollBand == nullptr) {
        return;
    }
    m_pRollBand->setVisible(true);
    m_pRollLabel->setPositionX(exchangerules::MARQUEE_START_X);
    m_pRollLabel->setString(text);
    // The scheduled RollText serves later texts too, so it is started once; a further update only
    // swaps the text and moves it back to the start.
    if (!m_bRolling) {
        m_bRolling = true;
        schedule(ENG_SCHEDULE(DuihuanLayer::RollText));
    }
}

// Runs each frame and ignores the elapsed time, so the text's speed follows the frame rate. The
// label's current width is passed along, since RollX needs it to see when the whole text has gone
// by.
void DuihuanLayer::RollText(float) {
    if (m_pRollLabel != nullptr) {
        m_pRollLabel->setPositionX(
            exchangerules::RollX(m_pRollLabel->getPositionX(), m_pRollLabel->getContentSize().width));
    }
}

// ---- Keys and touches ------------------------------------------------------------------

void DuihuanLayer::OnClickShopItem(int index) {
    if (getStrip() != nullptr) {
        getStrip()->OnClickItemID(index);
    }
}
