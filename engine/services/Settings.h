// Settings: the app's small key-value store (bool, 32-bit int, float, double,
// text). Values set are written through to a property-list file in the
// writable path; each write goes to a temporary file renamed over the old one.
// A file that cannot be read as settings is logged once and moved aside, and
// the store starts empty. Deployment defaults can be seeded: they answer reads
// until a value is set but are never written to the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/services/Value.h"

namespace eng {

class Settings {
public:
    // The process-wide store. Unless configured first, it opens
    // "UserSettings.xml" in the writable path on first use.
    static Settings& shared();

    Settings();  // in memory until a file is opened

    // Binds the store to a file and loads it. Returns false when the file was
    // unreadable (it is then set aside as "<file>.corrupt" and the store is
    // empty); a missing file is a fresh store, not a failure.
    bool openFile(std::string_view path);
    // Forgets the file and every value; nothing is written afterwards.
    void useMemory();
    bool isMemoryOnly() const { return m_path.empty(); }
    const std::string& filePath() const { return m_path; }

    bool getBool(std::string_view key, bool fallback = false) const;
    int32_t getInt(std::string_view key, int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    double getDouble(std::string_view key, double fallback = 0.0) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;

    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void setDouble(std::string_view key, double value);
    void setString(std::string_view key, std::string_view value);

    bool has(std::string_view key) const;  // a set value (seeded defaults do not count)
    void remove(std::string_view key);

    // A deployment default: read when the key was never set, never persisted.
    void seedDefault(std::string_view key, Value value);

    // Writes the file now (set already does); false when the write failed.
    bool flush();

private:
    const Value* find(std::string_view key) const;
    void changed();

    std::string m_path;
    ValueMap m_values;
    ValueMap m_defaults;
    bool m_configured = false;
};

}  // namespace eng
