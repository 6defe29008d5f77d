/*
 * Pins the byte layout of the game's message records and the helpers that move them to and from
 * raw buffers. Records are copied as whole blocks of bytes, so a field that shifts would silently
 * read its neighbour's data; the offset table catches that. The later tests follow a received
 * message: its size is judged by its sub code, then a record or one element of an array is copied
 * out, then texts and counts inside it are bounded. The last test covers the outgoing side, where
 * a record is zeroed before its fields are set.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "Game/CMD_Fish.h"
#include "Game/GameCmd.h"

namespace {

// One row of the offset table: the place the compiler gave a field beside the place the message
// format needs.
struct Field {
    const char* name;
    size_t offset;
    size_t expected;
};

// Builds a row from the bare names. The stringised parts and the dot are adjacent literals and
// join into one, so FIELD(CMD_C_CatchFish, fish_id, 8) is named "CMD_C_CatchFish.fish_id" in a
// failure.
#define FIELD(rec, field, off)                     \
    Field {                                        \
#rec "." #field, offsetof(rec, field), off \
    }

TEST(GameRecords, FieldOffsets) {
    // Offsets are in bytes from the start of the record and include padding. In CMD_S_GameConfig
    // the tables from fish_mulriple to fish_size lie 288 bytes apart: 48, 336, 624, 912, 1200,
    // then bullet_speed at 1488. Changing the length of one table therefore moves all that follows
    // it, and the rows after it fail together.
    const Field fields[] = {
        FIELD(CMD_C_AdminStockOperate, zero, 1),
        FIELD(CMD_C_CatchSweepFish, chair_id, 4),
        FIELD(CMD_C_CatchSweepFish, red_sweep, 6),
        FIELD(CMD_C_CatchSweepFish, catch_fish_count, 8),
        FIELD(CMD_C_CatchSweepFish, catch_fish_id, 12),
        FIELD(CMD_C_CatchFish, bullet_id, 4),
        FIELD(CMD_C_CatchFish, fish_id, 8),
        FIELD(CMD_C_CatchFish, fish_kind, 12),
        FIELD(CMD_C_CatchFish, lock_fish_id, 16),
        FIELD(CMD_C_CatchFish, bullet_mulriple, 20),
        FIELD(CMD_C_CatchFish, cannon_level, 24),
        FIELD(CMD_C_CatchFish, sweep_value, 28),
        FIELD(CMD_C_CatchFish, bullet_kind, 32),
        FIELD(CMD_C_CatchFish, blade, 36),
        FIELD(CMD_C_CatchFish, area, 40),
        FIELD(CMD_C_CatchFish, ticket_fish_count, 44),
        FIELD(CMD_C_UserFire, bullet_mulriple, 4),
        FIELD(CMD_C_UserFire, cannon_level, 8),
        FIELD(CMD_C_UserFire, lock_fish_id, 12),
        FIELD(CMD_C_UserFire, fire_count, 16),
        FIELD(CMD_C_UserFire, angle, 20),
        FIELD(CMD_C_UserFire, bullet_kind, 24),
        FIELD(CMD_C_SwitchCut, fire_model, 4),
        FIELD(CMD_C_UpCannonLv, cannon_level, 4),
        FIELD(CMD_C_UserSkill, skill, 4),
        FIELD(CMD_C_TurnTableResult, sector, 4),
        FIELD(CMD_S_StockOperateResult, stock, 8),
        FIELD(CMD_S_StockOperateResult, success, 16),
        FIELD(CMD_S_SwitchScene, scene_kind, 4),
        FIELD(CMD_S_SwitchScene, fish_kind, 8),
        FIELD(CMD_S_SwitchScene, fish_id, 2008),
        FIELD(CMD_S_SwitchScene, ring_speed, 4012),
        FIELD(CMD_S_SwitchScene, ring_interval, 4016),
        FIELD(CMD_S_HitFishQX, chair_id, 4),
        FIELD(CMD_S_HitFishQX, fish_mulriple, 8),
        FIELD(CMD_S_CatchSweepFishResult, chair_id, 4),
        FIELD(CMD_S_CatchSweepFishResult, fish_score, 8),
        FIELD(CMD_S_CatchSweepFishResult, catch_fish_count, 16),
        FIELD(CMD_S_CatchSweepFishResult, catch_fish_id, 20),
        FIELD(CMD_S_CatchSweepFish, chair_id, 4),
        FIELD(CMD_S_CatchSweepFish, area, 8),
        FIELD(CMD_S_CatchFish, fish_score, 8),
        FIELD(CMD_S_CatchFish, fish_id, 16),
        FIELD(CMD_S_CatchFish, bullet_ion, 20),
        FIELD(CMD_S_CatchFish, extra, 32),
        FIELD(CMD_S_UserFire, chair_id, 2),
        FIELD(CMD_S_UserFire, bullet_id, 4),
        FIELD(CMD_S_UserFire, bullet_mulriple, 8),
        FIELD(CMD_S_UserFire, cannon_level, 12),
        FIELD(CMD_S_UserFire, lock_fish_id, 16),
        FIELD(CMD_S_UserFire, second_chair_id, 20),
        FIELD(CMD_S_UserFire, angle, 24),
        FIELD(CMD_S_UserFire, score, 32),
        FIELD(CMD_S_UserFire, bullet_kind, 40),
        FIELD(CMD_S_ExchangeFishScore, swap_fish_score, 16),
        FIELD(CMD_S_FishTrace, fish_id, 4),
        FIELD(CMD_S_FishTrace, fish_mulriple, 12),
        FIELD(CMD_S_FishTrace, bezier, 16),
        FIELD(CMD_S_FishTrace, fish_kind, 20),
        FIELD(CMD_S_FishTrace, group, 64),
        FIELD(CMD_S_FishTrace, path_type, 68),
        FIELD(CMD_S_FishTrace, path_index, 72),
        FIELD(CMD_S_GameConfig, min_mulriple, 16),
        FIELD(CMD_S_GameConfig, max_mulriple, 20),
        FIELD(CMD_S_GameConfig, float_word, 24),
        FIELD(CMD_S_GameConfig, kept32, 32),
        FIELD(CMD_S_GameConfig, fish_mulriple, 48),
        FIELD(CMD_S_GameConfig, fish_speed, 336),
        FIELD(CMD_S_GameConfig, fish_width, 624),
        FIELD(CMD_S_GameConfig, fish_height, 912),
        FIELD(CMD_S_GameConfig, fish_size, 1200),
        FIELD(CMD_S_GameConfig, bullet_speed, 1488),
        FIELD(CMD_S_GameConfig, net_radius, 1520),
        FIELD(CMD_S_GameConfig, rank_list_enabled, 1552),
        FIELD(CMD_S_GameConfig, rank_text, 1553),
        FIELD(CMD_S_GameConfig, skill_value, 2196),
        FIELD(CMD_S_GameConfig, ticket_popup_min, 2212),
        FIELD(CMD_S_GameConfig, big_score_popup, 2216),
        FIELD(CMD_S_BuildCircleFishTrace, center_y, 4),
        FIELD(CMD_S_BuildCircleFishTrace, fish_kind, 8),
        FIELD(CMD_S_BuildCircleFishTrace, speed, 12),
        FIELD(CMD_S_BuildCircleFishTrace, fish_count, 16),
        FIELD(CMD_S_BuildCircleFishTrace, interval, 20),
        FIELD(CMD_S_BuildCircleFishTrace, fish_id, 24),
        FIELD(CMD_S_BuildCircleFishTrace, red_fish, 504),
        FIELD(CMD_S_GameMission, seconds_left, 4),
        FIELD(CMD_S_GameMission, fish_kind1, 8),
        FIELD(CMD_S_GameMission, fish_count1, 12),
        FIELD(CMD_S_GameMission, value20, 20),
        FIELD(CMD_S_GameMission, fish_kind2, 24),
        FIELD(CMD_S_GameMission, fish_count2, 28),
        FIELD(CMD_S_GameMission, value36, 36),
        FIELD(CMD_S_MissionState, user_id, 4),
        FIELD(CMD_S_MissionState, value16, 16),
        FIELD(CMD_S_MissionState, value32, 32),
        FIELD(CMD_S_MissionSuccess, user_id, 4),
        FIELD(CMD_S_MissionSuccess, reward1, 8),
        FIELD(CMD_S_MissionSuccess, reward2, 12),
        FIELD(CMD_S_MissionTickTime, seconds_left, 4),
        FIELD(CMD_S_RankList, closed, 4),
        FIELD(CMD_S_RankList, nick_name, 48),
        FIELD(CMD_S_RankList, score, 1400),
        FIELD(CMD_S_SwitchCut, chair_id, 2),
        FIELD(CMD_S_SwitchCut, fire_model, 4),
        FIELD(CMD_S_SwitchCut, text, 8),
        FIELD(CMD_S_BaojiState, state, 2),
        FIELD(CMD_S_SendGiftState, seconds, 4),
        FIELD(CMD_S_SendGiftState, valid, 8),
        FIELD(CMD_S_SendGiftResult, text, 4),
        FIELD(CMD_S_UpCannonResult, cannon_level, 4),
        FIELD(CMD_S_UpCannonResult, result, 8),
        FIELD(CMD_S_UpCannonResult, text, 12),
        FIELD(CMD_S_SkillMsg, skill, 4),
        FIELD(CMD_S_SkillMsg, success, 8),
        FIELD(CMD_S_SkillMsg, text, 9),
        FIELD(CMD_S_SkillTimerOut, skill, 4),
        FIELD(CMD_S_SkillTimerOut, frozen_left, 8),
        FIELD(CMD_S_SkillInfo, skill_count, 4),
        FIELD(CMD_S_SetFrozenScene, percent, 4),
        FIELD(CMD_S_TreasureBoxResult, text, 8),
        FIELD(CMD_S_TreasureBox, user_id, 4),
        FIELD(CMD_S_TreasureBox, prize_index, 8),
        FIELD(CMD_S_UserCutFire, chair_id, 2),
        FIELD(CMD_S_UserCutFire, mulriple, 4),
        FIELD(CMD_S_UserCutFire, cut_count, 8),
        FIELD(CMD_S_UserCutFire, fish_id, 12),
        FIELD(CMD_S_UserCountDown, chair_id, 4),
        FIELD(CMD_S_UserCountDown, seconds, 8),
        FIELD(CMD_S_UserFireCut, chair_id, 2),
        FIELD(CMD_S_UserFireCut, factor, 12),
        FIELD(CMD_S_UserFireCut, value, 32),
        FIELD(CMD_S_SwitchRoom, flag, 2),
        FIELD(CMD_S_SwitchRoom, server_id, 4),
        FIELD(CMD_GF_GameScene, fish_score, 8),
        FIELD(CMD_GF_GameScene, kept_score, 40),
        FIELD(CMD_GF_GameScene, fire_model, 72),
        FIELD(CMD_GF_GameScene, special_scene, 89),
        FIELD(CMD_GF_GameScene, match_cannon, 90),
        FIELD(CMD_GF_MatchOverLeftTime, rank4, 4),
        FIELD(CMD_GF_MatchOverLeftTime, value8, 8),
        FIELD(CMD_GF_MatchOverLeftTime, value16, 16),
        FIELD(CMD_GF_MatchOverLeftTime, seconds_left, 24),
        FIELD(CMD_GF_ChallengeMatchOverLeftTime, challenge, 12),
        FIELD(CMD_GF_ChallengeMatchOverLeftTime, value16, 16),
        FIELD(CMD_GF_ChallengeMatchOverLeftTime, value32, 32),
        FIELD(CMD_GF_ChallengeMatchOverLeftTime, seconds_left, 40),
        FIELD(CMD_GF_ChallengeMatchOverLeftTime, award, 48),
    };
    for (const Field& f : fields) {
        // EXPECT lets the loop go on after a mismatch, so one run lists all the moved fields; the
        // first one listed for a record is usually the cause of the rest.
        EXPECT_EQ(f.offset, f.expected) << f.name;
    }
}

TEST(GameRecords, ReceivedSizesFollowTheSubTable) {
    using gamecmd::ServerSubSizeOk;
    // A sub code, a payload size in bytes, and whether that pair may be handled.
    struct Case {
        uint16_t sub;
        uint32_t size;
        bool ok;
    };
    // The rows cover different size rules. Fish traces come as an array of 76-byte elements, so 0
    // and 76 * 40 = 3040 pass while 77 leaves one byte over. A fixed record such as the game
    // config passes at 2220 and fails one byte short. Some codes take any size, while reserved
    // codes and the codes 1699 and 1739 are refused.
    const Case cases[] = {
        {gamecmd::GAME_S_FISH_TRACE, 0, true},  // valid, spawns nothing
        {gamecmd::GAME_S_FISH_TRACE, 76, true},
        {gamecmd::GAME_S_FISH_TRACE, 77, false},
        {gamecmd::GAME_S_FISH_TRACE, 76 * 40, true},
        {gamecmd::GAME_S_GAME_CONFIG, 2220, true},
        {gamecmd::GAME_S_GAME_CONFIG, 2219, false},
        {gamecmd::GAME_S_SWITCH_SCENE, 4020, true},
        {gamecmd::GAME_S_BUILD_CIRCLE_FISH_TRACE, 508, true},
        {gamecmd::GAME_S_CATCH_FISH, 40, true},
        {gamecmd::GAME_S_USER_FIRE, 47, false},
        {gamecmd::GAME_S_RANK_TOP10, 1504, true},
        {gamecmd::GAME_S_SCENE_END, 999, true},  // any size
        {gamecmd::GAME_S_LOCK_TIMEOUT, 0, true},
        {gamecmd::GAME_S_BANK_RESULT, 3, true},
        {gamecmd::GAME_S_RESERVED_1726, 0, false},
        {gamecmd::GAME_S_RESERVED_1727, 16, false},
        {gamecmd::GAME_S_SWITCH_ROOM, 8, true},
        {1699, 0, false},
        {1739, 8, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerSubSizeOk(c.sub, c.size), c.ok) << c.sub << " with " << c.size << " bytes";
    }
}

TEST(GameRecords, SafeReads) {
    // A record is taken only at its exact size.
    std::vector<uint8_t> bytes(sizeof(CMD_S_CatchFish) + 1, 0xAB);
    CMD_S_CatchFish rec;
    // The buffer is one byte longer than the record. A longer payload is refused just as a shorter
    // one would be, not cut down to fit.
    EXPECT_FALSE(gamecmd::ReadRecord(bytes.data(), bytes.size(), &rec));
    // The buffer is filled with 0xAB, so a partial copy before the refusal would leave a nonzero
    // id here.
    EXPECT_EQ(rec.fish_id, 0);
    // The size is right this time, so the null pointer alone must cause the refusal.
    EXPECT_FALSE(gamecmd::ReadRecord(nullptr, sizeof(rec), &rec));
    // Four different byte values, so a copy that is shifted or reordered cannot compare equal by
    // chance.
    const int32_t id = 0x01020304;
    // 16 is the offset of fish_id in CMD_S_CatchFish, as the table above has it.
    std::memcpy(bytes.data() + 16, &id, 4);
    EXPECT_TRUE(gamecmd::ReadRecord(bytes.data(), sizeof(rec), &rec));
    EXPECT_EQ(rec.fish_id, id);

    // Fish traces: whole elements only, never past the payload.
    std::vector<uint8_t> traces(2 * sizeof(CMD_S_FishTrace), 0);
    // These go into the second element only. The first stays zero, so a reader that ignored the
    // index would return 0 for both.
    const int32_t kind = 17, path = 5;
    // The second element starts at byte 76; fish_kind is 20 bytes into it and path_index 72.
    std::memcpy(traces.data() + 76 + 20, &kind, 4);
    std::memcpy(traces.data() + 76 + 72, &path, 4);
    // 152 / 76 = 2. An empty payload is a valid count of 0, while a size that is no multiple of 76
    // gives -1, so callers can tell the two apart.
    EXPECT_EQ(gamecmd::FishTraceCount(traces.size()), 2);
    EXPECT_EQ(gamecmd::FishTraceCount(0), 0);
    EXPECT_EQ(gamecmd::FishTraceCount(77), -1);
    CMD_S_FishTrace t;
    EXPECT_TRUE(gamecmd::ReadFishTrace(traces.data(), traces.size(), 1, &t));
    EXPECT_EQ(t.fish_kind, kind);
    EXPECT_EQ(t.path_index, path);
    // Element 2 would begin at byte 152, just past the payload: valid indexes are 0 and 1.
    EXPECT_FALSE(gamecmd::ReadFishTrace(traces.data(), traces.size(), 2, &t));
    EXPECT_FALSE(gamecmd::ReadFishTrace(traces.data(), traces.size(), -1, &t));
    // The memory does hold element 1, but the stated size of 100 ends before its last byte, 151.
    // The stated size is what counts.
    EXPECT_FALSE(gamecmd::ReadFishTrace(traces.data(), 100, 1, &t));

    // Texts stop at their NUL or at the field's end.
    CMD_S_SkillMsg msg = {};
    // Fills the whole field and leaves no NUL, so only the field's own size can stop the read.
    std::memset(msg.text, 'x', sizeof(msg.text));
    EXPECT_EQ(gamecmd::RecordText(msg.text).size(), sizeof(msg.text));
    // The characters after the NUL are still 'x' and must not show up in the text.
    msg.text[3] = '\0';
    EXPECT_EQ(gamecmd::RecordText(msg.text), "xxx");

    // Counts arrive in messages and bound loops over fixed arrays: negative becomes 0, too large
    // becomes the cap, and the cap itself is kept.
    EXPECT_EQ(gamecmd::ClampCount(-5, 300), 0);
    EXPECT_EQ(gamecmd::ClampCount(301, 300), 300);
    EXPECT_EQ(gamecmd::ClampCount(120, 120), 120);
}

TEST(GameRecords, ClientRecordsGoOutZeroFilled) {
    CMD_C_CatchFish out;
    // Stands for whatever was in memory before, so a byte that ZeroRecord misses shows up as 0xCD.
    std::memset(&out, 0xCD, sizeof(out));
    // Must come before the fields are set, or it would wipe them.
    gamecmd::ZeroRecord(&out);
    out.chair_id = 2;
    out.fish_id = 9;
    // Padding has no field name, so it can be checked only through the raw bytes.
    const auto* b = reinterpret_cast<const uint8_t*>(&out);
    EXPECT_EQ(b[2], 0);  // padding after the chair
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(out.ticket_fish_count, 0);
    CMD_C_CatchSweepFish sweep;
    std::memset(&sweep, 0xCD, sizeof(sweep));
    gamecmd::ZeroRecord(&sweep);
    sweep.red_sweep = 1;
    // Byte 7 lies between red_sweep at 6 and catch_fish_count at 8.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&sweep)[7], 0);
    // An element far into the array shows that clearing covers the whole record, not only its
    // head.
    EXPECT_EQ(sweep.catch_fish_id[299], 0);
}

}  // namespace
