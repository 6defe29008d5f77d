/*
 * Holds the one app side in use, maps activity method names to its virtual getters, and screens
 * URLs before they go to a browser. The getter fills the slot on first use and the setter replaces
 * what it holds, which destroys the old object, so a reference from appSide must not be kept
 * across setAppSide.
 */
#include "platform/AppSide.h"

#include <cctype>

#include "platform/DesktopAppSide.h"

namespace platform {
namespace {

std::unique_ptr<AppSide>& currentSide() {
    static std::unique_ptr<AppSide> side;
    return side;
}

}  // namespace

std::optional<std::string> AppSide::textByMethod(std::string_view method) {
    if (method == "getDeviceID") {
        return deviceId();
    }
    if (method == "getAndroidName") {
        return deviceName();
    }
    if (method == "getNativePhoneNumber") {
        return phoneNumber();
    }
    if (method == "getNativeClipboard") {
        return clipboard();
    }
    return std::nullopt;
}

AppSide& appSide() {
    auto& side = currentSide();
    if (!side) {
        side = std::make_unique<DesktopAppSide>();
    }
    return *side;
}

void setAppSide(std::unique_ptr<AppSide> side) {
    currentSide() = std::move(side);
}

bool isOpenableUrl(std::string_view url) {
    std::string_view rest;
    auto startsWith = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) {
            return false;
        }
        for (size_t i = 0; i < scheme.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
                return false;
            }
        }
        rest = url.substr(scheme.size());
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) {
        return false;
    }
    if (rest.empty() || rest[0] == '/' || rest[0] == '-') {
        return false;  // no host
    }
    // The unsigned cast keeps UTF-8 bytes above 0x7f from turning negative and being refused as
    // control characters.
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
