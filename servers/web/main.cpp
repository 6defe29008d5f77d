// hall_web_server: the loopback pay and user services as a program of its own.
//
//   hall_web_server [--port N] [--data DIR]
//
// DIR is the data folder shared with the logon server (none: accounts in
// memory only); --port 0 takes an ephemeral port (printed). Runs until
// SIGINT or SIGTERM.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "servers/base/Ports.h"
#include "servers/web/WebServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

bool ParsePort(const char* text, uint16_t* port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535) {
        return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--port N] [--data DIR]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint16_t port = loopback::kWebPort;
    std::string dataFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            if (!ParsePort(argv[++i], &port)) {
                return Usage(argv[0]);
            }
        } else if (arg == "--data" && hasValue) {
            dataFolder = argv[++i];
        } else {
            return Usage(argv[0]);
        }
    }
    loopback::AccountStore store(dataFolder);
    if (!store.load()) {
        std::fprintf(stderr, "web services: cannot read the accounts in '%s'\n", dataFolder.c_str());
        return 1;
    }
    loopback::WebServer server(store);
    if (!server.start(port)) {
        std::fprintf(stderr, "web services: cannot start on port %u\n", unsigned(port));
        return 1;
    }
    std::printf("web services: listening on 127.0.0.1:%u\n", unsigned(server.port()));
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (g_stop == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    server.stop();
    std::printf("web services: stopped\n");
    return 0;
}
