// Where every dialog of the hall stands: one table of the lobby's services
// with the z order and tag each is added under, and one of the dialogs that
// open over another dialog (account sub-dialogs, prize boxes, help panels).
// Openers add their dialog with `PlaceOf(...)`, the lobby looks its services'
// children up by the same tags, and the tool channel routes its replies by
// them (ToolReply.h), so a tag is written down here and nowhere else.
//
//     // in a dialog's opener (see DialogRegistry.h):
//     const dialogs::DialogPlace place = dialogs::PlaceOf(LobbyService::Help);
//     lobby.addChild(CBangzhu::create(), place.z, place.tag);
//
// Tags that a dialog uses for its own children (the notice under 100, a
// focus frame) are the UI kit's (Widgets/UiKitDefs.h).
#pragma once

#include <cstddef>

// The lobby's services. Each registers its opener with the lobby
// (`CLobbyScene::RegisterService`); until one has, the lobby shows the
// not-yet-open notice for it.
enum class LobbyService {
    AccountCentre,  // the account centre
    Shop,           // the shop
    Settings,       // the settings dialog
    Bank,           // the bank
    SignInWheel,    // the daily sign-in wheel
    PayGift,        // the gift pack
    DailyGift,      // the daily gift
    Help,           // the help hub
    Exchange,       // the prize exchange
    PayTypeChoice,  // the pay-type choice
    Adverts,        // one login advert
    Chat,           // the chat host's chat panel
    Horn,           // the chat host's horn dialog
    ChatHost,       // makes the chat host the notification node (first entry)
    HornLink,       // the chat host's lobby-message connection
    RoomScene,      // replaces the lobby with the chosen room
    Share,          // the share and invitation window
    RatingPrompt,   // the rating prompt
    QrCode,         // the personal QR code
    MessageBox,     // the cloud message box
    FirstRecharge,  // the first-recharge offer
    Turntable,      // the two-ring turntable lottery
    MonthSign,      // the monthly sign-in calendar
    Count,
};

// Dialogs that open over another dialog (or, for the screenshots, over the
// lobby from a dialog). Each registers its opener with the registry
// (DialogRegistry.h); until one has, opening it shows the not-yet-open
// notice on its parent.
enum class SubDialog {
    FormalAccount,        // guest to formal account, on the account centre
    PasswordChange,       // logon password change, on the account centre
    NicknameGender,       // nickname and gender, on the account centre
    PhoneBinding,         // phone binding, on the account centre
    AvatarChooser,        // avatar chooser, on the account centre
    BankPasswordChange,   // bank password change, on the bank
    WheelPrizeBox,        // the sign-in wheel's prize box, on the wheel
    HelpContact,          // the contact panel, on the help hub
    HelpScreenshots,      // the game screenshots, on the lobby
    HelpEncyclopedia,     // the fish encyclopedia, on the help hub
    HelpRechargeHistory,  // the recharge history, on the help hub
    HelpFeedback,         // the feedback dialog, on the help hub
    HelpSpecialModes,     // the special play modes, on the help hub
    InviteCode,           // the invitation code, on the share window
    InviteRewards,        // the invite reward list, on the share window
    Count,
};

namespace dialogs {

// No tag: the opener may add the dialog more than once.
inline constexpr int kNoTag = -1;

// ---- Tags of the lobby's service dialogs ---------------------------------
inline constexpr int kTagBank = 10;
inline constexpr int kTagExchange = 13;  // also the message box
inline constexpr int kTagAccountCentre = 14;
inline constexpr int kTagHelp = 15;
inline constexpr int kTagShare = 16;
inline constexpr int kTagSignInWheel = 27;
inline constexpr int kTagPayGift = 141;
inline constexpr int kTagDailyGift = 142;
inline constexpr int kTagRatingPrompt = 147;
inline constexpr int kTagAdverts = 151;
inline constexpr int kTagTurntable = 29;
inline constexpr int kTagMonthSign = 30;
// The screenshots stand on the lobby under a tag of their own: the tool
// channel routes bank replies to the lobby's child under the bank's tag.
inline constexpr int kTagHelpScreenshots = 152;
inline constexpr int kTagFirstRecharge = 153;

// ---- Tags of the dialogs over a dialog -----------------------------------
inline constexpr int kTagFormalAccount = 10;
inline constexpr int kTagPasswordChange = 14;
inline constexpr int kTagNicknameGender = 13;
inline constexpr int kTagPhoneBinding = 11;
inline constexpr int kTagAvatarChooser = 20;
inline constexpr int kTagBankPasswordChange = 13;
inline constexpr int kTagWheelPrizeBox = 10;
inline constexpr int kTagHelpContact = 12;
inline constexpr int kTagHelpPage = 10;   // encyclopedia, recharge history
inline constexpr int kTagHelpPanel = 12;  // feedback, special modes
inline constexpr int kTagInviteCode = 12;
inline constexpr int kTagInviteRewards = 101;

// A score-refresh reply opens the bank below the other dialogs.
inline constexpr int kBankRefreshZOrder = 3;

// Where a dialog is added: its z order and tag among its parent's children;
// `single` means it does not open while a child with that tag exists.
struct DialogPlace {
    int z;
    int tag;
    bool single;
};

struct LobbyDialogRow {
    LobbyService service;
    DialogPlace place;
};

// In the order of LobbyService.
inline constexpr LobbyDialogRow kLobbyDialogs[] = {
    {LobbyService::AccountCentre, {5, kTagAccountCentre, true}},
    {LobbyService::Shop, {10, kNoTag, false}},
    {LobbyService::Settings, {10, kNoTag, false}},
    {LobbyService::Bank, {5, kTagBank, true}},
    {LobbyService::SignInWheel, {5, kTagSignInWheel, false}},
    {LobbyService::PayGift, {5, kTagPayGift, true}},
    {LobbyService::DailyGift, {5, kTagDailyGift, true}},
    {LobbyService::Help, {5, kTagHelp, false}},
    {LobbyService::Exchange, {5, kTagExchange, false}},
    {LobbyService::PayTypeChoice, {10, kNoTag, false}},
    {LobbyService::Adverts, {5, kTagAdverts, true}},
    {LobbyService::Chat, {0, kNoTag, false}},
    {LobbyService::Horn, {0, kNoTag, false}},
    {LobbyService::ChatHost, {0, kNoTag, false}},
    {LobbyService::HornLink, {0, kNoTag, false}},
    {LobbyService::RoomScene, {0, kNoTag, false}},
    {LobbyService::Share, {5, kTagShare, false}},
    {LobbyService::RatingPrompt, {5, kTagRatingPrompt, true}},
    {LobbyService::QrCode, {5, kNoTag, false}},
    {LobbyService::MessageBox, {5, kTagExchange, false}},
    {LobbyService::FirstRecharge, {5, kTagFirstRecharge, true}},
    {LobbyService::Turntable, {5, kTagTurntable, true}},
    {LobbyService::MonthSign, {5, kTagMonthSign, true}},
};

struct SubDialogRow {
    SubDialog dialog;
    DialogPlace place;
};

// In the order of SubDialog.
inline constexpr SubDialogRow kSubDialogs[] = {
    {SubDialog::FormalAccount, {2, kTagFormalAccount, true}},
    {SubDialog::PasswordChange, {3, kTagPasswordChange, true}},
    {SubDialog::NicknameGender, {3, kTagNicknameGender, true}},
    {SubDialog::PhoneBinding, {3, kTagPhoneBinding, true}},
    {SubDialog::AvatarChooser, {3, kTagAvatarChooser, true}},
    {SubDialog::BankPasswordChange, {3, kTagBankPasswordChange, true}},
    {SubDialog::WheelPrizeBox, {5, kTagWheelPrizeBox, false}},
    {SubDialog::HelpContact, {0, kTagHelpContact, true}},
    {SubDialog::HelpScreenshots, {5, kTagHelpScreenshots, true}},
    {SubDialog::HelpEncyclopedia, {3, kTagHelpPage, true}},
    {SubDialog::HelpRechargeHistory, {3, kTagHelpPage, true}},
    {SubDialog::HelpFeedback, {0, kTagHelpPanel, true}},
    {SubDialog::HelpSpecialModes, {0, kTagHelpPanel, true}},
    {SubDialog::InviteCode, {0, kTagInviteCode, true}},
    {SubDialog::InviteRewards, {0, kTagInviteRewards, true}},
};

constexpr bool LobbyTableInOrder() {
    for (size_t i = 0; i < sizeof(kLobbyDialogs) / sizeof(kLobbyDialogs[0]); ++i) {
        if (static_cast<size_t>(kLobbyDialogs[i].service) != i) {
            return false;
        }
    }
    return sizeof(kLobbyDialogs) / sizeof(kLobbyDialogs[0]) == static_cast<size_t>(LobbyService::Count);
}
constexpr bool SubTableInOrder() {
    for (size_t i = 0; i < sizeof(kSubDialogs) / sizeof(kSubDialogs[0]); ++i) {
        if (static_cast<size_t>(kSubDialogs[i].dialog) != i) {
            return false;
        }
    }
    return sizeof(kSubDialogs) / sizeof(kSubDialogs[0]) == static_cast<size_t>(SubDialog::Count);
}
static_assert(LobbyTableInOrder(), "one row per lobby service, in the enum's order");
static_assert(SubTableInOrder(), "one row per sub-dialog, in the enum's order");

constexpr DialogPlace PlaceOf(LobbyService service) {
    return service < LobbyService::Count ? kLobbyDialogs[static_cast<size_t>(service)].place
                                         : DialogPlace{0, kNoTag, false};
}
constexpr DialogPlace PlaceOf(SubDialog dialog) {
    return dialog < SubDialog::Count ? kSubDialogs[static_cast<size_t>(dialog)].place
                                     : DialogPlace{0, kNoTag, false};
}

}  // namespace dialogs
