/*
 * Checks that stored settings survive reloads, failed writes, damaged files and killed processes.
 * Changes collect in memory and reach the file at the end of a frame, on an explicit flush, or
 * when the store ends. Most tests therefore write with one Settings and read the result with a
 * second one opened on the same path. Child processes stand in for programs that exit or are
 * killed, and inode numbers show whether the file was replaced.
 */
#include "engine/services/Settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "TempDir.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/services/Files.h"

namespace eng {
namespace {

// A file that cannot be opened reads as empty text, the same as an empty file, so tests that care
// about the difference check existence separately.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the bytes directly, so a test can plant damaged files and leftovers that a store would
// not produce itself.
void spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class SettingsFileTest : public ::testing::Test {
protected:
    // The failure setting lives in the shared Files object. Resetting it here covers a test that
    // stops early at an ASSERT, which would otherwise make writes fail in later tests.
    void TearDown() override { Files::shared().setAtomicWriteFailureForTest(-1); }

    test_support::TempDir dir;
    // Built from dir, so it has to stay declared after it.
    std::string path = dir.file("UserSettings.xml");
};

TEST_F(SettingsFileTest, EveryKindSurvivesAReload) {
    {
        // No flush is called in this block: the store writes its pending values when it goes out
        // of scope, before r opens the file.
        Settings s;
        ASSERT_TRUE(s.openFile(path));
        s.setBool("soundmusic_key", false);
        s.setBool("on", true);
        s.setInt("UserShunx", 3);
        s.setInt("min", INT32_MIN);
        s.setInt("max", INT32_MAX);
        s.setFloat("volume", 0.1f);
        s.setDouble("ratio", 1.0 / 3.0);
        s.setString("UserCode", "<&>\"' 帐号");
        s.setString("empty", "");
    }
    Settings r;
    ASSERT_TRUE(r.openFile(path));
    EXPECT_FALSE(r.getBool("soundmusic_key", true));
    EXPECT_TRUE(r.getBool("on"));
    EXPECT_EQ(r.getInt("UserShunx", 1), 3);
    EXPECT_EQ(r.getInt("min"), INT32_MIN);
    EXPECT_EQ(r.getInt("max"), INT32_MAX);
    // Compared exactly, so the file must carry enough digits to restore the same float and double.
    EXPECT_EQ(r.getFloat("volume"), 0.1f);
    EXPECT_EQ(r.getDouble("ratio"), 1.0 / 3.0);
    EXPECT_EQ(r.getString("UserCode"), "<&>\"' 帐号");
    EXPECT_TRUE(r.has("empty"));
    // A stored empty string counts as set and wins over the caller's default.
    EXPECT_EQ(r.getString("empty", "x"), "");
}

TEST_F(SettingsFileTest, UnsetKeysGiveTheCallersDefault) {
    Settings s;
    ASSERT_TRUE(s.openFile(path));  // no file yet: a fresh store
    EXPECT_FALSE(s.getBool("hasNewMessageInChatChannel"));
    EXPECT_TRUE(s.getBool("soundmusic_key", true));
    EXPECT_EQ(s.getInt("UserShunx", 1), 1);
    EXPECT_EQ(s.getString("UserCode", "none"), "none");
    EXPECT_FALSE(std::filesystem::exists(path));  // reading writes nothing
}

TEST_F(SettingsFileTest, RemovedKeyStaysRemovedAfterReload) {
    {
        Settings s;
        s.openFile(path);
        s.setInt("a", 1);
        s.setInt("b", 2);
        // Set and removed before anything was written, so only "b" may reach the file.
        s.remove("a");
    }
    Settings r;
    r.openFile(path);
    EXPECT_FALSE(r.has("a"));
    EXPECT_EQ(r.getInt("b"), 2);
}

TEST_F(SettingsFileTest, UnreadableFileIsSetAsideOnceAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The garbage bytes include a zero, hence the explicit length: three bytes plus the seven of
    // "garbage" make 10.
    const Case cases[] = {
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>UserShunx</key><integer>3"},
        {"garbage", std::string("\x01\xff\x00garbage", 10)},
        {"empty", ""},
        {"not a dictionary", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"key without value", "<plist version=\"1.0\"><dict><key>a</key></dict></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case set aside, so the file found later belongs to this case.
        std::filesystem::remove(path + ".corrupt");
        spit(path, c.bytes);
        LogCapture log;
        Settings s;
        EXPECT_FALSE(s.openFile(path));
        size_t errors = 0;
        for (const LogLine& line : log.lines()) {
            // The comparison adds 1 for a line at Warn or above and 0 otherwise, so quieter lines
            // are allowed but exactly one complaint is expected.
            errors += line.level >= LogLevel::Warn;
        }
        EXPECT_EQ(errors, 1u);
        EXPECT_EQ(s.getInt("UserShunx", 1), 1);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(slurp(path + ".corrupt"), c.bytes);  // kept for inspection

        s.setInt("UserShunx", 5);  // the store goes on working
        ASSERT_TRUE(s.flush());
        Settings r;
        EXPECT_TRUE(r.openFile(path));
        EXPECT_EQ(r.getInt("UserShunx"), 5);
    }
}

TEST_F(SettingsFileTest, FailedWriteLeavesThePreviousFileWhole) {
    Settings s;
    s.openFile(path);
    s.setString("UserAccount", "first");
    s.setInt("UserShunx", 2);
    ASSERT_TRUE(s.flush());
    const std::string before = slurp(path);

    // From here on atomic writes fail until the value is set back to -1.
    Files::shared().setAtomicWriteFailureForTest(12);
    LogCapture log;
    s.setString("UserAccount", "second");
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(log.contains("previous file is kept", LogLevel::Error));
    Files::shared().setAtomicWriteFailureForTest(-1);

    EXPECT_EQ(slurp(path), before);
    // Only the settings file may be in the directory: a failed write has to remove its partial
    // temporary file as well as keep the old content.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "UserSettings.xml") << "temporary file left behind";
    }
    Settings r;
    EXPECT_TRUE(r.openFile(path));
    EXPECT_EQ(r.getString("UserAccount"), "first");
    EXPECT_EQ(r.getInt("UserShunx"), 2);
}

TEST_F(SettingsFileTest, SeededDefaultsAnswerReadsButAreNeverWritten) {
    {
        Settings s;
        s.openFile(path);
        s.seedDefault("PayUrl", Value("http://pay.example/"));
        EXPECT_EQ(s.getString("PayUrl"), "http://pay.example/");
        // A seeded default answers the getters but does not count as stored.
        EXPECT_FALSE(s.has("PayUrl"));
        s.setInt("other", 1);
        s.setString("PayUrl2", "x");
    }
    // The block's end wrote the other two keys, and the seeded address must not have gone along
    // with them.
    EXPECT_EQ(slurp(path).find("pay.example"), std::string::npos);
    Settings r;
    r.openFile(path);
    EXPECT_EQ(r.getString("PayUrl", "unset"), "unset");

    r.seedDefault("PayUrl", Value("http://pay.example/"));
    r.setString("PayUrl", "http://mine/");  // a set value beats the seed
    EXPECT_EQ(r.getString("PayUrl"), "http://mine/");
}

// ---- When changes reach the file -----------------------------------------------

ino_t inodeOf(const std::string& path) {
    // Each write puts a new file in place of the old one, so a changed inode means a write
    // happened. Zero means the file could not be examined.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Temporary files beside the store's file.
std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp.") != std::string::npos) {
            found.push_back(entry.path().filename().string());
        }
    }
    return found;
}

// A child process that runs `body` and never returns into the test.
pid_t runChild(const std::function<void()>& body) {
    // The child is a copy of the test process, so it must end here and not return into the
    // remaining tests. The closing _exit skips exit handlers and static destructors, so nothing is
    // saved by an orderly shutdown. The caller has to wait for the returned id.
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    return pid;
}

TEST_F(SettingsFileTest, SetsOfOneFrameAreWrittenTogetherAtItsEnd) {
    Settings s;
    ASSERT_TRUE(s.openFile(path));
    s.setInt("UserShunx", 2);
    s.setString("UserCode", "a");
    s.remove("UserShunx");
    s.setBool("soundmusic_key", false);
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing before the frame ends
    EXPECT_TRUE(s.hasPendingChanges());
    // Ending the frame writes the four changes above as one file. The store is an ordinary local
    // one, so this is not limited to the shared store.
    Director::shared().stepFrame();
    EXPECT_FALSE(s.hasPendingChanges());
    const ino_t written = inodeOf(path);
    ASSERT_NE(written, 0u);
    Director::shared().stepFrame();  // no change: no write (each write is a new file)
    EXPECT_EQ(inodeOf(path), written);
    {
        Settings r;
        ASSERT_TRUE(r.openFile(path));
        EXPECT_FALSE(r.has("UserShunx"));
        EXPECT_EQ(r.getString("UserCode"), "a");
        EXPECT_FALSE(r.getBool("soundmusic_key", true));
    }

    s.setString("UserCode", "b");  // an explicit flush writes at once
    ASSERT_TRUE(s.flush());
    // The new file is written while the old one still exists, so the two cannot have the same
    // inode.
    EXPECT_NE(inodeOf(path), written);
    Settings r;
    ASSERT_TRUE(r.openFile(path));
    EXPECT_EQ(r.getString("UserCode"), "b");
}

TEST_F(SettingsFileTest, AFailedWriteStaysPendingForTheNextFlush) {
    Settings s;
    ASSERT_TRUE(s.openFile(path));
    s.setInt("UserShunx", 4);
    Files::shared().setAtomicWriteFailureForTest(3);
    {
        LogCapture log;
        // Static, yet it reaches s: pending stores are found without being named.
        Settings::flushPending();
    }
    EXPECT_TRUE(s.hasPendingChanges());
    Files::shared().setAtomicWriteFailureForTest(-1);
    // Nothing is set again in between, so the value 4 can only come from the change kept after the
    // failed write.
    ASSERT_TRUE(s.flush());
    Settings r;
    ASSERT_TRUE(r.openFile(path));
    EXPECT_EQ(r.getInt("UserShunx"), 4);
}

TEST_F(SettingsFileTest, AnOrderlyExitWritesWhatIsPending) {
    const pid_t child = runChild([&] {
        Settings::shared().openFile(path);
        Settings::shared().setString("UserAccount", "left at exit");
        std::exit(0);  // no frame ends: the shared store writes as the program ends
    });
    int status = 0;
    // Waiting first ensures that the child has finished its exit-time write before the file is
    // read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    Settings r;
    ASSERT_TRUE(r.openFile(path));
    EXPECT_EQ(r.getString("UserAccount"), "left at exit");
}

TEST_F(SettingsFileTest, AWriterKilledMidFrameKeepsEveryEarlierFrame) {
    constexpr int kWholeFrames = 5;
    // The child reports through this pipe once it stands inside the unfinished frame, so the kill
    // does not depend on timing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = runChild([&] {
        Settings store;
        store.openFile(path);
        // Frames 0 to 4 each end with stepFrame and are saved. Frame 5 sets its values, sends the
        // byte and then waits, so its end is not reached.
        for (int frame = 0;; ++frame) {
            store.setInt("frame" + std::to_string(frame), frame);
            store.setString("last", std::to_string(frame));
            if (frame == kWholeFrames) {
                const char done = 1;
                (void)!::write(ready[1], &done, 1);
                for (;;) {
                    ::pause();  // killed here, inside the frame
                }
            }
            Director::shared().stepFrame();
        }
    });
    char done = 0;
    // Blocks until the child's byte arrives.
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    Settings r;
    ASSERT_TRUE(r.openFile(path));
    for (int frame = 0; frame < kWholeFrames; ++frame) {
        EXPECT_EQ(r.getInt("frame" + std::to_string(frame), -1), frame);
    }
    EXPECT_FALSE(r.has("frame" + std::to_string(kWholeFrames)));
    // "last" is overwritten in each frame, so "4" shows that the file is from the last whole
    // frame, with nothing of frame 5 mixed in.
    EXPECT_EQ(r.getString("last"), std::to_string(kWholeFrames - 1));
}

TEST_F(SettingsFileTest, KillsDuringWritesLeaveAWholeFileAndOpenRemovesTheirTemporaries) {
    {
        Settings s;  // a store of some size, so that writes take a while
        ASSERT_TRUE(s.openFile(path));
        for (int i = 0; i < 2000; ++i) {
            s.setString("key" + std::to_string(i), std::string(40, 'x'));
        }
    }
    // A fixed seed gives the same sequence of delays on each run.
    std::srand(22);
    // Each child gets between 2 and just under 10 milliseconds before the kill. It flushes without
    // a pause, so the kills tend to land at different points of a write.
    for (int kill = 0; kill < 20; ++kill) {
        const pid_t child = runChild([&] {
            Settings store;
            store.openFile(path);
            for (int i = 0;; ++i) {
                store.setInt("round", i);
                store.flush();
            }
        });
        ::usleep(static_cast<useconds_t>(2000 + std::rand() % 8000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    LogCapture log;
    Settings r;
    // True means the file parsed as a whole: had a kill left it cut short, it would be set aside
    // and this would be false.
    EXPECT_TRUE(r.openFile(path));
    EXPECT_EQ(r.getString("key1999"), std::string(40, 'x'));
    EXPECT_TRUE(temporariesIn(dir.path()).empty());
}

TEST_F(SettingsFileTest, OpenRemovesOnlyItsOwnTemporariesOfEndedWriters) {
    // Once waited for, this child's id no longer names a running process, which is how a leftover
    // from an ended writer is told apart from a live one's.
    const pid_t ended = runChild([] {});
    ::waitpid(ended, nullptr, 0);
    const std::string gone = std::to_string(ended), alive = std::to_string(::getpid());
    const std::vector<std::string> kept = {
        "UserSettings.xml.tmp." + alive + ".0",  // a live writer's
        "Other.xml.tmp." + gone + ".0",          // another store's
        "UserSettings.xml.tmp.x.0",              // not of the writer's form
    };
    spit(dir.file("UserSettings.xml.tmp." + gone + ".3"), "half a file");
    spit(dir.file("UserSettings.xml.tmp." + gone + ".4"), "");
    for (const std::string& name : kept) {
        spit(dir.file(name), "x");
    }
    Settings s;
    EXPECT_TRUE(s.openFile(path));
    std::vector<std::string> left = temporariesIn(dir.path());
    // Directory iteration has no fixed order, so both lists are sorted before the comparison.
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

TEST_F(SettingsFileTest, ARelativeNameIsReadSetAsideAndWrittenUnderTheWritablePath) {
    // The writable path belongs to the shared Files object, so it is saved here and put back at
    // the end for later tests.
    const std::string before = Files::shared().writablePath();
    Files::shared().setWritablePath(dir.path());
    spit(dir.file("relative.xml"), "not settings");
    {
        LogCapture log;
        Settings s;
        EXPECT_FALSE(s.openFile("relative.xml"));
        EXPECT_EQ(s.filePath(), dir.file("relative.xml"));
        EXPECT_EQ(slurp(dir.file("relative.xml.corrupt")), "not settings");
        // Written at the end of this block, to the same resolved path that was read and set aside.
        s.setInt("UserShunx", 6);
    }
    Settings r;
    EXPECT_TRUE(r.openFile("relative.xml"));
    EXPECT_EQ(r.getInt("UserShunx"), 6);
    // The name must not have been taken relative to the working directory, nor, on the next line,
    // to the resource root.
    EXPECT_FALSE(std::filesystem::exists("relative.xml"));
    EXPECT_FALSE(std::filesystem::exists(Files::shared().fullPath("relative.xml")));
    Files::shared().setWritablePath(before);
}

TEST(SettingsMemoryTest, InMemoryStoreKeepsValuesAndWritesNoFile) {
    test_support::TempDir dir;
    Settings s;
    s.openFile(dir.file("s.xml"));
    // Called after a file was opened, so it must also detach the store from that file.
    s.useMemory();
    EXPECT_TRUE(s.isMemoryOnly());
    s.setBool("b", true);
    s.setDouble("d", 2.5);
    EXPECT_TRUE(s.getBool("b"));
    EXPECT_EQ(s.getDouble("d"), 2.5);
    // With no file to write, a flush still reports success.
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace eng
