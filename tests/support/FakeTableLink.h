// A table link for driving a game session by hand: one seated player, every
// send recorded, score changes summed.
#pragma once

#include <cstdint>

#include "GlobalDef/CMD_RoomServer.h"
#include "RecordedSends.h"
#include "servers/room/GameSession.h"

namespace testsupport {

struct SeatedAt {
    uint16_t table = 0;
    uint16_t chair = 0;
    uint32_t userId = 0;
    int32_t score = 0;
};

class FakeTableLink : public roomserver::TableLink, public SendLog {
public:
    explicit FakeTableLink(const SeatedAt& at) : m_table(at.table) {
        me.chair = at.chair;
        me.userId = at.userId;
        me.score = at.score;
    }
    uint16_t tableId() const override { return m_table; }
    const roomserver::SeatedPlayer* player(uint16_t chair) const override {
        return chair == me.chair ? &me : nullptr;
    }
    bool sendToChair(uint16_t chair, uint16_t main, uint16_t sub, const void* data, size_t size) override {
        record(chair, main, sub, data, size);
        return chair == me.chair;
    }
    void sendToTable(uint16_t main, uint16_t sub, const void* data, size_t size) override {
        record(Sent::kTable, main, sub, data, size);
    }
    void changeScore(uint16_t, int64_t delta) override { scoreChanged += delta; }
    // The game messages (main ROOM_MAIN_GAME) with a sub-command.
    std::vector<Sent> Of(uint16_t sub) const { return SendLog::Of(ROOM_MAIN_GAME, sub); }

    roomserver::SeatedPlayer me;
    int64_t scoreChanged = 0;

private:
    uint16_t m_table;
};

}  // namespace testsupport
