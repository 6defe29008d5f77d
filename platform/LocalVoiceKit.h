// The desktop's kit, running in the process with a few local users: channel
// and friend messages are echoed to their senders' listeners, contacts and
// the black list live in memory, search and recommendations look at the
// local users, and recordings are short generated sound files in the kit's
// own folder under the writable path. Time is counted in pumps (one a frame).
//
// Voice files are only played, sent and handed out from the kit's folder, by
// plain file names: a path or id from a message never reaches outside it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/PlatformConstants.h"
#include "platform/VoiceKit.h"

namespace platform {

class LocalVoiceKit : public VoiceKit {
public:
    LocalVoiceKit();

    // Other users of the local kit (search, recommendations, friends).
    void addLocalUser(const KitUserInfo& user) { m_users[user.uid] = user; }

    // ---- Other people -------------------------------------------------------
    // With people active the local users live: at each logon two of them are
    // friends with a conversation going, one is on the black list, the
    // channel has a few lines (one a voice), a friend request and an offline
    // message follow shortly; they answer channel and friend lines, and now
    // and then one says something in the channel. Off by default.
    void setPeopleActive(bool active) { m_people = active; }
    bool peopleActive() const { return m_people; }
    // What a local user does, on demand: false for a user the kit does not
    // know (or while nobody is logged on).
    bool peerChannelText(uint32_t uid, const std::string& text);
    bool peerChannelVoice(uint32_t uid, uint32_t durationMs);
    bool peerFriendText(uint32_t uid, const std::string& text);
    bool peerFriendVoice(uint32_t uid, uint32_t durationMs);
    bool peerFriendRequest(uint32_t uid, const std::string& greeting);
    bool peerCloudMessage(uint32_t uid, const std::string& text);
    bool peerSetInfo(uint32_t uid, const std::string& nickname);
    bool peerGroupInvite(uint32_t uid, uint32_t groupId);
    // The local users' ids, ascending.
    std::vector<uint32_t> localUserIds() const;

    // How long a local user takes to answer, and how often one speaks up in
    // the channel unasked (pumps).
    static constexpr uint64_t kAnswerPumps = kKitPumpsPerSecond;
    static constexpr uint64_t kChatterPumps = 30 * kKitPumpsPerSecond;
    // When the seeded request and offline message come after a logon.
    static constexpr uint64_t kSeedRequestPumps = 2 * kKitPumpsPerSecond;
    const std::string& voiceFolder() const { return m_voiceFolder; }
    const std::string& applicationId() const { return m_appId; }

    // VoiceKit
    void configure(int type, const std::string& value, const std::string& second = {}) override;
    bool start() override;
    bool exists() const override { return true; }

    int cpLogin(const std::string& uid, const std::string& nickname, const std::string& level,
                const std::string& vip, int sex, const std::string& iconUrl, const std::string& ext) override;
    void cpLogout() override;
    std::optional<KitUserInfo> getLoginUserInfo() override { return m_me; }

    void sendChannalText(int channel, const std::string& text, const std::string& ext) override;
    void sendChannalVoice(int channel, const std::string& path, uint32_t durationMs,
                          const std::string& ext) override;
    void getChannalHistoryData(int channel, int index) override;
    std::optional<std::vector<KitMessage>> getCacheChannalChatData(int channel) override;

    void sendFriendText(uint32_t uid, const std::string& text, const std::string& ext) override;
    void sendFriendVoice(uint32_t uid, const std::string& path, uint32_t durationMs,
                         const std::string& ext) override;
    std::optional<std::vector<KitMessage>> getFriendChatListById(uint32_t uid) override;
    void getFriendChatHistoryData(uint32_t uid, int index) override;
    void delFriendChatListById(uint32_t uid) override;
    void sendConfirmMsg(int index, int source) override;
    std::vector<KitMessage> getfriendchatmsg() override;

    bool addFriend(uint32_t uid, const std::string& greeting) override;
    void delFriend(uint32_t uid, bool both) override;
    void agreeFriend(uint32_t uid) override;
    void opposeFriend(uint32_t uid) override;
    void addBlack(uint32_t uid) override;
    void delBlack(uint32_t uid) override;
    void searchFiend(const std::string& text, int start, int count) override;
    void recommendFriend(int start, int count) override;
    std::vector<KitMessage> getNotifymsg() override;
    std::vector<KitUserInfo> getAllFriendInfo() override;
    std::vector<KitUserInfo> getAllBlackInfo() override;
    std::optional<KitUserInfo> getFriendInfo(uint32_t uid) override;
    void getUserInfoSync(uint32_t uid) override;
    std::optional<KitUserInfo> getUInfoById(uint32_t uid) override;

    void startRecord() override;
    void stopRecord() override;
    bool playRecord(const std::string& path) override;
    void stopPlay() override;
    void downLoadFile(const KitFilePath& file) override;
    bool isPlaying() const override { return m_playing; }
    std::string playingFileId() const override { return m_playingId; }

    // Messages kept per conversation and in the channel.
    static constexpr size_t kHistoryPage = 20;
    static constexpr size_t kKeptMessages = 200;

protected:
    void onPump() override;

private:
    KitMessage makeMessage(uint32_t other, const std::string& text);
    // A voice message; its file is empty when `path` is not one of the kit's.
    KitMessage makeVoiceMessage(uint32_t other, const std::string& path, uint32_t durationMs);
    // The kit's own file for a voice path or file id, or empty when it names
    // anything else.
    std::string ownVoiceFile(const std::string& pathOrId) const;
    std::optional<KitFilePath> voiceFile(const std::string& path) const;
    bool knownUser(uint32_t uid) const { return m_users.count(uid) > 0; }
    KitUserInfo userInfo(uint32_t uid) const;
    KitSearchReply rowsOf(const std::vector<uint32_t>& uids, int start, int count) const;
    void sendChannel(KitMessage message);
    void sendFriend(uint32_t uid, KitMessage message);
    // A message from a local user to me (friend) or to the channel.
    KitMessage peerMessage(uint32_t from, uint32_t to, int kind, const std::string& text);
    std::optional<KitFilePath> peerVoiceFile(uint32_t durationMs);
    void keepFriendMessage(uint32_t uid, KitMessage& message);
    // The channel keeps its last kKeptMessages, whoever spoke.
    void keepChannelMessage(const KitMessage& message);
    void later(uint64_t pumps, std::function<void()> action);
    void seedPeople();
    uint32_t answerer(uint32_t not1) const;

    std::string m_appId;
    std::string m_voiceFolder;
    bool m_started = false;
    std::optional<KitUserInfo> m_me;
    std::map<uint32_t, KitUserInfo> m_users;
    std::set<uint32_t> m_friends;
    std::set<uint32_t> m_black;
    std::vector<KitMessage> m_channel;
    std::map<uint32_t, std::vector<KitMessage>> m_chats;
    uint64_t m_nextMessageId = 1;
    uint64_t m_pumps = 0;
    bool m_recording = false;
    uint64_t m_recordStart = 0;
    int m_recordCount = 0;
    bool m_playing = false;
    std::string m_playingId;
    uint64_t m_playEnd = 0;
    int m_playEffect = 0;
    bool m_people = false;
    std::set<uint32_t> m_requests;     // friend requests from local users, pending
    std::map<uint32_t, int> m_unread;  // unread friend messages per user
    struct Later {
        uint64_t due;
        std::function<void()> action;
    };
    std::vector<Later> m_later;
    int m_peerVoices = 0;
    size_t m_chatter = 0;
};

// Writes 8-bit mono PCM sound (a soft tone) of the given length as a WAV file.
bool writeVoiceFile(const std::string& path, uint32_t durationMs);
// The length of a WAV file written by writeVoiceFile, 0 when unreadable.
uint32_t voiceFileDurationMs(const std::string& path);

}  // namespace platform
