// The in-game controls on a remote control: the focus list over the buttons,
// the help overlay that the first key hides, the menu key's switch between
// cannon mode and menu mode, and where each key goes.
#include "Game/CannonManager.h"
#include "Game/GameManager.h"
#include "Game/OperateUILayer.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TVFocus.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/render/Sprite.h"

namespace {

constexpr int kHelpZ = 100;
constexpr const char* kHelpPicture = "image/UI/TVHelp.png";
constexpr const char* kHelpTextPicture = "image/UI/TVHelpFont.png";

using playrules::Control;

// What enter does on each button of the focus list.
SEL_TVCallFunc EnterOf(Control c) {
    switch (c) {
        case Control::Recharge:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::onClickCz);
        case Control::AutoFire:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::onClickShoudong);
        case Control::Blade:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::onClickCutMode);
        case Control::Lock:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::onClickLockfish);
        case Control::Frozen:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::onClickDingp);
        case Control::TopSpeed:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::onClickJisu);
        case Control::Rage:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::onClickKuangbao);
        case Control::More:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::onClickMore);
        case Control::Rank:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::onClickRank);
        case Control::Bank:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::onClickBank);
        case Control::Back:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::onClickQuite);
        // Gift shares the default, so a control added without its own case would ask for the gift
        // on enter.
        case Control::Gift:
        default:
            return TV_CALLFUNC_SELECTOR(COperateUILayer::menuRequestGift);
    }
}

}  // namespace

// Walks the Control values below Count and enters each button that exists at the row and column
// its ControlSpec gives, with the handler from EnterOf. The buttons have to be built first: a
// control without one is skipped and gets no entry in the list. The list object is created on the
// first call and kept.
void COperateUILayer::buildFocusList() {
    if (!m_pFocusList) {
        m_pFocusList = std::make_unique<CTVFocusItem>();
    }
    for (int i = 0; i < static_cast<int>(Control::Count); ++i) {
        const Control c = static_cast<Control>(i);
        const playrules::ControlSpec& spec = playrules::ControlInfo(c);
        if (SpriteButton* button = Button(c)) {
            m_pFocusList->AddTVFocusItemArray(spec.focusRow, spec.focusCol, this, button, EnterOf(c));
        }
    }
}

// The overlay is built once and later hidden, not removed, so m_pHelpOverlay stays set and a
// second call does nothing. TVkeyArrowClicked reads its visibility to decide whether a key only
// closes the help.
void COperateUILayer::buildHelpOverlay() {
    if (m_pHelpOverlay != nullptr) {
        return;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    // Black at 153 of 255, which is 60 percent, leaves the game visible behind the help.
    eng::LayerColor* overlay = eng::LayerColor::create(eng::Color4B(0, 0, 0, 153), win.width, win.height);
    if (overlay == nullptr) {
        return;
    }
    overlay->setPosition(0.f, 0.f);
    if (eng::Sprite* help = eng::Sprite::create(kHelpPicture)) {
        help->setPosition(win.width / 2, win.height / 2);
        overlay->addChild(help);
    }
    if (eng::Sprite* text = eng::Sprite::create(kHelpTextPicture)) {
        text->setPosition(win.width / 2, text->getContentSize().height / 2);
        overlay->addChild(text);
    }
    addChild(overlay, kHelpZ);
    m_pHelpOverlay = overlay;
}

void COperateUILayer::onEnter() {
    eng::Layer::onEnter();
    CGameRoomScene::quickstartClick = 0;
    SetTVListenAction();
    setKeypadEnabled(true);
}

// Undoes onEnter: the listener is removed only if it was set, and before the base class exits, so
// that the focus tool keeps no listener for a layer that has left.
void COperateUILayer::onExit() {
    if (m_bListening) {
        CTVFocusTool::GetTVFocusTool()->removeNodeListener(this);
        m_bListening = false;
    }
    setKeypadEnabled(false);
    eng::Layer::onExit();
}

void COperateUILayer::SetTVListenAction() {
    // The flag keeps this to one registration until onExit, however often it is called.
    if (!m_bListening) {
        CTVFocusTool::GetTVFocusTool()->setNodeListener(this,
                                                        TV_KEY_SELECTOR(COperateUILayer::TVkeyArrowClicked));
        m_bListening = true;
    }
}

void COperateUILayer::onKeyMenu() {
    const keymode::ModeSwitch next = keymode::ToggleMode(m_bCannonKeyMode);
    m_bCannonKeyMode = next.cannonMode;
    // Pressing menu again before the last toast has gone replaces it, because both use kToastTag.
    removeChildByTag(kToastTag, true);
    if (CNoticeLayer* toast = CNoticeLayer::Show(this, NOTICE_TOAST, next.toast, 1.0)) {
        toast->setTag(kToastTag);
        toast->setLocalZOrder(kToastTag);
    }
    if (!m_pFocusList) {
        return;
    }
    if (!m_bCannonKeyMode) {
        m_pFocusList->SetDefaultFocusState(keymode::kDefaultFocusX, keymode::kDefaultFocusY);
    } else {
        // Back to the cannon: the focus mark goes and the focused button
        // takes its own size again (also when nothing had the focus).
        m_pFocusList->ResetAllItemFocus();
    }
}

// Asks RouteKey where the key goes, given the help overlay and the current mode, then carries that
// out. A key that hides the help ends there, so even the back key does not quit then. Otherwise
// back first goes to the focus list or the cannon like other keys and then calls onClickQuite.
void COperateUILayer::TVkeyArrowClicked(int key) {
    const bool helpShown = m_pHelpOverlay != nullptr && m_pHelpOverlay->isVisible();
    const keymode::KeyStep step = keymode::RouteKey(helpShown, m_bCannonKeyMode, key);
    switch (step.route) {
        case keymode::Route::HideHelp:
            m_pHelpOverlay->setVisible(false);
            return;
        case keymode::Route::FocusList:
            if (m_pFocusList) {
                m_pFocusList->OnActionTVFocusItem(key);
            }
            break;
        case keymode::Route::Cannon:
            TVModeCannonAction(key);
            break;
    }
    // Comes last, so the routed action is done before the quit request. In cannon mode back maps
    // to no action, so only this step has an effect.
    if (step.quit) {
        onClickQuite();
    }
}

// Acts through the game's cannon manager. m_pGame has to be set before keys arrive, while a
// missing manager just drops the key.
void COperateUILayer::TVModeCannonAction(int key) {
    CCannonManager* cannons = m_pGame->GetCannonManager();
    if (cannons == nullptr) {
        return;
    }
    switch (keymode::CannonActionFor(key)) {
        case keymode::CannonAction::Turn:
            // Left and right both come out as Turn, so the key itself goes along to tell the
            // direction.
            cannons->onClickFireAngel(key);
            break;
        case keymode::CannonAction::MultipleUp:
            cannons->onClickUpCannon();
            break;
        case keymode::CannonAction::MultipleDown:
            cannons->onClickDownCannon();
            break;
        case keymode::CannonAction::Fire:
            cannons->onClickFire();
            break;
        case keymode::CannonAction::None:
            break;
    }
}
