/*
 * Lays out a panel with an account box and two masked password boxes, and turns its two button
 * presses into calls on the parent node. init builds everything and leaves the three box pointers
 * set, or null where a box could not be made. The button handlers read the boxes afresh at each
 * press and keep no copy of the input. A press runs the accountrules check first, then either
 * shows the text of the failed check or calls the parent.
 */
#include "Views/Dialogs/ZhuanZheng.h"

#include "Common/AutoScreenSize.h"
#include "Views/Dialogs/AccountRules.h"
#include "Views/Dialogs/SelfinfoLayer.h"
#include "engine/base/Log.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"

namespace {

constexpr const char* kTag = "zhuanzheng";
// Half of this width, 384, is the centre line of the confirm button and its base. Labels and boxes
// stand at fixed positions, so they do not follow a change here.
constexpr float kPanelWidth = 768.f;
constexpr float kPanelHeight = 514.f;
constexpr float kBoxWidth = 350.f;
constexpr float kBoxHeight = 60.f;
// One limit for all three boxes, so the confirmation can be as long as the password it has to
// match.
constexpr int kMaxLength = 16;

}  // namespace

CZhuanZheng* CZhuanZheng::create() {
    return eng::makeAutoreleased<CZhuanZheng>();
}

bool CZhuanZheng::init() {
    DialogFrameStyle style;
    style.panelSize = {kPanelWidth, kPanelHeight};
    style.title = "image/Register/YKZZtitle.png";
    // The panel is used below without a null check, so a failed frame has to end init here. A
    // label or box that cannot be made is only left out.
    if (!initFrame(style)) {
        return false;
    }
    eng::NineSlice* panel = getPanel();
    const auto label = [&](const char* picture, const eng::Vec2& at) {
        if (eng::Sprite* sprite = eng::Sprite::create(picture)) {
            sprite->setAnchorPoint({0.f, 0.f});
            sprite->setPosition(at);
            panel->addChild(sprite);
        }
    };
    label("image/Logon/font_accounts.png", {60.f, 335.f});
    label("image/Logon/font_password.png", {60.f, 255.f});
    label("image/Register/font_okpassword.png", {60.f, 175.f});
    // Makes one input row. Each box starts 15 below its label (335 against 320, 255 against 240,
    // 175 against 160); rows are 80 apart and boxes 60 high, which leaves a gap of 20.
    const auto box = [&](const char* placeholder, float y, bool masked) -> eng::EditBox* {
        eng::EditBox* edit =
            eng::EditBox::create({kBoxWidth, kBoxHeight}, eng::NineSlice::create("image/UI/Res_Inputbk.png"));
        if (edit == nullptr) {
            return nullptr;
        }
        edit->setAnchorPoint({0.f, 0.f});
        edit->setPosition({230.f, y});
        edit->setFont(uikit::kUiFont, 30.f);
        edit->setFontColor({0, 0, 0});
        edit->setPlaceHolder(placeholder);
        edit->setPlaceholderFontColor({120, 131, 136});
        edit->setMaxLength(kMaxLength);
        if (masked) {
            edit->setInputFlag(eng::EditBoxInputFlag::Password);
            edit->setInputMode(eng::EditBoxInputMode::SingleLine);
        } else {
            edit->setReturnType(eng::EditBoxReturnType::Done);
        }
        edit->setDelegate(this);
        edit->setTouchPriority(uikit::kModalTouchPriority);
        panel->addChild(edit, 2);
        return edit;
    };
    m_pAccount = box("点击输入帐号", 320.f, false);
    m_pPassword = box("点击输入密码", 240.f, true);
    m_pConfirm = box("点击输入确认密码", 160.f, true);
    // Each box that exists gets a focus entry whose callback opens it for editing; the pairs 0,1
    // to 0,3 run from the top box to the bottom one.
    CTVFocusItem* focus = getFocusItem();
    if (m_pAccount != nullptr) {
        focus->AddTVFocusItemArray(0, 1, this, m_pAccount,
                                   TV_CALLFUNC_SELECTOR(CZhuanZheng::onEditBoxAccountFocus));
    }
    if (m_pPassword != nullptr) {
        focus->AddTVFocusItemArray(0, 2, this, m_pPassword,
                                   TV_CALLFUNC_SELECTOR(CZhuanZheng::onEditBoxPassWordFocus));
    }
    if (m_pConfirm != nullptr) {
        focus->AddTVFocusItemArray(0, 3, this, m_pConfirm,
                                   TV_CALLFUNC_SELECTOR(CZhuanZheng::onEditBoxOKPassWordFocus));
    }
    if (eng::Sprite* base = eng::Sprite::create("image/Logon/anniudikuang2.png")) {
        base->setPosition({kPanelWidth / 2, 85.f});
        panel->addChild(base);
    }
    AddButton(panel, "image/Logon/qr.png", {kPanelWidth / 2, 85.f}, BUTTON_CLICK(CZhuanZheng::onRegister), 0,
              4);
    // Centred at 664, 350: right of the account box, which ends at 230 + 350 = 580, and level with
    // its middle, 320 + 30.
    AddButton(panel, "image/Register/checkname.png", {kPanelWidth / 2 + 280.f, 350.f},
              BUTTON_CLICK(CZhuanZheng::onCheckName), 1, 1);
    return true;
}

// Looked up at each use. Without a parent, or with one of another type, this is null and the
// callers drop the request silently.
CSelfinfoLayer* CZhuanZheng::owner() const {
    return dynamic_cast<CSelfinfoLayer*>(getParent());
}

// A box that was never made reads as empty text, so the check decides that case too. The dialog
// stays open whatever the result.
void CZhuanZheng::onRegister() {
    const std::string account = m_pAccount != nullptr ? m_pAccount->getText() : std::string();
    const std::string password = m_pPassword != nullptr ? m_pPassword->getText() : std::string();
    const std::string confirmation = m_pConfirm != nullptr ? m_pConfirm->getText() : std::string();
    const accountrules::FormalCheck check = accountrules::CheckFormalInput(account, password, confirmation);
    if (check != accountrules::FormalCheck::Ok) {
        ShowToast(accountrules::FormalCheckText(check));
        return;
    }
    if (CSelfinfoLayer* centre = owner()) {
        // The pointers belong to local strings and are valid only during this call.
        centre->onRequestAccountFormal(account.c_str(), password.c_str());
    }
}

// Looks at the account name alone, so it works while the password boxes are still empty.
void CZhuanZheng::onCheckName() {
    const std::string account = m_pAccount != nullptr ? m_pAccount->getText() : std::string();
    const accountrules::FormalCheck check = accountrules::CheckNameInput(account);
    if (check != accountrules::FormalCheck::Ok) {
        ShowToast(accountrules::FormalCheckText(check));
        return;
    }
    if (CSelfinfoLayer* centre = owner()) {
        centre->onRequestCheckAccounts(account.c_str());
    }
}

void CZhuanZheng::onEditBoxAccountFocus() {
    if (m_pAccount != nullptr) {
        m_pAccount->beginEditing();
    }
}

void CZhuanZheng::onEditBoxPassWordFocus() {
    if (m_pPassword != nullptr) {
        m_pPassword->beginEditing();
    }
}

void CZhuanZheng::onEditBoxOKPassWordFocus() {
    if (m_pConfirm != nullptr) {
        m_pConfirm->beginEditing();
    }
}

// The password boxes' texts are never written to the log, only their length.
void CZhuanZheng::editBoxEditingBegan(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p DidBegin !", static_cast<void*>(box));
}

void CZhuanZheng::editBoxEditingEnded(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p DidEnd !", static_cast<void*>(box));
}

void CZhuanZheng::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    // The test singles out the account box, so a box added later falls on the length-only side.
    if (box != m_pAccount) {
        ENG_LOGD(kTag, "editBox %p TextChanged, length: %zu ", static_cast<void*>(box), text.size());
        return;
    }
    ENG_LOGD(kTag, "editBox %p TextChanged, text: %s ", static_cast<void*>(box), text.c_str());
}

// Finishing input submits nothing; the request starts from onRegister.
void CZhuanZheng::editBoxReturned(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p was returned !", static_cast<void*>(box));
}
