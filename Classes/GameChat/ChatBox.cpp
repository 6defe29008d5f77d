/*
 * Runs the chat panel: tabs, a stack of content pages and the sound pause while it is open. init
 * builds the three tab pages and shows the contacts; a tab click empties the stack and pushes its
 * page. Just the top page is in the tree, while those beneath it and the tabs not on show are kept
 * alive by references. Pages are taken off without cleanup so they can return with their timers
 * intact, which is why the panel's own cleanup has to reach the detached ones itself.
 */
#include "GameChat/ChatBox.h"

#include "Common/AutoScreenSize.h"
#include "GameChat/ChannalChatNode.h"
#include "GameChat/ChatDefs.h"
#include "GameChat/ContactsNode.h"
#include "GameChat/GameChat.h"
#include "GameChat/NotifyListNode.h"
#include "Platform/GameSoundManager.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/services/Settings.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/WidgetGeometry.h"
#include "platform/VoiceKit.h"

namespace {

struct TabSpec {
    const char* normal;
    const char* selected;
    float top;  // below the window's top, times the screen scale
    eng::MenuHandler handler;
};

void Sound(unsigned command) {
    int effect = -1;
    GameSoundManager::GetSoundManager()->FishSoundManager(effect, "", command);
}

// A setting that was never stored counts as music on.
bool MusicOn() {
    return eng::Settings::shared().getBool(SOUND_MUSIC_KEY, true);
}

}  // namespace

ChatBox* ChatBox::create() {
    return eng::makeAutoreleased<ChatBox>();
}

// Looked up in the tree at each call instead of kept in a static pointer, so a panel that has been
// removed is not handed out. No notification node gives null.
ChatBox* ChatBox::shared() {
    eng::Node* host = eng::Director::shared().getNotificationNode();
    return host != nullptr ? dynamic_cast<ChatBox*>(host->getChildByTag(chatdefs::TAG_CHAT_BOX)) : nullptr;
}

// Repeats the pass for a panel that is destroyed without cleanup having run, for example one that
// was never added to a parent.
ChatBox::~ChatBox() {
    cleanupDetachedPages();
}

void ChatBox::cleanup() {
    eng::Layer::cleanup();
    cleanupDetachedPages();
}

// A null parent marks a page that the base cleanup could not reach through the tree.
void ChatBox::cleanupDetachedPages() {
    // A page in the tree was cleaned with it.
    auto cleanIfDetached = [](eng::Node* page) {
        if (page != nullptr && page->getParent() == nullptr) {
            page->cleanup();
        }
    };
    for (auto& entry : m_dict) {
        cleanIfDetached(entry.second.get());
    }
    for (auto& page : m_pages) {
        cleanIfDetached(page.get());
    }
    cleanIfDetached(m_extra.get());
}

bool ChatBox::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    const float s = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    const eng::Size win = eng::Director::shared().getWinSize();
    const float h = win.height;
    // One picture covers both halves: the first copy stands on the middle line and grows upwards,
    // the second hangs from it flipped. Both are scaled about that shared edge, so no gap opens
    // between them.
    for (int half = 0; half < 2; ++half) {
        if (auto* bg = eng::Sprite::create("image/Chat/ChatBg.png")) {
            bg->setAnchorPoint({0.f, half == 0 ? 0.f : 1.f});
            bg->setFlipY(half == 1);
            bg->setPosition({0.f, h / 2});
            bg->setScale(s);
            addChild(bg);
        }
    }
    const TabSpec specs[] = {
        {"image/Chat/btChatMsgSel.png", "image/Chat/btChatMsgNor.png", 30.f,
         ENG_MENU_HANDLER(ChatBox::onClickbtChatMsg)},
        {"image/Chat/btChatLobbySel.png", "image/Chat/btChatLobbyNor.png", 100.f,
         ENG_MENU_HANDLER(ChatBox::onClickbtChatChannel)},
        {"image/Chat/btChatUserSel.png", "image/Chat/btChatUserNor.png", 170.f,
         ENG_MENU_HANDLER(ChatBox::onClickbtChatUser)},
        {"image/Chat/btLabaNor.png", "image/Chat/btLabaSel.png", 240.f,
         ENG_MENU_HANDLER(ChatBox::onClickbtlaba)},
    };
    auto* menu = eng::Menu::create();
    // A picture that fails to load leaves its m_tabs slot null, and showTab allows for that. The
    // fourth entry opens a dialog and has no page, so it is not stored as a tab.
    for (int i = 0; i < 4; ++i) {
        auto* item = eng::PictureItem::create(specs[i].normal, specs[i].selected, this, specs[i].handler);
        if (item == nullptr) {
            continue;
        }
        item->setAnchorPoint({0.f, 1.f});
        // With a window height of 720 and a scale of 1.5, the tab with top 100 has its upper edge
        // at 720 - 150 = 570.
        item->setPosition({10.f * s, h - specs[i].top * s});
        item->setScale(s);
        menu->addChild(item);
        if (i < 3) {
            m_tabs[i] = item;
        }
    }
    // The dot is a child of the first tab, so its offset is in the tab's unscaled size and it
    // follows the tab's scale.
    if (m_tabs[0] != nullptr) {
        m_pRedDot = eng::Sprite::create("image/Chat/dotmsg.png");
        if (m_pRedDot != nullptr) {
            const eng::Size tab = m_tabs[0]->getContentSize();
            m_pRedDot->setPosition({tab.width - 10.f, tab.height - 10.f});
            m_pRedDot->setVisible(false);
            m_tabs[0]->addChild(m_pRedDot, 1);
        }
    }
    if (auto* close = eng::PictureItem::create("image/Chat/btClose.png", "image/Chat/btClose.png", this,
                                               ENG_MENU_HANDLER(ChatBox::onClickbtExitChat))) {
        close->setAnchorPoint({0.f, 0.5f});
        close->setPosition({508.f * s, h / 2});
        close->setScale(s);
        menu->addChild(close);
    }
    menu->setPosition({0.f, 0.f});
    menu->setTouchPriority(chatdefs::kTouchPriority);
    addChild(menu, 2);

    // The map's references keep the pages alive while they are out of the tree. The keys must
    // match those passed to showTab.
    m_dict["1"] = NotifyListNode::create();
    m_dict["2"] = ChannalChatNode::create();
    m_dict["3"] = ContactsNode::create();
    // Needs the tabs and the pages above to exist already.
    onClickbtChatUser(nullptr);
    schedule(ENG_SCHEDULE(ChatBox::updatedata));
    // onClickbtExitChat does the matching resume.
    if (MusicOn()) {
        Sound(SOUND_MUSIC_PAUSE);
        Sound(SOUND_EFFECT_PAUSE);
    }
    setTouchPriority(chatdefs::kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

bool ChatBox::onTouchBegan(eng::Touch*) {
    // A hidden host (the room's loading) leaves every touch to the scene.
    return eng::isVisibleWithAncestors(this);
}

eng::Node* ChatBox::page(const std::string& key) const {
    auto it = m_dict.find(key);
    return it != m_dict.end() ? it->second.get() : nullptr;
}

// Null changes nothing and returns the present depth. Pushing the page that is already on top adds
// a second stack entry for it, so the count still rises by one.
int ChatBox::pushLayer(eng::Node* page) {
    if (page == nullptr) {
        return static_cast<int>(m_pages.size());
    }
    // Taking the page off its old parent below may drop the last other reference, so one is held
    // for the whole call.
    eng::RefPtr<eng::Node> keep(page);
    if (!m_pages.empty() && m_pages.back() != page) {
        // The covered page stays in m_pages, and without cleanup its timers are kept.
        m_pages.back()->removeFromParentAndCleanup(false);
    }
    const float s = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    page->setAnchorPoint({0.f, 0.5f});
    page->setPosition({110.f * s, eng::Director::shared().getWinSize().height / 2});
    page->setScale(s);
    m_pages.push_back(keep);
    if (page->getParent() != nullptr) {
        page->removeFromParentAndCleanup(false);
    }
    addChild(page, 1);
    return static_cast<int>(m_pages.size());
}

// pushLayer leaves just the last page attached, so taking off that one is enough before the stack
// is dropped.
void ChatBox::cleanAllLayer() {
    if (m_pages.empty()) {
        return;
    }
    m_pages.back()->removeFromParentAndCleanup(false);
    m_pages.clear();
    if (m_extra && m_extra->getParent() != nullptr) {
        m_extra->removeFromParentAndCleanup(false);
    }
}

// Only holds the node; it is not added to the tree here. The node held before is detached first.
void ChatBox::setCurrentNode(eng::Node* node) {
    if (m_extra && m_extra->getParent() != nullptr) {
        m_extra->removeFromParentAndCleanup(false);
    }
    m_extra = node;
}

// The stack is emptied first, so after a tab click it holds that tab's page alone. The highlight
// is set by hand to leave one tab marked.
void ChatBox::showTab(const char* key, int index) {
    cleanAllLayer();
    if (eng::Node* shown = page(key)) {
        pushLayer(shown);
    }
    for (int i = 0; i < 3; ++i) {
        if (m_tabs[i] != nullptr) {
            if (i == index) {
                m_tabs[i]->selected();
            } else {
                m_tabs[i]->unselected();
            }
        }
    }
}

void ChatBox::onClickbtChatMsg(eng::Ref*) {
    showTab("1", 0);
}

void ChatBox::onClickbtChatChannel(eng::Ref*) {
    showTab("2", 1);
}

void ChatBox::onClickbtChatUser(eng::Ref*) {
    showTab("3", 2);
}

void ChatBox::onClickbtlaba(eng::Ref*) {
    CGameChat* host = CGameChat::shared();
    if (host == nullptr) {
        return;
    }
    // Closing the panel comes before the dialog opens and may destroy this object, so what follows
    // uses the local host and no member. The extra reference keeps the host alive through the
    // closing.
    eng::RefPtr<CGameChat> keep(host);
    onClickbtExitChat(nullptr);
    host->onClickShowMsgDlg();
}

void ChatBox::onClickbtExitChat(eng::Ref*) {
    if (MusicOn()) {
        Sound(SOUND_MUSIC_RESUME);
        Sound(SOUND_EFFECT_RESUME);
    }
    setTouchEnabled(false);
    // This may release the last reference to the panel, so it must stay the final statement.
    removeFromParentAndCleanup(true);
}

void ChatBox::updateNotifyNum(int count) {
    if (m_pRedDot != nullptr) {
        m_pRedDot->setVisible(count > 0);
    }
}

// Scheduled from init to poll the kit's count, so the dot follows it without a listener: 3 new
// messages show it, 0 hides it.
void ChatBox::updatedata(float) {
    updateNotifyNum(platform::voiceKit().newMessageCount);
}
