#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>

// How a target input's combined modulation (1.0 spans the target's whole range)
// becomes the target's value, in place, around base. Any thread; real-time safe.
namespace DSP::Vesk::ModulationMapping {

// clamp(base + x (hi - lo)); no movement when lo > hi.
void Linear(float* x, uint32_t frames, float base, float lo, float hi) KV_REALTIME;
// In cube-root space: clamp((cbrt(base) + x (cbrt(hi) - cbrt(lo)))^3).
void Cubic(float* x, uint32_t frames, float base, float lo, float hi) KV_REALTIME;
// In log space; a range reaching 0 or below is shifted up by (hi - lo) / 10 - lo.
void Logarithmic(float* x, uint32_t frames, float base, float lo, float hi) KV_REALTIME;
// A tempo-synced LFO rate: positive modulation moves to shorter note values
// (sync index 47 down to 18); the result in Hz, within 0.001 .. 50.
void SyncedRate(float* x, uint32_t frames, float beatsPerSecond, float rate) KV_REALTIME;

inline constexpr float kSyncIndexFirst = 18.0f;
inline constexpr float kSyncIndexLast = 47.0f;
inline constexpr float kRateMin = 0.001f;
inline constexpr float kRateMax = 50.0f;

} // namespace DSP::Vesk::ModulationMapping
