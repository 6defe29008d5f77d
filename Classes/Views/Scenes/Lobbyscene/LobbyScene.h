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

// The lobby's services whose dialogs (and the room scene) come with later
// parts of the hall. Each registers its opener; until then the lobby shows a
// notice that the service is not available yet.
enum class LobbyService {
    AccountCentre,  // tag 14, z 5
    Shop,           // z 10
    Settings,       // z 10
    Bank,           // tag 10, z 5 (z 3 when a score refresh opens it)
    SignInWheel,    // tag 27, z 5
    PayGift,        // tag 141, z 5
    DailyGift,      // tag 142, z 5
    Help,           // tag 15, z 5
    Exchange,       // tag 13, z 5
    PayTypeChoice,  // z 10
    Adverts,        // tag 151, z 5
    Chat,           // the chat host's chat panel
    Horn,           // the chat host's horn dialog
    ChatHost,       // makes the chat host the notification node (first entry)
    HornLink,       // the chat host's lobby-message connection
    RoomScene,      // replaces the lobby with the chosen room
    Share,          // tag 16, z 5
    RatingPrompt,   // tag 147, z 5
    QrCode,         // the personal QR code
    MessageBox,     // tag 13, z 5
    Count,
};
// Opens the service over (or from) the lobby; false when it could not.
using LobbyServiceOpener = bool (*)(class CLobbyScene& lobby, int zOrder);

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
    static constexpr int TAG_ADVERTS = 151;
    static constexpr int TAG_PAY_GIFT = 141;
    static constexpr int TAG_SHARE = 16;
    static constexpr int TAG_RATING_PROMPT = 147;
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
    void onClickbtGonggao();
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

    // ---- Keys ---------------------------------------------------------------------
    void onKeyBack() override;
    void onKeyEnter() override;
    void onKeyArrow(int code) override;
    void TVkeyArrowClicked(int code);

    // The HTTP completions.
    void onHttpRequestCompleted(eng::HttpClient* client, eng::HttpResponse* response);

    CLobbyScene();

protected:
    ~CLobbyScene() override;

private:
    // Opens a service unless a child with `tag` exists (tag -1: always);
    // a notice when the service is not available yet.
    bool OpenService(LobbyService service, int zOrder, int tag);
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
    SpriteButton* m_pAvatarButton = nullptr;
    bool m_bShareLobby = false;  // this lobby was handed to the share wrapper
    SpriteButton* m_pPayGiftButton = nullptr;
    eng::Node* m_pChatButton = nullptr;
    uint8_t m_bRollingText = 0;
    std::unique_ptr<CTVFocusItem> m_pFocusItem;
    int m_nFocusRoomItem = -1;
    RoomListView* m_pRoomListView = nullptr;
    bool m_bListening = false;

    static unsigned short s_toolServerPort;
};
