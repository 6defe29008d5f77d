// FriendChatNode: the private conversation with one friend: the cached
// messages when it opens, older ones page by page when the list is pulled
// past its top, new ones as they come (each confirmed as seen).
#pragma once

#include <optional>

#include "GameChat/ChatNode.h"

class FriendChatNode : public ChatNode {
public:
    static FriendChatNode* create();
    bool init() override;
    void setParent(eng::Node* parent) override;
    void removeFromParentAndCleanup(bool cleanup) override;
    void onExit() override;

    void setChatUid(int uid);
    int getChatUid() const { return m_nUid; }
    bool hasFriendInfo() const { return m_friend.has_value(); }

    using ChatNode::sendVoice;
    void sendText() override;
    void sendPic(const std::string&) override {}
    void sendVoice(const std::string& path, float durationMs) override;
    void clickMoreButton() override {}
    void getBeforeMsg() override;

    // platform::KitListener
    void onFriendChat(const platform::KitMessage& message) override;
    void onFriendHistory(uint32_t uid, const std::vector<platform::KitMessage>& messages) override;
    void onUserInfoUpdate(const platform::KitUserInfo& user) override;
    void onFriendSendState(int state, const platform::KitMessage& message) override;

    FriendChatNode() = default;

protected:
    ~FriendChatNode() override;

private:
    void listen(bool on);
    void insertOnTop(const std::vector<platform::KitMessage>& messages, bool hideDot);

    int m_nUid = -1;
    std::optional<platform::KitUserInfo> m_friend;
};
