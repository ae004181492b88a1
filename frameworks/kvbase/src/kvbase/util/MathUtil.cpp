#include "kvbase/util/MathUtil.h"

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

} // namespace Math
