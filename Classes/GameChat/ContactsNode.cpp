/*
 * Shows the friends and the black list behind two tabs and keeps the friend rows in step with the
 * voice kit. ContactsNode creates both lists once and swaps which of them is its child, while its
 * RefPtr members keep the detached one alive. FriendListNode fills itself from the kit in init and
 * then changes its rows as reports arrive. The row buttons send a request to the kit or open a
 * chat page and leave the list alone. A user's uid, cast to int, is the tag that ties a report to
 * its row.
 */
#include "GameChat/ContactsNode.h"

#include <cstdio>

#include "GameChat/BlackListNode.h"
#include "GameChat/ChatBox.h"
#include "GameChat/ChatWidgets.h"
#include "GameChat/FriendChatNode.h"
#include "GameChat/SearchListNode.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ui/ListView.h"

namespace {

constexpr const char* kTag = "contacts";
// Both init and the destructor of FriendListNode loop over this table, so a kind listed here is
// registered and removed together. It also needs its callback overridden in the class.
constexpr platform::KitReport kReports[] = {platform::KitReport::FriendAdd, platform::KitReport::FriendDelete,
                                            platform::KitReport::UserInfoUpdate,
                                            platform::KitReport::UserSetInfoNotice};

std::string GameIdText(uint32_t uid) {
    // The longest result is 17 characters, 7 for the prefix and 10 for the largest uint32_t, plus
    // the NUL.
    char text[32];
    std::snprintf(text, sizeof(text), "GameID:%u", uid);
    return text;
}

}  // namespace

// ---- FriendListItem -------------------------------------------------------------

FriendListItem* FriendListItem::create() {
    return eng::makeAutoreleased<FriendListItem>();
}

bool FriendListItem::init() {
    if (!eng::Node::init()) {
        return false;
    }
    const chatwidgets::UserRow parts = chatwidgets::AddUserRow(this, 35.f);
    m_pAvatar = parts.avatar;
    m_pNick = parts.nick;
    m_pId = parts.id;
    m_pButtons = chatwidgets::AddButtons(
        this, {chatwidgets::ImageItem("image/Chat/btSetBlack.png", {185.f, 5.f}, this,
                                      ENG_MENU_HANDLER(FriendListItem::blackButtonCallback)),
               chatwidgets::ImageItem("image/Chat/btSetDel.png", {255.f, 5.f}, this,
                                      ENG_MENU_HANDLER(FriendListItem::delButtonCallback)),
               chatwidgets::ImageItem("image/Chat/btSetChatToUser.png", {325.f, 5.f}, this,
                                      ENG_MENU_HANDLER(FriendListItem::chatButtonCallback))});
    // Hidden until setInfo has set the tag, because the button handlers read the user from it.
    m_pButtons->setVisible(false);
    return true;
}

// Serves both the first fill and later updates, so it can be called repeatedly on the same row. A
// label or avatar that could not be created is skipped.
void FriendListItem::setInfo(const platform::KitUserInfo& info) {
    if (m_pNick != nullptr) {
        m_pNick->setString(info.nickname);
    }
    if (m_pId != nullptr) {
        m_pId->setString(GameIdText(info.uid));
    }
    // The tag is the row's only record of its user. The casts to int and back keep the value:
    // 4294967295 is stored as -1 and uid() returns 4294967295 again.
    setTag(static_cast<int>(info.uid));
    chatwidgets::SetFace(m_pAvatar, info.level);
    if (m_pAvatar != nullptr) {
        // The colour multiplies the picture: white leaves it as it is, and 95 of 255 darkens an
        // offline friend to about 37 percent.
        m_pAvatar->setColor(info.online ? eng::Color3B{255, 255, 255} : eng::Color3B{95, 95, 95});
    }
    m_pButtons->setVisible(true);
}

void FriendListItem::blackButtonCallback(eng::Ref*) {
    platform::voiceKit().addBlack(uid());
}

void FriendListItem::delButtonCallback(eng::Ref*) {
    // The row stays for now; it goes when the kit's FriendDelete report reaches
    // FriendListNode::onFriendDelete.
    platform::voiceKit().delFriend(uid(), true);
}

void FriendListItem::chatButtonCallback(eng::Ref*) {
    ChatBox* panel = ChatBox::shared();
    if (panel == nullptr) {
        return;
    }
    FriendChatNode* page = FriendChatNode::create();
    // Set before the push, so the page has its user and its cached messages, or a history request
    // under way, when it is attached.
    page->setChatUid(static_cast<int>(uid()));
    panel->pushLayer(page);
}

// ---- FriendListNode -------------------------------------------------------------

FriendListNode* FriendListNode::create() {
    return eng::makeAutoreleased<FriendListNode>();
}

FriendListNode::~FriendListNode() {
    // The kit was given a plain pointer to this node, so every registration must end before the
    // node does.
    for (platform::KitReport kind : kReports) {
        platform::voiceKit().removeListener(kind, this);
    }
}

bool FriendListNode::init() {
    if (!eng::Node::init()) {
        return false;
    }
    setContentSize({400.f, 600.f});
    m_pListView = chatwidgets::AddListPage(this, 530.f);
    platform::VoiceKit& kit = platform::voiceKit();
    for (const platform::KitUserInfo& info : kit.getAllFriendInfo()) {
        addFriend(info);
    }
    for (platform::KitReport kind : kReports) {
        // Removing first keeps the node from being registered twice for one kind.
        kit.removeListener(kind, this);
        kit.addListener(kind, this);
    }
    return true;
}

void FriendListNode::addFriend(const platform::KitUserInfo& info) {
    // Any row of the same user goes first, so a repeated FriendAdd report still leaves one row,
    // now at the end of the list.
    delFriend(info);
    FriendListItem* row = FriendListItem::create();
    row->setInfo(info);
    chatwidgets::AppendRow(m_pListView, row, static_cast<int>(info.uid));
}

void FriendListNode::delFriend(const platform::KitUserInfo& info) {
    chatwidgets::RemoveRows(m_pListView, static_cast<int>(info.uid));
}

void FriendListNode::onFriendDelete(uint32_t uid) {
    // delFriend reads only the uid here, so the other fields stay empty.
    delFriend(platform::KitUserInfo{uid, {}, {}, false});
}

// Takes two steps with the same tag: first the layout in the list, then the row inside it. Returns
// null when the user has no row.
FriendListItem* FriendListNode::rowOf(uint32_t uid) const {
    eng::ui::Widget* entry = chatwidgets::FindRow(m_pListView, static_cast<int>(uid));
    return entry != nullptr ? dynamic_cast<FriendListItem*>(entry->getChildByTag(static_cast<int>(uid)))
                            : nullptr;
}

void FriendListNode::updateFriend(const platform::KitUserInfo& info) {
    ENG_LOGI(kTag, "updateFriend: %u", info.uid);
    // A row that exists is refreshed in place and keeps its position in the list.
    if (FriendListItem* row = rowOf(info.uid)) {
        row->setInfo(info);
        return;
    }
    // Info updates can concern users who are not friends, so a new row is added only when the kit
    // knows the uid as a friend.
    if (platform::voiceKit().getFriendInfo(info.uid)) {
        addFriend(info);
        // Without a nickname the row would show a blank name. The info requested here comes back
        // as a user-info update, which fills the row just added.
        if (info.nickname.empty()) {
            platform::voiceKit().getUserInfoSync(info.uid);
        }
    }
}

// ---- ContactsNode -----------------------------------------------------------------

ContactsNode* ContactsNode::create() {
    return eng::makeAutoreleased<ContactsNode>();
}

ContactsNode::~ContactsNode() = default;

BlackListNode* ContactsNode::getBlackList() const {
    // The cast holds because init is the only place that assigns this member, and it stores a
    // BlackListNode.
    return static_cast<BlackListNode*>(m_pBlackList.get());
}

bool ContactsNode::init() {
    if (!eng::Node::init()) {
        return false;
    }
    setContentSize({400.f, 600.f});
    auto* add = eng::PictureItem::create("image/Chat/btAddFriend.png", "image/Chat/btAddFriend.png", this,
                                         ENG_MENU_HANDLER(ContactsNode::onClickAddFriend));
    m_pFriendTab = eng::PictureItem::create("image/Chat/btTabFriendSel.png", "image/Chat/btTabFriendNor.png",
                                            this, ENG_MENU_HANDLER(ContactsNode::onClickFriendList));
    m_pBlackTab = eng::PictureItem::create("image/Chat/btTabBlackSel.png", "image/Chat/btTabBlackNor.png",
                                           this, ENG_MENU_HANDLER(ContactsNode::onClickBlackList));
    const std::pair<eng::MenuItem*, eng::Vec2> places[] = {
        {add, {380.f, 600.f}}, {m_pFriendTab, {190.f, 590.f}}, {m_pBlackTab, {290.f, 590.f}}};
    for (const auto& [item, at] : places) {
        if (item != nullptr) {
            // With the anchor at the top right corner, the places above give each picture's right
            // and top edges.
            item->setAnchorPoint({1.f, 1.f});
            item->setPosition(at);
        }
    }
    chatwidgets::AddButtons(this, {add, m_pFriendTab, m_pBlackTab});
    m_pFriendList = FriendListNode::create();
    m_pBlackList = BlackListNode::create();
    // Comes last because the handler uses both lists and both tabs.
    onClickFriendList(nullptr);
    return true;
}

void ContactsNode::onClickFriendList(eng::Ref*) {
    // Both lists are detached, whichever is showing, so that the one added next has no parent.
    // Passing false leaves their running state alone, since they will be shown again.
    m_pFriendList->removeFromParentAndCleanup(false);
    m_pBlackList->removeFromParentAndCleanup(false);
    addChild(m_pFriendList);
    if (m_pFriendTab != nullptr && m_pBlackTab != nullptr) {
        m_pFriendTab->selected();
        m_pBlackTab->unselected();
    }
}

// The same swap for the other tab. The friend list stays registered with the kit while detached,
// so its rows are up to date when it returns.
void ContactsNode::onClickBlackList(eng::Ref*) {
    m_pFriendList->removeFromParentAndCleanup(false);
    m_pBlackList->removeFromParentAndCleanup(false);
    addChild(m_pBlackList);
    if (m_pFriendTab != nullptr && m_pBlackTab != nullptr) {
        m_pBlackTab->selected();
        m_pFriendTab->unselected();
    }
}

void ContactsNode::onClickAddFriend(eng::Ref*) {
    if (ChatBox* panel = ChatBox::shared()) {
        panel->pushLayer(SearchListNode::create());
    }
}
