// Background music and sound effects. The rules live here, the sound itself
// in a backend: recording (the default; keeps a call log and needs no files)
// or a real mixer set up by the desktop front end.
//
// Rules: stopped music is not playing and a resume after a stop stays silent;
// effect ids start at 1 and unknown ids (0, -1, stopped ones) do nothing;
// volumes clamp to 0..1; a file the backend cannot load plays nothing, gives
// id 0 and is logged once.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool preloadMusic(const std::string& path) = 0;
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void rewindMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual bool preloadEffect(const std::string& path) = 0;
    // handle: the id the caller will use for this sound.
    virtual bool playEffect(int handle, const std::string& path, bool loop) = 0;
    virtual void stopEffect(int handle) = 0;
    virtual void pauseEffect(int handle) = 0;
    virtual void resumeEffect(int handle) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void setEffectVolume(float volume) = 0;
};

// Keeps one line per call ("playMusic bgm.mp3 loop", "stopEffect 3", ...).
// It is also what a client without a sound device plays on for hours, so the
// log is bounded: it never reaches 2 * kKeptCalls lines, the latest
// kKeptCalls stay.
class RecordingAudioBackend : public AudioBackend {
public:
    static constexpr size_t kKeptCalls = 1024;

    // The latest calls, oldest first (all of them up to kKeptCalls).
    const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // Makes loads of this path fail, as for a missing file.
    void setMissing(const std::string& path) { m_missing.insert(path); }

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override { record("stopMusic"); }
    void pauseMusic() override { record("pauseMusic"); }
    void resumeMusic() override { record("resumeMusic"); }
    void rewindMusic() override { record("rewindMusic"); }
    void setMusicVolume(float volume) override;
    bool preloadEffect(const std::string& path) override;
    bool playEffect(int handle, const std::string& path, bool loop) override;
    void stopEffect(int handle) override { record("stopEffect " + std::to_string(handle)); }
    void pauseEffect(int handle) override { record("pauseEffect " + std::to_string(handle)); }
    void resumeEffect(int handle) override { record("resumeEffect " + std::to_string(handle)); }
    void unloadEffect(const std::string& path) override { record("unloadEffect " + path); }
    void setEffectVolume(float volume) override;

private:
    void record(std::string call);

    std::vector<std::string> m_calls;
    std::set<std::string> m_missing;
};

class Audio {
public:
    static Audio& shared();

    Audio();
    // Null puts back a fresh recording backend. Everything playing is
    // forgotten; volumes are handed to the new backend.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return m_backend.get(); }
    // The backend as a recorder, or null when another one is set.
    RecordingAudioBackend* recorder() const;

    // ---- Music ------------------------------------------------------------
    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return m_music == MusicState::Playing; }
    float getBackgroundMusicVolume() const { return m_musicVolume; }
    void setBackgroundMusicVolume(float volume);

    // ---- Effects ----------------------------------------------------------
    // Returns the new sound's id (1 and up), or 0 when nothing plays.
    int playEffect(const std::string& path, bool loop = false);
    void stopEffect(int id);
    void pauseEffect(int id);
    void resumeEffect(int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    float getEffectsVolume() const { return m_effectVolume; }
    void setEffectsVolume(float volume);
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    // Effects started and not stopped.
    size_t activeEffectCount() const { return m_effects.size(); }
    bool isEffectPaused(int id) const;

private:
    enum class MusicState { None, Playing, Paused, Stopped };
    struct Effect {
        std::string path;
        bool paused = false;
    };
    void logMissing(const std::string& path);

    std::unique_ptr<AudioBackend> m_backend;
    MusicState m_music = MusicState::None;
    std::string m_musicPath;
    float m_musicVolume = 1.f;
    float m_effectVolume = 1.f;
    int m_nextId = 1;
    std::map<int, Effect> m_effects;
    std::set<std::string> m_loggedMissing;
};

}  // namespace eng
