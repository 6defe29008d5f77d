// Records of the in-process channels between the room scene and the game
// (configuration and user channels), and the game-frame show-message head.
// Little-endian, natural alignment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/UserManager.h"

struct tagIPCGameInfo {  // IPC_MAIN_CONFIG / IPC_SUB_GAME_INFO
    uint32_t dwUserID;
    uint16_t wTableID;
    uint16_t wChairID;
    uint16_t wKindID;
    uint16_t wServerID;
    uint16_t wServerType;
    uint16_t wChairCount;
    uint8_t cbHideUserInfo;
    uint32_t dwReserved;  // 0
    char szKindName[32];
    char szServerName[32];
};
static_assert(sizeof(tagIPCGameInfo) == 88);
static_assert(offsetof(tagIPCGameInfo, wServerType) == 12);
static_assert(offsetof(tagIPCGameInfo, cbHideUserInfo) == 16);
static_assert(offsetof(tagIPCGameInfo, dwReserved) == 20);
static_assert(offsetof(tagIPCGameInfo, szKindName) == 24);
static_assert(offsetof(tagIPCGameInfo, szServerName) == 56);

struct tagIPCUserStatus {  // IPC_MAIN_USER / IPC_SUB_USER_STATUS
    uint32_t dwUserID;
    uint16_t wReserved;  // 0
    uint8_t cbUserStatus;
};
static_assert(sizeof(tagIPCUserStatus) == 8);
static_assert(offsetof(tagIPCUserStatus, cbUserStatus) == 6);

struct tagIPCUserScore {   // IPC_MAIN_USER / IPC_SUB_USER_SCORE
    uint32_t dwFirstWord;  // the score message's first word
    uint32_t dwUserID;
    tagUserScore UserScore;
};
static_assert(sizeof(tagIPCUserScore) == 44);
static_assert(offsetof(tagIPCUserScore, UserScore) == 8);

struct tagIPCMemberOrder {  // IPC_MAIN_USER / IPC_SUB_USER_MEMBER_ORDER
    uint8_t cbMemberOrder;
    uint32_t dwUserID;
};
static_assert(sizeof(tagIPCMemberOrder) == 8);
static_assert(offsetof(tagIPCMemberOrder, dwUserID) == 4);

// Game-frame subs (main 101) the bridge answers itself when the game declines them.
enum : uint16_t {
    FRAME_VIEW_READY = 1,
    FRAME_USER_READY = 2,
    FRAME_RESERVED_3 = 3,
    FRAME_GAME_STATUS = 100,
    FRAME_GAME_SCENE_SUB = 101,
    FRAME_SET_TABLE_SCORE = 102,
    FRAME_RESERVED_200 = 200,
    FRAME_SHOW_MESSAGE = 300,
    FRAME_SYSTEM_MESSAGE = 301,
    FRAME_READY_NOTIFY = 404,
};

// CMD_GF_ShowMessage: u16 flags, u16 text length (counting its NUL), text.
inline constexpr size_t SHOW_MESSAGE_HEAD_SIZE = 4;
inline constexpr uint16_t SHOW_MESSAGE_IN_GAME = 0x0002;
inline constexpr uint16_t SHOW_MESSAGE_CLOSE_ROOM = 0x1000;

// The user message of IPC_SUB_TABLE_USER: the 148-byte user head and five
// tagged items at their full sizes (nickname, byte 304, texts 9 and 301,
// the custom-face URL).
inline constexpr uint16_t TABLE_USER_ITEMS_CAPACITY = 3948;
inline constexpr uint16_t TABLE_USER_MESSAGE_SIZE = 521;
