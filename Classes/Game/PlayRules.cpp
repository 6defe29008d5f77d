/*
 * Decides where coins, chips, lock links and controls go and what touches, skills and buttons do,
 * as plain calculations that draw nothing and send nothing. Chip rows live in `JettonRows`; touch,
 * skill and menu state belongs to the caller and is changed in place through references. A chip's
 * life runs from `Add`, which sets its slot and target height, through `Frame`, which grows,
 * slides and expires it, to `Release`; tags of dropped chips go into the `removed` list so the
 * caller can delete their nodes. For skills, `PressSkill` judges the press, while `SkillStart` and
 * `SkillEnd` change the flags. The refusal functions return a literal to show, or null when the
 * action may go ahead.
 */
#include "Game/PlayRules.h"

#include <algorithm>
#include <limits>

namespace playrules {

// ---- Coins -------------------------------------------------------------

int CoinTensCount(int64_t score) {
    if (score <= 0) {
        return 0;
    }
    // The cap is applied in 64 bits before the cast, so a huge score can't wrap to a wrong int. A
    // score of 47 gives 4 here and 7 from `CoinUnitsCount`.
    return static_cast<int>(std::min<int64_t>(score / 10, kMaxTensCoins));
}

int CoinUnitsCount(int64_t score) {
    return score <= 0 ? 0 : static_cast<int>(score % 10);
}

// Places coins in rows of five around the point, `w` apart. With w = 10 and at.x = 100, four coins
// start at 80 and stand at 80, 90, 100 and 110; seven start at 75, five in the first row and two
// in the second. The old contents of `out` are dropped even when there is nothing to place.
void CoinGroupLayout(FPoint at, int n, float w, std::vector<FPoint>& out) {
    out.clear();
    if (n <= 0) {
        return;
    }
    FPoint start = at;
    if (n >= 2 && n <= 5) {
        start.x = at.x - static_cast<float>(n) * 0.5f * w;
        // Integer division: 0 for two to four coins, 1 for five, so a full row of five sits one
        // coin width off the point in y while shorter rows stay level with it.
        start.y = at.y - static_cast<float>(n / 5) * w;
    } else if (n >= 6) {
        start.x = at.x - 2.5f * w;
        // The first row moves by one width so that the second, at start.y + w, falls back on the
        // point's own y.
        start.y = at.y - w;
    }
    for (int i = 0; i < n; ++i) {
        FPoint p;
        p.x = start.x + static_cast<float>(i % 5) * w;
        p.y = i < 5 ? start.y : start.y + w;
        out.push_back(p);
    }
}

// ---- Chip stacks -------------------------------------------------------

namespace {

// Clamps while still 64 bits wide, so narrowing to int32 can't lose anything.
int32_t ClampLayers(int64_t layers) {
    return static_cast<int32_t>(std::clamp<int64_t>(layers, kJettonMinLayers, kJettonMaxLayers));
}

// score x height / most, without overflowing for the largest scores.
int64_t ScaleHeight(int64_t score, int64_t height, int64_t most) {
    if (most <= 0) {
        return kJettonMaxLayers;
    }
    // `height` is a clamped layer count, so it is at most `kJettonMaxLayers`, and below this limit
    // score * height fits in 64 bits. Above it the division goes first, which drops the remainder.
    if (score > std::numeric_limits<int64_t>::max() / kJettonMaxLayers) {
        return score / most * height;
    }
    return score * height / most;
}

}  // namespace

FPoint JettonPos(const JettonPlace& place, int chair, int index) {
    FPoint p;
    if (!ChairValid(chair)) {
        return p;
    }
    // Chairs 0 and 3 stack on the low-x side of their cannon, the others on the high-x side. Slot
    // 0 is the farthest out and later slots step back toward the cannon: at scale 1 with the
    // cannon at x = 280, chair 0 gets 30, 70, 110.
    const float s = (chair == 0 || chair == 3) ? -1.f : 1.f;
    const float k = place.scale;
    p.x = place.cannonX[chair] + s * 250.f * k - static_cast<float>(index) * s * 40.f * k;
    p.y = (TopChair(chair) ? 590.f : 50.f) * (place.winH / 640.f);
    return p;
}

// Picks the new chip's target height and rescales the chips already in the row, so heights stay in
// proportion to the largest score. The chair must be valid, as it isn't checked here, and the new
// chip must not be in the row yet.
int32_t JettonRows::CalcLayerCount(int chair, int64_t score) {
    std::deque<Jetton>& row = rows_[chair];
    if (row.empty()) {
        return ClampLayers(score / 1000);
    }
    int64_t most = 0;
    int64_t height = 0;
    for (const Jetton& j : row) {
        if (j.score > most) {
            most = j.score;
            height = j.target;
        }
    }
    int32_t result;
    // A new largest score sets the scale, one layer per 1000 within the limits. Otherwise the
    // present largest keeps its height: beside a 20000 chip of 20 layers, a 5000 chip gets 5000 *
    // 20 / 20000 = 5, limits aside.
    if (score > most) {
        result = ClampLayers(score / 1000);
        most = score;
        height = result;
    } else {
        result = ClampLayers(ScaleHeight(score, height, most));
    }
    for (Jetton& j : row) {
        j.target = ClampLayers(ScaleHeight(j.score, height, most));
    }
    return result;
}

// Returns the new chip's tag, or 0 when the chair or score is refused. Tags are appended to
// `removed`, which may be null and is not cleared here.
int32_t JettonRows::Add(int chair, int64_t score, int64_t nowMs, const JettonPlace& place,
                        std::vector<int32_t>* removed) {
    if (!ChairValid(chair) || score <= 0) {
        return 0;
    }
    std::deque<Jetton>& row = rows_[chair];
    Jetton j;
    j.tag = ++tagCounter_;
    j.pos = JettonPos(place, chair, static_cast<int>(row.size()));
    // The oldest chip alone has a running clock. Later chips hold 0 until they reach the front,
    // where their time is set.
    j.timeMs = row.empty() ? nowMs : 0;
    // Takes the opposite of the last chip's colour, 0 or 1, so neighbours differ.
    j.colour = row.empty() ? 0 : 1 - row.back().colour;
    j.score = score;
    // Must come before the push: the calculation treats the row as the other chips and uses an
    // empty row to spot the first one.
    j.target = CalcLayerCount(chair, score);
    row.push_back(j);
    if (row.size() > static_cast<size_t>(kMaxJettonsPerChair)) {
        if (removed != nullptr) {
            removed->push_back(row.front().tag);
        }
        row.pop_front();
        // The new front chip starts its full time now. All chips then slide one slot, including
        // the new one, which was placed one slot past the limit.
        row.front().timeMs = nowMs;
        for (Jetton& r : row) {
            r.slide = true;
        }
    }
    return j.tag;
}

// Empties the chair's row at once, whatever the chips' ages. The tag counter runs on, so later
// chips don't reuse the released tags.
void JettonRows::Release(int chair, std::vector<int32_t>* removed) {
    if (!ChairValid(chair)) {
        return;
    }
    for (const Jetton& j : rows_[chair]) {
        if (removed != nullptr) {
            removed->push_back(j.tag);
        }
    }
    rows_[chair].clear();
}

// Advances all rows by one display frame. Growth and sliding go by calls, expiry by `nowMs`, and
// each chair loses at most one chip per call.
void JettonRows::Frame(int64_t nowMs, const JettonPlace& place, std::vector<int32_t>* removed) {
    for (int chair = 0; chair < kChairs; ++chair) {
        std::deque<Jetton>& row = rows_[chair];
        if (row.empty()) {
            continue;
        }
        if (row.front().timeMs + kJettonOldestMs < nowMs) {
            if (removed != nullptr) {
                removed->push_back(row.front().tag);
            }
            row.pop_front();
            if (!row.empty()) {
                // The next chip's time counts from now, not from when it was added, so chips leave
                // one after another instead of together.
                row.front().timeMs = nowMs;
                for (Jetton& r : row) {
                    r.slide = true;
                }
            }
        }
        int index = 0;
        for (Jetton& j : row) {
            // A stack grows one layer per frame, but drops straight to its target when a rescale
            // has lowered it.
            j.height = j.height < j.target ? j.height + 1 : j.target;
            if (j.slide) {
                // The goal is worked out afresh from the current index, so another removal in
                // mid-slide just moves it one slot further.
                const float goal = JettonPos(place, chair, index).x;
                if (j.pos.x < goal) {
                    j.pos.x += kJettonSlideStep;
                    if (j.pos.x >= goal) {
                        j.pos.x = goal;
                        j.slide = false;
                    }
                } else {
                    // Also taken when the chip is already at its goal: the step goes past, the
                    // check below snaps it back and the slide ends.
                    j.pos.x -= kJettonSlideStep;
                    if (j.pos.x <= goal) {
                        j.pos.x = goal;
                        j.slide = false;
                    }
                }
            }
            ++index;
        }
    }
}

// Zero and negative scores count as one digit; 1000 gives 4.
int DecimalDigits(int64_t score) {
    int digits = 1;
    while (score >= 10) {
        score /= 10;
        ++digits;
    }
    return digits;
}

// ---- Lock-on chain -----------------------------------------------------

void BuildLockTrace(FPoint cannon, FPoint fish, std::vector<FPoint>& out) {
    // The trace runs from cannon to fish, and `LockPos` relies on that order when it takes the
    // last point as the locked position.
    out.clear();
    const float xs[2] = {cannon.x, fish.x};
    const float ys[2] = {cannon.y, fish.y};
    MathAide::BuildLinear(xs, ys, 2, out, kLockLinkStep);
}

FPoint LockPos(const std::vector<FPoint>& trace) {
    return trace.empty() ? FPoint{} : trace.back();
}

// ---- Seats -------------------------------------------------------------

int FaceNumber(int face) {
    return (face < 0 || face >= 8) ? 0 : face;
}

bool VipHasBadge(int level) {
    return level == 1 || level == 2 || level == 4;
}

FPoint BoardPlace(int chair) {
    static constexpr FPoint kBoards[kChairs] = {{280.f, 640.f}, {680.f, 640.f}, {680.f, 0.f}, {280.f, 0.f}};
    return ChairValid(chair) ? kBoards[chair] : FPoint{};
}

// Unscaled places on a 640-high layout: the same columns as `BoardPlace`, 30 units in from the
// edge. An invalid chair gets a default point.
FPoint CannonPlace(int chair) {
    static constexpr FPoint kCannons[kChairs] = {
        {280.f, 610.f}, {680.f, 610.f}, {680.f, 30.f}, {280.f, 30.f}};
    return ChairValid(chair) ? kCannons[chair] : FPoint{};
}

// ---- Touch and blade ---------------------------------------------------

TouchTake TouchBegan(TouchState& s, FPoint at, bool blade, bool lockSelect) {
    // The target follows even a touch that is refused below.
    s.target = at;
    if (!s.armed) {
        return TouchTake::Refused;
    }
    // Stays disarmed until `TouchEnded` or `SwitchCutMode` arms it again, so a second touch begun
    // meanwhile is refused.
    s.armed = false;
    if (blade) {
        s.held = false;
        // Both ends start at the touch, so the stroke has no length until the finger moves.
        s.bladeStart = at;
        s.bladeEnd = at;
        return TouchTake::Blade;
    }
    s.held = true;
    return lockSelect ? TouchTake::CannonSelectLock : TouchTake::Cannon;
}

bool TouchMoved(TouchState& s, FPoint at, bool blade, bool formation) {
    s.target = at;
    if (!blade) {
        return false;
    }
    s.bladeEnd = at;
    // During a formation the blade's end still follows the finger, but the result is false.
    return !formation;
}

void BladeHit(TouchState& s) {
    // The next stroke starts where this one hit, so the stretch already used isn't counted twice.
    s.bladeStart = s.bladeEnd;
}

void TouchEnded(TouchState& s, bool blade) {
    s.armed = true;
    s.held = false;
    if (blade) {
        s.bladeStart = FPoint{};
        s.bladeEnd = FPoint{};
    }
}

// ---- Skills ------------------------------------------------------------

SkillPress PressSkill(int skill, const SkillContext& ctx) {
    // Judges the press without touching any flag. A refusal may carry a null text, as for freezing
    // in a locked scene or locking during a formation.
    switch (skill) {
        case kSkillFrozen:
            return {!ctx.sceneLocked, nullptr};
        case kSkillLock:
            if (ctx.blade) {
                return {false, "非炮台状态不能使用锁定!"};
            }
            return {!ctx.formation, nullptr};
        case kSkillRage:
            if (ctx.blade) {
                return {false, "非炮台状态不能使用狂暴!"};
            }
            if (ctx.superShown) {
                return {false, "暴击状态不能使用狂暴!"};
            }
            return {true, nullptr};
        case kSkillTopSpeed:
            if (ctx.blade) {
                return {false, "非炮台状态不能使用极速!"};
            }
            return {true, nullptr};
        default:
            return {};
    }
}

namespace {
struct SkillRow {
    int dialTag;
    const char* button;
    const char* dial;
};
// Rows stand in skill order, since the lookups index them with skill - 1. A new skill needs its
// row at the matching place.
constexpr SkillRow kSkillRows[] = {
    {9, "image/UI/dingpin.png", "image/UI/dingpin1.png"},
    {4, "image/UI/suoding.png", "image/UI/suoding1.png"},
    {6, "image/UI/kuangbao.png", "image/UI/kuangbao1.png"},
    {8, "image/UI/jisu.png", "image/UI/jisu1.png"},
};
}  // namespace

int SkillDialTag(int skill) {
    return SkillValid(skill) ? kSkillRows[skill - 1].dialTag : 0;
}

// The reverse of `SkillDialTag`: tag 6 gives the rage skill. An unknown tag gives 0, which
// `SkillEnd` ignores.
int SkillFromDialTag(int tag) {
    for (int s = kSkillFrozen; s <= kSkillTopSpeed; ++s) {
        if (kSkillRows[s - 1].dialTag == tag) {
            return s;
        }
    }
    return 0;
}

const char* SkillButtonPicture(int skill) {
    return SkillValid(skill) ? kSkillRows[skill - 1].button : nullptr;
}
const char* SkillDialPicture(int skill) {
    return SkillValid(skill) ? kSkillRows[skill - 1].dial : nullptr;
}

void SkillStart(int skill, bool cannonMode, SkillFlags& flags) {
    switch (skill) {
        case kSkillFrozen:
            flags.sendFrozen = true;
            break;
        case kSkillLock:
            flags.lockSelect = true;
            flags.lockState = true;
            break;
        case kSkillRage:
            flags.tripleFire = true;
            break;
        case kSkillTopSpeed:
            if (cannonMode) {
                flags.fastFire = true;
            }
            break;
        default:
            break;
    }
}

// Takes the dial's tag, not the skill number. Freezing has no case here, so the end of its dial
// leaves the flags as they are.
void SkillEnd(int dialTag, SkillFlags& flags) {
    switch (SkillFromDialTag(dialTag)) {
        case kSkillRage:
            flags.tripleFire = false;
            break;
        case kSkillTopSpeed:
            flags.fastFire = false;
            break;
        case kSkillLock:
            flags.lockSelect = false;
            flags.lockState = false;
            break;
        default:
            break;
    }
}

// Flips auto fire and hands back the button's new picture. On refusal neither the flag nor
// `*picture` is touched.
const char* ToggleAutoFire(bool blade, SkillFlags& flags, const char** picture) {
    if (blade) {
        return "请先切换回炮台状态再使用!";
    }
    flags.autoFire = !flags.autoFire;
    if (picture != nullptr) {
        *picture = flags.autoFire ? "image/UI/shoudong.png" : "image/UI/zidong.png";
    }
    return nullptr;
}

const char* CutModeRefusal(int bulletKind) {
    return bulletKind < 4 ? nullptr : "能量炮状态不能切换操作方式!";
}

const char* CannonLevelRefusal(int bulletKind) {
    return bulletKind < 4 ? nullptr : "能量炮状态不能升级炮台!";
}

// Returns the new fire model: 1 goes to 0, anything else to 1. Going to 0 leaves touch and flags
// alone; going to 1 resets the touch and stops auto fire, fast fire and locking.
int SwitchCutMode(int fireModel, TouchState& touch, SkillFlags& flags, const char** picture,
                  bool* autoFireOff) {
    // Written first, so the caller can read it on either path; true means auto fire was on and its
    // button needs updating.
    if (autoFireOff != nullptr) {
        *autoFireOff = false;
    }
    if (fireModel == 1) {
        if (picture != nullptr) {
            *picture = "image/UI/huayu.png";
        }
        return 0;
    }
    if (flags.autoFire) {
        flags.autoFire = false;
        if (autoFireOff != nullptr) {
            *autoFireOff = true;
        }
    }
    // A touch held during the switch would otherwise leave the state disarmed and the next touch
    // refused.
    touch.armed = true;
    touch.held = false;
    flags.fastFire = false;
    flags.lockSelect = false;
    flags.lockState = false;
    if (picture != nullptr) {
        *picture = "image/UI/fapao.png";
    }
    return 1;
}

// ---- In-game controls --------------------------------------------------

namespace {
constexpr ControlSpec kControls[] = {
    {Control::Recharge, "image/UI/cz.png", "onClickCz", 0, 1, true},
    {Control::AutoFire, "image/UI/zidong.png", "onClickShoudong", 0, 2, true},
    {Control::Blade, "image/UI/huayu.png", "onClickCutMode", 0, 3, true},
    {Control::Lock, "image/UI/suoding.png", "onClickLockfish", 3, 4, true},
    {Control::Frozen, "image/UI/dingpin.png", "onClickDingp", 4, 4, true},
    {Control::TopSpeed, "image/UI/jisu.png", "onClickJisu", 8, 1, true},
    {Control::Rage, "image/UI/kuangbao.png", "onClickKuangbao", 8, 2, true},
    {Control::More, "image/UI/btMore.png", "onClickMore", 8, 3, true},
    {Control::Rank, "image/Rank/btRank.png", "onClickRank", 6, 3, false},
    {Control::Bank, "image/UI/bank.png", "onClickBank", 5, 3, false},
    {Control::Back, "image/UI/fanhui.png", "onClickQuite", 7, 3, false},
    {Control::Gift, "image/UI/lingqu.png", "menuRequestGift", 8, 7, false},
};
// Checks the number of rows, not their order. `ControlInfo` indexes by the enum's value, so rows
// must follow the enum, and `Control::Count` must not be passed to it.
static_assert(sizeof(kControls) / sizeof(kControls[0]) == static_cast<size_t>(Control::Count));
}  // namespace

const ControlSpec& ControlInfo(Control c) {
    return kControls[static_cast<int>(c)];
}

// Offsets from the window's edges and middle scale with `k`, while `w` and `h` are used as given.
// In a 1280 by 720 window with k = 1, the recharge button lands at (50, 450).
FPoint ControlPlace(Control c, float w, float h, float k) {
    const float mid = h / 2.f;
    switch (c) {
        case Control::Recharge:
            return {50.f * k, mid + 90.f * k};
        case Control::AutoFire:
            return {50.f * k, mid};
        case Control::Blade:
            return {50.f * k, mid - 90.f * k};
        case Control::Lock:
            return {w / 2.f - 50.f * k, 55.f * k};
        case Control::Frozen:
            return {w / 2.f + 50.f * k, 55.f * k};
        case Control::TopSpeed:
            return {w - 50.f * k, mid + 80.f * k};
        case Control::Rage:
            return {w - 50.f * k, mid};
        case Control::More:
            return {w - 50.f * k, mid - 80.f * k};
        // Back, rank and bank, which `ToggleMore` opens, stand 130, 210 and 290 units from the
        // right edge, in a row beside the More button.
        case Control::Rank:
            return {w - 210.f * k, mid - 80.f * k};
        case Control::Bank:
            return {w - 290.f * k, mid - 80.f * k};
        case Control::Back:
            return {w - 130.f * k, mid - 76.f * k};
        case Control::Gift:
            return {w - 50.f * k, h - 160.f * k};
        case Control::Count:
            break;
    }
    return {};
}

bool ControlShownAtStart(Control c, bool restricted) {
    if (c == Control::Recharge && restricted) {
        return false;
    }
    return ControlInfo(c).shownAtStart;
}

void ToggleMore(MoreState& s, bool restricted) {
    s.rank = !s.rank;
    s.back = !s.back;
    // Restricted forces the bank button closed instead of flipping it, so one already open goes
    // away too.
    s.bank = restricted ? false : !s.bank;
}

const char* BankRefusal(int serverType) {
    return serverType == kBankServerType ? nullptr : "非财富房间禁止使用银行!";
}

const char* GiftRequest(int64_t nowSec, int64_t* lastSec) {
    // A stored 0 means no request yet. A refused press leaves the stored time alone, so pressing
    // again doesn't lengthen the wait, and a press exactly `kGiftRequestSeconds` later is
    // accepted. `lastSec` must not be null.
    if (*lastSec != 0 && nowSec - *lastSec < kGiftRequestSeconds) {
        return "您领取操作过于频繁,请稍后再尝试!";
    }
    *lastSec = nowSec;
    return nullptr;
}

const char* RankRefusal(bool enabled) {
    return enabled ? nullptr : "本房间未开启排行榜功能!";
}

}  // namespace playrules
