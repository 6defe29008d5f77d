/*
 * Fills one list with users from the voice kit, either recommended ones or the matches of a
 * search. Building the page requests recommendations at once, and the search button later replaces
 * them with a search. Each request registers the page for its own report and drops the other, and
 * each reply handler unregisters before handing the reply to fill, so a late reply of the other
 * kind does not overwrite the list. A row keeps its user id in the node tag, where its button
 * reads it back to send the friend request.
 */
#include "GameChat/SearchListNode.h"

#include "GameChat/ChatDefs.h"
#include "GameChat/ChatWidgets.h"
#include "GameChat/MsgPopup.h"
#include "engine/render/NineSlice.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ui/ListView.h"
#include "engine/widgets/ui/TouchGroup.h"

namespace {

// Sent along with both requests. fill does not cut the reply itself, so it shows as many rows as
// the kit returns.
constexpr int kMaxRows = 20;
constexpr int kMaxInput = 16;

}  // namespace

SearchListItem* SearchListItem::create() {
    return eng::makeAutoreleased<SearchListItem>();
}

bool SearchListItem::init() {
    if (!eng::Node::init()) {
        return false;
    }
    const chatwidgets::UserRow parts = chatwidgets::AddUserRow(this, 10.f);
    m_pAvatar = parts.avatar;
    m_pNick = parts.nick;
    m_pId = parts.id;
    chatwidgets::AddButtons(
        this, {chatwidgets::ImageItem("image/Chat/btSetAddFriend.png", {300.f, 5.f}, this,
                                      ENG_MENU_HANDLER(SearchListItem::addFriendButtonCallback))});
    return true;
}

void SearchListItem::setUserInfo(const platform::KitSearchRow& row) {
    if (m_pNick != nullptr) {
        m_pNick->setString(row.nickname);
    }
    if (m_pId != nullptr) {
        // The visible number comes from idText, while requests use uid; the two are separate
        // fields and must not be swapped.
        m_pId->setString("GameID:" + row.idText);
    }
    chatwidgets::SetFace(m_pAvatar, row.level);
    // The tag is a signed int, but the cast back in the button callback restores the id:
    // 3000000000 is stored as -1294967296 and read as 3000000000 again.
    setTag(static_cast<int>(row.uid));
}

void SearchListItem::addFriendButtonCallback(eng::Ref*) {
    const uint32_t uid = static_cast<uint32_t>(getTag());
    platform::VoiceKit& kit = platform::voiceKit();
    // Someone who is already a friend gets a popup and no second request.
    if (kit.getFriendInfo(uid)) {
        MsgPopup::getSingletonPtr()->CreatMsgPopup(chatdefs::kTextAlreadyFriend);
        return;
    }
    const bool sent = kit.addFriend(uid, "");
    MsgPopup::getSingletonPtr()->CreatMsgPopup(sent ? chatdefs::kTextRequestSent
                                                    : chatdefs::kTextRequestFailed);
}

SearchListNode* SearchListNode::create() {
    return eng::makeAutoreleased<SearchListNode>();
}

SearchListNode::~SearchListNode() {
    // No record is kept of which report is registered, so both are removed; otherwise the kit
    // could call a destroyed page.
    platform::voiceKit().removeListener(platform::KitReport::Search, this);
    platform::voiceKit().removeListener(platform::KitReport::Recommend, this);
}

bool SearchListNode::init() {
    if (!eng::Node::init()) {
        return false;
    }
    setContentSize({400.f, 600.f});
    eng::ui::TouchGroup* group = nullptr;
    // Has to come first: it supplies the touch group that the edit box and the button are added
    // to, and the list that fill writes into.
    m_pListView = chatwidgets::AddListPage(this, 530.f, &group);
    m_pEditBox = eng::EditBox::create({300.f, 60.f}, eng::NineSlice::create("image/Chat/EditBoxbg.png"));
    if (m_pEditBox != nullptr) {
        m_pEditBox->setAnchorPoint({0.f, 0.f});
        m_pEditBox->setPosition({0.f, 525.f});
        m_pEditBox->setFont(chatdefs::kFont, 16.f);
        m_pEditBox->setFontColor({0, 0, 0});
        m_pEditBox->setPlaceHolder(chatdefs::kTextSearchPlaceholder);
        m_pEditBox->setPlaceholderFontColor({120, 131, 136});
        m_pEditBox->setMaxLength(kMaxInput);
        m_pEditBox->setReturnType(eng::EditBoxReturnType::Go);
        m_pEditBox->setDelegate(this);
        m_pEditBox->setTouchPriority(chatdefs::kTouchPriority);
        group->addChild(m_pEditBox, 1);
    }
    chatwidgets::AddButtons(
        group, {chatwidgets::ImageItem("image/Chat/btSearch.png", {308.f, 530.f}, this,
                                       ENG_MENU_HANDLER(SearchListNode::searchFriendButtonCallback))});
    // Comes last, so the list exists before a reply can reach fill.
    getRecomment();
    return true;
}

void SearchListNode::getRecomment() {
    platform::VoiceKit& kit = platform::voiceKit();
    // Removing before adding keeps a repeated call from registering the page twice, and
    // registering before the request means an immediate reply is not missed.
    kit.removeListener(platform::KitReport::Recommend, this);
    kit.addListener(platform::KitReport::Recommend, this);
    kit.removeListener(platform::KitReport::Search, this);
    kit.recommendFriend(0, kMaxRows);
}

void SearchListNode::searchFriendButtonCallback(eng::Ref*) {
    // Returns before touching the listeners, so pressing the button with no text leaves a pending
    // recommendation reply able to arrive.
    if (m_pEditBox == nullptr || m_pEditBox->getText().empty()) {
        return;
    }
    platform::VoiceKit& kit = platform::voiceKit();
    kit.removeListener(platform::KitReport::Recommend, this);
    kit.removeListener(platform::KitReport::Search, this);
    kit.addListener(platform::KitReport::Search, this);
    kit.searchFiend(m_pEditBox->getText(), 0, kMaxRows);
}

void SearchListNode::onSearch(const platform::KitSearchReply& reply) {
    // Unregisters even when the reply reports an error; the next search registers again.
    platform::voiceKit().removeListener(platform::KitReport::Search, this);
    fill(reply);
}

void SearchListNode::onRecommend(const platform::KitSearchReply& reply) {
    platform::voiceKit().removeListener(platform::KitReport::Recommend, this);
    fill(reply);
}

void SearchListNode::fill(const platform::KitSearchReply& reply) {
    // Old rows go before the result is checked, so a failed request leaves an empty list plus a
    // popup with the kit's text. A successful reply without rows also empties the list, but with
    // no popup.
    m_pListView->removeAllItems();
    if (reply.result != 0) {
        MsgPopup::getSingletonPtr()->CreatMsgPopup(reply.text.c_str());
        return;
    }
    for (const platform::KitSearchRow& row : reply.rows) {
        SearchListItem* item = SearchListItem::create();
        item->setUserInfo(row);
        chatwidgets::AppendRow(m_pListView, item, static_cast<int>(row.uid));
    }
    m_pListView->refreshView();
}
