// Writes the fish path files: four sets of numbered text files (small 208,
// big 130, huge 62, special 30) of swims across the 1280 x 738 path space.
// Every path enters from beyond one edge, curves across the screen and leaves
// beyond another; each point carries the heading of the motion in degrees.
// The output depends only on the set and the file number, so every build
// writes the same files.
//
//   hall_pathgen <output folder>      (writes <folder>/small/0.dat ...)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kWidth = 1280.0;
constexpr double kHeight = 738.0;
constexpr double kPi = 3.14159265358979323846;

struct Set {
    const char* folder;
    int files;
    double spacing;  // distance between consecutive points
    double margin;   // how far beyond the edge a path starts and ends
    int bends;       // inner control points of the curve
};
constexpr Set kSets[] = {
    {"small", 208, 8.0, 80.0, 2},
    {"big", 130, 6.0, 160.0, 2},
    {"huge", 62, 4.0, 260.0, 2},
    {"special", 30, 5.0, 200.0, 3},
};

// splitmix64: a small, fixed generator so the files never change.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi).
    double Range(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t m_state;
};

struct Vec {
    double x, y;
};

// A point beyond edge e (0 left, 1 top, 2 right, 3 bottom; path y grows
// downward, so "top" is y < 0).
Vec EdgePoint(int edge, double margin, Random& rnd) {
    switch (edge) {
        case 0:
            return {-margin, rnd.Range(0.1, 0.9) * kHeight};
        case 1:
            return {rnd.Range(0.1, 0.9) * kWidth, -margin};
        case 2:
            return {kWidth + margin, rnd.Range(0.1, 0.9) * kHeight};
        default:
            return {rnd.Range(0.1, 0.9) * kWidth, kHeight + margin};
    }
}

// Point of the Bezier curve over the control points at t (de Casteljau).
Vec CurveAt(const std::vector<Vec>& c, double t) {
    std::vector<Vec> p = c;
    for (size_t n = p.size(); n > 1; --n) {
        for (size_t i = 0; i + 1 < n; ++i) {
            p[i] = {p[i].x + (p[i + 1].x - p[i].x) * t, p[i].y + (p[i + 1].y - p[i].y) * t};
        }
    }
    return p[0];
}

// Heading in degrees as the fish is turned by it: 90 is a move toward +x and
// 180 a move up the screen (toward smaller path y); kept in [0, 360).
double HeadingDegrees(Vec from, Vec to) {
    double screenAngle = std::atan2(-(to.y - from.y), to.x - from.x) * 180.0 / kPi;
    double a = 90.0 + screenAngle;
    while (a < 0.0) {
        a += 360.0;
    }
    while (a >= 360.0) {
        a -= 360.0;
    }
    return a;
}

std::vector<Vec> Controls(const Set& set, Random& rnd) {
    const int from = rnd.Below(4);
    // Mostly across to the opposite edge, sometimes round a corner.
    const int to = rnd.Below(3) == 0 ? (from + 1 + 2 * rnd.Below(2)) % 4 : (from + 2) % 4;
    std::vector<Vec> c;
    c.push_back(EdgePoint(from, set.margin, rnd));
    for (int b = 0; b < set.bends; ++b) {
        c.push_back({rnd.Range(0.15, 0.85) * kWidth, rnd.Range(0.15, 0.85) * kHeight});
    }
    c.push_back(EdgePoint(to, set.margin, rnd));
    return c;
}

// Samples the curve at even distances along it.
std::vector<Vec> Sample(const std::vector<Vec>& c, double spacing) {
    constexpr int kFine = 4000;
    std::vector<Vec> out;
    Vec prev = CurveAt(c, 0.0);
    out.push_back(prev);
    double run = 0.0;
    for (int i = 1; i <= kFine; ++i) {
        const Vec p = CurveAt(c, static_cast<double>(i) / kFine);
        run += std::hypot(p.x - prev.x, p.y - prev.y);
        prev = p;
        if (run >= spacing) {
            out.push_back(p);
            run = 0.0;
        }
    }
    if (run > 0.0) {
        out.push_back(prev);
    }
    return out;
}

bool WritePath(const std::filesystem::path& file, const std::vector<Vec>& points) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "hall_pathgen: cannot write %s\n", file.c_str());
        return false;
    }
    std::fprintf(f, "%zu\n", points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec a = points[i == 0 ? 0 : i - 1];
        const Vec b = points[i == 0 ? 1 : i];
        std::fprintf(f, "(%d,%d,%.2f,%d)\n", static_cast<int>(std::lround(points[i].x)),
                     static_cast<int>(std::lround(points[i].y)), HeadingDegrees(a, b), 0);
    }
    const bool ok = std::fclose(f) == 0;
    if (!ok) {
        std::fprintf(stderr, "hall_pathgen: cannot finish %s\n", file.c_str());
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hall_pathgen <output folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    size_t total = 0;
    for (size_t s = 0; s < std::size(kSets); ++s) {
        const Set& set = kSets[s];
        const std::filesystem::path dir = root / set.folder;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "hall_pathgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
            return 1;
        }
        for (int i = 0; i < set.files; ++i) {
            Random rnd(0x5EED0000ull + s * 0x10000ull + static_cast<uint64_t>(i));
            const std::vector<Vec> points = Sample(Controls(set, rnd), set.spacing);
            if (!WritePath(dir / (std::to_string(i) + ".dat"), points)) {
                return 1;
            }
            total += points.size();
        }
    }
    std::printf("hall_pathgen: wrote %zu points into %s\n", total, root.c_str());
    return 0;
}
