// The app's side of the device: the device id, its names, the phone number,
// the clipboard, opening web pages and the pay call. Each text is either given
// or missing (nullopt): a caller copying it into a buffer then leaves the
// buffer as it was.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class AppSide {
public:
    virtual ~AppSide() = default;

    virtual std::optional<std::string> deviceId() = 0;
    virtual std::optional<std::string> deviceName() = 0;
    virtual std::optional<std::string> deviceDetailName() = 0;
    virtual std::optional<std::string> phoneNumber() = 0;
    virtual std::optional<std::string> clipboard() = 0;

    // Fire and forget.
    virtual void openUrl(const std::string& url) = 0;
    virtual void openWebUrl(const std::string& url) { openUrl(url); }

    // The pay call: product name, price in yuan, order number. Nothing comes
    // back here; the outcome arrives through the channel SDK's payment
    // listener.
    virtual void pay(const std::string& productName, float price, const std::string& orderId) = 0;

    // The text that the app's activity method of this name gives
    // ("getDeviceID", "getAndroidName", "getNativePhoneNumber",
    // "getNativeClipboard"); missing for any other name.
    std::optional<std::string> textByMethod(std::string_view method);
};

// The app side in use: the desktop one unless another was set.
AppSide& appSide();
// Null puts back the desktop app side.
void setAppSide(std::unique_ptr<AppSide> side);

// True for a URL that may be handed to a browser: http or https, with a host,
// and no control characters or spaces.
bool isOpenableUrl(std::string_view url);

}  // namespace platform
