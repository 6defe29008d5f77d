// Builds the six formation tables and loads every path file at 960x640,
// 1366x768 and 1920x1080. Beside each build, in the same iteration, a bare
// loop does the same count of the same per-point arithmetic (two square roots
// and an arc cosine per point, and the store of the point) as the floor; the
// counters give points, bytes and the ratio of the two. Before the runs a
// digest (point counts and coordinate sums) is printed, so that a faster
// build can show it builds the same tables.
//
// The path files have a reference of their own, timed in the same run: a
// bare parse with std::from_chars of the same bytes (read beforehand) into
// the same points. One line per window size:
//   size=<w>x<h> path_files_ms=<x> reference_ms=<y> ratio=<x/y> read_ms=<z> ratio_with_read=<x/(y+z)>
// where read_ms is the least reading of the same files (open, one read of
// their size, close), which the bare parse leaves out.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "Game/PathManager.h"
#include "Game/SceneTrace.h"
#include "engine/base/Log.h"
#include "engine/services/Files.h"

// Heap bytes in use and their peak, to show that the tables are sized once
// and never regrow.
std::atomic<int64_t> g_heapBytes{0};
std::atomic<int64_t> g_heapPeak{0};

void* operator new(size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) {
        std::abort();
    }
    const int64_t now = g_heapBytes += static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (p != nullptr) {
        g_heapBytes -= static_cast<int64_t>(malloc_usable_size(p));
        std::free(p);
    }
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace {

using scenetrace::TracePath;

struct Size {
    float w, h;
};
constexpr Size kSizes[] = {{960, 640}, {1366, 768}, {1920, 1080}};

// Formation 2's row offsets from a fixed generator, so every run builds the
// same tables.
scenetrace::RandomSource FixedRandom() {
    auto state = std::make_shared<uint32_t>(12345u);
    return [state] {
        *state = *state * 1103515245u + 12345u;
        return static_cast<int>((*state >> 1) & 0x7fffffff);
    };
}

struct Tables {
    std::vector<TracePath> f[scenetrace::kFormationCount];
    scenetrace::Kind2Stops stops;

    Tables() {
        for (int k = 0; k < scenetrace::kFormationCount; ++k) {
            f[k].resize(static_cast<size_t>(scenetrace::kCounts[k]));
        }
    }
    void Build(float W, float H) {
        scenetrace::BuildKind1(W, H, f[0].data());
        scenetrace::BuildKind2(W, H, f[1].data(), &stops, FixedRandom());
        scenetrace::BuildKind3(W, H, f[2].data());
        scenetrace::BuildKind4(W, H, f[3].data());
        scenetrace::BuildKind5(W, H, f[4].data());
        scenetrace::BuildKind6(W, H, f[5].data());
    }
    void Release() {
        for (auto& table : f) {
            for (TracePath& p : table) {
                TracePath().swap(p);
            }
        }
    }
    uint64_t Points() const {
        uint64_t n = 0;
        for (const auto& table : f) {
            for (const TracePath& p : table) {
                n += p.size();
            }
        }
        return n;
    }
    uint64_t CapacityBytes() const {
        uint64_t n = 0;
        for (const auto& table : f) {
            for (const TracePath& p : table) {
                n += p.capacity() * sizeof(FPointAngle);
            }
        }
        return n;
    }
};

struct PathTotals {
    uint64_t points = 0;
    double sumX = 0, sumY = 0, sumAngle = 0;
};

PathTotals LoadPaths(CPathManager& manager, float W, float H) {
    manager.InitialisePath("path/", W, H);
    PathTotals t;
    for (int s = 0; s < fishpath::kSetCount; ++s) {
        for (size_t i = 0; i < manager.PathCount(static_cast<FISH_PATH_TYPE>(s)); ++i) {
            for (const CMovePoint& p :
                 manager.GetPaths2(static_cast<FISH_PATH_TYPE>(s), static_cast<int>(i))) {
                ++t.points;
                t.sumX += p.x;
                t.sumY += p.y;
                t.sumAngle += p.angle;
            }
        }
    }
    return t;
}

// The floor: per point the loop test's square root and the heading's square
// root and arc cosine, and the store, over straight lines of the same total.
void Floor(uint64_t points, std::vector<FPointAngle>& out) {
    out.resize(points);
    const float x0 = 1894.f, y0 = 384.f, dx = -1.5f, dy = 0.0001f, length = 2422.f;
    float px = x0, py = y0;
    uint64_t k = 0;
    for (uint64_t i = 0; i < points; ++i, ++k) {
        if (k == 1616) {
            k = 0;
        }
        const float x = x0 + dx * static_cast<float>(k), y = y0 + dy * static_cast<float>(k);
        const float toStart = std::sqrt((x - x0) * (x - x0) + (y - y0) * (y - y0));
        const float d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
        const float h = std::acos(std::fmin(1.f, std::fmax(-1.f, (x - px) / (d + 1e-30f))));
        out[i] = {x, y, toStart < length ? h : -h};
        px = x;
        py = y;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_StartUpTables(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    Tables tables;
    std::vector<FPointAngle> floorOut;
    double tablesSec = 0, floorSec = 0, pathSec = 0;
    uint64_t points = 0, capacity = 0, pathPoints = 0;
    int64_t peakGrowth = 0;
    for (auto _ : state) {
        tables.Release();
        const int64_t before = g_heapBytes.load();
        g_heapPeak = before;
        const auto t0 = std::chrono::steady_clock::now();
        tables.Build(size.w, size.h);
        const auto t1 = std::chrono::steady_clock::now();
        peakGrowth = g_heapPeak.load() - before;
        points = tables.Points();
        capacity = tables.CapacityBytes();
        Floor(points, floorOut);
        const auto t2 = std::chrono::steady_clock::now();
        CPathManager manager;
        pathPoints = LoadPaths(manager, size.w, size.h).points;
        const auto t3 = std::chrono::steady_clock::now();
        tablesSec += Seconds(t1 - t0);
        floorSec += Seconds(t2 - t1);
        pathSec += Seconds(t3 - t2);
        benchmark::DoNotOptimize(tables.f[0][0].data());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(points);
    state.counters["bytes"] = static_cast<double>(points * sizeof(FPointAngle));
    state.counters["reserved_bytes"] = static_cast<double>(capacity);
    // Heap peak while building, over the tables' own bytes.
    state.counters["peak_bytes"] = static_cast<double>(peakGrowth);
    state.counters["peak_ratio"] =
        points > 0 ? static_cast<double>(peakGrowth) / (points * sizeof(FPointAngle)) : 0;
    state.counters["tables_ms"] = tablesSec / n * 1e3;
    state.counters["floor_ms"] = floorSec / n * 1e3;
    state.counters["ratio"] = floorSec > 0 ? tablesSec / floorSec : 0;
    state.counters["path_points"] = static_cast<double>(pathPoints);
    state.counters["path_bytes"] = static_cast<double>(pathPoints * sizeof(CMovePoint));
    state.counters["paths_ms"] = pathSec / n * 1e3;
    state.SetLabel(std::to_string(static_cast<int>(size.w)) + "x" + std::to_string(static_cast<int>(size.h)));
}
BENCHMARK(BM_StartUpTables)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// ---- Path files against a bare parse ---------------------------------------------

std::vector<std::string> PathFileNames() {
    std::vector<std::string> names;
    for (int s = 0; s < fishpath::kSetCount; ++s) {
        for (int i = 0; i < fishpath::kSetFileCount[s]; ++i) {
            names.push_back(eng::Files::shared().fullPath(std::string("path/") + fishpath::kSetFolder[s] +
                                                          std::to_string(i) + ".dat"));
        }
    }
    return names;
}

// The least reading the loader can do: each file opened, read whole into a
// buffer of its size and closed.
void BareRead(const std::vector<std::string>& names, std::vector<std::string>& files) {
    files.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const int fd = ::open(names[i].c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            files[i].clear();
        } else {
            files[i].resize(static_cast<size_t>(st.st_size));
            const ssize_t n = ::read(fd, files[i].data(), files[i].size());
            files[i].resize(n > 0 ? static_cast<size_t>(n) : 0);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    benchmark::DoNotOptimize(files.data());
}

// The bytes of every path file, in the loader's order.
std::vector<std::string> ReadPathFiles() {
    std::vector<std::string> files;
    for (int s = 0; s < fishpath::kSetCount; ++s) {
        for (int i = 0; i < fishpath::kSetFileCount[s]; ++i) {
            std::string text;
            fishpath::ReadResourceFile(
                std::string("path/") + fishpath::kSetFolder[s] + std::to_string(i) + ".dat", &text);
            files.push_back(std::move(text));
        }
    }
    return files;
}

// Reads "+"-less numbers: the files hold none, and the reference does only
// what the files need.
template <class T>
bool Number(const char*& p, const char* end, T* v) {
    auto [next, ec] = std::from_chars(p, end, *v);
    p = next;
    return ec == std::errc();
}

// One file's points: the header line, then "(x,y,angle,n)" per line up to
// the end, x and y scaled and cut toward zero.
void BareParse(const std::string& text, float sx, float sy, fishpath::MovePath& out) {
    out.clear();
    out.reserve(text.size() / 16 + 1);  // the loader's one allocation a file
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && *p != '\n') {
        ++p;
    }
    while (p < end) {
        ++p;  // the newline
        if (p >= end || *p != '(') {
            break;
        }
        ++p;
        int x = 0, y = 0, n = 0;
        float angle = 0.f;
        if (!Number(p, end, &x) || *p++ != ',' || !Number(p, end, &y) || *p++ != ',' ||
            !Number(p, end, &angle) || *p++ != ',' || !Number(p, end, &n) || *p++ != ')') {
            break;
        }
        out.push_back({static_cast<float>(static_cast<int>(static_cast<float>(x) * sx)),
                       static_cast<float>(static_cast<int>(static_cast<float>(y) * sy)), angle});
        while (p < end && *p != '\n') {
            ++p;
        }
    }
}

void BareParseAll(const std::vector<std::string>& files, float W, float H,
                  std::vector<fishpath::MovePath>& paths) {
    paths.resize(files.size());
    const float sx = W / fishpath::kFileWidth, sy = H / fishpath::kFileHeight;
    for (size_t i = 0; i < files.size(); ++i) {
        BareParse(files[i], sx, sy, paths[i]);
    }
}

bool SamePoints(const CPathManager& manager, const std::vector<fishpath::MovePath>& paths) {
    size_t k = 0;
    for (int s = 0; s < fishpath::kSetCount; ++s) {
        for (size_t i = 0; i < manager.PathCount(static_cast<FISH_PATH_TYPE>(s)); ++i, ++k) {
            const fishpath::MovePath& a =
                manager.GetPaths2(static_cast<FISH_PATH_TYPE>(s), static_cast<int>(i));
            if (k >= paths.size() || a.size() != paths[k].size() ||
                !std::equal(a.begin(), a.end(), paths[k].begin(),
                            [](const CMovePoint& l, const CMovePoint& r) {
                                return l.x == r.x && l.y == r.y && l.angle == r.angle;
                            })) {
                return false;
            }
        }
    }
    return k == paths.size();
}

bool PrintPathFileRatios() {
    constexpr int kRounds = 7;
    const std::vector<std::string> files = ReadPathFiles();
    const std::vector<std::string> names = PathFileNames();
    for (const Size& size : kSizes) {
        double loader = 1e30, reference = 1e30, reads = 1e30;
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::string> read;
            const auto r0 = std::chrono::steady_clock::now();
            BareRead(names, read);
            reads = std::min(reads, Seconds(std::chrono::steady_clock::now() - r0));
            CPathManager manager;
            std::vector<fishpath::MovePath> paths;  // fresh, as the loader's
            const auto t0 = std::chrono::steady_clock::now();
            manager.InitialisePath("path/", size.w, size.h);
            const auto t1 = std::chrono::steady_clock::now();
            BareParseAll(files, size.w, size.h, paths);
            const auto t2 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(paths.data());
            loader = std::min(loader, Seconds(t1 - t0));
            reference = std::min(reference, Seconds(t2 - t1));
            if (round == 0 && !SamePoints(manager, paths)) {
                std::printf("size=%dx%d: the bare parse gives other points than the loader\n",
                            static_cast<int>(size.w), static_cast<int>(size.h));
                return false;
            }
        }
        // The loader also opens and reads 430 files; the least that costs is
        // shown beside the ratio, and the ratio to reading and parsing both.
        std::printf(
            "size=%dx%d path_files_ms=%.3f reference_ms=%.3f ratio=%.3f read_ms=%.3f ratio_with_read=%.3f\n",
            static_cast<int>(size.w), static_cast<int>(size.h), loader * 1e3, reference * 1e3,
            loader / reference, reads * 1e3, loader / (reference + reads));
    }
    return true;
}

void PrintDigest() {
    for (const Size& size : kSizes) {
        Tables tables;
        tables.Build(size.w, size.h);
        std::printf("digest %dx%d\n", static_cast<int>(size.w), static_cast<int>(size.h));
        for (int k = 0; k < scenetrace::kFormationCount; ++k) {
            const auto d = scenetrace::Digest(tables.f[k].data(), scenetrace::kCounts[k]);
            std::printf("  formation %d: %8llu points  sum x %.6e  sum y %.6e  sum angle %.6e\n", k + 1,
                        static_cast<unsigned long long>(d.points), d.sumX, d.sumY, d.sumAngle);
        }
        std::printf("  formation 2 stops: small count %d, big count %d\n", tables.stops.small_count,
                    tables.stops.big_count);
        CPathManager manager;
        const PathTotals p = LoadPaths(manager, size.w, size.h);
        std::printf("  path files: %8llu points  sum x %.6e  sum y %.6e  sum angle %.6e\n",
                    static_cast<unsigned long long>(p.points), p.sumX, p.sumY, p.sumAngle);
    }
}

}  // namespace

int main(int argc, char** argv) {
    eng::setLogLevel(eng::LogLevel::Warn);
    eng::Files::shared().setResourceRoot(HALL_RESOURCE_DIR);
    PrintDigest();
    if (!PrintPathFileRatios()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
