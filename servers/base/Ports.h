// Ports of the demo's loopback servers. Tests start servers on ephemeral
// ports (start(0)) instead.
#pragma once

#include <cstdint>

#include "GlobalDef/CMD_LogonServer.h"
#include "GlobalDef/CMD_ToolServer.h"

namespace loopback {

// The client dials these; the servers listen on the same numbers.
inline constexpr uint16_t kLogonPort = LOGON_SERVER_PORT;
inline constexpr uint16_t kToolPort = TOOL_SERVER_PORT;
inline constexpr uint16_t kMessagePort = 9053;
// Room servers of the demo take consecutive ports from here on, in the
// order of the logon server's list: the table room, then the match room.
inline constexpr uint16_t kFirstRoomPort = 9060;
inline constexpr uint16_t kTableRoomPort = kFirstRoomPort;
inline constexpr uint16_t kMatchRoomPort = kFirstRoomPort + 1;

}  // namespace loopback
