// The in-game bank's links to the game apart from the dialog: the channel its
// requests go out on (the game session's send, main 103) and the handling of
// the room's bank result (2/311) for the in-game controls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "GlobalDef/CMD_GameBank.h"

// The game session's send channel, as the in-game controls hand it to the bank.
class CGameBankChannel {
public:
    virtual ~CGameBankChannel() = default;
    // False when there is no session to send on.
    virtual bool SendData(uint16_t main, uint16_t sub, const void* data, uint16_t size) = 0;
};

class CRoomGameHost;

// The game session's send as the room offers it to the game that sits at a
// table (main 103 reaches the room server over the room's socket).
class CRoomBankChannel : public CGameBankChannel {
public:
    explicit CRoomBankChannel(CRoomGameHost& room) : m_room(room) {}
    bool SendData(uint16_t main, uint16_t sub, const void* data, uint16_t size) override;

private:
    CRoomGameHost& m_room;
};

// What the bank result asks of the in-game controls.
class CGameBankHost {
public:
    virtual ~CGameBankHost() = default;
    // Refreshes the open bank (the child under the bank's tag).
    virtual void onUpdateBankScore() = 0;
    // A toast of a UTF-8 text over the game.
    virtual void ShowBankToast(const std::string& text) = 0;
};

// 2/311: exactly 148 bytes, for the logged-on user only. The bank refreshes
// and any text the server sent shows, a refusal's as well as a success's.
// Returns whether the record was taken.
bool HandleRoomBankResult(CGameBankHost& host, const void* data, size_t size);
