// The loopback logon server: answers the hall's logon requests (account,
// guest, registration, account-name check) from the account store it shares
// with the tool and web servers, and
// sends the user record, the server list and the finish. The server list
// points at the loopback room server and also holds records the client must
// leave out (a kind under an unknown type, a room of another kind, a room of
// an unknown type, a room under a missing station).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "servers/base/LoopbackServer.h"
#include "servers/common/AccountStore.h"

namespace logonserver {

using loopback::Account;
using loopback::AccountStore;

struct Options {
    // The data folder of the account store shared with the tool and web
    // servers; empty keeps the accounts in memory.
    std::string dataFolder;
    // The room servers the list points at: IPv4 in network byte order and
    // the first port (the match room takes the next one).
    uint32_t roomAddress = 0x0100007F;  // 127.0.0.1
    uint16_t roomPort = 0;
};

// Failure texts (UTF-8; sent in GB2312).
inline constexpr const char* kTextWrongPassword = "密码错误，请重新输入!";
inline constexpr const char* kTextUnknownAccount = "帐号不存在，请先注册!";
inline constexpr const char* kTextBadRequest = "登录数据有误!";
inline constexpr const char* kTextAccountTaken = "帐号已被注册!";
inline constexpr const char* kTextAccountFree = "帐号可以使用";
inline constexpr const char* kTextChannelUnknown = "渠道帐号信息有误!";
inline constexpr const char* kTextAccountRefused = "帐号为4~16个字母,数字或汉字组成!";
// Where a channel player's account is kept: its device field holds
// "channel:<channel id>:<channel user id>".
inline constexpr const char* kChannelKeyPrefix = "channel:";

// The rooms of the list, as the servers send them.
struct RoomRecord {
    uint16_t kindID;
    uint16_t serverID;
    uint16_t stationID;
    uint16_t portOffset;  // added to Options::roomPort
    uint16_t serverType;
    uint32_t onlineCount;
    int32_t minEnterScore;
    const char* nameUtf8;
};

class LogonServer {
public:
    explicit LogonServer(Options options);
    ~LogonServer();
    LogonServer(const LogonServer&) = delete;
    LogonServer& operator=(const LogonServer&) = delete;

    // Opens the store and listens (0 = ephemeral). False when the data
    // folder cannot be used or the port cannot be bound.
    bool start(uint16_t port);
    void stop();
    uint16_t port() const { return m_server.port(); }

    AccountStore& accounts() { return m_accounts; }
    // The transport under the server (fault injection, the frame log).
    loopback::Server& transport() { return m_server; }
    // Close each connection as soon as its request arrives, without a reply.
    void setCloseBeforeReply(bool close) { m_closeBeforeReply.store(close); }
    // Send the result and the list but leave out the finish.
    void setSkipFinish(bool skip) { m_skipFinish.store(skip); }

    // ---- What goes on the wire (also used by the tests) --------------------
    static std::vector<uint8_t> MakeLogonSuccess(const Account& account);
    static std::vector<uint8_t> MakeLogonFailure(const char* textUtf8);
    static std::vector<uint8_t> MakeCheckResult(const char* textUtf8);
    std::vector<uint8_t> MakeServers() const;
    static std::vector<uint8_t> MakeTypes();
    static std::vector<uint8_t> MakeKinds();
    static std::vector<uint8_t> MakeStations();
    static const std::vector<RoomRecord>& Rooms();

private:
    void onAccountsLogon(loopback::ConnectionId connection, const loopback::Packet& packet);
    void onRegister(loopback::ConnectionId connection, const loopback::Packet& packet);
    void onQuickLogon(loopback::ConnectionId connection, const loopback::Packet& packet);
    void onChannelLogon(loopback::ConnectionId connection, const loopback::Packet& packet);
    void onCheckAccounts(loopback::ConnectionId connection, const loopback::Packet& packet);
    bool closeEarly(loopback::ConnectionId connection);
    // A logon request goes on to be served: the link was not closed early and
    // the request is `size` bytes (a failure is sent otherwise).
    bool takeRequest(loopback::ConnectionId connection, const loopback::Packet& packet, size_t size);
    void sendFailure(loopback::ConnectionId connection, const char* textUtf8);
    void sendLogon(loopback::ConnectionId connection, const Account& account);

    Options m_options;
    AccountStore m_accounts;
    loopback::Server m_server;
    std::atomic<bool> m_closeBeforeReply{false};
    std::atomic<bool> m_skipFinish{false};
};

}  // namespace logonserver
