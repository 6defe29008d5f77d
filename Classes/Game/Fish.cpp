/*
 * Moves, shows and hit-tests one fish and plays what follows when it is caught. After initFish and
 * a path setter, OnFrame either shows one path point per step or, for a timed path, interpolates
 * by elapsed time; the hit tests then read the position and index it left behind. CatchFish sets
 * FISH_STATUS_DYING, which stops the swim action and starts a death that ends in onDeathOver. The
 * DEAD status set there is what CFishManager looks for when it drops fish. Dish groups and kings
 * build child sprites and replace the tint and the death with versions acting on those children.
 */
#include "Game/Fish.h"

#include <cmath>
#include <cstdlib>

#include "Common/AutoScreenSize.h"
#include "Game/Bullet.h"
#include "Game/FishManager.h"
#include "Game/GameArt.h"
#include "Game/GameManager.h"
#include "Widgets/CustomActions.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Animation.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/text/CharMapLabel.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.f * kPi;
constexpr float kTintSeconds = 0.1f;
constexpr float kDishTurnSpeed = 0.6f;
constexpr float kDyingTurnSpeed = 1.f;
constexpr float kScoreRise = 70.f;
constexpr float kScoreSeconds = 0.7f;

// Fixed places of the bingo plate per chair, and their scale sign.
constexpr float kBingoPlace[GAME_CHAIR_COUNT][2] = {
    {320.f, 560.f}, {800.f, 560.f}, {800.f, 240.f}, {320.f, 240.f}};

float WindowHeight() {
    return eng::Director::shared().getWinSize().height;
}

}  // namespace

// The tests run top down and the first match wins. Kinds in the gaps of the last test, such as 48
// or 51, give 0 unless an earlier test took them.
int FishCatchEffect(FishKind kind) {
    if (kind == FISH_KIND_COIN_SHOWER) {
        return 3;
    }
    if (kind == FISH_KIND_SCREEN_BOMB || (kind >= FISH_KIND_DISH_FIRST && kind <= FISH_KIND_KING_LAST) ||
        kind == FISH_KIND_LOCAL_BOMB) {
        return 2;
    }
    if ((kind >= 17 && kind <= 22) || (kind >= 40 && kind <= 47) || kind == 49 || kind == 50 ||
        (kind >= 52 && kind <= 59) || (kind >= 61 && kind <= 68)) {
        return 1;
    }
    return 0;
}

CFish::~CFish() = default;

// Leaves the fish DEAD and not live. The creator has to set a swimming status before the manager's
// next OnFrame, which flushes DEAD fish, and m_bLive before the fish can move or be hit.
bool CFish::initFish(FishKind kind, int id, int multiple, float speed, float width, float height,
                     float size) {
    if (!eng::Sprite::init()) {
        return false;
    }
    m_eKind = kind;
    m_nFishID = id;
    m_nMultiple = multiple;
    m_fSpeed = speed;
    m_fWidth = width;
    m_fHeight = height;
    m_fSize = size;
    m_eStatus = FISH_STATUS_DEAD;
    m_bLive = false;
    m_bValid = true;
    // Names count from 1 and kinds from 0, so kind 0 uses "Animation fish1" and "Animation
    // fish1_die". Kinds strictly between FISH_KIND_SCREEN_BOMB and 40 get neither here.
    if ((kind >= 0 && kind <= FISH_KIND_SCREEN_BOMB) || (kind >= 40 && kind < FISH_KIND_COUNT)) {
        const std::string name = gameart::Format("Animation fish%d", kind + 1);
        m_pSwimAnimate = gameart::RunForever(this, name, kSwimActionTag);
        m_pDeathAnimate = gameart::Once(name + "_die");
    }
    return true;
}

void CFish::runForever(eng::Node* node, const char* animation, int tag) {
    gameart::RunForever(node, animation, tag);
}

void CFish::SetPath(std::vector<FPointAngle> path) {
    m_Path.Own(std::move(path));
    m_nIndex = 0;
}

void CFish::SetSharedPath(const std::vector<FPointAngle>* path) {
    m_Path.Share(path);
    m_nIndex = 0;
}

void CFish::SetSharedPath(std::shared_ptr<const std::vector<FPointAngle>> path) {
    m_Path.Share(std::move(path));
    m_nIndex = 0;
}

// OnFrame leaves m_nIndex at the 0 set by SetPath, so a timed fish with points stays within
// IsHittable's index test. Speed shortens the life: at speed 2, a lifeTime of 10 is used up once
// dt adds up to 5.
void CFish::SetTimedPath(std::vector<FPointAngle> path, float lifeTime) {
    SetPath(std::move(path));
    m_bTimed = true;
    m_fElapsed = 0.f;
    m_fLifeTime = lifeTime;
}

// The hold is counted in steps. With index 10 and count 3 the fish stays at point 9 for three
// steps; the fourth clears the stop and shows point 10. A count of 0 means no stop.
void CFish::SetFishStop(unsigned index, unsigned count) {
    m_nStopIndex = index;
    m_nStopCount = count;
    m_nStopCounter = 0;
}

void CFish::SetRedFish(bool red) {
    m_bRed = red;
    if (red) {
        runAction(eng::TintTo::create(kTintSeconds, 255, 0, 0));
    }
}

void CFish::setFishMultiple(int multiple) {
    m_nMultiple = multiple;
}

// The order of the checks matters. Waits, and for point motion the path end and the stop, come
// before the scene lock, so a held scene still uses up waits and stops, and a fish past its last
// point still turns DEAD.
void CFish::OnFrame(float dt, bool sceneLock) {
    if (!m_bLive || m_eStatus == FISH_STATUS_DYING) {
        return;
    }
    if (m_nWait >= 1) {
        --m_nWait;
        setVisible(false);
        return;
    }
    if (!m_bTimed) {
        if (m_nIndex >= m_Path.size()) {
            m_eStatus = FISH_STATUS_DEAD;
            return;
        }
        if (m_nStopCount > 0 && m_nIndex == m_nStopIndex) {
            if (m_nStopCounter < m_nStopCount) {
                ++m_nStopCounter;
                return;
            }
            SetFishStop(0, 0);
        }
        if (sceneLock || m_bFrozen) {
            return;
        }
        const FPointAngle& p = m_Path[m_nIndex];
        // Path y grows downwards and node y upwards: in a window 720 high, path y 100 becomes 620.
        // Angles of point paths are radians, so pi / 2 becomes 90 degrees.
        setPosition(p.x, WindowHeight() - p.y);
        setRotation(p.angle * 180.f / kPi);
        setVisible(true);
        // From here on m_nIndex names the next point, not the one shown. After the last point it
        // equals the path size, so the fish is still drawn but IsHittable is already false.
        ++m_nIndex;
        return;
    }
    if (sceneLock || m_bFrozen) {
        return;
    }
    m_fElapsed += dt * m_fSpeed;
    const size_t n = m_Path.size();
    if (n == 0) {
        m_eStatus = FISH_STATUS_DEAD;
        return;
    }
    float t = m_fLifeTime > 0.f ? m_fElapsed / m_fLifeTime : 1.f;
    if (t > 1.f) {
        t = 1.f;
    }
    // Progress is spread over n slots: with 10 points, t = 0.52 gives c = 5.2, a fifth of the way
    // from point 5 to point 6.
    const float c = t * static_cast<float>(n);
    long d = static_cast<long>(c);
    float f = c - static_cast<float>(d);
    if (d >= static_cast<long>(n)) {
        d = static_cast<long>(n) - 1;
    }
    if (d < 0 || f < 0.f) {
        d = 0;
        f = 0.f;
    }
    double x;
    double y;
    double angle;
    // The last slot has no next point. With 10 points the else branch is taken from t = 0.9 on:
    // the fish goes to the last point and turns DEAD in the same step. A path of one point ends on
    // its first step.
    if (d < static_cast<long>(n) - 1 && t < 1.f) {
        const FPointAngle& a = m_Path[static_cast<size_t>(d)];
        const FPointAngle& b = m_Path[static_cast<size_t>(d) + 1];
        x = a.x + (static_cast<double>(b.x) - a.x) * f;
        y = a.y + (static_cast<double>(b.y) - a.y) * f;
        // Angles more than 180 degrees apart are not blended: from 350 to 10 the mix would swing
        // back through 180, so the first angle is kept.
        angle = std::fabs(a.angle - b.angle) <= 180.f ? a.angle + (static_cast<double>(b.angle) - a.angle) * f
                                                      : a.angle;
    } else {
        const FPointAngle& last = m_Path[n - 1];
        x = last.x;
        y = last.y;
        angle = last.angle;
        m_eStatus = FISH_STATUS_DEAD;
    }
    setPosition(static_cast<float>(x), WindowHeight() - static_cast<float>(y));
    // Timed paths hold degrees, unlike point paths, and an angle of 90 there means a rotation of
    // 0.
    setRotation(static_cast<float>(90.0 - angle));
    setVisible(true);
}

BoundingBox CFish::HitBox() const {
    float angle = 0.f;
    if (m_nIndex < m_Path.size()) {
        angle = m_Path[m_nIndex].angle;
    }
    BoundingBox box;
    box.CreateBoundingBox(m_fWidth, m_fHeight, getPositionX(), getPositionY(), kTwoPi - angle);
    return box;
}

bool CFish::IsHittable() const {
    return m_bLive && m_bValid && m_eStatus == FISH_STATUS_SWIMMING && m_nIndex < m_Path.size();
}

namespace {

bool LockAllows(const CBullet* bullet, int fishId) {
    return !(bullet->m_nLockFishID > 0 && bullet->m_nLockFishID != fishId);
}

// Either chair field makes a bullet one's own. INVALID_GAME_CHAIR is ruled out first, or an
// unseated player would match a bullet holding that value.
bool OwnBullet(const CBullet* bullet) {
    CGameManager* game = CGameManager::GetInstance();
    if (game == nullptr) {
        return false;
    }
    const uint16_t me = game->GetMeChairID();
    return me != INVALID_GAME_CHAIR && (bullet->m_wChairID == me || bullet->m_wSecondChairID == me);
}

}  // namespace

// CFishManager::gridBulletHit makes the same decision from cached boxes through BulletCandidate
// and OnBulletHit. A condition changed here has to change there too, or the two walks hit
// different fish.
bool CFish::BulletHitTest(CBullet* bullet) {
    if (!IsHittable() || m_nWait > 0 || !LockAllows(bullet, m_nFishID)) {
        return false;
    }
    if (!HitBox().ComputeCollision(bullet->getPositionX(), bullet->getPositionY())) {
        return false;
    }
    OnBulletHit(bullet);
    return true;
}

// Only an own bullet at the maximum multiple reports a boss hit; other hits just flash. The
// m_wChairID sent can differ from the local chair when the second chair field made the bullet
// count as own.
void CFish::OnBulletHit(CBullet* bullet) {
    CGameManager* game = CGameManager::GetInstance();
    if (IsBossFishKind(m_eKind) && game != nullptr && bullet->m_nMultiple == game->GetMaxMultiple() &&
        OwnBullet(bullet)) {
        game->SendHitFishQX(bullet->m_wChairID, m_nFishID);
    }
    onRunActionTintBy();
}

bool CFish::BulletCandidate(const CBullet* bullet) const {
    return IsHittable() && m_nWait <= 0 && LockAllows(bullet, m_nFishID);
}

// Does not look at m_nWait, unlike BulletHitTest; CFishManager::gridNetHit leaves it out as well.
bool CFish::NetHitTest(const CBullet* bullet) const {
    if (!IsHittable() || !LockAllows(bullet, m_nFishID)) {
        return false;
    }
    return HitBox().ComputeCollision(bullet->getPositionX(), bullet->getPositionY());
}

// An upright square that ignores the fish's size and turn: an offset of 60 on an axis counts, 61
// does not. The lock is left out because the callers' use of this test is the flash, not the
// catch.
bool CFish::FishInNetTest(const CBullet* bullet) const {
    if (!IsHittable()) {
        return false;
    }
    const float half = kNetBoxSide / 2.f;
    return std::fabs(getPositionX() - bullet->getPositionX()) <= half &&
           std::fabs(getPositionY() - bullet->getPositionY()) <= half;
}

// Accepts a timed fish without looking at its points and gives it an unturned box. Waiting is not
// tested here, so CFishManager::BladeHitTest does it first.
bool CFish::BladeHitTest(FPoint from, FPoint to) {
    if (!(m_bLive && m_bValid && m_eStatus == FISH_STATUS_SWIMMING &&
          (m_bTimed || m_nIndex < m_Path.size()))) {
        return false;
    }
    BoundingBox box;
    const float angle = (!m_bTimed && m_nIndex < m_Path.size()) ? m_Path[m_nIndex].angle : 0.f;
    box.CreateBoundingBox(m_fWidth, m_fHeight, getPositionX(), getPositionY(), kTwoPi - angle);
    if (!segmentRectCollision(box.Corner(0), box.Corner(2), segment{from, to})) {
        return false;
    }
    onRunActionTintBy();
    return true;
}

// The node position has y up, the path point y down. InsideScreen answers the same for both, since
// flipping y within the window keeps it inside.
bool CFish::CurrentPoint(FPoint* out) const {
    if (m_bTimed) {
        *out = FPoint{getPositionX(), getPositionY()};
        return true;
    }
    if (m_nIndex >= m_Path.size()) {
        return false;
    }
    *out = FPoint{m_Path[m_nIndex].x, m_Path[m_nIndex].y};
    return true;
}

// Both kinds of motion give a point in node space here. With no points at all the node position is
// still written, so the result can be used even on false.
bool CFish::CatchPoint(FPoint* out) const {
    if (m_bTimed) {
        *out = FPoint{getPositionX(), getPositionY()};
        return true;
    }
    if (m_Path.empty()) {
        *out = FPoint{getPositionX(), getPositionY()};
        return false;
    }
    const size_t i = m_nIndex < m_Path.size() ? m_nIndex : m_Path.size() - 1;
    *out = FPoint{m_Path[i].x, WindowHeight() - m_Path[i].y};
    return true;
}

void CFish::tintOnce(eng::Node* node) {
    if (node == nullptr || node->getActionByTag(kTintActionTag) != nullptr) {
        return;
    }
    if (node == this) {
        m_bTintBusy = true;
    }
    // Two relative steps that cancel out: a white node turns red and is white again after 0.2
    // seconds. The tag set below is what the check at the top finds, so flashes do not stack.
    eng::Action* tint = eng::Sequence::create({eng::TintBy::create(kTintSeconds, 0, -255, -255),
                                               eng::TintBy::create(kTintSeconds, 0, 255, 255),
                                               eng::CallFunc::create(this, &CFish::onTintOver)});
    tint->setTag(kTintActionTag);
    node->runAction(tint);
}

void CFish::onTintOver() {
    m_bTintBusy = false;
}

void CFish::onRunActionTintBy() {
    if (m_bRed) {
        return;
    }
    tintOnce(this);
}

// For DYING the status is stored first, so OnFrame and the hit tests skip the fish while its death
// plays. All three ways out end in onDeathOver; a new one has to do the same, or the manager's
// flush keeps the fish.
void CFish::setFishStatus(FishStatus status) {
    m_eStatus = status;
    if (status != FISH_STATUS_DYING) {
        return;
    }
    stopActionByTag(kSwimActionTag);
    if (hasOwnDeath()) {
        runOwnDeath();
        return;
    }
    if (m_pDeathAnimate) {
        runAction(
            eng::Sequence::create({m_pDeathAnimate.get(), eng::CallFunc::create(this, &CFish::onDeathOver)}));
        m_pDeathAnimate.reset();
        return;
    }
    onDeathOver();
}

void CFish::onDeathOver() {
    setVisible(false);
    m_eStatus = FISH_STATUS_DEAD;
}

// The death starts first, then score, sound and effect follow. A fish with no death of its own and
// no death animation is already hidden and DEAD by then, and waits for the manager to flush it.
void CFish::CatchFish(uint16_t chair, int64_t score) {
    setFishStatus(FISH_STATUS_DYING);
    SetBingo(chair, score);
    CGameManager* game = CGameManager::GetInstance();
    if (game != nullptr && game->GetFishManager() != nullptr) {
        game->GetFishManager()->PlayFishEffect(m_eKind);
    }
    const int effect = FishCatchEffect(m_eKind);
    if (effect == 0) {
        return;
    }
    if (effect == 1 || effect == 2) {
        eng::Animation* animation =
            eng::AnimationCache::getInstance().getAnimation(effect == 1 ? "boomeffect_1" : "boomeffect_2");
        if (animation != nullptr) {
            eng::Sprite* boom = eng::Sprite::create();
            boom->runAction(
                eng::Sequence::create({eng::Animate::create(animation), eng::RemoveSelf::create()}));
            addChild(boom);
        }
    } else if (game != nullptr && game->GetCannonLayer() != nullptr) {
        const eng::Size win = eng::Director::shared().getWinSize();
        const int count = GameRandom() % 30 + 20;
        for (int i = 0; i < count; ++i) {
            eng::Sprite* coin = eng::Sprite::create("image/effects/ding.png");
            if (coin == nullptr) {
                break;
            }
            // The coins go to the cannon layer rather than the fish, so they outlast it: 0.4
            // seconds of flight, 1.5 of rest and 0.5 of fading.
            coin->setPosition(getPosition());
            coin->setScale(static_cast<float>(GameRandom() % 10) / 10.f);
            if (game->IsRotated()) {
                coin->setRotation(180.f);
            }
            const eng::Vec2 to(static_cast<float>(GameRandom() % std::max(1, static_cast<int>(win.width))),
                               static_cast<float>(GameRandom() % std::max(1, static_cast<int>(win.height))));
            coin->runAction(
                eng::Sequence::create({eng::MoveTo::create(0.4f, to), eng::DelayTime::create(1.5f),
                                       eng::FadeOut::create(0.5f), eng::RemoveSelf::create()}));
            game->GetCannonLayer()->addChild(coin);
        }
    }
    ENG_LOGD("Fish", "CFish: 抖屏");
    if (game != nullptr) {
        game->ShakeScenes();
    }
}

// A score of 0 or less shows nothing, which keeps fish taken along by a sweep from showing a
// number of their own.
void CFish::SetBingo(uint16_t chair, int64_t score) {
    CGameManager* game = CGameManager::GetInstance();
    if (score <= 0 || game == nullptr || game->GetCannonLayer() == nullptr) {
        return;
    }
    eng::Node* layer = game->GetCannonLayer();
    const bool own = chair == game->GetMeChairID();
    const char* sheet = !own ? "Animation score_numgray"
                             : (m_nMultiple > 10 ? "Animation score_num" : "Animation score_num_small");
    const std::string text = gameart::Format("%lld", static_cast<long long>(score));
    const float s = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    if (eng::CharMapLabel* label = gameart::Digits(sheet, text)) {
        label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        label->setScale(s * 1.2f);
        label->setPosition(getPosition());
        // In a rotated view the climb goes towards lower y and the digits are turned by half a
        // circle, so the number still rises upright for the player.
        eng::Vec2 rise(0.f, kScoreRise);
        if (game->IsRotated()) {
            rise = eng::Vec2(0.f, -kScoreRise);
            label->setRotation(180.f);
        }
        label->runAction(
            eng::Sequence::create({eng::MoveBy::create(kScoreSeconds, rise), eng::RemoveSelf::create()}));
        layer->addChild(label);
    }
    if (!own || !IsDishFishKind(m_eKind) || !IsGameChair(chair)) {
        return;
    }
    eng::Sprite* plate = eng::Sprite::create();
    eng::Animate* bingo = gameart::Once("Animation bingo");
    if (plate == nullptr || bingo == nullptr) {
        return;
    }
    plate->setPosition(kBingoPlace[chair][0], kBingoPlace[chair][1]);
    if (chair < 2) {
        plate->setScale(-1.f);
    }
    plate->runAction(eng::Sequence::create({eng::Repeat::create(bingo, 10), eng::RemoveSelf::create()}));
    if (eng::CharMapLabel* digits = gameart::Digits("Animation bingo_num", text)) {
        digits->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        digits->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
        digits->setRotation(-30.f);
        digits->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::RotateTo::create(0.6f, 30.f), eng::RotateTo::create(0.6f, -30.f)})));
        plate->addChild(digits);
    }
    layer->addChild(plate);
}

// ---------------------------------------------------------------- boss fish

bool CFishQX::initFish(FishKind kind, int id, int multiple, float speed, float width, float height,
                       float size) {
    return CFish::initFish(kind, id, multiple, speed, width, height, size);
}

// initFish writes m_nMultiple directly, so no label exists until the first call here. The label is
// then kept alive as a child; m_pMultipleLabel only points at it.
void CFishQX::setFishMultiple(int multiple) {
    CFish::setFishMultiple(multiple);
    const std::string text = gameart::Format("%d", multiple);
    if (m_pMultipleLabel == nullptr) {
        m_pMultipleLabel = gameart::Digits("Animation bingo_numqx", text);
        if (m_pMultipleLabel == nullptr) {
            return;
        }
        m_pMultipleLabel->setPosition(getContentSize().width / 2, getContentSize().height + 10.f);
        addChild(m_pMultipleLabel);
    }
    m_pMultipleLabel->setString(text);
}

// ---------------------------------------------------------------- dish groups

int CFishSanSi::DishCount(FishKind kind) {
    return kind >= 27 && kind <= 29 ? 4 : 3;
}

// Base kinds count from 0 like all kinds: 24 gives 3, which initFish turns into "Animation fish4".
// Kind 29 takes the default.
FishKind CFishSanSi::DishBaseKind(FishKind kind) {
    switch (kind) {
        case 24:
            return 3;
        case 25:
            return 4;
        case 26:
            return 6;
        case 27:
            return 5;
        case 28:
            return 7;
        default:
            return 9;
    }
}

bool CFishSanSi::initFish(FishKind kind, int id, int multiple, float speed, float width, float height,
                          float size) {
    if (!CFish::initFish(kind, id, multiple, speed, width, height, size)) {
        return false;
    }
    m_nDishCount = DishCount(kind);
    const std::string base = gameart::Format("Animation fish%d", DishBaseKind(kind) + 1);
    for (int i = 0; i < m_nDishCount; ++i) {
        eng::Sprite* dish = gameart::AnimatedSprite("Animation dish");
        dish->runAction(CRotateForever::create(kDishTurnSpeed));
        eng::Sprite* fish = gameart::AnimatedSprite(base);
        dish->addChild(fish);
        m_pDish[static_cast<size_t>(i)] = dish;
        m_pDishFish[static_cast<size_t>(i)] = fish;
    }
    const eng::Size dishSize = m_pDish[0]->getContentSize();
    const float w = dishSize.width;
    const float h = dishSize.height;
    // Left, top, right and bottom, half a dish from the centre: for a dish of 100 by 80, (-50, 0),
    // (0, 40), (50, 0) and (0, -40). A group of three leaves out the last.
    const eng::Vec2 places[4] = {{-w / 2, 0.f}, {0.f, h / 2}, {w / 2, 0.f}, {0.f, -h / 2}};
    for (int i = 0; i < m_nDishCount; ++i) {
        m_pDish[static_cast<size_t>(i)]->setPosition(places[i]);
        addChild(m_pDish[static_cast<size_t>(i)]);
    }
    return true;
}

void CFishSanSi::onRunActionTintBy() {
    if (m_bRed) {
        return;
    }
    for (int i = 0; i < m_nDishCount; ++i) {
        tintOnce(m_pDish[static_cast<size_t>(i)]);
    }
}

// stopAllActions ends the old spin and any flash, so the dying spin is all that runs on a dish,
// while the fish on it stops at its current frame. The delay runs on the group node and ends the
// death after 2.5 seconds.
void CFishSanSi::runOwnDeath() {
    for (int i = 0; i < m_nDishCount; ++i) {
        m_pDish[static_cast<size_t>(i)]->stopAllActions();
        m_pDish[static_cast<size_t>(i)]->runAction(CRotateForever::create(kDyingTurnSpeed));
        m_pDishFish[static_cast<size_t>(i)]->stopAllActions();
    }
    runAction(eng::Sequence::create({eng::DelayTime::create(kFishSpecialDeathSeconds),
                                     eng::CallFunc::create(static_cast<CFish*>(this), &CFish::onDeathOver)}));
}

// ---------------------------------------------------------------- fish kings

bool CFishKing::initFish(FishKind kind, int id, int multiple, float speed, float width, float height,
                         float size) {
    if (!CFish::initFish(kind, id, multiple, speed, width, height, size)) {
        return false;
    }
    m_pHalo = gameart::AnimatedSprite("Animation halo");
    m_pHalo->runAction(CRotateForever::create(kDishTurnSpeed));
    addChild(m_pHalo);
    // The first king shows "Animation fish1", the second "Animation fish2".
    // CFishManager::CollectSweep uses the same offset to find the fish that go with a king. Order
    // 1 draws the fish above the halo.
    m_pBaseFish =
        gameart::AnimatedSprite(gameart::Format("Animation fish%d", kind - FISH_KIND_KING_FIRST + 1));
    addChild(m_pBaseFish, 1);
    return true;
}

void CFishKing::onRunActionTintBy() {
    if (m_bRed) {
        return;
    }
    tintOnce(m_pHalo);
}

// Takes the same course as a dish group: the halo spins at the dying speed, the fish stops at its
// frame, and the delay leads to onDeathOver.
void CFishKing::runOwnDeath() {
    m_pHalo->stopAllActions();
    m_pHalo->runAction(CRotateForever::create(kDyingTurnSpeed));
    m_pBaseFish->stopAllActions();
    runAction(eng::Sequence::create({eng::DelayTime::create(kFishSpecialDeathSeconds),
                                     eng::CallFunc::create(static_cast<CFish*>(this), &CFish::onDeathOver)}));
}
