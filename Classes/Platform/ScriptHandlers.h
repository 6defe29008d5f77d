// The named operations a script may run on the running scene's nodes
// ("handler SELECTOR NAME", see ScriptPlayer.h): the handlers of the logon
// scene, the lobby and its dialogs that no control of theirs is bound to, so
// that a script can reach the dialogs they open.
#pragma once

void RegisterScriptHandlers();
