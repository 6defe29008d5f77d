// CGamePlayHooks: what the game core asks of the seat display, coins, chip
// stacks, lock-on lines and in-game controls. The core calls these at the
// points where those parts act; the defaults do nothing (or answer "none"),
// and the layers that fill them in hand the game manager their own.
#pragma once

#include <cstdint>

#include "Game/GameDefs.h"
#include "Game/MathAide.h"

struct tagUserData;

class CGamePlayHooks {
public:
    virtual ~CGamePlayHooks() = default;

    // The step of the lock-line and chip-stack layers.
    virtual void OnFrame(float /*dt*/) {}
    virtual void UpdateLockTrace(uint16_t /*chair*/, float /*x*/, float /*y*/) {}
    virtual void ClearLockTrace(uint16_t /*chair*/) {}
    // A catch from the server: coins from `from` to the chair's cannon and
    // the score pop-ups.
    virtual void OnFishCaught(uint16_t /*chair*/, FishKind /*kind*/, int /*multiple*/, int64_t /*score*/,
                              int /*extra*/, FPoint /*from*/) {}
    virtual void OnSweepCaught(uint16_t /*chair*/, int64_t /*score*/, FPoint /*from*/) {}
    // A chip stack for a chair's win.
    virtual void AddJetton(uint16_t /*chair*/, int64_t /*score*/) {}
    virtual void ReleaseJettons(uint16_t /*chair*/) {}
    // Seats.
    virtual void OnUserEnter(uint16_t /*chair*/, const tagUserData* /*user*/) {}
    virtual void OnUserLeave(uint16_t /*chair*/) {}
    // In-game controls.
    virtual int ChallengeContinueCount() const { return 0; }
    virtual void ShowChallengeResult() {}
    virtual bool BankIsShown() const { return false; }
    virtual void ShowPayMessageBox(const char* /*text*/) {}
    virtual void SetAutoFireOff() {}
    virtual void OnQuitRequested() {}
    virtual void OnMatchInfo(uint16_t /*sub*/, const void* /*data*/, uint16_t /*size*/) {}
    virtual void ShowSystemMessage(const char* /*text*/) {}
};
