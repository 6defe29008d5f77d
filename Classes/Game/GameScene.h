// CGameScene: the bottom layer of the game. It draws the background and the
// moving water and performs the background change that brings in each
// formation: a new background slides in from the right with a wave at its
// left edge; when it has arrived the old fish are cleared and the waiting
// formation fish start.
#pragma once

#include <vector>

#include "engine/core/Layer.h"
#include "engine/render/Sprite.h"

class CFish;
class CFishManager;

class CGameScene : public eng::Layer {
public:
    static constexpr int kBackgroundCount = 7;
    static constexpr int kNoChange = 7;
    static constexpr int kWaveTag = 3;
    // The slide's pixels per second: the single-precision number just above 216.
    static constexpr float kSlideDivisor = 216.00002f;

    static CGameScene* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;

    void SetFishManager(CFishManager* fish) { m_pFishManager = fish; }
    void SetSwitchSceneStyle();
    bool IsSwitchingScene() const { return m_nSwitchCount > 0; }
    void resetGameView() {}
    // Formation fish held back until the background has arrived (retained).
    void AddWaitingFish(CFish* fish);
    size_t WaitingFishCount() const { return m_WaitingFish.size(); }
    const std::vector<CFish*>& WaitingFish() const { return m_WaitingFish; }
    int CurrentBackground() const { return m_nCurrentScene; }
    eng::Sprite* Background() const { return m_pBackground; }

    CGameScene() = default;

protected:
    ~CGameScene() override;

private:
    void onSwitchSceneOver(eng::Node* background);
    void releaseWaiting();

    int m_nCurrentScene = 0;
    int m_nNextScene = kNoChange;
    float m_fUnused = -1.f;
    int m_nUnused = 0;
    std::vector<CFish*> m_WaitingFish;     // retained
    eng::Sprite* m_pBackground = nullptr;  // child: the background shown
    CFishManager* m_pFishManager = nullptr;
    int m_nSwitchCount = 0;  // changes still running
    int m_nWaveEffect = 0;   // the looped wave sound of the running change
};
