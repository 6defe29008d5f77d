/*
 * Checks typed amounts, does the slider and label arithmetic, and fills the request records,
 * keeping no state between calls. A typed amount passes through ReadAmount for its form and then
 * InRange against a balance, and only a result of Ok writes the 32-bit amount. The record builders
 * repeat none of these checks, so a caller runs the check first and hands its output on. Each
 * builder zeroes its record before filling it, so a field it skips stays zero.
 */
#include "Views/Dialogs/BankRules.h"

#include <cstring>

#include "Common/MD5.h"

namespace bankrules {
namespace {

constexpr float kBalanceLabelWidth = 150.f;
constexpr float kBalanceDigitWidth = 15.f;
// The largest int32_t. InRange narrows to that type, so a bigger value has to be refused before it
// gets there.
constexpr int32_t kAmountLimit = 2147483647;

// Digits only, at least one, and a value that fits the record's amount.
bool ReadAmount(const std::string& text, int64_t* value) {
    if (text.empty()) {
        return false;
    }
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        // The limit is tested after each digit, so v stays below 2.2e10 and int64_t cannot
        // overflow however long the text is. "2147483648" fails at its last digit; "007" reads as
        // 7.
        v = v * 10 + (c - '0');
        if (v > kAmountLimit) {
            return false;
        }
    }
    *value = v;
    return true;
}

// Zero is refused here, not in ReadAmount. A refusal leaves `amount` untouched.
Check InRange(int64_t value, int64_t balance, int32_t* amount) {
    if (value <= 0 || value > balance) {
        return Check::BadAmount;
    }
    *amount = static_cast<int32_t>(value);
    return Check::Ok;
}

}  // namespace

const char* CheckText(Check check) {
    switch (check) {
        case Check::NotLoggedOn:
            return TEXT_LOG_ON_FIRST;
        case Check::BadAmount:
            return TEXT_BAD_AMOUNT;
        case Check::NoPassword:
            return TEXT_NO_PASSWORD;
        case Check::Ok:
            break;
    }
    return nullptr;
}

Check CheckDeposit(int32_t userId, const std::string& amountText, int64_t carried, int32_t* amount) {
    if (userId <= 0) {
        return Check::NotLoggedOn;
    }
    int64_t value = 0;
    if (!ReadAmount(amountText, &value)) {
        return Check::BadAmount;
    }
    return InRange(value, carried, amount);
}

Check CheckWithdraw(int32_t userId, const std::string& amountText, const std::string& password, int64_t bank,
                    int32_t* amount) {
    if (userId <= 0) {
        return Check::NotLoggedOn;
    }
    int64_t value = 0;
    if (!ReadAmount(amountText, &value)) {
        return Check::BadAmount;
    }
    // With 500 in the bank and no password, "900" gives NoPassword but "9x" gives BadAmount,
    // because the form of the amount is tested earlier.
    if (password.empty()) {
        return Check::NoPassword;
    }
    return InRange(value, bank, amount);
}

// The cast drops the fraction: 999 at 50 percent gives 499.
int64_t SliderAmount(int64_t balance, float percent) {
    return static_cast<int64_t>(static_cast<double>(balance) / 100.0 * static_cast<double>(percent));
}

// Clamping allows uneven starts: 95 plus a step gives 100, and 5 minus a step gives 0.
float StepSlider(float value, int direction) {
    float next = value + static_cast<float>(direction * SLIDER_STEP);
    if (next > SLIDER_MAX) {
        next = SLIDER_MAX;
    }
    if (next < 0.f) {
        next = 0.f;
    }
    return next;
}

// Twelve digits need 180 px and scale to about 0.83; ten or fewer keep 1, and zero digits never
// reach the division.
float BalanceLabelScale(size_t chars) {
    const float width = kBalanceDigitWidth * static_cast<float>(chars);
    return width > kBalanceLabelWidth ? kBalanceLabelWidth / width : 1.f;
}

std::array<int, DEBT_DIGITS> DebtDigits(int32_t debt) {
    std::array<int, DEBT_DIGITS> digits{};
    int64_t rest = debt < 0 ? 0 : debt;
    // Filled from the right, so 1234 becomes 0,0,0,1,2,3,4 and 12345678 loses its leading 1.
    for (int i = DEBT_DIGITS - 1; i >= 0; --i) {
        digits[static_cast<size_t>(i)] = static_cast<int>(rest % 10);
        rest /= 10;
    }
    return digits;
}

std::string DigitText(int64_t value) {
    return std::to_string(value < 0 ? 0 : value);
}

TabControls ControlsOf(Tab tab) {
    switch (tab) {
        case Tab::Deposit:
            return {true, false, true, false, false};
        case Tab::Withdraw:
            return {true, true, false, true, false};
        case Tab::Loan:
            break;
    }
    // These rows are positional and must follow the field order of TabControls.
    return {false, false, false, false, true};
}

void PutPasswordDigest(char (&field)[33], const std::string& password) {
    CMD5Encrypt::EncryptData(password.c_str(), field);
}

CMD_GT_RequestBankOperate MakeBankRequest(bool withdraw, uint32_t userId, int32_t amount,
                                          const std::string& password) {
    CMD_GT_RequestBankOperate r;
    std::memset(&r, 0, sizeof(r));
    r.cbOperate = withdraw ? 1 : 0;
    r.dwUserID = userId;
    r.dwKindWord = TOOL_KIND_WORD;
    r.lAmount = amount;
    if (withdraw) {
        PutPasswordDigest(r.szBankPassword, password);
    }
    return r;
}

CMD_GT_RequestLoanInfo MakeLoanRequest(uint32_t kind, uint32_t userId, const char* storedDigest,
                                       size_t capacity) {
    CMD_GT_RequestLoanInfo r;
    std::memset(&r, 0, sizeof(r));
    r.dwKind = kind;
    r.dwUserID = userId;
    if (storedDigest != nullptr) {
        // The scan stops at `capacity`, so a stored digest without a terminator is not read past
        // its field. The cap below leaves the last byte zero as the terminator.
        const void* end = std::memchr(storedDigest, '\0', capacity);
        size_t length =
            end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - storedDigest) : capacity;
        if (length > sizeof(r.szPassword) - 1) {
            length = sizeof(r.szPassword) - 1;
        }
        std::memcpy(r.szPassword, storedDigest, length);
    }
    return r;
}

CMD_GR_BankOperate MakeRoomBankRequest(uint8_t operation, uint32_t userId, int32_t amount,
                                       const std::string& password) {
    CMD_GR_BankOperate r;
    std::memset(&r, 0, sizeof(r));
    r.cbOperate = operation;
    r.dwUserID = userId;
    // Any other operation drops the amount and password, even when the caller passes them.
    if (operation == ROOM_BANK_WITHDRAW) {
        r.lAmount = amount;
        PutPasswordDigest(r.szBankPassword, password);
    }
    return r;
}

}  // namespace bankrules
