// Values of the platform stand-ins, in one place.
#pragma once

#include <cstdint>

namespace platform {

// The library load entry's answer (JNI version 1.4).
constexpr int kLoadEntryVersion = 0x10004;

// Files kept in the writable path.
constexpr const char* kDeviceIdFile = "device_id.txt";
constexpr const char* kChannelConfigFile = "channel_sdk.plist";
constexpr const char* kVoiceFolder = "voice/";

// The per-install device id: random bytes written as lower-case hex.
constexpr int kDeviceIdBytes = 16;

// The desktop's texts for the device.
constexpr const char* kDesktopDeviceName = "Linux";

// The desktop opener for web pages (looked up on PATH).
constexpr const char* kDesktopUrlOpener = "xdg-open";

// The desktop window.
constexpr int kDefaultWindowWidth = 960;
constexpr int kDefaultWindowHeight = 640;
constexpr double kFrameInterval = 1.0 / 60.0;

// Android key codes that the desktop keys stand for.
constexpr int kKeyBack = 4;
constexpr int kKeyMenu = 82;
constexpr int kKeyEnter = 66;
constexpr int kKeyLeft = 21;
constexpr int kKeyUp = 19;
constexpr int kKeyRight = 22;
constexpr int kKeyDown = 20;

// The kit pump is called once a frame; voice lengths are counted in pumps.
constexpr int kKitPumpsPerSecond = 60;
// Longest voice message the desktop kit records.
constexpr uint32_t kMaxVoiceMs = 60000;
// Sample rate of the generated voice files (8-bit mono PCM).
constexpr uint32_t kVoiceSampleRate = 8000;

// Channel SDK payment results (what the payment listener receives).
constexpr int kPaySuccess = 0;
constexpr int kPayFail = 1;
constexpr int kPayCancel = 2;
// The desktop has no real payment screen: an app payment ends as cancelled
// unless the channel configuration says otherwise.
constexpr int kDesktopDefaultPayResult = kPayCancel;

}  // namespace platform
