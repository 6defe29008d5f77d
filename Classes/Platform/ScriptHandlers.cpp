#include "Platform/ScriptHandlers.h"

#include "Platform/ScriptPlayer.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Logonscene/LogonScene.h"

namespace {

// Registers `name` for nodes of type `T` (its type name as the node dump
// gives it).
template <class T>
void On(const char* type, const char* name, void (*run)(T&)) {
    ScriptPlayer::RegisterHandler(type, name, [run](eng::Node& node) {
        T* target = dynamic_cast<T*>(&node);
        if (target == nullptr) {
            return false;
        }
        run(*target);
        return true;
    });
}

}  // namespace

void RegisterScriptHandlers() {
    On<LogonScene>("LogonScene", "onClickRegister", [](LogonScene& s) { s.onClickRegister(); });
    On<LogonScene>("LogonScene", "onClickWXLogon", [](LogonScene& s) { s.onClickWXLogon(); });
    On<LogonScene>("LogonScene", "onConnectChannel", [](LogonScene& s) { s.onConnectChannel(true); });
    On<LogonScene>("LogonScene", "onHttpRequestClientUpdate",
                   [](LogonScene& s) { s.onHttpRequestClientUpdate(); });
    On<CLobbyScene>("CLobbyScene", "onClickbtGonggao", [](CLobbyScene& s) { s.onClickbtGonggao(); });
    On<CLobbyScene>("CLobbyScene", "onClickHaoPin", [](CLobbyScene& s) { s.onClickHaoPin(); });
    On<CLobbyScene>("CLobbyScene", "onClickFirstCharge", [](CLobbyScene& s) { s.onClickFirstCharge(); });
    On<CLobbyScene>("CLobbyScene", "onClickbtHelp", [](CLobbyScene& s) { s.onClickbtHelp(); });
}
