// hall_logon_server: the loopback logon server as a program of its own.
//
//   hall_logon_server [--port N] [--data DIR] [--room-port N]
//                     [--add-account NAME PASSWORD]
//                     [--invited NAME INVITER EXPERIENCE] [--fault-file PATH]
//
// --port 0 takes an ephemeral port (printed). --add-account stores a formal
// account (its password only as its digest) before serving; --invited marks
// the account NAME as having entered INVITER's invitation code and gives it
// EXPERIENCE. PATH is watched for fault commands (servers/common/FaultFile.h).
// Runs until
// SIGINT or SIGTERM.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Common/Convert.h"
#include "GlobalDef/CMD_LogonServer.h"
#include "servers/base/Ports.h"
#include "servers/common/ServerProgram.h"
#include "servers/logon/LogonServer.h"

namespace {

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--port N] [--data DIR] [--room-port N] [--add-account NAME PASSWORD]\n"
                 "          [--invited NAME INVITER EXPERIENCE] [--fault-file PATH]\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint16_t port = LOGON_SERVER_PORT;
    logonserver::Options options;
    options.roomPort = loopback::kFirstRoomPort;
    std::vector<std::pair<std::string, std::string>> added;
    struct Invited {
        std::string name;
        std::string inviter;
        uint32_t experience;
    };
    std::vector<Invited> invited;
    std::string faultPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            if (!loopback::ParsePort(argv[++i], &port)) {
                return Usage(argv[0]);
            }
        } else if (arg == "--room-port" && hasValue) {
            if (!loopback::ParsePort(argv[++i], &options.roomPort)) {
                return Usage(argv[0]);
            }
        } else if (arg == "--data" && hasValue) {
            options.dataFolder = argv[++i];
        } else if (arg == "--fault-file" && hasValue) {
            faultPath = argv[++i];
        } else if (arg == "--add-account" && i + 2 < argc) {
            added.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (arg == "--invited" && i + 3 < argc) {
            invited.push_back(
                {argv[i + 1], argv[i + 2], static_cast<uint32_t>(std::strtoul(argv[i + 3], nullptr, 10))});
            i += 3;
        } else {
            return Usage(argv[0]);
        }
    }

    logonserver::LogonServer server(options);
    if (!server.start(port)) {
        std::fprintf(stderr, "logon server: cannot start on port %u with data folder '%s'\n", unsigned(port),
                     options.dataFolder.c_str());
        return 1;
    }
    for (const auto& [name, password] : added) {
        const std::string gb = u2a(name.c_str());
        if (server.accounts().addAccount(gb, password, gb)) {
            std::printf("logon server: account %s added\n", name.c_str());
        } else if (server.accounts().find(gb, false)) {
            std::printf("logon server: account %s already there\n", name.c_str());
        } else {
            std::fprintf(stderr, "logon server: account %s could not be added\n", name.c_str());
        }
    }
    // Accounts that entered another one's invitation code, at an experience.
    for (const Invited& entry : invited) {
        const auto friendAccount = server.accounts().find(u2a(entry.name.c_str()), false);
        const auto inviter = server.accounts().find(u2a(entry.inviter.c_str()), false);
        if (!friendAccount || !inviter ||
            !server.accounts().update(friendAccount->userId, [&](loopback::Account& a) {
                a.invitedBy = inviter->userId;
                a.experience = entry.experience;
                return true;
            })) {
            std::fprintf(stderr, "logon server: %s could not be marked as invited by %s\n",
                         entry.name.c_str(), entry.inviter.c_str());
        }
    }
    std::printf("logon server: listening on 127.0.0.1:%u, %zu accounts\n", unsigned(server.port()),
                server.accounts().size());
    std::fflush(stdout);

    loopback::FaultFile faults(faultPath, server.transport(), "logon server");
    loopback::WaitForStopSignal(&faults);
    server.stop();
    std::printf("logon server: stopped\n");
    return 0;
}
