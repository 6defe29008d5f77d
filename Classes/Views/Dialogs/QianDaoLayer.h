// CQianDaoLayer: the daily sign-in wheel. The player spins an eight-segment
// prize wheel once or ten times, sees today's winners scroll by and gets a
// prize box after each draw. Prizes, prices and the winners come from the
// tool server; the dialog asks for the data as it enters, asks for draws,
// turns the pointer to the segment the server chose and opens the prize box
// (CQianDaoResult) on top of itself. The lobby opens it under its table tag
// and routes the wheel's replies to it.
#pragma once

#include <cstdint>
#include <vector>

#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/SignInWheelRules.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

class CQianDaoLayer : public CDialogFrame, public CToolReplyListener {
public:
    static CQianDaoLayer* create();
    // Registers the lobby's opener of the wheel and the prize box's opener.
    static void Register();
    bool init() override;

    void onEnter() override;

    // Requests.
    void onRequestLoadData();
    void onRequestStartLottery(bool tenDraws);
    void onClickStart1();
    void onClickStart10();

    // CToolReplyListener
    void AddLotteryArrayInfo(const CMD_GP_RequestPCLotteryRecord* row) override;
    void onUpdateLotteryTime(int timeValue, bool free) override;
    void onStartRollLottery(const CMD_GP_RequestDaZhuanPanInfo* record) override;
    void onShowBatchResult(const CMD_GP_RequestLotteryBatchInfo* record) override;
    void onClickClose() override { CloseDialog(); }

    // The single draw's animation and its end.
    void onShowResult(int prizeType);
    void ShowResult();
    // The 0.3-s tick: lamps and the winners marquee.
    void UpdateDenGuang(float dt);
    // Keys close an open prize box first (and do nothing else).
    void TVkeyArrowClicked(int code) override;

    bool isSpinning() const { return m_bSpinning; }
    size_t winnerCount() const { return m_Winners.size(); }
    const wheelrules::Marquee& marquee() const { return m_Marquee; }
    eng::Sprite* getPointer() const { return m_pPointer; }
    eng::Label* getOnePriceLabel() const { return m_pOnePrice; }
    eng::Label* getWinnersLabel() const { return m_pWinners; }

    CQianDaoLayer() = default;

private:
    eng::Sprite* m_pLampA = nullptr;
    eng::Sprite* m_pLampB = nullptr;
    eng::Sprite* m_pPointer = nullptr;
    bool m_bSpinning = false;
    long m_lAmount = 0;
    int m_nPrizeType = 0;
    std::vector<wheelrules::Winner> m_Winners;
    eng::Label* m_pOnePrice = nullptr;
    eng::Label* m_pTenPrice = nullptr;
    eng::Label* m_pTitle = nullptr;
    eng::Label* m_pWinners = nullptr;
    wheelrules::Marquee m_Marquee;
};

// CQianDaoResult: the prize box over the wheel. A touch anywhere (or, through
// the wheel, any remote key) closes it.
class CQianDaoResult : public CDialogFrame {
public:
    static CQianDaoResult* create();
    bool init() override;

    // A single draw: the turning glow, the prize's picture and its amount.
    void onShowResult(long amount, int prizeType);
    // Ten draws: the frame with a tile and name for each draw.
    void onShowBatchResult(const CMD_GP_RequestLotteryBatchInfo* record);

    bool onTouchBegan(eng::Touch* touch) override;

    CQianDaoResult() = default;
};
