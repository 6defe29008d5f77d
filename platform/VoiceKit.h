// The voice and instant-messaging kit: one platform object, configured and
// started at launch and pumped once a frame. Results reach the listeners
// registered for their report kind, only inside pump(), on the main thread.
// Several listeners may share a kind; adding or removing listeners during a
// delivery is safe (a removed listener gets nothing more).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct KitUserInfo {
    uint32_t uid = 0;  // the game id
    std::string nickname;
    std::string level;  // the face number as text
    bool online = false;
};

struct KitFilePath {
    std::string id;
    int state = 0;  // 3 error, 5 or 7 ready
    std::string localPath;
};

struct KitMessage {
    int kind = 0;    // 0 text, 1 image, 2 voice
    int status = 0;  // 0 sent, 1 unread, 2 read, 3 sending, 5 failed
    uint64_t id = 0;
    int index = 0;  // recent-conversation entry: not 0 = unread
    uint32_t senderId = 0;
    uint32_t otherId = 0;  // the other party (the channel id for channel messages)
    int64_t time = 0;      // seconds
    int source = 0;
    std::string text;
    std::optional<KitFilePath> voice;
    uint32_t durationMs = 0;
    bool unplayed = false;
};

struct KitRecordStop {
    std::string path;
    uint32_t durationMs = 0;
};

struct KitSearchRow {
    uint32_t uid = 0;
    std::string idText;
    std::string nickname;
    std::string level;
};

struct KitSearchReply {
    int result = 0;  // 0 = ok
    std::string text;
    std::vector<KitSearchRow> rows;
};

struct KitCloudMessage {
    int source = 0;
    uint32_t senderId = 0;  // the conversation's other user
    int unreadCount = 0;
    int payload = 0;  // 0 image, 1 voice, 2 text
    // Where it came from: "P2P" for a friend's conversation.
    std::string sourceName;
    // The stored message itself.
    uint32_t payloadSender = 0;
    int64_t time = 0;  // seconds
    bool read = false;
    std::string text;
    std::optional<KitFilePath> voice;
    uint32_t durationMs = 0;
};

enum class KitReport {
    CpLogin,
    KitLogin,
    ChannelChat,
    ChannelHistory,
    ChannelSendState,
    ChannelLogin,
    FriendChat,
    FriendHistory,
    FriendSendState,
    FriendAdd,
    FriendDelete,
    BlackAdd,
    BlackDelete,
    UserInfoUpdate,
    UserSetInfoNotice,
    FriendRequest,
    AddFriendResult,
    Search,
    Recommend,
    CloudMessage,
    CloudConfirm,
    RecordStop,
    Download,
    PlayEnd,
    GroupInvite,
    GroupJoin,
    Count
};

// A listener overrides the calls of the kinds it registers for.
class KitListener {
public:
    virtual ~KitListener() = default;
    virtual void onCpLogin(int result) {}
    virtual void onKitLogin(int result, uint32_t uid) {}
    virtual void onChannelChat(const KitMessage& message) {}
    virtual void onChannelHistory(int channel, const std::vector<KitMessage>& messages) {}
    virtual void onChannelSendState(int state, const KitMessage& message) {}
    virtual void onChannelLogin(int result, int channel) {}
    virtual void onFriendChat(const KitMessage& message) {}
    virtual void onFriendHistory(uint32_t uid, const std::vector<KitMessage>& messages) {}
    virtual void onFriendSendState(int state, const KitMessage& message) {}
    virtual void onFriendAdd(const KitUserInfo& user) {}
    virtual void onFriendDelete(uint32_t uid) {}
    virtual void onBlackAdd(const KitUserInfo& user) {}
    virtual void onBlackDelete(uint32_t uid) {}
    virtual void onUserInfoUpdate(const KitUserInfo& user) {}
    virtual void onUserSetInfoNotice(const KitUserInfo& user) {}
    virtual void onFriendRequest(const KitUserInfo& user, const std::string& greeting) {}
    virtual void onAddFriendResult(uint32_t uid, bool accepted) {}
    virtual void onSearch(const KitSearchReply& reply) {}
    virtual void onRecommend(const KitSearchReply& reply) {}
    virtual void onCloudMessage(const KitCloudMessage& message) {}
    virtual void onCloudConfirm(int result) {}
    virtual void onRecordStop(const KitRecordStop& record) {}
    virtual void onDownload(const KitFilePath& file) {}
    virtual void onPlayEnd(const std::string& fileId) {}
    virtual void onGroupInvite(uint32_t groupId, uint32_t fromUid) {}
    virtual void onGroupJoin(uint32_t groupId, int result) {}
};

class VoiceKit {
public:
    virtual ~VoiceKit();

    // ---- Life cycle -------------------------------------------------------
    // Configuration types in launch order: 0 application id, 2 writable path,
    // 3, 1 (with a second value), 4, 12.
    virtual void configure(int type, const std::string& value, const std::string& second = {}) = 0;
    virtual bool start() = 0;
    virtual bool exists() const = 0;
    // updateSdk: delivers the queued reports. Reports queued during a
    // delivery wait for the next pump.
    void updateSdk();

    // ---- Listeners --------------------------------------------------------
    // Adding one already registered for the kind is ignored.
    void addListener(KitReport kind, KitListener* listener);
    void removeListener(KitReport kind, KitListener* listener);
    void removeListenerAll(KitListener* listener);
    bool hasListener(KitReport kind, const KitListener* listener) const;

    // ---- Player -----------------------------------------------------------
    virtual int cpLogin(const std::string& uid, const std::string& nickname, const std::string& level,
                        const std::string& vip, int sex, const std::string& iconUrl,
                        const std::string& ext) = 0;
    virtual void cpLogout() = 0;
    virtual std::optional<KitUserInfo> getLoginUserInfo() = 0;

    // ---- Channel ----------------------------------------------------------
    virtual void sendChannalText(int channel, const std::string& text, const std::string& ext) = 0;
    virtual void sendChannalVoice(int channel, const std::string& path, uint32_t durationMs,
                                  const std::string& ext) = 0;
    virtual void getChannalHistoryData(int channel, int index) = 0;
    virtual std::optional<std::vector<KitMessage>> getCacheChannalChatData(int channel) = 0;

    bool inChannel = false;
    bool newChannelMessage = false;
    int newMessageCount = 0;
    uint32_t openFriendId = 0;

    // ---- Friends ----------------------------------------------------------
    virtual void sendFriendText(uint32_t uid, const std::string& text, const std::string& ext) = 0;
    virtual void sendFriendVoice(uint32_t uid, const std::string& path, uint32_t durationMs,
                                 const std::string& ext) = 0;
    virtual std::optional<std::vector<KitMessage>> getFriendChatListById(uint32_t uid) = 0;
    // index 0: the newest page.
    virtual void getFriendChatHistoryData(uint32_t uid, int index) = 0;
    virtual void delFriendChatListById(uint32_t uid) = 0;
    virtual void sendConfirmMsg(int index, int source) = 0;
    // The recent conversations.
    virtual std::vector<KitMessage> getfriendchatmsg() = 0;

    // ---- Contacts ---------------------------------------------------------
    virtual bool addFriend(uint32_t uid, const std::string& greeting) = 0;
    virtual void delFriend(uint32_t uid, bool both) = 0;
    virtual void agreeFriend(uint32_t uid) = 0;
    virtual void opposeFriend(uint32_t uid) = 0;
    virtual void addBlack(uint32_t uid) = 0;
    virtual void delBlack(uint32_t uid) = 0;
    virtual void searchFiend(const std::string& text, int start, int count) = 0;
    virtual void recommendFriend(int start, int count) = 0;
    virtual std::vector<KitMessage> getNotifymsg() = 0;
    // Both in ascending uid.
    virtual std::vector<KitUserInfo> getAllFriendInfo() = 0;
    virtual std::vector<KitUserInfo> getAllBlackInfo() = 0;
    virtual std::optional<KitUserInfo> getFriendInfo(uint32_t uid) = 0;
    // Asks for the user's info; a user-info update follows.
    virtual void getUserInfoSync(uint32_t uid) = 0;
    virtual std::optional<KitUserInfo> getUInfoById(uint32_t uid) = 0;

    // ---- Tools ------------------------------------------------------------
    virtual void startRecord() = 0;
    virtual void stopRecord() = 0;
    virtual bool playRecord(const std::string& path) = 0;
    virtual void stopPlay() = 0;
    virtual void downLoadFile(const KitFilePath& file) = 0;
    virtual bool isPlaying() const = 0;
    virtual std::string playingFileId() const = 0;

protected:
    // Queues a report for the next pump: deliver is called once for every
    // listener of the kind that is still registered at that moment.
    void queue(KitReport kind, std::function<void(KitListener&)> deliver);
    // Called at the start of each pump, before delivery (time-based work).
    virtual void onPump() {}

private:
    struct Pending {
        KitReport kind;
        std::function<void(KitListener&)> deliver;
    };
    std::vector<KitListener*> m_listeners[static_cast<int>(KitReport::Count)];
    std::vector<Pending> m_queue;
};

// The kit in use: the desktop one unless another was set.
VoiceKit& voiceKit();
// Null puts back a fresh desktop kit.
void setVoiceKit(std::unique_ptr<VoiceKit> kit);

}  // namespace platform
