/*
 * Runs the horn protocol through three packet handlers and a close handler, registered on m_server
 * by the constructor. A logon stores a Session in the connection's state and adds the connection
 * to m_loggedOn; the horn handler reads the first to know whom to charge, and sendToAll reads the
 * second to know whom to reach. Paid horns and broadcast() both build their record with NewResult
 * and leave through sendToAll. m_mutex guards m_loggedOn and is released before anything is sent.
 */
#include "servers/message/MessageServer.h"

#include <any>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "GameChat/ChatRules.h"
#include "engine/base/Log.h"

namespace loopback {
namespace {

constexpr const char* kTag = "message-server";
constexpr const char* kTextNoScore = "您的秋豆不足,发送大喇叭需要3W秋豆!";
constexpr uint32_t kRefused = 1;

// The session of one connection: the account it logged on as.
struct Session {
    uint32_t userId = 0;
};

// Takes text already in GB; UTF-8 callers convert with u2a first.
CMD_GL_SendMsg_Result NewResult(uint32_t result, const std::string& senderGb, const std::string& textGb,
                                uint32_t kind) {
    CMD_GL_SendMsg_Result record;
    std::memset(&record, 0, sizeof(record));
    record.dwResult = result;
    record.dwMsgKind = kind;
    // The cut stops one byte short of the field, so the zero left by memset still ends the string.
    const std::string sender = chatrules::CutGb(senderGb, sizeof(record.szSendUser) - 1);
    std::memcpy(record.szSendUser, sender.data(), sender.size());
    const std::string text = chatrules::CutGb(textGb, sizeof(record.szMessage) - 1);
    std::memcpy(record.szMessage, text.data(), text.size());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 (124, 2) is stored as 2024, 3. The
    // weekday sits between month and day.
    record.wTime[0] = static_cast<uint16_t>(local.tm_year + 1900);
    record.wTime[1] = static_cast<uint16_t>(local.tm_mon + 1);
    record.wTime[2] = static_cast<uint16_t>(local.tm_wday);
    record.wTime[3] = static_cast<uint16_t>(local.tm_mday);
    record.wTime[4] = static_cast<uint16_t>(local.tm_hour);
    record.wTime[5] = static_cast<uint16_t>(local.tm_min);
    record.wTime[6] = static_cast<uint16_t>(local.tm_sec);
    return record;
}

}  // namespace

MessageServer::MessageServer(AccountStore& store) : m_store(store) {
    installHandlers();
}

void MessageServer::signOfLife(ConnectionId connection, uint16_t sub) {
    if (m_answerDelayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_answerDelayMs));
    }
    m_server.send(connection, HORN_MAIN_LOBBY_MSG, sub, nullptr, 0);
}

void MessageServer::installHandlers() {
    m_server.on(HORN_MAIN_LOBBY_MSG, HORN_LOGON, [this](Server& s, ConnectionId c, const Packet& p) {
        CMD_GL_Logon logon;
        // An exact size match keeps the copy below from reading past the packet or leaving fields
        // unset.
        if (p.data.size() != sizeof(logon)) {
            s.close(c);
            return;
        }
        std::memcpy(&logon, p.data.data(), sizeof(logon));
        const std::optional<Account> account = m_store.findById(logon.dwUserID);
        if (!account || account->gameId != logon.dwGameID) {
            ENG_LOGW(kTag, "logon of an unknown user %u refused", logon.dwUserID);
            s.close(c);
            return;
        }
        s.state(c)->emplace<Session>(Session{account->userId});
        {
            // The lock ends with this block because signOfLife may sleep, which would hold up
            // sendToAll and loggedOnCount.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_loggedOn.insert(c);
        }
        signOfLife(c, HORN_LOGON);
    });
    m_server.on(HORN_MAIN_LOBBY_MSG, HORN_HEARTBEAT,
                [this](Server&, ConnectionId c, const Packet&) { signOfLife(c, HORN_HEARTBEAT); });
    m_server.on(HORN_MAIN_LOBBY_MSG, HORN_MSG, [this](Server& s, ConnectionId c, const Packet& p) {
        // The pointer form of any_cast gives null instead of throwing when no logon has stored a
        // Session.
        const auto* session = std::any_cast<Session>(s.state(c));
        CMD_GL_SendMsg message;
        if (session == nullptr || p.data.size() != sizeof(message)) {
            return;
        }
        std::memcpy(&message, p.data.data(), sizeof(message));
        const std::string text = FieldText(message.szMessage, sizeof(message.szMessage));
        if (text.empty()) {
            return;
        }
        // Test and charge share one update, so the score tested is the one reduced: 30000 passes
        // and leaves 0, 29999 returns false and is refused.
        const bool paid = m_store.update(session->userId, [](Account& a) {
            if (a.score < kHornCost) {
                return false;
            }
            a.score -= kHornCost;
            return true;
        });
        const std::optional<Account> account = m_store.findById(session->userId);
        if (!paid || !account) {
            const CMD_GL_SendMsg_Result refusal = NewResult(kRefused, "", u2a(kTextNoScore), 0);
            s.send(c, HORN_MAIN_LOBBY_MSG, HORN_MSG, &refusal, sizeof(refusal));
            return;
        }
        sendToAll(NewResult(0, account->nickName, text, HORN_KIND_MESSAGE));
    });
    m_server.onClosed([this](Server&, ConnectionId c) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Erasing does nothing for a connection that never logged on.
        m_loggedOn.erase(c);
    });
}

size_t MessageServer::sendToAll(const CMD_GL_SendMsg_Result& record) {
    // Sending from a copy keeps slow sends from blocking logons and closes on the mutex; a send
    // that fails is just not counted.
    std::set<ConnectionId> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        targets = m_loggedOn;
    }
    size_t sent = 0;
    for (ConnectionId c : targets) {
        sent += m_server.send(c, HORN_MAIN_LOBBY_MSG, HORN_MSG, &record, sizeof(record)) ? 1 : 0;
    }
    return sent;
}

size_t MessageServer::broadcast(const std::string& senderUtf8, const std::string& textUtf8, uint32_t kind) {
    return sendToAll(NewResult(0, u2a(senderUtf8.c_str()), u2a(textUtf8.c_str()), kind));
}

size_t MessageServer::loggedOnCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loggedOn.size();
}

}  // namespace loopback
