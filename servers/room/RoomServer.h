// The loopback room server: one room (a table room of server type 2 or a
// match room of type 256) on its own port. It checks the room logon against
// the account store shared with the logon server (the user id and the
// password digest the logon issued), sends the room's options, every user in
// the room with its tagged items, the table play flags and the finish, and
// then serves sit (a chair, any chair of a table, or any place), stand,
// leave and heartbeats, telling everyone in the room of each change. Bots
// (a count in the options) sit at tables so that the room has players.
// Each table's game is a GameSession (GameSession.h) that gets the table's
// game messages (mains 100 and 101).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GlobalDef/CMD_RoomServer.h"
#include "servers/base/LoopbackServer.h"
#include "servers/common/AccountStore.h"
#include "servers/room/GameSession.h"

namespace roomserver {

// Texts the room sends (UTF-8; sent in GB2312).
inline constexpr const char* kTextLogonRefused = "用户名或密码错误,请重新登录!";
inline constexpr const char* kTextAlreadyInRoom = "您已经在房间中了!";
inline constexpr const char* kTextBadRequest = "登录数据有误!";
inline constexpr const char* kTextChairTaken = "椅子已经有人了,请另选位置!";
inline constexpr const char* kTextNoSuchTable = "桌子号码不正确!";
inline constexpr const char* kTextTableFull = "没有空位置了,请稍后再试!";
inline constexpr const char* kTextRoomClosing = "房间即将关闭,请稍后再来!";
inline constexpr const char* kTextWelcome = "欢迎来到{cb/渔场}，祝您游戏愉快!";
inline constexpr const char* kTextGameMessage = "系统消息:{cy/恭喜}玩家在渔场捕获{cr/黄金鲨},获得大量金币!";

struct Options {
    uint16_t serverType = ROOM_TYPE_TABLE;
    uint16_t tableCount = 10;
    uint32_t heartbeatMs = 30000;
    bool hideUsers = false;
    // Bots seated from the start: bot i at table i / 3, chair i % 3, so
    // every bot table keeps a free chair.
    int bots = 0;
    // Makes each table's game; empty: the silent session.
    GameSessionFactory sessions;
    // The match (a room of another type than 2): the count-down that the
    // first sign-up starts and how long the match runs once started, in
    // whole seconds. Players are ranked by the score they won meanwhile.
    int matchStartSeconds = 600;
    int matchPlaySeconds = 300;
    std::string matchNameUtf8 = "捕鱼积分赛";
    // While a match runs, every second each signed-up player who plays gets
    // its ranking record: the timed match's, or the challenge match's with
    // this many challenges allowed.
    bool matchChallenge = false;
    int32_t matchChallenges = 10;
    // Every so many seconds (0: never) the players in a game get the system
    // message below in their game.
    int gameMessageSeconds = 0;
    std::string gameMessageUtf8 = kTextGameMessage;
};

// The match's states as the room sends them (7/409).
enum MatchState : uint16_t {
    kMatchSigningUp = 0,
    kMatchStarted = 1,
    kMatchRunning = 2,  // the players inside play; anyone may still enter
    kMatchEnded = 3,
};

class RoomServer {
public:
    // The store is shared and outlives the server.
    RoomServer(loopback::AccountStore& store, Options options);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    bool start(uint16_t port);
    void stop();
    uint16_t port() const { return m_server.port(); }
    loopback::Server& transport() { return m_server; }
    const Options& options() const { return m_options; }

    // ---- What the room can do to its players (any thread) -------------------
    // A system message to everyone logged on (flags ROOM_SMT_*).
    void broadcastSystemMessage(uint16_t flags, const char* textUtf8);
    // A system message with ROOM_SMT_CLOSE_ROOM to one user; false when the
    // user is not in the room.
    bool kick(uint32_t userId, const char* textUtf8);
    // Tells everyone the room closes (ROOM_SMT_CLOSE_LINK) and closes every
    // link.
    void closeRoom(const char* textUtf8);
    // The game's system message (game frame, shown in the game's banner) to
    // every player who sits at a table; the number of players sent to.
    size_t sendGameSystemMessage(const char* textUtf8);

    // ---- What the room holds (any thread) --------------------------------------
    size_t playerCount() const;
    // The user at a place, 0 when the chair is free.
    uint32_t userAt(uint16_t table, uint16_t chair) const;
    // Where a user sits; false when the user is not in the room.
    bool placeOf(uint32_t userId, uint16_t* table, uint16_t* chair, uint8_t* status) const;
    size_t heartbeats() const { return m_heartbeats.load(); }
    uint16_t matchState() const;
    // Seconds left until the match starts (while counting down) or ends
    // (while it runs); 0 otherwise.
    int matchSecondsLeft() const;
    // Moves the match on by whole seconds at once (tests).
    void advanceMatch(int seconds);

    // First user id of the bots.
    static constexpr uint32_t kFirstBotId = 900001;

    // ---- Records as they go on the wire (also used by the tests) ----------------
    std::vector<uint8_t> MakeOption() const;
    static std::vector<uint8_t> MakeUserCome(const SeatedPlayer& user, uint16_t table, uint16_t chair,
                                             uint8_t status, int32_t bankScore, int32_t tickets,
                                             uint32_t experience, uint8_t memberOrder);
    static std::vector<uint8_t> MakeStatus(uint32_t userId, uint16_t table, uint16_t chair, uint8_t status);
    static std::vector<uint8_t> MakeSystemMessage(uint16_t flags, const char* textUtf8);
    static std::vector<uint8_t> MakeLogonFailure(const char* textUtf8);
    static std::vector<uint8_t> MakeText(const char* textUtf8);
    // The game frame's system message: the GB2312 text with its NUL.
    static std::vector<uint8_t> MakeGameSystemMessage(const char* textUtf8);

private:
    struct Player;
    struct Table;
    class Link;

    void installHandlers();
    void onLogon(loopback::ConnectionId connection, const loopback::Packet& packet);
    void onSit(loopback::ConnectionId connection, const loopback::Packet& packet);
    void onStand(loopback::ConnectionId connection);
    void onGame(loopback::ConnectionId connection, const loopback::Packet& packet);
    void onSignUp(loopback::ConnectionId connection);
    // The in-game bank (main 103): the new score to the room, the result to
    // the player.
    void onBank(loopback::ConnectionId connection, const loopback::Packet& packet);
    void onClosed(loopback::ConnectionId connection);
    void tickLoop();

    // With m_mutex held.
    Player* playerOf(loopback::ConnectionId connection);
    Player* playerById(uint32_t userId);
    void sendToAll(uint16_t main, uint16_t sub, const std::vector<uint8_t>& data);
    std::vector<uint8_t> userComeOf(const Player& player) const;
    bool findFreePlace(uint16_t table, uint16_t* outTable, uint16_t* outChair) const;
    void seat(Player& player, uint16_t table, uint16_t chair);
    // Takes the player off its chair and tells the room (status `status`).
    void unseat(Player& player, uint8_t status, bool leaving);
    void sendTableFlag(uint16_t table);
    bool tableHasPeople(uint16_t table) const;
    void sendMatchInfo(loopback::ConnectionId connection);
    // The match's second (with m_mutex held).
    void matchSecond();
    void startMatch();
    void endMatch();
    void sendMatchState();
    // The running match's ranking records to the players in a game.
    void sendMatchRecords();
    size_t sendGameMessageLocked(const std::vector<uint8_t>& bytes);
    CMD_GR_MatchRewardTable makeRewardTable() const;

    loopback::AccountStore& m_store;
    Options m_options;
    loopback::Server m_server;
    mutable std::mutex m_mutex;
    std::map<uint32_t, std::unique_ptr<Player>> m_players;  // by user id
    std::vector<std::unique_ptr<Table>> m_tables;
    std::atomic<size_t> m_heartbeats{0};
    uint16_t m_matchState = kMatchSigningUp;
    int m_matchLeft = 0;                             // seconds of the running count-down
    bool m_matchCounting = false;                    // the start count-down runs
    double m_matchClock = 0;                         // of the current second
    std::map<uint32_t, int64_t> m_matchStartScores;  // by user id, at the start
    double m_gameMessageClock = 0;
    std::atomic<bool> m_ticking{false};
    std::thread m_tickThread;
};

}  // namespace roomserver
