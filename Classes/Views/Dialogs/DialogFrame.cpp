/*
 * Builds the frame a lobby dialog stands on and gives it shared calls for buttons, notices,
 * closing and tool requests. initFrame has to come first, because it makes the focus grid that
 * AddButton writes to and stores the panel size that cornerPoint reads. Entering and leaving the
 * stage then switch the key listener on and off. Tool requests travel up the parent chain to the
 * lobby, so they are refused before the dialog has been added.
 */
#include "Views/Dialogs/DialogFrame.h"

#include "Common/AutoScreenSize.h"
#include "Common/GlobalUnits.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/NoticeLayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"

namespace {

constexpr const char* kTag = "dialog";

double UniformScale() {
    return CAutoScreenSize::init()->m_dUniformScale;
}

}  // namespace

CDialogFrame::~CDialogFrame() {
    // The grid goes first: it gives back the scale of the node it framed.
    m_pFocusItem.reset();
}

bool CDialogFrame::initFrame(const DialogFrameStyle& style) {
    if (!eng::Layer::init()) {
        return false;
    }
    m_pFocusItem = std::make_unique<CTVFocusItem>();
    m_bListenKeys = style.listenKeys;
    const eng::Size win = eng::Director::shared().getWinSize();
    // With a window 1280 wide the layer is 3840 wide and runs from -1920 to 1920, which covers the
    // window at 0 to 1280 with room on both sides.
    eng::LayerColor* dim =
        eng::LayerColor::create(eng::Color4B(0, 0, 0, style.dimOpacity), win.width * 3.f, win.height * 3.f);
    if (dim == nullptr) {
        return false;
    }
    dim->setPosition(eng::Vec2(-1.5f * win.width, -1.5f * win.height));
    addChild(dim);

    // Both sides must be above zero; otherwise the panel, title and close button pointers stay
    // null, and a derived class must not rely on them.
    if (style.panelSize.width > 0.f && style.panelSize.height > 0.f) {
        const DialogPanelSkin& skin = style.panelSkin;
        m_pPanel = eng::NineSlice::create(skin.picture, skin.rect, skin.centre);
        if (m_pPanel == nullptr) {
            return false;
        }
        m_panelSize = style.panelSize;
        m_pPanel->setPreferredSize(style.panelSize);
        if (style.scalePanel) {
            m_pPanel->setScale(static_cast<float>(UniformScale()));
        }
        m_pPanel->setPosition(eng::Vec2(win.width / 2.f, win.height / 2.f));
        addChild(m_pPanel);
        if (style.title != nullptr) {
            m_pTitle = eng::Sprite::create(style.title);
            if (m_pTitle != nullptr) {
                m_pTitle->setAnchorPoint(eng::Vec2(0.5f, 1.f));
                m_pTitle->setPosition(
                    eng::Vec2(style.panelSize.width / 2.f, style.panelSize.height - kTitleDrop));
                m_pPanel->addChild(m_pTitle);
            } else {
                ENG_LOGW(kTag, "title picture %s missing", style.title);
            }
        }
        if (style.closeButton) {
            if (eng::Sprite* ornament = eng::Sprite::create(uikit::kDialogCornerPicture)) {
                ornament->setPosition(cornerPoint(kCornerOrnamentInsetY));
                addChild(ornament, 1);
            }
            m_pCloseButton = AddButton(this, uikit::kCloseButtonPicture, cornerPoint(kCloseInsetY),
                                       BUTTON_CLICK(CDialogFrame::onClickClose), style.closeFocus.x,
                                       style.closeFocus.y, 1.f, 2);
        }
    }
    // The default cell is marked when the dialog first enters the stage, once
    // the dialog has added its own cells.
    m_defaultFocus = style.defaultFocus.x >= 0
                         ? style.defaultFocus
                         : (m_pCloseButton != nullptr ? style.closeFocus : DialogFocusCell{});
    if (style.scaleWhole) {
        setScale(static_cast<float>(UniformScale()));
    }
    setTouchEnabled(true);
    return true;
}

// For a 1280 by 720 window and a 764 by 530 panel the corner is at (640 + 382, 360 + 265) = (1022,
// 625), from which the insets are taken. The panel's own scale is not counted.
eng::Vec2 CDialogFrame::cornerPoint(float insetY) const {
    const eng::Size win = eng::Director::shared().getWinSize();
    return eng::Vec2(win.width / 2.f + m_panelSize.width / 2.f - kCornerInsetX,
                     win.height / 2.f + m_panelSize.height / 2.f - insetY);
}

SpriteButton* CDialogFrame::AddButton(eng::Node* parent, const char* picture, const eng::Vec2& at,
                                      SEL_ButtonClick click, int fx, int fy, float scale, int z) {
    if (parent == nullptr || picture == nullptr) {
        return nullptr;
    }
    SpriteButton* button = SpriteButton::createButtonSprite(picture, scale, uikit::kModalTouchPriority);
    if (button == nullptr) {
        ENG_LOGW(kTag, "button picture %s missing", picture);
        return nullptr;
    }
    button->setScale(scale);
    button->setPosition(at);
    button->setOnClickListener(this, click);
    parent->addChild(button, z);
    // A negative fx, the default, keeps the button out of the grid. The cell gets the same click
    // method as the touch listener, so the remote and a touch run the same code.
    if (fx >= 0 && m_pFocusItem != nullptr) {
        m_pFocusItem->AddTVFocusItemArray(fx, fy, this, button, static_cast<SEL_TVCallFunc>(click));
    }
    return button;
}

eng::Sprite* CDialogFrame::AddPicture(eng::Node* parent, const char* picture, const eng::Vec2& at, int z,
                                      float scale) {
    if (parent == nullptr || picture == nullptr) {
        return nullptr;
    }
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (sprite == nullptr) {
        ENG_LOGW(kTag, "picture %s missing", picture);
        return nullptr;
    }
    sprite->setPosition(at);
    sprite->setScale(scale);
    parent->addChild(sprite, z);
    return sprite;
}

void CDialogFrame::ShowToast(const char* text) {
    ShowToast(text, UniformScale());
}

void CDialogFrame::ShowToast(const char* text, double scale) {
    CNoticeLayer::Show(this, NOTICE_TOAST, text, scale);
}

void CDialogFrame::ShowWaiting(const char* text) {
    CNoticeLayer::Show(this, NOTICE_WAITING, text, UniformScale());
}

void CDialogFrame::ClearNotice() {
    CNoticeLayer::Clear(this);
}

// Removal may destroy the dialog, so it is the last step and a caller must not touch members
// afterwards.
void CDialogFrame::CloseDialog() {
    setTouchEnabled(false);
    if (getParent() != nullptr) {
        removeFromParentAndCleanup(true);
    }
}

void CDialogFrame::TVkeyArrowClicked(int code) {
    if (m_pFocusItem != nullptr) {
        m_pFocusItem->OnActionTVFocusItem(code);
    }
}

// Starts at the parent, so it gives null before the dialog is added and after it is removed.
CLobbyScene* CDialogFrame::FindLobby() const {
    for (eng::Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (auto* lobby = dynamic_cast<CLobbyScene*>(node)) {
            return lobby;
        }
    }
    return nullptr;
}

// True means only that the request was handed to the lobby; it says nothing about a reply.
bool CDialogFrame::SendToolRequest(uint16_t sub, const void* record, uint16_t size, bool needsLogon) {
    if (needsLogon && g_GlobalUnits.m_dwUserID <= 0) {
        return false;
    }
    CLobbyScene* lobby = FindLobby();
    if (lobby == nullptr) {
        return false;
    }
    // Filled before the connect call, which is given no arguments and so has to find the request
    // in the slot.
    lobby->ToolRequest().Fill(sub, record, size);
    lobby->RequestConnectToolServer();
    return true;
}

void CDialogFrame::onEnter() {
    eng::Layer::onEnter();
    // Takes effect once: the cell is cleared after use, so a dialog that leaves the stage and
    // enters again does not have its focus set back.
    if (m_defaultFocus.x >= 0 && m_pFocusItem != nullptr) {
        m_pFocusItem->SetDefaultFocusState(m_defaultFocus.x, m_defaultFocus.y);
        m_defaultFocus = DialogFocusCell{};
    }
    // The flag keeps the listener from being added twice and tells onExit whether there is one to
    // remove.
    if (m_bListenKeys && !m_bListening) {
        CTVFocusTool::GetTVFocusTool()->setNodeListener(this,
                                                        TV_KEY_SELECTOR(CDialogFrame::TVkeyArrowClicked));
        m_bListening = true;
    }
}

void CDialogFrame::onExit() {
    if (m_bListening) {
        CTVFocusTool::GetTVFocusTool()->removeNodeListener(this);
        m_bListening = false;
    }
    eng::Layer::onExit();
}

void CDialogFrame::registerWithTouchDispatcher() {
    eng::Director::shared().getTouchDispatcher()->addTargetedDelegate(this, uikit::kModalTouchPriority, true);
}

// Claiming the touch, together with the swallow argument given at registration, is what keeps it
// from nodes asked later.
bool CDialogFrame::onTouchBegan(eng::Touch* /*touch*/) {
    return true;
}
