// Where the room hands over to the game that runs while the player sits at a
// table, and what the game may ask of the room. The game never touches the
// room socket or the room's user list; everything passes through these two
// interfaces.
//
// The life of a game, from the room's side:
//   1. The player's own status message gives the player a table: the room
//      calls the registered RoomGameFactory (SetRoomGameFactory) with itself
//      and whether the player sits at a top chair (0 or 1), and adds the node
//      it returns as its child with tag CGameRoomScene::TAG_GAME_LAYER and
//      z-order 10. Without a factory no game layer is made.
//   2. Once its view is built the game calls CRoomGameHost::AttachGame(sink).
//      The room then hides its controls, removes its notice, tells the sink
//      of the player's own record and every other player at the table
//      (OnRoomTableUser, own record first), sends the view-ready message
//      (main 101 sub 1, one byte 0) and starts the heartbeat.
//   3. From then on every server message of mains 100 (game), 101 (game
//      frame) and 102 reaches OnRoomGameMessage; the room's own news of the
//      table comes through the other On... operations. The game sends with
//      SendGameData.
//   4. The game's quit calls CloseGameClient(): the room sends the stand-up
//      request, detaches the sink, removes the game layer and shows its
//      controls again. A game that goes away by other means calls
//      DetachGame(sink) first.
// All calls run on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/UserManager.h"

namespace eng {
class Node;
}

// The game's side: what the room tells the game.
class CRoomGameSink {
public:
    virtual ~CRoomGameSink() = default;
    // A server message of main 100, 101 or 102; data is null when size is 0
    // and never over ROOM_GAME_PAYLOAD_MAX bytes. True when the game took it.
    // Messages that arrive while no sink is attached are dropped.
    virtual bool OnRoomGameMessage(uint16_t main, uint16_t sub, const void* data, uint16_t size) = 0;
    // A line of the room's message list (UTF-8 markup) that the game shows
    // in its system-message banner while it is on screen.
    virtual void OnRoomSystemLine(const char* /*textUtf8*/) {}
    // A player at the player's table (the own record too, first, when the
    // game attaches). The record lives in the room's user list; copy what is
    // kept.
    virtual void OnRoomTableUser(const tagUserData& user) {}
    // A status change of a player at the player's table (ROOM_STATUS_LEFT:
    // gone from the room; 0 or 1: left the table).
    virtual void OnRoomUserStatus(uint32_t userId, uint8_t status) {}
    // A score change of a player at the player's table: the score message's
    // first word and the score block.
    virtual void OnRoomUserScore(uint32_t firstWord, uint32_t userId, const tagUserScore& score) {}
    // The player's table started (true) or stopped playing.
    virtual void OnRoomTablePlay(bool playing) {}
    virtual void OnRoomMemberOrder(uint32_t userId, uint8_t memberOrder) {}
    // The in-game bank's result (ROOM_USER_BANK_RESULT, a CMD_GR_BankResult
    // of the player's own user id, for HandleRoomBankResult) and a level-up
    // of the player. Both come only while the game view is visible.
    virtual void OnRoomBankResult(const void* data, size_t size) {}
    virtual void OnRoomLevelUp(uint32_t level, const uint32_t (&awards)[4]) {}
};

// The room's side: what the game may ask. CGameRoomScene implements it.
class CRoomGameHost {
public:
    virtual ~CRoomGameHost() = default;
    // Queues a message on the room socket; false when there is no socket or
    // the data cannot be queued.
    virtual bool SendGameData(uint16_t main, uint16_t sub, const void* data, uint16_t size) = 0;
    // The game's view is up (step 2 above). A second attach replaces the
    // sink and repeats the step.
    virtual void AttachGame(CRoomGameSink* sink) = 0;
    // The sink goes away; nothing more reaches it. Another sink is left alone.
    virtual void DetachGame(CRoomGameSink* sink) = 0;
    // Stand up and remove the game layer (step 4 above).
    virtual void CloseGameClient() = 0;
    // Leaves the room for the lobby with a quit kind (Msg_Type) and a UTF-8
    // text (the game's kick messages).
    virtual void LeaveRoom(int kind, const std::string& textUtf8) = 0;
    // Leaves for another room (the switch-room dialog).
    virtual void onSwitchRoom(int kind, int serverId) = 0;
    // The player's own record, null before it arrived.
    virtual const tagUserData* GetMeUserData() const = 0;
    // The player at a chair of the player's table, null when none.
    virtual const tagUserData* GetTableUserData(uint16_t chair) const = 0;
    // The room option's server type and hide-users flag.
    virtual uint16_t GetServerType() const = 0;
    virtual bool GetHideUserInfo() const = 0;
};

// Makes the game layer for a room (step 1 above); null when it cannot.
using RoomGameFactory = eng::Node* (*)(CRoomGameHost& room, bool topChairs);
void SetRoomGameFactory(RoomGameFactory factory);
RoomGameFactory GetRoomGameFactory();
