// The wire records that the client state keeps: the device serial of every
// logon request, the mobile pay items, the rows of the tool server's streams
// (cloud messages, pay types, goods, invited friends), the products and pay
// records built from the pay service's replies, the lobby-message server's horn
// record and the login adverts.
//
// Little-endian with natural alignment: every field starts at a multiple of its
// own size and a record's size is rounded up to its widest field. Texts are
// NUL-padded GB2312 arrays unless the comment says otherwise. The reserved
// fields hold bytes that the client copies but never interprets.
#pragma once

#include <cstddef>
#include <cstdint>

// Length of the device id inside the serial record (a NUL follows).
inline constexpr int CLIENT_SERIAL_LEN = 32;
// Mobile pay items carried by tool reply 179.
inline constexpr int MAX_MOBILE_PAY_ITEM = 50;

// The device serial that every logon request to the logon server carries.
struct tagClientSerial {
    char szSerial[CLIENT_SERIAL_LEN + 1];  // device id, NUL-terminated
};
static_assert(sizeof(tagClientSerial) == 33);

// One mobile pay item of tool reply 179, stored as received.
struct tagMobilePayItem {
    uint32_t dwItem[3];
    uint32_t dwKind;  // 0 or 1
    char szName[32];
};
static_assert(sizeof(tagMobilePayItem) == 48);
static_assert(offsetof(tagMobilePayItem, dwKind) == 12);

// A cloud (offline) message: one row of the sub 189 stream, kept by value.
struct CMD_GP_RequestCouldMsgResult {
    uint8_t cbEndFlag;  // non-zero in the end row (not copied)
    uint32_t dwMsgID;
    uint32_t dwMsgCount;  // 0 in the end row
    char szTitle[50];
    char szContent[512];
    uint32_t dwReadFlag;  // 0 unread
    uint32_t dwReserved;
    uint16_t wTime[8];  // year, month, day of week, day, hour, minute, second, ms
};
static_assert(sizeof(CMD_GP_RequestCouldMsgResult) == 600);
static_assert(offsetof(CMD_GP_RequestCouldMsgResult, dwMsgID) == 4);
static_assert(offsetof(CMD_GP_RequestCouldMsgResult, szTitle) == 12);
static_assert(offsetof(CMD_GP_RequestCouldMsgResult, szContent) == 62);
static_assert(offsetof(CMD_GP_RequestCouldMsgResult, dwReadFlag) == 576);
static_assert(offsetof(CMD_GP_RequestCouldMsgResult, wTime) == 584);

// A pay type: one row of the sub 202 stream, or built from the pay service.
struct CMD_GP_ReqeustPayTypeResult {
    uint8_t cbEndFlag;   // non-zero in the end row
    uint32_t dwFirst;    // 1 on the first row of a fresh list
    uint32_t dwTypeID;   // the pay type id
    uint32_t dwTypeID2;  // the id again
    uint32_t dwReserved;
    char szPayTypeName[64];  // UTF-8 when built from the pay service
};
static_assert(sizeof(CMD_GP_ReqeustPayTypeResult) == 84);
static_assert(offsetof(CMD_GP_ReqeustPayTypeResult, szPayTypeName) == 20);

// A shop product, built from the pay service's product list.
struct CMD_GT_RequestPayListResult {
    uint32_t dwZero;
    uint32_t dwProductID;
    uint32_t dwPayProductID;  // the copy the pay roads test and send
    uint32_t dwCardType;
    uint32_t dwDisplayIndex;
    float fAmount;  // price in yuan
    uint32_t dwBeanScore;
    char szProductName[32];  // UTF-8 as received
    uint32_t dwMemberOrder;
    uint32_t dwMemberDay;
};
static_assert(sizeof(CMD_GT_RequestPayListResult) == 68);
static_assert(offsetof(CMD_GT_RequestPayListResult, szProductName) == 28);
static_assert(offsetof(CMD_GT_RequestPayListResult, dwMemberDay) == 64);

// An exchange goods row of the sub 206 stream.
struct CMD_GT_RequestGoodsList {
    uint8_t cbEndFlag;   // non-zero in the end row
    uint32_t dwFirst;    // 1 on the first row of a fresh list
    int32_t nGoodsKind;  // below 1 score, 1 or more goods sent to a phone
    uint32_t dwGoodsID;
    uint32_t dwReserved[2];
    uint32_t dwPrice;  // vouchers
    char szGoodsName[64];
};
static_assert(sizeof(CMD_GT_RequestGoodsList) == 92);
static_assert(offsetof(CMD_GT_RequestGoodsList, nGoodsKind) == 8);
static_assert(offsetof(CMD_GT_RequestGoodsList, dwGoodsID) == 12);
static_assert(offsetof(CMD_GT_RequestGoodsList, dwPrice) == 24);
static_assert(offsetof(CMD_GT_RequestGoodsList, szGoodsName) == 28);

// A recharge record, built from the pay service's reply.
struct CMD_GT_RequestPayRecord {
    int32_t nBeanScore;
    float fRechargeAmount;
    char szCreateDate[64];  // as received
    char szOrderID[64];
};
static_assert(sizeof(CMD_GT_RequestPayRecord) == 136);

// An invited friend: one row of the sub 220 stream.
struct CMD_GT_RequestMobileShareResult {
    uint32_t dwInviteCount;  // in the end row: friends invited
    uint32_t dwFirst;        // 1 on the first row of a fresh list
    uint8_t cbEndFlag;       // non-zero in the end row
    uint32_t dwFriendID;
    uint32_t dwFriendLevel;
    uint32_t dwRewardTickets;
    char szFriendName[32];
};
static_assert(sizeof(CMD_GT_RequestMobileShareResult) == 56);
static_assert(offsetof(CMD_GT_RequestMobileShareResult, dwFriendID) == 12);
static_assert(offsetof(CMD_GT_RequestMobileShareResult, dwFriendLevel) == 16);
static_assert(offsetof(CMD_GT_RequestMobileShareResult, szFriendName) == 24);

// The horn record of the lobby-message server; also the kept copy, whose text
// is held in UTF-8 and whose show counter starts at 0.
struct CMD_GL_SendMsg_Result {
    uint32_t dwResult;  // 0 a broadcast, otherwise a refusal (text at szMessage)
    uint32_t dwReserved;
    char szSendUser[32];
    char szMessage[128];
    uint16_t wTime[8];  // year, month, day of week, day, hour, minute, second, ms
    uint32_t nShowCount;
    uint32_t dwMsgKind;  // 0 horn message, 1 system roll text
};
static_assert(sizeof(CMD_GL_SendMsg_Result) == 192);
static_assert(offsetof(CMD_GL_SendMsg_Result, szSendUser) == 8);
static_assert(offsetof(CMD_GL_SendMsg_Result, szMessage) == 40);
static_assert(offsetof(CMD_GL_SendMsg_Result, wTime) == 168);
static_assert(offsetof(CMD_GL_SendMsg_Result, nShowCount) == 184);
static_assert(offsetof(CMD_GL_SendMsg_Result, dwMsgKind) == 188);

// A login advert from the user service.
struct tagGameAdInfo {
    uint8_t cbShown;
    uint32_t dwAdID;
    char szImageUrl[256];  // UTF-8
};
static_assert(sizeof(tagGameAdInfo) == 264);
static_assert(offsetof(tagGameAdInfo, dwAdID) == 4);
static_assert(offsetof(tagGameAdInfo, szImageUrl) == 8);

// The fields of the logon result, its tagged items and the score refresh that
// the client keeps as received without interpreting them.
struct tagUserBlock {
    uint8_t cbLogonByte6;      // logon result byte 6
    uint32_t dwLogonWords[3];  // logon result u32 at 20, 24, 28
    uint32_t dwLogonWord72;    // logon result u32 at 72
    char szLogonText80[32];    // logon result, 32 bytes from 80
    char szLogonText96[32];    // 32 bytes from 96
    char szLogonText128[128];  // 128 bytes from 128
    char szLogonText160[32];   // 32 bytes from 160
    uint32_t dwLogonWord176;   // u32 at 176
    char szLogonText180[128];  // 128 bytes from 180
    char szLogonText308[16];   // 16 bytes from 308
    char szItemText9[32];      // tagged item 9
    char szItemText301[32];    // tagged item 301
    char szItemText305[16];    // tagged item 305
    uint32_t dwScoreWord20;    // score refresh u32 at 20
    uint32_t dwScoreWord28;    // score refresh u32 at 28
};
