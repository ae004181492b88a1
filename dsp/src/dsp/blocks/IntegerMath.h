#pragma once

#include <cstdint>

namespace Math {

// minimum when value is below it, else maximum when value is above that, else value: with
// minimum above maximum, values below minimum give minimum and all others maximum.
int64_t ClampInt64(int64_t value, int64_t minimum, int64_t maximum);

// The sum of count values, wrapping at 32 bits (added unsigned, so an overflow is defined).
// Any thread; real-time safe.
int32_t SumInt32(const int32_t* values, int count);

} // namespace Math
