// The logon server's accounts: formal accounts with their password digest
// and guest accounts keyed on the device serial, kept in one file of the
// server's data folder ("accounts.txt", one account a line, texts in hex so
// that no name can break a line). Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace logonserver {

struct Account {
    std::string name;      // GB2312 as it comes on the wire (the serial for guests)
    std::string digest;    // MD5 of the password, 32 lower-case hex digits
    std::string nickName;  // GB2312
    uint32_t userID = 0;
    uint32_t gameID = 0;
    int32_t score = 0;
    int32_t bankScore = 0;
    uint32_t experience = 0;
    bool guest = false;
};

class AccountStore {
public:
    static constexpr const char* kFileName = "accounts.txt";
    // First user id given out; game ids follow user id + this offset.
    static constexpr uint32_t kFirstUserID = 1001;
    static constexpr uint32_t kGameIDOffset = 100000;
    static constexpr int32_t kStartScore = 100000;

    // An empty folder keeps the accounts in memory only. Loads what the file
    // holds (broken lines are skipped); false, with the store as it was,
    // when the folder cannot be used.
    bool open(const std::string& folder);

    std::optional<Account> find(const std::string& name, bool guest) const;
    // Adds a formal account (the password is hashed here); false when the
    // name is empty or taken, or the file could not be written.
    bool addAccount(const std::string& nameGb, const std::string& password, const std::string& nickNameGb);
    // The same with the digest the client sent.
    bool addAccountWithDigest(const std::string& nameGb, const std::string& digest,
                              const std::string& nickNameGb);
    // The guest account of a serial, made on first sight.
    std::optional<Account> guestFor(const std::string& serial);
    size_t size() const;
    const std::string& filePath() const { return m_path; }

    // Timing-independent comparison of a sent digest with the stored one.
    static bool DigestMatches(const std::string& stored, const std::string& sent);

private:
    bool saveLocked() const;
    uint32_t nextUserIDLocked() const;

    mutable std::mutex m_mutex;
    std::string m_path;
    std::vector<Account> m_accounts;
};

}  // namespace logonserver
