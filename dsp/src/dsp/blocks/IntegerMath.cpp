#include "dsp/blocks/IntegerMath.h"

namespace Math {

int64_t ClampInt64(int64_t value, int64_t minimum, int64_t maximum)
{
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

int32_t SumInt32(const int32_t* values, int count)
{
    // Eight lanes, then the rest; unsigned so that a wrapping sum is not undefined.
    uint32_t lanes[8] = {};
    int i = 0;
    for (; i + 8 <= count; i += 8)
        for (int lane = 0; lane < 8; ++lane)
            lanes[lane] += static_cast<uint32_t>(values[i + lane]);
    uint32_t sum = 0;
    for (uint32_t lane : lanes)
        sum += lane;
    for (; i < count; ++i)
        sum += static_cast<uint32_t>(values[i]);
    return static_cast<int32_t>(sum);
}

} // namespace Math
