// hall_message_server: the loopback lobby-message (horn) server as a program.
//
//   hall_message_server [--port N] [--data DIR] [--system-horn SECONDS] [--fault-file PATH]
//
// DIR is the data folder shared with the logon server (none: accounts in
// memory only); --port 0 takes an ephemeral port (printed). With
// --system-horn the server sends a system horn to every logged-on client
// that often. PATH is watched for fault commands (servers/common/FaultFile.h).
// Runs until SIGINT or SIGTERM.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "servers/base/Ports.h"
#include "servers/common/ServerProgram.h"
#include "servers/message/MessageServer.h"

namespace {

constexpr const char* kLabel = "message server";
constexpr const char* kSystemHorns[] = {
    "欢迎来到捕鱼大厅,祝您游戏愉快!",
    "大喇叭每条3W秋豆,全服玩家都能看到!",
    "今晚八点比赛场开放,记得报名!",
};

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--port N] [--data DIR] [--system-horn SECONDS] [--fault-file PATH]\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint16_t port = loopback::kMessagePort;
    std::string dataFolder;
    std::string faultPath;
    long hornSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            if (!loopback::ParsePort(argv[++i], &port)) {
                return Usage(argv[0]);
            }
        } else if (arg == "--data" && hasValue) {
            dataFolder = argv[++i];
        } else if (arg == "--fault-file" && hasValue) {
            faultPath = argv[++i];
        } else if (arg == "--system-horn" && hasValue) {
            char* end = nullptr;
            hornSeconds = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || hornSeconds <= 0 || hornSeconds > 86400) {
                return Usage(argv[0]);
            }
        } else {
            return Usage(argv[0]);
        }
    }
    loopback::AccountStore store(dataFolder);
    if (!store.load()) {
        std::fprintf(stderr, "%s: cannot read the accounts in '%s'\n", kLabel, dataFolder.c_str());
        return 1;
    }
    loopback::MessageServer server(store);
    if (!server.start(port)) {
        std::fprintf(stderr, "%s: cannot start on port %u\n", kLabel, unsigned(port));
        return 1;
    }
    std::printf("%s: listening on 127.0.0.1:%u\n", kLabel, unsigned(server.port()));
    std::fflush(stdout);

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread horns;
    if (hornSeconds > 0) {
        horns = std::thread([&] {
            size_t next = 0;
            std::unique_lock<std::mutex> lock(mutex);
            while (!wake.wait_for(lock, std::chrono::seconds(hornSeconds), [&] { return stopping; })) {
                const char* text = kSystemHorns[next++ % (sizeof(kSystemHorns) / sizeof(kSystemHorns[0]))];
                const size_t sent = server.broadcast(loopback::MessageServer::kSystemSender, text, 0);
                std::printf("%s: system horn to %zu clients\n", kLabel, sent);
                std::fflush(stdout);
            }
        });
    }
    loopback::FaultFile faults(faultPath, server.server(), kLabel);
    loopback::WaitForStopSignal(&faults);
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (horns.joinable()) {
        horns.join();
    }
    server.stop();
    std::printf("%s: stopped\n", kLabel);
    return 0;
}
