// The start-up's calls into the voice and messaging kit: its configuration,
// its start and the per-frame pump.
#pragma once

#include <string>

// The kit's configuration types, in the order the launch sets them.
inline constexpr int VOICE_KIT_CONFIG_APP_ID = 0;
inline constexpr int VOICE_KIT_CONFIG_PATH = 2;
inline constexpr int VOICE_KIT_CONFIG_TYPE_3 = 3;
inline constexpr int VOICE_KIT_CONFIG_TYPE_1 = 1;
inline constexpr int VOICE_KIT_CONFIG_TYPE_4 = 4;
inline constexpr int VOICE_KIT_CONFIG_TYPE_12 = 12;

// Sets type 0 = the application id, 2 = the writable path, 3 = 0,
// 1 = "0x001" (second argument 0), 4 = "33", 12 = 0, in that order.
void VoiceKitConfigure(int appId, const std::string& writablePath);
void VoiceKitStart();
// Delivers the kit's queued results on the calling (main) thread.
void VoiceKitPump();
