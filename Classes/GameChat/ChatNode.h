// ChatNode: the base of the two conversation pages (channel and friend): a
// list of message rows above an input bar, either a text box with a send
// button or a hold-to-talk button. Every message passes a 10-s throttle per
// kind and the user service's check of the right to chat; a recording lasts
// 1 to 59 s. The pages decide where a text or a voice goes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Node.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/ui/ListView.h"
#include "engine/widgets/ui/Widget.h"
#include "platform/VoiceKit.h"

namespace eng {
class HttpClient;
class HttpResponse;
class Sprite;
namespace ui {
class Button;
class TouchGroup;
}  // namespace ui
}  // namespace eng
class ChatItem;

enum ChatPanelInputMode { CHAT_INPUT_TEXT = 1, CHAT_INPUT_VOICE = 4 };

class ChatNode : public eng::Node, public eng::EditBoxDelegate, public platform::KitListener {
public:
    static constexpr float kWidth = 400.f;
    static constexpr float kHeight = 600.f;

    bool init() override;
    void removeFromParentAndCleanup(bool cleanup) override;

    virtual void sendText();
    virtual void sendPic(const std::string& path);
    virtual void sendVoice(const std::string& path, float durationMs) {}
    virtual void clickMoreButton() {}
    virtual void getBeforeMsg() {}
    void setTitle(const std::string&) {}

    void setInputMode(ChatPanelInputMode mode);
    ChatPanelInputMode getInputMode() const { return m_inputMode; }
    void textButtonCallback(eng::Ref* sender) { setInputMode(CHAT_INPUT_TEXT); }
    void voiceButtonCallback(eng::Ref* sender) { setInputMode(CHAT_INPUT_VOICE); }

    void addContextItem(ChatItem* row);
    void addContextItem(ChatItem* row, int index);
    // The row showing a kit message: rows are not matched to messages.
    ChatItem* getItemByMsg(const platform::KitMessage&) { return nullptr; }
    void chatListViewCallBack(eng::Ref* sender, eng::ui::ScrollEventType type);

    void sendTextButtonCallback(eng::Ref* sender);
    void voiceSendButtonCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void onHttpCheckSendMsgRight();
    void onHttpCheckSendVoiceRight();
    void onHttpRequestCompletedCheckRight(eng::HttpClient* client, eng::HttpResponse* response);
    void onHttpRequestCompletedCheckVoiceRight(eng::HttpClient* client, eng::HttpResponse* response);
    void recordingTimeUpdate(float dt);
    void setRecordSignStat(bool on);
    void sendVoice(bool send);

    // platform::KitListener
    void onRecordStop(const platform::KitRecordStop& record) override;

    eng::ui::ListView* getListView() const { return m_pListView; }
    eng::EditBox* getEditBox() const { return m_pEditBox; }
    eng::ui::Button* getTalkButton() const { return m_pTalkButton; }
    bool isRecording() const { return m_pRecordSign && m_pRecordSign->getParent() != nullptr; }
    bool isCheckingVoice() const { return m_bCheckingVoice; }

protected:
    ChatNode() = default;
    ~ChatNode() override;

private:
    void voiceToTextModel();
    void textToVoiceModel();
    void postCheckRight(void (ChatNode::*reply)(eng::HttpClient*, eng::HttpResponse*));
    void discardRecording();
    void showPageToast(const std::string& text);

    eng::ui::ListView* m_pListView = nullptr;
    ChatPanelInputMode m_inputMode = CHAT_INPUT_TEXT;
    eng::RefPtr<eng::Node> m_pTextBar;
    eng::RefPtr<eng::Node> m_pVoiceBar;
    eng::RefPtr<eng::Node> m_pRecordSign;
    eng::Sprite* m_pRecordAnim = nullptr;
    float m_fRemaining = 0.f;
    bool m_bSendRecording = false;
    // A voice right check is open: the recording's end waits for it.
    bool m_bCheckingVoice = false;
    // This recording has had its check: the release or the end of the
    // count-down after it asks no more.
    bool m_bVoiceChecked = false;
    eng::EditBox* m_pEditBox = nullptr;
    eng::ui::Button* m_pTalkButton = nullptr;
    eng::ui::TouchGroup* m_pTouchGroup = nullptr;
    uint64_t m_llLastTextCheck = 0;
    uint64_t m_llLastVoiceCheck = 0;
};
