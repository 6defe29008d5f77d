#include "Views/Dialogs/LobbyDialogs.h"

#include "Views/Scenes/Gamescene/GameRoomScene.h"

void RegisterLobbyDialogs() {
    // One line per dialog: its class's Register().
    RegisterRoomSceneService();
}
