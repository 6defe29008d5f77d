// The bank dialog's rules apart from its nodes: the amount and password
// checks of a deposit and a withdrawal, the slider's amount, the balance
// labels' fit, the debt digits, which controls each tab shows, and the three
// request records (lobby bank, loan, in-game bank).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "GlobalDef/CMD_GameBank.h"
#include "GlobalDef/CMD_ToolServer.h"

// Where the bank dialog is used.
enum BankUsageScene : int32_t {
    BANK_SCENE_LOBBY = 0,
    BANK_SCENE_GAME = 1,
};

namespace bankrules {

inline constexpr const char* TEXT_LOG_ON_FIRST = "请登录后再尝试操作!";
inline constexpr const char* TEXT_BAD_AMOUNT = "请输入正确的存取数额!";
inline constexpr const char* TEXT_NO_PASSWORD = "请输入您的钱包密码!";
inline constexpr const char* TEXT_HELP_PASSWORD = "银行密码:";
inline constexpr const char* TEXT_HELP_ACCOUNTS = "账号登录银行初始密码为登录账号的密码";

// The packaged configuration's key for the default bank password of guest
// accounts (a value of the deployment, shown in the help box).
inline constexpr const char* CONFIG_KEY_GUEST_BANK_PASSWORD = "GuestBankPassword";

inline constexpr int SLIDER_STEP = 10;
inline constexpr float SLIDER_MAX = 100.f;
inline constexpr int DEBT_DIGITS = 7;

enum class Tab { Deposit, Withdraw, Loan };

enum class Check { Ok, NotLoggedOn, BadAmount, NoPassword };
// The toast of a refusal (null for Ok).
const char* CheckText(Check check);

// Deposit: logged on, the amount box holds only digits 0-9 (at least one),
// its value above 0 and not above the carried score.
Check CheckDeposit(int32_t userId, const std::string& amountText, int64_t carried, int32_t* amount);
// Withdrawal: the same against the bank score, and a password is typed
// (tested before the range).
Check CheckWithdraw(int32_t userId, const std::string& amountText, const std::string& password, int64_t bank,
                    int32_t* amount);

// The amount the slider puts in the box: (int)(balance / 100.0 * percent).
int64_t SliderAmount(int64_t balance, float percent);
// The slider moved by a plus (+1) or minus (-1) button, kept in 0..100.
float StepSlider(float value, int direction);
// Scale of a balance label of `chars` digits: they fit 150 px at 15 px each.
float BalanceLabelScale(size_t chars);
// The seven debt digits, leftmost first (the last seven decimal digits). A
// negative debt shows as zeros: the digit sheet has no sign.
std::array<int, DEBT_DIGITS> DebtDigits(int32_t debt);
// "%ld" of a balance for the digit sheets, which have no sign: 0 for a
// negative value.
std::string DigitText(int64_t value);

// What a tab shows.
struct TabControls {
    bool amount;    // amount field and box, slider, minus, plus
    bool password;  // password field and box, help button
    bool depositButton;
    bool withdrawButton;
    bool loan;  // loan figures, borrow and repay buttons
};
TabControls ControlsOf(Tab tab);

// MD5 hex of the typed bank password into a 33-byte field.
void PutPasswordDigest(char (&field)[33], const std::string& password);

// Lobby: TOOL_BANK_OPERATE; a deposit carries no password.
CMD_GT_RequestBankOperate MakeBankRequest(bool withdraw, uint32_t userId, int32_t amount,
                                          const std::string& password);
// Lobby: TOOL_LOAN_INFO with the stored logon digest (a field of `capacity`).
CMD_GT_RequestLoanInfo MakeLoanRequest(uint32_t kind, uint32_t userId, const char* storedDigest,
                                       size_t capacity);
// In game: ROOM_BANK_OPERATE, a withdrawal or a query (no amount, no password).
CMD_GR_BankOperate MakeRoomBankRequest(uint8_t operation, uint32_t userId, int32_t amount,
                                       const std::string& password);

}  // namespace bankrules
