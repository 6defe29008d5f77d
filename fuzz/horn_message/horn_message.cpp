// Arbitrary lobby-message server packets through the chat host's handler.
// The first two input bytes pick the sub command (low byte first), the rest
// is the payload. Every kept record and the roll text must end with their
// NUL inside their fields, and the texts hold whole UTF-8 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Common/GlobalUnits.h"
#include "Common/Utf8Text.h"
#include "GameChat/ChatRules.h"
#include "engine/base/Log.h"

namespace {

class Host : public chatrules::CLobbyMsgHost {
public:
    void ShowLobbyMsgToast(const std::string& text) override {
        if (text.empty() || text.size() > 128 * 3) {
            abort();
        }
    }
    void OnLobbyMsgStored() override {}
};

void CheckText(const char* field, size_t capacity) {
    const void* nul = std::memchr(field, '\0', capacity);
    if (nul == nullptr) {
        abort();
    }
    const std::string text(field, static_cast<const char*>(nul) - field);
    if (CutUtf8(text, capacity) != text) {
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        eng::setLogToStderr(false);
        return true;
    }();
    (void)once;
    if (size < 2) {
        return 0;
    }
    const uint16_t sub = static_cast<uint16_t>(data[0] | (data[1] << 8));
    const size_t payload = size - 2;
    uint8_t* copy = payload > 0 ? static_cast<uint8_t*>(std::malloc(payload)) : nullptr;
    if (copy != nullptr) {
        std::memcpy(copy, data + 2, payload);
    }
    Host host;
    chatrules::HandleLobbyMsg(host, g_GlobalUnits, sub, copy, payload);
    std::free(copy);
    CLobbyMsgArray& kept = g_GlobalUnits.m_LobbyMsgArray;
    for (int i = 0; i < kept.GetCount(); ++i) {
        CheckText(kept[i]->szMessage, sizeof(kept[i]->szMessage));
        // The nickname stays GB2312: only its NUL is checked.
        if (std::memchr(kept[i]->szSendUser, '\0', sizeof(kept[i]->szSendUser)) == nullptr) {
            abort();
        }
        if (kept[i]->nShowCount != 0) {
            abort();
        }
        const std::string head = chatrules::HornHeadLine(*kept[i]);
        if (head.size() > 63 || CutUtf8(head, 63) != head) {
            abort();
        }
    }
    CheckText(g_GlobalUnits.m_szRollText, sizeof(g_GlobalUnits.m_szRollText));
    if (kept.GetCount() > 64) {
        g_GlobalUnits.OnReleaseLobbyMsgList();
    }
    return 0;
}
