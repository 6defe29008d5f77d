/*
 * Plays the engine's music and effects through SDL_mixer. Files are loaded on first use and kept
 * by path, so preloading is simply an early load. The engine names a playing effect by its own
 * handle; the backend remembers which mixer channel and chunk that handle got and checks both
 * before it acts on the channel. Opening and closing the device are separate from the backend
 * object, which must be destroyed before closeSdlAudio() because its destructor still calls the
 * mixer.
 */
#include "platform/desktop/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <map>
#include <string>

#include "engine/base/Log.h"
#include "engine/services/Files.h"

namespace platform {
namespace {

constexpr const char* kTag = "audio";
constexpr int kFrequency = 44100;
// The mixer counts this in sample frames: 2048 at 44100 Hz is about 46 ms of sound per buffer. A
// smaller value cuts the delay but risks gaps.
constexpr int kChunkBytes = 2048;
constexpr int kChannels = 32;

// True from a successful open until closeSdlAudio(), so that closing undoes just what was opened.
bool g_open = false;

// Maps 0 to 1 onto the mixer's 0 to 128, rounded to the nearest step: 0.7 gives 89.6 and so 90.
int mixerVolume(float volume) {
    return int(volume * MIX_MAX_VOLUME + 0.5f);
}

class SdlAudioBackend : public eng::AudioBackend {
public:
    // Playback is halted first, since the mixer must not be reading the data while it is freed.
    ~SdlAudioBackend() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [path, music] : m_music) {
            Mix_FreeMusic(music);
        }
        for (auto& [path, chunk] : m_chunks) {
            Mix_FreeChunk(chunk);
        }
    }

    bool preloadMusic(const std::string& path) override { return music(path) != nullptr; }
    bool playMusic(const std::string& path, bool loop) override {
        Mix_Music* m = music(path);
        // The music call counts plays, so 1 is once, and -1 repeats without end.
        return m && Mix_PlayMusic(m, loop ? -1 : 1) == 0;
    }
    void stopMusic() override { Mix_HaltMusic(); }
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    void rewindMusic() override { Mix_RewindMusic(); }
    void setMusicVolume(float volume) override { Mix_VolumeMusic(mixerVolume(volume)); }

    bool preloadEffect(const std::string& path) override { return chunk(path) != nullptr; }
    // False means that the file could not be loaded. A dropped sound gets no entry, so a later
    // stop, pause or resume of a new handle does nothing.
    bool playEffect(int handle, const std::string& path, bool loop) override {
        Mix_Chunk* c = chunk(path);
        if (!c) {
            return false;
        }
        // Here the count is of extra repeats, so 0 plays once, unlike the music call. The first -1
        // asks for any free channel.
        const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        if (channel < 0) {
            return true;  // all channels busy: the sound is dropped, not missing
        }
        m_channels[handle] = {channel, c};
        return true;
    }
    void stopEffect(int handle) override {
        if (int channel = channelOf(handle); channel >= 0) {
            Mix_HaltChannel(channel);
        }
        m_channels.erase(handle);
    }
    void pauseEffect(int handle) override {
        if (int channel = channelOf(handle); channel >= 0) {
            Mix_Pause(channel);
        }
    }
    void resumeEffect(int handle) override {
        if (int channel = channelOf(handle); channel >= 0) {
            Mix_Resume(channel);
        }
    }
    void unloadEffect(const std::string& path) override {
        auto it = m_chunks.find(path);
        if (it == m_chunks.end()) {
            return;
        }
        for (auto entry = m_channels.begin(); entry != m_channels.end();) {
            if (entry->second.chunk == it->second) {
                Mix_HaltChannel(entry->second.channel);
                entry = m_channels.erase(entry);
            } else {
                ++entry;
            }
        }
        // Freed after the entries that hold its pointer are gone, because channelOf() compares
        // against it. Playing the path again loads the file anew.
        Mix_FreeChunk(it->second);
        m_chunks.erase(it);
    }
    // Channel -1 sets every channel, and a channel keeps its volume, so sounds started later get
    // it too.
    void setEffectVolume(float volume) override { Mix_Volume(-1, mixerVolume(volume)); }

private:
    struct Playing {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
    };

    // The channel still playing this handle's sound, or -1 (a channel is
    // reused once its sound ended).
    int channelOf(int handle) const {
        auto it = m_channels.find(handle);
        if (it == m_channels.end()) {
            return -1;
        }
        const int channel = it->second.channel;
        return Mix_Playing(channel) && Mix_GetChunk(channel) == it->second.chunk ? channel : -1;
    }

    // Returns the loaded music or loads it now; the map owns it. A failed load is not remembered,
    // so the next call tries again.
    Mix_Music* music(const std::string& path) {
        if (auto it = m_music.find(path); it != m_music.end()) {
            return it->second;
        }
        Mix_Music* m = Mix_LoadMUS(eng::Files::shared().fullPath(path).c_str());
        if (m) {
            m_music[path] = m;
        }
        return m;
    }
    Mix_Chunk* chunk(const std::string& path) {
        if (auto it = m_chunks.find(path); it != m_chunks.end()) {
            return it->second;
        }
        Mix_Chunk* c = Mix_LoadWAV(eng::Files::shared().fullPath(path).c_str());
        if (c) {
            m_chunks[path] = c;
        }
        return c;
    }

    std::map<std::string, Mix_Music*> m_music;
    std::map<std::string, Mix_Chunk*> m_chunks;
    // Handle to channel and chunk; the chunk pointers are borrowed from m_chunks.
    std::map<int, Playing> m_channels;
};

}  // namespace

// Null means that there is no sound output. Each failing path first undoes the steps before it, so
// nothing stays open.
std::unique_ptr<eng::AudioBackend> openSdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_LOGI(kTag, "no audio device (%s): sounds are only recorded", SDL_GetError());
        return nullptr;
    }
    // The dummy and file drivers are no device: nothing would be heard.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0) {
        ENG_LOGI(kTag, "no audio device (driver %s): sounds are only recorded", driver ? driver : "none");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0) {
        ENG_LOGI(kTag, "cannot open the mixer (%s): sounds are only recorded", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The mixer starts with 8 channels; this allows 32 effects at once before new ones are
    // dropped.
    Mix_AllocateChannels(kChannels);
    g_open = true;
    return std::make_unique<SdlAudioBackend>();
}

// Does nothing when the device was never opened or is already closed, so runDesktop() can call it
// in every case.
void closeSdlAudio() {
    if (!g_open) {
        return;
    }
    g_open = false;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
