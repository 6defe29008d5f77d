/*
 * Parses ports, prints the usage line and keeps the calling thread in a loop until a stop signal
 * arrives.
 */
#include "servers/common/ServerProgram.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace loopback {

namespace {

// The handler only sets this flag; the loop sees it after at most one 50 ms sleep and one poll.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

}  // namespace

bool ParsePort(const char* text, uint16_t* port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // end == text catches input without digits, such as an empty string.
    if (end == text || *end != '\0' || value < 0 || value > 65535) {
        return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

int StoreServerUsage(const char* program) {
    std::fprintf(stderr, "usage: %s [--port N] [--data DIR] [--fault-file PATH]\n", program);
    return 2;
}

void WaitForStopSignal(FaultFile* faults) {
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (g_stop == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (faults != nullptr) {
            faults->poll(FaultFile::Clock::now());
        }
    }
}

}  // namespace loopback
