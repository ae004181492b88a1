#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>

namespace KvTarsh {

// The resampler's inner loop: for frames 0 <= i < run, to[i] is the dot product of
// counts[i] taps at phases[i] with the ring's samples from firsts[i] on, every window
// inside the ring. The kernels differ only in the order they add the products in.
typedef void (*RunKernel)(const float* ring, const int64_t* firsts, const int* counts, const float* const* phases,
                          int run, float* to);

// Four lanes wide, baseline x86-64.
void ReadRunSse2(const float* ring, const int64_t* firsts, const int* counts, const float* const* phases, int run,
                 float* to) KV_REALTIME;

// Eight lanes wide with fused multiply-adds: only for a processor that has AVX2 and FMA.
void ReadRunAvx2(const float* ring, const int64_t* firsts, const int* counts, const float* const* phases, int run,
                 float* to) KV_REALTIME;

// What the tap finder reads of a kernel table. With the prototype's centre
// L div 2 = centreWhole x P + centreRest and its length L = shortLength x P + lengthRest, a
// position's phase j is its fraction x P rounded, and phase j's taps start at
// coefficients + j x stride, or at coefficients + starts[j] for a phase longer than the stride.
struct TapLayout {
    double phases = 0.0; // P
    int phaseCount = 0;  // P as an int
    int centreWhole = 0;
    int centreRest = 0;
    int shortLength = 0;
    int lengthRest = 0;
    int stride = 0;
    const float* coefficients = nullptr;
    const uint32_t* starts = nullptr; // P + 1 entries
};

// For each of run positions: the ring index of its first tap, its tap count and its taps,
// taken as coefficients + j x stride even for a phase longer than the stride (the caller
// finds those elsewhere); the taps are fetched towards the cache. Returns whether every
// window lies inside [0, ringLength). Both finders give the same results.
typedef bool (*TapFinder)(const TapLayout& layout, const double* positions, int run, int64_t ringLength,
                          int64_t* firsts, int* counts, const float** phases);

bool FindTapsScalar(const TapLayout& layout, const double* positions, int run, int64_t ringLength, int64_t* firsts,
                    int* counts, const float** phases) KV_REALTIME;
bool FindTapsAvx2(const TapLayout& layout, const double* positions, int run, int64_t ringLength, int64_t* firsts,
                  int* counts, const float** phases) KV_REALTIME;

// FindTapsAvx2 and ReadRunAvx2 in one pass, with the same bits for every frame, for a run of up
// to kOnePassRun positions from position on, each the previous one plus step, whose windows all
// lie inside the ring, long phases included: writes each of channels rings' frames to
// to[c] + offset and advances position past the run. Writes nothing and leaves position as it
// is for a run with a window outside the ring or a position's whole part past 2^30 either way
// (or not a number).
constexpr int kOnePassRun = 64;
bool ReadRunOnePassAvx2(const TapLayout& layout, double& position, double step, int run, int64_t ringLength,
                        const float* const* rings, int channels, float* const* to, int64_t offset) KV_REALTIME;

// The pass ReadRunOnePassAvx2 takes for a layout, to be found once per table: the same
// arguments, with run at most kOnePassRun.
typedef bool (*OnePassReader)(const TapLayout& layout, double& position, double step, int run, int64_t ringLength,
                              const float* const* rings, int channels, float* const* to, int64_t offset);
OnePassReader OnePassReaderAvx2(const TapLayout& layout);

// Whether this processor runs ReadRunAvx2 and FindTapsAvx2.
bool HasAvx2();

// The widest kernel and finder this processor runs.
RunKernel BestRunKernel();
TapFinder BestTapFinder();

} // namespace KvTarsh
