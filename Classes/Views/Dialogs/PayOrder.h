// The order road of the shop and the gift pack: the pay service is asked for
// an order number (a waiting box on the dialog meanwhile), and its reply
// makes one pay call through the app's side with the product's name and
// price. Payment results come back through the channel SDK.
#pragma once

#include <cstdint>
#include <string>

class CDialogFrame;
namespace payrules {
struct ReplyHead;
}

namespace payorder {

// A pay-service reply whose "ResultCode" refused the request shows its
// "ResultMsg", when it has one, as a toast on the dialog (and logs it under
// `logTag`).
void ToastRefusal(CDialogFrame& dialog, const payrules::ReplyHead& head, const char* logTag);

// False (nothing sent) when no user is logged on or there is no dialog.
bool RequestOrder(CDialogFrame* dialog, uint32_t cardType, uint32_t displayIndex,
                  const std::string& productName, float price);

// The same with another pay call, made once with the order number of the
// reply's first row for this user.
using PayCall = void (*)(const std::string& orderNumber);
bool RequestOrder(CDialogFrame* dialog, uint32_t cardType, uint32_t displayIndex, PayCall pay);

// The pay call of the app's side.
void Pay(const std::string& productName, float price, const std::string& orderNumber);

}  // namespace payorder
