// ChannalChatNode: the public channel page of the chat panel (kit channel 0).
// Rows come only from the kit's reports, own messages included; the channel's
// unread mark lives in the kit and in a stored setting.
#pragma once

#include "GameChat/ChatNode.h"

class ChannalChatNode : public ChatNode {
public:
    static ChannalChatNode* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    using ChatNode::sendVoice;
    void sendText() override;
    void sendVoice(const std::string& path, float durationMs) override;
    void getChannalHistoryD();
    void getChannalHistory(float dt);

    // platform::KitListener
    void onChannelChat(const platform::KitMessage& message) override;
    void onChannelHistory(int channel, const std::vector<platform::KitMessage>& messages) override;
    void onChannelSendState(int state, const platform::KitMessage& message) override;
    void onChannelLogin(int, int) override {}

    ChannalChatNode() = default;

protected:
    ~ChannalChatNode() override;

private:
    void addRow(const platform::KitMessage& message);
};
