// The fish paths of the path files: four sets of numbered text files read
// once at start-up and shared by every fish spawned on them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One path point: window coordinates and the heading in degrees, as written
// in the file. Same layout as FPointAngle.
struct CMovePoint {
    float x = 0.f;
    float y = 0.f;
    float angle = 0.f;
};
static_assert(sizeof(CMovePoint) == 12);

enum FISH_PATH_TYPE : int {
    FISH_PATH_SMALL = 0,
    FISH_PATH_BIG = 1,
    FISH_PATH_HUGE = 2,
    FISH_PATH_SPECIAL = 3,
};

namespace fishpath {

constexpr int kSetCount = 4;
// Folder and number of files of each set, in set order.
constexpr const char* kSetFolder[kSetCount] = {"small/", "big/", "huge/", "special/"};
constexpr int kSetFileCount[kSetCount] = {208, 130, 62, 30};
// The space the files are written in.
constexpr float kFileWidth = 1280.f;
constexpr float kFileHeight = 738.f;

using MovePath = std::vector<CMovePoint>;

// Result of parsing one file's text.
struct ParseResult {
    int points = 0;     // points appended
    int malformed = 0;  // tokens that did not have the point form
};

// Parses the text of one path file into `out` (emptied first): tokens cut at
// every newline and blank, the first one a header, then "(x,y,angle,n)" tokens
// until an empty token. x and y are scaled from the file space to
// width x height and cut toward zero. A token without the point form still
// stands for one point, which repeats the point before it (0, 0, 0 first).
ParseResult ParsePathText(std::string_view text, float width, float height, MovePath& out);

// Reads a whole file by name; false when it cannot be read.
using FileReader = std::function<bool(const std::string& name, std::string* out)>;
// Reads through the engine's file utilities (relative names lie under the
// resource root).
bool ReadResourceFile(const std::string& name, std::string* out);

}  // namespace fishpath

class CPathManager {
public:
    static CPathManager* GetInstance();

    CPathManager();

    // Loads the four sets from `folder` (e.g. "path/") for a window of
    // width x height, unless already loaded. Always true.
    bool InitialisePath(const std::string& folder, float width, float height);
    // The same for the current window size, read once here.
    bool InitialisePath(const std::string& folder);

    // The path (set mod 4, index mod the set's size); the shared empty path
    // for a negative set or index, or a set that did not load.
    const fishpath::MovePath& GetPaths2(FISH_PATH_TYPE type, int index) const;
    fishpath::MovePath GetPaths(FISH_PATH_TYPE type, int index) const;
    void Clear();

    bool IsLoaded() const { return m_bLoaded; }
    size_t PathCount(FISH_PATH_TYPE type) const;

    // Where file text comes from (tests hand in their own reader). The four
    // sets are read at once on threads of their own, so the reader is called
    // from several threads together.
    void SetFileReader(fishpath::FileReader reader) { m_reader = std::move(reader); }

    static const fishpath::MovePath& EmptyPath();

private:
    void ReadPath(const std::string& prefix, int count, std::vector<fishpath::MovePath>& paths, float width,
                  float height);

    std::vector<fishpath::MovePath> m_Paths[fishpath::kSetCount];
    bool m_bLoaded = false;
    fishpath::FileReader m_reader;
};
