/*
 * Converts blocks of samples between native integer or float formats and the engine's floats.
 * SampleTypeBytes sorts a type by width, the two block functions pick their loop from that width,
 * and small helpers handle byte order, saturation and packing. SampleConverter keeps one type per
 * channel and applies the block functions to each channel in turn. Configure has to succeed before
 * the Convert methods have channels to work on.
 */
#include "standalone/devices/asio/SampleConverter.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace Velmar::DriverBridge::ASIO {
namespace {

template <typename T> T Swapped(T value)
{
    if constexpr (sizeof(T) == 2)
        return std::bit_cast<T>(__builtin_bswap16(std::bit_cast<uint16_t>(value)));
    else if constexpr (sizeof(T) == 4)
        return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<uint32_t>(value)));
    else
        return std::bit_cast<T>(__builtin_bswap64(std::bit_cast<uint64_t>(value)));
}

template <typename T> T Load(const void* base, uint32_t i, bool swap)
{
    T value;
    // Copied bytewise because a native buffer need not be aligned for T.
    std::memcpy(&value, static_cast<const unsigned char*>(base) + sizeof(T) * i, sizeof(T));
    return swap ? Swapped(value) : value;
}

template <typename T> void Store(void* base, uint32_t i, T value, bool swap)
{
    if (swap)
        value = Swapped(value);
    std::memcpy(static_cast<unsigned char*>(base) + sizeof(T) * i, &value, sizeof(T));
}

// x 2^bits, toward zero, saturated (NaN gives 0).
template <typename T> T Saturate(float x, int bits)
{
    // For 16 bits 0.5 becomes 16384 and -1.0 becomes -32768, while 1.0 would be 32768 and is held
    // at 32767 below. Working in double keeps the 32-bit limits exact.
    const double scaled = std::trunc(static_cast<double>(x) * std::ldexp(1.0, bits));
    // NaN is the one value unequal to itself; it has to leave here, since it would pass both limit
    // checks and reach an undefined cast.
    if (!(scaled == scaled))
        return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return static_cast<T>(scaled);
}

int32_t Int24Of(float x)
{
    // The last test turns NaN into 0, as NaN fails both range comparisons.
    const float clamped = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : (x == x ? x : 0.0f));
    const float scaled = clamped * 8388607.0f;
    // Adding half away from zero before the truncating cast rounds to nearest: 0.5 scales to
    // 4194303.5 and gives 4194304. Full scale is symmetric, from -8388607 to 8388607.
    return static_cast<int32_t>(scaled < 0.0f ? scaled - 0.5f : scaled + 0.5f);
}

bool IsBigEndian(int32_t type)
{
    // Relies on the numbering of SampleType, where the MSB types lie below 16. Callers use the
    // answer as "swap", which holds on a little-endian host.
    return type < 16;
}

// Left shift of the packed 32-bit types (16, 18, 20, 24 bits in the low part).
int PackShift(int32_t type)
{
    // The shift is 32 minus the significant bits, so 18 bits give 14; full 32-bit types take the
    // default of 0.
    switch (type) {
    case Int32MSB16:
    case Int32LSB16:
        return 16;
    case Int32MSB18:
    case Int32LSB18:
        return 14;
    case Int32MSB20:
    case Int32LSB20:
        return 12;
    case Int32MSB24:
    case Int32LSB24:
        return 8;
    default:
        return 0;
    }
}

} // namespace

uint32_t SampleTypeBytes(int32_t type)
{
    switch (type) {
    case Int16MSB:
    case Int16LSB:
        return 2;
    case Int24MSB:
    case Int24LSB:
        return 3;
    case Int32MSB:
    case Int32LSB:
    case Float32MSB:
    case Float32LSB:
    case Int32MSB16:
    case Int32MSB18:
    case Int32MSB20:
    case Int32MSB24:
    case Int32LSB16:
    case Int32LSB18:
    case Int32LSB20:
    case Int32LSB24:
        return 4;
    case Float64MSB:
    case Float64LSB:
        return 8;
    default:
        return 0;
    }
}

void NativeToFloat(int32_t type, const void* native, float* out, uint32_t frames)
{
    const bool swap = IsBigEndian(type);
    const auto* bytes = static_cast<const unsigned char*>(native);
    switch (SampleTypeBytes(type)) {
    case 2:
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = static_cast<float>(Load<int16_t>(native, i, swap)) * 0x1p-15f;
        break;
    case 3:
        for (uint32_t i = 0; i < frames; ++i) {
            const unsigned char* s = bytes + 3 * i;
            const uint32_t raw = swap ? (uint32_t {s[0]} << 16 | uint32_t {s[1]} << 8 | s[2])
                                      : (uint32_t {s[2]} << 16 | uint32_t {s[1]} << 8 | s[0]);
            // Moving the 24 bits to the top and back extends the sign: 0xFFFFFF becomes -1, and
            // 0x800000 becomes -8388608, which scales to -1.0.
            const int32_t value = static_cast<int32_t>(raw << 8) >> 8;
            out[i] = static_cast<float>(value) * 0x1p-23f;
        }
        break;
    case 4:
        // Floats and integers share this width, so the type has to decide.
        if (type == Float32MSB || type == Float32LSB) {
            for (uint32_t i = 0; i < frames; ++i)
                out[i] = Load<float>(native, i, swap);
        } else {
            const int shift = PackShift(type);
            for (uint32_t i = 0; i < frames; ++i) {
                // The shift puts the sample's sign bit at bit 31 and pushes out whatever lay above
                // the sample. With 24 bits, 0x400000 becomes 0x40000000 and scales to 0.5.
                const uint32_t raw = std::bit_cast<uint32_t>(Load<int32_t>(native, i, swap)) << shift;
                out[i] = static_cast<float>(static_cast<double>(static_cast<int32_t>(raw)) * 0x1p-31);
            }
        }
        break;
    case 8:
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = static_cast<float>(Load<double>(native, i, swap));
        break;
    default:
        break;
    }
}

void FloatToNative(int32_t type, const float* in, void* native, uint32_t frames)
{
    const bool swap = IsBigEndian(type);
    auto* bytes = static_cast<unsigned char*>(native);
    switch (SampleTypeBytes(type)) {
    case 2:
        for (uint32_t i = 0; i < frames; ++i)
            Store<int16_t>(native, i, Saturate<int16_t>(in[i], 15), swap);
        break;
    case 3:
        for (uint32_t i = 0; i < frames; ++i) {
            const uint32_t value = static_cast<uint32_t>(Int24Of(in[i]));
            unsigned char* d = bytes + 3 * i;
            // The conversion to unsigned keeps the two's complement bits, so the low three bytes
            // are right for negative values too.
            const unsigned char lo = value & 0xFF, mid = (value >> 8) & 0xFF, hi = (value >> 16) & 0xFF;
            d[0] = swap ? hi : lo;
            d[1] = mid;
            d[2] = swap ? lo : hi;
        }
        break;
    case 4:
        // Float formats are copied without clipping, so values beyond 1.0 pass through, as they do
        // in the 64-bit case.
        if (type == Float32MSB || type == Float32LSB) {
            for (uint32_t i = 0; i < frames; ++i)
                Store<float>(native, i, in[i], swap);
        } else {
            const int shift = PackShift(type);
            // Saturates at 32 bits first and then shifts down, the reverse of the read path: 0.5
            // becomes 0x40000000 and, with 24 bits, 0x400000. The signed shift fills the upper
            // bits with the sign.
            for (uint32_t i = 0; i < frames; ++i)
                Store<int32_t>(native, i, Saturate<int32_t>(in[i], 31) >> shift, swap);
        }
        break;
    case 8:
        for (uint32_t i = 0; i < frames; ++i)
            Store<double>(native, i, static_cast<double>(in[i]), swap);
        break;
    default:
        break;
    }
}

bool SampleConverter::Configure(const std::vector<int32_t>& inputTypes, const std::vector<int32_t>& outputTypes,
                                uint32_t blockSize)
{
    // Both lists are checked before anything is stored, so a refused call leaves the earlier
    // configuration intact.
    for (const auto* types : {&inputTypes, &outputTypes})
        for (int32_t type : *types)
            if (SampleTypeBytes(type) == 0)
                return false;
    inputTypes_ = inputTypes;
    outputTypes_ = outputTypes;
    blockSize_ = blockSize;
    return true;
}

void SampleConverter::ConvertInputs(const void* const* native, float* const* floats) const
{
    // The caller's arrays need an entry for each configured channel, and each non-null buffer
    // needs room for blockSize_ samples.
    for (size_t c = 0; c < inputTypes_.size(); ++c)
        if (native[c] && floats[c])
            NativeToFloat(inputTypes_[c], native[c], floats[c], blockSize_);
}

void SampleConverter::ConvertOutputs(const float* const* floats, void* const* native) const
{
    for (size_t c = 0; c < outputTypes_.size(); ++c)
        if (native[c] && floats[c])
            FloatToNative(outputTypes_[c], floats[c], native[c], blockSize_);
}

} // namespace Velmar::DriverBridge::ASIO
