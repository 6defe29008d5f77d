/*
 * Keeps the logon accounts in a list in memory and rewrites the whole text file after an addition.
 * open fills the list from the file; later lookups read memory only. Formal accounts and guests
 * share the list and one run of user ids, and the guest flag tells them apart. One mutex guards
 * the list, and the methods ending in Locked expect the caller to hold it. An addition that cannot
 * be saved is taken out again.
 */
#include "servers/logon/AccountStore.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Common/MD5.h"

namespace logonserver {

namespace {

std::string ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The loop variable is unsigned because GB2312 bytes lie above 127: as a negative char, c >> 4
    // would index before the table. Byte 0xD3 gives "d3".
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

bool FromHex(const std::string& hex, std::string* out) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        // Upper-case digits are refused too, since ToHex writes lower case only.
        return -1;
    };
    out->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = value(hex[i]);
        const int lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        out->push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

bool IsDigest(const std::string& text) {
    if (text.size() != 32) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// name digest nick user game score bank experience guest
bool ParseLine(const std::string& line, Account* account) {
    std::istringstream in(line);
    std::string name;
    std::string digest;
    std::string nick;
    int guest = 0;
    // The fields are split at white space, so none may be empty in the file; this is why an empty
    // nickname is stored as "-".
    if (!(in >> name >> digest >> nick >> account->userID >> account->gameID >> account->score >>
          account->bankScore >> account->experience >> guest)) {
        return false;
    }
    if (!FromHex(name, &account->name) || account->name.empty() || !IsDigest(digest) ||
        !FromHex(nick == "-" ? std::string() : nick, &account->nickName)) {
        return false;
    }
    account->digest = digest;
    account->guest = guest != 0;
    return true;
}

}  // namespace

bool AccountStore::open(const std::string& folder) {
    // A folder that cannot be used changes nothing.
    struct stat info {};
    if (!folder.empty() && (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        return false;
    }
    // The folder was checked before this point, so the old list is dropped only once the new
    // folder is known to exist.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accounts.clear();
    m_path.clear();
    if (folder.empty()) {
        return true;
    }
    m_path = folder + "/" + kFileName;
    std::ifstream in(m_path);
    std::string line;
    // A file that does not exist yet yields no lines, and the store starts empty.
    while (std::getline(in, line)) {
        Account account;
        if (ParseLine(line, &account)) {
            m_accounts.push_back(account);
        }
    }
    return true;
}

bool AccountStore::saveLocked() const {
    if (m_path.empty()) {
        return true;
    }
    // The list goes to a side file that then replaces the real one, so a write that fails halfway
    // leaves the previous accounts file in place. The inner block closes the stream before the
    // rename.
    const std::string temporary = m_path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const Account& a : m_accounts) {
            out << ToHex(a.name) << ' ' << a.digest << ' ' << (a.nickName.empty() ? "-" : ToHex(a.nickName))
                << ' ' << a.userID << ' ' << a.gameID << ' ' << a.score << ' ' << a.bankScore << ' '
                << a.experience << ' ' << (a.guest ? 1 : 0) << '\n';
        }
        // The flush brings out write errors still hidden in the buffer, such as a full disk.
        if (!out.flush()) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), m_path.c_str()) == 0;
}

// Gives one more than the highest id in use, and at least kFirstUserID: with 1001 and 1005 stored
// the next is 1006, so gaps are not filled.
uint32_t AccountStore::nextUserIDLocked() const {
    uint32_t next = kFirstUserID;
    for (const Account& a : m_accounts) {
        if (a.userID >= next) {
            next = a.userID + 1;
        }
    }
    return next;
}

std::optional<Account> AccountStore::find(const std::string& name, bool guest) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Account& a : m_accounts) {
        // The flag is part of the key: a guest serial and a formal name may be the same text
        // without meeting.
        if (a.guest == guest && a.name == name) {
            return a;
        }
    }
    return std::nullopt;
}

bool AccountStore::addAccount(const std::string& nameGb, const std::string& password,
                              const std::string& nickNameGb) {
    char digest[CMD5Encrypt::kDigestTextLength + 1] = {};
    CMD5Encrypt::EncryptData(password.c_str(), digest);
    return addAccountWithDigest(nameGb, digest, nickNameGb);
}

bool AccountStore::addAccountWithDigest(const std::string& nameGb, const std::string& digest,
                                        const std::string& nickNameGb) {
    if (nameGb.empty() || !IsDigest(digest)) {
        return false;
    }
    // The name check, the new id and the insertion share one lock, so two callers cannot both take
    // the same name or id.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Account& a : m_accounts) {
        if (!a.guest && a.name == nameGb) {
            return false;
        }
    }
    Account account;
    account.name = nameGb;
    account.digest = digest;
    account.nickName = nickNameGb.empty() ? nameGb : nickNameGb;
    account.userID = nextUserIDLocked();
    account.gameID = account.userID + kGameIDOffset;
    account.score = kStartScore;
    m_accounts.push_back(account);
    if (!saveLocked()) {
        m_accounts.pop_back();
        return false;
    }
    return true;
}

std::optional<Account> AccountStore::guestFor(const std::string& serial) {
    if (serial.empty()) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Account& a : m_accounts) {
        // A known serial gets its stored account back, with its score and ids; only a new one goes
        // on to be created and saved.
        if (a.guest && a.name == serial) {
            return a;
        }
    }
    Account account;
    account.name = serial;
    char digest[CMD5Encrypt::kDigestTextLength + 1] = {};
    CMD5Encrypt::EncryptData(serial.c_str(), digest);
    account.digest = digest;
    account.userID = nextUserIDLocked();
    account.gameID = account.userID + kGameIDOffset;
    account.score = kStartScore;
    account.guest = true;
    // "游客" and the game id, in GB2312.
    account.nickName = "\xD3\xCE\xBF\xCD" + std::to_string(account.gameID);
    m_accounts.push_back(account);
    if (!saveLocked()) {
        m_accounts.pop_back();
        return std::nullopt;
    }
    return account;
}

size_t AccountStore::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accounts.size();
}

bool AccountStore::DigestMatches(const std::string& stored, const std::string& sent) {
    if (stored.size() != sent.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        // Differences are gathered with OR instead of leaving at the first one, so the loop's
        // length does not depend on where the texts differ.
        difference |= static_cast<unsigned char>(stored[i] ^ sent[i]);
    }
    return difference == 0;
}

}  // namespace logonserver
