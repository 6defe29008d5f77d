#include "Views/Dialogs/LobbyDialogs.h"

void RegisterLobbyDialogs() {
    // One line per dialog: its class's Register().
}
