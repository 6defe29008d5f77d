/*
 * Passes the start-up's settings, the start call and the per-frame pump on to the platform's voice
 * kit; settings travel as text, so the numeric application id is converted first.
 */
#include "Platform/VoiceKitBridge.h"

#include "platform/VoiceKit.h"

void VoiceKitConfigure(int appId, const std::string& writablePath) {
    platform::VoiceKit& kit = platform::voiceKit();
    kit.configure(VOICE_KIT_CONFIG_APP_ID, std::to_string(appId));
    kit.configure(VOICE_KIT_CONFIG_PATH, writablePath);
    kit.configure(VOICE_KIT_CONFIG_TYPE_3, "0");
    kit.configure(VOICE_KIT_CONFIG_TYPE_1, "0x001", "0");
    kit.configure(VOICE_KIT_CONFIG_TYPE_4, "33");
    kit.configure(VOICE_KIT_CONFIG_TYPE_12, "0");
}

void VoiceKitStart() {
    platform::voiceKit().start();
}

void VoiceKitPump() {
    platform::voiceKit().updateSdk();
}
