// The game dialogs' messages and numbers without nodes: the three handlers
// and two senders against a recording host, as tables; the rank rows and the
// comma grouping; the switch-room text and count-down; the cannon-level steps.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Common/Convert.h"
#include "Game/CMD_Fish.h"
#include "Game/GameDialogRules.h"
#include "RecordedSends.h"

namespace {

using namespace gamedialogs;

// Stands in for the game behind the rules: the getters answer from plain fields that a test sets
// beforehand, and the other calls are kept for it to check afterwards. The defaults describe a
// player on chair 2 at level 1 with everything present, so a test changes only the field its case
// is about.
struct RecordingHost : CDialogMessageHost, testsupport::SendLog {
    uint16_t chair = 2;
    bool me = true;
    bool cannons = true;
    bool controls = true;
    int level = 1;
    std::vector<std::pair<uint16_t, int>> levelsSet;
    int rankUpdates = 0;
    // Empty means that no tip was asked for, which must stay distinct from (false, 0), a real tip
    // that one of the switch cases expects.
    std::optional<std::pair<bool, int>> tipRoom;
    std::vector<std::string> toasts;

    uint16_t MyChair() const override { return chair; }
    bool HasMe() const override { return me; }
    bool HasCannonManager() const override { return cannons; }
    bool HasControls() const override { return controls; }
    // Answers the same level for every chair, and SetCannonLevel does not alter it; a set level is
    // seen only in levelsSet.
    int CannonLevel(uint16_t) const override { return level; }
    void SetCannonLevel(uint16_t c, int l) override { levelsSet.emplace_back(c, l); }
    // Counts calls and ignores the list, so the handler cases prove that a list was passed on but
    // not what was in it.
    void UpdateRankList(const CMD_S_RankList&) override { ++rankUpdates; }
    void ShowTipRoom(bool limit, int server) override { tipRoom = std::make_pair(limit, server); }
    void Toast(const std::string& text) override { toasts.push_back(text); }
    void Send(uint16_t sub, const void* data, uint16_t size) override {
        // The host puts the game's main command in front; only the sub is the rules'.
        record(testsupport::Sent::kTable, 0, sub, data, size);
    }
};

using testsupport::Bytes;

// Builds the message as it arrives, with the text converted by u2a. The toasts are expected in
// UTF-8 again, so each text case also covers the way back.
CMD_S_UpCannonResult CannonResult(uint16_t chair, int level, int result, const char* textUtf8) {
    CMD_S_UpCannonResult r;
    gamecmd::ZeroRecord(&r);
    r.chair_id = chair;
    r.cannon_level = level;
    r.result = result;
    const std::string gb = u2a(textUtf8);
    // The cap of one byte less than the field keeps the last zero from ZeroRecord as the
    // terminator, however long the text is.
    std::memcpy(r.text, gb.data(), std::min(gb.size(), sizeof r.text - 1));
    return r;
}

CMD_S_SwitchRoom SwitchRoom(uint16_t chair, uint8_t flag, int32_t server) {
    CMD_S_SwitchRoom r;
    gamecmd::ZeroRecord(&r);
    r.chair_id = chair;
    r.flag = flag;
    r.server_id = server;
    return r;
}

// One row holds the incoming message and the host's state, then what the host must have recorded.
// The payload is raw bytes rather than a struct so that a row can carry a wrong size. Rows are
// filled by position and have three bools side by side: controls, cannons, taken.
struct HandlerCase {
    const char* name;
    uint16_t sub;
    std::vector<uint8_t> payload;
    bool controls;
    bool cannons;
    // False goes with a payload of the wrong size only. A well-formed message for another chair,
    // or one that finds no controls, is still answered true and simply has no effect.
    bool taken;  // the handler's answer
    std::vector<std::pair<uint16_t, int>> levels;
    std::vector<std::string> toasts;
    int rankUpdates;
    std::optional<std::pair<bool, int>> tipRoom;
};

// An empty payload is passed as an explicit null with size 0, since data() of an empty vector need
// not be null. Any sub without its own label goes to OnSwitchRoom, so a further message needs a
// case here before it gets rows in the table.
bool Dispatch(RecordingHost& host, uint16_t sub, const std::vector<uint8_t>& p) {
    const void* data = p.empty() ? nullptr : p.data();
    const auto size = static_cast<uint16_t>(p.size());
    switch (sub) {
        case gamecmd::GAME_S_RANK_TOP10:
            return OnRankTop10(host, data, size);
        case gamecmd::GAME_S_UP_CANNON_RESULT:
            return OnUpCannonResult(host, data, size);
        default:
            return OnSwitchRoom(host, data, size);
    }
}

TEST(GameDialogHandlers, EachMessageByChairSizeAndState) {
    CMD_S_RankList rank;
    gamecmd::ZeroRecord(&rank);
    std::vector<uint8_t> shortRank = Bytes(rank);
    // Sizes must match exactly: the rank and cannon messages are tried one byte short and the
    // switch message one byte long.
    shortRank.pop_back();
    std::vector<uint8_t> shortCannon = Bytes(CannonResult(2, 2, 0, ""));
    shortCannon.pop_back();
    std::vector<uint8_t> longSwitch = Bytes(SwitchRoom(2, 0, 1));
    longSwitch.push_back(0);
    using gamecmd::GAME_S_RANK_TOP10, gamecmd::GAME_S_UP_CANNON_RESULT, gamecmd::GAME_S_SWITCH_ROOM;
    // In the cannon rows the text and the level are judged separately. Result 1 with level 3 shows
    // its text and sets nothing, and so does result 0 with level 9, while an empty text with level
    // 2 sets the level without a toast. A message for another chair does neither.
    const HandlerCase cases[] = {
        {"rank to the controls", GAME_S_RANK_TOP10, Bytes(rank), true, true, true, {}, {}, 1, {}},
        {"rank without controls", GAME_S_RANK_TOP10, Bytes(rank), false, true, true, {}, {}, 0, {}},
        {"rank one byte short", GAME_S_RANK_TOP10, shortRank, true, true, false, {}, {}, 0, {}},
        {"rank without payload", GAME_S_RANK_TOP10, {}, true, true, false, {}, {}, 0, {}},
        {"level set, no text",
         GAME_S_UP_CANNON_RESULT,
         Bytes(CannonResult(2, 2, 0, "")),
         true,
         true,
         true,
         {{2, 2}},
         {},
         0,
         {}},
        {"level set with its text",
         GAME_S_UP_CANNON_RESULT,
         Bytes(CannonResult(2, 3, 0, "升级成功")),
         true,
         true,
         true,
         {{2, 3}},
         {"升级成功"},
         0,
         {}},
        {"refused: text, level kept",
         GAME_S_UP_CANNON_RESULT,
         Bytes(CannonResult(2, 3, 1, "不能升级")),
         true,
         true,
         true,
         {},
         {"不能升级"},
         0,
         {}},
        {"another chair's result",
         GAME_S_UP_CANNON_RESULT,
         Bytes(CannonResult(1, 3, 0, "x")),
         true,
         true,
         true,
         {},
         {},
         0,
         {}},
        {"a chair outside the table",
         GAME_S_UP_CANNON_RESULT,
         Bytes(CannonResult(0xFFFF, 3, 0, "x")),
         true,
         true,
         true,
         {},
         {},
         0,
         {}},
        {"a level outside 1..3 is not taken",
         GAME_S_UP_CANNON_RESULT,
         Bytes(CannonResult(2, 9, 0, "x")),
         true,
         true,
         true,
         {},
         {"x"},
         0,
         {}},
        {"no cannon manager: only the text",
         GAME_S_UP_CANNON_RESULT,
         Bytes(CannonResult(2, 2, 0, "x")),
         true,
         false,
         true,
         {},
         {"x"},
         0,
         {}},
        {"level one byte short", GAME_S_UP_CANNON_RESULT, shortCannon, true, true, false, {}, {}, 0, {}},
        {"switch: limit reached",
         GAME_S_SWITCH_ROOM,
         Bytes(SwitchRoom(2, 1, 7)),
         true,
         true,
         true,
         {},
         {},
         0,
         std::make_pair(true, 7)},
        {"switch: score too low",
         GAME_S_SWITCH_ROOM,
         Bytes(SwitchRoom(2, 0, 0)),
         true,
         true,
         true,
         {},
         {},
         0,
         std::make_pair(false, 0)},
        {"switch for another chair",
         GAME_S_SWITCH_ROOM,
         Bytes(SwitchRoom(3, 1, 7)),
         true,
         true,
         true,
         {},
         {},
         0,
         {}},
        {"switch without controls",
         GAME_S_SWITCH_ROOM,
         Bytes(SwitchRoom(2, 1, 7)),
         false,
         true,
         true,
         {},
         {},
         0,
         {}},
        {"switch one byte long", GAME_S_SWITCH_ROOM, longSwitch, true, true, false, {}, {}, 0, {}},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each row, since its records only grow and would otherwise carry over into
        // the next case.
        RecordingHost host;
        host.controls = c.controls;
        host.cannons = c.cannons;
        EXPECT_EQ(Dispatch(host, c.sub, c.payload), c.taken);
        EXPECT_EQ(host.levelsSet, c.levels);
        EXPECT_EQ(host.toasts, c.toasts);
        EXPECT_EQ(host.rankUpdates, c.rankUpdates);
        EXPECT_EQ(host.tipRoom, c.tipRoom);
        // The handlers only react on this side; none of them may answer with a message of its own.
        EXPECT_TRUE(host.sent.empty());
    }
}

// Here the host's own chair is 0xFFFF too, so comparing it with the message's chair would find a
// match. The handlers must also check that the chair is at the table; the messages still count as
// taken.
TEST(GameDialogHandlers, AChairOutsideTheTableTakesNoMessage) {
    RecordingHost host;
    host.chair = 0xFFFF;
    // The temporary vector from Bytes lives until the end of the full expression, so the pointer
    // is valid during the call.
    EXPECT_TRUE(OnSwitchRoom(host, Bytes(SwitchRoom(0xFFFF, 1, 3)).data(), sizeof(CMD_S_SwitchRoom)));
    EXPECT_TRUE(
        OnUpCannonResult(host, Bytes(CannonResult(0xFFFF, 2, 0, "x")).data(), sizeof(CMD_S_UpCannonResult)));
    EXPECT_FALSE(host.tipRoom.has_value());
    EXPECT_TRUE(host.levelsSet.empty());
    EXPECT_TRUE(host.toasts.empty());
}

// A request goes out only if the host has its own record and a chair at the table, and the wanted
// level lies in 1..3 and differs from the current one. Going from 2 to 1 is sent like a step up; 2
// to 2 is not.
TEST(GameDialogSenders, CannonLevelOnlyWhenItChangesWithinOneToThree) {
    struct Case {
        const char* name;
        uint16_t chair;
        bool me;
        int current;
        int level;
        bool sent;
    };
    const Case cases[] = {
        {"up from 1", 2, true, 1, 2, true},       {"to 3", 0, true, 2, 3, true},
        {"back to 1", 3, true, 2, 1, true},       {"the same level", 2, true, 2, 2, false},
        {"level 0", 2, true, 1, 0, false},        {"level 4", 2, true, 1, 4, false},
        {"no own record", 2, false, 1, 2, false}, {"no chair", 0xFFFF, true, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        host.chair = c.chair;
        host.me = c.me;
        host.level = c.current;
        SendUpCannonLv(host, c.level);
        // This has to be an ASSERT: it leaves the test before sent[0] is read from an empty log.
        ASSERT_EQ(host.sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(host.sent[0].sub, gamecmd::GAME_C_UP_CANNON_LV);
            CMD_C_UpCannonLv request;
            // Reads the record back from the recorded bytes, so the check covers the layout that
            // is sent and not just the arguments.
            ASSERT_TRUE(gamecmd::ReadRecord(host.sent[0].data.data(), host.sent[0].data.size(), &request));
            EXPECT_EQ(request.chair_id, c.chair);
            EXPECT_EQ(request.cannon_level, c.level);
        }
    }
}

TEST(GameDialogSenders, RankListRequestCarriesTheWishForMyChairOnly) {
    for (bool open : {true, false}) {
        RecordingHost host;
        SendRequestRankList(host, open);
        ASSERT_EQ(host.sent.size(), 1u);
        EXPECT_EQ(host.sent[0].sub, gamecmd::GAME_C_REQUEST_RANK_LIST);
        // With braces the vector holds one element of value 1 or 0, so the whole payload must be
        // that single byte.
        EXPECT_EQ(host.sent[0].data, std::vector<uint8_t>{static_cast<uint8_t>(open ? 1 : 0)});
    }
    RecordingHost away;
    // The first chair past the table: the cannon cases above still send from chair 3.
    away.chair = 4;
    SendRequestRankList(away, true);
    EXPECT_TRUE(away.sent.empty());
}

// Grouping counts from the right of the integer part and leaves out the sign, so "-123456" becomes
// "-123,456" while "-100" gets no comma. Digits after the point stay as they are: "1234.5678"
// gives "1,234.5678". The longest case is the largest signed 64-bit value.
TEST(RankRules, CommasGroupTheIntegerPartOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"1", "1"},
        {"999", "999"},
        {"1000", "1,000"},
        {"1234567", "1,234,567"},
        {"1000000", "1,000,000"},
        {"1234.5678", "1,234.5678"},
        {"0.5", "0.5"},
        {"-123456", "-123,456"},
        {"-100", "-100"},
        {"9223372036854775807", "9,223,372,036,854,775,807"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(addCommaToNumber(in), out) << in;
    }
}

// Fills every place whatever the count is, so a row that must be hidden still has a name and a
// score behind it. Place i gets the score 1000000 - i, which makes rows easy to tell apart.
CMD_S_RankList Ranks(int count, bool closed) {
    CMD_S_RankList r;
    gamecmd::ZeroRecord(&r);
    r.count = count;
    r.closed = closed ? 1 : 0;
    for (int i = 0; i < gamecmd::kRankPlaces; ++i) {
        const std::string name = u2a(("玩家" + std::to_string(i)).c_str());
        // Copies no terminator and has no cap: the name must stay shorter than its field and
        // relies on the zeros from ZeroRecord behind it.
        std::memcpy(r.nick_name[i], name.data(), name.size());
        r.score[i] = 1000000 - i;
    }
    return r;
}

TEST(RankRules, RowsFollowTheCountAndTheClosedFlag) {
    char rewards[kRankRows][kRankTextSize] = {};
    const std::string first = u2a("奖金100");
    std::memcpy(rewards[0], first.data(), first.size());
    struct Case {
        int count;
        bool closed;
        int shown;
    };
    // The count is held to 0..10, so 15 shows ten rows and -1 shows none. The closed flag hides
    // all rows even with a count of 3 or 10.
    const Case cases[] = {{3, false, 3},  {0, false, 0}, {10, false, 10}, {15, false, 10},
                          {-1, false, 0}, {3, true, 0},  {10, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " closed " << c.closed);
        const auto rows = RankRows(Ranks(c.count, c.closed), rewards);
        for (int i = 0; i < kRankRows; ++i) {
            EXPECT_EQ(rows[static_cast<size_t>(i)].shown, i < c.shown) << "row " << i;
        }
    }
    // Row 2 has the score 1000000 - 2, hence "999,998". Only the first reward was filled, so row 1
    // yields an empty one, as does a null reward table.
    const auto rows = RankRows(Ranks(3, false), rewards);
    EXPECT_EQ(rows[0].nickname, "玩家0");
    EXPECT_EQ(rows[0].score, "1,000,000");
    EXPECT_EQ(rows[0].reward, "奖金100");
    EXPECT_EQ(rows[2].score, "999,998");
    EXPECT_EQ(rows[1].reward, "");
    EXPECT_EQ(RankRows(Ranks(3, false), nullptr)[0].reward, "");
}

// Both name and reward fields may be full to the last byte, so reading must stop at the field's
// size, 32 and 64 bytes, and not look for a terminator. Text that looks like markup must come
// through unchanged.
TEST(RankRules, NamesStayInsideTheirFieldAndKeepBracesAsText) {
    CMD_S_RankList r = Ranks(2, false);
    std::memset(r.nick_name[0], 'a', sizeof r.nick_name[0]);  // no NUL in the field
    std::memset(r.nick_name[1], 0, sizeof r.nick_name[1]);
    // Exactly the ten characters without their terminator; the memset before it provides the zero
    // that ends the name.
    std::memcpy(r.nick_name[1], "{cr/x}{h/}", 10);
    char rewards[kRankRows][kRankTextSize];
    // Fills all rows, so no zero lies between one reward and the next, and reading too far would
    // give more than 64 characters.
    std::memset(rewards, 'b', sizeof rewards);
    const auto rows = RankRows(r, rewards);
    EXPECT_EQ(rows[0].nickname, std::string(32, 'a'));
    EXPECT_EQ(rows[0].reward, std::string(64, 'b'));
    EXPECT_EQ(rows[1].nickname, "{cr/x}{h/}");
}

// With the limit reached the target makes no difference. Otherwise a positive target offers
// another room, while 0 or a negative one only offers to leave.
TEST(TipRoomRules, TextByLimitAndTarget) {
    EXPECT_STREQ(TipRoomText(true, 0), "恭喜您赢到该房间限制上限,请前往更高级渔场,点击[确定]立即前往！");
    EXPECT_STREQ(TipRoomText(true, 5), "恭喜您赢到该房间限制上限,请前往更高级渔场,点击[确定]立即前往！");
    EXPECT_STREQ(TipRoomText(false, 0),
                 "您当前渔币已低于该渔场最低要求,不能继续在该渔场打鱼,点击[确定]立即离开！");
    EXPECT_STREQ(TipRoomText(false, -3),
                 "您当前渔币已低于该渔场最低要求,不能继续在该渔场打鱼,点击[确定]立即离开！");
    EXPECT_STREQ(TipRoomText(false, 5),
                 "您当前渔币已低于该渔场最低要求,请前往其它低等级渔场,点击[确定]立即前往！");
}

TEST(TipRoomRules, CountDownFromThirtyEndsOnTheThirtiethTick) {
    int seconds = kTipRoomSeconds;
    EXPECT_EQ(TipRoomTick(&seconds), "(29)");
    // Ticks 2 to 28 are 27 steps and bring the value from 29 down to 2, so the next tick shows
    // "(1)".
    for (int tick = 2; tick < 29; ++tick) {
        TipRoomTick(&seconds);
    }
    EXPECT_EQ(TipRoomTick(&seconds), "(1)");
    EXPECT_EQ(TipRoomTick(&seconds), "") << "the thirtieth tick ends it";
    // The last tick also puts the start value back, so the same variable is ready for another
    // count-down.
    EXPECT_EQ(seconds, kTipRoomSeconds);
}

TEST(CannonLevelRules, StepsStopAtTheEndsAndWhileBusy) {
    struct Case {
        int level, delta;
        bool busy;
        int after;
        bool accepted;
        const char* toast;
    };
    // A step past an end is refused with a text, a step while busy without one. A level outside
    // 1..3 is treated as 1 before stepping: 0 goes up to 2, and 7 going down is refused at the
    // bottom; were it held to 3 instead, it would end at 2.
    const Case cases[] = {
        {1, +1, false, 2, true, nullptr},
        {2, +1, false, 3, true, nullptr},
        {3, +1, false, 3, false, kTextCannonTop},
        {3, -1, false, 2, true, nullptr},
        {1, -1, false, 1, false, kTextCannonBottom},
        {2, +1, true, 2, false, nullptr},
        {2, -1, true, 2, false, nullptr},
        {0, +1, false, 2, true, nullptr},
        {7, -1, false, 1, false, kTextCannonBottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " by " << c.delta << (c.busy ? " busy" : ""));
        const CannonStep step = StepCannonLevel(c.level, c.delta, c.busy);
        EXPECT_EQ(step.level, c.after);
        EXPECT_EQ(step.accepted, c.accepted);
        // Null becomes "-" on both sides, because a std::string must not be built from null and
        // the texts should be compared by content, not by pointer.
        EXPECT_EQ(std::string(step.toast != nullptr ? step.toast : "-"), c.toast != nullptr ? c.toast : "-");
    }
    // Levels 2 and 3 share a picture, and an unknown level falls back to that of level 1.
    EXPECT_EQ(CannonPreviewPicture(1), "image/cannon/gun1_1.png");
    EXPECT_EQ(CannonPreviewPicture(2), "image/cannon/gun1_5.png");
    EXPECT_EQ(CannonPreviewPicture(3), "image/cannon/gun1_5.png");
    EXPECT_EQ(CannonPreviewPicture(0xFFFF), "image/cannon/gun1_1.png");
    EXPECT_STREQ(CannonStepAnimation(1), "Animation cannon2_normal");
    EXPECT_STREQ(CannonStepAnimation(3), "Animation cannon2sj_normal");
}

}  // namespace
