/*
 * Answers one bank request against the account store: it checks the size, copies the bytes into a
 * request record, runs the query or withdrawal, then looks the account up again to report its
 * balances. The result starts as a failure, and only a found account or a successful update turns
 * it into 0.
 */
#include "servers/common/RoomBank.h"

#include <climits>
#include <cstring>
#include <string>

#include "Common/FieldText.h"
#include "servers/base/ReplySkeleton.h"

namespace loopback {
RoomBankAnswer ServeRoomBank(AccountStore& store, const void* data, size_t size) {
    RoomBankAnswer answer;
    std::memset(&answer.result, 0, sizeof(answer.result));
    answer.result.cbResult = 1;
    if (data == nullptr || size != sizeof(CMD_GR_BankOperate)) {
        putText(answer.result.szText, sizeof(answer.result.szText), "请求数据错误!");
        return answer;
    }
    CMD_GR_BankOperate request;
    std::memcpy(&request, data, sizeof(request));
    answer.result.dwUserID = request.dwUserID;
    // This text stands unless a branch below replaces it, so a query that finds no account needs
    // no message of its own.
    const char* text = "用户信息不存在!";
    bool done = false;
    if (request.cbOperate == ROOM_BANK_QUERY) {
        done = store.findById(request.dwUserID).has_value();
        if (done) {
            text = "";
        }
    } else if (request.cbOperate == ROOM_BANK_WITHDRAW) {
        const std::string digest = FieldText(request.szBankPassword, sizeof(request.szBankPassword));
        done = store.update(request.dwUserID, [&](Account& a) {
            if (request.lAmount <= 0) {
                text = "请输入正确的金额!";
                return false;
            }
            if (a.bankPasswordDigest.empty() || !AccountStore::DigestMatches(a.bankPasswordDigest, digest)) {
                text = "银行密码错误!";
                return false;
            }
            if (a.bankScore < request.lAmount) {
                text = "银行金币不足!";
                return false;
            }
            // The amount is above 0 here, so the subtraction cannot overflow; with 1000 to
            // withdraw, a carried score above 2147482647 is refused.
            if (a.score > INT32_MAX - request.lAmount) {
                text = "身上金币已达上限!";
                return false;
            }
            a.bankScore -= request.lAmount;
            a.score += request.lAmount;
            text = "取款成功!";
            return true;
        });
    } else {
        text = "无效的操作!";
    }
    answer.result.cbResult = done ? 0 : 1;
    putText(answer.result.szText, sizeof(answer.result.szText), text);
    // Looked up after the operation, so refused withdrawals report balances too.
    if (auto a = store.findById(request.dwUserID)) {
        answer.known = true;
        answer.score = a->score;
        answer.bankScore = a->bankScore;
    }
    return answer;
}

}  // namespace loopback
