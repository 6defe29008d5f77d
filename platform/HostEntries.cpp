/*
 * Turns a request to leave into a stored code, a flag and an end call on the director; nothing
 * here ends the process itself. The exit object is made on first use and can be replaced.
 */
#include "platform/HostEntries.h"

#include <atomic>

#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace platform {
namespace {

std::atomic<bool> g_exitRequested{false};
std::atomic<int> g_exitCode{0};

std::unique_ptr<ProcessExit>& currentExit() {
    static std::unique_ptr<ProcessExit> exit;
    return exit;
}

}  // namespace

void DesktopProcessExit::exit(int code) {
    ENG_LOGI("app", "process exit %d", code);
    // Stored before the flag, so a thread that sees the request also finds its code.
    g_exitCode = code;
    g_exitRequested = true;
    eng::Director::shared().end();
}

bool DesktopProcessExit::requested() {
    return g_exitRequested;
}
int DesktopProcessExit::requestedCode() {
    return g_exitCode;
}

void DesktopProcessExit::clearRequest() {
    g_exitRequested = false;
    g_exitCode = 0;
}

ProcessExit& processExit() {
    auto& exit = currentExit();
    if (!exit) {
        exit = std::make_unique<DesktopProcessExit>();
    }
    return *exit;
}

void setProcessExit(std::unique_ptr<ProcessExit> exit) {
    currentExit() = std::move(exit);
}

}  // namespace platform
