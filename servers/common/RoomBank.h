// The room server's side of the in-game bank (main 103, sub 455): a query
// answers the balances, a withdrawal checks the bank password's digest and
// moves score from the bank to the player's carried score in the shared
// account store. The room program sends the player's new score (2/102) and
// then the result (2/311) from what this gives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GlobalDef/CMD_GameBank.h"
#include "servers/common/AccountStore.h"

namespace loopback {

struct RoomBankAnswer {
    CMD_GR_BankResult result;  // 2/311
    bool known = false;        // the user is in the store (balances are set)
    int32_t score = 0;
    int32_t bankScore = 0;
};

// `data` of `size` bytes as the room received it; a request of another size
// is refused.
RoomBankAnswer ServeRoomBank(AccountStore& store, const void* data, size_t size);

}  // namespace loopback
