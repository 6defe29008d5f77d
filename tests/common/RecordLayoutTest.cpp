// Sizes and key offsets of the records the client state keeps. They are fixed
// at compile time too; this table names them for a reader of the test log.
#include <gtest/gtest.h>

#include <cstddef>

#include "GlobalDef/StateRecords.h"

namespace {

// One row of the table: a label for the log, the value the compiler gives and the value the record
// must have.
struct Layout {
    const char* name;
    size_t actual;
    size_t expected;
};

// The type is turned into text for the label, so a failure names the record without a second
// spelling to keep in step.
#define SIZE_OF(T, n)    \
    Layout {             \
#T, sizeof(T), n \
    }
// The two names and the "::" between them are adjacent literals that join into one label, such as
// "tagMobilePayItem::dwKind".
#define OFFSET_OF(T, f, n)            \
    Layout {                          \
#T "::" #f, offsetof(T, f), n \
    }

// Sizes alone would miss two fields of equal size changing places, which is why key offsets are
// listed too. A field added in the middle moves the offsets after it. The figures can be checked
// against each other: in CMD_GL_SendMsg_Result the last listed field starts at 188, which leaves
// four bytes up to the size of 192. A deliberate change to a record needs its rows here updated as
// well.
const Layout kLayouts[] = {
    SIZE_OF(tagClientSerial, 33),
    SIZE_OF(tagMobilePayItem, 48),
    OFFSET_OF(tagMobilePayItem, dwKind, 12),
    OFFSET_OF(tagMobilePayItem, szName, 16),
    SIZE_OF(CMD_GP_RequestCouldMsgResult, 600),
    OFFSET_OF(CMD_GP_RequestCouldMsgResult, dwMsgID, 4),
    OFFSET_OF(CMD_GP_RequestCouldMsgResult, dwMsgCount, 8),
    OFFSET_OF(CMD_GP_RequestCouldMsgResult, szTitle, 12),
    OFFSET_OF(CMD_GP_RequestCouldMsgResult, szContent, 62),
    OFFSET_OF(CMD_GP_RequestCouldMsgResult, dwReadFlag, 576),
    OFFSET_OF(CMD_GP_RequestCouldMsgResult, dwReserved, 580),
    OFFSET_OF(CMD_GP_RequestCouldMsgResult, wTime, 584),
    SIZE_OF(CMD_GP_ReqeustPayTypeResult, 84),
    OFFSET_OF(CMD_GP_ReqeustPayTypeResult, dwFirst, 4),
    OFFSET_OF(CMD_GP_ReqeustPayTypeResult, szPayTypeName, 20),
    SIZE_OF(CMD_GT_RequestPayListResult, 68),
    OFFSET_OF(CMD_GT_RequestPayListResult, fAmount, 20),
    OFFSET_OF(CMD_GT_RequestPayListResult, szProductName, 28),
    SIZE_OF(CMD_GT_RequestGoodsList, 92),
    OFFSET_OF(CMD_GT_RequestGoodsList, nGoodsKind, 8),
    OFFSET_OF(CMD_GT_RequestGoodsList, dwGoodsID, 12),
    OFFSET_OF(CMD_GT_RequestGoodsList, dwPrice, 24),
    OFFSET_OF(CMD_GT_RequestGoodsList, szGoodsName, 28),
    SIZE_OF(CMD_GT_RequestPayRecord, 136),
    OFFSET_OF(CMD_GT_RequestPayRecord, szOrderID, 72),
    SIZE_OF(CMD_GT_RequestMobileShareResult, 56),
    OFFSET_OF(CMD_GT_RequestMobileShareResult, cbEndFlag, 8),
    OFFSET_OF(CMD_GT_RequestMobileShareResult, dwFriendID, 12),
    OFFSET_OF(CMD_GT_RequestMobileShareResult, dwFriendLevel, 16),
    OFFSET_OF(CMD_GT_RequestMobileShareResult, dwRewardTickets, 20),
    OFFSET_OF(CMD_GT_RequestMobileShareResult, szFriendName, 24),
    SIZE_OF(CMD_GL_SendMsg_Result, 192),
    OFFSET_OF(CMD_GL_SendMsg_Result, szSendUser, 8),
    OFFSET_OF(CMD_GL_SendMsg_Result, szMessage, 40),
    OFFSET_OF(CMD_GL_SendMsg_Result, wTime, 168),
    OFFSET_OF(CMD_GL_SendMsg_Result, nShowCount, 184),
    OFFSET_OF(CMD_GL_SendMsg_Result, dwMsgKind, 188),
    SIZE_OF(tagGameAdInfo, 264),
    OFFSET_OF(tagGameAdInfo, dwAdID, 4),
    OFFSET_OF(tagGameAdInfo, szImageUrl, 8),
};

TEST(RecordLayout, SizesAndOffsets) {
    for (const Layout& l : kLayouts) {
        // A non-fatal check, so one run lists all the records that differ and not just the first.
        EXPECT_EQ(l.actual, l.expected) << l.name;
    }
}

}  // namespace
