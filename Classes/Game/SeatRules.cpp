/*
 * Answers a seat display's questions as plain functions of their arguments, with no stored state:
 * places and anchors picked by chair, picture names built from numbers, the pop-up for a catch,
 * and the mission panel's values and texts. Place lookups go through a checked table or through
 * TopChair, where a chair outside 0..3 gets the values of the bottom seats. Names pass through
 * Printed and, where a resource test is supplied, through OrDefault. For missions, ReadMission
 * must succeed before MissionShows and MissionLabels have values to work on.
 */
#include "Game/SeatRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Game/PlayRules.h"

namespace seatrules {

namespace {

// The array reference fixes the table at kChairs entries, so a table of another size does not
// compile, and a chair outside 0..3 gets `none` instead of an out-of-range read.
template <typename T>
T PerChair(int chair, const T (&table)[kChairs], T none) {
    return ChairValid(chair) ? table[chair] : none;
}

// `fmt` must take exactly one int. The result is cut at 63 characters, so a longer path would
// silently name another file.
std::string Printed(const char* fmt, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, value);
    return buffer;
}

std::string OrDefault(const std::string& name, const char* fallback, const Exists& exists) {
    // An empty `exists` function counts as "no test available" and keeps the built name; calling
    // it would throw std::bad_function_call.
    if (!exists || exists(name)) {
        return name;
    }
    return fallback;
}

}  // namespace

FPoint BoardPlace(int chair) {
    return playrules::BoardPlace(chair);
}

FPoint CannonPlace(int chair) {
    return playrules::CannonPlace(chair);
}

FPoint IonHaloPlace(int chair) {
    // Opposite seats mirror through the centre of the 960 x 640 design: chair 0 at (156,600) gives
    // chair 2 at (960-156, 640-600) = (804,40), and chairs 1 and 3 pair the same way. Move both of
    // a pair together to keep this.
    static constexpr FPoint kPlaces[kChairs] = {{156.f, 600.f}, {636.f, 600.f}, {804.f, 40.f}, {324.f, 40.f}};
    return PerChair(chair, kPlaces, FPoint{});
}

FPoint SuperStatePlace(int chair) {
    // The same mirroring holds here: each place is 60 further left and 5 higher than the ion halo
    // for the top chairs, 60 further right and 5 lower for the others.
    static constexpr FPoint kPlaces[kChairs] = {{96.f, 605.f}, {576.f, 605.f}, {864.f, 35.f}, {384.f, 35.f}};
    return PerChair(chair, kPlaces, FPoint{});
}

float FrozenMarkHeightFraction(int chair) {
    return TopChair(chair) ? 5.f / 6.f : 1.f / 6.f;
}

float FaceFrameOffsetX(int chair) {
    return (chair == 0 || chair == 3) ? -190.f : 190.f;
}

float FaceFrameDesignY(int chair) {
    return TopChair(chair) ? 615.f : 25.f;
}

Anchor BoardAnchor(int chair) {
    return TopChair(chair) ? Anchor{0.5f, 1.f} : Anchor{0.5f, 0.f};
}

Anchor CannonAnchor(int chair) {
    return TopChair(chair) ? Anchor{0.5f, 0.8f} : Anchor{0.5f, 0.2f};
}

Anchor StateSpriteAnchor(int chair) {
    return TopChair(chair) ? Anchor{1.f, 1.f} : Anchor{0.f, 0.f};
}

Anchor RotatedWaitingAnchor(int chair) {
    return TopChair(chair) ? Anchor{0.5f, 0.f} : Anchor{0.5f, 1.f};
}

// The opposite corner of StateSpriteAnchor for every chair, because the half turn of the view
// swaps which corner faces the seat.
Anchor RotatedStateSpriteAnchor(int chair) {
    return TopChair(chair) ? Anchor{0.f, 0.f} : Anchor{1.f, 1.f};
}

Anchor RotatedFrozenMarkAnchor(int chair) {
    return TopChair(chair) ? Anchor{0.5f, 0.f} : Anchor{0.5f, 1.f};
}

FPoint BasePlace(int chair) {
    return TopChair(chair) ? FPoint{54.f, 29.f} : FPoint{54.f, 23.f};
}

FPoint PlusPlace(int chair) {
    return TopChair(chair) ? FPoint{130.f, 30.f} : FPoint{130.f, 22.f};
}

FPoint MinusPlace(int chair) {
    return TopChair(chair) ? FPoint{-20.f, 30.f} : FPoint{-20.f, 22.f};
}

FPoint LevelButtonPlace(int chair) {
    return TopChair(chair) ? FPoint{-20.f, -20.f} : FPoint{130.f, 70.f};
}

FPoint MultipleLabelPlace(int chair) {
    return TopChair(chair) ? FPoint{52.f, 11.f} : FPoint{52.f, 12.f};
}

BoardPopup CatchPopupPlace(int chair) {
    return TopChair(chair) ? BoardPopup{{55.f, -40.f}, 180.f, kBoardPopupTag}
                           : BoardPopup{{55.f, 90.f}, 0.f, -1};
}

BoardPopup StartMarkerPlace(int chair) {
    return TopChair(chair) ? BoardPopup{{55.f, -80.f}, 180.f, kBoardPopupTag}
                           : BoardPopup{{55.f, 120.f}, 0.f, -1};
}

float LocalSeatHeightFraction(int chair) {
    return TopChair(chair) ? 5.f / 6.f : 1.f / 6.f;
}

std::string FacePicture(int face, const Exists& exists) {
    return OrDefault(Printed("image/selfinfo/rw%d.png", playrules::FaceNumber(face)), kDefaultFace, exists);
}

std::string FaceIndexPicture(int index) {
    // Unlike FacePicture this takes no resource test, so the range check is what keeps the name
    // within rw0 to rw4.
    return Printed("image/selfinfo/rw%d.png", (index >= 0 && index <= 4) ? index : 0);
}

std::string VipPicture(int level, const Exists& exists) {
    // An empty string means "no badge for this level" and is decided before any resource test; a
    // level that has a badge but no picture gets kDefaultVip instead.
    if (!playrules::VipHasBadge(level)) {
        return std::string();
    }
    return OrDefault(Printed("image/cannon/vip%d.png", level), kDefaultVip, exists);
}

std::string LevelBadgePicture(int level, const Exists& exists) {
    return OrDefault(Printed("image/UpCannonLv/Lv0%d.png", level), kDefaultLevelBadge, exists);
}

std::string CannonStillPicture(int kind, int level) {
    // Level 1 and below use the first set of pictures and higher levels a set four numbers on:
    // kind 2 gives cannonNormal3 at level 1 and cannonNormal7 at level 2.
    return Printed("Sprite cannonNormal%d", level <= 1 ? kind + 1 : kind + 5);
}

std::string FishNamePicture(int fishKind, const Exists& exists) {
    if (fishKind < 0 || fishKind > 99) {
        return kDefaultFishName;
    }
    // The width of 2 pads with a blank, not a zero, so kind 5 looks for "mz 5.png" and kind 16 for
    // "mz16.png". The range check above keeps the number to two characters.
    return OrDefault(Printed("image/Sendgift/mz%2d.png", fishKind), kDefaultFishName, exists);
}

const char* CatchPopupBackground(int fishKind) {
    return fishKind == 71 ? "image/Sendgift/nan.png" : "image/Sendgift/d.png";
}

const char* CatchPopupBanner(int fishKind) {
    return fishKind == 71 ? "image/Sendgift/jqyxg.png" : "image/Sendgift/y2.png";
}

std::string MissionFishAnimation(int fishKind) {
    if (fishKind < 0 || fishKind > 71) {
        return std::string();
    }
    return Printed("Animation fish%d", fishKind + 1);
}

// The tests run in order and the first match decides. Kind 71 is judged by `extra` alone, the
// listed kinds show the small pop-up at any score and for any chair, and other kinds need the
// player's own chair and a score strictly above bigScore. With bigScore 1000, a score of 1000
// shows nothing and 1001 shows the big one.
CatchPopupChoice ChooseCatchPopup(int fishKind, bool ownChair, int64_t score, int64_t extra,
                                  int64_t ticketMin, int64_t bigScore) {
    static constexpr int kNamedKinds[] = {9, 16, 17, 19, 20, 40, 53, 54, 55, 56, 58, 69, 70};
    if (fishKind == 71) {
        return extra >= ticketMin ? CatchPopupChoice{CatchPopup::Small, extra} : CatchPopupChoice{};
    }
    if (std::find(std::begin(kNamedKinds), std::end(kNamedKinds), fishKind) != std::end(kNamedKinds)) {
        return {CatchPopup::Small, score};
    }
    if (ownChair && score > bigScore) {
        return {CatchPopup::Big, score};
    }
    return {};
}

bool ReadMission(const void* data, size_t size, MissionValues* out) {
    // Size is checked once here, which covers the furthest read, word(36), ending at byte 40.
    // Nothing is written to `out` before this check passes.
    if (data == nullptr || out == nullptr || size < kMissionRecordSize) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copying through memcpy avoids unaligned access and aliasing trouble, since `data` may start
    // at any address. Values are taken in the machine's own byte order.
    auto word = [bytes](size_t offset) {
        int32_t v;
        std::memcpy(&v, bytes + offset, sizeof v);
        return v;
    };
    // The chair is a 16-bit field, so bytes 2 and 3 of the record are skipped and not mixed into
    // its value.
    uint16_t chair;
    std::memcpy(&chair, bytes, sizeof chair);
    out->chair = chair;
    out->seconds = word(4);
    out->kind1 = word(8);
    out->count1 = word(12);
    out->value16 = word(16);
    out->value20 = word(20);
    out->kind2 = word(24);
    out->count2 = word(28);
    out->value32 = word(32);
    out->value36 = word(36);
    return true;
}

bool MissionShows(const MissionValues& m) {
    // One positive count is enough, but with no time left the panel stays hidden whatever the
    // counts are.
    return m.seconds > 0 && (m.count1 > 0 || m.count2 > 0);
}

std::array<int32_t, 6> MissionLabels(const MissionValues& m) {
    return {m.value20, m.value36, m.count1, m.count2, m.value16, m.value32};
}

std::string MissionTime(int32_t seconds) {
    const int32_t s = std::max<int32_t>(seconds, 0);
    char buffer[32];
    // Hours are not wrapped at 24 and may take more than two digits: 3661 gives "01:01:01" and
    // 360000 gives "100:00:00". The buffer holds the largest int32_t as well.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return buffer;
}

float MissionFishScale(float frameHeight) {
    // Written as a negated comparison so that NaN, like zero and negative heights, gives scale 1
    // and never reaches the division.
    if (!(frameHeight > 0.f)) {
        return 1.f;
    }
    // A frame 70 high is scaled by 0.5, while one 20 high would give 1.75 and is held at 1.
    return std::min(1.f, 35.f / frameHeight);
}

FPoint CountDownPlace(FPoint spritePos, float width, float height, bool rotated) {
    // A 100 x 40 sprite at (200,300) has its centre at (250,320), or at (150,280) in the rotated
    // view.
    const float sign = rotated ? -1.f : 1.f;
    return FPoint{spritePos.x + sign * width / 2.f, spritePos.y + sign * height / 2.f};
}

CountDownText CountDown(int seconds) {
    if (seconds <= 0) {
        return {"0", false};
    }
    return {Printed("%d", seconds), true};
}

}  // namespace seatrules
