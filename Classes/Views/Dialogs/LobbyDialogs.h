// Registers the opener of every lobby dialog that is built: the lobby
// services with the lobby (`CLobbyScene::RegisterService`) and the dialogs
// over a dialog with the registry (DialogRegistry.h). The app calls it once
// at launch; tests call it to run the real dialogs. Each dialog's file keeps
// its own opener; this list only names them.
#pragma once

void RegisterLobbyDialogs();
