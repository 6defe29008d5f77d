/*
 * Records a pay call as one text line, with the price at two decimals: 6 becomes "6.00".
 */
#include "platform/FakeAppSide.h"

#include <cstdio>

namespace platform {

void FakeAppSide::pay(const std::string& productName, float price, const std::string& orderId) {
    char priceText[32];
    std::snprintf(priceText, sizeof(priceText), "%.2f", double(price));
    calls.push_back("pay " + productName + " " + priceText + " " + orderId);
}

}  // namespace platform
