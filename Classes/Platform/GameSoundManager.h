// GameSoundManager: the one entry for music and sound effects. Callers issue
// numbered commands with a file and an effect id slot; the manager drives the
// engine's audio. The music switch is applied here; callers test the effect
// switch themselves before asking for an effect.
#pragma once

#include <string>


// Stored setting of the effect switch (default on).
inline constexpr const char* SOUND_MUSIC_KEY = "soundmusic_key";
inline constexpr const char* SOUND_EFFECT_KEY = "soundeffect_key";
inline constexpr float SOUND_VOLUME_STEP = 0.1f;

enum SoundCommand : unsigned {
    SOUND_MUSIC_PLAY = 0,
    SOUND_MUSIC_STOP = 1,
    SOUND_MUSIC_PAUSE = 2,
    SOUND_MUSIC_RESUME = 3,
    SOUND_MUSIC_REWIND = 4,
    SOUND_MUSIC_IS_PLAYING = 5,
    SOUND_EFFECT_PLAY = 6,
    SOUND_EFFECT_PLAY_LOOP = 7,
    SOUND_EFFECT_STOP = 8,
    SOUND_EFFECT_PAUSE = 9,
    SOUND_EFFECT_RESUME = 10,
    SOUND_EFFECT_STOP_ALL = 11,
    SOUND_EFFECT_PAUSE_ALL = 12,
    SOUND_EFFECT_RESUME_ALL = 13,
    SOUND_MUSIC_VOLUME_UP = 14,
    SOUND_MUSIC_VOLUME_DOWN = 15,
    SOUND_EFFECT_VOLUME_UP = 16,
    SOUND_EFFECT_VOLUME_DOWN = 17,
};

class GameSoundManager {
public:
    // Made on the first call, never freed.
    static GameSoundManager* GetSoundManager();

    // Performs the command; true for every command but SOUND_MUSIC_IS_PLAYING,
    // which gives the playing state. Unknown commands do nothing.
    bool FishSoundManager(int& effectId, const char* file, unsigned command);

    void initSoundsResources(const char* file);
    void initEffectResources(const char* file);
    void releaseSoundsResources(const char* file);
    void initSoundsVolume(float music, float effects);

private:
    GameSoundManager() = default;
};
