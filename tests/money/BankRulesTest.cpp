// The bank dialog's rules: amount checks, slider amounts, label fit, debt
// digits, the tab matrix and the bytes of the three requests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Views/Dialogs/BankRules.h"

namespace {

using bankrules::Check;

// One row feeds the same input to both checks, which differ in their limit and in that only a
// withdrawal needs a password. A user of 0 means that nobody is logged on.
struct AmountCase {
    const char* name;
    int32_t user;
    const char* amount;
    const char* password;
    Check deposit;
    Check withdraw;
};

// Carried 500, bank 800.
constexpr AmountCase kAmountCases[] = {
    {"zero", 1, "0", "pw", Check::BadAmount, Check::BadAmount},
    {"minus", 1, "-5", "pw", Check::BadAmount, Check::BadAmount},
    {"letter", 1, "a1", "pw", Check::BadAmount, Check::BadAmount},
    {"empty", 1, "", "pw", Check::BadAmount, Check::BadAmount},
    {"blank", 1, "1 0", "pw", Check::BadAmount, Check::BadAmount},
    {"too long for the record", 1, "99999999999", "pw", Check::BadAmount, Check::BadAmount},
    {"not logged on", 0, "10", "pw", Check::NotLoggedOn, Check::NotLoggedOn},
    {"the whole carried score", 1, "500", "pw", Check::Ok, Check::Ok},
    {"above the carried score", 1, "501", "pw", Check::BadAmount, Check::Ok},
    {"the whole bank", 1, "800", "pw", Check::BadAmount, Check::Ok},
    {"above the bank", 1, "801", "pw", Check::BadAmount, Check::BadAmount},
    {"no password", 1, "10", "", Check::Ok, Check::NoPassword},
    {"no password and a bad amount", 1, "x", "", Check::BadAmount, Check::BadAmount},
    {"no password above the bank", 1, "900", "", Check::BadAmount, Check::NoPassword},
};

// Rows with two faults pin down the order of the checks. For a withdrawal, text that is no amount
// is reported before a missing password ("x"), but a missing password is reported before an amount
// above the bank ("900"). A deposit never looks at the password.
TEST(BankRules, AmountChecksOfDepositAndWithdraw) {
    for (const AmountCase& c : kAmountCases) {
        int32_t amount = -1;
        // The limit here is the 500 carried, so 500 passes and 501 does not, while the withdrawal
        // below may take up to 800.
        EXPECT_EQ(bankrules::CheckDeposit(c.user, c.amount, 500, &amount), c.deposit) << c.name;
        // The amount is compared only for an accepted row; what a refusal leaves in it is not
        // fixed here.
        if (c.deposit == Check::Ok) {
            EXPECT_EQ(amount, std::stoi(c.amount)) << c.name;
        }
        // Reset so that the withdrawal cannot pass with the amount the deposit has just written.
        amount = -1;
        EXPECT_EQ(bankrules::CheckWithdraw(c.user, c.amount, c.password, 800, &amount), c.withdraw) << c.name;
        if (c.withdraw == Check::Ok) {
            EXPECT_EQ(amount, std::stoi(c.amount)) << c.name;
        }
    }
    EXPECT_STREQ(bankrules::CheckText(Check::BadAmount), "请输入正确的存取数额!");
    EXPECT_STREQ(bankrules::CheckText(Check::NoPassword), "请输入您的钱包密码!");
    EXPECT_STREQ(bankrules::CheckText(Check::NotLoggedOn), "请登录后再尝试操作!");
    // There is no text for Ok, so a caller has to test the result before showing it.
    EXPECT_EQ(bankrules::CheckText(Check::Ok), nullptr);
}

TEST(BankRules, SliderAmountsAndSteps) {
    struct Case {
        int64_t balance;
        float percent;
        int64_t amount;
    };
    // Fractions are dropped: half of 12345 is 6172.5 and gives 6172, and half of 1 gives 0. At 100
    // percent the balance must come back whole, even at two thousand million, close to the 32-bit
    // limit.
    constexpr Case kCases[] = {
        {12345, 50, 6172}, {1, 50, 0}, {800, 100, 800}, {800, 0, 0}, {2000000000, 100, 2000000000}};
    for (const Case& c : kCases) {
        EXPECT_EQ(bankrules::SliderAmount(c.balance, c.percent), c.amount) << c.balance << " " << c.percent;
    }
    // A step is ten percent in the direction of the sign and stops at the ends: 95 goes to 100
    // rather than 105, and 5 goes to 0 rather than -5.
    EXPECT_EQ(bankrules::StepSlider(95, 1), 100.f);
    EXPECT_EQ(bankrules::StepSlider(40, 1), 50.f);
    EXPECT_EQ(bankrules::StepSlider(5, -1), 0.f);
}

TEST(BankRules, BalanceLabelsFitAndDebtDigits) {
    // Up to ten characters keep full size. Eleven would be 165 wide at 15 each and are shrunk to
    // fit 150, a scale of about 0.91.
    EXPECT_FLOAT_EQ(bankrules::BalanceLabelScale(11), 150.f / 165.f);
    EXPECT_FLOAT_EQ(bankrules::BalanceLabelScale(10), 1.f);
    EXPECT_FLOAT_EQ(bankrules::BalanceLabelScale(1), 1.f);
    using Digits = std::array<int, bankrules::DEBT_DIGITS>;
    // Only the lowest seven digits are kept, so the leading 1 of this eight-digit debt is lost.
    // Shorter debts are filled with zeros from the left, and a negative one shows as zero.
    EXPECT_EQ(bankrules::DebtDigits(12345678), (Digits{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(bankrules::DebtDigits(0), (Digits{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bankrules::DebtDigits(5000), (Digits{0, 0, 0, 5, 0, 0, 0}));
    EXPECT_EQ(bankrules::DebtDigits(-5), (Digits{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bankrules::DigitText(-20), "0");
    EXPECT_EQ(bankrules::DigitText(12345), "12345");
}

TEST(BankRules, TabMatrix) {
    struct Row {
        bankrules::Tab tab;
        bool amount, password, deposit, withdraw, loan;
    };
    // The columns are the amount box, the password box, the deposit button, the withdraw button
    // and the loan controls. Each tab shows exactly one of the last three.
    constexpr Row kRows[] = {
        {bankrules::Tab::Deposit, true, false, true, false, false},
        {bankrules::Tab::Withdraw, true, true, false, true, false},
        {bankrules::Tab::Loan, false, false, false, false, true},
    };
    for (const Row& r : kRows) {
        const bankrules::TabControls c = bankrules::ControlsOf(r.tab);
        EXPECT_EQ(c.amount, r.amount);
        EXPECT_EQ(c.password, r.password);
        EXPECT_EQ(c.depositButton, r.deposit);
        EXPECT_EQ(c.withdrawButton, r.withdraw);
        EXPECT_EQ(c.loan, r.loan);
    }
}

// MD5 of "123456".
constexpr const char* kDigest = "e10adc3949ba59abbe56e057f20f883e";

// Returns n raw bytes of a record from offset at, zero bytes included, so padding and field ends
// can be compared too. The range must lie inside the record.
template <class T>
std::string Bytes(const T& r, size_t at, size_t n) {
    return std::string(reinterpret_cast<const char*>(&r) + at, n);
}

TEST(BankRules, RequestRecordBytes) {
    const CMD_GT_RequestBankOperate deposit = bankrules::MakeBankRequest(false, 1001, 500, "123456");
    const uint8_t* d = reinterpret_cast<const uint8_t*>(&deposit);
    // The first byte tells the direction: 0 for this deposit, 1 for the withdrawal below.
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(deposit.dwUserID, 1001u);
    EXPECT_EQ(deposit.dwKindWord, 100u);
    EXPECT_EQ(deposit.lAmount, 500);
    // The field holds 32 hex digits and a NUL. A password was passed in, yet a deposit leaves all
    // 33 bytes zero.
    EXPECT_EQ(Bytes(deposit, 16, 33), std::string(33, '\0'));  // a deposit carries no password

    const CMD_GT_RequestBankOperate withdraw = bankrules::MakeBankRequest(true, 1001, 700, "123456");
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&withdraw)[0], 1);
    // The closing zero is appended by hand because a string made from a C string stops before it.
    EXPECT_EQ(Bytes(withdraw, 16, 33), std::string(kDigest) + '\0');

    char stored[33] = "0123456789abcdef0123456789abcdef";
    const CMD_GT_RequestLoanInfo loan =
        bankrules::MakeLoanRequest(TOOL_LOAN_BORROW, 1001, stored, sizeof(stored));
    EXPECT_EQ(loan.dwKind, 1u);
    // The loan request copies a digest that is already stored, unlike the bank requests, which are
    // given the plain password and hash it.
    EXPECT_EQ(Bytes(loan, 8, 33), std::string(stored, 33));
    EXPECT_EQ(loan.dwReserved, 0u);
    // A stored digest without its NUL is not read past its field.
    char unterminated[40];
    std::memset(unterminated, 'a', sizeof(unterminated));
    // The source has no NUL anywhere. Of the 33 bytes allowed, 32 are copied and the last is set
    // to zero, so the field stays a closed string.
    const CMD_GT_RequestLoanInfo bounded = bankrules::MakeLoanRequest(TOOL_LOAN_QUERY, 1, unterminated, 33);
    EXPECT_EQ(Bytes(bounded, 8, 33), std::string(32, 'a') + '\0');

    const CMD_GR_BankOperate room = bankrules::MakeRoomBankRequest(ROOM_BANK_WITHDRAW, 1001, 250, "123456");
    // The room's record counts the other way round from the tool server's: here 0 is the
    // withdrawal and 1 the query.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&room)[0], 0);
    EXPECT_EQ(room.lAmount, 250);
    EXPECT_EQ(Bytes(room, 12, 33), std::string(kDigest) + '\0');
    const CMD_GR_BankOperate query = bankrules::MakeRoomBankRequest(ROOM_BANK_QUERY, 1001, 250, "123456");
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&query)[0], 1);
    // A query carries neither the amount nor the password, although both were passed in.
    EXPECT_EQ(query.lAmount, 0);
    EXPECT_EQ(Bytes(query, 12, 33), std::string(33, '\0'));
}

}  // namespace
