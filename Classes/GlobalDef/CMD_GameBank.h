// The bank over the room connection during play: the request the in-game bank
// sends through the game session (main 103, sub 455) and the room's bank
// result (main 2, sub 311). Little-endian with natural alignment; texts are
// NUL-padded GB2312.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t ROOM_BANK_MAIN = 103;
inline constexpr uint16_t ROOM_BANK_OPERATE = 455;
inline constexpr uint16_t ROOM_USER_MAIN = 2;
inline constexpr uint16_t ROOM_USER_BANK_RESULT = 311;

// Operations of the in-game request (not those of the lobby's tool request).
inline constexpr uint8_t ROOM_BANK_WITHDRAW = 0;
inline constexpr uint8_t ROOM_BANK_QUERY = 1;

struct CMD_GR_BankOperate {
    uint8_t cbOperate;  // ROOM_BANK_*
    uint32_t dwUserID;
    int32_t lAmount;          // withdraw
    char szBankPassword[33];  // MD5 hex of the typed bank password (withdraw)
};
static_assert(sizeof(CMD_GR_BankOperate) == 48);
static_assert(offsetof(CMD_GR_BankOperate, dwUserID) == 4);
static_assert(offsetof(CMD_GR_BankOperate, lAmount) == 8);
static_assert(offsetof(CMD_GR_BankOperate, szBankPassword) == 12);

struct CMD_GR_BankResult {
    uint8_t cbResult;  // 0 success
    uint32_t dwUserID;
    uint32_t dwReserved[3];
    char szText[128];
};
static_assert(sizeof(CMD_GR_BankResult) == 148);
static_assert(offsetof(CMD_GR_BankResult, dwUserID) == 4);
static_assert(offsetof(CMD_GR_BankResult, szText) == 20);
