// StaticData: the packaged configuration "config_data.plist", a dictionary of
// the few values that differ between builds (the logon host, the alternative
// room host, the version label and the two numbers every logon sends).
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/services/Value.h"

// Keys of the packaged configuration.
inline constexpr const char* STATIC_DATA_FILE = "config_data.plist";
inline constexpr const char* STATIC_KEY_LOGIN_ADDRESS = "LoginAddress";
inline constexpr const char* STATIC_KEY_SERVER_ADDRESS = "ServerAddress";
inline constexpr const char* STATIC_KEY_GAME_VERSION = "GameVersion";
inline constexpr const char* STATIC_KEY_CLIENT_FLAG = "ClientFlag";
inline constexpr const char* STATIC_KEY_CLIENT_VER = "ClientVer";

class StaticData : public eng::Ref {
public:
    // The process-wide reader, loading the file on the first call.
    static StaticData* shared();
    // Releases the reader; the next shared() loads the file again.
    static void purge();

    // The value under key as text; empty when the key is missing.
    std::string stringFromKey(const std::string& key) const;
    // 0, 0.0 and false for a missing key.
    int intFromKey(const std::string& key) const;
    float floatFromKey(const std::string& key) const;
    bool booleanFromKey(const std::string& key) const;
    // The value read as hexadecimal; 0 when it does not parse.
    int colorFromKey(const std::string& key) const;

    // Reads plistFile afresh and returns the text under key; the key itself
    // when the file cannot be read or lacks the key. The returned text stays
    // valid for the life of the process.
    static const char* GetValueOfKey(const char* key, const char* plistFile);

    // Test hook: the file shared() loads (relative names resolve under the
    // resource root). Takes effect at the next load.
    static void setFileNameForTest(const std::string& name);

private:
    StaticData() = default;
    bool init();
    const eng::Value& valueOf(const std::string& key) const;

    eng::ValueMap m_Dictionary;
    static StaticData* s_pSharedData;
};
