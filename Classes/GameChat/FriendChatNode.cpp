/*
 * Runs the private chat with one user: it shows cached messages, asks for older ones, sends text
 * and voice, and adds live messages as the kit reports them. The caller creates the page, calls
 * setChatUid and then attaches it; attaching registers for every kind in kReports and detaching
 * removes them. Until the user's info is known m_friend stays empty and live messages are ignored.
 * The kit's openFriendId is shared state that holds this user's uid while the page is open and
 * returns to 0 on exit.
 */
#include "GameChat/FriendChatNode.h"

#include "GameChat/ChatDefs.h"
#include "GameChat/ChatItem.h"
#include "GameChat/ChatRules.h"

namespace {

constexpr platform::KitReport kReports[] = {
    platform::KitReport::UserInfoUpdate, platform::KitReport::FriendChat, platform::KitReport::FriendHistory,
    platform::KitReport::FriendSendState};

}  // namespace

FriendChatNode* FriendChatNode::create() {
    return eng::makeAutoreleased<FriendChatNode>();
}

FriendChatNode::~FriendChatNode() {
    // Needed for a page that was never attached, since setChatUid already registers some kinds.
    listen(false);
}

bool FriendChatNode::init() {
    // No user yet; setChatUid must be called before anything is sent or requested.
    m_nUid = -1;
    return ChatNode::init();
}

void FriendChatNode::listen(bool on) {
    platform::VoiceKit& kit = platform::voiceKit();
    for (platform::KitReport kind : kReports) {
        // Removing first also when switching on leaves one registration per kind, even for those
        // setChatUid has already added.
        kit.removeListener(kind, this);
        if (on) {
            kit.addListener(kind, this);
        }
    }
}

void FriendChatNode::setParent(eng::Node* parent) {
    ChatNode::setParent(parent);
    if (parent != nullptr) {
        listen(true);
    }
}

void FriendChatNode::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so this one keeps the page alive until the function
    // has finished.
    eng::RefPtr<FriendChatNode> keep(this);
    listen(false);
    ChatNode::removeFromParentAndCleanup(cleanup);
}

void FriendChatNode::onExit() {
    platform::voiceKit().openFriendId = 0;
    ChatNode::onExit();
}

void FriendChatNode::setChatUid(int uid) {
    m_nUid = uid;
    platform::VoiceKit& kit = platform::voiceKit();
    // Registered here because the page may not be attached yet, and the answers to the requests
    // below would otherwise be missed.
    kit.removeListener(platform::KitReport::UserInfoUpdate, this);
    kit.addListener(platform::KitReport::UserInfoUpdate, this);
    kit.removeListener(platform::KitReport::FriendHistory, this);
    kit.addListener(platform::KitReport::FriendHistory, this);
    m_friend = kit.getUInfoById(static_cast<uint32_t>(uid));
    if (m_friend) {
        kit.openFriendId = m_friend->uid;
    } else {
        kit.removeListener(platform::KitReport::FriendChat, this);
        kit.addListener(platform::KitReport::FriendChat, this);
        // The friend's info comes with a user-info update.
        kit.getUserInfoSync(static_cast<uint32_t>(uid));
    }
    std::optional<std::vector<platform::KitMessage>> cached =
        kit.getFriendChatListById(static_cast<uint32_t>(uid));
    if (cached && !cached->empty()) {
        insertOnTop(*cached, true);
    } else {
        // With nothing cached the first messages come from the history request and arrive in
        // onFriendHistory.
        getBeforeMsg();
    }
}

void FriendChatNode::insertOnTop(const std::vector<platform::KitMessage>& messages, bool hideDot) {
    // Each row is inserted at position 0, so the loop runs from last to first: messages A, B, C go
    // in as C, B, A and end up as A, B, C above the existing rows.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        ChatItem* row = ChatItem::create();
        row->setChatMessage(*it, hideDot);
        addContextItem(row, 0);
    }
}

// Asks for the messages before the oldest cached one: with indexes 41, 42 and 43 cached it
// requests 40, and with none cached it requests 0.
void FriendChatNode::getBeforeMsg() {
    std::vector<int> indexes;
    if (std::optional<std::vector<platform::KitMessage>> cached =
            platform::voiceKit().getFriendChatListById(static_cast<uint32_t>(m_nUid))) {
        for (const platform::KitMessage& message : *cached) {
            indexes.push_back(message.index);
        }
    }
    platform::voiceKit().getFriendChatHistoryData(static_cast<uint32_t>(m_nUid),
                                                  chatrules::HistoryIndexBefore(indexes));
}

void FriendChatNode::sendText() {
    eng::EditBox* box = getEditBox();
    if (box == nullptr || box->getText().empty()) {
        return;
    }
    // No row is added here. The player's own message appears when the kit reports it to
    // onFriendChat.
    platform::voiceKit().sendFriendText(static_cast<uint32_t>(m_nUid), box->getText(),
                                        chatdefs::kFriendTextExt);
    box->setText("");
    setInputMode(CHAT_INPUT_TEXT);
}

void FriendChatNode::sendVoice(const std::string& path, float durationMs) {
    platform::voiceKit().sendFriendVoice(static_cast<uint32_t>(m_nUid), path,
                                         static_cast<uint32_t>(durationMs), chatdefs::kFriendVoiceExt);
}

void FriendChatNode::onFriendChat(const platform::KitMessage& message) {
    const std::optional<platform::KitUserInfo> me = platform::voiceKit().getLoginUserInfo();
    const uint32_t friendId = static_cast<uint32_t>(m_nUid);
    // If the player is 5 and the friend 9, a message from 5 to 9 is ours, while one from 5 to 7
    // belongs to another conversation and is dropped. Without login info nothing counts as ours.
    const bool mine = me && message.senderId == me->uid && message.otherId == friendId;
    if (!m_friend || !(mine || message.senderId == friendId)) {
        return;
    }
    // A message that already has a row never gets a second one; its row is refreshed only at
    // status 0.
    if (ChatItem* found = getItemByMsg(message)) {
        if (message.status == 0) {
            found->setChatMsg(message);
        }
        return;
    }
    ChatItem* row = ChatItem::create();
    row->setChatMessage(message, false);
    addContextItem(row);
    // Reached only for a newly added row, so a repeated report of a message still in the list is
    // not confirmed again.
    platform::voiceKit().sendConfirmMsg(message.index, message.source);
}

void FriendChatNode::onFriendHistory(uint32_t uid, const std::vector<platform::KitMessage>& messages) {
    // The kit reports history for any conversation, so replies for other users are ignored.
    if (uid != static_cast<uint32_t>(m_nUid)) {
        return;
    }
    insertOnTop(messages, false);
}

void FriendChatNode::onUserInfoUpdate(const platform::KitUserInfo& user) {
    if (user.uid != static_cast<uint32_t>(m_nUid)) {
        return;
    }
    // Only a matching update ends the registration; updates for other users leave it in place.
    platform::voiceKit().removeListener(platform::KitReport::UserInfoUpdate, this);
    // Kept, so that live messages show from now on.
    m_friend = user;
    platform::voiceKit().openFriendId = user.uid;
}

void FriendChatNode::onFriendSendState(int, const platform::KitMessage& message) {
    // Compares the receiver, since this report concerns messages the player sent to the friend.
    if (message.otherId != static_cast<uint32_t>(m_nUid)) {
        return;
    }
    if (ChatItem* found = getItemByMsg(message)) {
        if (message.status == 0) {
            found->setChatMsg(message);
        }
    }
}
