/*
 * Converts between sync note indexes and lengths in beats, and maps modulation values onto a
 * logarithmic range. The two index functions are inverses on exact table lengths, so both tables
 * must change together. Nothing here keeps state or allocates.
 */
#include "vesk/synth/element/TempoSync.h"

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
    // Index 31 reads entry 16, which is 1 beat; 14 and 48 fall outside and give 1.
    if (index < kFirstIndex || index >= kFirstIndex + kLengthCount)
        return 1.0f;
    return kLengths[index - kFirstIndex];
}

uint32_t SyncIndexForLength(float beats)
{
    // From the longest down; triplets and dotted values interleave with the
    // straight ones, so the indexes are not in order.
    static constexpr struct {
        float length;
        uint32_t index;
    } kSteps[] = {
        {48.0f, 47},        {32.0f, 46},    {24.0f, 44},    {21.333334f, 45},   {16.0f, 43},   {12.0f, 41},
        {10.666667f, 42},   {8.0f, 40},     {6.0f, 38},     {5.3333335f, 39},   {4.0f, 37},    {3.0f, 35},
        {2.6666667f, 36},   {2.0f, 34},     {1.5f, 32},     {1.3333334f, 33},   {1.0f, 31},    {0.75f, 29},
        {0.6666667f, 30},   {0.5f, 28},     {0.375f, 26},   {0.33333334f, 27},  {0.25f, 25},   {0.1875f, 23},
        {0.16666667f, 24},  {0.125f, 22},   {0.09375f, 20}, {0.083333336f, 21}, {0.0625f, 19}, {0.046875f, 17},
        {0.041666668f, 18}, {0.03125f, 16},
    };
    // The first step that fits wins, so the descending order matters: 0.7 fails 0.75, passes
    // 0.6666667 and gives index 30. The 1/48 entry has no step, because the fallback covers it.
    for (const auto& step : kSteps)
        if (beats >= step.length)
            return step.index;
    return kFirstIndex;
}

} // namespace DSP::Vesk

namespace DSP {

namespace {

double Log10OrFloor(double v)
{
    // A finite floor keeps the span at 0 when lo and hi are both 0; subtracting two infinities
    // would give NaN.
    return std::fabs(v) < 1e-36 ? -1e35 : std::log10(v);
}

} // namespace

void MapUnitToLogRange(uint32_t count, float* values, float lo, float hi, float base)
{
    // The shifted low end becomes a tenth of the range: 0 to 10 gives shift 1 and logs of 1 and
    // 11.
    const float shift = lo > 0.0f ? 0.0f : (hi - lo) / 10.0f - lo;
    const float span = float(Log10OrFloor(double(hi + shift)) - Log10OrFloor(double(lo + shift)));
    const float offset = float(Log10OrFloor(double(base + shift)));
    for (uint32_t i = 0; i < count; ++i) {
        // This raises 10 to the sum, then undoes the shift. With range 0 to 10 and base 0, value 1
        // gives 11 - 1 = 10.
        const float v = std::exp(2.3025851f * (values[i] * span + offset)) - shift;
        values[i] = std::clamp(v, lo, hi);
    }
}

} // namespace DSP
