#include "kvbase/util/vecmath/MathUtil.h"

#include <cmath>

namespace Math {

int64_t Round(float x)
{
    // Not x + 0.5 truncated: that sum rounds up to 1 for the float just below 0.5.
    return int64_t(std::llround(x));
}

int MapRangeRounded(uint32_t value, uint32_t inLow, uint32_t inHigh, uint32_t outLow, uint32_t outHigh)
{
    if (inLow == inHigh)
        return int(outLow);
    // Multiplying before dividing keeps exact halves exact.
    const float mapped = (float(value) - float(inLow)) * (float(outHigh) - float(outLow)) /
                             (float(inHigh) - float(inLow)) +
                         float(outLow);
    return int(Round(mapped));
}

int IndexOfMin(const float* values, int count)
{
    if (count < 2 || !values)
        return 0;
    int index = 0;
    for (int i = 1; i < count; ++i)
        if (values[i] < values[index])
            index = i;
    return index;
}

int RoundToInt(float x)
{
    // In double: the float sum would turn the float just below one half into 1.
    const double d = x;
    return int(d >= 0.0 ? d + 0.5 : d - 0.5);
}

uint64_t RoundToUInt64(double x)
{
    const double r = x >= 0.0 ? x + 0.5 : x - 0.5;
    constexpr double kTopBit = 9223372036854775808.0; // 2^63
    if (r >= kTopBit)
        return uint64_t(int64_t(r - kTopBit)) | (uint64_t(1) << 63);
    return uint64_t(int64_t(r));
}

} // namespace Math

double FrequencyToMidiNote(double frequency)
{
    // 1 / 8.175798915643707 Hz, the frequency of note 0.
    const double x = frequency * 0.12231220585508575;
    if (x > -1e-36 && x < 1e-36)
        return -1e35 * 12.0;
    return std::log(x) * 1.4426950408889536 * 12.0;
}
