#pragma once

#include <cstddef>
#include <cstdint>

// Stored samples to floating point, n values from raw bytes (little-endian unless
// the name says otherwise). Any thread; real-time safe.
namespace Velmar::Decode::SampleConversion {

enum class Layout {
    Unsigned8, // (byte - 128) / 128
    Signed8,   // byte / 128
    Int16,     // value / 2^15
    Int24,     // sign-extended value / 2^23
    Int32,     // value / 2^31
    Float32,   // copied
};

void Convert(Layout layout, const uint8_t* raw, std::size_t n, float* destination);
void Convert(Layout layout, const uint8_t* raw, std::size_t n, double* destination);

// Reverses the byte order of each bytesPerSample-byte sample, in place.
void SwapBytes(uint8_t* raw, std::size_t n, int bytesPerSample);

} // namespace Velmar::Decode::SampleConversion
