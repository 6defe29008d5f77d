/*
 * Connects the game to the room by passing its questions and sends to the host in m_pRoomScene.
 * StartGameViewSuccess is what stores that host here; without one the methods give a neutral
 * answer such as null, 0, false or 0xFFFF. The table's records are reached by table chair through
 * the host, while m_pUserInfo is a separate list of pointers by view chair that the game fills
 * itself. The SendData overloads end in one that builds the channel message in m_SendBuffer.
 */
#include "Views/Scenes/Gamescene/GameFrame.h"

#include <cstring>
#include <vector>

#include "Common/UserManager.h"
#include "engine/base/Log.h"

namespace {
constexpr const char* kTag = "GameFrame";
}

uint16_t CGameFrame::GetMeChairID() const {
    if (m_pRoomScene == nullptr) {
        return 0xFFFF;
    }
    const tagUserData* me = m_pRoomScene->GetMeUserItem();
    return me == nullptr ? 0xFFFF : me->wChairID;
}

uint16_t CGameFrame::SwitchViewChairID(uint16_t chair) const {
    const uint16_t me = GetMeChairID();
    if (me == 0xFFFF) {
        return 0xFFFF;
    }
    // With own chair 3, chair 3 gives 6 & 3 = 2 and chair 0 gives 3 & 3 = 3.
    return ViewChairOf(chair, me);
}

tagUserData* CGameFrame::GetUserData(uint16_t chair) const {
    if (m_pRoomScene == nullptr || chair >= 4) {
        return nullptr;
    }
    return m_pRoomScene->GetUserInfo(chair);
}

bool CGameFrame::SetUserInfo(uint16_t viewChair, tagUserData* user) {
    if (viewChair >= kChairSlots) {
        ENG_ASSERT(viewChair < kChairSlots, "SetUserInfo");
        return false;
    }
    // Just the pointer is stored and the record stays with its owner; passing null empties the
    // slot.
    m_pUserInfo[viewChair] = user;
    return true;
}

tagUserData* CGameFrame::GetUserInfo(uint16_t viewChair) const {
    if (viewChair >= kChairSlots) {
        ENG_ASSERT(viewChair < kChairSlots, "GetUserInfo");
        return nullptr;
    }
    return m_pUserInfo[viewChair];
}

void CGameFrame::SetUserLeave(uint32_t userId) {
    // The walk stops at the first empty slot and after slot 4.
    for (int i = 0; i <= 4 && m_pUserInfo[i] != nullptr; ++i) {
        if (m_pUserInfo[i]->dwUserID == userId) {
            m_pUserInfo[i] = nullptr;
            return;
        }
    }
}

void CGameFrame::ResetClientKernel() {
    // The frame drops its pointers before the host forgets its chair copies, so no slot is left
    // pointing at a forgotten record.
    std::memset(m_pUserInfo, 0, sizeof(m_pUserInfo));
    if (m_pRoomScene != nullptr) {
        m_pRoomScene->ResetData();
    }
}

uint8_t CGameFrame::GetGameStatus() const {
    return m_pRoomScene == nullptr ? 0 : m_pRoomScene->GetGameStatus();
}

void CGameFrame::SetGameStatus(uint8_t status) {
    if (m_pRoomScene != nullptr) {
        m_pRoomScene->SetGameStatus(status);
    }
}

int CGameFrame::SendData(uint16_t sub) {
    return SendData(MDM_GF_GAME, sub, nullptr, 0);
}

int CGameFrame::SendData(uint16_t sub, const void* data, uint16_t size) {
    return SendData(MDM_GF_GAME, sub, data, size);
}

int CGameFrame::SendData(uint16_t main, uint16_t sub, const void* data, uint16_t size) {
    if (m_pRoomScene == nullptr || size > IPC_MAX_PAYLOAD) {
        return 0;
    }
    // The buffer is cleared as far as it is sent: nothing beyond the
    // payload is ever read.
    uint8_t* buffer = m_SendBuffer.data();
    // A 20-byte payload clears and sends 24 bytes. Clearing first also means that null data with a
    // nonzero size goes out as that many zero bytes.
    std::memset(buffer, 0, IPC_HEAD_SIZE + size);
    std::memcpy(buffer, &main, sizeof main);
    std::memcpy(buffer + 2, &sub, sizeof sub);
    if (data != nullptr && size > 0) {
        std::memcpy(buffer + IPC_HEAD_SIZE, data, size);
    }
    return m_pRoomScene->SendProcessData(IPC_MAIN_SOCKET, IPC_SUB_SOCKET_SEND, buffer,
                                         static_cast<uint16_t>(size + IPC_HEAD_SIZE))
               ? 1
               : 0;
}

void CGameFrame::StartGameViewSuccess(CGameFrameHost* host, CGameFrame* frame) {
    ENG_LOGI(kTag, "CGameClient: StartGameViewSuccess2222......");
    // The active flag and the host are set before the host is called, because its
    // StartGameViewSuccess may call straight back into the frame. SetGameFrame has to precede it
    // for the same reason: the host must know which frame to feed.
    m_bActive = true;
    m_pRoomScene = host;
    if (host == nullptr) {
        return;
    }
    host->SetGameFrame(frame);
    ENG_LOGI(kTag, "CGameClient: StartGameViewSuccess33333......");
    host->StartGameViewSuccess();
    ENG_LOGI(kTag, "CGameClient: StartGameViewSuccess4444......");
}

void CGameFrame::onCloseGameClient(bool flag) {
    if (m_pRoomScene != nullptr) {
        m_pRoomScene->CloseGameClient(flag);
    }
}

uint32_t CGameFrame::GetCurrentUserID() const {
    if (m_pRoomScene == nullptr) {
        return 0;
    }
    const tagUserData* me = m_pRoomScene->GetMeUserItem();
    return me == nullptr ? 0 : me->dwUserID;
}

tagUserData* CGameFrame::SearchUserItem(uint32_t userId) const {
    return m_pRoomScene == nullptr ? nullptr : m_pRoomScene->SearchUserItem(userId);
}

bool CGameFrame::SendUserReady(void* data, uint16_t size) {
    return m_pRoomScene != nullptr && m_pRoomScene->SendUserReady(data, size);
}

bool CGameFrame::SendSetTableScore(void* data, uint16_t size) {
    return m_pRoomScene != nullptr && m_pRoomScene->SendSetTableScore(data, size);
}

bool CGameFrame::RequestQuitGame() {
    return m_pRoomScene != nullptr && m_pRoomScene->SendLeaveGame();
}

bool CGameFrame::JoinInGameTable(uint16_t table) {
    if (m_pRoomScene == nullptr) {
        return false;
    }
    // The record holds the player's present table and then the wanted one. It lives on the stack,
    // so it is valid just for the duration of the call.
    uint16_t record[2] = {m_pRoomScene->GetMeTableID(), table};
    return m_pRoomScene->SendProcessData(IPC_MAIN_CONTROL, IPC_SUB_JOIN_IN_GAME_TABLE, record, sizeof record);
}
