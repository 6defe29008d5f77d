// Cchoujiangpan: the prize wheel of a treasure box. It stands over the
// in-game controls, spins by itself to the sector the server chose (the
// cannon manager's turntable index), reports the sector back and closes.
// While it spins it takes no touch, so the game below goes on; once done a
// touch closes it.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Layer.h"

namespace eng {
class Menu;
class Sprite;
}  // namespace eng

class Cchoujiangpan : public eng::Layer {
public:
    static constexpr int kSectors = 5;
    static constexpr float kSectorDegrees = 72.f;
    static constexpr float kWholeTurnsDegrees = 1080.f;
    static constexpr float kSpinSeconds = 5.f;
    static constexpr float kPauseSeconds = 1.f;
    static constexpr float kResultDelaySeconds = 0.5f;
    static constexpr int kMenuZ = 6;

    // The wheel's turn for a sector: three whole turns and the sector.
    static float SpinDegrees(int sector) {
        return static_cast<float>(sector) * kSectorDegrees + kWholeTurnsDegrees;
    }
    static bool SectorValid(int sector) { return sector >= 0 && sector < kSectors; }

    // Where the wheel reads its sector (read when the spin starts and again
    // when the result goes) and where it reports it.
    using SectorSource = std::function<int()>;
    using ResultSink = std::function<void(int sector)>;

    static Cchoujiangpan* create(SectorSource sector, ResultSink result);
    using eng::Layer::init;
    bool init(SectorSource sector, ResultSink result);
    void onEnterTransitionDidFinish() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;

    void onAutoStart();
    void onStartCartoon(int sector);
    void ShowResult();
    void onShowResultDelay(float dt);
    // The start item's handler (the wheel starts by itself).
    void onletoubt(eng::Ref* sender);

    eng::Sprite* GetWheel() const { return m_pWheel; }
    eng::Menu* GetStartMenu() const { return m_pStartMenu; }
    bool IsDone() const { return m_bDone; }
    bool IsSpinning() const { return m_bSpinning; }

    Cchoujiangpan() = default;

private:
    void close();

    SectorSource m_Sector;
    ResultSink m_Result;
    eng::Sprite* m_pWheel = nullptr;
    eng::Menu* m_pStartMenu = nullptr;
    bool m_bDone = false;
    bool m_bSpinning = false;
};

// Registers the wheel as the cannon manager's prize wheel (once at start).
void RegisterPrizeWheel();
