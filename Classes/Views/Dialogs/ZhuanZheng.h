// CZhuanZheng: turns a guest account into a formal one. It takes the new
// account name, the password and its confirmation, checks them in order
// (AccountRules.h) and hands them to its parent, the account centre, which
// sends the request; a name check asks the server whether the name is free.
// It stays open until the account centre receives the server's acceptance.
#pragma once

#include "Views/Dialogs/DialogFrame.h"
#include "engine/widgets/EditBox.h"

class CSelfinfoLayer;

class CZhuanZheng : public CDialogFrame, public eng::EditBoxDelegate {
public:
    static CZhuanZheng* create();
    bool init() override;

    void onRegister();
    void onCheckName();
    void onEditBoxAccountFocus();
    void onEditBoxPassWordFocus();
    void onEditBoxOKPassWordFocus();

    void editBoxEditingBegan(eng::EditBox* box) override;
    void editBoxEditingEnded(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturned(eng::EditBox* box) override;

    eng::EditBox* getAccountBox() const { return m_pAccount; }
    eng::EditBox* getPasswordBox() const { return m_pPassword; }
    eng::EditBox* getConfirmBox() const { return m_pConfirm; }

    CZhuanZheng() = default;

private:
    CSelfinfoLayer* owner() const;

    eng::EditBox* m_pAccount = nullptr;
    eng::EditBox* m_pPassword = nullptr;
    eng::EditBox* m_pConfirm = nullptr;
};
