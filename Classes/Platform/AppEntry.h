// The two entry points the app's side calls: the library load entry and the
// renderer init entry, and the host table that a front end runs them from.
#pragma once

#include "platform/HostEntries.h"

class CClientApp;

// The library load entry: hands the process to the engine's and the channel
// SDK's bridges and answers the bridge version (1.4, 0x10004).
int ClientLoadEntry();

// The renderer init entry with the surface size. The first call of the process
// sets the frame size, makes the application object and runs it; a later call
// (the drawing context was made anew) reloads what drawing needs and posts the
// come-to-foreground notification.
void ClientRendererInit(int width, int height);

// The application object made by the first renderer init (null before).
CClientApp* ClientApplication();
// Destroys the application object (process end; tests).
void ClientShutdown();

// The entries a front end calls, in order: load, renderer init, keys.
platform::HostEntries ClientHostEntries();
