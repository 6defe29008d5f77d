/*
 * Fills the channel page from the kit's cache, history and live reports, and keeps the unread
 * mark. With no cache, init schedules a delayed history request whose answer comes back through
 * onChannelHistory. Live messages either update the row they already have or get a new one.
 * onEnter and onExit set the kit's inChannel flag, which decides whether a live message counts as
 * unread.
 */
#include "GameChat/ChannalChatNode.h"

#include "GameChat/ChatDefs.h"
#include "GameChat/ChatItem.h"
#include "GameChat/ChatRules.h"
#include "engine/services/Settings.h"

namespace {

constexpr platform::KitReport kReports[] = {
    platform::KitReport::ChannelChat, platform::KitReport::ChannelHistory,
    platform::KitReport::ChannelSendState, platform::KitReport::ChannelLogin};

// Both copies are written together: the kit's flag serves the running program, the setting lets
// init restore the mark after a restart.
void SetUnread(bool unread) {
    platform::voiceKit().newChannelMessage = unread;
    eng::Settings::shared().setBool(chatdefs::SETTINGS_KEY_CHANNEL_UNREAD, unread);
}

}  // namespace

ChannalChatNode* ChannalChatNode::create() {
    return eng::makeAutoreleased<ChannalChatNode>();
}

ChannalChatNode::~ChannalChatNode() {
    for (platform::KitReport kind : kReports) {
        platform::voiceKit().removeListener(kind, this);
    }
}

bool ChannalChatNode::init() {
    if (!ChatNode::init()) {
        return false;
    }
    setContentSize({kWidth, kHeight});
    platform::VoiceKit& kit = platform::voiceKit();
    for (platform::KitReport kind : kReports) {
        kit.removeListener(kind, this);
        kit.addListener(kind, this);
    }
    // The cached messages are the ones seen before: they leave the unread
    // mark as it is.
    if (std::optional<std::vector<platform::KitMessage>> cache = kit.getCacheChannalChatData(0)) {
        for (const platform::KitMessage& message : *cache) {
            addRow(message);
        }
    } else {
        getChannalHistoryD();
    }
    // The page is built before its tab is opened, so the stored mark is restored here and cleared
    // later in onEnter.
    kit.newChannelMessage = eng::Settings::shared().getBool(chatdefs::SETTINGS_KEY_CHANNEL_UNREAD, false);
    return true;
}

void ChannalChatNode::onEnter() {
    ChatNode::onEnter();
    platform::voiceKit().inChannel = true;
    SetUnread(false);
}

void ChannalChatNode::onExit() {
    platform::voiceKit().inChannel = false;
    ChatNode::onExit();
}

void ChannalChatNode::sendText() {
    eng::EditBox* box = getEditBox();
    if (box == nullptr || box->getText().empty()) {
        return;
    }
    platform::voiceKit().sendChannalText(0, box->getText(), chatdefs::kChannelTextExt);
    box->setText("");
    setInputMode(CHAT_INPUT_TEXT);
}

void ChannalChatNode::sendVoice(const std::string& path, float durationMs) {
    platform::voiceKit().sendChannalVoice(0, path, static_cast<uint32_t>(durationMs), "");
}

void ChannalChatNode::getChannalHistoryD() {
    scheduleOnce(ENG_SCHEDULE(ChannalChatNode::getChannalHistory), chatrules::kHistoryDelaySeconds);
}

void ChannalChatNode::getChannalHistory(float) {
    unschedule(ENG_SCHEDULE(ChannalChatNode::getChannalHistory));
    platform::voiceKit().getChannalHistoryData(0, 0);
}

void ChannalChatNode::addRow(const platform::KitMessage& message) {
    ChatItem* row = ChatItem::create();
    row->setChatMessage(message, false);
    row->setChatNode(this);
    addContextItem(row);
}

// While the page is on show the mark is cleared, otherwise it is set. A message that already has a
// row never gets a second one; its row takes the new content only at status 3.
void ChannalChatNode::onChannelChat(const platform::KitMessage& message) {
    SetUnread(!platform::voiceKit().inChannel);
    if (ChatItem* found = getItemByMsg(message)) {
        if (message.status == 3) {
            found->setChatMsg(message);
        }
        return;
    }
    addRow(message);
}

void ChannalChatNode::onChannelHistory(int channel, const std::vector<platform::KitMessage>& messages) {
    if (channel != 0) {
        return;
    }
    // Rows go in at index 0, so the batch is walked backwards to keep its order: a, b, c are
    // inserted as c, b, a and end up as a, b, c above the rows already there.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        ChatItem* row = ChatItem::create();
        row->setChatMessage(*it, false);
        addContextItem(row, 0);
    }
}

// The first argument is not used; the status inside the message decides, and a value other than 0
// leaves the row as it was.
void ChannalChatNode::onChannelSendState(int, const platform::KitMessage& message) {
    if (ChatItem* found = getItemByMsg(message)) {
        if (message.status == 0) {
            found->setChatMsg(message);
        }
    }
}
