// The chat's rules as tables: the throttles, the text cuts, the horn
// handler's receive table, the rows' numbers and the room list's lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "Common/Utf8Text.h"
#include "GameChat/ChatRules.h"

namespace {

using namespace chatrules;

// The edges pin each limit to the millisecond: 15000 ms is enough for the horn throttle and 10000
// ms for the chat throttle, while the reconnect silence still fails at 15000 and passes at 15001.
// In the last case now - last would wrap to a huge unsigned number and look elapsed, so the order
// of the two times has to be checked first.
TEST(ChatRules, ThrottlesCountStrictlyMoreAndABackwardClockIsTooSoon) {
    struct Case {
        uint64_t now, last, limit;
        bool elapsed;
    } cases[] = {
        {14999, 0, kHornThrottleMs, false},     {15000, 0, kHornThrottleMs, true},
        {19999, 10000, kChatThrottleMs, false}, {20000, 10000, kChatThrottleMs, true},
        {15000, 0, kReconnectSilenceMs, false}, {15001, 0, kReconnectSilenceMs, true},
        {100, 200, kChatThrottleMs, false},  // the clock went back
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Elapsed(c.now, c.last, c.limit), c.elapsed) << c.now << " " << c.last;
    }
}

// CutUtf8 takes a limit in bytes and gives up a character that does not fit whole. It also trims
// bad input that is within the limit: "a\xE4\xB8" is three bytes under a limit of 10, yet only "a"
// comes back, and a text that opens with a stray continuation byte yields nothing.
TEST(ChatRules, CutsEndOnCharacterBoundaries) {
    struct Case {
        std::string text;
        size_t max;
        std::string utf8Cut;
    } cases[] = {
        {"abc", 2, "ab"},    {"中文", 5, "中"},       // 3 + 3 bytes: the second does not fit
        {"中文", 6, "中文"}, {"a\xE4\xB8", 10, "a"},  // a broken tail is cut before its lead byte
        {"\x80zz", 10, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutUtf8(c.text, c.max), c.utf8Cut) << c.text;
    }
    // Each of these characters takes two bytes, so a limit of 5 keeps 4. With "a" in front the
    // characters start at odd offsets and a limit of 4 keeps 3 bytes, so rounding the limit down
    // to an even number would be wrong; the cut must step through the text from its start.
    const std::string gb = u2a("大喇叭");  // 6 bytes
    EXPECT_EQ(CutGb(gb, 5), gb.substr(0, 4));
    EXPECT_EQ(CutGb("a" + gb, 4), "a" + gb.substr(0, 2));
}

TEST(ChatRules, FieldsKeepTheirNul) {
    // The array is left uninitialised on purpose of the check on field[7]: the text ends at byte
    // 6, so a zero in byte 7 has to come from PutUtf8Field itself.
    char field[8];
    PutUtf8Field(field, sizeof(field), "中文中文");  // 12 bytes into 7
    EXPECT_STREQ(field, "中文");
    EXPECT_EQ(field[7], '\0');
    const char full[4] = {'a', 'b', 'c', 'd'};  // no NUL on the wire
    // The size argument is what ends the read here, as the field holds no terminator.
    EXPECT_EQ(FieldText(full, sizeof(full)), "abcd");
    char nick[32] = {};
    std::memcpy(nick, u2a("渔夫").data(), 4);
    // The 200 bytes are cut to 127, which leaves the last byte of szMessage for the NUL. The
    // nickname is compared over its full 32 bytes, so it must pass through as it is, without
    // conversion.
    const CMD_GL_SendMsg msg = MakeSendMsg(7, nick, std::string(200, 'x'));
    EXPECT_EQ(msg.dwUserID, 7u);
    EXPECT_EQ(std::strlen(msg.szMessage), 127u);
    EXPECT_EQ(std::memcmp(msg.szNickName, nick, 32), 0);
}

TEST(ChatRules, HeadLineAndHornLine) {
    // Slots 4 to 6 of wTime are printed without leading zeros, hence 9:5:30. The sender's name is
    // put in as u2a gives it and must come out as UTF-8 in both lines.
    CMD_GL_SendMsg_Result record;
    std::memset(&record, 0, sizeof(record));
    record.wTime[4] = 9;
    record.wTime[5] = 5;
    record.wTime[6] = 30;
    std::strcpy(record.szSendUser, u2a("老王").c_str());
    std::strcpy(record.szMessage, "hi");
    EXPECT_EQ(HornHeadLine(record), "9:5:30   [老王]说：");
    EXPECT_EQ(HornLine(record), "[老王]:hi");
    // A long nickname: the head line stays within 63 bytes, whole characters.
    const std::string longNick = u2a("一二三四五六七八九十一二三四五");  // 30 bytes
    // memcpy writes no terminator, so the old name is cleared first. The 15 characters grow from
    // 30 to 45 bytes in UTF-8; with 10 bytes before the name and 7 after it the line has 62, just
    // under the limit.
    std::memset(record.szSendUser, 0, sizeof(record.szSendUser));
    std::memcpy(record.szSendUser, longNick.data(), longNick.size());
    const std::string head = HornHeadLine(record);
    EXPECT_LE(head.size(), 63u);
    // A second cut at the same limit changes nothing only if the line already ends on a whole
    // character.
    EXPECT_EQ(CutUtf8(head, 63), head);
    // The braces become their full-width forms, U+FF5B and U+FF5D, so the text can still be read
    // but no longer forms a markup tag.
    EXPECT_EQ(EscapeMarkup("{red}x"), "\xEF\xBD\x9Bred\xEF\xBD\x9Dx");
}

// Takes the place of the chat host and records the two calls that HandleLobbyMsg can make on it:
// toasts with their text, stored horns as a count.
class RecordingHost : public CLobbyMsgHost {
public:
    std::vector<std::string> toasts;
    int stored = 0;
    void ShowLobbyMsgToast(const std::string& text) override { toasts.push_back(text); }
    void OnLobbyMsgStored() override { ++stored; }
};

TEST(ChatRules, HornReceiveTable) {
    // The size column is the length told to the handler: 191 is one byte short and fails, 200
    // passes with its tail ignored. The ok column is about the packet, not the horn, so a refused
    // horn (result 1) or an unknown kind still returns true. A refusal shows a toast only when it
    // carries a text.
    struct Case {
        uint16_t sub;
        size_t size;
        uint32_t result;
        uint32_t kind;
        const char* text;
        bool ok;
        int kept;
        int toasts;
        const char* roll;
    } cases[] = {
        {HORN_MSG, 192, 0, HORN_KIND_MESSAGE, "你好", true, 1, 0, ""},
        {HORN_MSG, 191, 0, HORN_KIND_MESSAGE, "你好", false, 0, 0, ""},
        {HORN_MSG, 200, 0, HORN_KIND_MESSAGE, "长包", true, 1, 0, ""},
        {HORN_MSG, 192, 0, HORN_KIND_ROLL_TEXT, "公告", true, 0, 0, "公告"},
        {HORN_MSG, 192, 0, 7, "别的", true, 0, 0, ""},
        {HORN_MSG, 192, 1, HORN_KIND_MESSAGE, "秋豆不足", true, 0, 1, ""},
        {HORN_MSG, 192, 1, HORN_KIND_MESSAGE, "", true, 0, 0, ""},
        {HORN_HEARTBEAT, 0, 0, 0, "", true, 0, 0, ""},
        {HORN_LOGON, 3, 0, 0, "", true, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // The horn list and the roll text are global, so what one case stores would be counted in
        // the next.
        g_GlobalUnits.OnReleaseLobbyMsgList();
        g_GlobalUnits.m_szRollText[0] = '\0';
        // The buffer holds at least one whole record, so the memcpy below stays in bounds even for
        // the sizes 0, 3 and 191.
        std::vector<uint8_t> packet(std::max<size_t>(c.size, sizeof(CMD_GL_SendMsg_Result)), 0);
        CMD_GL_SendMsg_Result wire;
        std::memset(&wire, 0, sizeof(wire));
        wire.dwResult = c.result;
        wire.dwMsgKind = c.kind;
        wire.nShowCount = 9;  // not read from the wire
        // The text goes out in the wire encoding, while the kept record is compared with the UTF-8
        // original below, so the handler has to convert it.
        std::strcpy(wire.szMessage, u2a(c.text).c_str());
        std::memcpy(packet.data(), &wire, sizeof(wire));
        RecordingHost host;
        EXPECT_EQ(HandleLobbyMsg(host, g_GlobalUnits, c.sub, packet.data(), c.size), c.ok) << c.text;
        EXPECT_EQ(g_GlobalUnits.m_LobbyMsgArray.GetCount(), c.kept) << c.text;
        EXPECT_EQ(host.stored, c.kept) << c.text;
        EXPECT_EQ(static_cast<int>(host.toasts.size()), c.toasts) << c.text;
        EXPECT_STREQ(g_GlobalUnits.m_szRollText, c.roll) << c.text;
        if (c.kept == 1) {
            EXPECT_STREQ(g_GlobalUnits.m_LobbyMsgArray[0]->szMessage, c.text);
            EXPECT_EQ(g_GlobalUnits.m_LobbyMsgArray[0]->nShowCount, 0u);
        }
    }
    g_GlobalUnits.OnReleaseLobbyMsgList();
}

TEST(ChatRules, AWireTextOfAFullFieldBecomesAWholeKeptText) {
    CMD_GL_SendMsg_Result wire;
    std::memset(&wire, 0, sizeof(wire));
    // The last 64 of the 128 bytes are double-byte characters that need 96 bytes in UTF-8, 160 in
    // all. The kept text must therefore be converted first and then cut on a character boundary.
    const std::string gb = u2a(std::string(64 * 3 / 3, 'x').c_str()) +
                           u2a("鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼鱼");
    std::memcpy(wire.szMessage, gb.data(), sizeof(wire.szMessage));  // 128 bytes, no NUL
    std::memset(wire.szSendUser, 'n', sizeof(wire.szSendUser));      // 32 bytes, no NUL
    const CMD_GL_SendMsg_Result kept = KeptRecord(wire);
    const std::string text(kept.szMessage);
    EXPECT_LT(text.size(), sizeof(kept.szMessage));
    EXPECT_EQ(CutUtf8(text, 127), text);
    // One of the 32 bytes goes to the terminator.
    EXPECT_EQ(std::string(kept.szSendUser).size(), 31u);
}

TEST(ChatRules, RowNumbers) {
    // A face out of range, like 8 or 12, falls back to 0 instead of failing.
    EXPECT_EQ(FaceIndex("3"), 3);
    EXPECT_EQ(FaceIndex("8"), 0);
    EXPECT_EQ(FaceIndex("12"), 0);
    EXPECT_EQ(FacePicture("7"), "image/selfinfo/rw7.png");
    const std::pair<uint32_t, const char*> durations[] = {
        {1, "1\""}, {1000, "1\""}, {1001, "2\""}, {1500, "2\""}};
    // The label rounds up to whole seconds, so 1001 ms reads 2" and a 1 ms clip never reads 0".
    // VoiceEndSeconds below rounds down: 1500 ms gives 1 and 999 ms gives 0.
    for (const auto& [ms, label] : durations) {
        EXPECT_EQ(VoiceDurationLabel(ms), label) << ms;
    }
    EXPECT_EQ(VoiceEndSeconds(1500), 1.f);
    EXPECT_EQ(VoiceEndSeconds(999), 0.f);
    // Both sides get 10 added before the area is taken. The large text's 25000 is laid out as 250
    // x 100 with textY at half the height, and a tiny text still gets a width of 40.
    const BubbleSize small = TextBubble(30.f, 14.f);  // 40 x 24 = 960
    EXPECT_EQ(small.width, 48);
    EXPECT_EQ(small.height, 40);
    const BubbleSize tiny = TextBubble(5.f, 5.f);
    EXPECT_EQ(tiny.width, 40);
    const BubbleSize large = TextBubble(490.f, 40.f);  // 500 x 50 = 25000
    EXPECT_EQ(large.width, 250);
    EXPECT_EQ(large.height, 100);
    EXPECT_EQ(large.textY, 50);
}

TEST(ChatRules, HistoryIndexes) {
    // The result is one below the lowest index, wherever that stands in the list: {7, 5, 9} gives
    // 4. A lowest index of 1 gives -1 and not 0, because 0 is the answer for an empty list.
    EXPECT_EQ(HistoryIndexBefore({}), 0);
    EXPECT_EQ(HistoryIndexBefore({7, 5, 9}), 4);
    EXPECT_EQ(HistoryIndexBefore({1, 2}), -1);
    EXPECT_EQ(HistoryIndexBefore({2}), 1);
}

TEST(ChatRules, SendRightReplies) {
    // A null describe marks a body that does not parse, where any non-empty error text will do.
    // Valid JSON without a ReturnValue, or not an object, is Unreadable too but leaves describe
    // empty.
    struct Case {
        const char* body;
        SendRight right;
        const char* describe;
    } cases[] = {
        {"{\"ReturnValue\":0}", SendRight::Granted, ""},
        {"{\"ReturnValue\":1,\"ResultDescribe\":\"禁言中\"}", SendRight::Refused, "禁言中"},
        {"{\"ReturnValue\":2}", SendRight::Refused, ""},
        {"{\"Other\":0}", SendRight::Unreadable, ""},
        {"[0]", SendRight::Unreadable, ""},
        {"", SendRight::Unreadable, nullptr},
        {"{bad", SendRight::Unreadable, nullptr},
    };
    for (const Case& c : cases) {
        std::string describe;
        EXPECT_EQ(ParseSendRight(c.body, &describe), c.right) << c.body;
        if (c.describe != nullptr) {
            EXPECT_EQ(describe, c.describe) << c.body;
        } else {
            EXPECT_FALSE(describe.empty()) << "the parse error for " << c.body;
        }
    }
}

TEST(ChatRules, RoomListLinesAndUnshownHorns) {
    EXPECT_EQ(RoomChartLines(""), 0);
    // A line takes 17 bytes, so the 18th opens a second one.
    EXPECT_EQ(RoomChartLines(std::string(17, 'a')), 1);
    EXPECT_EQ(RoomChartLines(std::string(18, 'a')), 2);
    CMD_GL_SendMsg_Result shown{}, empty{}, fresh{};
    shown.nShowCount = 1;
    std::strcpy(shown.szMessage, "old");
    std::strcpy(fresh.szMessage, "new");
    // A horn is passed over if it was shown before or has no text, which leaves index 2.
    EXPECT_EQ(NextUnshownHorn({&shown, &empty, &fresh}), 2);
    EXPECT_EQ(NextUnshownHorn({&shown, &empty}), -1);
    // The largest 32-bit id would print as -1 if it went through a signed int.
    EXPECT_EQ(ChatUid(4294967295u), "4294967295");
}

}  // namespace
