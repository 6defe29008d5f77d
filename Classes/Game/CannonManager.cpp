/*
 * Runs the seats' cannons and the local player's firing. Touches pass through the playrules
 * functions and either turn the player's cannon or draw a blade cut. The fire button and the frame
 * step both lead to fireFromPermission, which checks the game's state, settles multiple and cost,
 * takes the score, plays the cannon clip and lets singleShot create and report each bullet. A
 * seat's multiple, kind, angle and score sit in arrays indexed by chair, so methods taking a chair
 * check its range first. The cannon sprite's rotation is the live aim, and a shot reads its angle
 * back from there.
 */
#include "Game/CannonManager.h"

#include <cmath>

#include "Common/AutoScreenSize.h"
#include "Common/UtilexTools.h"
#include "Game/Bullet.h"
#include "Game/FireRules.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameArt.h"
#include "Game/GameManager.h"
#include "Platform/GameSoundManager.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/ResourcesManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Settings.h"
#include "engine/text/CharMapLabel.h"
#include "engine/widgets/MotionStreak.h"
#include "engine/widgets/ParticleSystem.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr const char* kFormationToast = "鱼阵正在进行中,请稍后再发炮!";
constexpr const char* kEnergyToast = "能量炮状态禁止切换炮台!";
constexpr const char* kPayText = "您的渔币不足,是否前往充值?";
constexpr const char* kFireSound = "Sounds/effect/ion_casting.wav";
constexpr const char* kBladeParticle = "effects/huayutexiao1.plist";
// Radians in the bullets' convention, where the direction is (sin, cos): pi gives (0, -1),
// straight down from a top seat, and 0 gives (0, 1), straight up.
constexpr float kInitialAngle[GAME_CHAIR_COUNT] = {kPi, kPi, 0.f, kPi / 2};

int64_t NowMs() {
    return static_cast<int64_t>(CUtilexTools::getCurrentTime());
}

// A top seat's sprite rotation is its angle in degrees less 180. Every conversion between angle
// and rotation has to apply this offset the same way, or shots leave in a different direction from
// the one the cannon shows.
bool TopChair(uint16_t chair) {
    return chair < 2;
}

}  // namespace

// Starts at a full normal tick, so the first step with a held finger need not wait for one. Being
// static, it is shared by every instance and keeps its value when the layer is created anew.
float CCannonManager::s_fFireElapsed = firerules::kFireTickSeconds;

// The returned layer is autoreleased, so the caller has to add it to a parent or retain it. A
// failed init gives null and frees the object here.
CCannonManager* CCannonManager::cannonManager(CGameManager* game) {
    CCannonManager* layer = new CCannonManager();
    if (!layer->init(game)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CCannonManager::init(CGameManager* game) {
    if (!eng::Layer::init()) {
        return false;
    }
    m_pGame = game;
    for (uint16_t chair = 0; chair < GAME_CHAIR_COUNT; ++chair) {
        m_fCurrentAngle[chair] = kInitialAngle[chair];
        buildSeat(chair);
    }
    buildLayerNodes();
    // Measured from the start, so a game without a shot is still left in time.
    m_llLastFireTime = NowMs();
    return true;
}

void CCannonManager::onEnter() {
    eng::Layer::onEnter();
    setTouchPriority(0);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    onClickFireAngel(4);
    kaijujiantou();
}

void CCannonManager::onExit() {
    setTouchEnabled(false);
    // With the hold cleared, a finger still down when the layer leaves cannot keep onFrame firing.
    m_bTouchHeld = false;
    eng::Layer::onExit();
}

// Without a game this is the invalid chair, so callers test it with IsGameChair before using it as
// an index.
uint16_t CCannonManager::localChair() const {
    return m_pGame != nullptr ? m_pGame->GetMeChairID() : INVALID_GAME_CHAIR;
}

// ---------------------------------------------------------------- touches

void CCannonManager::aimAt(const eng::Vec2& point) {
    const uint16_t me = localChair();
    if (!IsGameChair(me) || m_pCannon[me] == nullptr) {
        return;
    }
    m_ptTarget = point;
    const eng::Vec2 from = m_pCannon[me]->getPosition();
    const float angle = MathAide::CalcAngle(point.x, point.y, from.x, from.y);
    // Only the sprite turns here; the stored angle follows at the next shot. An angle of pi gives
    // rotation 0 on a top seat, and pi/2 gives 90 on a bottom seat.
    m_pCannon[me]->setRotation(angle * 180.f / kPi - (TopChair(me) ? 180.f : 0.f));
}

// One finger is followed at a time: while m_nTouchId holds an id, further touches are refused. The
// touch rules work on a copy of the state, which is written back even when they refuse the touch.
bool CCannonManager::onTouchBegan(eng::Touch* touch) {
    const uint16_t me = localChair();
    if (!IsGameChair(me) || m_nTouchId >= 0) {
        return false;
    }
    const eng::Vec2 at = convertTouchToNodeSpaceAR(touch);
    const bool blade = m_eFireModel[me] == FIRE_MODEL_BLADE;
    playrules::TouchState state = touchState();
    const playrules::TouchTake take = playrules::TouchBegan(state, FPoint{at.x, at.y}, blade, m_bLockSelect);
    setTouchState(state);
    if (take == playrules::TouchTake::Refused) {
        return false;
    }
    m_nTouchId = touch->getId();
    if (take == playrules::TouchTake::Blade) {
        if (m_pStreak != nullptr) {
            m_pStreak->reset();
            m_pStreak->setPosition(at);
        }
        // The particle of an earlier cut goes first, so at most one follows the finger.
        dropBladeParticle();
        if (eng::ParticleSystem* particle = eng::ParticleSystem::create(kBladeParticle)) {
            addChild(particle, 5);
            if (m_pGame != nullptr && m_pGame->IsRotated()) {
                particle->setRotation(180.f);
            }
            particle->setPosition(at);
            m_pBladeParticle = particle;
        }
        return true;
    }
    // A cannon touch aims at once, and in lock selection the same point also picks the fish to
    // lock on to.
    aimAt(at);
    if (take == playrules::TouchTake::CannonSelectLock && m_pGame != nullptr) {
        if (CFishManager* fish = m_pGame->GetFishManager()) {
            fish->bSelectLockFish(FPoint{at.x, at.y});
        }
    }
    return true;
}

void CCannonManager::onTouchMoved(eng::Touch* touch) {
    const uint16_t me = localChair();
    if (touch->getId() != m_nTouchId || !IsGameChair(me)) {
        return;
    }
    const eng::Vec2 at = convertTouchToNodeSpaceAR(touch);
    const bool blade = m_eFireModel[me] == FIRE_MODEL_BLADE;
    playrules::TouchState state = touchState();
    const bool formation = m_pGame != nullptr && m_pGame->IsFormation();
    const bool test = playrules::TouchMoved(state, FPoint{at.x, at.y}, blade, formation);
    if (!blade) {
        // The state goes back before aimAt, which stores the new target in the member. In the
        // other order the state's own target would overwrite it.
        setTouchState(state);
        aimAt(at);
        return;
    }
    if (m_pStreak != nullptr) {
        m_pStreak->setPosition(at);
    }
    if (m_pBladeParticle != nullptr) {
        m_pBladeParticle->setPosition(at);
    }
    CFishManager* fish = m_pGame != nullptr ? m_pGame->GetFishManager() : nullptr;
    // The cut is tested as the segment between the two blade points. BladeHit may still change the
    // state, so for the blade it is written back only after the test.
    if (test && fish != nullptr && fish->BladeHitTest(state.bladeStart, state.bladeEnd)) {
        playrules::BladeHit(state);
    }
    setTouchState(state);
}

void CCannonManager::onTouchEnded(eng::Touch* touch) {
    if (touch->getId() != m_nTouchId) {
        return;
    }
    // Giving up the id lets the next finger be accepted, even when the seat is no longer valid.
    m_nTouchId = -1;
    const uint16_t me = localChair();
    playrules::TouchState state = touchState();
    playrules::TouchEnded(state, IsGameChair(me) && m_eFireModel[me] == FIRE_MODEL_BLADE);
    setTouchState(state);
    dropBladeParticle();
}

void CCannonManager::onTouchCancelled(eng::Touch* touch) {
    // A cancelled touch ends like a lifted finger.
    onTouchEnded(touch);
}

// Gathers the touch members into the plain struct the rules work on. setTouchState is its mirror:
// a field carried by only one of the two would lose what the rules change in it.
playrules::TouchState CCannonManager::touchState() const {
    playrules::TouchState s;
    s.armed = m_bTouchArmed;
    s.held = m_bTouchHeld;
    s.target = FPoint{m_ptTarget.x, m_ptTarget.y};
    s.bladeStart = FPoint{m_ptBladeStart.x, m_ptBladeStart.y};
    s.bladeEnd = FPoint{m_ptBladeEnd.x, m_ptBladeEnd.y};
    return s;
}

void CCannonManager::setTouchState(const playrules::TouchState& s) {
    m_bTouchArmed = s.armed;
    m_bTouchHeld = s.held;
    m_ptTarget = eng::Vec2(s.target.x, s.target.y);
    m_ptBladeStart = eng::Vec2(s.bladeStart.x, s.bladeStart.y);
    m_ptBladeEnd = eng::Vec2(s.bladeEnd.x, s.bladeEnd.y);
}

void CCannonManager::dropBladeParticle() {
    if (m_pBladeParticle != nullptr) {
        m_pBladeParticle->removeFromParentAndCleanup(true);
        // Cleared together with the removal, because later moves test this pointer before they use
        // the node.
        m_pBladeParticle = nullptr;
    }
}

// ---------------------------------------------------------------- rule A

void CCannonManager::onClickFire() {
    const uint16_t me = localChair();
    if (!IsGameChair(me)) {
        return;
    }
    const int64_t now = NowMs();
    // The button's own spacing is checked here; the frame step has its separate tick in onFrame.
    if (!firerules::SpacingAllows(now, m_llLastFireTime, m_bFastFire)) {
        return;
    }
    if (m_eFireModel[me] != FIRE_MODEL_CANNON) {
        return;
    }
    // Stamped before the attempt, so one that fireFromPermission turns down still starts the
    // spacing again.
    m_llLastFireTime = now;
    fireFromPermission();
}

void CCannonManager::showToast(const char* text) {
    eng::Node* parent = m_pGame != nullptr ? m_pGame->NoticeParent() : nullptr;
    if (parent == nullptr) {
        return;
    }
    CNoticeLayer* notice = CNoticeLayer::create(parent, NOTICE_TOAST, text,
                                                CAutoScreenSize::init()->m_dUniformScale, eng::Size(350, 80));
    if (notice != nullptr) {
        parent->addChild(notice, GAME_NOTICE_Z, GAME_NOTICE_TAG);
    }
}

// Keeps the game's current values, the seat's picture and its label in step. The game's values are
// written whatever chair is given, so the callers pass the player's own seat.
void CCannonManager::applyMultiple(uint16_t chair, int multiple, BulletKind kind) {
    if (m_pGame != nullptr) {
        m_pGame->SetCurrentMultiple(multiple);
        m_pGame->SetCurrentBulletKind(kind);
    }
    Switch(chair, kind);
    SetCannonMulriple(chair, multiple);
}

void CCannonManager::fireFromPermission() {
    const uint16_t me = localChair();
    if (!IsGameChair(me) || m_pGame == nullptr) {
        return;
    }
    CBulletManager* bullets = m_pGame->GetBulletManager();
    if (bullets == nullptr || !bullets->getMeBulletFire(m_pGame->NoticeParent())) {
        return;
    }
    // The multiple's limits are read below, so nothing is fired before the configuration has
    // arrived.
    if (m_pGame->IsFormation() || !m_pGame->IsConfigReceived()) {
        return;
    }
    if (bFishSceneState()) {
        showToast(kFormationToast);
        return;
    }
    const int64_t score = m_lFishScore[me];
    CFishManager* fish = m_pGame->GetFishManager();
    if (fish != nullptr && fish->LockTargetId(me) > 0) {
        if (const CFish* target = fish->GetFish(fish->LockTargetId(me))) {
            m_ptTarget = target->getPosition();
        }
    }
    const int minMultiple = m_pGame->GetMinMultiple();
    const int maxMultiple = m_pGame->GetMaxMultiple();
    int multiple = m_nCurrentMultiple[me];
    BulletKind kind = m_eCurrentBulletKind[me];
    m_pGame->SetCurrentMultiple(multiple);
    m_pGame->SetCurrentBulletKind(kind);
    if (multiple < minMultiple || multiple > maxMultiple) {
        multiple = minMultiple;
        // Keeps the group of four the kind belongs to and takes the second kind in it: 3 becomes
        // 1, and 6 becomes 5.
        kind = kind / 4 * 4 + 1;
        applyMultiple(me, multiple, kind);
    }
    const int level = m_nCannonLevel[me];
    // Worked out after the multiple has been brought into range, so the price matches what the
    // bullets will carry.
    const int64_t cost = firerules::ShotCost(multiple, level, m_bTripleFire);
    if (score > 0 && score < cost) {
        // Lowered to what the score pays for at this level and shot; the
        // next attempt uses it.
        const int lowered = firerules::LowerMultiple(score, level, m_bTripleFire, minMultiple, maxMultiple);
        applyMultiple(me, lowered, KindForMultiple(kind, lowered));
    }
    // The cost is not worked out again after a lowering, so this attempt ends here in that case
    // too. A score of 0 skips the lowering and also ends here.
    if (score < cost) {
        outOfScore();
        return;
    }
    eng::Sprite* cannon = m_pCannon[me];
    // The reverse of aimAt: rotation 0 on a top seat becomes 180 degrees, so the angle is pi.
    const float rotation = cannon->getRotation() + (TopChair(me) ? 180.f : 0.f);
    const float angle = rotation * kPi / 180.f;
    SetCurrentAngle(me, angle);
    // The whole shot is paid once, before any bullet exists, and singleShot's score check then
    // sees what is left. Fire likewise plays one sound and one clip, even for three bullets.
    SetFishScore(me, -cost);
    Fire(me, kind);
    if (!m_bTripleFire) {
        singleShot(me, kind, angle, true);
        return;
    }
    // The three bullets go straight, then to either side by the spread. None checks the score, so
    // a shortage shows at the next attempt's cost test instead of between bullets of one shot.
    singleShot(me, kind, angle, false);
    singleShot(me, kind, angle - firerules::kTripleSpread, false);
    singleShot(me, kind, angle + firerules::kTripleSpread, false);
}

// Needs the game and its bullet manager to exist, which fireFromPermission has checked; neither is
// tested again here.
void CCannonManager::singleShot(uint16_t chair, BulletKind kind, float angle, bool checkScore) {
    // Taken anew for each bullet and used as its id, so a triple shot uses three numbers.
    const int counter = m_pGame->NextFireCounter();
    CFishManager* fish = m_pGame->GetFishManager();
    const int lockId = fish != nullptr ? fish->LockTargetId(chair) : 0;
    const eng::Vec2 at = GetCannonPos(chair);
    CBullet* bullet =
        m_pGame->GetBulletManager()->Fire(at.x, at.y, angle, kind, counter, m_nCurrentMultiple[chair], chair,
                                          m_pGame->BulletSpeed(kind), m_pGame->NetRadius(kind), 0, lockId);
    // Fire returns null for an angle that is not a number; the seat's own level then stands in for
    // the bullet's in the message.
    const int level = bullet != nullptr ? bullet->m_nCannonLevel : m_nCannonLevel[chair];
    m_pGame->SendUserFire(kind, angle, m_nCurrentMultiple[chair], level, lockId);
    // Reports the shortage right after the shot instead of at the next one: with a multiple of 100
    // and 50 left, outOfScore runs now.
    if (checkScore && m_lFishScore[chair] < m_nCurrentMultiple[chair]) {
        outOfScore();
    }
}

void CCannonManager::outOfScore() {
    // Until a score has been set for the own seat, its zero is only the starting value and must
    // not bring up the payment box.
    if (!m_bScoreArrived || m_pGame == nullptr) {
        return;
    }
    CGamePlayHooks& hooks = m_pGame->Hooks();
    // Switched off before anything is shown; otherwise the following ticks would try again and
    // come back here.
    if (m_bAutoFire) {
        m_bAutoFire = false;
        hooks.SetAutoFireOff();
    }
    if (hooks.ChallengeContinueCount() > 0) {
        hooks.ShowChallengeResult();
        return;
    }
    CBulletManager* bullets = m_pGame->GetBulletManager();
    // Own bullets still flying may yet bring in score, so the box waits until none is left.
    if (bullets != nullptr && bullets->BulletCount(localChair()) > 0) {
        return;
    }
    hooks.ShowPayMessageBox(kPayText);
}

// ---------------------------------------------------------------- rules B and G

void CCannonManager::onFrame(float dt, bool /*sceneLock*/) {
    // Runs on every step, before the early return below, so the idle countdown goes on while
    // nobody fires.
    idleKick();
    s_fFireElapsed += dt;
    const float tick = m_bFastFire ? firerules::kFastFireTickSeconds : firerules::kFireTickSeconds;
    // Time adds up even when nothing fires, so a press after a pause shoots on the next step. The
    // small tolerance keeps a sum of float steps that falls just short of the tick from costing an
    // extra frame.
    if (!(m_bAutoFire || m_bTouchHeld) || s_fFireElapsed < tick - 1e-5f) {
        return;
    }
    // Set to zero without carrying the excess over, so a slow frame leads to one shot and not to a
    // burst.
    s_fFireElapsed = 0.f;
    fireFromPermission();
}

void CCannonManager::idleKick() {
    const int64_t now = NowMs();
    const int64_t idle = now - m_llLastFireTime;
    if (m_pGame != nullptr && m_pGame->Hooks().BankIsShown()) {
        // An open bank restarts the clock, but the idle time was taken above, so the effect shows
        // from the next step.
        m_llLastFireTime = now;
    }
    int seconds = 0;
    const firerules::IdleState state = firerules::IdleKick(idle, &seconds);
    if (state == firerules::IdleState::Hidden) {
        if (m_pIdlePanel != nullptr && m_pIdlePanel->isVisible()) {
            m_pIdlePanel->setVisible(false);
        }
        return;
    }
    if (m_pIdlePanel != nullptr && !m_pIdlePanel->isVisible()) {
        m_pIdlePanel->setVisible(true);
        if (m_pGame != nullptr && m_pGame->IsRotated()) {
            m_pIdlePanel->setRotation(180.f);
        }
    }
    if (m_pIdleLabel != nullptr) {
        m_pIdleLabel->setString(gameart::Format("%d", seconds));
    }
    // The leave state can hold over many steps; the flag makes the exit request go out once.
    if (state == firerules::IdleState::Leave && !m_bLeaving) {
        m_bLeaving = true;
        exitGame(false);
    }
}

// ---------------------------------------------------------------- seats and pictures

void CCannonManager::Switch(uint16_t chair, BulletKind kind) {
    if (!IsGameChair(chair) || !IsBulletKind(kind)) {
        return;
    }
    m_eCurrentBulletKind[chair] = kind;
    const bool own = chair == localChair();
    std::string name;
    bool halo = false;
    // The blade has one picture for all kinds and leaves the halo as it was.
    if (m_eFireModel[chair] == FIRE_MODEL_BLADE) {
        name = "Sprite cannonDao";
        halo = m_pIonHalo[chair]->isVisible();
    } else if (kind <= 3) {
        // Kinds 0 to 3 take pictures 1 to 4 at level 1 and 5 to 8 above it. Kind 2 is
        // cannonNormal3 for the own seat and cannonIon3 for another at level 1, and cannonNormal7
        // for both at a higher level.
        const int level = m_nCannonLevel[chair];
        name = gameart::Format(
            own ? "Sprite cannonNormal%d" : (level == 1 ? "Sprite cannonIon%d" : "Sprite cannonNormal%d"),
            level == 1 ? kind + 1 : kind + 5);
    } else {
        name = gameart::Format("Sprite cannonIont%d", kind - 3);
        halo = true;
    }
    m_pIonHalo[chair]->setVisible(halo);
    // The super state overrides the choice above, except for the blade. It repeats every four
    // kinds: 2 and 6 both give cannonIon7.
    if (m_pSuperState[chair]->isVisible() && m_eFireModel[chair] != FIRE_MODEL_BLADE) {
        m_pIonHalo[chair]->setVisible(false);
        name = gameart::Format("Sprite cannonIon%d", kind % 4 + 5);
    }
    CResourcesManager* resources = GetResourcesManager();
    // If the texture is not found the old picture stays, though the kind is already stored. The
    // rect is set along with the texture because pictures may differ in size.
    if (eng::Texture* texture = resources->getTexture(name)) {
        const eng::Size size = texture->getContentSize();
        m_pCannon[chair]->setTexture(texture);
        m_pCannon[chair]->setTextureRect(eng::Rect(0, 0, size.width, size.height));
    }
}

void CCannonManager::Fire(uint16_t chair, BulletKind kind) {
    if (!IsGameChair(chair) || !IsBulletKind(kind)) {
        return;
    }
    if (eng::Settings::shared().getBool(SOUND_EFFECT_KEY, true)) {
        int id = 0;
        GameSoundManager::GetSoundManager()->FishSoundManager(id, kFireSound, SOUND_EFFECT_PLAY);
    }
    m_eCurrentBulletKind[chair] = kind;
    std::string name;
    int tag;
    const int level = m_nCannonLevel[chair];
    // The order decides which clip wins: super state, then energy kinds, then a raised level, and
    // only then own seat or another's. The tag records the choice for the rest picture below.
    if (m_pSuperState[chair]->isVisible()) {
        name = gameart::Format("Animation cannon%d_baoji", kind % 4 + 1);
        tag = kind + 30;
    } else if (kind > 3) {
        name = gameart::Format("Animation cannon%d_energy", kind - 3);
        tag = kind + 20;
    } else if (level > 1) {
        name = gameart::Format("Animation cannon%dsj_ion", kind + 1);
        tag = kind + 40;
    } else if (chair == localChair()) {
        name = gameart::Format("Animation cannon%d_normal", kind + 1);
        tag = kind;
    } else {
        name = gameart::Format("Animation cannon%d_ion", kind + 1);
        tag = kind + 10;
    }
    eng::Sprite* cannon = m_pCannon[chair];
    // Also drops the callback of a clip still running, which would otherwise put its rest picture
    // over the new clip.
    cannon->stopAllActions();
    eng::Animate* animate = gameart::Once(name);
    std::string rest;
    // Each family has its own tag range, from which the rest picture's number is taken. Own kind 2
    // has tag 2 and gun1_2; energy kind 5 has tag 25 and energy_2; a raised level with kind 1 has
    // tag 41 and gun1_5.
    if (tag <= 3) {
        rest = gameart::Format("image/cannon/gun1_%d.png", tag);
    } else if (tag >= 10 && tag <= 13) {
        rest = gameart::Format("image/cannon/gun2_%d.png", tag - 10);
    } else if (tag >= 21 && tag <= 29) {
        rest = gameart::Format("image/cannon/energy_%d.png", tag >= 24 && tag <= 27 ? tag - 23 : 1);
    } else if (tag >= 30 && tag <= 39) {
        rest = gameart::Format("image/cannon/gun3_%d.png", tag - 30);
    } else {
        rest = gameart::Format("image/cannon/gun1_%d.png", tag - 36);
    }
    const bool bladeAfter = tag <= 10;
    // The picture's path is captured by value, because with a clip this runs after Fire has
    // returned.
    auto over = [this, rest, chair, bladeAfter](eng::Node* node) {
        if (eng::Texture* texture = eng::TextureCache::getInstance().addImage(rest)) {
            const eng::Size size = texture->getContentSize();
            auto* sprite = static_cast<eng::Sprite*>(node);
            sprite->setTexture(texture);
            sprite->setTextureRect(eng::Rect(0, 0, size.width, size.height));
        }
        const uint16_t me = localChair();
        // The player may have changed to the blade while the clip ran; the rest picture just set
        // is then replaced by the blade's.
        if (bladeAfter && IsGameChair(me) && m_eFireModel[me] == FIRE_MODEL_BLADE) {
            UpdateUserFireModel(me);
        }
        (void)chair;
    };
    if (animate != nullptr) {
        cannon->runAction(eng::Sequence::create({animate, eng::CallFunc::create(over)}));
    } else {
        // Without a clip the rest picture is set at once, so the cannon still ends in the right
        // state.
        over(cannon);
    }
}

void CCannonManager::SetCannonMulriple(uint16_t chair, int multiple) {
    if (!IsGameChair(chair)) {
        return;
    }
    m_nCurrentMultiple[chair] = multiple;
    if (m_pMultipleLabel[chair] != nullptr) {
        m_pMultipleLabel[chair]->setString(gameart::Format("%d", multiple));
    }
}

// Stores the angle and turns the sprite to match. aimAt and onClickFireAngel turn the sprite
// alone, so the stored angle can lag behind the aim until a shot passes through here.
void CCannonManager::SetCurrentAngle(uint16_t chair, float radians) {
    if (!IsGameChair(chair)) {
        return;
    }
    m_fCurrentAngle[chair] = radians;
    m_pCannon[chair]->setRotation(radians * 180.f / kPi - (TopChair(chair) ? 180.f : 0.f));
}

float CCannonManager::GetCurrentAngle(uint16_t chair) const {
    return IsGameChair(chair) ? m_fCurrentAngle[chair] : 0.f;
}

BulletKind CCannonManager::GetCurrentBulletKind(uint16_t chair) const {
    return IsGameChair(chair) ? m_eCurrentBulletKind[chair] : 1;
}

// Only records the model; the picture changes when UpdateUserFireModel or Switch runs.
void CCannonManager::SetFireModel(uint16_t chair, FireModel model) {
    if (IsGameChair(chair)) {
        m_eFireModel[chair] = model;
    }
}

FireModel CCannonManager::GetFireModel(uint16_t chair) const {
    return IsGameChair(chair) ? m_eFireModel[chair] : FIRE_MODEL_CANNON;
}

void CCannonManager::UpdateUserFireModel(uint16_t chair) {
    if (!IsGameChair(chair)) {
        return;
    }
    Switch(chair, m_pGame != nullptr ? m_pGame->GetCurrentBulletKind() : m_eCurrentBulletKind[chair]);
    // Puts the cannon back to its upright pose: rotation 0 stands for pi on a top seat and 0 on a
    // bottom one, so both values are set together.
    m_fCurrentAngle[chair] = TopChair(chair) ? kPi : 0.f;
    m_pCannon[chair]->setRotation(0.f);
}

eng::Vec2 CCannonManager::GetCannonPos(uint16_t chair) const {
    if (!IsGameChair(chair)) {
        return getPosition();
    }
    // The cannon's position is relative to this layer; adding the layer's own gives the point
    // where bullets start.
    return m_pCannon[chair]->getPosition() + getPosition();
}

// Adds delta to the score instead of replacing it; a shot passes its cost as a negative number.
void CCannonManager::SetFishScore(uint16_t chair, int64_t delta) {
    if (!IsGameChair(chair)) {
        return;
    }
    int64_t score = m_lFishScore[chair];
    // Saturating: a server value never wraps the seat's score.
    if (delta > 0 && score > INT64_MAX - delta) {
        ENG_LOGW("CannonManager", "score of chair %d held at its limit", chair);
        score = INT64_MAX;
    } else if (delta < 0 && score < INT64_MIN - delta) {
        score = 0;
    } else {
        score += delta;
    }
    // The score never goes below zero: 30 with a delta of -50 is kept as 0.
    m_lFishScore[chair] = score < 0 ? 0 : score;
    if (chair == localChair()) {
        // Any change to the own seat counts, and from then on outOfScore may act.
        m_bScoreArrived = true;
    }
    if (m_pScoreLabel[chair] != nullptr) {
        m_pScoreLabel[chair]->setString(gameart::Format("%lld", static_cast<long long>(m_lFishScore[chair])));
        // From nine digits on, the label shrinks a little.
        m_pScoreLabel[chair]->setScale(m_lFishScore[chair] >= 100000000 ? 0.95f : 1.f);
    }
}

int64_t CCannonManager::GetFishScore(uint16_t chair) const {
    return IsGameChair(chair) ? m_lFishScore[chair] : 0;
}

// Empties the seat and forgets its user id. Unlike SetFishScore, it does not mark the own score as
// arrived.
void CCannonManager::ResetFishScore(uint16_t chair) {
    if (!IsGameChair(chair)) {
        return;
    }
    m_lFishScore[chair] = 0;
    m_dwUserID[chair] = 0;
    if (m_pScoreLabel[chair] != nullptr) {
        m_pScoreLabel[chair]->setString("0");
    }
}

// The shared part of the up and down buttons; the rule passed in picks the next multiple from the
// current one and the limits. Energy kinds, those above 3, are refused with a toast.
void CCannonManager::stepMultiple(int (*rule)(int current, int minimum, int maximum)) {
    const uint16_t me = localChair();
    if (!IsGameChair(me) || m_pGame == nullptr) {
        return;
    }
    if (m_pGame->GetCurrentBulletKind() > 3) {
        showToast(kEnergyToast);
        return;
    }
    const int m = rule(m_pGame->GetCurrentMultiple(), m_pGame->GetMinMultiple(), m_pGame->GetMaxMultiple());
    applyMultiple(me, m, KindForMultiple(m_pGame->GetCurrentBulletKind(), m));
}

void CCannonManager::onClickUpCannon() {
    stepMultiple(&firerules::MultipleUp);
}

void CCannonManager::onClickDownCannon() {
    stepMultiple(&firerules::MultipleDown);
}

void CCannonManager::onUpdateMatchCannon() {
    const uint16_t me = localChair();
    if (!IsGameChair(me) || m_pGame == nullptr) {
        return;
    }
    // Goes straight to the largest multiple, without the energy test that stepMultiple makes.
    const int m = m_pGame->GetMaxMultiple();
    applyMultiple(me, m, KindForMultiple(m_pGame->GetCurrentBulletKind(), m));
}

void CCannonManager::onClickFireAngel(int key) {
    const uint16_t me = localChair();
    if (!IsGameChair(me)) {
        return;
    }
    eng::Sprite* cannon = m_pCannon[me];
    // Works on the sprite's degrees alone; the next shot reads its angle from there.
    cannon->setRotation(firerules::AimStep(cannon->getRotation(), key, TopChair(me)));
}

bool CCannonManager::bFishSceneState() const {
    // The panel's visibility is itself the state, with no separate flag: hiding the panel also
    // lifts the block on firing, and without a panel there is no block.
    return m_pFormationWaiting != nullptr && m_pFormationWaiting->isVisible();
}

void CCannonManager::bShowSpecialScene(bool show) {
    if (m_pFormationWaiting == nullptr) {
        return;
    }
    m_pFormationWaiting->setVisible(show);
    if (show && m_pGame != nullptr && m_pGame->IsRotated()) {
        m_pFormationWaiting->setRotation(180.f);
    }
}

void CCannonManager::exitGame(bool flag) {
    if (m_pGame != nullptr) {
        m_pGame->onActionExitGame(flag);
    }
}

int CCannonManager::SendData(uint16_t main, uint16_t sub, void* data, uint16_t size) {
    // Goes through the global game instance instead of m_pGame, and returns 0 when there is none.
    CGameManager* game = CGameManager::GetInstance();
    return game != nullptr ? game->SendData(main, sub, data, size) : 0;
}

void CCannonManager::SendUpCannonLv(int level) {
    if (m_pGame != nullptr) {
        m_pGame->SendUpCannonLv(level);
    }
}
