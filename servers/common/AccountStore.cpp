/*
 * Keeps player records in a vector that mirrors a text file, one line per account. A typical
 * operation takes m_mutex, reloads the vector with loadLocked(), searches or edits it, and after a
 * change rewrites the whole file with saveLocked(). Methods ending in Locked expect the caller to
 * hold the mutex, which is not recursive, so they must not call the public ones. With an empty
 * path both load and save do nothing and the vector itself is the store. formatLine() and
 * parseLine() define the line format and must agree field by field.
 */
#include "servers/common/AccountStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Common/MD5.h"
#include "engine/base/Log.h"

namespace loopback {
namespace {

constexpr const char* kTag = "accounts";
// "游客" in GB2312: the nick name of a guest, followed by its game id.
constexpr const char* kGuestNickGb = "\xD3\xCE\xBF\xCD";
// Faces a new account is given in turn.
constexpr uint32_t kFaceCount = 8;

// Texts are stored as hex so that any byte survives the line format.
std::string toHex(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 2 + 1);
    out.push_back('x');
    // Unsigned, because GB2312 bytes above 0x7F would otherwise give negative indexes into the
    // digits.
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Upper-case digits count as invalid; toHex() writes lower case only.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool fromHex(const std::string& field, std::string& out) {
    // A valid field has odd length: the 'x' plus two digits per byte. "x" alone passes and yields
    // an empty text.
    if (field.empty() || field[0] != 'x' || field.size() % 2 == 0) {
        return false;
    }
    out.clear();
    for (size_t i = 1; i + 1 < field.size(); i += 2) {
        const int hi = hexValue(field[i]);
        const int lo = hexValue(field[i + 1]);
        if (hi < 0 || lo < 0) {
            // `out` may hold the bytes decoded so far, so callers use it only after true.
            return false;
        }
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// The logon server's line: name digest nick user game score bank experience
// guest, texts in plain hex ("-" for no nick name).
bool plainHex(const std::string& field, std::string& out) {
    // The comma expression clears `out` and then yields true; other fields get the 'x' that
    // fromHex() demands.
    return field == "-" ? (out.clear(), true) : fromHex("x" + field, out);
}

std::optional<Account> findInLogonFile(const std::string& path, uint32_t userId) {
    std::ifstream in(path);
    std::string text;
    while (in && std::getline(in, text)) {
        std::istringstream line(text);
        std::string name, digest, nick;
        Account a;
        int guest = 0;
        // Lines that do not parse or belong to another user are passed over, but a matching line
        // with bad hex ends the search without a result.
        if (!(line >> name >> digest >> nick >> a.userId >> a.gameId >> a.score >> a.bankScore >>
              a.experience >> guest) ||
            a.userId != userId) {
            continue;
        }
        if (!plainHex(name, a.accounts) || !plainHex(nick, a.nickName)) {
            return std::nullopt;
        }
        a.passwordDigest = digest;
        a.guest = guest != 0;
        // For a guest the name column holds the device serial, so it moves there and the logon
        // name stays empty.
        if (a.guest) {
            a.serial = a.accounts;
            a.accounts.clear();
        }
        return a;
    }
    return std::nullopt;
}

// The highest user id of the older logon file, 0 when none.
uint32_t highestIdInLogonFile(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    uint32_t highest = 0;
    while (in && std::getline(in, text)) {
        std::istringstream line(text);
        std::string name, digest, nick;
        uint32_t userId = 0;
        // Reads only as far as the user id, so a line damaged further on still reserves its id.
        if (line >> name >> digest >> nick >> userId && userId > highest) {
            highest = userId;
        }
    }
    return highest;
}

// The order here is the file format. New fields go at the end, where parseLine() can treat them as
// optional for older lines. The int casts make the 8-bit fields print as numbers, not as
// characters.
std::string formatLine(const Account& a) {
    std::ostringstream line;
    line << a.userId << ' ' << a.gameId << ' ' << toHex(a.accounts) << ' ' << toHex(a.passwordDigest) << ' '
         << toHex(a.serial) << ' ' << toHex(a.nickName) << ' ' << toHex(a.bankPasswordDigest) << ' '
         << a.faceId << ' ' << int(a.gender) << ' ' << int(a.memberOrder) << ' ' << int(a.guest) << ' '
         << a.score << ' ' << a.bankScore << ' ' << a.tickets << ' ' << a.experience << ' ' << a.loanDebt
         << ' ' << a.borrowsLeft << ' ' << a.payGiftCount << ' ' << int(a.payGiftTaken) << ' ' << a.freeDraws
         << ' ' << a.wheelTime << ' ' << a.invitedBy << ' ' << toHex(a.inviteClaims) << ' '
         << toHex(a.phoneNo) << ' ' << a.signMonth << ' ' << a.signMask << ' ' << a.lastSignDay << ' '
         << a.consecutiveDays << ' ' << a.weeklyState << ' ' << a.monthlyState << ' ' << a.wheelDay;
    return line.str();
}

bool parseLine(const std::string& text, Account& a) {
    std::istringstream line(text);
    std::string accounts, digest, serial, nick, bank;
    // Read as int because >> into a uint8_t takes one character: a stored "1" would become 49.
    int gender = 0, order = 0, guest = 0, taken = 0;
    line >> a.userId >> a.gameId >> accounts >> digest >> serial >> nick >> bank >> a.faceId >> gender >>
        order >> guest >> a.score >> a.bankScore >> a.tickets >> a.experience >> a.loanDebt >>
        a.borrowsLeft >> a.payGiftCount >> taken >> a.freeDraws >> a.wheelTime;
    // Up to here every field is required, and id 0 is never a stored user.
    if (!line || a.userId == 0) {
        return false;
    }
    if (!fromHex(accounts, a.accounts) || !fromHex(digest, a.passwordDigest) || !fromHex(serial, a.serial) ||
        !fromHex(nick, a.nickName) || !fromHex(bank, a.bankPasswordDigest)) {
        return false;
    }
    // An empty digest is allowed; anything else must be in the form update() accepts.
    if (!a.passwordDigest.empty() && !AccountStore::IsDigest(a.passwordDigest)) {
        return false;
    }
    // The invitation, phone and sign-in fields came later: a line without
    // them keeps their defaults.
    std::string claims, phone;
    // The group is read into a separate record so that a line ending halfway through it leaves `a`
    // with all its defaults, not a mix.
    Account later;
    if (line >> later.invitedBy >> claims >> phone >> later.signMonth >> later.signMask >>
        later.lastSignDay >> later.consecutiveDays >> later.weeklyState >> later.monthlyState) {
        if (!fromHex(claims, later.inviteClaims) || !fromHex(phone, later.phoneNo)) {
            return false;
        }
        a.invitedBy = later.invitedBy;
        a.inviteClaims = later.inviteClaims;
        a.phoneNo = later.phoneNo;
        a.signMonth = later.signMonth;
        a.signMask = later.signMask;
        a.lastSignDay = later.lastSignDay;
        a.consecutiveDays = later.consecutiveDays;
        a.weeklyState = later.weeklyState;
        a.monthlyState = later.monthlyState;
    }
    // The wheel's day came last of all: a line that ends before it keeps 0.
    if (!(line >> a.wheelDay)) {
        a.wheelDay = 0;
    }
    a.gender = static_cast<uint8_t>(gender);
    a.memberOrder = static_cast<uint8_t>(order);
    a.guest = guest != 0;
    a.payGiftTaken = taken != 0;
    return true;
}

}  // namespace

// Only builds the paths; the file is first read by the operation that needs it. An empty path is
// the mark for memory only that the load, save and import code tests.
AccountStore::AccountStore(std::string dataDir, AccountDefaults defaults)
    : m_path(dataDir.empty() ? std::string() : dataDir + "/" + kFileName),
      m_logonPath(dataDir.empty() ? std::string() : dataDir + "/" + kOlderLogonFileName),
      m_defaults(std::move(defaults)) {}

bool AccountStore::open(const std::string& folder) {
    // A folder that cannot be used changes nothing.
    struct stat info {};
    if (!folder.empty() && (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = folder.empty() ? std::string() : folder + "/" + kFileName;
    m_logonPath = folder.empty() ? std::string() : folder + "/" + kOlderLogonFileName;
    // Needed for the move to memory only: loadLocked() returns early there and would leave the old
    // folder's records in place.
    m_accounts.clear();
    return loadLocked();
}

// Expects a fresh loadLocked(). The pointer goes into m_accounts and holds only until the vector
// is reloaded or grows. Because an import is stored at once, even a const lookup by id can write
// the file.
Account* AccountStore::findOrImportLocked(uint32_t userId) const {
    for (Account& a : m_accounts) {
        if (a.userId == userId) {
            return &a;
        }
    }
    if (m_logonPath.empty()) {
        return nullptr;
    }
    std::optional<Account> imported = findInLogonFile(m_logonPath, userId);
    if (!imported) {
        return nullptr;
    }
    Account account = *imported;
    // The older line has no such fields, so they start as for a new account, while score, bank
    // score and experience come from the line. User 1001 gets face 1, as 1001 % 8 is 1.
    account.faceId = static_cast<uint16_t>(account.userId % kFaceCount);
    account.tickets = m_defaults.tickets;
    account.borrowsLeft = m_defaults.borrowsLeft;
    account.payGiftCount = m_defaults.payGiftCount;
    account.freeDraws = m_defaults.freeDraws;
    account.bankPasswordDigest = m_defaults.bankPasswordDigest;
    m_accounts.push_back(account);
    saveLocked();
    return &m_accounts.back();
}

bool AccountStore::load() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return loadLocked();
}

bool AccountStore::loadLocked() const {
    // Tested before the clear below, which would otherwise wipe the only copy.
    if (m_path.empty()) {
        return true;  // memory only: the records are all there are
    }
    m_accounts.clear();
    std::ifstream in(m_path);
    if (!in) {
        return true;
    }
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty()) {
            continue;
        }
        Account account;
        if (parseLine(text, account)) {
            m_accounts.push_back(account);
        } else {
            ENG_LOGW(kTag, "a broken line of the account file is skipped");
        }
    }
    // Only bad() tells a read error; the normal end of the file also sets the fail state.
    return !in.bad();
}

std::optional<Account> AccountStore::findById(uint32_t userId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    // Lookup by id is the one search that also consults the older logon file.
    if (const Account* a = findOrImportLocked(userId)) {
        return *a;
    }
    return std::nullopt;
}

std::optional<Account> AccountStore::findByAccounts(const std::string& accounts) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    // Guests have an empty logon name, so an empty search text would match the first of them.
    if (accounts.empty()) {
        return std::nullopt;
    }
    for (const Account& a : m_accounts) {
        if (a.accounts == accounts) {
            return a;
        }
    }
    return std::nullopt;
}

std::optional<Account> AccountStore::findBySerial(const std::string& serial) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    if (serial.empty()) {
        return std::nullopt;
    }
    for (const Account& a : m_accounts) {
        // The guest test keeps an account that was made formal from being found by a serial it
        // still carries.
        if (a.guest && a.serial == serial) {
            return a;
        }
    }
    return std::nullopt;
}

std::optional<Account> AccountStore::findByGameId(uint32_t gameId) const {
    // Takes no lock itself because findAll() does. Should several records share a game id, the
    // lowest user id wins, as the result is sorted.
    std::vector<Account> found = findAll([gameId](const Account& a) { return a.gameId == gameId; });
    if (gameId == 0 || found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

// `match` runs with the mutex held, so it must not call the store. The result holds copies, and
// m_accounts keeps its own order.
std::vector<Account> AccountStore::findAll(const std::function<bool(const Account&)>& match) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    std::vector<Account> found;
    for (const Account& a : m_accounts) {
        if (match(a)) {
            found.push_back(a);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Account& x, const Account& y) { return x.userId < y.userId; });
    return found;
}

// One above the highest id in use, never a gap: an empty store gives 1001, ids 1001 and 1005 give
// 1006, and an older file reaching 1010 raises that to 1011.
uint32_t AccountStore::nextUserIdLocked() const {
    uint32_t next = kFirstUserId;
    for (const Account& a : m_accounts) {
        if (a.userId >= next) {
            next = a.userId + 1;
        }
    }
    // Users of the older logon file not taken over yet keep their ids.
    if (!m_logonPath.empty()) {
        const uint32_t older = highestIdInLogonFile(m_logonPath);
        if (older >= next) {
            next = older + 1;
        }
    }
    return next;
}

// Stores nothing; the id is taken only once the caller appends the record under the same lock.
// User 1001 gets game id 101001.
Account AccountStore::newAccountLocked() const {
    Account account;
    account.userId = nextUserIdLocked();
    account.gameId = account.userId + kGameIdOffset;
    account.faceId = static_cast<uint16_t>(account.userId % kFaceCount);
    account.score = m_defaults.score;
    account.bankScore = m_defaults.bankScore;
    account.tickets = m_defaults.tickets;
    account.borrowsLeft = m_defaults.borrowsLeft;
    account.payGiftCount = m_defaults.payGiftCount;
    account.freeDraws = m_defaults.freeDraws;
    account.bankPasswordDigest = m_defaults.bankPasswordDigest;
    return account;
}

bool AccountStore::appendLocked(const Account& account) {
    m_accounts.push_back(account);
    if (!saveLocked()) {
        // Takes the record back out so that memory matches the file again and the id can be given
        // out later.
        m_accounts.pop_back();
        return false;
    }
    return true;
}

Account AccountStore::create(const std::function<void(Account&)>& fill) {
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    Account account = newAccountLocked();
    // Kept aside and put back after `fill`, so the callback cannot produce a duplicate or zero id.
    // `fill` may be empty, and it runs under the mutex, so it must not call the store.
    const uint32_t userId = account.userId;
    if (fill) {
        fill(account);
    }
    account.userId = userId;
    m_accounts.push_back(account);
    saveLocked();
    return account;
}

bool AccountStore::update(uint32_t userId, const std::function<bool(Account&)>& change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    // A user known only to the older logon file is imported here, and that import stays even when
    // `change` then refuses.
    Account* a = findOrImportLocked(userId);
    if (a == nullptr) {
        return false;
    }
    // `change` works on a copy, so a refusal at either check leaves the stored record as it was.
    // It also runs under the mutex.
    Account changed = *a;
    if (!change(changed)) {
        return false;
    }
    // A record that could not be read back is not written.
    if (!changed.passwordDigest.empty() && !IsDigest(changed.passwordDigest)) {
        ENG_LOGW(kTag, "a password that is not a digest is refused");
        return false;
    }
    // The id is the key of the record, so a change to it is undone.
    changed.userId = userId;
    *a = changed;
    saveLocked();
    return true;
}

size_t AccountStore::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Users still only in the older logon file are not counted.
    loadLocked();
    return m_accounts.size();
}

std::optional<Account> AccountStore::find(const std::string& name, bool guest) const {
    return guest ? findBySerial(name) : findByAccounts(name);
}

bool AccountStore::addAccount(const std::string& nameGb, const std::string& password,
                              const std::string& nickNameGb) {
    // Room for the digest text and its closing zero.
    char digest[CMD5Encrypt::kDigestTextLength + 1] = {};
    CMD5Encrypt::EncryptData(password.c_str(), digest);
    return addAccountWithDigest(nameGb, digest, nickNameGb);
}

bool AccountStore::addAccountWithDigest(const std::string& nameGb, const std::string& digest,
                                        const std::string& nickNameGb) {
    if (nameGb.empty() || !IsDigest(digest)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    // Search and append happen under one lock, so two threads cannot both get the same name. Names
    // are compared byte for byte.
    for (const Account& a : m_accounts) {
        if (a.accounts == nameGb) {
            return false;
        }
    }
    Account account = newAccountLocked();
    account.accounts = nameGb;
    account.passwordDigest = digest;
    // Without a nick name the logon name is shown instead.
    account.nickName = nickNameGb.empty() ? nameGb : nickNameGb;
    account.guest = false;
    return appendLocked(account);
}

std::optional<Account> AccountStore::guestFor(const std::string& serial) {
    if (serial.empty()) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    // Repeats the search of findBySerial(), which would lock the mutex a second time. Holding it
    // through the append gives one serial one account.
    for (const Account& a : m_accounts) {
        if (a.guest && a.serial == serial) {
            return a;
        }
    }
    Account account = newAccountLocked();
    account.serial = serial;
    char digest[CMD5Encrypt::kDigestTextLength + 1] = {};
    CMD5Encrypt::EncryptData(serial.c_str(), digest);
    // A guest has no password of its own; the digest of its serial takes that place.
    account.passwordDigest = digest;
    account.guest = true;
    // The game id is already set by newAccountLocked(), so the nick differs from guest to guest.
    account.nickName = kGuestNickGb + std::to_string(account.gameId);
    if (!appendLocked(account)) {
        return std::nullopt;
    }
    return account;
}

std::string AccountStore::filePath() const {
    // open() can replace m_path from another thread, so the copy is made under the lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

bool AccountStore::DigestMatches(const std::string& stored, const std::string& sent) {
    if (stored.size() != sent.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        // Gathers the differing bits of every position instead of leaving at the first one: '3'
        // against '7' leaves 4, and any nonzero total means unequal. Only a difference in length
        // returns early.
        difference |= static_cast<unsigned char>(stored[i] ^ sent[i]);
    }
    return difference == 0;
}

bool AccountStore::IsDigest(const std::string& text) {
    // The length test also refuses an empty text, so callers that allow one check for it first.
    if (text.size() != static_cast<size_t>(CMD5Encrypt::kDigestTextLength)) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

bool AccountStore::saveLocked() const {
    if (m_path.empty()) {
        return true;
    }
    // Written beside the real file, so the rename stays within one folder and replaces the old
    // file in a single step. A reader finds either the old or the new content, and a failed write
    // leaves the old file alone.
    const std::string temp = m_path + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename.
        std::ofstream out(temp, std::ios::trunc);
        if (!out) {
            ENG_LOGE(kTag, "the account file cannot be written");
            return false;
        }
        for (const Account& a : m_accounts) {
            out << formatLine(a) << '\n';
        }
        if (!out) {
            return false;
        }
    }
    return std::rename(temp.c_str(), m_path.c_str()) == 0;
}

}  // namespace loopback
