/*
 * Carries an order from a dialog to the payment call. RequestOrder checks its input and wraps the
 * dialog and the payment details in a reference-counted request object, which SendOrder posts to
 * the pay service. The reply comes back to that object, which parses it, shows a refusal or makes
 * one pay call with the order number.
 */
#include "Views/Dialogs/PayOrder.h"

#include "Common/GlobalUnits.h"
#include "Views/Dialogs/DialogFrame.h"
#include "Views/Dialogs/PayRules.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "engine/base/Log.h"
#include "platform/AppSide.h"

namespace payorder {
namespace {

constexpr const char* kTag = "pay";

// One order request: the reply target, holding the dialog until it comes.
class OrderRequest : public eng::Ref {
public:
    OrderRequest(CDialogFrame* dialog, std::string name, float price)
        : m_dialog(dialog), m_name(std::move(name)), m_price(price) {}
    // A set m_pay is what tells the two kinds of request apart: with it, the name and price stay
    // unused; without it, onReply falls through to Pay.
    OrderRequest(CDialogFrame* dialog, PayCall pay) : m_dialog(dialog), m_pay(pay) {}

    void onReply(eng::HttpClient*, eng::HttpResponse* response) {
        CDialogFrame* dialog = m_dialog.get();
        // Comes before the checks so that a failed request takes the waiting box down too.
        dialog->ClearNotice();
        // The retained pointer keeps the dialog's memory valid, but the dialog may have left the
        // scene meanwhile. In that case the reply is dropped, with no toast and no payment.
        if (!lobbyweb::LogReply(response) || !dialog->isRunning()) {
            return;
        }
        // The user id is read again here, so the rows are matched against whoever is logged on
        // when the reply arrives.
        const payrules::OrderReply reply =
            payrules::ParseOrderReply(response->bodyView(), g_GlobalUnits.m_dwUserID);
        ToastRefusal(*dialog, reply, kTag);
        if (reply.orderNumber && m_pay != nullptr) {
            m_pay(*reply.orderNumber);
        } else if (reply.orderNumber) {
            Pay(m_name, m_price, *reply.orderNumber);
        }
    }

private:
    eng::Retained<CDialogFrame> m_dialog;
    std::string m_name;
    float m_price = 0.f;
    PayCall m_pay = nullptr;
};

bool SendOrder(CDialogFrame* dialog, uint32_t cardType, uint32_t displayIndex, OrderRequest* request) {
    dialog->ShowWaiting(payrules::TEXT_WAIT_DATA);
    const std::string body = payrules::OrderBody(g_GlobalUnits.m_dwUserID, cardType, displayIndex);
    lobbyweb::Send(request, lobbyweb::PayServiceUrl() + payrules::PATH_ORDER, payrules::HTTP_TAG_PAY_LIST,
                   body.c_str(), &OrderRequest::onReply);
    request->release();  // the request holds it until the reply
    return true;
}

}  // namespace

void ToastRefusal(CDialogFrame& dialog, const payrules::ReplyHead& head, const char* logTag) {
    // Other faults, such as a reply that is not JSON, stay silent here because they carry no
    // message.
    if (head.fault == payrules::Fault::ResultCode && !head.message.empty()) {
        ENG_LOGI(logTag, "result:%s", head.message.c_str());
        dialog.ShowToast(head.message.c_str());
    }
}

bool RequestOrder(CDialogFrame* dialog, uint32_t cardType, uint32_t displayIndex,
                  const std::string& productName, float price) {
    if (dialog == nullptr || g_GlobalUnits.m_dwUserID <= 0) {
        return false;
    }
    return SendOrder(dialog, cardType, displayIndex, new OrderRequest(dialog, productName, price));
}

bool RequestOrder(CDialogFrame* dialog, uint32_t cardType, uint32_t displayIndex, PayCall pay) {
    if (dialog == nullptr || g_GlobalUnits.m_dwUserID <= 0 || pay == nullptr) {
        return false;
    }
    return SendOrder(dialog, cardType, displayIndex, new OrderRequest(dialog, pay));
}

void Pay(const std::string& productName, float price, const std::string& orderNumber) {
    platform::appSide().pay(productName, price, orderNumber);
}

}  // namespace payorder
