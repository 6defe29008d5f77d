// The find-friend page, pushed by the contacts page's add button: up to 20
// users the kit recommends, or the results of a search by id, each row with
// an add-friend button. Only the listener of the last request is registered.
#pragma once

#include "engine/core/Node.h"
#include "engine/widgets/EditBox.h"
#include "platform/VoiceKit.h"

namespace eng {
class Label;
class Sprite;
namespace ui {
class ListView;
}
}  // namespace eng

class SearchListItem : public eng::Node {
public:
    static SearchListItem* create();
    bool init() override;
    void setUserInfo(const platform::KitSearchRow& row);
    void addFriendButtonCallback(eng::Ref* sender);

    eng::Label* getNickLabel() const { return m_pNick; }

    SearchListItem() = default;

private:
    eng::Sprite* m_pAvatar = nullptr;
    eng::Label* m_pNick = nullptr;
    eng::Label* m_pId = nullptr;
};

class SearchListNode : public eng::Node, public eng::EditBoxDelegate, public platform::KitListener {
public:
    static SearchListNode* create();
    bool init() override;

    void getRecomment();
    void searchFriendButtonCallback(eng::Ref* sender);

    // platform::KitListener
    void onSearch(const platform::KitSearchReply& reply) override;
    void onRecommend(const platform::KitSearchReply& reply) override;

    eng::ui::ListView* getListView() const { return m_pListView; }
    eng::EditBox* getEditBox() const { return m_pEditBox; }

    SearchListNode() = default;

protected:
    ~SearchListNode() override;

private:
    void fill(const platform::KitSearchReply& reply);

    eng::ui::ListView* m_pListView = nullptr;
    eng::EditBox* m_pEditBox = nullptr;
};
