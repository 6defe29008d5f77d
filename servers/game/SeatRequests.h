// The fish game's answers to a seat's own requests: the table's rank list
// (best score first, at most ten, closed when the player put it away), the
// cannon level (1..3, kept for the seat's later shots) and the switch-room
// offer, which the session sends when asked to (tests) or when a seat's score
// leaves the bounds it was given (the demo's --switch-room-below).
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Game/CMD_Fish.h"

namespace gameserver {

struct RankEntry {
    std::string nickNameGb;
    int64_t score = 0;
};
// GAME_S_RANK_TOP10 of the players; `open` false gives the closed record.
CMD_S_RankList BuildRankList(std::vector<RankEntry> players, bool open);

// GAME_S_UP_CANNON_RESULT for a seat at `chair` asking for `request`:
// result 0 and the level when the level is 1..3 and the chair is the
// sender's own (then *level takes it), result 1 with the refusal otherwise.
// The configuration's texts beside the ten places of the rank list.
void FillRankTexts(CMD_S_GameConfig* config);

CMD_S_UpCannonResult AnswerCannonLevel(uint16_t chair, const CMD_C_UpCannonLv& request, int* level);
inline constexpr const char* kCannonLevelRefusal = "炮台只能升到1到3级!";

CMD_S_SwitchRoom BuildSwitchRoom(uint16_t chair, bool limitReached, int32_t serverId);

// Switch-room offers asked for from outside the room's threads.
class SwitchRoomDemands {
public:
    struct Demand {
        uint16_t chair = 0;
        bool limitReached = false;
        int32_t serverId = 0;
    };
    void push(const Demand& demand);
    std::vector<Demand> take();

private:
    std::mutex m_lock;
    std::deque<Demand> m_demands;
};

}  // namespace gameserver
