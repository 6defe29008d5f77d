// The seat display's numbers apart from any node: where each seat's pictures
// stand in the 960 x 640 design, how they are anchored and turned for the top
// chairs, the picture names built from server values (with the default
// picture when a name is not among the resources), the mission panel's
// values and the count-down labels' place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Game/MathAide.h"

namespace seatrules {

inline constexpr int kChairs = 4;
inline bool ChairValid(int chair) {
    return chair >= 0 && chair < kChairs;
}
inline bool TopChair(int chair) {
    return chair == 0 || chair == 1;
}

// ---- Places (design space; the layer multiplies by W/960, H/640) --------
FPoint BoardPlace(int chair);
FPoint CannonPlace(int chair);
FPoint IonHaloPlace(int chair);
FPoint SuperStatePlace(int chair);
// The frozen mark's y is a fraction of the window height, unscaled.
float FrozenMarkHeightFraction(int chair);
// The face frame: x = board x -/+ 190 x screen scale, y 615 or 25 (design).
float FaceFrameOffsetX(int chair);
float FaceFrameDesignY(int chair);

struct Anchor {
    float x, y;
};
// The board, waiting picture and plate: (0.5,1) at the top, (0.5,0) below.
Anchor BoardAnchor(int chair);
Anchor CannonAnchor(int chair);
Anchor StateSpriteAnchor(int chair);
// The same in the rotated view (the layer is turned by 180 degrees).
Anchor RotatedWaitingAnchor(int chair);
Anchor RotatedStateSpriteAnchor(int chair);
Anchor RotatedFrozenMarkAnchor(int chair);

// Children of the board (in the board's own space).
FPoint BasePlace(int chair);
FPoint PlusPlace(int chair);
FPoint MinusPlace(int chair);
FPoint LevelButtonPlace(int chair);
FPoint MultipleLabelPlace(int chair);
// The local chair's buttons in the rotated view.
inline constexpr FPoint kRotatedPlusPlace{-22.f, 30.f};
inline constexpr FPoint kRotatedMinusPlace{129.f, 30.f};

// ---- Pop-ups on the board ----------------------------------------------
struct BoardPopup {
    FPoint at;
    float rotation;
    int tag;  // -1 for none
};
// The catch pop-up (55,90), or (55,-40) turned with tag 300 at the top.
BoardPopup CatchPopupPlace(int chair);
// The start marker (55,120), or (55,-80) turned with tag 300 at the top.
BoardPopup StartMarkerPlace(int chair);
inline constexpr int kBoardPopupTag = 300;
// The local-seat picture's height fraction: 5/6 at the top, 1/6 below.
float LocalSeatHeightFraction(int chair);

// ---- Picture names ------------------------------------------------------
// Whether a resource exists; the layer passes the resource root's test.
using Exists = std::function<bool(const std::string&)>;

inline constexpr const char* kDefaultFace = "image/selfinfo/rw0.png";
inline constexpr const char* kDefaultVip = "image/cannon/vip1.png";
inline constexpr const char* kDefaultLevelBadge = "image/UpCannonLv/Lv01.png";
inline constexpr const char* kDefaultFishName = "image/Sendgift/mz 0.png";

// The face number's picture (numbers 8 and above, or below 0, give 0).
std::string FacePicture(int face, const Exists& exists);
// The face of an index 0..4, else index 0.
std::string FaceIndexPicture(int index);
// The badge of VIP levels 1, 2 and 4; empty for others (the badge keeps
// its picture).
std::string VipPicture(int level, const Exists& exists);
std::string LevelBadgePicture(int level, const Exists& exists);
// The catalogue name of the local cannon's still picture at a level.
std::string CannonStillPicture(int kind, int level);
// The fish name of the small pop-up ("mz%2d", blank padded).
std::string FishNamePicture(int fishKind, const Exists& exists);
// The catch pop-up's background and banner (kind 71 has its own).
const char* CatchPopupBackground(int fishKind);
const char* CatchPopupBanner(int fishKind);
// The mission fish's catalogue animation (kind + 1); empty outside 0..71.
std::string MissionFishAnimation(int fishKind);

// Which pop-up a catch shows: the small one on the board (with the value it
// shows), the big one mid-screen, or none.
enum class CatchPopup { None, Small, Big };
struct CatchPopupChoice {
    CatchPopup kind = CatchPopup::None;
    int64_t value = 0;
};
CatchPopupChoice ChooseCatchPopup(int fishKind, bool ownChair, int64_t score, int64_t extra,
                                  int64_t ticketMin, int64_t bigScore);

// ---- Missions -----------------------------------------------------------
struct MissionValues {
    int32_t chair = 0;    // offset 0
    int32_t seconds = 0;  // 4
    int32_t kind1 = 0;    // 8
    int32_t count1 = 0;   // 12
    int32_t value16 = 0;  // 16
    int32_t value20 = 0;  // 20
    int32_t kind2 = 0;    // 24
    int32_t count2 = 0;   // 28
    int32_t value32 = 0;  // 32
    int32_t value36 = 0;  // 36
};
inline constexpr size_t kMissionRecordSize = 40;
// Reads the 40-byte mission record by its offsets; false (values untouched)
// for a shorter record.
bool ReadMission(const void* data, size_t size, MissionValues* out);
bool MissionShows(const MissionValues& m);
// The panel's six number labels in its order: offsets 20, 36, 12, 28, 16, 32.
std::array<int32_t, 6> MissionLabels(const MissionValues& m);
// "%02d:%02d:%02d" of the seconds (negative as 0).
std::string MissionTime(int32_t seconds);
// The mission fish's scale: to 35 / frame height, never above 1.
float MissionFishScale(float frameHeight);

// ---- Count-downs --------------------------------------------------------
// The drawn centre of a state sprite: its position plus half its size, or
// in the rotated view (the sprite is turned) minus half.
FPoint CountDownPlace(FPoint spritePos, float width, float height, bool rotated);
// The label's text and visibility for a count-down value.
struct CountDownText {
    std::string text;
    bool visible;
};
CountDownText CountDown(int seconds);

}  // namespace seatrules
