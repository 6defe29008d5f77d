// Ports of the demo's loopback servers. Tests start servers on ephemeral
// ports (start(0)) instead.
#pragma once

#include <cstdint>

namespace loopback {

inline constexpr uint16_t kLogonPort = 9055;
inline constexpr uint16_t kToolPort = 9052;
inline constexpr uint16_t kMessagePort = 9053;
// Room servers of the demo take consecutive ports from here on.
inline constexpr uint16_t kFirstRoomPort = 9060;

}  // namespace loopback
