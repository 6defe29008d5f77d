// ChatBox: the chat panel on the left of the screen, a child of the chat host
// (tag 10, z 0): a column of tabs (messages, channel, contacts, horn, close)
// and one content page to their right. The three tab pages are built with
// the panel and live as long as it does; other pages are pushed over them.
// Music and effects pause while it is open, and it takes every touch.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Layer.h"

namespace eng {
class MenuItem;
class Sprite;
}  // namespace eng

class ChatBox : public eng::Layer {
public:
    static ChatBox* create();
    bool init() override;

    // Shows `page` as the content page; returns the number of pages on the
    // stack.
    int pushLayer(eng::Node* page);
    void cleanAllLayer();
    void setCurrentNode(eng::Node* node);

    void onClickbtChatMsg(eng::Ref* sender);
    void onClickbtChatChannel(eng::Ref* sender);
    void onClickbtChatUser(eng::Ref* sender);
    void onClickbtlaba(eng::Ref* sender);
    void onClickbtExitChat(eng::Ref* sender);
    void onClickbtChatCurrent(eng::Ref* sender) { cleanAllLayer(); }
    void updateNotifyNum(int count);
    void updatedata(float dt);

    bool onTouchBegan(eng::Touch* touch) override;
    // Also ends the timers and actions of the pages the panel holds out of
    // its tree (tabs not on show, pages pushed under the top one): the
    // scheduler and the action manager would keep them, and their kit
    // listeners, for good once the panel is gone.
    void cleanup() override;

    // The page on show (null for none) and the tab pages by key "1".."3".
    eng::Node* currentPage() const { return m_pages.empty() ? nullptr : m_pages.back().get(); }
    eng::Node* page(const std::string& key) const;
    eng::MenuItem* tab(int index) const { return index >= 0 && index < 3 ? m_tabs[index] : nullptr; }
    eng::Sprite* redDot() const { return m_pRedDot; }

    // The open panel on the chat host, or null.
    static ChatBox* shared();

    ChatBox() = default;

protected:
    ~ChatBox() override;

private:
    void showTab(const char* key, int index);
    void cleanupDetachedPages();

    std::vector<eng::RefPtr<eng::Node>> m_pages;
    std::map<std::string, eng::RefPtr<eng::Node>> m_dict;
    eng::RefPtr<eng::Node> m_extra;
    eng::MenuItem* m_tabs[3] = {nullptr, nullptr, nullptr};
    eng::Sprite* m_pRedDot = nullptr;
};
