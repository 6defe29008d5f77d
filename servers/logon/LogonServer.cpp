/*
 * Answers a client's logon requests and sends it the lists of game types, kinds, stations and
 * rooms. The constructor ties each request to a handler, and start loads the accounts before the
 * server listens. A handler first lets takeRequest or closeEarly decide whether to go on, then
 * reads its fields with FieldText and asks the account store. The logon handlers end in
 * sendFailure or in sendLogon, which sends the account and the lists in a fixed order. The Make
 * functions lay out the replies byte by byte through RecordWriter.
 */
#include "servers/logon/LogonServer.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "Common/Convert.h"
#include "GlobalDef/CMD_LogonServer.h"
#include "GlobalDef/GlobalField.h"
#include "Views/Scenes/Logonscene/LogonRules.h"

namespace logonserver {

namespace {

// Little-endian writes at fixed offsets of a record.
class RecordWriter {
public:
    // The record starts as zeros, so reserved bytes, unset fields and the padding behind short
    // texts need no writes of their own.
    explicit RecordWriter(size_t size) : m_bytes(size, 0) {}
    void u16(size_t offset, uint16_t value) { put(offset, &value, sizeof(value)); }
    void u32(size_t offset, uint32_t value) { put(offset, &value, sizeof(value)); }
    void i32(size_t offset, int32_t value) { put(offset, &value, sizeof(value)); }
    // A text cut to field - 1 bytes, NUL-padded.
    void text(size_t offset, size_t field, const std::string& value) {
        // Leaves at least one zero byte at the end of the field: in a field of 32, a text of 40
        // bytes is cut to 31. The field must be at least 1 long, or field - 1 wraps round.
        const size_t length = value.size() < field ? value.size() : field - 1;
        put(offset, value.data(), length);
    }
    // Appends a variable item behind everything written so far: the payload size, then the kind,
    // then the payload. The size does not count the header, so a reader steps on by
    // DESC_HEADER_SIZE plus size. The constructor's size must cover the whole fixed part, or the
    // first item would land inside it.
    void item(uint16_t kind, const void* data, uint16_t size) {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + DESC_HEADER_SIZE + size);
        std::memcpy(m_bytes.data() + at, &size, sizeof(size));
        std::memcpy(m_bytes.data() + at + 2, &kind, sizeof(kind));
        if (size > 0) {
            std::memcpy(m_bytes.data() + at + DESC_HEADER_SIZE, data, size);
        }
    }
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    // Copies the value as it lies in memory, so the little-endian layout relies on a little-endian
    // host. A write past the end makes the record grow instead of overrunning it.
    void put(size_t offset, const void* data, size_t size) {
        if (offset + size > m_bytes.size()) {
            m_bytes.resize(offset + size);
        }
        std::memcpy(m_bytes.data() + offset, data, size);
    }
    std::vector<uint8_t> m_bytes;
};

// A bounded text field of a request.
std::string FieldText(const std::vector<uint8_t>& data, size_t offset, size_t field) {
    // This check comes first because the subtraction below would wrap round for an offset past the
    // end.
    if (offset >= data.size()) {
        return std::string();
    }
    // The field is limited to what the packet holds: with 10 bytes of data, offset 4 and a field
    // of 32, only 6 bytes are looked at. The text ends at the first NUL, or at that limit if there
    // is none.
    const size_t room = data.size() - offset < field ? data.size() - offset : field;
    const char* start = reinterpret_cast<const char*>(data.data() + offset);
    return std::string(start, strnlen(start, room));
}

// Offsets of the requests' fields.
constexpr size_t kAccountsName = 4;
// The name field at 4 has the 32 bytes up to here. Logon and registration read the same two
// offsets.
constexpr size_t kAccountsDigest = 36;
// A quick logon carries the device serial in this field, not a password.
constexpr size_t kQuickPassword = 4;

}  // namespace

// The handlers capture this, so the server object must stay at one address for as long as they can
// run.
LogonServer::LogonServer(Options options) : m_options(std::move(options)) {
    m_server.on(LOGON_MAIN_REQUEST, LOGON_REQUEST_ACCOUNTS,
                [this](loopback::Server&, loopback::ConnectionId c, const loopback::Packet& p) {
                    onAccountsLogon(c, p);
                });
    m_server.on(
        LOGON_MAIN_REQUEST, LOGON_REQUEST_REGISTER,
        [this](loopback::Server&, loopback::ConnectionId c, const loopback::Packet& p) { onRegister(c, p); });
    m_server.on(LOGON_MAIN_REQUEST, LOGON_REQUEST_QUICK,
                [this](loopback::Server&, loopback::ConnectionId c, const loopback::Packet& p) {
                    onQuickLogon(c, p);
                });
    m_server.on(LOGON_MAIN_REQUEST, LOGON_REQUEST_CHANNEL,
                [this](loopback::Server&, loopback::ConnectionId c, const loopback::Packet& p) {
                    onChannelLogon(c, p);
                });
    m_server.on(LOGON_MAIN_LOGON, LOGON_CHECK_ACCOUNTS,
                [this](loopback::Server&, loopback::ConnectionId c, const loopback::Packet& p) {
                    onCheckAccounts(c, p);
                });
}

LogonServer::~LogonServer() {
    // Stopping here, in the destructor's body, comes before the accounts and options that the
    // handlers use are destroyed.
    stop();
}

bool LogonServer::start(uint16_t port) {
    // The accounts are loaded before the port opens, so no request can meet a store that is still
    // empty. A data folder that cannot be used keeps the server from starting.
    if (!m_accounts.open(m_options.dataFolder)) {
        return false;
    }
    return m_server.start(port);
}

void LogonServer::stop() {
    m_server.stop();
}

// With the flag set, the connection is closed without an answer. True tells the caller that the
// request is finished and nothing more may be sent.
bool LogonServer::closeEarly(loopback::ConnectionId connection) {
    if (!m_closeBeforeReply.load()) {
        return false;
    }
    m_server.close(connection);
    return true;
}

bool LogonServer::takeRequest(loopback::ConnectionId connection, const loopback::Packet& packet,
                              size_t size) {
    // The early close is tested before the size, so a connection that is to be dropped does not
    // get a failure text first.
    if (closeEarly(connection)) {
        return false;
    }
    // The size must match exactly; longer packets are refused like shorter ones. When false comes
    // back the client has been dealt with, and the handler only has to return.
    if (packet.data.size() != size) {
        sendFailure(connection, kTextBadRequest);
        return false;
    }
    return true;
}

void LogonServer::sendFailure(loopback::ConnectionId connection, const char* textUtf8) {
    m_server.send(connection, LOGON_MAIN_LOGON, LOGON_FAILURE, MakeLogonFailure(textUtf8));
}

// Lists go out from parent to child: kinds name a type, stations a kind, and rooms a kind and a
// station. Whoever reads them in turn therefore has each parent before its children. The empty
// list-finish message closes the lists.
void LogonServer::sendLogon(loopback::ConnectionId connection, const Account& account) {
    m_server.send(connection, LOGON_MAIN_LOGON, LOGON_SUCCESS, MakeLogonSuccess(account));
    m_server.send(connection, LOGON_MAIN_SERVER_LIST, LOGON_LIST_TYPE, MakeTypes());
    m_server.send(connection, LOGON_MAIN_SERVER_LIST, LOGON_LIST_KIND, MakeKinds());
    m_server.send(connection, LOGON_MAIN_SERVER_LIST, LOGON_LIST_STATION, MakeStations());
    m_server.send(connection, LOGON_MAIN_SERVER_LIST, LOGON_LIST_SERVER, MakeServers());
    m_server.send(connection, LOGON_MAIN_SERVER_LIST, LOGON_LIST_FINISH, nullptr, 0);
    // The flag holds back only the last message, so a client can be shown a logon that delivers
    // everything but never finishes.
    if (!m_skipFinish.load()) {
        m_server.send(connection, LOGON_MAIN_LOGON, LOGON_FINISH, nullptr, 0);
    }
}

void LogonServer::onAccountsLogon(loopback::ConnectionId connection, const loopback::Packet& packet) {
    if (!takeRequest(connection, packet, sizeof(CMD_GP_RequestAccountsLogon))) {
        return;
    }
    const std::string name = FieldText(packet.data, kAccountsName, LOGON_ACCOUNTS_LEN);
    const std::string digest = FieldText(packet.data, kAccountsDigest, LOGON_PASSWORD_LEN);
    // Only formal accounts are searched, so a guest's serial cannot be used as an account name
    // here.
    const std::optional<Account> account = m_accounts.find(name, false);
    if (!account) {
        sendFailure(connection, kTextUnknownAccount);
        return;
    }
    if (!AccountStore::DigestMatches(account->passwordDigest, digest)) {
        sendFailure(connection, kTextWrongPassword);
        return;
    }
    sendLogon(connection, *account);
}

void LogonServer::onRegister(loopback::ConnectionId connection, const loopback::Packet& packet) {
    // Registration uses the same record as the account logon, which is why the size and offsets
    // are shared.
    if (!takeRequest(connection, packet, sizeof(CMD_GP_RequestAccountsLogon))) {
        return;
    }
    const std::string name = FieldText(packet.data, kAccountsName, LOGON_ACCOUNTS_LEN);
    const std::string digest = FieldText(packet.data, kAccountsDigest, LOGON_PASSWORD_LEN);
    // The same name rule as the client's, checked again here: a name that
    // is not GB2312, not 4 to 16 letters, digits or ideographs, or a password
    // that is not a digest is refused.
    if (!logonrules::CheckAccountName(a2u(name.c_str())) || !AccountStore::IsDigest(digest)) {
        sendFailure(connection, kTextAccountRefused);
        return;
    }
    // Name check and insertion are one call under the store's lock; a separate find before it
    // would let two clients register the same name. The name also serves as the first nickname.
    if (!m_accounts.addAccountWithDigest(name, digest, name)) {
        sendFailure(connection, kTextAccountTaken);
        return;
    }
    // The account is read back because the store gives out its ids and start score. A successful
    // registration logs the player on directly, with no second request.
    if (const std::optional<Account> account = m_accounts.find(name, false)) {
        sendLogon(connection, *account);
    }
}

void LogonServer::onQuickLogon(loopback::ConnectionId connection, const loopback::Packet& packet) {
    if (!takeRequest(connection, packet, sizeof(CMD_GP_RequestQuickLogon))) {
        return;
    }
    const std::string serial = FieldText(packet.data, kQuickPassword, LOGON_PASSWORD_LEN);
    // The first logon with a serial creates the guest, and later ones find it again. No account
    // comes back for an empty serial or when a new guest could not be saved.
    const std::optional<Account> guest = m_accounts.guestFor(serial);
    if (!guest) {
        sendFailure(connection, kTextBadRequest);
        return;
    }
    sendLogon(connection, *guest);
}

void LogonServer::onChannelLogon(loopback::ConnectionId connection, const loopback::Packet& packet) {
    if (!takeRequest(connection, packet, sizeof(CMD_GP_RequestChannelLogon))) {
        return;
    }
    const std::string channel =
        FieldText(packet.data, offsetof(CMD_GP_RequestChannelLogon, szChannelID), LOGON_CHANNEL_ID_LEN);
    const std::string user =
        FieldText(packet.data, offsetof(CMD_GP_RequestChannelLogon, szChannelUserID), LOGON_CHANNEL_ID_LEN);
    if (channel.empty() || user.empty()) {
        sendFailure(connection, kTextChannelUnknown);
        return;
    }
    // A channel player is kept like a guest under its channel and user id;
    // a nickname the channel gives replaces the made-up one.
    std::optional<Account> account = m_accounts.guestFor(kChannelKeyPrefix + channel + ":" + user);
    const std::string nick =
        FieldText(packet.data, offsetof(CMD_GP_RequestChannelLogon, szNickName), LOGON_NICKNAME_LEN);
    // An unchanged nickname is skipped, which spares the store an update at each logon.
    if (account && !nick.empty() && account->nickName != nick) {
        m_accounts.update(account->userId, [&nick](Account& a) {
            a.nickName = nick;
            return true;
        });
        // The account held here is a copy taken before the change, so it is read again for the
        // reply to carry the new nickname.
        account = m_accounts.findById(account->userId);
    }
    if (!account) {
        sendFailure(connection, kTextBadRequest);
        return;
    }
    sendLogon(connection, *account);
}

void LogonServer::onCheckAccounts(loopback::ConnectionId connection, const loopback::Packet& packet) {
    if (closeEarly(connection)) {
        return;
    }
    // No size is checked here because FieldText copes with any length; an empty packet gives an
    // empty name, which is answered as free.
    const std::string name = FieldText(packet.data, 0, LOGON_ACCOUNTS_LEN);
    // The answer reserves nothing: another client may take the name before the registration
    // arrives, so onRegister has to test it again.
    const bool taken = !name.empty() && m_accounts.find(name, false).has_value();
    m_server.send(connection, LOGON_MAIN_LOGON, LOGON_CHECK_RESULT,
                  MakeCheckResult(taken ? kTextAccountTaken : kTextAccountFree));
}

// ---- Records ------------------------------------------------------------------

std::vector<uint8_t> LogonServer::MakeLogonSuccess(const Account& account) {
    RecordWriter record(sizeof(CMD_GP_RequestLogonResult));
    record.u16(0, account.faceId);
    record.bytes()[4] = account.gender;
    record.bytes()[5] = account.memberOrder;  // VIP level
    record.u32(8, account.userId);
    record.u32(12, account.gameId);
    record.u32(16, account.experience);
    record.i32(32, account.score);
    record.i32(36, account.tickets);
    // A guest's name is its serial or channel key, so the field stays empty instead of showing it.
    record.text(40, LOGON_ACCOUNTS_LEN, account.guest ? std::string() : account.accounts);
    record.i32(76, account.bankScore);
    const std::string& nick = account.nickName;
    // A nickname shorter than the limit travels with its NUL, hence the + 1; a longer one is cut
    // at LOGON_NICKNAME_LEN bytes.
    record.item(
        DESC_NICKNAME, nick.data(),
        static_cast<uint16_t>(nick.size() < LOGON_NICKNAME_LEN ? nick.size() + 1 : LOGON_NICKNAME_LEN));
    record.item(DESC_PASSWORD_HASH, account.passwordDigest.c_str(),
                static_cast<uint16_t>(account.passwordDigest.size() + 1));
    const int32_t guest = account.guest ? 1 : 0;
    record.item(DESC_GUEST_FLAG, &guest, sizeof(guest));
    // Daily gifts left and whether today's is taken, as the tool server keeps them.
    const uint32_t gift[2] = {static_cast<uint32_t>(account.payGiftCount), account.payGiftTaken ? 1u : 0u};
    record.item(DESC_PAY_GIFT, gift, sizeof(gift));
    // bytes() returns a reference to the member, so without the move the whole record would be
    // copied.
    return std::move(record.bytes());
}

std::vector<uint8_t> LogonServer::MakeLogonFailure(const char* textUtf8) {
    const std::string text = u2a(textUtf8);
    // The size comes from the converted text, whose length differs from the UTF-8 one. With room
    // for the NUL, text() never cuts the message: 8 converted bytes need 9 after the offset.
    RecordWriter record(LOGON_FAILURE_TEXT_OFFSET + text.size() + 1);
    record.text(LOGON_FAILURE_TEXT_OFFSET, text.size() + 1, text);
    return std::move(record.bytes());
}

std::vector<uint8_t> LogonServer::MakeCheckResult(const char* textUtf8) {
    // Unlike the failure record, this one has a fixed size, so a long text is cut to fit and still
    // ends in a NUL.
    RecordWriter record(LOGON_CHECK_RESULT_SIZE);
    record.text(LOGON_CHECK_RESULT_TEXT_OFFSET, LOGON_CHECK_RESULT_SIZE - LOGON_CHECK_RESULT_TEXT_OFFSET,
                u2a(textUtf8));
    return std::move(record.bytes());
}

std::vector<uint8_t> LogonServer::MakeTypes() {
    // Types 1 and 2.
    RecordWriter records(2 * LOGON_TYPE_RECORD_SIZE);
    records.u16(2, 1);
    records.u16(LOGON_TYPE_RECORD_SIZE + 2, 2);
    return std::move(records.bytes());
}

std::vector<uint8_t> LogonServer::MakeKinds() {
    struct Kind {
        uint16_t typeID;
        uint16_t kindID;
        uint32_t online;
    };
    // The fishing game under type 1; a kind under type 9, which does not
    // exist; another game under type 2.
    const Kind kinds[] = {{1, 100, 37}, {9, 101, 5}, {2, 200, 11}};
    // The size follows the table, so a new row needs no other change here.
    RecordWriter records(sizeof(kinds) / sizeof(kinds[0]) * LOGON_KIND_RECORD_SIZE);
    size_t at = 0;
    for (const Kind& k : kinds) {
        records.u16(at + 2, k.typeID);
        records.u16(at + 4, k.kindID);
        records.u32(at + 12, k.online);
        at += LOGON_KIND_RECORD_SIZE;
    }
    return std::move(records.bytes());
}

std::vector<uint8_t> LogonServer::MakeStations() {
    RecordWriter records(LOGON_STATION_RECORD_SIZE);
    // Kind 100 must match the kind in MakeKinds, and station 1 the station named by a room;
    // changing one id alone would cut the rooms off from their parents.
    records.u16(2, 100);  // kind
    records.u16(4, 0);    // directly under the kind
    records.u16(6, 1);    // station 1
    return std::move(records.bytes());
}

const std::vector<RoomRecord>& LogonServer::Rooms() {
    // The table is built on the first call and shared afterwards, so the reference stays valid.
    // The rows marked as left out are still sent by MakeServers; dropping them is up to the
    // receiver.
    static const std::vector<RoomRecord> rooms = {
        {100, 1, 0, 0, 2, 12, 0, "新手渔场"},  {100, 2, 1, 1, 256, 3, 1000, "比赛渔场"},
        {100, 3, 0, 0, 3, 0, 0, "维护渔场"},    // unknown room type: left out
        {200, 4, 0, 0, 2, 0, 0, "其它游戏"},    // another kind: left out
        {100, 5, 7, 0, 2, 0, 0, "无站点渔场"},  // under a missing station: left out
    };
    return rooms;
}

std::vector<uint8_t> LogonServer::MakeServers() const {
    const std::vector<RoomRecord>& rooms = Rooms();
    RecordWriter records(rooms.size() * LOGON_SERVER_RECORD_SIZE);
    size_t at = 0;
    for (const RoomRecord& room : rooms) {
        records.u16(at + 2, room.kindID);
        records.u16(at + 4, room.serverID);
        records.u16(at + 6, room.stationID);
        // Rooms differ from the base port by their offset: base 9000 with offset 1 gives 9001. The
        // sum is cut to 16 bits, so the base must leave room for the largest offset.
        records.u16(at + 8, static_cast<uint16_t>(m_options.roomPort + room.portOffset));
        records.u32(at + 12, m_options.roomAddress);
        records.u32(at + 24, room.onlineCount);
        // The name may fill the bytes from 28 up to the type field at 94, that is 66 bytes with at
        // least one NUL, so it cannot run into the type.
        records.text(at + 28, 94 - 28, u2a(room.nameUtf8));
        records.u16(at + 94, room.serverType);
        records.i32(at + 108, room.minEnterScore);
        at += LOGON_SERVER_RECORD_SIZE;
    }
    return std::move(records.bytes());
}

}  // namespace logonserver
