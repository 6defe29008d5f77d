// Openers of the dialogs that open over another dialog (SubDialog, see
// DialogTable.h): the account centre's password, nickname, phone and avatar
// dialogs, the bank's password dialog, the help hub's panels, the share
// window's code and reward dialogs. The dialog that offers one calls
// `OpenSubDialog`; the dialog's own file registers its opener once at start
// (from `RegisterLobbyDialogs`, LobbyDialogs.h). Until an opener is
// registered, opening shows the not-yet-open notice on the parent, so a
// button can be wired before its dialog exists.
//
//     // the dialog's file:
//     bool OpenPasswordChange(eng::Node& parent) {
//         return dialogs::AddSubDialog(parent, CXgmm::create(), SubDialog::PasswordChange);
//     }
//     void CXgmm::Register() {
//         dialogs::RegisterSubDialog(SubDialog::PasswordChange, &OpenPasswordChange);
//     }
//     // the account centre:
//     void CSelfinfoLayer::onClickXiugaicode() {
//         dialogs::OpenSubDialog(SubDialog::PasswordChange, *this);
//     }
//
// Lobby services register with `CLobbyScene::RegisterService` instead; their
// openers add the dialog with `AddLobbyDialog`.
#pragma once

#include "Views/Dialogs/DialogTable.h"

namespace eng {
class Node;
}
class CLobbyScene;

namespace dialogs {

// The notice shown for a dialog (or a lobby service) that is not open yet.
inline constexpr const char* kTextNotOpenYet = "该功能暂未开放,敬请期待!";

// Adds the dialog over `parent`; false when it could not.
using SubDialogOpener = bool (*)(eng::Node& parent);

// Registers (or, with null, withdraws) the opener of a dialog.
void RegisterSubDialog(SubDialog dialog, SubDialogOpener opener);
SubDialogOpener SubDialogOpenerOf(SubDialog dialog);
// Withdraws every opener (tests).
void UnregisterSubDialogs();

// Opens the dialog over `parent`. False, and nothing happens, when the
// dialog opens once only and a child under its tag exists; false with the
// not-yet-open notice on `parent` when no opener is registered; else what
// the opener returns.
bool OpenSubDialog(SubDialog dialog, eng::Node& parent);

// Adds a built dialog to `parent` at the dialog's place in the table. False
// when `dialog` is null (a dialog that could not be built).
bool AddSubDialog(eng::Node& parent, eng::Node* dialog, SubDialog kind);
// The same for a lobby service, at `zOrder` (the lobby passes the table's z
// order, or another one a reply asks for) under the service's tag.
bool AddLobbyDialog(CLobbyScene& lobby, eng::Node* dialog, LobbyService service, int zOrder);

}  // namespace dialogs
