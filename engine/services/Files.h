// Files: where resources and the app's own files live, whole-file reads and
// writes, and property-list files. Full path, exists, reads and plist reads may
// be called from any thread; setting the root and the writable path belongs to
// start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Value.h"

namespace eng {

class Files {
public:
    static Files& shared();

    Files();

    // One resource directory (no search path). The default comes from the
    // environment variable HALL_RESOURCE_DIR, then the build's resource root,
    // then the working directory. Stored absolute and ending with '/'.
    void setResourceRoot(std::string_view dir);
    std::string resourceRoot() const;

    // The app's own storage, created when first asked for; always ends with '/'.
    void setWritablePath(std::string_view dir);
    std::string writablePath() const;

    // An absolute name is returned unchanged, a relative one is placed under the
    // resource root. Existence is not tested.
    std::string fullPath(std::string_view name) const;
    // The folder part of a name with its closing '/' (empty for a bare name), to
    // which the names a file refers to are relative.
    static std::string folderOf(std::string_view name);
    // True for an existing regular file (directories do not count).
    bool exists(std::string_view name) const;

    // Reads a whole file; false (out cleared) when it cannot be opened or read.
    // The size is the file's size: no terminator is added.
    bool readBytes(std::string_view name, std::vector<uint8_t>* out) const;
    bool readText(std::string_view name, std::string* out) const;

    // Creates or truncates the file and writes the bytes.
    bool writeBytes(std::string_view name, const void* data, size_t size) const;
    bool writeText(std::string_view name, std::string_view text) const;
    // Writes a temporary file beside the target and renames it over the target,
    // so the old content stays whole when the write fails part-way.
    // The folder is synced after the rename. A process killed part-way
    // leaves its temporary file ("<name>.tmp.<pid>.<n>") behind.
    bool writeBytesAtomic(std::string_view name, const void* data, size_t size) const;
    // Removes the temporary files of atomic writes to `name` whose writing
    // process is gone; returns how many were removed.
    int removeStaleTemporaries(std::string_view name) const;

    // Reads a property list afresh on every call. A missing or malformed file
    // gives a null value and one log line.
    Value readPlist(std::string_view name) const;
    // The top-level dictionary; empty when the file is missing, malformed or
    // holds no dictionary.
    ValueMap readPlistDict(std::string_view name) const;
    // Parses property-list XML from memory; null value (logged) when malformed.
    static Value parsePlist(const void* data, size_t size, std::string_view origin = "memory");
    // The same without logging: on failure *error says why.
    static Value parsePlistQuietly(const void* data, size_t size, std::string* error);
    // Property-list XML for a value (booleans, integers, reals, texts, arrays and
    // dictionaries; null values are written as empty texts).
    static std::string plistText(const Value& value);
    bool writePlist(std::string_view name, const Value& value) const;

    // Test hook: makes the next atomic writes fail after writing this many bytes
    // of the temporary file (negative = off).
    void setAtomicWriteFailureForTest(long long bytesBeforeFailure);

private:
    mutable std::mutex m_mutex;
    std::string m_root;
    mutable std::string m_writable;  // chosen on first use when not set
    long long m_failAfter = -1;
};

}  // namespace eng
