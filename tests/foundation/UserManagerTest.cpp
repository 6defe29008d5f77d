/*
 * Tests CClientUserManager, which copies arriving users into records of its own and hands out
 * pointers to them. Those pointers serve as the key for updates and deletion, and searches and
 * enumeration return the same ones. A deleted record goes to a free list and is handed out again
 * to a later arrival, so the tests compare addresses to see which record was reused. The update
 * tests check which fields a score or status block may change and that a null block is refused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Common/UserManager.h"
#include "engine/base/Log.h"

namespace {

tagUserData User(uint32_t userID, uint32_t gameID) {
    tagUserData u{};
    u.dwUserID = userID;
    u.dwGameID = gameID;
    u.wTableID = INVALID_TABLE;
    u.wChairID = INVALID_CHAIR;
    std::snprintf(u.szNickName, sizeof(u.szNickName), "p%u", userID);
    // Fills the field up to its last byte, which stays 0 from the initialisation above, so a copy
    // that stops short of the full length shows up in the memcmp.
    std::memset(u.szCustomFaceURL, 'u', sizeof(u.szCustomFaceURL) - 1);
    return u;
}

TEST(ClientUserManager, ActivatesCopiesAndFinds) {
    CClientUserManager m;
    const tagUserData a = User(11, 1011);
    const tagUserData b = User(12, 1012);
    tagUserData* pa = m.ActiveUserItem(a);
    tagUserData* pb = m.ActiveUserItem(b);
    ASSERT_NE(pa, nullptr);
    EXPECT_NE(pa, &a);
    EXPECT_EQ(0, std::memcmp(pa, &a, sizeof(tagUserData)));
    EXPECT_EQ(m.SearchUserByUserID(12), pb);
    EXPECT_EQ(m.SearchUserByGameID(1011), pa);
    // 1011 is a valid game ID but not a user ID; the two searches must not mix their keys.
    EXPECT_EQ(m.SearchUserByUserID(1011), nullptr);
    EXPECT_EQ(m.SearchUserByGameID(99), nullptr);
    EXPECT_EQ(m.EnumUserItem(0), pa);
    EXPECT_EQ(m.EnumUserItem(1), pb);
    EXPECT_EQ(m.EnumUserItem(2), nullptr);
}

TEST(ClientUserManager, LeaveThenArrivalReusesTheLastFreedRecord) {
    CClientUserManager m;
    tagUserData* p1 = m.ActiveUserItem(User(1, 101));
    tagUserData* p2 = m.ActiveUserItem(User(2, 102));
    tagUserData* p3 = m.ActiveUserItem(User(3, 103));
    ASSERT_TRUE(m.DeleteUserItem(p1));
    ASSERT_TRUE(m.DeleteUserItem(p2));
    // Order of the rest is kept.
    EXPECT_EQ(m.EnumUserItem(0), p3);
    EXPECT_EQ(m.GetActiveUserCount(), 1u);
    EXPECT_EQ(m.SearchUserByUserID(1), nullptr);

    tagUserData* p4 = m.ActiveUserItem(User(4, 104));
    // Records 1 and 2 were freed in that order, so user 4 gets p2 and user 5 gets p1. In the
    // enumeration, though, both line up behind p3: reuse of a record does not bring back its old
    // place.
    EXPECT_EQ(p4, p2);  // last freed first
    EXPECT_EQ(p4->dwUserID, 4u);
    EXPECT_STREQ(p4->szNickName, "p4");
    tagUserData* p5 = m.ActiveUserItem(User(5, 105));
    EXPECT_EQ(p5, p1);
    EXPECT_EQ(m.EnumUserItem(1), p4);
    EXPECT_EQ(m.EnumUserItem(2), p5);
}

TEST(ClientUserManager, DeletingARecordThatIsNotActiveChangesNothing) {
    CClientUserManager m;
    tagUserData* p1 = m.ActiveUserItem(User(1, 101));
    tagUserData outside = User(9, 109);
    EXPECT_FALSE(m.DeleteUserItem(&outside));
    EXPECT_FALSE(m.DeleteUserItem(nullptr));
    ASSERT_TRUE(m.DeleteUserItem(p1));
    // If this were accepted, the record would be on the free list twice and the two arrivals below
    // would share it.
    EXPECT_FALSE(m.DeleteUserItem(p1));  // already freed
    EXPECT_EQ(m.GetActiveUserCount(), 0u);
    // Only one record is on the free list: two arrivals get two records.
    tagUserData* a = m.ActiveUserItem(User(2, 102));
    tagUserData* b = m.ActiveUserItem(User(3, 103));
    EXPECT_EQ(a, p1);
    EXPECT_NE(b, p1);
}

TEST(ClientUserManager, ScoreUpdateCopiesItsWordsOnly) {
    CClientUserManager m;
    tagUserData seed = User(1, 101);
    // The score block has no word for these two. They are set beforehand to show that the update
    // leaves them alone instead of overwriting the whole record.
    seed.lBankScore = 555;
    seed.lReserved5 = 666;
    tagUserData* p = m.ActiveUserItem(seed);
    // The values all differ, so words copied to the wrong field are noticed.
    const tagUserScore score{100, 200, 300, {400, 500, 600, 700}, 800, 900};
    ASSERT_TRUE(m.UpdateUserItemScore(p, &score));

    struct Field {
        const char* name;
        int32_t actual;
        int32_t expected;
    };
    const Field fields[] = {
        {"lScore", p->lScore, 100},
        {"lScoreWords[0]", p->lScoreWords[0], 400},
        {"lScoreWords[1]", p->lScoreWords[1], 500},
        {"lScoreWords[2]", p->lScoreWords[2], 600},
        {"lScoreWords[3]", p->lScoreWords[3], 700},
        {"lExperience", p->lExperience, 800},
        {"lTickets", p->lTickets, 900},
        {"lBankScore (room's own)", p->lBankScore, 555},
        {"lReserved5 (room's own)", p->lReserved5, 666},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(f.actual, f.expected) << f.name;
    }
}

TEST(ClientUserManager, NullScoreBlockFailsAndLeavesTheRecord) {
    CClientUserManager m;
    tagUserData* p = m.ActiveUserItem(User(1, 101));
    // Must be a copy: p points at the manager's live record and would change along with it.
    const tagUserData before = *p;
    eng::LogCapture log;
    EXPECT_FALSE(m.UpdateUserItemScore(p, nullptr));
    EXPECT_EQ(0, std::memcmp(p, &before, sizeof(tagUserData)));
    EXPECT_TRUE(log.contains("Common/UserManager", eng::LogLevel::Error));
}

TEST(ClientUserManager, StatusUpdate) {
    CClientUserManager m;
    tagUserData* p = m.ActiveUserItem(User(1, 101));
    const tagUserStatus status{7, 2, 5};
    EXPECT_TRUE(m.UpdateUserItemStatus(p, &status));
    EXPECT_EQ(p->wTableID, 7);
    EXPECT_EQ(p->wChairID, 2);
    EXPECT_EQ(p->cbUserStatus, 5);
    EXPECT_FALSE(m.UpdateUserItemStatus(p, nullptr));
}

}  // namespace
