// The black-list page inside the contacts page: one row per blocked user,
// mirroring the kit's black list; a row unblocks its user or turns the user
// back into a friend request.
#pragma once

#include "engine/core/Node.h"
#include "platform/VoiceKit.h"

namespace eng {
class Label;
class Menu;
class Sprite;
namespace ui {
class ListView;
}
}  // namespace eng

class BlackListItem : public eng::Node {
public:
    static BlackListItem* create();
    bool init() override;
    void setInfo(const platform::KitUserInfo& info);
    void delButtonCallback(eng::Ref* sender);
    void addFriendButtonCallback(eng::Ref* sender);

    eng::Label* getNickLabel() const { return m_pNick; }
    eng::Menu* getButtons() const { return m_pButtons; }

    BlackListItem() = default;

private:
    eng::Sprite* m_pAvatar = nullptr;
    eng::Label* m_pNick = nullptr;
    eng::Label* m_pId = nullptr;
    eng::Menu* m_pButtons = nullptr;
};

class BlackListNode : public eng::Node, public platform::KitListener {
public:
    static BlackListNode* create();
    bool init() override;

    void addBlack(const platform::KitUserInfo& info);
    void delBlack(const platform::KitUserInfo& info);
    void updateBlack(const platform::KitUserInfo& info);

    // platform::KitListener
    void onBlackAdd(const platform::KitUserInfo& user) override { addBlack(user); }
    void onBlackDelete(uint32_t uid) override { delBlack(platform::KitUserInfo{uid, {}, {}, false}); }
    void onUserInfoUpdate(const platform::KitUserInfo& user) override { updateBlack(user); }

    eng::ui::ListView* getListView() const { return m_pListView; }

    BlackListNode() = default;

protected:
    ~BlackListNode() override;

private:
    eng::ui::ListView* m_pListView = nullptr;
};
