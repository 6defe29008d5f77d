/*
 * Keeps the list of fish in play, steps them, finds what bullets, nets and blades hit, and answers
 * questions about what is on screen. m_Fishes holds one reference per fish in the order they were
 * added, and that order decides which of several overlapping fish is hit. Each step runs OnFrame,
 * which moves the fish and flushes the DEAD ones; PrepareBulletTests may then ask for a grid,
 * built by the first bullet or net test. Whatever changes the list drops that grid, since it holds
 * plain fish pointers. Catches and sweeps arrive by fish id and are passed on to CFish and the
 * game's hooks.
 */
#include "Game/FishManager.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Common/AutoScreenSize.h"
#include "Game/Bullet.h"
#include "Game/CMD_Fish.h"
#include "Game/Fish.h"
#include "Game/GameArt.h"
#include "Game/GameManager.h"
#include "Platform/GameSoundManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Animation.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace {

constexpr const char* kTag = "FishManager";
constexpr float kPi = 3.14159265358979f;

// Both ends of the range are included: 200 to 220 makes 21 frames, 0.84 seconds at
// kBoomFrameSeconds.
struct BoomAnimation {
    const char* name;
    const char* format;
    int first;
    int last;
};
constexpr BoomAnimation kBooms[] = {{"boomeffect_1", "image/effects/effect_2/Effect%d.png", 200, 220},
                                    {"boomeffect_2", "image/effects/effect_1/Effect%d.png", 100, 121}};
constexpr float kBoomFrameSeconds = 0.04f;

eng::Size WinSize() {
    return eng::Director::shared().getWinSize();
}

// On success the fish carries only an autoreleased reference, so it has to be retained, as addFish
// does, before the pool is drained. On failure the reference from new is given back here.
template <class T>
T* MakeFish(FishKind kind, int id, int multiple, float speed, float width, float height, float size) {
    T* fish = new T();
    if (!fish->initFish(kind, id, multiple, speed, width, height, size)) {
        fish->release();
        return nullptr;
    }
    fish->autorelease();
    return fish;
}

}  // namespace

CFishManager* CFishManager::fishManager() {
    return eng::makeAutoreleased<CFishManager>();
}

bool CFishManager::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    // The cache is shared, so a second manager finds the names and skips the loading. Images that
    // fail to load are left out; if none load, the name stays unregistered and CFish::CatchFish
    // finds no explosion to play.
    for (const BoomAnimation& boom : kBooms) {
        if (eng::AnimationCache::getInstance().getAnimation(boom.name) != nullptr) {
            continue;
        }
        std::vector<eng::SpriteFrame*> frames;
        for (int i = boom.first; i <= boom.last; ++i) {
            eng::Texture* texture =
                eng::TextureCache::getInstance().addImage(gameart::Format(boom.format, i));
            if (texture == nullptr) {
                continue;
            }
            const eng::Size size = texture->getContentSize();
            frames.push_back(
                eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, size.width, size.height)));
        }
        if (!frames.empty()) {
            eng::AnimationCache::getInstance().addAnimation(
                eng::Animation::createWithSpriteFrames(frames, kBoomFrameSeconds), boom.name);
        }
    }
    // File numbers 10 to 17 belong to kinds 9 to 16, the range PlayFishEffect accepts. The
    // destructor releases the same sixteen files, so the three places have to change together.
    for (int kind = 10; kind <= 17; ++kind) {
        for (int n = 1; n <= 2; ++n) {
            GameSoundManager::GetSoundManager()->initEffectResources(
                gameart::Format("Sounds/effect/fish%d_%d.mp3", kind, n).c_str());
        }
    }
    return true;
}

// Gives back the references taken by addFish; the layer's own hold on its children is separate.
CFishManager::~CFishManager() {
    for (CFish* fish : m_Fishes) {
        fish->release();
    }
    m_Fishes.clear();
    for (int kind = 10; kind <= 17; ++kind) {
        for (int n = 1; n <= 2; ++n) {
            GameSoundManager::GetSoundManager()->releaseSoundsResources(
                gameart::Format("Sounds/effect/fish%d_%d.mp3", kind, n).c_str());
        }
    }
}

// Picks the class by kind; the first matching test wins. The result is not in the list yet and is
// still DEAD, so the caller sets its path and status and then passes it to addFish.
CFish* CFishManager::activeFish(FishKind kind, int id, int multiple, float speed, float width, float height,
                                float size) {
    if (!IsFishKind(kind)) {
        return nullptr;
    }
    CFish* fish;
    if (IsBossFishKind(kind)) {
        fish = MakeFish<CFishQX>(kind, id, multiple, speed, width, height, size);
    } else if (kind == FISH_KIND_SCREEN_BOMB) {
        fish = MakeFish<CFish24>(kind, id, multiple, speed, width, height, size);
    } else if (IsDishFishKind(kind)) {
        fish = MakeFish<CFishSanSi>(kind, id, multiple, speed, width, height, size);
    } else if (IsKingFishKind(kind)) {
        fish = MakeFish<CFishKing>(kind, id, multiple, speed, width, height, size);
    } else {
        fish = MakeFish<CFish>(kind, id, multiple, speed, width, height, size);
    }
    if (fish != nullptr) {
        fish->setScale(static_cast<float>(CAutoScreenSize::init()->m_dUniformScale));
    }
    return fish;
}

// The list's reference is taken before the fish leaves a former parent, so losing that parent
// cannot destroy it. Passing false there keeps its actions running. The list is not searched for
// duplicates, so a fish may be added only once.
void CFishManager::addFish(CFish* fish) {
    if (fish == nullptr) {
        return;
    }
    ENG_LOGV(kTag, "ADDING......FISH......");
    fish->retain();
    m_Fishes.push_back(fish);
    if (fish->getParent() != nullptr) {
        fish->removeFromParentAndCleanup(false);
    }
    addChild(fish);
    // The grid no longer matches the list. Until PrepareBulletTests is called again, hit tests
    // walk the whole list instead.
    m_bPrepared = false;
    m_bPrepareWanted = false;
}

// Erasing keeps the order of the rest but invalidates iterators, so this must not be called from
// inside a loop over m_Fishes. A fish that is not listed is ignored.
void CFishManager::removeFish(CFish* fish) {
    auto it = std::find(m_Fishes.begin(), m_Fishes.end(), fish);
    if (it == m_Fishes.end()) {
        return;
    }
    m_Fishes.erase(it);
    fish->removeFromParent();
    fish->release();
    m_bPrepared = false;
    m_bPrepareWanted = false;
}

// Returns the first match in list order. A DEAD fish that has not been flushed yet is still found.
CFish* CFishManager::GetFish(int id) const {
    for (CFish* fish : m_Fishes) {
        if (fish->m_nFishID == id) {
            return fish;
        }
    }
    return nullptr;
}

// Each fish is marked DEAD before its release, so that code still holding a reference sees that it
// is gone from play.
void CFishManager::ClearAllFish() {
    for (CFish* fish : m_Fishes) {
        fish->setVisible(false);
        fish->m_eStatus = FISH_STATUS_DEAD;
        fish->removeFromParent();
        fish->release();
    }
    m_Fishes.clear();
    m_bPrepared = false;
    m_bPrepareWanted = false;
}

// A fishId of 0 means no lock. The chair test also drops INVALID_GAME_CHAIR, which would otherwise
// index outside the arrays.
void CFishManager::SetLockTarget(uint16_t chair, int fishId, FishKind kind) {
    if (!IsGameChair(chair)) {
        return;
    }
    m_nLockFishId[chair] = fishId;
    m_nLockFishKind[chair] = kind;
}

// The border itself counts as outside. The answer is the same whether y runs up or down, so path
// points and node positions can both be passed.
bool CFishManager::InsideScreen(FPoint p) const {
    const eng::Size win = WinSize();
    return p.x > 0.f && p.x < win.width && p.y > 0.f && p.y < win.height;
}

// Moves every fish, updates the lock traces and flushes, in that order. The grid is dropped at the
// start because its boxes describe the positions before the move.
void CFishManager::OnFrame(float dt, bool sceneLock) {
    ENG_LOGV(kTag, "FishMaxCount: %d", static_cast<int>(m_Fishes.size()));
    m_bPrepared = false;
    CGameManager* game = CGameManager::GetInstance();
    CGamePlayHooks* hooks = game != nullptr ? &game->Hooks() : nullptr;
    const uint16_t me = game != nullptr ? game->GetMeChairID() : INVALID_GAME_CHAIR;
    bool wantTarget = false;
    for (CFish* fish : m_Fishes) {
        fish->OnFrame(dt, sceneLock);
        for (uint16_t chair = 0; chair < GAME_CHAIR_COUNT; ++chair) {
            if (m_nLockFishId[chair] == 0 || m_nLockFishId[chair] != fish->m_nFishID) {
                continue;
            }
            const FPoint at{fish->getPositionX(), fish->getPositionY()};
            // A lock holds only while its fish is alive and on screen. Leaving the screen clears
            // it just as dying does.
            if (fish->m_eStatus != FISH_STATUS_DEAD && fish->m_eStatus != FISH_STATUS_DYING &&
                InsideScreen(at)) {
                if (hooks != nullptr) {
                    hooks->UpdateLockTrace(chair, at.x, at.y);
                }
                fish->setOpacity(200);
            } else {
                if (hooks != nullptr) {
                    hooks->ClearLockTrace(chair);
                }
                m_nLockFishId[chair] = 0;
                m_nLockFishKind[chair] = FISH_KIND_NONE;
                // Only the local chair gets a new target by itself; other chairs merely lose
                // theirs. The choice is put off until after the loop, when all fish have moved and
                // the DEAD ones are gone.
                wantTarget = wantTarget || chair == me;
            }
        }
        if (fish->m_eStatus == FISH_STATUS_DEAD) {
            m_bNeedsFlush = true;
        }
    }
    flush();
    if (wantTarget && IsGameChair(me)) {
        FishKind kind = FISH_KIND_NONE;
        const int id = LockFish(&kind, 0, FISH_KIND_NONE);
        SetLockTarget(me, id, id == 0 ? FISH_KIND_NONE : kind);
    }
}

// Packs the survivors to the front in place: A, dead, B, C becomes A, B, C. Since kept never
// passes the reading position, no unread entry is overwritten, and the list order stays the same.
void CFishManager::flush() {
    if (!m_bNeedsFlush) {
        return;
    }
    m_bNeedsFlush = false;
    size_t kept = 0;
    for (CFish* fish : m_Fishes) {
        if (fish->m_eStatus == FISH_STATUS_DEAD) {
            fish->setVisible(false);
            fish->removeFromParent();
            fish->release();
        } else {
            m_Fishes[kept++] = fish;
        }
    }
    m_Fishes.resize(kept);
    // The grid may still point at fish just released, so it must not be used again.
    m_bPrepared = false;
    m_bPrepareWanted = false;
}

// ---------------------------------------------------------------- hit tests

void CFishManager::PrepareBulletTests() {
    // Built when the first bullet asks, so a step without bullets pays nothing.
    m_bPrepared = false;
    // Any other walk mode leaves both flags false, which sends BulletHitAt and NetHitTest to the
    // walk over the whole list.
    m_bPrepareWanted = m_eHitWalk == FishHitWalk::Grid;
}

// Takes a snapshot of the hittable fish and sorts it into cells by counting. m_HitEntries follows
// list order, and m_CellStart and m_CellEntries say which entries touch each cell. It is valid
// only until fish move or the list changes.
void CFishManager::buildGrid() {
    m_bPrepareWanted = false;
    m_bPrepared = true;
    m_HitEntries.clear();
    ensureGrid();
    for (CFish* fish : m_Fishes) {
        if (!fish->IsHittable()) {
            continue;
        }
        // Waiting fish are recorded with a flag instead of being left out: bullets pass them by,
        // but the net test does not look at waiting.
        HitEntry entry{fish, fish->HitBox(), 0.f, 0.f, 0.f, 0.f, fish->m_nFishID, fish->m_nWait > 0};
        const FPoint c[4] = {entry.box.Corner(0), entry.box.Corner(1), entry.box.Corner(2),
                             entry.box.Corner(3)};
        entry.minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
        entry.maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
        entry.minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
        entry.maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
        if (!(entry.minX <= entry.maxX && entry.minY <= entry.maxY)) {
            continue;  // a box that is not a number covers nothing
        }
        m_HitEntries.push_back(entry);
    }
    // Counted first, then filled in list order: one block for every cell.
    auto cells = [this](const HitEntry& entry, auto&& visit) {
        // An entry goes into each cell its upright bounds touch. With cells of 100, bounds from x
        // 130 to 310 cover columns 1 to 3. Clamping puts parts beyond the window into the border
        // cells, where lookups of outside points end up too.
        const int x0 = std::clamp(static_cast<int>(std::floor(entry.minX / m_fCellSize)), 0, m_nGridCols - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor(entry.maxX / m_fCellSize)), 0, m_nGridCols - 1);
        const int y0 = std::clamp(static_cast<int>(std::floor(entry.minY / m_fCellSize)), 0, m_nGridRows - 1);
        const int y1 = std::clamp(static_cast<int>(std::floor(entry.maxY / m_fCellSize)), 0, m_nGridRows - 1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                visit(static_cast<size_t>(y * m_nGridCols + x));
            }
        }
    };
    // Needed on each build, because ensureGrid clears the counts only when the grid size changes.
    std::fill(m_CellStart.begin(), m_CellStart.end(), 0u);
    for (const HitEntry& entry : m_HitEntries) {
        // Counting one place higher makes the running sum below give start positions. Cells with
        // 2, 0 and 1 entries give 0, 2, 0, 1, and then 0, 2, 2, 3: cell 0 owns places 0 and 1,
        // cell 1 none, cell 2 place 2.
        cells(entry, [this](size_t cell) { ++m_CellStart[cell + 1]; });
    }
    for (size_t cell = 1; cell < m_CellStart.size(); ++cell) {
        m_CellStart[cell] += m_CellStart[cell - 1];
    }
    m_CellEntries.resize(m_CellStart.back());
    // The filling moves its own copy of the starts, so m_CellStart stays intact for lookups. The
    // extra last element is only an end mark and is not copied.
    m_CellFill.assign(m_CellStart.begin(), m_CellStart.end() - 1);
    for (uint32_t index = 0; index < m_HitEntries.size(); ++index) {
        // Indices are handed out in rising order, so each cell lists its entries in list order.
        // gridBulletHit relies on this to hit the same fish as the full walk.
        cells(m_HitEntries[index], [this, index](size_t cell) { m_CellEntries[m_CellFill[cell]++] = index; });
    }
}

// A window 1280 wide with cells of 100 gives 13 columns plus 1, so 14. m_CellStart gets one
// element more than there are cells, so that cell + 1 is a valid index for the last cell too.
void CFishManager::ensureGrid() {
    const eng::Size win = WinSize();
    // One cell more than the window on each side holds everything beyond it.
    const int cols = std::max(1, static_cast<int>(std::ceil(win.width / m_fCellSize)) + 1);
    const int rows = std::max(1, static_cast<int>(std::ceil(win.height / m_fCellSize)) + 1);
    if (cols != m_nGridCols || rows != m_nGridRows) {
        m_nGridCols = cols;
        m_nGridRows = rows;
        m_CellStart.assign(static_cast<size_t>(cols * rows) + 1, 0u);
    }
}

// The first fish in list order that reports a hit takes the bullet, and the fish behind it are not
// asked.
CFish* CFishManager::literalBulletHit(CBullet* bullet) {
    for (CFish* fish : m_Fishes) {
        if (fish->m_eStatus == FISH_STATUS_DEAD) {
            continue;  // leaves at the next flush
        }
        if (fish->BulletHitTest(bullet)) {
            return fish;
        }
    }
    return nullptr;
}

// One cell is enough: a box holding the point was entered into that point's cell through the same
// rounding and clamping. Entries are tried from cheap to costly, first the bounds and the lock,
// then the turned box, then the fish.
CFish* CFishManager::gridBulletHit(CBullet* bullet, float x, float y, int lockFishId) {
    // Converting an infinite or undefined float to int has no defined result, so such a position
    // hits nothing.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return nullptr;
    }
    const int cx = std::clamp(static_cast<int>(std::floor(x / m_fCellSize)), 0, m_nGridCols - 1);
    const int cy = std::clamp(static_cast<int>(std::floor(y / m_fCellSize)), 0, m_nGridRows - 1);
    const size_t cell = static_cast<size_t>(cy * m_nGridCols + cx);
    for (uint32_t at = m_CellStart[cell]; at < m_CellStart[cell + 1]; ++at) {
        const HitEntry& entry = m_HitEntries[m_CellEntries[at]];
        if (entry.waiting || x < entry.minX || x > entry.maxX || y < entry.minY || y > entry.maxY ||
            (lockFishId > 0 && lockFishId != entry.fishId)) {
            continue;
        }
        // The box before the fish itself: the fish is looked at only when
        // the bullet is inside (both tests have no effect of their own).
        if (!entry.box.ComputeCollision(x, y) || !entry.fish->BulletCandidate(bullet)) {
            continue;
        }
        entry.fish->OnBulletHit(bullet);
        return entry.fish;
    }
    return nullptr;
}

CFish* CFishManager::BulletHitFish(CBullet* bullet) {
    if (bullet == nullptr) {
        return nullptr;
    }
    return BulletHitAt(bullet, bullet->getPositionX(), bullet->getPositionY(), bullet->m_nLockFishID);
}

// x, y and lockFishId have to be the bullet's own values: the walk over the list ignores them and
// reads the bullet, and BulletCandidate takes the lock from it as well. On a hit the fish's id is
// noted in the bullet.
CFish* CFishManager::BulletHitAt(CBullet* bullet, float x, float y, int lockFishId) {
    if (m_bPrepareWanted) {
        buildGrid();
    }
    CFish* fish = m_bPrepared ? gridBulletHit(bullet, x, y, lockFishId) : literalBulletHit(bullet);
    if (fish != nullptr) {
        bullet->m_nHitFishID = fish->m_nFishID;
    }
    return fish;
}

// Only nets of the local player are tested, through either chair field, so nets of other seats are
// not reported from here. True means that a fish was caught, even when no message was sent.
bool CFishManager::NetHitTest(CBullet* bullet) {
    CGameManager* game = CGameManager::GetInstance();
    if (bullet == nullptr || game == nullptr) {
        return false;
    }
    const uint16_t me = game->GetMeChairID();
    if (me == INVALID_GAME_CHAIR || (bullet->m_wChairID != me && bullet->m_wSecondChairID != me)) {
        return false;
    }
    if (m_bPrepareWanted) {
        buildGrid();
    }
    CFish* caught = m_bPrepared ? gridNetHit(bullet) : literalNetHit(bullet);
    if (caught == nullptr) {
        return false;
    }
    // A bullet without a positive id still catches and returns true, but nothing is sent for it.
    if (bullet->m_nBulletID > 0) {
        game->SendCatchFish(caught, bullet->m_wChairID, bullet->m_nBulletID, bullet->m_eKind,
                            bullet->m_nMultiple, bullet->m_nCannonLevel, bullet->m_nLockFishID);
    }
    return true;
}

// Flashing and catching are separate tests. Fish near the net flash up to and including the caught
// one; those after it in the list are not reached.
CFish* CFishManager::literalNetHit(const CBullet* bullet) {
    for (CFish* fish : m_Fishes) {
        if (fish->m_eStatus == FISH_STATUS_DEAD) {
            continue;
        }
        if (fish->FishInNetTest(bullet)) {
            fish->onRunActionTintBy();
        }
        if (fish->NetHitTest(bullet)) {
            return fish;
        }
    }
    return nullptr;
}

// Has to flash and stop just as literalNetHit does. The entries were limited to hittable fish by
// buildGrid, so that check is not repeated here.
CFish* CFishManager::gridNetHit(const CBullet* bullet) {
    // Every fish in the net's square, and every fish whose box holds the
    // net, touches one of the cells under the square: those cells' entries
    // walked in list order give what the walk over the whole list gives.
    const float x = bullet->getPositionX();
    const float y = bullet->getPositionY();
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return nullptr;
    }
    const float half = CFish::kNetBoxSide / 2.f;
    auto cell = [this](float v, int count) {
        return std::clamp(static_cast<int>(std::floor(v / m_fCellSize)), 0, count - 1);
    };
    // The candidates as bits by entry index: read out in ascending order,
    // each once, they come in list order.
    m_NetCandidates.assign((m_HitEntries.size() + 63) / 64, 0u);
    for (int cy = cell(y - half, m_nGridRows); cy <= cell(y + half, m_nGridRows); ++cy) {
        for (int cx = cell(x - half, m_nGridCols); cx <= cell(x + half, m_nGridCols); ++cx) {
            const size_t at = static_cast<size_t>(cy * m_nGridCols + cx);
            for (uint32_t i = m_CellStart[at]; i < m_CellStart[at + 1]; ++i) {
                const uint32_t index = m_CellEntries[i];
                // Entry 70 becomes bit 6 of word 1. A fish lying in several cells sets the same
                // bit again, so it is visited once.
                m_NetCandidates[index / 64] |= uint64_t{1} << (index % 64);
            }
        }
    }
    for (size_t word = 0; word < m_NetCandidates.size(); ++word) {
        // countr_zero gives the lowest set bit and bits & (bits - 1) clears it: binary 0110 yields
        // 1, then 2, then ends.
        for (uint64_t bits = m_NetCandidates[word]; bits != 0; bits &= bits - 1) {
            const size_t index = word * 64 + static_cast<size_t>(std::countr_zero(bits));
            const HitEntry& entry = m_HitEntries[index];
            CFish* fish = entry.fish;
            // The flash ignores both the lock and the box, as CFish::FishInNetTest does.
            if (std::fabs(fish->getPositionX() - x) <= half && std::fabs(fish->getPositionY() - y) <= half) {
                fish->onRunActionTintBy();
            }
            if (x >= entry.minX && x <= entry.maxX && y >= entry.minY && y <= entry.maxY &&
                (bullet->m_nLockFishID <= 0 || bullet->m_nLockFishID == entry.fishId) &&
                entry.box.ComputeCollision(x, y)) {
                return fish;
            }
        }
    }
    return nullptr;
}

// One stroke hits at most one fish, the first in list order. DEAD fish met on the way are only
// noted, and flush runs after the loop because it rewrites the list being walked.
bool CFishManager::BladeHitTest(FPoint from, FPoint to) {
    CGameManager* game = CGameManager::GetInstance();
    bool hit = false;
    for (CFish* fish : m_Fishes) {
        if (fish->m_eStatus == FISH_STATUS_DEAD) {
            m_bNeedsFlush = true;
            continue;
        }
        const FPoint at{fish->getPositionX(), fish->getPositionY()};
        if (InsideScreen(at) && fish->m_nWait <= 0 && fish->BladeHitTest(from, to)) {
            if (game != nullptr) {
                game->SendBladeFish(fish->m_nFishID);
            }
            hit = true;
            break;
        }
    }
    flush();
    return hit;
}

// ---------------------------------------------------------------- catches

void CFishManager::CatchFish(uint16_t chair, int fishId, int64_t score, int extra) {
    CFish* fish = GetFish(fishId);
    if (fish == nullptr) {
        return;
    }
    FPoint from;
    // The return value can be ignored, since a fish without points still gets its node position
    // written. The point is read before CatchFish starts the death.
    fish->CatchPoint(&from);
    fish->CatchFish(chair, score);
    CGameManager* game = CGameManager::GetInstance();
    if (game == nullptr) {
        return;
    }
    if (fish->m_eKind == FISH_KIND_COIN_SHOWER) {
        game->set_lock(true, fish);
    }
    game->Hooks().OnFishCaught(chair, fish->m_eKind, fish->m_nMultiple, score, extra, from);
}

// The areas are halves of the window: 0 has y from 0 to H / 2, 1 is the right half, 3 the left,
// and 2, like any other number, has y from H / 2 to H. In a window of 1280 by 720, area 0 is 1280
// by 360 around (640, 180).
BoundingBox CFishManager::AreaBox(int area) const {
    const eng::Size win = WinSize();
    const float W = win.width;
    const float H = win.height;
    BoundingBox box;
    switch (area) {
        case 0:
            box.CreateBoundingBox(W, H / 2, W / 2, H / 4, 2 * kPi);
            break;
        case 1:
            box.CreateBoundingBox(W / 2, H, 3 * W / 4, H / 2, 2 * kPi);
            break;
        case 3:
            box.CreateBoundingBox(W / 2, H, W / 4, H / 2, 2 * kPi);
            break;
        default:
            box.CreateBoundingBox(W, H / 2, W / 2, 3 * H / 4, 2 * kPi);
            break;
    }
    return box;
}

// Lists the fish a sweep takes along. False means that the given fish is no sweep and the record
// was not filled; true can still come with a count of 0.
bool CFishManager::CollectSweep(const CFish* sweep, int area, CMD_C_CatchSweepFish* record) const {
    const FishKind kind = sweep->m_eKind;
    const bool bomb = kind == FISH_KIND_LOCAL_BOMB;
    const bool screen = kind == FISH_KIND_SCREEN_BOMB;
    const bool king = IsKingFishKind(kind);
    // Bomb, screen bomb and king outrank the red flag, so a red fish of those kinds sweeps by its
    // kind and red_sweep stays 0.
    const bool red = sweep->m_bRed && !bomb && !screen && !king;
    if (!bomb && !screen && !king && !red) {
        return false;
    }
    const BoundingBox box = AreaBox(area);
    int count = 0;
    for (const CFish* fish : m_Fishes) {
        // The record's array has kMaxSweepFish places. Fish later in the list are left out once it
        // is full.
        if (count >= gamecmd::kMaxSweepFish) {
            break;
        }
        FPoint at;
        if (fish->m_eStatus != FISH_STATUS_SWIMMING || !fish->CurrentPoint(&at) || !InsideScreen(at)) {
            continue;
        }
        bool take = false;
        if (bomb) {
            take =
                box.ComputeCollision(at.x, at.y) && !fish->m_bRed && fish->m_eKind != FISH_KIND_SCREEN_BOMB;
        } else if (screen) {
            take = true;
        } else if (king) {
            // King FISH_KIND_KING_FIRST + 2 takes the fish of kind 2, except red ones.
            take = fish->m_eKind == kind - FISH_KIND_KING_FIRST && !fish->m_bRed;
        } else {
            take = fish->m_eKind == kind;
        }
        if (take) {
            record->catch_fish_id[count++] = fish->m_nFishID;
        }
    }
    record->catch_fish_count = count;
    record->red_sweep = red ? 1 : 0;
    return true;
}

// Only sends the request; no fish changes here. The catches themselves are carried out by
// CatchSweepFishResult. The record is zeroed first so that unused places hold no stray memory.
void CFishManager::CatchSweepFish(uint16_t chair, int fishId, int area) {
    const CFish* sweep = GetFish(fishId);
    CGameManager* game = CGameManager::GetInstance();
    if (sweep == nullptr || game == nullptr) {
        return;
    }
    CMD_C_CatchSweepFish record;
    gamecmd::ZeroRecord(&record);
    record.fish_id = fishId;
    record.chair_id = chair;
    if (CollectSweep(sweep, area, &record)) {
        game->SendCatchSweepFish(&record);
    }
}

// The sweep fish shows the whole score, and the others are caught with 0, which SetBingo does not
// display. If the sweep fish has already gone, the listed ones are still caught. Ids that are no
// longer found are skipped.
void CFishManager::CatchSweepFishResult(uint16_t chair, int fishId, int64_t score, const int* ids,
                                        int count) {
    CGameManager* game = CGameManager::GetInstance();
    if (CFish* sweep = GetFish(fishId)) {
        FPoint from;
        sweep->CatchPoint(&from);
        sweep->CatchFish(chair, score);
        if (game != nullptr) {
            game->Hooks().OnSweepCaught(chair, score, from);
        }
    }
    // Limits the count to the record's capacity before ids is read.
    const int n = gamecmd::ClampCount(count, gamecmd::kMaxSweepFish);
    for (int i = 0; i < n && ids != nullptr; ++i) {
        if (CFish* fish = GetFish(ids[i])) {
            fish->CatchFish(chair, 0);
        }
    }
}

void CFishManager::HitFishQX(uint16_t /*chair*/, int fishId, int multiple) {
    CFish* fish = GetFish(fishId);
    if (fish != nullptr && IsBossFishKind(fish->m_eKind)) {
        fish->setFishMultiple(multiple);
    }
}

// Each fish is drawn for separately: with percent 30, remainders 0 to 29 freeze it. Point-motion
// fish have to be on screen, while timed ones are drawn without that test. Fish already frozen
// stay so whatever the draw.
void CFishManager::onSetFishFrozen(int percent) {
    for (CFish* fish : m_Fishes) {
        if (!fish->m_bLive || fish->m_eStatus == FISH_STATUS_DYING || fish->m_eStatus == FISH_STATUS_DEAD) {
            continue;
        }
        FPoint at;
        if (!fish->m_bTimed && !fish->CatchPoint(&at)) {
            continue;
        }
        if (!fish->m_bTimed) {
            at.y = WinSize().height - at.y;  // back in path space
            if (!InsideScreen(at)) {
                continue;
            }
        }
        if (GameRandom() % 100 < percent) {
            fish->m_bFrozen = true;
        }
    }
}

void CFishManager::onReleaseFishFrozen() {
    for (CFish* fish : m_Fishes) {
        if (!fish->m_bLive || fish->m_eStatus == FISH_STATUS_DYING || !fish->m_bFrozen) {
            continue;
        }
        // An index past the end goes back to the last point, so the fish shows that point once
        // more instead of turning DEAD on its next step.
        if (!fish->m_bTimed && !fish->m_Path.empty() && fish->m_nIndex >= fish->m_Path.size()) {
            fish->m_nIndex = fish->m_Path.size() - 1;
        }
        fish->m_bFrozen = false;
    }
}

// ---------------------------------------------------------------- lock-on

int CFishManager::LockFish(FishKind* kind, int excludeId, FishKind preferred) const {
    auto candidate = [&](const CFish* fish) {
        if (!fish->m_bLive || fish->m_eStatus == FISH_STATUS_DYING || fish->m_eStatus == FISH_STATUS_DEAD ||
            fish->m_eKind < FISH_KIND_LOCKABLE_FIRST || fish->m_nFishID == excludeId) {
            return false;
        }
        const size_t i = fish->m_bTimed ? 0 : fish->m_nIndex;
        if (i >= fish->m_Path.size()) {
            return false;
        }
        return InsideScreen(FPoint{fish->m_Path[i].x, fish->m_Path[i].y});
    };
    // With a preferred kind given, the search looks for the next kind present on screen after it,
    // so repeated calls step through the kinds. If it finds none, the preferred kind itself stays
    // wanted.
    FishKind wanted = preferred;
    if (preferred != FISH_KIND_NONE) {
        bool has[FISH_KIND_COUNT] = {};
        for (const CFish* fish : m_Fishes) {
            if (candidate(fish) && IsFishKind(fish->m_eKind)) {
                has[fish->m_eKind] = true;
            }
        }
        FishKind k = IsFishKind(preferred) ? preferred : 0;
        for (int step = 0; step < 57; ++step) {
            // Wraps from the last kind to the first and skips kinds that cannot be locked. With 20
            // preferred and 18 and 25 present, 25 comes first; with only 18 present, the walk
            // wraps round to it, provided 18 is lockable.
            k = (k + 1) % FISH_KIND_COUNT;
            if (k < FISH_KIND_LOCKABLE_FIRST) {
                k = FISH_KIND_LOCKABLE_FIRST;
            }
            if (has[k]) {
                wanted = k;
                break;
            }
        }
    }
    for (const CFish* fish : m_Fishes) {
        if (candidate(fish) && (wanted == FISH_KIND_NONE || fish->m_eKind == wanted)) {
            *kind = fish->m_eKind;
            return fish->m_nFishID;
        }
    }
    // Nothing suitable was found. A caller that named a current target gets it back with the
    // preferred kind, so its lock stays; without one the answer is 0 and FISH_KIND_NONE.
    if (excludeId < 1) {
        *kind = FISH_KIND_NONE;
        return 0;
    }
    *kind = preferred;
    return excludeId;
}

// p is compared with node positions, so it has to be in node space with y up. The first matching
// fish in list order becomes the local chair's target.
bool CFishManager::bSelectLockFish(FPoint p) {
    CGameManager* game = CGameManager::GetInstance();
    for (CFish* fish : m_Fishes) {
        if (!fish->m_bLive || fish->m_eStatus != FISH_STATUS_SWIMMING ||
            fish->m_eKind < FISH_KIND_LOCKABLE_FIRST) {
            continue;
        }
        const FPoint at{fish->getPositionX(), fish->getPositionY()};
        if (InsideScreen(at) && fish->HitBox().ComputeCollision(p.x, p.y)) {
            if (game != nullptr) {
                SetLockTarget(game->GetMeChairID(), fish->m_nFishID, fish->m_eKind);
            }
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- sums

int64_t CFishManager::sumOnScreen(bool (*take)(const CFish*, const void*), const void* arg) const {
    // The filter is a plain function pointer, so the lambdas passed in cannot capture; whatever
    // they need comes through arg, which has to stay valid during the call.
    int64_t sum = 0;
    for (const CFish* fish : m_Fishes) {
        FPoint at;
        if (fish->m_eStatus == FISH_STATUS_SWIMMING && fish->CurrentPoint(&at) && InsideScreen(at) &&
            take(fish, arg)) {
            sum += fish->m_nMultiple;
        }
    }
    return sum;
}

int64_t CFishManager::GetScreenFish() const {
    return sumOnScreen([](const CFish* f, const void*) { return f->m_nMultiple > 0; }, nullptr);
}

int64_t CFishManager::GetScreenSamekindFish(FishKind kingKind) const {
    // Maps a king to the kind it gathers, the same offset CollectSweep uses. The lambda reads it
    // through a const int pointer, so FishKind has to remain an int.
    const FishKind base = kingKind - FISH_KIND_KING_FIRST;
    return sumOnScreen(
        [](const CFish* f, const void* k) { return f->m_eKind == *static_cast<const int*>(k); }, &base);
}

// Timed fish are left out of this sum, unlike in the other two built on sumOnScreen.
int64_t CFishManager::GetScreenSameRedkindFish(FishKind kind) const {
    return sumOnScreen(
        [](const CFish* f, const void* k) {
            return !f->m_bTimed && f->m_eKind == *static_cast<const int*>(k);
        },
        &kind);
}

// Adds up the multiples inside the chosen half, without the bomb itself and without screen bombs.
// An id that is not a local bomb gives 0.
int64_t CFishManager::GetJuBuBoomFish(int fishId, int area) const {
    const CFish* bomb = GetFish(fishId);
    if (bomb == nullptr || bomb->m_eKind != FISH_KIND_LOCAL_BOMB) {
        return 0;
    }
    const BoundingBox box = AreaBox(area);
    int64_t sum = 0;
    for (const CFish* fish : m_Fishes) {
        FPoint at;
        if (fish == bomb || fish->m_eStatus != FISH_STATUS_SWIMMING ||
            fish->m_eKind == FISH_KIND_SCREEN_BOMB || fish->m_nMultiple <= 0 || !fish->CurrentPoint(&at) ||
            !InsideScreen(at)) {
            continue;
        }
        if (box.ComputeCollision(at.x, at.y)) {
            sum += fish->m_nMultiple;
        }
    }
    return sum;
}

// Picks one of the two halves that contain the bomb's quarter. In a window of 1280 by 720, a bomb
// at (200, 500) gets 3 or 2, and both boxes hold that point. The choice is random, so an area
// needed for both the sum and the sweep has to be fetched once and kept.
int CFishManager::GetFishInWhichArea(int fishId) const {
    const CFish* fish = GetFish(fishId);
    if (fish == nullptr) {
        return 0;
    }
    if (fish->m_eKind != FISH_KIND_LOCAL_BOMB) {
        return 2;
    }
    FPoint at;
    if (!fish->CurrentPoint(&at)) {
        return 2;
    }
    const eng::Size win = WinSize();
    const float hw = win.width / 2;
    const float hh = win.height / 2;
    const bool coin = GameRandom() % 2 == 0;
    if (at.x >= 0 && at.x < hw && at.y > hh && at.y <= win.height) {
        return coin ? 3 : 2;
    }
    if (at.x > hw && at.x <= win.width && at.y > hh && at.y <= win.height) {
        return coin ? 1 : 2;
    }
    if (at.x > hw && at.x <= win.width && at.y >= 0 && at.y < hh) {
        return coin ? 1 : 0;
    }
    if (at.x >= 0 && at.x < hw && at.y >= 0 && at.y < hh) {
        return coin ? 3 : 0;
    }
    // Reached for a point on a centre line or outside the window.
    return 2;
}

int CFishManager::GetJiangQuanFishCount() const {
    int count = 0;
    for (const CFish* fish : m_Fishes) {
        if (fish->m_eStatus != FISH_STATUS_SWIMMING || fish->m_eKind != FISH_KIND_TICKET) {
            continue;
        }
        const size_t i = fish->m_bTimed ? 0 : fish->m_nIndex;
        if (i < fish->m_Path.size() && InsideScreen(FPoint{fish->m_Path[i].x, fish->m_Path[i].y})) {
            ++count;
        }
    }
    return count;
}

int CFishManager::GetFishFlagCount(int group) const {
    // 0 is the default of m_nGroup and means no group, so it is not counted as one.
    if (group < 1) {
        return 0;
    }
    int count = 0;
    for (const CFish* fish : m_Fishes) {
        // Counts swimming fish with path left, on screen or not.
        if (fish->m_eStatus == FISH_STATUS_SWIMMING && fish->m_nGroup == group &&
            (fish->m_bTimed ? !fish->m_Path.empty() : fish->m_nIndex < fish->m_Path.size())) {
            ++count;
        }
    }
    return count;
}

int CFishManager::GetFishKindCount(FishKind kind) const {
    int count = 0;
    for (const CFish* fish : m_Fishes) {
        // Leaves out fish flagged m_bWait, which is separate from the step counter m_nWait.
        if (fish->m_eStatus == FISH_STATUS_SWIMMING && fish->m_eKind == kind && !fish->m_bWait) {
            ++count;
        }
    }
    return count;
}

// Kinds 9 to 16 have sounds; kind 9 plays fish10_1.mp3 or fish10_2.mp3, picked at random. Other
// kinds stay silent.
void CFishManager::PlayFishEffect(FishKind kind) {
    if (kind < 9 || kind > 16) {
        return;
    }
    int id = 0;
    const std::string file = gameart::Format("Sounds/effect/fish%d_%d.mp3", kind + 1, GameRandom() % 2 + 1);
    GameSoundManager::GetSoundManager()->FishSoundManager(id, file.c_str(), SOUND_EFFECT_PLAY);
}
