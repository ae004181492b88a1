#pragma once

namespace Util {

// Float-array helpers of the meters. Any thread; real-time safe.

// Sets count floats to 0; nothing for a count of 0 or less.
void ZeroFloats(float* data, int count);

// For each i below count: previous[i] = current[i], then current[i] = source[i].
void ShiftInFloats(int count, const float* source, float* current, float* previous);

} // namespace Util
