/*
 * Shows one advert in a fixed frame: a spinner and a loading text stand in it until the picture
 * arrives on a white panel that starts hidden. init builds the nodes and has to succeed before
 * onLoadData, which needs the picture node. onLoadData starts the download and names ImageDownLoad
 * as its callback, which stretches the picture to the panel and shows it. The spinner and the text
 * are not removed then; the panel simply covers them.
 */
#include "Views/Dialogs/AdvertLayer.h"

#include <cstdio>

#include "Common/AutoScreenSize.h"
#include "Common/FieldText.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/PayRules.h"
#include "Widgets/ImageDownloader.h"
#include "Widgets/SpriteImage.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/SpriteFrame.h"
#include "engine/text/Label.h"

namespace {

constexpr float kFrameWidth = 798.f;
constexpr float kFrameHeight = 481.f;

bool OpenAdvert(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, CGameADLayer::create(), LobbyService::Adverts, zOrder);
}

}  // namespace

void CGameADLayer::Register() {
    CLobbyScene::RegisterService(LobbyService::Adverts, &OpenAdvert);
}

bool CGameADLayer::init() {
    if (!initFrame(DialogFrameStyle::WithoutClose({0, 0}))) {
        return false;
    }
    eng::NineSlice* frame = eng::NineSlice::create("image/ad/btAdbg.png", {0, 0, 157, 159}, {50, 50, 57, 59});
    if (frame == nullptr) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    frame->setPreferredSize({kFrameWidth, kFrameHeight});
    frame->setPosition({win.width / 2, win.height / 2});
    frame->setScale(static_cast<float>(CAutoScreenSize::init()->m_dUniformScale));
    addChild(frame);
    if (auto* spinner = eng::Sprite::create("image/UI/loading.png")) {
        spinner->setPosition({kFrameWidth / 2, kFrameHeight / 2 + 50.f});
        spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 360.f)));
        frame->addChild(spinner);
    }
    if (auto* text = eng::Label::create("请稍候,活动内容加载中...", "simhei", 20.f)) {
        text->setPosition({kFrameWidth / 2, kFrameHeight / 2 - 40.f});
        frame->addChild(text);
    }
    m_pPanel = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), kPanelWidth, kPanelHeight);
    if (m_pPanel != nullptr) {
        // The position is the panel's lower left corner: x comes to 399 - 340 = 59, which leaves
        // 59 on both sides of the 798 wide frame. Its z order of 1 puts it above the spinner and
        // the text.
        m_pPanel->setPosition({kFrameWidth / 2 - kPanelWidth / 2, kFrameHeight / 2 - 135.f});
        m_pPanel->setVisible(false);
        frame->addChild(m_pPanel, 1);
        m_pPicture = CSpriteImage::create();
        if (m_pPicture != nullptr) {
            m_pPicture->setPosition({kPanelWidth / 2, kPanelHeight / 2});
            m_pPanel->addChild(m_pPicture);
        }
    }
    AddButton(frame, "image/ad/btKnow.png", {kFrameWidth / 2, 60.f}, BUTTON_CLICK(CGameADLayer::onClickOk), 0,
              0);
    return true;
}

void CGameADLayer::onLoadData(const tagGameAdInfo* advert) {
    if (advert == nullptr || m_pPicture == nullptr) {
        return;
    }
    // The longest name, with the id 4294967295, has 21 characters and fits the buffer.
    char name[64];
    std::snprintf(name, sizeof(name), "GameAD_%u.jpg", advert->dwAdID);
    m_fileName = name;
    const std::string url = FieldText(advert->szImageUrl, sizeof(advert->szImageUrl));
    if (CImageDownloader* downloader = CImageDownloader::create()) {
        downloader->SendHttpRequest(this, IMAGE_LOADED(CGameADLayer::ImageDownLoad), url.c_str(), m_pPicture,
                                    m_fileName.c_str());
    }
}

eng::Vec2 CGameADLayer::PictureScale(const eng::Size& picture) {
    // An empty size would divide by zero, so it keeps the scale 1. The axes are scaled separately
    // and the proportions may change: a 678 × 656 picture gets 1 and 328 / 656 = 0.5.
    if (picture.width <= 0.f || picture.height <= 0.f) {
        return {1.f, 1.f};
    }
    return {(kPanelWidth - 2.f) / picture.width, (kPanelHeight - 2.f) / picture.height};
}

void CGameADLayer::ImageDownLoad(eng::Node* node, eng::SpriteFrame* frame) {
    // Without a frame the panel stays hidden and the loading text remains in view.
    if (node == nullptr || frame == nullptr || m_pPicture == nullptr || m_pPanel == nullptr) {
        return;
    }
    m_pPicture->setSpriteFrame(frame);
    const eng::Vec2 scale = PictureScale(frame->getRect().size);
    m_pPicture->setScaleX(scale.x);
    m_pPicture->setScaleY(scale.y);
    m_pPanel->setVisible(true);
}

void CGameADLayer::onClickOk() {
    // The lobby is looked up while the dialog still stands in it; after CloseDialog only the local
    // pointer is used.
    CLobbyScene* lobby = FindLobby();
    CloseDialog();
    if (lobby != nullptr) {
        lobby->onShowGameADLayer();
    }
}
