// The two-ring turntable lottery (`LotteryLayer`) and the monthly sign-in
// calendar (`CTotalReward`) with its reward pop-up (`qiudoushow`). Both are
// lobby services; they read the blocks the lobby keeps from replies 181 and
// 185 (CLobbyScene::getLotteryData, getMonthSign) and send their requests
// through the lobby's tool channel. The rules are DialogRules'.
#pragma once

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/DialogRules.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"

namespace eng {
// The classes below hold labels and sprites through pointers, so these names are enough here. A
// source file that calls into them has to include the engine headers.
class CharMapLabel;
class Label;
class Sprite;
}  // namespace eng

// Replies enter through the CToolReplyListener overrides: a data reply goes straight on to
// onUpdateInfo, while a spin result has its own handler that is given the record.
class LotteryLayer : public CDialogFrame, public CToolReplyListener {
public:
    static LotteryLayer* create() { return eng::makeAutoreleased<LotteryLayer>(); }
    static void Register();
    // The data load alternates over all turntables (see LoadLotteryData).
    static void ResetLoadFlag();

    bool init() override;
    void onEnter() override;

    void LoadLotteryData();
    void onUpdateInfo();
    void onletoubt();
    // Forwards to onletoubt, so a change to how a run starts belongs there and reaches both names.
    void OnClickStartRun() { onletoubt(); }
    void onStartCartoon(int position);
    void choujiangAction(float dt);
    void ShowResult();
    void zhuanpanhuifu();
    void onShowTotalReword(float dt);
    void onclosebt() { CloseDialog(); }
    void OnClickReturn() { onclosebt(); }
    void onClickClose() override { CloseDialog(); }

    // CToolReplyListener
    void onUpdateLotteryData() override { onUpdateInfo(); }
    void onLotterySpinResult(const CMD_GT_LotterySpinResult* record) override;

    bool startAllowed() const { return m_bStartAllowed; }
    // Neither index is checked: ring must be 0 or 1 and sector 0 to RING_SECTORS - 1. A slot is
    // null until a label has been stored in it, so the result can be null.
    eng::CharMapLabel* ringLabel(int ring, int sector) const { return m_pRingLabels[ring][sector]; }
    eng::Sprite* pointer(int ring) const { return m_pPointers[ring]; }
    // Ring 0 gives the normal frame and any other value the VIP frame, so unlike pointer(ring)
    // this does not index an array.
    eng::Sprite* ringFrame(int ring) const { return ring == 0 ? m_pNormalFrame : m_pVipFrame; }
    const dialogrules::TurntableStepper& stepper() const { return m_Stepper; }

    LotteryLayer() = default;

private:
    eng::Sprite* m_pNormalFrame = nullptr;
    eng::Sprite* m_pVipFrame = nullptr;
    dialogrules::TurntableStepper m_Stepper;
    int m_nRing = 0;
    // A whole record rather than the pointer that onLotterySpinResult receives, zeroed until a
    // result is stored.
    CMD_GT_LotterySpinResult m_SpinResult{};
    eng::Sprite* m_pPointers[2] = {nullptr, nullptr};
    eng::CharMapLabel* m_pRingLabels[2][dialogrules::RING_SECTORS] = {};
    bool m_bStartAllowed = true;
};

class qiudoushow : public CDialogFrame {
public:
    static qiudoushow* create() { return eng::makeAutoreleased<qiudoushow>(); }
    bool init() override;
    void UpdateScore(int amountA, int amountB);

    // The index is unchecked and must be 0 or 1.
    eng::CharMapLabel* amountLabel(int i) const { return m_pAmounts[i]; }
    // The effect's file for a reward kind ("" for none).
    static const char* EffectFile(int rewardKind);

    qiudoushow() = default;

private:
    eng::CharMapLabel* m_pAmounts[2] = {nullptr, nullptr};
};

// A month-sign reply arrives as onUpdateMonthSign and is forwarded to onUpdateInfo, so a refresh
// has a single entry point whoever asks for it.
class CTotalReward : public CDialogFrame, public CToolReplyListener {
public:
    static CTotalReward* create() { return eng::makeAutoreleased<CTotalReward>(); }
    static void Register();

    // The reward pop-up's tag.
    static constexpr int TAG_REWARD_POPUP = 11;

    bool init() override;
    void onEnter() override;

    void onUpdateInfo();
    int getDayCount(bool weekly);
    // Forwards to the shared rules, as getTheWeek does, so calendar arithmetic is changed in
    // DialogRules and not here.
    static int GetDaysInMonth(int year, int month) { return dialogrules::DaysInMonth(year, month); }
    static int getTheWeek(int year, int month, int day) { return dialogrules::WeekdayOf(year, month, day); }
    void ifcanget(bool ready);
    void onClickGet();
    void UpdateqiudouShow(int amountA, int amountB);
    void onClickClose() override { CloseDialog(); }

    // CToolReplyListener
    void onUpdateMonthSign() override { onUpdateInfo(); }

    // Days count from 1 and slots from 0: day 1 reads slot 0 and day 31 slot 30. Day 0 would read
    // before the array, so callers must pass a real day of the month. dayMark follows the same
    // rule.
    eng::CharMapLabel* dayLabel(int day) const { return m_pDayLabels[day - 1]; }
    eng::Sprite* dayMark(int day) const { return m_pDayMarks[day - 1]; }
    // Cells count from 0, unlike days, and the last one is CALENDAR_CELLS - 1.
    eng::Vec2 cellPosition(int cell) const { return m_CellPositions[cell]; }
    eng::Sprite* weekdayHeader(int weekday) const { return m_pWeekdays[weekday]; }
    // Tiers count from 0: by the order of m_pTiers, tier 0 is day 2, tier 5 is day 7, and tiers 6
    // and 7 are the 15 and 25 day rewards.
    eng::Sprite* tierPicture(int tier) const { return m_pTiers[tier]; }
    eng::Label* monthLabel() const { return m_pMonthLabel; }
    eng::Label* weeklyCountLabel() const { return m_pWeeklyCount; }
    eng::Label* monthlyCountLabel() const { return m_pMonthlyCount; }
    SpriteButton* claimButton() const { return m_pClaimButton; }

    CTotalReward() = default;

private:
    const CMD_GT_MonthSignResult* Block() const;

    eng::Vec2 m_CellPositions[dialogrules::CALENDAR_CELLS];
    int m_nConsecutive = 0;
    int m_nMonthly = 0;
    bool m_bWeeklyReady = false;
    bool m_bMonthlyReady = false;
    eng::CharMapLabel* m_pDayLabels[dialogrules::MONTH_DAYS_MAX] = {};
    eng::Sprite* m_pDayMarks[dialogrules::MONTH_DAYS_MAX] = {};
    eng::Label* m_pWeeklyCount = nullptr;
    eng::Label* m_pMonthlyCount = nullptr;
    eng::Label* m_pMonthLabel = nullptr;
    eng::CharMapLabel* m_pAmounts[dialogrules::REWARD_TIERS] = {};
    eng::Sprite* m_pWeekdays[7] = {};                       // Sunday first
    eng::Sprite* m_pTiers[dialogrules::REWARD_TIERS] = {};  // days 2..7, then 15 and 25 days
    eng::Sprite* m_pClaimOff = nullptr;
    SpriteButton* m_pClaimButton = nullptr;
};
