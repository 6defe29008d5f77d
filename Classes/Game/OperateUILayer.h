// COperateUILayer: the in-game controls above the playfield: recharge, auto
// fire, blade mode, the four skills with their counts and cool-down dials,
// "more" with rank, bank and back, the gift request and the quit box. The
// dialogs it hosts are reached through one opener table; until a dialog has
// registered, its button shows the not-yet-open notice.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Game/CMD_Fish.h"
#include "Game/KeyModeRules.h"
#include "Game/MarqueeRules.h"
#include "Game/MatchPanelRules.h"
#include "Game/PlayRules.h"
#include "engine/core/Layer.h"

class CGameBankChannel;
struct CMD_S_RankList;
class CGameManager;
class CTVFocusItem;
class SpriteButton;
namespace eng {
class CharMapLabel;
class HttpClient;
class HttpResponse;
class Label;
class NineSlice;
class Sprite;
}  // namespace eng

// What the controls ask of the game and the room; the game manager's own
// answers are the defaults, tests give their own.
class COperateHost {
public:
    virtual ~COperateHost() = default;
    virtual int ServerType() const = 0;
    virtual bool Restricted() const = 0;
    virtual int64_t NowSeconds() const = 0;
    virtual void SendSkill(int skill) = 0;
    virtual void SendSwitchCut() = 0;
    virtual void SendGiftRequest() = 0;
    virtual void ExitGame() = 0;
    // The challenge match's continue request.
    virtual void SendContinueChallenge() {}
};

enum class GameDialog { Bank, Shop, Chat, RankList, SwitchRoom, CannonLevel, Count };
// Opens the dialog over the controls; false when it could not be built.
using GameDialogOpener = bool (*)(eng::Node& controls);

class COperateUILayer : public eng::Layer {
public:
    static constexpr int kBankTag = 10;
    static constexpr int kPayBoxTag = 11;
    static constexpr int kRankTag = 99;
    static constexpr int kTipRoomTag = 121;
    static constexpr int kCannonLevelTag = 123;
    static constexpr int kQuitBoxTag = 90001;
    static constexpr int kToastTag = 100;
    static constexpr int kLevelUpTag = 122;
    static constexpr int kLevelUpZ = 10;

    static COperateUILayer* OperateUILayer(CGameManager* game, COperateHost* host);
    static void RegisterOpener(GameDialog dialog, GameDialogOpener opener);

    using eng::Layer::init;
    bool init(CGameManager* game, COperateHost* host);
    // The layer keeps the host it was given (the game's own).
    void OwnHost(std::unique_ptr<COperateHost> host) {
        m_pOwnedHost = std::move(host);
        m_pHost = m_pOwnedHost.get();
    }
    ~COperateUILayer() override;

    // Buttons.
    void onClickMore();
    void onClickRank();
    void onClickBank();
    void onClickCz();
    void onClickQuite();
    void menuRequestGift();
    void onClickbtChat();
    void onClickShoudong();
    void onClickCutMode();
    void onUpdateSwitchCutMode();
    void onClickDingp();
    void onClickLockfish();
    void onClickKuangbao();
    void onClickJisu();
    // The skill message for the local chair.
    void onSetUserFrozen();
    void onSetUserLockFish();
    void onSetUserRage();
    void onSetUserTopSpeed();
    void onSkillTimerOut(int /*skill*/) {}
    void updateskillNum();
    void callbackRemovePt(eng::Node* dial);

    void ShowMessageBox(const char* text);
    void ModalDialogbuttonCallback(int buttonTag);
    bool bBankIsShow() const;
    // The room's bank result: the open bank refreshes.
    void onUpdateBankScore();
    void OpenRankListbt(bool enabled) { m_bRankListEnabled = enabled; }
    // The gift's time left: the waiting button with "%02d:%02d" while above
    // 0, else the ready button.
    void ShowGiftTime(int seconds);
    SpriteButton* GetGiftWaitingButton() const { return m_pGiftWaiting; }
    eng::CharMapLabel* GetGiftTimeLabel() const { return m_pGiftTime; }
    // The room's level-up: the level-up box with the new level and awards.
    void onShowLeveUpSuccess(uint32_t level, uint32_t award1, uint32_t award2, uint32_t award3,
                             uint32_t award4);
    // A rank record for the open rank list (tag 99), if any.
    void UpdateRankList(const CMD_S_RankList& record);
    // The switch-room offer: auto fire off, then the one switch-room box.
    void onShowTipRoomDlg(bool limitReached, int serverId);
    struct TipRoomRequest {
        bool limitReached = false;
        int serverId = 0;
    };
    // What the switch-room box opens with.
    const TipRoomRequest& PendingTipRoom() const { return m_TipRoom; }

    // Opens a hosted dialog through its opener (the not-yet-open notice
    // without one).
    bool OpenDialog(GameDialog dialog) { return open(dialog); }
    // The mission panel (filled by the cannon manager) and the left chat
    // button that steps aside while the panel shows.
    eng::Sprite* GetMissionPanel() const { return m_pMissionPanel; }
    void SetMissionLabels(const std::array<int32_t, 6>& values, const std::string& time);
    const std::string& MissionLabelText(int index) const;
    void onMoveChatPostionX(bool aside);
    SpriteButton* GetChatButton() const { return m_pChatLeft; }
    // The remote-control focus list, when the key mode has built one.
    CTVFocusItem* FocusList() const { return m_pFocusList.get(); }

    // ---- Match panels (MatchPanels.cpp) ----------------------------------
    static constexpr int kRedTimeTag = 3;
    static constexpr int kResultTag = 12;
    void SetMatchInfo(const CMD_GF_MatchOverLeftTime* record);
    void SetChallengeMatchInfo(const CMD_GF_ChallengeMatchOverLeftTime* record);
    void showpaiweiUI(int type);
    void addpaiweiUI(int type);
    void addresultUI(int unused = 0);
    void showredtime(bool show);
    void onClickpaiwei();
    void updatepositionx(float dt);
    void onClickQuitetz();
    void onClickcontinustz();
    // The result panel, when the score runs out in a challenge match.
    void ShowChallengeResult();
    // The challenges the player may still continue with (the record's allowed
    // count); 0 outside a challenge match.
    int ChallengeContinueCount() const { return m_Match.continueCount; }
    const matchpanel::PanelState& MatchState() const { return m_Match; }
    eng::NineSlice* MatchFrame() const { return m_pMatchFrame; }

    // ---- Remote-control keys (KeyMode.cpp) -------------------------------
    void onEnter() override;
    void onExit() override;
    void onKeyMenu() override;
    void TVkeyArrowClicked(int key);
    void TVModeCannonAction(int key);
    void SetTVListenAction();
    bool CannonKeyMode() const { return m_bCannonKeyMode; }
    eng::Node* HelpOverlay() const { return m_pHelpOverlay; }

    // ---- System-message marquee and first recharge (Marquee.cpp) ---------
    static constexpr int kMarqueeTag = 40;
    void ShowSystemMessage(const char* text);
    void RollText(float dt);
    eng::Sprite* MarqueeBanner() const { return m_pMarqueeBanner; }
    eng::Node* MarqueeText() const { return m_pMarqueeText; }
    void onRequestFirstRecharge();
    void onHttpRequestFirstCompleted(eng::HttpClient* client, eng::HttpResponse* response);
    // The reply's body as the handler reads it (also what tests hand in).
    void onFirstRechargeReply(bool succeeded, const std::string& body);

    SpriteButton* Button(playrules::Control c) const { return m_pButtons[static_cast<size_t>(c)]; }
    std::array<int32_t, 4> m_nSkillCount{};
    int64_t m_llLastGiftSeconds = 0;
    playrules::MoreState m_More;
    bool m_bRankListEnabled = false;

private:
    void pressSkill(int skill);
    void startSkill(int skill);
    void showToast(const char* text);
    bool open(GameDialog dialog);
    playrules::SkillFlags flags() const;
    void setFlags(const playrules::SkillFlags& f);
    uint16_t localChair() const;
    bool bladeMode() const;
    void onQuitOk();
    void onQuitClose();
    void buildMissionPanel();

    CGameManager* m_pGame = nullptr;
    COperateHost* m_pHost = nullptr;
    std::unique_ptr<COperateHost> m_pOwnedHost;
    std::unique_ptr<CGameBankChannel> m_pBankChannel;
    std::array<SpriteButton*, static_cast<size_t>(playrules::Control::Count)> m_pButtons{};
    std::array<eng::Label*, 4> m_pSkillLabels{};
    SpriteButton* m_pGiftWaiting = nullptr;
    eng::CharMapLabel* m_pGiftTime = nullptr;
    eng::Sprite* m_pMissionPanel = nullptr;
    eng::CharMapLabel* m_pMissionTime = nullptr;
    std::array<eng::CharMapLabel*, 6> m_pMissionLabels{};
    SpriteButton* m_pChatLeft = nullptr;
    std::unique_ptr<CTVFocusItem> m_pFocusList;

    // Match panels.
    void buildMatchFrame();
    void placeMatchFrame();
    matchpanel::PanelState m_Match;
    eng::NineSlice* m_pMatchFrame = nullptr;
    SpriteButton* m_pMatchToggle = nullptr;
    eng::Node* m_pMatchChat = nullptr;
    eng::Sprite* m_pMatchStrip = nullptr;
    std::array<eng::CharMapLabel*, matchpanel::kStripLabelCount> m_pStripLabels{};
    eng::Sprite* m_pRedBox = nullptr;
    eng::CharMapLabel* m_pRedLabel = nullptr;
    eng::Sprite* m_pResultPanel = nullptr;
    std::array<eng::CharMapLabel*, matchpanel::kResultLabelCount> m_pResultLabels{};

    // Remote-control keys.
    void buildFocusList();
    void buildHelpOverlay();
    bool m_bCannonKeyMode = true;
    bool m_bListening = false;
    eng::Node* m_pHelpOverlay = nullptr;

    // Marquee.
    void buildMarquee();
    eng::Sprite* m_pMarqueeBanner = nullptr;
    eng::Label* m_pMarqueeLabel = nullptr;
    eng::Node* m_pMarqueeText = nullptr;
    marquee::Scroll m_Scroll;

    TipRoomRequest m_TipRoom;
};

// The controls over the game manager, with the game's own host.
COperateUILayer* InstallOperateUILayer(CGameManager* game);
