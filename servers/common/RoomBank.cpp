#include "servers/common/RoomBank.h"

#include <climits>
#include <cstring>
#include <string>

#include "Common/Convert.h"

namespace loopback {
namespace {

void PutText(CMD_GR_BankResult& r, const char* utf8) {
    const std::string gb = u2a(utf8);
    std::memset(r.szText, 0, sizeof(r.szText));
    std::memcpy(r.szText, gb.data(), gb.size() < sizeof(r.szText) ? gb.size() : sizeof(r.szText) - 1);
}

}  // namespace

RoomBankAnswer ServeRoomBank(AccountStore& store, const void* data, size_t size) {
    RoomBankAnswer answer;
    std::memset(&answer.result, 0, sizeof(answer.result));
    answer.result.cbResult = 1;
    if (data == nullptr || size != sizeof(CMD_GR_BankOperate)) {
        PutText(answer.result, "请求数据错误!");
        return answer;
    }
    CMD_GR_BankOperate request;
    std::memcpy(&request, data, sizeof(request));
    answer.result.dwUserID = request.dwUserID;
    const char* text = "用户信息不存在!";
    bool done = false;
    if (request.cbOperate == ROOM_BANK_QUERY) {
        done = store.findById(request.dwUserID).has_value();
        if (done) {
            text = "";
        }
    } else if (request.cbOperate == ROOM_BANK_WITHDRAW) {
        const void* end = std::memchr(request.szBankPassword, '\0', sizeof(request.szBankPassword));
        const std::string digest(request.szBankPassword,
                                 end != nullptr ? static_cast<const char*>(end) - request.szBankPassword
                                                : sizeof(request.szBankPassword));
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
    PutText(answer.result, text);
    if (auto a = store.findById(request.dwUserID)) {
        answer.known = true;
        answer.score = a->score;
        answer.bankScore = a->bankScore;
    }
    return answer;
}

}  // namespace loopback
