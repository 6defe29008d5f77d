/*
 * Tests how fish paths are read from text, scaled to the window and handed out by set and index.
 * The first tests call the parser directly. The PathSets fixture then puts an in-memory reader
 * under a path manager, so files can be removed, damaged or changed between loads; it must be
 * filled before Load, because a loaded manager reads nothing again until Clear. The final test
 * loads the built resource files and checks their shape on screen.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "Game/PathManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/services/Files.h"

namespace {

using fishpath::MovePath;
using fishpath::ParsePathText;

struct Expect {
    float x, y, angle;
};

// Coordinates are compared exactly because scaling leaves whole numbers; the angle gets float
// tolerance. The ASSERT on the size keeps path[i] in range, but it leaves only this helper, so the
// caller carries on.
void ExpectPoints(const MovePath& path, std::initializer_list<Expect> points, const std::string& what) {
    ASSERT_EQ(path.size(), points.size()) << what;
    size_t i = 0;
    for (const Expect& e : points) {
        EXPECT_EQ(path[i].x, e.x) << what << " point " << i;
        EXPECT_EQ(path[i].y, e.y) << what << " point " << i;
        EXPECT_FLOAT_EQ(path[i].angle, e.angle) << what << " point " << i;
        ++i;
    }
}

TEST(PathFileParse, TextForms) {
    struct Case {
        const char* what;
        // A std::string, not a char pointer, because one row has a NUL inside its text.
        std::string text;
        std::initializer_list<Expect> points;
        int malformed;
    };
    // The first token is a header whose value does not matter: "hdr" serves as well as a number. A
    // token that is no point still yields one, a repeat of the point before it or zeros if there
    // is none, and adds to malformed. So "(1,2,3,0)" followed by "(4,5" gives (1, 2, 3) twice and
    // a malformed count of 1.
    const Case cases[] = {
        {"lines",
         "3\n(0,0,90.5,0)\n(640,369,180,7)\n(1279,737,270.25,0)\n",
         {{0, 0, 90.5f}, {640, 369, 180}, {1279, 737, 270.25f}},
         0},
        {"blanks between tokens", "hdr (1,2,3,0) (4,5,6,0)", {{1, 2, 3}, {4, 5, 6}}, 0},
        {"carriage returns stay in the tokens",
         "2\r\n(1,2,3.5,0)\r\n(4,5,6,0)\r\n",
         {{1, 2, 3.5f}, {4, 5, 6}},
         0},
        {"no newline at the end", "h\n(7,8,9,0)", {{7, 8, 9}}, 0},
        {"signs", "h\n(-5,+6,-7.5,0)\n", {{-5, 6, -7.5f}}, 0},
        {"an empty token ends the path", "h\n(1,1,1,0)\n\n(2,2,2,0)\n", {{1, 1, 1}}, 0},
        {"empty text", "", {}, 0},
        {"header only", "12\n", {}, 0},
        {"truncated in a point", "h\n(1,2,3,0)\n(4,5", {{1, 2, 3}, {1, 2, 3}}, 1},
        {"a malformed first point", "h\nxyz\n(4,5,6,0)\n", {{0, 0, 0}, {4, 5, 6}}, 1},
        {"missing closing parenthesis", "h\n(1,2,3,0\n", {{0, 0, 0}}, 1},
        {"number out of int range", "h\n(9,9,9,0)\n(99999999999,1,1,0)\n", {{9, 9, 9}, {9, 9, 9}}, 1},
        {"binary bytes", std::string("h\n\x01\x02\xff(\0,", 9), {{0, 0, 0}}, 1},
    };
    for (const Case& c : cases) {
        // Starts with a stale point, which the parser must drop even when the text is empty.
        MovePath path = {{42, 42, 42}};
        // At 1280 by 738 the scale is 1, so coordinates come out as written.
        const fishpath::ParseResult r = ParsePathText(c.text, 1280, 738, path);
        ExpectPoints(path, c.points, c.what);
        EXPECT_EQ(r.points, static_cast<int>(c.points.size())) << c.what;
        EXPECT_EQ(r.malformed, c.malformed) << c.what;
    }
}

// Headings are read exactly as from_chars reads them, bit for bit, in the
// short decimal form of the files and in every other form.
TEST(PathFileParse, HeadingsAreTheFloatsFromCharsReads) {
    // Chosen to strain a fast path for short decimals: many digits, 16777217 (2^24 + 1, which a
    // float cannot hold), exponents, a negative zero, and forms that are only partly numbers.
    const char* headings[] = {
        "109.21",       "0.1",      "-0.0",         "359.99",    "1234567",         "9999999", "0.0000001",
        "1.0000000",    "12345678", "123.4567",     "0.3333333", "16777217",        "1e2",     "2.5E-3",
        "3.4028235e38", "1.5e",     "-7.25",        "+180",      "0000000000001.5", "1.",      "nan",
        "inf",          "0x1p3",    "5.0000000001",
    };
    for (const char* heading : headings) {
        const std::string text = std::string("h\n(1,2,") + heading + ",0)\n";
        MovePath path;
        const fishpath::ParseResult r = ParsePathText(text, 1280, 738, path);
        // from_chars accepts no leading plus, while the path format does, so the sign is skipped
        // for the reference value.
        const char* digits = heading[0] == '+' ? heading + 1 : heading;
        float expected = 0.f;
        const auto [end, ec] = std::from_chars(digits, digits + std::strlen(digits), expected);
        // "1.5e" stops at the e and "0x1p3" at the x after reading 0; a heading with characters
        // left over makes the point malformed.
        if (ec != std::errc() || *end != '\0') {
            EXPECT_EQ(r.malformed, 1) << heading;  // from_chars stops short: no point form
            continue;
        }
        ASSERT_EQ(path.size(), 1u) << heading;
        EXPECT_EQ(r.malformed, 0) << heading;
        // Compares bits, since == would take -0.0 for 0.0 and would never match a NaN with itself.
        EXPECT_EQ(std::memcmp(&path[0].angle, &expected, sizeof(float)), 0)
            << heading << ": " << path[0].angle << " against " << expected;
    }
}

TEST(PathFileParse, ScalingTruncatesTowardZero) {
    struct Case {
        float w, h;
        int x, y;
        float ex, ey;
    };
    // x is scaled by width / 1280 and y by height / 738, then the fraction is dropped: 737 * 768 /
    // 738 = 766.96 gives 766. Rounding down instead would turn -1364.9 into -1365. The largest int
    // times 1.067 no longer fits an int, hence the cap of 1.0e9.
    const Case cases[] = {
        {1366, 768, 1279, 737, 1364, 766},  // 1279 x 1.0671875 = 1364.9
        {960, 640, 1279, 737, 959, 639},   {1366, 768, -1279, -737, -1364, -766},  // toward zero, not down
        {1280, 738, 1, 1, 1, 1},           {1366, 768, 2147483647, 0, 1.0e9f, 0},  // held inside int range
    };
    for (const Case& c : cases) {
        MovePath path;
        const std::string text = "h\n(" + std::to_string(c.x) + "," + std::to_string(c.y) + ",0,0)\n";
        ParsePathText(text, c.w, c.h, path);
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path[0].x, c.ex) << c.x << " in " << c.w;
        EXPECT_EQ(path[0].y, c.ey) << c.y << " in " << c.h;
    }
}

// A path manager over files held in memory.
class PathSets : public ::testing::Test {
protected:
    void SetUp() override {
        m_manager.SetFileReader([this](const std::string& name, std::string* out) {
            // Guards the read counts, so the reader may be called from several threads at once.
            std::lock_guard<std::mutex> lock(m_readsMutex);
            // Counted before the lookup, so a try at a missing file shows in m_reads too.
            ++m_reads[name];
            auto it = m_files.find(name);
            if (it == m_files.end()) {
                out->clear();
                return false;
            }
            *out = it->second;
            return true;
        });
    }
    // Writes files 0..count-1 of a set, file i holding the point (i, set).
    void Fill(const std::string& folder, int count, int set) {
        for (int i = 0; i < count; ++i) {
            // x carries the file number and y the set number, so a returned point tells which file
            // it came from.
            m_files["path/" + folder + std::to_string(i) + ".dat"] =
                "1\n(" + std::to_string(i) + "," + std::to_string(set) + ",0,0)\n";
        }
    }
    void FillAll() {
        for (int s = 0; s < fishpath::kSetCount; ++s) {
            Fill(fishpath::kSetFolder[s], fishpath::kSetFileCount[s], s);
        }
    }
    void Load() { EXPECT_TRUE(m_manager.InitialisePath("path/", 1280, 738)); }

    CPathManager m_manager;
    std::map<std::string, std::string> m_files;
    std::mutex m_readsMutex;
    std::map<std::string, int> m_reads;
};

TEST_F(PathSets, IndexesWrapAroundTheirSet) {
    FillAll();
    Load();
    struct Case {
        int set, index;
        float x, y;
    };
    // Both numbers wrap: the set by 4, so 5 means set 1 and 7 means set 3, and the index by the
    // file count of its set, so 209 - 208 = 1 in set 0 and 31 - 30 = 1 in set 3.
    const Case cases[] = {
        {0, 0, 0, 0}, {0, 207, 207, 0}, {0, 208, 0, 0}, {0, 209, 1, 0}, {1, 129, 129, 1},
        {5, 3, 3, 1}, {2, 62, 0, 2},    {3, 31, 1, 3},  {7, 29, 29, 3},
    };
    for (const Case& c : cases) {
        const MovePath& p = m_manager.GetPaths2(static_cast<FISH_PATH_TYPE>(c.set), c.index);
        ASSERT_EQ(p.size(), 1u) << c.set << "/" << c.index;
        EXPECT_EQ(p[0].x, c.x) << c.set << "/" << c.index;
        EXPECT_EQ(p[0].y, c.y) << c.set << "/" << c.index;
    }
    // Negative numbers do not wrap; they give an empty path.
    EXPECT_TRUE(m_manager.GetPaths2(static_cast<FISH_PATH_TYPE>(-1), 0).empty());
    EXPECT_TRUE(m_manager.GetPaths2(FISH_PATH_SMALL, -1).empty());
    // Compares addresses: the result is a reference, so the empty answer has to be an object that
    // outlives the call.
    EXPECT_EQ(&m_manager.GetPaths2(static_cast<FISH_PATH_TYPE>(-3), 5), &CPathManager::EmptyPath());
    EXPECT_EQ(m_manager.GetPaths(FISH_PATH_BIG, 4).size(), 1u);
}

TEST_F(PathSets, MissingFirstFileLeavesTheSetEmptyAndReadsNoMore) {
    FillAll();
    m_files.erase("path/big/0.dat");
    // Has to exist before Load, or the messages would be missed.
    eng::LogCapture log;
    Load();
    EXPECT_EQ(m_manager.PathCount(FISH_PATH_BIG), 0u);
    // count() leaves the map alone, whereas [] would insert the name being looked for.
    EXPECT_EQ(m_reads.count("path/big/1.dat"), 0u);
    EXPECT_TRUE(m_manager.GetPaths2(FISH_PATH_BIG, 3).empty());
    EXPECT_TRUE(log.contains("path/big/0.dat", eng::LogLevel::Error));
    // The other sets load in full.
    EXPECT_EQ(m_manager.PathCount(FISH_PATH_SMALL), 208u);
    EXPECT_EQ(m_manager.PathCount(FISH_PATH_HUGE), 62u);
    EXPECT_EQ(m_manager.PathCount(FISH_PATH_SPECIAL), 30u);
}

TEST_F(PathSets, GapsAndBadFilesBecomeEmptyPathsWithALog) {
    FillAll();
    m_files.erase("path/small/3.dat");
    m_files["path/small/4.dat"] = "";
    m_files["path/small/5.dat"] = "junk\nnot a point\n";
    m_files["path/small/6.dat"] = "1\n(1,1,1,0)\n(2,2";  // truncated: kept, last point repeated
    eng::LogCapture log;
    Load();
    // A file that fails still takes up its slot, so later indexes keep matching their file
    // numbers.
    ASSERT_EQ(m_manager.PathCount(FISH_PATH_SMALL), 208u);
    EXPECT_TRUE(m_manager.GetPaths2(FISH_PATH_SMALL, 3).empty());
    EXPECT_TRUE(m_manager.GetPaths2(FISH_PATH_SMALL, 4).empty());
    // ParsePathText gives zero points for text like this; the manager drops them, so no fish is
    // sent to the corner.
    EXPECT_TRUE(m_manager.GetPaths2(FISH_PATH_SMALL, 5).empty());
    // Nothing of the file before a gap leaks into it.
    EXPECT_EQ(m_manager.GetPaths2(FISH_PATH_SMALL, 2).size(), 1u);
    EXPECT_EQ(m_manager.GetPaths2(FISH_PATH_SMALL, 6).size(), 2u);
    EXPECT_EQ(m_manager.GetPaths2(FISH_PATH_SMALL, 7)[0].x, 7.f);
    EXPECT_TRUE(log.contains("path/small/3.dat", eng::LogLevel::Error));
    EXPECT_TRUE(log.contains("path/small/4.dat", eng::LogLevel::Error));
    EXPECT_TRUE(log.contains("path/small/5.dat", eng::LogLevel::Error));
    // Only a warning, because the path stays usable; the three files above leave an empty path and
    // log an error.
    EXPECT_TRUE(log.contains("path/small/6.dat", eng::LogLevel::Warn));
}

TEST_F(PathSets, ShorterFileKeepsNothingOfTheLongerOneBefore) {
    FillAll();
    m_files["path/huge/0.dat"] = "3\n(1,1,1,0)\n(2,2,2,0)\n(3,3,3,0)\n";
    m_files["path/huge/1.dat"] = "1\n(9,9,9,0)\n";
    Load();
    EXPECT_EQ(m_manager.GetPaths2(FISH_PATH_HUGE, 0).size(), 3u);
    // Three points here would mean that the path before was not cleared between files.
    EXPECT_EQ(m_manager.GetPaths2(FISH_PATH_HUGE, 1).size(), 1u);
}

TEST_F(PathSets, LoadsOnceUntilCleared) {
    FillAll();
    Load();
    const int reads = m_reads["path/small/0.dat"];
    // Changes the file behind the manager's back: the next Load must still show the old point, and
    // only the one after Clear the new.
    m_files["path/small/0.dat"] = "1\n(100,100,0,0)\n";
    Load();
    EXPECT_EQ(m_reads["path/small/0.dat"], reads);
    EXPECT_EQ(m_manager.GetPaths2(FISH_PATH_SMALL, 0)[0].x, 0.f);
    m_manager.Clear();
    EXPECT_FALSE(m_manager.IsLoaded());
    EXPECT_TRUE(m_manager.GetPaths2(FISH_PATH_SMALL, 0).empty());
    Load();
    EXPECT_EQ(m_manager.GetPaths2(FISH_PATH_SMALL, 0)[0].x, 100.f);
}

TEST_F(PathSets, WindowSizeFormUsesTheDirectorsWindow) {
    FillAll();
    m_files["path/small/1.dat"] = "1\n(1279,737,0,0)\n";
    eng::Director& director = eng::Director::shared();
    // The director and the view are shared by the whole test program, so their state is saved here
    // and put back below.
    eng::View* previousView = director.getView();
    const eng::Size previousSize = eng::View::shared().getFrameSize();
    eng::View::shared().setFrameSize({1366, 768});
    director.attachView(&eng::View::shared());
    EXPECT_TRUE(m_manager.InitialisePath("path/"));
    // Restored before the ASSERT, since a failed ASSERT leaves the test at once and would skip it.
    director.attachView(previousView);
    eng::View::shared().setFrameSize(previousSize);
    ASSERT_EQ(m_manager.PathCount(FISH_PATH_SMALL), 208u);
    const CMovePoint& p = m_manager.GetPaths2(FISH_PATH_SMALL, 1)[0];
    EXPECT_EQ(p.x, 1364.f);
    EXPECT_EQ(p.y, 766.f);
}

TEST(PathFileGenerated, BuiltFilesLoadWithTheirCountsAndSwimAcross) {
    eng::Files::shared().setResourceRoot(HALL_RESOURCE_DIR);
    CPathManager manager;
    manager.InitialisePath("path/", 1280, 738);
    const FISH_PATH_TYPE sets[] = {FISH_PATH_SMALL, FISH_PATH_BIG, FISH_PATH_HUGE, FISH_PATH_SPECIAL};
    size_t total = 0;
    for (FISH_PATH_TYPE set : sets) {
        for (int i = 0; i < fishpath::kSetFileCount[set]; ++i) {
            total += manager.GetPaths2(set, i).size();
        }
    }
    // The generator writes the same files on every build.
    EXPECT_EQ(total, 94371u);
    for (FISH_PATH_TYPE set : sets) {
        // Indexes wrap, so with a short set the loop below would check some files twice and still
        // pass. The count has to be right first.
        ASSERT_EQ(manager.PathCount(set), static_cast<size_t>(fishpath::kSetFileCount[set])) << set;
        for (int i = 0; i < fishpath::kSetFileCount[set]; ++i) {
            const MovePath& p = manager.GetPaths2(set, i);
            ASSERT_GE(p.size(), 20u) << set << "/" << i;
            auto outside = [](const CMovePoint& q) { return q.x < 0 || q.x > 1280 || q.y < 0 || q.y > 738; };
            EXPECT_TRUE(outside(p.front())) << "path " << set << "/" << i << " starts on screen";
            EXPECT_TRUE(outside(p.back())) << "path " << set << "/" << i << " ends on screen";
            // Turned by 90 - angle degrees the fish faces along its motion
            // (screen y is the flipped path y).
            for (size_t k = 1; k < p.size(); k += 7) {
                const float dx = p[k].x - p[k - 1].x, dy = -(p[k].y - p[k - 1].y);
                // Skips moves shorter than 3 units: with coordinates cut to whole numbers, so
                // short a step gives only a rough direction.
                if (dx * dx + dy * dy < 9.f) {
                    continue;
                }
                const float rad = (p[k].angle - 90.f) * 3.14159265f / 180.f;
                // The cosine of the angle between the motion and the heading. A heading of 90
                // gives rad = 0, which faces +x, so a move of (5, 0) scores 1. The limit of 0.9
                // allows about 25 degrees of difference.
                const float along = (dx * std::cos(rad) + dy * std::sin(rad)) / std::sqrt(dx * dx + dy * dy);
                EXPECT_GT(along, 0.9f) << "path " << set << "/" << i << " point " << k;
            }
        }
    }
}

}  // namespace
