// The kit: listener registry and pump delivery, the desktop kit's echo,
// contacts, search and voice files, and the fake's record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/test/EngineHarness.h"
#include "platform/FakeVoiceKit.h"
#include "platform/LocalVoiceKit.h"

namespace {

using platform::KitListener;
using platform::KitMessage;
using platform::KitReport;
using platform::KitUserInfo;

// Drives a voice kit through its public calls, lets updateSdk deliver the queued reports, and
// compares what a listener heard with an expected list of lines. The listener turns nearly every
// callback into a line of text, so one vector comparison checks order, content and the absence of
// extra reports. The local kit's tests share a fixture that configures, starts, registers and logs
// on, in that order, then drops the logon's own reports. The registry tests queue reports by hand
// on the fake kit. The last group switches the simulated people on before the same set-up runs.
struct Recorder : KitListener {
    // A voice message has no text, so it shows up as "channel " with the trailing space.
    void onChannelChat(const KitMessage& m) override { events.push_back("channel " + m.text); }
    void onChannelSendState(int state, const KitMessage&) override {
        events.push_back("channel state " + std::to_string(state));
    }
    void onChannelHistory(int channel, const std::vector<KitMessage>& ms) override {
        events.push_back("channel history " + std::to_string(ms.size()));
    }
    // The uid is the addressee: 20002 for the echo of an own line to that friend, but 10086, the
    // logged-on user, for a friend's answer.
    void onFriendChat(const KitMessage& m) override {
        events.push_back("friend " + std::to_string(m.otherId) + " " + m.text);
    }
    void onFriendSendState(int state, const KitMessage&) override {
        events.push_back("friend state " + std::to_string(state));
    }
    void onFriendHistory(uint32_t uid, const std::vector<KitMessage>& ms) override {
        events.push_back("friend history " + std::to_string(uid) + " " + std::to_string(ms.size()));
    }
    void onFriendAdd(const KitUserInfo& u) override {
        events.push_back("friend add " + std::to_string(u.uid));
    }
    void onFriendDelete(uint32_t uid) override { events.push_back("friend delete " + std::to_string(uid)); }
    void onBlackAdd(const KitUserInfo& u) override { events.push_back("black add " + std::to_string(u.uid)); }
    void onBlackDelete(uint32_t uid) override { events.push_back("black delete " + std::to_string(uid)); }
    void onAddFriendResult(uint32_t uid, bool ok) override {
        events.push_back("add result " + std::to_string(uid) + (ok ? " yes" : " no"));
    }
    // A reply without rows still gives the bare word "search", so a search that finds nothing
    // differs from one that was not answered.
    void onSearch(const platform::KitSearchReply& r) override {
        std::string line = "search";
        for (const auto& row : r.rows) {
            line += " " + row.idText + ":" + row.nickname;
        }
        events.push_back(line);
    }
    void onRecommend(const platform::KitSearchReply& r) override {
        events.push_back("recommend " + std::to_string(r.rows.size()));
    }
    void onFriendRequest(const KitUserInfo& u, const std::string&) override {
        events.push_back("request " + std::to_string(u.uid));
    }
    void onCloudMessage(const platform::KitCloudMessage& c) override {
        events.push_back("cloud " + std::to_string(c.senderId));
    }
    // Kept whole and apart from the text lines, because a test needs the path and the duration to
    // send and play the file. take() does not clear these.
    void onRecordStop(const platform::KitRecordStop& r) override { records.push_back(r); }
    void onDownload(const platform::KitFilePath& f) override {
        events.push_back("download " + f.id + " " + std::to_string(f.state));
    }
    void onPlayEnd(const std::string& id) override { events.push_back("play end " + id); }
    // Lines in the order of delivery; most tests compare the whole list.
    std::vector<std::string> events;
    std::vector<platform::KitRecordStop> records;
};

// Listeners are registered per kind, so a callback added to Recorder stays silent until its kind
// is listed here too. CloudConfirm is left out, as Recorder does not override it.
const KitReport kAllKinds[] = {
    KitReport::ChannelChat, KitReport::ChannelSendState, KitReport::ChannelHistory,
    KitReport::FriendChat,  KitReport::FriendSendState,  KitReport::FriendHistory,
    KitReport::FriendAdd,   KitReport::FriendDelete,     KitReport::BlackAdd,
    KitReport::BlackDelete, KitReport::AddFriendResult,  KitReport::Search,
    KitReport::Recommend,   KitReport::RecordStop,       KitReport::Download,
    KitReport::PlayEnd,     KitReport::FriendRequest,    KitReport::CloudMessage,
};

class LocalKitTest : public eng::test::EngineTest {
protected:
    // Replies are queued until a pump, so the listeners are in place before the logon's reports go
    // out. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        eng::test::EngineTest::SetUp();
        // The launch order of configuration types.
        m_kit.configure(0, "1234567");
        m_kit.configure(2, engine().writablePath());
        m_kit.configure(3, "0");
        m_kit.configure(1, "0x001", "0");
        m_kit.configure(4, "33");
        m_kit.configure(12, "0");
        ASSERT_TRUE(m_kit.start());
        for (KitReport kind : kAllKinds) {
            m_kit.addListener(kind, &m_recorder);
        }
        ASSERT_EQ(m_kit.cpLogin("10086", "Me", "3", "", 0, "", ""), 0);
        // Delivers whatever the logon queued and drops it, so that a test begins logged on as
        // 10086 with an empty list.
        pump();
        m_recorder.events.clear();
    }
    // One round is one updateSdk call. The kit's clock advances by rounds, 60 to the second: 90
    // rounds make a recording of 1500 ms.
    void pump(int times = 1) {
        for (int i = 0; i < times; ++i) {
            m_kit.updateSdk();
        }
    }
    // Hands the lines over and leaves an empty list, so the next comparison sees just what came
    // after.
    std::vector<std::string> take() { return std::exchange(m_recorder.events, {}); }

    platform::LocalVoiceKit m_kit;
    Recorder m_recorder;
};

TEST_F(LocalKitTest, OwnChannelMessagesAreEchoedOnlyInThePump) {
    m_kit.sendChannalText(0, "hello hall", "1234");
    // The send has returned, but its reports wait in the queue.
    EXPECT_TRUE(m_recorder.events.empty());
    pump();
    // The send state comes before the echo of the message itself.
    EXPECT_EQ(take(), (std::vector<std::string>{"channel state 0", "channel hello hall"}));
    const auto cache = m_kit.getCacheChannalChatData(0);
    ASSERT_TRUE(cache.has_value());
    ASSERT_EQ(cache->size(), 1u);
    EXPECT_EQ((*cache)[0].senderId, 10086u);
    EXPECT_EQ(m_kit.getLoginUserInfo()->uid, 10086u);
    // The history is reported through the queue, unlike the cache above, which is returned
    // directly.
    m_kit.getChannalHistoryData(0, 0);
    pump();
    EXPECT_EQ(take(), std::vector<std::string>{"channel history 1"});
}

// A refused send is still reported, with state 5 and no echo, and it leaves nothing in the
// channel's cache.
TEST_F(LocalKitTest, SendingWithoutLogonFails) {
    m_kit.cpLogout();
    m_kit.sendChannalText(0, "lost?", "1234");
    m_kit.sendFriendText(20001, "lost?", "hello, friend text");
    pump();
    EXPECT_EQ(take(), (std::vector<std::string>{"channel state 5", "friend state 5"}));
    EXPECT_FALSE(m_kit.getCacheChannalChatData(0).has_value());
}

TEST_F(LocalKitTest, BadLogonIdsAreRefused) {
    // Refused in turn: no digits, zero, trailing letters, eleven digits, and 4294967296, which is
    // one more than the largest 32-bit uid and would wrap to 0.
    for (const char* uid : {"", "0", "12ab", "99999999999", "4294967296"}) {
        EXPECT_EQ(m_kit.cpLogin(uid, "x", "0", "", 0, "", ""), -1) << uid;
    }
    // A ten-digit game id is kept whole.
    EXPECT_EQ(m_kit.cpLogin("1234567890", "x", "0", "", 0, "", ""), 0);
    EXPECT_EQ(m_kit.getLoginUserInfo()->uid, 1234567890u);
}

TEST_F(LocalKitTest, FriendMessagesAndHistory) {
    ASSERT_TRUE(m_kit.addFriend(20002, "hello"));
    pump();
    // Drops the reports of the added friend, so that the count below covers the messages alone.
    take();
    for (int i = 0; i < 25; ++i) {
        m_kit.sendFriendText(20002, "m" + std::to_string(i), "hello, friend text");
    }
    pump();
    const auto events = take();
    // Each of the 25 messages gives a state and then an echo, so index 1 holds the first echo.
    ASSERT_EQ(events.size(), 50u);
    EXPECT_EQ(events[1], "friend 20002 m0");
    ASSERT_TRUE(m_kit.getFriendChatListById(20002).has_value());
    EXPECT_EQ(m_kit.getFriendChatListById(20002)->size(), 25u);
    EXPECT_FALSE(m_kit.getFriendChatListById(20001).has_value());

    // A page holds at most 20 messages. Of the 25 here, 0 gives a full page, 6 gives the five
    // numbered 1 to 5, and -1 gives none but is still answered.
    m_kit.getFriendChatHistoryData(20002, 0);
    m_kit.getFriendChatHistoryData(20002, 6);  // the page before the sixth message
    m_kit.getFriendChatHistoryData(20002, -1);
    pump();
    EXPECT_EQ(take(), (std::vector<std::string>{"friend history 20002 20", "friend history 20002 5",
                                                "friend history 20002 0"}));
    // One entry per conversation, not per message: 25 lines to one friend count once.
    EXPECT_EQ(m_kit.getfriendchatmsg().size(), 1u);
    m_kit.delFriendChatListById(20002);
    EXPECT_FALSE(m_kit.getFriendChatListById(20002).has_value());
}

// Calls that change nothing, such as a second delete, must stay silent, so the expected lists also
// show that no extra report came.
TEST_F(LocalKitTest, ContactsAndBlackList) {
    struct Case {
        uint32_t uid;
        bool sent;
    };
    // The second 20001 is refused even though the reports of the first have not been pumped yet.
    // The user's own uid and the unknown 777 are refused as well.
    const Case adds[] = {{20003, true}, {20001, true}, {20001, false}, {10086, false}, {777, false}};
    for (const Case& c : adds) {
        EXPECT_EQ(m_kit.addFriend(c.uid, "hello"), c.sent) << c.uid;
    }
    pump();
    // A refused request queues nothing, so five calls give four lines, the result of each accepted
    // one before its friend.
    EXPECT_EQ(take(), (std::vector<std::string>{"add result 20003 yes", "friend add 20003",
                                                "add result 20001 yes", "friend add 20001"}));
    const auto friends = m_kit.getAllFriendInfo();
    ASSERT_EQ(friends.size(), 2u);
    // 20003 was added first, so this order cannot come from the order of adding.
    EXPECT_EQ(friends[0].uid, 20001u) << "ascending uid";
    EXPECT_EQ(friends[1].uid, 20003u);
    EXPECT_TRUE(m_kit.getFriendInfo(20001).has_value());
    EXPECT_FALSE(m_kit.getFriendInfo(20002).has_value());

    m_kit.delFriend(20003, true);
    m_kit.delFriend(20003, true);  // no longer a friend: nothing
    m_kit.addBlack(20002);
    m_kit.delBlack(20002);
    // The uid has just left the black list, so this repeat adds no report.
    m_kit.delBlack(20002);
    pump();
    EXPECT_EQ(take(),
              (std::vector<std::string>{"friend delete 20003", "black add 20002", "black delete 20002"}));
    EXPECT_TRUE(m_kit.getAllBlackInfo().empty());
}

// A search matches the uid's text or a part of the nickname, and the replies arrive in the order
// of the calls.
TEST_F(LocalKitTest, SearchAndRecommend) {
    m_kit.searchFiend("20002", 0, 20);
    m_kit.searchFiend("a", 0, 20);
    // With the arguments 1 and 1, just the second of the two matches for "a" is left.
    m_kit.searchFiend("a", 1, 1);
    m_kit.searchFiend("Me", 0, 20);  // not oneself
    // Makes 20001 a friend before the recommendation is asked for, which then has two rows.
    m_kit.addFriend(20001, "hello");
    m_kit.recommendFriend(0, 20);
    pump();
    const auto events = take();
    // The reports of the added friend lie between the searches and the recommendation, so the
    // searches are read from the front and the recommendation from the back.
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events[0], "search 20002:Captain");
    EXPECT_EQ(events[1], "search 20002:Captain 20003:Harpooner");
    EXPECT_EQ(events[2], "search 20003:Harpooner");
    EXPECT_EQ(events[3], "search");
    EXPECT_EQ(events.back(), "recommend 2");
}

TEST_F(LocalKitTest, RecordingMakesASoundFileThatPlaysToItsEnd) {
    m_kit.startRecord();
    pump(90);  // a second and a half
    m_kit.stopRecord();
    pump();
    // The stop is reported by the pump that follows stopRecord.
    ASSERT_EQ(m_recorder.records.size(), 1u);
    const auto record = m_recorder.records[0];
    EXPECT_EQ(record.durationMs, 1500u);
    EXPECT_TRUE(std::filesystem::exists(record.path));
    // The length read back from the file must agree with the reported one, since playback is timed
    // by it below.
    EXPECT_EQ(platform::voiceFileDurationMs(record.path), 1500u);

    m_kit.sendChannalVoice(0, record.path, record.durationMs, "");
    pump();
    // Recorder keeps the recording's stop in its own list, so these two lines belong to the voice
    // message alone.
    EXPECT_EQ(take(), (std::vector<std::string>{"channel state 0", "channel "}));

    ASSERT_TRUE(m_kit.playRecord(record.path));
    EXPECT_TRUE(m_kit.isPlaying());
    // The id is the bare file name, though playRecord was given the full path.
    EXPECT_EQ(m_kit.playingFileId(), "record_1.wav");
    // One round short of the file's 90, so it must still be playing; the two rounds after it pass
    // the end.
    pump(89);
    EXPECT_TRUE(m_kit.isPlaying());
    pump(2);
    EXPECT_FALSE(m_kit.isPlaying());
    EXPECT_EQ(take(), std::vector<std::string>{"play end record_1.wav"});
}

TEST_F(LocalKitTest, VoiceFilesOutsideTheKitFolderAreRefused) {
    const std::string outside = engine().writablePath() + "outside.wav";
    // A real voice file is written here, so the refusal comes from where it lies and not from a
    // missing or broken file.
    ASSERT_TRUE(platform::writeVoiceFile(outside, 500));
    EXPECT_FALSE(m_kit.playRecord(outside));
    // This path begins with the kit's folder and then leaves it, so comparing the start of the
    // path would not be enough.
    EXPECT_FALSE(m_kit.playRecord(m_kit.voiceFolder() + "../outside.wav"));
    EXPECT_FALSE(m_kit.playRecord("/etc/passwd"));
    // The refused voice gives a send state of 5 and no echo.
    m_kit.sendChannalVoice(0, outside, 500, "");
    // A download that cannot be served still reports its id unchanged, with state 3, both for a
    // name that leaves the folder and for a missing file.
    m_kit.downLoadFile({"../outside.wav", 0, ""});
    m_kit.downLoadFile({"missing.wav", 0, ""});
    pump();
    EXPECT_EQ(take(), (std::vector<std::string>{"channel state 5", "download ../outside.wav 3",
                                                "download missing.wav 3"}));
}

// ---- Registry ---------------------------------------------------------------

struct SelfRemover : KitListener {
    // Must be set before the first delivery, because the callback uses it without a check.
    platform::VoiceKit* kit = nullptr;
    // Another listener to take out during the same callback; null means that it removes just
    // itself.
    KitListener* alsoRemove = nullptr;
    int calls = 0;
    // Changes the list of listeners while the kit is going through it.
    void onChannelChat(const KitMessage&) override {
        ++calls;
        kit->removeListener(KitReport::ChannelChat, this);
        if (alsoRemove) {
            kit->removeListener(KitReport::ChannelChat, alsoRemove);
        }
    }
};

TEST(VoiceKitRegistryTest, ChangesDuringADeliveryAreSafe) {
    platform::FakeVoiceKit kit;
    SelfRemover first;
    Recorder second;
    Recorder third;
    first.kit = &kit;
    first.alsoRemove = &second;
    kit.addListener(KitReport::ChannelChat, &first);
    kit.addListener(KitReport::ChannelChat, &first);  // twice: once
    kit.addListener(KitReport::ChannelChat, &second);
    kit.addListener(KitReport::ChannelChat, &third);
    KitMessage message;
    message.text = "x";
    for (int i = 0; i < 2; ++i) {
        // The message is captured by value, because the function runs later, inside updateSdk.
        kit.report(KitReport::ChannelChat, [message](KitListener& l) { l.onChannelChat(message); });
    }
    kit.updateSdk();
    // Two reports were queued, but the listener left during the first, so the second no longer
    // reaches it.
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(second.events.empty()) << "removed before its turn";
    // The removals before it in the list must not make the kit skip this listener, in either
    // report.
    EXPECT_EQ(third.events, (std::vector<std::string>{"channel x", "channel x"}));
}

TEST(VoiceKitRegistryTest, ReportsQueuedDuringAPumpWaitForTheNext) {
    platform::FakeVoiceKit kit;
    struct Requeuer : KitListener {
        platform::FakeVoiceKit* kit = nullptr;
        int calls = 0;
        // Queues a new report of its own kind on each call. A pump that ran until the queue was
        // empty would not return.
        void onCloudConfirm(int) override {
            ++calls;
            kit->report(KitReport::CloudConfirm, [](KitListener& l) { l.onCloudConfirm(0); });
        }
    } listener;
    listener.kit = &kit;
    kit.addListener(KitReport::CloudConfirm, &listener);
    kit.report(KitReport::CloudConfirm, [](KitListener& l) { l.onCloudConfirm(0); });
    kit.updateSdk();
    EXPECT_EQ(listener.calls, 1);
    kit.updateSdk();
    EXPECT_EQ(listener.calls, 2);
    // The second pump left one more report waiting. It now finds no listener, so the count stays
    // at 2.
    kit.removeListenerAll(&listener);
    kit.updateSdk();
    EXPECT_EQ(listener.calls, 2);
}

TEST(FakeVoiceKitTest, RecordsCallsAndGivesSetAnswers) {
    platform::FakeVoiceKit kit;
    kit.configure(1, "0x001", "0");
    kit.sendChannalText(0, "hi", "1234");
    kit.addFriendAnswer = false;
    // The preset answer comes back, and the refused call is still written down.
    EXPECT_FALSE(kit.addFriend(5, "hello"));
    // Filled with 9 before 3, while the list comes back in ascending uid, as with the local kit.
    kit.friends[9] = {9, "b", "1", true};
    kit.friends[3] = {3, "a", "1", false};
    const auto friends = kit.getAllFriendInfo();
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0].uid, 3u);
    EXPECT_FALSE(kit.getFriendInfo(4).has_value());
    // The contact queries above leave no entry in the record, just the three calls that configure,
    // send or add.
    EXPECT_EQ(kit.calls, (std::vector<std::string>{"configure 1 0x001 0", "sendChannalText 0 hi 1234",
                                                   "addFriend 5 hello"}));
}

}  // namespace

// ---- The local kit's other people ------------------------------------------------

class LocalPeopleTest : public LocalKitTest {
protected:
    // The people must be switched on before the base set-up, because the logon inside it is what
    // brings them in. Their early reports are dropped there, but contacts and cached messages
    // stay.
    void SetUp() override {
        m_kit.setPeopleActive(true);
        LocalKitTest::SetUp();
    }
};

TEST_F(LocalPeopleTest, ALogonMeetsFriendsAChannelAndABlockedUser) {
    EXPECT_EQ(m_kit.getAllFriendInfo().size(), 2u);
    ASSERT_EQ(m_kit.getAllBlackInfo().size(), 1u);
    const auto channel = m_kit.getCacheChannalChatData(0);
    ASSERT_TRUE(channel.has_value());
    ASSERT_GE(channel->size(), 3u);
    // Set once a voice line is met; without it the loop would also pass with text lines alone.
    bool voice = false;
    for (const platform::KitMessage& m : *channel) {
        EXPECT_NE(m.senderId, 10086u);
        if (m.kind == 2) {
            voice = true;
            ASSERT_TRUE(m.voice.has_value());
            // rfind with position 0 tests whether the path begins with the folder.
            EXPECT_EQ(m.voice->localPath.rfind(m_kit.voiceFolder(), 0), 0u)
                << "a file of the kit's own folder";
            EXPECT_GT(platform::voiceFileDurationMs(m.voice->localPath), 0u);
        }
    }
    EXPECT_TRUE(voice);
    const auto recent = m_kit.getNotifymsg();
    ASSERT_FALSE(recent.empty());
    EXPECT_NE(recent.back().index, 0) << "the friend's lines are unread";
    // The request and the offline message follow.
    pump(int(platform::LocalVoiceKit::kSeedRequestPumps) + 1);
    // Other reports may arrive in these rounds, so the two lines are searched for and not compared
    // by position.
    const auto events = take();
    EXPECT_NE(std::find(events.begin(), events.end(), "request 20003"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "cloud 20002"), events.end());
}

// The channel keeps its last lines whoever speaks and whatever they say: a
// long run of peer lines must not grow the kit without end.
TEST_F(LocalPeopleTest, TheChannelKeepsItsLastLinesOfEveryKind) {
    struct Case {
        const char* name;
        // Returns whether the kit took the line, so a refused peer stops the test instead of
        // leaving the channel short.
        std::function<bool(platform::LocalVoiceKit&)> speak;
    };
    const Case cases[] = {
        {"texts", [](platform::LocalVoiceKit& kit) { return kit.peerChannelText(20001, "text"); }},
        {"voices", [](platform::LocalVoiceKit& kit) { return kit.peerChannelVoice(20001, 300); }},
    };
    // Both cases use the same kit. The voices therefore start with a channel already full of texts
    // and have to push those out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Five more than the limit, so the oldest lines must go.
        for (size_t i = 0; i < platform::LocalVoiceKit::kKeptMessages + 5; ++i) {
            ASSERT_TRUE(c.speak(m_kit));
        }
        pump();
        take();
        const auto channel = m_kit.getCacheChannalChatData(0);
        ASSERT_TRUE(channel.has_value());
        EXPECT_EQ(channel->size(), platform::LocalVoiceKit::kKeptMessages);
    }
}

TEST_F(LocalPeopleTest, FriendsAnswerAndRequestsEndWithAResult) {
    take();
    m_kit.sendFriendText(20001, "hi", "hello, friend text");
    // The answer comes a set number of rounds after the message; two more leave room for its
    // delivery.
    pump(int(platform::LocalVoiceKit::kAnswerPumps) + 2);
    const auto events = take();
    EXPECT_NE(std::find(events.begin(), events.end(), "friend 10086 收到,马上来!"), events.end());
    ASSERT_TRUE(m_kit.peerFriendRequest(20003, "hello"));
    // Agreeing to a waiting request gives a result and makes the asker a friend.
    m_kit.agreeFriend(20003);
    pump();
    const auto agreed = take();
    EXPECT_NE(std::find(agreed.begin(), agreed.end(), "add result 20003 yes"), agreed.end());
    EXPECT_TRUE(m_kit.getFriendInfo(20003).has_value());
    m_kit.opposeFriend(20002);  // nothing asked: no result
    pump();
    for (const std::string& e : take()) {
        EXPECT_EQ(e.find("add result"), std::string::npos) << e;
    }
    // A uid that is not one of the kit's people cannot speak.
    EXPECT_FALSE(m_kit.peerFriendText(4242, "nobody"));
}
