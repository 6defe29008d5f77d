// CLogonLayer: the account logon dialog over the logon scene: account and
// password boxes, a remember-password toggle, the drop-down of accounts that
// logged on before (ListAccount), a find-password link, a register button
// that only says registration is closed, and the logon button.
#pragma once

#include <memory>
#include <string>

#include "Widgets/UiKitDefs.h"
#include "engine/core/Layer.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/TableView.h"

class CTVFocusItem;
class CLogonLayer;
namespace eng {
class NineSlice;
class Sprite;
}  // namespace eng

class ListAccount : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr float kCellWidth = 350.f;
    static constexpr float kCellHeight = 48.f;
    static constexpr float kRowHeight = 50.f;
    static constexpr int kBackgroundTag = 10;

    static ListAccount* create(CLogonLayer* owner);
    using eng::Layer::init;
    bool init(CLogonLayer* owner);

    unsigned numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableCell* tableCellAtIndex(eng::TableView* table, unsigned index) override;
    void tableCellTouched(eng::TableView* table, eng::TableCell* cell) override;

    eng::TableView* getTableView() const { return m_pTableView; }
    int getCellCount() const { return m_nCellCount; }
    // Choosing entry index + 1, as a touch on that cell does.
    void chooseCell(unsigned index);

    ListAccount() = default;

private:
    CLogonLayer* m_pOwner = nullptr;  // the dialog holds the list
    eng::TableView* m_pTableView = nullptr;
    int m_nCellCount = 0;
};

class CLogonLayer : public eng::Layer, public eng::EditBoxDelegate {
public:
    static constexpr int TAG_NOTICE = uikit::kNoticeTag;
    // The push buttons inside the box.
    static constexpr int BUTTON_CLOSE = 1;
    static constexpr int BUTTON_REMEMBER = 2;
    static constexpr int BUTTON_ARROW = 3;
    static constexpr int BUTTON_LOGON = 4;
    static constexpr int BUTTON_REGISTER = 5;
    static constexpr int BUTTON_LOST_CODE = 6;
    static constexpr int kMaxInputLength = 16;
    static constexpr float kBoxWidth = 665.f;
    static constexpr float kBoxHeight = 490.f;

    static CLogonLayer* create();
    bool init() override;
    void onExit() override;

    void onClickLogon();
    void onClickClose();
    void onClickLiebiao();
    void onClickjilu();
    void onClickRegister();
    void onClickLostCode();
    void onSelectUser(int index);
    void onEditBoxAccountFocus();
    void onEditBoxPassWordFocus();
    void TVkeyArrowClicked(int code);
    void SetTVListenAction();

    // EditBoxDelegate
    void editBoxEditingBegan(eng::EditBox* box) override;
    void editBoxEditingEnded(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturned(eng::EditBox* box) override;

    bool onTouchBegan(eng::Touch* touch) override;

    eng::EditBox* getAccountBox() const { return m_pAccountBox; }
    eng::EditBox* getPasswordBox() const { return m_pPasswordBox; }
    eng::Node* getListPanel() const;
    ListAccount* getListAccount() const { return m_pListAccount; }
    CTVFocusItem* getFocusItem() const { return m_pFocusItem.get(); }
    bool isRememberShown() const;
    bool isArrowFlipped() const;

    CLogonLayer();

protected:
    ~CLogonLayer() override;

private:
    void showToast(const char* text);

    eng::EditBox* m_pAccountBox = nullptr;
    eng::EditBox* m_pPasswordBox = nullptr;
    eng::NineSlice* m_pListPanel = nullptr;
    eng::Sprite* m_pArrow = nullptr;
    eng::Sprite* m_pToggle = nullptr;
    ListAccount* m_pListAccount = nullptr;
    std::unique_ptr<CTVFocusItem> m_pFocusItem;
    // The remembered digest placed in the password box (empty when none).
    std::string m_sShownDigest;
};
