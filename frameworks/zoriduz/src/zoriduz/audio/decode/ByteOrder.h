/*
 * Builds unsigned integers from single bytes in a stated order, whatever the host's byte order or
 * the pointer's alignment.
 */
#pragma once

#include <cstdint>

namespace Velmar::Decode {

inline uint16_t Le16(const uint8_t* b)
{
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}
inline uint32_t Le32(const uint8_t* b)
{
    // The casts precede the shifts because a byte promoted to int could overflow when shifted by
    // 24.
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}
inline uint16_t Be16(const uint8_t* b)
{
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}
inline uint32_t Be32(const uint8_t* b)
{
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
           static_cast<uint32_t>(b[3]);
}

} // namespace Velmar::Decode
