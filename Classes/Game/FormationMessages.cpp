// The game manager's handlers of the formation wave (a new background and a
// whole formation of fish held back until it has arrived) and of the circle
// burst (rings of one kind leaving a centre, their paths built by the path
// worker).
#include <cstring>
#include <memory>

#include "Game/CMD_Fish.h"
#include "Game/CannonManager.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/FormationRules.h"
#include "Game/GameManager.h"
#include "Game/GameScene.h"
#include "Game/SceneTrace.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace {

constexpr const char* kTag = "GameManager";
// Formation 1's fish of this kind swim turned over in the normal view.
constexpr FishKind kFlippedKindOfFormation1 = 19;
// One past the last kind that has a path table (0 to 5), so FormationTable gives nullptr for it
// and its paths are computed instead.
constexpr int kRingFormation = 6;

// Kinds count from 0 while the table names count from 1, so kind 2 gets scene_kind_3_trace_. The
// nullptr for other kinds is what lets OnSubSwitchScene go on to the ring formation.
const scenetrace::TracePath* FormationTable(int kind) {
    switch (kind) {
        case 0:
            return scene_kind_1_trace_;
        case 1:
            return scene_kind_2_trace_;
        case 2:
            return scene_kind_3_trace_;
        case 3:
            return scene_kind_4_trace_;
        case 4:
            return scene_kind_5_trace_;
        case 5:
            return scene_kind_6_trace_;
        default:
            return nullptr;
    }
}

}  // namespace

// An unreadable record returns false before any state changes. After that the scene switch starts
// first and the fish are placed second, so a kind with neither table nor ring still switches the
// scene, just without fish.
bool CGameManager::OnSubSwitchScene(const void* data, uint16_t size) {
    CMD_S_SwitchScene record;
    if (!gamecmd::ReadRecord(data, size, &record)) {
        return false;
    }
    SetFormation(true);
    m_pCannonManager->bShowSpecialScene(false);
    m_pGameScene->SetSwitchSceneStyle();
    m_pCannonManager->m_bLockSelect = false;
    SetLockFishState(false);
    m_nSceneKind = record.scene_kind;
    if (const scenetrace::TracePath* table = FormationTable(record.scene_kind)) {
        const int expected = scenetrace::kCounts[record.scene_kind];
        // The table holds one path per fish, and placeTableFormation walks table and record with
        // the same index up to this count, so the two must agree exactly.
        if (record.fish_count != expected) {
            ENG_LOGW(kTag, "formation %d with %d fish instead of %d: no fish", record.scene_kind,
                     record.fish_count, expected);
            return false;
        }
        placeTableFormation(record, table);
    } else if (record.scene_kind == kRingFormation) {
        placeRingFormation(record);
    }
    ENG_LOGD(kTag, "CGameManager： 未处理消息5");
    return true;
}

// Fish i of the record swims path i of the table. A fish that can't be created is skipped without
// shifting the others: if fish 4 fails, fish 5 still takes path 5.
void CGameManager::placeTableFormation(const CMD_S_SwitchScene& record,
                                       const std::vector<FPointAngle>* table) {
    const int kind = record.scene_kind;
    const int count = scenetrace::kCounts[kind];
    for (int i = 0; i < count; ++i) {
        const FishKind fishKind = record.fish_kind[i];
        // The kind comes from the message and indexes m_nFishMultiple, so it is checked before the
        // lookup.
        CFish* fish = IsFishKind(fishKind)
                          ? ActiveConfiguredFish(fishKind, record.fish_id[i], m_nFishMultiple[fishKind])
                          : nullptr;
        if (fish == nullptr) {
            continue;
        }
        fish->m_nBezier = 0;
        fish->SetSharedPath(&table[i]);  // the tables live as long as the process
        if (kind == 0 && fishKind == kFlippedKindOfFormation1 && !m_bRotated) {
            fish->setFlipY(true);
        }
        if (kind == 1) {
            // The small fish come first in the table, each with its own stop index; the fish after
            // them share a single one.
            if (i < scenetrace::kKind2SmallCount) {
                fish->SetFishStop(static_cast<unsigned>(scene_kind_2_small_fish_stop_index_[i]),
                                  static_cast<unsigned>(scene_kind_2_small_fish_stop_count_));
            } else {
                fish->SetFishStop(static_cast<unsigned>(scene_kind_2_big_fish_stop_index_),
                                  static_cast<unsigned>(scene_kind_2_big_fish_stop_count_));
            }
        }
        holdFormationFish(fish);
    }
}

void CGameManager::placeRingFormation(const CMD_S_SwitchScene& record) {
    const eng::Size win = eng::Director::shared().getWinSize();
    // Ratio of the window's area to the game space's area. A window twice as wide and twice as
    // high makes the step four times as long.
    const float sxy = win.width * win.height / gamecmd::kGameSpaceArea;
    const float step = static_cast<float>(record.ring_speed) * sxy;
    const int delay = formation::DelaySteps(record.ring_interval, formation::kRingDefaultDelay);
    formation::RingPoints rings;
    formation::BuildRingPoints(win.width, win.height, &rings);
    // Fish of one ring point share one path, built once; each fish keeps it alive.
    std::shared_ptr<const std::vector<FPointAngle>> paths[formation::kRingSlotCount];
    const int count = gamecmd::ClampCount(record.fish_count, gamecmd::kMaxSceneFish);
    int slot = -1;  // the fish before: none yet, its path is the empty one
    for (int i = 0; i < count; ++i) {
        const FishKind kind = record.fish_kind[i];
        const int own = formation::RingSlot(kind, i);
        // A negative result means the fish has no slot of its own and follows the one before it:
        // results 0, -1, -1 put three fish on slot 0. The slot is updated before the kind check,
        // so a skipped fish can still set it for those after it.
        if (own >= 0) {
            slot = own;
        }
        if (!IsFishKind(kind)) {
            continue;
        }
        CFish* fish = m_pFishManager->activeFish(kind, record.fish_id[i], m_nFishMultiple[kind], step,
                                                 m_fFishWidth[kind], m_fFishHeight[kind], m_fFishSize[kind]);
        if (fish == nullptr) {
            continue;
        }
        fish->m_nBezier = 0;
        fish->m_nWait = formation::RingWait(kind, delay);
        fish->m_bWait = true;
        if (slot < 0) {
            fish->SetPath({});
            holdFormationFish(fish);
            continue;
        }
        // Built when the first fish needs this slot. Sharing works because step is the same for
        // the whole formation, so the path depends on the slot alone.
        if (paths[slot] == nullptr) {
            auto path = std::make_shared<std::vector<FPointAngle>>();
            formation::BuildRingPath(rings.inner[slot], rings.outer[slot], step, *path);
            paths[slot] = std::move(path);
        }
        fish->SetSharedPath(paths[slot]);
        holdFormationFish(fish);
    }
}

// The path must be set before this call, because the start position is read from its first point.
// With an empty path the fish keeps the position it had.
void CGameManager::holdFormationFish(CFish* fish) {
    fish->m_bLive = true;
    fish->m_eStatus = FISH_STATUS_SWIMMING;
    if (!fish->m_Path.empty()) {
        fish->setPosition(fish->m_Path.front().x, fish->m_Path.front().y);
    }
    m_pGameScene->AddWaitingFish(fish);
}

// Fish i swims from point i of a small ring around the centre to point i of a large one. Unlike
// the formation fish, these don't go through holdFormationFish; their end points are queued for
// path building.
bool CGameManager::OnSubBuildCircleFishTrace(const void* data, uint16_t size) {
    CMD_S_BuildCircleFishTrace record;
    if (!gamecmd::ReadRecord(data, size, &record)) {
        return false;
    }
    m_pCannonManager->bShowSpecialScene(false);
    const eng::Size win = eng::Director::shared().getWinSize();
    // The centre arrives in game space and is scaled per axis, so half the game width lands on
    // half the window width.
    const float cx = record.center_x * win.width / gamecmd::kGameSpaceWidth;
    const float cy = record.center_y * win.height / gamecmd::kGameSpaceHeight;
    const float sxy = win.width * win.height / gamecmd::kGameSpaceArea;
    const int delay = formation::DelaySteps(record.interval, formation::kBurstDefaultDelay);
    FPoint inner[formation::kBurstRingSize];
    FPoint outer[formation::kBurstRingSize];
    MathAide::BuildCircle(cx, cy, formation::kInnerRadius * win.height / gamecmd::kGameSpaceHeight, inner,
                          formation::kBurstRingSize);
    MathAide::BuildCircle(cx, cy, win.width, outer, formation::kBurstRingSize);
    const FishKind kind = record.fish_kind;
    // Checked before the kind indexes the multiple and size tables. The dropped burst still
    // returns true, so it counts as handled.
    if (!IsFishKind(kind)) {
        ENG_LOGW(kTag, "circle burst dropped: kind %d", kind);
        return true;
    }
    const float step = static_cast<float>(record.speed) * sxy;
    const int count = gamecmd::ClampCount(record.fish_count, gamecmd::kMaxCircleFish);
    for (int i = 0; i < count; ++i) {
        CFish* fish = m_pFishManager->activeFish(kind, record.fish_id[i], m_nFishMultiple[kind], step,
                                                 m_fFishWidth[kind], m_fFishHeight[kind], m_fFishSize[kind]);
        if (fish == nullptr) {
            continue;
        }
        fish->m_nWait = formation::BurstWait(i, delay);
        fish->m_bWait = true;
        // red_fish counts from 1: the value 3 marks the fish with i == 2, and 0 or less marks
        // none.
        if (record.red_fish > 0 && record.red_fish == i + 1) {
            fish->SetRedFish(true);
        }
        fish->m_nBezier = 0;
        // Past a full ring the index wraps, so fish kBurstRingSize starts again at point 0 and
        // follows the same line as fish 0.
        const FPoint& from = inner[i % formation::kBurstRingSize];
        const FPoint& to = outer[i % formation::kBurstRingSize];
        FishTraceInfo info;
        // The start point fills the first two of the three points, so the fish heads straight for
        // the outer point with no bend between.
        info.x[0] = info.x[1] = from.x;
        info.x[2] = to.x;
        info.y[0] = info.y[1] = from.y;
        info.y[2] = to.y;
        info.count = 3;
        info.bezier = 0;
        info.speed = step;
        QueueTrace(fish, info);
    }
    return true;
}
