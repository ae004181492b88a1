/*
 * Turns blocks of modulation amounts into parameter values in place, each function moving along
 * its own scale: straight, cube root, logarithmic or tempo-synced note lengths.
 */
#include "vesk/synth/modulation/ModulationMapping.h"

#include "vesk/instrument/WideLoops.h"
#include "vesk/synth/element/TempoSync.h"

#include "kvbase/util/vecmath/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace DSP::Vesk::ModulationMapping {

namespace {

float SafeLog(float v)
{
    // Near zero the result is large but finite. Minus infinity would turn into NaN when a scale
    // made from it is multiplied by a modulation of 0.
    return std::fabs(v) < 1e-36f ? -1e35f : std::log(v);
}

VESK_WIDE_LOOPS void LinearSteps(float* x, uint32_t frames, float base, float lo, float hi) KV_REALTIME
{
    const float scale = lo > hi ? 0.0f : hi - lo;
    for (uint32_t i = 0; i < frames; ++i) {
        const float v = base + x[i] * scale;
        // std::clamp requires lo <= hi, so a reversed range passes base through.
        x[i] = lo > hi ? v : std::clamp(v, lo, hi);
    }
}

} // namespace

void Linear(float* x, uint32_t frames, float base, float lo, float hi) KV_REALTIME
{
    LinearSteps(x, frames, base, lo, hi);
}

void Cubic(float* x, uint32_t frames, float base, float lo, float hi) KV_REALTIME
{
    const float root = std::cbrt(base);
    const float scale = std::cbrt(hi) - std::cbrt(lo);
    for (uint32_t i = 0; i < frames; ++i) {
        const float r = root + x[i] * scale;
        x[i] = std::clamp(r * r * r, lo, hi);
    }
}

void Logarithmic(float* x, uint32_t frames, float base, float lo, float hi) KV_REALTIME
{
    // For lo = -10 and hi = 10 the offset is 2 + 10 = 12, so the logs run from 2 to 22.
    const float offset = lo > 0.0f ? 0.0f : (hi - lo) / 10.0f - lo;
    const float start = SafeLog(base + offset);
    const float scale = SafeLog(hi + offset) - SafeLog(lo + offset);
    for (uint32_t i = 0; i < frames; ++i)
        x[i] = std::clamp(std::exp(start + x[i] * scale) - offset, lo, hi);
}

void SyncedRate(float* x, uint32_t frames, float beatsPerSecond, float rate) KV_REALTIME
{
    // At 2 beats per second, 4 Hz looks up length 0.5.
    const float first = float(SyncIndexForLength(rate > 0.0f ? beatsPerSecond / rate : 0.0f));
    for (uint32_t i = 0; i < frames; ++i) {
        const float index = std::clamp(first - x[i] * (kSyncIndexLast - kSyncIndexFirst), kSyncIndexFirst,
                                       kSyncIndexLast);
        const float hz = beatsPerSecond / GetSyncNoteLength(uint32_t(Math::Round(index)));
        x[i] = std::clamp(hz, kRateMin, kRateMax);
    }
}

} // namespace DSP::Vesk::ModulationMapping
