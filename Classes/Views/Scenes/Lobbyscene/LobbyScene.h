// CLobbyScene: the hall's lobby between logon and a room. The user panel
// (face, nickname, VIP, score, level), the room list, the service buttons
// that open the lobby dialogs, quick start, chat and the horn bar with its
// roll text, and the return to logon. It acts on the quit record it was
// entered with, owns the one-request tool-server channel (see ToolReply.h)
// and asks the user service for the message count and the login adverts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "GlobalDef/StateRecords.h"
#include "Network/TcpSocket.h"
#include "Platform/PluginChannel.h"
#include "Views/Dialogs/DialogTable.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

namespace eng {
class HttpClient;
class HttpResponse;
class Label;
class CharMapLabel;
class Sprite;
class SpriteFrame;
}  // namespace eng
class CTVFocusItem;
class RoomListView;
class SpriteButton;

// What the lobby does first when it is entered (tagQuitRoomInfo::nMsgType).
enum Msg_Type {
    MSG_TYPE_NONE = 0,
    MSG_TYPE_TEXT = 1,
    MSG_TYPE_OPEN_SHOP = 4,
    MSG_TYPE_FIRST_ENTRY = 5,
    MSG_TYPE_ENTER_SERVER = 6,
};

// The record handed to the lobby by the logon scene and the room scene.
struct tagQuitRoomInfo {
    int32_t nMsgType;
    uint16_t wReserved;
    uint16_t wServerID;
    char szMessage[128];  // UTF-8, empty for none
};
static_assert(sizeof(tagQuitRoomInfo) == 136);

// Opens the service over (or from) the lobby at `zOrder` (the table's z
// order of the service, Views/Dialogs/DialogTable.h, unless a reply asks for
// another) and under the service's tag; false when it could not.
using LobbyServiceOpener = bool (*)(class CLobbyScene& lobby, int zOrder);

// The advert dialog as the lobby hands it the advert it opened for.
class CAdvertView {
public:
    virtual ~CAdvertView() = default;
    virtual void onLoadData(const tagGameAdInfo* advert) = 0;
};

class CLobbyScene : public eng::Layer,
                    public CTcpSocketDelegate,
                    public CToolChannelHost,
                    public CShareTarget {
public:
    // Tags of the lobby's own children.
    static constexpr int TAG_RETURN_BOX = 11;
    static constexpr int TAG_CHECK_LAYER = 101;
    static constexpr int TAG_NOTICE = 100;
    static constexpr int TAG_ROOM_LIST = 20;
    static constexpr int TAG_USER_PANEL = 21;
    static constexpr int TAG_ROLL_BAR = 22;
    static constexpr int TAG_ADVERTS = dialogs::kTagAdverts;
    static constexpr int TAG_PAY_GIFT = dialogs::kTagPayGift;
    static constexpr int TAG_SHARE = dialogs::kTagShare;
    static constexpr int TAG_RATING_PROMPT = dialogs::kTagRatingPrompt;
    static constexpr int TAG_RATING_REWARD_BOX = 12;
    // HTTP tags.
    static constexpr const char* HTTP_TAG_MSG_COUNT = "GET_MSGCOUNT";
    static constexpr const char* HTTP_TAG_ADVERTS = "POST ADList";
    static constexpr const char* HTTP_TAG_FIRST_PAY = "GET_FirstPay";

    static eng::Scene* scene(const tagQuitRoomInfo& info);
    static CLobbyScene* create();

    static void RegisterService(LobbyService service, LobbyServiceOpener opener);
    // Fades of the lobby's scene changes: into a room and back to logon.
    static constexpr float ROOM_FADE_SECONDS = 0.2f;
    static constexpr float LOGON_FADE_SECONDS = 0.3f;
    // Replaces the running scene by `scene` through a fade of `seconds`; the
    // room opener hands its room scene here with ROOM_FADE_SECONDS.
    static void ReplaceSceneWithFade(eng::Scene* scene, float seconds);
    // The tool server's port (tests put an ephemeral one here).
    static void SetToolServerPort(unsigned short port) { s_toolServerPort = port; }
    static LobbyServiceOpener ServiceOpener(LobbyService service);

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    const tagQuitRoomInfo& getQuitRoomInfo() const { return m_QuitRoomInfo; }
    RoomListView* getRoomListView() const { return m_pRoomListView; }
    CTVFocusItem* getFocusItem() const { return m_pFocusItem.get(); }
    CTcpSocket* getToolSocket() const { return m_pToolSocket; }
    const tagToolRequest& getToolRequest() const { return m_ToolRequest; }
    tagToolRequest& ToolRequest() { return m_ToolRequest; }

    // ---- Buttons ----------------------------------------------------------------
    void onClickUserCenter();
    void onClickbtShop();
    void onClickUserGold() { onClickbtShop(); }
    void onClickbtSetting();
    void onClickbtBank();
    void onRequestSignInState();
    void onClickPayGift();
    void onClickbtHelp();
    void onClickbtDuihuan();
    void onClickbtChat();
    void onClickLaba();
    void onClickbtQuickStart();
    void onClickbtReturn();
    // Operations no control of the lobby reaches.
    void onClickbtShare();
    void onClickHaoPin();
    void onClickErweima();
    // Opens the message box while the message-box flag is set, clearing it;
    // the box sets it again when it closes.
    void onClickbtGonggao();
    // The first-recharge offer.
    void onClickFirstCharge();
    void SetMessageBoxReady(bool ready) { m_bMessageBoxReady = ready; }
    bool isMessageBoxReady() const { return m_bMessageBoxReady; }
    void onClickbtletou() {}
    void onClickbtTurnTable() {}
    void onClickbtRank() {}
    void GotoAPPStoreHaoPin() {}
    void onRequestHaoPin() {}
    void bGetNewMessage(bool) {}
    // The rating reward check: once the store's rating page was opened
    // (`CGlobalUnits::m_llHaoPinTime` set) and the reward is not taken yet,
    // the time is cleared and the reward box tells the player.
    void onCheckHaoPinTime(float dt);
    void ShowMessageBoxIOSHaoPin(const char* text);
    // Makes this lobby the share wrapper's lobby and starts the share.
    void onRequestShare();
    // A drifting bubble on `node` that rises, fades and starts again.
    void runABlister(eng::Node* node);
    void OnEnterRoom(int index);
    void OnFocusRoomItem(int index);
    void onClickLeft();
    void onClickRight();

    // ---- User panel -------------------------------------------------------------------
    void onUpdateUserInfo() override;
    void onUpdateUserFaceByID(int face);
    void updatevip(int level);
    void ImageDownLoad(eng::Node* node, eng::SpriteFrame* frame);

    // ---- Entry ----------------------------------------------------------------------
    void ShowQuitRoomInfo();
    void onShowPayGiftWnd();
    void onShowGetPayGift();
    void onShowGameADLayer();
    void onLoadGameAD();
    void onRequestMsgCount();
    void onRequestFirstRecharge();
    void onRequestPayByWeb(int shopId);
    void onRequestOrderNumber(int shopId) { onRequestPayByWeb(shopId); }

    // ---- Roll text ----------------------------------------------------------------------
    void ShowSystemMessage(const std::string& text);
    bool onCheckNewRollMsg();
    void onCheckTextTime(float dt);
    void RollText(float dt);
    bool isRollingText() const { return m_bRollingText != 0; }

    void ShowMessageBox(const char* text);
    void ShowToast(const char* text);
    void ShowWaiting(const char* text);

    // ---- Tool channel -----------------------------------------------------------------
    void RequestConnectToolServer();
    void SendToolSocketData();
    void DestroyToolSocket(bool clearNotice) override;
    void ClearNoticeLayer() override;
    void onRequestRefrushScore();
    void onRequestGoodsList();
    void onRequestExchangeGoodsbyID(int goodsId, const char* phone);
    void onRequestUserCenterFishLv();
    void onRequestGetPayGift();
    void onRequestContinuityAward();
    void onShareSuccess() override;
    void onRequestPayTypeList();

    bool OnSocketRead(CMD_Command command, void* data, unsigned short size) override;
    void OnSocketConnectState(CSocketStatus status) override;

    // CToolChannelHost
    void ShowToolToast(const std::string& text) override { ShowToast(text.c_str()); }
    CToolReplyListener* FindToolDialog(int tag, bool visibleOnly) override;
    void OpenToolBankDialog() override;
    void OpenPayTypeDialog() override;
    void OpenWebPage(const std::string& url) override;
    void StoreLotteryData(const CMD_GT_LotteryDataResult& block) override { m_LotteryData = block; }
    void StoreMonthSign(const CMD_GT_MonthSignResult& block) override { m_MonthSign = block; }
    // The turntable's ring values and the calendar's block, zeroed when the
    // lobby is built and filled by replies 181 and 185.
    const CMD_GT_LotteryDataResult& getLotteryData() const { return m_LotteryData; }
    const CMD_GT_MonthSignResult& getMonthSign() const { return m_MonthSign; }

    // ---- Keys ---------------------------------------------------------------------
    void onKeyBack() override;
    void keyEnterClicked() override;
    void keyArrowClicked(int code) override;
    void TVkeyArrowClicked(int code);

    // The HTTP completions.
    void onHttpRequestCompleted(eng::HttpClient* client, eng::HttpResponse* response);

    CLobbyScene();

protected:
    ~CLobbyScene() override;

private:
    // Opens a service at its place in the dialog table: not while a child
    // with its tag exists when the service opens once only; a notice when the
    // service is not available yet.
    bool OpenService(LobbyService service);
    bool OpenService(LobbyService service, int zOrder);
    void EnterRoomScene();
    void onClearCheckLayer(float dt);
    void onReturnBoxButton(eng::Node* button);
    void onMenuQuickStart(eng::Ref* sender);
    void onMenuChat(eng::Ref* sender);
    void buildLayout();
    void sendUserRequest(uint16_t sub);
    void onMessageCountReply(eng::HttpResponse* response);
    void onAdvertReply(eng::HttpResponse* response);

    eng::CharMapLabel* m_pScoreLabel = nullptr;
    eng::CharMapLabel* m_pLevelLabel = nullptr;
    eng::Label* m_pNickNameLabel = nullptr;
    tagQuitRoomInfo m_QuitRoomInfo{};
    CTcpSocket* m_pToolSocket = nullptr;
    eng::Sprite* m_pVipIcon = nullptr;
    eng::Label* m_pRollText = nullptr;
    tagToolRequest m_ToolRequest;
    CMD_GT_LotteryDataResult m_LotteryData{};
    CMD_GT_MonthSignResult m_MonthSign{};
    SpriteButton* m_pAvatarButton = nullptr;
    bool m_bShareLobby = false;  // this lobby was handed to the share wrapper
    SpriteButton* m_pPayGiftButton = nullptr;
    eng::Node* m_pChatButton = nullptr;
    uint8_t m_bRollingText = 0;
    std::unique_ptr<CTVFocusItem> m_pFocusItem;
    int m_nFocusRoomItem = -1;
    RoomListView* m_pRoomListView = nullptr;
    bool m_bListening = false;
    bool m_bMessageBoxReady = true;

    static unsigned short s_toolServerPort;
};
