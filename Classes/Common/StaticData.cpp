/*
 * Loads the configuration dictionary on first use and answers typed lookups from memory, all of
 * them through valueOf. GetValueOfKey stands apart: it reads the named file on each call and
 * leaves the shared reader untouched.
 */
#include "Common/StaticData.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "engine/base/Log.h"
#include "engine/services/Files.h"

StaticData* StaticData::s_pSharedData = nullptr;

namespace {

// A function-local static is built on first use, so the name is ready even for a caller running
// during static initialization.
std::string& configFileName() {
    static std::string name = STATIC_DATA_FILE;
    return name;
}

}  // namespace

StaticData* StaticData::shared() {
    if (s_pSharedData == nullptr) {
        StaticData* data = new StaticData();
        if (!data->init()) {
            ENG_LOGE("config", "%s could not be read", configFileName().c_str());
        }
        // The reader is kept even after a failed load. Lookups then give their defaults, and the
        // file is not tried again until purge().
        s_pSharedData = data;
    }
    return s_pSharedData;
}

void StaticData::purge() {
    if (s_pSharedData != nullptr) {
        s_pSharedData->release();
        s_pSharedData = nullptr;
    }
}

void StaticData::setFileNameForTest(const std::string& name) {
    configFileName() = name;
}

bool StaticData::init() {
    eng::Files& files = eng::Files::shared();
    const std::string path = files.fullPath(configFileName());
    m_Dictionary = files.readPlistDict(path);
    // An empty dictionary counts as failure, whether the file was unreadable or held no entries.
    return !m_Dictionary.empty();
}

const eng::Value& StaticData::valueOf(const std::string& key) const {
    auto it = m_Dictionary.find(key);
    return it == m_Dictionary.end() ? eng::Value::null() : it->second;
}

std::string StaticData::stringFromKey(const std::string& key) const {
    const eng::Value& v = valueOf(key);
    return v.isNull() ? std::string() : v.asString();
}

int StaticData::intFromKey(const std::string& key) const {
    return valueOf(key).asInt();
}

float StaticData::floatFromKey(const std::string& key) const {
    return valueOf(key).asFloat();
}

bool StaticData::booleanFromKey(const std::string& key) const {
    return valueOf(key).asBool();
}

// Parsing stops at the first character that is not a hex digit, and a 0x prefix is accepted.
// "FF8000" gives 16744448; "#FF8000" gives 0.
int StaticData::colorFromKey(const std::string& key) const {
    unsigned value = 0;
    if (std::sscanf(stringFromKey(key).c_str(), "%x", &value) != 1) {
        return 0;
    }
    return static_cast<int>(value);
}

const char* StaticData::GetValueOfKey(const char* key, const char* plistFile) {
    if (key == nullptr) {
        return "";
    }
    if (plistFile == nullptr) {
        return key;
    }
    eng::Files& files = eng::Files::shared();
    const eng::ValueMap dict = files.readPlistDict(files.fullPath(plistFile));
    auto it = dict.find(key);
    if (it == dict.end()) {
        return key;
    }
    // Every text handed out is kept for the life of the process, so a caller
    // may hold the pointer as long as it likes; only distinct texts take room.
    static std::mutex mutex;
    // Set nodes do not move when others are inserted, so earlier pointers stay good; a vector of
    // strings could relocate them.
    static std::set<std::string> texts;
    std::lock_guard<std::mutex> lock(mutex);
    return texts.insert(it->second.asString()).first->c_str();
}
