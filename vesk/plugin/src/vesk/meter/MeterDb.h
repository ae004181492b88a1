#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace UI {

// Decibels of a linear meter level: 6.0206 log2 (20 log10 2 as a float), -400 for levels below
// 2^-63, zero, negative ones and those that are not numbers, +infinity for an infinite one.
inline float MeterDb(float level)
{
    if (std::isnan(level))
        return -400.0f;
    if (level == INFINITY)
        return INFINITY;
    // The top byte as a signed byte: at least 32 for positive levels from 2^-63 up.
    const auto top = static_cast<int8_t>(std::bit_cast<uint32_t>(level) >> 24);
    return top >= 32 ? 6.0206f * std::log2(level) : -400.0f;
}

} // namespace UI
