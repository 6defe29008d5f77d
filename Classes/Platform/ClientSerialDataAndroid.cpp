// The device information through the app's activity methods.
#include <cstring>
#include <optional>
#include <string>

#include "Platform/ClientSerialData.h"
#include "platform/AppSide.h"

namespace {

// The text an activity method gives, or nothing when the app lacks it.
std::optional<std::string> activityText(const char* method) {
    return platform::appSide().textByMethod(method);
}

// Shared by all the text getters: false means only a null buffer, so true does not prove that
// anything was written.
bool copyText(const char* method, char* buffer, int size) {
    if (buffer == nullptr) {
        return false;
    }
    // Must come before the subtraction below: a size of 0 would wrap to a huge unsigned room.
    if (size <= 0) {
        return true;
    }
    const std::optional<std::string> text = activityText(method);
    if (!text) {
        return true;  // the buffer stays as it was
    }
    // One byte is kept for the NUL. With size 8 and a 10-byte text, room is 7, 7 bytes are copied
    // and the NUL lands in buffer[7]; a 3-byte text puts it in buffer[3].
    const size_t room = static_cast<size_t>(size) - 1;
    const size_t n = text->size() < room ? text->size() : room;
    std::memcpy(buffer, text->data(), n);
    buffer[n] = '\0';
    return true;
}

class CClientSerialDataAndroid : public CClientSerialDataImpl {
public:
    bool ClientSerialData(char* buffer, int size) override { return copyText("getDeviceID", buffer, size); }
    bool DeviceName(char* buffer, int size) override { return copyText("getAndroidName", buffer, size); }
    // Asks the same activity method as DeviceName, so both give the same text.
    bool DeviceDetailName(char* buffer, int size) override {
        return copyText("getAndroidName", buffer, size);
    }
    bool PhoneNumber(char* buffer, int size) override {
        return copyText("getNativePhoneNumber", buffer, size);
    }
    bool GetClipboard(char* buffer, int size) override {
        return copyText("getNativeClipboard", buffer, size);
    }
    int GoToAppStorePage() override { return 0; }
};

}  // namespace

CClientSerialDataImpl* __createClientSerialData() {
    return new CClientSerialDataAndroid();
}
