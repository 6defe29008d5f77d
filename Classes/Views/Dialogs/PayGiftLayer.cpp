/*
 * Builds the lobby's two gift dialogs and registers an opener for each, so the lobby can create
 * them by service id. Both draw one background picture at the window centre and hang their buttons
 * on it, so the button positions are in the picture's own unscaled coordinates. The gift pack's
 * button goes straight to the pay service through payorder, while the daily gift's button hands
 * the claim to the lobby. Closing the daily gift also passes control back to the lobby for its
 * adverts.
 */
#include "Views/Dialogs/PayGiftLayer.h"

#include "Common/AutoScreenSize.h"
#include "Common/GlobalUnits.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/PayOrder.h"
#include "Views/Dialogs/PayRules.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"

namespace {

constexpr const char* kTag = "gift";

// The picture of a gift dialog at the window centre, at the screen scale.
eng::Sprite* Picture(eng::Node* dialog, const char* file) {
    eng::Sprite* picture = eng::Sprite::create(file);
    if (picture == nullptr) {
        return nullptr;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    picture->setPosition({win.width / 2, win.height / 2});
    picture->setScale(static_cast<float>(CAutoScreenSize::init()->m_dUniformScale));
    dialog->addChild(picture);
    return picture;
}

bool OpenPayGift(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, CPayGiftLayer::create(), LobbyService::PayGift, zOrder);
}

bool OpenDailyGift(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, CGetPayGiftLayer::create(), LobbyService::DailyGift, zOrder);
}

}  // namespace

// ---- Gift pack --------------------------------------------------------------------------

void CPayGiftLayer::Register() {
    CLobbyScene::RegisterService(LobbyService::PayGift, &OpenPayGift);
}

// The default focus {5, 2} is the cell given to the buy button below, so the remote's enter key
// starts on buying rather than on closing, which is cell {5, 1}.
bool CPayGiftLayer::init() {
    if (!initFrame(DialogFrameStyle::WithoutClose({5, 2}))) {
        return false;
    }
    eng::Sprite* picture = Picture(this, "image/PayGift/GiftBg.png");
    if (picture == nullptr) {
        return false;
    }
    const eng::Size size = picture->getContentSize();
    AddButton(picture, "image/PayGift/btCloseButton.png", {size.width - 20.f, size.height - 70.f},
              BUTTON_CLICK(CPayGiftLayer::onClickClose), 5, 1);
    m_pBuyButton = AddButton(picture, "image/PayGift/btGet.png", {size.width / 2, 20.f},
                             BUTTON_CLICK(CPayGiftLayer::onClickPay), 5, 2);
    return true;
}

void CPayGiftLayer::onClickPay() {
    onHttpRequestShopOrderNumber(payrules::GIFT_PACK_DISPLAY_INDEX, payrules::GIFT_PACK_CARD_TYPE);
}

// Takes the display index first, while RequestOrder takes the card type first, so the two are
// swapped on the way. For the gift pack, index 1 and card type 10 become
// "GameCardType=10&DisplayIndex=1" in the request body.
void CPayGiftLayer::onHttpRequestShopOrderNumber(int displayIndex, int cardType) {
    payorder::RequestOrder(this, static_cast<uint32_t>(cardType), static_cast<uint32_t>(displayIndex),
                           payrules::GIFT_PACK_NAME, payrules::GIFT_PACK_PRICE);
}

void CPayGiftLayer::TVkeyArrowClicked(int code) {
    static constexpr const char* kNames[] = {"左", "shang", "you", "xia"};
    // Codes 4 to 7 map to kNames[0] to kNames[3], so code 6 logs "you". The range check keeps the
    // index inside the array; the base class gets the key whatever its code.
    if (code >= 4 && code <= 7) {
        ENG_LOGI(kTag, "%s", kNames[code - 4]);
    }
    CDialogFrame::TVkeyArrowClicked(code);
}

// ---- Daily gift ---------------------------------------------------------------------------

void CGetPayGiftLayer::Register() {
    CLobbyScene::RegisterService(LobbyService::DailyGift, &OpenDailyGift);
}

bool CGetPayGiftLayer::init() {
    // The remote reaches the claim (the default) and the close button.
    if (!initFrame(DialogFrameStyle::WithoutClose({1, 0}))) {
        return false;
    }
    eng::Sprite* picture = Picture(this, "image/PayGift/GetGiftBg.png");
    if (picture == nullptr) {
        return false;
    }
    const eng::Size size = picture->getContentSize();
    AddButton(picture, "image/PayGift/btCloseButton.png", {size.width - 20.f, size.height - 70.f},
              BUTTON_CLICK(CGetPayGiftLayer::onClickClose), 0, 0);
    // The file name has a blank before ".png".
    m_pClaimButton = AddButton(picture, "image/PayGift/btlinquGift .png", {size.width / 2, 20.f},
                               BUTTON_CLICK(CGetPayGiftLayer::onClickGet), 1, 0);
    if (m_pClaimButton != nullptr) {
        m_pClaimButton->setTag(TAG_CLAIM_BUTTON);
    }
    // The count is read once, when the dialog is built. The digit sheet has cells of 31 by 40 that
    // start at '0'. A missing sheet costs just the number, not the dialog.
    m_pCountLabel = eng::CharMapLabel::create(std::to_string(g_GlobalUnits.m_nPayGiftCount),
                                              "image/PayGift/lastnumber.png", 31, 40, U'0');
    if (m_pCountLabel != nullptr) {
        m_pCountLabel->setAnchorPoint({0.5f, 0.5f});
        m_pCountLabel->setPosition({325.f, size.height - 132.f});
        picture->addChild(m_pCountLabel);
    }
    return true;
}

// Sends the request through the lobby and leaves the dialog open; nothing is closed or counted
// down at this point.
void CGetPayGiftLayer::onClickGet() {
    if (CLobbyScene* lobby = FindLobby()) {
        lobby->onRequestGetPayGift();
    }
}

void CGetPayGiftLayer::onClickClose() {
    // The lobby is looked up before CloseDialog, while this dialog is still in place. The adverts
    // come after the close and use the saved pointer.
    CLobbyScene* lobby = FindLobby();
    CloseDialog();
    if (lobby != nullptr) {
        lobby->onLoadGameAD();
    }
}
