// Arbitrary bodies through the lobby's user-service reply readers (the login
// adverts, the message count, the exchange records), the pay service's
// (products, orders, pay types, the recharge history, the first-recharge
// state) and the logon scene's (the channel profile, the version reply).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Utf8Text.h"
#include "Views/Dialogs/DialogRules.h"
#include "Views/Dialogs/ExchangeRules.h"
#include "Views/Dialogs/PayRules.h"
#include "Views/Dialogs/ServiceRules.h"
#include "Views/Scenes/Lobbyscene/LobbyRules.h"
#include "Views/Scenes/Logonscene/LogonRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::vector<tagGameAdInfo> adverts;
    std::string error;
    const bool ok = lobbyrules::ParseAdvertList(body, &adverts, &error);
    if (!ok && !adverts.empty()) {
        abort();  // a rejected reply appends nothing
    }
    for (const tagGameAdInfo& advert : adverts) {
        if (std::memchr(advert.szImageUrl, '\0', sizeof(advert.szImageUrl)) == nullptr) {
            abort();  // every address ends inside its field
        }
    }
    long count = 0;
    lobbyrules::ParseMessageCount(body, &count);

    // Every text read from the pay service ends inside its field.
    const payrules::ProductReply products = payrules::ParseProductList(body);
    for (const CMD_GT_RequestPayListResult& p : products.rows) {
        if (std::memchr(p.szProductName, '\0', sizeof(p.szProductName)) == nullptr) {
            abort();
        }
    }
    if (products.fault != payrules::Fault::None && !products.rows.empty()) {
        abort();
    }
    const payrules::PayTypeReply types = payrules::ParsePayTypes(body);
    for (const CMD_GP_ReqeustPayTypeResult& t : types.rows) {
        if (std::memchr(t.szPayTypeName, '\0', sizeof(t.szPayTypeName)) == nullptr) {
            abort();
        }
    }
    const payrules::OrderReply order = payrules::ParseOrderReply(body, 1001);
    if (order.orderNumber && order.fault != payrules::Fault::None) {
        abort();
    }
    exchangerules::Records records{};
    exchangerules::ParseRecords(body, &records);
    for (const exchangerules::Record& r : records) {
        if (std::memchr(r.accounts, '\0', sizeof(r.accounts)) == nullptr ||
            std::memchr(r.goodsName, '\0', sizeof(r.goodsName)) == nullptr) {
            abort();
        }
    }
    if (exchangerules::MarqueeText(records).size() > 10 * 127) {
        abort();
    }
    const logonrules::WeChatInfo info = logonrules::ParseWeChatInfo(body);
    if (info.nickName.size() > 31 || info.faceURL.size() > 255) {
        abort();  // the profile fits the request's fields
    }
    logonrules::VersionNeedsUpdate(body);
    for (const CMD_GT_RequestPayRecord& record : servicerules::ParsePayRecords(body)) {
        if (std::memchr(record.szCreateDate, '\0', sizeof(record.szCreateDate)) == nullptr ||
            std::memchr(record.szOrderID, '\0', sizeof(record.szOrderID)) == nullptr) {
            abort();  // the texts end inside their fields
        }
        servicerules::AmountText(record.fRechargeAmount);
    }
    servicerules::FirstRechargeOpen(body);

    // The phone binding's replies: what is kept fits its buffer, and a
    // refused code keeps nothing.
    const dialogrules::UserServiceReply user = dialogrules::ParseUserServiceReply(body);
    const dialogrules::CodeReplyEffect code = dialogrules::OnCodeReply(user);
    if (code.token.size() > dialogrules::SMS_TOKEN_BYTES ||
        code.phone.size() > dialogrules::SMS_PHONE_BYTES) {
        abort();
    }
    if (!code.accepted && (!code.token.empty() || !code.phone.empty())) {
        abort();
    }
    if (!user.parsed && (user.resultCode || user.message || user.smsId || user.phoneNo || user.bindState)) {
        abort();
    }
    // The QR token and ticket: a text member of an object, or nothing.
    const auto token = dialogrules::JsonTextMember(body, "access_token");
    const auto ticket = dialogrules::JsonTextMember(body, "ticket");
    // Every special byte of a ticket or token is encoded; a '+' stands only
    // for a space of the text, as form encoding writes it.
    const auto encodedWell = [](const std::string& text, const std::string& url, size_t from) {
        const std::string part = url.substr(from);
        return part.find_first_of("/ &#=?") == std::string::npos &&
               std::count(part.begin(), part.end(), '+') == std::count(text.begin(), text.end(), ' ');
    };
    const size_t pictureBase = dialogrules::QrPictureUrl("", "").size();
    if (ticket && !encodedWell(*ticket, dialogrules::QrPictureUrl("", *ticket), pictureBase)) {
        abort();
    }
    const size_t ticketBase = dialogrules::QrTicketUrl("", "").size();
    if (token && !encodedWell(*token, dialogrules::QrTicketUrl("", *token), ticketBase)) {
        abort();
    }
    // The invitation code and the nickname checks on arbitrary text.
    if (auto invite = dialogrules::ParseInviteCode(body); invite && *invite == 0) {
        abort();
    }
    const std::string cut = CutUtf8(body, dialogrules::NICKNAME_BOX_BYTES);
    if (cut.size() > dialogrules::NICKNAME_BOX_BYTES || body.compare(0, cut.size(), cut) != 0) {
        abort();
    }
    dialogrules::NicknameAcceptable(body);
    return 0;
}
