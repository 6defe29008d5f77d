/*
 * Builds a box with red labels and two buttons, fills it from a match result and can write a
 * picture of it to a file. create runs init, which leaves the title and the three award labels
 * empty; onShowAwardLayer then puts in the texts that matchrules makes from the record. The labels
 * are children of the box, so drawing the box alone for the save button takes the shown result
 * with it. The room pointer is kept as a plain pointer and used only for leaving.
 */
#include "Views/Scenes/Gamescene/MatchAwardLayer.h"

#include "Common/AutoScreenSize.h"
#include "Common/UtilexTools.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Views/Scenes/Gamescene/MatchRules.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/UiKitDefs.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kTag = "CMatchAwardLayer";
constexpr eng::Color3B kRed{255, 0, 0};
// Heights of the three award lines in the box's own units, 40 apart, the first one on top.
constexpr float kAwardY[3] = {200.f, 160.f, 120.f};

// The anchor is the middle of the left edge, so texts of different length start at the same x. The
// parent holds the label; the returned pointer is null when the label can't be made, which is why
// onShowAwardLayer tests each one.
eng::Label* MakeRedLabel(eng::Node* parent, const char* text, float size, const eng::Size& box,
                         const eng::Vec2& at) {
    eng::Label* label = eng::Label::create(text, uikit::kUiFont, size, box, eng::TextHAlignment::Left,
                                           eng::TextVAlignment::Center);
    if (label == nullptr) {
        return nullptr;
    }
    label->setColor(kRed);
    label->setAnchorPoint({0.f, 0.5f});
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

}  // namespace

CMatchAwardLayer* CMatchAwardLayer::create(CGameRoomScene* scene) {
    return eng::makeAutoreleased<CMatchAwardLayer>(scene);
}

bool CMatchAwardLayer::init(CGameRoomScene* scene) {
    DialogFrameStyle style = DialogFrameStyle::WithoutClose();
    style.dimOpacity = 0;
    style.listenKeys = false;
    if (!initFrame(style)) {
        return false;
    }
    m_pScene = scene;
    const eng::Size win = eng::Director::shared().getWinSize();
    const float s = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    eng::Sprite* box = eng::Sprite::create("image/bisai/jz.png");
    // The box carries every other widget, so without its picture init fails, while a missing label
    // is tolerated.
    if (box == nullptr) {
        ENG_LOGW(kTag, "the award box's picture is missing");
        return false;
    }
    box->setPosition({win.width / 2.f, win.height / 2.f});
    box->setScale(s);
    addChild(box, Z_BOX, TAG_BOX);
    m_pBox = box;
    m_pTitle = MakeRedLabel(box, "", 25.f, {450.f, 50.f}, {50.f, 290.f});
    m_pAwardsBelow = MakeRedLabel(box, matchrules::kTextAwardsBelow, 24.f, {}, {50.f, 240.f});
    for (int i = 0; i < 3; ++i) {
        m_pAwards[i] = MakeRedLabel(box, "", 22.f, {}, {80.f, kAwardY[i]});
    }
    // The buttons are placed from the middle of the unscaled picture, since children use the box's
    // own units. A box 600 wide would put them at x 175 and 385.
    const float width = box->getContentSize().width;
    AddButton(box, "image/bisai/bc.png", {width / 2.f - 125.f, 60.f},
              BUTTON_CLICK(CMatchAwardLayer::onClickSave));
    AddButton(box, "image/bisai/gz.png", {width / 2.f + 85.f, 60.f},
              BUTTON_CLICK(CMatchAwardLayer::onClickQuitbs));
    return true;
}

void CMatchAwardLayer::onShowAwardLayer(const CMD_GR_MatchResutAwards* result) {
    if (result == nullptr || result->lRank <= 0) {
        return;
    }
    if (m_pTitle != nullptr) {
        m_pTitle->setString(matchrules::AwardTitle(*result));
    }
    for (int i = 0; i < 3; ++i) {
        const std::string text = matchrules::AwardText(*result, i);
        // An award without a text leaves its label as it is, and init made the labels empty.
        if (!text.empty() && m_pAwards[i] != nullptr) {
            m_pAwards[i]->setString(text);
        }
    }
}

bool CMatchAwardLayer::snapShotScreen(eng::Node* node, const char* fileName) {
    if (node == nullptr || fileName == nullptr || fileName[0] == '\0') {
        return false;
    }
    // The window size is only the fallback for when the director has no view; otherwise the view's
    // frame size decides. Fractions are cut off when the texture is made.
    eng::Size size = eng::Director::shared().getWinSize();
    if (const eng::View* view = eng::Director::shared().getView()) {
        size = view->getFrameSize();
    }
    // The holder keeps the texture alive through drawing and saving and lets go of it on every
    // return.
    eng::Retained<eng::RenderTexture> texture(
        eng::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height)));
    if (!texture) {
        return false;
    }
    // Drawing goes into the texture only between begin and end, so end has to come before the file
    // is written.
    texture->begin();
    texture->drawNode(node);
    texture->end();
    return texture->saveToFile(fileName);
}

void CMatchAwardLayer::onClickSave() {
    const std::string name = matchrules::AwardFileName(CUtilexTools::getCurrentTime());
    if (!snapShotScreen(m_pBox, name.c_str())) {
        ENG_LOGW(kTag, "the award picture was not saved");
        return;
    }
    // Stored only after a successful write, so a failed save keeps the name of the previous file.
    m_savedFile = name;
    ENG_LOGI(kTag, "saved %s", name.c_str());
    ShowToast(matchrules::kTextSaved);
}

void CMatchAwardLayer::onClickQuitbs() {
    if (m_pScene != nullptr) {
        m_pScene->onReturnLobbyScene(MSG_TYPE_NONE, "");
    }
}
