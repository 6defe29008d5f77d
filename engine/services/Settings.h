// Settings: the app's small key-value store (bool, 32-bit int, float, double,
// text), kept in a property-list file in the writable path. Sets and removals
// are collected and written together once at the end of the frame they were
// made in (the Director calls flushPending), so a crash loses at most the
// changes of that frame. Each write goes to a temporary file renamed over the
// old one. A file that cannot be read as settings is logged once and moved
// aside, and the store starts empty. Deployment defaults can be seeded: they
// answer reads until a value is set but are never written to the file.
// Main thread only.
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
    // Writes what is still pending (the end of the program for the shared one).
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Binds the store to a file and loads it; a relative name lies under the
    // writable path. Temporary files that killed writers left beside it are
    // removed first. Returns false when the file was unreadable (it is then
    // set aside as "<file>.corrupt" and the store is empty); a missing file is
    // a fresh store, not a failure. Changes still pending go to the old file
    // first.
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

    // Writes the file now; false when the write failed (the changes stay
    // pending and are written with the next change, flush or exit).
    bool flush();
    // Changes made since the last successful write.
    bool hasPendingChanges() const { return m_unwritten; }

    // Writes every store changed since the last call: once at the end of
    // each frame, and when the loop ends.
    static void flushPending();

private:
    const Value* find(std::string_view key) const;
    void changed();

    std::string m_path;
    ValueMap m_values;
    ValueMap m_defaults;
    bool m_configured = false;
    bool m_unwritten = false;       // changes not in the file yet
    bool m_changedInFrame = false;  // written by the next flushPending
};

}  // namespace eng
