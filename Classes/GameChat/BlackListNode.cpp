/*
 * Shows the kit's blocked users as rows and keeps them in step with its reports. BlackListNode
 * fills the list from the kit once, then listens for additions, removals and changed user data.
 * Rows are found by user id, which serves as their tag. A row's buttons call the kit and leave the
 * list alone; the row goes when the kit reports the removal.
 */
#include "GameChat/BlackListNode.h"

#include <cstdio>

#include "GameChat/ChatDefs.h"
#include "GameChat/ChatWidgets.h"
#include "GameChat/MsgPopup.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ui/ListView.h"

namespace {

// Registration and removal both walk this list, so a kind added here is covered in init and in the
// destructor.
constexpr platform::KitReport kReports[] = {platform::KitReport::BlackAdd, platform::KitReport::BlackDelete,
                                            platform::KitReport::UserInfoUpdate};

}  // namespace

BlackListItem* BlackListItem::create() {
    return eng::makeAutoreleased<BlackListItem>();
}

bool BlackListItem::init() {
    if (!eng::Node::init()) {
        return false;
    }
    const chatwidgets::UserRow parts = chatwidgets::AddUserRow(this, 10.f);
    m_pAvatar = parts.avatar;
    m_pNick = parts.nick;
    m_pId = parts.id;
    m_pButtons = chatwidgets::AddButtons(
        this, {chatwidgets::ImageItem("image/Chat/btSetAddFriend.png", {235.f, 5.f}, this,
                                      ENG_MENU_HANDLER(BlackListItem::addFriendButtonCallback)),
               chatwidgets::ImageItem("image/Chat/btSetDel.png", {325.f, 5.f}, this,
                                      ENG_MENU_HANDLER(BlackListItem::delButtonCallback))});
    // Hidden until setInfo has stored a user id in the tag, because both button handlers read the
    // id from there.
    m_pButtons->setVisible(false);
    return true;
}

// May be called again on a filled row to refresh it. The id passes through the signed tag and back
// without loss: 3000000000 is held as -1294967296 and the cast in the handlers restores it.
void BlackListItem::setInfo(const platform::KitUserInfo& info) {
    if (m_pNick != nullptr) {
        m_pNick->setString(info.nickname);
    }
    if (m_pId != nullptr) {
        char text[32];
        std::snprintf(text, sizeof(text), "GameID:%u", info.uid);
        m_pId->setString(text);
    }
    chatwidgets::SetFace(m_pAvatar, info.level);
    m_pButtons->setVisible(true);
    setTag(static_cast<int>(info.uid));
}

void BlackListItem::delButtonCallback(eng::Ref*) {
    platform::voiceKit().delBlack(static_cast<uint32_t>(getTag()));
}

void BlackListItem::addFriendButtonCallback(eng::Ref*) {
    const uint32_t uid = static_cast<uint32_t>(getTag());
    platform::VoiceKit& kit = platform::voiceKit();
    // The request first: the toast tells what really happened, and the user
    // stays blocked when it could not be sent.
    const bool sent = kit.addFriend(uid, "");
    MsgPopup::getSingletonPtr()->CreatMsgPopup(sent ? chatdefs::kTextRequestSent
                                                    : chatdefs::kTextRequestFailed);
    if (sent) {
        kit.delBlack(uid);
    }
}

BlackListNode* BlackListNode::create() {
    return eng::makeAutoreleased<BlackListNode>();
}

// The kit was given a pointer to this page, so it must be taken back before the page is gone.
BlackListNode::~BlackListNode() {
    for (platform::KitReport kind : kReports) {
        platform::voiceKit().removeListener(kind, this);
    }
}

bool BlackListNode::init() {
    if (!eng::Node::init()) {
        return false;
    }
    setContentSize({400.f, 600.f});
    m_pListView = chatwidgets::AddListPage(this, 530.f);
    platform::VoiceKit& kit = platform::voiceKit();
    for (const platform::KitUserInfo& info : kit.getAllBlackInfo()) {
        addBlack(info);
    }
    for (platform::KitReport kind : kReports) {
        // Removing first leaves a single registration per kind.
        kit.removeListener(kind, this);
        kit.addListener(kind, this);
    }
    return true;
}

// An earlier row for the same user is dropped first, so adding user 7 twice leaves one row with
// the newer data.
void BlackListNode::addBlack(const platform::KitUserInfo& info) {
    delBlack(info);
    BlackListItem* row = BlackListItem::create();
    row->setInfo(info);
    chatwidgets::AppendRow(m_pListView, row, static_cast<int>(info.uid));
}

void BlackListNode::delBlack(const platform::KitUserInfo& info) {
    chatwidgets::RemoveRows(m_pListView, static_cast<int>(info.uid));
}

// Updates can concern users who are not on the list; those are ignored. The list entry wraps the
// row, and the row is found inside it by the tag that setInfo gave it.
void BlackListNode::updateBlack(const platform::KitUserInfo& info) {
    eng::ui::Widget* entry = chatwidgets::FindRow(m_pListView, static_cast<int>(info.uid));
    if (entry == nullptr) {
        return;
    }
    if (auto* row = dynamic_cast<BlackListItem*>(entry->getChildByTag(static_cast<int>(info.uid)))) {
        row->setInfo(info);
    }
}
