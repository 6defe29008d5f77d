// CGameRoomScene: the scene the player is in while inside one room. The
// room's background and top bar (return, title, score, vouchers, pay), the
// quick-start button, the chat column with the room message list, the chat
// button, and the table view (a table room) or the match panel. It owns the
// room connection (its messages go through HandleRoomMessage, RoomMessage.h)
// and is the game's host while the player sits at a table (RoomGameLink.h).
// Every way out hands the lobby a quit record (tagQuitRoomInfo).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Network/TcpSocket.h"
#include "Views/Scenes/Gamescene/RoomGameLink.h"
#include "Views/Scenes/Gamescene/RoomMessage.h"
#include "Views/Scenes/Gamescene/RoomMessageList.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

namespace eng {
class CharMapLabel;
class Label;
class LayerColor;
class Node;
}  // namespace eng
class CListServer;
class CTableLayer;
class CTVFocusItem;

// Dialogs of other parts of the hall that the room opens over itself.
enum class RoomDialog {
    Shop,  // the pay button (z 10)
    Chat,  // the chat button: the chat host's chat panel
    Count,
};
using RoomDialogOpener = bool (*)(class CGameRoomScene& room, int zOrder);

class CGameRoomScene : public eng::Layer, public CTcpSocketDelegate, public CRoomHost, public CRoomGameHost {
public:
    // Tags: on the scene the game layer and the notice; on the controls
    // layer the table view.
    static constexpr int TAG_GAME_LAYER = 10;
    static constexpr int TAG_LOAD_LAYER = 11;
    static constexpr int TAG_CONTROLS_LAYER = 12;
    static constexpr int TAG_TABLE_LAYER = 10;
    static constexpr int TAG_NOTICE = 100;
    static constexpr int TAG_REWARD_TABLE = 101;
    static constexpr int Z_GAME_LAYER = 10;
    static constexpr int Z_LOAD_LAYER = 10;
    // Delays of the scene's steps, in seconds.
    static constexpr float QUIT_DELAY_SECONDS = 0.3f;
    static constexpr float QUICK_SIT_DELAY_SECONDS = 0.5f;
    static constexpr float HORN_CHECK_SECONDS = 3.0f;
    static constexpr float REWARD_NOTICE_CLEAR_SECONDS = 3.0f;
    // How long the room logon may take before the player is taken back to
    // the lobby (the controls stay hidden until it succeeds).
    static constexpr float LOGON_WATCHDOG_SECONDS = 30.0f;

    // The quick-start guard: only one press acts between two resets (the
    // room leaving the stage, the in-game controls entering it); the lobby's
    // quick start raises it before it opens the room.
    static int quickstartClick;

    // A scene holding one new room layer; null when the room cannot be built.
    static eng::Scene* scene();
    static CGameRoomScene* create();
    static void RegisterDialog(RoomDialog dialog, RoomDialogOpener opener);
    static RoomDialogOpener DialogOpener(RoomDialog dialog);

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ---- The connection -------------------------------------------------------------
    // Opens the room socket to the current server; false (and back to the
    // lobby with the failure text) when there is none or it cannot start.
    bool ConnectGameServer();
    void DestroyGameSocket() override;
    bool SendLogonPacket();
    bool SendSitDownPacket(uint16_t table, uint16_t chair, const char* password);
    // True when there is no socket.
    bool SendStandUpPacket();
    void SendLeftGamePacket() override;
    void HeartBeatTime(float dt);
    bool requestbaoming();
    bool SendSitDownPacketYD(uint8_t flag);
    void PerformSitDownAction(uint16_t table, uint16_t chair);
    void onDelayQuickSitDown(float dt);
    void onClickbtQuickStart();
    // A tap on a chair or table of the table view (chair 0xFFFF: any).
    void onClickTable(uint16_t table, uint16_t chair);
    // The remote's enter on the focused table (1-based number).
    void onTVFocusTableID(int number);
    void OnFocusTableItem(int number);
    // Operations that do nothing.
    bool SendOptionsPacket() { return true; }
    bool SendUserRulePacket() { return true; }
    bool SendLookonPacket() { return true; }
    bool SendChatPacket() { return true; }
    bool PerformLookonAction() { return true; }
    bool requesttuisai() { return true; }

    // ---- The match panel (a room of any other type than the table room) -------------
    void createbisaiUI();
    // Applies a match state to the sign-up button (server type 256 only,
    // while the button is shown).
    void UpdateMatchState(uint16_t state);
    void onClickbaoming();
    void onClickMatchAwardInfo();
    void updatebisai();
    void OnSocketSubMatchStartLeftTime();
    void OnSocketMainMatch(uint16_t sub);
    bool HasMatchPanel() const { return m_Match.pSignUpButton != nullptr; }
    uint16_t GetAppliedMatchState() const { return m_Match.wAppliedState; }
    int GetSignUpAction() const { return m_Match.nAction; }
    eng::Node* GetSignUpButton() const;
    eng::Node* GetMatchRewardsButton() const;
    // The panel's texts: the sign-up count, the count-down (empty while it is
    // hidden), award line i (0..3), reward line i (0..2).
    std::string GetSignupCountText() const;
    std::string GetCountDownText() const;
    std::string GetAwardLineText(int i) const;
    std::string GetRewardLineText(int i) const;

    bool OnSocketRead(CMD_Command command, void* data, unsigned short size) override;
    void OnSocketConnectState(CSocketStatus status) override;

    // ---- Ways out ----------------------------------------------------------------
    void onReturnLobbyScene(int kind, const char* text);
    void onSwitchRoom(int kind, int serverId) override;
    void onClickbtReturn();
    void onQuiteRoomDelay(float dt);
    void onQuiteRoomByPayDelay(float dt);

    // ---- Controls ------------------------------------------------------------------
    void UpdateUserScoreInfo() override;
    void ClearNoticeLayer() override;
    void releaseCaches();
    void onClickbtPay();
    void onClickbtChat();
    void onClickGongGao() {}
    void TVkeyArrowClicked(int code);
    void onKeyBack() override;
    void keyEnterClicked() override;
    void keyArrowClicked(int code) override;

    // ---- CRoomHost ------------------------------------------------------------------
    void ReturnToLobby(int kind, const std::string& textUtf8) override;
    void ShowToast(const std::string& textUtf8) override;
    void ShowWaiting(const std::string& textUtf8) override;
    void ShowRoomControls() override;
    void OnRoomOption() override;
    void OnRoomTitle() override;
    void UpdateServerOnline(size_t users) override;
    void SetTVListenAction() override;
    void ShowChatHost() override;
    void ScheduleQuickSitDown() override;
    void StartLobbyMsgCheck() override;
    bool HasTableView() const override { return m_pTableLayer != nullptr; }
    void SetTableUser(uint16_t table, uint16_t chair, tagUserData* user) override;
    tagUserData* GetTableUser(uint16_t table, uint16_t chair) const override;
    void StartGameClient(bool topChairs) override;
    CRoomGameSink* GameSink() const override { return m_pGameSink; }
    bool IsGameViewVisible() const override;
    void AddRoomMessage(const std::string& textUtf8) override;
    void OnMatchMessage(uint16_t sub) override;
    void ApplyMatchState() override;

    // ---- CRoomGameHost ----------------------------------------------------------------
    bool SendGameData(uint16_t main, uint16_t sub, const void* data, uint16_t size) override;
    void AttachGame(CRoomGameSink* sink) override;
    void DetachGame(CRoomGameSink* sink) override;
    void CloseGameClient() override;
    void LeaveRoom(int kind, const std::string& textUtf8) override;
    const tagUserData* GetMeUserData() const override { return m_State.pMeUserData; }
    const tagUserData* GetTableUserData(uint16_t chair) const override;
    uint16_t GetServerType() const override { return m_State.wServerType; }
    bool GetHideUserInfo() const override { return m_State.bHideUserInfo; }

    // ---- What the room holds ------------------------------------------------------------
    const tagRoomState& GetRoomState() const { return m_State; }
    tagRoomState& RoomState() { return m_State; }
    CRoomMessageList& GetRoomMessageList() { return m_RoomMessages; }
    CTcpSocket* GetGameSocket() const { return m_pGameSocket; }
    eng::Node* GetControlsLayer() const;
    CTableLayer* GetTableLayer() const { return m_pTableLayer; }
    CTVFocusItem* GetFocusItem() const { return m_pFocusItem.get(); }
    const CListServer* GetCurrentServer() const { return m_pCurrentServer; }
    bool IsControlsVisible() const;
    // The room has been left (a quit record went to the lobby).
    bool HasLeft() const { return m_bLeaving; }
    // The last quit record any room handed to the lobby.
    static const tagQuitRoomInfo& LastQuitRoomInfo();

    CGameRoomScene();

protected:
    ~CGameRoomScene() override;

private:
    bool buildLayout();
    // Closes the link and replaces the scene by the lobby with the record.
    void leaveForLobby(const tagQuitRoomInfo& info);
    void onLogonWatchdog(float dt);
    void onCheckLobbyMsgList(float dt);
    void onClearCheckLaye(float dt);
    void startHeartBeat();
    void onMenuPay(eng::Ref* sender);
    void onMenuChat(eng::Ref* sender);
    void onMenuGongGao(eng::Ref* sender);
    void showNotice(int status, const std::string& textUtf8);
    // Removes the game layer and shows the room controls again.
    void RemoveGameView();

    CTcpSocket* m_pGameSocket = nullptr;
    tagRoomState m_State;
    CListServer* m_pCurrentServer = nullptr;
    eng::LayerColor* m_pControlsLayer = nullptr;
    CRoomMessageList m_RoomMessages;
    CTableLayer* m_pTableLayer = nullptr;
    CRoomGameSink* m_pGameSink = nullptr;
    eng::Node* m_pGameLayer = nullptr;
    std::unique_ptr<CTVFocusItem> m_pFocusItem;
    eng::Node* m_pChatPanel = nullptr;
    eng::CharMapLabel* m_pScoreLabel = nullptr;
    eng::CharMapLabel* m_pVoucherLabel = nullptr;
    eng::Label* m_pTitleLabel = nullptr;
    eng::Node* m_pPayMenu = nullptr;
    eng::Node* m_pVoucherBox = nullptr;
    eng::Node* m_pChatMenu = nullptr;
    eng::Node* m_pQuickStartButton = nullptr;
    struct MatchPanel {
        eng::CharMapLabel* pSignupCount = nullptr;
        eng::Node* pCountDownPanel = nullptr;
        eng::CharMapLabel* pCountDown = nullptr;
        eng::Label* pAwardLines[4] = {};
        eng::Label* pRewardLines[3] = {};
        class SpriteButton* pSignUpButton = nullptr;
        class SpriteButton* pRewardsButton = nullptr;
        uint16_t wAppliedState = 0;
        int nAction = 0;
    };
    MatchPanel m_Match;
    bool m_bListening = false;
    bool m_bLeaving = false;
    bool m_bLoadStarted = false;
};

// Registers the room scene as the lobby's room opener.
void RegisterRoomSceneService();
