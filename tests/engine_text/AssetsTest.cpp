// The generated placeholder assets: everything the manifest lists exists in
// the resource root with its size, the property lists parse and agree with
// their pictures, and the generator itself is deterministic and stays inside
// its output folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Manifest.h"
#include "engine/services/Files.h"

namespace fs = std::filesystem;

namespace {

// Checks generated resources from two sides. The GeneratedAssets tests parse the source manifest
// once, keep its entries in static members and compare them with what lies under kRoot: picture
// headers, sound headers and property lists. The AssetTool tests run the generator program on
// small manifests in a temporary folder and judge its exit code and output. Between the two, one
// test feeds broken lines straight to the manifest parser. File contents pass through readFile,
// which gives an empty string for a file it cannot open, so a missing file shows up as a failed
// size or content check.
const std::string kRoot = HALL_RESOURCE_DIR;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Width and height from a PNG header; false when it is not a PNG.
bool pngSize(const fs::path& path, int* w, int* h) {
    const std::string data = readFile(path);
    // The 24 bytes are the 8-byte signature, the 4-byte chunk length, the name IHDR at offset 12,
    // and the width and height at 16 and 20. The size test comes first so that the reads below
    // stay inside the string.
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        data.compare(12, 4, "IHDR") != 0) {
        return false;
    }
    // PNG stores integers with the high byte first. The casts to uint8_t keep bytes above 127 from
    // being sign-extended: 00 00 03 C0 gives 3 * 256 + 192 = 960.
    auto be32 = [&](size_t at) {
        return int((uint8_t(data[at]) << 24) | (uint8_t(data[at + 1]) << 16) | (uint8_t(data[at + 2]) << 8) |
                   uint8_t(data[at + 3]));
    };
    *w = be32(16);
    *h = be32(20);
    return true;
}

class GeneratedAssets : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Parse errors are kept here and not asserted,
    // so that ManifestIsWellFormed can report them.
    static void SetUpTestSuite() {
        std::vector<std::string> errors;
        s_entries =
            assetgen::parseManifest(readFile(fs::path(HALL_SOURCE_DIR) / "resources/manifest.tsv"), &errors);
        s_errors = errors;
        // Only pictures are indexed by path; the tests for other kinds walk s_entries. If a path
        // came twice, the later entry would replace the earlier one.
        for (const assetgen::Entry& e : s_entries) {
            if (e.kind == "picture")
                s_pictures[e.path] = e;
        }
    }

    static eng::Value plist(const std::string& path) {
        const std::string text = readFile(fs::path(kRoot) / path);
        return eng::Files::parsePlist(text.data(), text.size(), path);
    }

    static inline std::vector<assetgen::Entry> s_entries;
    static inline std::vector<std::string> s_errors;
    static inline std::map<std::string, assetgen::Entry> s_pictures;
};

TEST_F(GeneratedAssets, ManifestIsWellFormed) {
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(s_errors.empty()) << s_errors.front();
    EXPECT_GT(s_pictures.size(), 700u);
}

TEST_F(GeneratedAssets, EveryPictureExistsAtItsSize) {
    for (const auto& [path, e] : s_pictures) {
        SCOPED_TRACE(path);
        int w = 0, h = 0;
        // This runs for names ending in .jpg as well, so those files must hold PNG data too.
        // ASSERT ends the test at the first unreadable picture, since its sizes would mean
        // nothing.
        ASSERT_TRUE(pngSize(fs::path(kRoot) / path, &w, &h));
        EXPECT_EQ(w, e.width);
        EXPECT_EQ(h, e.height);
        int cw = 0, ch = 0;
        // Whole-number division counts only complete cells: a 110 x 20 sheet with 10 x 20 cells
        // has 11 * 1 = 11, enough for the 11 characters of "0123456789:".
        if (assetgen::parseSize(e.option("cells"), &cw, &ch)) {
            // Every character of a digit sheet has a whole cell.
            EXPECT_GE((w / cw) * (h / ch), int(e.option("chars").size()));
        }
    }
    // Full-screen backgrounds are at the design size.
    for (const char* bg : {"image/Scene/bg1.jpg", "image/Lobby/roombg.jpg", "image/splash/splash.jpg"}) {
        // The count must be asserted first, because operator[] below would quietly add a blank
        // entry for a missing path.
        ASSERT_EQ(s_pictures.count(bg), 1u) << bg;
        EXPECT_EQ(s_pictures[bg].width, 960);
        EXPECT_EQ(s_pictures[bg].height, 640);
    }
}

TEST_F(GeneratedAssets, SoundsAreWaveData) {
    int sounds = 0;
    for (const assetgen::Entry& e : s_entries) {
        if (e.kind != "sound" && e.kind != "music")
            continue;
        SCOPED_TRACE(e.path);
        const std::string data = readFile(fs::path(kRoot) / e.path);
        // A plain wave header takes 44 bytes, so a larger file has something after it. The checks
        // go by content, whatever the extension says.
        ASSERT_GT(data.size(), 44u);
        EXPECT_EQ(data.substr(0, 4), "RIFF");
        EXPECT_EQ(data.substr(8, 4), "WAVE");
        ++sounds;
    }
    // Without this the test would pass on a manifest that lists no sounds at all.
    EXPECT_GT(sounds, 0);
}

TEST_F(GeneratedAssets, CatalogueFramesLieOnTheirPictures) {
    const eng::Value catalogue = plist("content.plist");
    ASSERT_EQ(catalogue.type(), eng::Value::Type::Dict);
    int entries = 0;
    for (const assetgen::Entry& e : s_entries) {
        if (e.kind != "catalogue")
            continue;
        ++entries;
        SCOPED_TRACE(e.path);
        // For a catalogue line the path column holds the entry's name, such as "Animation net1",
        // and not a file path.
        const eng::Value& entry = catalogue[e.path];
        ASSERT_EQ(entry.type(), eng::Value::Type::Dict);
        const std::string texture = entry["texture"].asString();
        int texW = 0, texH = 0;
        ASSERT_TRUE(pngSize(fs::path(kRoot) / texture, &texW, &texH)) << texture;
        const eng::Rect rect = entry["rect"].asRect();
        const int frames = entry["frames"].asInt();
        const int w = int(rect.size.width), h = int(rect.size.height);
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        ASSERT_GT(frames, 0);
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        // Sprites need no fps and no frame layout.
        if (e.path.rfind("Sprite ", 0) == 0)
            continue;  // whole texture
        EXPECT_GT(entry["fps"].asInt(), 0);
        // The catalogue's layout rule must give back every frame on the picture.
        const int rows = frames * w / texW;
        // With 10 frames 40 wide on a picture 200 wide, rows is 400 / 200 = 2 and perRow is 5.
        // When the frames do not fill one row, rows is 0 and they all share that row, which also
        // avoids dividing by zero.
        const int perRow = rows == 0 ? frames : frames / rows;
        for (int i = 0; i < frames; ++i) {
            // Frames run left to right, then down. With five per row and a width of 40, frame 7
            // lies at x = 40 * 2 = 80 and y = h.
            const int x = w * (i % perRow), y = h * (i / perRow);
            EXPECT_LE(x + w, texW) << "frame " << i;
            EXPECT_LE(y + h, texH) << "frame " << i;
        }
    }
    // Every manifest entry was found above, so equal counts mean that the catalogue has no extra
    // entries and the manifest no repeated names.
    EXPECT_EQ(catalogue.size(), size_t(entries));
    // Entries the game cannot do without.
    for (const char* name : {"Animation texiaodonghua", "Animation net1", "Animation cannon2sj_normal",
                             "Animation coingold", "Sprite cannonNormal1"}) {
        EXPECT_TRUE(catalogue.has(name)) << name;
    }
}

TEST_F(GeneratedAssets, SheetsAndParticlesNameTheirPictures) {
    int checked = 0;
    for (const assetgen::Entry& e : s_entries) {
        if (e.kind != "sheet" && e.kind != "particle" && e.kind != "strings")
            continue;
        SCOPED_TRACE(e.path);
        const eng::Value root = plist(e.path);
        ASSERT_EQ(root.type(), eng::Value::Type::Dict);
        ++checked;
        // Texture names inside a property list are relative to the folder of that list, not to the
        // resource root.
        const fs::path folder = fs::path(e.path).parent_path();
        if (e.kind == "sheet") {
            const std::string picture = root["metadata"]["textureFileName"].asString();
            int w = 0, h = 0;
            ASSERT_TRUE(pngSize(fs::path(kRoot) / folder / picture, &w, &h)) << picture;
            EXPECT_EQ(root["frames"].size(), size_t(e.intOption("count")));
            for (const auto& [name, frame] : root["frames"].asDict()) {
                const eng::Rect r = frame["frame"].asRect();
                EXPECT_GT(r.size.width, 0) << name;
                EXPECT_LE(r.getMaxX(), float(w)) << name;
                EXPECT_LE(r.getMaxY(), float(h)) << name;
            }
        } else if (e.kind == "particle") {
            int w = 0, h = 0;
            EXPECT_TRUE(pngSize(fs::path(kRoot) / folder / root["textureFileName"].asString(), &w, &h));
            EXPECT_GT(root["maxParticles"].asInt(), 0);
        } else {
            // A strings list is flat: its root dictionary holds the counted keys directly, whereas
            // a sheet keeps them under "frames".
            EXPECT_EQ(root.size(), size_t(e.intOption("count")));
        }
    }
    EXPECT_GT(checked, 0);
    // The logon fish are played by frame name.
    EXPECT_TRUE(plist("image/Logon/fish9.plist")["frames"].has("fish9_09.png"));
    EXPECT_TRUE(plist("image/Logon/fish17.plist")["frames"].has("fish17_06.png"));
}

TEST_F(GeneratedAssets, BundledFontIsInTheResourceRoot) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(kRoot) / "fonts/wqy-microhei.ttc"));
}

TEST(ManifestParser, ReportsMalformedLines) {
    std::vector<std::string> errors;
    // The comment and the blank line are skipped without an error. The four errors come from the
    // line with no path, the width "ten", the width -3 and the option without "=". That last line
    // still yields its entry, hence two entries. The first picture ends in CRLF, and the carriage
    // return must not stick to "5x5".
    const auto entries = assetgen::parseManifest(
        "# comment\n"
        "\n"
        "picture\ta.png\t10\t20\tframes=2 cells=5x5\r\n"
        "picture\n"
        "picture\tb.png\tten\t20\n"
        "picture\tc.png\t-3\t20\n"
        "sound\td.wav\t\t\tnoequals\n",
        &errors);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "a.png");
    EXPECT_EQ(entries[0].width, 10);
    EXPECT_EQ(entries[0].intOption("frames"), 2);
    EXPECT_EQ(entries[0].option("cells"), "5x5");
    EXPECT_EQ(entries[1].path, "d.wav");
    EXPECT_EQ(errors.size(), 4u);
}

// Gives each test an empty folder, named after the test so that two tests do not share one, and
// runs the generator in it as a separate process.
class AssetTool : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("hall_assetgen_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left, which could otherwise satisfy an
        // existence check.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes the manifest next to the output folder and returns the tool's exit code, or -1 when
    // the command did not exit normally.
    int run(const std::string& manifest, const std::string& outName) {
        const fs::path file = m_dir / (outName + ".tsv");
        // The temporary stream closes at the end of this statement, so the manifest is fully
        // written before the tool reads it.
        std::ofstream(file) << manifest;
        const std::string command = std::string("\"") + HALL_ASSETGEN + "\" \"" + file.string() + "\" \"" +
                                    HALL_BUNDLED_FONT_SOURCE + "\" \"" + (m_dir / outName).string() +
                                    "\" 2>/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
};

TEST_F(AssetTool, SameManifestGivesSameBytes) {
    const std::string manifest =
        "picture\tp/a.png\t64\t32\n"
        "picture\tp/digits.png\t110\t20\tcells=10x20 chars=0123456789:\n"
        "picture\tp/anim.png\t120\t40\tframes=3\n"
        "sound\ts/x.mp3\n"
        "catalogue\tAnimation anim\t\t\ttexture=p/anim.png frames=3 rect=40x40 fps=10\n";
    ASSERT_EQ(run(manifest, "one"), 0);
    ASSERT_EQ(run(manifest, "two"), 0);
    for (const char* file : {"p/a.png", "p/digits.png", "p/anim.png", "s/x.mp3", "content.plist"}) {
        SCOPED_TRACE(file);
        const std::string first = readFile(m_dir / "one" / file);
        // readFile returns an empty string for a missing file, so without this check two missing
        // files would compare as equal.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, readFile(m_dir / "two" / file));
    }
}

TEST_F(AssetTool, RefusesPathsOutsideItsFolder) {
    struct Case {
        const char* name;
        const char* manifest;
    } cases[] = {
        {"parent", "picture\t../escaped.png\t10\t10\n"},
        {"nested parent", "picture\tx/../../escaped.png\t10\t10\n"},
        {"absolute", "picture\t/tmp/hall_assetgen_escaped.png\t10\t10\n"},
        {"particle texture", "particle\te/p.plist\t\t\ttexture=../escaped.png\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(run(c.manifest, "out"), 0);
        // The output folder is m_dir/out, so a path that climbs one level would land here.
        // "x/../../escaped.png" does so too: it enters x, leaves it, then leaves the folder.
        EXPECT_FALSE(fs::exists(m_dir / "escaped.png"));
    }
    EXPECT_FALSE(fs::exists("/tmp/hall_assetgen_escaped.png"));
}

TEST_F(AssetTool, RefusesBadManifestLines) {
    // A key or frame pattern must contain exactly one number conversion: %s, two %d and none at
    // all are refused, while k%02d below is accepted.
    struct Case {
        const char* name;
        const char* manifest;
    } cases[] = {
        {"unknown kind", "texture\ta.png\t1\t1\n"},
        {"text conversion in a key pattern", "strings\ts.plist\t\t\tkey=k%s count=2\n"},
        {"two conversions in a frame pattern",
         "picture\tp.png\t20\t10\tframes=2\nsheet\tp.plist\t\t\tpicture=p.png name=f%d_%d.png count=2\n"},
        {"no conversion", "strings\ts.plist\t\t\tkey=k count=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(run(c.manifest, "out"), 0);
    }
    // A well-formed pattern passes.
    EXPECT_EQ(run("strings\ts.plist\t\t\tkey=k%02d count=2\n", "good"), 0);
    EXPECT_TRUE(fs::exists(m_dir / "good/s.plist"));
}

}  // namespace
