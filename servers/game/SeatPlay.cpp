/*
 * Runs the per-chair extras of a fishing table: timed missions, a prize wheel, a gift, four
 * skills, the blade mode and the super state. Messages, catches and clock ticks come in; score
 * changes and records go out through the host. State sits in one Seat per chair, set up at the
 * first onViewReady and wiped by onSeatCleared, apart from a counter the table shares. onTick
 * drives the timers: a won mission can schedule a box, whose opening can schedule the next
 * mission. onCatch gets no time argument and relies on the time last stored by onViewReady,
 * onMessage or onTick.
 */
#include "servers/game/SeatPlay.h"

#include <algorithm>
#include <cstring>

#include "Common/Convert.h"
#include "Common/ScoreMath.h"
#include "Game/CMD_Fish.h"
#include "Game/GameCmd.h"
#include "GlobalDef/CMD_RoomServer.h"
#include "Views/Scenes/Logonscene/LogonRules.h"

namespace gameserver {
namespace {

// Main command of the game records sent here; only the level-up goes out under ROOM_MAIN_USER
// instead.
constexpr uint16_t kMainGame = 100;
// Skills are numbered from 1 to kSkills in messages and in this code's parameters, while the seat
// arrays hold skill s at index s - 1.
constexpr int kSkills = 4;
constexpr int kSkillFrozen = 1;
constexpr int kSkillLock = 2;
// Count-downs: 1 the ion bullets, 2 the super state; the client shows 1..5.
constexpr int32_t kCountDownSuper = 2;
constexpr int kCountDownShown = 5;
// The small kinds a mission asks for (the traces bring them often).
constexpr int32_t kMissionKinds[] = {0, 1, 2, 3, 4, 5};
// Catches needed per mission row: two of the first kind and one of the second.
constexpr int32_t kMissionCounts[2] = {2, 1};

// The field is taken by reference so that sizeof gives the size of the whole array in the record.
// With a pointer parameter it would give the size of a pointer, and the copy would get the wrong
// bound.
template <class T>
void PutText(T& field, const char* utf8) {
    logonrules::CopyBounded(field, sizeof field, u2a(utf8).c_str(), true);
}

}  // namespace

SeatPlay::SeatPlay(SeatPlayHost& host, const SeatPlayOptions& options,
                   std::shared_ptr<SeatPlayDemands> demands)
    : m_host(host), m_options(options), m_demands(std::move(demands)) {}

// The range test comes first, so the host is not asked about a chair that has no Seat here. The
// entry points that act for a player use this test; onSeatCleared checks the range alone, so it
// does not depend on the chair still being seated.
bool SeatPlay::valid(uint16_t chair) const {
    return chair < m_seats.size() && m_host.seated(chair);
}

// Can run more than once in a sitting. Only the first call hands out skills and starts the gift
// and mission timers; a later one just sends the current state again, so a view that is loaded
// anew cannot refill its skills or shorten its gift wait.
void SeatPlay::onViewReady(uint16_t chair, double now) {
    m_now = now;
    if (!valid(chair)) {
        return;
    }
    Seat& seat = m_seats[chair];
    const bool first = !seat.ready;
    seat.ready = true;
    if (first) {
        seat.skills.fill(m_options.skillCount);
        seat.giftLeft = m_options.giftSeconds;
        seat.giftTick = now + 1;
        // Zero means that no mission is scheduled, so a missionAfter of 0 or less gives no
        // automatic first mission.
        seat.nextMission = m_options.missionAfter > 0 ? now + m_options.missionAfter : 0;
    }
    sendSkillInfo(chair);
    sendGiftState(chair);
    // A mission already under way is shown again with its present counts and remaining seconds,
    // not restarted.
    if (seat.mission.running) {
        sendMission(chair, gamecmd::GAME_S_GAME_MISSION);
    }
}

void SeatPlay::onSeatCleared(uint16_t chair) {
    if (chair >= m_seats.size()) {
        return;
    }
    // Has to be read before the wipe below, which resets the flag.
    const bool wasFrozen = m_seats[chair].frozen;
    m_seats[chair] = Seat{};
    if (wasFrozen) {
        // The others learn that one frozen chair fewer holds the scene.
        CMD_S_SkillTimerOut out;
        gamecmd::ZeroRecord(&out);
        out.chair_id = chair;
        out.skill = kSkillFrozen;
        // Counted after the wipe, so this chair is no longer included: with two frozen chairs,
        // clearing one reports 1.
        out.frozen_left = frozenChairs();
        m_host.sendToTable(kMainGame, gamecmd::GAME_S_SKILL_TIMER_OUT_MSG, &out, sizeof out);
    }
}

// Returns true when the command is one of those handled here, even if the record cannot be read or
// names another chair; such a request is dropped without a reply. False means an invalid chair or
// a command that is not handled here.
bool SeatPlay::onMessage(uint16_t chair, uint16_t sub, const std::vector<uint8_t>& data, double now) {
    m_now = now;
    if (!valid(chair)) {
        return false;
    }
    switch (sub) {
        case gamecmd::GAME_C_USER_SKILL: {
            CMD_C_UserSkill request;
            // The chair in the record must be the sender's own, so one player cannot act for
            // another chair.
            if (gamecmd::ReadRecord(data.data(), data.size(), &request) && request.chair_id == chair) {
                onSkill(chair, request.skill, now);
            }
            return true;
        }
        case gamecmd::GAME_C_REQUEST_FROZEN: {
            CMD_C_RequestFrozen request;
            if (gamecmd::ReadRecord(data.data(), data.size(), &request) && request.chair_id == chair) {
                onRequestFrozen(chair);
            }
            return true;
        }
        case gamecmd::GAME_C_REQUEST_GIFT: {
            CMD_C_RequestGift request;
            // This record names a user and not a chair, so the sender is matched by user id.
            if (gamecmd::ReadRecord(data.data(), data.size(), &request) &&
                static_cast<uint32_t>(request.user_id) == m_host.userId(chair)) {
                onRequestGift(chair);
            }
            return true;
        }
        case gamecmd::GAME_C_SWITCH_CUT: {
            CMD_C_SwitchCut request;
            if (gamecmd::ReadRecord(data.data(), data.size(), &request) && request.chair_id == chair) {
                onSwitchCut(chair, request.fire_model);
            }
            return true;
        }
        case gamecmd::GAME_C_TURN_TABLE_RESULT: {
            CMD_C_TurnTableResult request;
            if (gamecmd::ReadRecord(data.data(), data.size(), &request) && request.chair_id == chair) {
                onWheelResult(chair, request.sector);
            }
            return true;
        }
        default:
            return false;
    }
}

// ---------------------------------------------------------------- missions

void SeatPlay::startMission(uint16_t chair, double now) {
    // Starts from a blank mission, so a demand that arrives while one is running replaces it and
    // drops its catches.
    Seat& seat = m_seats[chair];
    Mission& m = seat.mission;
    m = Mission{};
    m.running = true;
    for (int row = 0; row < 2; ++row) {
        // The counter runs on across chairs and missions, so successive missions ask for different
        // kinds. With the counter at 5, the two rows get kinds 5 and 0, and the next mission
        // starts at kind 1.
        m.kind[row] = kMissionKinds[m_nextKind++ % (sizeof kMissionKinds / sizeof kMissionKinds[0])];
        m.need[row] = kMissionCounts[row];
        m.reward[row] = m_options.missionReward;
    }
    if (m.kind[1] == m.kind[0]) {
        m.kind[1] = (m.kind[0] + 1) % 6;
    }
    // At least one second, so that the first count-down step is what ends even the shortest
    // mission.
    m.secondsLeft = std::max(1, m_options.missionSeconds);
    m.nextTick = now + 1;
    seat.nextMission = 0;
    sendMission(chair, gamecmd::GAME_S_GAME_MISSION);
}

// Sends the full mission, with kinds, needs, rewards and time, for GAME_S_GAME_MISSION. Any other
// sub gives the short state record, which carries just the two caught counts.
void SeatPlay::sendMission(uint16_t chair, uint16_t sub) {
    const Mission& m = m_seats[chair].mission;
    if (sub == gamecmd::GAME_S_GAME_MISSION) {
        CMD_S_GameMission out;
        gamecmd::ZeroRecord(&out);
        out.chair_id = chair;
        out.seconds_left = m.secondsLeft;
        out.fish_kind1 = m.kind[0];
        out.fish_count1 = m.need[0];
        out.value16 = m.caught[0];
        out.value20 = m.reward[0];
        out.fish_kind2 = m.kind[1];
        out.fish_count2 = m.need[1];
        out.value32 = m.caught[1];
        out.value36 = m.reward[1];
        m_host.sendToChair(chair, kMainGame, sub, &out, sizeof out);
        return;
    }
    CMD_S_MissionState out;
    gamecmd::ZeroRecord(&out);
    out.chair_id = chair;
    out.user_id = static_cast<int32_t>(m_host.userId(chair));
    out.value16 = m.caught[0];
    out.value32 = m.caught[1];
    m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_MISSION_STATE, &out, sizeof out);
}

// Does nothing unless a mission is running, so a reward cannot be paid twice for the same mission.
// A win pays the sum of both rows; otherwise the chair only gets an empty end message.
void SeatPlay::endMission(uint16_t chair, bool success) {
    Seat& seat = m_seats[chair];
    Mission& m = seat.mission;
    if (!m.running) {
        return;
    }
    if (success) {
        // Widened before adding, so two large 32-bit rewards cannot overflow. The success record
        // below carries the sum capped at INT32_MAX.
        const int64_t reward = static_cast<int64_t>(m.reward[0]) + m.reward[1];
        m_host.addScore(chair, reward);
        CMD_S_MissionSuccess out;
        gamecmd::ZeroRecord(&out);
        out.user_id = static_cast<int32_t>(m_host.userId(chair));
        out.reward1 = m.kind[0];
        out.reward2 = static_cast<int32_t>(std::min<int64_t>(reward, INT32_MAX));
        m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_MISSION_SUCCESS, &out, sizeof out);
        // The score the table shows follows the reward.
        CMD_S_ExchangeFishScore score;
        gamecmd::ZeroRecord(&score);
        score.chair_id = chair;
        score.swap_fish_score = reward;
        m_host.sendToTable(kMainGame, gamecmd::GAME_S_EXCHANGE_FISH_SCORE, &score, sizeof score);
    } else {
        m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_MISSION_END, nullptr, 0);
    }
    // Clears the running flag along with the counts. No new start is set here: onTick does that
    // after a timeout or when the box opens.
    m = Mission{};
    seat.nextMission = 0;
    // A box that is already waiting keeps its time, so a second win does not push it back.
    if (success && m_options.boxAfterMission > 0 && seat.boxAt == 0) {
        seat.boxAt = m_now + m_options.boxAfterMission;
    }
}

// Applies one catch to the mission, then to the super state, then to the blade bonus. The three
// are independent, so a single fish can advance all of them.
void SeatPlay::onCatch(uint16_t chair, int32_t fishKind, int32_t fishMultiple, bool blade) {
    if (!valid(chair)) {
        return;
    }
    Seat& seat = m_seats[chair];
    Mission& m = seat.mission;
    if (m.running) {
        bool changed = false;
        for (int row = 0; row < 2; ++row) {
            // A row that is already full takes no more catches, and one fish counts for one row at
            // most.
            if (m.kind[row] == fishKind && m.caught[row] < m.need[row]) {
                ++m.caught[row];
                changed = true;
                break;
            }
        }
        if (changed) {
            // With needs of 2 and 1, counts of 2 and 0 only send a state update; the catch that
            // makes them 2 and 1 ends the mission as won.
            if (m.caught[0] >= m.need[0] && m.caught[1] >= m.need[1]) {
                endMission(chair, true);
            } else {
                sendMission(chair, gamecmd::GAME_S_MISSION_STATE);
            }
        }
    }
    // A superMultiple of 0 turns this off. A chair already in the super state is left alone, so
    // further big catches do not extend it.
    if (m_options.superMultiple > 0 && fishMultiple >= m_options.superMultiple && !seat.super) {
        setSuper(chair, true, m_now);
    }
    // The order of the tests matters: the catch counter moves only for blade catches while the
    // bonus is on. With bladeBonusEvery at 3, the 3rd, 6th and 9th blade catches of the sitting
    // pay.
    if (blade && m_options.bladeBonusEvery > 0 && ++seat.bladeCatches % m_options.bladeBonusEvery == 0) {
        const int64_t bonus =
            scoremath::SaturatedProduct64(m_options.bladeBonusFactor, fishMultiple, "blade bonus");
        m_host.addScore(chair, bonus);
        CMD_S_UserFireCut out;
        gamecmd::ZeroRecord(&out);
        out.chair_id = chair;
        out.factor = m_options.bladeBonusFactor;
        out.value = fishMultiple;
        m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_USER_FIRE_CUT, &out, sizeof out);
    }
}

// Lists the kinds that running missions still need, over all chairs. A kind wanted by two chairs
// appears twice, and the list is empty when nothing is wanted.
std::vector<int32_t> SeatPlay::wantedKinds() const {
    std::vector<int32_t> kinds;
    for (const Seat& seat : m_seats) {
        for (int row = 0; row < 2 && seat.mission.running; ++row) {
            if (seat.mission.caught[row] < seat.mission.need[row]) {
                kinds.push_back(seat.mission.kind[row]);
            }
        }
    }
    return kinds;
}

// ---------------------------------------------------------------- boxes, levels

void SeatPlay::sendTreasureBox(uint16_t chair, int32_t sector) {
    Seat& seat = m_seats[chair];
    if (seat.boxOpen) {
        return;  // one wheel at a time
    }
    seat.boxOpen = true;
    // Remembered so that onWheelResult can hold the client's answer against the sector chosen
    // here.
    seat.boxSector = sector;
    CMD_S_TreasureBox out;
    gamecmd::ZeroRecord(&out);
    out.user_id = static_cast<int32_t>(m_host.userId(chair));
    out.prize_index = sector;
    m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_TREASURE_BOX, &out, sizeof out);
}

void SeatPlay::onWheelResult(uint16_t chair, int32_t sector) {
    Seat& seat = m_seats[chair];
    // Only the wheel the server opened, at the sector it chose.
    if (!seat.boxOpen || sector != seat.boxSector || sector < 0 ||
        sector >= static_cast<int32_t>(m_options.wheelPrizes.size())) {
        return;
    }
    // Closed before paying, so a repeated result message finds no open wheel and earns nothing.
    seat.boxOpen = false;
    const int32_t prize = m_options.wheelPrizes[static_cast<size_t>(sector)];
    m_host.addScore(chair, prize);
    CMD_S_TreasureBoxResult out;
    gamecmd::ZeroRecord(&out);
    out.chair_id = chair;
    const std::string text = std::string(seattext::kWheelPrize) + " " + std::to_string(prize);
    PutText(out.text, text.c_str());
    m_host.sendToTable(kMainGame, gamecmd::GAME_S_TREASURE_BOX_RESULT, &out, sizeof out);
    CMD_S_ExchangeFishScore score;
    gamecmd::ZeroRecord(&score);
    score.chair_id = chair;
    score.swap_fish_score = prize;
    m_host.sendToTable(kMainGame, gamecmd::GAME_S_EXCHANGE_FISH_SCORE, &score, sizeof score);
    levelUp(chair);
}

// Raises the level first, so the record shows the new level and the awards that follow from it:
// reaching level 3 gives 300 and 30 in the two scaled entries.
void SeatPlay::levelUp(uint16_t chair) {
    Seat& seat = m_seats[chair];
    ++seat.level;
    CMD_GR_LevelUpSuccess out{};
    out.dwUserID = m_host.userId(chair);
    out.dwNewLevel = seat.level;
    out.dwAward[0] = 1;
    out.dwAward[1] = 100 * seat.level;
    out.dwAward[2] = 1;
    out.dwAward[3] = 10 * seat.level;
    m_host.sendToChair(chair, ROOM_MAIN_USER, ROOM_USER_LEVEL_UP, &out, sizeof out);
}

// ---------------------------------------------------------------- skills

void SeatPlay::sendSkillInfo(uint16_t chair) {
    const Seat& seat = m_seats[chair];
    CMD_S_SkillInfo out;
    gamecmd::ZeroRecord(&out);
    out.user_id = static_cast<int32_t>(m_host.userId(chair));
    for (int s = 0; s < kSkills; ++s) {
        out.skill_count[s] = seat.skills[static_cast<size_t>(s)];
    }
    m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_SKILL_INFO, &out, sizeof out);
}

// Answers each request with a message to the chair, and spends a use only on success. The range
// check must stay first because the later tests index arrays with skill - 1.
void SeatPlay::onSkill(uint16_t chair, int32_t skill, double now) {
    Seat& seat = m_seats[chair];
    CMD_S_SkillMsg out;
    gamecmd::ZeroRecord(&out);
    out.chair_id = chair;
    out.skill = skill;
    if (skill < 1 || skill > kSkills) {
        PutText(out.text, seattext::kSkillUnknown);
    } else if (seat.skillUntil[static_cast<size_t>(skill - 1)] != 0) {
        PutText(out.text, seattext::kSkillRunning);
    } else if (seat.skills[static_cast<size_t>(skill - 1)] <= 0) {
        PutText(out.text, seattext::kSkillNone);
    } else {
        --seat.skills[static_cast<size_t>(skill - 1)];
        // Lasts at least one second, even if the option is 0 or negative.
        seat.skillUntil[static_cast<size_t>(skill - 1)] =
            now + std::max(1, m_options.skillSeconds[static_cast<size_t>(skill - 1)]);
        out.success = 1;
        PutText(out.text, seattext::kSkillUsed);
    }
    m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_SKILL_MSG, &out, sizeof out);
    if (out.success != 0) {
        // The remaining uses changed, so the client gets fresh counts after the reply.
        sendSkillInfo(chair);
    }
}

// Second step of a freeze: onSkill starts the timer, and this request then freezes the scene for
// the table. The frozen flag limits it to one broadcast per freeze, until skillTimeout or
// onSeatCleared resets it.
void SeatPlay::onRequestFrozen(uint16_t chair) {
    Seat& seat = m_seats[chair];
    // Only while the chair's own freeze runs.
    if (seat.skillUntil[kSkillFrozen - 1] == 0 || seat.frozen) {
        return;
    }
    seat.frozen = true;
    CMD_S_SetFrozenScene out;
    gamecmd::ZeroRecord(&out);
    out.chair_id = chair;
    out.percent = m_options.frozenPercent;
    m_host.sendToTable(kMainGame, gamecmd::GAME_S_SET_FROZEN_SCENE, &out, sizeof out);
}

// Counts the flags afresh each time, so a caller reporting how many remain must reset its own
// chair's flag beforehand.
int SeatPlay::frozenChairs() const {
    return static_cast<int>(
        std::count_if(m_seats.begin(), m_seats.end(), [](const Seat& s) { return s.frozen; }));
}

void SeatPlay::skillTimeout(uint16_t chair, int skill) {
    Seat& seat = m_seats[chair];
    // Zero makes the skill usable again and keeps onTick from timing it out a second time.
    seat.skillUntil[static_cast<size_t>(skill - 1)] = 0;
    if (skill == kSkillFrozen) {
        seat.frozen = false;
    }
    CMD_S_SkillTimerOut out;
    gamecmd::ZeroRecord(&out);
    out.chair_id = chair;
    out.skill = skill;
    out.frozen_left = frozenChairs();
    // Freeze and lock-on change what everyone sees; the others only the chair.
    if (skill == kSkillFrozen || skill == kSkillLock) {
        m_host.sendToTable(kMainGame, gamecmd::GAME_S_SKILL_TIMER_OUT_MSG, &out, sizeof out);
    } else {
        m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_SKILL_TIMER_OUT_MSG, &out, sizeof out);
    }
}

// ---------------------------------------------------------------- gifts, blade, super

void SeatPlay::sendGiftState(uint16_t chair) {
    CMD_S_SendGiftState out;
    gamecmd::ZeroRecord(&out);
    out.user_id = static_cast<int32_t>(m_host.userId(chair));
    out.seconds = std::max(0, m_seats[chair].giftLeft);
    out.valid = 1;
    m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_SEND_GIFT_STATE, &out, sizeof out);
}

// Refuses while the wait is still running, and otherwise pays the gift and starts the wait again.
// With giftSeconds at 0 there is no wait, so each request pays.
void SeatPlay::onRequestGift(uint16_t chair) {
    Seat& seat = m_seats[chair];
    CMD_S_SendGiftResult out;
    gamecmd::ZeroRecord(&out);
    out.user_id = static_cast<int32_t>(m_host.userId(chair));
    if (seat.giftLeft > 0) {
        PutText(out.text, seattext::kGiftWait);
        m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_SEND_GIFT_RESULT, &out, sizeof out);
        return;
    }
    m_host.addScore(chair, m_options.giftScore);
    const std::string text = std::string(seattext::kGiftTaken) + " " + std::to_string(m_options.giftScore);
    PutText(out.text, text.c_str());
    m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_SEND_GIFT_RESULT, &out, sizeof out);
    CMD_S_ExchangeFishScore score;
    gamecmd::ZeroRecord(&score);
    score.chair_id = chair;
    score.swap_fish_score = m_options.giftScore;
    m_host.sendToTable(kMainGame, gamecmd::GAME_S_EXCHANGE_FISH_SCORE, &score, sizeof score);
    seat.giftLeft = m_options.giftSeconds;
    sendGiftState(chair);
}

void SeatPlay::onSwitchCut(uint16_t chair, int32_t model) {
    Seat& seat = m_seats[chair];
    CMD_S_SwitchCut out;
    gamecmd::ZeroRecord(&out);
    out.chair_id = chair;
    out.fire_model = model;
    if (model != 0 && model != 1) {
        PutText(out.text, seattext::kCutBad);
    } else if (model == seat.fireModel) {
        PutText(out.text, seattext::kCutSame);
    } else {
        // Only a real change reaches the whole table. An unknown model or the one already in use
        // leaves the seat as it was and is answered to the asking chair alone, with switched still
        // 0.
        seat.fireModel = model;
        out.switched = 1;
        m_host.sendToTable(kMainGame, gamecmd::GAME_S_SWITCH_CUT, &out, sizeof out);
        return;
    }
    m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_SWITCH_CUT, &out, sizeof out);
}

// Only tells the table about the cut and changes no seat state; catches and blade bonuses go
// through onCatch.
void SeatPlay::onBladeCut(uint16_t chair, int32_t multiple, int32_t cuts, int32_t fishId) {
    CMD_S_UserCutFire out;
    gamecmd::ZeroRecord(&out);
    out.chair_id = chair;
    out.mulriple = multiple;
    out.cut_count = cuts;
    out.fish_id = fishId;
    m_host.sendToTable(kMainGame, gamecmd::GAME_S_USER_CUT_FIRE, &out, sizeof out);
}

void SeatPlay::setSuper(uint16_t chair, bool on, double now) {
    Seat& seat = m_seats[chair];
    seat.super = on;
    seat.superUntil = on ? now + std::max(1, m_options.superSeconds) : 0;
    // No count-down number equals -1, so the first one due in this super state is sent even if the
    // previous state ended on the same number.
    seat.superShown = -1;
    CMD_S_BaojiState out;
    gamecmd::ZeroRecord(&out);
    out.chair_id = chair;
    out.state = on ? 1 : 0;
    m_host.sendToTable(kMainGame, gamecmd::GAME_S_BAOJI_STATE, &out, sizeof out);
}

void SeatPlay::sendCountDown(uint16_t chair, int32_t kind, int32_t seconds) {
    CMD_S_UserCountDown out;
    gamecmd::ZeroRecord(&out);
    out.kind = kind;
    out.chair_id = chair;
    out.seconds = seconds;
    m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_USER_COUNT_DOWN, &out, sizeof out);
}

// ---------------------------------------------------------------- the clock

void SeatPlay::apply(const SeatPlayDemands::Item& item, double now) {
    if (!valid(item.chair)) {
        return;
    }
    Seat& seat = m_seats[item.chair];
    switch (item.demand) {
        case SeatDemand::Mission:
            startMission(item.chair, now);
            break;
        case SeatDemand::MissionEnd:
            endMission(item.chair, false);
            break;
        case SeatDemand::MissionWin:
            endMission(item.chair, true);
            break;
        case SeatDemand::TreasureBox:
            sendTreasureBox(item.chair, item.value);
            break;
        case SeatDemand::LevelUp:
            levelUp(item.chair);
            break;
        case SeatDemand::Super:
            setSuper(item.chair, item.value != 0, now);
            break;
        case SeatDemand::GiftReady:
            seat.giftLeft = 0;
            sendGiftState(item.chair);
            break;
        case SeatDemand::CountDown:
            // Kind and seconds are packed into one value: 205 means kind 2 with 5 seconds.
            sendCountDown(item.chair, item.value / 100, item.value % 100);
            break;
        case SeatDemand::SkillInfo:
            sendSkillInfo(item.chair);
            break;
    }
}

void SeatPlay::onTick(double now) {
    m_now = now;
    if (m_demands) {
        // Demands go before the timers, so a GiftReady or Super demand is already in force when
        // the seats are stepped below.
        for (const SeatPlayDemands::Item& item : m_demands->take()) {
            apply(item, now);
        }
    }
    for (uint16_t chair = 0; chair < m_seats.size(); ++chair) {
        Seat& seat = m_seats[chair];
        // Until its view is ready, a seated chair has no timers set up, so it is passed over.
        if (!seat.ready || !m_host.seated(chair)) {
            continue;
        }
        Mission& m = seat.mission;
        if (m.running && now >= m.nextTick) {
            // Steps from the planned time and not from now, so late ticks do not add up: a step
            // due at 11.00 but run at 11.02 puts the next at 12.00.
            m.nextTick += 1;
            // A mission of 3 seconds reports 2, then 1, and ends at the third step without
            // reporting 0.
            if (--m.secondsLeft <= 0) {
                endMission(chair, false);
                // Must follow endMission, which sets nextMission to 0. Without a pause option no
                // further mission is scheduled.
                seat.nextMission = m_options.missionPause > 0 ? now + m_options.missionPause : 0;
            } else {
                CMD_S_MissionTickTime tick;
                gamecmd::ZeroRecord(&tick);
                tick.seconds_left = m.secondsLeft;
                m_host.sendToChair(chair, kMainGame, gamecmd::GAME_S_MISSION_TICK_TIME, &tick, sizeof tick);
            }
        } else if (!m.running && seat.nextMission > 0 && now >= seat.nextMission) {
            startMission(chair, now);
        }
        if (seat.boxAt > 0 && now >= seat.boxAt) {
            seat.boxAt = 0;
            // The sector comes from the counter that also picks mission kinds: at 7 with 5 prizes,
            // it is sector 2.
            sendTreasureBox(chair, static_cast<int32_t>(m_nextKind++ % m_options.wheelPrizes.size()));
            if (m_options.missionPause > 0) {
                seat.nextMission = now + m_options.missionPause;
            }
        }
        if (seat.giftLeft > 0 && now >= seat.giftTick) {
            seat.giftTick = now + 1;
            --seat.giftLeft;
            sendGiftState(chair);
        }
        for (int s = 1; s <= kSkills; ++s) {
            const double until = seat.skillUntil[static_cast<size_t>(s - 1)];
            // The nonzero test is needed because an idle skill has an end time of 0, which would
            // otherwise count as long past.
            if (until != 0 && now >= until) {
                skillTimeout(chair, s);
            }
        }
        if (seat.super) {
            // Rounds up to whole seconds, so 4.2 seconds left shows as 5, and 0 is reached only
            // when the time has run out to within about a millisecond.
            const int left = static_cast<int>(seat.superUntil - now + 0.999);
            if (left <= 0) {
                // Ticks come many times a second, so superShown lets each of the last five numbers
                // go out once.
                setSuper(chair, false, now);
            } else if (left <= kCountDownShown && left != seat.superShown) {
                seat.superShown = left;
                sendCountDown(chair, kCountDownSuper, left);
            }
        }
    }
}

bool SeatPlay::missionRunning(uint16_t chair) const {
    return chair < m_seats.size() && m_seats[chair].mission.running;
}
// Takes the skill number from 1, as the messages do. An unknown chair or skill gives 0, the same
// as having no uses left.
int SeatPlay::skillCount(uint16_t chair, int skill) const {
    return chair < m_seats.size() && skill >= 1 && skill <= kSkills
               ? m_seats[chair].skills[static_cast<size_t>(skill - 1)]
               : 0;
}
int SeatPlay::fireModel(uint16_t chair) const {
    return chair < m_seats.size() ? m_seats[chair].fireModel : 0;
}
// Tells whether the state is on as of the last update; it ends only when onTick or a demand
// switches it off, or the seat is cleared.
bool SeatPlay::superState(uint16_t chair) const {
    return chair < m_seats.size() && m_seats[chair].super;
}

}  // namespace gameserver
