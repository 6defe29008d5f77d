// CRegisterLayer: the account registration dialog over the logon scene:
// account, password and confirmation boxes, a name check and the register
// button, which hands the new account to the logon scene's registration.
// Closing it goes back to the account dialog.
#pragma once

#include <string>

#include "Views/Dialogs/DialogFrame.h"
#include "engine/widgets/EditBox.h"

class LogonScene;

class CRegisterLayer : public CDialogFrame, public eng::EditBoxDelegate {
public:
    static constexpr float kBoxWidth = 768.f;
    static constexpr float kBoxHeight = 514.f;
    static constexpr int kMaxInputLength = 16;

    static CRegisterLayer* create();
    bool init() override;

    void onRegister();
    void onCheckName();
    void onClickClose() override;
    void onEditBoxAccountFocus();
    void onEditBoxPassWordFocus();
    void onEditBoxOKPassWordFocus();
    void SetTVListenAction() {}

    // EditBoxDelegate: they only log (never the text of a password box).
    void editBoxEditingBegan(eng::EditBox* box) override;
    void editBoxEditingEnded(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturned(eng::EditBox* box) override;

    eng::EditBox* getAccountBox() const { return m_pAccountBox; }
    eng::EditBox* getPasswordBox() const { return m_pPasswordBox; }
    eng::EditBox* getConfirmBox() const { return m_pConfirmBox; }

    CRegisterLayer() = default;

private:
    LogonScene* Owner() const;

    eng::EditBox* m_pAccountBox = nullptr;
    eng::EditBox* m_pPasswordBox = nullptr;
    eng::EditBox* m_pConfirmBox = nullptr;
};
