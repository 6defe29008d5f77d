// Sound through the SDL mixer. open() fails when there is no audio device
// (for example with SDL_AUDIODRIVER=dummy unavailable or no sound card); the
// caller then keeps the recording backend.
#pragma once

#include <memory>

#include "engine/audio/Audio.h"

namespace platform {

// A mixer backend, or null when no audio device can be opened.
std::unique_ptr<eng::AudioBackend> openSdlAudioBackend();
// Closes the mixer once the backend is gone.
void closeSdlAudio();

}  // namespace platform
