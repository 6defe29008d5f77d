// ChatItem: one message of a conversation page: avatar, nickname, time and a
// text bubble or a voice button with its duration and unplayed dot. Own
// messages sit on the right, the others' on the left. Tapping a voice plays
// it through the kit; tapping it again while it plays stops it.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Node.h"
#include "platform/VoiceKit.h"

namespace eng {
class Label;
class MenuItem;
class NineSlice;
class Sprite;
}  // namespace eng
class ChatNode;

class ChatItem : public eng::Node, public platform::KitListener {
public:
    static constexpr float kWidth = 400.f;
    static constexpr float kHeight = 100.f;

    static ChatItem* create();
    bool init() override;

    void setChatNode(ChatNode* page) { m_pChatNode = page; }
    void setChatMessage(const platform::KitMessage& message, bool hideDot);
    bool isSendMessage(const platform::KitMessage& message) const;
    void setUserInfo(const platform::KitUserInfo& info);
    void setChatMsg(const platform::KitMessage& message);
    void voiceButtonClickCallBack(eng::Ref* sender);
    void playVoice();
    void MutUpdate(float dt);

    // platform::KitListener
    void onUserInfoUpdate(const platform::KitUserInfo& user) override;
    void onDownload(const platform::KitFilePath& file) override {}
    void onPlayEnd(const std::string& fileId) override {}

    const platform::KitMessage& getMessage() const { return m_message; }
    bool isVoice() const { return m_bVoice; }
    bool isOwn() const { return m_bOwn; }
    eng::MenuItem* getVoiceButton() const { return m_pVoiceButton; }
    eng::Sprite* getUnplayedDot() const { return m_pDot; }
    eng::NineSlice* getBubble() const { return m_pBubble; }
    eng::Label* getNickLabel() const { return m_pNick; }
    eng::Label* getTimeLabel() const { return m_pTime; }
    eng::Label* getDurationLabel() const { return m_pDuration; }
    eng::Sprite* getAvatar() const { return m_pAvatar; }

    // The file id of the voice a row started, empty for none.
    static std::string tempvoiceID;

    ChatItem() = default;

protected:
    ~ChatItem() override;

private:
    void initMessageHeader(const platform::KitMessage& message);
    void initMessageContent(const platform::KitMessage& message, bool hideDot);
    void initTextMessage(const std::string& text);
    void initVoiceMessage(const platform::KitMessage& voice, bool hideDot);
    std::string fileId() const { return m_message.voice ? m_message.voice->id : std::string(); }

    ChatNode* m_pChatNode = nullptr;
    platform::KitMessage m_message;
    std::optional<platform::KitUserInfo> m_userInfo;
    bool m_bOwn = false;
    bool m_bVoice = false;
    eng::Sprite* m_pAvatar = nullptr;
    eng::Label* m_pNick = nullptr;
    eng::Label* m_pTime = nullptr;
    eng::NineSlice* m_pBubble = nullptr;
    eng::Label* m_pText = nullptr;
    eng::MenuItem* m_pVoiceButton = nullptr;
    eng::Label* m_pDuration = nullptr;
    eng::Sprite* m_pDot = nullptr;
};
