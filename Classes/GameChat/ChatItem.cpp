/*
 * Draws one chat message as a row and plays its voice clip. setChatMessage builds the parts,
 * mirrored for the user's own messages, then the header step fills in the sender and the content
 * step reveals either the text bubble or the voice button. Sender data that is not at hand is
 * requested from the kit and arrives in onUserInfoUpdate. The rows share tempvoiceID, the file id
 * of the clip in play, so that a second press on the same clip stops it and a press on another
 * switches over.
 */
#include "GameChat/ChatItem.h"

#include <ctime>

#include "GameChat/ChatDefs.h"
#include "GameChat/ChatRules.h"
#include "engine/base/Log.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"

namespace {

constexpr const char* kTag = "ChatItem";
constexpr float kFrameScale = 14.f / 11.f;

// Gives the time of day in the device's time zone, without a date. Eight characters and the
// terminator fit the buffer.
std::string LocalTime(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof(text), "%H:%M:%S", &local);
    return text;
}

// The text sits in a fixed box, so the alignment works inside that box and not around the text's
// own width.
eng::Label* MakeLabel(float size, const eng::Size& box, eng::TextHAlignment align,
                      const eng::Color3B& color) {
    eng::Label* label =
        eng::Label::create("", chatdefs::kFont, size, box, align, eng::TextVAlignment::Center);
    if (label != nullptr) {
        label->setColor(color);
    }
    return label;
}

}  // namespace

std::string ChatItem::tempvoiceID;

ChatItem* ChatItem::create() {
    return eng::makeAutoreleased<ChatItem>();
}

bool ChatItem::init() {
    if (!eng::Node::init()) {
        return false;
    }
    // This empties the id for all rows, even while a clip is sounding; voiceButtonClickCallBack
    // reads it back from the kit for that reason.
    tempvoiceID.clear();
    platform::voiceKit().addListener(platform::KitReport::PlayEnd, this);
    return true;
}

ChatItem::~ChatItem() {
    // Covers every kind at once, including the user info and download reports that are registered
    // later and only in some cases.
    platform::voiceKit().removeListenerAll(this);
}

// With nobody logged in, no message counts as the user's own.
bool ChatItem::isSendMessage(const platform::KitMessage& message) const {
    const std::optional<platform::KitUserInfo> me = platform::voiceKit().getLoginUserInfo();
    return me && message.senderId == me->uid;
}

// Call it once per row: it adds new children and does not take away earlier ones. Later changes to
// the message go through setChatMsg.
void ChatItem::setChatMessage(const platform::KitMessage& message, bool hideDot) {
    m_message = message;
    m_bOwn = isSendMessage(message);
    setContentSize({kWidth, kHeight});
    const bool own = m_bOwn;
    // Own parts are anchored at their right edge and others at their left, so the same picture
    // grows inwards from either side of the row: the avatar's outer edge is at 394 or at 6.
    const eng::Vec2 side = own ? eng::Vec2{1.f, 0.f} : eng::Vec2{0.f, 0.f};

    m_pAvatar = eng::Sprite::create("image/selfinfo/rw0.png");
    if (m_pAvatar != nullptr) {
        m_pAvatar->setAnchorPoint(side);
        m_pAvatar->setPosition(own ? eng::Vec2{394.f, 6.f} : eng::Vec2{6.f, 6.f});
        addChild(m_pAvatar);
        if (auto* frame = eng::Sprite::create("image/Chat/faceback.png")) {
            frame->setAnchorPoint(side);
            frame->setPosition(m_pAvatar->getPosition());
            frame->setScale(kFrameScale);
            addChild(frame, 1);
        }
    }
    m_pNick = MakeLabel(16.f, {200.f, 35.f}, own ? eng::TextHAlignment::Right : eng::TextHAlignment::Left,
                        {255, 255, 0});
    if (m_pNick != nullptr) {
        m_pNick->setAnchorPoint(side);
        m_pNick->setPosition(own ? eng::Vec2{300.f, 60.f} : eng::Vec2{100.f, 60.f});
        addChild(m_pNick);
    }
    // Aligned opposite to the nickname, so the time stands at the far side of the row.
    m_pTime = MakeLabel(12.f, {200.f, 35.f}, own ? eng::TextHAlignment::Left : eng::TextHAlignment::Right,
                        {255, 255, 255});
    if (m_pTime != nullptr) {
        m_pTime->setAnchorPoint(own ? eng::Vec2{0.f, 0.f} : eng::Vec2{1.f, 0.f});
        m_pTime->setPosition(own ? eng::Vec2{3.f, 5.f} : eng::Vec2{400.f, 5.f});
        addChild(m_pTime);
    }
    const char* bubblePicture = own ? "image/Chat/msgbgright.png" : "image/Chat/msgbgleft.png";
    const eng::Vec2 bubbleAt = own ? eng::Vec2{300.f, 5.f} : eng::Vec2{100.f, 5.f};
    m_pBubble = eng::NineSlice::create(bubblePicture);
    if (m_pBubble != nullptr) {
        m_pBubble->setAnchorPoint(side);
        m_pBubble->setPosition(bubbleAt);
        m_pBubble->setPreferredSize({10.f, 10.f});
        // The bubble and the voice button both start hidden. initMessageContent shows the one that
        // fits, and a message of another kind shows neither.
        m_pBubble->setVisible(false);
        addChild(m_pBubble);
        m_pText = MakeLabel(14.f, {250.f, 65.f}, eng::TextHAlignment::Left, {0, 0, 0});
        if (m_pText != nullptr) {
            m_pText->setAnchorPoint({0.f, 0.5f});
            m_pText->setPosition({10.f, 10.f});
            m_pBubble->addChild(m_pText);
        }
    }
    // The menu item needs a separate node for its normal and pressed look, so the same picture is
    // made twice. If either fails there is no button, and the voice code checks for that.
    eng::NineSlice* normal = eng::NineSlice::create(bubblePicture);
    eng::NineSlice* pressed = eng::NineSlice::create(bubblePicture);
    if (normal != nullptr && pressed != nullptr) {
        normal->setPreferredSize({120.f, 45.f});
        pressed->setPreferredSize({120.f, 45.f});
        m_pVoiceButton = eng::NodeItem::create(normal, pressed, this,
                                               ENG_MENU_HANDLER(ChatItem::voiceButtonClickCallBack));
    }
    if (m_pVoiceButton != nullptr) {
        m_pVoiceButton->setAnchorPoint(side);
        m_pVoiceButton->setPosition(bubbleAt);
        m_pVoiceButton->setVisible(false);
        if (auto* icon = eng::Sprite::create("image/Chat/voice.png")) {
            icon->setFlipX(!own);
            icon->setPosition(own ? eng::Vec2{95.f, 22.f} : eng::Vec2{25.f, 22.f});
            m_pVoiceButton->addChild(icon);
        }
        m_pDuration = eng::Label::create("", chatdefs::kFont, own ? 19.f : 18.f);
        if (m_pDuration != nullptr) {
            m_pDuration->setColor({0, 142, 255});
            m_pDuration->setPosition(own ? eng::Vec2{-20.f, 30.f} : eng::Vec2{138.f, 30.f});
            m_pVoiceButton->addChild(m_pDuration);
        }
        m_pDot = eng::Sprite::create("image/Chat/dot.png");
        if (m_pDot != nullptr) {
            m_pDot->setPosition(own ? eng::Vec2{-20.f, 22.f} : eng::Vec2{140.f, 10.f});
            m_pVoiceButton->addChild(m_pDot);
        }
        auto* menu = eng::Menu::create({m_pVoiceButton});
        menu->setPosition({0.f, 0.f});
        menu->setTouchPriority(chatdefs::kTouchPriority);
        addChild(menu, 2);
    }
    // These two write into the parts made above, so they come last.
    initMessageHeader(message);
    initMessageContent(message, hideDot);
}

void ChatItem::initMessageHeader(const platform::KitMessage& message) {
    platform::VoiceKit& kit = platform::voiceKit();
    if (std::optional<platform::KitUserInfo> info = kit.getUInfoById(message.senderId)) {
        m_userInfo = info;
        setUserInfo(*info);
        if (m_pTime != nullptr) {
            m_pTime->setString(LocalTime(message.time));
        }
        return;
    }
    kit.removeListener(platform::KitReport::UserInfoUpdate, this);
    // Registered before the request, so an answer given during the call is not missed. The removal
    // in front keeps it to one registration.
    kit.addListener(platform::KitReport::UserInfoUpdate, this);
    kit.getUserInfoSync(message.senderId);
}

void ChatItem::onUserInfoUpdate(const platform::KitUserInfo& user) {
    // Reports about other users reach this row too and are passed over while it goes on waiting
    // for its sender.
    if (user.uid != m_message.senderId) {
        return;
    }
    platform::voiceKit().removeListener(platform::KitReport::UserInfoUpdate, this);
    m_userInfo = user;
    setUserInfo(user);
}

void ChatItem::setUserInfo(const platform::KitUserInfo& info) {
    if (m_pNick != nullptr) {
        m_pNick->setString(info.nickname);
    }
    if (m_pAvatar != nullptr) {
        // If the picture can't be loaded, the avatar keeps the one it has.
        if (eng::Texture* texture =
                eng::TextureCache::getInstance().addImage(chatrules::FacePicture(info.level))) {
            m_pAvatar->setTexture(texture);
        }
    }
}

void ChatItem::initMessageContent(const platform::KitMessage& message, bool hideDot) {
    if (message.kind == 0) {
        initTextMessage(message.text);
    } else if (message.kind == 2) {
        initVoiceMessage(message, hideDot);
    }
}

void ChatItem::initTextMessage(const std::string& text) {
    if (m_pText == nullptr || m_pBubble == nullptr) {
        return;
    }
    m_pText->setString(text);
    // The visible label has a fixed box of 250 by 65, so its size says nothing about the text. A
    // second label without a box measures it, and must use the same font and size 14 to be right.
    // It is not added to the tree.
    eng::Label* probe = eng::Label::create(text, chatdefs::kFont, 14.f);
    const eng::Size measured = probe != nullptr ? probe->getContentSize() : eng::Size();
    const chatrules::BubbleSize bubble = chatrules::TextBubble(measured.width, measured.height);
    m_pBubble->setPreferredSize({static_cast<float>(bubble.width), static_cast<float>(bubble.height)});
    m_pText->setPosition({12.f, static_cast<float>(bubble.textY)});
    m_pBubble->setVisible(true);
}

// Refreshes an existing row. For a kind other than text just the stored message changes, which the
// next press on the voice button then uses.
void ChatItem::setChatMsg(const platform::KitMessage& message) {
    m_message = message;
    if (message.kind == 0) {
        initTextMessage(message.text);
    }
}

void ChatItem::initVoiceMessage(const platform::KitMessage& voice, bool hideDot) {
    m_bVoice = true;
    if (m_pText != nullptr) {
        m_pText->setString("");
    }
    if (m_pVoiceButton == nullptr) {
        return;
    }
    m_pVoiceButton->setVisible(true);
    if (m_pDuration != nullptr) {
        m_pDuration->setString(chatrules::VoiceDurationLabel(voice.durationMs));
    }
    if (m_pDot != nullptr) {
        // The dot marks a received clip that is still unplayed, unless the caller asks to hide it.
        // A user's own clip never shows it.
        m_pDot->setVisible(!(m_bOwn || hideDot || !voice.unplayed));
    }
    if (!voice.voice) {
        // Nothing to fetch or play: the button shows the voice but is off.
        m_pVoiceButton->setEnabled(false);
        return;
    }
    // In states 5 and 7 no download is started. In any other state the row listens for download
    // reports first and then asks for the file.
    if (voice.voice->state != 5 && voice.voice->state != 7) {
        platform::VoiceKit& kit = platform::voiceKit();
        kit.removeListener(platform::KitReport::Download, this);
        kit.addListener(platform::KitReport::Download, this);
        kit.downLoadFile(*voice.voice);
    }
}

// With clip a sounding, a press on its row finds the same id, clears it and returns, so the clip
// just stops. A press on the row of clip b finds a different id, stores b and plays it.
void ChatItem::voiceButtonClickCallBack(eng::Ref*) {
    platform::VoiceKit& kit = platform::voiceKit();
    // Must be read before stopPlay. The shared id may have been emptied by a new row, and without
    // this a second press would restart the clip instead of stopping it.
    if (kit.isPlaying()) {
        tempvoiceID = kit.playingFileId();
    }
    kit.stopPlay();
    // A timer left from this row's earlier play would otherwise fire during the new one and clear
    // its id.
    unschedule(ENG_SCHEDULE(ChatItem::MutUpdate));
    ENG_LOGI(kTag, "satic play voice");
    if (!m_message.voice) {
        return;
    }
    if (fileId() == tempvoiceID) {
        tempvoiceID.clear();
        return;
    }
    tempvoiceID = fileId();
    playVoice();
    // Clears the id when the clip's time is up, so that the next press plays it again.
    scheduleOnce(ENG_SCHEDULE(ChatItem::MutUpdate), chatrules::VoiceEndSeconds(m_message.durationMs));
}

void ChatItem::playVoice() {
    // playRecord is tested ahead of the dot, so a row without a dot picture still plays. The dot
    // goes away only when playback was accepted.
    if (m_message.voice && platform::voiceKit().playRecord(m_message.voice->localPath) && m_pDot != nullptr) {
        m_pDot->setVisible(false);
    }
}

void ChatItem::MutUpdate(float) {
    tempvoiceID.clear();
    unschedule(ENG_SCHEDULE(ChatItem::MutUpdate));
}
