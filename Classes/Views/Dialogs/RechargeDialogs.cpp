/*
 * Implements two independent dialogs that talk to the pay service. The history dialog draws its
 * table straight from a record list in the global client state: it posts the account name,
 * replaces that list with the parsed reply and reloads. The offer dialog follows one of two roads
 * picked from the channel's parameter, either asking the server whether the gift is open and then
 * ordering it, or opening a web pay page. Closing the offer opens a further pay dialog before it
 * goes away.
 */
#include "Views/Dialogs/RechargeDialogs.h"

#include <cstdio>
#include <cstring>

#include "Common/AutoScreenSize.h"
#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "Platform/PluginChannel.h"
#include "Platform/WebView.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/PayOrder.h"
#include "Views/Dialogs/PayRules.h"
#include "Views/Dialogs/ServiceDialogs.h"
#include "Views/Dialogs/ServiceRules.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"

namespace {

bool OpenHistory(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, ChargeCheck::create(), SubDialog::HelpRechargeHistory);
}

bool OpenFirstRecharge(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, firstCz::create(), LobbyService::FirstRecharge, zOrder);
}

// The account as the client state holds it, up to its NUL.
std::string AccountName() {
    const char* field = g_GlobalUnits.m_szAccounts;
    // strnlen stops at the array's size, so an account that fills the whole field without a NUL is
    // still read within bounds.
    return std::string(field, strnlen(field, sizeof(g_GlobalUnits.m_szAccounts)));
}

}  // namespace

// ---- Recharge history -------------------------------------------------------------

ChargeCheck* ChargeCheck::create() {
    return eng::makeAutoreleased<ChargeCheck>();
}

void ChargeCheck::Register() {
    dialogs::RegisterSubDialog(SubDialog::HelpRechargeHistory, &OpenHistory);
}

bool ChargeCheck::init() {
    DialogFrameStyle style;
    style.panelSize = {kFrameWidth, kFrameHeight};
    style.title = "image/GameHelp/czjl.png";
    style.closeFocus = {-1, -1};  // no focus grid
    style.listenKeys = false;
    if (!initFrame(style)) {
        return false;
    }
    LoadSources();
    return true;
}

void ChargeCheck::LoadSources() {
    eng::NineSlice* frame = getPanel();
    if (eng::NineSlice* inner =
            eng::NineSlice::create("image/GameHelp/d.png", {0, 0, 112, 128}, {20, 60, 72, 48})) {
        inner->setPreferredSize({570.f, 296.f});
        inner->setPosition({304.f, 177.f});
        frame->addChild(inner, 1);
    }
    // The heads are placed in the panel's units, with the middle one close to half of the 611-wide
    // frame.
    const struct {
        const char* text;
        float x;
    } heads[] = {{"秋豆", 95.f}, {"金额", 304.f}, {"日期", 509.f}};
    for (const auto& head : heads) {
        if (eng::Label* label = eng::Label::create(head.text, "simhei", 24.f)) {
            label->setPosition({head.x, 301.f});
            frame->addChild(label, 2);
        }
    }
    setContentSize({kCellWidth, kTableHeight});
    // With 245 units of height and 37 per row, a little over six rows show at once and the rest
    // are reached by scrolling.
    m_pTableView = eng::TableView::create(this, {kCellWidth, kTableHeight});
    if (m_pTableView != nullptr) {
        m_pTableView->setDirection(eng::ScrollDirection::Vertical);
        m_pTableView->setVerticalFillOrder(eng::TableFillOrder::TopDown);
        m_pTableView->setTouchPriority(uikit::kModalTouchPriority - 1);
        m_pTableView->setPosition({20.f, 35.f});
        frame->addChild(m_pTableView, 3);
        // Rows that the shared list already holds are drawn at once; the reply to the request
        // below replaces them.
        m_pTableView->reloadData();
    }
    onHttpRequestPayRecord();
}

void ChargeCheck::onHttpRequestPayRecord() {
    // Checked before the waiting notice goes up, because without a request there would be no reply
    // to take it down.
    if (g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    ShowWaiting(servicerules::TEXT_WAIT_PAY_RECORD);
    const std::string body = servicerules::PayRecordBody(AccountName());
    lobbyweb::Send(this, lobbyweb::PayServiceUrl() + payrules::PATH_REQUEST_PROCESS,
                   servicerules::HTTP_TAG_PAY_RECORD, body.c_str(),
                   &ChargeCheck::onHttpRequestCompletedPayRecord);
}

void ChargeCheck::onHttpRequestCompletedPayRecord(eng::HttpClient*, eng::HttpResponse* response) {
    // The notice is cleared before the reply is judged, so a failed request ends the waiting as
    // well.
    ClearNotice();
    if (!lobbyweb::LogReply(response)) {
        return;
    }
    const std::vector<CMD_GT_RequestPayRecord> rows = servicerules::ParsePayRecords(response->bodyView());
    // The list is emptied before it is filled, so opening the history twice does not show the rows
    // twice.
    g_GlobalUnits.OnReleasePayRecordList();
    for (const CMD_GT_RequestPayRecord& row : rows) {
        // The list holds raw pointers, so each row is copied to the heap. The copies outlive this
        // dialog and stay until the list is released.
        g_GlobalUnits.m_PayRecordArray.Add(new CMD_GT_RequestPayRecord(row));
    }
    // The reply can arrive after the dialog has left the running scene; the shared list is updated
    // even then, but the table is left alone.
    if (!rows.empty() && m_pTableView != nullptr && isRunning()) {
        m_pTableView->reloadData();
        // The table was first loaded empty: its first row goes to the top.
        m_pTableView->setContentOffset(m_pTableView->minContainerOffset());
    }
}

unsigned ChargeCheck::numberOfCellsInTableView(eng::TableView*) {
    // The count is read live from the shared list, so a change to that list needs a reloadData to
    // keep the table in step.
    return static_cast<unsigned>(g_GlobalUnits.m_PayRecordArray.GetCount());
}

eng::Size ChargeCheck::cellSizeForTable(eng::TableView*) {
    return {kCellWidth, kCellHeight};
}

eng::TableCell* ChargeCheck::tableCellAtIndex(eng::TableView* table, unsigned index) {
    eng::TableCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = eng::TableCell::create();
    } else {
        // A reused cell still carries the background and labels of its former row, which would
        // show through under the new ones.
        cell->removeAllChildrenWithCleanup(true);
    }
    const int i = static_cast<int>(index);
    // The list is shared and can shrink between reloads, so an index past its end gets an empty
    // cell, not a null one.
    if (i >= g_GlobalUnits.m_PayRecordArray.GetCount() ||
        g_GlobalUnits.m_PayRecordArray.GetAt(i) == nullptr) {
        return cell;
    }
    const CMD_GT_RequestPayRecord& record = *g_GlobalUnits.m_PayRecordArray.GetAt(i);
    if (eng::Sprite* row = eng::Sprite::create("image/GameHelp/qiandi.png")) {
        row->setPosition({280.f, 10.f});
        row->setScaleX(3.634f);
        // Rows 0, 2 and 4 get the pink tint, while rows 1, 3 and 5 keep the picture's own colours.
        row->setColor(i % 2 == 1 ? eng::Color3B{255, 255, 255} : eng::Color3B{247, 207, 210});
        cell->addChild(row, 0);
    }
    // Each x is a left edge, because the labels are anchored at their lower left corner. The
    // amount box runs from 270 to 380 and ends exactly where the date box begins, so widening one
    // means moving the other.
    const struct {
        std::string text;
        eng::Size box;
        float x;
    } labels[] = {
        {std::to_string(record.nBeanScore), {166.f, 22.f}, 30.f},
        {servicerules::AmountText(record.fRechargeAmount), {110.f, 22.f}, 270.f},
        {FieldText(record.szCreateDate, sizeof(record.szCreateDate)), {250.f, 22.f}, 380.f},
    };
    for (const auto& l : labels) {
        if (eng::Label* label = eng::Label::create(l.text, "simhei", 18.f, l.box, eng::TextHAlignment::Left,
                                                   eng::TextVAlignment::Center)) {
            label->setAnchorPoint({0.f, 0.f});
            label->setPosition({l.x, 0.f});
            cell->addChild(label, 1);
        }
    }
    return cell;
}

// ---- First-recharge offer ---------------------------------------------------------

firstCz* firstCz::create() {
    return eng::makeAutoreleased<firstCz>();
}

void firstCz::Register() {
    CLobbyScene::RegisterService(LobbyService::FirstRecharge, &OpenFirstRecharge);
}

bool firstCz::init() {
    if (!initFrame(PictureDialogStyle())) {
        return false;
    }
    LoadSources();
    return true;
}

void firstCz::LoadSources() {
    const eng::Size win = eng::Director::shared().getWinSize();
    eng::Sprite* picture = AddCentredPicture(*this, "image/firstcharge/JMd.png");
    if (picture == nullptr) {
        return;
    }
    const eng::Size size = picture->getContentSize();
    setScale(static_cast<float>(CAutoScreenSize::init()->m_dUniformScale));
    // The close button hangs on the dialog and is placed in window units, 4 left of the picture's
    // right edge and 60 below its top. The recharge button hangs on the picture, so its place is
    // counted from the picture's own lower left corner.
    AddButton(this, "image/firstcharge/TBgb.png",
              {win.width / 2 + size.width / 2 - 4.f, win.height / 2 + size.height / 2 - 60.f},
              BUTTON_CLICK(firstCz::onClickClose), 0, 0, 1.f, 2);
    AddButton(picture, "image/firstcharge/TBcz.png", {size.width / 2, 45.f},
              BUTTON_CLICK(firstCz::onClickFirstC), 1, 0, 1.f, 2);
}

void firstCz::onClickFirstC() {
    // The order road checks the log-on inside onRequestFirstRecharge; the web road has to check it
    // here before it opens the page.
    if (payrules::ChooseRoad(PluginChannel::getInstance()->getCustomParam()) == payrules::PayRoad::Order) {
        onRequestFirstRecharge();
        return;
    }
    if (g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    if (CWebView* view = CWebView::create()) {
        view->opendURL(payrules::WebPayPageUrl(lobbyweb::PayServiceUrl(), g_GlobalUnits.m_dwGameID,
                                               servicerules::FIRST_RECHARGE_WEB_SHOP));
    }
}

void firstCz::onRequestFirstRecharge() {
    if (g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    const std::string body = "UserID=" + std::to_string(g_GlobalUnits.m_dwUserID);
    lobbyweb::Send(this, lobbyweb::PayServiceUrl() + servicerules::PATH_FIRST_RECHARGE,
                   servicerules::HTTP_TAG_FIRST_PAY, body.c_str(), &firstCz::onHttpRequestFirstCompleted);
}

void firstCz::onHttpRequestFirstCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    // LogReply runs first, so a late reply is still logged, but once the dialog has left the
    // running scene it orders nothing.
    if (!lobbyweb::LogReply(response) || !isRunning()) {
        return;
    }
    // However many rows say so, the gift is ordered once.
    if (servicerules::FirstRechargeOpen(response->bodyView())) {
        onHttpRequestShopOrderNumber();
    }
}

void firstCz::onHttpRequestShopOrderNumber() {
    // The callback captures nothing, so it does not depend on this dialog being alive when the
    // order number arrives. It passes the number on to the plugin channel.
    payorder::RequestOrder(
        this, servicerules::FIRST_RECHARGE_CARD_TYPE, servicerules::FIRST_RECHARGE_DISPLAY_INDEX,
        [](const std::string& order) { PluginChannel::getInstance()->onRequestPayByIDFirst(order); });
}

void firstCz::onClickClose() {
    // The parent is read before CloseDialog, while the dialog is still attached. If it is not a
    // lobby, the cast gives null and the dialog just closes.
    if (auto* lobby = dynamic_cast<CLobbyScene*>(getParent())) {
        // The web-page road leads to the pay-type choice and the order road to the shop, using the
        // same test as the recharge button.
        const bool own = payrules::ChooseRoad(PluginChannel::getInstance()->getCustomParam()) ==
                         payrules::PayRoad::WebPage;
        const LobbyService payDialog = own ? LobbyService::PayTypeChoice : LobbyService::Shop;
        // A service with no registered opener yields null, and the player then gets a toast in
        // place of the dialog.
        if (LobbyServiceOpener opener = CLobbyScene::ServiceOpener(payDialog)) {
            opener(*lobby, kPayDialogZOrder);
        } else {
            lobby->ShowToast(dialogs::kTextNotOpenYet);
        }
    }
    CloseDialog();
}
