/*
 * Keeps two in-memory maps of key to value, one for set values and one for seeded defaults, and
 * mirrors the first to a property-list file. Reads go through one lookup that prefers a set value,
 * then a default, then the caller's fallback. Setters and effective removals raise two flags: one
 * asks for a write at the next flushPending, the other stays up until a write succeeds. An empty
 * path means memory only, which turns the marking and the writing into no-ops. Each store enters
 * itself in a process-wide list on construction and leaves it on destruction.
 */
#include "engine/services/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/Files.h"

namespace eng {

namespace {

constexpr const char* kTag = "Settings";
constexpr const char* kSharedFileName = "UserSettings.xml";
constexpr const char* kCorruptSuffix = ".corrupt";

// Every live store, for flushPending.
std::vector<Settings*>& liveStores() {
    static std::vector<Settings*> stores;
    return stores;
}

}  // namespace

// openFile marks the store configured even when loading fails, so the default file is tried once
// and not again on each call.
Settings& Settings::shared() {
    static Settings instance;
    if (!instance.m_configured) {
        instance.openFile(kSharedFileName);
    }
    return instance;
}

Settings::Settings() {
    // Both must outlive the shared store, whose destructor writes through
    // them at exit: statics made first are destroyed last.
    Files::shared();
    liveStores().push_back(this);
}

Settings::~Settings() {
    // Tests m_unwritten rather than m_changedInFrame, so changes whose end-of-frame write failed
    // get one more try here.
    if (m_unwritten) {
        flush();
    }
    auto& stores = liveStores();
    stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
}

void Settings::flushPending() {
    for (Settings* store : liveStores()) {
        // The frame flag goes down whether or not the write succeeds. A failing disk is therefore
        // not tried again every frame; m_unwritten still records the loss until a later change,
        // flush or destruction.
        if (store->m_changedInFrame) {
            store->m_changedInFrame = false;
            store->flush();
        }
    }
}

bool Settings::openFile(std::string_view path) {
    // Must come before m_path changes, because flush writes to whatever m_path names at that
    // moment.
    if (m_unwritten) {
        flush();
    }
    m_configured = true;
    // One base for every use of the name: the writable path.
    m_path = !path.empty() && path.front() == '/' ? std::string(path)
                                                  : Files::shared().writablePath() + std::string(path);
    // Only set values are dropped; seeded defaults survive a change of file.
    m_values.clear();
    m_unwritten = false;
    m_changedInFrame = false;
    Files::shared().removeStaleTemporaries(m_path);

    std::error_code ec;
    if (!std::filesystem::exists(m_path, ec)) {
        return true;  // a fresh store
    }
    std::vector<uint8_t> bytes;
    Value loaded;
    // Doubles as the failure flag for the steps below: empty means the file loaded as a
    // dictionary.
    std::string error;
    if (!Files::shared().readBytes(m_path, &bytes)) {
        error = "it cannot be read";
    } else {
        loaded = Files::parsePlistQuietly(bytes.data(), bytes.size(), &error);
        // A well-formed list whose top level is, say, an array is refused too, since there would
        // be no keys to read.
        if (error.empty() && loaded.type() != Value::Type::Dict) {
            error = "it holds no dictionary";
        }
    }
    if (error.empty()) {
        m_values = loaded.asDict();
        return true;
    }
    // Unreadable: keep the bytes for inspection and start empty, rather than
    // overwriting them with the next write.
    std::string aside = m_path + kCorruptSuffix;
    // Rename replaces an earlier set-aside file of the same name, so only the latest one is kept.
    // The error code form does not throw; a failed move only changes the log line.
    std::filesystem::rename(m_path, aside, ec);
    ENG_LOGE(kTag, "settings file %s is unusable (%s); moved to %s, starting with defaults", m_path.c_str(),
             error.c_str(), ec ? "(move failed)" : aside.c_str());
    return false;
}

// Unlike openFile, this discards pending changes unwritten and clears the seeded defaults as well,
// so defaults must be seeded after it.
void Settings::useMemory() {
    m_configured = true;
    m_unwritten = false;
    m_changedInFrame = false;
    m_path.clear();
    m_values.clear();
    m_defaults.clear();
}

// The pointer leads into one of the maps, so it must be used before the store is next changed.
const Value* Settings::find(std::string_view key) const {
    std::string k(key);
    auto it = m_values.find(k);
    if (it != m_values.end()) {
        return &it->second;
    }
    auto def = m_defaults.find(k);
    if (def != m_defaults.end()) {
        return &def->second;
    }
    return nullptr;
}

bool Settings::getBool(std::string_view key, bool fallback) const {
    const Value* v = find(key);
    return v ? v->asBool() : fallback;
}

// The fallback covers only a missing key. A stored value of another type is converted by Value:
// the text "12" reads as 12, and "abc" reads as 0, not as the fallback.
int32_t Settings::getInt(std::string_view key, int32_t fallback) const {
    const Value* v = find(key);
    return v ? v->asInt() : fallback;
}

float Settings::getFloat(std::string_view key, float fallback) const {
    const Value* v = find(key);
    return v ? v->asFloat() : fallback;
}

double Settings::getDouble(std::string_view key, double fallback) const {
    const Value* v = find(key);
    return v ? v->asDouble() : fallback;
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    const Value* v = find(key);
    return v ? v->asString() : std::string(fallback);
}

void Settings::setBool(std::string_view key, bool value) {
    m_values[std::string(key)] = Value(value);
    changed();
}

void Settings::setInt(std::string_view key, int32_t value) {
    m_values[std::string(key)] = Value(static_cast<int>(value));
    changed();
}

void Settings::setFloat(std::string_view key, float value) {
    m_values[std::string(key)] = Value(value);
    changed();
}

void Settings::setDouble(std::string_view key, double value) {
    m_values[std::string(key)] = Value(value);
    changed();
}

void Settings::setString(std::string_view key, std::string_view value) {
    m_values[std::string(key)] = Value(std::string(value));
    changed();
}

bool Settings::has(std::string_view key) const {
    return m_values.count(std::string(key)) != 0;
}

void Settings::remove(std::string_view key) {
    // Removing an absent key causes no write. After a real removal, a seeded default for the key
    // becomes visible again.
    if (m_values.erase(std::string(key)) != 0) {
        changed();
    }
}

void Settings::seedDefault(std::string_view key, Value value) {
    m_defaults[std::string(key)] = std::move(value);
}

void Settings::changed() {
    if (!m_path.empty()) {
        m_unwritten = true;
        m_changedInFrame = true;
    }
}

bool Settings::flush() {
    m_changedInFrame = false;
    if (m_path.empty()) {
        return true;
    }
    // The map is copied into the Value, so m_values is untouched if the write fails.
    if (!Files::shared().writePlist(m_path, Value(m_values))) {
        return false;
    }
    m_unwritten = false;
    return true;
}

}  // namespace eng
