/*
 * Registers script steps that open the lobby's money dialogs, fill their boxes and call their
 * button handlers, plus a group that works on the bank inside a game room. Lobby steps need a
 * running lobby, and dialog steps also need their dialog to stand directly on it; otherwise they
 * return false. An open step therefore comes before the steps on that dialog. True means the
 * handler was called, not that the money moved.
 */
#include "MoneyActions.h"

#include <functional>
#include <memory>

#include "Common/StaticData.h"
#include "Platform/ScriptPlayer.h"
#include "Views/Dialogs/BankLayer.h"
#include "Views/Dialogs/ChoiceRecharge.h"
#include "Views/Dialogs/ExchangeLayer.h"
#include "Views/Dialogs/GameBank.h"
#include "Views/Dialogs/PayGiftLayer.h"
#include "Views/Dialogs/SettingLayer.h"
#include "Views/Dialogs/ShopLayer.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"

namespace {

CLobbyScene* RunningLobby() {
    return dynamic_cast<CLobbyScene*>(ScriptPlayer::FindNode("CLobbyScene"));
}

// The dialog of this type open on the running lobby.
template <class T>
T* OpenDialog() {
    CLobbyScene* lobby = RunningLobby();
    if (lobby == nullptr) {
        return nullptr;
    }
    // Only the lobby's direct children are looked at, so a dialog nested inside another one is not
    // found. The first match in child order is taken.
    for (eng::Node* child : lobby->getChildren()) {
        if (auto* dialog = dynamic_cast<T*>(child)) {
            return dialog;
        }
    }
    return nullptr;
}

// The act returns nothing, so the step's result says only whether the dialog was open. The pointer
// is not used after the act, which lets an act close the dialog.
template <class T>
void DialogAction(const char* name, std::function<void(T&)> act) {
    ScriptPlayer::RegisterAction(name, [act] {
        T* dialog = OpenDialog<T>();
        if (dialog == nullptr) {
            return false;
        }
        act(*dialog);
        return true;
    });
}

// For steps that need nothing but the lobby, mainly the buttons that open a dialog; whether a
// dialog then appears shows only in the next step on it.
void LobbyAction(const char* name, std::function<void(CLobbyScene&)> act) {
    ScriptPlayer::RegisterAction(name, [act] {
        CLobbyScene* lobby = RunningLobby();
        if (lobby == nullptr) {
            return false;
        }
        act(*lobby);
        return true;
    });
}

// The in-game bank open on the running room.
void GameBankAction(const char* name, std::function<void(CBankLayer&)> act) {
    ScriptPlayer::RegisterAction(name, [act] {
        auto* room = dynamic_cast<CGameRoomScene*>(ScriptPlayer::FindNode("CGameRoomScene"));
        // Both tag and type must fit: a room child of another class under the bank's tag counts as
        // no bank.
        auto* bank =
            room != nullptr ? dynamic_cast<CBankLayer*>(room->getChildByTag(dialogs::kTagBank)) : nullptr;
        if (bank == nullptr) {
            return false;
        }
        act(*bank);
        return true;
    });
}

// Read from the static data at each use, so the withdraw steps follow the configured value instead
// of a password written here.
std::string GuestBankPassword() {
    return StaticData::shared()->stringFromKey(bankrules::CONFIG_KEY_GUEST_BANK_PASSWORD);
}

}  // namespace

void RegisterMoneyActions() {
    LobbyAction("bank-open", [](CLobbyScene& lobby) { lobby.onClickbtBank(); });
    DialogAction<CBankLayer>("bank-deposit-500", [](CBankLayer& bank) {
        bank.getAmountBox()->setText("500");
        bank.onClickIn();
    });
    DialogAction<CBankLayer>("bank-withdraw-200", [](CBankLayer& bank) {
        // Runs before the boxes are fetched, so the amount and password go into the boxes as they
        // stand after this handler.
        bank.onClickBankOutOn();
        bank.getAmountBox()->setText("200");
        bank.getPasswordBox()->setText(GuestBankPassword());
        bank.onClickOut();
    });
    DialogAction<CBankLayer>("bank-close", [](CBankLayer& bank) { bank.onClickClose(); });
    LobbyAction("shop-open", [](CLobbyScene& lobby) { lobby.onClickbtShop(); });
    DialogAction<CShopLayer>("shop-buy-first", [](CShopLayer& shop) {
        // A shop without a list view gets no click, but the step still returns true because its
        // dialog was found.
        if (shop.getListView() != nullptr) {
            shop.getListView()->OnClickItemID(0);
        }
    });
    DialogAction<CShopLayer>("shop-close", [](CShopLayer& shop) { shop.onClickClose(); });
    LobbyAction("gift-pack-open", [](CLobbyScene& lobby) { lobby.onClickPayGift(); });
    DialogAction<CPayGiftLayer>("gift-pack-close", [](CPayGiftLayer& gift) { gift.onClickClose(); });
    LobbyAction("exchange-open", [](CLobbyScene& lobby) { lobby.onClickbtDuihuan(); });
    DialogAction<DuihuanLayer>("exchange-close", [](DuihuanLayer& exchange) { exchange.onClickClose(); });
    LobbyAction("settings-open", [](CLobbyScene& lobby) { lobby.onClickbtSetting(); });
    DialogAction<CSettingLayer>("settings-effects-off", [](CSettingLayer& settings) {
        // The handler runs only while the knob is not already at its off opacity, so repeating the
        // step does not press the button again and a script can use it whatever the setting was.
        if (settings.getSoundKnob() != nullptr &&
            settings.getSoundKnob()->getOpacity() != CSettingLayer::kKnobOff) {
            settings.onClickSoundOn();
        }
    });
    DialogAction<CSettingLayer>("settings-close", [](CSettingLayer& settings) { settings.onClickClose(); });
    LobbyAction("pay-types-open", [](CLobbyScene& lobby) { lobby.OpenPayTypeDialog(); });
    DialogAction<ChoiceRecharge>("pay-types-close", [](ChoiceRecharge& choice) { choice.onClickClose(); });

    // The in-game controls' bank button: the in-game bank over the room,
    // sending on the room's game channel.
    ScriptPlayer::RegisterAction("game-bank-withdraw-100", [] {
        // The bank is handed a bare pointer to the channel, so the channel has to outlive this
        // call. Being static, it stays until a later run of the step replaces it.
        static std::unique_ptr<CRoomBankChannel> channel;
        auto* room = dynamic_cast<CGameRoomScene*>(ScriptPlayer::FindNode("CGameRoomScene"));
        if (room == nullptr) {
            return false;
        }
        // Built only after the room check, since the channel takes the room by reference.
        channel = std::make_unique<CRoomBankChannel>(*room);
        CBankLayer* bank = CBankLayer::OpenInGame(*room, channel.get());
        if (bank == nullptr) {
            return false;
        }
        bank->getAmountBox()->setText("100");
        bank->getPasswordBox()->setText(GuestBankPassword());
        // Comes last because amount and password must be in their boxes when the withdrawal is
        // pressed.
        bank->onClickOut();
        return true;
    });
    GameBankAction("game-bank-refresh", [](CBankLayer& bank) { bank.UpdateBankScoreInfo(); });
    GameBankAction("game-bank-close", [](CBankLayer& bank) { bank.onClickClose(); });
}
