// What the front end calls in the system, and how the system ends the
// process. The system fills HostEntries with its own functions: the library
// load entry (answers kLoadEntryVersion), the renderer init entry (window
// width and height) and the key entry (an Android key code; true when
// handled). The front end calls load, then renderer init, then runs frames.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {

struct HostEntries {
    std::function<int()> load;
    std::function<void(int width, int height)> rendererInit;
    std::function<bool(int androidKeyCode)> key;
};

// Ending the process (the channel's exit request, the lobby's quit).
class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    virtual void exit(int code) = 0;
};

// The desktop: ends the Director so that the front end's loop returns and
// the program ends with the code.
class DesktopProcessExit : public ProcessExit {
public:
    void exit(int code) override;
    static bool requested();
    static int requestedCode();
    // Forgets an earlier request (a new run in the same process).
    static void clearRequest();
};

class FakeProcessExit : public ProcessExit {
public:
    void exit(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

ProcessExit& processExit();
// Null puts back the desktop one.
void setProcessExit(std::unique_ptr<ProcessExit> exit);

}  // namespace platform
