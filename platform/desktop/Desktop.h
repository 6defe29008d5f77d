// The desktop front end: a window showing the software-rendered frame at 60
// frames a second, the mouse as touch 0, keys as Android key codes handed to
// the system's key entry and typed text to the edit box being edited.
// Without a display (or with --headless) the same program runs without a
// window.
//
//     int main(int argc, char** argv) {
//         return platform::runDesktop(argc, argv, {hallLoadEntry, hallRendererInit, hallKeyEntry});
//     }
//
// Options: --headless, --size WxH (default 960x640), --frames N (stop after N
// frames), --screenshot FILE (saved after the last frame).
#pragma once

#include <optional>
#include <string>

#include "platform/HostEntries.h"

namespace platform {

struct DesktopOptions {
    bool headless = false;
    int width = 0;  // 0: the default size
    int height = 0;
    long frames = -1;  // negative: until the Director ends
    std::string screenshot;
};

// Reads the options; nullopt (with a message on stderr) for a bad command line.
std::optional<DesktopOptions> parseDesktopOptions(int argc, char** argv);

// Runs the program: the load entry, the renderer init entry with the window
// size, then the frame loop until the Director ends or the frame count is
// reached. Returns the process exit code.
int runDesktop(int argc, char** argv, const HostEntries& entries);
int runDesktop(const DesktopOptions& options, const HostEntries& entries);

// The Android key code for a desktop key (SDL key code), or 0.
int androidKeyFor(int sdlKey);
// The keypad message (1..7) for an Android key code, or 0: used when the
// system gives no key entry.
int keypadMessageFor(int androidKey);

}  // namespace platform
