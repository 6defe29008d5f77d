/*
 * Keeps the list of conversations and the page of friend requests, and derives the unread count
 * from the rows. NotifyListNode turns kit reports into rows, one per conversation, and stores the
 * number of unread ones in the kit's newMessageCount. A single system row stands for the requests;
 * it owns the SystemNotifyNode that lists them and opens it on a tap. Rows reach the list through
 * m_pListNode, which must be set before setSystemMode, and whoever changes a read flag must then
 * have the count refreshed.
 */
#include "GameChat/NotifyListNode.h"

#include <ctime>

#include "GameChat/ChatBox.h"
#include "GameChat/ChatDefs.h"
#include "GameChat/ChatRules.h"
#include "GameChat/ChatWidgets.h"
#include "GameChat/FriendChatNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ui/ListView.h"

namespace {

constexpr const char* kP2P = "P2P";
constexpr float kPressStep = 0.001f;
// One table serves both registration in init and removal in the destructor, so the two cannot
// drift apart. A report added here also needs its handler in the class.
constexpr platform::KitReport kPageReports[] = {
    platform::KitReport::FriendChat,   platform::KitReport::FriendRequest, platform::KitReport::FriendHistory,
    platform::KitReport::CloudConfirm, platform::KitReport::CloudMessage,  platform::KitReport::GroupInvite,
    platform::KitReport::GroupJoin};
constexpr platform::KitReport kNoticeReports[] = {platform::KitReport::FriendRequest,
                                                  platform::KitReport::AddFriendResult};

// Gives the time of day in the device's time zone. The result is always eight characters, such as
// 09:05:30, so the buffer of 16 has room for it and its terminator.
std::string LocalTime(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof(text), "%H:%M:%S", &local);
    return text;
}

// The label starts empty and is anchored at its lower left corner, so the position is that corner
// and the box extends right and up from it. The result may be null, and the row's setters test for
// that.
eng::Label* AddLabel(eng::Node* row, const eng::Size& box, eng::TextHAlignment align,
                     const eng::Color3B& color, const eng::Vec2& at) {
    eng::Label* label =
        eng::Label::create("", chatdefs::kFont, 16.f, box, align, eng::TextVAlignment::Center);
    if (label != nullptr) {
        label->setColor(color);
        label->setAnchorPoint({0.f, 0.f});
        label->setPosition(at);
        row->addChild(label);
    }
    return label;
}

}  // namespace

// ---- NotfiyItemLayout ---------------------------------------------------------------

NotfiyItemLayout* NotfiyItemLayout::create() {
    return eng::makeAutoreleased<NotfiyItemLayout>();
}

NotfiyItemLayout::~NotfiyItemLayout() = default;

// Builds the parts for every kind of row and hides those that depend on the kind; setSystemMode
// and the two setNotifyData overloads then show what they need. A row counts as read until its
// creator says otherwise.
bool NotfiyItemLayout::init() {
    if (!eng::ui::Layout::init()) {
        return false;
    }
    setSize({400.f, 100.f});
    setAnchorPoint({0.f, 0.f});
    m_bRead = true;
    const chatwidgets::UserRow parts = chatwidgets::AddUserRow(this, 10.f, {6.f, 6.f});
    m_pAvatar = parts.avatar;
    m_pFrame = parts.frame;
    m_pNick = parts.nick;
    for (eng::Node* hidden : {static_cast<eng::Node*>(m_pAvatar), static_cast<eng::Node*>(m_pFrame),
                              static_cast<eng::Node*>(parts.id)}) {
        if (hidden != nullptr) {
            hidden->setVisible(false);
        }
    }
    m_pMessage = AddLabel(this, {350.f, 80.f}, eng::TextHAlignment::Left, {255, 255, 255}, {100.f, 10.f});
    m_pMessage2 = AddLabel(this, {350.f, 80.f}, eng::TextHAlignment::Left, {255, 255, 255}, {100.f, 10.f});
    m_pTime = AddLabel(this, {100.f, 80.f}, eng::TextHAlignment::Right, {255, 255, 255}, {300.f, 15.f});
    m_pDelete = chatwidgets::ImageItem("image/Chat/btSetDel.png", {325.f, 5.f}, this, nullptr);
    m_pAgree = chatwidgets::ImageItem("image/Chat/btAgree.png", {255.f, 5.f}, this,
                                      ENG_MENU_HANDLER(NotfiyItemLayout::agreeAddFriendCallBack));
    m_pOppose = chatwidgets::ImageItem("image/Chat/btOppose.png", {325.f, 5.f}, this,
                                       ENG_MENU_HANDLER(NotfiyItemLayout::opposeAddFriendCallBack));
    for (eng::MenuItem* item : {m_pDelete, m_pAgree, m_pOppose}) {
        if (item != nullptr) {
            item->setVisible(false);
        }
    }
    chatwidgets::AddButtons(this, {m_pDelete, m_pAgree, m_pOppose});
    return true;
}

void NotfiyItemLayout::showFace(const std::string& level) {
    chatwidgets::SetFace(m_pAvatar, level);
    if (m_pAvatar != nullptr) {
        m_pAvatar->setVisible(true);
    }
    if (m_pFrame != nullptr) {
        m_pFrame->setVisible(true);
    }
}

void NotfiyItemLayout::setMsgLableExt(const std::string& text) {
    if (m_pMessage2 != nullptr) {
        m_pMessage2->setString(text);
    }
}

void NotfiyItemLayout::updateMessageNum() {
    if (m_pListNode != nullptr) {
        m_pListNode->updateMainSceneRedPoint();
    }
}

// Turns the row into the entry for friend requests. Call setListNode first: the pointer is handed
// on to the request page here, and a later change would not reach it.
void NotfiyItemLayout::setSystemMode() {
    m_bSystem = true;
    if (m_pNick != nullptr) {
        m_pNick->setString(chatdefs::kTextSystemRow);
    }
    if (m_pMessage != nullptr) {
        m_pMessage->setString(chatdefs::kTextSystemRowMessage);
    }
    if (m_pAvatar != nullptr) {
        if (eng::Texture* texture = eng::TextureCache::getInstance().addImage("image/Chat/system.png")) {
            m_pAvatar->setTexture(texture);
        }
        m_pAvatar->setVisible(true);
    }
    if (m_pFrame != nullptr) {
        m_pFrame->setVisible(true);
    }
    setTouchEnabled(true);
    addTouchEventListener(this, ENG_UI_TOUCH_HANDLER(NotfiyItemLayout::systemItemPanelCallBack));
    // Created with the row and not on the first tap, because the page registers for friend
    // requests in its init and so collects those that arrive before it is ever opened.
    m_pSystemNode = SystemNotifyNode::create();
    m_pSystemNode->setListNode(m_pListNode);
}

// Fills the row from a message of either direction. If the player is 7 and the message went from 7
// to 12, the row belongs to 12; if it went from 12 to 7, it belongs to 12 as well. Without a
// logged-on user the sender is taken.
void NotfiyItemLayout::setNotifyData(const platform::KitMessage& message) {
    m_nKind = KIND_CHAT;
    // The row belongs to the other party of the conversation.
    const std::optional<platform::KitUserInfo> me = platform::voiceKit().getLoginUserInfo();
    m_uUserId = me && message.senderId == me->uid ? message.otherId : message.senderId;
    setTag(static_cast<int>(m_uUserId));
    // When the kit does not know the user, the avatar and frame stay hidden and the nickname is
    // left alone, but the row still works because it acts on the uid.
    if (std::optional<platform::KitUserInfo> info = platform::voiceKit().getUInfoById(m_uUserId)) {
        if (m_pNick != nullptr) {
            m_pNick->setString(info->nickname);
        }
        showFace(info->level);
    }
    if (m_pTime != nullptr) {
        m_pTime->setString(LocalTime(message.time));
    }
    if (m_pMessage != nullptr) {
        // Kind 0 carries its own text, 1 is a picture and the rest are shown as voice; the last
        // two get a fixed caption.
        m_pMessage->setString(message.kind == 0   ? message.text
                              : message.kind == 1 ? std::string(chatdefs::kTextPicMessage)
                                                  : std::string(chatdefs::kTextVoiceMessage));
    }
    setTouchEnabled(true);
    addTouchEventListener(this, ENG_UI_TOUCH_HANDLER(NotfiyItemLayout::itemPanelCallBack));
}

// Fills a row of the request page. It has no touch listener for the whole row, so the player acts
// through the two buttons.
void NotfiyItemLayout::setNotifyData(const platform::KitUserInfo& request) {
    m_nKind = KIND_FRIEND_REQUEST;
    m_uUserId = request.uid;
    // Someone who is already in the friend list is agreed to at once, without waiting for the
    // button.
    if (platform::voiceKit().getFriendInfo(request.uid)) {
        platform::voiceKit().agreeFriend(request.uid);
    }
    if (m_pNick != nullptr) {
        m_pNick->setString(request.nickname);
    }
    // Both buttons or neither: a row must not offer just one of the two answers.
    if (m_pAgree != nullptr && m_pOppose != nullptr) {
        m_pAgree->setVisible(true);
        m_pOppose->setVisible(true);
    }
    showFace(request.level);
}

// Adds up the real time between ticks instead of counting them, so the limit does not depend on
// the frame rate. It stops itself at the limit, and the flag it leaves makes the release ignore
// the press.
void NotfiyItemLayout::clickUpdate(float dt) {
    m_fPress += dt;
    if (m_fPress >= chatrules::kLongPressSeconds) {
        m_bLongPress = true;
        unschedule(ENG_SCHEDULE(NotfiyItemLayout::clickUpdate));
    }
}

// Began resets the press and starts the clock, moves change nothing, and both a release and a
// cancel stop the clock. Only a release before the long-press limit opens the conversation.
void NotfiyItemLayout::itemPanelCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type == eng::ui::TouchEventType::Began) {
        m_bLongPress = false;
        m_fPress = 0.f;
        m_bPressing = true;
        schedule(ENG_SCHEDULE(NotfiyItemLayout::clickUpdate), kPressStep);
        return;
    }
    if (type == eng::ui::TouchEventType::Moved) {
        return;
    }
    unschedule(ENG_SCHEDULE(NotfiyItemLayout::clickUpdate));
    m_bPressing = false;
    if (type != eng::ui::TouchEventType::Ended || m_bLongPress) {
        return;
    }
    ChatBox* panel = ChatBox::shared();
    if (panel == nullptr) {
        return;
    }
    // The calls below may lead to this row being taken out of the list while its own callback is
    // still running; the extra reference keeps it alive until the end.
    eng::RefPtr<NotfiyItemLayout> keep(this);
    // The flag is set before the count is taken, so this conversation is already left out of it.
    m_bRead = true;
    updateMessageNum();
    if (m_bOffline) {
        platform::voiceKit().delFriendChatListById(m_uUserId);
        m_bOffline = false;
    }
    FriendChatNode* page = FriendChatNode::create();
    panel->setCurrentNode(page);
    // The page is told whose conversation it shows before it is pushed onto the panel.
    page->setChatUid(static_cast<int>(m_uUserId));
    panel->pushLayer(page);
}

void NotfiyItemLayout::systemItemPanelCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::Ended) {
        return;
    }
    // updateSystemAddFriendSucc takes this row out of the list in the middle of its own touch
    // callback, so a reference is held until the callback returns.
    eng::RefPtr<NotfiyItemLayout> keep(this);
    if (ChatBox* panel = ChatBox::shared()) {
        panel->pushLayer(m_pSystemNode.get());
    }
    if (m_pListNode != nullptr) {
        m_pListNode->updateSystemAddFriendSucc();
    }
}

// Accepts the request and then asks for the other side as a friend too, with a greeting. The row
// itself stays for now: onAddFriendResult removes it when the kit reports the outcome. The system
// row leaves the conversation list at once.
void NotfiyItemLayout::agreeAddFriendCallBack(eng::Ref*) {
    platform::voiceKit().agreeFriend(m_uUserId);
    m_bRead = true;
    platform::voiceKit().addFriend(m_uUserId, chatdefs::kAgreeGreeting);
    if (m_pListNode != nullptr) {
        m_pListNode->systemItemNumber(0);
        m_pListNode->updateMainSceneRedPoint();
    }
}

void NotfiyItemLayout::opposeAddFriendCallBack(eng::Ref*) {
    platform::voiceKit().opposeFriend(m_uUserId);
    m_bRead = true;
    if (m_pListNode != nullptr) {
        m_pListNode->systemItemNumber(0);
        m_pListNode->updateMainSceneRedPoint();
    }
}

// ---- NotifyListNode ---------------------------------------------------------------------

NotifyListNode* NotifyListNode::create() {
    return eng::makeAutoreleased<NotifyListNode>();
}

// The kit was given a plain pointer to this object and would go on calling it after its end.
NotifyListNode::~NotifyListNode() {
    for (platform::KitReport kind : kPageReports) {
        platform::voiceKit().removeListener(kind, this);
    }
}

bool NotifyListNode::init() {
    if (!eng::Node::init()) {
        return false;
    }
    setContentSize({400.f, 600.f});
    m_pListView = chatwidgets::AddListPage(this, 580.f);
    m_pSystemItem = NotfiyItemLayout::create();
    // The order matters: setSystemMode passes the list pointer on to the request page. The row is
    // not put into the list here; it enters with the first friend request.
    m_pSystemItem->setListNode(this);
    m_pSystemItem->setSystemMode();
    for (platform::KitReport kind : kPageReports) {
        // Removing first keeps one registration per report, so a message is not handled twice.
        platform::voiceKit().removeListener(kind, this);
        platform::voiceKit().addListener(kind, this);
    }
    shownotify();
    updateMainSceneRedPoint();
    return true;
}

// The kit's list is walked from its end, so its last entry becomes the top row. In these messages
// index serves as the unread count, the same meaning onCloudMessage gives it, so 0 marks a read
// conversation.
void NotifyListNode::shownotify() {
    const std::vector<platform::KitMessage> recent = platform::voiceKit().getNotifymsg();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
        NotfiyItemLayout* row = NotfiyItemLayout::create();
        row->setListNode(this);
        row->setNotifyData(*it);
        row->setIsRead(it->index == 0);
        m_pListView->pushBackCustomItem(row);
    }
}

// Counts the unread rows and, on the way, marks the row of the open conversation as read. With 12
// and 15 both unread and 12 open, row 12 is marked and the result is 1. An openFriendId of 0 means
// that none is open. The system row counts once, however many requests wait behind it.
int NotifyListNode::getRedPointNum() {
    const uint32_t open = platform::voiceKit().openFriendId;
    int unread = 0;
    for (eng::ui::Widget* item : m_pListView->getItems()) {
        auto* row = dynamic_cast<NotfiyItemLayout*>(item);
        if (row == nullptr) {
            continue;
        }
        if (open != 0 && row->getUserId() == open && !row->isSystem()) {
            row->setIsRead(true);
        }
        unread += row->getIsRead() ? 0 : 1;
    }
    return unread;
}

void NotifyListNode::updateMainSceneRedPoint() {
    platform::voiceKit().newMessageCount = getRedPointNum();
}

// Only values below 1 act, and they take the system row out of the list. The row survives this
// because m_pSystemItem still holds it, and when it is not in the list the index is negative and
// nothing happens.
void NotifyListNode::systemItemNumber(int n) {
    if (n < 1) {
        const int index = m_pListView->getIndex(m_pSystemItem.get());
        if (index >= 0) {
            m_pListView->removeItem(index);
        }
    }
}

// Runs when the request page is opened. The row is marked as read as well as removed, so its state
// is right whenever it is put back.
void NotifyListNode::updateSystemAddFriendSucc() {
    systemItemNumber(0);
    m_pSystemItem->setIsRead(true);
    updateMainSceneRedPoint();
}

void NotifyListNode::setSysItemText(const std::string& text) {
    m_pSystemItem->setMsgLableExt(text);
}

void NotifyListNode::removeChatRowOf(uint32_t uid) {
    for (eng::ui::Widget* item : m_pListView->getItems()) {
        auto* row = dynamic_cast<NotfiyItemLayout*>(item);
        if (row != nullptr && !row->isSystem() && row->getUserId() == uid) {
            // The removal changes the list being walked, so the method must return straight after
            // it. At most one row goes, which suffices while each conversation has a single row.
            m_pListView->removeItem(m_pListView->getIndex(row));
            return;
        }
    }
}

// Moves the conversation to the top by removing its old row and inserting a new one at index 0.
// The player's own messages are ignored and leave the order as it was.
void NotifyListNode::onFriendChat(const platform::KitMessage& message) {
    const std::optional<platform::KitUserInfo> me = platform::voiceKit().getLoginUserInfo();
    if (me && message.senderId == me->uid) {
        return;
    }
    removeChatRowOf(message.senderId);
    NotfiyItemLayout* row = NotfiyItemLayout::create();
    row->setListNode(this);
    row->setNotifyData(message);
    // Status 1 means unread. If this very conversation is open, the count below marks the row as
    // read again, so no dot appears for a message the player is looking at.
    row->setIsRead(message.status != 1);
    m_pListView->insertCustomItem(row, 0);
    updateMainSceneRedPoint();
}

void NotifyListNode::onFriendHistory(uint32_t, const std::vector<platform::KitMessage>& messages) {
    // Kept only: older messages say nothing new about a conversation.
    m_lastHistory = messages;
}

// Turns a conversation notice from the cloud into an ordinary message, so that setNotifyData can
// fill the row as it does for a live one. The new row goes to the end of the list, while live
// messages go to the top.
void NotifyListNode::onCloudMessage(const platform::KitCloudMessage& notice) {
    removeChatRowOf(notice.senderId);
    if (notice.sourceName == kP2P) {
        const std::optional<platform::KitUserInfo> me = platform::voiceKit().getLoginUserInfo();
        const uint32_t own = me ? me->uid : 0;
        platform::KitMessage message;
        // The notice numbers its payloads differently from a message: 1 becomes kind 2 (voice), 2
        // becomes kind 0 (text), and the rest become kind 1 (picture).
        message.kind = notice.payload == 1 ? 2 : notice.payload == 2 ? 0 : 1;
        message.time = notice.time;
        message.status = notice.read ? 0 : 1;
        // The test for 0 keeps a missing logon from matching a payload sender of 0. With own 7,
        // notice sender 12 and payload sender 7, the message runs from 7 to 12; with payload
        // sender 12 it runs from 12 to 7. Either way the row belongs to 12.
        const bool mine = notice.payloadSender == own && own != 0;
        message.senderId = mine ? own : notice.senderId;
        message.otherId = mine ? notice.senderId : own;
        message.index = notice.unreadCount;
        message.id = notice.senderId;
        message.text = notice.text;
        message.voice = notice.voice;
        message.durationMs = notice.durationMs;
        NotfiyItemLayout* row = NotfiyItemLayout::create();
        row->setListNode(this);
        row->setOnCloudMsg(true);
        row->setNotifyData(message);
        row->setIsRead(false);
        m_pListView->pushBackCustomItem(row);
    }
    updateMainSceneRedPoint();
}

void NotifyListNode::onFriendRequest(const platform::KitUserInfo&, const std::string&) {
    // The same row object is used for every request, so it must leave the list before it is
    // inserted again at the top. Otherwise a second request would add a widget that is already
    // there.
    systemItemNumber(0);
    m_pSystemItem->setIsRead(false);
    m_pListView->insertCustomItem(m_pSystemItem.get(), 0);
    updateMainSceneRedPoint();
}

void NotifyListNode::onCloudConfirm(int) {
    // The confirmed message is found among the conversations; no row changes.
    platform::voiceKit().getfriendchatmsg();
}

// ---- SystemNotifyNode -------------------------------------------------------------------

SystemNotifyNode* SystemNotifyNode::create() {
    return eng::makeAutoreleased<SystemNotifyNode>();
}

// The system row keeps this page alive between openings, so the registrations last as long as that
// row and end here.
SystemNotifyNode::~SystemNotifyNode() {
    for (platform::KitReport kind : kNoticeReports) {
        platform::voiceKit().removeListener(kind, this);
    }
}

bool SystemNotifyNode::init() {
    if (!eng::Node::init()) {
        return false;
    }
    setContentSize({400.f, 600.f});
    m_pListView = chatwidgets::AddListPage(this, 580.f);
    for (platform::KitReport kind : kNoticeReports) {
        platform::voiceKit().removeListener(kind, this);
        platform::voiceKit().addListener(kind, this);
    }
    return true;
}

// Adds one row per requesting user; a repeated request from the same uid finds its row and changes
// nothing. The unread dot comes from the system row, which NotifyListNode handles for the same
// report.
void SystemNotifyNode::onFriendRequest(const platform::KitUserInfo& user, const std::string&) {
    for (eng::ui::Widget* item : m_pListView->getItems()) {
        auto* row = dynamic_cast<NotfiyItemLayout*>(item);
        if (row != nullptr && row->getKind() == NotfiyItemLayout::KIND_FRIEND_REQUEST &&
            row->getUserId() == user.uid) {
            return;
        }
    }
    NotfiyItemLayout* row = NotfiyItemLayout::create();
    // Without this pointer the row's agree and oppose buttons could not update the conversation
    // list.
    row->setListNode(m_pListNode);
    row->setNotifyData(user);
    row->setIsRead(false);
    m_pListView->pushBackCustomItem(row);
    if (m_pListNode != nullptr) {
        m_pListNode->updateMainSceneRedPoint();
    }
}

void SystemNotifyNode::onAddFriendResult(uint32_t uid, bool accepted) {
    // No row of its own: a result only settles its request.
    if (m_pListNode != nullptr && accepted) {
        const std::optional<platform::KitUserInfo> info = platform::voiceKit().getUInfoById(uid);
        // When the kit has no data on the user, the uid takes the place of the nickname. A refusal
        // writes no text but still removes the request row below.
        m_pListNode->setSysItemText((info ? info->nickname : std::to_string(uid)) +
                                    chatdefs::kTextIsFriendNow);
    }
    // Walks by index because removeItem needs one; getItem returning null ends the loop.
    for (int i = 0; eng::ui::Widget* item = m_pListView->getItem(i); ++i) {
        auto* row = dynamic_cast<NotfiyItemLayout*>(item);
        if (row != nullptr && row->getKind() == NotfiyItemLayout::KIND_FRIEND_REQUEST &&
            row->getUserId() == uid) {
            row->setIsRead(true);
            if (m_pListNode != nullptr) {
                m_pListNode->updateMainSceneRedPoint();
            }
            m_pListView->removeItem(i);
            // The rows after the removed one have moved up, so i no longer fits them. One match is
            // enough, since onFriendRequest lets in one row per uid.
            return;
        }
    }
}
