/*
 * Stateless conversions from channel counts, time constants and milliseconds to the values DSP
 * code computes with.
 */
#include "dsp/blocks/DSPFunctions.h"

#include "kvbase/util/vecmath/MathUtil.h"

#include <cmath>

namespace DSP {

uint32_t ChannelFormatForCount(int32_t count)
{
    if (count >= 1 && count <= 6)
        return static_cast<uint32_t>(count - 1);
    if (count == 8)
        return 6;
    // 7 gives 11 and 9 to 24 give 13 to 28; 12 is skipped because 8 has already returned 6.
    if (count == 7 || (count >= 9 && count <= 24))
        return static_cast<uint32_t>(count + 4);
    return 29;
}

float OnePoleCoefficient(double time, double rate)
{
    if (time == 0.0)
        return 1.0f;
    return static_cast<float>(1.0 - std::exp(-1.0 / (time * rate)));
}

int32_t MsToSamples(float ms, float rate)
{
    return static_cast<int32_t>(Math::Round(ms * 0.001f * rate));
}

} // namespace DSP
