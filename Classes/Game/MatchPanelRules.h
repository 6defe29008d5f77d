// The match panels' rules apart from their nodes: the texts that a timed or a
// challenge record puts on the info strip, the red count-down and the result
// panel, the info strip's layout per panel type, and the ranking frame's
// geometry when it is expanded, collapsed or sliding in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Game/CMD_Fish.h"

namespace matchpanel {

inline constexpr int kTypeNone = 0;
inline constexpr int kTypeTimed = 1;
inline constexpr int kTypeChallenge = 2;
// The red count-down shows from this many seconds left.
inline constexpr int64_t kRedSeconds = 10;

// The info strip's number labels.
enum StripLabel : int { kRank, kPlayers, kClock, kTop, kOwn, kUsed, kAllowed, kStripLabelCount };
// The result panel's labels: three awards, own score, rank, challenges left.
inline constexpr int kResultLabelCount = 6;
inline constexpr int kResultOwn = 3;
inline constexpr int kResultRank = 4;
inline constexpr int kResultLeft = 5;

// What the panels keep between records.
struct PanelState {
    int type = kTypeNone;
    bool expanded = false;
    bool shown = false;        // the first record has come
    bool resultBuilt = false;  // the challenge result panel exists
    bool redShown = false;
    int32_t continueCount = 0;   // the challenges allowed, from the last record
    int32_t challengesLeft = 0;  // allowed minus used
    int slideCounter = 1;        // the slide-in's step
    bool sliding = false;
};

// The texts one record writes; an empty text leaves its label as it is.
struct RecordTexts {
    bool apply = false;  // false for a record whose seconds left are negative
    std::array<std::string, kStripLabelCount> strip;
    std::array<std::string, kResultLabelCount> result;
    std::array<bool, 3> showAward{};  // the award labels that are shown
    bool showRed = false;
    std::string red;
    // Challenge records only.
    bool challenge = false;
    int32_t continueCount = 0;
    int32_t challengesLeft = 0;
};

RecordTexts TimedTexts(const CMD_GF_MatchOverLeftTime& record);
RecordTexts ChallengeTexts(const CMD_GF_ChallengeMatchOverLeftTime& record);
// Writes what a record changes into the state (continue count, challenges
// left, the red box once shown).
void Apply(const RecordTexts& texts, PanelState* state);

// ---- Layout ---------------------------------------------------------------

struct Place {
    bool present;
    float x, y;
};
// A number label of the info strip.
struct StripLabelSpec {
    const char* sheet;
    int cellWidth, cellHeight;
    char first;
    const char* initial;
    float anchorX;  // 1 right-aligned, 0 left-aligned, 0.5 centred
    Place timed, challenge;
};
const StripLabelSpec& StripLabelInfo(int label);
// A picture of the info strip.
struct StripPicture {
    const char* picture;
    Place timed, challenge;
};
inline constexpr int kStripPictureCount = 6;
const StripPicture& StripPictureInfo(int index);
// A label's place for a panel type (1 or 2).
inline Place PlaceFor(const Place& timed, const Place& challenge, int type) {
    return type == kTypeChallenge ? challenge : timed;
}

struct ResultLabelSpec {
    const char* sheet;
    int cellWidth, cellHeight;
    char first;
    float x, y;
    float anchorX;
    bool hidden;  // until an award comes
};
const ResultLabelSpec& ResultLabelInfo(int label);

// The ranking frame, its toggle and the chat button inside it.
struct FrameGeometry {
    float width;
    float x;
    float toggleX;
    float chatX, chatY;
    bool stripShown;
};
inline constexpr float kFrameHeight = 90.f;
FrameGeometry FrameFor(int type, bool expanded);

// One frame of the slide-in: the frame's x; `state->sliding` ends once the
// frame has arrived (and the step counter starts again at 1).
float SlideStep(PanelState* state);

// The continue button: true to send the continue request, false to leave.
inline bool ContinueSends(const PanelState& state) {
    return state.challengesLeft >= 1;
}

}  // namespace matchpanel
