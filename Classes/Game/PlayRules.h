// The numbers behind the game's play layers, apart from any node: the coin
// groups of a catch, the chip stacks beside each seat, the lock-on chain,
// the seat pictures, the touch and blade stroke, the skills with their
// refusals and dials, and the in-game controls' buttons.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "Game/MathAide.h"

namespace playrules {

inline constexpr int kChairs = 4;
inline bool ChairValid(int chair) {
    return chair >= 0 && chair < kChairs;
}
// Chairs 0 and 1 sit at the top of the playfield, turned by 180 degrees.
inline bool TopChair(int chair) {
    return chair == 0 || chair == 1;
}

// ---- Coins -------------------------------------------------------------
inline constexpr int kMaxTensCoins = 10;
// One coin per ten of the score (at most ten), then one per unit left.
int CoinTensCount(int64_t score);
int CoinUnitsCount(int64_t score);
// The places of a group of n coins of width w around the fish point: at
// most two rows of five.
void CoinGroupLayout(FPoint at, int n, float w, std::vector<FPoint>& out);

// ---- Chip stacks -------------------------------------------------------
inline constexpr int kMaxJettonsPerChair = 3;
inline constexpr int kJettonMinLayers = 1;
inline constexpr int kJettonMaxLayers = 62;
inline constexpr int64_t kJettonOldestMs = 4000;
inline constexpr float kJettonSlideStep = 2.5f;

struct Jetton {
    bool slide = false;
    FPoint pos;
    int64_t timeMs = 0;  // when it became the chair's oldest; 0 while not
    int32_t height = 0;
    int32_t target = 0;
    int32_t colour = 0;
    int64_t score = 0;
    int32_t tag = 0;
};

// Where a chair's stacks stand: its cannon x, the screen scale and the
// window height.
struct JettonPlace {
    float cannonX[kChairs] = {280.f, 680.f, 680.f, 280.f};
    float scale = 1.f;
    float winH = 640.f;
};
FPoint JettonPos(const JettonPlace& place, int chair, int index);

// The rows of stacks of the four chairs, oldest first. Removed tags are
// handed back so the layer can drop their nodes.
class JettonRows {
public:
    // Returns the new stack's tag, or 0 when the add is ignored.
    int32_t Add(int chair, int64_t score, int64_t nowMs, const JettonPlace& place,
                std::vector<int32_t>* removed);
    void Release(int chair, std::vector<int32_t>* removed);
    void Frame(int64_t nowMs, const JettonPlace& place, std::vector<int32_t>* removed);
    const std::deque<Jetton>& Row(int chair) const { return rows_[ChairValid(chair) ? chair : 0]; }
    // The target height of a new stack; re-scales the chair's others.
    int32_t CalcLayerCount(int chair, int64_t score);
    void Reset() { tagCounter_ = 0; }

private:
    int32_t tagCounter_ = 0;
    std::deque<Jetton> rows_[kChairs];
};

// The number of decimal digits of a (non-negative) score.
int DecimalDigits(int64_t score);

// ---- Lock-on chain -----------------------------------------------------
inline constexpr float kLockLinkStep = 64.f;
inline constexpr int kLockMaxLinks = 100;
inline constexpr int kLockTagsPerChair = 100;
void BuildLockTrace(FPoint cannon, FPoint fish, std::vector<FPoint>& out);
FPoint LockPos(const std::vector<FPoint>& trace);

// ---- Seats -------------------------------------------------------------
// The face picture for a face number (numbers 8 and above give 0).
int FaceNumber(int face);
// The VIP levels that have their own badge; others keep the earlier one.
bool VipHasBadge(int level);
// The board's design place of a chair (960 x 640).
FPoint BoardPlace(int chair);
FPoint CannonPlace(int chair);

// ---- Touch and blade ---------------------------------------------------
struct TouchState {
    bool armed = false;  // set by the seat's entry effect and every touch end
    bool held = false;
    FPoint target;
    FPoint bladeStart;
    FPoint bladeEnd;
};
enum class TouchTake { Refused, Blade, Cannon, CannonSelectLock };
TouchTake TouchBegan(TouchState& s, FPoint at, bool blade, bool lockSelect);
// True when the segment is to be tested against the fish.
bool TouchMoved(TouchState& s, FPoint at, bool blade, bool formation);
// After a segment hit a fish the next one starts at the finger.
void BladeHit(TouchState& s);
void TouchEnded(TouchState& s, bool blade);

// ---- Skills ------------------------------------------------------------
enum Skill : int { kSkillFrozen = 1, kSkillLock = 2, kSkillRage = 3, kSkillTopSpeed = 4 };
inline bool SkillValid(int skill) {
    return skill >= kSkillFrozen && skill <= kSkillTopSpeed;
}

struct SkillContext {
    bool blade = false;        // the local chair is in blade mode
    bool sceneLocked = false;  // all fish held during a scene switch
    bool formation = false;    // a formation is on
    bool superShown = false;   // the local chair's super state is shown
};
// What pressing a skill button does: send the request, or not (with a
// toast text or silently).
struct SkillPress {
    bool send = false;
    const char* toast = nullptr;
};
SkillPress PressSkill(int skill, const SkillContext& ctx);

struct SkillFlags {
    bool autoFire = false;
    bool fastFire = false;
    bool lockSelect = false;
    bool tripleFire = false;
    bool lockState = false;   // the game manager's lock-on state
    bool sendFrozen = false;  // the frozen request is due
};
int SkillDialTag(int skill);
int SkillFromDialTag(int tag);
const char* SkillButtonPicture(int skill);
const char* SkillDialPicture(int skill);
void SkillStart(int skill, bool cannonMode, SkillFlags& flags);
void SkillEnd(int dialTag, SkillFlags& flags);

// Auto fire: toggles in cannon mode; in blade mode the toast and no change.
// Returns the toast, or null with `picture` set to the button's new picture.
const char* ToggleAutoFire(bool blade, SkillFlags& flags, const char** picture);

// The mode button: the switch request leaves while the bullet kind is below 4.
const char* CutModeRefusal(int bulletKind);
const char* CannonLevelRefusal(int bulletKind);
// The server's switch for the local chair: the new fire model (0 cannon,
// 1 blade) with the flags it clears and the button's picture.
int SwitchCutMode(int fireModel, TouchState& touch, SkillFlags& flags, const char** picture,
                  bool* autoFireOff);

// ---- In-game controls --------------------------------------------------
enum class Control {
    Recharge,
    AutoFire,
    Blade,
    Lock,
    Frozen,
    TopSpeed,
    Rage,
    More,
    Rank,
    Bank,
    Back,
    Gift,
    Count
};
struct ControlSpec {
    Control id;
    const char* picture;
    const char* handler;
    int focusRow, focusCol;
    bool shownAtStart;
};
const ControlSpec& ControlInfo(Control c);
// The button's place for window W x H at screen scale k.
FPoint ControlPlace(Control c, float w, float h, float k);
bool ControlShownAtStart(Control c, bool restricted);

struct MoreState {
    bool rank = false, bank = false, back = false;
};
void ToggleMore(MoreState& s, bool restricted);

inline constexpr int kBankServerType = 2;
const char* BankRefusal(int serverType);
inline constexpr int64_t kGiftRequestSeconds = 10;
// Null when a gift request may leave now (and `lastSec` becomes now).
const char* GiftRequest(int64_t nowSec, int64_t* lastSec);
const char* RankRefusal(bool enabled);

inline constexpr const char* kQuitText = "您确定要退出房间吗?";

}  // namespace playrules
