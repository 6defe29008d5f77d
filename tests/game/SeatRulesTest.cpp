/*
 * Checks the rules that turn a chair, a number or a server record into places, picture names,
 * mission labels, pop-up choices and count-down text. The functions take plain values and give
 * plain results, so no scene is started here. Picture rules ask an Exists function whether a name
 * is among the resources, which lets a test decide what is there. Most tests walk a table of
 * inputs and expected results, with the edge cases next to the normal ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Game/CMD_Fish.h"
#include "Game/SeatRules.h"

namespace {

using namespace seatrules;

// A resource test that knows only the names given.
Exists Only(std::set<std::string> names) {
    // The set is captured by value because the parameter is gone once Only returns. An empty set
    // makes a test that refuses every name.
    return [names](const std::string& name) { return names.count(name) != 0; };
}

// Chairs 0 and 1 stand along the top and chairs 2 and 3 along the bottom. The anchors follow the
// edge: a board at the top hangs from its upper side (y 1), one at the bottom stands on its lower
// side (y 0).
TEST(SeatRules, PlacesAndAnchorsPerChair) {
    struct Case {
        int chair;
        FPoint board, cannon, halo, super;
        Anchor boardAnchor, cannonAnchor, stateAnchor;
        float faceDx, faceY, frozenY;
    };
    const Case cases[] = {
        {0,
         {280, 640},
         {280, 610},
         {156, 600},
         {96, 605},
         {0.5f, 1},
         {0.5f, 0.8f},
         {1, 1},
         -190,
         615,
         5.f / 6},
        {1,
         {680, 640},
         {680, 610},
         {636, 600},
         {576, 605},
         {0.5f, 1},
         {0.5f, 0.8f},
         {1, 1},
         190,
         615,
         5.f / 6},
        {2, {680, 0}, {680, 30}, {804, 40}, {864, 35}, {0.5f, 0}, {0.5f, 0.2f}, {0, 0}, 190, 25, 1.f / 6},
        {3, {280, 0}, {280, 30}, {324, 40}, {384, 35}, {0.5f, 0}, {0.5f, 0.2f}, {0, 0}, -190, 25, 1.f / 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chair);
        EXPECT_EQ(BoardPlace(c.chair).x, c.board.x);
        EXPECT_EQ(BoardPlace(c.chair).y, c.board.y);
        EXPECT_EQ(CannonPlace(c.chair).y, c.cannon.y);
        EXPECT_EQ(IonHaloPlace(c.chair).x, c.halo.x);
        EXPECT_EQ(IonHaloPlace(c.chair).y, c.halo.y);
        EXPECT_EQ(SuperStatePlace(c.chair).x, c.super.x);
        EXPECT_EQ(SuperStatePlace(c.chair).y, c.super.y);
        EXPECT_EQ(BoardAnchor(c.chair).y, c.boardAnchor.y);
        EXPECT_EQ(CannonAnchor(c.chair).y, c.cannonAnchor.y);
        EXPECT_EQ(StateSpriteAnchor(c.chair).x, c.stateAnchor.x);
        EXPECT_EQ(FaceFrameOffsetX(c.chair), c.faceDx);
        EXPECT_EQ(FaceFrameDesignY(c.chair), c.faceY);
        EXPECT_FLOAT_EQ(FrozenMarkHeightFraction(c.chair), c.frozenY);
        // The rotated view swaps the anchors of the top and bottom chairs.
        EXPECT_EQ(RotatedStateSpriteAnchor(c.chair).x, 1.f - c.stateAnchor.x);
        // A board anchor of 1 at the top becomes 0 in the rotated view, and 0 at the bottom
        // becomes 1.
        EXPECT_EQ(RotatedWaitingAnchor(c.chair).y, 1.f - c.boardAnchor.y);
    }
    // Both ends of the range are tried: 4 and -1 give the zero point instead of reading past the
    // four places.
    EXPECT_EQ(IonHaloPlace(4).x, 0.f) << "a chair above 3 has no place";
    EXPECT_EQ(SuperStatePlace(-1).y, 0.f);
}

// Places on a board depend only on the edge, so chairs 0 and 1 share one set of values and chairs
// 2 and 3 another. Only the top pair gets kBoardPopupTag and a pop-up turned by 180 degrees; the
// bottom pair has tag -1, so its pop-ups cannot be looked up by that tag.
TEST(SeatRules, BoardChildrenAndPopups) {
    struct Case {
        int chair;
        FPoint plus, minus, level, base, popup, marker;
        float rotation;
        int tag;
    };
    const Case cases[] = {
        {0, {130, 30}, {-20, 30}, {-20, -20}, {54, 29}, {55, -40}, {55, -80}, 180, kBoardPopupTag},
        {1, {130, 30}, {-20, 30}, {-20, -20}, {54, 29}, {55, -40}, {55, -80}, 180, kBoardPopupTag},
        {2, {130, 22}, {-20, 22}, {130, 70}, {54, 23}, {55, 90}, {55, 120}, 0, -1},
        {3, {130, 22}, {-20, 22}, {130, 70}, {54, 23}, {55, 90}, {55, 120}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chair);
        EXPECT_EQ(PlusPlace(c.chair).y, c.plus.y);
        EXPECT_EQ(MinusPlace(c.chair).x, c.minus.x);
        EXPECT_EQ(LevelButtonPlace(c.chair).x, c.level.x);
        EXPECT_EQ(LevelButtonPlace(c.chair).y, c.level.y);
        EXPECT_EQ(BasePlace(c.chair).y, c.base.y);
        EXPECT_EQ(CatchPopupPlace(c.chair).at.y, c.popup.y);
        EXPECT_EQ(CatchPopupPlace(c.chair).rotation, c.rotation);
        EXPECT_EQ(CatchPopupPlace(c.chair).tag, c.tag);
        EXPECT_EQ(StartMarkerPlace(c.chair).at.y, c.marker.y);
        EXPECT_EQ(StartMarkerPlace(c.chair).tag, c.tag);
    }
}

// There are two ways to miss a picture: the number is outside the range, or the name is in range
// but not among the resources. Both are tried, because they do not always give the same answer.
TEST(SeatRules, PictureNamesFallBackWhenNotAmongTheResources) {
    const Exists all;  // no test: every name is taken as it is
    struct Face {
        int number;
        std::string picture;
    };
    // 0 and 7 are the ends of the numbered faces. Whatever lies outside, including -1 and 65535,
    // the largest 16-bit value, gives rw0.
    const Face faces[] = {{0, "image/selfinfo/rw0.png"},  {7, "image/selfinfo/rw7.png"},
                          {8, "image/selfinfo/rw0.png"},  {9, "image/selfinfo/rw0.png"},
                          {-1, "image/selfinfo/rw0.png"}, {65535, "image/selfinfo/rw0.png"}};
    for (const Face& f : faces) {
        EXPECT_EQ(FacePicture(f.number, all), f.picture) << f.number;
    }
    EXPECT_EQ(FacePicture(5, Only({})), kDefaultFace) << "a face picture that is not there";
    EXPECT_EQ(FaceIndexPicture(4), "image/selfinfo/rw4.png");
    // This rule has a shorter range than FacePicture: 4 still has its own picture and 5 already
    // falls back, while FacePicture accepts 7.
    EXPECT_EQ(FaceIndexPicture(5), "image/selfinfo/rw0.png");

    struct Vip {
        int level;
        std::string picture;  // empty: the badge keeps its picture
    };
    const Vip vips[] = {{0, ""},  {1, "image/cannon/vip1.png"}, {2, "image/cannon/vip2.png"},
                        {3, ""},  {4, "image/cannon/vip4.png"}, {5, ""},
                        {255, ""}};
    for (const Vip& v : vips) {
        EXPECT_EQ(VipPicture(v.level, all), v.picture) << v.level;
    }
    // Level 4 is a level with a badge, but its file is not there. That gives the default badge and
    // not the empty name that levels such as 3 give.
    EXPECT_EQ(VipPicture(4, Only({"image/cannon/vip1.png"})), kDefaultVip);

    EXPECT_EQ(LevelBadgePicture(2, all), "image/UpCannonLv/Lv02.png");
    EXPECT_EQ(LevelBadgePicture(7, Only({"image/UpCannonLv/Lv01.png"})), kDefaultLevelBadge)
        << "a level from the server with no badge";
    // The three results agree with twice the first number plus the second: 3 * 2 + 2 = 8 and 2 * 2
    // + 3 = 7.
    EXPECT_EQ(CannonStillPicture(0, 1), "Sprite cannonNormal1");
    EXPECT_EQ(CannonStillPicture(3, 2), "Sprite cannonNormal8");
    EXPECT_EQ(CannonStillPicture(2, 3), "Sprite cannonNormal7");

    struct Fish {
        int kind;
        Exists exists;
        std::string picture;
    };
    // Kind 33 falls back because its file is not there. Kinds -5 and 1000 fall back even though
    // every name is accepted, so they are turned down by their number.
    const Fish fishes[] = {
        {9, all, "image/Sendgift/mz 9.png"},  // blank padded to two places
        {16, all, "image/Sendgift/mz16.png"}, {33, Only({"image/Sendgift/mz16.png"}), kDefaultFishName},
        {-5, all, kDefaultFishName},          {1000, all, kDefaultFishName},
    };
    for (const Fish& f : fishes) {
        EXPECT_EQ(FishNamePicture(f.kind, f.exists), f.picture) << f.kind;
    }
    // Kind 71 has a background and a banner of its own; its neighbour 70 shows that the rule is
    // for that one kind and not for a range.
    EXPECT_STREQ(CatchPopupBackground(71), "image/Sendgift/nan.png");
    EXPECT_STREQ(CatchPopupBackground(70), "image/Sendgift/d.png");
    EXPECT_STREQ(CatchPopupBanner(71), "image/Sendgift/jqyxg.png");
    EXPECT_STREQ(CatchPopupBanner(0), "image/Sendgift/y2.png");
    // Animation names count from 1 and kinds from 0, so kind 71 gives fish72, the last one. Beyond
    // either end the name is empty.
    EXPECT_EQ(MissionFishAnimation(0), "Animation fish1");
    EXPECT_EQ(MissionFishAnimation(71), "Animation fish72");
    EXPECT_EQ(MissionFishAnimation(72), "");
    EXPECT_EQ(MissionFishAnimation(-1), "");
}

TEST(SeatRules, MissionRecordLabelsAndTime) {
    CMD_S_GameMission record{};
    record.chair_id = 2;
    record.seconds_left = 3725;
    // The second kind, both counts and the four values hold numbers equal to their byte offsets in
    // the record. The label check below can therefore be read as a list of the offsets the labels
    // come from.
    record.fish_kind1 = 4;
    record.fish_count1 = 12;
    record.value16 = 16;
    record.value20 = 20;
    record.fish_kind2 = 24;
    record.fish_count2 = 28;
    record.value32 = 32;
    record.value36 = 36;
    MissionValues m;
    ASSERT_TRUE(ReadMission(&record, sizeof record, &m));
    EXPECT_EQ(m.chair, 2);
    EXPECT_EQ(m.kind1, 4);
    EXPECT_EQ(m.kind2, 24);
    const std::array<int32_t, 6> labels = MissionLabels(m);
    EXPECT_EQ(labels, (std::array<int32_t, 6>{20, 36, 12, 28, 16, 32})) << "offsets 20, 36, 12, 28, 16, 32";
    EXPECT_EQ(MissionTime(m.seconds), "01:02:05");

    MissionValues untouched;
    untouched.seconds = 9;
    // One byte too few is enough to refuse the record, and the target keeps its 9 seconds, so a
    // refused record cannot leave a half-filled mission. A null pointer is refused even with a
    // full size.
    EXPECT_FALSE(ReadMission(&record, sizeof record - 1, &untouched)) << "a short record";
    EXPECT_EQ(untouched.seconds, 9);
    EXPECT_FALSE(ReadMission(nullptr, 40, &untouched));

    struct Show {
        int32_t seconds, count1, count2;
        bool shows;
    };
    // The time must be above zero and at least one count must be above zero. Negative numbers are
    // treated like zero.
    const Show shows[] = {{0, 3, 3, false}, {-5, 3, 3, false}, {60, 0, 0, false}, {60, -1, 0, false},
                          {60, 1, 0, true}, {60, 0, 1, true},  {1, 5, 5, true}};
    for (const Show& s : shows) {
        MissionValues v;
        v.seconds = s.seconds;
        v.count1 = s.count1;
        v.count2 = s.count2;
        EXPECT_EQ(MissionShows(v), s.shows) << s.seconds << " " << s.count1 << " " << s.count2;
    }
    EXPECT_EQ(MissionTime(0), "00:00:00");
    EXPECT_EQ(MissionTime(-3), "00:00:00");
    // 359999 is 99 * 3600 + 59 * 60 + 59, the longest time that fits two digits for the hours.
    EXPECT_EQ(MissionTime(359999), "99:59:59");
    // A size of 70 is halved. A size of 20 would have to be enlarged to fill the same space, so it
    // stays at 1, and 0 also gives 1 instead of a division by zero.
    EXPECT_FLOAT_EQ(MissionFishScale(70.f), 0.5f);
    EXPECT_FLOAT_EQ(MissionFishScale(20.f), 1.f) << "never above 1";
    EXPECT_FLOAT_EQ(MissionFishScale(0.f), 1.f);
}

// The kind decides which number counts. Kind 71 looks at the extra value, the named kinds show
// their score for any chair, and the remaining kinds show only the local player's big wins.
TEST(SeatRules, CatchPopupByKindChairAndThresholds) {
    struct Case {
        int kind;
        bool own;
        int64_t score, extra;
        CatchPopup want;
        int64_t value;
    };
    const Case cases[] = {
        {71, false, 900, 5, CatchPopup::Small, 5},   // tickets at the minimum show, for any chair
        {71, true, 900, 4, CatchPopup::None, 0},     // below the minimum: nothing, not the big one
        {9, false, 300, 0, CatchPopup::Small, 300},  // the named kinds, any chair
        {70, true, 50000, 0, CatchPopup::Small, 50000}, {3, true, 10001, 0, CatchPopup::Big, 10001},
        {3, true, 10000, 0, CatchPopup::None, 0},   // not above the threshold
        {3, false, 99999, 0, CatchPopup::None, 0},  // another player's big win stays quiet
        {72, true, 20000, 0, CatchPopup::Big, 20000},
    };
    for (const Case& c : cases) {
        // The last two arguments are the ticket minimum, 5, and the big-win threshold, 10000. The
        // minimum is included, so 5 shows and 4 does not, while the threshold is not, so 10000
        // shows nothing and 10001 does. Kind 70 stays small even at 50000.
        const CatchPopupChoice got = ChooseCatchPopup(c.kind, c.own, c.score, c.extra, 5, 10000);
        EXPECT_EQ(got.kind, c.want) << c.kind << " " << c.score;
        EXPECT_EQ(got.value, c.value) << c.kind << " " << c.score;
    }
}

TEST(SeatRules, CountDownPlaceAndText) {
    struct Case {
        bool rotated;
        FPoint want;
    };
    const Case cases[] = {{false, {850.f, 70.f}}, {true, {750.f, 10.f}}};
    for (const Case& c : cases) {
        // The label sits half the width and half the height away from the given point: 800 + 50
        // and 40 + 30 in the normal view, 800 - 50 and 40 - 30 in the rotated one.
        const FPoint at = CountDownPlace(FPoint{800.f, 40.f}, 100.f, 60.f, c.rotated);
        EXPECT_EQ(at.x, c.want.x);
        EXPECT_EQ(at.y, c.want.y);
    }
    EXPECT_EQ(CountDown(12).text, "12");
    EXPECT_TRUE(CountDown(12).visible);
    // Zero still gives a text, although the label is hidden from zero downwards.
    EXPECT_EQ(CountDown(0).text, "0");
    EXPECT_FALSE(CountDown(0).visible);
    EXPECT_FALSE(CountDown(-4).visible);
}

}  // namespace
