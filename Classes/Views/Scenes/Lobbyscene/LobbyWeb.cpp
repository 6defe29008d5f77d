/*
 * Supplies the lobby's HTTP code with the two service addresses, read from the settings at each
 * call, and with one log routine for replies. A caller hands the reply to LogReply first and reads
 * the body only when that returns true; the error text of a failed reply passes through
 * MaskSecrets on its way to the log.
 */
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/services/Settings.h"

namespace lobbyweb {
namespace {
constexpr const char* kTag = "lobby-http";
}  // namespace

std::string MaskSecrets(std::string text) {
    static const char* const kKeys[] = {"sign=", "PassWord=", "password="};
    for (const char* key : kKeys) {
        const size_t keyLength = std::strlen(key);
        size_t at = 0;
        while ((at = text.find(key, at)) != std::string::npos) {
            const size_t from = at + keyLength;
            size_t to = from;
            while (to < text.size() && text[to] != '&' && text[to] != ' ' && text[to] != '\n') {
                ++to;
            }
            text.replace(from, to - from, "***");
            // Resumes after the three stars, so the loop moves on to the next occurrence:
            // "sign=abc&id=7" becomes "sign=***&id=7" and the search goes on at the '&'.
            at = from + 3;
        }
    }
    return text;
}

std::string PayServiceUrl() {
    return eng::Settings::shared().getString(SETTINGS_KEY_PAY_SERVICE, DEFAULT_WEB_SERVICE);
}

std::string UserServiceUrl() {
    return eng::Settings::shared().getString(SETTINGS_KEY_USER_SERVICE, DEFAULT_WEB_SERVICE);
}

bool LogReply(const eng::HttpResponse* response) {
    if (response == nullptr) {
        ENG_LOGW(kTag, "response failed");
        return false;
    }
    ENG_LOGI(kTag, "%s completed", response->getTag().c_str());
    ENG_LOGI(kTag, "response code: %ld", response->getResponseCode());
    if (!response->isSucceed()) {
        ENG_LOGW(kTag, "response failed");
        ENG_LOGW(kTag, "error buffer: %s", MaskSecrets(response->getErrorBuffer()).c_str());
        return false;
    }
    ENG_LOGI(kTag, "result buffer: %.*s", static_cast<int>(response->getResponseDataSize()),
             response->getResponseData());
    return true;
}

}  // namespace lobbyweb
