/*
 * Turns timed and challenge match records into label texts, and holds the layout tables and frame
 * geometry of the match panels, without touching a node. A record first becomes a RecordTexts,
 * which the caller writes to its labels and also passes to Apply, so that PanelState keeps what
 * later clicks need. Only Apply and SlideStep write to a PanelState; the other functions work from
 * their arguments and the constant tables.
 */
#include "Game/MatchPanelRules.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "Views/Scenes/Gamescene/MatchRules.h"

namespace matchpanel {

namespace {

std::string Int(int32_t value, const char* suffix = "") {
    // An int32 takes at most 11 characters, which leaves room for a short suffix and the
    // terminator.
    char text[24];
    std::snprintf(text, sizeof(text), "%d%s", value, suffix);
    return text;
}

std::string Int64(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%" PRId64, value);
    return text;
}

// Callers have already turned away negative seconds, so the red text runs from 10 down to 0.
void RedCountDown(int64_t secondsLeft, RecordTexts* out) {
    if (secondsLeft <= kRedSeconds) {
        out->showRed = true;
        out->red = Int64(secondsLeft);
    }
}

constexpr Place kNone{false, 0.f, 0.f};

// One row per StripLabel value, in that order. A sheet that starts at '/' has the digits right
// after it, as in ASCII; one that starts at '0' reaches the clock's ':' as its eleventh cell.
constexpr StripLabelSpec kStripLabels[kStripLabelCount] = {
    {"image/bisai/sz1.png", 17, 21, '/', "100/", 1.f, {true, 163, 13}, {true, 163, 13}},
    {"image/bisai/sz.png", 18, 21, '0', "110", 0.f, {true, 160, 13}, {true, 160, 13}},
    {"image/bisai/djssz.png", 22, 23, '0', "00:00", 0.5f, {true, 440, -30}, {true, 600, 13}},
    {"image/bisai/sz.png", 18, 21, '0', "1000000", 0.5f, {true, 140, -30}, {true, 540, -30}},
    {"image/bisai/sz.png", 18, 21, '0', "100000", 0.5f, {true, 440, 13}, {true, 210, -30}},
    {"image/bisai/sz1.png", 17, 21, '/', "1/", 1.f, kNone, {true, 365, 13}},
    {"image/bisai/sz.png", 18, 21, '0', "10", 0.f, kNone, {true, 365, 13}},
};

constexpr StripPicture kStripPictures[kStripPictureCount] = {
    {"image/bisai/lefttime.png", {true, 315, -30}, {true, 455, 13}},
    {"image/bisai/grjf.png", {true, 315, 13}, kNone},
    {"image/bisai/zgf.png", {true, 38, -30}, kNone},
    {"image/bisai/zgjf.png", kNone, {true, 390, -30}},
    {"image/bisai/tzcs.png", kNone, {true, 275, 13}},
    {"image/bisai/dqjf.png", kNone, {true, 80, -30}},
};

constexpr ResultLabelSpec kResultLabels[kResultLabelCount] = {
    {"image/bisai/fssz.png", 25, 30, '0', 190, 372, 0.f, true},
    {"image/bisai/fssz.png", 25, 30, '0', 370, 372, 0.f, true},
    {"image/bisai/fssz.png", 25, 30, '0', 100, 330, 0.f, true},
    {"image/bisai/fssz.png", 25, 30, '0', 265, 270, 0.f, false},
    {"image/bisai/pmsz.png", 33, 41, '/', 180, 215, 0.f, false},
    {"image/bisai/jhsz.png", 35, 45, '0', 264, 143, 0.5f, false},
};

}  // namespace

RecordTexts TimedTexts(const CMD_GF_MatchOverLeftTime& record) {
    RecordTexts out;
    if (record.seconds_left < 0) {
        return out;
    }
    out.apply = true;
    // Rank and player count are two labels that meet: the rank is right-aligned and ends in the
    // slash, the count is left-aligned, so 5 and 20 read as 5/20.
    out.strip[kRank] = Int(record.rank4, "/");
    out.strip[kPlayers] = Int(record.rank0);
    out.strip[kOwn] = Int64(record.value8);
    out.strip[kTop] = Int64(record.value16);
    out.strip[kClock] = matchrules::StartLeftText(record.seconds_left);
    RedCountDown(record.seconds_left, &out);
    return out;
}

RecordTexts ChallengeTexts(const CMD_GF_ChallengeMatchOverLeftTime& record) {
    RecordTexts out;
    if (record.seconds_left < 0) {
        return out;
    }
    out.apply = true;
    out.challenge = true;
    out.continueCount = record.challenge;
    out.strip[kRank] = Int(record.value4, "/");
    out.result[kResultRank] = out.strip[kRank];
    out.strip[kPlayers] = Int(record.value0);
    out.strip[kUsed] = Int(record.value8, "/");
    out.strip[kAllowed] = Int(record.challenge);
    out.strip[kClock] = matchrules::SignupLeftText(record.seconds_left);
    out.strip[kOwn] = Int64(record.value16);
    out.result[kResultOwn] = out.strip[kOwn];
    out.strip[kTop] = Int64(record.value32);
    // The awards use result labels 0 to 2. An award of zero or less leaves its label untouched.
    for (size_t i = 0; i < 3; ++i) {
        if (record.award[i] > 0) {
            out.result[i] = Int64(record.award[i]);
            out.showAward[i] = true;
        }
    }
    // Allowed minus used, kept within the counter's range.
    const int64_t left = static_cast<int64_t>(record.challenge) - record.value8;
    // The difference of two int32 values may not fit an int32, hence the 64-bit step before the
    // clamp. With 3 allowed and 2 used it is 1, the least for which ContinueSends is true.
    out.challengesLeft = static_cast<int32_t>(
        std::clamp<int64_t>(left, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    if (out.challengesLeft >= 0) {
        out.result[kResultLeft] = Int(out.challengesLeft);
    }
    RedCountDown(record.seconds_left, &out);
    return out;
}

void Apply(const RecordTexts& texts, PanelState* state) {
    if (!texts.apply || state == nullptr) {
        return;
    }
    if (texts.challenge) {
        state->continueCount = texts.continueCount;
        state->challengesLeft = texts.challengesLeft;
    }
    state->redShown = state->redShown || texts.showRed;
}

const StripLabelSpec& StripLabelInfo(int label) {
    return kStripLabels[std::clamp(label, 0, kStripLabelCount - 1)];
}

const StripPicture& StripPictureInfo(int index) {
    return kStripPictures[std::clamp(index, 0, kStripPictureCount - 1)];
}

const ResultLabelSpec& ResultLabelInfo(int label) {
    return kResultLabels[std::clamp(label, 0, kResultLabelCount - 1)];
}

FrameGeometry FrameFor(int type, bool expanded) {
    if (!expanded) {
        return {160.f, -20.f, 90.f, 200.f, 45.f, false};
    }
    // Each type step widens the frame by 124 and moves it left by as much, so its right edge stays
    // put. Type 1 gets x -602 and width 742, which ends at 140 before scaling, just like the
    // collapsed frame with x -20 and width 160.
    const float t = 124.f * static_cast<float>(type);
    return {t + 618.f, -t - 478.f, t + 548.f, t + 658.f, 45.f, true};
}

float SlideStep(PanelState* state) {
    // For type 1 a counter of 1 gives -572, 19 gives -32 and 20 gives -2, which is past -21 and is
    // replaced by the resting x of -20.
    float x =
        static_cast<float>(state->slideCounter) * 30.f - static_cast<float>(state->type) * 124.f - 478.f;
    if (x > -21.f) {
        x = -20.f;
        state->sliding = false;
        state->slideCounter = 1;
    }
    ++state->slideCounter;
    return x;
}

}  // namespace matchpanel
