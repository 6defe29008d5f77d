// The game played at one table of the loopback room server. The room server
// makes one session per table (through the GameSessionFactory it was given)
// when the table's first player sits down and drops it when the last one
// has gone; it tells the session who sits, stands and leaves, hands it every
// game message (mains 100 and 101) that a player at the table sends, and
// ticks it while it lives. The session answers through its TableLink.
//
// Threads: every call into a session comes with the room's lock held, from
// the server's thread or the room's tick thread; a session never blocks and
// never calls back into the room server other than through its link (which
// may be used only during those calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace roomserver {

// A player at a chair, as the session sees it.
struct SeatedPlayer {
    uint32_t userId = 0;
    uint32_t gameId = 0;
    uint16_t chair = 0;
    uint16_t faceId = 0;
    int32_t score = 0;
    bool bot = false;
    std::string nickNameGb;  // GB2312
};

// How a session reaches the players of its table.
class TableLink {
public:
    virtual ~TableLink() = default;
    virtual uint16_t tableId() const = 0;
    // The player at a chair (0..3), null when the chair is free.
    virtual const SeatedPlayer* player(uint16_t chair) const = 0;
    // Sends to the player at one chair; false when the chair is free, a bot,
    // or the link is gone.
    virtual bool sendToChair(uint16_t chair, uint16_t main, uint16_t sub, const void* data, size_t size) = 0;
    // Sends to every (non-bot) player at the table.
    virtual void sendToTable(uint16_t main, uint16_t sub, const void* data, size_t size) = 0;
    // Changes a player's score in the room (saturating) and tells the room
    // (ROOM_USER_SCORE to everyone in it); the account store keeps it.
    virtual void changeScore(uint16_t chair, int64_t delta) = 0;
};

class GameSession {
public:
    virtual ~GameSession() = default;
    // A player sat down at a chair of the table.
    virtual void onSit(const SeatedPlayer& player) {}
    // The player at the chair stood up (still in the room).
    virtual void onStand(uint16_t chair, uint32_t userId) {}
    // The player at the chair left the room (the link closed); onStand is
    // not called for it.
    virtual void onLeave(uint16_t chair, uint32_t userId) {}
    // A message of main 100 (game) or 101 (game frame) from the player at
    // the chair.
    virtual void onGameMessage(uint16_t chair, uint16_t main, uint16_t sub,
                               const std::vector<uint8_t>& data) {}
    // Called about every kTickSeconds while the session lives.
    virtual void onTick(double seconds) {}

    static constexpr double kTickSeconds = 0.025;
};

// Makes the session of a table; the link outlives the session.
using GameSessionFactory = std::function<std::unique_ptr<GameSession>(TableLink& link)>;

// The session the room uses until the game's own is given: it answers
// nothing.
inline std::unique_ptr<GameSession> MakeSilentSession(TableLink&) {
    return std::make_unique<GameSession>();
}

}  // namespace roomserver
