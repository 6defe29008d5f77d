// Arbitrary voice-kit reports to the chat pages. The input is read as a
// stream of reports: a kind byte, a user byte (one of a few users, the
// player among them) and a text of up to 15 bytes; each report is delivered
// in a pump to the messages, notices, contacts, black-list, find-friend,
// channel and friend pages at once. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/GlobalUnits.h"
#include "GameChat/BlackListNode.h"
#include "GameChat/ChannalChatNode.h"
#include "GameChat/ContactsNode.h"
#include "GameChat/FriendChatNode.h"
#include "GameChat/NotifyListNode.h"
#include "GameChat/SearchListNode.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/services/Settings.h"
#include "platform/FakeVoiceKit.h"

namespace {

using platform::KitListener;
using platform::KitMessage;
using platform::KitReport;
using platform::KitUserInfo;

// 100 is the logged-in user and 201 the friend set up below; the others are given no record here.
// With so few ids, an add, a message and a delete often meet on the same user.
constexpr uint32_t kUsers[] = {100, 201, 202, 203, 0};

// Reads the input front to back and stops at its end: after that byte() gives 0 and text() an
// empty string, so a report cut short is filled out with zeros. The data is borrowed and must
// outlive the reader.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_at < m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string text() {
        // A length byte of 0x25 is 37, and 37 % 16 = 5, so up to five bytes follow. They are taken
        // as they are, zeros and broken UTF-8 included.
        const size_t length = byte() % 16;
        std::string out;
        for (size_t i = 0; i < length && more(); ++i) {
            out += static_cast<char>(byte());
        }
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The order of the reads is the input format: adding, dropping or moving one changes what the
// later bytes mean, and so what a saved input does.
KitMessage Message(Reader& in, uint32_t from) {
    KitMessage m;
    m.kind = in.byte() % 4;
    m.status = in.byte() % 6;
    // Read as a signed byte: 0xFF gives -1 and 0x80 gives -128.
    m.index = static_cast<int8_t>(in.byte());
    m.senderId = from;
    m.otherId = kUsers[in.byte() % 5];
    m.time = in.byte() * 1000;
    // At most 255 * 300 = 76500, so lengths over a minute come up too.
    m.durationMs = static_cast<uint32_t>(in.byte()) * 300;
    m.unplayed = in.byte() & 1;
    if (in.byte() & 1) {
        // Braces evaluate from left to right, so the text is read before the byte. When the bit
        // above is clear, nothing is read for the voice.
        m.voice = platform::KitFilePath{in.text(), in.byte() % 8, "voice/x.wav"};
    }
    m.text = in.text();
    return m;
}

}  // namespace

// libFuzzer calls this many times in one process, so the kit and the pages are built and taken
// down within each call; the log and settings set-up runs on the first call only.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        eng::setLogToStderr(false);
        eng::Settings::shared().useMemory();
        return true;
    }();
    (void)once;
    auto owned = std::make_unique<platform::FakeVoiceKit>();
    // Ownership moves to setVoiceKit below; this pointer is kept for sending reports and is last
    // used before the kit is replaced with null.
    platform::FakeVoiceKit* kit = owned.get();
    kit->loginUser = KitUserInfo{100, "me", "1", true};
    kit->users[201] = KitUserInfo{201, "friend", "3", true};
    kit->friends[201] = kit->users[201];
    platform::setVoiceKit(std::move(owned));
    // Differs from the kit's login id, 100, and is not in kUsers.
    g_GlobalUnits.m_dwUserID = 1001;
    {
        // Holds a reference to each page. The inner block ends before the pool is drained, so
        // these references go first.
        std::vector<eng::RefPtr<eng::Node>> pages;
        pages.emplace_back(NotifyListNode::create());
        pages.emplace_back(ContactsNode::create());
        pages.emplace_back(SearchListNode::create());
        pages.emplace_back(ChannalChatNode::create());
        FriendChatNode* chat = FriendChatNode::create();
        // The same id as the friend above, so reports about 201 meet an open conversation.
        chat->setChatUid(201);
        pages.emplace_back(chat);
        Reader in(data, size);
        while (in.more()) {
            // 0 to 10 have a case each, and 11 goes to the default.
            const int kind = in.byte() % 12;
            const uint32_t uid = kUsers[in.byte() % 5];
            // The message and the user are read for every kind, even one that needs only the id,
            // so the layout of a report does not depend on its kind.
            const KitMessage m = Message(in, uid);
            const KitUserInfo user{uid, in.text(), in.text(), (uid & 1) != 0};
            switch (kind) {
                case 0:
                    // The lambdas hold copies, so they do not depend on this turn's locals when
                    // the kit runs them.
                    kit->report(KitReport::ChannelChat, [m](KitListener& l) { l.onChannelChat(m); });
                    break;
                case 1:
                    kit->report(KitReport::ChannelHistory, [m](KitListener& l) {
                        // The same message twice, so each of these histories carries a duplicate.
                        l.onChannelHistory(0, {m, m});
                    });
                    break;
                case 2:
                    kit->report(KitReport::FriendChat, [m](KitListener& l) { l.onFriendChat(m); });
                    break;
                case 3:
                    kit->report(KitReport::FriendHistory,
                                [m, uid](KitListener& l) { l.onFriendHistory(uid, {m}); });
                    break;
                case 4:
                    kit->report(KitReport::FriendAdd, [user](KitListener& l) { l.onFriendAdd(user); });
                    break;
                case 5:
                    kit->report(KitReport::FriendDelete, [uid](KitListener& l) { l.onFriendDelete(uid); });
                    break;
                case 6:
                    kit->report(KitReport::BlackAdd, [user](KitListener& l) { l.onBlackAdd(user); });
                    break;
                case 7:
                    kit->report(KitReport::UserInfoUpdate,
                                [user](KitListener& l) { l.onUserInfoUpdate(user); });
                    break;
                case 8:
                    kit->report(KitReport::FriendRequest,
                                [user](KitListener& l) { l.onFriendRequest(user, ""); });
                    break;
                case 9:
                    kit->report(KitReport::AddFriendResult,
                                [uid, m](KitListener& l) { l.onAddFriendResult(uid, m.unplayed); });
                    break;
                case 10: {
                    platform::KitCloudMessage cloud;
                    cloud.senderId = uid;
                    cloud.payload = m.kind % 3;
                    // An odd status gives the fixed name, which random bytes would seldom spell;
                    // an even one gives the message text.
                    cloud.sourceName = m.status & 1 ? "P2P" : m.text;
                    cloud.payloadSender = m.otherId;
                    cloud.text = m.text;
                    kit->report(KitReport::CloudMessage,
                                [cloud](KitListener& l) { l.onCloudMessage(cloud); });
                    break;
                }
                default: {
                    platform::KitSearchReply reply{
                        m.status % 2, m.text, {{uid, user.nickname, user.nickname, user.level}}};
                    // One reply goes out as two reports, both before the next updateSdk.
                    kit->report(KitReport::Recommend, [reply](KitListener& l) { l.onRecommend(reply); });
                    kit->report(KitReport::Search, [reply](KitListener& l) { l.onSearch(reply); });
                    break;
                }
            }
            // Runs after each report, not once at the end, so a later report meets pages already
            // changed by earlier ones.
            kit->updateSdk();
        }
    }
    // Drained while the kit is still set, so a page destroyed here can still reach it.
    eng::AutoreleasePool::shared().drain();
    platform::setVoiceKit(nullptr);
    return 0;
}
