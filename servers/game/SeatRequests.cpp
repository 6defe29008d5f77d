/*
 * Builds the fish game's rank list, cannon level and switch-room records, and queues switch-room
 * offers between threads. The three record builders zero their record first and then fill only the
 * fields that apply. The seat's cannon level belongs to the caller and changes through a pointer.
 * Offers wait under a mutex until take hands over the whole queue in the order of the pushes.
 */
#include "servers/game/SeatRequests.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "servers/base/ReplySkeleton.h"

namespace gameserver {
namespace {

using loopback::putField;
using loopback::putText;

}  // namespace

CMD_S_RankList BuildRankList(std::vector<RankEntry> players, bool open) {
    CMD_S_RankList record;
    gamecmd::ZeroRecord(&record);
    if (!open) {
        record.closed = 1;
        return record;
    }
    // A stable sort keeps players with equal scores in the order they came in, so a tie is settled
    // by the caller's order.
    std::stable_sort(players.begin(), players.end(),
                     [](const RankEntry& a, const RankEntry& b) { return a.score > b.score; });
    const size_t count = std::min<size_t>(players.size(), gamecmd::kRankPlaces);
    for (size_t i = 0; i < count; ++i) {
        putField(record.nick_name[i], sizeof record.nick_name[i], players[i].nickNameGb);
        record.score[i] = players[i].score;
    }
    record.count = static_cast<int32_t>(count);
    return record;
}

void FillRankTexts(CMD_S_GameConfig* config) {
    for (int i = 0; i < gamecmd::kRankPlaces; ++i) {
        // The first place gets the largest sum: with ten places, index 0 reads 10000 and index 9
        // reads 1000.
        const std::string text = "奖励" + std::to_string((gamecmd::kRankPlaces - i) * 1000) + "金币";
        putText(config->rank_text[i], sizeof config->rank_text[i], text.c_str());
    }
}

CMD_S_UpCannonResult AnswerCannonLevel(uint16_t chair, const CMD_C_UpCannonLv& request, int* level) {
    CMD_S_UpCannonResult result;
    gamecmd::ZeroRecord(&result);
    result.chair_id = chair;
    if (request.chair_id == chair && request.cannon_level >= 1 && request.cannon_level <= 3) {
        *level = request.cannon_level;
        result.cannon_level = request.cannon_level;
        result.result = 0;
        return result;
    }
    // A refusal leaves *level alone and sends it back, so it must hold the seat's level before the
    // call.
    result.cannon_level = *level;
    result.result = 1;
    putText(result.text, sizeof result.text, kCannonLevelRefusal);
    return result;
}

CMD_S_SwitchRoom BuildSwitchRoom(uint16_t chair, bool limitReached, int32_t serverId) {
    CMD_S_SwitchRoom record;
    gamecmd::ZeroRecord(&record);
    record.chair_id = chair;
    record.flag = limitReached ? 1 : 0;
    record.server_id = serverId;
    return record;
}

void SwitchRoomDemands::push(const Demand& demand) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_demands.push_back(demand);
}

std::vector<SwitchRoomDemands::Demand> SwitchRoomDemands::take() {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<Demand> out(m_demands.begin(), m_demands.end());
    m_demands.clear();
    return out;
}

}  // namespace gameserver
