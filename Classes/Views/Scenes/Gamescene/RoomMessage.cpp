/*
 * Decodes the room server's messages, updates the room state and the global player values, and
 * tells the room host and the attached game what changed. HandleRoomMessage is the way in: game
 * messages go straight to the sink, and others must pass the size table before the handler for
 * their main number runs. The option, score and match handlers store their data before they call
 * the host or the game, which then see the new values. The remaining public functions read text
 * fields and arriving users and build the logon and sit-down records.
 */
#include "Views/Scenes/Gamescene/RoomMessage.h"

#include <algorithm>
#include <cstring>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Common/UtilexTools.h"
#include "GlobalDef/GlobalField.h"
#include "Views/Scenes/Gamescene/RoomGameLink.h"
#include "engine/base/Log.h"

namespace {

constexpr const char* kTag = "CGameRoomScene";
constexpr const char* kSource = "jni/../../Classes/Views/Scenes/Gamescene/CGameRoomScene";
// Quit kind of a return with a text (Msg_Type MSG_TYPE_TEXT).
constexpr int kQuitWithText = 1;

void LogDropped(const char* handler, uint16_t main, uint16_t sub, size_t size) {
    ENG_LOGE(kTag, "assertion failed: %s (%s) main %u sub %u size %zu", handler, kSource, unsigned(main),
             unsigned(sub), size);
}

// A zeroed copy of the record's first bytes (those the message has).
template <class T>
T ReadRecord(const void* data, size_t size) {
    T record;
    // Fields that a short message does not reach stay 0, and bytes beyond the record are ignored.
    // Copying also means the payload needs no particular alignment.
    std::memset(&record, 0, sizeof(record));
    if (data != nullptr) {
        std::memcpy(&record, data, std::min(size, sizeof(record)));
    }
    return record;
}

bool IsMe(const CGlobalUnits& units, uint32_t userId) {
    // The sign is tested before the cast, so an id of 0 or less, as before a login, matches no
    // user.
    return units.m_dwUserID > 0 && static_cast<uint32_t>(units.m_dwUserID) == userId;
}

// Copies an item into a text field, NUL in its last byte; a longer item is
// skipped.
void TakeItem(char* field, size_t capacity, const void* data, uint16_t size) {
    if (size > capacity) {
        ENG_LOGE(kTag, "assertion failed: item of %u bytes for a field of %zu (%s)", unsigned(size), capacity,
                 kSource);
        return;
    }
    std::memcpy(field, data, size);
    // An item that fills the field exactly loses its last byte to the NUL: 32 bytes in a field of
    // 32 keep 31. Shorter items are followed by the zeros the caller put there.
    field[capacity - 1] = '\0';
}

// ---- Logon ------------------------------------------------------------------

void OnLogonFinish(CRoomHost& host, tagRoomState& state, CGlobalUnits& units) {
    ENG_LOGI(kTag, "CGameClient: Logon Finish......");
    host.SetTVListenAction();
    host.ClearNoticeLayer();
    const tagUserData* me = state.pMeUserData;
    // Without a table the player stays in the room view. With one, the player is already seated
    // and goes straight back to the game.
    if (me == nullptr || me->wTableID == INVALID_TABLE) {
        host.ShowChatHost();
        if (units.m_bQuickStart != 0) {
            // The flag is cleared before the sit-down is scheduled, so one quick-start request
            // acts on one logon only.
            units.m_bQuickStart = 0;
            host.ShowWaiting(ROOM_TEXT_LOADING);
            host.ScheduleQuickSitDown();
        }
        host.StartLobbyMsgCheck();
    } else {
        // Chairs 0 and 1 are the top chairs, which is what the flag tells the game factory.
        host.StartGameClient(me->wChairID < 2);
    }
}

bool OnMainLogon(CRoomHost& host, tagRoomState& state, CGlobalUnits& units, uint16_t sub, const void* data,
                 size_t size) {
    switch (sub) {
        case ROOM_LOGON_SUCCESS:
            ENG_LOGI(kTag, "CGameClient: Logon Success......");
            host.ShowRoomControls();
            return true;
        case ROOM_LOGON_FAILURE: {
            // The text is copied out before the socket is destroyed, so nothing is read from the
            // message afterwards.
            const std::string text = RoomMessageText(data, size, CMD_GR_LogonFailure::kTextOffset);
            host.DestroyGameSocket();
            host.ReturnToLobby(kQuitWithText, text);
            return true;
        }
        case ROOM_LOGON_FINISH:
            OnLogonFinish(host, state, units);
            return true;
        default:
            return true;
    }
}

// ---- Users ------------------------------------------------------------------

bool OnUserCome(CRoomHost& host, tagRoomState& state, CGlobalUnits& units, const void* data, size_t size) {
    const auto head = ReadRecord<CMD_GR_UserComeHead>(data, size);
    const bool isMe = IsMe(units, head.dwUserID);
    // An own privilege level above 1 turns hiding off for the room. This has to happen before
    // ReadUserCome below, and it also opens the records of users who arrive later. Those already
    // listed keep what was stored.
    if (isMe && head.cbPrivilegeLevel > 1) {
        state.bHideUserInfo = false;
    }
    const tagUserData user = ReadUserCome(data, size, isMe, state.bHideUserInfo);
    if (isMe && state.IsTableRoom()) {
        units.m_lScore = user.lScore;
        units.m_lBankScore = user.lBankScore;
        units.m_lTickets = user.lTickets;
        host.UpdateUserScoreInfo();
    }
    // A user who is already listed keeps the existing record, so pointers to it in the table view
    // and pMeUserData stay valid.
    tagUserData* listed = state.Users.SearchUserByUserID(user.dwUserID);
    if (listed == nullptr) {
        listed = state.Users.ActiveUserItem(user);
    }
    // The match controls depend on the own record, so they are applied once it is first known.
    if (isMe && state.pMeUserData == nullptr) {
        state.pMeUserData = listed;
        host.ApplyMatchState();
    }
    const uint8_t status = listed->cbUserStatus;
    // A user who only looks on shares a chair with its player and must not take that place in the
    // table view.
    if (status >= ROOM_STATUS_SITTING && status != US_LOOKON_PLACE && state.IsTableRoom() &&
        host.HasTableView()) {
        host.SetTableUser(listed->wTableID, listed->wChairID, listed);
    }
    host.UpdateServerOnline(state.Users.GetActiveUserCount());
    return true;
}

// Clears the table view's place of `user` when it shows that user there.
// The view, once built, stays when a later room option names another room
// type, so its places are cleared whatever the type now is.
void ClearTablePlace(CRoomHost& host, tagUserData* user, uint16_t table, uint16_t chair) {
    if (table == INVALID_TABLE || !host.HasTableView()) {
        return;
    }
    // The place is cleared only if it still shows this user. Someone else may have been put there
    // already and must stay.
    if (host.GetTableUser(table, chair) == user) {
        host.SetTableUser(table, chair, nullptr);
    }
}

bool OnUserStatus(CRoomHost& host, tagRoomState& state, const void* data, size_t size) {
    const auto notify = ReadRecord<CMD_GR_UserStatusNotify>(data, size);
    tagUserData* user = state.Users.SearchUserByUserID(notify.dwUserID);
    if (user == nullptr) {
        ENG_LOGE(kTag, "assertion failed: status of user %u who is not listed (%s)",
                 unsigned(notify.dwUserID), kSource);
        return true;
    }
    // The old place and status are copied now because UpdateUserItemStatus overwrites them, and
    // the tests below compare old with new.
    const uint16_t oldTable = user->wTableID;
    const uint16_t oldChair = user->wChairID;
    const uint8_t oldStatus = user->cbUserStatus;
    const bool moved = oldTable != notify.wTableID || oldChair != notify.wChairID;
    const bool isMe = user == state.pMeUserData;
    CRoomGameSink* game = host.GameSink();

    // The old place is emptied before the new one is filled. A user going from table 3 to table 5
    // would otherwise be shown at both.
    if (moved) {
        ClearTablePlace(host, user, oldTable, oldChair);
    }
    if (notify.cbUserStatus == ROOM_STATUS_LEFT) {
        const uint16_t meTable = state.MeTable();
        // The game is told while the record and the own table are still there, since both may be
        // gone a few lines below. Only a user who sat at the player's own table concerns the game.
        if (meTable != INVALID_TABLE && oldTable == meTable && game != nullptr) {
            game->OnRoomUserStatus(user->dwUserID, ROOM_STATUS_LEFT);
        }
        // A record that leaves is reused by the next arrival: nothing may
        // keep pointing at it.
        ClearTablePlace(host, user, oldTable, oldChair);
        // The own pointer is dropped before the record is deleted, because later handlers test it
        // to see whether the player is known.
        if (isMe) {
            state.pMeUserData = nullptr;
        }
        state.Users.DeleteUserItem(user);
        host.UpdateServerOnline(state.Users.GetActiveUserCount());
        return true;
    }
    const tagUserStatus status{notify.wTableID, notify.wChairID, notify.cbUserStatus};
    state.Users.UpdateUserItemStatus(user, &status);

    // The own table is read again after the update, because this message may have moved the
    // player.
    const uint16_t meTable = state.MeTable();
    if (notify.wTableID != INVALID_TABLE && moved) {
        if (notify.cbUserStatus != US_LOOKON_PLACE && state.IsTableRoom() && host.HasTableView()) {
            host.SetTableUser(notify.wTableID, notify.wChairID, user);
        }
        // A newcomer's record goes to the game before the status call below, so the game knows the
        // user whose status it gets.
        if (!isMe && notify.wTableID == meTable && game != nullptr) {
            game->OnRoomTableUser(*user);
        }
    }
    // Both the new and the old table count, so the game hears of users who leave the player's
    // table as well as of those who join. The player's own changes are passed on whatever the
    // table.
    if (game != nullptr &&
        (isMe || (meTable != INVALID_TABLE && (notify.wTableID == meTable || oldTable == meTable)))) {
        game->OnRoomUserStatus(user->dwUserID, notify.cbUserStatus);
    }
    // This is the case of a player looking on at a chair whose user goes from free to playing. The
    // game first hears that the own status is free, then the game client is started for that
    // chair. The user cannot be the player here, whose own status would then be playing and not
    // looking on.
    const tagUserData* me = state.pMeUserData;
    if (me != nullptr && notify.cbUserStatus == ROOM_STATUS_PLAYING && oldStatus == ROOM_STATUS_FREE &&
        me->cbUserStatus == US_LOOKON_PLACE && notify.wTableID == me->wTableID &&
        notify.wChairID == me->wChairID) {
        if (game != nullptr) {
            game->OnRoomUserStatus(me->dwUserID, ROOM_STATUS_FREE);
        }
        host.StartGameClient(me->wChairID < 2);
    }
    // Starting the game comes last, when the list, the table view and any attached sink already
    // know the new place. A status change without a move does not start it again.
    if (isMe && notify.wTableID != INVALID_TABLE && moved) {
        host.StartGameClient(user->wChairID < 2);
    }
    return true;
}

bool OnUserScore(CRoomHost& host, tagRoomState& state, CGlobalUnits& units, const void* data, size_t size) {
    const auto notify = ReadRecord<CMD_GR_UserScoreNotify>(data, size);
    tagUserData* user = state.Users.SearchUserByUserID(notify.dwUserID);
    // While users are hidden, scores of others are dropped, so the record keeps only what
    // ReadUserCome let through.
    if (user == nullptr || (state.bHideUserInfo && user != state.pMeUserData)) {
        return true;
    }
    // These words are stored one by one beside the score block that UpdateUserItemScore takes. The
    // word in cbGameReserved is copied as bytes because it lies inside a byte array.
    user->dwReserved2 = notify.dwReserved20;
    std::memcpy(user->cbGameReserved + ROOM_USER_SCORE_WORD_AT, &notify.dwReserved4,
                sizeof(notify.dwReserved4));
    user->lReserved5 = notify.UserScore.lWord1;
    user->lBankScore = notify.UserScore.lBankScore;
    state.Users.UpdateUserItemScore(user, &notify.UserScore);
    // The global copies follow the own record only in a table room. In other rooms the record
    // changes but the global values stay.
    if (state.IsTableRoom() && IsMe(units, user->dwUserID)) {
        units.m_lScore = user->lScore;
        units.m_lBankScore = user->lBankScore;
        units.m_lTickets = user->lTickets;
        units.m_dwExperience = static_cast<uint32_t>(user->lExperience);
        host.UpdateUserScoreInfo();
    }
    const uint16_t meTable = state.MeTable();
    // The game gets the scores of its own table only, the player's own score included.
    if (meTable != INVALID_TABLE && user->wTableID == meTable) {
        if (CRoomGameSink* game = host.GameSink()) {
            game->OnRoomUserScore(notify.dwReserved20, user->dwUserID, notify.UserScore);
        }
    }
    return true;
}

bool OnOwnGameResult(CRoomHost& host, uint32_t userId, const CGlobalUnits& units) {
    // The sink is tested here, so callers that got true use GameSink() without another null test.
    return IsMe(units, userId) && host.GameSink() != nullptr && host.IsGameViewVisible();
}

bool OnMainUser(CRoomHost& host, tagRoomState& state, CGlobalUnits& units, uint16_t sub, const void* data,
                size_t size) {
    switch (sub) {
        case ROOM_USER_COME:
            return OnUserCome(host, state, units, data, size);
        case ROOM_USER_STATUS:
            return OnUserStatus(host, state, data, size);
        case ROOM_USER_SCORE:
            return OnUserScore(host, state, units, data, size);
        case ROOM_USER_SIT_FAILED:
            host.ShowToast(RoomMessageText(data, size, 0));
            return true;
        case ROOM_USER_RIGHT: {
            const auto right = ReadRecord<CMD_GR_UserRight>(data, size);
            if (tagUserData* user = state.Users.SearchUserByUserID(right.dwUserID)) {
                user->dwUserRight = right.dwUserRight;
                // The user right carries the signed-up bit that chooses the sign-up button, so a
                // match room reapplies its state after the change.
                if (state.wServerType == ROOM_TYPE_MATCH) {
                    host.ApplyMatchState();
                }
            }
            return true;
        }
        case ROOM_USER_MEMBER_ORDER: {
            const auto order = ReadRecord<CMD_GR_MemberOrder>(data, size);
            tagUserData* user = state.Users.SearchUserByUserID(order.dwUserID);
            if (user == nullptr) {
                return true;
            }
            user->cbMemberOrder = order.cbMemberOrder;
            // The own order is also kept in the globals, whether or not the player sits at a
            // table.
            if (IsMe(units, user->dwUserID)) {
                units.m_cbMemberOrder = order.cbMemberOrder;
            }
            const uint16_t meTable = state.MeTable();
            if (meTable != INVALID_TABLE && user->wTableID == meTable) {
                if (CRoomGameSink* game = host.GameSink()) {
                    game->OnRoomMemberOrder(user->dwUserID, order.cbMemberOrder);
                }
            }
            return true;
        }
        case ROOM_USER_MATCH_START_LEFT_TIME:
            // The count-down arrives among the user messages but belongs to the match data, so it
            // is stored there and reported like the match messages.
            state.Match.bHasStartLeftTime = true;
            state.Match.llStartLeftSeconds = ReadRecord<CMD_GR_MatchStartLeftTime>(data, size).llLeftSeconds;
            host.OnMatchMessage(sub);
            return true;
        case ROOM_USER_BANK_RESULT: {
            // The in-game controls show the result (CGameBankHost).
            const auto result = ReadRecord<CMD_GR_BankResult>(data, size);
            if (!OnOwnGameResult(host, result.dwUserID, units)) {
                return true;
            }
            ENG_LOGI(kTag, "in-game bank result %u", unsigned(result.cbResult));
            // The game gets the message's own bytes and size, not the zero-filled copy, which
            // serves only to check the user id here.
            host.GameSink()->OnRoomBankResult(data, size);
            return true;
        }
        case ROOM_USER_LEVEL_UP: {
            const auto level = ReadRecord<CMD_GR_LevelUpSuccess>(data, size);
            if (!OnOwnGameResult(host, level.dwUserID, units)) {
                return true;
            }
            units.m_dwUserLevel = level.dwNewLevel;
            ENG_LOGI(kTag, "level up to %u", unsigned(level.dwNewLevel));
            host.GameSink()->OnRoomLevelUp(level.dwNewLevel, level.dwAward);
            return true;
        }
        default:
            return true;
    }
}

// ---- Room information and tables -------------------------------------------------

bool OnRoomOption(CRoomHost& host, tagRoomState& state, const void* data, size_t size) {
    const auto option = ReadRecord<CMD_GR_RoomOption>(data, size);
    if (option.wTableCount > ROOM_MAX_TABLES) {
        ENG_LOGW(kTag, "room option: %u tables is more than the room holds; ignored",
                 unsigned(option.wTableCount));
        // With a count of 0, OnTableStatus turns down every table number, so no table of an
        // oversized room is touched.
        state.wTableCount = 0;
    } else {
        state.wTableCount = option.wTableCount;
    }
    state.wServerType = option.wServerType;
    state.bHideUserInfo = option.cbHideUserInfo != 0;
    state.dwHeartBeatMs = option.dwHeartBeatMs;
    state.bOptionReceived = true;
    // The host is called after all option fields are set, since it may read them from the state.
    host.OnRoomOption();
    return true;
}

bool OnTablePlayInfo(tagRoomState& state, const void* data, size_t size) {
    if (size < sizeof(uint16_t)) {
        return true;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint16_t count = 0;
    std::memcpy(&count, bytes, sizeof(count));
    const size_t entry = sizeof(tagTablePlayEntry);
    // Three limits end the loop: the announced count, the room's maximum and the message's length.
    // A message that announces 10 tables but carries 4 whole entries sets 4 flags and leaves the
    // others as they were.
    for (size_t i = 0; i < count && i < ROOM_MAX_TABLES; ++i) {
        const size_t at = CMD_GR_TablePlayInfo::kEntriesOffset + entry * i;
        if (at + entry > size) {
            break;  // only whole entries
        }
        state.bPlayFlags[i] = bytes[at + offsetof(tagTablePlayEntry, cbPlayFlag)] != 0;
    }
    return true;
}

bool OnTableStatus(CRoomHost& host, tagRoomState& state, const void* data, size_t size) {
    const auto change = ReadRecord<CMD_GR_TableStateChange>(data, size);
    if (change.wTableID >= state.wTableCount || change.wTableID >= ROOM_MAX_TABLES) {
        return true;
    }
    const bool playing = change.cbPlayFlag != 0;
    // The game hears only of real changes: a repeated flag for its table is stored again but not
    // reported.
    const bool changed = state.bPlayFlags[change.wTableID] != playing;
    state.bPlayFlags[change.wTableID] = playing;
    if (changed && change.wTableID == state.MeTable()) {
        if (CRoomGameSink* game = host.GameSink()) {
            game->OnRoomTablePlay(playing);
        }
    }
    return true;
}

bool OnMainMatch(CRoomHost& host, tagRoomState& state, uint16_t sub, const void* data, size_t size) {
    tagRoomMatchData& match = state.Match;
    switch (sub) {
        case ROOM_MATCH_SIGNUP_INFO:
            // The bHas flags tell a record that arrived from one that is still at its defaults. A
            // later message replaces the whole record, so fields missing from a shorter one become
            // 0.
            match.bHasSignup = true;
            match.Signup = ReadRecord<CMD_GR_MatchSignupInfo>(data, size);
            break;
        case ROOM_MATCH_AWARD_LINES:
            match.bHasAwardLines = true;
            match.AwardLines = ReadRecord<CMD_GR_MatchAwardLines>(data, size);
            break;
        case ROOM_MATCH_STATE:
            match.wMatchState = ReadRecord<CMD_GR_MatchState>(data, size).wMatchState;
            break;
        case ROOM_MATCH_RESULT_AWARDS:
            match.bHasResult = true;
            match.Result = ReadRecord<CMD_GR_MatchResutAwards>(data, size);
            break;
        case ROOM_MATCH_REWARD_TABLE:
            match.bHasRewardTable = true;
            match.RewardTable = ReadRecord<CMD_GR_MatchRewardTable>(data, size);
            break;
        case ROOM_MATCH_MY_RANK:
            match.lMyRank = ReadRecord<CMD_GR_MatchMyRank>(data, size).lMyRank;
            break;
        default:
            // An unknown sub number counts as handled, but the host is not told because nothing
            // was stored.
            return true;
    }
    // The host gets only the sub number and finds the data in the state, so this call must follow
    // the store.
    host.OnMatchMessage(sub);
    return true;
}

bool OnSystemMessage(CRoomHost& host, const CGlobalUnits& units, const void* data, size_t size) {
    uint16_t flags = 0;
    std::memcpy(&flags, data, sizeof(flags));
    const std::string text = StripRoomMarkers(RoomMessageText(data, size, CMD_GR_SystemMessage::kTextOffset));
    // In restricted mode the line is kept out of the list, but the closing flags below still work.
    // A message can carry both kinds of flag and then is listed and also ends the visit.
    if ((flags & ROOM_SMT_LIST) != 0 && !text.empty() && units.m_bRestrictedMode == 0) {
        host.AddRoomMessage(text);
    }
    if ((flags & (ROOM_SMT_CLOSE_ROOM | ROOM_SMT_CLOSE_LINK)) != 0) {
        // The server is told of the leaving before the return to the lobby, while the room is
        // still open.
        host.SendLeftGamePacket();
        host.ReturnToLobby(kQuitWithText, text);
    }
    return true;
}

bool OnServerOnline(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t total = 0;
    // Only whole entries are added, so trailing bytes shorter than an entry are ignored. The sum
    // is only logged.
    for (size_t at = 0; at + sizeof(CMD_GR_KindOnline) <= size; at += sizeof(CMD_GR_KindOnline)) {
        CMD_GR_KindOnline entry;
        std::memcpy(&entry, bytes + at, sizeof(entry));
        total += entry.dwOnLineCount;
    }
    ENG_LOGD(kTag, "online in the kinds: %llu", static_cast<unsigned long long>(total));
    return true;
}

bool OnGameMessage(CRoomHost& host, uint16_t main, uint16_t sub, const void* data, size_t size) {
    // The size is checked before it is narrowed to the 16 bits the sink takes.
    if (size > ROOM_GAME_PAYLOAD_MAX) {
        LogDropped("OnSocketMainGameFrame", main, sub, size);
        return false;
    }
    CRoomGameSink* game = host.GameSink();
    if (game == nullptr) {
        // Without a sink the message is dropped but still counts as handled, so the caller does
        // not see it as a failure.
        return true;
    }
    return game->OnRoomGameMessage(main, sub, size > 0 ? data : nullptr, static_cast<uint16_t>(size));
}

}  // namespace

std::string RoomFieldText(const void* field, size_t capacity) {
    const char* text = static_cast<const char*>(field);
    // strnlen stops at the capacity, so a field filled to its last byte needs no NUL. The bytes
    // are returned in their own encoding.
    return std::string(text, strnlen(text, capacity));
}

std::string RoomMessageText(const void* data, size_t size, size_t offset) {
    // An offset at or past the end gives an empty text. The test also keeps size - offset below
    // from wrapping round.
    if (data == nullptr || offset >= size) {
        return std::string();
    }
    const std::string gb = RoomFieldText(static_cast<const char*>(data) + offset, size - offset);
    return a2u(gb.c_str());
}

std::string StripRoomMarkers(std::string textUtf8) {
    // The first marker decides: a text without it is returned unchanged, even if it contains
    // another of the markers.
    if (textUtf8.find(ROOM_MARKERS[0]) == std::string::npos) {
        return textUtf8;
    }
    for (const char* marker : ROOM_MARKERS) {
        CUtilexTools::checkString(textUtf8, marker);
    }
    return textUtf8;
}

CMD_GR_RequestLogon BuildRoomLogon(const CGlobalUnits& units) {
    CMD_GR_RequestLogon logon;
    std::memset(&logon, 0, sizeof(logon));
    logon.dwRoomLogonWord = units.m_dwRoomLogonWord;
    logon.dwUserID = static_cast<uint32_t>(units.m_dwUserID);
    // One byte less than the field is copied, so the zeroed last byte always ends the password.
    std::memcpy(logon.szPassword, units.m_szPassword, sizeof(logon.szPassword) - 1);
    logon.wDeviceWord = ROOM_LOGON_DEVICE_WORD;
    return logon;
}

CMD_GR_RequestSitDown BuildSitDown(uint16_t table, uint16_t chair, const char* password, uint16_t* size) {
    CMD_GR_RequestSitDown sit;
    std::memset(&sit, 0, sizeof(sit));
    sit.wTableID = table;
    sit.wChairID = chair;
    // A null password counts as empty. A longer one is cut to leave the last byte of the field as
    // NUL.
    const size_t length = password != nullptr ? strnlen(password, sizeof(sit.szTablePass) - 1) : 0;
    if (length > 0) {
        std::memcpy(sit.szTablePass, password, length);
    }
    sit.cbPassLen = static_cast<uint8_t>(length);
    // Only the used part of the password is to be sent: 6 characters give kFixedSize + 6 and no
    // password gives kFixedSize. The NUL is not counted.
    if (size != nullptr) {
        *size = static_cast<uint16_t>(CMD_GR_RequestSitDown::kFixedSize + length);
    }
    return sit;
}

tagUserData ReadUserCome(const void* data, size_t size, bool isMe, bool hide) {
    const auto head = ReadRecord<CMD_GR_UserComeHead>(data, size);
    tagUserData user;
    std::memset(&user, 0, sizeof(user));
    // The id, place, status, right and score are filled in for hidden users too, since the list,
    // the table view and the game work with them.
    user.dwUserID = head.dwUserID;
    user.wTableID = head.wTableID;
    user.wChairID = head.wChairID;
    user.cbUserStatus = head.cbUserStatus;
    user.dwUserRight = head.dwUserRight;
    user.dwReserved3[0] = head.dwReserved24;
    user.cbReserved4 = head.cbReserved28;
    user.lScore = head.UserScore.lScore;
    // The player's own record is never hidden, whatever the room option says.
    const bool hidden = hide && !isMe;
    if (!hidden) {
        user.wFaceID = head.wFaceID;
        user.dwGameID = head.dwGameID;
        user.dwReserved1 = head.dwReserved12;
        user.dwReserved2 = head.dwReserved20;
        user.dwReserved3[1] = head.dwReserved76;
        user.cbMemberOrder = head.cbMemberOrder;
        user.cbPrivilegeLevel = head.cbPrivilegeLevel;
        user.lReserved5 = head.UserScore.lWord1;
        user.lBankScore = head.UserScore.lBankScore;
        std::memcpy(user.lScoreWords, head.UserScore.lWords3to6, sizeof(user.lScoreWords));
        user.lExperience = head.UserScore.lExperience;
        user.lTickets = head.UserScore.lTickets;
    } else {
        // The placeholder is converted from UTF-8 because nicknames are kept in the server's
        // encoding. At most one byte less than the field is copied, and the zeroed rest ends it.
        const std::string placeholder = u2a(ROOM_TEXT_HIDDEN_NICKNAME);
        std::memcpy(user.szNickName, placeholder.data(),
                    std::min(placeholder.size(), sizeof(user.szNickName) - 1));
    }
    if (data == nullptr || size <= sizeof(CMD_GR_UserComeHead)) {
        return user;
    }
    // The packet helper takes a 16-bit size, so a longer tail is capped at 65535 instead of
    // wrapping to a small number.
    const size_t itemsSize = std::min<size_t>(size - sizeof(CMD_GR_UserComeHead), 0xFFFF);
    CRecvPacketHelper items(static_cast<const uint8_t*>(data) + sizeof(CMD_GR_UserComeHead),
                            static_cast<uint16_t>(itemsSize));
    for (;;) {
        tagDataDescribe describe{};
        const void* item = items.GetData(describe);
        // The end marker is tested before the null item: it ends the loop, while an item without
        // data is only skipped.
        if (describe.wDataDescribe == DESC_END) {
            break;
        }
        if (item == nullptr) {
            continue;
        }
        switch (describe.wDataDescribe) {
            case DESC_NICKNAME:
                if (!hidden) {
                    TakeItem(user.szNickName, sizeof(user.szNickName), item, describe.wDataSize);
                }
                break;
            case DESC_TEXT_9:
                if (!hidden) {
                    TakeItem(user.szText9, sizeof(user.szText9), item, describe.wDataSize);
                }
                break;
            case DESC_TEXT_301:
                if (!hidden) {
                    TakeItem(user.szText301, sizeof(user.szText301), item, describe.wDataSize);
                }
                break;
            case DESC_FACE_URL:
                // The face URL is taken for hidden users as well, unlike the nickname and the
                // other texts.
                TakeItem(user.szCustomFaceURL, sizeof(user.szCustomFaceURL), item, describe.wDataSize);
                break;
            default:
                break;
        }
    }
    return user;
}

bool HandleRoomMessage(CRoomHost& host, tagRoomState& state, CGlobalUnits& units, uint16_t main, uint16_t sub,
                       const void* data, size_t size) {
    // Game messages skip the size table, as their layouts belong to the game. OnGameMessage checks
    // only the upper limit.
    if (main == ROOM_MAIN_GAME || main == ROOM_MAIN_FRAME || main == ROOM_MAIN_GAME_EXTRA) {
        return OnGameMessage(host, main, sub, data, size);
    }
    // The handlers below run only for a main and sub pair that has a row in the size table. A new
    // message therefore needs a row there as well as a case here.
    const RoomSizeRow* row = FindRoomSizeRule(main, sub);
    if (row == nullptr) {
        return false;
    }
    // A null pointer with a size above 0 is turned down here, so the handlers may read the payload
    // up to the given size.
    if (!RoomSizePasses(*row, size) || (size > 0 && data == nullptr)) {
        LogDropped("OnSocketRead", main, sub, size);
        return false;
    }
    switch (main) {
        case ROOM_MAIN_LOGON:
            return OnMainLogon(host, state, units, sub, data, size);
        case ROOM_MAIN_USER:
            return OnMainUser(host, state, units, sub, data, size);
        case ROOM_MAIN_INFO:
            if (sub == ROOM_INFO_SERVER) {
                return OnRoomOption(host, state, data, size);
            }
            // Any other sub number of this main that has a size row is treated as the room title.
            host.OnRoomTitle();
            return true;
        case ROOM_MAIN_STATUS:
            return sub == ROOM_STATUS_TABLE_INFO ? OnTablePlayInfo(state, data, size)
                                                 : OnTableStatus(host, state, data, size);
        case ROOM_MAIN_MATCH:
            return OnMainMatch(host, state, sub, data, size);
        case ROOM_MAIN_SYSTEM:
            return sub == ROOM_SYSTEM_MESSAGE ? OnSystemMessage(host, units, data, size) : true;
        case ROOM_MAIN_SERVER_INFO:
            return OnServerOnline(data, size);
        default:
            return true;
    }
}
