/*
 * Fills the script player's handler table, so that a script step can call chosen methods of the
 * scenes and dialogs by name. Each entry pairs a node type name with an operation name; the
 * template wraps the typed call in a function that takes a plain node and casts it back. When a
 * handler step runs, the player finds the node, builds the key from its type name and calls the
 * wrapper. The registration has to run before a script reaches its first handler step, or the
 * lookup finds nothing and the step fails.
 */
#include "Platform/ScriptHandlers.h"

#include "Platform/ScriptPlayer.h"
#include "Views/Dialogs/AdvertLayer.h"
#include "Views/Dialogs/Bangzhu.h"
#include "Views/Dialogs/CloudInfo.h"
#include "Views/Dialogs/HelpPages.h"
#include "Views/Dialogs/PayGiftLayer.h"
#include "Views/Dialogs/RechargeDialogs.h"
#include "Views/Dialogs/ServiceDialogs.h"
#include "Views/Dialogs/ShopLayer.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Logonscene/LogonLayer.h"
#include "Views/Scenes/Logonscene/LogonScene.h"
#include "Views/Scenes/Logonscene/RegisterLayer.h"

namespace {

// Registers `name` for nodes of type `T` (its type name as the node dump
// gives it).
template <class T>
void On(const char* type, const char* name, void (*run)(T&)) {
    // The table holds functions on eng::Node, so the lambda carries the typed function pointer
    // along by value and restores the type at the call. Since `run` returns nothing, true means
    // that the operation was called, not that it achieved anything.
    ScriptPlayer::RegisterHandler(type, name, [run](eng::Node& node) {
        T* target = dynamic_cast<T*>(&node);
        // The lookup goes by name and the cast by real type. If a type string is paired with the
        // wrong T, the cast gives null and the script step fails instead of calling a method on
        // the wrong class.
        if (target == nullptr) {
            return false;
        }
        run(*target);
        return true;
    });
}

}  // namespace

// Running this twice does no harm: a second registration under the same type and name replaces the
// first.
void RegisterScriptHandlers() {
    // T is spelled out in these calls because it cannot be deduced from a lambda; once T is fixed,
    // the captureless lambda converts to the plain function pointer. The string must equal what
    // eng::nodeTypeName gives for the node, or the lookup misses.
    On<LogonScene>("LogonScene", "onClickRegister", [](LogonScene& s) { s.onClickRegister(); });
    On<LogonScene>("LogonScene", "onClickWXLogon", [](LogonScene& s) { s.onClickWXLogon(); });
    // A handler step passes no arguments, so a method that needs one gets a fixed value here.
    On<LogonScene>("LogonScene", "onConnectChannel", [](LogonScene& s) { s.onConnectChannel(true); });
    On<LogonScene>("LogonScene", "onHttpRequestClientUpdate",
                   [](LogonScene& s) { s.onHttpRequestClientUpdate(); });
    On<CLobbyScene>("CLobbyScene", "onClickbtGonggao", [](CLobbyScene& s) { s.onClickbtGonggao(); });
    On<CLobbyScene>("CLobbyScene", "onClickHaoPin", [](CLobbyScene& s) { s.onClickHaoPin(); });
    On<CLobbyScene>("CLobbyScene", "onClickFirstCharge", [](CLobbyScene& s) { s.onClickFirstCharge(); });
    On<CLobbyScene>("CLobbyScene", "onClickbtHelp", [](CLobbyScene& s) { s.onClickbtHelp(); });
    On<LogonScene>("LogonScene", "onClickLogonbt", [](LogonScene& s) { s.onClickLogonbt(); });

    On<CRegisterLayer>("CRegisterLayer", "onEditBoxAccountFocus",
                       [](CRegisterLayer& d) { d.onEditBoxAccountFocus(); });
    On<CRegisterLayer>("CRegisterLayer", "onEditBoxPassWordFocus",
                       [](CRegisterLayer& d) { d.onEditBoxPassWordFocus(); });
    On<CRegisterLayer>("CRegisterLayer", "onEditBoxOKPassWordFocus",
                       [](CRegisterLayer& d) { d.onEditBoxOKPassWordFocus(); });
    On<CRegisterLayer>("CRegisterLayer", "onRegister", [](CRegisterLayer& d) { d.onRegister(); });
    On<CLogonLayer>("CLogonLayer", "onEditBoxAccountFocus",
                    [](CLogonLayer& d) { d.onEditBoxAccountFocus(); });
    On<CLogonLayer>("CLogonLayer", "onEditBoxPassWordFocus",
                    [](CLogonLayer& d) { d.onEditBoxPassWordFocus(); });
    On<CLogonLayer>("CLogonLayer", "onClickLogon", [](CLogonLayer& d) { d.onClickLogon(); });

    // The help hub's entries and the pages they open.
    On<CBangzhu>("CBangzhu", "onClickHelpMenu1", [](CBangzhu& d) { d.onClickHelpMenu1(); });
    On<CBangzhu>("CBangzhu", "onClickHelpMenu2", [](CBangzhu& d) { d.onClickHelpMenu2(); });
    On<CBangzhu>("CBangzhu", "onClickHelpMenu3", [](CBangzhu& d) { d.onClickHelpMenu3(); });
    On<CBangzhu>("CBangzhu", "onClickHelpMenu6", [](CBangzhu& d) { d.onClickHelpMenu6(); });
    On<CBangzhu>("CBangzhu", "onClickClose", [](CBangzhu& d) { d.onClickClose(); });
    On<CBaikeLayer>("CBaikeLayer", "onClickClose", [](CBaikeLayer& d) { d.onClickClose(); });
    On<ChargeCheck>("ChargeCheck", "onClickClose", [](ChargeCheck& d) { d.onClickClose(); });
    On<fanKui>("fanKui", "onClickTijiao", [](fanKui& d) { d.onClickTijiao(); });
    On<teshuLayer>("teshuLayer", "onClickClose", [](teshuLayer& d) { d.onClickClose(); });

    // The first row of the message box's list, as a touch on it.
    On<InfoLayer>("InfoLayer", "TouchRow", [](InfoLayer& l) { l.TouchRow(0); });
    On<CloudInfo>("CloudInfo", "onClickClose", [](CloudInfo& d) { d.onClickClose(); });
    On<IOSGameHaoPinLayer>("IOSGameHaoPinLayer", "onClickClose",
                           [](IOSGameHaoPinLayer& d) { d.onClickClose(); });
    On<firstCz>("firstCz", "onClickFirstC", [](firstCz& d) { d.onClickFirstC(); });
    On<firstCz>("firstCz", "onClickClose", [](firstCz& d) { d.onClickClose(); });
    On<CShopLayer>("CShopLayer", "onClickClose", [](CShopLayer& d) { d.onClickClose(); });
    On<CGameADLayer>("CGameADLayer", "onClickClose", [](CGameADLayer& d) { d.onClickClose(); });
    On<CGetPayGiftLayer>("CGetPayGiftLayer", "onClickClose", [](CGetPayGiftLayer& d) { d.onClickClose(); });
    On<CLobbyScene>("CLobbyScene", "onClickbtShare", [](CLobbyScene& s) { s.onClickbtShare(); });
    On<CLobbyScene>("CLobbyScene", "onClickErweima", [](CLobbyScene& s) { s.onClickErweima(); });
}
