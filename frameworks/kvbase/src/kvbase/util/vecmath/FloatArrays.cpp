/*
 * Clears float arrays through VecMath and shifts a one-step history, where the old current values
 * survive only in previous.
 */
#include "kvbase/util/vecmath/FloatArrays.h"

#include "kvbase/util/vecmath/VecMath.h"

namespace Util {

void ZeroFloats(float* data, int count)
{
    if (count > 0)
        VecMath::Zero(count, data);
}

void ShiftInFloats(int count, const float* source, float* current, float* previous)
{
    for (int i = 0; i < count; ++i) {
        previous[i] = current[i];
        current[i] = source[i];
    }
}

} // namespace Util
