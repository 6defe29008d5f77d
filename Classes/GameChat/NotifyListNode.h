// The messages page of the chat panel: one row per recent private
// conversation and per offline message, newest on top, and the "系统消息" row
// that comes to the top when a friend request arrives and opens the system
// notices page. It counts the unread rows and hands the count to the kit,
// from where the panel shows its red dot. SystemNotifyNode is that notices
// page: one row per pending friend request with agree and oppose buttons.
#pragma once

#include <vector>

#include "engine/core/Node.h"
#include "engine/widgets/ui/Widget.h"
#include "platform/VoiceKit.h"

namespace eng {
class Label;
class MenuItem;
class Sprite;
namespace ui {
class ListView;
}
}  // namespace eng
class NotifyListNode;
class SystemNotifyNode;

// One row class serves both pages, and the setNotifyData overload that is called picks the case: a
// KitMessage stands for a chat, a KitUserInfo for a friend request. The system row has its own
// flag, read through isSystem, so callers can tell it apart without looking at the kind.
class NotfiyItemLayout : public eng::ui::Layout {
public:
    // A new row starts as KIND_NONE with user id 0, so neither value identifies a conversation
    // before data has been set.
    enum Kind { KIND_NONE = 0, KIND_CHAT = 1, KIND_FRIEND_REQUEST = 2 };

    static NotfiyItemLayout* create();
    bool init() override;

    // Stored as a plain pointer with no reference taken, so the page has to stay alive for as long
    // as the row may use it.
    void setListNode(NotifyListNode* page) { m_pListNode = page; }
    // Changes the flag and nothing else. The unread count is not recomputed here, so whoever marks
    // a row must also have the red dot updated.
    void setIsRead(bool read) { m_bRead = read; }
    bool getIsRead() const { return m_bRead; }
    void setOnCloudMsg(bool offline) { m_bOffline = offline; }
    bool isOnCloudMsg() const { return m_bOffline; }
    void setMsgLableExt(const std::string& text);
    void updateMessageNum();
    void setSystemMode();
    void setNotifyData(const platform::KitMessage& message);
    void setNotifyData(const platform::KitUserInfo& request);
    int getKind() const { return m_nKind; }
    uint32_t getUserId() const { return m_uUserId; }
    bool isSystem() const { return m_bSystem; }
    // Borrowed pointer: the row keeps the reference, and the result is null while no notices page
    // has been stored.
    SystemNotifyNode* getSystemNotifyNode() const { return m_pSystemNode.get(); }

    void itemPanelCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void systemItemPanelCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void agreeAddFriendCallBack(eng::Ref* sender);
    void opposeAddFriendCallBack(eng::Ref* sender);
    void clickUpdate(float dt);

    eng::Label* getNickLabel() const { return m_pNick; }
    eng::Label* getMessageLabel() const { return m_pMessage; }
    eng::Label* getSecondLabel() const { return m_pMessage2; }
    eng::Label* getTimeLabel() const { return m_pTime; }
    eng::MenuItem* getAgreeButton() const { return m_pAgree; }
    eng::MenuItem* getOpposeButton() const { return m_pOppose; }

    NotfiyItemLayout() = default;

protected:
    // Declared here and defined out of line because m_pSystemNode refers to a class that is still
    // incomplete at this point; releasing it needs the full type.
    ~NotfiyItemLayout() override;

private:
    void showFace(const std::string& level);

    int m_nKind = KIND_NONE;
    uint32_t m_uUserId = 0;
    // Starts as read, so a freshly created row does not count as unread until setIsRead(false) is
    // called on it.
    bool m_bRead = true;
    bool m_bSystem = false;
    bool m_bOffline = false;
    // Must stay a plain pointer. The page holds the system row by reference, so a counted
    // reference back would form a cycle and neither object would ever be freed.
    NotifyListNode* m_pListNode = nullptr;
    eng::RefPtr<SystemNotifyNode> m_pSystemNode;
    float m_fPress = 0.f;
    bool m_bPressing = false;
    bool m_bLongPress = false;
    eng::Sprite* m_pAvatar = nullptr;
    eng::Sprite* m_pFrame = nullptr;
    eng::Label* m_pNick = nullptr;
    eng::Label* m_pMessage = nullptr;
    eng::Label* m_pMessage2 = nullptr;
    eng::Label* m_pTime = nullptr;
    eng::MenuItem* m_pDelete = nullptr;
    eng::MenuItem* m_pAgree = nullptr;
    eng::MenuItem* m_pOppose = nullptr;
};

class NotifyListNode : public eng::Node, public platform::KitListener {
public:
    static NotifyListNode* create();
    bool init() override;

    int getRedPointNum();
    void updateMainSceneRedPoint();
    void systemItemNumber(int n);
    void updateSystemAddFriendSucc();
    void setSysItemText(const std::string& text);
    void shownotify();

    // platform::KitListener
    void onFriendRequest(const platform::KitUserInfo& user, const std::string& greeting) override;
    void onFriendChat(const platform::KitMessage& message) override;
    // Group invites and joins are deliberately ignored, as the rows stand for users, not groups.
    void onGroupInvite(uint32_t, uint32_t) override {}
    void onGroupJoin(uint32_t, int) override {}
    void onFriendHistory(uint32_t uid, const std::vector<platform::KitMessage>& messages) override;
    void onCloudConfirm(int result) override;
    void onCloudMessage(const platform::KitCloudMessage& message) override;

    eng::ui::ListView* getListView() const { return m_pListView; }
    NotfiyItemLayout* getSystemItem() const { return m_pSystemItem.get(); }

    NotifyListNode() = default;

protected:
    ~NotifyListNode() override;

private:
    void removeChatRowOf(uint32_t uid);

    eng::ui::ListView* m_pListView = nullptr;
    // The page's own reference keeps this row alive even while it is not in the list view, so it
    // can be taken out and put back.
    eng::RefPtr<NotfiyItemLayout> m_pSystemItem;
    // Holds messages by value, so entries stay valid after the reference passed to a kit callback
    // has gone.
    std::vector<platform::KitMessage> m_lastHistory;
};

// Both pages handle onFriendRequest, but the outcome of a request, onAddFriendResult, is
// overridden on this page alone.
class SystemNotifyNode : public eng::Node, public platform::KitListener {
public:
    static SystemNotifyNode* create();
    bool init() override;
    // create takes no arguments, so the link to the messages page is null until this is called.
    void setListNode(NotifyListNode* page) { m_pListNode = page; }

    // platform::KitListener
    void onFriendRequest(const platform::KitUserInfo& user, const std::string& greeting) override;
    void onAddFriendResult(uint32_t uid, bool accepted) override;

    eng::ui::ListView* getListView() const { return m_pListView; }

    SystemNotifyNode() = default;

protected:
    ~SystemNotifyNode() override;

private:
    eng::ui::ListView* m_pListView = nullptr;
    // Plain pointer for the same reason as the row's: ownership runs from messages page to system
    // row to notices page, and a counted link back would close the ring.
    NotifyListNode* m_pListNode = nullptr;
};
