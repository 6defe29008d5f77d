// Script actions of the demo for the game's dialogs: the rank list opened
// with the controls' rank button and closed by a touch, the cannon-level
// panel opened from the local seat, stepped up and closed.
#pragma once

void RegisterGameDialogActions();
