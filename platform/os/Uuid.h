#pragma once

#include <array>
#include <cstdint>

namespace Platform::Os {

// A time-based (sequential) unique identifier, laid out in memory as the
// structured form: a 32-bit, two 16-bit fields in little-endian order, then
// eight bytes. Any thread; not real-time safe.
std::array<uint8_t, 16> CreateSequentialUuid();

} // namespace Platform::Os
