/*
 * Takes the room's bank result and passes it to the game controls, and carries the bank's own
 * requests out through the room. A record of another size or for another user changes nothing.
 */
#include "Views/Dialogs/GameBank.h"

#include <cstring>

#include "Common/GlobalUnits.h"
#include "Views/Scenes/Gamescene/RoomGameLink.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"

bool HandleRoomBankResult(CGameBankHost& host, const void* data, size_t size) {
    if (data == nullptr || size != sizeof(CMD_GR_BankResult)) {
        return false;
    }
    CMD_GR_BankResult r;
    std::memcpy(&r, data, sizeof(r));
    // The sign test comes first because the cast would turn an id of -1 into 4294967295, which a
    // record could match.
    if (g_GlobalUnits.m_dwUserID <= 0 || r.dwUserID != static_cast<uint32_t>(g_GlobalUnits.m_dwUserID)) {
        return false;
    }
    host.onUpdateBankScore();
    const std::string text = ToolWireText(r.szText, sizeof(r.szText));
    if (!text.empty()) {
        host.ShowBankToast(text);
    }
    return true;
}

bool CRoomBankChannel::SendData(uint16_t main, uint16_t sub, const void* data, uint16_t size) {
    return m_room.SendGameData(main, sub, data, size);
}
