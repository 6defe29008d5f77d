// CClientUserManager: the players of the room, one tagUserData each. Records
// that leave go to a free list and are reused by later arrivals, so a
// record's address stays valid while its player is in the room; the room
// scene, the table display and the game frame keep pointers to them. The
// manager owns every record. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint16_t INVALID_TABLE = 0xFFFF;
inline constexpr uint16_t INVALID_CHAIR = 0xFFFF;
inline constexpr uint8_t US_LOOKON_PLACE = 4;  // placed at a chair, not taking part
inline constexpr uint32_t USER_RIGHT_MATCH_SIGNED_UP = 0x10000000;

// One player of the room.
struct tagUserData {
    uint16_t wFaceID;
    uint32_t dwReserved1;  // carried to the game
    uint32_t dwUserID;
    uint32_t dwReserved2;  // carried to the game
    uint32_t dwGameID;
    uint32_t dwUserRight;
    uint32_t dwReserved3[2];  // carried to the game
    char szNickName[32];      // GB2312
    char szText301[32];       // tagged item 301
    char szText9[32];         // tagged item 9
    uint8_t cbReserved4;      // carried to the game
    uint8_t cbMemberOrder;
    uint8_t cbPrivilegeLevel;
    int32_t lBankScore;
    int32_t lReserved5;  // carried to the game
    int32_t lScore;
    int32_t lScoreWords[4];  // score block words 3..6, carried to the game
    int32_t lExperience;
    int32_t lTickets;
    uint16_t wTableID;  // INVALID_TABLE for none
    uint16_t wChairID;
    uint8_t cbUserStatus;
    uint8_t cbByte304;  // tagged item 304, handed to the game
    uint8_t cbGameReserved[134];
    char szCustomFaceURL[256];  // tagged item 11
};
static_assert(sizeof(tagUserData) == 564);
static_assert(offsetof(tagUserData, dwUserID) == 8);
static_assert(offsetof(tagUserData, dwGameID) == 16);
static_assert(offsetof(tagUserData, szNickName) == 32);
static_assert(offsetof(tagUserData, cbMemberOrder) == 129);
static_assert(offsetof(tagUserData, lBankScore) == 132);
static_assert(offsetof(tagUserData, lScore) == 140);
static_assert(offsetof(tagUserData, lExperience) == 160);
static_assert(offsetof(tagUserData, wTableID) == 168);
static_assert(offsetof(tagUserData, cbUserStatus) == 172);
static_assert(offsetof(tagUserData, szCustomFaceURL) == 308);

// The score block inside the room's user records: nine words.
struct tagUserScore {
    int32_t lScore;         // word 0
    int32_t lWord1;         // word 1
    int32_t lBankScore;     // word 2
    int32_t lWords3to6[4];  // words 3..6
    int32_t lExperience;    // word 7
    int32_t lTickets;       // word 8
};
static_assert(sizeof(tagUserScore) == 36);
static_assert(offsetof(tagUserScore, lExperience) == 28);

struct tagUserStatus {
    uint16_t wTableID;
    uint16_t wChairID;
    uint8_t cbUserStatus;
};
static_assert(sizeof(tagUserStatus) == 6);

class CClientUserManager {
public:
    CClientUserManager() = default;
    virtual ~CClientUserManager();
    CClientUserManager(const CClientUserManager&) = delete;
    CClientUserManager& operator=(const CClientUserManager&) = delete;

    // Copies the record into the last freed one (or a new one) and lists it.
    tagUserData* ActiveUserItem(const tagUserData& user);
    // Moves the record to the free list; false when it is not active.
    bool DeleteUserItem(tagUserData* user);

    tagUserData* SearchUserByUserID(unsigned long userID) const;
    tagUserData* SearchUserByGameID(unsigned long gameID) const;
    // The active record at that position, or null past the end.
    tagUserData* EnumUserItem(uint16_t index) const;
    size_t GetActiveUserCount() const { return m_UserItemActive.size(); }

    // Score words 0, 3..6, 7 and 8; words 1 and 2 are the room's to store.
    // False for a null record or block.
    bool UpdateUserItemScore(tagUserData* user, const tagUserScore* score);
    // Table, chair and status. False for a null record or status.
    bool UpdateUserItemStatus(tagUserData* user, const tagUserStatus* status);

private:
    std::vector<tagUserData*> m_UserItemActive;
    std::vector<tagUserData*> m_UserItemStorage;
};
