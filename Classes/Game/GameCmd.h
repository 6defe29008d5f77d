// Sub commands of the game's messages inside the room connection: main
// command 100 carries them in both directions; the game also takes three subs
// of the game-frame main command 101.
#pragma once

#include <cstdint>

namespace gamecmd {

// Client to server (main command 100).
enum : uint16_t {
    GAME_C_ADMIN_STOCK_OPERATE = 75,
    GAME_C_HIT_FISH_QX = 76,
    GAME_C_CATCH_SWEEP_FISH = 77,
    GAME_C_CATCH_FISH = 78,
    GAME_C_USER_FIRE = 79,
    GAME_C_REQUEST_RANK_LIST = 81,
    GAME_C_SWITCH_CUT = 82,
    GAME_C_REQUEST_GIFT = 83,
    GAME_C_UP_CANNON_LV = 84,
    GAME_C_REQUEST_LOCK_SCENE = 86,
    GAME_C_USER_SKILL = 87,
    GAME_C_REQUEST_FROZEN = 88,
    GAME_C_TURN_TABLE_RESULT = 89,
    GAME_C_CONTINUE_CHALLENGE = 90,
    GAME_C_BLADE_FIRE = 91,
};

// Server to client (main command 100); handlers are chosen by sub - GAME_S_FIRST.
enum : uint16_t {
    GAME_S_SCENE_END = 1700,
    GAME_S_STOCK_OPERATE_RESULT = 1701,
    GAME_S_SWITCH_SCENE = 1702,
    GAME_S_HIT_FISH_QX = 1703,
    GAME_S_CAT_SWEEP_FISH_RESULT = 1704,
    GAME_S_CAT_SWEEP_FISH = 1705,
    GAME_S_LOCK_TIMEOUT = 1706,
    GAME_S_BULLET_ION_TIMEOUT = 1707,
    GAME_S_CATCH_FISH = 1708,
    GAME_S_USER_FIRE = 1709,
    GAME_S_EXCHANGE_FISH_SCORE = 1710,
    GAME_S_FISH_TRACE = 1711,
    GAME_S_GAME_CONFIG = 1712,
    GAME_S_BUILD_CIRCLE_FISH_TRACE = 1713,
    GAME_S_GAME_MISSION = 1714,
    GAME_S_MISSION_END = 1715,
    GAME_S_MISSION_SUCCESS = 1716,
    GAME_S_MISSION_STATE = 1717,
    GAME_S_MISSION_TICK_TIME = 1718,
    GAME_S_RANK_TOP10 = 1719,
    GAME_S_SWITCH_CUT = 1720,
    GAME_S_BAOJI_STATE = 1721,
    GAME_S_SEND_GIFT_STATE = 1722,
    GAME_S_SEND_GIFT_RESULT = 1723,
    GAME_S_UP_CANNON_RESULT = 1724,
    GAME_S_BANK_RESULT = 1725,
    GAME_S_RESERVED_1726 = 1726,
    GAME_S_RESERVED_1727 = 1727,
    GAME_S_LOCK_SCENE_MSG = 1728,
    GAME_S_SKILL_MSG = 1729,
    GAME_S_SKILL_TIMER_OUT_MSG = 1730,
    GAME_S_SKILL_INFO = 1731,
    GAME_S_SET_FROZEN_SCENE = 1732,
    GAME_S_TREASURE_BOX_RESULT = 1733,
    GAME_S_TREASURE_BOX = 1734,
    GAME_S_USER_CUT_FIRE = 1735,
    GAME_S_USER_COUNT_DOWN = 1736,
    GAME_S_USER_FIRE_CUT = 1737,
    GAME_S_SWITCH_ROOM = 1738,
};
constexpr uint16_t GAME_S_FIRST = GAME_S_SCENE_END;
constexpr uint16_t GAME_S_LAST = GAME_S_SWITCH_ROOM;

// Game-frame subs (main command 101) that the game itself takes.
enum : uint16_t {
    FRAME_GAME_SCENE = 101,
    FRAME_MATCH_OVER_LEFT_TIME = 556,
    FRAME_CHALLENGE_MATCH_OVER_LEFT_TIME = 557,
};

// Size rule of a received sub: exact size, any size, or a whole number of
// elements of the given size.
enum class SizeRule : uint8_t { Exact, Any, Multiple, NotHandled };
struct SubSize {
    SizeRule rule;
    uint16_t size;
};

// The size rule of a server sub of main command 100; NotHandled outside the table.
SubSize ServerSubSize(uint16_t sub);
// Whether a payload of `size` bytes passes the sub's size rule.
bool ServerSubSizeOk(uint16_t sub, uint32_t size);

// Limits of the game's records.
constexpr int kMaxSweepFish = 300;
constexpr int kMaxSceneFish = 500;
constexpr int kMaxCircleFish = 120;
constexpr int kFishKindCount = 72;
constexpr int kFishKindNone = 72;
constexpr int kBulletKindCount = 8;
constexpr int kChairCount = 4;
constexpr int kRankPlaces = 10;
constexpr int kMessageTextSize = 128;
// Fire counter: a value above this restarts at 1.
constexpr int32_t kFireCounterLimit = 2100000000;
// Server game space and the window factors derived from it.
constexpr float kGameSpaceWidth = 1366.f;
constexpr float kGameSpaceHeight = 768.f;
constexpr float kGameSpaceArea = 1049088.f;  // 1366 x 768
// Speed of a fish kind = configured value x this x (window width / 1366).
constexpr float kFishSpeedFactor = 0.25f;

}  // namespace gamecmd
