/*
 * Runs the account logon dialog: a framed box over a darkened screen, with two input boxes,
 * buttons and a drop-down list of saved accounts. The settings carry data between the parts:
 * choosing a row calls SelectSavedAccount, and onSelectUser then fills the boxes from the
 * settings. The password box can hold either typed text or a remembered digest, and m_sShownDigest
 * tells which, so that onClickLogon can pass the right flag to the scene. The dialog listens for
 * remote-control keys from init until onExit.
 */
#include "Views/Scenes/Logonscene/LogonLayer.h"

#include <cstring>

#include "Common/AutoScreenSize.h"
#include "Common/MD5.h"
#include "Platform/WebView.h"
#include "Views/Scenes/Logonscene/AccountEditBox.h"
#include "Views/Scenes/Logonscene/LogonRules.h"
#include "Views/Scenes/Logonscene/LogonScene.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TVFocus.h"
#include "Widgets/UiKitDefs.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/services/Settings.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kTag = "logon";
constexpr const char* kTextEmptyFields = "请输入您的帐号与密码!";
constexpr const char* kTextRegisterClosed =
    "很抱歉，注册功能暂时关闭，新玩家可以选择游客登录，然后再点击头像选择游客转正,"
    "创建账号和密码之后就可以选择账号登录了";
constexpr const char* kTextRemember = "记住密码";
constexpr const char* kFindPasswordPath = "/Account/FindPassword";
constexpr const char* kUserServiceKey = "UserServiceURL";

constexpr float kToggleScale = 0.69f;

constexpr float kBoxW = CLogonLayer::kBoxWidth;
constexpr float kBoxH = CLogonLayer::kBoxHeight;
// A lower value gets its touches earlier. The list at -129 comes before the buttons and input
// boxes at -128, and those come before the dialog at -127, which swallows what is left. Keep this
// order when changing a value, or the dialog takes the touches meant for its own controls.
constexpr int kDialogTouchPriority = -127;
constexpr int kButtonTouchPriority = -128;
constexpr int kListTouchPriority = -129;

}  // namespace

// ---- ListAccount ------------------------------------------------------------

ListAccount* ListAccount::create(CLogonLayer* owner) {
    // On success the reference from new goes to the autorelease pool, so a caller that keeps the
    // list has to add it to a parent. When init fails the reference is released here and the
    // caller gets null.
    auto* list = new ListAccount();
    if (list->init(owner)) {
        list->autorelease();
        return list;
    }
    list->release();
    return nullptr;
}

bool ListAccount::init(CLogonLayer* owner) {
    if (!eng::Layer::init()) {
        return false;
    }
    m_pOwner = owner;
    m_nCellCount = eng::Settings::shared().getInt(logonrules::KEY_USER_EXIST_COUNT, 0);
    // A negative count must not get through, because numberOfCellsInTableView casts it to
    // unsigned: -1 would become 4294967295 rows. The count is read once here, so accounts saved
    // later do not show in this list.
    if (m_nCellCount < 0) {
        m_nCellCount = 0;
    }
    const float height = kRowHeight * static_cast<float>(m_nCellCount);
    setContentSize({kCellWidth, height});
    if (auto* background =
            eng::NineSlice::create("image/Logon/denludi.png", {0, 0, 345, 156}, {1, 1, 343, 154})) {
        background->setPreferredSize({347.f, height});
        background->setAnchorPoint({0.f, 0.f});
        // The lower left corner is the anchor, so the top edge stays 8 below the list's origin for
        // every row count. With a height of 100 the picture reaches from -108 up to -8.
        background->setPosition({0.f, -8.f - height});
        addChild(background, 0, kBackgroundTag);
    }
    // The table uses this object as its data source, so m_nCellCount has to be set before this
    // point. A missing background picture is tolerated above, but without a table init fails.
    m_pTableView = eng::TableView::create(this, {kCellWidth, height});
    if (m_pTableView == nullptr) {
        return false;
    }
    m_pTableView->setDirection(eng::ScrollDirection::Vertical);
    m_pTableView->setVerticalFillOrder(eng::TableFillOrder::TopDown);
    m_pTableView->setDelegate(this);
    m_pTableView->setAnchorPoint({0.f, 1.f});
    m_pTableView->setPosition({0.f, -8.f - height});
    m_pTableView->setTouchPriority(kListTouchPriority);
    addChild(m_pTableView, 5);
    m_pTableView->reloadData();
    return true;
}

unsigned ListAccount::numberOfCellsInTableView(eng::TableView*) {
    return static_cast<unsigned>(m_nCellCount);
}

eng::Size ListAccount::cellSizeForTable(eng::TableView*) {
    return {kCellWidth, kCellHeight};
}

eng::TableCell* ListAccount::tableCellAtIndex(eng::TableView* table, unsigned index) {
    eng::TableCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = eng::TableCell::create();
    } else {
        // A recycled cell still carries the label of its former row. Without this the new name
        // would be drawn over the old one.
        cell->removeAllChildrenWithCleanup(true);
    }
    // Rows count from 0 and saved names from 1, so row 0 shows saved name 1. chooseCell makes the
    // same shift, and the two must stay in step.
    const std::string name =
        eng::Settings::shared().getString(logonrules::SavedNameKey(static_cast<int>(index) + 1));
    if (auto* label = eng::Label::create(name, "simhei", 38.f, {kCellWidth, kRowHeight},
                                         eng::TextHAlignment::Left, eng::TextVAlignment::Center)) {
        label->setAnchorPoint({0.f, 0.f});
        cell->addChild(label);
    }
    return cell;
}

void ListAccount::tableCellTouched(eng::TableView*, eng::TableCell* cell) {
    // The list is built together with the dialog and stays in the tree while hidden, so a touch
    // counts only while the owner's panel is visible. This also ensures that onSelectUser is
    // reached from here with the panel open, which it relies on.
    if (cell == nullptr || m_pOwner == nullptr || m_pOwner->getListPanel() == nullptr ||
        !m_pOwner->getListPanel()->isVisible()) {
        return;
    }
    chooseCell(cell->getIdx());
}

void ListAccount::chooseCell(unsigned index) {
    const int i = static_cast<int>(index) + 1;
    ENG_LOGI(kTag, "tableCellTouched");
    ENG_LOGI(kTag, "tableCellTouchedid=%d", i);
    // The choice goes into the settings before the owner is told, because onSelectUser uses its
    // index only for the log and reads the name and code from the settings.
    logonrules::SelectSavedAccount(eng::Settings::shared(), i);
    if (m_pOwner != nullptr) {
        m_pOwner->onSelectUser(i);
    }
}

// ---- CLogonLayer ------------------------------------------------------------

CLogonLayer* CLogonLayer::create() {
    return eng::makeAutoreleased<CLogonLayer>();
}

CLogonLayer::CLogonLayer() = default;
CLogonLayer::~CLogonLayer() = default;

bool CLogonLayer::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    const float s1 = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    eng::Settings& settings = eng::Settings::shared();

    setContentSize(win);
    addChild(eng::LayerColor::create({0, 0, 0, 153}, 3 * win.width, 3 * win.height), 0);
    // The cover has just been added, so it is the last child. An alpha of 153 out of 255 darkens
    // the scene behind by 60 percent.
    getChildren().back()->setPosition({-1.5f * win.width, -1.5f * win.height});

    eng::NineSlice* box = eng::NineSlice::create("image/Logon/bk.png", {0, 0, 481, 156}, {40, 80, 401, 36});
    // This is the one picture init cannot do without, since the other controls hang on it. A
    // missing picture elsewhere only leaves a gap.
    if (box == nullptr) {
        return false;
    }
    box->setPreferredSize({kBoxW, kBoxH});
    box->setPosition({win.width / 2, win.height / 2});
    // The scale applies to the box and so to its children too. Positions inside it are therefore
    // in unscaled box units, kBoxW by kBoxH, and must not be multiplied by s1 again.
    box->setScale(s1);
    addChild(box, 1);

    // Accepts null, so the result of a create call can be passed straight in and a missing picture
    // is simply left out.
    auto place = [box](eng::Node* node, const eng::Vec2& at, int z) {
        if (node != nullptr) {
            node->setPosition(at);
            box->addChild(node, z);
        }
    };
    if (auto* title = eng::Sprite::create("image/Logon/Accountstitle.png")) {
        title->setAnchorPoint({0.5f, 1.f});
        place(title, {kBoxW / 2, kBoxH - 28.f}, 1);
    }
    place(eng::Sprite::create("image/selfinfo/GBD.png"), {kBoxW - 19.f, kBoxH - 29.5f}, 1);
    place(eng::Sprite::create("image/Logon/font_accounts.png"), {kBoxW / 2 - 186.f, kBoxH - 125.f}, 1);
    place(eng::Sprite::create("image/Logon/font_password.png"), {kBoxW / 2 - 186.f, kBoxH - 220.f}, 1);
    place(eng::Sprite::create("image/Setting/3.png"), {kBoxW / 2 - 190.f, kBoxH - 310.f}, 1);
    if (auto* remember = eng::Label::create(kTextRemember, "simhei", 30.f)) {
        remember->setAnchorPoint({0.f, 1.f});
        place(remember, {kBoxW / 2 - 135.f, kBoxH - 291.f}, 1);
    }

    auto makeBox = [&](const char* placeholder, bool password, float y) -> eng::EditBox* {
        const logonboxes::AccountBoxSpec spec{
            {351.f, 65.f}, placeholder, password, kMaxInputLength, kButtonTouchPriority};
        eng::EditBox* edit = logonboxes::MakeAccountBox(spec, this);
        // Half the width is added because the position is the box's centre: 230 + 175.5 = 405.5
        // puts the left edge at 230.
        place(edit, {230.f + 351.f / 2, y}, 2);
        return edit;
    };
    m_pAccountBox = makeBox("点击输入帐号", false, kBoxH - 160.f);
    m_pPasswordBox = makeBox("点击输入密码", true, kBoxH - 255.f);

    m_pFocusItem = std::make_unique<CTVFocusItem>();
    // The push buttons take their touches ahead of the dialog itself.
    struct ButtonSpec {
        const char* base;  // the picture under the button, if any
        const char* picture;
        float scale;
        eng::Vec2 at;
        int z;
        int tag;
        SEL_ButtonClick click;
        int focusX;  // -1: no focus cell
        int focusY;
    };
    // The focus cells form a grid of column and row for the remote control. Column 0 runs from
    // close (row 0) through the account and password boxes (rows 1 and 2, added after the loop) to
    // remember (row 3) and register (row 4). Column 1 has find-password in row 3 and logon in row
    // 4. The arrow has no cell. A new button needs a free cell or -1.
    const ButtonSpec buttons[] = {
        {nullptr,
         "image/UI/btClose.png",
         1.f,
         {kBoxW - 19.f, kBoxH - 26.f},
         2,
         CLogonLayer::BUTTON_CLOSE,
         BUTTON_CLICK(CLogonLayer::onClickClose),
         0,
         0},
        {nullptr,
         "image/Setting/bt_on.png",
         kToggleScale,
         {kBoxW / 2 - 190.f, kBoxH - 310.f},
         2,
         CLogonLayer::BUTTON_REMEMBER,
         BUTTON_CLICK(CLogonLayer::onClickjilu),
         0,
         3},
        {nullptr,
         "image/Logon/JT.png",
         1.f,
         {kBoxW / 2 + 205.f, kBoxH - 125.f},
         2,
         CLogonLayer::BUTTON_ARROW,
         BUTTON_CLICK(CLogonLayer::onClickLiebiao),
         -1,
         -1},
        {"image/Logon/anniudikuang2.png",
         "image/Logon/Res_Register_btn_login.png",
         1.f,
         {kBoxW / 2 + 164.f, 74.f},
         2,
         CLogonLayer::BUTTON_LOGON,
         BUTTON_CLICK(CLogonLayer::onClickLogon),
         1,
         4},
        {"image/Logon/anniudikuang2.png",
         "image/Logon/Res_Register_btn_reg.png",
         1.f,
         {kBoxW / 2 - 164.f, 74.f},
         2,
         CLogonLayer::BUTTON_REGISTER,
         BUTTON_CLICK(CLogonLayer::onClickRegister),
         0,
         4},
        {nullptr,
         "image/Logon/findcode.png",
         1.f,
         {kBoxW / 2 + 170.f, kBoxH - 310.f},
         5,
         CLogonLayer::BUTTON_LOST_CODE,
         BUTTON_CLICK(CLogonLayer::onClickLostCode),
         1,
         3},
    };
    for (const ButtonSpec& spec : buttons) {
        if (spec.base != nullptr) {
            place(eng::Sprite::create(spec.base), spec.at, 1);
        }
        SpriteButton* button =
            SpriteButton::createButtonSprite(spec.picture, spec.scale, kButtonTouchPriority);
        // A button without its picture is skipped along with its focus cell. For the toggle and
        // the arrow this leaves m_pToggle or m_pArrow null, which is why the other methods test
        // them before use.
        if (button == nullptr) {
            ENG_LOGW(kTag, "button picture %s missing", spec.picture);
            continue;
        }
        button->setScale(spec.scale);
        button->setOnClickListener(this, spec.click);
        button->setTag(spec.tag);
        place(button, spec.at, spec.z);
        if (spec.focusX >= 0) {
            m_pFocusItem->AddTVFocusItemArray(spec.focusX, spec.focusY, this, button, spec.click);
        }
        if (spec.tag == CLogonLayer::BUTTON_REMEMBER) {
            m_pToggle = button;
        } else if (spec.tag == CLogonLayer::BUTTON_ARROW) {
            m_pArrow = button;
        }
    }
    if (m_pAccountBox != nullptr) {
        m_pFocusItem->AddTVFocusItemArray(0, 1, this, m_pAccountBox,
                                          TV_CALLFUNC_SELECTOR(CLogonLayer::onEditBoxAccountFocus));
    }
    if (m_pPasswordBox != nullptr) {
        m_pFocusItem->AddTVFocusItemArray(0, 2, this, m_pPasswordBox,
                                          TV_CALLFUNC_SELECTOR(CLogonLayer::onEditBoxPassWordFocus));
    }
    // Column 1, row 4 is the logon button, so confirming at once logs on with the prefilled
    // account.
    m_pFocusItem->SetDefaultFocusState(1, 4);

    // Prefill from the last successful account.
    const bool remember = settings.getBool(logonrules::KEY_REMEMBER_CODE, false);
    if (settings.getBool(logonrules::KEY_USER_EXIST, false) && m_pAccountBox != nullptr) {
        m_pAccountBox->setText(settings.getString(logonrules::KEY_USER_NAME));
        const std::string code = settings.getString(logonrules::KEY_USER_CODE);
        // The stored code is shown only if it has the form of a digest; otherwise the password box
        // stays empty. Recording it in m_sShownDigest lets onClickLogon tell it from typed text
        // and avoid digesting it a second time.
        if (remember && m_pPasswordBox != nullptr && logonrules::IsPasswordDigest(code.c_str())) {
            m_pPasswordBox->setText(code);
            m_sShownDigest = code;
        }
    }
    if (!remember) {
        settings.setBool(logonrules::KEY_REMEMBER_CODE, false);
        if (m_pToggle != nullptr) {
            // Opacity is the toggle's state: 0 means off and anything else means on, as
            // isRememberShown reads it. The button is not made invisible through setVisible, and
            // onClickjilu brings it back with 255.
            m_pToggle->setOpacity(0);
        }
    }

    m_pListPanel = eng::NineSlice::create("image/UI/Res_Inputbk.png", {0, 0, 60, 60}, {1, 1, 58, 58});
    if (m_pListPanel != nullptr) {
        m_pListPanel->setPreferredSize({350.f, 65.f});
        m_pListPanel->setAnchorPoint({0.f, 1.f});
        m_pListPanel->setPosition({249.f, 360.f});
        // The panel's own picture is fully transparent; it serves as the holder whose visible flag
        // says whether the drop-down is open. Its z of 101 puts the list above the other controls
        // of the box.
        m_pListPanel->setOpacity(0);
        m_pListPanel->setVisible(false);
        box->addChild(m_pListPanel, 101);
        m_pListAccount = ListAccount::create(this);
        if (m_pListAccount != nullptr) {
            m_pListAccount->setAnchorPoint({0.f, 1.f});
            m_pListAccount->setPosition({-20.f, 50.f});
            m_pListAccount->setVisible(false);
            m_pListPanel->addChild(m_pListAccount, 2);
        }
    }

    setTouchPriority(kDialogTouchPriority);
    // Together with onTouchBegan, which claims every touch, this makes the dialog modal: touches
    // its controls do not take end here and do not reach the scene behind.
    setSwallowsTouches(true);
    setTouchEnabled(true);
    SetTVListenAction();
    return true;
}

void CLogonLayer::SetTVListenAction() {
    // Registered once from init and removed in onExit, so the focus tool does not keep a listener
    // that has left the scene. A dialog that is taken out and added again gets no keys until this
    // is called again.
    CTVFocusTool::GetTVFocusTool()->setNodeListener(this, TV_KEY_SELECTOR(CLogonLayer::TVkeyArrowClicked));
}

void CLogonLayer::onExit() {
    CTVFocusTool::GetTVFocusTool()->removeNodeListener(this);
    eng::Layer::onExit();
}

bool CLogonLayer::onTouchBegan(eng::Touch*) {
    return true;
}

bool CLogonLayer::isArrowFlipped() const {
    return m_pArrow != nullptr && m_pArrow->isFlipY();
}

eng::Node* CLogonLayer::getListPanel() const {
    return m_pListPanel;
}

bool CLogonLayer::isRememberShown() const {
    // The state is read from the picture, not from the settings, so both have to be changed
    // together. Without a toggle button the answer is off.
    return m_pToggle != nullptr && m_pToggle->getOpacity() != 0;
}

void CLogonLayer::showToast(const char* text) {
    const float s1 = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    CNoticeLayer::Show(this, NOTICE_TOAST, text, s1);
}

void CLogonLayer::onClickLogon() {
    const std::string account = m_pAccountBox != nullptr ? m_pAccountBox->getText() : std::string();
    const std::string password = m_pPasswordBox != nullptr ? m_pPasswordBox->getText() : std::string();
    if (account.empty() || password.empty()) {
        showToast(kTextEmptyFields);
        return;
    }
    // The box still holds the remembered digest: it is sent as it is.
    const bool isDigest = !m_sShownDigest.empty() && password == m_sShownDigest;
    char digest[LOGON_PASSWORD_LEN] = {};
    logonrules::PasswordDigest(password.c_str(), isDigest, digest);
    logonrules::StoreLogonAccount(eng::Settings::shared(), account.c_str(), digest);
    std::memset(digest, 0, sizeof(digest));

    setTouchEnabled(false);
    // The scene may remove this dialog while it handles the logon, so the extra reference keeps
    // the object alive until the removal below is done. Touches are already off, so the dialog
    // takes no further ones meanwhile. The account and password are local copies and stay valid
    // throughout the call.
    retain();
    // The scene is found only as the direct parent, so the dialog has to be added to the
    // LogonScene itself and not to a layer within it.
    if (auto* scene = dynamic_cast<LogonScene*>(getParent())) {
        scene->onAccountsLogon(account.c_str(), password.c_str(), isDigest);
    }
    removeFromParentAndCleanup(true);
    release();
}

void CLogonLayer::onClickClose() {
    setTouchEnabled(false);
    removeFromParentAndCleanup(true);
}

// Opens or closes the drop-down, depending on the panel's visible flag. While it is open the
// dialog and both input boxes take no touches, so a tap meant for a row cannot start an edit. The
// arrow button is left enabled and can close the list again. Both branches must treat the same
// controls, or one of them stays dead after closing.
void CLogonLayer::onClickLiebiao() {
    if (m_pListPanel == nullptr) {
        return;
    }
    auto flipArrow = [this](bool flipped) {
        if (m_pArrow != nullptr) {
            m_pArrow->setFlipY(flipped);
        }
    };
    if (m_pListPanel->isVisible()) {
        m_pListPanel->setVisible(false);
        if (m_pListAccount != nullptr) {
            m_pListAccount->setVisible(false);
            m_pListAccount->getTableView()->setTouchEnabled(false);
        }
        setTouchEnabled(true);
        if (m_pAccountBox != nullptr) {
            m_pAccountBox->setTouchEnabled(true);
        }
        if (m_pPasswordBox != nullptr) {
            m_pPasswordBox->setTouchEnabled(true);
        }
        flipArrow(false);
    } else {
        flipArrow(true);
        m_pListPanel->setVisible(true);
        if (m_pAccountBox != nullptr) {
            m_pAccountBox->setTouchEnabled(false);
        }
        if (m_pPasswordBox != nullptr) {
            m_pPasswordBox->setTouchEnabled(false);
        }
        setTouchEnabled(false);
        if (m_pListAccount != nullptr) {
            m_pListAccount->setVisible(true);
            m_pListAccount->getTableView()->setTouchEnabled(true);
        }
    }
}

void CLogonLayer::onSelectUser(int index) {
    eng::Settings& settings = eng::Settings::shared();
    if (m_pAccountBox != nullptr) {
        m_pAccountBox->setText(settings.getString(logonrules::KEY_USER_NAME_0));
    }
    // The old digest belongs to the account shown before. It is dropped first and set again only
    // when the newly chosen account brings one of its own.
    m_sShownDigest.clear();
    if (settings.getBool(logonrules::KEY_REMEMBER_CODE, false) && m_pPasswordBox != nullptr) {
        const std::string code = settings.getString(logonrules::KEY_USER_CODE_0);
        // Unlike in init, a stored code that is not a digest is still put in the box.
        // m_sShownDigest then stays empty, so onClickLogon handles the code as typed text.
        m_pPasswordBox->setText(code);
        if (logonrules::IsPasswordDigest(code.c_str())) {
            m_sShownDigest = code;
        }
    }
    ENG_LOGI(kTag, "saved account %d in the boxes", index);
    // This is a toggle and closes the list only because the panel is open at this point. Calling
    // onSelectUser with the panel closed would open it instead.
    onClickLiebiao();
}

// Changes the setting and the toggle's opacity in one go. Only the flag is written: the saved
// names and codes, and whatever the password box holds, stay as they are.
void CLogonLayer::onClickjilu() {
    eng::Settings& settings = eng::Settings::shared();
    if (isRememberShown()) {
        settings.setBool(logonrules::KEY_REMEMBER_CODE, false);
        if (m_pToggle != nullptr) {
            m_pToggle->setOpacity(0);
        }
    } else {
        settings.setBool(logonrules::KEY_REMEMBER_CODE, true);
        if (m_pToggle != nullptr) {
            m_pToggle->setOpacity(255);
        }
    }
}

void CLogonLayer::onClickRegister() {
    const eng::Size win = eng::Director::shared().getWinSize();
    eng::NineSlice* panel = eng::NineSlice::create("image/Bank/k.png", {0, 0, 88, 75}, {15, 15, 58, 45});
    if (panel == nullptr) {
        return;
    }
    // The former notice goes only once the new panel exists, so repeated clicks leave a single
    // notice, and a missing picture leaves the old one standing. The next remote-control key
    // removes it by the same tag.
    if (eng::Node* old = getChildByTag(TAG_NOTICE)) {
        old->removeFromParentAndCleanup(true);
    }
    panel->setPreferredSize({465.f, 176.f});
    panel->setPosition({win.width / 2, win.height / 2});
    if (auto* label = eng::Label::create(kTextRegisterClosed, "simhei", 22.f, {430.f, 150.f})) {
        label->setAnchorPoint({0.5f, 1.f});
        label->setPosition({465.f / 2, 176.f - 10.f});
        panel->addChild(label);
    }
    addChild(panel, 3, TAG_NOTICE);
}

void CLogonLayer::onClickLostCode() {
    const std::string base = eng::Settings::shared().getString(kUserServiceKey);
    if (base.empty()) {
        ENG_LOGW(kTag, "no user service address set: the find-password page cannot open");
        return;
    }
    if (CWebView* view = CWebView::create()) {
        // The path begins with a slash and is joined as it is, so the address in the settings
        // should not end with one, or the link gets two.
        view->opendURL(base + kFindPasswordPath);
    }
}

void CLogonLayer::onEditBoxAccountFocus() {
    if (m_pAccountBox != nullptr) {
        m_pAccountBox->beginEditing();
    }
}

void CLogonLayer::onEditBoxPassWordFocus() {
    if (m_pPasswordBox != nullptr) {
        m_pPasswordBox->beginEditing();
    }
}

void CLogonLayer::TVkeyArrowClicked(int code) {
    if (m_pFocusItem == nullptr) {
        return;
    }
    // A key press takes the notice away and is still passed on, so the same press also moves the
    // focus or triggers the focused control.
    if (eng::Node* notice = getChildByTag(TAG_NOTICE)) {
        notice->removeFromParentAndCleanup(true);
    }
    m_pFocusItem->OnActionTVFocusItem(code);
}

// ---- Edit box events ------------------------------------------------------------
// The password box's text is never written to the log, only its length.

void CLogonLayer::editBoxEditingBegan(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p DidBegin !", static_cast<void*>(box));
}

void CLogonLayer::editBoxEditingEnded(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p DidEnd !", static_cast<void*>(box));
}

// Once the text differs from the digest, the mark is gone for good. Deleting the last character
// and typing it again gives the same text, but onClickLogon then treats it as typed. An event that
// brings the unchanged digest keeps the mark.
void CLogonLayer::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    if (box == m_pPasswordBox) {
        // An edited box no longer holds the remembered digest.
        if (text != m_sShownDigest) {
            m_sShownDigest.clear();
        }
        ENG_LOGD(kTag, "editBox %p TextChanged, length: %zu ", static_cast<void*>(box), text.size());
        return;
    }
    ENG_LOGD(kTag, "editBox %p TextChanged, text: %s ", static_cast<void*>(box), text.c_str());
}

void CLogonLayer::editBoxReturned(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p was returned !", static_cast<void*>(box));
}
