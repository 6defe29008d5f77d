// hall_tool_server [port] [data folder]: the loopback tool server.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "servers/base/Ports.h"
#include "servers/tool/ToolServer.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) {
    g_stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    const int port = argc > 1 ? std::atoi(argv[1]) : loopback::kToolPort;
    const std::string dataDir = argc > 2 ? argv[2] : "server-data";
    loopback::AccountStore store(dataDir);
    if (!store.load()) {
        std::fprintf(stderr, "cannot read the account store in %s\n", dataDir.c_str());
        return 1;
    }
    loopback::ToolServer server(store);
    if (port < 0 || port > 65535 || !server.start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "cannot listen on port %d\n", port);
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("tool server on 127.0.0.1:%u, data in %s\n", server.port(), dataDir.c_str());
    std::fflush(stdout);
    while (g_stop == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    server.stop();
    return 0;
}
