// The client state: construction, the logon reset, the list releases and the
// invited-friend removal.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "Common/GlobalUnits.h"

namespace {

// Builds a zeroed row of any record type and puts the tag in its last four bytes, so it needs no
// field names. T must be plain data of at least four bytes, because the row is filled with memset
// and memcpy.
template <class T>
T* newRow(uint32_t tag) {
    T* row = new T();
    std::memset(row, 0, sizeof(T));
    std::memcpy(reinterpret_cast<char*>(row) + sizeof(T) - sizeof(tag), &tag, sizeof(tag));
    return row;
}

// Sets the two fields by which onDelMobileShareList picks a row.
CMD_GT_RequestMobileShareResult* newFriend(uint32_t id, uint32_t level) {
    auto* row = new CMD_GT_RequestMobileShareResult();
    std::memset(row, 0, sizeof(*row));
    row->dwFriendID = id;
    row->dwFriendLevel = level;
    return row;
}

// Fills every list the way a logon and a lobby visit would.
void fillAfterLogon(CGlobalUnits& units) {
    // The values from here on differ from those of a new object, so a test can tell a field that
    // was reset from one that was left alone.
    units.m_dwUserID = 42;
    std::strcpy(units.m_szAccounts, "player");
    std::strcpy(units.m_szRollText, "roll");
    units.m_nPayGiftCount = 3;
    units.m_bPayGiftTaken = 1;
    // Zero, because construction and the reset both set this flag to 1.
    units.m_bEnterForeground = 0;
    units.m_llHaoPinTime = 123456;
    units.m_bGuestAccount = 1;
    units.m_PayTypeArray.Add(newRow<CMD_GP_ReqeustPayTypeResult>(1));
    units.m_PayListArray.Add(newRow<CMD_GT_RequestPayListResult>(2));
    units.m_GoodsArray.Add(newRow<CMD_GT_RequestGoodsList>(3));
    units.m_PayRecordArray.Add(newRow<CMD_GT_RequestPayRecord>(4));
    units.m_MobileShareArray.Add(newFriend(7, 2));
    units.AddLobbyMsgList(newRow<CMD_GL_SendMsg_Result>(5));
    units.m_GameAdArray.Add(newRow<tagGameAdInfo>(6));
    // Cloud messages are stored by value, while the other lists filled here hold pointers to heap
    // rows.
    CMD_GP_RequestCouldMsgResult cloud{};
    cloud.dwMsgID = 99;
    units.m_CloudMsgArray.Add(cloud);
    units.m_nMobilePayItemCount = 1;
}

TEST(GlobalUnits, ConstructionDefaults) {
    // A local object keeps these checks apart from what other tests do to g_GlobalUnits.
    CGlobalUnits units;
    EXPECT_EQ(units.m_dwRoomLogonWord, 0x0009000Au);
    EXPECT_EQ(units.m_bFromSplash, 1);
    EXPECT_EQ(units.m_bEnterForeground, 1);
    EXPECT_EQ(units.m_pCurrentServer, nullptr);
    EXPECT_EQ(units.m_dwUserID, 0);
    EXPECT_EQ(units.m_llHaoPinTime, 0);
    EXPECT_STREQ(units.m_szPassword, "");
    EXPECT_EQ(units.m_bRestrictedMode, 0);
    EXPECT_EQ(units.m_nMobilePayItemCount, 0);
    EXPECT_EQ(units.m_LobbyMsgArray.GetCount(), 0);
    EXPECT_EQ(units.m_CloudMsgArray.GetCount(), 0);
    // The process-wide instance starts the same way.
    EXPECT_EQ(g_GlobalUnits.m_dwRoomLogonWord, 0x0009000Au);
    EXPECT_EQ(g_GlobalUnits.m_bFromSplash, 1);
}

// Fills a fresh state, resets it and fills it again. This pins both sides of the reset: what a new
// logon must clear and what has to outlive it.
TEST(GlobalUnits, SecondLogonDropsTheLobbyListsAndKeepsTheRest) {
    CGlobalUnits units;
    fillAfterLogon(units);
    ASSERT_TRUE(units.InitGlobalUnits());

    EXPECT_EQ(units.m_PayTypeArray.GetCount(), 0);
    EXPECT_EQ(units.m_PayListArray.GetCount(), 0);
    EXPECT_EQ(units.m_GoodsArray.GetCount(), 0);
    EXPECT_EQ(units.m_MobileShareArray.GetCount(), 0);
    EXPECT_EQ(units.m_LobbyMsgArray.GetCount(), 0);
    EXPECT_EQ(units.m_GameAdArray.GetCount(), 0);
    EXPECT_STREQ(units.m_szRollText, "");
    EXPECT_EQ(units.m_nPayGiftCount, 0);
    EXPECT_EQ(units.m_bPayGiftTaken, 0u);
    EXPECT_EQ(units.m_bEnterForeground, 1);
    EXPECT_EQ(units.m_llHaoPinTime, 0);

    // Survivors: the user record, flags, cloud messages, pay records, pay items.
    EXPECT_EQ(units.m_dwUserID, 42);
    EXPECT_STREQ(units.m_szAccounts, "player");
    EXPECT_EQ(units.m_bGuestAccount, 1);
    // Stops the test if the list is empty, since the next line reads its first element.
    ASSERT_EQ(units.m_CloudMsgArray.GetCount(), 1);
    EXPECT_EQ(units.m_CloudMsgArray.GetAt(0).dwMsgID, 99u);
    EXPECT_EQ(units.m_PayRecordArray.GetCount(), 1);
    EXPECT_EQ(units.m_nMobilePayItemCount, 1);

    // The lists fill again after the reset.
    fillAfterLogon(units);
    // The lobby list was emptied, so one new row makes 1. The pay records were kept, so the old
    // row and the new one make 2.
    EXPECT_EQ(units.m_LobbyMsgArray.GetCount(), 1);
    EXPECT_EQ(units.m_PayRecordArray.GetCount(), 2);
}

// Empty slots on both sides of a real row check that the release passes over nulls and still
// reaches the row between them.
TEST(GlobalUnits, ReleasingListsWithNullSlots) {
    CGlobalUnits units;
    units.m_GoodsArray.Add(nullptr);
    units.m_GoodsArray.Add(newRow<CMD_GT_RequestGoodsList>(1));
    units.m_GoodsArray.Add(nullptr);
    // The release empties the list but keeps its storage, so this figure must be the same
    // afterwards.
    const int capacity = units.m_GoodsArray.GetAllocCount();
    units.OnReleaseGoodsList();
    EXPECT_EQ(units.m_GoodsArray.GetCount(), 0);
    EXPECT_EQ(units.m_GoodsArray.GetAllocCount(), capacity);
    units.OnReleaseGoodsList();  // twice is fine
    // This list was never filled; releasing it must work as well.
    units.OnReleasePayRecordList();
}

// A null is dropped at the door and takes no slot. A real row is stored as the pointer itself, not
// as a copy.
TEST(GlobalUnits, AddLobbyMsgIgnoresNull) {
    CGlobalUnits units;
    units.AddLobbyMsgList(nullptr);
    EXPECT_EQ(units.m_LobbyMsgArray.GetCount(), 0);
    auto* horn = newRow<CMD_GL_SendMsg_Result>(1);
    units.AddLobbyMsgList(horn);
    ASSERT_EQ(units.m_LobbyMsgArray.GetCount(), 1);
    EXPECT_EQ(units.m_LobbyMsgArray.GetAt(0), horn);
}

// Both id and level must match, and one call removes a single row. The list holds 8/3 twice, so
// deleting 8/3 leaves two rows, with 7 still first.
TEST(GlobalUnits, DeleteInvitedFriendByIdAndLevel) {
    const struct {
        unsigned long id;
        unsigned long level;
        int left;
        uint32_t firstId;
    } cases[] = {
        {8, 3, 2, 7},    // the middle row goes
        {7, 2, 2, 8},    // the first row goes
        {8, 2, 3, 7},    // the id matches but the level does not
        {100, 1, 3, 7},  // no match: nothing changes
    };
    for (const auto& c : cases) {
        // A new state for each case, so one removal does not affect the next.
        CGlobalUnits units;
        units.m_MobileShareArray.Add(newFriend(7, 2));
        units.m_MobileShareArray.Add(newFriend(8, 3));
        units.m_MobileShareArray.Add(newFriend(8, 3));
        units.onDelMobileShareList(12345, c.id, c.level);
        ASSERT_EQ(units.m_MobileShareArray.GetCount(), c.left) << c.id << "/" << c.level;
        EXPECT_EQ(units.m_MobileShareArray.GetAt(0)->dwFriendID, c.firstId);
    }
}

TEST(GlobalUnits, MobilePayItemsByKind) {
    CGlobalUnits units;
    // Passing true selects kind 0, at indexes 0 and 2; passing false selects kind 1, at 1, 3 and
    // 4. With a count of 4, index 4 falls away and each kind has two items.
    const uint32_t kinds[] = {0, 1, 0, 1, 1};
    for (int i = 0; i < 5; ++i) {
        units.m_MobilePayItem[i].dwKind = kinds[i];
        units.m_MobilePayItem[i].dwItem[0] = static_cast<uint32_t>(100 + i);
    }
    units.m_nMobilePayItemCount = 4;  // the fifth is not used
    EXPECT_EQ(units.GetMobilePayItemCount(true), 2);
    EXPECT_EQ(units.GetMobilePayItemCount(false), 2);
    // The index counts within one kind, from zero: item 1 of kind 0 is at index 2, so it holds
    // 102, and item 1 of kind 1 is at index 3, so it holds 103. Asking for a third item of kind 1
    // gives a zeroed one.
    EXPECT_EQ(units.getMobilePayItem(1, true).dwItem[0], 102u);
    EXPECT_EQ(units.getMobilePayItem(1, false).dwItem[0], 103u);
    EXPECT_EQ(units.getMobilePayItem(2, false).dwItem[0], 0u);
    // A count beyond the array (as a broken reply could set) stays inside it.
    units.m_nMobilePayItemCount = 5000;
    // The count is limited to the array, so index 4 is now included and kind 1 has three items. A
    // negative count is treated as none.
    EXPECT_EQ(units.GetMobilePayItemCount(false), 3);
    units.m_nMobilePayItemCount = -4;
    EXPECT_EQ(units.GetMobilePayItemCount(true), 0);
}

// The call hands back the pointer it was given and leaves the text in the buffer as it was.
TEST(GlobalUnits, PhoneNumberReturnsItsArgument) {
    char buffer[16] = "keep";
    EXPECT_EQ(g_GlobalUnits.GetPhoneNumber(buffer), buffer);
    EXPECT_STREQ(buffer, "keep");
}

}  // namespace
