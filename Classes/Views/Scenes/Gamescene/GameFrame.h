// CGameFrame: the game's link to the room scene. The room scene hands the
// game every game message, game-frame message and change of a player at the
// table through the virtual operations; the game sends, reads the table's
// players and ends itself through the plain operations, which forward to the
// room side (CGameFrameHost). The frame lives as long as the game manager.
#pragma once

#include <array>
#include <cstdint>

struct tagUserData;
class CGameFrame;

// Channels of the in-process link between the room scene and the game, and
// their sub commands.
enum : uint16_t {
    IPC_MAIN_SOCKET = 1,
    IPC_MAIN_CONFIG = 2,
    IPC_MAIN_USER = 3,
    IPC_MAIN_CONTROL = 4,
};
enum : uint16_t {
    IPC_SUB_SOCKET_SEND = 1,
    IPC_SUB_SOCKET_RECV = 2,
};
enum : uint16_t { IPC_SUB_GAME_INFO = 1 };
enum : uint16_t {
    IPC_SUB_TABLE_USER = 1,
    IPC_SUB_USER_STATUS = 2,
    IPC_SUB_USER_SCORE = 3,
    IPC_SUB_TABLE_PLAY_BEGIN = 4,
    IPC_SUB_TABLE_PLAY_END = 5,
    IPC_SUB_USER_MEMBER_ORDER = 7,
};
enum : uint16_t {
    IPC_SUB_VIEW_READY = 1,
    IPC_SUB_JOIN_IN_GAME_TABLE = 3,
};

// Main commands of the room connection that belong to the game.
inline constexpr uint16_t MDM_GF_GAME = 100;
inline constexpr uint16_t MDM_GF_FRAME = 101;

// The channel buffer: {u16 main, u16 sub, payload}.
inline constexpr uint16_t IPC_BUFFER_SIZE = 8180;
inline constexpr uint16_t IPC_HEAD_SIZE = 4;
inline constexpr uint16_t IPC_MAX_PAYLOAD = IPC_BUFFER_SIZE - IPC_HEAD_SIZE;

// What the game needs of the room scene. The room scene implements it; tests
// and the benchmark hand in their own.
class CGameFrameHost {
public:
    virtual ~CGameFrameHost() = default;
    // The in-process channel (socket sends go to the room connection).
    virtual bool SendProcessData(uint16_t channel, uint16_t sub, void* data, uint16_t size) = 0;
    // The player's own user record, or null before it exists.
    virtual const tagUserData* GetMeUserItem() const = 0;
    // The room's copy of chair 0..3 at the player's table, or null.
    virtual tagUserData* GetUserInfo(uint16_t chair) = 0;
    virtual tagUserData* SearchUserItem(uint32_t userId) = 0;
    virtual uint8_t GetGameStatus() const = 0;
    virtual void SetGameStatus(uint8_t status) = 0;
    // The frame attaches itself (null detaches).
    virtual void SetGameFrame(CGameFrame* frame) = 0;
    // The game view is up: table and users into the game, view ready out.
    virtual void StartGameViewSuccess() = 0;
    // Stand up and remove the game view.
    virtual void CloseGameClient(bool flag) = 0;
    // Forget the four chair copies.
    virtual void ResetData() = 0;
    virtual bool SendUserReady(void* data, uint16_t size) = 0;
    virtual bool SendSetTableScore(void* data, uint16_t size) = 0;
    // The leave-game request; false when it cannot be sent.
    virtual bool SendLeaveGame() = 0;
    virtual uint16_t GetMeTableID() const = 0;
};

class CGameFrame {
public:
    static constexpr int kChairSlots = 100;

    CGameFrame() = default;
    virtual ~CGameFrame() = default;
    CGameFrame(const CGameFrame&) = delete;
    CGameFrame& operator=(const CGameFrame&) = delete;

    // A game message (main 100); true when taken.
    virtual bool OnGameMessage(uint16_t sub, const void* data, uint16_t size) = 0;
    // The game-frame scene record; the room always passes flag false.
    virtual bool OnGameSceneMessage(uint8_t gameStatus, bool flag, const void* data, uint16_t size) = 0;
    virtual void OnEventUserEnter(tagUserData* user, uint16_t chair, bool flag) {}
    virtual void OnEventUserLeave(tagUserData* user, uint16_t chair, bool flag) {}
    virtual void OnEventUserScore(tagUserData* user, uint16_t chair, bool flag) {}
    virtual void OnEventUserStatus(tagUserData* user, uint16_t chair, bool flag) {}
    // A game-frame message (main 101), offered to the game first; false
    // leaves it to the room scene.
    virtual bool OnFrameMessage(uint16_t sub, const void* data, uint16_t size) = 0;
    // A flagged text from the server (GB2312).
    virtual void OnShowGameFrameMsg(const char* text) = 0;

    // The chair of the player's own record; 0xFFFF without host or record.
    uint16_t GetMeChairID() const;
    // (chair - own chair + 6) & 3: the player's own chair is view chair 2.
    uint16_t SwitchViewChairID(uint16_t chair) const;
    tagUserData* GetUserData(uint16_t chair) const;
    bool SetUserInfo(uint16_t viewChair, tagUserData* user);
    tagUserData* GetUserInfo(uint16_t viewChair) const;
    void SetUserLeave(uint32_t userId);
    void ResetClientKernel();
    uint8_t GetGameStatus() const;
    void SetGameStatus(uint8_t status);
    // Sends through the room connection; the host's result, or 0 when
    // nothing was sent (no host, payload above 8176 bytes).
    int SendData(uint16_t sub);
    int SendData(uint16_t sub, const void* data, uint16_t size);
    int SendData(uint16_t main, uint16_t sub, const void* data, uint16_t size);
    void StartGameViewSuccess(CGameFrameHost* host, CGameFrame* frame);
    void onCloseGameClient(bool flag);

    int GetTimeChairID() const { return m_nTimeChairID; }
    uint32_t GetCurrentUserID() const;
    tagUserData* SearchUserItem(uint32_t userId) const;
    bool SendUserReady(void* data, uint16_t size);
    bool SendSetTableScore(void* data, uint16_t size);
    bool RequestQuitGame();
    bool JoinInGameTable(uint16_t table);

    bool IsFrameActive() const { return m_bActive; }
    void SetFrameActive(bool active) { m_bActive = active; }
    CGameFrameHost* GetFrameHost() const { return m_pRoomScene; }
    // Forgets the host without telling it (the host is going away).
    void DetachFrameHost() { m_pRoomScene = nullptr; }

protected:
    CGameFrameHost* m_pRoomScene = nullptr;
    bool m_bActive = false;
    int m_nTimeChairID = -1;
    tagUserData* m_pUserInfo[kChairSlots] = {};
    std::array<uint8_t, IPC_BUFFER_SIZE> m_SendBuffer{};
};

// The view chair of `chair` for a player sitting at `myChair`.
inline uint16_t ViewChairOf(uint16_t chair, uint16_t myChair) {
    return static_cast<uint16_t>((chair - myChair + 6) & 3);
}
