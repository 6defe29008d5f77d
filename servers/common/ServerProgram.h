// What the loopback server programs share: reading a port from the command
// line, and serving until SIGINT or SIGTERM.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "servers/common/AccountStore.h"
#include "servers/common/FaultFile.h"

namespace loopback {

// A decimal port 0..65535 and nothing else; `port` is left alone otherwise.
bool ParsePort(const char* text, uint16_t* port);

// Catches SIGINT and SIGTERM and returns once one of them came; meanwhile
// takes the fault file's commands (when there is one).
void WaitForStopSignal(FaultFile* faults = nullptr);

// Prints the usage line of a store server program; returns its exit code.
int StoreServerUsage(const char* program);

// A program that serves one account store:
//
//   <program> [--port N] [--data DIR] [--fault-file PATH]
//
// DIR is the data folder shared with the logon server (none: accounts in
// memory only); --port 0 takes an ephemeral port (printed); PATH is watched
// for fault commands (see FaultFile.h). `label` starts
// every line the program prints. Returns the program's exit code.
template <class Server>
int RunStoreServer(int argc, char** argv, uint16_t defaultPort, const char* label) {
    uint16_t port = defaultPort;
    std::string dataFolder;
    std::string faultPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            if (!ParsePort(argv[++i], &port)) {
                return StoreServerUsage(argv[0]);
            }
        } else if (arg == "--data" && hasValue) {
            dataFolder = argv[++i];
        } else if (arg == "--fault-file" && hasValue) {
            faultPath = argv[++i];
        } else {
            return StoreServerUsage(argv[0]);
        }
    }
    AccountStore store(dataFolder);
    if (!store.load()) {
        std::fprintf(stderr, "%s: cannot read the accounts in '%s'\n", label, dataFolder.c_str());
        return 1;
    }
    Server server(store);
    if (!server.start(port)) {
        std::fprintf(stderr, "%s: cannot start on port %u\n", label, unsigned(port));
        return 1;
    }
    std::printf("%s: listening on 127.0.0.1:%u\n", label, unsigned(server.port()));
    std::fflush(stdout);
    if constexpr (requires { server.server(); }) {
        FaultFile faults(faultPath, server.server(), label);
        WaitForStopSignal(&faults);
    } else {
        // The web services speak HTTP, not the packet stream: no faults there.
        if (!faultPath.empty()) {
            std::fprintf(stderr, "%s: no fault file for this server\n", label);
            return 2;
        }
        WaitForStopSignal();
    }
    server.stop();
    std::printf("%s: stopped\n", label);
    return 0;
}

}  // namespace loopback
