/*
 * Answers the hall's account requests: balances, bank, loans, turntable, calendar, mail, profile,
 * exchange, invitations and wheel. The constructor registers one handler per sub command, and each
 * link is served a single request. A handler reads the request struct, changes the account inside
 * a callback given to the store's update, and sends a reply built in a zeroed struct. The
 * callback's return value decides whether the change is kept, so checks and edits can be mixed in
 * it. Accounts belong to the shared store, while mail, in-memory feedback and the turntable
 * counter are members of the server, with mail and feedback under one mutex.
 */
#include "servers/tool/ToolServer.h"

#include <any>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "Common/ScoreMath.h"
#include "GlobalDef/CMD_ToolServer.h"
#include "Views/Dialogs/DialogRules.h"
#include "engine/base/Log.h"
#include "servers/base/ReplySkeleton.h"

namespace loopback {
namespace {

constexpr const char* kTag = "tool-server";

// The answer to a request for a user the store does not hold.
constexpr const char* kTextNoUser = "用户信息不存在!";
// The answer when a change would take a balance past its range. The store
// only keeps a change its handler accepted, so a refused one leaves nothing.
constexpr const char* kTextOutOfRange = "金额超出范围!";

// Compares a stored digest with a text field, ignoring letter case so that upper and lower case
// hex match. An empty stored digest matches nothing, not even an empty field.
bool sameDigest(const std::string& stored, const char* field, size_t capacity) {
    const std::string given = FieldText(field, capacity);
    // The sizes must be compared first: std::equal takes no end for the second range and would
    // read past a shorter stored digest.
    return !stored.empty() && given.size() == stored.size() &&
           std::equal(given.begin(), given.end(), stored.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Fixes the main command, so a handler names only the sub command of its reply.
void reply(Server& s, ConnectionId c, uint16_t sub, const std::vector<uint8_t>& data) {
    s.send(c, TOOL_MAIN_SERVICE, sub, data);
}

// A request answered by one result with a text, on the service's main
// command: the result says "failed" with the unknown-user text until the
// work says otherwise.
template <class Request, class Result, class Work>
void answer(Server& s, ConnectionId c, const Packet& p, uint16_t sub, Work&& work,
            Result result = failedResult<Result>()) {
    // `result` is the starting state of the reply, so a caller can preset fields that a failure
    // must carry, as the formal account handler does.
    replyWithText<Request>(s, c, p, TOOL_MAIN_SERVICE, sub, result, kTextNoUser, std::forward<Work>(work));
}

// The user's score and bank score as the store holds them now, when it
// holds the user.
template <class Result>
void putBalances(Result& r, const AccountStore& store, uint32_t userId) {
    // Reads the account again instead of using values from the callback, so the reply shows what
    // was kept after a refused change as well. For an unknown user the two fields stay as they
    // were.
    if (auto a = store.findById(userId)) {
        r.lScore = a->score;
        r.lBankScore = a->bankScore;
    }
}

// A list: one row a item, the first marked `dwFirst`, then a row with only
// `cbEndFlag`. `fill` writes an item into its zeroed row.
template <class Row, class Item, size_t N, class Fill>
void replyList(Server& s, ConnectionId c, uint16_t sub, const Item (&items)[N], Fill fill) {
    // N items make N + 1 packets: the three goods go out as four rows. An array cannot have zero
    // items, so `dwFirst` always lands on an item and the end row leaves it 0.
    bool first = true;
    for (const Item& item : items) {
        auto row = zeroed<Row>();
        row.dwFirst = first ? 1 : 0;
        // The row already carries its `dwFirst` here, so `fill` must leave that field and
        // `cbEndFlag` alone.
        fill(row, item);
        reply(s, c, sub, bytesOf(row));
        first = false;
    }
    auto end = zeroed<Row>();
    end.cbEndFlag = 1;
    reply(s, c, sub, bytesOf(end));
}

// Goods of the exchange: kind 0 pays bank score, kind 1 is sent to a phone.
struct Goods {
    // Must be unique: the exchange handler looks goods up by this id.
    uint32_t id;
    // Any kind of 1 or above needs a phone number in the request.
    int32_t kind;
    uint32_t price;     // vouchers
    // The exchange credits this amount whatever the kind, so goods that are sent to a phone must
    // keep it at 0.
    uint32_t bankGain;  // bank score for kind 0
    // A UTF-8 literal that goes out through putText. Names that are already in GB2312, such as
    // stored nicknames, go through putField instead.
    const char* name;
};
constexpr Goods kGoods[] = {
    {1, 0, 10, 10000, "一万金币"},
    {2, 0, 50, 60000, "六万金币"},
    {3, 1, 500, 0, "话费充值卡"},
};

struct PayType {
    uint32_t id;
    const char* name;
};
constexpr PayType kPayTypes[] = {{1, "支付宝"}, {2, "微信支付"}};

// The level of an account: one every 1000 experience.
uint32_t LevelOf(const Account& a) {
    // Integer division: 0 to 999 experience is level 1, 1000 is level 2 and 3500 is level 4, so no
    // account has level 0.
    return a.experience / 1000 + 1;
}

// Invite rewards: vouchers for a friend who reached a level.
struct InviteReward {
    // The level the friend must reach. It also identifies the reward in the claim list and in the
    // claim request.
    uint32_t level;
    int32_t tickets;
};
// Levels must stay distinct, because a claim is recorded by friend and level alone. The tiers add
// up: a friend at level 4 opens both the 20 and the 50 voucher reward, and each is claimed by its
// own request.
constexpr InviteReward kInviteRewards[] = {{2, 20}, {4, 50}, {6, 100}, {8, 150}};
// What a newbie gets for a friend's invitation code.
constexpr int32_t kNewbieScore = 10000;
// Both newbie amounts are also written out in the success text of TOOL_SHARE_KEY, so a change here
// needs the same change there.
constexpr int32_t kNewbieTickets = 100;

// One entry of `inviteClaims`, where entries are joined by commas: friend 1234 at level 4 gives
// "1234:4". Changing the format would make rewards claimed earlier look open again.
std::string ClaimKey(uint32_t friendId, uint32_t level) {
    return std::to_string(friendId) + ":" + std::to_string(level);
}

bool Claimed(const Account& inviter, uint32_t friendId, uint32_t level) {
    // The commas around both the list and the key make only whole entries match. Without them the
    // key "12:4" would be found inside "112:4". An empty list becomes ",," and matches nothing.
    const std::string list = "," + inviter.inviteClaims + ",";
    return list.find("," + ClaimKey(friendId, level) + ",") != std::string::npos;
}

// The rewards of one invited friend that are earned and not taken yet.
std::vector<InviteReward> OpenRewards(const Account& inviter, const Account& friendAccount) {
    // Does not check that the two accounts are linked by an invitation; both callers do that
    // first. A friend at level 5 whose level 2 reward is taken yields only the level 4 reward.
    std::vector<InviteReward> open;
    for (const InviteReward& reward : kInviteRewards) {
        if (LevelOf(friendAccount) >= reward.level && !Claimed(inviter, friendAccount.userId, reward.level)) {
            open.push_back(reward);
        }
    }
    return open;
}

// Ring values of the turntable: inner sectors 0..5, then the outer (VIP)
// ring. A value of sector 2 that is not a multiple of 10 shows as
// "rest/tens".
constexpr int32_t kRingValues[12] = {100, 200, 35, 500, 1000, 2000, 200, 500, 75, 1000, 2000, 5000};

// The monthly sign-in's eight reward amounts: the 2nd to 7th day in a row
// (beans, vouchers, beans, vouchers, beans, vouchers), then 15 days
// (vouchers) and 25 days (member days).
constexpr int32_t kSignRewards[8] = {2000, 5, 5000, 10, 10000, 20, 50, 7};

// A calendar day in UTC with the month from 1 to 12 and the day from 1 to 31, not the zero-based
// month of std::tm.
struct CivilDay {
    int year;
    int month;
    int day;
};
CivilDay CivilOf(int64_t seconds) {
    // Converts in UTC, so the sign-in day changes at midnight UTC whatever the time zone of the
    // host. std::tm counts years from 1900 and months from 0, hence the two corrections below.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}
// Packs a day into one decimal number that sorts by date. The keys are not consecutive: 31 January
// ends in 0131 and the next day in 0201, so the day before cannot be found by subtracting 1 and
// the sign-in handler steps back in seconds.
int32_t DayKey(const CivilDay& d) {
    return d.year * 10000 + d.month * 100 + d.day;
}

// The calendar block of an account as it stands.
CMD_GT_MonthSignResult MonthBlock(const Account& a, const CivilDay& today) {
    // Reads the account without changing it. It serves both the calendar reply and the tier
    // computation of the award handler, so the client and the server judge the same block.
    auto block = zeroed<CMD_GT_MonthSignResult>();
    block.dwUserID = a.userId;
    block.nYear = today.year;
    block.nMonth = today.month;
    block.nToday = today.day;
    // The mask and the monthly state count only in the month they were written for. An account
    // last signed in an earlier month therefore shows an empty calendar even before a sign-in
    // resets its fields.
    const bool thisMonth = a.signMonth == today.year * 100 + today.month;
    int signedDays = 0;
    for (int d = 0; d < 31; ++d) {
        // Bit d stands for day d + 1, so bit 0 is the 1st and bit 30 the 31st. The sign-in handler
        // sets the bits with the same offset.
        const bool on = thisMonth && (a.signMask & (1u << d)) != 0;
        block.nSigned[d] = on ? 1 : 0;
        signedDays += on ? 1 : 0;
    }
    for (int i = 0; i < 8; ++i) {
        block.nRewards[i] = kSignRewards[i];
    }
    // The streak and the weekly state are not tied to the month, so they carry on from its last
    // day to the next month's first.
    block.nConsecutive = a.consecutiveDays;
    block.nMonthDays = signedDays;
    block.nMonthlyState = thisMonth ? a.monthlyState : 0;
    block.nWeeklyState = a.weeklyState;
    return block;
}

// Account names a formal account may take (GB2312 bytes on the wire).
constexpr size_t kFormalNameMin = 4;
// Both limits count bytes, not characters. A Chinese character takes two bytes in GB2312, so a
// purely Chinese name may have 2 to 8 of them.
constexpr size_t kFormalNameMax = 16;

// Every handler goes through this: one request per connection; a second
// one on the same link is not served and the link is closed.
struct OncePerLink {
    Server& target;
    void on(uint16_t main, uint16_t sub, Server::Handler handler) {
        // Captures the handler by value and not `this`, because the wrapper is a local of the
        // install functions and is gone when requests arrive.
        target.on(main, sub, [handler](Server& s, ConnectionId c, const Packet& p) {
            // The link's own state slot holds the served mark. It is one slot for all sub
            // commands, so a request of one kind also uses up the link for the others.
            std::any* served = s.state(c);
            if (served == nullptr) {
                return;
            }
            if (served->has_value()) {
                ENG_LOGW(kTag, "a second request %u on one link: closed", p.sub);
                s.close(c);
                return;
            }
            *served = true;
            // The mark is set before the handler runs, so a request that fails still uses up the
            // link and another try needs a new connection.
            handler(s, c, p);
        });
    }
};

}  // namespace

// The handlers keep references to this object and to the store, so both must stay alive as long as
// requests can arrive.
ToolServer::ToolServer(AccountStore& store) : m_store(store) {
    installHandlers();
    installWheelHandlers();
}

// The day number used for the wheel's free draw. The calendar uses DayKey values instead, and the
// two must not be compared with each other.
int32_t ToolServer::today() const {
    return WheelDraws::DayOf(m_clock());
}

// Gives the user's mailbox and fills it with three starting mails on first use. It does not check
// that the user exists, so callers ask the store first; otherwise any id would get a mailbox.
std::vector<ToolServer::Mail> ToolServer::mailOf(uint32_t userId) {
    std::lock_guard<std::mutex> lock(m_mailMutex);
    auto it = m_mail.find(userId);
    if (it == m_mail.end()) {
        // The time words follow the Windows SYSTEMTIME order: year, month, day of the week with
        // Sunday as 0, day, hour, minute, second and milliseconds. The third word must therefore
        // fit the date made by the others.
        it = m_mail
                 .emplace(
                     userId,
                     std::vector<Mail>{
                         {1, false, "欢迎", "欢迎来到游戏大厅!", {2015, 3, 6, 7, 9, 5, 0, 0}},
                         {2,
                          false,
                          "活动通知",
                          "周末登录即送金币,祝您游戏愉快!",
                          {2015, 3, 0, 8, 10, 30, 15, 0}},
                         {3, true, "系统维护", "每周二早上六点系统维护一小时.", {2015, 2, 2, 24, 6, 0, 0, 0}},
                     })
                 .first;
    }
    // Returned by value: the copy is made while the lock is held, so the caller can walk it while
    // other requests change the mailbox.
    return it->second;
}

// State 0 marks the mail as read and state 1 deletes it. Any other state, or an id the mailbox
// does not hold, changes nothing and returns false.
bool ToolServer::setMailState(uint32_t userId, uint32_t msgId, uint32_t state) {
    // Called for its side effect of creating the mailbox, so that a change works before the first
    // listing. It must come before the lock below, since it takes the same mutex, which is not
    // recursive.
    mailOf(userId);
    std::lock_guard<std::mutex> lock(m_mailMutex);
    std::vector<Mail>& mail = m_mail[userId];
    for (auto it = mail.begin(); it != mail.end(); ++it) {
        if (it->id != msgId) {
            continue;
        }
        if (state == 0) {
            it->read = true;
            return true;
        }
        if (state == 1) {
            // Erasing invalidates the iterator, so the loop must be left at once.
            mail.erase(it);
            return true;
        }
        return false;
    }
    return false;
}

// Places the feedback file in the folder of the account file, keeping the slash: "data/x" gives
// "data/" plus the file name. A store without a path, or with a path without a slash, gives an
// empty string, which makes feedback stay in memory.
std::string ToolServer::feedbackPath() const {
    const std::string store = m_store.filePath();
    const size_t slash = store.rfind('/');
    return store.empty() || slash == std::string::npos ? std::string()
                                                       : store.substr(0, slash + 1) + kFeedbackFileName;
}

// Keeps one feedback text, in memory when there is no path and otherwise as a line of user id and
// hex. The mail mutex also guards the feedback, so lines from parallel requests do not mix.
bool ToolServer::keepFeedback(uint32_t userId, const std::string& textGb) {
    const std::string path = feedbackPath();
    std::lock_guard<std::mutex> lock(m_mailMutex);
    if (path.empty()) {
        m_feedback.emplace_back(userId, textGb);
        return true;
    }
    // Append mode keeps the earlier lines. A failed open does not throw; it sets the stream's fail
    // state, which the later writes leave set and the return value reports.
    std::ofstream out(path, std::ios::app);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type matters: GB2312 bytes lie above 0x7F, and as a negative char they would
    // index before the digit table. Byte 0xC4 becomes "c4".
    for (unsigned char ch : textGb) {
        hex += kHex[ch >> 4];
        hex += kHex[ch & 0x0F];
    }
    // Hex keeps spaces and line breaks of the text out of the file, so each record is exactly two
    // words. The text must not be empty: the id would stand alone and the reader would take the
    // next id as its hex. The feedback handler refuses empty texts for this.
    out << userId << ' ' << hex << '\n';
    return static_cast<bool>(out);
}

// Returns the user's texts in the order they were kept, from the same place that keepFeedback
// chose, since both ask feedbackPath.
std::vector<std::string> ToolServer::feedbackOf(uint32_t userId) const {
    std::vector<std::string> texts;
    const std::string path = feedbackPath();
    std::lock_guard<std::mutex> lock(m_mailMutex);
    if (path.empty()) {
        for (const auto& [user, text] : m_feedback) {
            if (user == userId) {
                texts.push_back(text);
            }
        }
        return texts;
    }
    std::ifstream in(path);
    uint32_t user = 0;
    std::string hex;
    // Reads word pairs regardless of line ends and stops at the end of the file or at the first id
    // that is not a number.
    while (in >> user >> hex) {
        if (user != userId || hex.size() % 2 != 0) {
            continue;
        }
        std::string text;
        for (size_t i = 0; i < hex.size(); i += 2) {
            // Turns each pair of digits back into one byte, "c4" into 0xC4. std::stoi throws when
            // a pair does not start with a hex digit, so the file must hold what keepFeedback
            // writes.
            text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        texts.push_back(text);
    }
    return texts;
}

// In the handlers below `done` is false both when the callback refuses and when the store has no
// such user. In the second case the callback does not run, so the text set beforehand, normally
// the unknown-user one, is what the client gets.
void ToolServer::installHandlers() {
    OncePerLink server{m_server};
    // The handlers capture this name by reference. It stands for the store itself and not for a
    // local copy, so the captures stay valid after this function returns.
    AccountStore& store = m_store;

    server.on(TOOL_MAIN_SERVICE, TOOL_REFRESH_SCORE, [&store](Server& s, ConnectionId c, const Packet& p) {
        CMD_GT_RequestUserID request{};
        auto r = zeroed<CMD_GT_RequestScoreResult>();
        // An unreadable request and an unknown user end in the same empty optional, so both are
        // answered with result 1 and zero balances.
        const auto account = readRequest(p, request) ? store.findById(request.dwUserID) : std::nullopt;
        if (!account) {
            r.nResult = 1;
        } else {
            r.dwUserID = account->userId;
            r.lScore = account->score;
            r.lTickets = account->tickets;
            r.dwExperience = account->experience;
            r.lBankScore = account->bankScore;
        }
        reply(s, c, TOOL_REFRESH_SCORE_RESULT, bytesOf(r));
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_BANK_OPERATE, [&store](Server& s, ConnectionId c, const Packet& p) {
        // Operation 0 moves score into the bank, and any other value moves it out. Only the way
        // out asks for the bank password.
        answer<CMD_GT_RequestBankOperate, CMD_GT_RequestBankOperateResult>(
            s, c, p, TOOL_BANK_OPERATE_RESULT, [&](const auto& request, auto& r, std::string& text) {
                r.dwUserID = request.dwUserID;
                const bool done = store.update(request.dwUserID, [&](Account& a) {
                    // Must come first: a deposit of -50 would pass the balance check below and
                    // move score the other way, without the bank password.
                    if (request.lAmount <= 0) {
                        text = "请输入正确的金额!";
                        return false;
                    }
                    if (request.cbOperate == 0) {
                        if (a.score < request.lAmount) {
                            text = "您身上的金币不足!";
                            return false;
                        }
                        // The credit is tried before the debit, so a full bank stops the deposit
                        // with the score untouched. With score 500 and bank 100, a deposit of 200
                        // leaves 300 and 300, so the sum stays the same.
                        if (!scoremath::AddOrRefuse(&a.bankScore, request.lAmount, "deposit bank score")) {
                            text = "银行金币已达上限!";
                            return false;
                        }
                        a.score -= request.lAmount;
                    } else {
                        if (!sameDigest(a.bankPasswordDigest, request.szBankPassword,
                                        sizeof(request.szBankPassword))) {
                            text = "银行密码错误!";
                            return false;
                        }
                        if (a.bankScore < request.lAmount) {
                            text = "银行金币不足!";
                            return false;
                        }
                        if (!scoremath::AddOrRefuse(&a.score, request.lAmount, "withdrawal score")) {
                            text = "身上金币已达上限!";
                            return false;
                        }
                        a.bankScore -= request.lAmount;
                    }
                    return true;
                });
                // The text still holds the unknown-user message at this point, so success has to
                // clear it.
                if (done) {
                    r.nResult = 0;
                    text = "";
                }
                // Runs after a refusal too, so the client can show the true balances next to the
                // error text.
                putBalances(r, store, request.dwUserID);
            });
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_LOAN_INFO, [&store](Server& s, ConnectionId c, const Packet& p) {
        answer<CMD_GT_RequestLoanInfo, CMD_GT_RequestLoanInfoResult>(
            s, c, p, TOOL_LOAN_INFO_RESULT, [&](const auto& request, auto& r, std::string& text) {
                const bool done = store.update(request.dwUserID, [&](Account& a) {
                    // Checked before the kind is looked at, so a plain query needs the logon
                    // password as well.
                    if (!sameDigest(a.passwordDigest, request.szPassword, sizeof(request.szPassword))) {
                        text = "密码错误!";
                        return false;
                    }
                    switch (request.dwKind) {
                        case TOOL_LOAN_BORROW:
                            if (a.borrowsLeft <= 0) {
                                text = "今日借款次数已用完!";
                                return false;
                            }
                            // The debt may already be raised when the bank refuses the second
                            // addition. Returning false drops the whole change, so debt and bank
                            // score move together or not at all.
                            if (!scoremath::AddOrRefuse(&a.loanDebt, kLoanAmount, "loan debt") ||
                                !scoremath::AddOrRefuse(&a.bankScore, kLoanAmount, "loan bank score")) {
                                text = kTextOutOfRange;
                                return false;
                            }
                            a.borrowsLeft -= 1;
                            text = "借款成功!";
                            return true;
                        case TOOL_LOAN_REPAY:
                            if (a.loanDebt <= 0) {
                                text = "您没有借款!";
                                return false;
                            }
                            // A loan is repaid in full or not at all. With a debt of 300, a bank
                            // score of 299 is refused and 500 leaves 200.
                            if (a.bankScore < a.loanDebt) {
                                text = "银行金币不足,无法还款!";
                                return false;
                            }
                            a.bankScore -= a.loanDebt;
                            a.loanDebt = 0;
                            text = "还款成功!";
                            return true;
                        // Accepted without a change, so that `done` gives result 0 below.
                        case TOOL_LOAN_QUERY:
                            text = "";
                            return true;
                        default:
                            text = "无效的操作!";
                            return false;
                    }
                });
                // The result is set only for a known user; otherwise the reply keeps its failed
                // state and the unknown-user text. The values are read after the update, so they
                // include a loan just taken or repaid.
                if (auto a = store.findById(request.dwUserID)) {
                    r.nResult = done ? 0 : 1;
                    r.lScore = a->score;
                    r.lBankScore = a->bankScore;
                    r.lLoanValue1 = a->loanDebt;
                    r.lLoanValue2 = a->borrowsLeft;
                }
            });
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_LOTTERY_DATA, [](Server& s, ConnectionId c, const Packet&) {
        auto r = zeroed<CMD_GT_LotteryDataResult>();
        // Sends both rings in the order the spin handler indexes them, inner ring first, so the
        // prize paid matches the sector the client draws.
        for (int i = 0; i < 12; ++i) {
            r.nRingValue[i] = kRingValues[i];
        }
        reply(s, c, TOOL_LOTTERY_DATA_RESULT, bytesOf(r));
    });

    // A spin lands on the sectors in turn; VIP members spin the outer ring.
    server.on(TOOL_MAIN_SERVICE, TOOL_LOTTERY_SPIN,
              [this, &store](Server& s, ConnectionId c, const Packet& p) {
                  // A request of another size is answered without a text.
                  replyWithText<CMD_GT_RequestUserID>(
                      s, c, p, TOOL_MAIN_SERVICE, TOOL_LOTTERY_SPIN_RESULT,
                      failedResult<CMD_GT_LotterySpinResult>(), "",
                      [&](const auto& request, auto& r, std::string& text) {
                          // Set here because the default text is empty for an unreadable request.
                          // From here on a failure has a text, which the callback replaces if it
                          // refuses.
                          text = kTextNoUser;
                          r.dwUserID = request.dwUserID;
                          // The counter is shared by all players and moves on even when the spin
                          // is refused or the user is unknown. A player's next sector therefore
                          // depends on the spins of others.
                          const uint32_t sector = m_spins++ % 6;
                          int32_t ring = 0;
                          int32_t prize = 0;
                          const bool done = store.update(request.dwUserID, [&](Account& a) {
                              ring = a.memberOrder > 0 ? 1 : 0;
                              // Six values per ring: sector 2 is index 2 with value 35 on the
                              // inner ring, and index 8 with value 75 on the outer one.
                              prize = kRingValues[ring * 6 + static_cast<int>(sector)];
                              // Compares against the room left instead of adding first, because
                              // the sum itself could overflow. Prizes are positive, so the
                              // subtraction cannot.
                              if (a.score > INT32_MAX - prize) {
                                  ENG_LOGW(kTag, "turntable prize refused: the score would overflow");
                                  text = "领取失败!";
                                  return false;
                              }
                              a.score += prize;
                              return true;
                          });
                          if (done) {
                              r.nResult = 0;
                              // The reserved fields carry the outcome: this one the sector, the
                              // second one the prize amount.
                              r.dwReserved = sector;
                              r.nRing = ring;
                              r.dwReserved2 = static_cast<uint32_t>(prize);
                              text = "恭喜您获得" + std::to_string(prize) + "金币!";
                          }
                      });
              });

    // Opening the calendar signs today in.
    server.on(TOOL_MAIN_SERVICE, TOOL_MONTH_SIGN, [this, &store](Server& s, ConnectionId c, const Packet& p) {
        CMD_GT_RequestUserID request{};
        auto block = zeroed<CMD_GT_MonthSignResult>();
        if (readRequest(p, request)) {
            // The clock is read once, so that today and yesterday stay neighbours even when the
            // request arrives around midnight.
            const int64_t now = m_clock();
            const CivilDay today = CivilOf(now);
            const int32_t yesterday = DayKey(CivilOf(now - 86400));
            // The return value is not used, because an account signed in already today is refused
            // here and still gets its calendar. The lookup after the update decides whether there
            // is one to send.
            store.update(request.dwUserID, [&](Account& a) {
                const int32_t month = today.year * 100 + today.month;
                // A new month starts with an empty mask and no monthly claim, while the streak is
                // left alone so that it can run across the month's end.
                if (a.signMonth != month) {
                    a.signMonth = month;
                    a.signMask = 0;
                    a.monthlyState = 0;
                }
                if (a.lastSignDay == DayKey(today)) {
                    return false;  // signed already: nothing to write
                }
                // A streak of 4 becomes 5 when the last sign-in was yesterday; after a gap, or for
                // the first sign-in, it starts at 1.
                a.consecutiveDays = a.lastSignDay == yesterday ? a.consecutiveDays + 1 : 1;
                // Clears the mark that TOOL_CONTINUITY_AWARD sets, so each newly signed day can
                // have its own weekly claim.
                a.weeklyState = 0;
                a.lastSignDay = DayKey(today);
                // Day 1 sets bit 0, the same offset that MonthBlock reads.
                a.signMask |= 1u << (today.day - 1);
                return true;
            });
            if (auto a = store.findById(request.dwUserID)) {
                block = MonthBlock(*a, today);
            }
        }
        reply(s, c, TOOL_MONTH_SIGN_RESULT, bytesOf(block));
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_MSG_LIST, [this, &store](Server& s, ConnectionId c, const Packet& p) {
        CMD_GT_RequestMsgList request{};
        if (readRequest(p, request) && store.findById(request.dwUserID)) {
            const std::vector<Mail> mail = mailOf(request.dwUserID);
            for (const Mail& m : mail) {
                auto row = zeroed<CMD_GP_RequestCouldMsgResult>();
                row.dwMsgID = m.id;
                // Every row repeats the total, so the client knows the number of mails from the
                // first one.
                row.dwMsgCount = static_cast<uint32_t>(mail.size());
                putText(row.szTitle, sizeof(row.szTitle), m.titleUtf8);
                putText(row.szContent, sizeof(row.szContent), m.textUtf8);
                row.dwReadFlag = m.read ? 1 : 0;
                std::memcpy(row.wTime, m.time, sizeof(row.wTime));
                reply(s, c, TOOL_MSG_LIST_RESULT, bytesOf(row));
            }
        }
        // Sent in all cases: an unknown user or an unreadable request gets this end row alone, and
        // the client does not wait for more.
        auto end = zeroed<CMD_GP_RequestCouldMsgResult>();
        end.cbEndFlag = 1;
        reply(s, c, TOOL_MSG_LIST_RESULT, bytesOf(end));
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_SET_MSG_STATE,
              [this, &store](Server& s, ConnectionId c, const Packet& p) {
                  CMD_GT_RequestSetMsgState request{};
                  // Only the user's own mail changes.
                  if (readRequest(p, request) && store.findById(request.dwUserID)) {
                      // The outcome is not reported: the empty reply below goes out whether or not
                      // a mail changed. Asking the store first also keeps setMailState from
                      // creating a mailbox for an unknown id.
                      setMailState(request.dwUserID, request.dwMsgID, request.dwState);
                  }
                  reply(s, c, TOOL_SET_MSG_STATE_RESULT, {});
              });

    server.on(TOOL_MAIN_SERVICE, TOOL_MODIFY_USER_INFO, [&store](Server& s, ConnectionId c, const Packet& p) {
        answer<CMD_GT_RequestModifyUserInfo, CMD_GT_RequestModifyUserInfoResult>(
            s, c, p, TOOL_MODIFY_USER_INFO_RESULT, [&](const auto& request, auto& r, std::string& text) {
                r.dwChange = request.dwChange;
                r.dwUserID = request.dwUserID;
                // Each kind of change looks only at its own request fields, so the others may hold
                // anything. The text set on success differs per kind, which is why it is set here
                // and not after the update.
                const bool done = store.update(request.dwUserID, [&](Account& a) {
                    switch (request.dwChange) {
                        case TOOL_MODIFY_FACE:
                            a.faceId = static_cast<uint16_t>(request.dwFaceID);
                            text = "头像修改成功!";
                            return true;
                        case TOOL_MODIFY_PASSWORD:
                            if (!sameDigest(a.passwordDigest, request.szOldPassword,
                                            sizeof(request.szOldPassword))) {
                                text = "原密码错误!";
                                return false;
                            }
                            // The new digest is written into the account before it is checked.
                            // Returning false for a malformed one makes the store drop the change,
                            // so the old password stays.
                            a.passwordDigest =
                                FieldText(request.szNewPassword, sizeof(request.szNewPassword));
                            // The store keeps digests only.
                            if (!AccountStore::IsDigest(a.passwordDigest)) {
                                text = "密码格式错误!";
                                return false;
                            }
                            text = "密码修改成功!";
                            return true;
                        case TOOL_MODIFY_NICKNAME: {
                            // The client's checks are repeated here: a name of
                            // the pattern that converts, and a gender of 1 or 2.
                            const std::string nick =
                                FieldText(request.szNickName, sizeof(request.szNickName));
                            // An unchanged nickname skips the pattern check, so a player can
                            // change the gender alone even when the present name does not fit the
                            // pattern.
                            if (nick != a.nickName && !dialogrules::NicknameAcceptableGb(nick)) {
                                text = "帐号为4~16个字母,数字或汉字组成，请重新输入!";
                                return false;
                            }
                            if (request.dwGender != dialogrules::GENDER_MALE &&
                                request.dwGender != dialogrules::GENDER_FEMALE) {
                                text = "无效的操作!";
                                return false;
                            }
                            // Name and gender are set after both have passed, so one dialog is
                            // taken over as a whole.
                            a.nickName = nick;
                            a.gender = static_cast<uint8_t>(request.dwGender);
                            text = "资料修改成功!";
                            return true;
                        }
                        default:
                            text = "无效的操作!";
                            return false;
                    }
                });
                if (done) {
                    r.nResult = 0;
                    // The reply carries the account as stored and not an echo of the request, so
                    // the fields that were not changed are right too.
                    if (auto a = store.findById(request.dwUserID)) {
                        r.wFaceID = a->faceId;
                        r.cbGender = a->gender;
                        putField(r.szNickName, sizeof(r.szNickName), a->nickName);
                        putField(r.szPassword, sizeof(r.szPassword), a->passwordDigest);
                    }
                }
            });
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_FEEDBACK, [this, &store](Server& s, ConnectionId c, const Packet& p) {
        CMD_GT_RequestFeedBack request{};
        // This reply has no field for a failure, so closing the link without an answer is how the
        // client learns of one.
        if (!readRequest(p, request) || !store.findById(request.dwUserID)) {
            s.close(c);  // no thanks for a request of nobody
            return;
        }
        const std::string text = FieldText(request.szText, sizeof(request.szText));
        // The order matters: an empty text must not reach keepFeedback, whose file format needs a
        // second word on each line.
        if (text.empty() || !keepFeedback(request.dwUserID, text)) {
            s.close(c);
            return;
        }
        reply(s, c, TOOL_FEEDBACK_RESULT, {});
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_PAY_TYPE_LIST, [](Server& s, ConnectionId c, const Packet&) {
        // The same id fills both id fields of the row.
        replyList<CMD_GP_ReqeustPayTypeResult>(s, c, TOOL_PAY_TYPE_LIST_RESULT, kPayTypes,
                                               [](CMD_GP_ReqeustPayTypeResult& row, const PayType& type) {
                                                   row.dwTypeID = type.id;
                                                   row.dwTypeID2 = type.id;
                                                   putText(row.szPayTypeName, sizeof(row.szPayTypeName),
                                                           type.name);
                                               });
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_GOODS_LIST, [](Server& s, ConnectionId c, const Packet&) {
        replyList<CMD_GT_RequestGoodsList>(s, c, TOOL_GOODS_LIST_RESULT, kGoods,
                                           [](CMD_GT_RequestGoodsList& row, const Goods& goods) {
                                               row.nGoodsKind = goods.kind;
                                               row.dwGoodsID = goods.id;
                                               row.dwPrice = goods.price;
                                               putText(row.szGoodsName, sizeof(row.szGoodsName), goods.name);
                                           });
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_EXCHANGE_GOODS, [&store](Server& s, ConnectionId c, const Packet& p) {
        answer<CMD_GT_RequestExchangeGoods, CMD_GT_RequestTextResult>(
            s, c, p, TOOL_EXCHANGE_GOODS_RESULT, [&](const auto& request, auto& r, std::string& text) {
                // Stays null when the id is not in the list, and that also stands for unknown
                // goods further down.
                const Goods* goods = nullptr;
                for (const Goods& g : kGoods) {
                    if (g.id == request.dwGoodsID) {
                        goods = &g;
                    }
                }
                // The null test comes first and skips the update, which lets the callback use
                // `goods` without a check of its own.
                const bool done = goods != nullptr && store.update(request.dwUserID, [&](Account& a) {
                    if (goods->kind >= 1 && FieldText(request.szPhone, sizeof(request.szPhone)).empty()) {
                        text = "请输入手机号码!";
                        return false;
                    }
                    // The price is unsigned and the voucher balance signed, hence the cast. With
                    // 60 vouchers, goods 2 at 50 leaves 10 and adds 60000 to the bank score.
                    if (a.tickets < static_cast<int32_t>(goods->price)) {
                        text = "您的奖券不足!";
                        return false;
                    }
                    // For goods sent to a phone the gain is 0, so the bank score stays as it is.
                    if (!scoremath::AddOrRefuse(&a.bankScore, int64_t(goods->bankGain),
                                                "exchange bank score")) {
                        text = kTextOutOfRange;
                        return false;
                    }
                    a.tickets -= static_cast<int32_t>(goods->price);
                    return true;
                });
                // Replaces the unknown-user text, which would be wrong when the goods are what is
                // missing.
                if (goods == nullptr) {
                    text = "商品不存在!";
                }
                if (done) {
                    r.nResult = 0;
                    r.dwValue = goods->bankGain;
                    text = "兑换成功";
                }
            });
        // The client leaves this link open: the server ends it.
        s.close(c);
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_ACCOUNT_FORMAL, [&store](Server& s, ConnectionId c, const Packet& p) {
        auto failed = failedResult<CMD_GT_RequestTextResult>();
        // Preset to 1 so that every answer except a completed conversion carries a value other
        // than 0, the name check included.
        failed.dwValue = 1;
        answer<CMD_GT_RequestAccountFormal>(
            s, c, p, TOOL_ACCOUNT_FORMAL_RESULT,
            [&](const auto& request, auto& r, std::string& text) {
                const std::string name = FieldText(request.szAccounts, sizeof(request.szAccounts));
                const auto holder = store.findByAccounts(name);
                // A name held by the asking user does not count as taken.
                const bool taken = holder && holder->userId != request.dwUserID;
                if (name.empty()) {
                    text = "请输入帐号!";
                } else if (name.size() < kFormalNameMin || name.size() > kFormalNameMax) {
                    text = "帐号长度限制4~16个字符!";
                } else if (request.dwOperate == TOOL_FORMAL_CHECK_NAME) {
                    // A name check answers with a value other than 0.
                    r.nResult = taken ? 1 : 0;
                    text = taken ? "帐号已存在!" : "帐号可用";
                } else if (request.dwOperate == TOOL_FORMAL_MAKE) {
                    // The field must hold a digest rather than the password itself, since it
                    // becomes the logon digest as it stands.
                    const std::string digest = FieldText(request.szPassword, sizeof(request.szPassword));
                    if (taken) {
                        text = "帐号已存在!";
                    } else if (!AccountStore::IsDigest(digest)) {
                        text = "密码格式错误!";
                    } else if (store.update(request.dwUserID, [&](Account& a) {
                                   // Only a guest account can be converted, and clearing the flag
                                   // below makes a second request end here.
                                   if (!a.guest) {
                                       text = "您已经是正式帐号!";
                                       return false;
                                   }
                                   a.accounts = name;
                                   a.passwordDigest = digest;
                                   a.guest = false;
                                   return true;
                               })) {
                        // Result 0 alone does not tell a conversion from a free name; the value 0
                        // set next does.
                        r.nResult = 0;
                        r.dwValue = 0;
                        text = "转正成功";
                    }
                } else {
                    text = "无效的操作!";
                }
            },
            failed);
        s.close(c);
    });

    // The calendar's claim: the lit weekly tier and the lit monthly tiers.
    server.on(TOOL_MAIN_SERVICE, TOOL_CONTINUITY_AWARD,
              [this, &store](Server& s, ConnectionId c, const Packet& p) {
                  CMD_GT_RequestUserID request{};
                  auto r = zeroed<CMD_GT_RequestContinuityAwardResult>();
                  if (readRequest(p, request) && store.findById(request.dwUserID)) {
                      r.dwUserID = request.dwUserID;
                      const CivilDay today = CivilOf(m_clock());
                      std::string text = "暂无可领取的签到奖励!";
                      store.update(request.dwUserID, [&](Account& a) {
                          // The tiers are computed inside the update from the account being
                          // changed, so a claim made just before is already seen.
                          const dialogrules::CalendarTiers tiers =
                              dialogrules::ComputeTiers(MonthBlock(a, today), 0);
                          int32_t score = 0;
                          int32_t tickets = 0;
                          if (tiers.weeklyReady) {
                              // The lit tier indexes the first six rewards, where even places pay
                              // score and odd ones vouchers: tier 2 gives 5000 score and tier 3
                              // gives 10 vouchers.
                              const int32_t amount = kSignRewards[tiers.weeklyLit];
                              (tiers.weeklyLit % 2 == 0 ? score : tickets) += amount;
                              a.weeklyState = 1;
                          }
                          if (tiers.monthly15Lit) {
                              tickets += kSignRewards[6];
                              a.monthlyState = 1;
                          }
                          // Comes after the 15-day tier, so the state ends at 2 when both are lit.
                          if (tiers.monthly25Lit) {
                              a.monthlyState = 2;
                          }
                          // The claim marks above may already be set at this point; returning
                          // false discards them with the rest.
                          if (!tiers.weeklyReady && !tiers.monthlyReady) {
                              return false;
                          }
                          // Both balances are tested before either is credited. A refusal also
                          // drops the claim marks, so the reward can be asked for again.
                          if (a.score > INT32_MAX - score || a.tickets > INT32_MAX - tickets) {
                              ENG_LOGW(kTag, "sign-in reward refused: a balance would overflow");
                              text = "领取失败!";
                              return false;
                          }
                          a.score += score;
                          a.tickets += tickets;
                          text = "领取成功,获得" + std::to_string(score) + "秋豆和" +
                                 std::to_string(tickets) + "奖券!";
                          return true;
                      });
                      // An unreadable request or an unknown user skips this and gets the zeroed
                      // struct with an empty text.
                      putText(r.szText, sizeof(r.szText), text.c_str());
                  }
                  reply(s, c, TOOL_CONTINUITY_AWARD_RESULT, bytesOf(r));
              });

    server.on(TOOL_MAIN_SERVICE, TOOL_USER_FISH_LEVEL, [&store](Server& s, ConnectionId c, const Packet& p) {
        CMD_GT_RequestUserID request{};
        auto r = zeroed<CMD_GT_RequestFishLvResult>();
        // Failure is the starting state, and only a found account turns it into 0.
        r.nResult = 1;
        if (readRequest(p, request)) {
            if (auto a = store.findById(request.dwUserID)) {
                r.nResult = 0;
                r.dwUserID = a->userId;
                // Levels every 1000 experience, the next one 1000 on.
                r.dwLevel = LevelOf(*a);
                r.llExperience = a->experience;
                // The total experience at which the next level starts: 3500 experience is level 4,
                // and level 5 starts at 4000.
                r.llNextExperience = static_cast<int64_t>(r.dwLevel) * 1000;
                r.lScore = a->score;
                r.lTickets = a->tickets;
            }
        }
        reply(s, c, TOOL_USER_FISH_LEVEL_RESULT, bytesOf(r));
    });

    // The invited friends' open rewards, one row each, then the end row
    // with the number of friends invited.
    server.on(TOOL_MAIN_SERVICE, TOOL_SHARE_INFO, [&store](Server& s, ConnectionId c, const Packet& p) {
        CMD_GT_RequestUserID request{};
        auto end = zeroed<CMD_GT_RequestMobileShareResult>();
        end.cbEndFlag = 1;
        bool first = true;
        if (readRequest(p, request)) {
            if (auto inviter = store.findById(request.dwUserID)) {
                const std::vector<Account> friends =
                    store.findAll([&](const Account& a) { return a.invitedBy == inviter->userId; });
                for (const Account& f : friends) {
                    // One row per open reward and not per friend: a friend at level 4 with nothing
                    // claimed takes two rows, and a friend with no open reward takes none.
                    for (const InviteReward& reward : OpenRewards(*inviter, f)) {
                        auto row = zeroed<CMD_GT_RequestMobileShareResult>();
                        row.dwFirst = first ? 1 : 0;
                        row.dwFriendID = f.userId;
                        // This is the level of the reward and not the friend's present level. The
                        // claim request names the reward by this same number.
                        row.dwFriendLevel = reward.level;
                        row.dwRewardTickets = static_cast<uint32_t>(reward.tickets);
                        putField(row.szFriendName, sizeof(row.szFriendName), f.nickName);
                        reply(s, c, TOOL_SHARE_INFO_RESULT, bytesOf(row));
                        first = false;
                    }
                }
                // Counts all invited friends, also those without an open reward, so it can differ
                // from the number of rows.
                end.dwInviteCount = static_cast<uint32_t>(friends.size());
            }
        }
        // With no reward rows the end row is also the first one and has to say so.
        end.dwFirst = first ? 1 : 0;
        reply(s, c, TOOL_SHARE_INFO_RESULT, bytesOf(end));
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_SHARE_GET_SCORE, [&store](Server& s, ConnectionId c, const Packet& p) {
        answer<CMD_GT_RequestShareGetScore, CMD_GT_RequestShareGetScoreResult>(
            s, c, p, TOOL_SHARE_GET_SCORE_RESULT, [&](const auto& request, auto& r, std::string& text) {
                r.dwUserID = request.dwUserID;
                r.dwFriendID = request.dwFriendID;
                r.dwFriendLevel = request.dwFriendLevel;
                const auto friendAccount = store.findById(request.dwFriendID);
                int32_t gained = 0;
                const bool done = store.update(request.dwUserID, [&](Account& a) {
                    // One text for every refusal below, set first so that each return leaves it in
                    // place.
                    text = "该好友的奖励不可领取!";
                    // The friend must have been invited by this very account, because OpenRewards
                    // does not check the link.
                    if (!friendAccount || friendAccount->invitedBy != a.userId) {
                        return false;
                    }
                    for (const InviteReward& reward : OpenRewards(a, *friendAccount)) {
                        if (reward.level == request.dwFriendLevel &&
                            a.tickets <= INT32_MAX - reward.tickets) {
                            a.tickets += reward.tickets;
                            // The claim is recorded in the same update that adds the vouchers, so
                            // neither is kept without the other. From then on OpenRewards leaves
                            // this reward out.
                            a.inviteClaims += (a.inviteClaims.empty() ? "" : ",") +
                                              ClaimKey(request.dwFriendID, request.dwFriendLevel);
                            gained = reward.tickets;
                            return true;
                        }
                    }
                    return false;
                });
                if (done) {
                    r.nResult = 0;
                    r.lTickets = gained;
                    text = "领取成功!";
                }
            });
    });

    // An invitation code is the inviter's game id; each player may enter one.
    server.on(TOOL_MAIN_SERVICE, TOOL_SHARE_KEY, [&store](Server& s, ConnectionId c, const Packet& p) {
        answer<CMD_GT_RequestShareKey, CMD_GT_RequestTextResult>(
            s, c, p, TOOL_SHARE_KEY_RESULT, [&](const auto& request, auto& r, std::string& text) {
                r.dwValue = request.dwUserID;
                const auto inviter = store.findByGameId(request.dwCode);
                const bool done = store.update(request.dwUserID, [&](Account& a) {
                    // Tested inside the callback and not before it, so an unknown requester still
                    // gets the unknown-user text.
                    if (!inviter) {
                        text = "邀请码无效!";
                        return false;
                    }
                    if (inviter->userId == a.userId) {
                        text = "不能使用自己的邀请码!";
                        return false;
                    }
                    // The inviter's id doubles as the mark that the gift was taken, and 0 means no
                    // code has been entered yet.
                    if (a.invitedBy != 0) {
                        text = "您已经领取过新手礼包!";
                        return false;
                    }
                    if (a.score > INT32_MAX - kNewbieScore || a.tickets > INT32_MAX - kNewbieTickets) {
                        ENG_LOGW(kTag, "newbie gift refused: a balance would overflow");
                        text = "领取失败!";
                        return false;
                    }
                    // This link is what TOOL_SHARE_INFO searches for, so it makes the player one
                    // of the inviter's friends.
                    a.invitedBy = inviter->userId;
                    a.score += kNewbieScore;
                    a.tickets += kNewbieTickets;
                    return true;
                });
                if (done) {
                    r.nResult = 0;
                    text = "领取成功,获得10000秋豆+100奖券!";
                }
            });
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_SHARE_SUCCESS, [](Server& s, ConnectionId c, const Packet& p) {
        CMD_GT_RequestUserID request{};
        auto r = zeroed<CMD_GT_RequestShareSuccessResult>();
        // Only acknowledges the share: no account is looked up or changed, and any readable
        // request gets result 0.
        r.nResult = readRequest(p, request) ? 0 : 1;
        r.dwUserID = request.dwUserID;
        reply(s, c, TOOL_SHARE_SUCCESS_RESULT, bytesOf(r));
    });

    server.on(TOOL_MAIN_SERVICE, TOOL_GET_PAY_GIFT, [&store](Server& s, ConnectionId c, const Packet& p) {
        answer<CMD_GT_RequestPayGift, CMD_GT_RequestBankOperateResult>(
            s, c, p, TOOL_GET_PAY_GIFT_RESULT, [&](const auto& request, auto& r, std::string& text) {
                r.dwUserID = request.dwUserID;
                const bool done = store.update(request.dwUserID, [&](Account& a) {
                    // Needs both an untaken gift and at least one left. Taking it sets the flag
                    // and lowers the count, so either one stops a repeat.
                    if (a.payGiftTaken || a.payGiftCount < 1) {
                        text = "您今天已领取过不能重复领取!";
                        return false;
                    }
                    if (!scoremath::AddOrRefuse(&a.score, kDailyGiftScore, "daily gift score")) {
                        text = kTextOutOfRange;
                        return false;
                    }
                    a.payGiftTaken = true;
                    a.payGiftCount -= 1;
                    return true;
                });
                if (done) {
                    r.nResult = 0;
                    text = "领取成功";
                }
                putBalances(r, store, request.dwUserID);
            });
    });

    // The request is only logged: the client gets no reply, and the link is not closed here.
    m_server.onUnhandled([](Server&, ConnectionId, const Packet& p) {
        ENG_LOGW(kTag, "request %u/%u is not served", p.main, p.sub);
    });
}

// ---- The sign-in wheel ----------------------------------------------------------

void ToolServer::installWheelHandlers() {
    // A second wrapper, but the served mark lives in the link itself, so wheel requests share the
    // limit of one request with those above.
    OncePerLink once{m_server};
    // The free draw comes back once a day.
    const auto renewFreeDraw = [](Account& a, int32_t day) {
        // Sets the count to 1 instead of adding 1, so unused free draws do not pile up over the
        // days. Both wheel handlers call it, so a draw on a new day works without opening the
        // wheel first.
        if (a.wheelDay != day) {
            a.wheelDay = day;
            a.freeDraws = 1;
        }
    };

    once.on(TOOL_MAIN_SERVICE, TOOL_WHEEL_DATA,
            [this, renewFreeDraw](Server& s, ConnectionId c, const Packet& p) {
                CMD_GT_RequestUserID request{};
                auto state = zeroed<CMD_GT_RequestWheelTime>();
                std::optional<Account> account;
                if (readRequest(p, request)) {
                    const int32_t day = today();
                    m_store.update(request.dwUserID, [&](Account& a) {
                        renewFreeDraw(a, day);
                        // Always accepted, so the renewed free draw is stored before the account
                        // is read back below.
                        return true;
                    });
                    account = m_store.findById(request.dwUserID);
                }
                if (account) {
                    bool first = true;
                    // The winners go out as rows before the state, so the state message also ends
                    // the list.
                    for (const WheelDraws::Winner& w : m_wheel.Winners()) {
                        auto row = zeroed<CMD_GP_RequestPCLotteryRecord>();
                        row.dwFirst = first ? 1 : 0;
                        putField(row.szNickName, sizeof(row.szNickName), w.nickNameGb);
                        putField(row.szPrize, sizeof(row.szPrize), w.prizeGb);
                        reply(s, c, TOOL_WHEEL_RECORD, bytesOf(row));
                        first = false;
                    }
                    // Stays 0 for an unknown user or an unreadable request, so the client can tell
                    // a real state from an empty one.
                    state.cbValid = 1;
                    state.nTimeValue = account->wheelTime;
                    state.nFreeDraws = account->freeDraws;
                }
                reply(s, c, TOOL_WHEEL_TIME, bytesOf(state));
            });

    once.on(TOOL_MAIN_SERVICE, TOOL_WHEEL_START,
            [this, renewFreeDraw](Server& s, ConnectionId c, const Packet& p) {
                CMD_GT_RequestStartLottery request{};
                const bool valid = readRequest(p, request);
                // An unreadable request counts as a single draw, so its failure goes out in the
                // single form.
                const int draws = valid && request.cbTenDraws != 0 ? WheelDraws::kBatchDraws : 1;
                const char* text = kTextNoUser;
                std::vector<WheelPrize> won;
                std::string nickName;
                const int32_t day = today();
                const bool done = valid && m_store.update(request.dwUserID, [&](Account& a) {
                    // Must run before the free draw is looked at, or yesterday's count would
                    // decide.
                    renewFreeDraw(a, day);
                    int paid = draws;
                    // Only a single draw can be free. A batch pays for each of its draws and
                    // leaves the free one for later.
                    if (draws == 1 && a.freeDraws > 0) {
                        paid = 0;
                    }
                    // The whole cost must be covered before the first prize is drawn, so prizes
                    // won in a batch cannot pay for it. The product is taken in 64 bits.
                    if (a.score < static_cast<int64_t>(paid) * WheelDraws::kDrawCost) {
                        text = "您的金币不足!";
                        return false;
                    }
                    if (paid == 0) {
                        a.freeDraws -= 1;
                    }
                    a.score -= paid * WheelDraws::kDrawCost;
                    for (int i = 0; i < draws; ++i) {
                        // `wheelTime` numbers the player's draws and feeds the drawing together
                        // with the seed and the user id. At 20, a single draw uses number 20 and
                        // leaves 21, so no number is used twice.
                        const WheelPrize& prize =
                            WheelDraws::Draw(m_wheelSeed, a.userId, static_cast<uint32_t>(a.wheelTime) + i);
                        // A prize that would take a balance past its range refuses the
                        // whole draw: the store keeps nothing of it.
                        if (!scoremath::AddOrRefuse(prize.type == 8 ? &a.tickets : &a.score, prize.amount,
                                                    "wheel prize")) {
                            text = kTextOutOfRange;
                            return false;
                        }
                        // After a refusal in mid-batch this list may hold prizes that were not
                        // paid, so it is read below only when `done` is true.
                        won.push_back(prize);
                    }
                    a.wheelTime += draws;
                    nickName = a.nickName;
                    return true;
                });
                if (done) {
                    // Winners are published only after the store has accepted the draw, so the
                    // list shows no prize that was refused.
                    for (const WheelPrize& prize : won) {
                        // The list holds GB2312: the nickname is stored that way, while the
                        // fallback and the prize name are UTF-8 literals that u2a converts.
                        m_wheel.AddWinner(nickName.empty() ? u2a("玩家") : nickName, u2a(prize.name));
                    }
                }
                // The two forms use different structs and sub commands. The single one carries the
                // prize type and amount, the batch one the type and name of each prize.
                if (draws == 1) {
                    auto r = zeroed<CMD_GP_RequestDaZhuanPanInfo>();
                    r.nResult = done ? 0 : 1;
                    if (done) {
                        r.nPrizeType = won.front().type;
                        r.lAmount1 = won.front().amount;
                    } else {
                        putText(r.szText, sizeof(r.szText), text);
                    }
                    reply(s, c, TOOL_WHEEL_SINGLE_RESULT, bytesOf(r));
                    return;
                }
                auto r = zeroed<CMD_GP_RequestLotteryBatchInfo>();
                r.nResult = done ? 0 : 1;
                if (done) {
                    // An accepted batch has pushed exactly kBatchDraws prizes, so each index is
                    // valid.
                    for (int i = 0; i < WheelDraws::kBatchDraws; ++i) {
                        r.nPrizeType[i] = won[static_cast<size_t>(i)].type;
                        putText(r.szPrizeName[i], sizeof(r.szPrizeName[i]), won[static_cast<size_t>(i)].name);
                    }
                } else {
                    putText(r.szText, sizeof(r.szText), text);
                }
                reply(s, c, TOOL_WHEEL_BATCH_RESULT, bytesOf(r));
            });
}

}  // namespace loopback
