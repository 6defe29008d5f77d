// The contacts page of the chat panel: the friend list and the black list
// behind two tabs, and the add button that opens the find-friend page. The
// friend list mirrors the kit's friends; its rows move a friend to the black
// list, delete one or open a private chat. The lists change only when the kit
// reports a change.
#pragma once

#include "engine/core/Node.h"
#include "platform/VoiceKit.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
class Sprite;
namespace ui {
class ListView;
}
}  // namespace eng
class BlackListNode;

class FriendListItem : public eng::Node {
public:
    static FriendListItem* create();
    bool init() override;
    void setInfo(const platform::KitUserInfo& info);
    void blackButtonCallback(eng::Ref* sender);
    void delButtonCallback(eng::Ref* sender);
    void chatButtonCallback(eng::Ref* sender);
    void setGroupInfo() {}
    void groupButtonCallback(eng::Ref*) {}

    eng::Sprite* getAvatar() const { return m_pAvatar; }
    eng::Label* getNickLabel() const { return m_pNick; }
    eng::Label* getIdLabel() const { return m_pId; }
    eng::Menu* getButtons() const { return m_pButtons; }

    FriendListItem() = default;

private:
    uint32_t uid() const { return static_cast<uint32_t>(getTag()); }

    eng::Sprite* m_pAvatar = nullptr;
    eng::Label* m_pNick = nullptr;
    eng::Label* m_pId = nullptr;
    eng::Menu* m_pButtons = nullptr;
};

class FriendListNode : public eng::Node, public platform::KitListener {
public:
    static FriendListNode* create();
    bool init() override;

    virtual void addFriend(const platform::KitUserInfo& info);
    virtual void delFriend(const platform::KitUserInfo& info);
    virtual void updateFriend(const platform::KitUserInfo& info);
    void findFriendButtonCallback(eng::Ref*) {}
    void onFriendListListern() {}

    // platform::KitListener
    void onFriendAdd(const platform::KitUserInfo& user) override { addFriend(user); }
    void onFriendDelete(uint32_t uid) override;
    void onUserInfoUpdate(const platform::KitUserInfo& user) override { updateFriend(user); }
    void onUserSetInfoNotice(const platform::KitUserInfo& user) override { updateFriend(user); }

    eng::ui::ListView* getListView() const { return m_pListView; }
    FriendListItem* rowOf(uint32_t uid) const;

    FriendListNode() = default;

protected:
    ~FriendListNode() override;

private:
    eng::ui::ListView* m_pListView = nullptr;
};

class ContactsNode : public eng::Node {
public:
    static ContactsNode* create();
    bool init() override;

    void onClickFriendList(eng::Ref* sender);
    void onClickBlackList(eng::Ref* sender);
    void onClickAddFriend(eng::Ref* sender);

    FriendListNode* getFriendList() const { return m_pFriendList.get(); }
    BlackListNode* getBlackList() const;

    ContactsNode() = default;

protected:
    ~ContactsNode() override;

private:
    eng::RefPtr<FriendListNode> m_pFriendList;
    eng::RefPtr<eng::Node> m_pBlackList;
    eng::MenuItem* m_pFriendTab = nullptr;
    eng::MenuItem* m_pBlackTab = nullptr;
};
