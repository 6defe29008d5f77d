/*
 * Keeps one opener for each kind of sub dialog, so the code that opens one needs no knowledge of
 * its class. An opener is registered first; OpenSubDialog then looks it up and lets it build the
 * dialog, which AddSubDialog can place by the z order and tag of its kind.
 */
#include "Views/Dialogs/DialogRegistry.h"

#include <array>

#include "Common/AutoScreenSize.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/NoticeLayer.h"
#include "engine/core/Node.h"

namespace dialogs {
namespace {

// Made at the first call, with null in each place, so registration does not depend on the start-up
// order of other files.
std::array<SubDialogOpener, static_cast<size_t>(SubDialog::Count)>& Openers() {
    static std::array<SubDialogOpener, static_cast<size_t>(SubDialog::Count)> openers{};
    return openers;
}

}  // namespace

void RegisterSubDialog(SubDialog dialog, SubDialogOpener opener) {
    if (dialog < SubDialog::Count) {
        Openers()[static_cast<size_t>(dialog)] = opener;
    }
}

SubDialogOpener SubDialogOpenerOf(SubDialog dialog) {
    return dialog < SubDialog::Count ? Openers()[static_cast<size_t>(dialog)] : nullptr;
}

void UnregisterSubDialogs() {
    Openers().fill(nullptr);
}

bool OpenSubDialog(SubDialog dialog, eng::Node& parent) {
    const DialogPlace place = PlaceOf(dialog);
    // Tested before the opener runs, so a second copy is not even built.
    if (place.single && place.tag != kNoTag && parent.getChildByTag(place.tag) != nullptr) {
        return false;
    }
    SubDialogOpener opener = SubDialogOpenerOf(dialog);
    if (opener == nullptr) {
        CNoticeLayer::Show(&parent, NOTICE_TOAST, kTextNotOpenYet, CAutoScreenSize::init()->m_dUniformScale);
        return false;
    }
    return opener(parent);
}

bool AddSubDialog(eng::Node& parent, eng::Node* dialog, SubDialog kind) {
    if (dialog == nullptr) {
        return false;
    }
    const DialogPlace place = PlaceOf(kind);
    parent.addChild(dialog, place.z, place.tag);
    return true;
}

// Only the tag comes from the service's place; the caller chooses the z order.
bool AddLobbyDialog(CLobbyScene& lobby, eng::Node* dialog, LobbyService service, int zOrder) {
    if (dialog == nullptr) {
        return false;
    }
    lobby.addChild(dialog, zOrder, PlaceOf(service).tag);
    return true;
}

}  // namespace dialogs
