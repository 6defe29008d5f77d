/*
 * Stacks a dimmer, a wheel picture and its ornaments in one layer, turns the wheel once with an
 * eased rotation and then removes the layer. The spin starts when the enter transition has
 * finished: onAutoStart reads the sector, onStartCartoon runs the rotation, and the last step of
 * that sequence leads through ShowResult to onShowResultDelay, which reports and closes.
 * m_bSpinning blocks a second spin, and m_bDone decides whether a touch may close the layer.
 * RegisterPrizeWheel hands the cannon manager a factory for it.
 */
#include "Game/PrizeWheel.h"

#include "Common/AutoScreenSize.h"
#include "Game/CannonManager.h"
#include "Game/GameManager.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/Menu.h"

namespace {

constexpr const char* kTag = "PrizeWheel";
constexpr int kTouchPriority = -128;
constexpr unsigned char kDimOpacity = 153;

}  // namespace

// The wheel comes back autoreleased, so the caller must add it to a parent to keep it. A failed
// init gives null and the half-built object is released here.
Cchoujiangpan* Cchoujiangpan::create(SectorSource sector, ResultSink result) {
    auto* wheel = new Cchoujiangpan();
    if (!wheel->init(std::move(sector), std::move(result))) {
        wheel->release();
        return nullptr;
    }
    wheel->autorelease();
    return wheel;
}

bool Cchoujiangpan::init(SectorSource sector, ResultSink result) {
    if (!eng::Layer::init()) {
        return false;
    }
    m_Sector = std::move(sector);
    m_Result = std::move(result);
    const eng::Size win = eng::Director::shared().getWinSize();
    const eng::Vec2 centre(win.width / 2, win.height / 2);
    const float k = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    if (eng::LayerColor* dim =
            eng::LayerColor::create(eng::Color4B(0, 0, 0, kDimOpacity), win.width * 3.f, win.height * 3.f)) {
        dim->setPosition(eng::Vec2(-1.5f * win.width, -1.5f * win.height));
        addChild(dim);
    }
    m_pWheel = eng::Sprite::create("image/Rank/zhuanpan.png");
    // The wheel picture is the one required part, since the spin runs on it. The pointer, the hub
    // and the start item are left out when their pictures fail to load.
    if (m_pWheel == nullptr) {
        ENG_LOGW(kTag, "no wheel picture");
        return false;
    }
    m_pWheel->setPosition(centre);
    m_pWheel->setScale(k);
    addChild(m_pWheel, 1);
    if (eng::Sprite* pointer = eng::Sprite::create("image/Rank/4.png")) {
        pointer->setAnchorPoint(eng::Vec2(0.5f, 0.f));
        pointer->setPosition(centre);
        pointer->setScale(k);
        addChild(pointer, 2);
    }
    if (eng::Sprite* hub = eng::Sprite::create("image/Rank/di1.png")) {
        hub->setPosition(centre);
        hub->setScale(k);
        addChild(hub, 3);
    }
    if (eng::PictureItem* item = eng::PictureItem::create("image/Rank/go1.png", "image/Rank/go2.png", this,
                                                          ENG_MENU_HANDLER(Cchoujiangpan::onletoubt))) {
        item->setPosition(centre);
        item->setScale(k);
        m_pStartMenu = eng::Menu::create({item});
        if (m_pStartMenu != nullptr) {
            // With the menu at the origin, the item's centre position is read in the layer's own
            // coordinates.
            m_pStartMenu->setPosition(eng::Vec2(0.f, 0.f));
            addChild(m_pStartMenu, kMenuZ);
        }
    }
    m_bDone = false;
    setTouchEnabled(true);
    return true;
}

void Cchoujiangpan::registerWithTouchDispatcher() {
    eng::Director::shared().getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void Cchoujiangpan::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    onAutoStart();
}

void Cchoujiangpan::onAutoStart() {
    if (m_pStartMenu != nullptr) {
        m_pStartMenu->setEnabled(false);
    }
    // A missing source counts as -1, which SectorValid rejects, so it takes the same path as a bad
    // sector.
    const int sector = m_Sector ? m_Sector() : -1;
    if (SectorValid(sector)) {
        onStartCartoon(sector);
    } else {
        // Nothing to spin to: the wheel waits for a touch to close it.
        ENG_LOGW(kTag, "sector %d outside the wheel", sector);
        m_bDone = true;
    }
}

void Cchoujiangpan::onStartCartoon(int sector) {
    if (m_pWheel == nullptr || m_bSpinning) {
        return;
    }
    m_bSpinning = true;
    // The turn is relative to the present angle. Sector 2 gives 2 * 72 + 1080 = 1224 degrees over
    // 5 seconds, then a 1 second rest before ShowResult.
    m_pWheel->runAction(eng::Sequence::create(
        {eng::EaseExponentialInOut::create(eng::RotateBy::create(kSpinSeconds, SpinDegrees(sector))),
         eng::DelayTime::create(kPauseSeconds), eng::CallFunc::create(this, &Cchoujiangpan::ShowResult)}));
}

void Cchoujiangpan::ShowResult() {
    scheduleOnce(ENG_SCHEDULE(Cchoujiangpan::onShowResultDelay), kResultDelaySeconds);
}

void Cchoujiangpan::onShowResultDelay(float) {
    // The sector is read afresh, so the sink gets what the source holds now, or -1 without a
    // source, rather than the number the spin used.
    const int sector = m_Sector ? m_Sector() : -1;
    if (m_Result) {
        m_Result(sector);
    }
    m_bDone = true;
    m_bSpinning = false;
    // This stays last: leaving the parent may drop the final reference, so no member is touched
    // afterwards.
    close();
}

void Cchoujiangpan::onletoubt(eng::Ref*) {}

bool Cchoujiangpan::onTouchBegan(eng::Touch*) {
    if (!m_bDone) {
        return false;  // the game below goes on while the wheel spins
    }
    close();
    return true;
}

void Cchoujiangpan::close() {
    setTouchEnabled(false);
    // A wheel without a parent only loses its touches.
    if (getParent() != nullptr) {
        removeFromParentAndCleanup(true);
    }
}

// ---------------------------------------------------------------- the cannon manager's wheel

namespace {

// The wheel asks the live game's cannon manager each time, so it never
// holds a seat layer across frames.
CCannonManager* LiveCannons() {
    CGameManager* game = CGameManager::GetInstance();
    return game != nullptr ? game->GetCannonManager() : nullptr;
}

// The manager passed in is not captured. Both callbacks go through LiveCannons, which gives null
// once the game is gone; the source then yields -1 and the result is dropped.
eng::Node* MakePrizeWheel(CCannonManager&) {
    return Cchoujiangpan::create(
        [] {
            const CCannonManager* cannons = LiveCannons();
            return cannons != nullptr ? cannons->m_nTurnTableIndex : -1;
        },
        [](int sector) {
            if (CCannonManager* cannons = LiveCannons()) {
                cannons->onCallBackTurnTableResult(sector);
            }
        });
}

}  // namespace

void RegisterPrizeWheel() {
    CCannonManager::RegisterTurnTable(&MakePrizeWheel);
}
