/*
 * Fetches the ways to pay and shows them as cards that lead to the shop. init builds the frame and
 * starts the request; the reply handler then replaces the shared list in g_GlobalUnits and creates
 * the strip from its count. The cards read their names from that list by index, so it has to be
 * filled before the strip is created.
 */
#include "Views/Dialogs/ChoiceRecharge.h"

#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/PayOrder.h"
#include "Views/Dialogs/ShopLayer.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "engine/base/Log.h"
#include "engine/render/NineSlice.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kTag = "paytype";
constexpr float kPanelWidth = 906.f;
constexpr float kPanelHeight = 416.f;

bool OpenChoice(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, ChoiceRecharge::create(), LobbyService::PayTypeChoice, zOrder);
}

}  // namespace

eng::Sprite* ChargeListView::getSpriteByLevel(int index) {
    eng::Sprite* cell = eng::Sprite::create("image/Shop/kuang.png");
    if (cell == nullptr) {
        return nullptr;
    }
    const eng::Size size = cell->getContentSize();
    if (auto* picture = eng::Sprite::create(payrules::PayTypePicture(index))) {
        picture->setPosition({size.width / 2, size.height / 2 + 28.f});
        cell->addChild(picture);
    }
    // The strip knows only a count while the names sit in a global list, so the index and the slot
    // are both tested. A card without a row still shows its frame and picture.
    if (index < g_GlobalUnits.m_PayTypeArray.GetCount() && g_GlobalUnits.m_PayTypeArray[index] != nullptr) {
        const CMD_GP_ReqeustPayTypeResult* type = g_GlobalUnits.m_PayTypeArray[index];
        if (auto* name = eng::Label::create(FieldText(type->szPayTypeName, sizeof(type->szPayTypeName)),
                                            "simhei", 26.f)) {
            name->setColor({19, 25, 25});
            name->setPosition({103.f, 35.f});
            cell->addChild(name, 1);
        }
    }
    return cell;
}

void ChargeListView::OnClickItemID(int index) {
    if (index < 0) {
        return;
    }
    // The strip holds no pointer to the lobby, so it climbs its parents to find one. Without a
    // CLobbyScene above it, the tap does nothing.
    for (eng::Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (auto* lobby = dynamic_cast<CLobbyScene*>(node)) {
            CShopLayer::OpenOnLobby(*lobby, PayTypeOf(index));
            return;
        }
    }
}

void ChoiceRecharge::Register() {
    CLobbyScene::RegisterService(LobbyService::PayTypeChoice, &OpenChoice);
}

bool ChoiceRecharge::init() {
    DialogFrameStyle style;
    style.panelSize = {kPanelWidth, kPanelHeight};
    style.title = "image/Shop/cz.png";
    style.scaleWhole = true;
    if (!initFrame(style)) {
        return false;
    }
    // The dialog opens with no cards; they appear once the reply is accepted.
    onHttpRequestPayType();
    return true;
}

void ChoiceRecharge::onHttpRequestPayType() {
    // Without a user id nothing is sent, and the dialog stays open without a waiting notice.
    if (g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    ShowWaiting(payrules::TEXT_WAIT_PAY_TYPES);
    lobbyweb::Send(this, lobbyweb::PayServiceUrl() + payrules::PATH_REQUEST_PROCESS,
                   payrules::HTTP_TAG_PAY_TYPE, "m=GetAllPayType",
                   &ChoiceRecharge::onHttpRequestCompletedPayType);
}

void ChoiceRecharge::onHttpRequestCompletedPayType(eng::HttpClient*, eng::HttpResponse* response) {
    // Cleared before any test, so a failed reply also takes down the waiting notice.
    ClearNotice();
    // The reply can arrive after the dialog has left the running scene, and then the shared list
    // stays as it was.
    if (!lobbyweb::LogReply(response) || !isRunning()) {
        return;
    }
    const payrules::PayTypeReply reply = payrules::ParsePayTypes(response->bodyView());
    payorder::ToastRefusal(*this, reply, kTag);
    if (reply.fault != payrules::Fault::None) {
        return;
    }
    // Released only after the reply is accepted, so a refusal keeps the earlier list. Without this
    // call a second reply would append to the old rows.
    g_GlobalUnits.OnReleasePayType();
    for (const CMD_GP_ReqeustPayTypeResult& row : reply.rows) {
        // The array stores pointers and `reply` is local, so each row needs its own heap copy.
        g_GlobalUnits.m_PayTypeArray.Add(new CMD_GP_ReqeustPayTypeResult(row));
    }
    if (g_GlobalUnits.m_PayTypeArray.GetCount() > 0) {
        setStrip(ChargeListView::create(g_GlobalUnits.m_PayTypeArray.GetCount()), getPanel(),
                 {kPanelWidth / 2 - payrules::PAY_TYPE_STRIP.width / 2, 0.f});
    }
}
