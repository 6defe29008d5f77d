// The game's wire records (main command 100, and the game-frame records the
// game takes from main command 101). Little-endian, natural alignment; the
// reserved fields hold bytes the client neither reads nor sets (client records
// are zero-filled, so they go out as zero).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "Game/GameCmd.h"

// ---------------------------------------------------------------- client to server

struct CMD_C_AdminStockOperate {  // GAME_C_ADMIN_STOCK_OPERATE
    uint8_t operation;
    uint8_t zero;
};
struct CMD_C_HitFishQX {  // GAME_C_HIT_FISH_QX
    int32_t fish_id;
};
struct CMD_C_CatchSweepFish {  // GAME_C_CATCH_SWEEP_FISH
    int32_t fish_id;
    uint16_t chair_id;
    uint8_t red_sweep;  // 1 when a red fish started the sweep
    int32_t catch_fish_count;
    int32_t catch_fish_id[gamecmd::kMaxSweepFish];
};
struct CMD_C_CatchFish {  // GAME_C_CATCH_FISH
    uint16_t chair_id;
    int32_t bullet_id;
    int32_t fish_id;
    int32_t fish_kind;
    int32_t lock_fish_id;
    int32_t bullet_mulriple;
    int32_t cannon_level;
    int32_t sweep_value;
    int32_t bullet_kind;
    int32_t blade;  // 1 for a blade cut
    int32_t area;   // 0..3 of a local bomb
    int32_t ticket_fish_count;
};
struct CMD_C_UserFire {  // GAME_C_USER_FIRE and GAME_C_BLADE_FIRE
    int32_t reserved;
    int32_t bullet_mulriple;
    int32_t cannon_level;
    int32_t lock_fish_id;  // 0 none, -1 a blade cut
    int32_t fire_count;
    float angle;  // radians
    int32_t bullet_kind;
};
struct CMD_C_RequestRankList {  // GAME_C_REQUEST_RANK_LIST
    uint8_t open;
};
struct CMD_C_SwitchCut {  // GAME_C_SWITCH_CUT
    uint16_t chair_id;
    int32_t fire_model;
};
struct CMD_C_RequestGift {  // GAME_C_REQUEST_GIFT
    int32_t user_id;
};
struct CMD_C_UpCannonLv {  // GAME_C_UP_CANNON_LV
    uint16_t chair_id;
    int32_t cannon_level;
};
struct CMD_C_RequestLockScene {  // GAME_C_REQUEST_LOCK_SCENE
    uint16_t chair_id;
};
struct CMD_C_UserSkill {  // GAME_C_USER_SKILL
    uint16_t chair_id;
    int32_t skill;  // 1 freeze, 2 lock-on, 3 rage, 4 top speed
};
struct CMD_C_RequestFrozen {  // GAME_C_REQUEST_FROZEN
    uint16_t chair_id;
};
struct CMD_C_TurnTableResult {  // GAME_C_TURN_TABLE_RESULT
    uint16_t chair_id;
    int32_t sector;
};

// ---------------------------------------------------------------- server to client

struct CMD_S_StockOperateResult {  // GAME_S_STOCK_OPERATE_RESULT
    uint8_t operation;
    int64_t stock;
    uint8_t success;
};
struct CMD_S_SwitchScene {  // GAME_S_SWITCH_SCENE
    int32_t fish_count;
    int32_t scene_kind;  // formation 0..6
    int32_t fish_kind[gamecmd::kMaxSceneFish];
    int32_t fish_id[gamecmd::kMaxSceneFish];
    int32_t reserved4008;
    int32_t ring_speed;
    int32_t ring_interval;
};
struct CMD_S_HitFishQX {  // GAME_S_HIT_FISH_QX
    int32_t fish_id;
    uint16_t chair_id;
    int32_t fish_mulriple;
    int32_t reserved;
};
struct CMD_S_CatchSweepFishResult {  // GAME_S_CAT_SWEEP_FISH_RESULT
    int32_t fish_id;
    uint16_t chair_id;
    int64_t fish_score;
    int32_t catch_fish_count;
    int32_t catch_fish_id[gamecmd::kMaxSweepFish];
};
struct CMD_S_CatchSweepFish {  // GAME_S_CAT_SWEEP_FISH
    int32_t fish_id;
    uint16_t chair_id;
    int32_t area;
};
struct CMD_S_BulletIonTimeout {  // GAME_S_BULLET_ION_TIMEOUT
    uint16_t chair_id;
};
struct CMD_S_CatchFish {  // GAME_S_CATCH_FISH
    uint16_t chair_id;
    int64_t fish_score;
    int32_t fish_id;
    int32_t bullet_ion;
    int64_t reserved;
    int32_t extra;  // the ticket fish's shown number
};
struct CMD_S_UserFire {  // GAME_S_USER_FIRE
    uint16_t reserved;
    uint16_t chair_id;
    int32_t bullet_id;
    int32_t bullet_mulriple;
    int32_t cannon_level;
    int32_t lock_fish_id;
    uint16_t second_chair_id;
    float angle;
    int64_t score;
    int32_t bullet_kind;
};
struct CMD_S_ExchangeFishScore {  // GAME_S_EXCHANGE_FISH_SCORE
    uint16_t chair_id;
    uint8_t reserved[14];
    int64_t swap_fish_score;
};
struct CMD_S_FishTrace {  // one element of GAME_S_FISH_TRACE
    int32_t reserved0;
    int32_t fish_id;
    int32_t reserved8;
    int32_t fish_mulriple;  // 0 or less: the kind's default
    int32_t bezier;
    int32_t fish_kind;
    int32_t reserved24[10];
    int32_t group;      // 0 none
    int32_t path_type;  // FISH_PATH_TYPE
    int32_t path_index;
};
struct CMD_S_GameConfig {  // GAME_S_GAME_CONFIG
    int32_t kept0[3];
    int32_t kept12;
    int32_t min_mulriple;
    int32_t max_mulriple;
    int32_t float_word[2];
    int32_t kept32[4];
    int32_t fish_mulriple[gamecmd::kFishKindCount];
    int32_t fish_speed[gamecmd::kFishKindCount];
    int32_t fish_width[gamecmd::kFishKindCount];
    int32_t fish_height[gamecmd::kFishKindCount];
    int32_t fish_size[gamecmd::kFishKindCount];
    int32_t bullet_speed[gamecmd::kBulletKindCount];
    int32_t net_radius[gamecmd::kBulletKindCount];
    uint8_t rank_list_enabled;
    char rank_text[gamecmd::kRankPlaces][64];
    int32_t skill_value[4];  // freeze, lock-on, rage, top speed
    int32_t ticket_popup_min;
    int32_t big_score_popup;
};
struct CMD_S_BuildCircleFishTrace {  // GAME_S_BUILD_CIRCLE_FISH_TRACE
    float center_x;
    float center_y;
    int32_t fish_kind;
    int32_t speed;
    int32_t fish_count;
    float interval;  // seconds between rings of 30
    int32_t fish_id[gamecmd::kMaxCircleFish];
    int32_t red_fish;  // 1-based position of the red fish, 0 none
};
struct CMD_S_GameMission {  // GAME_S_GAME_MISSION
    uint16_t chair_id;
    int32_t seconds_left;
    int32_t fish_kind1;
    int32_t fish_count1;
    int32_t value16;
    int32_t value20;
    int32_t fish_kind2;
    int32_t fish_count2;
    int32_t value32;
    int32_t value36;
};
struct CMD_S_MissionState {  // GAME_S_MISSION_STATE
    uint16_t chair_id;
    int32_t user_id;
    int32_t value8;
    int32_t value12;
    int32_t value16;
    int32_t value20;
    int32_t value24;
    int32_t value28;
    int32_t value32;
    int32_t value36;
};
struct CMD_S_MissionSuccess {  // GAME_S_MISSION_SUCCESS
    int32_t reserved;
    int32_t user_id;
    int32_t reward1;
    int32_t reward2;
};
struct CMD_S_MissionTickTime {  // GAME_S_MISSION_TICK_TIME
    int32_t reserved;
    int32_t seconds_left;
};
struct CMD_S_RankList {  // GAME_S_RANK_TOP10
    int32_t count;
    uint8_t closed;
    uint8_t reserved5[43];
    char nick_name[gamecmd::kRankPlaces][32];
    uint8_t reserved368[1032];
    int64_t score[gamecmd::kRankPlaces];
    uint8_t reserved1480[24];
};
struct CMD_S_SwitchCut {  // GAME_S_SWITCH_CUT
    uint8_t switched;
    uint16_t chair_id;
    int32_t fire_model;
    char text[gamecmd::kMessageTextSize];
};
struct CMD_S_BaojiState {  // GAME_S_BAOJI_STATE
    uint16_t chair_id;
    uint8_t state;
};
struct CMD_S_SendGiftState {  // GAME_S_SEND_GIFT_STATE
    int32_t user_id;
    int32_t seconds;
    int32_t valid;
};
struct CMD_S_SendGiftResult {  // GAME_S_SEND_GIFT_RESULT
    int32_t user_id;
    char text[gamecmd::kMessageTextSize];
};
struct CMD_S_UpCannonResult {  // GAME_S_UP_CANNON_RESULT
    uint16_t chair_id;
    int32_t cannon_level;
    int32_t result;  // 0 success
    char text[gamecmd::kMessageTextSize];
};
struct CMD_S_SkillMsg {  // GAME_S_SKILL_MSG
    uint16_t chair_id;
    int32_t skill;
    uint8_t success;
    char text[gamecmd::kMessageTextSize];
};
struct CMD_S_SkillTimerOut {  // GAME_S_SKILL_TIMER_OUT_MSG
    uint16_t chair_id;
    int32_t skill;
    int32_t frozen_left;
};
struct CMD_S_SkillInfo {  // GAME_S_SKILL_INFO
    int32_t user_id;
    int32_t skill_count[4];
};
struct CMD_S_SetFrozenScene {  // GAME_S_SET_FROZEN_SCENE
    uint16_t chair_id;
    int32_t percent;
};
struct CMD_S_TreasureBoxResult {  // GAME_S_TREASURE_BOX_RESULT
    uint16_t chair_id;
    uint8_t reserved[6];
    char text[gamecmd::kMessageTextSize];
};
struct CMD_S_TreasureBox {  // GAME_S_TREASURE_BOX
    int32_t reserved;
    int32_t user_id;
    int32_t prize_index;
};
struct CMD_S_UserCutFire {  // GAME_S_USER_CUT_FIRE
    uint16_t reserved;
    uint16_t chair_id;
    int32_t mulriple;
    int32_t cut_count;
    int32_t fish_id;
};
struct CMD_S_UserCountDown {  // GAME_S_USER_COUNT_DOWN
    int32_t kind;             // 1 or 2
    uint16_t chair_id;
    int32_t seconds;
};
struct CMD_S_UserFireCut {  // GAME_S_USER_FIRE_CUT
    uint16_t reserved0;
    uint16_t chair_id;
    int32_t reserved4[2];
    int32_t factor;
    int64_t reserved16[2];
    int64_t value;
    int64_t reserved40;
};
struct CMD_S_SwitchRoom {  // GAME_S_SWITCH_ROOM
    uint16_t chair_id;
    uint8_t flag;
    int32_t server_id;
};

// ---------------------------------------------------------------- game frame (main 101)

struct CMD_GF_GameScene {  // FRAME_GAME_SCENE
    int64_t reserved0;
    int64_t fish_score[gamecmd::kChairCount];
    int64_t kept_score[gamecmd::kChairCount];
    int32_t fire_model[gamecmd::kChairCount];  // 1 blade
    uint8_t reserved88;
    uint8_t special_scene;
    uint8_t match_cannon;
};
struct CMD_GF_MatchOverLeftTime {  // FRAME_MATCH_OVER_LEFT_TIME
    int32_t rank0;
    int32_t rank4;
    int64_t value8;
    int64_t value16;
    int64_t seconds_left;
};
struct CMD_GF_ChallengeMatchOverLeftTime {  // FRAME_CHALLENGE_MATCH_OVER_LEFT_TIME
    int32_t value0;
    int32_t value4;
    int32_t value8;
    int32_t challenge;
    int64_t value16;
    int64_t reserved24;
    int64_t value32;
    int64_t seconds_left;
    int64_t award[3];
};

static_assert(sizeof(CMD_C_AdminStockOperate) == 2);
static_assert(sizeof(CMD_C_HitFishQX) == 4);
static_assert(sizeof(CMD_C_CatchSweepFish) == 1212);
static_assert(sizeof(CMD_C_CatchFish) == 48);
static_assert(sizeof(CMD_C_UserFire) == 28);
static_assert(sizeof(CMD_C_RequestRankList) == 1);
static_assert(sizeof(CMD_C_SwitchCut) == 8);
static_assert(sizeof(CMD_C_RequestGift) == 4);
static_assert(sizeof(CMD_C_UpCannonLv) == 8);
static_assert(sizeof(CMD_C_RequestLockScene) == 2);
static_assert(sizeof(CMD_C_UserSkill) == 8);
static_assert(sizeof(CMD_C_RequestFrozen) == 2);
static_assert(sizeof(CMD_C_TurnTableResult) == 8);
static_assert(sizeof(CMD_S_StockOperateResult) == 24);
static_assert(sizeof(CMD_S_SwitchScene) == 4020);
static_assert(sizeof(CMD_S_HitFishQX) == 16);
static_assert(sizeof(CMD_S_CatchSweepFishResult) == 1224);
static_assert(sizeof(CMD_S_CatchSweepFish) == 12);
static_assert(sizeof(CMD_S_BulletIonTimeout) == 2);
static_assert(sizeof(CMD_S_CatchFish) == 40);
static_assert(sizeof(CMD_S_UserFire) == 48);
static_assert(sizeof(CMD_S_ExchangeFishScore) == 24);
static_assert(sizeof(CMD_S_FishTrace) == 76);
static_assert(sizeof(CMD_S_GameConfig) == 2220);
static_assert(sizeof(CMD_S_BuildCircleFishTrace) == 508);
static_assert(sizeof(CMD_S_GameMission) == 40);
static_assert(sizeof(CMD_S_MissionState) == 40);
static_assert(sizeof(CMD_S_MissionSuccess) == 16);
static_assert(sizeof(CMD_S_MissionTickTime) == 8);
static_assert(sizeof(CMD_S_RankList) == 1504);
static_assert(sizeof(CMD_S_SwitchCut) == 136);
static_assert(sizeof(CMD_S_BaojiState) == 4);
static_assert(sizeof(CMD_S_SendGiftState) == 12);
static_assert(sizeof(CMD_S_SendGiftResult) == 132);
static_assert(sizeof(CMD_S_UpCannonResult) == 140);
static_assert(sizeof(CMD_S_SkillMsg) == 140);
static_assert(sizeof(CMD_S_SkillTimerOut) == 12);
static_assert(sizeof(CMD_S_SkillInfo) == 20);
static_assert(sizeof(CMD_S_SetFrozenScene) == 8);
static_assert(sizeof(CMD_S_TreasureBoxResult) == 136);
static_assert(sizeof(CMD_S_TreasureBox) == 12);
static_assert(sizeof(CMD_S_UserCutFire) == 16);
static_assert(sizeof(CMD_S_UserCountDown) == 12);
static_assert(sizeof(CMD_S_UserFireCut) == 48);
static_assert(sizeof(CMD_S_SwitchRoom) == 8);
static_assert(sizeof(CMD_GF_GameScene) == 96);
static_assert(sizeof(CMD_GF_MatchOverLeftTime) == 32);
static_assert(sizeof(CMD_GF_ChallengeMatchOverLeftTime) == 72);

namespace gamecmd {

// Copies a received payload into its record when the size is exactly the
// record's; false (record zeroed) otherwise or for a null payload.
template <class T>
bool ReadRecord(const void* data, size_t size, T* out) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memset(out, 0, sizeof(T));
    if (data == nullptr || size != sizeof(T)) {
        return false;
    }
    std::memcpy(out, data, sizeof(T));
    return true;
}

// Number of fish-trace elements in a payload, or -1 when the size is not a
// whole number of elements. The count is taken as a 16-bit number.
inline int FishTraceCount(size_t size) {
    if (size % sizeof(CMD_S_FishTrace) != 0) {
        return -1;
    }
    return static_cast<uint16_t>(size / sizeof(CMD_S_FishTrace));
}

// Element i of a fish-trace payload; false when it lies outside the payload.
inline bool ReadFishTrace(const void* data, size_t size, int i, CMD_S_FishTrace* out) {
    std::memset(out, 0, sizeof(*out));
    if (data == nullptr || i < 0 || (static_cast<size_t>(i) + 1) * sizeof(CMD_S_FishTrace) > size) {
        return false;
    }
    std::memcpy(out, static_cast<const uint8_t*>(data) + static_cast<size_t>(i) * sizeof(CMD_S_FishTrace),
                sizeof(*out));
    return true;
}

// Clears a record to send, padding included: unset bytes go out as zero.
template <class T>
void ZeroRecord(T* record) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memset(record, 0, sizeof(T));
}

// A fixed text field read up to its NUL or its end, never past it.
template <size_t N>
std::string_view RecordText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

// A count from the wire held to [0, limit].
inline int ClampCount(int32_t count, int limit) {
    return count < 0 ? 0 : (count > limit ? limit : count);
}

}  // namespace gamecmd
