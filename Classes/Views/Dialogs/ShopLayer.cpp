/*
 * Shows the shop's products over the lobby or a room and starts the payment for a tapped one. When
 * the opening transition ends, the dialog uses the rows already in `g_GlobalUnits.m_PayListArray`
 * or requests them; a failed or unparsable reply gives way to the built-in list. Fetched and
 * built-in rows both pass through `takeProducts`, which refills the shared array and then builds
 * the strip. Cells and taps carry only an index into that array, so it must be filled before a
 * strip is created. A tap reaches the dialog first, which hands it to the strip to choose the way
 * of paying.
 */
#include "Views/Dialogs/ShopLayer.h"

#include <cstdio>

#include "Common/AutoScreenSize.h"
#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "Platform/PluginChannel.h"
#include "Platform/WebView.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/PayOrder.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Views/Scenes/Lobbyscene/LobbyRules.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/NineSlice.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kTag = "shop";
constexpr float kPanelWidth = 685.f;
constexpr float kPanelHeight = 461.f;
constexpr unsigned char kShopDim = 204;
constexpr float kGlowTurnSeconds = 5.f;

bool OpenShop(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, CShopLayer::create(payrules::SHOP_PAY_TYPE), LobbyService::Shop,
                                   zOrder);
}

// The room's pay button: the same shop over the room.
bool OpenShopInRoom(CGameRoomScene& room, int zOrder) {
    CShopLayer* shop = CShopLayer::create(payrules::SHOP_PAY_TYPE);
    if (shop == nullptr) {
        return false;
    }
    room.addChild(shop, zOrder);
    return true;
}

}  // namespace

// ---- The strip ------------------------------------------------------------------------

CShopListView* CShopListView::create(int count, CShopLayer* owner) {
    // The new object holds one reference: success passes it to the autorelease pool, so the caller
    // must add the strip to a parent or retain it, and a failed `init` drops it at once.
    auto* view = new CShopListView();
    if (view->init(count, owner)) {
        view->autorelease();
        return view;
    }
    view->release();
    return nullptr;
}

bool CShopListView::init(int count, CShopLayer* owner) {
    // Stored before `initStrip` so that any cell built during it finds its owner; a cell built
    // without one gets no tap handler.
    m_pOwner = owner;
    return initStrip(payrules::SHOP_STRIP, count);
}

// Builds one product's cell. An index past the array's end or a null row gives the bare
// background, which is returned before the tap registration and so cannot be clicked.
eng::Sprite* CShopListView::getSpriteByLevel(int index) {
    const CMD_GT_RequestPayListResult* product =
        index < g_GlobalUnits.m_PayListArray.GetCount() ? g_GlobalUnits.m_PayListArray[index] : nullptr;
    eng::Sprite* cell = eng::Sprite::create("image/Shop/ShopItem.png");
    if (cell == nullptr || product == nullptr) {
        return cell;
    }
    const eng::Size size = cell->getContentSize();
    const eng::Vec2 centre{size.width / 2, size.height / 2};
    if (auto* glow = eng::Sprite::create("image/Shop/faguang.png")) {
        glow->setPosition(centre);
        // A full 360 degrees ends where it began, so the endless repeat shows no jump. The glow's
        // z order of -1 keeps it behind the cell's own picture.
        glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(kGlowTurnSeconds, 360.f)));
        cell->addChild(glow, -1);
    }
    if (auto* gold = eng::Sprite::create(payrules::GoldItemPicture(index))) {
        gold->setPosition(centre);
        cell->addChild(gold);
    }
    // The score is shown in units of ten thousand and the remainder is dropped: 125000 shows 12.
    // The number is anchored at its right edge and the unit picture at its left, 4 points apart,
    // so longer numbers grow to the left and never run into the unit.
    if (auto* beans = eng::CharMapLabel::create(std::to_string(product->dwBeanScore / 10000),
                                                "image/selfinfo/shuzilan.png", 18, 25, U'0')) {
        beans->setAnchorPoint({1.f, 0.f});
        beans->setPosition({size.width / 2 - 14.f, -45.f});
        cell->addChild(beans, 1);
    }
    if (auto* unit = eng::Sprite::create("image/Shop/wyb.png")) {
        unit->setAnchorPoint({0.f, 0.f});
        unit->setPosition({size.width / 2 - 10.f, -46.f});
        cell->addChild(unit, 1);
    }
    if (auto* tag = eng::Sprite::create("image/Shop/paynumbg.png")) {
        tag->setAnchorPoint({0.5f, 0.f});
        tag->setPosition({size.width / 2, -18.f});
        char price[32];
        // Two decimals are always printed, so an amount of 6 reads 6.00; `snprintf` cuts the text
        // to the buffer if it is longer.
        std::snprintf(price, sizeof(price), "%.02f", static_cast<double>(product->fAmount));
        if (auto* label = eng::Label::create(price, "simhei", 24.f, {100.f, 28.f}, eng::TextHAlignment::Left,
                                             eng::TextVAlignment::Center)) {
            label->setAnchorPoint({0.f, 0.5f});
            label->setPosition({60.f, 33.f});
            tag->addChild(label);
        }
        cell->addChild(tag, 1);
    }
    const std::string badge = payrules::VipBadgePicture(product->dwMemberOrder, product->dwMemberDay);
    if (!badge.empty()) {
        if (auto* vip = eng::Sprite::create(badge)) {
            vip->setAnchorPoint({0.f, 0.f});
            vip->setPosition({size.width - 85.f, size.height - 35.f});
            cell->addChild(vip, 2);
        }
    }
    // Registers the cell under its index for both click and focus, with the same index handed back
    // to the dialog's handlers. Cell 0 also becomes the default focus, named by the pair 0 and 1
    // it was registered with.
    if (m_pOwner != nullptr && m_pOwner->getFocusItem() != nullptr) {
        m_pOwner->getFocusItem()->AddTVFocusItemArrayN(index, 1, m_pOwner, cell,
                                                       TV_INDEX_SELECTOR(CShopLayer::OnClickShopItem), index,
                                                       TV_INDEX_SELECTOR(CShopLayer::OnFocusShopItem));
        if (index == 0) {
            m_pOwner->getFocusItem()->SetDefaultFocusState(0, 1);
        }
    }
    return cell;
}

// Pays for the product at `index`. The row is looked up again at the tap because the shared array
// can be refilled after the cells were built. A product id must lie between 1 and 2147483647, the
// positive range of a signed 32-bit number; others are ignored.
void CShopListView::OnClickItemID(int index) {
    if (index < 0 || index >= g_GlobalUnits.m_PayListArray.GetCount()) {
        return;
    }
    const CMD_GT_RequestPayListResult* product = g_GlobalUnits.m_PayListArray[index];
    if (product == nullptr || product->dwPayProductID == 0 || product->dwPayProductID > 0x7FFFFFFFu) {
        return;
    }
    // Must be set before the order road is taken: `onHttpRequestShopOrderNumber` gets no index and
    // finds the product through this field.
    m_nTapped = index;
    if (payrules::ChooseRoad(PluginChannel::getInstance()->getCustomParam()) == payrules::PayRoad::Order) {
        onHttpRequestShopOrderNumber(static_cast<int>(product->dwDisplayIndex),
                                     static_cast<int>(product->dwCardType));
        return;
    }
    // Only the web road checks for a signed-in user here. The page itself is addressed with the
    // game id, not the user id tested above it.
    if (g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    if (CWebView* view = CWebView::create()) {
        view->opendURL(payrules::WebPayPageUrl(lobbyweb::PayServiceUrl(), g_GlobalUnits.m_dwGameID,
                                               product->dwPayProductID));
    }
}

// Takes the name and price from the last tapped row, while the display index and card type come
// from the caller, so both must describe the same product. Before the first tap `m_nTapped` is -1
// and nothing is sent.
void CShopListView::onHttpRequestShopOrderNumber(int displayIndex, int cardType) {
    if (m_nTapped < 0 || m_nTapped >= g_GlobalUnits.m_PayListArray.GetCount()) {
        return;
    }
    const CMD_GT_RequestPayListResult* product = g_GlobalUnits.m_PayListArray[m_nTapped];
    payorder::RequestOrder(m_pOwner, static_cast<uint32_t>(cardType), static_cast<uint32_t>(displayIndex),
                           FieldText(product->szProductName, sizeof(product->szProductName)),
                           product->fAmount);
}

// ---- The dialog -----------------------------------------------------------------------

CShopLayer* CShopLayer::create(int payTypeId) {
    auto* layer = new CShopLayer();
    if (layer->init(payTypeId)) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

// Unlike `OpenShop`, which is given a z order and uses the fixed pay type, this takes the pay type
// from the caller and the z order from the dialog table.
bool CShopLayer::OpenOnLobby(CLobbyScene& lobby, int payTypeId) {
    return dialogs::AddLobbyDialog(lobby, create(payTypeId), LobbyService::Shop,
                                   dialogs::PlaceOf(LobbyService::Shop).z);
}

void CShopLayer::Register() {
    CLobbyScene::RegisterService(LobbyService::Shop, &OpenShop);
    CGameRoomScene::RegisterDialog(RoomDialog::Shop, &OpenShopInRoom);
}

// Only builds the frame and keeps the pay type; the products wait for
// `onEnterTransitionDidFinish`.
bool CShopLayer::init(int payTypeId) {
    m_nPayTypeId = payTypeId;
    DialogFrameStyle style;
    style.dimOpacity = kShopDim;
    style.panelSize = {kPanelWidth, kPanelHeight};
    style.title = "image/Shop/Title.png";
    style.scaleWhole = true;
    if (!initFrame(style)) {
        return false;
    }
    if (SpriteButton* record = AddButton(getPanel(), "image/Shop/duihuanjilu.png", {170.f, 60.f},
                                         BUTTON_CLICK(CShopLayer::onClickRecord), -1, -1, 1.f, 2)) {
        record->setVisible(false);
    }
    return true;
}

void CShopLayer::onEnterTransitionDidFinish() {
    CDialogFrame::onEnterTransitionDidFinish();
    // A pay type below 1 loads nothing, and an existing strip is kept, so entering the scene again
    // neither builds a second one nor repeats the request.
    if (m_nPayTypeId < 1 || getStrip() != nullptr) {
        return;
    }
    if (g_GlobalUnits.m_PayListArray.GetCount() > 0) {
        // The products of an earlier opening, whatever pay type they were for.
        buildStrip(kFetchedStripY);
    } else {
        onHttpRequestShopList();
    }
}

void CShopLayer::onHttpRequestShopList() {
    if (g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    // The notice stays up until `onHttpRequestCompletedShopList` clears it, which is why the user
    // check comes first: returning after this line would leave it with no reply to wait for.
    ShowWaiting(payrules::TEXT_WAIT_PRODUCTS);
    lobbyweb::Send(this, lobbyweb::PayServiceUrl() + payrules::PATH_REQUEST_PROCESS,
                   payrules::HTTP_TAG_PAY_LIST, payrules::ProductListBody(m_nPayTypeId).c_str(),
                   &CShopLayer::onHttpRequestCompletedShopList);
}

// Clears the notice before any early return, whatever the outcome. A dialog that has left the
// scene ignores the reply. Faults that `FallsBack` does not accept go on to `takeProducts`, which
// shows no built-in products for them.
void CShopLayer::onHttpRequestCompletedShopList(eng::HttpClient*, eng::HttpResponse* response) {
    ClearNotice();
    if (!isRunning()) {
        return;
    }
    if (!lobbyweb::LogReply(response)) {
        LoadShopListFromLocal();
        return;
    }
    const payrules::ProductReply reply = payrules::ParseProductList(response->bodyView());
    if (payrules::FallsBack(reply.fault)) {
        ENG_LOGW(kTag, "GetParseError: the product list is not JSON");
        LoadShopListFromLocal();
        return;
    }
    takeProducts(reply, kFetchedStripY);
}

void CShopLayer::LoadShopListFromLocal() {
    ENG_LOGI(kTag, "result buffer: %s", payrules::BuiltInProductList().c_str());
    // The built-in list goes through the same parser as a reply and must keep that format. Its
    // strip sits at y 82 instead of 0.
    takeProducts(payrules::ParseProductList(payrules::BuiltInProductList()), kBuiltInStripY);
}

void CShopLayer::takeProducts(const payrules::ProductReply& reply, float y) {
    // Called before the fault check so that a refusal can still be told to the player. On a fault
    // the rows already in the client state stay untouched.
    payorder::ToastRefusal(*this, reply, kTag);
    if (reply.fault != payrules::Fault::None) {
        return;
    }
    // The old rows go first, or the new ones would be appended to them. Each row is then copied to
    // the heap, since the array outlives `reply`. An empty list builds no strip.
    g_GlobalUnits.OnReleasePayList();
    for (const CMD_GT_RequestPayListResult& row : reply.rows) {
        g_GlobalUnits.m_PayListArray.Add(new CMD_GT_RequestPayListResult(row));
    }
    if (g_GlobalUnits.m_PayListArray.GetCount() > 0) {
        buildStrip(y);
    }
}

void CShopLayer::buildStrip(float y) {
    // The x value is the strip's left edge, half its width left of the panel's middle at 342.5,
    // which centres it.
    setStrip(CShopListView::create(g_GlobalUnits.m_PayListArray.GetCount(), this), getPanel(),
             {kPanelWidth / 2 - payrules::SHOP_STRIP.width / 2, y});
}

void CShopLayer::OnClickShopItem(int index) {
    if (index <= payrules::FOCUS_LAST_INDEX && getStrip() != nullptr) {
        getStrip()->OnClickItemID(index);
    }
}

void CShopLayer::onClickClose() {
    // Refreshes the score only when no game server is current. The flag is set before the request
    // so that it is already in place when the reply arrives.
    if (g_GlobalUnits.m_pCurrentServer == nullptr) {
        if (CLobbyScene* lobby = FindLobby()) {
            // The refreshed balances reach the lobby without opening the bank.
            g_GlobalUnits.m_bShopRefreshScore = 1;
            lobby->onRequestRefrushScore();
        }
    }
    CloseDialog();
}
