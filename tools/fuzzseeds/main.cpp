// hall_fuzz_seeds: writes the fuzz targets' seed corpora from what the
// loopback servers really send, so that a short fuzz run starts deep in the
// handlers instead of at their size tests.
//
//   hall_fuzz_seeds <fuzz folder> <resource root>
//
// It starts the logon, tool, web, room and lobby-message servers in this
// process on ephemeral ports and plays a client against them: every tool
// request of the lobby on a connection of its own, the logon replies of a
// guest, a room logon and seat, the game at that seat (its configuration,
// scene and traces, fire echoes and catches), a horn session, and the web
// services' bodies; and the chat kit of the desktop with its local people.
// What comes back is written, in each target's input form, as
// <fuzz folder>/<target>/corpus/server_<name>. The targets that read files
// rather than replies (path files, property lists, fonts) get real files of
// the resource root. Existing seeds of other names are left as they are.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Common/MD5.h"
#include "Game/CMD_Fish.h"
#include "Game/GameCmd.h"
#include "GameChat/ChatRules.h"
#include "GlobalDef/CMD_LogonServer.h"
#include "GlobalDef/CMD_RoomServer.h"
#include "GlobalDef/CMD_ToolServer.h"
#include "GlobalDef/Packet.h"
#include "Network/SocketCipher.h"
#include "engine/base/Log.h"
#include "platform/LocalVoiceKit.h"
#include "servers/base/ServerCipher.h"
#include "servers/game/FishSession.h"
#include "servers/logon/LogonServer.h"
#include "servers/message/MessageServer.h"
#include "servers/room/RoomServer.h"
#include "servers/tool/ToolServer.h"
#include "servers/web/WebServer.h"

namespace {

namespace fs = std::filesystem;

// How long a connection may stay quiet before its replies count as complete
// (the tool server waits for the client to close after most replies).
constexpr int kQuietMs = 150;
// The user the tool-reply target's client state is logged on as: the store's
// first account, so that the replies are this user's own.
constexpr uint32_t kFuzzUser = 1001;
// How long the game's replies are listened to at each turn, and the shots
// fired at its fish.
constexpr int kGameListenMs = 600;
constexpr int kGameShots = 24;

struct Reply {
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> data;
};

using Bytes = std::vector<uint8_t>;

template <class T>
Bytes BytesOf(const T& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(p, p + sizeof(T));
}

template <class T>
T Zeroed() {
    T record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

void PutU16(Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

bool Write(const fs::path& file, const Bytes& bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// ---- A client connection as the client's socket makes it -------------------------

class Link {
public:
    explicit Link(uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Link() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool Send(uint16_t main, uint16_t sub, const Bytes& data) {
        std::vector<uint8_t> buffer(SOCKET_BUFFER + SOCKET_KEY_SIZE + SOCKET_CIPHER_SPARE);
        buffer[4] = uint8_t(main);
        buffer[5] = uint8_t(main >> 8);
        buffer[6] = uint8_t(sub);
        buffer[7] = uint8_t(sub >> 8);
        if (!data.empty()) {
            std::memcpy(buffer.data() + SOCKET_HEAD_SIZE, data.data(), data.size());
        }
        const uint32_t length =
            m_cipher.EncryptBuffer(buffer.data(), uint32_t(SOCKET_HEAD_SIZE + data.size()), buffer.size());
        return m_fd >= 0 && length > 0 &&
               ::send(m_fd, buffer.data(), length, MSG_NOSIGNAL) == ssize_t(length);
    }

    // Every packet until the server closes or stays quiet, or (when
    // maxMs is given) until that time is over: a game keeps talking.
    std::vector<Reply> ReceiveAll(int maxMs = 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        for (;;) {
            if (maxMs > 0 && std::chrono::steady_clock::now() >= deadline) {
                break;
            }
            pollfd p{m_fd, POLLIN, 0};
            if (m_fd < 0 || ::poll(&p, 1, kQuietMs) <= 0) {
                break;
            }
            uint8_t chunk[4096];
            const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (n <= 0) {
                break;
            }
            m_stream.insert(m_stream.end(), chunk, chunk + n);
        }
        std::vector<Reply> replies;
        size_t at = 0;
        while (m_stream.size() - at >= SOCKET_HEAD_SIZE) {
            const uint32_t size = uint32_t(m_stream[at + 2] | (m_stream[at + 3] << 8));
            if (size < SOCKET_HEAD_SIZE || m_stream.size() - at < size) {
                break;
            }
            std::vector<uint8_t> frame(size + SOCKET_CIPHER_SPARE);
            std::memcpy(frame.data(), m_stream.data() + at, size);
            m_cipher.CrevasseBuffer(frame.data(), size, frame.size());
            Reply r;
            r.main = uint16_t(frame[4] | (frame[5] << 8));
            r.sub = uint16_t(frame[6] | (frame[7] << 8));
            r.data.assign(frame.begin() + SOCKET_HEAD_SIZE, frame.begin() + size);
            replies.push_back(std::move(r));
            at += size;
        }
        // A packet cut by the deadline waits for the next call.
        m_stream.erase(m_stream.begin(), m_stream.begin() + std::ptrdiff_t(at));
        return replies;
    }

private:
    int m_fd = -1;
    CSocketCipher m_cipher;
    std::vector<uint8_t> m_stream;  // received, not yet cut into packets
};

// ---- The targets' input forms -------------------------------------------------------

// fuzz_socket_recv: a piece-size byte, then the frames as a client socket
// that never wrote receives them (both chains at key 0).
Bytes SocketStream(const std::vector<Reply>& replies, uint8_t pieces) {
    loopback::ServerCipher cipher;
    cipher.acceptKey(0);
    Bytes out{pieces};
    for (const Reply& r : replies) {
        const Bytes frame = cipher.encipher(r.main, r.sub, r.data.data(), r.data.size());
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// fuzz_tool_reply: the run of tool replies, sub and length before each.
Bytes ToolRun(const std::vector<Reply>& replies) {
    Bytes out;
    for (const Reply& r : replies) {
        if (r.main != TOOL_MAIN_SERVICE) {
            continue;
        }
        PutU16(out, r.sub);
        PutU16(out, uint16_t(r.data.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

// fuzz_logon_reply: a main selector (main - 1), a sub selector, the payload.
bool LogonInput(const Reply& r, Bytes* out) {
    uint8_t sub = 0;
    if (r.main == LOGON_MAIN_LOGON) {
        if (r.sub == LOGON_SUCCESS) {
            sub = 0;
        } else if (r.sub == LOGON_FAILURE) {
            sub = 1;
        } else if (r.sub == LOGON_CHECK_RESULT) {
            sub = 2;
        } else {
            return false;  // the finish is not fuzzed
        }
    } else if (r.main == LOGON_MAIN_SERVER_LIST) {
        sub = uint8_t(r.sub - LOGON_LIST_TYPE);
    } else {
        return false;
    }
    *out = Bytes{uint8_t(r.main - 1), sub};
    out->insert(out->end(), r.data.begin(), r.data.end());
    return true;
}

struct Seeds {
    fs::path fuzz;
    int written = 0;
    bool ok = true;

    void Put(const char* target, const std::string& name, const Bytes& bytes) {
        if (bytes.empty()) {
            std::fprintf(stderr, "fuzz seeds: %s/%s came back empty\n", target, name.c_str());
            ok = false;
            return;
        }
        if (!Write(fuzz / target / "corpus" / ("server_" + name), bytes)) {
            std::fprintf(stderr, "fuzz seeds: cannot write %s/%s\n", target, name.c_str());
            ok = false;
            return;
        }
        ++written;
    }
};

// ---- The exchanges ------------------------------------------------------------------

struct ToolExchange {
    const char* name;
    uint16_t sub;
    Bytes request;
};

std::vector<ToolExchange> ToolExchanges(const loopback::Account& account) {
    const uint32_t uid = account.userId;
    auto user = Zeroed<CMD_GT_RequestUserID>();
    user.dwUserID = uid;
    auto deposit = Zeroed<CMD_GT_RequestBankOperate>();
    deposit.dwUserID = uid;
    deposit.dwKindWord = TOOL_KIND_WORD;
    deposit.lAmount = 500;
    auto withdraw = deposit;
    withdraw.cbOperate = 1;
    std::strncpy(withdraw.szBankPassword, account.bankPasswordDigest.c_str(),
                 sizeof(withdraw.szBankPassword) - 1);
    auto loan = Zeroed<CMD_GT_RequestLoanInfo>();
    loan.dwKind = TOOL_LOAN_BORROW;
    loan.dwUserID = uid;
    std::strncpy(loan.szPassword, account.passwordDigest.c_str(), sizeof(loan.szPassword) - 1);
    auto messages = Zeroed<CMD_GT_RequestMsgList>();
    messages.dwUserID = uid;
    messages.dwPageSize = 10;
    auto exchange = Zeroed<CMD_GT_RequestExchangeGoods>();
    exchange.dwUserID = uid;
    exchange.dwGoodsID = 1;
    auto shareScore = Zeroed<CMD_GT_RequestShareGetScore>();
    shareScore.dwUserID = uid;
    auto shareKey = Zeroed<CMD_GT_RequestShareKey>();
    shareKey.dwUserID = uid;
    auto spin = Zeroed<CMD_GT_RequestStartLottery>();
    spin.dwUserID = uid;
    auto tenSpins = spin;
    tenSpins.cbTenDraws = 1;
    auto gift = Zeroed<CMD_GT_RequestPayGift>();
    gift.dwUserID = uid;
    gift.dwKindWord = TOOL_KIND_WORD;
    return {
        {"refresh_score", TOOL_REFRESH_SCORE, BytesOf(user)},
        {"bank_deposit", TOOL_BANK_OPERATE, BytesOf(deposit)},
        {"bank_withdraw", TOOL_BANK_OPERATE, BytesOf(withdraw)},
        {"loan_borrow", TOOL_LOAN_INFO, BytesOf(loan)},
        {"lottery_data", TOOL_LOTTERY_DATA, BytesOf(user)},
        {"lottery_spin", TOOL_LOTTERY_SPIN, BytesOf(user)},
        {"month_sign", TOOL_MONTH_SIGN, BytesOf(user)},
        {"msg_list", TOOL_MSG_LIST, BytesOf(messages)},
        {"pay_types", TOOL_PAY_TYPE_LIST, BytesOf(user)},
        {"goods_list", TOOL_GOODS_LIST, BytesOf(user)},
        {"exchange_goods", TOOL_EXCHANGE_GOODS, BytesOf(exchange)},
        {"continuity_award", TOOL_CONTINUITY_AWARD, BytesOf(user)},
        {"fish_level", TOOL_USER_FISH_LEVEL, BytesOf(user)},
        {"share_info", TOOL_SHARE_INFO, BytesOf(user)},
        {"share_score", TOOL_SHARE_GET_SCORE, BytesOf(shareScore)},
        {"share_key", TOOL_SHARE_KEY, BytesOf(shareKey)},
        {"share_success", TOOL_SHARE_SUCCESS, BytesOf(user)},
        {"wheel_data", TOOL_WHEEL_DATA, BytesOf(user)},
        {"wheel_single", TOOL_WHEEL_START, BytesOf(spin)},
        {"wheel_batch", TOOL_WHEEL_START, BytesOf(tenSpins)},
        {"pay_gift", TOOL_GET_PAY_GIFT, BytesOf(gift)},
    };
}

void ToolSeeds(Seeds& seeds, uint16_t port, const loopback::Account& account) {
    for (const ToolExchange& exchange : ToolExchanges(account)) {
        Link link(port);
        if (!link.Send(TOOL_MAIN_SERVICE, exchange.sub, exchange.request)) {
            std::fprintf(stderr, "fuzz seeds: tool request %s not sent\n", exchange.name);
            seeds.ok = false;
            continue;
        }
        const std::vector<Reply> replies = link.ReceiveAll();
        seeds.Put("tool_reply", exchange.name, ToolRun(replies));
        seeds.Put("socket_recv", std::string("tool_") + exchange.name, SocketStream(replies, 0xFF));
    }
}

// fuzz_room_message: the run of room messages, main, sub and size before each.
Bytes RoomRun(const std::vector<Reply>& replies) {
    Bytes out;
    for (const Reply& r : replies) {
        PutU16(out, r.main);
        PutU16(out, r.sub);
        PutU16(out, uint16_t(r.data.size()));
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

// The room logon of the account, and a sit-down at any free place.
struct RoomEntry {
    CMD_GR_RequestLogon logon;
    Bytes sit;
    // Both requests on the link; false when one was not sent.
    bool SendOn(Link& link) const {
        return link.Send(ROOM_MAIN_LOGON, ROOM_LOGON_REQUEST, BytesOf(logon)) &&
               link.Send(ROOM_MAIN_USER, ROOM_USER_SIT_DOWN, sit);
    }
};
RoomEntry RoomLogonAndSit(const loopback::Account& account) {
    RoomEntry entry{Zeroed<CMD_GR_RequestLogon>(), {}};
    entry.logon.dwRoomLogonWord = ROOM_LOGON_WORD;
    entry.logon.dwUserID = account.userId;
    std::strncpy(entry.logon.szPassword, account.passwordDigest.c_str(), sizeof(entry.logon.szPassword) - 1);
    entry.logon.wDeviceWord = ROOM_LOGON_DEVICE_WORD;
    auto sit = Zeroed<CMD_GR_RequestSitDown>();
    sit.wTableID = ROOM_ANY_TABLE;
    sit.wChairID = ROOM_ANY_CHAIR;
    entry.sit.assign(reinterpret_cast<const uint8_t*>(&sit),
                     reinterpret_cast<const uint8_t*>(&sit) + CMD_GR_RequestSitDown::kFixedSize);
    return entry;
}

// A room logon with bots in the room, then a seat at any free place; and a
// logon the room refuses.
void RoomSeeds(Seeds& seeds, uint16_t port, const loopback::Account& account) {
    RoomEntry entry = RoomLogonAndSit(account);
    CMD_GR_RequestLogon& logon = entry.logon;
    {
        Link link(port);
        if (!entry.SendOn(link)) {
            std::fprintf(stderr, "fuzz seeds: room requests not sent\n");
            seeds.ok = false;
            return;
        }
        const std::vector<Reply> replies = link.ReceiveAll();
        seeds.Put("room_message", "logon_and_sit", RoomRun(replies));
        seeds.Put("socket_recv", "room_logon_and_sit", SocketStream(replies, 0xFF));
    }
    Link refused(port);
    logon.szPassword[0] = logon.szPassword[0] == '0' ? '1' : '0';
    if (refused.Send(ROOM_MAIN_LOGON, ROOM_LOGON_REQUEST, BytesOf(logon))) {
        seeds.Put("room_message", "logon_refused", RoomRun(refused.ReceiveAll()));
    }
}

// fuzz_game_message: the main picked by its low bits (100, 101, 102), the
// direct road; 0xFF and the sub (little-endian); the payload.
Bytes GameInput(const Reply& r) {
    Bytes out{uint8_t(r.main - ROOM_MAIN_GAME), 0xFF};
    PutU16(out, r.sub);
    out.insert(out.end(), r.data.begin(), r.data.end());
    return out;
}

// A seat, the game view ready (the session's configuration, status, scene
// and first traces), then shots at the traced fish and a catch request for
// each: the fire echoes, the bots' shots and the catches.
void GameSeeds(Seeds& seeds, uint16_t port, const loopback::Account& account) {
    const RoomEntry entry = RoomLogonAndSit(account);
    Link link(port);
    if (!entry.SendOn(link)) {
        std::fprintf(stderr, "fuzz seeds: game requests not sent\n");
        seeds.ok = false;
        return;
    }
    std::vector<Reply> replies = link.ReceiveAll(kGameListenMs);
    uint16_t chair = ROOM_ANY_CHAIR;
    for (const Reply& r : replies) {
        if (r.main == ROOM_MAIN_USER && r.sub == ROOM_USER_STATUS &&
            r.data.size() >= sizeof(CMD_GR_UserStatusNotify)) {
            CMD_GR_UserStatusNotify status;
            std::memcpy(&status, r.data.data(), sizeof(status));
            if (status.dwUserID == account.userId && status.cbUserStatus == ROOM_STATUS_SITTING) {
                chair = status.wChairID;
            }
        }
    }
    link.Send(ROOM_MAIN_FRAME, ROOM_FRAME_VIEW_READY, Bytes{0});
    std::vector<Reply> game = link.ReceiveAll(kGameListenMs);
    std::vector<int32_t> fish;
    for (const Reply& r : game) {
        if (r.main == ROOM_MAIN_GAME && r.sub == gamecmd::GAME_S_FISH_TRACE) {
            for (size_t at = 0; at + sizeof(CMD_S_FishTrace) <= r.data.size();
                 at += sizeof(CMD_S_FishTrace)) {
                CMD_S_FishTrace trace;
                std::memcpy(&trace, r.data.data() + at, sizeof(trace));
                fish.push_back(trace.fish_id);
            }
        }
    }
    for (int32_t shot = 1; shot <= kGameShots && !fish.empty(); ++shot) {
        CMD_C_UserFire fire{};
        fire.bullet_mulriple = 1;
        fire.cannon_level = 1;
        fire.fire_count = shot;
        fire.angle = 1.5f;
        link.Send(ROOM_MAIN_GAME, gamecmd::GAME_C_USER_FIRE, BytesOf(fire));
        CMD_C_CatchFish catchFish{};
        catchFish.chair_id = chair;
        catchFish.bullet_id = shot;
        catchFish.fish_id = fish[size_t(shot) % fish.size()];
        catchFish.bullet_mulriple = 1;
        catchFish.cannon_level = 1;
        link.Send(ROOM_MAIN_GAME, gamecmd::GAME_C_CATCH_FISH, BytesOf(catchFish));
    }
    const std::vector<Reply> more = link.ReceiveAll(kGameListenMs);
    game.insert(game.end(), more.begin(), more.end());
    // One seed for each kind of message, the first of it.
    std::vector<uint32_t> seen;
    for (const Reply& r : game) {
        if (r.main != ROOM_MAIN_GAME && r.main != ROOM_MAIN_FRAME) {
            continue;
        }
        const uint32_t key = uint32_t(r.main) << 16 | r.sub;
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
            continue;
        }
        seen.push_back(key);
        seeds.Put("game_message", "game_" + std::to_string(r.main) + "_" + std::to_string(r.sub),
                  GameInput(r));
    }
    const auto has = [&](uint16_t main, uint16_t sub) {
        return std::find(seen.begin(), seen.end(), uint32_t(main) << 16 | sub) != seen.end();
    };
    for (const auto& [main, sub] :
         {std::pair<uint16_t, uint16_t>{ROOM_MAIN_GAME, gamecmd::GAME_S_GAME_CONFIG},
          {ROOM_MAIN_FRAME, gamecmd::FRAME_GAME_SCENE},
          {ROOM_MAIN_GAME, gamecmd::GAME_S_FISH_TRACE},
          {ROOM_MAIN_GAME, gamecmd::GAME_S_USER_FIRE}}) {
        if (!has(main, sub)) {
            std::fprintf(stderr, "fuzz seeds: the game sent no %u/%u\n", unsigned(main), unsigned(sub));
            seeds.ok = false;
        }
    }
}

// ---- The chat kit's reports ---------------------------------------------------------

// fuzz_chat_kit_reports: a stream of reports, each a kind, a user picked
// among the target's few (the player first), a message's fields and a
// user's name and level, with texts as a length byte (below 16) and bytes.
class KitRecorder : public platform::KitListener {
public:
    explicit KitRecorder(uint32_t me) : m_me(me) {}

    void onChannelChat(const platform::KitMessage& m) override { Put(0, m.senderId, m, {}); }
    void onChannelHistory(int, const std::vector<platform::KitMessage>& list) override {
        if (!list.empty()) {
            Put(1, list.front().senderId, list.front(), {});
        }
    }
    void onFriendChat(const platform::KitMessage& m) override { Put(2, m.senderId, m, {}); }
    void onFriendHistory(uint32_t uid, const std::vector<platform::KitMessage>& list) override {
        if (!list.empty()) {
            Put(3, uid, list.front(), {});
        }
    }
    void onFriendAdd(const platform::KitUserInfo& user) override { Put(4, user.uid, {}, user); }
    void onFriendDelete(uint32_t uid) override { Put(5, uid, {}, {}); }
    void onBlackAdd(const platform::KitUserInfo& user) override { Put(6, user.uid, {}, user); }
    void onUserInfoUpdate(const platform::KitUserInfo& user) override { Put(7, user.uid, {}, user); }
    void onFriendRequest(const platform::KitUserInfo& user, const std::string&) override {
        Put(8, user.uid, {}, user);
    }
    void onAddFriendResult(uint32_t uid, bool accepted) override {
        platform::KitMessage m;
        m.unplayed = accepted;
        Put(9, uid, m, {});
    }
    void onCloudMessage(const platform::KitCloudMessage& cloud) override {
        platform::KitMessage m;
        m.kind = cloud.payload;
        m.text = cloud.text;
        Put(10, cloud.senderId, m, {});
    }
    void onSearch(const platform::KitSearchReply& reply) override { PutRows(reply); }
    void onRecommend(const platform::KitSearchReply& reply) override { PutRows(reply); }

    // Every report in order, and the first of each kind on its own.
    Bytes all;
    std::vector<std::pair<int, Bytes>> firsts;

private:
    void PutRows(const platform::KitSearchReply& reply) {
        platform::KitMessage m;
        m.text = reply.text;
        platform::KitUserInfo user;
        if (!reply.rows.empty()) {
            user.uid = reply.rows.front().uid;
            user.nickname = reply.rows.front().nickname;
            user.level = reply.rows.front().level;
        }
        Put(11, user.uid, m, user);
    }
    // The target's users: the player, three others, nobody.
    uint8_t UserIndex(uint32_t uid) {
        if (uid == 0) {
            return 4;
        }
        if (uid == m_me) {
            return 0;
        }
        auto found = std::find(m_others.begin(), m_others.end(), uid);
        if (found == m_others.end()) {
            m_others.push_back(uid);
            found = m_others.end() - 1;
        }
        return uint8_t(1 + (found - m_others.begin()) % 3);
    }
    static void PutText(Bytes& out, const std::string& text) {
        const size_t length = std::min<size_t>(text.size(), 15);
        out.push_back(uint8_t(length));
        out.insert(out.end(), text.begin(), text.begin() + std::ptrdiff_t(length));
    }
    void Put(int kind, uint32_t uid, const platform::KitMessage& m, const platform::KitUserInfo& user) {
        Bytes out{uint8_t(kind), UserIndex(uid)};
        out.push_back(uint8_t(m.kind));
        out.push_back(uint8_t(m.status));
        out.push_back(uint8_t(m.index));
        out.push_back(UserIndex(m.otherId));
        out.push_back(uint8_t(m.time / 1000));
        out.push_back(uint8_t(std::min<uint32_t>(m.durationMs / 300, 255)));
        out.push_back(m.unplayed ? 1 : 0);
        out.push_back(m.voice ? 1 : 0);
        if (m.voice) {
            PutText(out, m.voice->id);
            out.push_back(uint8_t(m.voice->state));
        }
        PutText(out, m.text);
        PutText(out, user.nickname);
        PutText(out, user.level);
        all.insert(all.end(), out.begin(), out.end());
        if (std::none_of(firsts.begin(), firsts.end(), [kind](const auto& f) { return f.first == kind; })) {
            firsts.emplace_back(kind, out);
        }
    }

    uint32_t m_me;
    std::vector<uint32_t> m_others;
};

// The desktop's kit with its local people about: a logon (friends, a
// blocked user, the channel's lines, a request and an offline message),
// lines to the channel and to a friend and their answers, a search, the
// recommendations, a friend added and one deleted.
void ChatKitSeeds(Seeds& seeds, const fs::path& folder) {
    constexpr uint32_t kMe = 10086;
    constexpr platform::KitReport kKinds[] = {
        platform::KitReport::ChannelChat,   platform::KitReport::ChannelHistory,
        platform::KitReport::FriendChat,    platform::KitReport::FriendHistory,
        platform::KitReport::FriendAdd,     platform::KitReport::FriendDelete,
        platform::KitReport::BlackAdd,      platform::KitReport::UserInfoUpdate,
        platform::KitReport::FriendRequest, platform::KitReport::AddFriendResult,
        platform::KitReport::CloudMessage,  platform::KitReport::Search,
        platform::KitReport::Recommend,
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    platform::LocalVoiceKit kit;
    KitRecorder recorder(kMe);
    kit.setPeopleActive(true);
    kit.configure(0, "1234567");
    kit.configure(2, folder.string());
    if (!kit.start()) {
        std::fprintf(stderr, "fuzz seeds: the chat kit did not start\n");
        seeds.ok = false;
        return;
    }
    for (platform::KitReport kind : kKinds) {
        kit.addListener(kind, &recorder);
    }
    const auto pump = [&kit](uint64_t times) {
        for (uint64_t i = 0; i < times; ++i) {
            kit.updateSdk();
        }
    };
    kit.cpLogin(std::to_string(kMe), "Me", "3", "", 0, "", "");
    pump(platform::LocalVoiceKit::kSeedRequestPumps + 2);
    const std::vector<uint32_t> people = kit.localUserIds();
    const std::vector<platform::KitUserInfo> friends = kit.getAllFriendInfo();
    kit.sendChannalText(0, u2a("大家好"), "");
    kit.getChannalHistoryData(0, 0);
    if (!friends.empty()) {
        kit.sendFriendText(friends.front().uid, "hi", "");
        kit.getFriendChatHistoryData(friends.front().uid, 0);
    }
    pump(platform::LocalVoiceKit::kAnswerPumps + 2);
    kit.searchFiend("1", 0, 10);
    kit.recommendFriend(0, 10);
    for (uint32_t uid : people) {
        if (std::none_of(friends.begin(), friends.end(), [uid](const auto& f) { return f.uid == uid; })) {
            kit.addFriend(uid, "hello");
            break;
        }
    }
    if (!people.empty()) {
        kit.peerSetInfo(people.back(), "NewName");
        kit.peerCloudMessage(people.back(), "cloud");
    }
    if (!friends.empty()) {
        kit.delFriend(friends.back().uid, true);
    }
    pump(platform::LocalVoiceKit::kAnswerPumps + 2);
    kit.removeListenerAll(&recorder);
    kit.cpLogout();
    for (const auto& [kind, bytes] : recorder.firsts) {
        seeds.Put("chat_kit_reports", "kit_report_" + std::to_string(kind), bytes);
    }
    seeds.Put("chat_kit_reports", "kit_session", recorder.all);
    fs::remove_all(folder, ec);
}

// fuzz_horn_message: one lobby-message packet, sub then payload.
Bytes HornInput(const Reply& r) {
    Bytes out;
    PutU16(out, r.sub);
    out.insert(out.end(), r.data.begin(), r.data.end());
    return out;
}

// A logon, a heartbeat, a horn of the player's own, a roll text from the
// system; and a horn that an account without the score for it sends.
void HornSeeds(Seeds& seeds, loopback::MessageServer& server, loopback::AccountStore& store,
               const loopback::Account& account) {
    auto horn = Zeroed<CMD_GL_SendMsg>();
    horn.dwUserID = account.userId;
    const std::string text = u2a("大家好，今天的鱼真多!");
    std::memcpy(horn.szMessage, text.data(), std::min(text.size(), sizeof(horn.szMessage) - 1));
    const auto session = [&](const loopback::Account& who, bool roll) {
        Link link(server.port());
        auto logon = Zeroed<CMD_GL_Logon>();
        logon.dwUserID = who.userId;
        logon.dwGameID = who.gameId;
        std::vector<Reply> replies;
        if (link.Send(HORN_MAIN_LOBBY_MSG, HORN_LOGON, BytesOf(logon))) {
            replies = link.ReceiveAll();  // logged on before anything else goes
            link.Send(HORN_MAIN_LOBBY_MSG, HORN_HEARTBEAT, {});
            auto own = horn;
            own.dwUserID = who.userId;
            link.Send(HORN_MAIN_LOBBY_MSG, HORN_MSG, BytesOf(own));
            if (roll) {
                server.broadcast(loopback::MessageServer::kSystemSender, "系统维护将于今晚十二点开始",
                                 HORN_KIND_ROLL_TEXT);
            }
            const std::vector<Reply> more = link.ReceiveAll();
            replies.insert(replies.end(), more.begin(), more.end());
        }
        return replies;
    };
    const std::vector<Reply> replies = session(account, true);
    // The horn and the roll text may come in either order.
    for (size_t i = 0; i < replies.size() && i < 4; ++i) {
        seeds.Put("horn_message", "session_" + std::to_string(i + 1), HornInput(replies[i]));
    }
    if (replies.size() < 4) {
        std::fprintf(stderr, "fuzz seeds: the message server sent %zu packets\n", replies.size());
        seeds.ok = false;
    }
    seeds.Put("socket_recv", "horn_session", SocketStream(replies, 0xFF));
    const loopback::Account poor = store.create([](loopback::Account& a) {
        a.serial = "fuzz-seeds-poor";
        a.nickName = "poor";
        a.score = 0;
    });
    const std::vector<Reply> refused = session(poor, false);
    if (refused.size() >= 3) {
        seeds.Put("horn_message", "horn_refused", HornInput(refused[2]));
    }
}

void LogonSeeds(Seeds& seeds, const logonserver::LogonServer& server, const loopback::Account& account) {
    // The guest logon's packets in the order the server sends them.
    const std::vector<Reply> logon = {
        {LOGON_MAIN_LOGON, LOGON_SUCCESS, logonserver::LogonServer::MakeLogonSuccess(account)},
        {LOGON_MAIN_SERVER_LIST, LOGON_LIST_TYPE, logonserver::LogonServer::MakeTypes()},
        {LOGON_MAIN_SERVER_LIST, LOGON_LIST_KIND, logonserver::LogonServer::MakeKinds()},
        {LOGON_MAIN_SERVER_LIST, LOGON_LIST_STATION, logonserver::LogonServer::MakeStations()},
        {LOGON_MAIN_SERVER_LIST, LOGON_LIST_SERVER, server.MakeServers()},
        {LOGON_MAIN_SERVER_LIST, LOGON_LIST_FINISH, {}},
        {LOGON_MAIN_LOGON, LOGON_FINISH, {}},
    };
    const std::vector<Reply> refusals = {
        {LOGON_MAIN_LOGON, LOGON_FAILURE,
         logonserver::LogonServer::MakeLogonFailure(logonserver::kTextWrongPassword)},
        {LOGON_MAIN_LOGON, LOGON_CHECK_RESULT,
         logonserver::LogonServer::MakeCheckResult(logonserver::kTextAccountFree)},
    };
    const char* names[] = {"success", "types", "kinds", "stations", "servers", "list_finish", "finish"};
    for (size_t i = 0; i < logon.size(); ++i) {
        Bytes input;
        if (LogonInput(logon[i], &input)) {
            seeds.Put("logon_reply", names[i], input);
        }
    }
    Bytes input;
    if (LogonInput(refusals[0], &input)) {
        seeds.Put("logon_reply", "failure", input);
    }
    if (LogonInput(refusals[1], &input)) {
        seeds.Put("logon_reply", "check", input);
    }
    seeds.Put("socket_recv", "logon_guest", SocketStream(logon, 2));
    seeds.Put("socket_recv", "logon_failure", SocketStream({refusals[0]}, 0));
    // The tagged items after the fixed part of the user record.
    const Bytes& success = logon[0].data;
    if (success.size() > sizeof(CMD_GP_RequestLogonResult)) {
        seeds.Put("tagged_items", "logon_success",
                  Bytes(success.begin() + sizeof(CMD_GP_RequestLogonResult), success.end()));
    }
}

void WebSeeds(Seeds& seeds, uint16_t port) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(2, 0);
    struct Call {
        const char* name;
        const char* path;
        const char* form;  // null for a GET
        const char* target;
    };
    const Call calls[] = {
        {"adverts", "/UserAPi/MobileLoginAdList", "KindID=100", "json_reply"},
        {"adverts_none", "/UserAPi/MobileLoginAdList", "KindID=1", "json_reply"},
        {"msg_count", "/QiuMsg/GetMsgCount", nullptr, "json_reply"},
        {"kind_version", "/Server/GetGameKindVersion", "KindID=100", "json_reply"},
        {"exchange_record", "/UserAPi/MobileExchangeRecord", "UserID=1001", "json_reply"},
        {"advert_picture", "/Content/images/ad1.png", nullptr, "image"},
    };
    for (const Call& call : calls) {
        auto result = call.form != nullptr
                          ? client.Post(call.path, call.form, "application/x-www-form-urlencoded")
                          : client.Get(call.path);
        if (!result || result->status != 200) {
            std::fprintf(stderr, "fuzz seeds: %s did not answer\n", call.path);
            seeds.ok = false;
            continue;
        }
        seeds.Put(call.target, call.name, Bytes(result->body.begin(), result->body.end()));
    }
}

Bytes ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The targets that read files: real files of the resource root.
void FileSeeds(Seeds& seeds, const fs::path& resources) {
    seeds.Put("pathfile", "small_0", ReadFile(resources / "path/small/0.dat"));
    seeds.Put("pathfile", "special_29", ReadFile(resources / "path/special/29.dat"));
    seeds.Put("plist", "config_data", ReadFile(resources / "config_data.plist"));
    seeds.Put("plist", "font_chars", ReadFile(resources / "fonts/baikesm.plist"));
    Bytes font = {1, 0, 0};  // the font reader, no page clip
    const Bytes bytes = ReadFile(resources / "fonts/baike3.fnt");
    font.insert(font.end(), bytes.begin(), bytes.end());
    seeds.Put("text", "font_baike3", bytes.empty() ? Bytes() : font);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <fuzz folder> <resource root>\n", argv[0]);
        return 2;
    }
    eng::setLogToStderr(false);
    Seeds seeds;
    seeds.fuzz = argv[1];

    logonserver::LogonServer logon(logonserver::Options{});
    loopback::ToolServer tool(logon.accounts());
    loopback::WebServer web(logon.accounts());
    roomserver::Options roomOptions;
    roomOptions.bots = 4;
    roomOptions.sessions = gameserver::FishSessionFactory();
    roomserver::RoomServer room(logon.accounts(), roomOptions);
    loopback::MessageServer horns(logon.accounts());
    if (!logon.start(0) || !tool.start(0) || !web.start(0) || !room.start(0) || !horns.start(0)) {
        std::fprintf(stderr, "fuzz seeds: the servers did not start\n");
        return 1;
    }
    // The digest of "123456" for both passwords.
    char digest[CMD5Encrypt::kDigestTextLength + 1];
    CMD5Encrypt::EncryptData("123456", digest);
    const loopback::Account account = logon.accounts().create([&digest](loopback::Account& a) {
        a.serial = "fuzz-seeds";
        a.nickName = "seed";
        a.passwordDigest = digest;
        a.bankPasswordDigest = digest;
    });
    if (account.userId != kFuzzUser) {
        std::fprintf(stderr, "fuzz seeds: the account is user %u, the fuzz targets log on as %u\n",
                     account.userId, kFuzzUser);
        return 1;
    }
    LogonSeeds(seeds, logon, account);
    ToolSeeds(seeds, tool.port(), account);
    RoomSeeds(seeds, room.port(), account);
    GameSeeds(seeds, room.port(), account);
    HornSeeds(seeds, horns, logon.accounts(), account);
    WebSeeds(seeds, web.port());
    FileSeeds(seeds, argv[2]);
    ChatKitSeeds(seeds, fs::temp_directory_path() / ("hall-fuzz-seeds-kit-" + std::to_string(::getpid())));
    horns.stop();
    room.stop();
    web.stop();
    tool.stop();
    logon.stop();
    std::printf("fuzz seeds: %d written\n", seeds.written);
    return seeds.ok ? 0 : 1;
}
