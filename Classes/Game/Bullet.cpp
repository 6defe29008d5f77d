#include "Game/Bullet.h"

#include <algorithm>
#include <cmath>

#include "Common/AutoScreenSize.h"
#include "Game/FishManager.h"
#include "Game/GameArt.h"
#include "Game/GameManager.h"
#include "Game/GameScene.h"
#include "Widgets/NoticeLayer.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/SpriteFrame.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr const char* kTooManyBullets = "渔夫别浪费您的子弹,鱼儿正在赶来的路上!";

// How many bullets ahead the step asks for a bullet's memory.
constexpr size_t kPrefetchAhead = 8;

// The first lines of a bullet: the node's place and the flight's fields.
void PrefetchNode(const CBullet* bullet) {
    const char* at = reinterpret_cast<const char*>(bullet);
    for (size_t line = 0; line < (sizeof(CBullet) + 63) / 64; ++line) {
        __builtin_prefetch(at + line * 64);
    }
}

}  // namespace

void CBulletManager::BulletSet::Assign(const std::vector<CBullet*>& bullets) {
    size_t size = 16;
    while (size < bullets.size() * 4) {
        size *= 2;
    }
    m_Slots.assign(size, nullptr);
    for (const CBullet* b : bullets) {
        size_t i = Slot(b);
        while (m_Slots[i] != nullptr && m_Slots[i] != b) {
            i = (i + 1) & (m_Slots.size() - 1);
        }
        m_Slots[i] = b;
    }
}

bool CBulletManager::BulletSet::Has(const CBullet* bullet) const {
    for (size_t i = Slot(bullet);; i = (i + 1) & (m_Slots.size() - 1)) {
        if (m_Slots[i] == bullet) {
            return true;
        }
        if (m_Slots[i] == nullptr) {
            return false;
        }
    }
}

size_t CBulletManager::BulletSet::Slot(const CBullet* bullet) const {
    const auto key = reinterpret_cast<uintptr_t>(bullet) >> 4;
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (m_Slots.size() - 1);
}

namespace bulletpath {

FPoint GetTargetPoint(float W, float H, float x, float y, float angle) {
    // An angle from the wire that is not a number has no flight: the bullet
    // ends where it starts.
    if (!std::isfinite(angle)) {
        return {x, y};
    }
    // Into (0, 2 pi]. One remainder instead of repeated steps of 2 pi, which
    // never end for an angle so large that a step no longer changes it; for
    // the angles of a real shot both give the same float.
    float a = std::fmod(5.f * kPi / 2.f - angle, 2.f * kPi);
    if (a <= 0.f) {
        a += 2.f * kPi;
    }
    if (a <= kPi / 2.f) {
        if (a > std::atan2(H - y, W - x)) {
            return {x + (H - y) * std::tan(kPi / 2.f - a), H};
        }
        return {W, y + (W - x) * std::tan(a)};
    }
    if (a <= kPi) {
        const float b = kPi - a;
        if (std::atan2(H - y, x) < b) {
            return {x - (H - y) * std::tan(kPi / 2.f - b), H};
        }
        return {0.f, y + x * std::tan(b)};
    }
    if (a <= 3.f * kPi / 2.f) {
        const float b = a - kPi;
        if (std::atan2(y, x) < b) {
            return {x - y * std::tan(kPi / 2.f - b), 0.f};
        }
        return {0.f, y - x * std::tan(b)};
    }
    const float b = 2.f * kPi - a;
    if (std::atan2(y, W - x) < b) {
        return {x + y * std::tan(kPi / 2.f - b), 0.f};
    }
    return {W, y - (W - x) * std::tan(b)};
}

void BuildFlight(float W, float H, float x, float y, float angle, float speed, std::vector<FPoint>& path) {
    const FPoint target = GetTargetPoint(W, H, x, y, angle);
    const float xs[2] = {x, target.x};
    const float ys[2] = {y, target.y};
    path.clear();
    MathAide::BuildLinear(xs, ys, 2, path, speed);
}

bool Rebound(float W, float H, std::vector<FPoint>& path, float speed, float* angle) {
    if (path.empty()) {
        return false;
    }
    const FPoint last = path.back();
    const FPoint first = path.front();
    float f = first.x;
    float e = first.y;
    const bool sideWall = (last.x == W || last.x == 0.f) && last.y > 0.f && last.y < H;
    if (sideWall) {
        e = 2.f * last.y - e;
    } else {
        f = 2.f * last.x - f;
    }
    *angle = MathAide::CalcAngle(f, e, last.x, last.y);
    BuildFlight(W, H, last.x, last.y, *angle, speed, path);
    if (path.size() >= 2) {
        return true;
    }
    // A corner: the mirrored flight leads straight out again, so the bullet
    // turns back the way it came.
    *angle = MathAide::CalcAngle(first.x, first.y, last.x, last.y);
    BuildFlight(W, H, last.x, last.y, *angle, speed, path);
    if (path.size() >= 2) {
        return true;
    }
    path.clear();
    return false;
}

}  // namespace bulletpath

// ---------------------------------------------------------------- CBullet

CBullet::~CBullet() = default;

CBullet* CBullet::bullet(BulletKind kind, int id, int multiple, uint16_t chair, float netRadius,
                         int cannonLevel) {
    CGameManager* game = CGameManager::GetInstance();
    const uint16_t me = game != nullptr ? game->GetMeChairID() : INVALID_GAME_CHAIR;
    const bool super = game != nullptr && game->GetSuperState(chair) != 0;
    return bullet(kind, id, multiple, chair, netRadius, cannonLevel, me, super);
}

CBullet* CBullet::bullet(BulletKind kind, int id, int multiple, uint16_t chair, float netRadius,
                         int cannonLevel, uint16_t ownChair, bool superState) {
    CBullet* b = new CBullet();
    if (!b->initBullet(kind, id, multiple, chair, netRadius, cannonLevel, ownChair, superState)) {
        b->release();
        return nullptr;
    }
    b->autorelease();
    return b;
}

bool CBullet::initBullet(BulletKind kind, int id, int multiple, uint16_t chair, float netRadius,
                         int cannonLevel, uint16_t ownChair, bool superState) {
    if (!eng::Sprite::init() || !IsBulletKind(kind)) {
        return false;
    }
    m_eKind = kind;
    m_nBulletID = id;
    m_nMultiple = multiple;
    m_wChairID = chair;
    m_fNetRadius = netRadius;
    m_nCannonLevel = cannonLevel;
    m_nState = BULLET_STATE_DONE;
    const int c = kind % 4;
    const bool own = chair == ownChair;
    std::string flight;
    int net;
    if (superState) {
        flight = gameart::Format("Animation bullet%d_baoji", c + 1);
        net = 9 + c;
    } else if (kind < 4) {
        flight = gameart::Format("Animation bullet%d_norm%d", kind + 1, own ? 6 : 1);
        net = own ? c + 1 : c + 5;
    } else {
        flight = gameart::Format("Animation bullet%d_ion", kind - 3);
        net = kind + 5;
    }
    m_pFlight = gameart::RunForever(this, flight);
    m_pNetAnimate = gameart::Once(gameart::Format("Animation net%d", net));
    m_bHasNet = static_cast<bool>(m_pNetAnimate);
    setScale(static_cast<float>(CAutoScreenSize::init()->m_dUniformScale));
    return true;
}

bool CBullet::onFrame() {
    if (m_nIndex < m_Path.size()) {
        setPosition(m_Path[m_nIndex].x, m_Path[m_nIndex].y);
        ++m_nIndex;
        return false;
    }
    return true;
}

void CBullet::set_angle(float angle) {
    m_fAngle = angle;
    setRotation(angle * 180.f / kPi);
}

void CBullet::CastingNet() {
    m_nState = BULLET_STATE_NET;
    if (!m_pNetAnimate) {
        // Without a net the bullet is over at once (it would otherwise
        // count against its chair for ever).
        Finish();
        return;
    }
    // The net goes on before the flight comes off (a sequence starts its
    // first part at its first step, after the flight has restored the
    // sprite's frame), so the node never runs out of actions and keeps its
    // place with the action manager instead of leaving it and coming back.
    runAction(
        eng::Sequence::create({m_pNetAnimate.get(), eng::CallFunc::create(this, &CBullet::CastingNetOver)}));
    m_pNetAnimate.reset();
    if (m_pFlight) {
        stopAction(m_pFlight.get());
        m_pFlight.reset();
    }
}

void CBullet::CastingNetOver() {
    setVisible(false);
    Finish();
}

void CBullet::Finish() {
    m_nState = BULLET_STATE_DONE;
    if (auto* layer = dynamic_cast<CBulletManager*>(getParent())) {
        layer->OnBulletDone(this);
    }
}

// ---------------------------------------------------------------- CBulletManager

CBulletManager* CBulletManager::bulletManager() {
    return eng::makeAutoreleased<CBulletManager>();
}

bool CBulletManager::init() {
    return eng::Layer::init();
}

CBulletManager::~CBulletManager() {
    for (CBullet* b : m_Bullets) {
        b->release();
    }
}

CBullet* CBulletManager::Fire(float x, float y, float angle, BulletKind kind, int id, int multiple,
                              uint16_t chair, float speed, float netRadius, uint16_t secondChair,
                              int lockedFishId) {
    if (!IsGameChair(chair) || !IsBulletKind(kind) || !std::isfinite(angle) || !std::isfinite(x) ||
        !std::isfinite(y)) {
        return nullptr;
    }
    CGameManager* game = CGameManager::GetInstance();
    const int level = game != nullptr ? game->GetCannonLevel(chair) : 1;
    CBullet* b = CBullet::bullet(kind, id, multiple, chair, netRadius, level);
    if (b == nullptr) {
        return nullptr;
    }
    b->m_wSecondChairID = secondChair;
    b->m_nLockFishID = lockedFishId;
    b->m_nState = BULLET_STATE_FLYING;
    const eng::Size win = eng::Director::shared().getWinSize();
    bulletpath::BuildFlight(win.width, win.height, x, y, angle, speed, b->m_Path);
    b->m_fSpeed = speed;
    b->set_angle(angle);
    b->m_nIndex = 0;
    if (!b->m_Path.empty()) {
        b->setPosition(b->m_Path[0].x, b->m_Path[0].y);
    } else {
        b->setPosition(x, y);
    }
    ++m_nBulletCount[chair];
    b->retain();
    m_Bullets.push_back(b);
    m_InFlight.push_back(b);
    addChild(b);
    return b;
}

void CBulletManager::GetTargetPoint(uint16_t /*chair*/, float x, float y, float angle, float& outX,
                                    float& outY) const {
    const eng::Size win = eng::Director::shared().getWinSize();
    const FPoint p = bulletpath::GetTargetPoint(win.width, win.height, x, y, angle);
    outX = p.x;
    outY = p.y;
}

void CBulletManager::ReboundBullet(CBullet* bullet) {
    bullet->m_nLockFishID = 0;
    const eng::Size win = eng::Director::shared().getWinSize();
    float angle = bullet->m_fAngle;
    if (!bulletpath::Rebound(win.width, win.height, bullet->m_Path, bullet->m_fSpeed, &angle)) {
        bullet->Finish();
        return;
    }
    bullet->set_angle(angle);
    bullet->m_nIndex = 0;
}

void CBulletManager::onFrame(float /*dt*/, bool /*sceneLock*/) {
    const bool switching = m_pGameScene != nullptr && m_pGameScene->IsSwitchingScene();
    if (!switching && m_pFishManager != nullptr) {
        m_pFishManager->PrepareBulletTests();
    }
    // Flight first, then the hit tests, each in firing order: a hit changes
    // neither another bullet's flight nor the fish, so this is the same as
    // testing each bullet right after its own move. Only the bullets still
    // in flight are visited: those under a net wait for it to end.
    m_Flying.clear();
    size_t stillFlying = 0;
    const size_t count = m_InFlight.size();
    for (size_t i = 0; i < count; ++i) {
        // The bullets lie all over the heap: their lines are asked for a
        // few bullets ahead, and the path point once the bullet is in.
        if (i + kPrefetchAhead < count) {
            PrefetchNode(m_InFlight[i + kPrefetchAhead]);
        }
        if (i + kPrefetchAhead / 2 < count) {
            const CBullet* soon = m_InFlight[i + kPrefetchAhead / 2];
            if (soon->m_nIndex < soon->m_Path.size()) {
                __builtin_prefetch(soon->m_Path.data() + soon->m_nIndex);
            }
        }
        CBullet* b = m_InFlight[i];
        if (b->m_nState == BULLET_STATE_FLYING && b->onFrame()) {
            ReboundBullet(b);
        }
        if (b->m_nState == BULLET_STATE_FLYING) {
            m_InFlight[stillFlying++] = b;
            m_Flying.push_back(FlyingBullet{b, b->getPositionX(), b->getPositionY(), b->m_nLockFishID});
        }
    }
    m_InFlight.resize(stillFlying);
    if (!switching && m_pFishManager != nullptr) {
        for (const FlyingBullet& f : m_Flying) {
            if (m_pFishManager->BulletHitAt(f.bullet, f.x, f.y, f.lockFishId) != nullptr) {
                f.bullet->CastingNet();
                m_pFishManager->NetHitTest(f.bullet);
            }
        }
    }
    flush();
}

void CBulletManager::OnBulletDone(CBullet* bullet) {
    m_Done.push_back(bullet);
    m_bNeedsFlush = true;
}

void CBulletManager::flush() {
    if (!m_bNeedsFlush) {
        return;
    }
    m_bNeedsFlush = false;
    // The reported bullets that are still done leave the list (kept in
    // order; only the reported ones are looked at), then the layer together
    // (one pass over its children), then the list lets them go.
    m_DoneSet.Assign(m_Done);
    m_Done.clear();
    m_Leaving.clear();
    size_t kept = 0;
    for (CBullet* b : m_Bullets) {
        if (m_DoneSet.Has(b) && b->m_nState == BULLET_STATE_DONE) {
            if (IsGameChair(b->m_wChairID)) {
                --m_nBulletCount[b->m_wChairID];
            }
            m_Leaving.push_back(b);
            m_Done.push_back(b);
        } else {
            m_Bullets[kept++] = b;
        }
    }
    m_Bullets.resize(kept);
    // A bullet that finished in this step's hit tests (no net) is still on
    // the flight list.
    m_DoneSet.Assign(m_Done);
    m_Done.clear();
    m_InFlight.erase(std::remove_if(m_InFlight.begin(), m_InFlight.end(),
                                    [this](const CBullet* b) { return m_DoneSet.Has(b); }),
                     m_InFlight.end());
    removeChildren(m_Leaving);
    for (eng::Node* b : m_Leaving) {
        b->release();
    }
    m_Leaving.clear();
}

bool CBulletManager::getMeBulletFire(eng::Node* noticeParent) {
    CGameManager* game = CGameManager::GetInstance();
    const uint16_t me = game != nullptr ? game->GetMeChairID() : INVALID_GAME_CHAIR;
    if (BulletCount(me) <= kMaxOwnBullets) {
        return true;
    }
    if (noticeParent != nullptr) {
        CNoticeLayer* notice =
            CNoticeLayer::create(noticeParent, NOTICE_TOAST, kTooManyBullets,
                                 CAutoScreenSize::init()->m_dUniformScale, eng::Size(350, 80));
        if (notice != nullptr) {
            noticeParent->addChild(notice, GAME_NOTICE_Z, GAME_NOTICE_TAG);
        }
    }
    return false;
}

bool CBulletManager::FreeBullet(CBullet* bullet) {
    auto it = std::find(m_Bullets.begin(), m_Bullets.end(), bullet);
    if (it == m_Bullets.end()) {
        ENG_LOGW("Bullet", "FreeBullet Failed");
        return false;
    }
    if (IsGameChair(bullet->m_wChairID)) {
        --m_nBulletCount[bullet->m_wChairID];
    }
    m_Bullets.erase(it);
    m_InFlight.erase(std::remove(m_InFlight.begin(), m_InFlight.end(), bullet), m_InFlight.end());
    m_Done.erase(std::remove(m_Done.begin(), m_Done.end(), bullet), m_Done.end());
    bullet->removeFromParent();
    bullet->release();
    return true;
}

void CBulletManager::FreeAllBullet() {
    for (CBullet* b : m_Bullets) {
        b->removeFromParent();
        b->release();
    }
    m_Bullets.clear();
    m_InFlight.clear();
    m_Done.clear();
    m_nBulletCount.fill(0);
}
