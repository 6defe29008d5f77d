// Arbitrary logon-server replies into the logon scene's handler: the first
// two bytes choose the main command (1..3) and the sub command, the rest is
// the payload, handed over in a buffer of exactly its size. The finish is
// left out: it only replaces the scene with the lobby.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Common/GlobalUnits.h"
#include "GlobalDef/CMD_LogonServer.h"
#include "GlobalDef/Packet.h"
#include "Views/Scenes/Logonscene/LogonScene.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace {

LogonScene* Scene() {
    static LogonScene* scene = [] {
        eng::setLogToStderr(false);
        LogonScene* created = LogonScene::create();
        if (created != nullptr) {
            created->retain();
        }
        eng::AutoreleasePool::shared().drain();
        return created;
    }();
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LogonScene* scene = Scene();
    if (scene == nullptr || size < 2) {
        return 0;
    }
    const uint16_t main = static_cast<uint16_t>(1 + data[0] % 3);
    uint16_t sub = data[1];
    if (main == LOGON_MAIN_LOGON && sub % 4 == 3) {
        sub = LOGON_SUCCESS;
    } else if (main == LOGON_MAIN_LOGON) {
        const uint16_t subs[] = {LOGON_SUCCESS, LOGON_FAILURE, LOGON_CHECK_RESULT};
        sub = subs[sub % 3];
    } else if (main == LOGON_MAIN_SERVER_LIST) {
        sub = static_cast<uint16_t>(LOGON_LIST_TYPE + sub % 6);
    }
    size_t payload = size - 2;
    if (payload > SOCKET_PACKET) {
        payload = SOCKET_PACKET;
    }
    std::unique_ptr<uint8_t[]> copy(new uint8_t[payload == 0 ? 1 : payload]);
    std::memcpy(copy.get(), data + 2, payload);
    scene->OnSocketRead({main, sub}, payload == 0 ? nullptr : copy.get(),
                        static_cast<unsigned short>(payload));
    // The texts of the user record stay inside their fields.
    if (strnlen(g_GlobalUnits.m_szNickName, sizeof(g_GlobalUnits.m_szNickName)) ==
            sizeof(g_GlobalUnits.m_szNickName) ||
        strnlen(g_GlobalUnits.m_szAccounts, sizeof(g_GlobalUnits.m_szAccounts)) ==
            sizeof(g_GlobalUnits.m_szAccounts) ||
        strnlen(g_GlobalUnits.m_szCustomFaceURL, sizeof(g_GlobalUnits.m_szCustomFaceURL)) ==
            sizeof(g_GlobalUnits.m_szCustomFaceURL)) {
        __builtin_trap();
    }
    eng::AutoreleasePool::shared().drain();
    return 0;
}
