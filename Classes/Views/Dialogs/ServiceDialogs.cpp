#include "Views/Dialogs/ServiceDialogs.h"

#include <cstring>

#include "Common/AutoScreenSize.h"
#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "GlobalDef/CMD_ToolServer.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/ServiceRules.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kTag = "service";

bool OpenRatingPrompt(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, IOSGameHaoPinLayer::create(), LobbyService::RatingPrompt, zOrder);
}

bool OpenFeedback(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, fanKui::create(), SubDialog::HelpFeedback);
}

}  // namespace

DialogFrameStyle PictureDialogStyle() {
    DialogFrameStyle style;
    style.defaultFocus = {1, 0};
    return style;
}

eng::Sprite* AddCentredPicture(eng::Node& dialog, const char* file) {
    eng::Sprite* picture = eng::Sprite::create(file);
    if (picture != nullptr) {
        const eng::Size win = eng::Director::shared().getWinSize();
        picture->setPosition({win.width / 2, win.height / 2});
        dialog.addChild(picture, 1);
    }
    return picture;
}

// ---- Rating prompt --------------------------------------------------------------

IOSGameHaoPinLayer* IOSGameHaoPinLayer::create() {
    return eng::makeAutoreleased<IOSGameHaoPinLayer>();
}

void IOSGameHaoPinLayer::Register() {
    CLobbyScene::RegisterService(LobbyService::RatingPrompt, &OpenRatingPrompt);
}

bool IOSGameHaoPinLayer::init() {
    if (!initFrame(PictureDialogStyle())) {
        return false;
    }
    LoadSources();
    return true;
}

void IOSGameHaoPinLayer::LoadSources() {
    eng::Sprite* picture = AddCentredPicture(*this, "image/haopin/haoping.png");
    if (picture == nullptr) {
        return;
    }
    picture->setScale(static_cast<float>(CAutoScreenSize::init()->m_dUniformScale));
    const eng::Size size = picture->getContentSize();
    if (eng::Sprite* corner = eng::Sprite::create("image/selfinfo/GBD.png")) {
        corner->setPosition({size.width - kCornerInsetX, size.height - kCornerOrnamentInsetY});
        picture->addChild(corner, 1);
    }
    // Both buttons take the remote's keys, so enter never reaches the lobby
    // under the prompt.
    AddButton(picture, uikit::kCloseButtonPicture, {size.width - kCornerInsetX, size.height - kCloseInsetY},
              BUTTON_CLICK(IOSGameHaoPinLayer::onClickClose), 0, 0, 1.f, 2);
    AddButton(picture, "image/haopin/lijiqianwang.png", {size.width / 2 - 120.f, 85.f},
              BUTTON_CLICK(IOSGameHaoPinLayer::onClickOk), 1, 0, 1.f, 2);
}

void IOSGameHaoPinLayer::onClickOk() {
    if (auto* lobby = dynamic_cast<CLobbyScene*>(getParent())) {
        lobby->GotoAPPStoreHaoPin();
    }
    onClickClose();
}

// ---- Feedback -------------------------------------------------------------------

fanKui* fanKui::create() {
    return eng::makeAutoreleased<fanKui>();
}

void fanKui::Register() {
    dialogs::RegisterSubDialog(SubDialog::HelpFeedback, &OpenFeedback);
}

bool fanKui::init() {
    DialogFrameStyle style;
    style.panelSize = {kPanelWidth, kPanelHeight};
    style.title = "image/GameHelp/fk.png";
    style.closeFocus = {0, 0};
    style.defaultFocus = {0, 1};
    if (!initFrame(style)) {
        return false;
    }
    eng::NineSlice* panel = getPanel();
    eng::NineSlice* area =
        eng::NineSlice::create("image/GameHelp/fankuidi.png", {0, 0, 97, 84}, {20, 20, 57, 44});
    if (area == nullptr) {
        return false;
    }
    area->setPreferredSize({516.f, 222.f});
    area->setAnchorPoint({0.5f, 0.f});
    area->setPosition({kPanelWidth / 2, 90.f});
    panel->addChild(area, 2);
    AddButton(panel, "image/GameHelp/anniu.png", {kPanelWidth / 2, 55.f}, BUTTON_CLICK(fanKui::onClickTijiao),
              0, 1, 1.f, 2);

    const eng::Size areaSize = area->getContentSize();
    m_pEditBox = eng::EditBox::create(
        {510.f, 222.f}, eng::NineSlice::create("image/selfinfo/d01.png", {0, 0, 121, 71}, {50, 50, 5, 5}));
    if (m_pEditBox != nullptr) {
        m_pEditBox->setAnchorPoint({0.5f, 0.f});
        m_pEditBox->setPosition({areaSize.width / 2 + 3.f, 2.f});
        m_pEditBox->setFont("simhei", 30.f);
        m_pEditBox->setFontColor({255, 255, 255});
        m_pEditBox->setPlaceHolder(kPlaceholder);
        m_pEditBox->setPlaceholderFontColor({120, 131, 136});
        m_pEditBox->setMaxLength(kMaxInputLength);
        m_pEditBox->setReturnType(eng::EditBoxReturnType::Go);
        m_pEditBox->setDelegate(this);
        m_pEditBox->setVisible(false);
        // The dialog hands it every touch itself.
        m_pEditBox->setTouchEnabled(false);
        area->addChild(m_pEditBox, 1);
    }
    m_pEcho = eng::Label::create(kPlaceholder, "simhei", 22.f, {480.f, 0.f}, eng::TextHAlignment::Left);
    if (m_pEcho != nullptr) {
        m_pEcho->setAnchorPoint({0.f, 1.f});
        m_pEcho->setPosition({15.f, areaSize.height - 15.f});
        area->addChild(m_pEcho, 2);
    }
    return true;
}

bool fanKui::onTouchBegan(eng::Touch* touch) {
    if (m_pEditBox != nullptr) {
        m_pEditBox->onTouchBegan(touch);
    }
    return true;
}

void fanKui::onTouchMoved(eng::Touch* touch) {
    if (m_pEditBox != nullptr) {
        m_pEditBox->onTouchMoved(touch);
    }
}

void fanKui::onTouchEnded(eng::Touch* touch) {
    if (m_pEditBox != nullptr) {
        m_pEditBox->onTouchEnded(touch);
    }
}

void fanKui::onClickTijiao() {
    if (m_pEcho == nullptr) {
        return;
    }
    const std::string text = m_pEditBox != nullptr ? m_pEditBox->getText() : std::string();
    if (!servicerules::FeedbackAccepted(text)) {
        ShowToast(servicerules::TEXT_FEEDBACK_LENGTH);
        return;
    }
    retain();
    if (auto* hub = dynamic_cast<CFeedbackHub*>(getParent())) {
        hub->onSendFeedBack(text.c_str());
    }
    CloseDialog();
    release();
}

void fanKui::editBoxEditingBegan(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p DidBegin !", static_cast<void*>(box));
}

void fanKui::editBoxEditingEnded(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p DidEnd !", static_cast<void*>(box));
}

void fanKui::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    ENG_LOGD(kTag, "editBox %p TextChanged, text: %s ", static_cast<void*>(box), text.c_str());
    if (m_pEcho != nullptr) {
        m_pEcho->setString(text);
    }
}

void fanKui::editBoxReturned(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p was returned !", static_cast<void*>(box));
}
