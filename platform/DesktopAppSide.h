// The desktop's app side. The device id is a random id made once per install
// and kept in the writable path (never a hardware id); the device name is
// "Linux"; there is no phone number. Web pages go to the desktop's opener as
// an argument (never through a shell), http and https only. Payments are
// recorded and reported through the channel SDK stand-in.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/AppSide.h"
#include "platform/PlatformConstants.h"

namespace platform {

class DesktopAppSide : public AppSide {
public:
    struct Payment {
        std::string productName;
        float price = 0.f;
        std::string orderId;
    };

    // writableDir: where the device id is kept (empty: the engine's writable
    // path at the time of the first request). opener: the program that opens
    // pages, looked up on PATH; empty opens nothing (the URL is only logged).
    explicit DesktopAppSide(std::string writableDir = {}, std::string opener = kDesktopUrlOpener);

    std::optional<std::string> deviceId() override;
    std::optional<std::string> deviceName() override;
    std::optional<std::string> deviceDetailName() override;
    std::optional<std::string> phoneNumber() override;
    std::optional<std::string> clipboard() override;
    void openUrl(const std::string& url) override;
    void pay(const std::string& productName, float price, const std::string& orderId) override;

    // The desktop clipboard when a window exists, else this text.
    void setClipboardText(const std::string& text) { m_clipboard = text; }

    const std::vector<std::string>& openedUrls() const { return m_opened; }
    const std::vector<Payment>& payments() const { return m_payments; }

private:
    std::string m_writableDir;
    std::string m_opener;
    std::optional<std::string> m_deviceId;
    std::string m_clipboard;
    std::vector<std::string> m_opened;
    std::vector<Payment> m_payments;
    std::mutex m_mutex;
};

// Starts a program with the given arguments (argv[0] looked up on PATH)
// without a shell and without waiting for it; false when it cannot start.
bool spawnDetached(const std::vector<std::string>& argv);

}  // namespace platform
