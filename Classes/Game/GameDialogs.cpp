/*
 * Puts three dialogs over the controls layer and links them to the game messages behind them.
 * RegisterGameDialogs gives the controls a function for each dialog; that function finds a dialog
 * already open by its tag or creates a new one under that tag. The game manager's message handlers
 * and senders here wrap the manager in a short-lived host object and leave the decisions to
 * functions in gamedialogs, which reach the game through that host. RegisterGameDialogs has to run
 * before the controls can find these openers.
 */
#include "Game/GameDialogs.h"

#include "Common/AutoScreenSize.h"
#include "Game/CMD_Fish.h"
#include "Game/CannonManager.h"
#include "Game/GameDialogRules.h"
#include "Game/GameManager.h"
#include "Game/RankList.h"
#include "Game/TipRoomDlg.h"
#include "Game/UpCannonLv.h"
#include "Widgets/NoticeLayer.h"
#include "engine/base/Log.h"

namespace {

constexpr const char* kTag = "GameDialogs";

float ScreenScale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

// The game manager's answers to the dialog handlers.
class CGameDialogHost : public gamedialogs::CDialogMessageHost {
public:
    explicit CGameDialogHost(CGameManager& game) : m_Game(game) {}
    uint16_t MyChair() const override { return m_Game.GetMeChairID(); }
    // Own user data is looked up by chair, so this is false while that seat has no record.
    bool HasMe() const override { return m_Game.GetUserData(m_Game.GetMeChairID()) != nullptr; }
    // SetCannonLevel below uses the cannon manager without a null test, so a handler has to ask
    // this first. CannonLevel needs no such test: the game manager answers 1 without a cannon
    // manager.
    bool HasCannonManager() const override { return m_Game.GetCannonManager() != nullptr; }
    // The same precondition for UpdateRankList and ShowTipRoom, which use the controls layer
    // directly.
    bool HasControls() const override { return m_Game.GetOperateUILayer() != nullptr; }
    int CannonLevel(uint16_t chair) const override { return m_Game.GetCannonLevel(chair); }
    void SetCannonLevel(uint16_t chair, int level) override {
        // The level is stored first because UpdateUserCannonLv is given only the chair, not the
        // new level.
        m_Game.GetCannonManager()->SetCannonLevel(chair, level);
        m_Game.GetCannonManager()->UpdateUserCannonLv(chair);
    }
    void UpdateRankList(const CMD_S_RankList& record) override {
        m_Game.GetOperateUILayer()->UpdateRankList(record);
    }
    void ShowTipRoom(bool limitReached, int serverId) override {
        m_Game.GetOperateUILayer()->onShowTipRoomDlg(limitReached, serverId);
    }
    void Toast(const std::string& textUtf8) override {
        CNoticeLayer::Show(&m_Game, NOTICE_TOAST, textUtf8.c_str(), ScreenScale());
    }
    void Send(uint16_t sub, const void* data, uint16_t size) override { m_Game.SendData(sub, data, size); }

private:
    // Not owned. The host is a local of one manager method, so the reference can't outlive the
    // manager.
    CGameManager& m_Game;
};

COperateUILayer* Controls(eng::Node& node) {
    return dynamic_cast<COperateUILayer*>(&node);
}

// The rank button: the list the first time; later presses hide and show it
// again, each time telling the server whether it is wanted.
bool OpenRankList(eng::Node& controls) {
    const gamedialogs::DialogPlace place = gamedialogs::kRankListPlace;
    // The list stays a child after its first opening and is only hidden, so its tag finds it on
    // later presses. If it is visible, show becomes false, the list is hidden and
    // SendRequestRankList(false) follows.
    if (eng::Node* open = controls.getChildByTag(place.tag)) {
        const bool show = !open->isVisible();
        open->setVisible(show);
        // Without a live manager the list still changes its visibility; only the request is left
        // out.
        if (CGameManager* game = CGameManager::GetInstance()) {
            game->SendRequestRankList(show);
        }
        return true;
    }
    CFishRankList* list = CFishRankList::create();
    if (list == nullptr) {
        return false;
    }
    list->setScale(ScreenScale());
    controls.addChild(list, place.z, place.tag);
    return true;
}

bool OpenTipRoom(eng::Node& controls) {
    const gamedialogs::DialogPlace place = gamedialogs::kTipRoomPlace;
    COperateUILayer* layer = Controls(controls);
    // A box that is already open gives false and stays as it is, whereas OpenCannonLevel gives
    // true for an open panel. The null test covers a node that is not a COperateUILayer, for which
    // the cast in Controls yields null.
    if (layer == nullptr || controls.getChildByTag(place.tag) != nullptr) {
        return false;
    }
    CTipRoomDlg* box = CTipRoomDlg::create();
    if (box == nullptr) {
        return false;
    }
    // An opener receives only the node, so the values for the box wait in the layer's pending
    // record. They are copied in before the box joins the scene.
    box->onInitTipRoomInfo(layer->PendingTipRoom().limitReached, layer->PendingTipRoom().serverId);
    controls.addChild(box, place.z, place.tag);
    return true;
}

// Only for the local chair, and only while it is one of the table's.
bool OpenCannonLevel(eng::Node& controls) {
    const gamedialogs::DialogPlace place = gamedialogs::kCannonLevelPlace;
    const CGameManager* game = CGameManager::GetInstance();
    // A missing manager also leaves this null, so the single null test below covers both pointers
    // before either is used.
    const CCannonManager* cannons = game != nullptr ? game->GetCannonManager() : nullptr;
    // The cannon manager and the game manager each have their own value for the local chair. The
    // panel opens only when the first is a valid chair and both agree.
    if (cannons == nullptr || !IsGameChair(cannons->m_wMeChairID) ||
        game->GetMeChairID() != cannons->m_wMeChairID) {
        ENG_LOGW(kTag, "no cannon level without the local chair");
        return false;
    }
    if (controls.getChildByTag(place.tag) != nullptr) {
        return true;
    }
    CUpCannonLv* panel = CUpCannonLv::create();
    if (panel == nullptr) {
        return false;
    }
    controls.addChild(panel, place.z, place.tag);
    return true;
}

}  // namespace

void RegisterGameDialogs() {
    COperateUILayer::RegisterOpener(GameDialog::RankList, &OpenRankList);
    COperateUILayer::RegisterOpener(GameDialog::SwitchRoom, &OpenTipRoom);
    COperateUILayer::RegisterOpener(GameDialog::CannonLevel, &OpenCannonLevel);
}

// ---- The game manager's handlers and senders of these dialogs --------------

bool CGameManager::OnSubRankTop10(const void* data, uint16_t size) {
    // Each handler builds its own host, which holds nothing but the reference to this manager, so
    // no state passes from one message to the next.
    CGameDialogHost host(*this);
    return gamedialogs::OnRankTop10(host, data, size);
}

bool CGameManager::OnSubUpCannonResult(const void* data, uint16_t size) {
    CGameDialogHost host(*this);
    return gamedialogs::OnUpCannonResult(host, data, size);
}

bool CGameManager::OnSubSwitchRoom(const void* data, uint16_t size) {
    CGameDialogHost host(*this);
    return gamedialogs::OnSwitchRoom(host, data, size);
}

// OpenRankList calls this with the list's new visibility.
void CGameManager::SendRequestRankList(bool open) {
    CGameDialogHost host(*this);
    gamedialogs::SendRequestRankList(host, open);
}

void CGameManager::SendUpCannonLv(int level) {
    CGameDialogHost host(*this);
    gamedialogs::SendUpCannonLv(host, level);
}
