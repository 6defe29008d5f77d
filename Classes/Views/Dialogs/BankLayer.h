// CBankLayer: the player's bank. In the lobby it has three tabs (deposit,
// withdraw, loan) and sends over the lobby's tool channel; in a game it has
// the withdraw tab only and sends over the game session (main 103). Its
// replies come through the tool channel (tags of DialogTable.h) or, in a
// game, through the in-game controls' bank result (GameBank.h).
#pragma once

#include <string>

#include "Views/Dialogs/BankRules.h"
#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/GameBank.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "engine/widgets/EditBox.h"

namespace eng {
class CharMapLabel;
class EditBox;
class Label;
class Slider;
}  // namespace eng

class CBankLayer : public CDialogFrame, public CToolReplyListener, public eng::EditBoxDelegate {
public:
    static constexpr int TAG_SLIDER = 521;
    static constexpr int TAG_HELP_BOX = uikit::kNoticeTag;

    static CBankLayer* create(BankUsageScene scene);
    // The in-game opener the in-game controls call: the bank over `controls`
    // (z 3, the bank's tag) at the screen scale, sending on `channel`, and its
    // first query sent. Null when it could not be built.
    static CBankLayer* OpenInGame(eng::Node& controls, CGameBankChannel* channel);
    // Registers the lobby's bank opener.
    static void Register();

    using eng::Layer::init;
    bool init(BankUsageScene scene);

    // ---- Replies ------------------------------------------------------------------
    void UpdateBankScoreInfo() override;
    void onUpdateJiekuan(int debt, int borrowsLeft) override;
    void onClickClose() override { CloseDialog(); }
    void onReloadBankScore();
    void onUpdateLoanScore(int kind);

    // ---- Controls ------------------------------------------------------------------
    void onClickIn();
    void onClickOut();
    void onClickBankInOn();
    void onClickBankOutOn();
    void onClickBankLendOn();
    void onClickBankInOff() {}
    void onClickBankOutOff() {}
    void onClickBankLendOff() {}
    void onClickAdd();
    void onClickSub();
    void onClickBankJie() { onUpdateLoanScore(static_cast<int>(TOOL_LOAN_BORROW)); }
    void onClickBankHuan() { onUpdateLoanScore(static_cast<int>(TOOL_LOAN_REPAY)); }
    void onClickBanktishi();
    void onClickJbshop();
    // The password dialog over the bank; no control is bound to it.
    void onClickxiugai();
    void valueChanged(eng::Ref* sender);
    void updateqiudou(float percent);
    void onEditBoxScoreFocus();
    void onEditBoxPassWordFocus();
    void TVkeyArrowClicked(int code) override;

    // Edit-box callbacks: they log the event only, never a box's text.
    void editBoxEditingBegan(eng::EditBox* box) override;
    void editBoxEditingEnded(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturned(eng::EditBox* box) override;

    void onEnterTransitionDidFinish() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    // ---- For tests and the in-game controls -----------------------------------------
    BankUsageScene getUseScene() const { return m_nUseScene; }
    bankrules::Tab getTab() const { return m_tab; }
    eng::EditBox* getAmountBox() const { return m_pScoreBox; }
    eng::EditBox* getPasswordBox() const { return m_pPassWordBox; }
    eng::Slider* getSlider() const { return m_pSlider; }
    eng::CharMapLabel* getScoreLabel() const { return m_pScoreLabel; }
    eng::CharMapLabel* getBankLabel() const { return m_pBankLabel; }
    eng::CharMapLabel* getDebtDigit(int i) const { return m_pDebtDigits[i]; }
    eng::CharMapLabel* getBorrowsLeftLabel() const { return m_pBorrowsLeft; }
    SpriteButton* getDepositButton() const { return m_pDepositButton; }
    SpriteButton* getWithdrawButton() const { return m_pWithdrawButton; }
    SpriteButton* getBorrowButton() const { return m_pBorrowButton; }
    void setGameChannel(CGameBankChannel* channel) { m_pGameChannel = channel; }

    CBankLayer() = default;

private:
    void LoadSources();
    void showTab(bankrules::Tab tab);
    void clearBoxes();
    void toast(const char* text);
    bool sendInGame(const CMD_GR_BankOperate& record);
    static bool inside(eng::Node* node, eng::Touch* touch);

    // Tab looks: selected / unselected of deposit, withdraw, loan.
    SpriteButton* m_pSaveOn = nullptr;
    SpriteButton* m_pSaveOff = nullptr;
    SpriteButton* m_pTakeOn = nullptr;
    SpriteButton* m_pTakeOff = nullptr;
    SpriteButton* m_pLendOn = nullptr;
    SpriteButton* m_pLendOff = nullptr;
    SpriteButton* m_pDepositButton = nullptr;
    SpriteButton* m_pWithdrawButton = nullptr;
    eng::CharMapLabel* m_pScoreLabel = nullptr;
    eng::CharMapLabel* m_pBankLabel = nullptr;
    eng::Slider* m_pSlider = nullptr;
    eng::EditBox* m_pScoreBox = nullptr;
    eng::EditBox* m_pPassWordBox = nullptr;
    eng::Node* m_pScoreFrame = nullptr;
    eng::Node* m_pPassWordFrame = nullptr;
    BankUsageScene m_nUseScene = BANK_SCENE_LOBBY;
    SpriteButton* m_pHelpButton = nullptr;
    SpriteButton* m_pSubButton = nullptr;
    SpriteButton* m_pAddButton = nullptr;
    SpriteButton* m_pBorrowButton = nullptr;
    SpriteButton* m_pRepayButton = nullptr;
    eng::Label* m_pDebtCaption = nullptr;
    eng::Label* m_pBorrowsCaption = nullptr;
    eng::Node* m_pDebtFrames[bankrules::DEBT_DIGITS] = {};
    eng::CharMapLabel* m_pDebtDigits[bankrules::DEBT_DIGITS] = {};
    eng::CharMapLabel* m_pBorrowsLeft = nullptr;
    bankrules::Tab m_tab = bankrules::Tab::Deposit;
    CGameBankChannel* m_pGameChannel = nullptr;  // not owned: the in-game controls' session
};
