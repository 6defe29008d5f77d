/*
 * Builds a modal form with three text boxes and passes what was typed to the logon scene that is
 * its parent. Both actions follow one path: read the boxes, let logonrules judge the text, show a
 * toast and stay open on a refusal, otherwise call the parent. Registering also closes the dialog,
 * while the name check leaves it open. The box pointers are set once in init and may be null, so
 * their users test them first.
 */
#include "Views/Scenes/Logonscene/RegisterLayer.h"

#include "Views/Scenes/Logonscene/AccountEditBox.h"
#include "Views/Scenes/Logonscene/LogonRules.h"
#include "Views/Scenes/Logonscene/LogonScene.h"
#include "Widgets/UiKitDefs.h"
#include "engine/base/Log.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"

namespace {

constexpr const char* kTag = "register";
constexpr float kBoxW = CRegisterLayer::kBoxWidth;
constexpr float kEditWidth = 350.f;
constexpr float kEditHeight = 60.f;
constexpr float kEditX = 230.f;

}  // namespace

CRegisterLayer* CRegisterLayer::create() {
    return eng::makeAutoreleased<CRegisterLayer>();
}

bool CRegisterLayer::init() {
    DialogFrameStyle style;
    style.panelSize = {kBoxWidth, kBoxHeight};
    style.title = "image/Register/Res_Register_title.png";
    style.closeFocus = {0, 0};
    // Focus cells: 0,0 is the close button, 0,1 to 0,3 the three boxes, 0,4 the register button
    // where focus starts, and 1,1 the name check beside the account box. The cells registered
    // below must keep matching these.
    style.defaultFocus = {0, 4};
    if (!initFrame(style)) {
        return false;
    }
    eng::NineSlice* box = getPanel();
    // A null node is skipped, so a picture or box that could not be created leaves a gap instead
    // of stopping init.
    auto place = [box](eng::Node* node, const eng::Vec2& at, int z) {
        if (node != nullptr) {
            node->setPosition(at);
            box->addChild(node, z);
        }
    };
    place(eng::Sprite::create("image/Logon/font_accounts.png"), {60.f, 335.f}, 1);
    place(eng::Sprite::create("image/Logon/font_password.png"), {60.f, 255.f}, 1);
    place(eng::Sprite::create("image/Register/font_okpassword.png"), {60.f, 175.f}, 1);

    auto makeBox = [&](const char* placeholder, bool password, float y) -> eng::EditBox* {
        // The boxes take their touches ahead of the dialog, which swallows
        // the rest.
        const logonboxes::AccountBoxSpec spec{{kEditWidth, kEditHeight},
                                              placeholder,
                                              password,
                                              kMaxInputLength,
                                              uikit::kModalTouchPriority - 1};
        eng::EditBox* edit = logonboxes::MakeAccountBox(spec, this);
        // Half the width is added to turn the left edge into a centre: 230 + 350 / 2 puts x at 405
        // for each box.
        place(edit, {kEditX + kEditWidth / 2, y}, 2);
        return edit;
    };
    m_pAccountBox = makeBox("点击输入帐号", false, 320.f);
    m_pPasswordBox = makeBox("点击输入密码", true, 240.f);
    m_pConfirmBox = makeBox("点击输入确认密码", true, 160.f);
    CTVFocusItem* focus = getFocusItem();
    if (m_pAccountBox != nullptr) {
        focus->AddTVFocusItemArray(0, 1, this, m_pAccountBox,
                                   TV_CALLFUNC_SELECTOR(CRegisterLayer::onEditBoxAccountFocus));
    }
    if (m_pPasswordBox != nullptr) {
        focus->AddTVFocusItemArray(0, 2, this, m_pPasswordBox,
                                   TV_CALLFUNC_SELECTOR(CRegisterLayer::onEditBoxPassWordFocus));
    }
    if (m_pConfirmBox != nullptr) {
        focus->AddTVFocusItemArray(0, 3, this, m_pConfirmBox,
                                   TV_CALLFUNC_SELECTOR(CRegisterLayer::onEditBoxOKPassWordFocus));
    }
    place(eng::Sprite::create("image/Logon/anniudikuang2.png"), {kBoxW / 2, 85.f}, 1);
    AddButton(box, "image/Logon/qr.png", {kBoxW / 2, 85.f}, BUTTON_CLICK(CRegisterLayer::onRegister), 0, 4,
              1.f, 2);
    AddButton(box, "image/Register/checkname.png", {kBoxW / 2 + 280.f, 350.f},
              BUTTON_CLICK(CRegisterLayer::onCheckName), 1, 1, 1.f, 2);
    return true;
}

// Null when the dialog has no parent or the parent is another kind of node, so callers test the
// result.
LogonScene* CRegisterLayer::Owner() const {
    return dynamic_cast<LogonScene*>(getParent());
}

namespace {
// A missing box reads as empty text, so the rules judge it like one left blank.
std::string TextOf(const eng::EditBox* box) {
    return box != nullptr ? box->getText() : std::string();
}
}  // namespace

void CRegisterLayer::onRegister() {
    const std::string account = TextOf(m_pAccountBox);
    const std::string password = TextOf(m_pPasswordBox);
    // The refusal is checked before touches are turned off, so the player can correct the text and
    // try again.
    if (const char* refusal = logonrules::RegisterRefusal(account, password, TextOf(m_pConfirmBox))) {
        ShowToast(refusal);
        return;
    }
    setTouchEnabled(false);
    LogonScene* owner = Owner();
    // The extra reference keeps this object alive until release, even if the scene's call or
    // CloseDialog drops the last other one. Nothing may use a member after release.
    retain();
    if (owner != nullptr) {
        owner->onRequestRegister(account.c_str(), password.c_str());
    }
    CloseDialog();
    release();
}

void CRegisterLayer::onCheckName() {
    const std::string account = TextOf(m_pAccountBox);
    if (const char* refusal = logonrules::CheckNameRefusal(account)) {
        ShowToast(refusal);
        return;
    }
    if (LogonScene* owner = Owner()) {
        owner->onRequestCheckAccounts(account.c_str());
    }
}

// The owner is fetched before closing because it comes from getParent, which a closed dialog may
// no longer have. After CloseDialog only the local pointer is used, so this needs no retain.
void CRegisterLayer::onClickClose() {
    LogonScene* owner = Owner();
    CloseDialog();
    if (owner != nullptr) {
        owner->onClickLogonbt();
    }
}

void CRegisterLayer::onEditBoxAccountFocus() {
    if (m_pAccountBox != nullptr) {
        m_pAccountBox->beginEditing();
    }
}

void CRegisterLayer::onEditBoxPassWordFocus() {
    if (m_pPasswordBox != nullptr) {
        m_pPasswordBox->beginEditing();
    }
}

void CRegisterLayer::onEditBoxOKPassWordFocus() {
    if (m_pConfirmBox != nullptr) {
        m_pConfirmBox->beginEditing();
    }
}

void CRegisterLayer::editBoxEditingBegan(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p DidBegin !", static_cast<void*>(box));
}

void CRegisterLayer::editBoxEditingEnded(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p DidEnd !", static_cast<void*>(box));
}

void CRegisterLayer::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    // Both password boxes log a length only, counted in bytes; returning here keeps their text
    // from reaching the log line below.
    if (box == m_pPasswordBox || box == m_pConfirmBox) {
        ENG_LOGD(kTag, "editBox %p TextChanged, length: %zu ", static_cast<void*>(box), text.size());
        return;
    }
    ENG_LOGD(kTag, "editBox %p TextChanged, text: %s ", static_cast<void*>(box), text.c_str());
}

void CRegisterLayer::editBoxReturned(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p was returned !", static_cast<void*>(box));
}
