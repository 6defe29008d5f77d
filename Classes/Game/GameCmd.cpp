/*
 * Checks the payload size of a server message against a table with one rule per sub command.
 * ServerSubSize turns a sub into a table index and ServerSubSizeOk applies the rule found there.
 * The table is positional, so its order must follow the sub numbers without a gap: a sub that is
 * not taken still needs its own kNone row.
 */
#include "Game/GameCmd.h"

#include "Game/CMD_Fish.h"

namespace gamecmd {
namespace {

// The size is narrowed to 16 bits, so a record described here has to stay below 65536 bytes.
constexpr SubSize Exact(size_t n) {
    return {SizeRule::Exact, static_cast<uint16_t>(n)};
}
// The 0 in these two rules is a filler; ServerSubSizeOk decides both cases without reading the
// size.
constexpr SubSize kAny = {SizeRule::Any, 0};
constexpr SubSize kNone = {SizeRule::NotHandled, 0};

// Indexed by sub - GAME_S_FIRST.
constexpr SubSize kServerSizes[GAME_S_LAST - GAME_S_FIRST + 1] = {
    kAny,                                           // 1700 scene end
    Exact(sizeof(CMD_S_StockOperateResult)),        // 1701
    Exact(sizeof(CMD_S_SwitchScene)),               // 1702
    Exact(sizeof(CMD_S_HitFishQX)),                 // 1703
    Exact(sizeof(CMD_S_CatchSweepFishResult)),      // 1704
    Exact(sizeof(CMD_S_CatchSweepFish)),            // 1705
    kAny,                                           // 1706 lock time-out
    Exact(sizeof(CMD_S_BulletIonTimeout)),          // 1707
    Exact(sizeof(CMD_S_CatchFish)),                 // 1708
    Exact(sizeof(CMD_S_UserFire)),                  // 1709
    Exact(sizeof(CMD_S_ExchangeFishScore)),         // 1710
    {SizeRule::Multiple, sizeof(CMD_S_FishTrace)},  // 1711
    Exact(sizeof(CMD_S_GameConfig)),                // 1712
    Exact(sizeof(CMD_S_BuildCircleFishTrace)),      // 1713
    Exact(sizeof(CMD_S_GameMission)),               // 1714
    kAny,                                           // 1715 mission end
    Exact(sizeof(CMD_S_MissionSuccess)),            // 1716
    Exact(sizeof(CMD_S_MissionState)),              // 1717
    Exact(sizeof(CMD_S_MissionTickTime)),           // 1718
    Exact(sizeof(CMD_S_RankList)),                  // 1719
    Exact(sizeof(CMD_S_SwitchCut)),                 // 1720
    Exact(sizeof(CMD_S_BaojiState)),                // 1721
    Exact(sizeof(CMD_S_SendGiftState)),             // 1722
    Exact(sizeof(CMD_S_SendGiftResult)),            // 1723
    Exact(sizeof(CMD_S_UpCannonResult)),            // 1724
    kAny,                                           // 1725 bank result
    kNone,                                          // 1726
    kNone,                                          // 1727
    kAny,                                           // 1728 lock scene
    Exact(sizeof(CMD_S_SkillMsg)),                  // 1729
    Exact(sizeof(CMD_S_SkillTimerOut)),             // 1730
    Exact(sizeof(CMD_S_SkillInfo)),                 // 1731
    Exact(sizeof(CMD_S_SetFrozenScene)),            // 1732
    Exact(sizeof(CMD_S_TreasureBoxResult)),         // 1733
    Exact(sizeof(CMD_S_TreasureBox)),               // 1734
    Exact(sizeof(CMD_S_UserCutFire)),               // 1735
    Exact(sizeof(CMD_S_UserCountDown)),             // 1736
    Exact(sizeof(CMD_S_UserFireCut)),               // 1737
    Exact(sizeof(CMD_S_SwitchRoom)),                // 1738
};

}  // namespace

SubSize ServerSubSize(uint16_t sub) {
    // The range test has to come before the subtraction. Sub 1699 would give index -1 and sub 1739
    // index 39, one past the last row.
    if (sub < GAME_S_FIRST || sub > GAME_S_LAST) {
        return kNone;
    }
    return kServerSizes[sub - GAME_S_FIRST];
}

bool ServerSubSizeOk(uint16_t sub, uint32_t size) {
    const SubSize s = ServerSubSize(sub);
    switch (s.rule) {
        case SizeRule::Exact:
            return size == s.size;
        case SizeRule::Any:
            return true;
        case SizeRule::Multiple:
            // A payload of two and a half elements fails here, while an empty one passes because 0
            // is a multiple of any size. The divisor is a sizeof, so it is never 0.
            return size % s.size == 0;
        case SizeRule::NotHandled:
            return false;
    }
    // Reached only if the rule holds a value outside the enum; such a message is refused.
    return false;
}

}  // namespace gamecmd
