// Feeds arbitrary bytes to the path-file parser as one file's text, at a
// window size taken from the first bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Game/PathManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    float width = 1366.f, height = 768.f;
    if (size >= 2) {
        width = static_cast<float>(1 + data[0] * 8);
        height = static_cast<float>(1 + data[1] * 4);
    }
    fishpath::MovePath path;
    const fishpath::ParseResult r = fishpath::ParsePathText(
        std::string_view(reinterpret_cast<const char*>(data), size), width, height, path);
    if (r.points != static_cast<int>(path.size()) || r.malformed > r.points) {
        std::abort();
    }
    for (const CMovePoint& p : path) {
        // Scaled coordinates are whole numbers within int range.
        if (!(p.x == static_cast<float>(static_cast<int>(p.x))) ||
            !(p.y == static_cast<float>(static_cast<int>(p.y)))) {
            std::abort();
        }
    }
    return 0;
}
