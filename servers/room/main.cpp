// hall_room_server: the loopback room server as a program of its own.
//
//   hall_room_server [--type 2|256] [--port N] [--data DIR] [--tables N]
//                    [--bots N] [--heartbeat MS] [--hide-users]
//                    [--match-start S] [--match-play S] [--match-challenge N]
//                    [--game-message S] [--formation-at S] [--formation-kind K]
//                    [--burst-at S] [--events-every S] [--mission-after S]
//                    [--fault-file PATH]
//                    [--switch-room-below SCORE] [--switch-room-server ID]
//
// --type 2 is the table room (default port kTableRoomPort), 256 the match
// room (kMatchRoomPort). --formation-at and --burst-at send a formation wave
// of kind K (0..6) and a circle burst S seconds after a table's first game
// view is ready, --events-every repeats them. --mission-after sets when a
// player's first mission comes after the player's view is ready (0: none on
// the schedule). DIR is the data folder shared with the logon
// server, whose accounts the room logon is checked against. --port 0 takes
// an ephemeral port (printed). --match-challenge makes the match a challenge
// match with N challenges allowed (else a timed match); --game-message sends
// the players in a game a system message every S seconds. PATH is watched
// for fault commands (servers/common/FaultFile.h). A seated player whose game
// score falls below SCORE is offered the room with server ID once per sitting
// (default: never). Runs until SIGINT or SIGTERM.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "servers/base/Ports.h"
#include "servers/common/AccountStore.h"
#include "servers/common/ServerProgram.h"
#include "servers/game/FishSession.h"
#include "servers/room/RoomServer.h"

namespace {

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--type 2|256] [--port N] [--data DIR] [--tables N] [--bots N] [--heartbeat MS] "
                 "[--hide-users] [--match-start S] [--match-play S] [--match-challenge N] [--game-message S] "
                 "[--formation-at S] [--formation-kind K] [--burst-at S] [--events-every S] [--mission-after "
                 "S] [--fault-file PATH] [--switch-room-below SCORE] [--switch-room-server ID]\n",
                 program);
    return 2;
}

// A decimal number 0..limit and nothing else.
bool ParseCount(const char* text, unsigned long limit, unsigned long* value) {
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (text[0] == '\0' || text[0] == '-' || end == nullptr || *end != '\0' || parsed > limit) {
        return false;
    }
    *value = parsed;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    roomserver::Options options;
    uint16_t port = 0;
    bool portGiven = false;
    std::string dataFolder;
    gameserver::FishSessionOptions fish;
    std::string faultPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        unsigned long value = 0;
        if (arg == "--port" && hasValue) {
            if (!loopback::ParsePort(argv[++i], &port)) {
                return Usage(argv[0]);
            }
            portGiven = true;
        } else if (arg == "--type" && hasValue) {
            if (!ParseCount(argv[++i], 0xFFFF, &value) || value == 0) {
                return Usage(argv[0]);
            }
            options.serverType = static_cast<uint16_t>(value);
        } else if (arg == "--data" && hasValue) {
            dataFolder = argv[++i];
        } else if (arg == "--fault-file" && hasValue) {
            faultPath = argv[++i];
        } else if (arg == "--tables" && hasValue) {
            if (!ParseCount(argv[++i], ROOM_MAX_TABLES, &value) || value == 0) {
                return Usage(argv[0]);
            }
            options.tableCount = static_cast<uint16_t>(value);
        } else if (arg == "--bots" && hasValue) {
            if (!ParseCount(argv[++i], ROOM_MAX_TABLES * 3, &value)) {
                return Usage(argv[0]);
            }
            options.bots = static_cast<int>(value);
        } else if (arg == "--heartbeat" && hasValue) {
            if (!ParseCount(argv[++i], 3600000, &value)) {
                return Usage(argv[0]);
            }
            options.heartbeatMs = static_cast<uint32_t>(value);
        } else if ((arg == "--match-start" || arg == "--match-play") && hasValue) {
            if (!ParseCount(argv[++i], 86400, &value) || value == 0) {
                return Usage(argv[0]);
            }
            (arg == "--match-start" ? options.matchStartSeconds : options.matchPlaySeconds) =
                static_cast<int>(value);
        } else if ((arg == "--formation-at" || arg == "--burst-at" || arg == "--events-every") && hasValue) {
            if (!ParseCount(argv[++i], 86400, &value)) {
                return Usage(argv[0]);
            }
            (arg == "--formation-at" ? fish.schedule.formationAt
             : arg == "--burst-at"   ? fish.schedule.burstAt
                                     : fish.schedule.every) = static_cast<double>(value);
        } else if (arg == "--mission-after" && hasValue) {
            if (!ParseCount(argv[++i], 86400, &value)) {
                return Usage(argv[0]);
            }
            fish.seatPlay.missionAfter = static_cast<double>(value);
        } else if (arg == "--formation-kind" && hasValue) {
            if (!ParseCount(argv[++i], 6, &value)) {
                return Usage(argv[0]);
            }
            fish.schedule.formationKind = static_cast<int>(value);
        } else if (arg == "--match-challenge" && hasValue) {
            if (!ParseCount(argv[++i], 1000, &value) || value == 0) {
                return Usage(argv[0]);
            }
            options.matchChallenge = true;
            options.matchChallenges = static_cast<int32_t>(value);
        } else if (arg == "--game-message" && hasValue) {
            if (!ParseCount(argv[++i], 86400, &value) || value == 0) {
                return Usage(argv[0]);
            }
            options.gameMessageSeconds = static_cast<int>(value);
        } else if ((arg == "--switch-room-below" || arg == "--switch-room-server") && hasValue) {
            if (!ParseCount(argv[++i], 0x7FFFFFFF, &value)) {
                return Usage(argv[0]);
            }
            if (arg == "--switch-room-below") {
                fish.switchRoomBelow = static_cast<int64_t>(value);
            } else {
                fish.switchRoomServer = static_cast<int32_t>(value);
            }
        } else if (arg == "--hide-users") {
            options.hideUsers = true;
        } else {
            return Usage(argv[0]);
        }
    }
    if (!portGiven) {
        port = options.serverType == ROOM_TYPE_TABLE ? loopback::kTableRoomPort : loopback::kMatchRoomPort;
    }
    loopback::AccountStore store(dataFolder);
    if (!store.load()) {
        std::fprintf(stderr, "room server: cannot read the accounts in '%s'\n", dataFolder.c_str());
        return 1;
    }
    options.sessions = gameserver::FishSessionFactory(fish);
    roomserver::RoomServer server(store, options);
    if (!server.start(port)) {
        std::fprintf(stderr, "room server: cannot start on port %u\n", unsigned(port));
        return 1;
    }
    std::printf("room server: type %u listening on 127.0.0.1:%u, %u tables, %d bots\n",
                unsigned(options.serverType), unsigned(server.port()), unsigned(options.tableCount),
                options.bots);
    std::fflush(stdout);
    loopback::FaultFile faults(faultPath, server.transport(), "room server");
    loopback::WaitForStopSignal(&faults);
    server.stop();
    std::printf("room server: stopped\n");
    return 0;
}
