/*
 * Draws the play field's extras: coins flying from a caught fish to a cannon, chip stacks per
 * chair, and the chain and flag of a locked fish. InstallPlayLayers creates the three layers,
 * hangs them in the scene and gives the game a CPlayLayerHooks, through which game events reach
 * them. Chips and chains are kept as plain data and brought to the screen in OnFrame, while coins
 * run on an action of their own and go back to an idle store when they land. Counts, layouts and
 * positions come from playrules.
 */
#include "Game/PlayLayers.h"

#include <algorithm>

#include "Common/AutoScreenSize.h"
#include "Common/UtilexTools.h"
#include "Game/CannonManager.h"
#include "Game/FishManager.h"
#include "Game/GameArt.h"
#include "Game/GameManager.h"
#include "Widgets/ResourcesManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/actions/Legs.h"
#include "engine/core/Director.h"
#include "engine/render/Animation.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/text/CharMapLabel.h"

namespace {

// Used by coinArt when the resource entry is missing or has no positive width.
constexpr float kDefaultCoinWidth = 40.f;
constexpr const char* kJettonStrip = "image/jetton/jetton.png";
constexpr const char* kJettonPlates[2] = {"image/jetton/jetton_bgc1.png", "image/jetton/jetton_bgc2.png"};
constexpr const char* kJettonDigits = "image/jetton/jetton_num.png";
// The y of the strip picture's foot; OnUpdate cuts the visible part of a stack upward from here.
constexpr float kJettonStripHeight = 366.f;
constexpr float kJettonLayerHeight = 6.f;
// Tags of the parts inside one chip node. OnUpdate finds the parts by them, and a part whose
// picture could not be created is simply not found.
constexpr int kJettonStripTag = 1;
constexpr int kJettonPlateTag = 2;
constexpr int kJettonNumberTag = 3;

float ScreenScale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

int64_t EngineNowMs() {
    return static_cast<int64_t>(CUtilexTools::getCurrentTime());
}

}  // namespace

// ---- Coins -------------------------------------------------------------

// A coin's flight: the wait and the show of a trail coin, up, down, a small
// bounce, to the cannon, then off the layer and back to it for a later
// flight; its frames play round and round meanwhile. One action does it all
// (see eng::Legs), as the coins of a sweep are many.
namespace {

enum CoinCall : int { kCoinShow = 1, kCoinLand = 2 };

// Refills the coin's one action for a new flight, so the legs of the last flight are cleared
// first. The four fixed moves take 0.3 + 0.3 + 0.1 + 0.1 = 0.8 s; with a delay of 0.08 and a
// flight of 0.6 the coin lands after 1.48 s.
void PlanFlight(eng::Legs* legs, eng::Animation* frames, const CoinFlightPlan& plan) {
    legs->clear();
    legs->setFrames(frames);
    if (plan.delay > 0.f) {
        legs->addWait(plan.delay);
        legs->addCall(kCoinShow);
    }
    const FPoint at = plan.at;
    legs->addMoveTo(0.3f, eng::Vec2(at.x, at.y - 150.f));
    legs->addMoveTo(0.3f, eng::Vec2(at.x, at.y));
    legs->addMoveTo(0.1f, eng::Vec2(at.x, at.y - 15.f));
    legs->addMoveTo(0.1f, eng::Vec2(at.x, at.y));
    legs->addMoveTo(plan.flightSeconds, eng::Vec2(plan.to.x, plan.to.y));
    legs->addCall(kCoinLand);
}

}  // namespace

CCoin::~CCoin() = default;

CCoin* CCoin::coin() {
    CCoin* c = new CCoin();
    if (!c->init()) {
        c->release();
        return nullptr;
    }
    // The release pool now holds the only reference, so the caller has to add the coin to a node
    // or retain it before the pool is emptied.
    c->autorelease();
    return c;
}

void CCoin::onShowCallBack() {
    setVisible(true);
}

// Brings a used coin back to the state of a new one. Scale, opacity and visibility still carry the
// values of its last flight, and a trail coin would otherwise start out faint.
void CCoin::Reset() {
    stopAllActions();
    clearPicture();
    setAnchorPoint({0.5f, 0.5f});
    setPosition(0.f, 0.f);
    setScale(1.f);
    setRotation(0.f);
    setColor(eng::Color3B{});
    setOpacity(255);
    setVisible(true);
    setFlipX(false);
    setFlipY(false);
    setTag(kInvalidTag);
}

void CCoin::Fly(eng::Animation* frames, const CoinFlightPlan& plan) {
    // The action is created once per coin and kept for later flights, so the callback is also set
    // just once; PlanFlight replaces only the legs and the frames.
    if (!m_Flight) {
        m_Flight = eng::Legs::create();
        if (!m_Flight) {
            return;
        }
        m_Flight->setCall([this](eng::Node* target, int tag) {
            if (target != this) {
                return;
            }
            if (tag == kCoinShow) {
                onShowCallBack();
            } else if (tag == kCoinLand) {
                Land();
            }
        });
    }
    PlanFlight(m_Flight.get(), frames, plan);
    runAction(m_Flight.get());
}

// Off the layer with its actions stopped (the action manager keeps the coin
// until its flight's step returns), then back to the layer's coins.
void CCoin::Land() {
    // The parent has to be read before the removal, which clears it. TakeBack in turn refuses a
    // coin that still has a parent, so neither step can move.
    auto* home = dynamic_cast<CCoinManager*>(getParent());
    removeFromParentAndCleanup(true);
    if (home != nullptr) {
        home->TakeBack(this);
    }
}

// The frames of the latest flight, which TakeBack uses to sort the coin; null before the first
// flight.
eng::Animation* CCoin::Frames() const {
    return m_Flight ? m_Flight->getFrames() : nullptr;
}

CCoinManager* CCoinManager::coinManager() {
    CCoinManager* m = new CCoinManager();
    if (!m->init()) {
        m->release();
        return nullptr;
    }
    m->autorelease();
    return m;
}

CCoinManager::~CCoinManager() = default;

size_t CCoinManager::IdleCount() const {
    return m_IdleCount;
}

// Stores a landed coin for reuse. The limit counts coins over all groups of frames together; a
// coin beyond it is not stored and goes away with its last reference.
void CCoinManager::TakeBack(CCoin* coin) {
    if (coin == nullptr || coin->getParent() != nullptr || m_IdleCount >= kMaxIdleCoins) {
        return;
    }
    eng::Animation* frames = coin->Frames();
    // Coins are grouped by the address of the animation they played, so a null animation forms a
    // group as well.
    auto it =
        std::find_if(m_Idle.begin(), m_Idle.end(), [frames](const Idle& i) { return i.frames == frames; });
    if (it == m_Idle.end()) {
        it = m_Idle.insert(m_Idle.end(), Idle{frames, {}});
    }
    it->coins.emplace_back(coin);
    ++m_IdleCount;
}

// A landed coin, best one that played these frames, or a new one; reset.
CCoin* CCoinManager::freshCoin(eng::Animation* frames) {
    Idle* from = nullptr;
    for (Idle& idle : m_Idle) {
        // The first group with coins is taken as a fallback, and a later group replaces it only
        // when its frames match. Once the match is chosen, a group with other frames cannot
        // displace it.
        if (!idle.coins.empty() && (from == nullptr || idle.frames == frames)) {
            from = &idle;
        }
    }
    if (from == nullptr) {
        return CCoin::coin();
    }
    // The release pool holds it until the layer takes it.
    CCoin* coin = from->coins.back().get();
    // Has to happen before pop_back, which drops the idle store's reference and could otherwise
    // destroy the coin.
    coin->retain();
    coin->autorelease();
    from->coins.pop_back();
    --m_IdleCount;
    coin->Reset();
    return coin;
}

// Looks up width and frames for an animation name. The width is worked out once and kept; the
// frames are renewed as described below.
const CCoinManager::Art& CCoinManager::coinArt(const char* animation) {
    auto it = std::find_if(m_Art.begin(), m_Art.end(),
                           [animation](const Art& a) { return a.animation == animation; });
    if (it == m_Art.end()) {
        CResAnimate* entry = GetResourcesManager()->getResConfig(animation);
        Art art;
        art.animation = animation;
        art.width = (entry != nullptr && entry->m_rect.size.width > 0.f) ? entry->m_rect.size.width
                                                                         : kDefaultCoinWidth;
        it = m_Art.insert(m_Art.end(), std::move(art));
    }
    const uint64_t frame = eng::Director::shared().getTotalFrames();
    // Frames are fetched at most once per engine frame unless the fetch gave null. Groups built in
    // the same frame thus share one animation, and their coins later land in the same idle group.
    if (!it->frames || it->frame != frame) {
        eng::Animate* once = gameart::Once(animation);
        it->frames = once != nullptr ? once->getAnimation() : nullptr;
        it->frame = frame;
    }
    return *it;
}

void CCoinManager::buildGroup(const char* animation, int n, FPointAngle from, FPoint to,
                              float flightSeconds) {
    // A count of zero or less builds nothing, so the callers can pass both of their counts without
    // a check.
    if (n <= 0) {
        return;
    }
    const Art& art = coinArt(animation);
    playrules::CoinGroupLayout(FPoint{from.x, from.y}, n, art.width, m_Places);
    eng::Animation* frames = art.frames.get();
    const float s = ScreenScale();
    struct Trail {
        float dy;
        uint8_t opacity;
        float delay;
    };
    // Each place gets a full coin and two fainter followers. The last one starts 8 units off in y
    // with opacity 80 and sets out 0.08 s later, so the three are seen as a coin with a trail.
    static constexpr Trail kTrails[3] = {{0.f, 255, 0.f}, {4.f, 150, 0.04f}, {8.f, 80, 0.08f}};
    for (const FPoint& p : m_Places) {
        for (const Trail& t : kTrails) {
            CCoin* coin = freshCoin(frames);
            if (coin == nullptr) {
                continue;
            }
            const FPoint at{p.x, p.y + t.dy};
            coin->setScale(s);
            coin->setPosition(at.x, at.y);
            coin->setOpacity(t.opacity);
            // A follower stays hidden until its wait is over and kCoinShow makes it visible; the
            // first coin has no wait and no such call, so it must be visible from the start.
            coin->setVisible(t.delay <= 0.f);
            coin->Fly(frames, CoinFlightPlan{at, to, flightSeconds, t.delay});
            addChild(coin);
        }
    }
}

void CCoinManager::BuildCoin(const FPointAngle& from, const FPoint& to, uint16_t /*chair*/, int64_t score) {
    buildGroup("Animation coin2", playrules::CoinTensCount(score), from, to, 0.8f);
    buildGroup("Animation coin2", playrules::CoinUnitsCount(score), from, to, 0.8f);
}

// Gold coins stand for the tens count and silver ones for the units count, with a shorter last leg
// than BuildCoin, which uses one animation for both.
void CCoinManager::BuildCoinFly(const FPointAngle& from, const FPoint& to, uint16_t /*chair*/,
                                int64_t score) {
    buildGroup("Animation coingold", playrules::CoinTensCount(score), from, to, 0.6f);
    buildGroup("Animation coinsilver", playrules::CoinUnitsCount(score), from, to, 0.6f);
}

// ---- Chip stacks -------------------------------------------------------

JettomManager* JettomManager::create(CCannonManager* cannons) {
    JettomManager* m = new JettomManager();
    if (!m->init()) {
        m->release();
        return nullptr;
    }
    m->m_pCannons = cannons;
    // AddJetton and OnFrame call the clock without testing it, so it has to be set before either
    // runs.
    m->m_Clock = EngineNowMs;
    m->LoadGameResource();
    m->autorelease();
    return m;
}

bool JettomManager::LoadGameResource() {
    m_Rows.Reset();
    return true;
}

// Gathers scale, window height and cannon positions afresh on each call, so a changed window or
// cannon counts from the next frame. Without a cannon manager the fixed x is scaled from a width
// of 960: 480 becomes 640 in a window 1280 wide.
playrules::JettonPlace JettomManager::place() const {
    playrules::JettonPlace p;
    const eng::Size win = eng::Director::shared().getWinSize();
    p.scale = ScreenScale();
    p.winH = win.height;
    for (int c = 0; c < playrules::kChairs; ++c) {
        p.cannonX[c] = m_pCannons != nullptr ? m_pCannons->GetCannonPos(static_cast<uint16_t>(c)).x
                                             : playrules::CannonPlace(c).x * win.width / 960.f;
    }
    return p;
}

FPoint JettomManager::GetJettonPos(uint16_t chair, int index) const {
    return playrules::JettonPos(place(), chair, index);
}

// Removes the nodes whose tags the row calls have put into m_Removed, then empties the list for
// the next call. It has to follow each such call, or nodes without a row would stay on screen.
void JettomManager::dropNodes() {
    for (int32_t tag : m_Removed) {
        removeChildByTag(tag, true);
    }
    m_Removed.clear();
}

void JettomManager::AddJetton(uint16_t chair, int64_t score) {
    // Adding a chip can also push tags into m_Removed, so the nodes are dropped before the result
    // is looked at. A tag of 0 means there is no new row to build a node for.
    const int32_t tag = m_Rows.Add(chair, score, m_Clock(), place(), &m_Removed);
    dropNodes();
    if (tag == 0) {
        return;
    }
    const playrules::Jetton& j = m_Rows.Row(chair).back();
    eng::Node* node = eng::Node::create();
    // The row stays even though it has no node; OnUpdate skips rows whose tag finds nothing.
    if (node == nullptr) {
        return;
    }
    if (eng::Sprite* strip = eng::Sprite::create(kJettonStrip)) {
        strip->setAnchorPoint(eng::Vec2(0.5f, 0.f));
        node->addChild(strip, 0, kJettonStripTag);
    }
    // The lowest bit of the colour picks the plate, which keeps the index at 0 or 1.
    if (eng::Sprite* plate = eng::Sprite::create(kJettonPlates[j.colour & 1])) {
        plate->setAnchorPoint(eng::Vec2(0.5f, 0.f));
        const float width = plate->getContentSize().width;
        // Fits the plate to the number at 12 units a digit, the digit width of the label below. A
        // score of 1500 needs 48, so a plate 96 wide is scaled to 0.5; the cap of 1 keeps it from
        // being stretched. The test avoids a division by zero.
        if (width > 0.f) {
            plate->setScaleX(std::min(1.f, static_cast<float>(playrules::DecimalDigits(score) * 12) / width));
        }
        node->addChild(plate, 0, kJettonPlateTag);
    }
    const std::string text = gameart::Format("%lld", static_cast<long long>(score));
    if (eng::CharMapLabel* number = eng::CharMapLabel::create(text, kJettonDigits, 12, 17, U'0')) {
        number->setAnchorPoint(eng::Vec2(0.5f, 0.f));
        node->addChild(number, 0, kJettonNumberTag);
    }
    node->setAnchorPoint(eng::Vec2(0.5f, 0.f));
    node->setScale(ScreenScale());
    // The node has no position yet; OnUpdate shows it once it has placed it, so it does not flash
    // at the layer's origin.
    node->setVisible(false);
    if (playrules::TopChair(chair)) {
        node->setRotation(180.f);
    }
    addChild(node, 0, tag);
}

void JettomManager::ReleaseByChairID(uint16_t chair) {
    m_Rows.Release(chair, &m_Removed);
    dropNodes();
}

// The rows advance first, then nodes of ended rows go, and the rest are placed last, so OnUpdate
// works on the rows as they now stand.
void JettomManager::OnFrame(float /*dt*/) {
    m_Rows.Frame(m_Clock(), place(), &m_Removed);
    dropNodes();
    OnUpdate();
}

void JettomManager::OnUpdate() {
    for (int chair = 0; chair < playrules::kChairs; ++chair) {
        for (const playrules::Jetton& j : m_Rows.Row(chair)) {
            eng::Node* node = getChildByTag(j.tag);
            if (node == nullptr) {
                continue;
            }
            // With a height of 10 layers h is 60, and the strip shows the part from y 306 to 366.
            // Plate and number are then set at 60, on the upper edge of the visible stack.
            const float h = kJettonLayerHeight * static_cast<float>(j.height);
            if (auto* strip = dynamic_cast<eng::Sprite*>(node->getChildByTag(kJettonStripTag))) {
                strip->setTextureRect(eng::Rect(0.f, kJettonStripHeight - h, 32.f, h));
            }
            for (int tag : {kJettonPlateTag, kJettonNumberTag}) {
                if (eng::Node* part = node->getChildByTag(tag)) {
                    part->setPosition(0.f, h);
                }
            }
            node->setPosition(j.pos.x, j.pos.y);
            node->setVisible(true);
        }
    }
}

// ---- Lock-on chains ----------------------------------------------------

CLockFishManager* CLockFishManager::create(CCannonManager* cannons) {
    CLockFishManager* m = new CLockFishManager();
    if (!m->init() || !m->build(cannons)) {
        m->release();
        return nullptr;
    }
    m->autorelease();
    return m;
}

bool CLockFishManager::build(CCannonManager* cannons) {
    m_pCannons = cannons;
    eng::Texture* texture = GetResourcesManager()->getTexture("Animation lock_line");
    // Uses the loaded texture if there is one and the picture file otherwise. Without a batch the
    // layer cannot hold links, so build fails and create returns null.
    m_pBatch = texture != nullptr ? eng::SpriteBatchNode::createWithTexture(texture, 29)
                                  : eng::SpriteBatchNode::create("image/content/lock_line.png", 29);
    if (m_pBatch == nullptr) {
        return false;
    }
    m_pBatch->setPosition(0.f, 0.f);
    m_pBatch->setAnchorPoint(eng::Vec2(0.f, 0.f));
    addChild(m_pBatch);
    for (int c = 0; c < GAME_CHAIR_COUNT; ++c) {
        const std::string name = gameart::Format("Sprite lock_flag_%d", c + 1);
        eng::Sprite* flag = GetResourcesManager()->getSprite(name);
        if (flag == nullptr) {
            flag = eng::Sprite::create(gameart::Format("image/content/lock_flag_%d.png", c + 1));
        }
        if (flag != nullptr) {
            // OnFrame takes the flag off the layer and puts it back later, so a reference is kept
            // here for the time between; the destructor releases it. A missing flag stays null and
            // OnFrame draws the chain without it.
            flag->retain();
        }
        m_pFlags[c] = flag;
    }
    return true;
}

CLockFishManager::~CLockFishManager() {
    for (eng::Sprite*& flag : m_pFlags) {
        if (flag != nullptr) {
            flag->release();
            flag = nullptr;
        }
    }
}

// Only recomputes the points of the chain; the sprites follow in the next OnFrame. The chain shows
// only if the chair's fish ID is not 0, and that is set by the hooks, not here.
void CLockFishManager::UpdateLockTrace(uint16_t chair, float x, float y) {
    if (!playrules::ChairValid(chair)) {
        return;
    }
    FPoint cannon = playrules::CannonPlace(chair);
    if (m_pCannons != nullptr) {
        const eng::Vec2 at = m_pCannons->GetCannonPos(chair);
        cannon = FPoint{at.x, at.y};
    }
    playrules::BuildLockTrace(cannon, FPoint{x, y}, m_Trace[chair]);
}

void CLockFishManager::ClearLockTrace(uint16_t chair) {
    if (!playrules::ChairValid(chair)) {
        return;
    }
    m_Trace[chair].clear();
    // ID 0 is the mark for no lock: OnFrame sees it and takes the flag down, so the sprites
    // outlive this call until then.
    m_nLockFishID[chair] = 0;
    m_nLockFishKind[chair] = FISH_KIND_NONE;
}

FPoint CLockFishManager::LockPos(uint16_t chair) const {
    return playrules::ChairValid(chair) ? playrules::LockPos(m_Trace[chair]) : FPoint{};
}

int CLockFishManager::LinkCount(uint16_t chair) const {
    if (!playrules::ChairValid(chair) || m_pBatch == nullptr) {
        return 0;
    }
    int n = 0;
    // Links carry consecutive tags from the chair's base, so the first missing tag ends the count.
    while (m_pBatch->getChildByTag(chair * playrules::kLockTagsPerChair + n) != nullptr) {
        ++n;
    }
    return n;
}

void CLockFishManager::OnFrame(float /*dt*/) {
    for (uint16_t c = 0; c < GAME_CHAIR_COUNT; ++c) {
        eng::Sprite* flag = m_pFlags[c];
        if (m_nLockFishID[c] == 0) {
            if (flag != nullptr && flag->getParent() == this) {
                removeChild(flag, true);
                m_pBatch->removeAllChildren();
            }
            continue;
        }
        const FPoint lock = LockPos(c);
        if (flag != nullptr) {
            flag->setPosition(lock.x, lock.y);
            // The flag is added once and afterwards only moved, as a node can have just one
            // parent.
            if (flag->getParent() != this) {
                addChild(flag);
            }
        }
        const int base = c * playrules::kLockTagsPerChair;
        // Last frame's links are cleared up to the first missing tag, which relies on the loop
        // below giving out tags without a gap.
        for (int tag = base; m_pBatch->getChildByTag(tag) != nullptr; ++tag) {
            m_pBatch->removeChildByTag(tag, true);
        }
        // The limit must not exceed kLockTagsPerChair, or the tags of one chair would run into
        // those of the next.
        const int links = std::min<int>(static_cast<int>(m_Trace[c].size()), playrules::kLockMaxLinks);
        for (int i = 0; i < links; ++i) {
            // Made from the batch's own texture, whichever of the two sources build took it from.
            eng::Sprite* link = eng::Sprite::createWithTexture(m_pBatch->getTexture());
            if (link == nullptr) {
                // Stopping, rather than going on to the next link, keeps the tags free of gaps;
                // links beyond a gap would be missed by the clearing loop.
                break;
            }
            link->setPosition(m_Trace[c][static_cast<size_t>(i)].x, m_Trace[c][static_cast<size_t>(i)].y);
            m_pBatch->addChild(link, 0, base + i);
        }
        if (m_pCannons != nullptr) {
            const eng::Vec2 cannon = m_pCannons->GetCannonPos(c);
            // Turns the cannon towards the locked point in each frame while the lock lasts, after
            // the chain has been redrawn.
            m_pCannons->SetCurrentAngle(c, MathAide::CalcAngle(lock.x, lock.y, cannon.x, cannon.y));
        }
    }
}

// ---- Hooks -------------------------------------------------------------

FPoint CPlayLayerHooks::cannonPos(uint16_t chair) const {
    // Falls back to the fixed place when there is no cannon manager to ask.
    if (m_pCannons == nullptr || !playrules::ChairValid(chair)) {
        return playrules::CannonPlace(chair);
    }
    const eng::Vec2 at = m_pCannons->GetCannonPos(chair);
    return FPoint{at.x, at.y};
}

// Coins need no call here, since their flights are driven by actions.
void CPlayLayerHooks::OnFrame(float dt) {
    if (m_pJettons != nullptr) {
        m_pJettons->OnFrame(dt);
    }
    if (m_pLocks != nullptr) {
        m_pLocks->OnFrame(dt);
    }
}

void CPlayLayerHooks::UpdateLockTrace(uint16_t chair, float x, float y) {
    if (m_pLocks == nullptr || !playrules::ChairValid(chair)) {
        return;
    }
    // The chain belongs to the fish the core has locked for the chair.
    CGameManager* game = CGameManager::GetInstance();
    const CFishManager* fish = game != nullptr ? game->GetFishManager() : nullptr;
    if (fish != nullptr) {
        // ID and kind are stored along with the new trace because OnFrame draws by the ID. If the
        // fish manager is missing, the old ID stays, and a chair without a lock remains without a
        // chain.
        m_pLocks->m_nLockFishID[chair] = fish->LockTargetId(chair);
        m_pLocks->m_nLockFishKind[chair] = fish->LockTargetKind(chair);
    }
    m_pLocks->UpdateLockTrace(chair, x, y);
}

void CPlayLayerHooks::ClearLockTrace(uint16_t chair) {
    if (m_pLocks != nullptr) {
        m_pLocks->ClearLockTrace(chair);
    }
}

void CPlayLayerHooks::OnFishCaught(uint16_t chair, FishKind kind, int multiple, int64_t score, int extra,
                                   FPoint from) {
    if (!playrules::ChairValid(chair)) {
        return;
    }
    // The popup appears for a catch of any multiple; coins depend on the multiple below.
    if (m_pCannons != nullptr) {
        m_pCannons->ShowCatchPopup(chair, kind, score, extra);
    }
    if (m_pCoins == nullptr) {
        return;
    }
    const FPointAngle at{from.x, from.y, 0.f};
    // A multiple of 70 or more gets the slower coins, 10 to 69 the gold and silver ones, and less
    // than 10 none: 25 leads to BuildCoinFly, 9 to the popup alone.
    if (multiple >= 70) {
        m_pCoins->BuildCoin(at, cannonPos(chair), chair, score);
    } else if (multiple >= 10) {
        m_pCoins->BuildCoinFly(at, cannonPos(chair), chair, score);
    }
}

// Unlike a single catch, a sweep brings no popup and its coins do not depend on a multiple.
void CPlayLayerHooks::OnSweepCaught(uint16_t chair, int64_t score, FPoint from) {
    if (m_pCoins != nullptr && playrules::ChairValid(chair)) {
        m_pCoins->BuildCoinFly(FPointAngle{from.x, from.y, 0.f}, cannonPos(chair), chair, score);
    }
}

void CPlayLayerHooks::AddJetton(uint16_t chair, int64_t score) {
    if (m_pJettons != nullptr) {
        m_pJettons->AddJetton(chair, score);
    }
}

void CPlayLayerHooks::ReleaseJettons(uint16_t chair) {
    if (m_pJettons != nullptr) {
        m_pJettons->ReleaseByChairID(chair);
    }
}

void InstallPlayLayers(CGameManager* game, eng::Node* sceneLayer) {
    if (game == nullptr || sceneLayer == nullptr) {
        return;
    }
    // The cannon manager is handed to the chip and lock layers as they are created, so the game
    // should have it by now; both fall back to fixed places if it is null.
    CCannonManager* cannons = game->GetCannonManager();
    CCoinManager* coins = CCoinManager::coinManager();
    JettomManager* jettons = JettomManager::create(cannons);
    CLockFishManager* locks = CLockFishManager::create(cannons);
    // Adding a layer gives the scene a reference to it before the release pool lets go. A layer
    // that could not be created is skipped here.
    if (coins != nullptr) {
        sceneLayer->addChild(coins, GAME_COIN_Z);
    }
    if (jettons != nullptr) {
        sceneLayer->addChild(jettons, GAME_COIN_Z);
    }
    if (locks != nullptr) {
        sceneLayer->addChild(locks, GAME_LOCK_LINE_Z);
    }
    // The hooks receive null for a missing layer and test for it in each call, so one failed layer
    // does not stop the others.
    auto hooks = std::make_unique<CPlayLayerHooks>(cannons, coins, jettons, locks);
    hooks->SetGame(game);
    // Ownership passes to the game, so the local pointer is empty afterwards and SetGame has to
    // come first.
    game->SetPlayHooks(std::move(hooks));
}
