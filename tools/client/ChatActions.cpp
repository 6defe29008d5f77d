/*
 * Registers script steps that work the chat panel, its pages and the horn dialog by calling the
 * same handlers as their buttons. Steps on the panel go through OnPanel(), which looks up the
 * shared panel at each call; the others start from the chat host or the voice kit. A step returns
 * false when what it needs is not on show, so scripts have to open the panel, page or dialog
 * before the steps that use it.
 */
#include "ChatActions.h"

#include "GameChat/BlackListNode.h"
#include "GameChat/ChatBox.h"
#include "GameChat/ChatItem.h"
#include "GameChat/ChatNode.h"
#include "GameChat/ContactsNode.h"
#include "GameChat/GameChat.h"
#include "GameChat/LobbyMsgDlg.h"
#include "GameChat/NotifyListNode.h"
#include "GameChat/SearchListNode.h"
#include "Platform/ScriptPlayer.h"
#include "engine/core/Director.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ui/ListView.h"
#include "platform/LocalVoiceKit.h"

namespace {

constexpr const char* kDemoHorn = "大家好,我在大厅等你们一起捕鱼!";

// The first node of type T under root, depth first.
template <class T>
T* First(eng::Node* root) {
    if (root == nullptr) {
        return nullptr;
    }
    // The root itself is tested before its children, so a list entry that is itself of type T is
    // found as well.
    if (auto* found = dynamic_cast<T*>(root)) {
        return found;
    }
    for (eng::Node* child : root->getChildren()) {
        if (T* found = First<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

template <class F>
void OnPanel(const char* name, F action) {
    // The action is captured by value, because the registered step runs long after OnPanel() has
    // returned.
    ScriptPlayer::RegisterAction(name, [action] {
        ChatBox* panel = ChatBox::shared();
        // A panel that does not exist fails the step without running the action.
        return panel != nullptr && action(*panel);
    });
}

}  // namespace

void RegisterChatActions() {
    ScriptPlayer::RegisterAction("chat-open", [] {
        CGameChat* host = CGameChat::shared();
        if (host == nullptr) {
            return false;
        }
        host->onClickbtChat(nullptr);
        return true;
    });
    OnPanel("chat-close", [](ChatBox& panel) {
        panel.onClickbtExitChat(nullptr);
        return true;
    });
    OnPanel("chat-tab-messages", [](ChatBox& panel) {
        panel.onClickbtChatMsg(nullptr);
        return true;
    });
    OnPanel("chat-tab-channel", [](ChatBox& panel) {
        panel.onClickbtChatChannel(nullptr);
        return true;
    });
    OnPanel("chat-tab-contacts", [](ChatBox& panel) {
        panel.onClickbtChatUser(nullptr);
        return true;
    });
    OnPanel("chat-blacklist", [](ChatBox& panel) {
        auto* contacts = dynamic_cast<ContactsNode*>(panel.page("3"));
        if (contacts == nullptr) {
            return false;
        }
        // Brings up the contacts tab first, so that the blacklist opens on the visible page. The
        // cast above comes before this, so a failed step leaves the tab as it was.
        panel.onClickbtChatUser(nullptr);
        contacts->onClickBlackList(nullptr);
        return true;
    });
    OnPanel("chat-find", [](ChatBox& panel) {
        auto* contacts = dynamic_cast<ContactsNode*>(panel.page("3"));
        if (contacts == nullptr) {
            return false;
        }
        contacts->onClickAddFriend(nullptr);
        return true;
    });
    OnPanel("chat-add-first-found", [](ChatBox& panel) {
        // Searches only the page on show, so the search results must be there already, as after
        // "chat-find" and a finished search.
        auto* found = First<SearchListItem>(panel.currentPage());
        if (found == nullptr) {
            return false;
        }
        found->addFriendButtonCallback(nullptr);
        return true;
    });
    OnPanel("chat-notices", [](ChatBox& panel) {
        auto* messages = dynamic_cast<NotifyListNode*>(panel.page("1"));
        if (messages == nullptr) {
            return false;
        }
        panel.onClickbtChatMsg(nullptr);
        // Ended stands for a finger lifted from the entry, the event that completes a tap.
        messages->getSystemItem()->systemItemPanelCallBack(nullptr, eng::ui::TouchEventType::Ended);
        return true;
    });
    OnPanel("chat-friend-first", [](ChatBox& panel) {
        auto* contacts = dynamic_cast<ContactsNode*>(panel.page("3"));
        // Takes the first row of the friend list; an empty list fails the step.
        FriendListItem* row =
            contacts != nullptr ? First<FriendListItem>(contacts->getFriendList()) : nullptr;
        if (row == nullptr) {
            return false;
        }
        row->chatButtonCallback(nullptr);
        return true;
    });
    OnPanel("chat-play-voice", [](ChatBox& panel) {
        auto* page = dynamic_cast<ChatNode*>(panel.currentPage());
        if (page == nullptr) {
            return false;
        }
        // Goes through the entries in list order and plays the first voice message whose button is
        // enabled. Text rows and disabled buttons are passed over, and with none left the step
        // fails.
        for (eng::ui::Widget* entry : page->getListView()->getItems()) {
            auto* row = First<ChatItem>(entry);
            if (row != nullptr && row->isVoice() && row->getVoiceButton()->isEnabled()) {
                row->voiceButtonClickCallBack(nullptr);
                return true;
            }
        }
        return false;
    });
    ScriptPlayer::RegisterAction("chat-peer-request", [] {
        auto* kit = dynamic_cast<platform::LocalVoiceKit*>(&platform::voiceKit());
        // Only the local voice kit can play the part of another user. With any other kit the list
        // stays empty, so the loop does not touch the null pointer and the step fails.
        const std::vector<uint32_t> users = kit != nullptr ? kit->localUserIds() : std::vector<uint32_t>();
        for (uint32_t uid : users) {
            // Skips users who already have a friend record and stops at the first request that is
            // accepted, so each call adds one request at most.
            if (!kit->getFriendInfo(uid) && kit->peerFriendRequest(uid, "hello")) {
                return true;
            }
        }
        return false;
    });
    ScriptPlayer::RegisterAction("horn-open", [] {
        CGameChat* host = CGameChat::shared();
        if (host == nullptr) {
            return false;
        }
        host->onClickShowMsgDlg();
        return true;
    });
    ScriptPlayer::RegisterAction("horn-send-demo", [] {
        CGameChat* host = CGameChat::shared();
        // The dialog is found by its tag among the host's direct children; "horn-close" uses the
        // same tag, so change both together.
        auto* dialog = host != nullptr ? dynamic_cast<CLobbyMsgDlg*>(host->getChildByTag(211)) : nullptr;
        if (dialog == nullptr || dialog->getInput() == nullptr) {
            return false;
        }
        dialog->getInput()->setText(kDemoHorn);
        dialog->onClickSendMsg();
        // Success is read from the input box: text still in it after the click counts as not sent.
        return dialog->getInput()->getText().empty();
    });
    ScriptPlayer::RegisterAction("horn-close", [] {
        CGameChat* host = CGameChat::shared();
        auto* dialog = host != nullptr ? dynamic_cast<CLobbyMsgDlg*>(host->getChildByTag(211)) : nullptr;
        if (dialog == nullptr) {
            return false;
        }
        dialog->onClickClose();
        return true;
    });
}
