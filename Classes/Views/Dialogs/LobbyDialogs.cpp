/*
 * Runs the registration of each listed lobby dialog, together with those of the room scene and the
 * game client. It keeps no state of its own: every call leaves its opener with whatever service or
 * registry that class uses. The help pages, for example, store a function that builds the page on
 * demand, so no page of theirs is created here.
 */
#include "Views/Dialogs/LobbyDialogs.h"

#include "Views/Dialogs/AccountDialogs.h"
#include "Views/Dialogs/AdvertLayer.h"
#include "Views/Dialogs/Bangzhu.h"
#include "Views/Dialogs/BankLayer.h"
#include "Views/Dialogs/ChoiceRecharge.h"
#include "Views/Dialogs/CloudInfo.h"
#include "Views/Dialogs/ExchangeLayer.h"
#include "Views/Dialogs/HelpPages.h"
#include "Views/Dialogs/PayGiftLayer.h"
#include "Views/Dialogs/QianDaoLayer.h"
#include "Views/Dialogs/QrCodeDialog.h"
#include "Views/Dialogs/RechargeDialogs.h"
#include "Views/Dialogs/RewardDialogs.h"
#include "Views/Dialogs/SelfinfoLayer.h"
#include "Views/Dialogs/ServiceDialogs.h"
#include "Views/Dialogs/SettingLayer.h"
#include "Views/Dialogs/ShareDialogs.h"
#include "Views/Dialogs/ShopLayer.h"
#include "Views/Scenes/Gamescene/GameClientBridge.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"

// A further dialog needs its header included above and its call added here; until its Register has
// run, its opener is unknown to the registry.
void RegisterLobbyDialogs() {
    // One line per dialog: its class's Register().
    RegisterRoomSceneService();
    // Like the call before it, this is a free function and not a dialog class's Register.
    RegisterGameClient();
    CBankLayer::Register();
    CShopLayer::Register();
    CPayGiftLayer::Register();
    CGetPayGiftLayer::Register();
    DuihuanLayer::Register();
    CGameADLayer::Register();
    CSettingLayer::Register();
    ChoiceRecharge::Register();
    CloudInfo::Register();
    IOSGameHaoPinLayer::Register();
    fanKui::Register();
    ChargeCheck::Register();
    firstCz::Register();
    CBaikeLayer::Register();
    teshuLayer::Register();
    CXgmm::Register();
    Xgyhmm::Register();
    CXgxx::Register();
    bangding::Register();
    CHuanTouXiang::Register();
    CShareWnd::Register();
    CEnterKey::Register();
    CInviteSendGift::Register();
    LotteryLayer::Register();
    CTotalReward::Register();
    ErWeiMa::Register();
    CQianDaoLayer::Register();
    CSelfinfoLayer::Register();
    CBangzhu::Register();
}
