/*
 * Acts as a voice and chat service inside the process, with local people in place of a network.
 * Calls change the member tables (users, friends, blocked ids, conversations, the channel) and
 * queue reports for a KitListener. onPump() is the clock: it counts m_pumps, runs the actions set
 * aside by later() and ends playback, and recordings are measured in the same pumps. cpLogin()
 * comes first, since sends and messages from other people are refused without m_me. Voice files
 * live in one folder, and a given path has to resolve to a file there before it is played or sent.
 */
#include "platform/LocalVoiceKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/services/Files.h"
#include "platform/PlatformConstants.h"

namespace platform {
namespace {

constexpr const char* kTag = "kit";
constexpr int kSent = 0;
constexpr int kFailed = 5;
constexpr int kFileReady = 5;
constexpr int kFileError = 3;

// The header of a PCM WAV file (little-endian, as stored).
struct WavHeader {
    char riff[4];
    // Counts what follows this field, so a file with 100 data bytes stores 136: the 44-byte header
    // less its first 8 bytes, plus the data.
    uint32_t riffSize;
    char wave[4];
    char fmt[4];
    uint32_t fmtSize;
    uint16_t format;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t byteRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    char data[4];
    uint32_t dataSize;
};
static_assert(sizeof(WavHeader) == 44, "WAV header layout");

// Accepts a name when it means an entry directly in the folder it is appended to: "record_1.wav"
// passes, "a/b.wav" fails on the slash and ".." is refused by itself. An empty name is refused, as
// it would mean the folder.
bool plainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

int64_t nowSeconds() {
    return eng::Director::shared().getWallTime().seconds;
}

uint64_t pumpsFor(uint32_t ms) {
    // Rounds up, so that playback is not ended early: at 60 pumps a second, 1510 ms would give
    // (90600 + 999) / 1000 = 91 pumps, not 90. The product is taken in 64 bits, as a long duration
    // could overflow 32.
    return (uint64_t(ms) * kKitPumpsPerSecond + 999) / 1000;
}

}  // namespace

bool writeVoiceFile(const std::string& path, uint32_t durationMs) {
    // The file holds a generated 440 Hz tone of the asked length. In 8-bit mono a sample is one
    // byte, so the sample count is also the data size and the byte rate equals the sample rate. At
    // 8000 samples a second, 1500 ms would give 12000 samples and a file of 12044 bytes.
    const uint32_t samples = uint32_t(uint64_t(durationMs) * kVoiceSampleRate / 1000);
    WavHeader header{};
    std::memcpy(header.riff, "RIFF", 4);
    header.riffSize = 36 + samples;
    std::memcpy(header.wave, "WAVE", 4);
    std::memcpy(header.fmt, "fmt ", 4);
    header.fmtSize = 16;
    header.format = 1;
    header.channels = 1;
    header.sampleRate = kVoiceSampleRate;
    header.byteRate = kVoiceSampleRate;
    header.blockAlign = 1;
    header.bitsPerSample = 8;
    std::memcpy(header.data, "data", 4);
    header.dataSize = samples;
    std::vector<uint8_t> bytes(sizeof(header) + samples);
    std::memcpy(bytes.data(), &header, sizeof(header));
    for (uint32_t i = 0; i < samples; ++i) {
        const double t = double(i) / kVoiceSampleRate;
        // Swings by 24 around 128, the silent level of unsigned 8-bit WAV, so the bytes stay
        // between 104 and 152.
        bytes[sizeof(header) + i] = uint8_t(128 + 24 * std::sin(2.0 * M_PI * 440.0 * t));
    }
    return eng::Files::shared().writeBytesAtomic(path, bytes.data(), bytes.size());
}

uint32_t voiceFileDurationMs(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!eng::Files::shared().readBytes(path, &bytes) || bytes.size() < sizeof(WavHeader)) {
        return 0;
    }
    WavHeader header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    // The size test above keeps the subtraction from wrapping. A truncated file, a zero byte rate
    // or a data chunk that does not directly follow the format fields gives 0; writeVoiceFile()
    // writes the layout expected here.
    if (std::memcmp(header.riff, "RIFF", 4) != 0 || std::memcmp(header.data, "data", 4) != 0 ||
        header.byteRate == 0 || header.dataSize > bytes.size() - sizeof(header)) {
        return 0;
    }
    return uint32_t(uint64_t(header.dataSize) * 1000 / header.byteRate);
}

LocalVoiceKit::LocalVoiceKit() {
    // The local users met on the desktop.
    addLocalUser({20001, "Angler", "1", true});
    addLocalUser({20002, "Captain", "2", true});
    addLocalUser({20003, "Harpooner", "3", false});
}

// ---- Other people ----------------------------------------------------------------

namespace {
constexpr uint32_t kPirate = 20004;
constexpr uint32_t kMermaid = 20005;
constexpr int kUnread = 1;
}  // namespace

std::vector<uint32_t> LocalVoiceKit::localUserIds() const {
    std::vector<uint32_t> ids;
    for (const auto& [uid, user] : m_users) {
        if (!m_me || uid != m_me->uid) {
            ids.push_back(uid);
        }
    }
    return ids;
}

uint32_t LocalVoiceKit::answerer(uint32_t not1) const {
    for (uint32_t uid : m_friends) {
        if (uid != not1) {
            return uid;
        }
    }
    const std::vector<uint32_t> ids = localUserIds();
    return ids.empty() ? 0 : ids.front();
}

void LocalVoiceKit::later(uint64_t pumps, std::function<void()> action) {
    // The due time is absolute: later(5, ...) at pump 100 is due at 105 and runs in the onPump()
    // that raises the count to 105. With 0 pumps the action waits for the next onPump().
    m_later.push_back({m_pumps + pumps, std::move(action)});
}

KitMessage LocalVoiceKit::peerMessage(uint32_t from, uint32_t to, int kind, const std::string& text) {
    KitMessage message;
    // The same counter numbers the player's own messages, so ids rise in the order messages are
    // made; getNotifymsg() relies on this to sort conversations by time.
    message.id = m_nextMessageId++;
    message.kind = kind;
    message.senderId = from;
    message.otherId = to;
    message.time = nowSeconds();
    message.text = text;
    message.status = kUnread;
    return message;
}

std::optional<KitFilePath> LocalVoiceKit::peerVoiceFile(uint32_t durationMs) {
    if (m_voiceFolder.empty()) {
        start();
    }
    // A generated name in the kit's own folder.
    const std::string path = m_voiceFolder + "peer_" + std::to_string(++m_peerVoices) + ".wav";
    if (!writeVoiceFile(path, durationMs)) {
        ENG_LOGE(kTag, "cannot write the voice %s", path.c_str());
        return std::nullopt;
    }
    return voiceFile(path);
}

void LocalVoiceKit::keepFriendMessage(uint32_t uid, KitMessage& message) {
    // The message comes by reference because its index is filled in here. Callers have to keep it
    // before they copy it into a report, or the listener would get it without its position.
    auto& chat = m_chats[uid];
    message.index = int(chat.size()) + 1;  // the position, counted from the oldest
    chat.push_back(message);
    if (chat.size() > kKeptMessages) {
        chat.erase(chat.begin());
    }
}

void LocalVoiceKit::keepChannelMessage(const KitMessage& message) {
    m_channel.push_back(message);
    if (m_channel.size() > kKeptMessages) {
        m_channel.erase(m_channel.begin());
    }
}

bool LocalVoiceKit::peerChannelText(uint32_t uid, const std::string& text) {
    // Refused, with nothing stored or reported, when nobody is logged in or the sender is unknown
    // or is the player. The report captures its own copy of the message, so it does not depend on
    // the history, which may be trimmed before the listener runs.
    if (!m_me || !knownUser(uid) || uid == m_me->uid) {
        return false;
    }
    const KitMessage message = peerMessage(uid, 0, 0, text);
    keepChannelMessage(message);
    queue(KitReport::ChannelChat, [message](KitListener& l) { l.onChannelChat(message); });
    return true;
}

bool LocalVoiceKit::peerChannelVoice(uint32_t uid, uint32_t durationMs) {
    if (!m_me || !knownUser(uid) || uid == m_me->uid) {
        return false;
    }
    KitMessage message = peerMessage(uid, 0, 2, {});
    message.durationMs = durationMs;
    message.voice = peerVoiceFile(durationMs);
    message.unplayed = true;
    keepChannelMessage(message);
    queue(KitReport::ChannelChat, [message](KitListener& l) { l.onChannelChat(message); });
    return true;
}

bool LocalVoiceKit::peerFriendText(uint32_t uid, const std::string& text) {
    // A blocked person's message is refused before it is stored, so it neither counts as unread
    // nor turns up in the conversation later.
    if (!m_me || !knownUser(uid) || uid == m_me->uid || m_black.count(uid)) {
        return false;
    }
    KitMessage message = peerMessage(uid, m_me->uid, 0, text);
    keepFriendMessage(uid, message);
    ++m_unread[uid];
    queue(KitReport::FriendChat, [message](KitListener& l) { l.onFriendChat(message); });
    return true;
}

bool LocalVoiceKit::peerFriendVoice(uint32_t uid, uint32_t durationMs) {
    if (!m_me || !knownUser(uid) || uid == m_me->uid || m_black.count(uid)) {
        return false;
    }
    KitMessage message = peerMessage(uid, m_me->uid, 2, {});
    message.durationMs = durationMs;
    message.voice = peerVoiceFile(durationMs);
    message.unplayed = true;
    keepFriendMessage(uid, message);
    ++m_unread[uid];
    queue(KitReport::FriendChat, [message](KitListener& l) { l.onFriendChat(message); });
    return true;
}

bool LocalVoiceKit::peerFriendRequest(uint32_t uid, const std::string& greeting) {
    if (!m_me || !knownUser(uid) || uid == m_me->uid || m_black.count(uid)) {
        return false;
    }
    m_requests.insert(uid);
    const KitUserInfo user = userInfo(uid);
    queue(KitReport::FriendRequest, [user, greeting](KitListener& l) { l.onFriendRequest(user, greeting); });
    return true;
}

bool LocalVoiceKit::peerCloudMessage(uint32_t uid, const std::string& text) {
    if (!m_me || !knownUser(uid) || uid == m_me->uid) {
        return false;
    }
    KitMessage message = peerMessage(uid, m_me->uid, 0, text);
    // Stored before the notice is queued, so a listener that reads the conversation on the notice
    // finds the message there. The count is raised as it is copied, so it already includes this
    // message.
    keepFriendMessage(uid, message);
    KitCloudMessage notice;
    notice.senderId = uid;
    notice.unreadCount = ++m_unread[uid];
    notice.payload = 2;
    notice.sourceName = "P2P";
    notice.payloadSender = uid;
    notice.time = message.time;
    notice.text = text;
    queue(KitReport::CloudMessage, [notice](KitListener& l) { l.onCloudMessage(notice); });
    return true;
}

bool LocalVoiceKit::peerSetInfo(uint32_t uid, const std::string& nickname) {
    if (!knownUser(uid)) {
        return false;
    }
    m_users[uid].nickname = nickname;
    const KitUserInfo user = userInfo(uid);
    queue(KitReport::UserSetInfoNotice, [user](KitListener& l) { l.onUserSetInfoNotice(user); });
    return true;
}

bool LocalVoiceKit::peerGroupInvite(uint32_t uid, uint32_t groupId) {
    if (!m_me || !knownUser(uid)) {
        return false;
    }
    queue(KitReport::GroupInvite, [uid, groupId](KitListener& l) { l.onGroupInvite(groupId, uid); });
    return true;
}

void LocalVoiceKit::seedPeople() {
    // People are added first, as the peer methods refuse unknown ids. The channel and chat seeds
    // are skipped when there is already history, so a second login does not repeat them, while the
    // delayed requests below are scheduled again.
    addLocalUser({kPirate, "Pirate", "4", true});
    addLocalUser({kMermaid, "Mermaid", "5", true});
    m_friends.insert(20001);
    m_friends.insert(20002);
    m_black.insert(kPirate);
    if (m_channel.empty()) {
        peerChannelText(20001, "大家好,今天手气不错!");
        peerChannelText(20002, "有人组队去高级场吗?");
        peerChannelVoice(20002, 1500);
        peerChannelText(kMermaid, "新人报到,请多关照~");
    }
    // The lookup leaves an empty conversation behind when there was none, and it stays empty if
    // the player logged in as 20001, since nobody can write to himself. The methods that read
    // m_chats treat empty and missing alike.
    if (m_chats[20001].empty()) {
        peerFriendText(20001, "在吗?一起打鱼去!");
        peerFriendVoice(20001, 2300);
    }
    later(kSeedRequestPumps, [this] {
        peerFriendRequest(20003, "hello");
        peerCloudMessage(20002, "昨晚的比赛你拿了第几?");
        peerSetInfo(20001, "Angler");
        peerGroupInvite(kMermaid, 1);
    });
}

void LocalVoiceKit::configure(int type, const std::string& value, const std::string& second) {
    switch (type) {
        case 0:
            m_appId = value;
            break;
        case 2: {
            std::string dir = value;
            if (!dir.empty() && dir.back() != '/') {
                dir += '/';
            }
            // Files are looked up in the current folder alone, so set it before start() and before
            // the first recording; those made under an earlier folder are no longer found. The
            // folder is created in start(), not here, and start() keeps one that is already set.
            m_voiceFolder = dir + kVoiceFolder;
            break;
        }
        default:
            break;  // the kit's own tuning; nothing to do in the process
    }
}

bool LocalVoiceKit::start() {
    if (m_voiceFolder.empty()) {
        m_voiceFolder = eng::Files::shared().writablePath() + kVoiceFolder;
    }
    std::error_code error;
    std::filesystem::create_directories(m_voiceFolder, error);
    m_started = true;
    ENG_LOGI(kTag, "local kit started (application %s)", m_appId.c_str());
    return true;
}

// ---- Player ------------------------------------------------------------------

int LocalVoiceKit::cpLogin(const std::string& uid, const std::string& nickname, const std::string& level,
                           const std::string& vip, int sex, const std::string& iconUrl,
                           const std::string& ext) {
    // At most ten digits keep std::stoull within its range, and the comparison with UINT32_MAX
    // then removes what 32 bits cannot hold: "4294967296" has ten digits but is refused, as are
    // "0" and an empty text. A refused login reports -1 and leaves an earlier player in place.
    const bool digits = !uid.empty() && uid.size() <= 10 &&
                        std::all_of(uid.begin(), uid.end(), [](char c) { return c >= '0' && c <= '9'; });
    const uint64_t value = digits ? std::stoull(uid) : 0;
    if (!digits || value == 0 || value > UINT32_MAX) {
        queue(KitReport::CpLogin, [](KitListener& l) { l.onCpLogin(-1); });
        return -1;
    }
    KitUserInfo me{uint32_t(value), nickname, level, true};
    // Set before seedPeople(), whose messages are refused without a player. If the id is that of a
    // local user, the player's entry replaces it in m_users. The login reports are queued ahead of
    // the people's first messages.
    m_me = me;
    m_users[me.uid] = me;
    queue(KitReport::CpLogin, [](KitListener& l) { l.onCpLogin(0); });
    queue(KitReport::KitLogin, [me](KitListener& l) { l.onKitLogin(0, me.uid); });
    queue(KitReport::ChannelLogin, [](KitListener& l) { l.onChannelLogin(0, 0); });
    if (m_people) {
        seedPeople();
    }
    return 0;
}

void LocalVoiceKit::cpLogout() {
    if (m_me) {
        m_users[m_me->uid].online = false;
    }
    m_me.reset();
    stopPlay();
}

// ---- Messages ------------------------------------------------------------------

KitMessage LocalVoiceKit::makeMessage(uint32_t other, const std::string& text) {
    KitMessage message;
    message.id = m_nextMessageId++;
    // Without a player the sender is 0, and sendChannel() or sendFriend() then turns the message
    // into a failure report, overwriting the status set below.
    message.senderId = m_me ? m_me->uid : 0;
    message.otherId = other;
    message.time = nowSeconds();
    message.text = text;
    message.status = kSent;
    return message;
}

KitMessage LocalVoiceKit::makeVoiceMessage(uint32_t other, const std::string& path, uint32_t durationMs) {
    KitMessage message = makeMessage(other, {});
    message.kind = 2;
    message.durationMs = durationMs;
    // Empty when the path does not lead to an existing file in the kit's folder; the send methods
    // count a voice message without a voice as failed.
    message.voice = voiceFile(path);
    return message;
}

std::string LocalVoiceKit::ownVoiceFile(const std::string& pathOrId) const {
    if (m_voiceFolder.empty()) {
        return {};
    }
    std::string name = pathOrId;
    // Takes a full path inside the folder or the bare file name: with the folder "/v/", both
    // "/v/record_1.wav" and "record_1.wav" give "/v/record_1.wav". A path elsewhere keeps its
    // slash and fails plainFileName(), and the caller gets an empty text.
    if (name.compare(0, m_voiceFolder.size(), m_voiceFolder) == 0) {
        name = name.substr(m_voiceFolder.size());
    }
    if (!plainFileName(name)) {
        return {};
    }
    return m_voiceFolder + name;
}

std::optional<KitFilePath> LocalVoiceKit::voiceFile(const std::string& path) const {
    const std::string own = ownVoiceFile(path);
    if (own.empty() || !eng::Files::shared().exists(own)) {
        return std::nullopt;
    }
    return KitFilePath{own.substr(m_voiceFolder.size()), kFileReady, own};
}

void LocalVoiceKit::sendChannel(KitMessage message) {
    // A failed message is reported but not kept, so the history holds only messages that went
    // through.
    if (!m_me || (message.kind == 2 && !message.voice)) {
        message.status = kFailed;
        queue(KitReport::ChannelSendState,
              [message](KitListener& l) { l.onChannelSendState(kFailed, message); });
        return;
    }
    keepChannelMessage(message);
    queue(KitReport::ChannelSendState, [message](KitListener& l) { l.onChannelSendState(kSent, message); });
    queue(KitReport::ChannelChat, [message](KitListener& l) { l.onChannelChat(message); });
    if (m_people) {
        const uint32_t who = answerer(0);
        // The person is chosen now but checked when the answer is due: if the player has logged
        // out by then, peerChannelText() refuses and nothing is said.
        later(kAnswerPumps, [this, who] { peerChannelText(who, "欢迎欢迎,一起捕鱼吧!"); });
    }
}

void LocalVoiceKit::sendChannalText(int channel, const std::string& text, const std::string& ext) {
    sendChannel(makeMessage(uint32_t(channel), text));
}

void LocalVoiceKit::sendChannalVoice(int channel, const std::string& path, uint32_t durationMs,
                                     const std::string& ext) {
    sendChannel(makeVoiceMessage(uint32_t(channel), path, durationMs));
}

void LocalVoiceKit::getChannalHistoryData(int channel, int index) {
    const size_t from = m_channel.size() > kHistoryPage ? m_channel.size() - kHistoryPage : 0;
    std::vector<KitMessage> page(m_channel.begin() + long(from), m_channel.end());
    queue(KitReport::ChannelHistory, [channel, page](KitListener& l) { l.onChannelHistory(channel, page); });
}

std::optional<std::vector<KitMessage>> LocalVoiceKit::getCacheChannalChatData(int channel) {
    if (m_channel.empty()) {
        return std::nullopt;
    }
    return m_channel;
}

void LocalVoiceKit::sendFriend(uint32_t uid, KitMessage message) {
    if (!m_me || !knownUser(uid) || m_black.count(uid) || (message.kind == 2 && !message.voice)) {
        message.status = kFailed;
        queue(KitReport::FriendSendState,
              [message](KitListener& l) { l.onFriendSendState(kFailed, message); });
        return;
    }
    keepFriendMessage(uid, message);
    queue(KitReport::FriendSendState, [message](KitListener& l) { l.onFriendSendState(kSent, message); });
    queue(KitReport::FriendChat, [message](KitListener& l) { l.onFriendChat(message); });
    if (m_people && m_friends.count(uid)) {
        later(kAnswerPumps, [this, uid] { peerFriendText(uid, "收到,马上来!"); });
    }
}

void LocalVoiceKit::sendFriendText(uint32_t uid, const std::string& text, const std::string& ext) {
    sendFriend(uid, makeMessage(uid, text));
}

void LocalVoiceKit::sendFriendVoice(uint32_t uid, const std::string& path, uint32_t durationMs,
                                    const std::string& ext) {
    sendFriend(uid, makeVoiceMessage(uid, path, durationMs));
}

std::optional<std::vector<KitMessage>> LocalVoiceKit::getFriendChatListById(uint32_t uid) {
    auto it = m_chats.find(uid);
    if (it == m_chats.end() || it->second.empty()) {
        return std::nullopt;
    }
    return it->second;
}

void LocalVoiceKit::getFriendChatHistoryData(uint32_t uid, int index) {
    std::vector<KitMessage> page;
    auto it = m_chats.find(uid);
    if (it != m_chats.end()) {
        const auto& chat = it->second;
        // index 0: the newest page; otherwise the page before that message
        // position (counted from the oldest, starting at 1).
        size_t end = chat.size();
        // Positions start at 1, so index - 1 messages lie before the given one. With a page of 5
        // and 30 messages kept, index 11 gives end = 10 and from = 5, the messages at positions 6
        // to 10. Index 1 gives an empty page, and an index past the end is cut down to the chat's
        // size.
        if (index > 0) {
            end = std::min(end, size_t(index - 1));
        }
        const size_t from = end > kHistoryPage ? end - kHistoryPage : 0;
        if (index >= 0) {
            page.assign(chat.begin() + long(from), chat.begin() + long(end));
        }
    }
    queue(KitReport::FriendHistory, [uid, page](KitListener& l) { l.onFriendHistory(uid, page); });
}

void LocalVoiceKit::delFriendChatListById(uint32_t uid) {
    m_chats.erase(uid);
    m_unread.erase(uid);
}

void LocalVoiceKit::sendConfirmMsg(int index, int source) {
    queue(KitReport::CloudConfirm, [](KitListener& l) { l.onCloudConfirm(0); });
}

std::vector<KitMessage> LocalVoiceKit::getNotifymsg() {
    // The newest message of each conversation, oldest conversation first;
    // its index tells the unread count (0: all read).
    std::vector<KitMessage> recent = getfriendchatmsg();
    for (KitMessage& message : recent) {
        const uint32_t other = m_me && message.senderId == m_me->uid ? message.otherId : message.senderId;
        auto it = m_unread.find(other);
        message.index = it != m_unread.end() ? it->second : 0;
    }
    // The list arrives in the order of m_chats; as ids rise with time, sorting by id puts the
    // conversation with the latest message last.
    std::sort(recent.begin(), recent.end(),
              [](const KitMessage& a, const KitMessage& b) { return a.id < b.id; });
    return recent;
}

std::vector<KitMessage> LocalVoiceKit::getfriendchatmsg() {
    std::vector<KitMessage> recent;
    for (const auto& [uid, chat] : m_chats) {
        if (!chat.empty()) {
            recent.push_back(chat.back());
        }
    }
    return recent;
}

// ---- Contacts ---------------------------------------------------------------------

KitUserInfo LocalVoiceKit::userInfo(uint32_t uid) const {
    auto it = m_users.find(uid);
    return it != m_users.end() ? it->second : KitUserInfo{uid, {}, "0", false};
}

bool LocalVoiceKit::addFriend(uint32_t uid, const std::string& greeting) {
    if (!m_me || uid == m_me->uid || !knownUser(uid) || m_friends.count(uid)) {
        return false;
    }
    // Local users accept at once.
    m_friends.insert(uid);
    const KitUserInfo user = userInfo(uid);
    queue(KitReport::AddFriendResult, [uid](KitListener& l) { l.onAddFriendResult(uid, true); });
    queue(KitReport::FriendAdd, [user](KitListener& l) { l.onFriendAdd(user); });
    return true;
}

void LocalVoiceKit::delFriend(uint32_t uid, bool both) {
    if (m_friends.erase(uid)) {
        queue(KitReport::FriendDelete, [uid](KitListener& l) { l.onFriendDelete(uid); });
    }
}

void LocalVoiceKit::agreeFriend(uint32_t uid) {
    // The request is removed first and its presence remembered, because the two reports depend on
    // different things: FriendAdd on whether the friendship is new, AddFriendResult on whether a
    // request was waiting. Agreeing a second time therefore reports nothing.
    const bool requested = m_requests.erase(uid) > 0;
    if (m_me && knownUser(uid) && uid != m_me->uid && m_friends.insert(uid).second) {
        const KitUserInfo user = userInfo(uid);
        queue(KitReport::FriendAdd, [user](KitListener& l) { l.onFriendAdd(user); });
    }
    if (requested) {
        queue(KitReport::AddFriendResult, [uid](KitListener& l) { l.onAddFriendResult(uid, true); });
    }
}

void LocalVoiceKit::opposeFriend(uint32_t uid) {
    if (m_requests.erase(uid) > 0) {
        queue(KitReport::AddFriendResult, [uid](KitListener& l) { l.onAddFriendResult(uid, false); });
    }
}

void LocalVoiceKit::addBlack(uint32_t uid) {
    if (m_me && knownUser(uid) && uid != m_me->uid && m_black.insert(uid).second) {
        const KitUserInfo user = userInfo(uid);
        queue(KitReport::BlackAdd, [user](KitListener& l) { l.onBlackAdd(user); });
    }
}

void LocalVoiceKit::delBlack(uint32_t uid) {
    if (m_black.erase(uid)) {
        queue(KitReport::BlackDelete, [uid](KitListener& l) { l.onBlackDelete(uid); });
    }
}

KitSearchReply LocalVoiceKit::rowsOf(const std::vector<uint32_t>& uids, int start, int count) const {
    KitSearchReply reply;
    // A negative start or count is taken as 0. Five ids with start 3 and count 10 give the rows at
    // 3 and 4; a start past the end gives an empty reply.
    const size_t from = size_t(std::max(start, 0));
    for (size_t i = from; i < uids.size() && reply.rows.size() < size_t(std::max(count, 0)); ++i) {
        const KitUserInfo user = userInfo(uids[i]);
        reply.rows.push_back({user.uid, std::to_string(user.uid), user.nickname, user.level});
    }
    return reply;
}

void LocalVoiceKit::searchFiend(const std::string& text, int start, int count) {
    std::vector<uint32_t> found;
    for (const auto& [uid, user] : m_users) {
        const bool me = m_me && uid == m_me->uid;
        // The id has to match in full, the nickname in part and with the same case: "20001" finds
        // that user, "20" finds nobody by id, and "ain" finds Captain. An empty text is ruled out
        // first, as it would match every nickname.
        if (!me && !text.empty() &&
            (std::to_string(uid) == text || user.nickname.find(text) != std::string::npos)) {
            found.push_back(uid);
        }
    }
    KitSearchReply reply = rowsOf(found, start, count);
    reply.text = text;
    queue(KitReport::Search, [reply](KitListener& l) { l.onSearch(reply); });
}

void LocalVoiceKit::recommendFriend(int start, int count) {
    std::vector<uint32_t> found;
    for (const auto& [uid, user] : m_users) {
        const bool me = m_me && uid == m_me->uid;
        if (!me && !m_friends.count(uid) && !m_black.count(uid)) {
            found.push_back(uid);
        }
    }
    const KitSearchReply reply = rowsOf(found, start, count);
    queue(KitReport::Recommend, [reply](KitListener& l) { l.onRecommend(reply); });
}

std::vector<KitUserInfo> LocalVoiceKit::getAllFriendInfo() {
    std::vector<KitUserInfo> out;
    for (uint32_t uid : m_friends) {
        out.push_back(userInfo(uid));
    }
    return out;
}

std::vector<KitUserInfo> LocalVoiceKit::getAllBlackInfo() {
    std::vector<KitUserInfo> out;
    for (uint32_t uid : m_black) {
        out.push_back(userInfo(uid));
    }
    return out;
}

std::optional<KitUserInfo> LocalVoiceKit::getFriendInfo(uint32_t uid) {
    if (!m_friends.count(uid)) {
        return std::nullopt;
    }
    return userInfo(uid);
}

void LocalVoiceKit::getUserInfoSync(uint32_t uid) {
    if (knownUser(uid)) {
        const KitUserInfo user = userInfo(uid);
        queue(KitReport::UserInfoUpdate, [user](KitListener& l) { l.onUserInfoUpdate(user); });
    }
}

std::optional<KitUserInfo> LocalVoiceKit::getUInfoById(uint32_t uid) {
    if (!knownUser(uid)) {
        return std::nullopt;
    }
    return userInfo(uid);
}

// ---- Tools ------------------------------------------------------------------------

void LocalVoiceKit::startRecord() {
    m_recording = true;
    m_recordStart = m_pumps;
}

void LocalVoiceKit::stopRecord() {
    if (!m_recording) {
        return;
    }
    m_recording = false;
    // Starting and stopping within one pump still counts as one. At 60 pumps a second, 90 pumps
    // would give 90 * 1000 / 60 = 1500 ms; the cap at kMaxVoiceMs also limits the size of the file
    // written below.
    const uint64_t pumps = std::max<uint64_t>(m_pumps - m_recordStart, 1);
    const uint32_t ms = uint32_t(std::min<uint64_t>(pumps * 1000 / kKitPumpsPerSecond, kMaxVoiceMs));
    if (m_voiceFolder.empty()) {
        start();
    }
    const std::string path = m_voiceFolder + "record_" + std::to_string(++m_recordCount) + ".wav";
    KitRecordStop record{path, ms};
    if (!writeVoiceFile(path, ms)) {
        ENG_LOGE(kTag, "cannot write the recording %s", path.c_str());
        record = {};
    }
    queue(KitReport::RecordStop, [record](KitListener& l) { l.onRecordStop(record); });
}

bool LocalVoiceKit::playRecord(const std::string& path) {
    const std::optional<KitFilePath> file = voiceFile(path);
    if (!file) {
        ENG_LOGW(kTag, "not playing a file outside the kit's voice folder");
        return false;
    }
    // Comes after the path has been accepted, so a refused file leaves the current playback
    // running. stopPlay() queues no report: PlayEnd comes from onPump() for a voice that ran its
    // length, not for one that was cut off.
    stopPlay();
    const uint32_t ms = voiceFileDurationMs(file->localPath);
    m_playing = true;
    m_playingId = file->id;
    m_playEnd = m_pumps + std::max<uint64_t>(pumpsFor(ms), 1);
    m_playEffect = eng::Audio::shared().playEffect(file->localPath);
    return true;
}

void LocalVoiceKit::stopPlay() {
    if (!m_playing) {
        return;
    }
    eng::Audio::shared().stopEffect(m_playEffect);
    m_playEffect = 0;
    m_playing = false;
    m_playingId.clear();
}

void LocalVoiceKit::downLoadFile(const KitFilePath& file) {
    // Nothing is fetched: an existing file of that name in the kit's folder comes back as ready,
    // anything else as kFileError with an empty path.
    std::optional<KitFilePath> own = voiceFile(file.id);
    const KitFilePath result = own ? *own : KitFilePath{file.id, kFileError, {}};
    queue(KitReport::Download, [result](KitListener& l) { l.onDownload(result); });
}

void LocalVoiceKit::onPump() {
    ++m_pumps;
    // Due actions are moved out before the first one runs, since an action that calls later()
    // would otherwise add to m_later while it is being walked. They run in the order they were
    // scheduled, and one added meanwhile waits for a later pump.
    std::vector<Later> due;
    for (auto it = m_later.begin(); it != m_later.end();) {
        if (it->due <= m_pumps) {
            due.push_back(std::move(*it));
            it = m_later.erase(it);
        } else {
            ++it;
        }
    }
    for (Later& action : due) {
        action.action();
    }
    if (m_people && m_me && m_pumps % kChatterPumps == 0) {
        static constexpr const char* kLines[] = {"刚打到一条金鲨,爽!", "有人一起去高级场吗?",
                                                 "今天的比赛谁报名了?"};
        const std::vector<uint32_t> ids = localUserIds();
        if (!ids.empty()) {
            // One counter steps through people and lines: with five people, m_chatter 4 takes the
            // fifth person and the second line (4 % 3 = 1), and the same pair comes back after 15
            // turns.
            peerChannelText(ids[m_chatter % ids.size()], kLines[m_chatter % 3]);
            ++m_chatter;
        }
    }
    if (m_playing && m_pumps >= m_playEnd) {
        const std::string id = m_playingId;
        m_playing = false;
        m_playingId.clear();
        m_playEffect = 0;
        queue(KitReport::PlayEnd, [id](KitListener& l) { l.onPlayEnd(id); });
    }
}

}  // namespace platform
