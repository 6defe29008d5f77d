/*
 * Draws the game's bottom layer and runs the background change that brings in a formation.
 * AddWaitingFish holds fish back with a retain, SetSwitchSceneStyle slides the next background in,
 * and onSwitchSceneOver, called when the slide ends, clears the old fish, hands the held ones to
 * the fish manager and drops the retains. m_nSwitchCount counts the slides still running, so the
 * wave sound and m_nNextScene are settled only when the last one arrives. SetFishManager has to
 * come before that, or the held fish are released without being handed on.
 */
#include "Game/GameScene.h"

#include <ctime>

#include "Common/AutoScreenSize.h"
#include "Game/Fish.h"
#include "Game/FishManager.h"
#include "Game/GameArt.h"
#include "Game/GameManager.h"
#include "Platform/GameSoundManager.h"
#include "engine/actions/ActionGrid.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Animation.h"
#include "engine/render/SpriteFrame.h"
#include "engine/services/Settings.h"

namespace {

constexpr const char* kTag = "GameScene";
constexpr const char* kWaveSound = "Sounds/effect/wave.wav";
constexpr uint8_t kWaterOpacity = 60;

bool MusicOn() {
    return eng::Settings::shared().getBool(SOUND_MUSIC_KEY, true);
}

// Indexes run from 0 while the pictures run from 1: index 0 loads bg1.jpg and index 6, the last
// one, bg7.jpg.
std::string BackgroundFile(int index) {
    return gameart::Format("image/Scene/bg%d.jpg", index + 1);
}

}  // namespace

CGameScene* CGameScene::create() {
    return eng::makeAutoreleased<CGameScene>();
}

bool CGameScene::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    ENG_LOGD(kTag, "CGameScene: init1");
    const eng::Size win = eng::Director::shared().getWinSize();
    const float scale = static_cast<float>(CAutoScreenSize::init()->m_dOtherScale);
    eng::Sprite* water = eng::Sprite::create("image/Scene/water1.png");
    ENG_LOGD(kTag, "CGameScene: init2");
    if (water != nullptr) {
        water->setPosition(win.width / 2, win.height / 2);
        water->setScale(scale);
        // The water lies over the fish as a light sheen.
        water->setOpacity(kWaterOpacity);
        water->runAction(
            eng::RepeatForever::create(eng::Waves::create(10.f, eng::GridSize{6, 5}, 5, 5.f, true, true)));
        // The sheen and the animated water both sit at 3, above a sliding background at 2, so a
        // change passes underneath them.
        addChild(water, 3);
    }
    m_pBackground = eng::Sprite::create(BackgroundFile(m_nCurrentScene));
    if (m_pBackground != nullptr) {
        m_pBackground->setPosition(win.width / 2, win.height / 2);
        m_pBackground->setScale(scale);
        addChild(m_pBackground);
    }
    SeedGameRandom(static_cast<uint32_t>(std::time(nullptr)));
    if (eng::Animation* animation = eng::AnimationCache::getInstance().getAnimation("water")) {
        eng::Sprite* moving = eng::Sprite::create();
        moving->setPosition(win.width / 2, win.height / 2);
        moving->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
        addChild(moving, 3);
    }
    ENG_LOGD(kTag, "CGameScene: init3");
    return true;
}

CGameScene::~CGameScene() {
    // Gives back the retains of fish whose change never finished.
    releaseWaiting();
    ENG_LOGD(kTag, "CGameShow: dealloc");
}

void CGameScene::onEnter() {
    eng::Layer::onEnter();
    setTouchPriority(0);
    setSwallowsTouches(false);
    setTouchEnabled(true);
}

void CGameScene::onExit() {
    if (MusicOn()) {
        int id = 0;
        GameSoundManager::GetSoundManager()->FishSoundManager(id, nullptr, SOUND_EFFECT_STOP_ALL);
        GameSoundManager::GetSoundManager()->FishSoundManager(id, nullptr, SOUND_MUSIC_STOP);
    }
    setTouchEnabled(false);
    eng::Layer::onExit();
}

bool CGameScene::onTouchBegan(eng::Touch*) {
    return true;
}

void CGameScene::onTouchMoved(eng::Touch*) {
    ENG_LOGV(kTag, "shou she:ccTouchMoved");
}

void CGameScene::AddWaitingFish(CFish* fish) {
    if (fish == nullptr) {
        return;
    }
    // The retain keeps the fish alive until onSwitchSceneOver hands it over; releaseWaiting gives
    // back one per entry.
    fish->retain();
    m_WaitingFish.push_back(fish);
}

void CGameScene::releaseWaiting() {
    for (CFish* fish : m_WaitingFish) {
        fish->release();
    }
    m_WaitingFish.clear();
}

void CGameScene::SetSwitchSceneStyle() {
    const eng::Size win = eng::Director::shared().getWinSize();
    // Wraps after the last picture: from 6 it goes to (6 + 1) % 7 = 0. m_nCurrentScene moves only
    // on arrival, so a second change started during a slide picks the same picture again.
    m_nNextScene = (m_nCurrentScene + 1) % kBackgroundCount;
    eng::Sprite* next = eng::Sprite::create(BackgroundFile(m_nNextScene));
    // An empty sprite stands in for a missing picture, because the callback at the end of the
    // slide is what starts the waiting fish.
    if (next == nullptr) {
        next = eng::Sprite::create();
    }
    next->setAnchorPoint(eng::Vec2(0.f, 0.f));
    next->setScale(static_cast<float>(CAutoScreenSize::init()->m_dOtherScale));
    next->setPosition(win.width, 0.f);
    // The speed is fixed, so the time grows with the screen: a width of 1080 takes 1080 / 216 = 5
    // seconds.
    next->runAction(
        eng::Sequence::create({eng::MoveTo::create(win.width / kSlideDivisor, eng::Vec2(0.f, 0.f)),
                               eng::CallFunc::create(this, &CGameScene::onSwitchSceneOver)}));
    eng::Sprite* wave = gameart::AnimatedSprite("Animation scene_wave");
    wave->setAnchorPoint(eng::Vec2(0.5f, 0.f));
    wave->setPosition(90.f, 0.f);
    // As a child of the new background the wave travels with it; the tag lets onSwitchSceneOver
    // find and remove it.
    next->addChild(wave, 0, kWaveTag);
    addChild(next, 2);
    ++m_nSwitchCount;
    if (MusicOn()) {
        int id = 0;
        GameSoundManager* sound = GameSoundManager::GetSoundManager();
        // A change that starts while another runs stops the older wave first.
        if (m_nWaveEffect != 0) {
            sound->FishSoundManager(m_nWaveEffect, nullptr, SOUND_EFFECT_STOP);
        }
        sound->FishSoundManager(id, nullptr, SOUND_MUSIC_PAUSE);
        sound->FishSoundManager(m_nWaveEffect, kWaveSound, SOUND_EFFECT_PLAY_LOOP);
    }
}

void CGameScene::onSwitchSceneOver(eng::Node* background) {
    if (background == nullptr) {
        return;
    }
    background->removeChildByTag(kWaveTag);
    background->getParent()->reorderChild(background, 0);
    // The background that was shown goes: the new one covers it.
    if (m_pBackground != nullptr && m_pBackground != background) {
        m_pBackground->removeFromParent();
    }
    m_pBackground = static_cast<eng::Sprite*>(background);
    m_nCurrentScene = m_nNextScene == kNoChange ? m_nCurrentScene : m_nNextScene;
    --m_nSwitchCount;
    // While another slide is still running m_nNextScene must stay valid, since that slide's
    // arrival reads it.
    if (m_nSwitchCount == 0) {
        m_nNextScene = kNoChange;
    }
    if (m_pFishManager != nullptr) {
        // Clearing comes first, otherwise the formation fish would be wiped along with the old
        // ones.
        m_pFishManager->ClearAllFish();
        for (CFish* fish : m_WaitingFish) {
            fish->m_eStatus = FISH_STATUS_SWIMMING;
            fish->setLocalZOrder(2);
            m_pFishManager->addFish(fish);
        }
    }
    // Done after the hand-over, because this layer's retain may be the only one until then.
    releaseWaiting();
    if (CGameManager* game = CGameManager::GetInstance()) {
        game->SetFormation(false);
    }
    if (m_nSwitchCount == 0 && MusicOn()) {
        int id = 0;
        GameSoundManager* sound = GameSoundManager::GetSoundManager();
        sound->FishSoundManager(m_nWaveEffect, nullptr, SOUND_EFFECT_STOP);
        m_nWaveEffect = 0;
        sound->FishSoundManager(id, nullptr, SOUND_MUSIC_RESUME);
    }
}
