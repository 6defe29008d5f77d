// An app side for tests: texts set or missing, and a record of every call.
#pragma once

#include <string>
#include <vector>

#include "platform/AppSide.h"

namespace platform {

class FakeAppSide : public AppSide {
public:
    std::optional<std::string> id, name, detailName, phone, clip;
    std::vector<std::string> calls;  // "deviceId", "openUrl <url>", "pay <name> <price> <order>", ...

    std::optional<std::string> deviceId() override { return note("deviceId", id); }
    std::optional<std::string> deviceName() override { return note("deviceName", name); }
    std::optional<std::string> deviceDetailName() override { return note("deviceDetailName", detailName); }
    std::optional<std::string> phoneNumber() override { return note("phoneNumber", phone); }
    std::optional<std::string> clipboard() override { return note("clipboard", clip); }
    void openUrl(const std::string& url) override { calls.push_back("openUrl " + url); }
    void openWebUrl(const std::string& url) override { calls.push_back("openWebUrl " + url); }
    void pay(const std::string& productName, float price, const std::string& orderId) override;

private:
    std::optional<std::string> note(const char* call, const std::optional<std::string>& value) {
        calls.push_back(call);
        return value;
    }
};

}  // namespace platform
