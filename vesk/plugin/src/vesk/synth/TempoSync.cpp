/*
 * Converts between sync indexes and note lengths in beats, and maps unit values onto a logarithmic
 * range in place.
 */
#include "vesk/synth/TempoSync.h"

#include <algorithm>
#include <cmath>

namespace DSP::Vesk {

namespace {

constexpr uint32_t kFirstIndex = 15;
// Lengths of indexes 15..47 in beats.
constexpr float kLengths[] = {1.0f / 48, 1.0f / 32, 3.0f / 64, 1.0f / 24, 1.0f / 16, 3.0f / 32, 1.0f / 12,
                              1.0f / 8,  3.0f / 16, 1.0f / 6,  1.0f / 4,  3.0f / 8,  1.0f / 3,  1.0f / 2,
                              3.0f / 4,  2.0f / 3,  1.0f,      3.0f / 2,  4.0f / 3,  2.0f,      3.0f,
                              8.0f / 3,  4.0f,      6.0f,      16.0f / 3, 8.0f,      12.0f,     32.0f / 3,
                              16.0f,     24.0f,     64.0f / 3, 32.0f,     48.0f};
constexpr uint32_t kLengthCount = sizeof(kLengths) / sizeof(kLengths[0]);

} // namespace

float GetSyncNoteLength(uint32_t index)
{
    // Indexes outside 15..47 fall back to one beat, the length index 31 also gives.
    if (index < kFirstIndex || index >= kFirstIndex + kLengthCount)
        return 1.0f;
    return kLengths[index - kFirstIndex];
}

uint32_t SyncIndexForLength(float beats)
{
    // The largest length beats reaches; straight and dotted values interleave with
    // triplets, so the table is searched whole.
    uint32_t best = kFirstIndex;
    // For 0.7 beats, 2/3 at index 30 wins although the longer 3/4 sits before it at 29. Anything
    // under 1/48 leaves index 15.
    float bestLength = 0.0f;
    for (uint32_t i = 0; i < kLengthCount; ++i) {
        if (beats >= kLengths[i] && kLengths[i] > bestLength) {
            bestLength = kLengths[i];
            best = kFirstIndex + i;
        }
    }
    return best;
}

} // namespace DSP::Vesk

namespace DSP {

namespace {

// A finite floor instead of minus infinity keeps the difference of two floored logs at 0 rather
// than NaN, as when lo and hi are both 0.
double Log10OrFloor(double v) { return std::fabs(v) < 1e-36 ? -1e35 : std::log10(v); }

} // namespace

void MapUnitToLogRange(uint32_t count, float* values, float lo, float hi, float base)
{
    // A range starting at or below zero has no logarithm, so it is shifted to start at a tenth of
    // its width: 0..10 becomes 1..11 with shift 1.
    const float shift = lo > 0.0f ? 0.0f : (hi - lo) / 10.0f - lo;
    const float span = float(Log10OrFloor(double(hi + shift)) - Log10OrFloor(double(lo + shift)));
    const float offset = float(Log10OrFloor(double(base + shift)));
    for (uint32_t i = 0; i < count; ++i) {
        // Computes 10^(value * span + offset) and undoes the shift. With lo and base 20 and hi
        // 20000, span is 3 and 0.5 gives about 632.
        const float v = std::exp(2.3025851f * (values[i] * span + offset)) - shift;
        values[i] = std::clamp(v, lo, hi);
    }
}

} // namespace DSP
