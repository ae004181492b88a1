/*
 * Turns stored samples into float or double, with integers scaled to the range from -1 up to about
 * 1. Both Convert overloads share one template, and n counts single samples, not frames. SwapBytes
 * reverses each sample in place and is meant to run before conversion, when the stored byte order
 * differs from the one read here.
 */
#include "zoriduz/audio/decode/SampleConversion.h"

#include <cstring>
#include <utility>

namespace Velmar::Decode::SampleConversion {

namespace {

// Every stored integer is exact in the output type, and the scales are powers of two,
// so computing in the output type rounds once, as the wider type would.
template <typename Out> void ConvertTo(Layout layout, const uint8_t* raw, std::size_t n, Out* out)
{
    constexpr Out k8 = Out(1) / Out(128);
    constexpr Out k16 = Out(1) / Out(32768);
    constexpr Out k32 = Out(1) / Out(2147483648.0);
    switch (layout) {
    case Layout::Unsigned8:
        // The midpoint 128 becomes 0, while 0 becomes -1 and 255 becomes 127/128.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<Out>(static_cast<int>(raw[i]) - 128) * k8;
        break;
    case Layout::Signed8:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<Out>(static_cast<int8_t>(raw[i])) * k8;
        break;
    case Layout::Int16:
        for (std::size_t i = 0; i < n; ++i) {
            const auto v = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
            out[i] = static_cast<Out>(v) * k16;
        }
        break;
    case Layout::Int24:
        for (std::size_t i = 0; i < n; ++i) {
            const uint8_t* s = raw + 3 * i;
            // The three bytes fill the top of the word, so their sign bit lands in bit 31 and k32
            // fits as the scale. Bytes 00 00 80 give 0x80000000, which is -1.
            const auto u = static_cast<uint32_t>(s[0]) << 8 | static_cast<uint32_t>(s[1]) << 16 |
                           static_cast<uint32_t>(s[2]) << 24;
            out[i] = static_cast<Out>(static_cast<int32_t>(u)) * k32;
        }
        break;
    case Layout::Int32:
        for (std::size_t i = 0; i < n; ++i) {
            int32_t v;
            // memcpy allows any alignment and takes the bytes in the host's order.
            std::memcpy(&v, raw + 4 * i, 4);
            // A float holds 24 significant bits, so 2147483647 rounds up in the cast and comes out
            // as exactly 1.
            out[i] = static_cast<Out>(v) * k32;
        }
        break;
    case Layout::Float32:
        for (std::size_t i = 0; i < n; ++i) {
            float v;
            std::memcpy(&v, raw + 4 * i, 4);
            // Neither scaled nor clipped: stored values beyond 1 pass through.
            out[i] = static_cast<Out>(v);
        }
        break;
    }
}

} // namespace

void Convert(Layout layout, const uint8_t* raw, std::size_t n, float* destination)
{
    ConvertTo(layout, raw, n, destination);
}

void Convert(Layout layout, const uint8_t* raw, std::size_t n, double* destination)
{
    ConvertTo(layout, raw, n, destination);
}

void SwapBytes(uint8_t* raw, std::size_t n, int bytesPerSample)
{
    if (bytesPerSample < 2)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        uint8_t* s = raw + i * static_cast<std::size_t>(bytesPerSample);
        // Swapping from both ends leaves the middle byte of a 24-bit sample alone: 01 02 03
        // becomes 03 02 01.
        for (int a = 0, b = bytesPerSample - 1; a < b; ++a, --b)
            std::swap(s[a], s[b]);
    }
}

} // namespace Velmar::Decode::SampleConversion
