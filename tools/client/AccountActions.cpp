/*
 * Registers named steps that let a script drive the logon scene and the bank as a user would. Each
 * step finds its node in the running scene and reads its account data from the environment when it
 * is called, not when it is registered. If a node or value is missing it returns false before it
 * fills in or submits anything. True means that the request was set off, not that it was accepted.
 */
#include "AccountActions.h"

#include <cstdlib>
#include <string>

#include "Platform/ScriptPlayer.h"
#include "Views/Dialogs/AccountDialogs.h"
#include "Views/Dialogs/BankLayer.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Logonscene/LogonScene.h"

namespace {

// An unset variable and an empty one both give "", so callers need only one test.
std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The child of type T of `parent`.
template <class T>
T* ChildOf(eng::Node* parent) {
    if (parent == nullptr) {
        return nullptr;
    }
    // Looks at direct children only and returns the first match.
    for (eng::Node* child : parent->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
    }
    return nullptr;
}

// Null when the lobby is not there or has no bank open, as ChildOf() accepts a null parent.
CBankLayer* LobbyBank() {
    return ChildOf<CBankLayer>(ScriptPlayer::FindNode("CLobbyScene"));
}

}  // namespace

void RegisterAccountActions() {
    ScriptPlayer::RegisterAction("logon-register-account", [] {
        auto* logon = dynamic_cast<LogonScene*>(ScriptPlayer::FindNode("LogonScene"));
        const std::string account = FromEnvironment("HALL_SCRIPT_ACCOUNT");
        const std::string password = FromEnvironment("HALL_SCRIPT_PASSWORD");
        if (logon == nullptr || account.empty() || password.empty()) {
            return false;
        }
        logon->onRequestRegister(account.c_str(), password.c_str());
        return true;
    });
    // Logs on with the account of the environment, as its logon box does.
    ScriptPlayer::RegisterAction("logon-account", [] {
        auto* logon = dynamic_cast<LogonScene*>(ScriptPlayer::FindNode("LogonScene"));
        const std::string account = FromEnvironment("HALL_SCRIPT_ACCOUNT");
        const std::string password = FromEnvironment("HALL_SCRIPT_PASSWORD");
        if (logon == nullptr || account.empty() || password.empty()) {
            return false;
        }
        logon->onAccountsLogon(account.c_str(), password.c_str());
        return true;
    });
    ScriptPlayer::RegisterAction("bank-password-change", [] {
        CBankLayer* bank = LobbyBank();
        const std::string old = FromEnvironment("HALL_SCRIPT_PASSWORD");
        const std::string password = FromEnvironment("HALL_SCRIPT_NEW_PASSWORD");
        if (bank == nullptr || old.empty() || password.empty()) {
            return false;
        }
        bank->onClickxiugai();
        // The click above should have opened the dialog; it is looked for under the bank first and
        // then directly under the lobby scene.
        Xgyhmm* change = ChildOf<Xgyhmm>(bank);
        if (change == nullptr) {
            change = ChildOf<Xgyhmm>(ScriptPlayer::FindNode("CLobbyScene"));
        }
        if (change == nullptr) {
            return false;
        }
        change->getOldBox()->setText(old);
        change->getNewBox()->setText(password);
        // The new password goes into the confirmation too, and all three boxes are filled before
        // the form is submitted.
        change->getConfirmBox()->setText(password);
        change->onClicktijiao();
        return true;
    });
    ScriptPlayer::RegisterAction("bank-withdraw-account", [] {
        CBankLayer* bank = LobbyBank();
        const std::string password = FromEnvironment("HALL_SCRIPT_BANK_PASSWORD");
        if (bank == nullptr || password.empty()) {
            return false;
        }
        // Switches to the withdrawal side first; amount and password must be in place before
        // onClickOut().
        bank->onClickBankOutOn();
        bank->getAmountBox()->setText("100");
        bank->getPasswordBox()->setText(password);
        bank->onClickOut();
        return true;
    });
}
