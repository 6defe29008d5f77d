/*
 * Lets the player raise or lower the local cannon's level and previews the result. init builds the
 * frame, and registering for touches reads the current level through onClickOk. Plus and minus go
 * through step, which asks StepCannonLevel for a verdict; an accepted step plays an animation,
 * sends the level and sets m_bBusy until ccFireOver runs. m_nLevel is the level on show, and
 * m_bBusy is handed to the rule so that it can take a running animation into account.
 */
#include "Game/UpCannonLv.h"

#include <string>

#include "Game/CannonManager.h"
#include "Game/GameArt.h"
#include "Game/GameDialogRules.h"
#include "Game/GameManager.h"
#include "Widgets/SpriteImage.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kFramePicture = "image/UpCannonLv/paotadk.png";
const eng::Rect kFrameRect(0.f, 0.f, 186.f, 149.f);
const eng::Rect kFrameInsets(70.f, 70.f, 46.f, 9.f);
const eng::Size kFrameSize(412.f, 274.f);
constexpr const char* kPlate = "image/UpCannonLv/bandi.png";
constexpr const char* kTitle = "image/UpCannonLv/ptsj.png";
constexpr const char* kPlus = "image/UpCannonLv/PaoTai_jia.png";
constexpr const char* kMinus = "image/UpCannonLv/PaoTai_jian.png";
constexpr const char* kBoard = "image/cannon/board.png";
constexpr const char* kPreviewPlate = "image/UpCannonLv/pg.png";
constexpr const char* kLevelDigits = "image/UpCannonLv/ptjssz.png";
constexpr const char* kCaption = "image/UpCannonLv/pt.png";
constexpr const char* kHint = "点击屏幕继续";
constexpr const char* kFirstPreview = "image/cannon/gun1_1.png";

}  // namespace

CUpCannonLv* CUpCannonLv::create() {
    return eng::makeAutoreleased<CUpCannonLv>();
}

bool CUpCannonLv::init() {
    DialogFrameStyle style = DialogFrameStyle::WithoutClose({0, 0});
    style.panelSize = kFrameSize;
    style.panelSkin = {kFramePicture, kFrameRect, kFrameInsets};
    style.scalePanel = true;
    if (!initFrame(style)) {
        return false;
    }
    eng::NineSlice* frame = getPanel();
    // Must be set before SetTVListenAction runs at the end of init, which skips the close cell
    // when m_pFrame is null.
    m_pFrame = frame;
    const float w2 = kFrameSize.width / 2.f;
    const float h2 = kFrameSize.height / 2.f;
    AddPicture(frame, kPlate, eng::Vec2(w2 - 51.f, h2 - 1.f));
    // The right half of the backing is the same picture mirrored, so one file serves both sides.
    if (eng::Sprite* right = AddPicture(frame, kPlate, eng::Vec2(w2 + 54.f, h2 - 1.f))) {
        right->setFlipX(true);
    }
    AddPicture(frame, kTitle, eng::Vec2(w2, kFrameSize.height - 46.f));
    m_pPlus = AddButton(frame, kPlus, eng::Vec2(w2 + 150.f, h2), BUTTON_CLICK(CUpCannonLv::onClickUp), 2);
    m_pMinus = AddButton(frame, kMinus, eng::Vec2(w2 - 150.f, h2), BUTTON_CLICK(CUpCannonLv::onClickDown), 2);
    AddPicture(frame, kBoard, eng::Vec2(w2, h2 - 53.f));
    m_pPreview = CSpriteImage::spriteImageWithFile(kFirstPreview);
    // A missing preview fails init because later code uses m_pPreview without a check; the level
    // label is optional and is tested at each use.
    if (m_pPreview == nullptr) {
        return false;
    }
    // Holds a reference to the first texture so that it outlives the animation, which replaces the
    // sprite's frames; ccFireOver puts it back.
    m_pPreviewTexture = eng::Retained<eng::Texture>(m_pPreview->getTexture());
    m_pPreview->setPosition(eng::Vec2(w2, h2 - 19.f));
    frame->addChild(m_pPreview, 2);
    AddPicture(frame, kPreviewPlate, eng::Vec2(w2, h2 - 67.f), 3);
    // The digits are cut from the picture in cells of 25 x 30, starting at '0'.
    m_pLevelLabel = eng::CharMapLabel::create("1", kLevelDigits, 25, 30, U'0');
    if (m_pLevelLabel != nullptr) {
        m_pLevelLabel->setPosition(eng::Vec2(w2 - 50.f, h2 + 32.f));
        frame->addChild(m_pLevelLabel, 3);
    }
    AddPicture(frame, kCaption, eng::Vec2(w2 + 20.f, h2 + 47.f), 3);
    if (eng::Label* hint = eng::Label::create(kHint, "simhei", 20)) {
        hint->setColor(eng::Color3B(0, 205, 255));
        // h2 is 137, so y is -47 and the hint stands below the frame's bottom edge.
        hint->setPosition(eng::Vec2(w2, h2 - 184.f));
        frame->addChild(hint, 3);
    }
    SetTVListenAction();
    m_bBusy = false;
    return true;
}

void CUpCannonLv::SetTVListenAction() {
    // Plus and minus have their cells from AddButton; the frame closes.
    if (CTVFocusItem* focus = getFocusItem(); focus != nullptr && m_pFrame != nullptr) {
        // Gives remote-control users a way to close the box, since they cannot tap the screen.
        focus->AddTVFocusItemArray(1, 1, this, m_pFrame, TV_CALLFUNC_SELECTOR(CUpCannonLv::onClickClose));
    }
}

void CUpCannonLv::registerWithTouchDispatcher() {
    // The base class registers first; the level is then read here, not in init, so the box shows
    // the level as it is when it begins to take touches.
    CDialogFrame::registerWithTouchDispatcher();
    onClickOk();
}

// The touch's position is not looked at: any touch that ends on this layer closes the box.
void CUpCannonLv::onTouchEnded(eng::Touch* /*touch*/) {
    onClickClose();
}

void CUpCannonLv::onClickClose() {
    CloseDialog();
}

// Neither confirms nor closes anything, but loads the local chair's level and redraws.
void CUpCannonLv::onClickOk() {
    const CGameManager* game = CGameManager::GetInstance();
    const CCannonManager* cannons = game != nullptr ? game->GetCannonManager() : nullptr;
    // The local chair's own level; a chair outside the table reads as level 1.
    const uint16_t me = cannons != nullptr ? cannons->m_wMeChairID : INVALID_GAME_CHAIR;
    // With no cannon manager, `me` is INVALID_GAME_CHAIR, and IsGameChair has to refuse it,
    // because that refusal is what prevents a call through a null `cannons`.
    m_nLevel = gamedialogs::ShownCannonLevel(IsGameChair(me) ? cannons->GetCannonLevel(me) : 1);
    showLevel();
}

void CUpCannonLv::showLevel() {
    if (m_pLevelLabel != nullptr) {
        m_pLevelLabel->setString(std::to_string(m_nLevel));
    }
    // If the picture cannot be loaded, the preview keeps the texture it has.
    if (eng::Texture* picture =
            eng::TextureCache::getInstance().addImage(gamedialogs::CannonPreviewPicture(m_nLevel))) {
        m_pPreview->setTexture(picture);
        // The rectangle must follow the texture, as the previous picture may have had another size
        // and would leave this one cropped or overrun.
        m_pPreview->setTextureRect(eng::Rect(eng::Vec2(0.f, 0.f), picture->getContentSize()));
    }
}

void CUpCannonLv::step(int delta) {
    const gamedialogs::CannonStep result = gamedialogs::StepCannonLevel(m_nLevel, delta, m_bBusy);
    // The toast and the acceptance are handled independently, so a refused step can explain itself
    // while the level stays unchanged.
    if (result.toast != nullptr) {
        ShowToast(result.toast);
    }
    if (result.accepted) {
        // Stored before UpdateLv, which picks the animation, the label and the level to send from
        // m_nLevel.
        m_nLevel = result.level;
        UpdateLv();
    }
}

void CUpCannonLv::onClickUp() {
    step(+1);
}

void CUpCannonLv::onClickDown() {
    step(-1);
}

void CUpCannonLv::UpdateLv() {
    // Queued after the animation, or run alone when there is none, so m_bBusy is released in both
    // cases.
    eng::CallFunc* over = eng::CallFunc::create(this, &CUpCannonLv::ccFireOver);
    if (eng::Animate* animation = gameart::Once(gamedialogs::CannonStepAnimation(m_nLevel))) {
        m_pPreview->runAction(eng::Sequence::create({animation, over}));
    } else {
        m_pPreview->runAction(over);
    }
    if (m_pLevelLabel != nullptr) {
        m_pLevelLabel->setString(std::to_string(m_nLevel));
    }
    CGameManager* game = CGameManager::GetInstance();
    if (CCannonManager* cannons = game != nullptr ? game->GetCannonManager() : nullptr) {
        // Sent as soon as the step is accepted, without waiting for the animation to finish.
        cannons->SendUpCannonLv(m_nLevel);
    }
    m_bBusy = true;
}

void CUpCannonLv::ccFireOver(eng::Node* /*node*/) {
    m_bBusy = false;
    if (m_pPreviewTexture != nullptr) {
        // The first picture is restored before showLevel, so if the level's own picture fails to
        // load, the preview falls back to it and not to the animation's last frame.
        m_pPreview->setTexture(m_pPreviewTexture.get());
        m_pPreview->setTextureRect(eng::Rect(eng::Vec2(0.f, 0.f), m_pPreviewTexture->getContentSize()));
    }
    showLevel();
}
