/*
 * Builds the conversation page and runs its two ways of sending. Text goes from the send button
 * through the throttle and the right check to the virtual sendText, which runs on a grant. A voice
 * is recorded first and checked afterwards: the press starts the kit, the release or the
 * count-down asks for the right, and a grant stops the kit through sendVoice(bool), whose report
 * reaches onRecordStop and then the page's own sendVoice. The parent of m_pRecordSign doubles as
 * the recording state, so the code that ends a recording also has to take the sign down.
 */
#include "GameChat/ChatNode.h"

#include <cstdio>

#include "Common/GlobalUnits.h"
#include "Common/UtilexTools.h"
#include "GameChat/ChatDefs.h"
#include "GameChat/ChatItem.h"
#include "GameChat/ChatRules.h"
#include "GameChat/GameChat.h"
#include "GameChat/MsgPopup.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/render/Animation.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ui/TouchGroup.h"

namespace {

constexpr const char* kTag = "ChatNode";
constexpr const char* kRecordAnimation = "recordingaction";
constexpr float kFrameSeconds = 0.2f;
constexpr float kScrollSeconds = 0.01f;
constexpr int kTextBarZ = 2;
constexpr int kMaxText = 16;

eng::Animation* RecordingAnimation() {
    eng::AnimationCache& cache = eng::AnimationCache::getInstance();
    if (eng::Animation* known = cache.getAnimation(kRecordAnimation)) {
        return known;
    }
    eng::Animation* animation = eng::Animation::create();
    for (int i = 1; i <= 5; ++i) {
        char name[48];
        std::snprintf(name, sizeof(name), "image/Chat/recording_%d.png", i);
        animation->addSpriteFrameWithFileName(name);
    }
    animation->setDelayPerUnit(kFrameSeconds);
    animation->setRestoreOriginalFrame(true);
    cache.addAnimation(animation, kRecordAnimation);
    return animation;
}

}  // namespace

// The kit is given a plain pointer to this page while a stop report is awaited, so it has to be
// withdrawn before the page goes.
ChatNode::~ChatNode() {
    platform::voiceKit().removeListener(platform::KitReport::RecordStop, this);
}

bool ChatNode::init() {
    if (!eng::Node::init()) {
        return false;
    }
    setContentSize({kWidth, kHeight});
    m_pTouchGroup = eng::ui::TouchGroup::create();
    m_pTouchGroup->setPosition({0.f, 10.f});
    m_pTouchGroup->setContentSize({400.f, 580.f});
    m_pTouchGroup->setTouchPriority(chatdefs::kTouchPriority);
    addChild(m_pTouchGroup);

    m_pListView = eng::ui::ListView::create();
    m_pListView->setTouchEnabled(true);
    m_pListView->setBounceEnabled(true);
    m_pListView->setSize({400.f, 500.f});
    m_pListView->setPosition({0.f, 80.f});
    m_pListView->addEventListenerScrollView(this, ENG_UI_SCROLL_HANDLER(ChatNode::chatListViewCallBack));
    m_pTouchGroup->addWidget(m_pListView);

    // The node is made even when its picture is missing, because the recording logic tests its
    // parent.
    m_pRecordSign = eng::Node::create();
    if (auto* sign = eng::Sprite::create("image/Chat/recording.png")) {
        const eng::Size size = sign->getContentSize();
        m_pRecordSign->setContentSize(size);
        sign->setAnchorPoint({0.f, 0.f});
        m_pRecordSign->addChild(sign);
        m_pRecordAnim = eng::Sprite::create("image/Chat/recording_5.png");
        if (m_pRecordAnim != nullptr) {
            m_pRecordAnim->setAnchorPoint({0.f, 1.f});
            m_pRecordAnim->setPosition({size.width / 2 + 30.f, size.height - 20.f});
            m_pRecordSign->addChild(m_pRecordAnim);
        }
    }
    m_pRecordSign->setAnchorPoint({0.5f, 0.5f});
    m_pRecordSign->setPosition({400.f / 2 + 100.f, 500.f / 2});
    // Called for its side effect: the animation is in the cache before the first press.
    RecordingAnimation();

    // Voice bar: the text-mode button and the hold-to-talk button.
    m_pVoiceBar = eng::Node::create();
    m_pVoiceBar->setContentSize({400.f, 80.f});
    if (auto* toText = eng::PictureItem::create("image/Chat/btText.png", "image/Chat/btText.png", this,
                                                ENG_MENU_HANDLER(ChatNode::textButtonCallback))) {
        toText->setAnchorPoint({0.f, 0.f});
        auto* menu = eng::Menu::create({toText});
        menu->setPosition({0.f, 0.f});
        menu->setTouchPriority(chatdefs::kTouchPriority);
        m_pVoiceBar->addChild(menu);
    }
    auto* talkGroup = eng::ui::TouchGroup::create();
    talkGroup->setPosition({60.f, 0.f});
    talkGroup->setTouchPriority(chatdefs::kTouchPriority);
    m_pTalkButton =
        eng::ui::Button::create("image/Chat/btTouchVoice.png", "image/Chat/buTouchVoiceCancel.png");
    if (m_pTalkButton != nullptr) {
        m_pTalkButton->setAnchorPoint({0.f, 0.f});
        m_pTalkButton->setTouchEnabled(true);
        m_pTalkButton->addTouchEventListener(this, ENG_UI_TOUCH_HANDLER(ChatNode::voiceSendButtonCallBack));
        talkGroup->addWidget(m_pTalkButton);
    }
    m_pVoiceBar->addChild(talkGroup);

    // Text bar: the voice-mode button, the edit box and the send button.
    m_pTextBar = eng::Node::create();
    m_pTextBar->setContentSize({400.f, 80.f});
    auto* toVoice = eng::PictureItem::create("image/Chat/btVoice.png", "image/Chat/btVoice.png", this,
                                             ENG_MENU_HANDLER(ChatNode::voiceButtonCallback));
    auto* send = eng::PictureItem::create("image/Chat/btSend.png", "image/Chat/btSend.png", this,
                                          ENG_MENU_HANDLER(ChatNode::sendTextButtonCallback));
    // A button that could not be created is left out, and the rest of the bar still works.
    auto* textMenu = eng::Menu::create();
    if (toVoice != nullptr) {
        toVoice->setAnchorPoint({0.f, 0.f});
        textMenu->addChild(toVoice);
    }
    if (send != nullptr) {
        send->setAnchorPoint({0.f, 0.f});
        send->setPosition({310.f, 4.f});
        textMenu->addChild(send);
    }
    textMenu->setPosition({0.f, 0.f});
    textMenu->setTouchPriority(chatdefs::kTouchPriority);
    m_pTextBar->addChild(textMenu);
    m_pEditBox = eng::EditBox::create({250.f, 60.f}, eng::NineSlice::create("image/Chat/EditBoxbg.png"));
    if (m_pEditBox != nullptr) {
        m_pEditBox->setAnchorPoint({0.f, 0.f});
        m_pEditBox->setPosition({60.f, 0.f});
        m_pEditBox->setFont(chatdefs::kFont, 16.f);
        m_pEditBox->setFontColor({0, 0, 0});
        m_pEditBox->setPlaceHolder(chatdefs::kTextInputPlaceholder);
        m_pEditBox->setPlaceholderFontColor({120, 131, 136});
        m_pEditBox->setMaxLength(kMaxText);
        m_pEditBox->setReturnType(eng::EditBoxReturnType::Go);
        m_pEditBox->setDelegate(this);
        m_pEditBox->setTouchPriority(chatdefs::kTouchPriority);
        m_pTextBar->addChild(m_pEditBox);
    }
    m_pTextBar->setAnchorPoint({0.f, 0.f});
    m_pTouchGroup->addChild(m_pTextBar, kTextBarZ);
    // setInputMode acts only on a change of mode. The text bar has just been attached, so the mode
    // has to say text before the switch to voice swaps the bars; otherwise the text bar would stay
    // up.
    m_inputMode = CHAT_INPUT_TEXT;
    setInputMode(CHAT_INPUT_VOICE);
    return true;
}

// Playback runs in the kit, not in the page's nodes, so leaving the tree has to stop it
// explicitly.
void ChatNode::removeFromParentAndCleanup(bool cleanup) {
    platform::voiceKit().stopPlay();
    eng::Node::removeFromParentAndCleanup(cleanup);
}

// Asking for the current mode does nothing, which keeps a bar that already has a parent from being
// added again.
void ChatNode::setInputMode(ChatPanelInputMode mode) {
    if (m_inputMode == CHAT_INPUT_VOICE && mode == CHAT_INPUT_TEXT) {
        voiceToTextModel();
    } else if (m_inputMode == CHAT_INPUT_TEXT && mode == CHAT_INPUT_VOICE) {
        textToVoiceModel();
    }
}

// The bar taken off is kept alive by its RefPtr, and false asks for no cleanup, so the same bar
// can be put back later.
void ChatNode::voiceToTextModel() {
    m_inputMode = CHAT_INPUT_TEXT;
    m_pVoiceBar->removeFromParentAndCleanup(false);
    m_pTextBar->setAnchorPoint({0.f, 0.f});
    m_pTextBar->setPosition({0.f, 0.f});
    m_pTouchGroup->addChild(m_pTextBar, kTextBarZ);
}

void ChatNode::textToVoiceModel() {
    m_inputMode = CHAT_INPUT_VOICE;
    m_pTextBar->removeFromParentAndCleanup(false);
    m_pVoiceBar->setAnchorPoint({0.f, 0.f});
    m_pVoiceBar->setPosition({0.f, 0.f});
    m_pTouchGroup->addChild(m_pVoiceBar, kTextBarZ);
}

// Runs after a grant. It empties the box, so an override has to read the text before calling this
// version.
void ChatNode::sendText() {
    if (m_pEditBox != nullptr) {
        m_pEditBox->setText("");
    }
    setInputMode(CHAT_INPUT_TEXT);
}

void ChatNode::sendPic(const std::string&) {
    setInputMode(CHAT_INPUT_TEXT);
}

void ChatNode::addContextItem(ChatItem* row) {
    addContextItem(row, static_cast<int>(m_pListView->getItemCount()));
}

// The layout wraps the row at the row's own size, and the row gets a pointer back to this page. A
// null row is ignored.
void ChatNode::addContextItem(ChatItem* row, int index) {
    if (row == nullptr) {
        return;
    }
    auto* layout = eng::ui::Layout::create();
    layout->setSize(row->getContentSize());
    layout->setAnchorPoint({0.f, 0.f});
    layout->addChild(row);
    row->setChatNode(this);
    const int count = static_cast<int>(m_pListView->getItemCount());
    // With 10 rows, index 10 or more appends and scrolls down to the new row, while index 0
    // inserts at the top and leaves the scrolling alone.
    if (index >= count) {
        m_pListView->pushBackCustomItem(layout);
        m_pListView->refreshView();
        m_pListView->scrollToBottom(kScrollSeconds, true);
        return;
    }
    // Older rows above keep the player where they were reading.
    m_pListView->insertCustomItem(layout, index);
    m_pListView->refreshView();
}

// Pulling the list past its top asks the page for older messages; the base getBeforeMsg does
// nothing.
void ChatNode::chatListViewCallBack(eng::Ref*, eng::ui::ScrollEventType type) {
    if (type == eng::ui::ScrollEventType::BounceTop) {
        getBeforeMsg();
    }
}

// Without a shared CGameChat the text is dropped silently.
void ChatNode::showPageToast(const std::string& text) {
    if (CGameChat* host = CGameChat::shared()) {
        host->ShowToast(text, true);
    }
}

// ---- Text ------------------------------------------------------------------------

void ChatNode::sendTextButtonCallback(eng::Ref*) {
    // An empty box neither asks nor spends the allowance.
    if (m_pEditBox == nullptr || m_pEditBox->getText().empty()) {
        return;
    }
    // The stored time starts at 0 and moves only on a grant, so a refused or failed check does not
    // make the player wait before trying again.
    if (chatrules::Elapsed(CUtilexTools::getCurrentTime(), m_llLastTextCheck, chatrules::kChatThrottleMs)) {
        onHttpCheckSendMsgRight();
    } else {
        showPageToast(chatdefs::kTextChatThrottle);
    }
}

// Both kinds of message ask the same question and differ only in the reply handler. The body needs
// at most 19 bytes: 7 for the key, 11 for the longest signed 32-bit number and the terminator.
void ChatNode::postCheckRight(void (ChatNode::*reply)(eng::HttpClient*, eng::HttpResponse*)) {
    char body[32];
    std::snprintf(body, sizeof(body), "UserID=%d", g_GlobalUnits.m_dwUserID);
    lobbyweb::Send(this, lobbyweb::UserServiceUrl() + chatdefs::kCheckRightPath, chatdefs::kCheckRightTag,
                   body, reply);
}

// Without a user id of at least 1 nothing is asked and the text stays in the box.
void ChatNode::onHttpCheckSendMsgRight() {
    if (g_GlobalUnits.m_dwUserID >= 1) {
        postCheckRight(&ChatNode::onHttpRequestCompletedCheckRight);
    }
}

// Only a grant goes on to sendText. After a failed reply, a refusal or an unreadable body the box
// keeps its text; a refusal shows the service's reason if it gave one, and an unreadable body is
// only logged.
void ChatNode::onHttpRequestCompletedCheckRight(eng::HttpClient*, eng::HttpResponse* response) {
    if (!lobbyweb::LogReply(response)) {
        return;
    }
    std::string describe;
    switch (chatrules::ParseSendRight(std::string(response->bodyView()), &describe)) {
        case chatrules::SendRight::Granted:
            sendText();
            m_llLastTextCheck = CUtilexTools::getCurrentTime();
            break;
        case chatrules::SendRight::Refused:
            if (!describe.empty()) {
                ENG_LOGI(kTag, "result:%s", describe.c_str());
                showPageToast(describe);
            }
            break;
        case chatrules::SendRight::Unreadable:
            if (!describe.empty()) {
                ENG_LOGW(kTag, "GetParseError %s", describe.c_str());
            }
            break;
    }
}

// ---- Voice -----------------------------------------------------------------------

void ChatNode::voiceSendButtonCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    platform::VoiceKit& kit = platform::voiceKit();
    switch (type) {
        case eng::ui::TouchEventType::Began:
            if (m_bCheckingVoice) {
                return;  // the last recording still waits for its check
            }
            ENG_LOGI(kTag, "start Record");
            kit.stopPlay();
            kit.startRecord();
            // After a grant the sign stays up until the kit reports the stop, so it may still have
            // a parent here and must lose it before being added again.
            if (m_pRecordSign->getParent() != nullptr) {
                m_pRecordSign->removeFromParentAndCleanup(false);
            }
            setRecordSignStat(true);
            m_bVoiceChecked = false;
            m_pTouchGroup->addChild(m_pRecordSign, 10);
            m_fRemaining = chatrules::kRecordSeconds;
            schedule(ENG_SCHEDULE(ChatNode::recordingTimeUpdate));
            break;
        case eng::ui::TouchEventType::Ended:
            // Both tests are needed. If the count-down has already asked, m_bVoiceChecked is set;
            // if it ended in a discard, that flag is still false but the sign is down. In either
            // case the later release does nothing.
            if (m_pRecordSign->getParent() != nullptr && !m_bVoiceChecked) {
                onHttpCheckSendVoiceRight();
            }
            break;
        case eng::ui::TouchEventType::Canceled:
            if (!m_bCheckingVoice && m_pRecordSign->getParent() != nullptr) {
                discardRecording();
            }
            break;
        case eng::ui::TouchEventType::Moved:
            break;
    }
}

// Runs on each scheduled tick and treats the end of the time like a release, even if the finger is
// still down.
void ChatNode::recordingTimeUpdate(float dt) {
    m_fRemaining -= dt;
    // The small margin absorbs the rounding left by many float subtractions.
    if (m_fRemaining <= 0.000001f) {
        unschedule(ENG_SCHEDULE(ChatNode::recordingTimeUpdate));
        if (!m_bVoiceChecked) {
            onHttpCheckSendVoiceRight();
        }
    }
}

// Switches the animation and also sets whether the recording is to be sent, so a press counts as
// "send" until something discards it.
void ChatNode::setRecordSignStat(bool on) {
    if (m_pRecordAnim != nullptr) {
        // Clearing first keeps a second start from stacking two endless animations on the sprite.
        m_pRecordAnim->stopAllActions();
        if (on) {
            if (eng::Animation* animation = RecordingAnimation()) {
                m_pRecordAnim->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
            }
        }
    }
    m_bSendRecording = on;
}

// Stops the kit for a grant and a discard alike; the flag tells onRecordStop which it was. The
// listener is removed before it is added so that it is not registered twice, and added before
// stopRecord so that the report is not missed.
void ChatNode::sendVoice(bool send) {
    platform::VoiceKit& kit = platform::voiceKit();
    kit.removeListener(platform::KitReport::RecordStop, this);
    kit.addListener(platform::KitReport::RecordStop, this);
    kit.stopRecord();
    m_bSendRecording = send;
}

// The one way out for a cancelled, throttled, refused or failed recording. It also closes an open
// check, which lets the next press start.
void ChatNode::discardRecording() {
    m_bCheckingVoice = false;
    unschedule(ENG_SCHEDULE(ChatNode::recordingTimeUpdate));
    if (m_pRecordSign->getParent() != nullptr) {
        m_pRecordSign->removeFromParentAndCleanup(false);
    }
    // The flag turns false before the kit is stopped, so even a report arriving inside stopRecord
    // finds the recording unwanted.
    setRecordSignStat(false);
    sendVoice(false);
}

// Unlike the text check, each exit without a request has to discard, because the kit is still
// recording at this point.
void ChatNode::onHttpCheckSendVoiceRight() {
    if (g_GlobalUnits.m_dwUserID < 1) {
        discardRecording();
        return;
    }
    if (chatrules::Elapsed(CUtilexTools::getCurrentTime(), m_llLastVoiceCheck, chatrules::kChatThrottleMs)) {
        // One check per recording: the count-down stops and later triggers
        // wait for the answer.
        m_bCheckingVoice = true;
        m_bVoiceChecked = true;
        unschedule(ENG_SCHEDULE(ChatNode::recordingTimeUpdate));
        postCheckRight(&ChatNode::onHttpRequestCompletedCheckVoiceRight);
        return;
    }
    discardRecording();
    showPageToast(chatdefs::kTextVoiceThrottle);
}

// The kit keeps recording until this reply arrives. A failed request counts as Unreadable, so
// everything but a grant discards the recording, and only a refusal with a reason tells the player
// why.
void ChatNode::onHttpRequestCompletedCheckVoiceRight(eng::HttpClient*, eng::HttpResponse* response) {
    std::string describe;
    const chatrules::SendRight right =
        lobbyweb::LogReply(response) ? chatrules::ParseSendRight(std::string(response->bodyView()), &describe)
                                     : chatrules::SendRight::Unreadable;
    if (right == chatrules::SendRight::Granted) {
        m_bCheckingVoice = false;
        sendVoice(true);
        // The wait starts with the grant, even if the recording then turns out too short to send.
        m_llLastVoiceCheck = CUtilexTools::getCurrentTime();
        return;
    }
    discardRecording();
    if (right == chatrules::SendRight::Refused && !describe.empty()) {
        ENG_LOGI(kTag, "result:%s", describe.c_str());
        showPageToast(describe);
    }
}

// Last step for sent and discarded recordings alike: the sign, the timer and the listener are
// cleared before the flag is looked at, so the page is ready for the next press in both cases.
void ChatNode::onRecordStop(const platform::KitRecordStop& record) {
    unschedule(ENG_SCHEDULE(ChatNode::recordingTimeUpdate));
    if (m_pRecordSign->getParent() != nullptr) {
        m_pRecordSign->removeFromParentAndCleanup(false);
    }
    platform::voiceKit().removeListener(platform::KitReport::RecordStop, this);
    if (!m_bSendRecording) {
        return;
    }
    ENG_LOGI(kTag, "end Record");
    // Measures the time counted down, not the kit's duration. The count-down stopped when the
    // check was asked for, so a press held for 0.4 s gives 0.4 here however long the reply took.
    if (chatrules::kRecordSeconds - m_fRemaining < chatrules::kShortestRecordSeconds) {
        m_bSendRecording = false;
        MsgPopup::getSingletonPtr()->CreatMsgPopup(chatdefs::kTextTooShort);
        return;
    }
    // This overload is the page's hook and does nothing in the base; it receives milliseconds as a
    // float.
    sendVoice(record.path, static_cast<float>(record.durationMs));
}
