/*
 * Carries messages between the room and the game frame, and keeps a copy of each seated user in
 * m_Chairs, indexed by chair. Most room events are packed into a record and passed to
 * SendProcessData, which picks a handler by channel; the handler updates the copies first and then
 * calls the frame. Requests from the game go the other way, to m_Room. m_Kernel holds the table's
 * data and the player's own id, filled by IPCSendGameInfo, which therefore has to run before the
 * room sends the players. While FrameActive() is false, SendProcessData drops what it is given.
 */
#include "Views/Scenes/Gamescene/GameClientBridge.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Common/Convert.h"
#include "Game/GameCmd.h"
#include "Game/GameDialogs.h"
#include "Game/GameManager.h"
#include "Game/OperateUILayer.h"
#include "Game/PrizeWheel.h"
#include "GlobalDef/CMD_RoomServer.h"
#include "GlobalDef/GlobalField.h"
#include "Views/Scenes/Gamescene/RoomMessage.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "engine/base/Log.h"

namespace {

constexpr const char* kTag = "GameClient";
// Bounds the indexes into m_Chairs and is the chair count reported in the game info record.
constexpr uint16_t kChairCount = 4;
constexpr uint8_t kStatusPlaying = 5;
// Written into the copies when play ends; also the highest own status at which OnFrameSub still
// answers a ready request.
constexpr uint8_t kStatusSitting = 2;

// Copies a record out of raw bytes, so the source needs no alignment. Longer data is accepted and
// its tail ignored; shorter data leaves the record zeroed and gives false. For the 8-byte
// tagIPCUserStatus, size 7 fails and size 9 passes. T has to be trivially copyable.
template <class T>
bool ReadAtLeast(const void* data, uint16_t size, T* out) {
    std::memset(out, 0, sizeof(T));
    if (data == nullptr || size < sizeof(T)) {
        return false;
    }
    std::memcpy(out, data, sizeof(T));
    return true;
}

// A text of a message, up to its NUL or the end of what is there.
std::string BoundedText(const void* data, size_t size) {
    if (data == nullptr) {
        return {};
    }
    const char* text = static_cast<const char*>(data);
    // strnlen stops at size, so a text without a NUL yields exactly size bytes.
    return std::string(text, strnlen(text, size));
}

}  // namespace

// ActiveUserItem refuses chairs at or past this count, so with 0 it would refuse every user until
// a game info record arrives.
CGameClientBridge::CGameClientBridge(CRoomGameHost& room) : m_Room(room) {
    m_Kernel.wChairCount = kChairCount;
}

CGameClientBridge::~CGameClientBridge() = default;

// ---------------------------------------------------------------- frame host

bool CGameClientBridge::SendProcessData(uint16_t channel, uint16_t sub, void* data, uint16_t size) {
    // A message that comes while the frame is inactive is dropped, not kept for later.
    if (!FrameActive()) {
        return false;
    }
    switch (channel) {
        case IPC_MAIN_SOCKET:
            return OnMainSocket(sub, data, size);
        case IPC_MAIN_CONFIG:
            return OnMainConfig(sub, data, size);
        case IPC_MAIN_USER:
            return OnMainUser(sub, data, size);
        case IPC_MAIN_CONTROL:
            return OnMainConctrol(sub, data, size);
        // An unknown channel counts as handled, whereas an unknown sub on the socket, config or
        // user channel gives false.
        default:
            return true;
    }
}

// This is the room's own record, a different object from the copy that GetUserInfo returns for the
// player's chair.
const tagUserData* CGameClientBridge::GetMeUserItem() const {
    return m_Room.GetMeUserData();
}

// The pointer is borrowed: it ends when the chair gets a new record, its user leaves or ResetData
// runs. An empty chair and a chair past the last both give null.
tagUserData* CGameClientBridge::GetUserInfo(uint16_t chair) {
    return chair < kChairCount ? m_Chairs[chair].get() : nullptr;
}

tagUserData* CGameClientBridge::SearchUserItem(uint32_t userId) {
    const int slot = SlotOf(userId);
    return slot < 0 ? nullptr : m_Chairs[static_cast<size_t>(slot)].get();
}

// Setting a frame does not attach the game; StartGameViewSuccess does. Setting null detaches, once
// per attach: the flag is cleared before DetachGame, so a nested call finds nothing left to
// detach.
void CGameClientBridge::SetGameFrame(CGameFrame* frame) {
    m_pFrame = frame;
    if (frame == nullptr && m_bAttached) {
        m_bAttached = false;
        m_Room.DetachGame(this);
    }
}

void CGameClientBridge::StartGameViewSuccess() {
    // The table and the player's place, then the players one by one, then
    // view ready to the server (the room sends the players and view ready
    // when the game attaches).
    IPCSendGameInfo();
    // Set before AttachGame, so that a frame removed while the room is still attaching is detached
    // properly.
    m_bAttached = true;
    m_Room.AttachGame(this);
}

// The argument is ignored; both values close the game.
void CGameClientBridge::CloseGameClient(bool) {
    m_Room.CloseGameClient();
}

// Frees the copies without telling the frame, unlike DeleteUserItem, so pointers obtained from
// GetUserInfo must not be used afterwards.
void CGameClientBridge::ResetData() {
    for (auto& chair : m_Chairs) {
        chair.reset();
    }
}

// The arguments are ignored, as the ready message has no body. Without an own user record nothing
// is sent.
bool CGameClientBridge::SendUserReady(void*, uint16_t) {
    return m_Room.GetMeUserData() != nullptr &&
           m_Room.SendGameData(MDM_GF_FRAME, FRAME_USER_READY, nullptr, 0);
}

bool CGameClientBridge::SendSetTableScore(void* data, uint16_t size) {
    return m_Room.GetMeUserData() != nullptr &&
           m_Room.SendGameData(MDM_GF_FRAME, FRAME_SET_TABLE_SCORE, data, size);
}

uint16_t CGameClientBridge::GetMeTableID() const {
    const tagUserData* me = m_Room.GetMeUserData();
    return me != nullptr ? me->wTableID : INVALID_TABLE;
}

// ---------------------------------------------------------------- room sink

bool CGameClientBridge::OnRoomGameMessage(uint16_t main, uint16_t sub, const void* data, uint16_t size) {
    // The limit covers the payload alone, the head comes on top of it. It is tested before
    // anything is written to m_RecvBuffer.
    if (size > IPC_MAX_PAYLOAD) {
        ENG_ASSERT(size <= IPC_MAX_PAYLOAD, "OnSocketMainGameFrame");
        return false;
    }
    if (!FrameActive()) {
        return false;
    }
    uint8_t* buffer = m_RecvBuffer.data();
    // Clearing first means that null data with a non-zero size arrives as zeros and not as bytes
    // of an earlier message. The main number takes bytes 0 and 1, the sub bytes 2 and 3. The frame
    // receives a pointer into this shared buffer, valid only until the next message overwrites it.
    std::memset(buffer, 0, IPC_HEAD_SIZE + size);
    std::memcpy(buffer, &main, sizeof main);
    std::memcpy(buffer + 2, &sub, sizeof sub);
    if (data != nullptr && size > 0) {
        std::memcpy(buffer + IPC_HEAD_SIZE, data, size);
    }
    return SendProcessData(IPC_MAIN_SOCKET, IPC_SUB_SOCKET_RECV, buffer,
                           static_cast<uint16_t>(size + IPC_HEAD_SIZE));
}

void CGameClientBridge::OnRoomTableUser(const tagUserData& user) {
    SendTableUser(user);
}

void CGameClientBridge::OnRoomUserStatus(uint32_t userId, uint8_t status) {
    tagIPCUserStatus record{};
    record.dwUserID = userId;
    record.cbUserStatus = status;
    SendProcessData(IPC_MAIN_USER, IPC_SUB_USER_STATUS, &record, sizeof record);
}

// The first word has no place in tagUserScore, so it travels beside it and ends up in dwReserved2
// of the user's copy.
void CGameClientBridge::OnRoomUserScore(uint32_t firstWord, uint32_t userId, const tagUserScore& score) {
    tagIPCUserScore record{};
    record.dwFirstWord = firstWord;
    record.dwUserID = userId;
    record.UserScore = score;
    SendProcessData(IPC_MAIN_USER, IPC_SUB_USER_SCORE, &record, sizeof record);
}

void CGameClientBridge::OnRoomTablePlay(bool playing) {
    SendProcessData(IPC_MAIN_USER, playing ? IPC_SUB_TABLE_PLAY_BEGIN : IPC_SUB_TABLE_PLAY_END, nullptr, 0);
}

void CGameClientBridge::OnRoomMemberOrder(uint32_t userId, uint8_t memberOrder) {
    tagIPCMemberOrder record{};
    record.cbMemberOrder = memberOrder;
    record.dwUserID = userId;
    SendProcessData(IPC_MAIN_USER, IPC_SUB_USER_MEMBER_ORDER, &record, sizeof record);
}

// Skips the channels and calls the game's layer directly, so it makes its own checks. A null
// frame, or one that is not a CGameManager, fails the cast and the event is dropped.
void CGameClientBridge::OnRoomLevelUp(uint32_t level, const uint32_t (&awards)[4]) {
    auto* game = dynamic_cast<CGameManager*>(m_pFrame);
    if (game == nullptr || !FrameActive() || game->GetOperateUILayer() == nullptr) {
        return;
    }
    game->GetOperateUILayer()->onShowLeveUpSuccess(level, awards[0], awards[1], awards[2], awards[3]);
}

// ---------------------------------------------------------------- senders

bool CGameClientBridge::IPCSendGameInfo() {
    ENG_LOGI(kTag, "CGameClient: IPCSendGameInfo......");
    const tagUserData* me = m_Room.GetMeUserData();
    // Without an own record m_Kernel keeps what it held before.
    if (me == nullptr) {
        return false;
    }
    // The fields not set below, among them the kind, the server id and both names, go out as zero.
    // The record comes back through OnMainConfig, which stores it in m_Kernel.
    tagIPCGameInfo info{};
    info.dwUserID = me->dwUserID;
    info.wTableID = me->wTableID;
    info.wChairID = me->wChairID;
    info.wServerType = m_Room.GetServerType();
    info.wChairCount = kChairCount;
    info.cbHideUserInfo = m_Room.GetHideUserInfo() ? 1 : 0;
    return SendProcessData(IPC_MAIN_CONFIG, IPC_SUB_GAME_INFO, &info, sizeof info);
}

// Puts a user into the message form that OnMainUser decodes with ReadUserCome: a fixed head
// followed by tagged items. The buffer starts at full capacity and is cut to the used length at
// the end.
std::vector<uint8_t> CGameClientBridge::BuildTableUserMessage(const tagUserData& user) {
    CMD_GR_UserComeHead head;
    std::memset(&head, 0, sizeof head);
    head.wFaceID = user.wFaceID;
    head.dwUserID = user.dwUserID;
    head.dwGameID = user.dwGameID;
    head.dwReserved12 = user.dwReserved1;
    head.dwUserRight = user.dwUserRight;
    head.dwReserved20 = user.dwReserved2;
    head.dwReserved24 = user.dwReserved3[0];
    head.cbReserved28 = user.cbReserved4;
    head.cbMemberOrder = user.cbMemberOrder;
    head.cbPrivilegeLevel = user.cbPrivilegeLevel;
    head.wTableID = user.wTableID;
    head.wChairID = user.wChairID;
    head.cbUserStatus = user.cbUserStatus;
    head.UserScore.lScore = user.lScore;
    // lWord1 pairs with lReserved5 here and in UpdateUserItem. Both mappings have to stay alike,
    // or a score update would put values into other fields than the first record did.
    head.UserScore.lWord1 = user.lReserved5;
    head.UserScore.lBankScore = user.lBankScore;
    std::memcpy(head.UserScore.lWords3to6, user.lScoreWords, sizeof(head.UserScore.lWords3to6));
    head.UserScore.lExperience = user.lExperience;
    head.UserScore.lTickets = user.lTickets;
    head.dwReserved76 = user.dwReserved3[1];
    // With the 148-byte head this is 148 + 3948 = 4096 bytes. An item added below needs a larger
    // TABLE_USER_ITEMS_CAPACITY.
    std::vector<uint8_t> message(sizeof head + TABLE_USER_ITEMS_CAPACITY, 0);
    std::memcpy(message.data(), &head, sizeof head);
    CSendPacketHelper items(message.data() + sizeof head, TABLE_USER_ITEMS_CAPACITY);
    items.AddPacket(user.szNickName, sizeof user.szNickName, DESC_NICKNAME);
    items.AddPacket(&user.cbByte304, sizeof user.cbByte304, DESC_BYTE_304);
    items.AddPacket(user.szText9, sizeof user.szText9, DESC_TEXT_9);
    items.AddPacket(user.szText301, sizeof user.szText301, DESC_TEXT_301);
    items.AddPacket(user.szCustomFaceURL, sizeof user.szCustomFaceURL, DESC_FACE_URL);
    message.resize(sizeof head + items.GetDataSize());
    return message;
}

bool CGameClientBridge::SendTableUser(const tagUserData& user) {
    std::vector<uint8_t> message = BuildTableUserMessage(user);
    // The cast keeps the full size, since head and items together stay within 4096 bytes.
    return SendProcessData(IPC_MAIN_USER, IPC_SUB_TABLE_USER, message.data(),
                           static_cast<uint16_t>(message.size()));
}

// ---------------------------------------------------------------- channels

bool CGameClientBridge::OnMainSocket(uint16_t sub, const void* data, uint16_t size) {
    if (data == nullptr || size < IPC_HEAD_SIZE) {
        return false;
    }
    uint16_t main = 0;
    uint16_t gameSub = 0;
    std::memcpy(&main, data, 2);
    std::memcpy(&gameSub, static_cast<const uint8_t*>(data) + 2, 2);
    const uint8_t* payload = static_cast<const uint8_t*>(data) + IPC_HEAD_SIZE;
    const uint16_t length = static_cast<uint16_t>(size - IPC_HEAD_SIZE);
    // The outgoing direction. The result is false even after the message was handed to the room,
    // so it says nothing about the sending.
    if (sub == IPC_SUB_SOCKET_SEND) {
        m_Room.SendGameData(main, gameSub, length > 0 ? payload : nullptr, length);
        return false;
    }
    if (sub != IPC_SUB_SOCKET_RECV) {
        return false;
    }
    ENG_LOGV(kTag, "CGameClient: IPC_SUB_SOCKET_RECV......");
    // An empty body is passed as null, so the code behind it can test the pointer alone.
    const void* body = length > 0 ? payload : nullptr;
    // The frame has the first say. Only a frame message it declines reaches the bridge's own
    // answers in OnFrameSub; a declined game message ends as false.
    if (OnEventSocketGameFrame(main, gameSub, body, length)) {
        return true;
    }
    return main == MDM_GF_FRAME && OnFrameSub(gameSub, body, length);
}

bool CGameClientBridge::OnEventSocketGameFrame(uint16_t main, uint16_t sub, const void* data, uint16_t size) {
    if (!FrameActive()) {
        return false;
    }
    if (main == MDM_GF_GAME) {
        return m_pFrame->OnGameMessage(sub, data, size);
    }
    if (main == MDM_GF_FRAME) {
        return m_pFrame->OnFrameMessage(sub, data, size);
    }
    return false;
}

bool CGameClientBridge::OnFrameSub(uint16_t sub, const void* data, uint16_t size) {
    switch (sub) {
        case FRAME_USER_READY: {
            const tagUserData* me = m_Room.GetMeUserData();
            // A player whose status is already past sitting, such as playing (5), sends no second
            // ready, yet the message counts as handled.
            if (me != nullptr && me->cbUserStatus <= kStatusSitting) {
                m_Room.SendGameData(MDM_GF_FRAME, FRAME_USER_READY, nullptr, 0);
                // Tested again because the room's code has run in between. The notice goes to the
                // local frame only, not to the server.
                if (FrameActive()) {
                    m_pFrame->OnFrameMessage(FRAME_READY_NOTIFY, nullptr, 0);
                }
            }
            return true;
        }
        case FRAME_RESERVED_3:
        case FRAME_RESERVED_200:
            return true;
        case FRAME_GAME_STATUS:
            // Exactly two bytes are accepted and the first is kept; any other size leaves the
            // stored status alone. The scene message below is delivered with this value, so the
            // status has to arrive before it.
            if (data == nullptr || size != 2) {
                return false;
            }
            m_cbGameStatus = static_cast<const uint8_t*>(data)[0];
            return true;
        case FRAME_GAME_SCENE_SUB:
            return FrameActive() && m_pFrame->OnGameSceneMessage(m_cbGameStatus, false, data, size);
        case FRAME_SHOW_MESSAGE: {
            if (data == nullptr || size < SHOW_MESSAGE_HEAD_SIZE) {
                return false;
            }
            uint16_t flags = 0;
            uint16_t length = 0;
            std::memcpy(&flags, data, 2);
            std::memcpy(&length, static_cast<const uint8_t*>(data) + 2, 2);
            // The text ends at its stated length (its last byte is the NUL)
            // and never past the message.
            const size_t room = size - SHOW_MESSAGE_HEAD_SIZE;
            // A length of 6 for "hello" and its NUL gives 5. Zero is handled apart, as 0 - 1 would
            // turn into a huge size. If only 3 bytes follow the head, the minimum below cuts the
            // text to 3.
            const size_t stated = length > 0 ? static_cast<size_t>(length - 1) : 0;
            const std::string text = BoundedText(static_cast<const uint8_t*>(data) + SHOW_MESSAGE_HEAD_SIZE,
                                                 std::min(stated, room));
            // The two flags are independent: 0x1002 shows the text and then leaves the room. The
            // frame gets the text as received, the room gets it through a2u.
            if ((flags & SHOW_MESSAGE_IN_GAME) != 0 && !text.empty() && FrameActive()) {
                m_pFrame->OnShowGameFrameMsg(text.c_str());
            }
            // Leaving comes last, and no member is touched after it.
            if ((flags & SHOW_MESSAGE_CLOSE_ROOM) != 0 && m_Room.GetServerType() == ROOM_TYPE_TABLE) {
                m_Room.LeaveRoom(MSG_TYPE_TEXT, a2u(text.c_str()));
            }
            return true;
        }
        case FRAME_SYSTEM_MESSAGE: {
            const std::string text = BoundedText(data, size);
            if (!text.empty()) {
                // The converted text is a temporary that lives until this call returns.
                OnRoomSystemLine(a2u(text.c_str()).c_str());
            }
            return true;
        }
        default:
            return false;
    }
}

void CGameClientBridge::OnRoomSystemLine(const char* textUtf8) {
    CGameManager* game = CGameManager::GetInstance();
    // The line is shown only if the single game instance is this bridge's own frame and is
    // visible. The cast to the base class makes both pointers comparable.
    if (textUtf8 != nullptr && textUtf8[0] != '\0' && FrameActive() && game != nullptr &&
        static_cast<CGameFrame*>(game) == m_pFrame && game->isVisible()) {
        game->Hooks().ShowSystemMessage(textUtf8);
    }
}

bool CGameClientBridge::OnMainConfig(uint16_t sub, const void* data, uint16_t size) {
    if (sub != IPC_SUB_GAME_INFO) {
        return false;
    }
    tagIPCGameInfo info;
    // Read into a local first, so a record that is too short leaves m_Kernel unchanged.
    if (!ReadAtLeast(data, size, &info)) {
        return false;
    }
    m_Kernel = info;
    return true;
}

bool CGameClientBridge::OnMainUser(uint16_t sub, const void* data, uint16_t size) {
    switch (sub) {
        case IPC_SUB_TABLE_USER: {
            if (data == nullptr || size < sizeof(CMD_GR_UserComeHead)) {
                return false;
            }
            return ActiveUserItem(ReadUserCome(data, size, true, false));
        }
        case IPC_SUB_USER_STATUS: {
            tagIPCUserStatus status;
            if (!ReadAtLeast(data, size, &status)) {
                return false;
            }
            // A status above ROOM_STATUS_FREE is a change of state; the rest means that the user
            // has left.
            if (status.cbUserStatus > ROOM_STATUS_FREE) {
                return UpdateUserItem(status.dwUserID, status.cbUserStatus);
            }
            // When the player is the one who left, the whole frame is reset instead of one chair
            // being emptied, and a table room is left as well. The reset comes before LeaveRoom.
            if (status.dwUserID == m_Kernel.dwUserID) {
                if (m_pFrame != nullptr) {
                    m_pFrame->ResetClientKernel();
                }
                if (m_Room.GetServerType() == ROOM_TYPE_TABLE) {
                    m_Room.LeaveRoom(MSG_TYPE_NONE, "");
                }
                return true;
            }
            return DeleteUserItem(status.dwUserID);
        }
        case IPC_SUB_USER_SCORE: {
            tagIPCUserScore score;
            if (!ReadAtLeast(data, size, &score)) {
                return false;
            }
            // The first word is stored before the score update, so the frame already sees it in
            // OnEventUserScore. An unknown user is skipped here and gives false below.
            const int slot = SlotOf(score.dwUserID);
            if (slot >= 0) {
                m_Chairs[static_cast<size_t>(slot)]->dwReserved2 = score.dwFirstWord;
            }
            return UpdateUserItem(score.dwUserID, score.UserScore);
        }
        case IPC_SUB_TABLE_PLAY_BEGIN:
        case IPC_SUB_TABLE_PLAY_END: {
            // Play begin writes 5 and play end writes 2 into every occupied chair within the
            // table's count. The frame hears of each user separately.
            const uint8_t status = sub == IPC_SUB_TABLE_PLAY_BEGIN ? kStatusPlaying : kStatusSitting;
            for (uint16_t chair = 0; chair < kChairCount && chair < m_Kernel.wChairCount; ++chair) {
                if (tagUserData* user = m_Chairs[chair].get()) {
                    user->cbUserStatus = status;
                    if (FrameActive()) {
                        m_pFrame->OnEventUserStatus(user, chair, false);
                    }
                }
            }
            return true;
        }
        case IPC_SUB_USER_MEMBER_ORDER:
            return size >= sizeof(tagIPCMemberOrder);
        default:
            return false;
    }
}

// Only view ready causes a message, a single zero byte; other subs are accepted without effect.
bool CGameClientBridge::OnMainConctrol(uint16_t sub, const void*, uint16_t) {
    if (sub == IPC_SUB_VIEW_READY) {
        const uint8_t ready = 0;
        m_Room.SendGameData(MDM_GF_FRAME, FRAME_VIEW_READY, &ready, sizeof ready);
    }
    return true;
}

// ---------------------------------------------------------------- chair copies

int CGameClientBridge::SlotOf(uint32_t userId) const {
    // Empty chairs are skipped. A user has at most one slot, because ActiveUserItem clears the old
    // one before it fills another.
    for (uint16_t chair = 0; chair < kChairCount; ++chair) {
        if (m_Chairs[chair] && m_Chairs[chair]->dwUserID == userId) {
            return chair;
        }
    }
    return -1;
}

bool CGameClientBridge::ActiveUserItem(const tagUserData& record) {
    // The smaller count wins, so a game info record with more than four chairs cannot lead past
    // m_Chairs. A refused record changes nothing, and a user already seated stays.
    const uint16_t chairs = std::min<uint16_t>(m_Kernel.wChairCount, kChairCount);
    if (record.wTableID == INVALID_TABLE || record.wChairID >= chairs ||
        record.cbUserStatus == US_LOOKON_PLACE) {
        return false;
    }
    const uint16_t chair = record.wChairID;
    // A user who moved leaves the slot they had before.
    const int old = SlotOf(record.dwUserID);
    // A move from chair 1 to chair 3 reaches the frame as a leave and then an enter. A new record
    // for the same chair replaces the copy with an enter alone.
    if (old >= 0 && old != chair) {
        DeleteUserItem(record.dwUserID);
    }
    auto copy = std::make_unique<tagUserData>(record);
    // Taken before the moves below; it stays valid because moving a unique_ptr does not move the
    // object it owns.
    tagUserData* user = copy.get();
    std::unique_ptr<tagUserData> previous = std::move(m_Chairs[chair]);
    m_Chairs[chair] = std::move(copy);
    // Keeps the player's own table and chair in step with the latest record, before the frame is
    // told.
    if (user->dwUserID == m_Kernel.dwUserID) {
        m_Kernel.wTableID = user->wTableID;
        m_Kernel.wChairID = user->wChairID;
    }
    if (FrameActive()) {
        m_pFrame->OnEventUserEnter(user, chair, false);
    }
    // The copy it replaced goes only now: the game has the new one.
    previous.reset();
    return true;
}

bool CGameClientBridge::DeleteUserItem(uint32_t userId) {
    const int slot = SlotOf(userId);
    if (slot < 0) {
        return false;
    }
    // Moved out before the frame is called: during OnEventUserLeave the chair already reads as
    // empty, while the leaving user's data stays valid until this method returns.
    std::unique_ptr<tagUserData> gone = std::move(m_Chairs[static_cast<size_t>(slot)]);
    // Asks only for a frame, not an active one, so a frame that is not active still hears of the
    // leave.
    if (m_pFrame != nullptr) {
        m_pFrame->OnEventUserLeave(gone.get(), static_cast<uint16_t>(slot), false);
    }
    return true;
}

bool CGameClientBridge::UpdateUserItem(uint32_t userId, const tagUserScore& score) {
    const int slot = SlotOf(userId);
    if (slot < 0) {
        return false;
    }
    // The copy is changed in place, so pointers the frame already holds stay valid and show the
    // new score.
    tagUserData* user = m_Chairs[static_cast<size_t>(slot)].get();
    user->lScore = score.lScore;
    user->lReserved5 = score.lWord1;
    user->lBankScore = score.lBankScore;
    // The size is taken from the target here and in BuildTableUserMessage, where the direction is
    // reversed, so both arrays must have the same length.
    std::memcpy(user->lScoreWords, score.lWords3to6, sizeof(user->lScoreWords));
    user->lExperience = score.lExperience;
    user->lTickets = score.lTickets;
    if (FrameActive()) {
        m_pFrame->OnEventUserScore(user, static_cast<uint16_t>(slot), false);
    }
    return true;
}

// Chosen over the score overload by its uint8_t argument. An unknown user gives false and no
// event.
bool CGameClientBridge::UpdateUserItem(uint32_t userId, uint8_t status) {
    const int slot = SlotOf(userId);
    if (slot < 0) {
        return false;
    }
    tagUserData* user = m_Chairs[static_cast<size_t>(slot)].get();
    user->cbUserStatus = status;
    if (FrameActive()) {
        m_pFrame->OnEventUserStatus(user, static_cast<uint16_t>(slot), false);
    }
    return true;
}

// ---------------------------------------------------------------- the game's life

eng::Node* StartGameClient(CRoomGameHost& room, bool topChairs) {
    ENG_LOGI(kTag, "CGameClient: StartGameClient......");
    if (CGameManager* live = CGameManager::GetInstance()) {
        if (live->IsFrameActive() && live->GetFrameHost() != nullptr) {
            // A game stands already: its view is started again, no second layer.
            live->GetFrameHost()->StartGameViewSuccess();
            // Null here means that no new node has to be added, not that the start failed.
            return nullptr;
        }
    }
    auto bridge = std::make_unique<CGameClientBridge>(room);
    // Taken before the call because the order in which arguments are evaluated is not fixed:
    // bridge.get() beside std::move(bridge) could already be null. Ownership goes to the game,
    // host is only a borrowed pointer.
    CGameClientBridge* host = bridge.get();
    CGameManager* game = CGameManager::gameManager(host, topChairs, std::move(bridge));
    return game;
}

// Null when there is no host or when it is not a CGameClientBridge, so callers have to test the
// result.
CRoomGameHost* RoomOfGame(CGameFrameHost* host) {
    auto* bridge = dynamic_cast<CGameClientBridge*>(host);
    return bridge != nullptr ? &bridge->Room() : nullptr;
}

// Installs StartGameClient as the room's game factory, so it has to run before a room starts a
// game.
void RegisterGameClient() {
    SetRoomGameFactory(&StartGameClient);
    RegisterPrizeWheel();
    RegisterGameDialogs();
}
