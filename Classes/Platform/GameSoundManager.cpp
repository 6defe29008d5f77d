/*
 * Turns numeric sound commands into calls on the engine's shared audio object, for background
 * music and for effects. The manager keeps no playing state here: an effect's id goes back to the
 * caller, who passes it in again to stop, pause or resume that effect. Separate calls preload
 * files and set both volumes.
 */
#include "Platform/GameSoundManager.h"

#include "Widgets/ChatPanelCheck.h"
#include "engine/audio/Audio.h"
#include "engine/services/Settings.h"

namespace {

// Maps a null name to an empty one, since building a std::string from a null pointer is undefined.
std::string FileName(const char* file) {
    return file != nullptr ? std::string(file) : std::string();
}

}  // namespace

GameSoundManager* GameSoundManager::GetSoundManager() {
    // Made on first use and never deleted, so the pointer stays valid until the process ends.
    static GameSoundManager* instance = new GameSoundManager();
    return instance;
}

// effectId is written by the play commands and read by the stop, pause and resume commands for one
// effect; the others leave it alone. The result carries information only for
// SOUND_MUSIC_IS_PLAYING; every other command, even an unknown one, returns true.
bool GameSoundManager::FishSoundManager(int& effectId, const char* file, unsigned command) {
    eng::Audio& audio = eng::Audio::shared();
    switch (command) {
        case SOUND_MUSIC_PLAY:
            audio.playBackgroundMusic(FileName(file), true);
            // Playback is started first and stopped at once when the music setting is off; with no
            // stored setting the music plays on.
            if (!eng::Settings::shared().getBool(SOUND_MUSIC_KEY, true)) {
                audio.stopBackgroundMusic();
            }
            break;
        case SOUND_MUSIC_STOP:
            audio.stopBackgroundMusic();
            break;
        case SOUND_MUSIC_PAUSE:
            audio.pauseBackgroundMusic();
            break;
        case SOUND_MUSIC_RESUME:
            audio.resumeBackgroundMusic();
            break;
        case SOUND_MUSIC_REWIND:
            audio.rewindBackgroundMusic();
            break;
        case SOUND_MUSIC_IS_PLAYING:
            return audio.isBackgroundMusicPlaying();
        case SOUND_EFFECT_PLAY:
            // While the chat panel shows, a one-shot effect is skipped and effectId keeps the
            // caller's earlier value.
            if (!IsChatPanelShowing()) {
                effectId = audio.playEffect(FileName(file), false);
            }
            break;
        case SOUND_EFFECT_PLAY_LOOP:
            effectId = audio.playEffect(FileName(file), true);
            break;
        case SOUND_EFFECT_STOP:
            audio.stopEffect(effectId);
            break;
        case SOUND_EFFECT_PAUSE:
            audio.pauseEffect(effectId);
            break;
        case SOUND_EFFECT_RESUME:
            audio.resumeEffect(effectId);
            break;
        case SOUND_EFFECT_STOP_ALL:
            audio.stopAllEffects();
            break;
        case SOUND_EFFECT_PAUSE_ALL:
            audio.pauseAllEffects();
            break;
        case SOUND_EFFECT_RESUME_ALL:
            audio.resumeAllEffects();
            break;
        case SOUND_MUSIC_VOLUME_UP:
            // Steps start from the present volume, so repeated commands add up.
            audio.setBackgroundMusicVolume(audio.getBackgroundMusicVolume() + SOUND_VOLUME_STEP);
            break;
        case SOUND_MUSIC_VOLUME_DOWN:
            audio.setBackgroundMusicVolume(audio.getBackgroundMusicVolume() - SOUND_VOLUME_STEP);
            break;
        case SOUND_EFFECT_VOLUME_UP:
            audio.setEffectsVolume(audio.getEffectsVolume() + SOUND_VOLUME_STEP);
            break;
        case SOUND_EFFECT_VOLUME_DOWN:
            audio.setEffectsVolume(audio.getEffectsVolume() - SOUND_VOLUME_STEP);
            break;
        default:
            break;
    }
    return true;
}

void GameSoundManager::initSoundsResources(const char* file) {
    eng::Audio::shared().preloadBackgroundMusic(FileName(file));
}

void GameSoundManager::initEffectResources(const char* file) {
    eng::Audio::shared().preloadEffect(FileName(file));
}

void GameSoundManager::releaseSoundsResources(const char* file) {
    eng::Audio::shared().unloadEffect(FileName(file));
}

// Sets absolute levels, unlike the volume commands, which move by SOUND_VOLUME_STEP.
void GameSoundManager::initSoundsVolume(float music, float effects) {
    eng::Audio& audio = eng::Audio::shared();
    audio.setBackgroundMusicVolume(music);
    audio.setEffectsVolume(effects);
}
