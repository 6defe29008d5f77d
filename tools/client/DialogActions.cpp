/*
 * Registers named script steps that look up a scene or dialog in the running node tree and drive
 * it by calling its own click handlers. The target is looked up anew at each call, so no pointer
 * is kept between steps, and a step whose target is absent returns false. Filling and submitting
 * are mostly separate steps: a dialog must be open before its fill step, and the fill must come
 * before the submit. A true result from a submit step means the handler was called, not that the
 * server agreed.
 */
#include "DialogActions.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Common/GlobalUnits.h"
#include "Platform/ScriptPlayer.h"
#include "Views/Dialogs/AccountDialogs.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/QrCodeDialog.h"
#include "Views/Dialogs/RewardDialogs.h"
#include "Views/Dialogs/ShareDialogs.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Logonscene/LogonLayer.h"
#include "Views/Scenes/Logonscene/LogonScene.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"

namespace {

CLobbyScene* RunningLobby() {
    // The cast gives null for a missing node as well as for one of another type, so callers need
    // only one test.
    return dynamic_cast<CLobbyScene*>(ScriptPlayer::FindNode("CLobbyScene"));
}

// The first node of type T in the running scene.
template <class T>
T* Find(eng::Node* root) {
    // Open passes the running scene on unchecked, so a null root has to count as nothing found.
    if (root == nullptr) {
        return nullptr;
    }
    // The node itself is tested before its children, so an outer match wins over one nested inside
    // it.
    if (auto* found = dynamic_cast<T*>(root)) {
        return found;
    }
    // Depth first: a child's whole subtree is searched before the next sibling, so a deep match
    // under the first child comes before a shallow one under the second.
    for (eng::Node* child : root->getChildren()) {
        if (T* found = Find<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

// Searches from the scene downwards, which also reaches sub-dialogs that hang under the account
// centre rather than directly under the lobby.
template <class T>
T* Open() {
    return Find<T>(eng::Director::shared().getRunningScene());
}

// The result of act becomes the result of the step, and act is not run without a dialog. An act
// may close its dialog, so nothing here uses the pointer after the call.
template <class T>
void On(const char* name, std::function<bool(T&)> act) {
    // act is captured by value because the registered step runs long after On has returned.
    ScriptPlayer::RegisterAction(name, [act] {
        T* dialog = Open<T>();
        return dialog != nullptr && act(*dialog);
    });
}

// The account centre's sub-dialogs open over the centre (the lobby's child
// under its tag) when it stands, else over the lobby.
void OpenSub(const char* name, SubDialog kind) {
    ScriptPlayer::RegisterAction(name, [kind] {
        CLobbyScene* lobby = RunningLobby();
        if (lobby == nullptr) {
            return false;
        }
        eng::Node* centre = lobby->getChildByTag(dialogs::kTagAccountCentre);
        if (centre == nullptr) {
            // Where the lobby has no account centre, a bare layer under its
            // tag stands in for it (the lobby's own children use the
            // sub-dialogs' tags).
            centre = eng::Layer::create();
            // Added under the centre's own tag, so the next sub-dialog step finds this layer by
            // the lookup above and does not add a second one. account-centre-close removes it by
            // the same tag, along with what was opened on it.
            lobby->addChild(centre, dialogs::PlaceOf(LobbyService::AccountCentre).z,
                            dialogs::kTagAccountCentre);
        }
        return dialogs::OpenSubDialog(kind, *centre);
    });
}

// Sets the text and then calls the owner's change callback directly, so whatever the dialog does
// when its text changes runs here too. The owner must be the dialog the box belongs to.
void Type(eng::EditBox* box, eng::EditBoxDelegate& owner, const std::string& text) {
    box->setText(text);
    owner.editBoxTextChanged(box, text);
}

// The last code the web server wrote for this player's game id.
std::string DemoSmsCode() {
    const char* path = std::getenv("HALL_DEMO_SMS_FILE");
    // An unset variable gives an empty code, which demo-phone-code treats as failure; a null path
    // must not reach the stream.
    if (path == nullptr) {
        return {};
    }
    std::ifstream in(path);
    std::string line;
    std::string code;
    // The whole file is read without stopping at the first match, so a later line replaces an
    // earlier one. A file that cannot be opened yields no lines and so an empty code.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        uint32_t gameId = 0;
        std::string phone;
        std::string found;
        // A line holds game id, phone and code, split by whitespace; the phone is read only to get
        // past it. For player 1001, the lines "1001 555 1111", "1002 555 3333" and "1001 555 2222"
        // give 2222. A line with fewer than three words fails the extraction and is skipped.
        if (words >> gameId >> phone >> found && gameId == g_GlobalUnits.m_dwGameID) {
            code = found;
        }
    }
    return code;
}

// The account and password are captured as bare pointers, not copied, so callers must pass strings
// that live as long as the registered step, such as literals.
void LogonWith(const char* name, const char* account, const char* password) {
    ScriptPlayer::RegisterAction(name, [account, password] {
        auto* scene = dynamic_cast<LogonScene*>(ScriptPlayer::FindNode("LogonScene"));
        if (scene == nullptr) {
            return false;
        }
        // The layer is looked up only after this handler has run, so the lookup sees the tree as
        // the handler leaves it. If no logon layer is there by then, the step fails with nothing
        // typed.
        scene->onClickLogonbt();
        CLogonLayer* layer = Open<CLogonLayer>();
        if (layer == nullptr) {
            return false;
        }
        Type(layer->getAccountBox(), *layer, account);
        Type(layer->getPasswordBox(), *layer, password);
        layer->onClickLogon();
        return true;
    });
}

}  // namespace

// Only registers the steps; the lookups and handler calls happen when the script calls a step by
// name.
void RegisterDialogActions() {
    ScriptPlayer::RegisterAction("account-centre-close", [] {
        CLobbyScene* lobby = RunningLobby();
        if (lobby == nullptr) {
            return false;
        }
        // The account centre (or its stand-in), the help hub and its
        // screenshots, and the daily gift that a first entry offers.
        for (int tag : {dialogs::kTagAccountCentre, dialogs::kTagHelp, dialogs::kTagHelpScreenshots,
                        dialogs::kTagDailyGift}) {
            // All four tags are tried and the step succeeds whether or not anything stood under
            // them; only a missing lobby makes it fail.
            lobby->removeChildByTag(tag);
        }
        return true;
    });
    OpenSub("password-open", SubDialog::PasswordChange);
    OpenSub("nickname-open", SubDialog::NicknameGender);
    OpenSub("phone-open", SubDialog::PhoneBinding);
    OpenSub("avatar-open", SubDialog::AvatarChooser);
    // The new password and its confirmation get the same text. Nothing is sent until
    // password-submit.
    On<CXgmm>("demo-password-fill", [](CXgmm& d) {
        Type(d.getOldBox(), d, "demo123");
        Type(d.getNewBox(), d, "demo456");
        Type(d.getConfirmBox(), d, "demo456");
        return true;
    });
    On<CXgmm>("password-submit", [](CXgmm& d) {
        d.onClicktijiao();
        return true;
    });
    On<CXgxx>("demo-nickname-fill", [](CXgxx& d) {
        Type(d.getNickBox(), d, "演示玩家");
        d.onClicksexWoman();
        return true;
    });
    On<CXgxx>("nickname-submit", [](CXgxx& d) {
        d.onClicktijiao();
        return true;
    });
    On<CHuanTouXiang>("demo-avatar-pick", [](CHuanTouXiang& d) {
        // The handler takes the clicked node, so a bare node with tag 6 plays that part. Comparing
        // pickedAvatar afterwards makes the step fail if the handler did not take the choice.
        eng::Node* six = eng::Node::create();
        six->setTag(6);
        d.OnClickItemID(six);
        return d.pickedAvatar() == 6;
    });
    On<CHuanTouXiang>("avatar-submit", [](CHuanTouXiang& d) {
        d.onClickTijiao();
        return true;
    });
    On<bangding>("demo-phone-fill", [](bangding& d) {
        Type(d.getPhoneBox(), d, "13800138000");
        // Called once the number is in the box. demo-phone-code can succeed only when a line for
        // this player stands in the code file.
        d.onClickhuoqu();
        return true;
    });
    On<bangding>("demo-phone-code", [](bangding& d) {
        const std::string code = DemoSmsCode();
        // Without a code nothing is typed or submitted. The file is read again at the next call,
        // so the step can be repeated until the code arrives.
        if (code.empty()) {
            return false;
        }
        Type(d.getCodeBox(), d, code);
        d.onClickTijiao();
        return true;
    });
    On<bangding>("phone-close", [](bangding& d) {
        d.onClickClose();
        return true;
    });
    On<CShareWnd>("share-enter-key", [](CShareWnd& d) {
        d.onClickEnterKey();
        return true;
    });
    On<CEnterKey>("demo-invite-code-fill", [](CEnterKey& d) {
        const char* code = std::getenv("HALL_DEMO_INVITE_CODE");
        // An unset variable still puts empty text in the box, but the step then reports failure,
        // so the script does not take the box as filled.
        Type(d.getCodeBox(), d, code != nullptr ? code : "");
        return code != nullptr;
    });
    On<CEnterKey>("invite-code-submit", [](CEnterKey& d) {
        d.onClickTijiao();
        return true;
    });
    On<CShareWnd>("share-get-gift", [](CShareWnd& d) {
        d.onClickGetGift();
        return true;
    });
    On<CShareWnd>("share-claim-first", [](CShareWnd& d) {
        d.onSendShareGetScore(0);
        return true;
    });
    On<CShareWnd>("share-close", [](CShareWnd& d) {
        d.onClickClose();
        return true;
    });
    ScriptPlayer::RegisterAction("turntable-open", [] {
        CLobbyScene* lobby = RunningLobby();
        LobbyServiceOpener opener = CLobbyScene::ServiceOpener(LobbyService::Turntable);
        // Both pointers are tested before the call, and the order matters because the opener's
        // argument dereferences the lobby.
        return lobby != nullptr && opener != nullptr &&
               opener(*lobby, dialogs::PlaceOf(LobbyService::Turntable).z);
    });
    On<LotteryLayer>("turntable-close", [](LotteryLayer& d) {
        d.onclosebt();
        return true;
    });
    On<LotteryLayer>("turntable-start", [](LotteryLayer& d) {
        d.onletoubt();
        return true;
    });
    ScriptPlayer::RegisterAction("calendar-open", [] {
        CLobbyScene* lobby = RunningLobby();
        LobbyServiceOpener opener = CLobbyScene::ServiceOpener(LobbyService::MonthSign);
        return lobby != nullptr && opener != nullptr &&
               opener(*lobby, dialogs::PlaceOf(LobbyService::MonthSign).z);
    });
    On<CTotalReward>("calendar-claim", [](CTotalReward& d) {
        d.onClickGet();
        return true;
    });
    On<CTotalReward>("calendar-close", [](CTotalReward& d) {
        d.onClickClose();
        return true;
    });
    On<ErWeiMa>("qr-close", [](ErWeiMa& d) {
        // The close may free the dialog: ask it first.
        const bool shown = d.hasPicture();
        d.onClickClose();
        return shown;
    });
    // The two passwords are the old and new values typed by demo-password-fill, so the second
    // logon fits only after that change has gone through.
    LogonWith("demo-logon-old-password", "demo", "demo123");
    LogonWith("demo-logon-new-password", "demo", "demo456");
}
