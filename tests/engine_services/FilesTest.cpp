/*
 * Exercises path resolution, whole-file reads and writes, and plist parsing and writing against
 * real files in a temporary directory. The fixture points a Files object at that directory as
 * resource root and at a "writable" folder inside it, which does not exist until the path is asked
 * for. Inputs are mostly laid down by spit, which bypasses Files, so a read is checked without
 * relying on the write code. Failures are checked both by the returned value and by the captured
 * log.
 */
#include "engine/services/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "TempDir.h"
#include "engine/base/Log.h"

namespace eng {
namespace {

// Binary mode keeps the bytes unchanged and trunc drops older content. The stream closes on
// return, so the next call already sees the whole file. Missing parent folders are not created.
void spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class FilesTest : public ::testing::Test {
protected:
    // Only sets the two paths. The "writable" folder is deliberately left uncreated, because one
    // test checks when it appears.
    void SetUp() override {
        files.setResourceRoot(dir.path());
        files.setWritablePath(dir.file("writable"));
    }

    // Declared before files, so it is destroyed after it and the directory outlives its user.
    test_support::TempDir dir;
    Files files;
};

TEST_F(FilesTest, FullPathPlacesRelativeNamesUnderTheRoot) {
    EXPECT_EQ(files.resourceRoot(), dir.path() + "/");
    EXPECT_EQ(files.fullPath("pic/a.png"), dir.path() + "/pic/a.png");
    // An absolute name comes back unchanged, without the root in front.
    EXPECT_EQ(files.fullPath("/etc/hostname"), "/etc/hostname");
    EXPECT_FALSE(files.exists("pic/a.png"));  // full path does not test existence
}

TEST(FilesFolderOf, KeepsTheFolderWithItsSlash) {
    const struct {
        const char* name;
        const char* folder;
    } kCases[] = {
        {"ui/sheets/lobby.plist", "ui/sheets/"},
        {"lobby.plist", ""},
        {"/abs/fonts/score.fnt", "/abs/fonts/"},
        {"fonts/", "fonts/"},
        {"", ""},
    };
    // The cut falls after the last slash, so the result can be put directly in front of a
    // sibling's name: "ui/sheets/lobby.plist" gives "ui/sheets/". A name without a slash gives an
    // empty folder, and "fonts/" comes back whole.
    for (const auto& c : kCases) {
        EXPECT_EQ(Files::folderOf(c.name), c.folder) << c.name;
    }
}

TEST_F(FilesTest, WritablePathEndsWithSlashAndIsCreatedOnDemand) {
    // SetUp has already set the path, so this shows that setting it creates nothing; the
    // writablePath() call below does.
    EXPECT_FALSE(std::filesystem::exists(dir.file("writable")));
    std::string w = files.writablePath();
    EXPECT_EQ(w, dir.file("writable") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(w));
    // A path given with its slash must not end up with two.
    files.setWritablePath(dir.file("second/"));
    EXPECT_EQ(files.writablePath(), dir.file("second") + "/");
}

TEST_F(FilesTest, ExistsCountsOnlyRegularFiles) {
    spit(dir.file("face1.png"), "x");
    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_TRUE(files.exists("face1.png"));
    EXPECT_TRUE(files.exists(dir.file("face1.png")));
    EXPECT_FALSE(files.exists("folder"));
    EXPECT_FALSE(files.exists(""));
    EXPECT_FALSE(files.exists("missing.png"));
}

TEST_F(FilesTest, ReadGivesTheExactBytesWithoutATerminator) {
    // The length is explicit because the text holds a zero byte; without it the string would stop
    // after "ab".
    const std::string bytes("ab\0cd\xff", 6);
    spit(dir.file("data.bin"), bytes);
    // Starts non-empty, so a read that appended instead of replacing would show.
    std::vector<uint8_t> out{9, 9};
    ASSERT_TRUE(files.readBytes("data.bin", &out));
    EXPECT_EQ(std::string(out.begin(), out.end()), bytes);

    // An empty file is a successful read. Both it and a missing file leave the output empty, so
    // only the return value tells them apart.
    spit(dir.file("empty.bin"), "");
    EXPECT_TRUE(files.readBytes("empty.bin", &out));
    EXPECT_TRUE(out.empty());

    out = {1};
    EXPECT_FALSE(files.readBytes("missing.bin", &out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(files.readBytes(dir.path(), &out));  // a directory is not a file
}

TEST_F(FilesTest, WriteCreatesAndTruncates) {
    std::string path = files.writablePath() + "GameAD_1.jpg";
    ASSERT_TRUE(files.writeText(path, "a long first content"));
    // The second text is shorter on purpose: without truncation the tail of the first would remain
    // after "short".
    ASSERT_TRUE(files.writeText(path, "short"));
    std::string text;
    ASSERT_TRUE(files.readText(path, &text));
    EXPECT_EQ(text, "short");
    LogCapture log;
    // Parent folders are not created for a write; the call fails and logs an error.
    EXPECT_FALSE(files.writeText(dir.file("no/such/folder/x"), "x"));
    EXPECT_TRUE(log.contains("cannot write", LogLevel::Error));
}

TEST_F(FilesTest, ConcurrentReadsSeeTheWholeFile) {
    std::string content(100000, 'q');
    spit(dir.file("big.txt"), content);
    std::vector<std::thread> workers;
    // One int per thread, so no two threads write the same element. A vector<bool> packs its
    // elements into shared bits and would race here.
    std::vector<int> good(4, 0);
    for (int i = 0; i < 4; ++i) {
        // The index is copied because the loop changes it. The rest is captured by reference,
        // which holds because the threads are joined before these locals go away.
        workers.emplace_back([&, i] {
            for (int n = 0; n < 20; ++n) {
                std::vector<uint8_t> out;
                good[i] += files.exists("big.txt") && files.readBytes("big.txt", &out) &&
                           out.size() == content.size() && files.fullPath("big.txt") == dir.file("big.txt");
            }
        });
    }
    for (auto& t : workers) {
        t.join();
    }
    for (int g : good) {
        EXPECT_EQ(g, 20);
    }
}

// Builds one chain of arrays, each the only element of the one around it. A depth of 2 gives
// <plist><array><array></array></array></plist>, so the innermost array is empty.
std::string nestedArrays(int depth) {
    std::string text = "<plist>";
    for (int i = 0; i < depth; ++i) {
        text += "<array>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</array>";
    }
    return text + "</plist>";
}

// Besides the value elements, this holds what a real sheet brings along: a DOCTYPE, indentation
// between elements, an escaped ampersand and non-ASCII text.
const char* const kEveryKind = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "x.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>fish_1.png</key>
        <dict>
            <key>frame</key><string>{{2,4},{60,32}}</string>
            <key>offset</key><string>{-1.5,2}</string>
            <key>rotated</key><false/>
            <key>sourceSize</key><string>{64,36}</string>
        </dict>
    </dict>
    <key>list</key>
    <array>
        <integer>-42</integer>
        <real>0.25</real>
        <true/>
        <string>文字 &amp; more</string>
        <array/>
        <dict/>
    </array>
    <key>empty</key><string></string>
</dict>
</plist>)";

TEST_F(FilesTest, PlistReadsEveryValueKind) {
    spit(dir.file("sheet.plist"), kEveryKind);
    Value root = files.readPlist("sheet.plist");
    ASSERT_EQ(root.type(), Value::Type::Dict);
    const Value& fish = root["frames"]["fish_1.png"];
    // The text is origin first, then size: x 2, y 4, width 60, height 32.
    EXPECT_EQ(fish["frame"].asRect(), Rect(2, 4, 60, 32));
    EXPECT_EQ(fish["offset"].asPoint(), Vec2(-1.5f, 2));
    EXPECT_EQ(fish["sourceSize"].asSize(), Size(64, 36));
    EXPECT_EQ(fish["rotated"].type(), Value::Type::Bool);
    EXPECT_FALSE(fish["rotated"].asBool());

    const Value& list = root["list"];
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list.at(0), Value(-42));
    EXPECT_EQ(list.at(1), Value(0.25));
    EXPECT_EQ(list.at(2), Value(true));
    EXPECT_EQ(list.at(3), Value("文字 & more"));
    EXPECT_EQ(list.at(4).type(), Value::Type::Array);
    EXPECT_EQ(list.at(5).type(), Value::Type::Dict);
    // Index 6 is one past the last of six elements and gives null instead of failing.
    EXPECT_TRUE(list.at(6).isNull());
    EXPECT_EQ(root["empty"], Value(""));
    // A missing key gives a null value that can itself be indexed, so a chain of lookups needs no
    // check at each step.
    EXPECT_TRUE(root["missing"]["deeper"].isNull());
}

TEST_F(FilesTest, PlistNestingWithinTheLimitIsRead) {
    const std::string text = nestedArrays(60);
    Value v = Files::parsePlist(text.data(), text.size());
    int depth = 0;
    // Each pass counts one array and steps into its first element. The innermost has none, so the
    // walk ends there with 60 counted.
    for (const Value* p = &v; p->type() == Value::Type::Array; p = &p->at(0)) {
        ++depth;
        if (p->size() == 0) {
            break;
        }
    }
    EXPECT_EQ(depth, 60);
}

TEST_F(FilesTest, PlistIsReadAfreshEachCall) {
    spit(dir.file("catalogue.plist"), "<plist><dict><key>v</key><integer>1</integer></dict></plist>");
    EXPECT_EQ(files.readPlist("catalogue.plist")["v"].asInt(), 1);
    // The same name with new content: a cached first result would still give 1.
    spit(dir.file("catalogue.plist"), "<plist><dict><key>v</key><integer>2</integer></dict></plist>");
    EXPECT_EQ(files.readPlist("catalogue.plist")["v"].asInt(), 2);
}

TEST_F(FilesTest, MalformedPlistGivesNullAndOneLogLine) {
    const std::pair<const char*, std::string> cases[] = {
        {"nested beyond the limit", nestedArrays(100000)},
        {"empty file", ""},
        {"unclosed", "<plist><dict><key>a</key><string>x</string>"},
        {"not XML", "{\"a\": 1}"},
        {"unknown element", "<plist><dict><key>a</key><colour>red</colour></dict></plist>"},
        {"value without key", "<plist><dict><string>x</string></dict></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"empty plist", "<plist version=\"1.0\"></plist>"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        spit(dir.file("bad.plist"), bytes);
        // A new capture for each case keeps the count per read. The count is taken before
        // readPlistDict, which reads the bad file again.
        LogCapture log;
        EXPECT_TRUE(files.readPlist("bad.plist").isNull());
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(files.readPlistDict("bad.plist").empty());
    }
    LogCapture log;
    EXPECT_TRUE(files.readPlist("missing.plist").isNull());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(Files::parsePlist(nullptr, 0).isNull());
}

TEST_F(FilesTest, PlistWriterRoundTrips) {
    ValueMap inner{{"x", Value(1.5)}, {"flag", Value(true)}};
    // The values are picked for what a writer can lose: markup characters that need escaping, an
    // integer beyond 32 bits (1 << 40 is 1099511627776), fractions, and containers inside each
    // other.
    ValueMap map{{"name", Value("<a & b>")},
                 {"count", Value(7)},
                 {"big", Value(int64_t{1} << 40)},
                 {"list", Value(ValueVector{Value(false), Value(-0.125), Value(inner)})}};
    Value original(map);
    std::string path = files.writablePath() + "out.plist";
    ASSERT_TRUE(files.writePlist(path, original));
    EXPECT_EQ(files.readPlist(path), original);
}

}  // namespace
}  // namespace eng
