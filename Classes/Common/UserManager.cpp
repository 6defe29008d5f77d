/*
 * Keeps the room's player records in two lists, active and free. Arrivals are copied into a record
 * that joins the active list, departures move the record to the free list, and the searches and
 * updates work on the record in place.
 */
#include "Common/UserManager.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"

namespace {

constexpr const char* kTag = "Common/UserManager";

void LogAssert(const char* function, int line, const char* what) {
    eng::logPrint(eng::LogLevel::Error, kTag, "assertion failed: %s (Common/UserManager %s:%d)", what,
                  function, line);
}

// The first active user the rule accepts; null entries are reported for the
// caller and passed over.
template <class Match>
tagUserData* FindActive(const std::vector<tagUserData*>& active, const char* caller, int line, Match match) {
    for (tagUserData* user : active) {
        if (user == nullptr) {
            LogAssert(caller, line, "null entry in the active list");
            continue;
        }
        if (match(*user)) {
            return user;
        }
    }
    return nullptr;
}

}  // namespace

// A record is in one list at a time, so freeing both lists deletes each record once.
CClientUserManager::~CClientUserManager() {
    for (tagUserData* user : m_UserItemActive) {
        delete user;
    }
    for (tagUserData* user : m_UserItemStorage) {
        delete user;
    }
}

tagUserData* CClientUserManager::ActiveUserItem(const tagUserData& user) {
    tagUserData* record = nullptr;
    if (!m_UserItemStorage.empty()) {
        record = m_UserItemStorage.back();
        m_UserItemStorage.pop_back();
    } else {
        record = new tagUserData;
    }
    // Overwrites the whole record, so nothing of the player who used it before remains. This
    // relies on tagUserData staying plain data without owning members.
    std::memcpy(record, &user, sizeof(tagUserData));
    m_UserItemActive.push_back(record);
    return record;
}

bool CClientUserManager::DeleteUserItem(tagUserData* user) {
    for (auto it = m_UserItemActive.begin(); it != m_UserItemActive.end(); ++it) {
        if (*it == nullptr) {
            LogAssert("DeleteUserItem", __LINE__, "null entry in the active list");
            continue;
        }
        // Matches by address, not by user id. Null entries were passed over above, so a null
        // argument returns false.
        if (*it == user) {
            // Erasing invalidates the iterator, hence the immediate return. Later records move
            // down one place, so with three active users, removing index 0 turns index 1 into
            // index 0 for EnumUserItem.
            m_UserItemActive.erase(it);
            // The contents stay as they were until reuse. The last record freed is the first
            // handed out again, so an old pointer may soon show another player.
            m_UserItemStorage.push_back(user);
            return true;
        }
    }
    return false;
}

tagUserData* CClientUserManager::SearchUserByUserID(unsigned long userID) const {
    return FindActive(m_UserItemActive, "SearchUserByUserID", __LINE__,
                      [userID](const tagUserData& user) { return user.dwUserID == userID; });
}

tagUserData* CClientUserManager::SearchUserByGameID(unsigned long gameID) const {
    return FindActive(m_UserItemActive, "SearchUserByGameID", __LINE__,
                      [gameID](const tagUserData& user) { return user.dwGameID == gameID; });
}

tagUserData* CClientUserManager::EnumUserItem(uint16_t index) const {
    return index < m_UserItemActive.size() ? m_UserItemActive[index] : nullptr;
}

bool CClientUserManager::UpdateUserItemScore(tagUserData* user, const tagUserScore* score) {
    if (score == nullptr || user == nullptr) {
        LogAssert("UpdateUserItemScore", __LINE__, "no record or no score block");
        return false;
    }
    user->lScore = score->lScore;
    // Both arrays hold four words, so the copy fills lScoreWords exactly.
    std::copy(std::begin(score->lWords3to6), std::end(score->lWords3to6), std::begin(user->lScoreWords));
    user->lExperience = score->lExperience;
    user->lTickets = score->lTickets;
    return true;
}

bool CClientUserManager::UpdateUserItemStatus(tagUserData* user, const tagUserStatus* status) {
    if (user == nullptr || status == nullptr) {
        LogAssert("UpdateUserItemStatus", __LINE__, "no record or no status");
        return false;
    }
    user->wTableID = status->wTableID;
    user->wChairID = status->wChairID;
    user->cbUserStatus = status->cbUserStatus;
    return true;
}
