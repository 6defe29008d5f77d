#include "Game/PathManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <thread>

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

// A cursor over the text with the number reads of the point form. None of
// its reads takes a separator, so a token's reads stop inside the token.
class Cursor {
public:
    Cursor(const char* p, const char* end) : m_p(p), m_end(end) {}

    bool Char(char c) {
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    bool Int(int* v) { return Number(v); }
    bool Float(float* v) {
        // The files' headings are short decimals ("109.21"): those are read
        // here with the exact short form below, any other one by from_chars.
        SkipSpace();
        const char* start = m_p;
        if (ShortDecimal(v)) {
            return true;
        }
        m_p = start;
        return Number(v);
    }
    const char* Position() const { return m_p; }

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
    // [+|-]digits[.digits] with at most seven significant digits and ten
    // after the point, not followed by an exponent: the digits as an integer
    // m (below 2^24) and the point's place k give m / 10^k, both exact in a
    // float, and one correctly rounded division makes the same float as
    // from_chars. False (position undefined) for anything else.
    bool ShortDecimal(float* v) {
        static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
        bool negative = false;
        if (m_p < m_end && (*m_p == '+' || *m_p == '-')) {
            negative = *m_p == '-';
            ++m_p;
        }
        uint32_t mantissa = 0;
        int digits = 0, fraction = 0;
        const char* first = m_p;
        for (; m_p < m_end && IsDigit(*m_p); ++m_p) {
            mantissa = mantissa * 10 + uint32_t(*m_p - '0');
            digits += mantissa != 0;
            if (digits > 7) {
                return false;
            }
        }
        if (m_p == first) {
            return false;
        }
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            const char* point = m_p;
            for (; m_p < m_end && IsDigit(*m_p); ++m_p) {
                mantissa = mantissa * 10 + uint32_t(*m_p - '0');
                digits += mantissa != 0;
                if (digits > 7 || ++fraction > 10) {
                    return false;
                }
            }
            if (m_p == point) {
                return false;
            }
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            return false;
        }
        const float value = static_cast<float>(mantissa) / kPowers[fraction];
        *v = negative ? -value : value;
        return true;
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    void SkipSpace() {
        while (m_p < m_end && (*m_p == '\t' || *m_p == '\r' || *m_p == '\v' || *m_p == '\f')) {
            ++m_p;
        }
    }
    const char* m_p;
    const char* m_end;
};

// The point form at the start of a token; what follows it up to the next
// separator does not matter.
bool ParsePoint(Cursor& c, int* x, int* y, float* angle) {
    int unused = 0;
    return c.Char('(') && c.Int(x) && c.Char(',') && c.Int(y) && c.Char(',') && c.Float(angle) &&
           c.Char(',') && c.Int(&unused) && c.Char(')');
}

// The first separator at or after p (or the end).
const char* TokenEnd(const char* p, const char* end) {
    while (p < end && !IsSeparator(*p)) {
        ++p;
    }
    return p;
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
    const char* p = text.data();
    const char* const end = p + text.size();
    // Roughly 20 bytes a point: one allocation for the usual file.
    out.reserve(text.size() / 16 + 1);
    // One pass: each token is read where it starts and then skipped to its
    // separator. The first token is the header; an empty one ends the list.
    p = TokenEnd(p, end);
    while (p < end) {
        ++p;  // the separator
        if (p == end || IsSeparator(*p)) {
            break;
        }
        Cursor c(p, end);
        int x = 0, y = 0;
        float angle = 0.f;
        if (ParsePoint(c, &x, &y, &angle)) {
            out.push_back({Cut(static_cast<float>(x) * sx), Cut(static_cast<float>(y) * sy), angle});
        } else {
            ++result.malformed;
            out.push_back(out.empty() ? CMovePoint{} : out.back());
        }
        p = TokenEnd(c.Position(), end);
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
    // The sets are independent: the smaller three are read on threads of
    // their own while this thread reads the first, so the load costs about
    // its largest set. Opening the files is most of that cost.
    std::vector<std::thread> readers;
    readers.reserve(fishpath::kSetCount - 1);
    for (int i = 1; i < fishpath::kSetCount; ++i) {
        readers.emplace_back([this, &folder, i, width, height] {
            ReadPath(folder + fishpath::kSetFolder[i], fishpath::kSetFileCount[i], m_Paths[i], width, height);
        });
    }
    ReadPath(folder + fishpath::kSetFolder[0], fishpath::kSetFileCount[0], m_Paths[0], width, height);
    for (std::thread& reader : readers) {
        reader.join();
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
