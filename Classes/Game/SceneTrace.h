// The six precomputed formations: one path per fish, built once for the
// window size on the splash worker and kept for the whole process. The
// `scenetrace` builders fill tables handed to them (tests and benchmarks use
// those); the BuildSceneKind*Trace functions fill the process-wide tables.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Game/MathAide.h"

namespace scenetrace {

using TracePath = std::vector<FPointAngle>;

constexpr int kKind1Count = 210;
constexpr int kKind2Count = 214;
constexpr int kKind3Count = 242;
constexpr int kKind4Count = 40;
constexpr int kKind5Count = 236;
constexpr int kKind6Count = 129;
constexpr int kFormationCount = 6;
constexpr int kCounts[kFormationCount] = {kKind1Count, kKind2Count, kKind3Count,
                                          kKind4Count, kKind5Count, kKind6Count};
// Formation 2: the first 200 paths are the small fish in two rows.
constexpr int kKind2SmallCount = 200;
// Formation 6: updates a fish waits at its start.
constexpr int kKind6Wait = 1000;

// Where the small fish of formation 2 stop and for how long, and how long the
// big fish wait at their start.
struct Kind2Stops {
    int small_index[kKind2SmallCount] = {};
    int small_count = 0;
    int big_index = 0;
    int big_count = 0;
};

// A source of non-negative random integers (the process generator by default).
using RandomSource = std::function<int()>;

// Each fills `paths` (an array of the formation's count) for a W x H window.
void BuildKind1(float W, float H, TracePath* paths);
void BuildKind2(float W, float H, TracePath* paths, Kind2Stops* stops, const RandomSource& random);
void BuildKind3(float W, float H, TracePath* paths);
void BuildKind4(float W, float H, TracePath* paths);
void BuildKind5(float W, float H, TracePath* paths);
void BuildKind6(float W, float H, TracePath* paths);

// The heading brought into [0, 2 pi).
float angle_range(float a);
// Where a fish at (x, y) heading `a` leaves a W x H window, 300 beyond the
// left or right edge.
FPoint GetTargetPoint(float W, float H, float x, float y, float a);

// Point count and coordinate sums of a table, to compare builds.
struct TableDigest {
    uint64_t points = 0;
    double sumX = 0.0;
    double sumY = 0.0;
    double sumAngle = 0.0;
};
TableDigest Digest(const TracePath* paths, int count);

}  // namespace scenetrace

extern scenetrace::TracePath scene_kind_1_trace_[scenetrace::kKind1Count];
extern scenetrace::TracePath scene_kind_2_trace_[scenetrace::kKind2Count];
extern scenetrace::TracePath scene_kind_3_trace_[scenetrace::kKind3Count];
extern scenetrace::TracePath scene_kind_4_trace_[scenetrace::kKind4Count];
extern scenetrace::TracePath scene_kind_5_trace_[scenetrace::kKind5Count];
extern scenetrace::TracePath scene_kind_6_trace_[scenetrace::kKind6Count];
extern int scene_kind_2_small_fish_stop_index_[scenetrace::kKind2SmallCount];
extern int scene_kind_2_small_fish_stop_count_;
extern int scene_kind_2_big_fish_stop_index_;
extern int scene_kind_2_big_fish_stop_count_;

void BuildSceneKind1Trace(float W, float H);
// Formation 2 draws its random row offsets from the process generator.
void BuildSceneKind2Trace(float W, float H);
void BuildSceneKind3Trace(float W, float H);
void BuildSceneKind4Trace(float W, float H);
void BuildSceneKind5Trace(float W, float H);
void BuildSceneKind6Trace(float W, float H);
// Empties every path of the six tables and frees its storage.
void ReleaseSceneTrace();
