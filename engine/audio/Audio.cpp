/*
 * Keeps the playing state of music and effects and passes each accepted request to a replaceable
 * backend. Music is one state machine, and a pause, resume, rewind or stop reaches the backend
 * only from a state where it has meaning. Effects live in a map from id to path and paused flag,
 * where an id not in the map ends the call early. Volumes are held here, so they outlive a change
 * of backend. The recording backend answers the same calls by writing text lines.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/base/Log.h"

namespace eng {
namespace {

float clampVolume(float volume) {
    // Each comparison with NaN is false, so the negated test catches it, where volume < 0 would
    // let it through to std::min.
    if (!(volume >= 0.f)) {  // NaN as well
        return 0.f;
    }
    return std::min(volume, 1.f);
}

std::string volumeText(float volume) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", double(volume));
    return text;
}

}  // namespace

// ---- Recording backend --------------------------------------------------------

void RecordingAudioBackend::record(std::string call) {
    // Trimming in bulk spares shifting the whole vector on each call. With 2047 lines held, the
    // oldest 1024 go, 1023 stay, and the new line makes 1024.
    if (m_calls.size() + 1 >= 2 * kKeptCalls) {
        m_calls.erase(m_calls.begin(), m_calls.begin() + long(m_calls.size() + 1 - kKeptCalls));
    }
    m_calls.push_back(std::move(call));
}

bool RecordingAudioBackend::preloadMusic(const std::string& path) {
    record("preloadMusic " + path);
    return m_missing.count(path) == 0;
}

bool RecordingAudioBackend::playMusic(const std::string& path, bool loop) {
    record("playMusic " + path + (loop ? " loop" : " once"));
    return m_missing.count(path) == 0;
}

void RecordingAudioBackend::setMusicVolume(float volume) {
    record("musicVolume " + volumeText(volume));
}

bool RecordingAudioBackend::preloadEffect(const std::string& path) {
    record("preloadEffect " + path);
    return m_missing.count(path) == 0;
}

bool RecordingAudioBackend::playEffect(int handle, const std::string& path, bool loop) {
    // A missing path returns before anything is recorded, unlike playMusic, which records the
    // attempt and then reports failure.
    if (m_missing.count(path)) {
        return false;
    }
    record("playEffect " + std::to_string(handle) + " " + path + (loop ? " loop" : " once"));
    return true;
}

void RecordingAudioBackend::setEffectVolume(float volume) {
    record("effectVolume " + volumeText(volume));
}

// ---- Audio ----------------------------------------------------------------------

Audio& Audio::shared() {
    static Audio* audio = new Audio();  // lives for the process
    return *audio;
}

Audio::Audio() : m_backend(std::make_unique<RecordingAudioBackend>()) {}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    m_backend = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
    // The old backend's music state and effect ids mean nothing to the new one. m_nextId is not
    // reset, so numbering goes on from where it was.
    m_music = MusicState::None;
    m_musicPath.clear();
    m_effects.clear();
    m_loggedMissing.clear();
    m_backend->setMusicVolume(m_musicVolume);
    m_backend->setEffectVolume(m_effectVolume);
}

RecordingAudioBackend* Audio::recorder() const {
    return dynamic_cast<RecordingAudioBackend*>(m_backend.get());
}

void Audio::logMissing(const std::string& path) {
    // insert gives true only for a path not yet in the set. Music and effects share the set, so a
    // path that fails as both logs one line until setBackend clears it.
    if (m_loggedMissing.insert(path).second) {
        ENG_LOGW("audio", "cannot load sound \"%s\": nothing plays", path.c_str());
    }
}

void Audio::preloadBackgroundMusic(const std::string& path) {
    if (!m_backend->preloadMusic(path)) {
        logMissing(path);
    }
}

void Audio::playBackgroundMusic(const std::string& path, bool loop) {
    if (path.empty()) {
        return;
    }
    if (!m_backend->playMusic(path, loop)) {
        logMissing(path);
        // Stopped makes a later resume or rewind do nothing. m_musicPath keeps the last path that
        // did start.
        m_music = MusicState::Stopped;
        return;
    }
    m_musicPath = path;
    m_music = MusicState::Playing;
}

void Audio::stopBackgroundMusic() {
    if (m_music == MusicState::Playing || m_music == MusicState::Paused) {
        m_backend->stopMusic();
    }
    // None means no start has been tried on this backend, and a stop leaves it so.
    if (m_music != MusicState::None) {
        m_music = MusicState::Stopped;
    }
}

void Audio::pauseBackgroundMusic() {
    if (m_music == MusicState::Playing) {
        m_backend->pauseMusic();
        m_music = MusicState::Paused;
    }
}

void Audio::resumeBackgroundMusic() {
    // Only paused music comes back; stopped music stays silent.
    if (m_music == MusicState::Paused) {
        m_backend->resumeMusic();
        m_music = MusicState::Playing;
    }
}

void Audio::rewindBackgroundMusic() {
    // The state is left alone, so paused music stays paused after a rewind.
    if (m_music == MusicState::Playing || m_music == MusicState::Paused) {
        m_backend->rewindMusic();
    }
}

void Audio::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
    m_backend->setMusicVolume(m_musicVolume);
}

int Audio::playEffect(const std::string& path, bool loop) {
    if (path.empty()) {
        return 0;
    }
    // The id is used up only when the backend accepts the sound: if the first call fails and the
    // second works, the second still gets id 1.
    const int id = m_nextId;
    if (!m_backend->playEffect(id, path, loop)) {
        logMissing(path);
        return 0;
    }
    // Going back to 1 avoids signed overflow and keeps 0 free to mean that nothing plays.
    m_nextId = m_nextId == INT32_MAX ? 1 : m_nextId + 1;
    m_effects[id] = Effect{path, false};
    return id;
}

void Audio::stopEffect(int id) {
    auto it = m_effects.find(id);
    if (it == m_effects.end()) {
        return;
    }
    m_effects.erase(it);
    m_backend->stopEffect(id);
}

void Audio::pauseEffect(int id) {
    auto it = m_effects.find(id);
    if (it == m_effects.end() || it->second.paused) {
        return;
    }
    it->second.paused = true;
    m_backend->pauseEffect(id);
}

void Audio::resumeEffect(int id) {
    auto it = m_effects.find(id);
    if (it == m_effects.end() || !it->second.paused) {
        return;
    }
    it->second.paused = false;
    m_backend->resumeEffect(id);
}

void Audio::stopAllEffects() {
    // The map is emptied before the backend is called, so the loop walks a local copy that no
    // change to m_effects can disturb. A moved-from map has no promised content, hence the clear.
    auto effects = std::move(m_effects);
    m_effects.clear();
    for (const auto& entry : effects) {
        m_backend->stopEffect(entry.first);
    }
}

void Audio::pauseAllEffects() {
    // pauseEffect changes a flag but neither adds nor removes entries, so the iteration stays
    // valid. Effects already paused are skipped there.
    for (auto& entry : m_effects) {
        pauseEffect(entry.first);
    }
}

void Audio::resumeAllEffects() {
    for (auto& entry : m_effects) {
        resumeEffect(entry.first);
    }
}

void Audio::setEffectsVolume(float volume) {
    m_effectVolume = clampVolume(volume);
    m_backend->setEffectVolume(m_effectVolume);
}

void Audio::preloadEffect(const std::string& path) {
    if (!m_backend->preloadEffect(path)) {
        logMissing(path);
    }
}

void Audio::unloadEffect(const std::string& path) {
    // Sounds of the file that are still playing stop first.
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        if (it->second.path == path) {
            m_backend->stopEffect(it->first);
            // erase returns the entry after the removed one, as the old iterator is no longer
            // valid. Paused sounds of the path are stopped too.
            it = m_effects.erase(it);
        } else {
            ++it;
        }
    }
    m_backend->unloadEffect(path);
}

bool Audio::isEffectPaused(int id) const {
    auto it = m_effects.find(id);
    return it != m_effects.end() && it->second.paused;
}

}  // namespace eng
