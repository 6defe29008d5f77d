// The logon server's conversation: commands both ways and the fixed wire
// records. One connection per attempt: the client sends one request as its
// first packet, the server answers with the result, the server list and the
// finish (or a failure). Little-endian, natural alignment, NUL-padded texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GlobalDef/StateRecords.h"

// ---- Main commands ----------------------------------------------------------
inline constexpr uint16_t LOGON_MAIN_LOGON = 1;
inline constexpr uint16_t LOGON_MAIN_SERVER_LIST = 2;
inline constexpr uint16_t LOGON_MAIN_SYSTEM = 3;
inline constexpr uint16_t LOGON_MAIN_REQUEST = 4;

// ---- Client to server -------------------------------------------------------
inline constexpr uint16_t LOGON_REQUEST_ACCOUNTS = 1;  // main 4, CMD_GP_RequestAccountsLogon
inline constexpr uint16_t LOGON_REQUEST_REGISTER = 2;  // main 4, CMD_GP_RequestAccountsLogon
inline constexpr uint16_t LOGON_REQUEST_QUICK = 6;     // main 4, CMD_GP_RequestQuickLogon
inline constexpr uint16_t LOGON_REQUEST_CHANNEL = 7;   // main 4, CMD_GP_RequestChannelLogon
inline constexpr uint16_t LOGON_CHECK_ACCOUNTS = 9;    // main 1, CMD_GP_RequestCheckAccounts

// ---- Server to client -------------------------------------------------------
inline constexpr uint16_t LOGON_CHECK_RESULT = 4;  // main 1, exactly 136 bytes
inline constexpr uint16_t LOGON_SUCCESS = 100;     // main 1, at least 324 bytes, then tagged items
inline constexpr uint16_t LOGON_FAILURE = 101;     // main 1, at least 4 bytes: u32, then a text
inline constexpr uint16_t LOGON_FINISH = 102;      // main 1, no data

inline constexpr uint16_t LOGON_LIST_TYPE = 100;     // main 2, n x 38
inline constexpr uint16_t LOGON_LIST_KIND = 101;     // main 2, n x 84
inline constexpr uint16_t LOGON_LIST_STATION = 102;  // main 2, n x 40
inline constexpr uint16_t LOGON_LIST_SERVER = 103;   // main 2, n x 116
inline constexpr uint16_t LOGON_LIST_FINISH = 104;   // main 2, no data

// Sizes of the server list records.
inline constexpr size_t LOGON_TYPE_RECORD_SIZE = 38;
inline constexpr size_t LOGON_KIND_RECORD_SIZE = 84;
inline constexpr size_t LOGON_STATION_RECORD_SIZE = 40;
inline constexpr size_t LOGON_SERVER_RECORD_SIZE = 116;

// ---- Constants of the requests ----------------------------------------------
inline constexpr uint32_t LOGON_PLAZA_WORD = 100;  // first word of every request
inline constexpr uint16_t LOGON_DEVICE_WORD = 2;   // the u16 after the serial
// Where the logon server listens.
inline constexpr unsigned short LOGON_SERVER_PORT = 9055;
inline constexpr long LOGON_CONNECT_TIMEOUT = 20;

// Text fields.
inline constexpr int LOGON_ACCOUNTS_LEN = 32;
inline constexpr int LOGON_PASSWORD_LEN = 33;
inline constexpr int LOGON_NICKNAME_LEN = 32;
inline constexpr int LOGON_FACE_URL_LEN = 256;
inline constexpr int LOGON_CHANNEL_ID_LEN = 32;

// Account logon and registration (main 4, sub 1 and 2).
struct CMD_GP_RequestAccountsLogon {
    uint32_t dwPlazaWord;                 // LOGON_PLAZA_WORD
    char szAccounts[LOGON_ACCOUNTS_LEN];  // GB2312
    char szPassword[LOGON_PASSWORD_LEN];  // MD5, 32 lower-case hex digits
    uint8_t cbReserved1[11];              // zero
    tagClientSerial ClientSerial;         // device serial
    uint8_t cbReserved2;                  // zero
    uint16_t wDeviceWord;                 // LOGON_DEVICE_WORD
    uint32_t dwClientFlag;                // "ClientFlag"
    uint32_t dwReserved;                  // zero
    uint32_t dwClientVer;                 // "ClientVer"
};
static_assert(sizeof(CMD_GP_RequestAccountsLogon) == 128);
static_assert(offsetof(CMD_GP_RequestAccountsLogon, szPassword) == 36);
static_assert(offsetof(CMD_GP_RequestAccountsLogon, ClientSerial) == 80);
static_assert(offsetof(CMD_GP_RequestAccountsLogon, wDeviceWord) == 114);
static_assert(offsetof(CMD_GP_RequestAccountsLogon, dwClientVer) == 124);

// Quick (guest) logon with the device serial (main 4, sub 6).
struct CMD_GP_RequestQuickLogon {
    uint32_t dwPlazaWord;
    char szPassword[LOGON_PASSWORD_LEN];  // the device serial (or the channel id)
    uint8_t cbReserved1[11];
    tagClientSerial ClientSerial;
    uint8_t cbReserved2;
    uint16_t wDeviceWord;
    uint32_t dwClientFlag;
    uint32_t dwReserved;
    uint32_t dwClientVer;
};
static_assert(sizeof(CMD_GP_RequestQuickLogon) == 96);
static_assert(offsetof(CMD_GP_RequestQuickLogon, ClientSerial) == 48);
static_assert(offsetof(CMD_GP_RequestQuickLogon, wDeviceWord) == 82);
static_assert(offsetof(CMD_GP_RequestQuickLogon, dwClientVer) == 92);

// Channel logon (main 4, sub 7).
struct CMD_GP_RequestChannelLogon {
    uint32_t dwPlazaWord;
    char szPassword[LOGON_PASSWORD_LEN];
    char szChannelID[LOGON_CHANNEL_ID_LEN];
    char szChannelUserID[LOGON_CHANNEL_ID_LEN];
    uint8_t cbReserved1[11];
    tagClientSerial ClientSerial;
    uint8_t cbReserved2;
    uint16_t wDeviceWord;
    uint32_t dwClientFlag;
    uint32_t dwReserved;
    uint32_t dwClientVer;
    char szNickName[LOGON_NICKNAME_LEN];  // GB2312
    char szFaceURL[LOGON_FACE_URL_LEN];
};
static_assert(sizeof(CMD_GP_RequestChannelLogon) == 448);
static_assert(offsetof(CMD_GP_RequestChannelLogon, ClientSerial) == 112);
static_assert(offsetof(CMD_GP_RequestChannelLogon, wDeviceWord) == 146);
static_assert(offsetof(CMD_GP_RequestChannelLogon, szNickName) == 160);
static_assert(offsetof(CMD_GP_RequestChannelLogon, szFaceURL) == 192);

// Account-name check (main 1, sub 9).
struct CMD_GP_RequestCheckAccounts {
    char szAccounts[LOGON_ACCOUNTS_LEN];  // GB2312
};
static_assert(sizeof(CMD_GP_RequestCheckAccounts) == 32);

// The fixed part of LOGON_SUCCESS; tagged items follow to the end.
struct CMD_GP_RequestLogonResult {
    uint16_t wFaceID;
    uint8_t cbPadding1[2];
    uint8_t cbGender;       // 1 male, 2 female
    uint8_t cbMemberOrder;  // VIP level
    uint8_t cbLogonByte6;   // kept
    uint8_t cbPadding2;
    uint32_t dwUserID;
    uint32_t dwGameID;
    uint32_t dwExperience;
    uint32_t dwLogonWords[3];  // kept
    int32_t lScore;
    int32_t lTickets;
    char szAccounts[LOGON_ACCOUNTS_LEN];  // GB2312
    uint32_t dwLogonWord72;               // kept
    int32_t lBankScore;
    uint8_t cbBlock[244];  // texts kept as blocks, offsets 80..323
};
static_assert(sizeof(CMD_GP_RequestLogonResult) == 324);
static_assert(offsetof(CMD_GP_RequestLogonResult, dwUserID) == 8);
static_assert(offsetof(CMD_GP_RequestLogonResult, lScore) == 32);
static_assert(offsetof(CMD_GP_RequestLogonResult, szAccounts) == 40);
static_assert(offsetof(CMD_GP_RequestLogonResult, lBankScore) == 76);
static_assert(offsetof(CMD_GP_RequestLogonResult, cbBlock) == 80);

// Where the kept blocks of the success record start (record offsets).
inline constexpr size_t LOGON_RESULT_BLOCK_BASE = 80;

// The failure's text starts after a u32 that is not read.
inline constexpr size_t LOGON_FAILURE_MIN_SIZE = 4;
inline constexpr size_t LOGON_FAILURE_TEXT_OFFSET = 4;
// LOGON_CHECK_RESULT: 136 bytes, the text from byte 5.
inline constexpr size_t LOGON_CHECK_RESULT_SIZE = 136;
inline constexpr size_t LOGON_CHECK_RESULT_TEXT_OFFSET = 5;

// The tagged items after the success record: kinds and limits in GlobalDef/GlobalField.h.
