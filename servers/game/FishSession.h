// The fishing game of one table of the loopback room server: the game
// configuration and scene when a player's view is ready, fish traces at a
// steady rate, fire echoes to every chair, catches decided by a seeded rule
// from the fish kind's multiple, scores kept per player and settled with the
// room (and so the account store) when the player stands up or leaves, and
// bots that fire so that other chairs' shots are replayed.
#pragma once

#include <cstdint>
#include <memory>

#include "servers/game/FishEvents.h"
#include "servers/game/SeatPlay.h"
#include "servers/game/SeatRequests.h"
#include "servers/room/GameSession.h"

namespace gameserver {

struct FishSessionOptions {
    uint32_t seed = 20261227;
    // Game steps (0.025 s) between two fish traces, and fish per trace.
    int traceEvery = 40;
    int fishPerTrace = 3;
    // Steps between two shots of a bot (0: bots never fire).
    int botShotEvery = 10;
    // Shots in every this many of a bot's are catches.
    int botCatchEvery = 6;
    // Missions, gifts, boxes, skills, blade mode and the super state.
    SeatPlayOptions seatPlay;
    // What tests ask of the table at once (may be null).
    std::shared_ptr<SeatPlayDemands> demands;
    // Formations and bursts at fixed times, and events asked on demand.
    FishSchedule schedule;
    std::shared_ptr<FishControl> control;
    // Switch-room offers pushed from outside, sent at the next tick.
    std::shared_ptr<SwitchRoomDemands> switchRoom;
    // A player whose seat score falls below this is offered another room
    // once per sitting (with switchRoomServer as the target); 0: never.
    int64_t switchRoomBelow = 0;
    int32_t switchRoomServer = 0;
};

// The default multiple of a fish kind in this game's configuration.
int FishMultiple(int kind);
// Whether a shot catches a fish of `multiple`, drawn from `roll`.
bool CatchRule(uint32_t roll, int multiple);

roomserver::GameSessionFactory FishSessionFactory(FishSessionOptions options = {});
std::unique_ptr<roomserver::GameSession> MakeFishSession(roomserver::TableLink& link,
                                                         const FishSessionOptions& options);

}  // namespace gameserver
