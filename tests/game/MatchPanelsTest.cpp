// The match panels: the texts that timed and challenge records write (tables
// of records), the frame's geometry and slide-in, and the panels on a running
// game fed through the game manager's frame messages: the red count-down
// that stays, award labels that stay hidden at 0, the result panel's buttons
// and the continue count that the game core reads.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Game/GameCmd.h"
#include "Game/MatchPanelRules.h"
#include "Game/OperateUILayer.h"
#include "GameTestSupport.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"

namespace {

using namespace matchpanel;

// Builds a timed record from zeroed storage, so a field left unset reads as 0. The player count
// goes in before the rank: Timed(110, 5, ...) has to come out as "5/" for the rank and "110" for
// the players.
CMD_GF_MatchOverLeftTime Timed(int32_t players, int32_t rank, int64_t own, int64_t top, int64_t left) {
    CMD_GF_MatchOverLeftTime r{};
    r.rank0 = players;
    r.rank4 = rank;
    r.value8 = own;
    r.value16 = top;
    r.seconds_left = left;
    return r;
}

// Builds a challenge record whose player count, rank, own score and top score are fixed (30, 7,
// 1234567890123 and 99), so the tests below can expect those texts whatever they vary. Awards left
// out are 0, which counts as not won.
CMD_GF_ChallengeMatchOverLeftTime Challenge(int32_t used, int32_t allowed, int64_t left, int64_t a0 = 0,
                                            int64_t a1 = 0, int64_t a2 = 0) {
    CMD_GF_ChallengeMatchOverLeftTime r{};
    r.value0 = 30;
    r.value4 = 7;
    r.value8 = used;
    r.challenge = allowed;
    // Needs more than 32 bits, so a score narrowed on its way to a label would change the text.
    r.value16 = 1234567890123LL;
    r.value32 = 99;
    r.seconds_left = left;
    r.award[0] = a0;
    r.award[1] = a1;
    r.award[2] = a2;
    return r;
}

// Runs the seconds left through TimedTexts as a table, with the red count-down's threshold and the
// end of the match as the edges.
TEST(MatchPanelRules, TimedRecordTexts) {
    struct Case {
        int64_t left;
        bool apply;
        const char* clock;
        bool red;
        const char* redText;
    };
    // 3725 seconds are 1 h 2 min 5 s and show as "02:05". The red text starts at 10 and not at 11,
    // has no leading zero, and still shows "0" at 0. A negative time turns the whole record down.
    const Case cases[] = {
        {3725, true, "02:05", false, ""},  // the hour is dropped
        {59, true, "00:59", false, ""},   {11, true, "00:11", false, ""}, {10, true, "00:10", true, "10"},
        {0, true, "00:00", true, "0"},    {-1, false, "", false, ""},  // nothing is written
    };
    for (const Case& c : cases) {
        // Puts the row's seconds into a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.left);
        const RecordTexts t = TimedTexts(Timed(110, 5, 4000000000LL, 8000000000LL, c.left));
        EXPECT_EQ(t.apply, c.apply);
        // Also checked for the refused row, whose clock text has to stay empty.
        EXPECT_EQ(t.strip[kClock], c.clock);
        EXPECT_EQ(t.showRed, c.red);
        EXPECT_EQ(t.red, c.redText);
        if (c.apply) {
            EXPECT_EQ(t.strip[kRank], "5/");
            EXPECT_EQ(t.strip[kPlayers], "110");
            EXPECT_EQ(t.strip[kOwn], "4000000000");  // 64-bit scores
            EXPECT_EQ(t.strip[kTop], "8000000000");
            // The used count belongs to challenge records, so a timed record leaves its slot
            // empty.
            EXPECT_TRUE(t.strip[kUsed].empty());
            EXPECT_FALSE(t.challenge);
        }
    }
}

// Covers what differs from a timed record: the clock keeps its hours, awards show by amount, and
// the challenges left are worked out from the allowed and used counts.
TEST(MatchPanelRules, ChallengeRecordTexts) {
    struct Case {
        int32_t used, allowed;
        int64_t left;
        int64_t awards[3];
        const char* clock;
        bool shown[3];
        const char* leftText;  // challenges left on the result panel
        int32_t leftValue;
    };
    // Left is allowed minus used: 10 - 1 = 9 and 3 - 3 = 0 are written, while 3 - 4 = -1 keeps the
    // number but gives an empty text. The extreme row's difference is 4294967295, which would wrap
    // to -1 in 32 bits and so has to be held at INT32_MAX. Hours run past 24: 100000 seconds are
    // 27:46:40. An award of -5 is hidden like one of 0.
    const Case cases[] = {
        {1, 10, 3725, {0, 0, 0}, "01:02:05", {false, false, false}, "9", 9},
        {3, 3, 59, {500, 0, 20}, "00:00:59", {true, false, true}, "0", 0},
        {4, 3, 100000, {1, 2, 3}, "27:46:40", {true, true, true}, "", -1},  // none left: not written
        {INT32_MIN, INT32_MAX, 5, {-5, 0, 0}, "00:00:05", {false, false, false}, "2147483647", INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        const RecordTexts t =
            ChallengeTexts(Challenge(c.used, c.allowed, c.left, c.awards[0], c.awards[1], c.awards[2]));
        ASSERT_TRUE(t.apply);
        EXPECT_EQ(t.strip[kClock], c.clock);
        EXPECT_EQ(t.strip[kRank], "7/");
        // Rank and own score appear on both the strip and the result panel, so each pair of checks
        // makes sure one record feeds both places.
        EXPECT_EQ(t.result[kResultRank], "7/");
        EXPECT_EQ(t.strip[kPlayers], "30");
        EXPECT_EQ(t.strip[kUsed], std::to_string(c.used) + "/");
        EXPECT_EQ(t.strip[kAllowed], std::to_string(c.allowed));
        EXPECT_EQ(t.strip[kOwn], "1234567890123");
        EXPECT_EQ(t.result[kResultOwn], "1234567890123");
        EXPECT_EQ(t.strip[kTop], "99");
        // The continue count is the allowed number, not what is left: the first row gives 10 here
        // and 9 for challengesLeft.
        EXPECT_EQ(t.continueCount, c.allowed);
        EXPECT_EQ(t.challengesLeft, c.leftValue);
        EXPECT_EQ(t.result[kResultLeft], c.leftText);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t.showAward[i], c.shown[i]) << i;
            // A hidden award gets no text at all, so text and visibility have to agree for each of
            // the three slots.
            EXPECT_EQ(t.result[i].empty(), !c.shown[i]) << i;
        }
    }
    // As with timed records, negative seconds mean the record is not to be applied.
    EXPECT_FALSE(ChallengeTexts(Challenge(1, 10, -1)).apply);
}

// Feeds several records into one PanelState to show what Apply keeps from earlier ones and what it
// replaces.
TEST(MatchPanelRules, RedCountDownStaysOnceShown) {
    PanelState state;
    Apply(TimedTexts(Timed(1, 1, 0, 0, 10)), &state);
    EXPECT_TRUE(state.redShown);
    // The texts for 30 seconds carry showRed as false. Apply may set redShown but must not clear
    // it from such a record.
    Apply(TimedTexts(Timed(1, 1, 0, 0, 30)), &state);
    EXPECT_TRUE(state.redShown);
    // A timed record leaves the challenge numbers alone.
    EXPECT_EQ(state.continueCount, 0);
    // 5 allowed and 2 used leave 3, so the continue button would send a request.
    Apply(ChallengeTexts(Challenge(2, 5, 60)), &state);
    EXPECT_EQ(state.continueCount, 5);
    EXPECT_EQ(state.challengesLeft, 3);
    EXPECT_TRUE(ContinueSends(state));
    // 5 - 5 = 0 is the boundary: with nothing left ContinueSends turns false, although the
    // continue count is still 5.
    Apply(ChallengeTexts(Challenge(5, 5, 60)), &state);
    EXPECT_FALSE(ContinueSends(state));
}

// Checks the frame's resting places first, then steps the slide by hand without an engine, so the
// movement is tested as plain arithmetic.
TEST(MatchPanelRules, FrameGeometryAndSlide) {
    struct Case {
        int type;
        bool expanded;
        FrameGeometry g;
    };
    // Collapsed, both types share one geometry. Expanded, the width is 124 * type + 618, giving
    // 742 and 866, and x is -124 * type - 478, giving -602 and -726. In each row the third and
    // fourth numbers are the width less 70 and the width plus 40.
    const Case cases[] = {
        {1, false, {160, -20, 90, 200, 45, false}},
        {2, false, {160, -20, 90, 200, 45, false}},
        {1, true, {742, -602, 672, 782, 45, true}},
        {2, true, {866, -726, 796, 906, 45, true}},
    };
    for (const Case& c : cases) {
        const FrameGeometry g = FrameFor(c.type, c.expanded);
        EXPECT_FLOAT_EQ(g.width, c.g.width);
        EXPECT_FLOAT_EQ(g.x, c.g.x);
        EXPECT_FLOAT_EQ(g.toggleX, c.g.toggleX);
        EXPECT_FLOAT_EQ(g.chatX, c.g.chatX);
        EXPECT_EQ(g.stripShown, c.g.stripShown);
    }
    // The slide: 30 a frame from the left until the frame reaches -20, then
    // the counter starts again.
    for (int type : {1, 2}) {
        // A fresh state with the type and the sliding flag set is all SlideStep needs to start.
        PanelState s;
        s.type = type;
        s.sliding = true;
        float x = SlideStep(&s);
        // The first step already moves: type 1 goes from -602 to -572, so the starting place
        // itself is not returned.
        EXPECT_FLOAT_EQ(x, 30.f - 124.f * type - 478.f);
        int frames = 1;
        // Type 1 reaches -32 after 19 steps and its 20th is shortened to land on -20; type 2 takes
        // 24. The cap of 100 makes a slide that does not end fail instead of hanging the test.
        while (s.sliding && frames < 100) {
            const float next = SlideStep(&s);
            // Strictly greater, so a step that stands still or jumps back fails too.
            EXPECT_GT(next, x);
            x = next;
            ++frames;
        }
        EXPECT_FLOAT_EQ(x, -20.f);
        // Both types end with the same counter value although their slides take a different number
        // of steps.
        EXPECT_EQ(s.slideCounter, 2);
        EXPECT_LT(frames, 100);
    }
}

// Stands in for the host behind the controls and counts the two outcomes the result panel's
// buttons can have. The other sends do nothing, and the queries return fixed values so that no
// test depends on a real clock or room.
struct RecordingHost : COperateHost {
    int exits = 0, continues = 0;
    int ServerType() const override { return 256; }
    bool Restricted() const override { return false; }
    int64_t NowSeconds() const override { return 0; }
    void SendSkill(int) override {}
    void SendSwitchCut() override {}
    void SendGiftRequest() override {}
    void ExitGame() override { ++exits; }
    void SendContinueChallenge() override { ++continues; }
};

class MatchPanelsTest : public gametest::GameTest {
protected:
    static std::string Text(eng::Node* parent, int index) {
        auto* label = dynamic_cast<eng::CharMapLabel*>(parent->getChildren().at(static_cast<size_t>(index)));
        return label != nullptr ? label->getString() : "?";
    }
    // Reads the digit labels among a node's direct children, in child order, and skips pictures
    // and buttons. Expected lists therefore depend on the order in which the labels were added.
    static std::vector<std::string> Digits(eng::Node* parent) {
        std::vector<std::string> out;
        for (eng::Node* child : parent->getChildren()) {
            if (auto* label = dynamic_cast<eng::CharMapLabel*>(child)) {
                // Parentheses mark a label hidden by its own flag, so one comparison covers both
                // text and visibility. A hidden parent does not add them: the collapsed strip
                // below still reads without any.
                out.push_back(label->isVisible() ? label->getString() : "(" + label->getString() + ")");
            }
        }
        return out;
    }
    RecordingHost host;
};

// Sends records through OnFrameMessage, so the size check, the first building of the frame and the
// update of existing labels are covered together.
TEST_F(MatchPanelsTest, TimedRecordsThroughTheGameFillTheStripAndTheRedCountDown) {
    CGameManager* game = StartGame();
    COperateUILayer* ui = game->GetOperateUILayer();
    ASSERT_NE(ui, nullptr);
    // The frame does not exist until a record has been accepted.
    EXPECT_EQ(ui->MatchFrame(), nullptr);
    // A record of the wrong size is not the game's; nothing is built.
    const CMD_GF_MatchOverLeftTime first = Timed(12, 3, 500, 900, 3725);
    // One byte short is refused with false, and the check after it shows that the refusal comes
    // before any node is made.
    EXPECT_FALSE(game->OnFrameMessage(gamecmd::FRAME_MATCH_OVER_LEFT_TIME, &first, sizeof first - 1));
    EXPECT_EQ(ui->MatchFrame(), nullptr);
    EXPECT_TRUE(game->OnFrameMessage(gamecmd::FRAME_MATCH_OVER_LEFT_TIME, &first, sizeof first));
    ASSERT_NE(ui->MatchFrame(), nullptr);
    EXPECT_TRUE(ui->MatchFrame()->isVisible());
    EXPECT_EQ(ui->MatchState().type, kTypeTimed);
    // A strip's tag is its record type, which is how it is found under the frame.
    eng::Node* strip = ui->MatchFrame()->getChildByTag(kTypeTimed);
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->isVisible());
    // rank, players, clock, top, own in the label table's order.
    EXPECT_EQ(Digits(strip), (std::vector<std::string>{"3/", "12", "02:05", "900", "500"}));
    eng::Node* red = ui->getChildByTag(COperateUILayer::kRedTimeTag);
    ASSERT_NE(red, nullptr);
    // The red label exists from the first record on but stays hidden, since 3725 seconds are far
    // above the threshold of 10.
    EXPECT_FALSE(red->isVisible());
    const CMD_GF_MatchOverLeftTime last = Timed(12, 1, 700, 700, 10);
    game->OnFrameMessage(gamecmd::FRAME_MATCH_OVER_LEFT_TIME, &last, sizeof last);
    EXPECT_TRUE(red->isVisible());
    EXPECT_EQ(Digits(red), std::vector<std::string>{"10"});
    const CMD_GF_MatchOverLeftTime later = Timed(12, 1, 800, 800, 30);
    game->OnFrameMessage(gamecmd::FRAME_MATCH_OVER_LEFT_TIME, &later, sizeof later);
    EXPECT_TRUE(red->isVisible());  // never hidden again
    // Negative seconds drop the record as a whole. The strip keeps 12 players, 00:30 and both
    // scores of 800 from the record before, not the ones sent here.
    const CMD_GF_MatchOverLeftTime over = Timed(1, 1, 1, 1, -1);
    game->OnFrameMessage(gamecmd::FRAME_MATCH_OVER_LEFT_TIME, &over, sizeof over);
    EXPECT_EQ(Digits(strip), (std::vector<std::string>{"1/", "12", "00:30", "800", "800"}));
    // A timed match is no challenge: the catch pays into the display.
    EXPECT_EQ(game->Hooks().ChallengeContinueCount(), 0);
}

// onClickpaiwei is a toggle: the first click expands the frame and starts the slide, the second
// collapses it.
TEST_F(MatchPanelsTest, ExpandingSlidesTheFrameInAndCollapsingPutsItBack) {
    CGameManager* game = StartGame();
    COperateUILayer* ui = game->GetOperateUILayer();
    const CMD_GF_ChallengeMatchOverLeftTime r = Challenge(1, 10, 100);
    // Handing the record straight to the layer builds the frame just as a frame message would.
    ui->SetChallengeMatchInfo(&r);
    eng::NineSlice* frame = ui->MatchFrame();
    ASSERT_NE(frame, nullptr);
    ui->onClickpaiwei();
    EXPECT_FLOAT_EQ(frame->getContentSize().width, 124.f * 2 + 618.f);
    // Read before any frame has run, so this is the place outside the window where the slide
    // starts: -726 for a challenge.
    EXPECT_FLOAT_EQ(frame->getPositionX(), -124.f * 2 - 478.f);
    EXPECT_TRUE(frame->getChildByTag(kTypeChallenge)->isVisible());
    // 40 frames leave room for the 24 steps of 30 that this type needs from -726 to -20.
    engine().stepFrames(40);
    EXPECT_FLOAT_EQ(frame->getPositionX(), -20.f);
    EXPECT_FALSE(ui->MatchState().sliding);
    ui->onClickpaiwei();
    // No frames are stepped after the second click: collapsing takes effect at once, without a
    // slide.
    EXPECT_FLOAT_EQ(frame->getContentSize().width, 160.f);
    EXPECT_FLOAT_EQ(frame->getPositionX(), -20.f);
    EXPECT_FALSE(frame->getChildByTag(kTypeChallenge)->isVisible());
}

// Follows one result panel through several records and clicks, with the host's counters running on
// from step to step.
TEST_F(MatchPanelsTest, ChallengeRecordsFillTheResultPanelAndItsButtonsLeaveOrContinue) {
    CGameManager* game = StartGame();
    // A second layer is made with the recording host, because the clicks on it must reach the
    // counters and not the game's own host.
    COperateUILayer* ui = COperateUILayer::OperateUILayer(game, &host);
    game->addChild(ui, GAME_CONTROLS_Z);
    const CMD_GF_ChallengeMatchOverLeftTime first = Challenge(1, 3, 3725);
    ui->SetChallengeMatchInfo(&first);
    eng::Node* panel = ui->getChildByTag(COperateUILayer::kResultTag);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    // Awards at 0 stay hidden; own score, rank and challenges left show.
    EXPECT_EQ(Digits(panel), (std::vector<std::string>{"(0)", "(0)", "(0)", "1234567890123", "7/", "2"}));
    eng::Node* strip = ui->MatchFrame()->getChildByTag(kTypeChallenge);
    ASSERT_NE(strip, nullptr);
    // rank, players, clock, top, own, used, allowed.
    EXPECT_EQ(Digits(strip),
              (std::vector<std::string>{"7/", "30", "01:02:05", "99", "1234567890123", "1/", "3"}));
    // Only the second award is above 0, so its label appears between two that stay hidden, and the
    // challenges left fall from 2 to 1. The panel pointer is still used afterwards: records update
    // the panel in place.
    const CMD_GF_ChallengeMatchOverLeftTime awards = Challenge(2, 3, 50, 0, 800, 0);
    ui->SetChallengeMatchInfo(&awards);
    EXPECT_EQ(Digits(panel), (std::vector<std::string>{"(0)", "800", "(0)", "1234567890123", "7/", "1"}));
    EXPECT_EQ(ui->ChallengeContinueCount(), 3);
    // The score runs out: the panel; continue sends while challenges are left.
    ui->ShowChallengeResult();
    EXPECT_TRUE(panel->isVisible());
    // With 3 - 2 = 1 left, the click hides the panel and sends one request without leaving the
    // game.
    ui->onClickcontinustz();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(host.continues, 1);
    EXPECT_EQ(host.exits, 0);
    // 3 - 3 = 0 left changes what the same button does: the continue count stays at 1 and the
    // exits go to 1.
    const CMD_GF_ChallengeMatchOverLeftTime none = Challenge(3, 3, 40);
    ui->SetChallengeMatchInfo(&none);
    ui->ShowChallengeResult();
    ui->onClickcontinustz();  // none left: leaves instead
    EXPECT_EQ(host.continues, 1);
    EXPECT_EQ(host.exits, 1);
    ui->ShowChallengeResult();
    // The quit button leaves as well and hides the panel, which brings the exits to 2.
    ui->onClickQuitetz();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(host.exits, 2);
}

// Uses the game's own controls, reached through Hooks(), to check the path the core takes and the
// message that finally goes out.
TEST_F(MatchPanelsTest, TheCoreReadsTheChallengeCountAndOutOfScoreShowsTheResultPanel) {
    CGameManager* game = StartGame();
    // 4 allowed and 1 used leave 3, which the click further down needs in order to send instead of
    // leaving.
    const CMD_GF_ChallengeMatchOverLeftTime r = Challenge(1, 4, 100);
    EXPECT_TRUE(game->OnFrameMessage(gamecmd::FRAME_CHALLENGE_MATCH_OVER_LEFT_TIME, &r, sizeof r));
    EXPECT_EQ(game->Hooks().ChallengeContinueCount(), 4);
    game->Hooks().ShowChallengeResult();
    eng::Node* panel = game->GetOperateUILayer()->getChildByTag(COperateUILayer::kResultTag);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The continue request goes out as the game's sub 90 without a body.
    game->GetOperateUILayer()->onClickcontinustz();
    // Asserted and not just expected, because the next line indexes the first recorded message.
    // Exactly one also rules out a double send.
    ASSERT_EQ(Room().Count(gamecmd::GAME_C_CONTINUE_CHALLENGE), 1u);
    EXPECT_TRUE(Room().Of(gamecmd::GAME_C_CONTINUE_CHALLENGE)[0].data.empty());
}

}  // namespace
