// The chat panel and its pages against the fake kit: tabs and the red dot,
// the toast, the channel's unread mark, the friend page's history and live
// messages, the contacts, the black list, find friend, the messages page and
// the system notices, the voice rows and the send throttles.
#include "ChatTestSupport.h"
#include "GameChat/BlackListNode.h"
#include "GameChat/ChannalChatNode.h"
#include "GameChat/ChatDefs.h"
#include "GameChat/ChatItem.h"
#include "GameChat/ContactsNode.h"
#include "GameChat/FriendChatNode.h"
#include "GameChat/LobbyMsgDlg.h"
#include "GameChat/NotifyListNode.h"
#include "GameChat/SearchListNode.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Scheduler.h"
#include "engine/net/ScriptedHttpBackend.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/services/Settings.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ui/ListView.h"

namespace {

using platform::KitListener;
using platform::KitMessage;
using platform::KitReport;
using platform::KitUserInfo;

// The kit knows the player by this id, while the web services know the same player by the logon id
// 1001 in g_GlobalUnits. A test that mixes them up fails: own rows are recognised by 100, but the
// right check posts UserID=1001.
constexpr uint32_t kMe = 100;
constexpr uint32_t kFriend = 201;
// SetUp puts kFriend among the kit's users and friends but leaves this id out of both, so it
// serves the cases where the kit has no user data yet or the sender is not a friend.
constexpr uint32_t kStranger = 301;

// Builds a text message with a fixed time. Channel lines pass 0 as the receiver. The index matters
// for history requests and read confirmations, and the status for the unread count, so tests of
// those pass them explicitly.
KitMessage Text(uint32_t from, uint32_t to, const std::string& text, int index = 0, int status = 1) {
    KitMessage m;
    m.senderId = from;
    m.otherId = to;
    m.text = text;
    m.index = index;
    m.status = status;
    m.time = 1000;
    return m;
}

// Finds row i as type T, whether the list entry is the row itself or a plain widget that holds it.
// Returns null for a missing entry or a type that does not match. Several callers use the result
// unchecked, so they assert the item count first.
template <class T>
T* Row(eng::ui::ListView* list, int i) {
    eng::ui::Widget* entry = list->getItem(i);
    if (entry == nullptr) {
        return nullptr;
    }
    if (auto* self = dynamic_cast<T*>(entry)) {
        return self;
    }
    // Only direct children are looked at. A row nested one level deeper would come back as null.
    for (eng::Node* child : entry->getChildren()) {
        if (auto* row = dynamic_cast<T*>(child)) {
            return row;
        }
    }
    return nullptr;
}

class ChatPages : public chattest::ChatFixture {
protected:
    // The base set-up goes first, since the lines after it fill the kit. The kit's users and
    // friends must be in place before a test opens the panel, because the pages build their rows
    // from them.
    void SetUp() override {
        chattest::ChatFixture::SetUp();
        kit->users[kFriend] = KitUserInfo{kFriend, "Friend", "3", true};
        kit->users[kMe] = KitUserInfo{kMe, "Me", "2", true};
        kit->friends[kFriend] = kit->users[kFriend];
        // The settings object is shared between tests, so an unread mark left by an earlier one
        // has to be cleared here or the channel tests would start from the wrong state.
        eng::Settings::shared().setBool(chatdefs::SETTINGS_KEY_CHANNEL_UNREAD, false);
    }
    // Hands one kit event to the listeners and then pumps, so the pages have dealt with it before
    // the next expectation. The lambdas capture messages by reference, so those must be locals
    // that outlive the call.
    template <class F>
    void Report(KitReport kind, F deliver) {
        kit->report(kind, deliver);
        Pump();
    }
    // Page keys count from "1" while tab indexes count from 0: messages is page "1" and tab 0,
    // contacts is page "3" and tab 2. The casts give null if a page has another type.
    NotifyListNode* Messages(ChatBox* panel) { return dynamic_cast<NotifyListNode*>(panel->page("1")); }
    ChannalChatNode* Channel(ChatBox* panel) { return dynamic_cast<ChannalChatNode*>(panel->page("2")); }
    ContactsNode* Contacts(ChatBox* panel) { return dynamic_cast<ContactsNode*>(panel->page("3")); }
    // Null when the panel shows no toast: the toast is a child of the panel only while it is up,
    // so this doubles as the test for its presence.
    MsgPopup* Popup(ChatBox* panel) {
        return dynamic_cast<MsgPopup*>(panel->getChildByTag(chatdefs::TAG_POPUP));
    }
    // Gives "" when there is no toast or no label in it, so a comparison with an expected text
    // fails cleanly instead of reading through a null pointer.
    std::string PopupText(ChatBox* panel) {
        MsgPopup* popup = Popup(panel);
        auto* label = popup != nullptr ? engine().findByType<eng::Label>(popup) : nullptr;
        return label != nullptr ? label->getString() : std::string();
    }
};

// ---- Panel ----------------------------------------------------------------------

TEST_F(ChatPages, PanelOpensOnContactsAndSwapsPagesByTab) {
    ChatBox* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->currentPage(), panel->page("3"));
    EXPECT_TRUE(panel->tab(2)->isSelected());
    EXPECT_FALSE(panel->tab(0)->isSelected());

    // A friend chat opened from the messages page goes with the next tab.
    panel->onClickbtChatMsg(nullptr);
    // The chat is made current, given its user and only then pushed, so its friend is already set
    // when it comes on show.
    FriendChatNode* chat = FriendChatNode::create();
    panel->setCurrentNode(chat);
    chat->setChatUid(static_cast<int>(kFriend));
    panel->pushLayer(chat);
    EXPECT_EQ(panel->currentPage(), chat);
    panel->onClickbtChatChannel(nullptr);
    EXPECT_EQ(panel->currentPage(), panel->page("2"));
    // Both the pushed chat and the messages page under it must be out of the tree. Checking only
    // the current page would miss one left behind beneath the channel page.
    EXPECT_EQ(chat->getParent(), nullptr);
    EXPECT_EQ(panel->page("1")->getParent(), nullptr);
}

// A logon drops the chat host and the lobby makes a new one: nothing of the
// old host or of its panel may stay behind, neither a page held out of the
// panel's tree with a scroll under way (a channel line while the contacts
// are on show) nor the host's own check timer.
TEST_F(ChatPages, HostsAndPanelsOfPastLobbiesLeaveNothingBehind) {
    eng::Director& director = engine().director();
    const KitMessage line = Text(kFriend, 0, "a line while the channel is not on show");
    struct Case {
        const char* name;
        bool closePanelFirst;
    };
    for (const Case& c :
         {Case{"the panel closed, then the host", true}, Case{"the host with its panel open", false}}) {
        SCOPED_TRACE(c.name);
        // The timer and action counts are taken before any host of this case exists, so each round
        // must return to exactly these numbers. The object count cannot be taken here, as the
        // first round still adds cached objects.
        const size_t timers = director.getScheduler()->targetCount();
        const size_t acting = director.getActionManager()->targetCount();
        size_t objects = 0;
        // Round 0 sets the object count, and rounds 1 and 2 must match it. A leak of even one
        // object per round shows up as a growing number.
        for (int round = 0; round < 3; ++round) {
            ChatBox* panel = OpenPanel();
            ASSERT_NE(panel, nullptr);
            ASSERT_EQ(panel->currentPage(), panel->page("3"));
            Report(KitReport::ChannelChat, [&](KitListener& l) { l.onChannelChat(line); });
            // The two cases differ only here: either the panel goes first and the host later, or
            // the host is dropped with the panel still attached and has to take it along.
            if (c.closePanelFirst) {
                panel->onClickbtExitChat(nullptr);
                Settle(2);
            }
            // Removing the notification node drops the chat host. The frames that follow let
            // pending removals finish before anything is counted.
            director.removeNotificationNode();
            Settle(2);
            EXPECT_EQ(director.getNotificationNode(), nullptr);
            EXPECT_EQ(director.getScheduler()->targetCount(), timers) << "round " << round;
            EXPECT_EQ(director.getActionManager()->targetCount(), acting) << "round " << round;
            // The first round fills the caches that stay.
            if (round == 0) {
                objects = eng::Ref::liveCount();
            } else {
                EXPECT_EQ(eng::Ref::liveCount(), objects) << "round " << round;
            }
        }
    }
}

// The count is written straight into the fake kit without a report, so the panel has to pick up
// the change by itself during a pump, in both directions.
TEST_F(ChatPages, RedDotFollowsTheKitCount) {
    ChatBox* panel = OpenPanel();
    kit->newMessageCount = 1;
    Pump();
    EXPECT_TRUE(panel->redDot()->isVisible());
    kit->newMessageCount = 0;
    Pump();
    EXPECT_FALSE(panel->redDot()->isVisible());
}

TEST_F(ChatPages, HornTabClosesThePanelAndOpensOneDialog) {
    ChatBox* panel = OpenPanel();
    CGameChat* host = CGameChat::shared();
    panel->onClickbtlaba(nullptr);
    Pump();
    // The panel is gone but the host stays, and the dialog hangs on the host. That is why it
    // survives the panel's closing.
    EXPECT_EQ(ChatBox::shared(), nullptr);
    ASSERT_NE(host->getChildByTag(chatdefs::TAG_LOBBY_MSG_DLG), nullptr);
    host->onClickShowMsgDlg();
    int dialogs = 0;
    for (eng::Node* child : host->getChildren()) {
        // Counts by tag over the children, because getChildByTag returns a single node and would
        // not reveal a second dialog with the same tag.
        dialogs += child->getTag() == chatdefs::TAG_LOBBY_MSG_DLG ? 1 : 0;
    }
    EXPECT_EQ(dialogs, 1);
}

TEST_F(ChatPages, AHiddenHostTakesNoTouches) {
    OpenPanel();
    const eng::Vec2 point{700.f, 320.f};  // beside the panel's pages, on the panel layer
    EXPECT_TRUE(engine().touchDown(1, point));
    engine().touchUp(1, point);
    // Hides the host rather than the panel. The panel below it is still marked visible, so the
    // touch is refused only if an ancestor's visibility counts too.
    CGameChat::shared()->setVisible(false);
    EXPECT_FALSE(engine().touchDown(2, point));
    engine().touchUp(2, point);
}

TEST_F(ChatPages, HornDialogNeedsALogonAndAText) {
    CGameChat* host = InstallHost();
    host->onClickShowMsgDlg();
    auto* dialog = dynamic_cast<CLobbyMsgDlg*>(host->getChildByTag(chatdefs::TAG_LOBBY_MSG_DLG));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->numberOfCellsInTableView(dialog->getTable()), 0u);
    // The logon is still valid here and the input is empty, so this send gets as far as the text
    // check and raises its toast.
    dialog->onClickSendMsg();
    EXPECT_NE(dialog->getChildByTag(chatdefs::TAG_TOAST), nullptr) << "the empty-input toast";
    // The old toast has to go first. Otherwise the next expectation could not tell a new toast
    // from the one already there.
    dialog->removeChildByTag(chatdefs::TAG_TOAST);
    // User id 0 means not logged on. The input is still empty, yet no toast appears, which shows
    // that the logon is checked before the text.
    g_GlobalUnits.m_dwUserID = 0;
    dialog->onClickSendMsg();
    EXPECT_EQ(dialog->getChildByTag(chatdefs::TAG_TOAST), nullptr);
    // Logged on but without a link: the text stays and a toast says why.
    g_GlobalUnits.m_dwUserID = 1001;
    dialog->getInput()->setText("喂");
    dialog->onClickSendMsg();
    EXPECT_EQ(dialog->getInput()->getText(), "喂");
    // This toast sits on the host, unlike the empty-input toast, which is a child of the dialog.
    EXPECT_NE(host->getChildByTag(chatdefs::TAG_TOAST), nullptr);
}

// ---- Toast ----------------------------------------------------------------------

TEST_F(ChatPages, ToastReplacesTheLastOneAndLeavesNothingBehind) {
    MsgPopup::getSingletonPtr()->CreatMsgPopup("none");  // no panel: nothing
    EXPECT_EQ(MsgPopup::getSingletonPtr()->getParent(), nullptr);
    ChatBox* panel = OpenPanel();
    MsgPopup::getSingletonPtr()->CreatMsgPopup("first");
    // The second toast comes at 0.5 s and must be gone 1.5 s later, at 2.0 s. The wait counts from
    // the second toast, so a leftover of the first one's run must neither cut it short nor leave a
    // label behind.
    engine().runSeconds(0.5);
    MsgPopup::getSingletonPtr()->CreatMsgPopup("second");
    ASSERT_EQ(Popup(panel), MsgPopup::getSingletonPtr());
    // One child means that the label of the first toast was removed and not merely covered by the
    // second.
    EXPECT_EQ(Popup(panel)->getChildrenCount(), 1u);
    EXPECT_EQ(PopupText(panel), "second");
    engine().runSeconds(1.5);
    EXPECT_EQ(Popup(panel), nullptr);
    EXPECT_EQ(MsgPopup::getSingletonPtr()->getChildrenCount(), 0u);
    // A hidden panel is treated like a missing one: the toast is not attached, so it cannot turn
    // up later when the panel is shown again.
    panel->setVisible(false);
    MsgPopup::getSingletonPtr()->CreatMsgPopup("hidden");
    EXPECT_EQ(Popup(panel), nullptr);
}

// ---- Channel ----------------------------------------------------------------------

TEST_F(ChatPages, ChannelUnreadMark) {
    // The cache has to be filled before the panel opens, because the channel page replays it while
    // it is being built.
    kit->channelCache = std::vector<KitMessage>{Text(kFriend, 0, "seen before")};
    ChatBox* panel = OpenPanel();
    ChannalChatNode* channel = Channel(panel);
    EXPECT_EQ(channel->getListView()->getItemCount(), 1u);
    // The default passed is the opposite of the expected value, here and in the checks below. A
    // setting that was never stored therefore fails the test instead of passing by accident.
    EXPECT_FALSE(eng::Settings::shared().getBool(chatdefs::SETTINGS_KEY_CHANNEL_UNREAD, true))
        << "the cache replay leaves the mark alone";
    const KitMessage line = Text(kFriend, 0, "new line");
    Report(KitReport::ChannelChat, [&](KitListener& l) { l.onChannelChat(line); });
    EXPECT_TRUE(eng::Settings::shared().getBool(chatdefs::SETTINGS_KEY_CHANNEL_UNREAD, false));
    EXPECT_EQ(channel->getListView()->getItemCount(), 2u);
    // Showing the channel page clears the mark. The same line reported once more while the page is
    // on show must not set it again.
    panel->onClickbtChatChannel(nullptr);
    EXPECT_FALSE(eng::Settings::shared().getBool(chatdefs::SETTINGS_KEY_CHANNEL_UNREAD, true));
    Report(KitReport::ChannelChat, [&](KitListener& l) { l.onChannelChat(line); });
    EXPECT_FALSE(eng::Settings::shared().getBool(chatdefs::SETTINGS_KEY_CHANNEL_UNREAD, true));
    EXPECT_FALSE(kit->newChannelMessage);
}

TEST_F(ChatPages, ChannelWithoutCacheAsksForHistoryInItsOrder) {
    ChatBox* panel = OpenPanel();
    panel->onClickbtChatChannel(nullptr);
    Pump(2);
    EXPECT_TRUE(kit->wasCalled("getChannalHistoryData 0 0"));
    const std::vector<KitMessage> page{Text(kFriend, 0, "a"), Text(kFriend, 0, "b")};
    Report(KitReport::ChannelHistory, [&](KitListener& l) { l.onChannelHistory(0, page); });
    // A reply whose first argument is not 0 adds no rows. Had its page been taken, the list would
    // hold four items instead of two.
    Report(KitReport::ChannelHistory, [&](KitListener& l) { l.onChannelHistory(3, page); });
    eng::ui::ListView* list = Channel(panel)->getListView();
    ASSERT_EQ(list->getItemCount(), 2u);
    EXPECT_EQ(Row<ChatItem>(list, 0)->getMessage().text, "a");
    EXPECT_EQ(Row<ChatItem>(list, 1)->getMessage().text, "b");
}

// ---- Sending: throttles and the right check ----------------------------------------

TEST_F(ChatPages, TextThrottleAndTheRightCheck) {
    engine().http().reply("POST", "", 200, "{\"ReturnValue\":0}", 1);
    ChatBox* panel = OpenPanel();
    panel->onClickbtChatChannel(nullptr);
    ChannalChatNode* channel = Channel(panel);
    channel->setInputMode(CHAT_INPUT_TEXT);
    channel->sendTextButtonCallback(nullptr);  // empty: no check, no allowance spent
    Pump(3);
    // An empty text is turned away before any web request, so the server is not asked for nothing.
    EXPECT_TRUE(engine().http().sent().empty());
    engine().runSeconds(11);
    channel->getEditBox()->setText("hello");
    channel->sendTextButtonCallback(nullptr);
    Pump(3);
    ASSERT_EQ(engine().http().sent().size(), 1u);
    EXPECT_NE(engine().http().sent()[0].url.find("/UserAPi/CheckUserSendMsgRight"), std::string::npos);
    // The check carries the logon id from g_GlobalUnits, not the kit id that marks the sender of
    // chat lines.
    EXPECT_EQ(engine().http().sent()[0].body, "UserID=1001");
    // The text reaches the kit only after the server has answered with ReturnValue 0, and the box
    // is emptied only then. Until the answer comes the player's words must stay in the box.
    EXPECT_TRUE(kit->wasCalled("sendChannalText 0 hello 1234"));
    EXPECT_TRUE(channel->getEditBox()->getText().empty());
    channel->getEditBox()->setText("again");
    channel->sendTextButtonCallback(nullptr);
    EXPECT_NE(CGameChat::shared()->getChildByTag(chatdefs::TAG_TOAST), nullptr);
    // The throttle comes before the right check: the second attempt shows a toast and leaves the
    // request count at one.
    EXPECT_EQ(engine().http().sent().size(), 1u);
    engine().runSeconds(10.05);
    // Nothing is typed again before this send. The second request proves that the throttled
    // attempt left "again" in the box, since an empty box sends no request.
    channel->sendTextButtonCallback(nullptr);
    Pump(3);
    EXPECT_EQ(engine().http().sent().size(), 2u);
}

TEST_F(ChatPages, RefusedOrUnreadableRightsSendNothing) {
    ChatBox* panel = OpenPanel();
    ChannalChatNode* channel = Channel(panel);
    channel->setInputMode(CHAT_INPUT_TEXT);
    // The bodies are a refusal with a reason, valid JSON without the result field, and text that
    // is not JSON. A missing field must not be read as 0, or the last two would count as
    // permission.
    for (const char* body : {"{\"ReturnValue\":1,\"ResultDescribe\":\"禁言\"}", "{}", "oops"}) {
        // The previous rule is dropped so that each round gets its own body and not the answer of
        // an earlier one.
        engine().http().clearRules();
        engine().http().reply("POST", "", 200, body, 1);
        channel->getEditBox()->setText("x");
        channel->sendTextButtonCallback(nullptr);
        Pump(3);
        EXPECT_FALSE(kit->wasCalled("sendChannalText 0 x 1234")) << body;
        // A refused text stays in the box, so the player does not lose it.
        EXPECT_EQ(channel->getEditBox()->getText(), "x");
    }
}

TEST_F(ChatPages, RecordingRules) {
    engine().http().reply("POST", "", 200, "{\"ReturnValue\":0}", 5);
    ChatBox* panel = OpenPanel();
    panel->onClickbtChatChannel(nullptr);
    ChannalChatNode* channel = Channel(panel);
    // A release after half a second: granted, but too short to send.
    channel->voiceSendButtonCallBack(nullptr, eng::ui::TouchEventType::Began);
    EXPECT_TRUE(kit->wasCalled("startRecord"));
    engine().runSeconds(0.5);
    channel->voiceSendButtonCallBack(nullptr, eng::ui::TouchEventType::Ended);
    EXPECT_TRUE(channel->isCheckingVoice());
    Pump(8);
    // The kit reports the finished file after the right check has been answered. Sending needs
    // both, and the length is judged from the reported 500 ms.
    Report(KitReport::RecordStop, [](KitListener& l) { l.onRecordStop({"voice/r1.wav", 500}); });
    EXPECT_EQ(PopupText(panel), chatdefs::kTextTooShort);
    EXPECT_FALSE(kit->wasCalled("sendChannalVoice 0 voice/r1.wav 500"));

    // A 59-s hold checks once by itself; the release after it does not ask
    // again, and the recording goes out.
    engine().runSeconds(11);
    // Clearing the sent list makes the later count cover this hold alone, without the request of
    // the short recording.
    engine().http().clearSent();
    channel->voiceSendButtonCallBack(nullptr, eng::ui::TouchEventType::Began);
    // Runs just past the 59 s mark so that the page's own limit fires while the button is still
    // held. The release then comes second and must find the work already started.
    engine().runSeconds(59.1);
    channel->voiceSendButtonCallBack(nullptr, eng::ui::TouchEventType::Ended);
    Pump(8);
    EXPECT_EQ(engine().http().sent().size(), 1u);
    Report(KitReport::RecordStop, [](KitListener& l) { l.onRecordStop({"voice/r2.wav", 59000}); });
    EXPECT_TRUE(kit->wasCalled("sendChannalVoice 0 voice/r2.wav 59000"));

    // A cancelled touch discards the recording without a check.
    engine().http().clearSent();
    channel->voiceSendButtonCallBack(nullptr, eng::ui::TouchEventType::Began);
    channel->voiceSendButtonCallBack(nullptr, eng::ui::TouchEventType::Canceled);
    // Cancelling ends the recording at once, without waiting for a report from the kit.
    EXPECT_FALSE(channel->isRecording());
    EXPECT_TRUE(engine().http().sent().empty());
}

// ---- Rows -------------------------------------------------------------------------

TEST_F(ChatPages, VoiceRowsPlayStopAndNeedAFile) {
    KitMessage voice = Text(kFriend, 0, "");
    voice.kind = 2;
    voice.durationMs = 1500;
    voice.unplayed = true;
    voice.voice = platform::KitFilePath{"v1", 5, "voice/v1.wav"};
    // The row is in no list or panel, so the test has to hold a reference itself to keep it alive
    // across the clicks.
    eng::RefPtr<ChatItem> row(ChatItem::create());
    row->setChatMessage(voice, false);
    // 1500 ms is shown as 2 seconds, so the part of a second is not simply cut off.
    EXPECT_EQ(row->getDurationLabel()->getString(), "2\"");
    EXPECT_TRUE(row->getUnplayedDot()->isVisible());
    row->voiceButtonClickCallBack(nullptr);
    EXPECT_TRUE(kit->wasCalled("playRecord voice/v1.wav"));
    EXPECT_FALSE(row->getUnplayedDot()->isVisible());
    // tempvoiceID is static and so shared by the rows. It names the voice started last, and a row
    // compares against it to tell a stop from a new start.
    EXPECT_EQ(ChatItem::tempvoiceID, "v1");
    // The fake does not begin playing when asked, so the test sets the state that the second click
    // reads: playing, with the same id "v1".
    kit->playing = true;
    kit->playingId = "v1";
    // The recorded calls are cleared, or the playRecord of the first click would still be found
    // after the second.
    kit->calls.clear();
    row->voiceButtonClickCallBack(nullptr);  // the same row again: stops
    EXPECT_TRUE(kit->wasCalled("stopPlay"));
    EXPECT_FALSE(kit->wasCalled("playRecord voice/v1.wav"));
    EXPECT_TRUE(ChatItem::tempvoiceID.empty());

    KitMessage lost = voice;
    // A voice message without a file has nothing to play. The row must disable its button and must
    // not start a download.
    lost.voice.reset();
    eng::RefPtr<ChatItem> broken(ChatItem::create());
    kit->calls.clear();
    broken->setChatMessage(lost, false);
    EXPECT_FALSE(broken->getVoiceButton()->isEnabled());
    // Looks for the call's name inside each record, because the arguments of an unwanted download
    // are not known in advance.
    for (const std::string& call : kit->calls) {
        EXPECT_EQ(call.find("downLoadFile"), std::string::npos);
    }
}

TEST_F(ChatPages, RowsShowTheSenderOnceTheKitKnowsIt) {
    eng::RefPtr<ChatItem> row(ChatItem::create());
    row->setChatMessage(Text(kStranger, 0, "hi"), false);
    EXPECT_TRUE(kit->wasCalled("getUserInfoSync 301"));
    EXPECT_TRUE(row->getTimeLabel()->getString().empty());
    const KitUserInfo info{kStranger, "Stranger", "9", true};
    // The row asked for the sender when it was filled and got no data. It has to keep listening,
    // even outside a panel, and fill in the name when the report arrives.
    Report(KitReport::UserInfoUpdate, [&](KitListener& l) { l.onUserInfoUpdate(info); });
    EXPECT_EQ(row->getNickLabel()->getString(), "Stranger");
    eng::RefPtr<ChatItem> own(ChatItem::create());
    own->setChatMessage(Text(kMe, 0, "mine"), false);
    EXPECT_TRUE(own->isOwn());
    // An anchor of 1 ties the bubble to its right edge, so an own line grows to the left.
    EXPECT_EQ(own->getBubble()->getAnchorPoint().x, 1.f);
}

// ---- Friend chat -------------------------------------------------------------------

TEST_F(ChatPages, FriendHistoryIndexes) {
    eng::RefPtr<FriendChatNode> chat(FriendChatNode::create());
    chat->setChatUid(static_cast<int>(kFriend));
    EXPECT_TRUE(kit->wasCalled("getFriendChatHistoryData 201 0"));
    // The indexes are out of order on purpose. The next request goes one below the lowest, 5 - 1 =
    // 4, and code that took the first or last entry would ask for 6 or 8.
    kit->friendChats[kFriend] = {Text(kFriend, kMe, "a", 7), Text(kFriend, kMe, "b", 5),
                                 Text(kFriend, kMe, "c", 9)};
    eng::RefPtr<FriendChatNode> cached(FriendChatNode::create());
    cached->setChatUid(static_cast<int>(kFriend));
    EXPECT_EQ(cached->getListView()->getItemCount(), 3u);
    // The rows keep the order of the cache: "a" with index 7 stays first although "b" has the
    // lower index 5.
    EXPECT_EQ(Row<ChatItem>(cached->getListView(), 0)->getMessage().text, "a");
    cached->getBeforeMsg();
    EXPECT_TRUE(kit->wasCalled("getFriendChatHistoryData 201 4"));
    // The lowest index is now 1, and 1 - 1 = 0 is the value the very first request uses. The page
    // sends -1 instead, so the end of the history is not mistaken for a fresh start. The rows were
    // not rebuilt, so the index comes from the kit's cache.
    kit->friendChats[kFriend] = {Text(kFriend, kMe, "x", 1)};
    cached->getBeforeMsg();
    EXPECT_TRUE(kit->wasCalled("getFriendChatHistoryData 201 -1"));
}

TEST_F(ChatPages, FriendLiveMessagesAndAFriendNotCachedYet) {
    ChatBox* panel = OpenPanel();
    FriendChatNode* chat = FriendChatNode::create();
    chat->setChatUid(static_cast<int>(kStranger));  // not cached
    panel->pushLayer(chat);
    const KitMessage early = Text(kStranger, kMe, "early");
    Report(KitReport::FriendChat, [&](KitListener& l) { l.onFriendChat(early); });
    // Without the friend's data the page adds no row, and the early message is not made up for
    // later: the final count of two covers only "later" and "reply".
    EXPECT_EQ(chat->getListView()->getItemCount(), 0u);
    const KitUserInfo info{kStranger, "Stranger", "1", true};
    Report(KitReport::UserInfoUpdate, [&](KitListener& l) { l.onUserInfoUpdate(info); });
    EXPECT_TRUE(chat->hasFriendInfo());
    // The kit learns which conversation is open only once the friend's data are there. The
    // messages page relies on this id to count that conversation as read.
    EXPECT_EQ(kit->openFriendId, kStranger);
    const KitMessage later = Text(kStranger, kMe, "later", 3);
    // An own reply has the player as sender and the friend as the other party. The page must
    // accept both directions and still drop the line from kFriend.
    const KitMessage mine = Text(kMe, kStranger, "reply", 4, 0);
    const KitMessage third = Text(kFriend, kMe, "other", 5);
    Report(KitReport::FriendChat, [&](KitListener& l) { l.onFriendChat(later); });
    Report(KitReport::FriendChat, [&](KitListener& l) { l.onFriendChat(mine); });
    Report(KitReport::FriendChat, [&](KitListener& l) { l.onFriendChat(third); });
    EXPECT_EQ(chat->getListView()->getItemCount(), 2u);
    // The confirmation names index 3, that of the message received from the friend.
    EXPECT_TRUE(kit->wasCalled("sendConfirmMsg 3 0"));
    panel->onClickbtChatUser(nullptr);
    // Leaving the page by a tab must reset the open friend. A stale id would make new messages of
    // that friend count as read.
    EXPECT_EQ(kit->openFriendId, 0u);
}

// ---- Contacts, black list, find friend ---------------------------------------------

TEST_F(ChatPages, FriendListMirrorsTheKit) {
    kit->friends[202] = KitUserInfo{202, "Offline", "1", false};
    ChatBox* panel = OpenPanel();
    FriendListNode* friends = Contacts(panel)->getFriendList();
    ASSERT_EQ(friends->getListView()->getItemCount(), 2u);
    FriendListItem* offline = friends->rowOf(202);
    ASSERT_NE(offline, nullptr);
    // An offline friend's avatar is darkened, but the row's buttons stay usable, so an offline
    // friend can still be deleted.
    EXPECT_EQ(offline->getAvatar()->getColor().r, 95);
    EXPECT_TRUE(offline->getButtons()->isVisible());
    // A friend reported a second time must update the existing row. The list stays at two instead
    // of showing the friend twice.
    const KitUserInfo again = kit->friends[kFriend];
    Report(KitReport::FriendAdd, [&](KitListener& l) { l.onFriendAdd(again); });
    EXPECT_EQ(friends->getListView()->getItemCount(), 2u);
    // User data also arrive for people who are not friends, so an update alone must not create a
    // row.
    const KitUserInfo stranger{kStranger, "S", "1", true};
    Report(KitReport::UserInfoUpdate, [&](KitListener& l) { l.onUserInfoUpdate(stranger); });
    EXPECT_EQ(friends->getListView()->getItemCount(), 2u);
    offline->delButtonCallback(nullptr);
    EXPECT_TRUE(kit->wasCalled("delFriend 202 true"));
    EXPECT_EQ(friends->getListView()->getItemCount(), 2u) << "until the kit reports it";
    // The row goes with the kit's report and not with the click, so the list never runs ahead of
    // the kit. The offline pointer is not used after this, since its row has left the list.
    Report(KitReport::FriendDelete, [](KitListener& l) { l.onFriendDelete(202); });
    EXPECT_EQ(friends->getListView()->getItemCount(), 1u);
    friends->rowOf(kFriend)->chatButtonCallback(nullptr);
    EXPECT_NE(dynamic_cast<FriendChatNode*>(panel->currentPage()), nullptr);
}

TEST_F(ChatPages, BlackListRequestToastsTheRealResult) {
    kit->black[kStranger] = KitUserInfo{kStranger, "Blocked", "1", true};
    ChatBox* panel = OpenPanel();
    Contacts(panel)->onClickBlackList(nullptr);
    BlackListNode* black = Contacts(panel)->getBlackList();
    ASSERT_EQ(black->getListView()->getItemCount(), 1u);
    BlackListItem* row = Row<BlackListItem>(black->getListView(), 0);
    // With the request refused by the kit, the user must stay on the black list: lifting the block
    // first would leave them neither friend nor blocked.
    kit->addFriendAnswer = false;
    row->addFriendButtonCallback(nullptr);
    EXPECT_EQ(PopupText(panel), chatdefs::kTextRequestFailed);
    EXPECT_FALSE(kit->wasCalled("delBlack 301"));
    kit->addFriendAnswer = true;
    row->addFriendButtonCallback(nullptr);
    EXPECT_EQ(PopupText(panel), chatdefs::kTextRequestSent);
    EXPECT_TRUE(kit->wasCalled("delBlack 301"));
    // As in the friend list, the row waits for the kit's delete report even though the call has
    // been made.
    EXPECT_EQ(black->getListView()->getItemCount(), 1u);
    Report(KitReport::BlackDelete, [](KitListener& l) { l.onBlackDelete(kStranger); });
    EXPECT_EQ(black->getListView()->getItemCount(), 0u);
}

TEST_F(ChatPages, FindFriendRecommendationsAndSearches) {
    ChatBox* panel = OpenPanel();
    Contacts(panel)->onClickAddFriend(nullptr);
    auto* find = dynamic_cast<SearchListNode*>(panel->currentPage());
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(kit->wasCalled("recommendFriend 0 20"));
    platform::KitSearchReply recommended{
        0, "", {{kFriend, "201", "Friend", "3"}, {kStranger, "301", "S", "1"}}};
    Report(KitReport::Recommend, [&](KitListener& l) { l.onRecommend(recommended); });
    ASSERT_EQ(find->getListView()->getItemCount(), 2u);
    find->searchFriendButtonCallback(nullptr);  // empty box
    // The two spaces enclose the empty search word. An empty box makes no search and leaves the
    // recommendations in place.
    EXPECT_FALSE(kit->wasCalled("searchFiend  0 20"));
    EXPECT_EQ(find->getListView()->getItemCount(), 2u);
    // Row 0 is kFriend, who is already in the kit's friend list, so the button answers with a
    // toast of its own. Row 1 is a stranger and gets a request.
    Row<SearchListItem>(find->getListView(), 0)->addFriendButtonCallback(nullptr);
    EXPECT_EQ(PopupText(panel), chatdefs::kTextAlreadyFriend);
    Row<SearchListItem>(find->getListView(), 1)->addFriendButtonCallback(nullptr);
    EXPECT_EQ(PopupText(panel), chatdefs::kTextRequestSent);

    find->getEditBox()->setText("999");
    find->searchFriendButtonCallback(nullptr);
    EXPECT_TRUE(kit->wasCalled("searchFiend 999 0 20"));
    // A search is under way, so this reply belongs to the earlier question. Appending it would
    // bring the list to four rows.
    Report(KitReport::Recommend, [&](KitListener& l) { l.onRecommend(recommended); });  // late: ignored
    EXPECT_EQ(find->getListView()->getItemCount(), 2u);
    // A reply with a non-zero code and no entries empties the list, and its own text becomes the
    // toast.
    platform::KitSearchReply none{1, "查无此人", {}};
    Report(KitReport::Search, [&](KitListener& l) { l.onSearch(none); });
    EXPECT_EQ(find->getListView()->getItemCount(), 0u);
    EXPECT_EQ(PopupText(panel), "查无此人");
}

// ---- Messages page and system notices ----------------------------------------------

TEST_F(ChatPages, MessagesPageRowsAndCount) {
    kit->notices = {Text(kFriend, kMe, "old", 0)};
    ChatBox* panel = OpenPanel();
    NotifyListNode* messages = Messages(panel);
    EXPECT_EQ(messages->getListView()->getItemCount(), 1u);
    // A row built from the stored notices does not raise the unread count. The live messages below
    // do.
    EXPECT_EQ(kit->newMessageCount, 0);
    const KitMessage first = Text(kFriend, kMe, "one", 1, 1);
    const KitMessage second = Text(kFriend, kMe, "two", 2, 1);
    const KitMessage other = Text(kStranger, kMe, "three", 1, 2);
    // The stranger's line comes first, so the friend's row has to move above it. The friend's
    // second line reuses that row: two rows for three messages, with "two" as the text shown.
    Report(KitReport::FriendChat, [&](KitListener& l) { l.onFriendChat(other); });
    Report(KitReport::FriendChat, [&](KitListener& l) { l.onFriendChat(first); });
    Report(KitReport::FriendChat, [&](KitListener& l) { l.onFriendChat(second); });
    ASSERT_EQ(messages->getListView()->getItemCount(), 2u);
    auto* top = Row<NotfiyItemLayout>(messages->getListView(), 0);
    EXPECT_EQ(top->getUserId(), kFriend);
    EXPECT_EQ(top->getMessageLabel()->getString(), "two");
    // The count is per conversation: the friend's two lines with status 1 add one, and the
    // stranger's line with status 2 adds nothing.
    EXPECT_EQ(kit->newMessageCount, 1);
    // History replies change no row.
    const std::vector<KitMessage> history{Text(kStranger, kMe, "ancient", 1, 1)};
    Report(KitReport::FriendHistory, [&](KitListener& l) { l.onFriendHistory(kStranger, history); });
    EXPECT_EQ(Row<NotfiyItemLayout>(messages->getListView(), 0)->getUserId(), kFriend);
    // The open friend's conversation counts as read.
    kit->openFriendId = kFriend;
    // Called directly, so the count is worked out again from the rows and the open friend without
    // any new message.
    messages->updateMainSceneRedPoint();
    EXPECT_EQ(kit->newMessageCount, 0);
}

TEST_F(ChatPages, ConversationRowsOpenOnAShortPressOnly) {
    kit->notices = {Text(kFriend, kMe, "hi", 1)};
    ChatBox* panel = OpenPanel();
    panel->onClickbtChatMsg(nullptr);
    auto* row = Row<NotfiyItemLayout>(Messages(panel)->getListView(), 0);
    ASSERT_NE(row, nullptr);
    row->itemPanelCallBack(nullptr, eng::ui::TouchEventType::Began);
    // A hold of 1.1 s opens nothing while one of 0.5 s does, so the limit lies between them. The
    // time must start anew with each press, or the second one would be too long as well.
    engine().runSeconds(1.1);
    row->itemPanelCallBack(nullptr, eng::ui::TouchEventType::Ended);
    EXPECT_EQ(panel->currentPage(), panel->page("1"));
    row->itemPanelCallBack(nullptr, eng::ui::TouchEventType::Began);
    engine().runSeconds(0.5);
    row->itemPanelCallBack(nullptr, eng::ui::TouchEventType::Ended);
    auto* chat = dynamic_cast<FriendChatNode*>(panel->currentPage());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->getChatUid(), static_cast<int>(kFriend));
}

TEST_F(ChatPages, OfflineMessagesAreKeyedByTheOtherParty) {
    ChatBox* panel = OpenPanel();
    NotifyListNode* messages = Messages(panel);
    platform::KitCloudMessage mine;
    // The sender field names the other side of the conversation even though payloadSender shows
    // that the player wrote the text. Keying the row by payloadSender would open a chat with
    // oneself.
    mine.senderId = kFriend;
    mine.sourceName = "P2P";
    mine.payload = 2;
    mine.payloadSender = kMe;
    mine.text = "sent while away";
    Report(KitReport::CloudMessage, [&](KitListener& l) { l.onCloudMessage(mine); });
    ASSERT_EQ(messages->getListView()->getItemCount(), 1u);
    auto* row = Row<NotfiyItemLayout>(messages->getListView(), 0);
    EXPECT_EQ(row->getUserId(), kFriend);
    EXPECT_TRUE(row->isOnCloudMsg());
    EXPECT_EQ(kit->newMessageCount, 1);
    platform::KitCloudMessage group = mine;
    // The group message gets another id on purpose. With the friend's id a wrongly accepted
    // message would merge into the existing row and the count of one would hide it.
    group.senderId = kStranger;
    group.sourceName = "GROUP";
    Report(KitReport::CloudMessage, [&](KitListener& l) { l.onCloudMessage(group); });
    EXPECT_EQ(messages->getListView()->getItemCount(), 1u);
}

TEST_F(ChatPages, FriendRequestsThroughTheSystemNotices) {
    kit->notices = {Text(kFriend, kMe, "a", 0), Text(kStranger, kMe, "b", 0), Text(kFriend, kMe, "c", 0)};
    ChatBox* panel = OpenPanel();
    NotifyListNode* messages = Messages(panel);
    // The system item and its notice page exist before any request has come. The item enters the
    // messages list only when there is something to show.
    SystemNotifyNode* notices = messages->getSystemItem()->getSystemNotifyNode();
    const KitUserInfo asker{kStranger, "Asker", "4", true};
    Report(KitReport::FriendRequest, [&](KitListener& l) { l.onFriendRequest(asker, "hi"); });
    // The same request again must not add a second row. The kit may repeat it while it is
    // unanswered.
    Report(KitReport::FriendRequest, [&](KitListener& l) { l.onFriendRequest(asker, "hi"); });
    EXPECT_EQ(Row<NotfiyItemLayout>(messages->getListView(), 0), messages->getSystemItem());
    EXPECT_FALSE(messages->getSystemItem()->getIsRead());
    ASSERT_EQ(notices->getListView()->getItemCount(), 1u);
    auto* request = Row<NotfiyItemLayout>(notices->getListView(), 0);
    EXPECT_TRUE(request->getAgreeButton()->isVisible());

    messages->getSystemItem()->systemItemPanelCallBack(nullptr, eng::ui::TouchEventType::Ended);
    EXPECT_EQ(panel->currentPage(), notices);
    request->agreeAddFriendCallBack(nullptr);
    // Agreeing makes two calls, one to accept the request and one to ask in return, so that the
    // friendship holds on both sides.
    EXPECT_TRUE(kit->wasCalled("agreeFriend 301"));
    EXPECT_TRUE(kit->wasCalled("addFriend 301 hello"));
    // An index of -1 means that the item has left the messages list. The object itself lives on,
    // and its label is read again at the end.
    EXPECT_EQ(messages->getListView()->getIndex(messages->getSystemItem()), -1);
    EXPECT_EQ(notices->getListView()->getItemCount(), 1u) << "until the result comes";
    // The result carries only an id and a flag, so the name in the final text has to come from the
    // kit's users. It must be there before the report is delivered.
    kit->users[kStranger] = asker;
    Report(KitReport::AddFriendResult, [](KitListener& l) { l.onAddFriendResult(kStranger, true); });
    EXPECT_EQ(notices->getListView()->getItemCount(), 0u) << "and no row for the result itself";
    EXPECT_EQ(messages->getSystemItem()->getSecondLabel()->getString(), "Asker 已是您的好友");
}

}  // namespace
