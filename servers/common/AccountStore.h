// The loopback servers' one account store (logon, tool and web services),
// with every player's record kept in "hall-accounts.txt" of a data folder.
// Every operation reads the file afresh and every change writes it, so server
// programs on one folder see each other's changes: a bank or score change made
// through the tool server is what the next logon sends. Passwords are kept as
// their MD5 digest only; texts are written as hex so that no name can break a
// line. A user the store does not know yet is taken over from an older logon
// server's "accounts.txt" in the same folder, read only. Safe to use from
// several server threads.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace loopback {

// One player. Texts are GB2312, the way the wire carries them.
struct Account {
    uint32_t userId = 0;
    uint32_t gameId = 0;
    std::string accounts;        // logon name (empty for a guest until made formal)
    std::string passwordDigest;  // MD5 hex of the logon password
    std::string serial;          // device id of a guest
    std::string nickName;
    std::string bankPasswordDigest;  // MD5 hex of the bank password
    uint16_t faceId = 0;
    uint8_t gender = 1;
    uint8_t memberOrder = 0;
    bool guest = true;
    int32_t score = 0;
    int32_t bankScore = 0;
    int32_t tickets = 0;
    uint32_t experience = 0;
    int32_t loanDebt = 0;
    int32_t borrowsLeft = 0;
    int32_t payGiftCount = 0;
    bool payGiftTaken = false;
    int32_t freeDraws = 0;
    int32_t wheelTime = 0;  // draws made on the sign-in wheel
    // Invitations: the user id of the player whose code this one entered (0
    // for none) and the invite rewards taken, "friend:level" items split by
    // ','.
    uint32_t invitedBy = 0;
    std::string inviteClaims;
    std::string phoneNo;  // the bound phone number, empty when none
    // The monthly sign-in: the month (yyyymm) that signMask holds, its
    // signed days as bits (day d is bit d - 1), the last day signed
    // (yyyymmdd), the days signed in a row up to it and the reward states
    // (weekly: 0 not taken; monthly: 0 none, 1 the 15-day one, 2 both).
    int32_t signMonth = 0;
    uint32_t signMask = 0;
    int32_t lastSignDay = 0;
    int32_t consecutiveDays = 0;
    int32_t weeklyState = 0;
    int32_t monthlyState = 0;
    int32_t wheelDay = 0;  // the day (since 1970) the free draw was last renewed
};

// Starting values of a new account.
struct AccountDefaults {
    int32_t score = 100000;
    int32_t bankScore = 0;
    int32_t tickets = 100;
    int32_t borrowsLeft = 3;
    int32_t payGiftCount = 1;
    int32_t freeDraws = 1;
    // MD5 hex of the default bank password of guest accounts ("123456").
    std::string bankPasswordDigest = "e10adc3949ba59abbe56e057f20f883e";
};

class AccountStore {
public:
    static constexpr const char* kFileName = "hall-accounts.txt";
    // The file of the older logon server, read only.
    static constexpr const char* kOlderLogonFileName = "accounts.txt";
    // First user id given out; game ids follow user id + this offset.
    static constexpr uint32_t kFirstUserId = 1001;
    static constexpr uint32_t kGameIdOffset = 100000;

    // The file inside dataDir; an empty dataDir keeps the accounts in memory
    // only.
    explicit AccountStore(std::string dataDir = std::string(), AccountDefaults defaults = {});

    // Moves the store to the file in `folder` (empty: memory only) and reads
    // it. False, with the store as it was, when the folder cannot be used.
    bool open(const std::string& folder);
    // Reads the file again (a missing file is an empty store). False when the
    // file exists but cannot be read.
    bool load();

    std::optional<Account> findById(uint32_t userId) const;
    std::optional<Account> findByAccounts(const std::string& accounts) const;
    std::optional<Account> findBySerial(const std::string& serial) const;
    std::optional<Account> findByGameId(uint32_t gameId) const;
    // Every stored account that `match` accepts, in user id order.
    std::vector<Account> findAll(const std::function<bool(const Account&)>& match) const;
    // A new account with the next user id and the defaults; `fill` sets the
    // rest before it is stored.
    Account create(const std::function<void(Account&)>& fill);
    // Changes one account under the lock and writes the file. False when the
    // user does not exist or `change` returns false (then nothing is kept).
    bool update(uint32_t userId, const std::function<bool(Account&)>& change);
    size_t size() const;

    // ---- The logon server's operations ---------------------------------
    // A formal account by its name, or a guest by its device serial.
    std::optional<Account> find(const std::string& name, bool guest) const;
    // Adds a formal account (the password is hashed here); false when the
    // name is empty or taken, or the file could not be written (then nothing
    // is kept).
    bool addAccount(const std::string& nameGb, const std::string& password, const std::string& nickNameGb);
    // The same with the digest the client sent (32 lower-case hex digits).
    bool addAccountWithDigest(const std::string& nameGb, const std::string& digest,
                              const std::string& nickNameGb);
    // The guest account of a serial, made on first sight.
    std::optional<Account> guestFor(const std::string& serial);
    std::string filePath() const;

    // Timing-independent comparison of a sent digest with the stored one.
    static bool DigestMatches(const std::string& stored, const std::string& sent);
    // 32 lower-case hex digits.
    static bool IsDigest(const std::string& text);

    const AccountDefaults& defaults() const { return m_defaults; }

private:
    bool loadLocked() const;
    Account* findOrImportLocked(uint32_t userId) const;
    uint32_t nextUserIdLocked() const;
    Account newAccountLocked() const;
    // Appends and writes; on a failed write the account is dropped again.
    bool appendLocked(const Account& account);
    bool saveLocked() const;

    std::string m_path;
    std::string m_logonPath;
    AccountDefaults m_defaults;
    mutable std::mutex m_mutex;
    mutable std::vector<Account> m_accounts;
};

}  // namespace loopback
