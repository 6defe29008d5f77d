/*
 * Tests the tagged-item format that CSendPacketHelper writes and CRecvPacketHelper reads back: a
 * 16-bit size, a 16-bit kind, both low byte first, then that many bytes of data. The writer tests
 * pin the exact bytes and check that an item too big for the buffer is refused whole. The reader
 * tests walk written, hand-built and shortened runs up to DESC_END. CopyDescribeText, which puts
 * an item's text into a fixed field, comes last. Expected log errors are looked up in a
 * LogCapture, which has to exist before the call under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GlobalDef/GlobalField.h"
#include "engine/base/Log.h"

namespace {

struct Item {
    uint16_t size;
    uint16_t kind;
};

// Builds a run by hand: headers exactly as they go on the wire.
std::vector<uint8_t> MakeRun(const std::vector<Item>& items, uint8_t fill = 0xAB) {
    std::vector<uint8_t> run;
    for (const Item& item : items) {
        run.push_back(static_cast<uint8_t>(item.size & 0xFF));
        run.push_back(static_cast<uint8_t>(item.size >> 8));
        run.push_back(static_cast<uint8_t>(item.kind & 0xFF));
        run.push_back(static_cast<uint8_t>(item.kind >> 8));
        run.insert(run.end(), item.size, fill);
    }
    return run;
}

// The source path and the function name must stand in the same Error line, so an error logged by
// another helper function does not count.
bool LoggedAssert(const eng::LogCapture& log, const char* function) {
    for (const eng::LogLine& line : log.lines()) {
        if (line.level == eng::LogLevel::Error &&
            line.text.find("GlobalDef/GlobalField") != std::string::npos &&
            line.text.find(function) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(SendPacketHelper, WritesHeaderAndBytesLittleEndian) {
    uint8_t buffer[32] = {};
    CSendPacketHelper helper(buffer, sizeof(buffer));
    const char nick[] = "abc";
    ASSERT_TRUE(helper.AddPacket(nick, 3, DESC_NICKNAME));
    ASSERT_TRUE(helper.AddPacket(nullptr, 0, DESC_FLAG_310));
    ASSERT_TRUE(helper.AddPacket(nick, 1, DESC_TEXT_301));
    EXPECT_EQ(helper.GetDataSize(), 7 + 4 + 5);
    // The items follow each other without padding: 7 + 4 + 5 = 16 bytes. Kind 310 is 0x0136 and
    // goes out as 0x36, 0x01; a kind below 256 would not show a swapped byte order so clearly in
    // the high byte.
    const uint8_t expected[] = {3, 0, 3, 0, 'a', 'b', 'c', 0, 0, 0x36, 0x01, 1, 0, 0x2D, 0x01, 'a'};
    EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof(expected)));
}

struct CapacityCase {
    // Becomes part of the gtest test name, so it must be unique within the suite and free of
    // spaces.
    const char* name;
    uint16_t capacity;
    uint16_t firstSize;
    uint16_t secondSize;
    bool secondAdded;
    uint16_t positionAfter;
};

class SendCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(SendCapacity, RefusesWhatDoesNotFitAndKeepsThePosition) {
    const CapacityCase& c = GetParam();
    // The eight bytes beyond the capacity given to the helper are a guard zone. The data is 0x11,
    // so an overrun changes the 0xEE there.
    std::vector<uint8_t> buffer(c.capacity + 8, 0xEE);
    std::vector<uint8_t> data(300, 0x11);
    CSendPacketHelper helper(buffer.data(), c.capacity);
    ASSERT_TRUE(helper.AddPacket(data.data(), c.firstSize, DESC_TEXT_9));
    // The capture starts after the first add, so an error found in it belongs to the second one.
    eng::LogCapture log;
    EXPECT_EQ(helper.AddPacket(data.data(), c.secondSize, DESC_FACE_URL), c.secondAdded);
    EXPECT_EQ(helper.GetDataSize(), c.positionAfter);
    EXPECT_EQ(LoggedAssert(log, "AddPacket"), !c.secondAdded);
    // Nothing is written past the capacity.
    for (size_t i = c.capacity; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], 0xEE) << i;
    }
}

// The first item takes 4 + 10 = 14 bytes. In a capacity of 40 a second one of 22 ends exactly at
// 14 + 4 + 22 = 40, and 23 would need 41. For size 65535 the end is 65553, which in 16 bits wraps
// to 17 and would seem to fit in 60, so the check must be made in a wider type or by subtraction.
INSTANTIATE_TEST_SUITE_P(Cases, SendCapacity,
                         ::testing::Values(CapacityCase{"ExactFill", 40, 10, 22, true, 40},
                                           CapacityCase{"OneByteOver", 40, 10, 23, false, 14},
                                           CapacityCase{"HeaderOnlyFits", 18, 10, 0, true, 18},
                                           CapacityCase{"HeaderDoesNotFit", 17, 10, 0, false, 14},
                                           CapacityCase{"SizeNearTheWidthLimit", 60, 10, 65535, false, 14}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SendPacketHelper, NonZeroSizeWithoutDataIsRefused) {
    uint8_t buffer[16] = {};
    CSendPacketHelper helper(buffer, sizeof(buffer));
    eng::LogCapture log;
    EXPECT_FALSE(helper.AddPacket(nullptr, 4, DESC_TEXT_9));
    EXPECT_EQ(helper.GetDataSize(), 0);
    EXPECT_TRUE(LoggedAssert(log, "AddPacket"));
}

TEST(RecvPacketHelper, RoundTripsWhatTheWriterAdded) {
    uint8_t buffer[128] = {};
    CSendPacketHelper writer(buffer, sizeof(buffer));
    const char url[] = "http://x/face.png";
    const uint8_t flag = 1;
    // sizeof counts the terminating NUL, so 18 bytes travel and the text can be compared in place
    // in the buffer.
    ASSERT_TRUE(writer.AddPacket(url, sizeof(url), DESC_FACE_URL));
    ASSERT_TRUE(writer.AddPacket(&flag, 1, DESC_BYTE_304));

    // The reader gets the written length, 22 + 5 = 27, and not the 128 of the buffer; the third
    // GetData must therefore report the end.
    CRecvPacketHelper reader(buffer, writer.GetDataSize());
    tagDataDescribe describe{};
    const void* data = reader.GetData(describe);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(describe.wDataDescribe, DESC_FACE_URL);
    EXPECT_EQ(describe.wDataSize, sizeof(url));
    EXPECT_STREQ(static_cast<const char*>(data), url);
    data = reader.GetData(describe);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(describe.wDataDescribe, DESC_BYTE_304);
    EXPECT_EQ(*static_cast<const uint8_t*>(data), 1);
    EXPECT_EQ(reader.GetData(describe), nullptr);
    EXPECT_EQ(describe.wDataDescribe, DESC_END);
}

struct WalkCase {
    const char* name;
    std::vector<uint8_t> run;
    // Kinds reported in order, the final DESC_END included; a data size of 0
    // is expected exactly for the items whose size is 0.
    std::vector<uint16_t> kinds;
    // Runs parallel to kinds and must have the same length, as both are read with one index.
    std::vector<bool> hasData;
    bool logged;
};

class RecvWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(RecvWalk, ReportsKindsInOrderAndStopsSafely) {
    const WalkCase& c = GetParam();
    eng::LogCapture log;
    CRecvPacketHelper reader(c.run.data(), static_cast<uint16_t>(c.run.size()));
    for (size_t i = 0; i < c.kinds.size(); ++i) {
        // Starts from values no case expects, so a field that GetData leaves unset fails the
        // comparison.
        tagDataDescribe describe{0xFFFF, 0xFFFF};
        const void* data = reader.GetData(describe);
        EXPECT_EQ(describe.wDataDescribe, c.kinds[i]) << "item " << i;
        EXPECT_EQ(data != nullptr, c.hasData[i]) << "item " << i;
        if (c.kinds[i] == DESC_END) {
            EXPECT_EQ(describe.wDataSize, 0);
        }
    }
    // Once at the end, it stays there.
    const uint16_t position = reader.GetPosition();
    tagDataDescribe describe{};
    EXPECT_EQ(reader.GetData(describe), nullptr);
    EXPECT_EQ(describe.wDataDescribe, DESC_END);
    EXPECT_EQ(reader.GetPosition(), position);
    EXPECT_EQ(LoggedAssert(log, "GetData"), c.logged);
}

// Works on its own copy of the run. drop must not exceed the run's length, or the unsigned
// subtraction wraps.
std::vector<uint8_t> Truncated(std::vector<uint8_t> run, size_t drop) {
    run.resize(run.size() - drop);
    return run;
}

// LastItemOverruns keeps 17 of 18 bytes: the second header sits at 6 and claims 8 data bytes, but
// 7 remain. HeaderCutShort keeps 7 of 9, leaving two bytes where a header needs four. Both end the
// walk and log an error, whereas an empty run or an item of kind 0 ends it silently.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecvWalk,
    ::testing::Values(WalkCase{"EmptyRun", {}, {DESC_END}, {false}, false},
                      WalkCase{"ZeroSizeItemThenMore",
                               MakeRun({{0, DESC_GUEST_FLAG}, {4, DESC_HOST_FLAG}}),
                               {DESC_GUEST_FLAG, DESC_HOST_FLAG, DESC_END},
                               {false, true, false},
                               false},
                      WalkCase{"LastItemOverruns",
                               Truncated(MakeRun({{2, DESC_TEXT_9}, {8, DESC_PAY_GIFT}}), 1),
                               {DESC_TEXT_9, DESC_END},
                               {true, false},
                               true},
                      WalkCase{"HeaderCutShort",
                               Truncated(MakeRun({{1, DESC_BYTE_304}, {0, DESC_FLAG_310}}), 2),
                               {DESC_BYTE_304, DESC_END},
                               {true, false},
                               true},
                      WalkCase{
                          "ZeroKindItemReadsAsTheEnd", MakeRun({{0, 0}}, 0), {DESC_END}, {false}, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RecvPacketHelper, HugeSizeFieldIsNotFollowed) {
    // The size field says 65535. With the header that makes 65539, which in 16 bits wraps to 3 and
    // would pass as lying within the five bytes. The item is not consumed either, so the position
    // stays 0.
    std::vector<uint8_t> run = {0xFF, 0xFF, 3, 0, 'x'};
    eng::LogCapture log;
    CRecvPacketHelper reader(run.data(), static_cast<uint16_t>(run.size()));
    tagDataDescribe describe{};
    EXPECT_EQ(reader.GetData(describe), nullptr);
    EXPECT_EQ(describe.wDataDescribe, DESC_END);
    EXPECT_EQ(describe.wDataSize, 0);
    EXPECT_EQ(reader.GetPosition(), 0);
    EXPECT_TRUE(LoggedAssert(log, "GetData"));
}

struct TextCase {
    const char* name;
    std::string item;
    size_t fieldSize;
    std::string expected;
};

class DescribeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DescribeText, StaysInsideTheFieldAndEndsWithNul) {
    const TextCase& c = GetParam();
    char field[40];
    // With the field full of 'Z', a missing terminator lets stray letters into the string compared
    // below, and a write past fieldSize alters the byte checked after it. fieldSize must stay
    // below 40 for that byte to exist.
    std::memset(field, 'Z', sizeof(field));
    CopyDescribeText(field, c.fieldSize, c.item.empty() ? nullptr : c.item.data(),
                     static_cast<uint16_t>(c.item.size()));
    EXPECT_EQ(std::string(field), c.expected);
    EXPECT_EQ(field[c.fieldSize], 'Z');  // the byte after the field is untouched
}

// Eight characters in an 8-byte field keep seven, as the last byte is for the NUL. The "ab\0cd"
// item needs its explicit length of 5; without it std::string would stop at the inner NUL and the
// case would test a plain two-letter text.
INSTANTIATE_TEST_SUITE_P(Cases, DescribeText,
                         ::testing::Values(TextCase{"Shorter", "abc", 8, "abc"},
                                           TextCase{"UnterminatedFill", "abcdefgh", 8, "abcdefg"},
                                           TextCase{"ZeroSize", "", 8, ""},
                                           TextCase{"TerminatedInside", std::string("ab\0cd", 5), 8, "ab"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
