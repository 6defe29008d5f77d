#include "Game/PathManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/services/Files.h"

namespace fishpath {
namespace {

constexpr const char* kTag = "CPathManager";
// Scaled coordinates are cut to int; keep the float inside int range first.
constexpr float kCoordLimit = 1.0e9f;

bool IsSeparator(char c) {
    return c == '\n' || c == ' ';
}

// Token reader over the text: the position moves past each separator.
class Tokens {
public:
    explicit Tokens(std::string_view text) : m_text(text) {}
    std::string_view Next() {
        if (m_pos >= m_text.size()) {
            return {};
        }
        size_t end = m_pos;
        while (end < m_text.size() && !IsSeparator(m_text[end])) {
            ++end;
        }
        std::string_view token = m_text.substr(m_pos, end - m_pos);
        m_pos = end < m_text.size() ? end + 1 : end;
        return token;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// A cursor over one token with the number reads of the point form.
class Cursor {
public:
    explicit Cursor(std::string_view s) : m_p(s.data()), m_end(s.data() + s.size()) {}

    bool Char(char c) {
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    bool Int(int* v) { return Number(v); }
    bool Float(float* v) { return Number(v); }

private:
    // After SkipSpace's blanks, one '+' may stand before the number.
    template <class T>
    bool Number(T* v) {
        SkipSpace();
        if (m_p < m_end && *m_p == '+') {
            ++m_p;
        }
        auto [next, ec] = std::from_chars(m_p, m_end, *v);
        if (ec != std::errc()) {
            return false;
        }
        m_p = next;
        return true;
    }
    void SkipSpace() {
        while (m_p < m_end && (*m_p == '\t' || *m_p == '\r' || *m_p == '\v' || *m_p == '\f')) {
            ++m_p;
        }
    }
    const char* m_p;
    const char* m_end;
};

bool ParsePoint(std::string_view token, int* x, int* y, float* angle) {
    Cursor c(token);
    int unused = 0;
    return c.Char('(') && c.Int(x) && c.Char(',') && c.Int(y) && c.Char(',') && c.Float(angle) &&
           c.Char(',') && c.Int(&unused) && c.Char(')');
}

float Cut(float v) {
    if (!(std::fabs(v) < kCoordLimit)) {
        v = std::isnan(v) ? 0.f : std::copysign(kCoordLimit, v);
    }
    return static_cast<float>(static_cast<int>(v));
}

}  // namespace

ParseResult ParsePathText(std::string_view text, float width, float height, MovePath& out) {
    out.clear();
    ParseResult result;
    const float sx = width / kFileWidth, sy = height / kFileHeight;
    Tokens tokens(text);
    tokens.Next();  // header
    // Roughly 20 bytes a point: one allocation for the usual file.
    out.reserve(text.size() / 16 + 1);
    for (std::string_view token = tokens.Next(); !token.empty(); token = tokens.Next()) {
        int x = 0, y = 0;
        float angle = 0.f;
        if (ParsePoint(token, &x, &y, &angle)) {
            out.push_back({Cut(static_cast<float>(x) * sx), Cut(static_cast<float>(y) * sy), angle});
        } else {
            ++result.malformed;
            out.push_back(out.empty() ? CMovePoint{} : out.back());
        }
    }
    result.points = static_cast<int>(out.size());
    return result;
}

bool ReadResourceFile(const std::string& name, std::string* out) {
    eng::Files& files = eng::Files::shared();
    return files.readText(files.fullPath(name), out);
}

}  // namespace fishpath

using fishpath::MovePath;

CPathManager* CPathManager::GetInstance() {
    static CPathManager s_Instance;
    return &s_Instance;
}

CPathManager::CPathManager() : m_reader(fishpath::ReadResourceFile) {}

const MovePath& CPathManager::EmptyPath() {
    static const MovePath s_empty;
    return s_empty;
}

bool CPathManager::InitialisePath(const std::string& folder, float width, float height) {
    if (m_bLoaded) {
        return true;
    }
    for (auto& set : m_Paths) {
        set.clear();
    }
    for (int i = 0; i < fishpath::kSetCount; ++i) {
        ReadPath(folder + fishpath::kSetFolder[i], fishpath::kSetFileCount[i], m_Paths[i], width, height);
    }
    m_bLoaded = true;
    return true;
}

bool CPathManager::InitialisePath(const std::string& folder) {
    const eng::Size size = eng::Director::shared().getWinSize();
    if (!m_bLoaded && (size.width <= 0.f || size.height <= 0.f)) {
        ENG_LOGW(fishpath::kTag, "path files read for a window of %.0f x %.0f", size.width, size.height);
    }
    return InitialisePath(folder, size.width, size.height);
}

void CPathManager::ReadPath(const std::string& prefix, int count, std::vector<MovePath>& paths, float width,
                            float height) {
    paths.clear();
    paths.reserve(static_cast<size_t>(count));
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i) + ".dat";
        const bool read = m_reader && m_reader(name, &text);
        if (!read || text.empty()) {
            if (i == 0) {
                ENG_LOGE(fishpath::kTag, "path set %s: first file %s missing or empty, set left empty",
                         prefix.c_str(), name.c_str());
                paths.clear();
                return;
            }
            // A gap stays an empty path: a fish sent onto it ends at its first update.
            ENG_LOGE(fishpath::kTag, "path file %s missing or empty, its path is left empty", name.c_str());
            paths.emplace_back();
            continue;
        }
        MovePath path;
        const fishpath::ParseResult r = fishpath::ParsePathText(text, width, height, path);
        if (r.points == 0 || r.malformed == r.points) {
            ENG_LOGE(fishpath::kTag, "path file %s holds no path point, its path is left empty",
                     name.c_str());
            path.clear();
        } else if (r.malformed > 0) {
            ENG_LOGW(fishpath::kTag,
                     "path file %s: %d of %d points malformed, each repeats the point before it",
                     name.c_str(), r.malformed, r.points);
        }
        paths.push_back(std::move(path));
    }
}

const MovePath& CPathManager::GetPaths2(FISH_PATH_TYPE type, int index) const {
    const int set = static_cast<int>(type);
    if (set < 0 || index < 0) {
        return EmptyPath();
    }
    const std::vector<MovePath>& paths = m_Paths[set % fishpath::kSetCount];
    if (paths.empty()) {
        return EmptyPath();
    }
    return paths[static_cast<size_t>(index) % paths.size()];
}

MovePath CPathManager::GetPaths(FISH_PATH_TYPE type, int index) const {
    return GetPaths2(type, index);
}

void CPathManager::Clear() {
    for (auto& set : m_Paths) {
        set.clear();
    }
    m_bLoaded = false;
}

size_t CPathManager::PathCount(FISH_PATH_TYPE type) const {
    const int set = static_cast<int>(type);
    return set < 0 ? 0 : m_Paths[set % fishpath::kSetCount].size();
}
