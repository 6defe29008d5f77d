/*
 * Runs one game room: it logs players on, seats them at tables, relays game packets, serves the
 * bank and runs a sign-up match. Handlers look up the sender's Player under m_mutex, change the
 * shared player map and the tables' chair arrays, and broadcast the outcome. Play itself belongs
 * to a table's GameSession, created when somebody sits and dropped once no connected player
 * remains there; it reaches back into the room through Link. A tick thread drives the sessions,
 * the repeated game message and the match clock under the same mutex. Helpers that take no lock
 * rely on their caller holding it, because std::mutex cannot be locked twice by one thread.
 */
#include "servers/room/RoomServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Common/Convert.h"
#include "Game/CMD_Fish.h"
#include "Game/GameCmd.h"
#include "GlobalDef/GlobalField.h"
#include "Views/Scenes/Gamescene/CMD_GameBridge.h"
#include "servers/base/ReplySkeleton.h"
#include "servers/common/RoomBank.h"

namespace roomserver {

namespace {

using loopback::putText;

// Copies a plain record into a byte vector for sending. A size below sizeof(T) cuts the record
// short, as MakeLogonFailure does with its text; a larger size leaves zeros after it. T must be
// trivially copyable, since memcpy moves it.
template <class T>
std::vector<uint8_t> Bytes(const T& record, size_t size = sizeof(T)) {
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), &record, std::min(size, sizeof(T)));
    return bytes;
}

// Appends one described item: a two-byte size, a two-byte kind, then the text with its terminator.
// The size counts the terminator but not the header. A five-byte value with a capacity of 32 gets
// size 6 and adds DESC_HEADER_SIZE + 6 bytes.
void AddItem(std::vector<uint8_t>& bytes, uint16_t kind, const std::string& value, size_t capacity) {
    // One byte of the capacity is kept for the terminator, so a longer value is cut to capacity -
    // 1 bytes. The capacity must be at least 1, or the subtraction wraps.
    const uint16_t size = static_cast<uint16_t>(std::min(value.size(), capacity - 1) + 1);
    const size_t at = bytes.size();
    // The zero fill supplies the terminator, which is why only size - 1 bytes of text are copied
    // below.
    bytes.resize(at + DESC_HEADER_SIZE + size, 0);
    std::memcpy(bytes.data() + at, &size, sizeof(size));
    std::memcpy(bytes.data() + at + 2, &kind, sizeof(kind));
    std::memcpy(bytes.data() + at + DESC_HEADER_SIZE, value.data(), size - 1);
}

// Clamps a 64-bit sum into the 32-bit range that scores and tickets are kept in, so an overflow
// stops at the limit instead of wrapping to the other sign.
int32_t Saturate(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// The match's awards (the panel's lines and the reward table).
constexpr const char* kMatchAwardTitles[] = {"第一名", "第二名", "第三名", "第四名"};
constexpr const char* kMatchAwardTexts[] = {"10000秋豆+100奖券", "5000秋豆+50奖券", "2000秋豆", "1000秋豆"};
// The reward table has five paid ranks while the panel shows four lines. Rank 5 therefore earns
// 500 beans without a line of its own, and the two loops use different bounds.
constexpr int kMatchRewardRows = 5;
constexpr int32_t kMatchRewardBeans[kMatchRewardRows] = {10000, 5000, 2000, 1000, 500};
constexpr int32_t kMatchRewardTickets[kMatchRewardRows] = {100, 50, 0, 0, 0};

}  // namespace

// One occupant of the room, a logged-on user or a bot. The map m_players owns it, and its table
// and chair must agree with the users array of that table; seat and unseat change both sides
// together.
struct RoomServer::Player {
    loopback::ConnectionId connection = 0;  // 0: a bot
    SeatedPlayer info;
    // INVALID_TABLE and INVALID_CHAIR mean that the player is in the room without a seat.
    uint16_t table = INVALID_TABLE;
    uint16_t chair = INVALID_CHAIR;
    uint8_t status = ROOM_STATUS_FREE;
    // The room's own copies of the account values, read at logon. Notices to clients are built
    // from these and not from the store.
    int32_t bankScore = 0;
    int32_t tickets = 0;
    uint32_t experience = 0;
    uint8_t memberOrder = 0;
    // Bit flags; here USER_RIGHT_MATCH_SIGNED_UP is set by onSignUp and cleared by endMatch.
    uint32_t right = 0;
};

// What a session sees of the room: one table, addressed by chair. Its methods take no lock,
// because sessions are called from the tick loop and the handlers, which already hold m_mutex;
// locking here would deadlock.
class RoomServer::Link : public TableLink {
public:
    Link(RoomServer& room, uint16_t table) : m_room(room), m_table(table) {}
    uint16_t tableId() const override { return m_table; }
    // The pointer refers to the room's live record. It stays good only while the player is in the
    // room, so it should not be kept past the current call.
    const SeatedPlayer* player(uint16_t chair) const override {
        const Player* p = seated(chair);
        return p != nullptr ? &p->info : nullptr;
    }
    // Returns false for an empty chair and for a bot, which has no connection to send to.
    bool sendToChair(uint16_t chair, uint16_t main, uint16_t sub, const void* data, size_t size) override {
        const Player* p = seated(chair);
        if (p == nullptr || p->connection == 0) {
            return false;
        }
        return m_room.m_server.send(p->connection, main, sub, data, size);
    }
    void sendToTable(uint16_t main, uint16_t sub, const void* data, size_t size) override {
        for (uint16_t chair = 0; chair < ROOM_CHAIR_COUNT; ++chair) {
            sendToChair(chair, main, sub, data, size);
        }
    }
    // Applies a win or a loss to the seated player, saves it for real users and tells the whole
    // room, including people at other tables. An empty chair is ignored.
    void changeScore(uint16_t chair, int64_t delta) override {
        Player* p = seated(chair);
        if (p == nullptr) {
            return;
        }
        // The sum is made in 64 bits before it is clamped: 2147483000 plus 1000 ends at
        // 2147483647.
        p->info.score = Saturate(static_cast<int64_t>(p->info.score) + delta);
        // The account receives the complete new score and not the delta, so the room's copy must
        // be current before this runs; onBank refreshes it for that reason. Bots have no account
        // to update.
        if (p->connection != 0) {
            const int32_t score = p->info.score;
            m_room.m_store.update(p->info.userId, [score](loopback::Account& a) {
                a.score = score;
                return true;
            });
        }
        CMD_GR_UserScoreNotify notify{};
        notify.dwUserID = p->info.userId;
        notify.UserScore.lScore = p->info.score;
        notify.UserScore.lBankScore = p->bankScore;
        notify.UserScore.lExperience = static_cast<int32_t>(p->experience);
        notify.UserScore.lTickets = p->tickets;
        m_room.sendToAll(ROOM_MAIN_USER, ROOM_USER_SCORE, Bytes(notify));
    }

private:
    Player* seated(uint16_t chair) const;
    RoomServer& m_room;
    uint16_t m_table;
};

// One table: who sits where, and the running game if there is one. A user id of 0 marks a free
// chair.
struct RoomServer::Table {
    uint32_t users[ROOM_CHAIR_COUNT] = {};
    // Declared before the session because the session is built on a reference to it. Members are
    // destroyed in reverse order, so the link outlives the session.
    std::unique_ptr<Link> link;
    std::unique_ptr<GameSession> session;
};

// Resolves a chair to its player through the table's user id, so it follows seat changes without
// any state of its own. Gives null for a chair out of range or empty.
RoomServer::Player* RoomServer::Link::seated(uint16_t chair) const {
    if (chair >= ROOM_CHAIR_COUNT || m_table >= m_room.m_tables.size()) {
        return nullptr;
    }
    const uint32_t id = m_room.m_tables[m_table]->users[chair];
    return id != 0 ? m_room.playerById(id) : nullptr;
}

// Builds the tables, seats the bots and registers the handlers. No thread runs and nothing is sent
// until start, so no lock is needed here.
RoomServer::RoomServer(loopback::AccountStore& store, Options options)
    : m_store(store), m_options(std::move(options)) {
    if (m_options.tableCount > ROOM_MAX_TABLES) {
        m_options.tableCount = ROOM_MAX_TABLES;
    }
    // seat calls this factory without testing it, so it must be set even when the caller gave
    // none.
    if (!m_options.sessions) {
        m_options.sessions = &MakeSilentSession;
    }
    for (uint16_t t = 0; t < m_options.tableCount; ++t) {
        auto table = std::make_unique<Table>();
        table->link = std::make_unique<Link>(*this, t);
        m_tables.push_back(std::move(table));
    }
    // Bots take chairs 0 to 2 of each table, three to a table, and any bots beyond that number are
    // not created.
    const int seats = m_options.tableCount * 3;
    for (int i = 0; i < m_options.bots && i < seats; ++i) {
        auto bot = std::make_unique<Player>();
        bot->info.userId = kFirstBotId + static_cast<uint32_t>(i);
        bot->info.gameId = bot->info.userId;
        bot->info.faceId = static_cast<uint16_t>(i % 8);
        bot->info.score = 50000 + 1000 * i;
        bot->info.bot = true;
        char name[32];
        std::snprintf(name, sizeof(name), "渔夫%d号", i + 1);
        bot->info.nickNameGb = u2a(name);
        // Bot 4, the fifth one, lands at table 1, chair 1, with a score of 54000.
        const auto table = static_cast<uint16_t>(i / 3);
        const auto chair = static_cast<uint16_t>(i % 3);
        bot->table = table;
        bot->chair = chair;
        bot->info.chair = chair;
        // Bots count as playing from the beginning, yet their table has no session until a real
        // player sits down; seat then introduces them to it.
        bot->status = ROOM_STATUS_PLAYING;
        m_tables[table]->users[chair] = bot->info.userId;
        m_players[bot->info.userId] = std::move(bot);
    }
    installHandlers();
}

RoomServer::~RoomServer() {
    stop();
}

// Opens the port first, so a failed start leaves no tick thread behind and stop has nothing to
// join.
bool RoomServer::start(uint16_t port) {
    if (!m_server.start(port)) {
        return false;
    }
    m_ticking.store(true);
    m_tickThread = std::thread([this] { tickLoop(); });
    return true;
}

// Can be called repeatedly, and the destructor does so too. The tick thread ends first, then the
// server, and only then are the sessions destroyed.
void RoomServer::stop() {
    // The exchange lets only the first caller join the thread. The join must happen without
    // m_mutex, because the tick loop needs that mutex to finish its round.
    if (m_ticking.exchange(false) && m_tickThread.joinable()) {
        m_tickThread.join();
    }
    m_server.stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& table : m_tables) {
        table->session.reset();
    }
}

// Sleeps without the lock and then does one round of work under it, so handlers get their turn
// between ticks. All clocks advance by the nominal tick length, not by measured time.
void RoomServer::tickLoop() {
    const auto step = std::chrono::duration<double>(GameSession::kTickSeconds);
    while (m_ticking.load()) {
        std::this_thread::sleep_for(step);
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& table : m_tables) {
            if (table->session) {
                table->session->onTick(GameSession::kTickSeconds);
            }
        }
        if (m_options.gameMessageSeconds > 0) {
            // The message repeats each time this clock reaches the configured number of seconds; a
            // setting of zero or less turns it off.
            m_gameMessageClock += GameSession::kTickSeconds;
            if (m_gameMessageClock >= m_options.gameMessageSeconds) {
                m_gameMessageClock = 0;
                sendGameMessageLocked(MakeGameSystemMessage(m_options.gameMessageUtf8.c_str()));
            }
        }
        if (m_options.serverType != ROOM_TYPE_TABLE) {
            m_matchClock += GameSession::kTickSeconds;
            // Match time moves in whole seconds. Subtracting 1 instead of clearing keeps the
            // remainder: a clock at 1.02 runs one second and goes on from 0.02.
            while (m_matchClock >= 1.0) {
                m_matchClock -= 1.0;
                matchSecond();
            }
        }
    }
}

// Maps packet ids to methods. The methods lock m_mutex themselves, so the lambdas must not hold it
// when they call them.
void RoomServer::installHandlers() {
    using loopback::ConnectionId;
    using loopback::Packet;
    using loopback::Server;
    m_server.on(ROOM_MAIN_LOGON, ROOM_LOGON_REQUEST,
                [this](Server&, ConnectionId c, const Packet& p) { onLogon(c, p); });
    m_server.on(ROOM_MAIN_USER, ROOM_USER_SIT_DOWN,
                [this](Server&, ConnectionId c, const Packet& p) { onSit(c, p); });
    m_server.on(ROOM_MAIN_USER, ROOM_USER_STAND_UP,
                [this](Server&, ConnectionId c, const Packet&) { onStand(c); });
    // Leaving only closes the connection. The cleanup is done in onClosed, so a polite exit and a
    // dropped line take the same path.
    m_server.on(ROOM_MAIN_USER, ROOM_USER_LEFT_GAME,
                [this](Server& s, ConnectionId c, const Packet&) { s.close(c); });
    m_server.on(ROOM_MAIN_USER, ROOM_USER_HEARTBEAT, [this](Server& s, ConnectionId c, const Packet&) {
        ++m_heartbeats;
        s.send(c, ROOM_MAIN_USER, ROOM_USER_HEARTBEAT_ACK, nullptr, 0);
    });
    m_server.on(ROOM_MAIN_MATCH_REQUEST, ROOM_MATCH_SIGN_UP,
                [this](Server&, ConnectionId c, const Packet&) { onSignUp(c); });
    m_server.on(ROOM_BANK_MAIN, ROOM_BANK_OPERATE,
                [this](Server&, ConnectionId c, const Packet& p) { onBank(c, p); });
    // Game and frame packets carry many sub ids that only the table's session understands, so they
    // are passed on by main id. Other unknown packets are ignored.
    m_server.onUnhandled([this](Server&, ConnectionId c, const Packet& p) {
        if (p.main == ROOM_MAIN_GAME || p.main == ROOM_MAIN_FRAME) {
            onGame(c, p);
        }
    });
    m_server.onClosed([this](Server&, ConnectionId c) { onClosed(c); });
}

// ---- Records ---------------------------------------------------------------------

std::vector<uint8_t> RoomServer::MakeOption() const {
    CMD_GR_RoomOption option{};
    option.wTableCount = m_options.tableCount;
    option.wServerType = m_options.serverType;
    option.cbHideUserInfo = m_options.hideUsers ? 1 : 0;
    option.dwHeartBeatMs = m_options.heartbeatMs;
    return Bytes(option);
}

// Builds the record that announces a user: a fixed head followed by the nickname as a described
// item, which makes the packet's length vary with the name.
std::vector<uint8_t> RoomServer::MakeUserCome(const SeatedPlayer& user, uint16_t table, uint16_t chair,
                                              uint8_t status, int32_t bankScore, int32_t tickets,
                                              uint32_t experience, uint8_t memberOrder) {
    CMD_GR_UserComeHead head{};
    head.wFaceID = user.faceId;
    head.dwUserID = user.userId;
    head.dwGameID = user.gameId;
    head.cbMemberOrder = memberOrder;
    head.wTableID = table;
    head.wChairID = chair;
    head.cbUserStatus = status;
    head.UserScore.lScore = user.score;
    head.UserScore.lBankScore = bankScore;
    head.UserScore.lExperience = static_cast<int32_t>(experience);
    head.UserScore.lTickets = tickets;
    std::vector<uint8_t> bytes = Bytes(head);
    AddItem(bytes, DESC_NICKNAME, user.nickNameGb, DESC_NICKNAME_MAX);
    return bytes;
}

std::vector<uint8_t> RoomServer::MakeStatus(uint32_t userId, uint16_t table, uint16_t chair, uint8_t status) {
    CMD_GR_UserStatusNotify notify{};
    notify.dwUserID = userId;
    notify.wTableID = table;
    notify.wChairID = chair;
    notify.cbUserStatus = status;
    return Bytes(notify);
}

// Lays out flags at offset 0, the text length at 2 and the text at kTextOffset. The text is
// converted from UTF-8 to the GB encoding first, so the length counts GB bytes plus the
// terminator: four bytes of text give 5.
std::vector<uint8_t> RoomServer::MakeSystemMessage(uint16_t flags, const char* textUtf8) {
    const std::string gb = u2a(textUtf8);
    std::vector<uint8_t> bytes(CMD_GR_SystemMessage::kTextOffset + gb.size() + 1, 0);
    const auto length = static_cast<uint16_t>(gb.size() + 1);
    std::memcpy(bytes.data(), &flags, sizeof(flags));
    std::memcpy(bytes.data() + 2, &length, sizeof(length));
    std::memcpy(bytes.data() + CMD_GR_SystemMessage::kTextOffset, gb.data(), gb.size());
    // Short messages are padded with zeros up to kSize; the length field still gives the real text
    // length.
    if (bytes.size() < CMD_GR_SystemMessage::kSize) {
        bytes.resize(CMD_GR_SystemMessage::kSize, 0);
    }
    return bytes;
}

// Sends only the used part of the text field. A reason that takes 10 bytes after conversion makes
// a packet of kTextOffset + 11 bytes.
std::vector<uint8_t> RoomServer::MakeLogonFailure(const char* textUtf8) {
    CMD_GR_LogonFailure failure{};
    failure.lErrorCode = 1;
    putText(failure.szDescribe, sizeof(failure.szDescribe), textUtf8);
    const size_t size =
        CMD_GR_LogonFailure::kTextOffset + strnlen(failure.szDescribe, sizeof(failure.szDescribe)) + 1;
    return Bytes(failure, size);
}

// A bare text packet: the converted bytes and a terminator, with no header. An empty text still
// gives one zero byte.
std::vector<uint8_t> RoomServer::MakeText(const char* textUtf8) {
    const std::string gb = u2a(textUtf8);
    std::vector<uint8_t> bytes(gb.begin(), gb.end());
    bytes.push_back(0);
    return bytes;
}

std::vector<uint8_t> RoomServer::userComeOf(const Player& player) const {
    return MakeUserCome(player.info, player.table, player.chair, player.status, player.bankScore,
                        player.tickets, player.experience, player.memberOrder);
}

// ---- Players -----------------------------------------------------------------------

RoomServer::Player* RoomServer::playerOf(loopback::ConnectionId connection) {
    // A linear search, since the map is keyed by user id. The test for 0 matters: bots all have
    // connection 0, and without it such a lookup would return a bot.
    for (auto& [id, player] : m_players) {
        if (player->connection == connection && connection != 0) {
            return player.get();
        }
    }
    return nullptr;
}

// Returns null for a user who is not in the room. The pointer is good until the player is erased,
// so it must not be kept after m_mutex is released.
RoomServer::Player* RoomServer::playerById(uint32_t userId) {
    auto it = m_players.find(userId);
    return it != m_players.end() ? it->second.get() : nullptr;
}

// Reaches every connected player in the room, seated or not, and skips bots. The caller holds
// m_mutex, which keeps the map from changing during the loop.
void RoomServer::sendToAll(uint16_t main, uint16_t sub, const std::vector<uint8_t>& data) {
    for (auto& [id, player] : m_players) {
        if (player->connection != 0) {
            m_server.send(player->connection, main, sub, data);
        }
    }
}

// Checks the request and the password before taking the room's lock, then admits the player and
// sends the whole picture of the room. The lock is held to the end, so no seat change can slip in
// between the records the newcomer receives.
void RoomServer::onLogon(loopback::ConnectionId connection, const loopback::Packet& packet) {
    if (packet.data.size() != sizeof(CMD_GR_RequestLogon)) {
        m_server.send(connection, ROOM_MAIN_LOGON, ROOM_LOGON_FAILURE, MakeLogonFailure(kTextBadRequest));
        return;
    }
    CMD_GR_RequestLogon logon;
    std::memcpy(&logon, packet.data.data(), sizeof(logon));
    // The field may be filled to its last byte without a terminator, so the length is bounded by
    // the field's size.
    const std::string digest(logon.szPassword, strnlen(logon.szPassword, sizeof(logon.szPassword)));
    const auto account = m_store.findById(logon.dwUserID);
    // An unknown user and a wrong password get the same answer.
    if (!account || !loopback::AccountStore::DigestMatches(account->passwordDigest, digest)) {
        m_server.send(connection, ROOM_MAIN_LOGON, ROOM_LOGON_FAILURE, MakeLogonFailure(kTextLogonRefused));
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Refuses a user who is already in the room and a connection that has already logged on. The
    // map holds one entry per user, and playerOf relies on one player per connection.
    if (playerById(account->userId) != nullptr || playerOf(connection) != nullptr) {
        m_server.send(connection, ROOM_MAIN_LOGON, ROOM_LOGON_FAILURE, MakeLogonFailure(kTextAlreadyInRoom));
        return;
    }
    auto player = std::make_unique<Player>();
    player->connection = connection;
    player->info.userId = account->userId;
    player->info.gameId = account->gameId;
    player->info.faceId = account->faceId;
    player->info.score = account->score;
    player->info.nickNameGb = account->nickName;
    player->bankScore = account->bankScore;
    player->tickets = account->tickets;
    player->experience = account->experience;
    player->memberOrder = account->memberOrder;
    // The object lives on the heap, so this reference stays valid after the pointer is moved into
    // the map below.
    Player& me = *player;
    // Built once, before the insertion: the broadcast that follows must not reach the newcomer,
    // who gets the same bytes later, after the logon success.
    const std::vector<uint8_t> come = userComeOf(me);
    // Everyone already here learns of the new player.
    sendToAll(ROOM_MAIN_USER, ROOM_USER_COME, come);
    m_players[me.info.userId] = std::move(player);

    m_server.send(connection, ROOM_MAIN_LOGON, ROOM_LOGON_SUCCESS, nullptr, 0);
    m_server.send(connection, ROOM_MAIN_INFO, ROOM_INFO_SERVER, MakeOption());
    m_server.send(connection, ROOM_MAIN_INFO, ROOM_INFO_TITLE, nullptr, 0);
    // The player's own record first, then the others.
    m_server.send(connection, ROOM_MAIN_USER, ROOM_USER_COME, come);
    for (auto& [id, other] : m_players) {
        if (other.get() != &me) {
            m_server.send(connection, ROOM_MAIN_USER, ROOM_USER_COME, userComeOf(*other));
        }
    }
    // A two-byte table count, then one entry per table. The byte at offset 1 of each entry is the
    // play flag, so table 2 has it at kEntriesOffset + 2 * sizeof(tagTablePlayEntry) + 1.
    std::vector<uint8_t> flags(
        CMD_GR_TablePlayInfo::kEntriesOffset + sizeof(tagTablePlayEntry) * m_tables.size(), 0);
    const auto count = static_cast<uint16_t>(m_tables.size());
    std::memcpy(flags.data(), &count, sizeof(count));
    for (size_t t = 0; t < m_tables.size(); ++t) {
        flags[CMD_GR_TablePlayInfo::kEntriesOffset + sizeof(tagTablePlayEntry) * t + 1] =
            tableHasPeople(static_cast<uint16_t>(t)) ? 1 : 0;
    }
    m_server.send(connection, ROOM_MAIN_STATUS, ROOM_STATUS_TABLE_INFO, flags);
    if (m_options.serverType != ROOM_TYPE_TABLE) {
        sendMatchInfo(connection);
    }
    m_server.send(connection, ROOM_MAIN_SYSTEM, ROOM_SYSTEM_MESSAGE,
                  MakeSystemMessage(ROOM_SMT_LIST, kTextWelcome));
    // Sent last, after the users, the table flags and the match data.
    m_server.send(connection, ROOM_MAIN_LOGON, ROOM_LOGON_FINISH, nullptr, 0);
}

// Fills one row per paid rank, with index 0 for rank 1. sendMatchInfo, sendMatchRecords and
// endMatch all use it, so the amounts shown and paid come from one place.
CMD_GR_MatchRewardTable RoomServer::makeRewardTable() const {
    CMD_GR_MatchRewardTable rewards;
    std::memset(&rewards, 0, sizeof(rewards));
    rewards.lRowCount = kMatchRewardRows;
    for (int i = 0; i < kMatchRewardRows; ++i) {
        rewards.lBeans[i] = kMatchRewardBeans[i];
        rewards.lTickets[i] = kMatchRewardTickets[i];
        putText(rewards.szRankText[i], sizeof(rewards.szRankText[i]), std::to_string(i + 1).c_str());
    }
    return rewards;
}

// Sends one connection the full match picture: state, sign-ups with the time to the start, award
// lines and reward table. It is used at logon and again for everyone whenever the sign-up count
// changes.
void RoomServer::sendMatchInfo(loopback::ConnectionId connection) {
    CMD_GR_MatchState state{};
    state.wMatchState = m_matchState;
    m_server.send(connection, ROOM_MAIN_MATCH, ROOM_MATCH_STATE, Bytes(state));
    CMD_GR_MatchSignupInfo signup{};
    for (auto& [id, player] : m_players) {
        signup.dwSignupCount += (player->right & USER_RIGHT_MATCH_SIGNED_UP) != 0 ? 1 : 0;
    }
    // m_matchLeft also serves as the remaining play time, so outside the count-down the start time
    // is reported as 0.
    signup.lStartSeconds = m_matchCounting ? m_matchLeft : 0;
    m_server.send(connection, ROOM_MAIN_MATCH, ROOM_MATCH_SIGNUP_INFO, Bytes(signup));
    CMD_GR_MatchAwardLines awards{};
    for (int i = 0; i < 4; ++i) {
        putText(awards.szTitle[i], sizeof(awards.szTitle[i]), kMatchAwardTitles[i]);
        putText(awards.szText[i], sizeof(awards.szText[i]), kMatchAwardTexts[i]);
    }
    m_server.send(connection, ROOM_MAIN_MATCH, ROOM_MATCH_AWARD_LINES, Bytes(awards));
    const auto rewards = std::make_unique<CMD_GR_MatchRewardTable>(makeRewardTable());
    m_server.send(connection, ROOM_MAIN_MATCH, ROOM_MATCH_REWARD_TABLE, Bytes(*rewards));
}

void RoomServer::sendMatchState() {
    CMD_GR_MatchState state{};
    state.wMatchState = m_matchState;
    sendToAll(ROOM_MAIN_MATCH, ROOM_MATCH_STATE, Bytes(state));
}

uint16_t RoomServer::matchState() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_matchState;
}

// Reads the time to the start during the count-down and the time to the end during play; otherwise
// 0.
int RoomServer::matchSecondsLeft() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_matchCounting || m_matchState == kMatchStarted || m_matchState == kMatchRunning ? m_matchLeft
                                                                                             : 0;
}

// Moves the match on by whole seconds without waiting for the tick thread, through the same step
// the thread uses. A value of zero or less does nothing.
void RoomServer::advanceMatch(int seconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < seconds; ++i) {
        matchSecond();
    }
}

// One second of the match. While counting down it announces the time left and starts the match at
// zero; during play it runs the remaining time down and either sends the standings or ends the
// match. In the other states it does nothing.
void RoomServer::matchSecond() {
    if (m_matchCounting) {
        m_matchLeft = m_matchLeft > 0 ? m_matchLeft - 1 : 0;
        CMD_GR_MatchStartLeftTime left{};
        // The end of the count-down is announced as -1 and never as 0. From 3 seconds the clients
        // hear 2, 1, -1.
        left.llLeftSeconds = m_matchLeft > 0 ? m_matchLeft : -1;
        sendToAll(ROOM_MAIN_USER, ROOM_USER_MATCH_START_LEFT_TIME, Bytes(left));
        if (m_matchLeft == 0) {
            startMatch();
        }
        // Returning here keeps the second that started the match from also being taken off the
        // play time.
        return;
    }
    if (m_matchState == kMatchStarted || m_matchState == kMatchRunning) {
        m_matchLeft = m_matchLeft > 0 ? m_matchLeft - 1 : 0;
        // The started state lasts until the first second of play, so clients receive started and
        // running as two separate notices.
        if (m_matchState == kMatchStarted) {
            m_matchState = kMatchRunning;
            sendMatchState();
        }
        if (m_matchLeft == 0) {
            endMatch();
        } else {
            sendMatchRecords();
        }
    }
}

// Tells each seated entrant its rank, its own win and the leader's win. The caller holds m_mutex.
void RoomServer::sendMatchRecords() {
    // Ranked by the score won since the start, as at the end.
    std::vector<std::pair<int64_t, uint32_t>> order;
    for (const auto& [id, start] : m_matchStartScores) {
        const Player* player = playerById(id);
        // The win is the current score minus the one at the start. Entrants going from 1000 to
        // 1300 and from 500 to 900 have won 300 and 400, so the second leads. Someone who left the
        // room counts as having won 0.
        order.emplace_back((player != nullptr ? player->info.score : start) - start, id);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    const int64_t top = order.empty() ? 0 : order.front().first;
    const CMD_GR_MatchRewardTable rewards = makeRewardTable();
    for (size_t i = 0; i < order.size(); ++i) {
        const Player* player = playerById(order[i].second);
        // Those absent or without a seat are skipped but keep their place in the order, so the
        // ranks of the others do not move up.
        if (player == nullptr || player->connection == 0 || player->table == INVALID_TABLE) {
            continue;
        }
        const int32_t rank = static_cast<int32_t>(i) + 1;
        const int32_t players = static_cast<int32_t>(order.size());
        // The same figures go out in one of two record layouts, chosen by the room's options; the
        // challenge layout also carries the beans of the first three ranks.
        if (m_options.matchChallenge) {
            CMD_GF_ChallengeMatchOverLeftTime record{};
            record.value0 = players;
            record.value4 = rank;
            record.value8 = 1;  // one challenge in this loopback match
            record.challenge = m_options.matchChallenges;
            record.value16 = order[i].first;
            record.value32 = top;
            record.seconds_left = m_matchLeft;
            for (size_t a = 0; a < 3; ++a) {
                record.award[a] = rewards.lBeans[a];
            }
            m_server.send(player->connection, ROOM_MAIN_FRAME, gamecmd::FRAME_CHALLENGE_MATCH_OVER_LEFT_TIME,
                          Bytes(record));
        } else {
            CMD_GF_MatchOverLeftTime record{};
            record.rank0 = players;
            record.rank4 = rank;
            record.value8 = order[i].first;
            record.value16 = top;
            record.seconds_left = m_matchLeft;
            m_server.send(player->connection, ROOM_MAIN_FRAME, gamecmd::FRAME_MATCH_OVER_LEFT_TIME,
                          Bytes(record));
        }
    }
}

// Ends the count-down and records the entrants. Only those still in the room with the sign-up flag
// take part; later ranking works from this list alone.
void RoomServer::startMatch() {
    m_matchCounting = false;
    m_matchState = kMatchStarted;
    // At least one second, so the match always passes through the running state before it ends.
    m_matchLeft = std::max(1, m_options.matchPlaySeconds);
    m_matchStartScores.clear();
    for (auto& [id, player] : m_players) {
        if ((player->right & USER_RIGHT_MATCH_SIGNED_UP) != 0) {
            m_matchStartScores[id] = player->info.score;
        }
    }
    sendMatchState();
}

// Ranks the entrants, pays the rewards, reports each result and then clears the match. Rankings
// use the same order as sendMatchRecords, so the final rank agrees with the last standings if no
// score has changed since.
void RoomServer::endMatch() {
    // Ranked by the score won since the start; the lower id first on a tie.
    std::vector<std::pair<int64_t, uint32_t>> order;
    for (const auto& [id, start] : m_matchStartScores) {
        const Player* player = playerById(id);
        const int64_t now = player != nullptr ? player->info.score : start;
        order.emplace_back(now - start, id);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    const CMD_GR_MatchRewardTable rewards = makeRewardTable();
    for (size_t i = 0; i < order.size(); ++i) {
        Player* player = playerById(order[i].second);
        // An entrant who has left is neither paid nor told, but still takes up a rank: if the
        // winner is gone, the next player remains second.
        if (player == nullptr) {
            continue;
        }
        const int rank = static_cast<int>(i) + 1;
        // Cleared before the rights notice is built below, so the room hears the new value and the
        // player can sign up again.
        player->right &= ~USER_RIGHT_MATCH_SIGNED_UP;
        // Ranks are 1-based and the rows 0-based. Rank 6 and beyond earn nothing but still receive
        // a result.
        if (rank <= kMatchRewardRows) {
            const int32_t beans = rewards.lBeans[rank - 1];
            const int32_t tickets = rewards.lTickets[rank - 1];
            player->info.score = Saturate(static_cast<int64_t>(player->info.score) + beans);
            player->tickets = Saturate(static_cast<int64_t>(player->tickets) + tickets);
        }
        if (player->connection == 0) {
            continue;
        }
        CMD_GR_MatchResutAwards result{};
        result.lRank = rank;
        putText(result.szMatchName, sizeof(result.szMatchName), m_options.matchNameUtf8.c_str());
        if (rank <= kMatchRewardRows) {
            char line[64];
            std::snprintf(line, sizeof(line), "%d秋豆", rewards.lBeans[rank - 1]);
            putText(result.szAward[0], sizeof(result.szAward[0]), line);
            // The second award line is filled only when tickets are won: rank 2 gets lines for
            // 5000 and 50, rank 3 only the line for 2000.
            if (rewards.lTickets[rank - 1] > 0) {
                std::snprintf(line, sizeof(line), "%d奖券", rewards.lTickets[rank - 1]);
                putText(result.szAward[1], sizeof(result.szAward[1]), line);
            }
        }
        m_server.send(player->connection, ROOM_MAIN_MATCH, ROOM_MATCH_RESULT_AWARDS, Bytes(result));
        CMD_GR_MatchMyRank mine{};
        mine.lMyRank = rank;
        m_server.send(player->connection, ROOM_MAIN_MATCH, ROOM_MATCH_MY_RANK, Bytes(mine));
        CMD_GR_UserRight right{player->info.userId, player->right};
        sendToAll(ROOM_MAIN_USER, ROOM_USER_RIGHT, Bytes(right));
    }
    m_matchStartScores.clear();
    m_matchLeft = 0;
    // The ended state does not block onSignUp, so the next sign-up opens a new count-down.
    m_matchState = kMatchEnded;
    sendMatchState();
}

// Any occupied chair counts, including one held by a bot. unseat uses a stricter test, connected
// players only, to decide whether a session goes on.
bool RoomServer::tableHasPeople(uint16_t table) const {
    if (table >= m_tables.size()) {
        return false;
    }
    for (uint32_t id : m_tables[table]->users) {
        if (id != 0) {
            return true;
        }
    }
    return false;
}

void RoomServer::sendTableFlag(uint16_t table) {
    CMD_GR_TableStateChange change{};
    change.wTableID = table;
    change.cbPlayFlag = tableHasPeople(table) ? 1 : 0;
    sendToAll(ROOM_MAIN_STATUS, ROOM_STATUS_TABLE_STATUS, Bytes(change));
}

// Finds the lowest free chair at the lowest table, or at the one table asked for. The out values
// are written only on success.
bool RoomServer::findFreePlace(uint16_t table, uint16_t* outTable, uint16_t* outChair) const {
    const size_t first = table == ROOM_ANY_TABLE ? 0 : table;
    const size_t last = table == ROOM_ANY_TABLE ? m_tables.size() : table + 1u;
    for (size_t t = first; t < last && t < m_tables.size(); ++t) {
        for (uint16_t c = 0; c < ROOM_CHAIR_COUNT; ++c) {
            if (m_tables[t]->users[c] == 0) {
                *outTable = static_cast<uint16_t>(t);
                *outChair = c;
                return true;
            }
        }
    }
    return false;
}

// Puts a player on a chair that must be free and in range; the player must not hold another seat.
// The caller holds m_mutex.
void RoomServer::seat(Player& player, uint16_t table, uint16_t chair) {
    Table& t = *m_tables[table];
    // The chair is filled before the session is called, because the session looks players up
    // through Link, which reads this array.
    t.users[chair] = player.info.userId;
    player.table = table;
    player.chair = chair;
    player.info.chair = chair;
    player.status = ROOM_STATUS_SITTING;
    sendToAll(ROOM_MAIN_USER, ROOM_USER_STATUS, MakeStatus(player.info.userId, table, chair, player.status));
    sendTableFlag(table);
    if (!t.session) {
        // The factory may return null; the table then works as plain seating, and its game packets
        // are dropped in onGame.
        t.session = m_options.sessions(*t.link);
        if (t.session) {
            for (uint16_t c = 0; c < ROOM_CHAIR_COUNT; ++c) {
                // A new session has to learn of those already at the table, such as bots. The
                // newcomer's chair is left out here because it is reported once below.
                Player* other = t.users[c] != 0 && c != chair ? playerById(t.users[c]) : nullptr;
                if (other != nullptr) {
                    t.session->onSit(other->info);
                }
            }
        }
    }
    if (t.session) {
        t.session->onSit(player.info);
    }
}

// Takes a player off its seat in a fixed order: session first, then the seat, then the broadcasts,
// then the session's end. A player without a valid seat is left alone. The flag leaving tells the
// session whether the player goes away or merely stands up.
void RoomServer::unseat(Player& player, uint8_t status, bool leaving) {
    const uint16_t table = player.table;
    const uint16_t chair = player.chair;
    if (table >= m_tables.size() || chair >= ROOM_CHAIR_COUNT) {
        return;
    }
    Table& t = *m_tables[table];
    // The session hears of it while the player still sits, so that it can
    // settle the player's score through its link.
    if (t.session) {
        if (leaving) {
            t.session->onLeave(chair, player.info.userId);
        } else {
            t.session->onStand(chair, player.info.userId);
        }
    }
    t.users[chair] = 0;
    player.table = INVALID_TABLE;
    player.chair = INVALID_CHAIR;
    player.status = status;
    sendToAll(ROOM_MAIN_USER, ROOM_USER_STATUS,
              MakeStatus(player.info.userId, INVALID_TABLE, INVALID_CHAIR, status));
    sendTableFlag(table);
    // With only bots left the game is dropped, and the next player to sit gets a fresh session.
    // The leaving player no longer counts, since its chair is already cleared.
    if (t.session) {
        bool people = false;
        for (uint32_t id : t.users) {
            const Player* p = id != 0 ? playerById(id) : nullptr;
            people = people || (p != nullptr && p->connection != 0);
        }
        if (!people) {
            t.session.reset();
        }
    }
}

// Handles a request for a given chair, for any chair at a given table, or for any place at all.
// The target is settled and checked first, so a refused move leaves the player on the old chair.
void RoomServer::onSit(loopback::ConnectionId connection, const loopback::Packet& packet) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Player* player = playerOf(connection);
    if (player == nullptr || packet.data.size() < CMD_GR_RequestSitDown::kFixedSize) {
        return;
    }
    CMD_GR_RequestSitDown sit{};
    // Requests may be shorter than the record, as long as the fixed part is there; what is missing
    // stays zero, and extra bytes are ignored.
    std::memcpy(&sit, packet.data.data(), std::min(packet.data.size(), sizeof(sit)));
    uint16_t table = sit.wTableID;
    uint16_t chair = sit.wChairID;
    const char* refusal = nullptr;
    if (table == ROOM_ANY_TABLE && chair == ROOM_ANY_CHAIR) {
        if (!findFreePlace(ROOM_ANY_TABLE, &table, &chair)) {
            refusal = kTextTableFull;
        }
    } else if (table >= m_tables.size()) {
        refusal = kTextNoSuchTable;
    } else if (chair == ROOM_ANY_CHAIR) {
        if (!findFreePlace(table, &table, &chair)) {
            refusal = kTextTableFull;
        }
    } else if (chair >= ROOM_CHAIR_COUNT) {
        refusal = kTextNoSuchTable;
    } else if (m_tables[table]->users[chair] != 0 && m_tables[table]->users[chair] != player->info.userId) {
        refusal = kTextChairTaken;
    }
    if (refusal != nullptr) {
        m_server.send(connection, ROOM_MAIN_USER, ROOM_USER_SIT_FAILED, MakeText(refusal));
        return;
    }
    if (player->table == table && player->chair == chair) {
        return;
    }
    // The old seat must be released first, otherwise the old table would go on listing this player
    // as present.
    if (player->table != INVALID_TABLE) {
        unseat(*player, ROOM_STATUS_FREE, false);
    }
    seat(*player, table, chair);
}

void RoomServer::onStand(loopback::ConnectionId connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Player* player = playerOf(connection);
    if (player != nullptr && player->table != INVALID_TABLE) {
        unseat(*player, ROOM_STATUS_FREE, false);
    }
}

// Hands a packet to the session of the sender's table. The chair comes from the room's record of
// the sender, and a player without a table is ignored.
void RoomServer::onGame(loopback::ConnectionId connection, const loopback::Packet& packet) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Player* player = playerOf(connection);
    if (player == nullptr || player->table >= m_tables.size()) {
        return;
    }
    Table& t = *m_tables[player->table];
    if (t.session) {
        t.session->onGameMessage(player->chair, packet.main, packet.sub, packet.data);
    }
}

// Passes the request to ServeRoomBank, which works on the store, and then brings the room's copy
// of the player into line with the answer.
void RoomServer::onBank(loopback::ConnectionId connection, const loopback::Packet& packet) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Player* player = playerOf(connection);
    if (player == nullptr) {
        return;
    }
    // A player works only its own bank: a request naming another user is
    // not served.
    CMD_GR_BankOperate request{};
    std::memcpy(&request, packet.data.data(), std::min(packet.data.size(), sizeof(request)));
    if (packet.data.size() == sizeof(request) && request.dwUserID != player->info.userId) {
        CMD_GR_BankResult refused{};
        refused.cbResult = 1;
        refused.dwUserID = player->info.userId;
        putText(refused.szText, sizeof(refused.szText), kTextBadRequest);
        m_server.send(connection, ROOM_MAIN_USER, ROOM_USER_BANK_RESULT, Bytes(refused));
        return;
    }
    const loopback::RoomBankAnswer answer =
        loopback::ServeRoomBank(m_store, packet.data.data(), packet.data.size());
    // Without this refresh, the next changeScore would build on the old score and write it to the
    // account, undoing the bank's transfer.
    if (answer.known && answer.result.dwUserID == player->info.userId) {
        player->info.score = answer.score;
        player->bankScore = answer.bankScore;
        CMD_GR_UserScoreNotify notify{};
        notify.dwUserID = player->info.userId;
        notify.UserScore.lScore = player->info.score;
        notify.UserScore.lBankScore = player->bankScore;
        notify.UserScore.lExperience = static_cast<int32_t>(player->experience);
        notify.UserScore.lTickets = player->tickets;
        sendToAll(ROOM_MAIN_USER, ROOM_USER_SCORE, Bytes(notify));
    }
    m_server.send(connection, ROOM_MAIN_USER, ROOM_USER_BANK_RESULT, Bytes(answer.result));
}

// Marks the player as signed up. A second sign-up, or one made while a match is on, is dropped
// without a reply.
void RoomServer::onSignUp(loopback::ConnectionId connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Player* player = playerOf(connection);
    if (player == nullptr) {
        return;
    }
    if (m_matchState == kMatchStarted || m_matchState == kMatchRunning ||
        (player->right & USER_RIGHT_MATCH_SIGNED_UP) != 0) {
        return;
    }
    player->right |= USER_RIGHT_MATCH_SIGNED_UP;
    // Later sign-ups join the count-down already running and do not restart it.
    if (!m_matchCounting) {
        // The first sign-up starts the count-down (again after a match ended).
        m_matchState = kMatchSigningUp;
        m_matchCounting = true;
        m_matchLeft = std::max(1, m_options.matchStartSeconds);
        // Starts the clock afresh, so the first second of the count-down has its full length.
        m_matchClock = 0;
    }
    CMD_GR_UserRight right{player->info.userId, player->right};
    sendToAll(ROOM_MAIN_USER, ROOM_USER_RIGHT, Bytes(right));
    // The sign-up count has changed for everyone, so each connection gets the match picture again.
    for (auto& [id, p] : m_players) {
        if (p->connection != 0) {
            sendMatchInfo(p->connection);
        }
    }
}

// Removes the player of a closed connection. A connection that never logged on has no player and
// needs nothing.
void RoomServer::onClosed(loopback::ConnectionId connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Player* player = playerOf(connection);
    if (player == nullptr) {
        return;
    }
    // Kept aside because erasing the entry destroys the player, while the last notice still needs
    // the id.
    const uint32_t id = player->info.userId;
    if (player->table != INVALID_TABLE) {
        // Done while the connection is still set: changeScore saves to the account only for
        // connected players, so the session's final settlement would otherwise not be stored.
        unseat(*player, ROOM_STATUS_FREE, true);
    }
    player->connection = 0;
    // Erased before the broadcast, so nothing is sent to the connection that has just closed.
    m_players.erase(id);
    sendToAll(ROOM_MAIN_USER, ROOM_USER_STATUS,
              MakeStatus(id, INVALID_TABLE, INVALID_CHAIR, ROOM_STATUS_LEFT));
}

// ---- The room's own messages ---------------------------------------------------------

void RoomServer::broadcastSystemMessage(uint16_t flags, const char* textUtf8) {
    std::lock_guard<std::mutex> lock(m_mutex);
    sendToAll(ROOM_MAIN_SYSTEM, ROOM_SYSTEM_MESSAGE, MakeSystemMessage(flags, textUtf8));
}

// Sends the user a message with the close-room flag and returns whether the send succeeded. It
// does not remove the player; that happens in onClosed when the connection ends. Bots and unknown
// ids give false.
bool RoomServer::kick(uint32_t userId, const char* textUtf8) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Player* player = playerById(userId);
    if (player == nullptr || player->connection == 0) {
        return false;
    }
    return m_server.send(player->connection, ROOM_MAIN_SYSTEM, ROOM_SYSTEM_MESSAGE,
                         MakeSystemMessage(ROOM_SMT_LIST | ROOM_SMT_CLOSE_ROOM, textUtf8));
}

// The text for the game's own message channel, without the flags and length that MakeSystemMessage
// puts in front. Null is treated as an empty text.
std::vector<uint8_t> RoomServer::MakeGameSystemMessage(const char* textUtf8) {
    const std::string gb = u2a(textUtf8 != nullptr ? textUtf8 : "");
    std::vector<uint8_t> bytes(gb.begin(), gb.end());
    bytes.push_back(0);
    return bytes;
}

size_t RoomServer::sendGameSystemMessage(const char* textUtf8) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return sendGameMessageLocked(MakeGameSystemMessage(textUtf8));
}

// Sends to seated, connected players only and returns how many sends succeeded. It has no lock of
// its own because the tick loop calls it with m_mutex held; sendGameSystemMessage is the entry for
// callers who do not hold it.
size_t RoomServer::sendGameMessageLocked(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    for (auto& [id, player] : m_players) {
        if (player->connection != 0 && player->table != INVALID_TABLE &&
            m_server.send(player->connection, ROOM_MAIN_FRAME, FRAME_SYSTEM_MESSAGE, bytes)) {
            ++sent;
        }
    }
    return sent;
}

// Announces the closing, then ends the connections. The players are removed by onClosed as each
// connection goes.
void RoomServer::closeRoom(const char* textUtf8) {
    std::vector<loopback::ConnectionId> links;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sendToAll(ROOM_MAIN_SYSTEM, ROOM_SYSTEM_MESSAGE, MakeSystemMessage(ROOM_SMT_CLOSE_LINK, textUtf8));
        for (auto& [id, player] : m_players) {
            if (player->connection != 0) {
                links.push_back(player->connection);
            }
        }
    }
    // Closed outside the lock, since onClosed takes m_mutex: a close that ran the handler on this
    // thread would deadlock. The ids were copied because the map may shrink meanwhile.
    for (loopback::ConnectionId c : links) {
        m_server.close(c);
    }
}

// Bots are included in the count.
size_t RoomServer::playerCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_players.size();
}

// Returns 0 both for a free chair and for a place that does not exist.
uint32_t RoomServer::userAt(uint16_t table, uint16_t chair) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (table >= m_tables.size() || chair >= ROOM_CHAIR_COUNT) {
        return 0;
    }
    return m_tables[table]->users[chair];
}

// Reads the seat and status in one locked step, so the three values belong together. They are left
// untouched when the user is not in the room, and the pointers must not be null.
bool RoomServer::placeOf(uint32_t userId, uint16_t* table, uint16_t* chair, uint8_t* status) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_players.find(userId);
    if (it == m_players.end()) {
        return false;
    }
    *table = it->second->table;
    *chair = it->second->chair;
    *status = it->second->status;
    return true;
}

}  // namespace roomserver
