// CGameClientBridge: the room side of the game frame. It stands between the
// room scene's hand-over point (CRoomGameHost / CRoomGameSink) and the game
// frame, along four in-process channels: socket (the room connection's game
// messages both ways), configuration (the room and the player's place), user
// (the players at the table, each as the 521-byte user message) and control
// (view ready, join table). It keeps its own copies of the table's four
// players, the game status and the room's game-frame messages that the game
// leaves to it (user ready, game status, scene, shown and system messages).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Views/Scenes/Gamescene/CMD_GameBridge.h"
#include "Views/Scenes/Gamescene/GameFrame.h"
#include "Views/Scenes/Gamescene/RoomGameLink.h"

class CGameClientBridge : public CRoomGameSink, public CGameFrameHost {
public:
    explicit CGameClientBridge(CRoomGameHost& room);
    ~CGameClientBridge() override;

    // CGameFrameHost.
    bool SendProcessData(uint16_t channel, uint16_t sub, void* data, uint16_t size) override;
    const tagUserData* GetMeUserItem() const override;
    tagUserData* GetUserInfo(uint16_t chair) override;
    tagUserData* SearchUserItem(uint32_t userId) override;
    uint8_t GetGameStatus() const override { return m_cbGameStatus; }
    void SetGameStatus(uint8_t status) override { m_cbGameStatus = status; }
    void SetGameFrame(CGameFrame* frame) override;
    void StartGameViewSuccess() override;
    void CloseGameClient(bool flag) override;
    void ResetData() override;
    bool SendUserReady(void* data, uint16_t size) override;
    bool SendSetTableScore(void* data, uint16_t size) override;
    bool SendLeaveGame() override { return false; }
    uint16_t GetMeTableID() const override;

    // CRoomGameSink.
    bool OnRoomGameMessage(uint16_t main, uint16_t sub, const void* data, uint16_t size) override;
    void OnRoomSystemLine(const char* textUtf8) override;
    void OnRoomTableUser(const tagUserData& user) override;
    void OnRoomUserStatus(uint32_t userId, uint8_t status) override;
    void OnRoomUserScore(uint32_t firstWord, uint32_t userId, const tagUserScore& score) override;
    void OnRoomTablePlay(bool playing) override;
    void OnRoomMemberOrder(uint32_t userId, uint8_t memberOrder) override;
    // The player's level-up: the game's controls show it.
    void OnRoomLevelUp(uint32_t level, const uint32_t (&awards)[4]) override;

    // The room's senders on the configuration and user channels.
    bool IPCSendGameInfo();
    bool SendTableUser(const tagUserData& user);
    // The user message of a record (148-byte head and five items).
    static std::vector<uint8_t> BuildTableUserMessage(const tagUserData& user);

    // The chair copies (tests).
    const tagIPCGameInfo& KernelInfo() const { return m_Kernel; }
    CGameFrame* Frame() const { return m_pFrame; }
    // The room scene's side of the hand-over.
    CRoomGameHost& Room() const { return m_Room; }

private:
    bool OnMainSocket(uint16_t sub, const void* data, uint16_t size);
    bool OnMainConfig(uint16_t sub, const void* data, uint16_t size);
    bool OnMainUser(uint16_t sub, const void* data, uint16_t size);
    bool OnMainConctrol(uint16_t sub, const void* data, uint16_t size);
    bool OnEventSocketGameFrame(uint16_t main, uint16_t sub, const void* data, uint16_t size);
    bool OnFrameSub(uint16_t sub, const void* data, uint16_t size);
    bool ActiveUserItem(const tagUserData& record);
    bool DeleteUserItem(uint32_t userId);
    bool UpdateUserItem(uint32_t userId, const tagUserScore& score);
    bool UpdateUserItem(uint32_t userId, uint8_t status);
    int SlotOf(uint32_t userId) const;
    bool FrameActive() const { return m_pFrame != nullptr && m_pFrame->IsFrameActive(); }

    CRoomGameHost& m_Room;
    CGameFrame* m_pFrame = nullptr;
    bool m_bAttached = false;
    uint8_t m_cbGameStatus = 0;
    tagIPCGameInfo m_Kernel{};
    std::array<std::unique_ptr<tagUserData>, 4> m_Chairs;
    std::array<uint8_t, IPC_BUFFER_SIZE> m_RecvBuffer{};
};

// The room behind a game's frame host, when the host is the room's bridge.
CRoomGameHost* RoomOfGame(CGameFrameHost* host);

// Registers the game with the room scene: the room makes its game layer
// through it when the player takes a chair.
void RegisterGameClient();
// The game layer for a room (the room's factory); null when a live game
// already stands (its view is started again).
eng::Node* StartGameClient(CRoomGameHost& room, bool topChairs);
