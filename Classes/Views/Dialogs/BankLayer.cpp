/*
 * Runs the wallet dialog: deposit, withdrawal and loan tabs, the entry of an amount by slider or
 * keyboard, and the requests that follow. LoadSources creates the controls once; afterwards
 * showTab only resets the entry and switches visibility as bankrules::ControlsOf says. The
 * balances are read from g_GlobalUnits and not changed here, so UpdateBankScoreInfo has to be
 * called once they are new. In the lobby requests go out through SendToolRequest; in a game only
 * withdrawal is offered, and its records travel over the channel that OpenInGame sets. The dialog
 * receives the touches itself and forwards them to the boxes and the slider.
 */
#include "Views/Dialogs/BankLayer.h"

#include "Common/AutoScreenSize.h"
#include "Common/GlobalUnits.h"
#include "Common/StaticData.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"
#include "engine/widgets/Slider.h"

namespace {

constexpr const char* kTag = "bank";
constexpr float kPanelWidth = 714.f;
constexpr float kPanelHeight = 480.f;
constexpr float kTabY = 358.f;
constexpr float kFieldY = 198.f;
constexpr float kSliderY = 150.f;
constexpr float kButtonY = 61.f;
constexpr int kGameZOrder = 3;
constexpr const char* kFont = "simhei";
// Focus row of the minus and plus buttons. The tabs use row 1, the two boxes and the help button
// row 2, the action buttons row 4.
constexpr int kFocusPlusRow = 3;

double UniformScale() {
    return CAutoScreenSize::init()->m_dUniformScale;
}

eng::NineSlice* Slice(const char* file, float w, float h, const eng::Rect& rect, const eng::Rect& insets) {
    eng::NineSlice* slice = eng::NineSlice::create(file, rect, insets);
    // A picture that fails to load is passed on as null, so callers test the result before they
    // place it.
    if (slice != nullptr) {
        slice->setPreferredSize({w, h});
    }
    return slice;
}

void Show(eng::Node* node, bool shown) {
    // Controls may be null when their picture failed or, like the help button, when no user is
    // logged on. Accepting null here lets showTab run over its lists without testing each one.
    if (node != nullptr) {
        node->setVisible(shown);
    }
}

bool Visible(const eng::Node* node) {
    // A control that was not created counts as hidden, so the touch handlers may use the pointer
    // after this test.
    return node != nullptr && node->isVisible();
}

bool OpenLobbyBank(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, CBankLayer::create(BANK_SCENE_LOBBY), LobbyService::Bank, zOrder);
}

}  // namespace

CBankLayer* CBankLayer::create(BankUsageScene scene) {
    // Written out because init needs the scene. The new object holds one reference: on success the
    // autorelease pool takes it over and the parent must retain the layer, on failure release
    // destroys it at once.
    auto* layer = new CBankLayer();
    if (layer->init(scene)) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

CBankLayer* CBankLayer::OpenInGame(eng::Node& controls, CGameBankChannel* channel) {
    CBankLayer* bank = create(BANK_SCENE_GAME);
    if (bank == nullptr) {
        return nullptr;
    }
    // The channel and the parent have to be in place before onReloadBankScore below. That call
    // does nothing without a parent, and without a channel its query is dropped with a warning.
    bank->setGameChannel(channel);
    bank->setScale(static_cast<float>(UniformScale()));
    controls.addChild(bank, kGameZOrder, dialogs::kTagBank);
    bank->onReloadBankScore();
    return bank;
}

void CBankLayer::Register() {
    CLobbyScene::RegisterService(LobbyService::Bank, &OpenLobbyBank);
}

bool CBankLayer::init(BankUsageScene scene) {
    // Stored before anything is built, because LoadSources chooses the tab places and the opening
    // tab by it.
    m_nUseScene = scene;
    DialogFrameStyle style;
    style.panelSize = {kPanelWidth, kPanelHeight};
    style.title = "image/Bank/titlebank.png";
    style.scaleWhole = true;
    if (!initFrame(style)) {
        return false;
    }
    LoadSources();
    return true;
}

void CBankLayer::LoadSources() {
    eng::Node* panel = getPanel();
    if (panel == nullptr) {
        return;
    }
    const bool game = m_nUseScene == BANK_SCENE_GAME;
    if (auto* inner = Slice("image/Bank/qiansedk.png", 660.f, 220.f, {0, 0, 108, 82}, {10, 10, 28, 66})) {
        inner->setPosition({kPanelWidth / 2, kPanelHeight / 2 - 21.f});
        panel->addChild(inner);
    }
    // Tabs: each has a selected look (does nothing) and an unselected one.
    const float takeX = game ? 124.f : 279.f;
    // The two looks of a tab lie on the same spot and showTab leaves one of them visible. In the
    // lobby the tabs stand 155 apart, at 124, 279 and 434. In a game the withdrawal tab moves to
    // the first place, since the other two are hidden.
    m_pSaveOn = AddButton(panel, "image/Bank/Res_MoneyBag_tab_save2.png", {124.f, kTabY},
                          BUTTON_CLICK(CBankLayer::onClickBankInOff), 1, 1);
    m_pSaveOff = AddButton(panel, "image/Bank/Res_MoneyBag_tab_save0.png", {124.f, kTabY},
                           BUTTON_CLICK(CBankLayer::onClickBankInOn), 2, 1);
    m_pTakeOff = AddButton(panel, "image/Bank/Res_MoneyBag_tab_take0.png", {takeX, kTabY},
                           BUTTON_CLICK(CBankLayer::onClickBankOutOn), 3, 1);
    m_pTakeOn = AddButton(panel, "image/Bank/Res_MoneyBag_tab_take2.png", {takeX, kTabY},
                          BUTTON_CLICK(CBankLayer::onClickBankOutOff), 4, 1);
    m_pLendOff = AddButton(panel, "image/Bank/Res_MoneyBag_tab_jie0.png", {434.f, kTabY},
                           BUTTON_CLICK(CBankLayer::onClickBankLendOn), 5, 1);
    m_pLendOn = AddButton(panel, "image/Bank/Res_MoneyBag_tab_jie2.png", {434.f, kTabY},
                          BUTTON_CLICK(CBankLayer::onClickBankLendOff), 6, 1);
    if (game) {
        Show(m_pSaveOn, false);
        Show(m_pSaveOff, false);
        Show(m_pLendOn, false);
        Show(m_pLendOff, false);
    }

    // The amount field and box.
    m_pScoreFrame = Slice("image/Bank/JBSL.png", 180.f, 41.f, {0, 0, 39, 41}, {10, 10, 19, 21});
    if (m_pScoreFrame != nullptr) {
        m_pScoreFrame->setPosition({246.f, kFieldY});
        if (auto* caption = eng::Label::create("金币数量:", kFont, 23.f)) {
            caption->setPosition({-55.f, 20.f});
            m_pScoreFrame->addChild(caption);
        }
        panel->addChild(m_pScoreFrame);
    }
    m_pScoreBox = eng::EditBox::create({180.f, 41.f});
    if (m_pScoreBox != nullptr) {
        m_pScoreBox->setPosition({246.f, kFieldY});
        m_pScoreBox->setPlaceHolder("点击输入金币数量");
        m_pScoreBox->setPlaceholderFontColor({116, 129, 149});
        // Nine digits give at most 999999999, which fits the int32_t amount that the checks fill
        // in and the requests carry.
        m_pScoreBox->setMaxLength(9);
        m_pScoreBox->setInputMode(eng::EditBoxInputMode::Decimal);
        m_pScoreBox->setReturnType(eng::EditBoxReturnType::Done);
        m_pScoreBox->setDelegate(this);
        m_pScoreBox->setTouchEnabled(false);  // the dialog forwards its touches
        panel->addChild(m_pScoreBox, 1);
        getFocusItem()->AddTVFocusItemArray(1, 2, this, m_pScoreBox,
                                            TV_CALLFUNC_SELECTOR(CBankLayer::onEditBoxScoreFocus));
    }
    // The password field and box.
    m_pPassWordFrame = Slice("image/Bank/JBSL.png", 180.f, 41.f, {0, 0, 39, 41}, {10, 10, 19, 21});
    if (m_pPassWordFrame != nullptr) {
        m_pPassWordFrame->setPosition({545.f, kFieldY});
        if (auto* caption = eng::Label::create(bankrules::TEXT_HELP_PASSWORD, kFont, 23.f)) {
            caption->setPosition({-55.f, 20.f});
            m_pPassWordFrame->addChild(caption);
        }
        panel->addChild(m_pPassWordFrame);
    }
    m_pPassWordBox = eng::EditBox::create({180.f, 41.f});
    if (m_pPassWordBox != nullptr) {
        m_pPassWordBox->setPosition({545.f, kFieldY});
        m_pPassWordBox->setPlaceHolder("点击输入钱包密码");
        m_pPassWordBox->setPlaceholderFontColor({120, 131, 136});
        m_pPassWordBox->setMaxLength(16);
        m_pPassWordBox->setInputFlag(eng::EditBoxInputFlag::Password);
        m_pPassWordBox->setInputMode(eng::EditBoxInputMode::SingleLine);
        m_pPassWordBox->setDelegate(this);
        // As with the amount box, the control's own touch handling is off. With it on, a touch
        // could reach the box twice, once directly and once from the dialog's handlers.
        m_pPassWordBox->setTouchEnabled(false);
        panel->addChild(m_pPassWordBox, 1);
        getFocusItem()->AddTVFocusItemArray(2, 2, this, m_pPassWordBox,
                                            TV_CALLFUNC_SELECTOR(CBankLayer::onEditBoxPassWordFocus));
    }
    // The slider and its two steps.
    m_pSlider = eng::Slider::create("image/Bank/ldd.png", "image/Bank/ldt.png", "image/Bank/ldtann.png");
    if (m_pSlider != nullptr) {
        // The slider's value is the share of the balance that updateqiudou turns into an amount,
        // so 0 is the resting position every reset returns to.
        m_pSlider->setMinimumValue(0.f);
        m_pSlider->setMaximumValue(bankrules::SLIDER_MAX);
        m_pSlider->setPosition({319.f, kSliderY});
        m_pSlider->setScale(0.86f);
        m_pSlider->setTarget(this, ENG_MENU_HANDLER(CBankLayer::valueChanged));
        m_pSlider->setTouchEnabled(false);
        panel->addChild(m_pSlider, 1, TAG_SLIDER);
    }
    m_pSubButton = AddButton(panel, "image/Bank/jian.png", {100.f, kSliderY},
                             BUTTON_CLICK(CBankLayer::onClickSub), 1, kFocusPlusRow);
    m_pAddButton = AddButton(panel, "image/Bank/jia.png", {530.f, kSliderY},
                             BUTTON_CLICK(CBankLayer::onClickAdd), 2, kFocusPlusRow);
    // Actions.
    m_pDepositButton = AddButton(panel, "image/Bank/btn_save.png", {357.f, kButtonY},
                                 BUTTON_CLICK(CBankLayer::onClickIn), 0, 4);
    // Deposit and withdrawal use the same picture at the same point and differ only in their
    // handler, so the two must not be visible together.
    m_pWithdrawButton = AddButton(panel, "image/Bank/btn_save.png", {357.f, kButtonY},
                                  BUTTON_CLICK(CBankLayer::onClickOut), 1, 4);
    m_pBorrowButton = AddButton(panel, "image/Bank/yh_jiekuananniu.png", {207.f, kButtonY},
                                BUTTON_CLICK(CBankLayer::onClickBankJie), 3, 4);
    m_pRepayButton = AddButton(panel, "image/Bank/yh_huankuananniu.png", {507.f, kButtonY},
                               BUTTON_CLICK(CBankLayer::onClickBankHuan), 4, 4);
    // The action buttons start hidden, and showTab brings out those of the chosen tab. When no
    // user is logged on, no tab is opened below and they stay hidden.
    Show(m_pDepositButton, false);
    Show(m_pWithdrawButton, false);
    Show(m_pBorrowButton, false);
    Show(m_pRepayButton, false);
    // The loan figures.
    m_pDebtCaption = eng::Label::create("累计欠款总额:", kFont, 23.f);
    if (m_pDebtCaption != nullptr) {
        m_pDebtCaption->setPosition({150.f, 220.f});
        m_pDebtCaption->setVisible(false);
        panel->addChild(m_pDebtCaption);
    }
    // One cell for each digit of the debt, 60 points apart from x = 270. The digit is a child of
    // its cell and hides with it, which is why showTab switches only the cells. If a cell's
    // picture fails, both pointers of that index stay null and the later loops pass over it.
    for (int i = 0; i < bankrules::DEBT_DIGITS; ++i) {
        eng::Sprite* frame = eng::Sprite::create("image/Bank/daikuangshuzidikuang.png");
        if (frame == nullptr) {
            continue;
        }
        frame->setPosition({270.f + 60.f * static_cast<float>(i), 218.f});
        frame->setVisible(false);
        panel->addChild(frame);
        m_pDebtFrames[i] = frame;
        m_pDebtDigits[i] =
            eng::CharMapLabel::create("0", "image/Bank/hd_daikuansuijishuzi.png", 15, 23, U'0');
        if (m_pDebtDigits[i] != nullptr) {
            m_pDebtDigits[i]->setAnchorPoint({0.5f, 0.5f});
            m_pDebtDigits[i]->setPosition({26.f, 23.f});
            frame->addChild(m_pDebtDigits[i]);
        }
    }
    m_pBorrowsCaption = eng::Label::create("剩余可借次数:", kFont, 23.f);
    if (m_pBorrowsCaption != nullptr) {
        m_pBorrowsCaption->setPosition({150.f, 160.f});
        m_pBorrowsCaption->setVisible(false);
        panel->addChild(m_pBorrowsCaption);
    }
    m_pBorrowsLeft = eng::CharMapLabel::create("0", "image/Bank/hd_daikuanshengyushuzi.png", 31, 39, U'0');
    if (m_pBorrowsLeft != nullptr) {
        m_pBorrowsLeft->setAnchorPoint({0.f, 0.5f});
        m_pBorrowsLeft->setPosition({250.f, 160.f});
        m_pBorrowsLeft->setVisible(false);
        panel->addChild(m_pBorrowsLeft);
    }
    // The balances, the help button and the opening tab need a user. Without one the building ends
    // here, and m_pScoreLabel, m_pBankLabel and m_pHelpButton stay null.
    if (g_GlobalUnits.m_dwUserID < 1) {
        return;
    }
    // The balances.
    struct Balance {
        float panelX, iconX, labelX, plusX;
        const char* icon;
        // Points at the member that receives the label, so one loop can build both rows and still
        // fill m_pScoreLabel and m_pBankLabel.
        eng::CharMapLabel** label;
    };
    const Balance balances[] = {{200.f, 87.f, 115.f, 316.f, "image/Room/ScoreIcon.png", &m_pScoreLabel},
                                {513.f, 396.f, 422.f, 627.f, "image/Bank/qianbao1.png", &m_pBankLabel}};
    for (const Balance& b : balances) {
        if (auto* back =
                Slice("image/Bank/Res_MoneyBag_name-bk.png", 266.f, 40.f, {0, 0, 82, 40}, {25, 19, 6, 2})) {
            back->setPosition({b.panelX, 281.f});
            panel->addChild(back);
        }
        if (auto* icon = eng::Sprite::create(b.icon)) {
            icon->setPosition({b.iconX, 280.f});
            panel->addChild(icon, 1);
        }
        *b.label = eng::CharMapLabel::create("0", "image/Bank/banknum.png", 16, 23, U'0');
        if (*b.label != nullptr) {
            (*b.label)->setAnchorPoint({0.f, 0.5f});
            (*b.label)->setPosition({b.labelX, 282.f});
            panel->addChild(*b.label, 1);
        }
        AddButton(panel, "image/Bank/jiahao.png", {b.plusX, 281.f}, BUTTON_CLICK(CBankLayer::onClickJbshop));
    }
    m_pHelpButton = AddButton(panel, "image/Bank/wenhao.png", {660.f, kFieldY},
                              BUTTON_CLICK(CBankLayer::onClickBanktishi), 3, 2);
    // Comes after the loop because it writes into the labels made there. Opening a tab next resets
    // the slider and the boxes once more.
    UpdateBankScoreInfo();
    // The opening tab depends on the scene: onClickBankInOn returns at once in a game, so calling
    // it there would leave the dialog without a chosen tab.
    if (game) {
        onClickBankOutOn();
    } else {
        onClickBankInOn();
    }
}

// ---- Tabs --------------------------------------------------------------------------

void CBankLayer::showTab(bankrules::Tab tab) {
    // Has to be set before updateqiudou below, which picks the balance by m_tab. With the old
    // value still in place, a switch from withdrawal to deposit would work out the amount from the
    // bank balance.
    m_tab = tab;
    // Drops a password typed on the tab being left. It runs before updateqiudou, which writes the
    // amount for a slider at 0 into the box just emptied.
    clearBoxes();
    if (m_pSlider != nullptr) {
        m_pSlider->setValue(0.f);
    }
    updateqiudou(0.f);
    const bankrules::TabControls c = bankrules::ControlsOf(tab);
    Show(m_pSaveOn, tab == bankrules::Tab::Deposit);
    Show(m_pSaveOff, tab != bankrules::Tab::Deposit);
    Show(m_pTakeOn, tab == bankrules::Tab::Withdraw);
    Show(m_pTakeOff, tab != bankrules::Tab::Withdraw);
    Show(m_pLendOn, tab == bankrules::Tab::Loan);
    Show(m_pLendOff, tab != bankrules::Tab::Loan);
    // The casts give the braced list a single element type; a list of mixed pointer types would
    // not compile.
    for (eng::Node* node :
         {m_pScoreFrame, static_cast<eng::Node*>(m_pScoreBox), static_cast<eng::Node*>(m_pSlider),
          static_cast<eng::Node*>(m_pSubButton), static_cast<eng::Node*>(m_pAddButton)}) {
        Show(node, c.amount);
    }
    for (eng::Node* node : {m_pPassWordFrame, static_cast<eng::Node*>(m_pPassWordBox),
                            static_cast<eng::Node*>(m_pHelpButton)}) {
        Show(node, c.password);
    }
    Show(m_pDepositButton, c.depositButton);
    Show(m_pWithdrawButton, c.withdrawButton);
    Show(m_pDebtCaption, c.loan);
    Show(m_pBorrowsCaption, c.loan);
    Show(m_pBorrowsLeft, c.loan);
    Show(m_pBorrowButton, c.loan);
    Show(m_pRepayButton, c.loan);
    // Only the cells are listed, as the digits inside follow their parent.
    for (eng::Node* frame : m_pDebtFrames) {
        Show(frame, c.loan);
    }
}

void CBankLayer::onClickxiugai() {
    dialogs::OpenSubDialog(SubDialog::BankPasswordChange, *this);
}

void CBankLayer::onClickBankInOn() {
    // In a game this tab is out of reach even if the handler is called. onClickBankLendOn has the
    // same guard.
    if (m_nUseScene == BANK_SCENE_LOBBY) {
        showTab(bankrules::Tab::Deposit);
    }
}

void CBankLayer::onClickBankOutOn() {
    showTab(bankrules::Tab::Withdraw);
    if (m_nUseScene == BANK_SCENE_GAME) {
        // showTab has just made the unselected looks of the deposit and loan tabs visible again,
        // so in a game they must be hidden after it and not before.
        Show(m_pSaveOn, false);
        Show(m_pSaveOff, false);
        Show(m_pLendOn, false);
        Show(m_pLendOff, false);
    }
}

void CBankLayer::onClickBankLendOn() {
    if (m_nUseScene == BANK_SCENE_LOBBY) {
        showTab(bankrules::Tab::Loan);
        // The figures are asked for each time the tab opens. Until onUpdateJiekuan is called, the
        // labels keep what they showed before.
        onUpdateLoanScore(static_cast<int>(TOOL_LOAN_QUERY));
    }
}

// ---- Amounts -----------------------------------------------------------------------

void CBankLayer::updateqiudou(float percent) {
    // A deposit draws on the money in hand, m_lScore. The other tabs, the loan tab included, use
    // the bank balance.
    const int64_t balance =
        m_tab == bankrules::Tab::Deposit ? g_GlobalUnits.m_lScore : g_GlobalUnits.m_lBankScore;
    ENG_LOGI(kTag, "qiudouNum=%lld", static_cast<long long>(balance));
    if (m_pScoreBox != nullptr) {
        // Replaces whatever was typed. The link runs one way: typing an amount does not move the
        // slider.
        m_pScoreBox->setText(std::to_string(bankrules::SliderAmount(balance, percent)));
    }
}

void CBankLayer::valueChanged(eng::Ref*) {
    if (m_pSlider == nullptr) {
        return;
    }
    ENG_LOGI(kTag, "baifenbi=%f", static_cast<double>(m_pSlider->getValue()));
    updateqiudou(m_pSlider->getValue());
}

void CBankLayer::onClickAdd() {
    if (m_pSlider != nullptr) {
        // The amount is then worked out from the slider's own value, read back after the step, so
        // text and slider agree even if the slider limits what it is given.
        m_pSlider->setValue(bankrules::StepSlider(m_pSlider->getValue(), 1));
        updateqiudou(m_pSlider->getValue());
    }
}

void CBankLayer::onClickSub() {
    if (m_pSlider != nullptr) {
        // The same step downwards, with the text updated here directly and not left to
        // valueChanged.
        m_pSlider->setValue(bankrules::StepSlider(m_pSlider->getValue(), -1));
        updateqiudou(m_pSlider->getValue());
    }
}

void CBankLayer::clearBoxes() {
    if (m_pScoreBox != nullptr) {
        m_pScoreBox->setText("");
    }
    if (m_pPassWordBox != nullptr) {
        m_pPassWordBox->setText("");
    }
}

void CBankLayer::toast(const char* text) {
    // A null text shows nothing, so the result of CheckText can be passed on without a test.
    if (text != nullptr) {
        ShowToast(text);
    }
}

void CBankLayer::onClickIn() {
    // Deposits exist only in the lobby; there is no room request for them here.
    if (m_nUseScene != BANK_SCENE_LOBBY || m_pScoreBox == nullptr) {
        return;
    }
    int32_t amount = 0;
    // The check gets the text as typed and the money in hand. The amount is used only after Ok;
    // any other result ends in its toast and nothing is sent.
    const bankrules::Check check = bankrules::CheckDeposit(g_GlobalUnits.m_dwUserID, m_pScoreBox->getText(),
                                                           g_GlobalUnits.m_lScore, &amount);
    if (check != bankrules::Check::Ok) {
        toast(bankrules::CheckText(check));
        return;
    }
    // The first argument is false for a deposit and true for a withdrawal in onClickOut. A deposit
    // carries no password, so an empty one is passed. The boxes keep their text after sending,
    // until UpdateBankScoreInfo or a change of tab clears them.
    const CMD_GT_RequestBankOperate record = bankrules::MakeBankRequest(
        false, static_cast<uint32_t>(g_GlobalUnits.m_dwUserID), amount, std::string());
    SendToolRequest(TOOL_BANK_OPERATE, &record, sizeof(record));
}

void CBankLayer::onClickOut() {
    if (m_pScoreBox == nullptr || m_pPassWordBox == nullptr) {
        return;
    }
    int32_t amount = 0;
    // Unlike a deposit, this is checked against the bank balance and also takes the password. The
    // same check serves both scenes, before the ways of sending part.
    const bankrules::Check check =
        bankrules::CheckWithdraw(g_GlobalUnits.m_dwUserID, m_pScoreBox->getText(), m_pPassWordBox->getText(),
                                 g_GlobalUnits.m_lBankScore, &amount);
    if (check != bankrules::Check::Ok) {
        toast(bankrules::CheckText(check));
        return;
    }
    const uint32_t user = static_cast<uint32_t>(g_GlobalUnits.m_dwUserID);
    if (m_nUseScene == BANK_SCENE_GAME) {
        // A dialog that has been taken off the game's controls sends nothing. In a game the method
        // ends here in either case, so the lobby request below is never sent as well.
        if (getParent() != nullptr) {
            sendInGame(
                bankrules::MakeRoomBankRequest(ROOM_BANK_WITHDRAW, user, amount, m_pPassWordBox->getText()));
        }
        return;
    }
    const CMD_GT_RequestBankOperate record =
        bankrules::MakeBankRequest(true, user, amount, m_pPassWordBox->getText());
    SendToolRequest(TOOL_BANK_OPERATE, &record, sizeof(record));
}

bool CBankLayer::sendInGame(const CMD_GR_BankOperate& record) {
    // The channel may be null, for instance when OpenInGame was given none. The request is then
    // dropped and reported as false, and the dialog stays usable.
    if (m_pGameChannel == nullptr) {
        ENG_LOGW(kTag, "no game session to send the bank request on");
        return false;
    }
    return m_pGameChannel->SendData(ROOM_BANK_MAIN, ROOM_BANK_OPERATE, &record, sizeof(record));
}

void CBankLayer::onReloadBankScore() {
    // Only for the game scene; the lobby asks for its balances in onEnterTransitionDidFinish.
    // OpenInGame calls this after adding the dialog, because the parent is tested here.
    if (m_nUseScene != BANK_SCENE_GAME || g_GlobalUnits.m_dwUserID <= 0 || getParent() == nullptr) {
        return;
    }
    // A query moves no money, so its amount is 0 and its password empty.
    sendInGame(bankrules::MakeRoomBankRequest(
        ROOM_BANK_QUERY, static_cast<uint32_t>(g_GlobalUnits.m_dwUserID), 0, std::string()));
}

void CBankLayer::onUpdateLoanScore(int kind) {
    if (m_nUseScene != BANK_SCENE_LOBBY) {
        return;
    }
    // `kind` selects the loan operation, TOOL_LOAN_QUERY when the tab opens. The record is made
    // from the password kept in g_GlobalUnits, passed with the size of its field, and not from the
    // text in the wallet's password box.
    const CMD_GT_RequestLoanInfo record = bankrules::MakeLoanRequest(
        static_cast<uint32_t>(kind), static_cast<uint32_t>(g_GlobalUnits.m_dwUserID),
        g_GlobalUnits.m_szPassword, sizeof(g_GlobalUnits.m_szPassword));
    SendToolRequest(TOOL_LOAN_INFO, &record, sizeof(record), false);
}

// ---- Replies -----------------------------------------------------------------------

void CBankLayer::UpdateBankScoreInfo() {
    if (g_GlobalUnits.m_dwUserID <= 0) {
        return;
    }
    // The slider's share referred to the old balance, so it goes back to 0 along with the boxes
    // emptied at the end.
    if (m_pSlider != nullptr) {
        m_pSlider->setValue(0.f);
    }
    const std::pair<eng::CharMapLabel*, int64_t> labels[] = {{m_pScoreLabel, g_GlobalUnits.m_lScore},
                                                             {m_pBankLabel, g_GlobalUnits.m_lBankScore}};
    for (const auto& [label, value] : labels) {
        if (label == nullptr) {
            continue;
        }
        const std::string text = bankrules::DigitText(value);
        label->setString(text);
        // The scale depends on the number of characters, so it is set again on each update and
        // also recovers when a long balance becomes short.
        label->setScale(bankrules::BalanceLabelScale(text.size()));
    }
    // The password goes too, so it has to be typed again for the next withdrawal.
    clearBoxes();
}

void CBankLayer::onUpdateJiekuan(int debt, int borrowsLeft) {
    if (m_pBorrowsLeft != nullptr) {
        m_pBorrowsLeft->setString(bankrules::DigitText(borrowsLeft));
    }
    // The debt is split into single digits, one for each cell. Index 0 goes to the leftmost cell,
    // since x grows with the index in LoadSources.
    const auto digits = bankrules::DebtDigits(debt);
    for (int i = 0; i < bankrules::DEBT_DIGITS; ++i) {
        if (m_pDebtDigits[i] != nullptr) {
            m_pDebtDigits[i]->setString(std::to_string(digits[static_cast<size_t>(i)]));
        }
    }
}

// ---- Help and shop -----------------------------------------------------------------

void CBankLayer::onClickBanktishi() {
    if (m_tab != bankrules::Tab::Withdraw) {
        return;
    }
    // A box already in view is left as it is. A hidden one is removed below before a new one is
    // added, so the tag never stands for two children.
    if (eng::Node* notice = getChildByTag(TAG_HELP_BOX); notice != nullptr && notice->isVisible()) {
        return;
    }
    removeChildByTag(TAG_HELP_BOX);
    eng::NineSlice* box = Slice("image/Bank/k.png", 465.f, 176.f, {0, 0, 88, 75}, {15, 15, 58, 45});
    if (box == nullptr) {
        return;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    const eng::Size size = box->getContentSize();
    // The box is added to the dialog itself, so it is centred in the window. Its contents are
    // placed by its own size: at a height of 176 the title lies at 131 and the first line at 96.
    box->setPosition({win.width / 2, win.height / 2});
    if (auto* title = eng::Sprite::create("image/Bank/xts.png")) {
        title->setPosition({size.width / 2, size.height - 45.f});
        box->addChild(title);
    }
    // The deployment's default bank password of guest accounts.
    const std::string password =
        StaticData::shared()->stringFromKey(bankrules::CONFIG_KEY_GUEST_BANK_PASSWORD);
    // Each line is paired with its height in the box. The first joins the caption, which also
    // labels the password field, with the configured password.
    const std::pair<std::string, float> lines[] = {
        {std::string(bankrules::TEXT_HELP_PASSWORD) + password, size.height - 80.f},
        {bankrules::TEXT_HELP_ACCOUNTS, 50.f}};
    for (const auto& [text, y] : lines) {
        if (auto* label = eng::Label::create(text, kFont, 22.f, {400.f, 30.f}, eng::TextHAlignment::Left,
                                             eng::TextVAlignment::Center)) {
            label->setAnchorPoint({0.f, 0.5f});
            label->setPosition({20.f, y});
            box->addChild(label);
        }
    }
    // The box has no button of its own: the next touch or key removes it by this tag.
    addChild(box, 3, TAG_HELP_BOX);
}

void CBankLayer::onClickJbshop() {
    if (m_nUseScene != BANK_SCENE_LOBBY) {
        return;
    }
    // The dialog closes only when a lobby was found to open the shop; otherwise it stays. In a
    // game the plus buttons do nothing.
    if (CLobbyScene* lobby = FindLobby()) {
        lobby->onClickbtShop();
        CloseDialog();
    }
}

// ---- Keys and touches ----------------------------------------------------------------

void CBankLayer::onEditBoxScoreFocus() {
    // The box keeps its focus entry on tabs that hide it, so the visibility is tested here.
    // Without the test a key could start editing a box nobody sees.
    if (m_pScoreBox != nullptr && m_pScoreBox->isVisible()) {
        m_pScoreBox->beginEditing();
    }
}

void CBankLayer::onEditBoxPassWordFocus() {
    // Same guard as for the amount: a tab without a password field must not open its keyboard.
    if (m_pPassWordBox != nullptr && m_pPassWordBox->isVisible()) {
        m_pPassWordBox->beginEditing();
    }
}

void CBankLayer::TVkeyArrowClicked(int code) {
    // A key first takes the help box away; the base class then handles the key as usual.
    removeChildByTag(TAG_HELP_BOX);
    CDialogFrame::TVkeyArrowClicked(code);
}

void CBankLayer::editBoxEditingBegan(eng::EditBox* box) {
    // The box's address is logged to tell the two boxes apart. The four editing callbacks only
    // log; the texts are read from the boxes when a button is pressed.
    ENG_LOGI(kTag, "editBox %p DidBegin !", static_cast<void*>(box));
}

void CBankLayer::editBoxEditingEnded(eng::EditBox* box) {
    ENG_LOGI(kTag, "editBox %p DidEnd !", static_cast<void*>(box));
}

void CBankLayer::editBoxTextChanged(eng::EditBox* box, const std::string&) {
    // The text is not logged: one of the boxes holds the bank password.
    ENG_LOGI(kTag, "editBox %p TextChanged", static_cast<void*>(box));
}

void CBankLayer::editBoxReturned(eng::EditBox* box) {
    ENG_LOGI(kTag, "editBox %p was returned !", static_cast<void*>(box));
}

void CBankLayer::onEnterTransitionDidFinish() {
    // The base class runs first. Only then, with the dialog fully on stage, does the lobby scene
    // ask for fresh balances.
    CDialogFrame::onEnterTransitionDidFinish();
    if (m_nUseScene == BANK_SCENE_LOBBY) {
        if (CLobbyScene* lobby = FindLobby()) {
            lobby->onRequestRefrushScore();
        }
    }
}

bool CBankLayer::inside(eng::Node* node, eng::Touch* touch) {
    if (node == nullptr || node->getParent() == nullptr) {
        return false;
    }
    // A bounding box is given in the parent's coordinates, so the touch is converted to the
    // parent's space and not to the node's own. This is also why a node without a parent cannot be
    // hit.
    return node->getBoundingBox().containsPoint(node->getParent()->convertTouchToNodeSpace(touch));
}

bool CBankLayer::onTouchBegan(eng::Touch* touch) {
    removeChildByTag(TAG_HELP_BOX);
    // Visible boxes are told of a touch wherever it begins, whereas the slider gets it only inside
    // its own rectangle. Controls hidden by the current tab are left out.
    for (eng::EditBox* box : {m_pScoreBox, m_pPassWordBox}) {
        if (Visible(box)) {
            box->onTouchBegan(touch);
        }
    }
    if (Visible(m_pSlider) && inside(m_pSlider, touch)) {
        m_pSlider->onTouchBegan(touch);
    }
    // The touch is claimed even when it hits no control, so that its moves and its end come to
    // this dialog and can be forwarded.
    return true;
}

void CBankLayer::onTouchMoved(eng::Touch* touch) {
    for (eng::EditBox* box : {m_pScoreBox, m_pPassWordBox}) {
        if (Visible(box)) {
            box->onTouchMoved(touch);
        }
    }
    if (Visible(m_pSlider) && inside(m_pSlider, touch)) {
        m_pSlider->onTouchMoved(touch);
    }
}

void CBankLayer::onTouchEnded(eng::Touch* touch) {
    // Tapping the amount box discards the amount set by the slider: slider and text are reset
    // before the box gets the end of the touch, so typing starts from an empty box and not behind
    // the old number.
    if (Visible(m_pScoreBox) && inside(m_pScoreBox, touch)) {
        if (m_pSlider != nullptr) {
            m_pSlider->setValue(0.f);
        }
        m_pScoreBox->setText("");
        m_pScoreBox->onTouchEnded(touch);
    }
    // The position is not tested for the password box, so it gets the end of a touch anywhere
    // while it is visible. A deposit needs no password, so that tab is excluded by name as well.
    if (m_tab != bankrules::Tab::Deposit && Visible(m_pPassWordBox)) {
        m_pPassWordBox->onTouchEnded(touch);
    }
    if (Visible(m_pSlider) && inside(m_pSlider, touch)) {
        m_pSlider->onTouchEnded(touch);
    }
}
