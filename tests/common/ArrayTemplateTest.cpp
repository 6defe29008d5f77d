/*
 * Checks how CArrayTemplate keeps its count and its allocated capacity apart while elements are
 * added, cut and removed. The tests fill arrays through append, which grows the count by one with
 * SetSize and then writes the new slot, and compare the used part through contents. GetData lets
 * them look at slots beyond the count, where SetSize and RemoveAll leave zeros but RemoveAt leaves
 * old values. Calls with bad arguments must leave the array as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Common/ArrayTemplate.h"
#include "engine/base/Log.h"

namespace {

using IntArray = CArrayTemplate<int>;

// A failed ASSERT leaves only this helper: the write is skipped, but the calling test goes on.
void append(IntArray& a, int value) {
    const int count = a.GetCount();
    ASSERT_TRUE(a.SetSize(count + 1));
    a.GetAt(count) = value;
}

std::vector<int> contents(const IntArray& a) {
    std::vector<int> out;
    for (int i = 0; i < a.GetCount(); ++i) {
        out.push_back(a.GetAt(i));
    }
    return out;
}

TEST(ArrayTemplate, AutomaticGrowthSteps) {
    // After each append: the capacity the automatic step gives.
    const struct {
        int appends;
        int alloc;
    } cases[] = {{1, 5}, {5, 5}, {6, 10}, {10, 10}, {11, 15}};
    // A growth allocates the requested count plus a step, here the minimum of 4: the first append
    // gives 1 + 4 = 5, the sixth 6 + 4 = 10 and the eleventh 11 + 4 = 15. The appends between them
    // fit and leave the capacity alone.
    for (const auto& c : cases) {
        IntArray a;
        for (int i = 0; i < c.appends; ++i) {
            append(a, i);
        }
        EXPECT_EQ(a.GetCount(), c.appends);
        EXPECT_EQ(a.GetAllocCount(), c.alloc) << c.appends << " appends";
    }
}

TEST(ArrayTemplate, StepIsAnEighthClampedTo1024) {
    IntArray a;
    ASSERT_TRUE(a.SetSize(8200));
    const int before = a.GetAllocCount();
    // One more than the capacity forces a growth. An eighth of the 8200 used is 1025, which is
    // clamped to 1024.
    ASSERT_TRUE(a.SetSize(before + 1));
    EXPECT_EQ(a.GetAllocCount(), before + 1 + 1024);

    // From empty the step is 4; with 100 used it is 100 / 8 = 12.
    IntArray mid;
    ASSERT_TRUE(mid.SetSize(100));
    EXPECT_EQ(mid.GetAllocCount(), 104);
    // 105 no longer fits into 104, so the array grows to 105 + 12 = 117.
    ASSERT_TRUE(mid.SetSize(105));
    EXPECT_EQ(mid.GetAllocCount(), 117);
}

TEST(ArrayTemplate, FixedGrowStepIsUsed) {
    IntArray a;
    a.SetGrowStep(50);
    append(a, 1);
    // The fixed step replaces the automatic one: 1 + 50.
    EXPECT_EQ(a.GetAllocCount(), 51);
}

TEST(ArrayTemplate, GrowthKeepsElementsAndZeroFillsTheRest) {
    IntArray a;
    for (int i = 1; i <= 7; ++i) {
        append(a, i * 11);
    }
    EXPECT_EQ(contents(a), (std::vector<int>{11, 22, 33, 44, 55, 66, 77}));
    // Seven elements sit in a capacity of 10, so this looks at slots 7 to 9.
    for (int i = a.GetCount(); i < a.GetAllocCount(); ++i) {
        EXPECT_EQ(a.GetData()[i], 0) << "slot " << i;
    }
}

TEST(ArrayTemplate, SetSizeShrinkZeroesCutSlotsAndSameSizeChangesNothing) {
    IntArray a;
    for (int i = 1; i <= 5; ++i) {
        append(a, i);
    }
    const int alloc = a.GetAllocCount();
    ASSERT_TRUE(a.SetSize(5));
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_TRUE(a.SetSize(2));
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));
    // The cut slots are cleared, so growing again cannot bring old values back; the capacity stays
    // for reuse.
    EXPECT_EQ(a.GetData()[2], 0);
    EXPECT_EQ(a.GetData()[4], 0);
    EXPECT_EQ(a.GetAllocCount(), alloc);
    EXPECT_FALSE(a.SetSize(-1));
    EXPECT_EQ(a.GetCount(), 2);
}

TEST(ArrayTemplate, RemoveAtCases) {
    const struct {
        int index;
        int count;
        std::vector<int> left;
    } cases[] = {
        {0, 5, {}},
        {1, 5, {1, 2, 3, 4, 5}},  // past the end: nothing
        {1, 2, {1, 4, 5}},
        {4, 1, {1, 2, 3, 4}},
        {0, 0, {1, 2, 3, 4, 5}},
        {-1, 1, {1, 2, 3, 4, 5}},
        {0, -1, {1, 2, 3, 4, 5}},
        {5, 1, {1, 2, 3, 4, 5}},
        {2, 0x7FFFFFFF, {1, 2, 3, 4, 5}},  // no overflow in the range test
    };
    for (const auto& c : cases) {
        IntArray a;
        for (int i = 1; i <= 5; ++i) {
            append(a, i);
        }
        // A range that runs past the end is refused whole, not trimmed: (1, 5) on five elements
        // removes nothing. For the count 0x7FFFFFFF, index + count would overflow an int, so the
        // test has to compare without that sum.
        a.RemoveAt(c.index, c.count);
        EXPECT_EQ(contents(a), c.left) << "RemoveAt(" << c.index << ", " << c.count << ")";
    }
}

TEST(ArrayTemplate, RemoveAtKeepsOldContentsInFreedSlots) {
    IntArray a;
    for (int i = 1; i <= 3; ++i) {
        append(a, i);
    }
    a.RemoveAt(0, 1);
    // The elements 2 and 3 moved down to slots 0 and 1, and slot 2 still holds its old 3, unlike
    // after a SetSize cut.
    EXPECT_EQ(a.GetData()[2], 3);
}

TEST(ArrayTemplate, RemoveAllZeroesAndKeepsCapacity) {
    IntArray empty;
    empty.RemoveAll();
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetAllocCount(), 0);

    IntArray a;
    for (int i = 1; i <= 3; ++i) {
        append(a, i);
    }
    const int alloc = a.GetAllocCount();
    a.RemoveAll();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetAllocCount(), alloc);
    EXPECT_EQ(a.GetData()[0], 0);
    append(a, 9);
    EXPECT_EQ(contents(a), (std::vector<int>{9}));
}

TEST(ArrayTemplate, OutOfRangeAccessIsLoggedAndHarmless) {
    CArrayTemplate<int*> a;
    int value = 5;
    ASSERT_EQ(a.Add(&value), 0);
    eng::LogCapture log;
    // The scratch slot has to be cleared on each bad access, or the pointer stored in one round
    // would come back in the next.
    for (int bad : {-1, 1, 1000}) {
        int*& slot = a.GetAt(bad);
        EXPECT_EQ(slot, nullptr) << bad;
        slot = &value;  // a stray write lands in the scratch slot
    }
    EXPECT_EQ(a.GetAt(5), nullptr);
    EXPECT_EQ(a.GetCount(), 1);
    EXPECT_EQ(a.GetAt(0), &value);
    EXPECT_TRUE(log.contains("index 1000"));
}

TEST(ArrayTemplate, RequestTooLargeLeavesArrayAsItWas) {
    IntArray a;
    append(a, 1);
    eng::LogCapture log;
    // There is no room above this count for a growth step in an int.
    EXPECT_FALSE(a.SetSize(0x7FFFFFFF));
    EXPECT_EQ(contents(a), (std::vector<int>{1}));
}

TEST(ArrayTemplate, RecordsByValue) {
    struct Row {
        uint32_t id;
        char text[12];
    };
    CArrayTemplate<Row> rows;
    for (uint32_t i = 0; i < 20; ++i) {
        Row r{};
        r.id = i;
        r.text[0] = static_cast<char>('a' + i);
        EXPECT_EQ(rows.Add(r), static_cast<int>(i));
    }
    // Ids 3 and 4 go, so id 5 moves to index 3 and the last record, 19, to index 17.
    rows.RemoveAt(3, 2);
    ASSERT_EQ(rows.GetCount(), 18);
    EXPECT_EQ(rows.GetAt(3).id, 5u);
    EXPECT_EQ(rows.GetAt(17).text[0], 'a' + 19);
}

}  // namespace
