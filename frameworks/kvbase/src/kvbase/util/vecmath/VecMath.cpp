// Memory, copies and conversions of the vector-math family.
#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace Util::VecMath {

namespace {

// Allocation and Free must use this same value: aligned operator new has to be paired with
// operator delete of equal alignment.
constexpr std::align_val_t kAlignment {64};

// The byte size is computed in size_t, so a large count of doubles does not overflow int. The
// nothrow form reports exhausted memory as null, and the block's contents are left uninitialised.
void* AlignedBlock(int count, size_t elementSize)
{
    if (count <= 0)
        return nullptr;
    return ::operator new(size_t(count) * elementSize, kAlignment, std::nothrow);
}

// The n > 0 test comes before the cast because a negative count would turn into a huge size_t.
// memcpy also requires that the two arrays do not overlap.
template <typename T> void CopyBytes(int n, const T* source, T* destination)
{
    if (n > 0 && source && destination)
        std::memcpy(destination, source, size_t(n) * sizeof(T));
}

// memmove, unlike memcpy, gives the right result when source and destination overlap, for example
// when shifting a buffer within itself.
template <typename T> void MoveBytes(int n, const T* source, T* destination)
{
    if (n > 0 && source && destination)
        std::memmove(destination, source, size_t(n) * sizeof(T));
}

template <typename T> void Fill(int n, T* __restrict destination, T value)
{
    if (n <= 0 || !destination)
        return;
    for (int i = 0; i < n; ++i)
        destination[i] = value;
}

// Multiplies each integer by one precomputed power of two. With scale 15 the factor is 1/32768, so
// an int16_t of -32768 becomes -1.0 and 16384 becomes 0.5; a negative scale enlarges, -3 giving a
// factor of 8.
template <typename From, typename To>
void ScaledConversion(int n, const From* __restrict source, To* __restrict destination, int scale, int maxExponent)
{
    if (n <= 0 || !source || !destination)
        return;
    // Clamping comes before the negation, so even the lowest int can be negated without overflow,
    // and the factor stays finite and above zero in the destination type.
    const To factor = To(std::ldexp(1.0, -std::clamp(scale, -maxExponent, maxExponent)));
    for (int i = 0; i < n; ++i)
        destination[i] = To(source[i]) * factor;
}

template <typename T> void DeinterleaveAny(int channels, int frames, const T* source, T* const* destination)
{
    if (channels <= 0 || frames <= 0 || !source || !destination)
        return;
    // Each channel pointer is checked before the first write, so one null channel leaves the
    // others untouched instead of half filled.
    for (int c = 0; c < channels; ++c)
        if (!destination[c])
            return;
    // source advances once per sample, so frames must stay the outer loop: with two channels,
    // samples 0 to 3 go to [0][0], [1][0], [0][1] and [1][1].
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            destination[c][f] = *source++;
}

} // namespace

int Init()
{
    return 0;
}

template <> uint8_t* Malloc<uint8_t>(int count)
{
    return static_cast<uint8_t*>(AlignedBlock(count, sizeof(uint8_t)));
}

template <> float* Malloc<float>(int count)
{
    return static_cast<float*>(AlignedBlock(count, sizeof(float)));
}

template <> double* Malloc<double>(int count)
{
    return static_cast<double*>(AlignedBlock(count, sizeof(double)));
}

void Free(void* block)
{
    if (block)
        ::operator delete(block, kAlignment);
}

void Copy(int n, const uint8_t* source, uint8_t* destination)
{
    CopyBytes(n, source, destination);
}
void Copy(int n, const int16_t* source, int16_t* destination)
{
    CopyBytes(n, source, destination);
}
void Copy(int n, const int32_t* source, int32_t* destination)
{
    CopyBytes(n, source, destination);
}
void Copy(int n, const float* source, float* destination)
{
    CopyBytes(n, source, destination);
}
void Copy(int n, const double* source, double* destination)
{
    CopyBytes(n, source, destination);
}

void Move(int n, const uint8_t* source, uint8_t* destination)
{
    MoveBytes(n, source, destination);
}
void Move(int n, const int32_t* source, int32_t* destination)
{
    MoveBytes(n, source, destination);
}
void Move(int n, const float* source, float* destination)
{
    MoveBytes(n, source, destination);
}
void Move(int n, const double* source, double* destination)
{
    MoveBytes(n, source, destination);
}

void Set(int n, int32_t* destination, int32_t value)
{
    Fill(n, destination, value);
}
void Set(int n, float* destination, float value)
{
    Fill(n, destination, value);
}
void Set(int n, double* destination, double value)
{
    Fill(n, destination, value);
}

void Zero(int n, uint8_t* destination)
{
    // The element type is spelled out because the literal 0 is an int, which would conflict with
    // the type deduced from destination.
    Fill<uint8_t>(n, destination, 0);
}
void Zero(int n, int32_t* destination)
{
    Fill<int32_t>(n, destination, 0);
}
void Zero(int n, float* destination)
{
    Fill(n, destination, 0.0f);
}
void Zero(int n, double* destination)
{
    Fill(n, destination, 0.0);
}

void Convert(int n, const float* __restrict source, double* __restrict destination)
{
    if (n <= 0 || !source || !destination)
        return;
    for (int i = 0; i < n; ++i)
        destination[i] = double(source[i]);
}

void Convert(int n, const double* __restrict source, float* __restrict destination)
{
    if (n <= 0 || !source || !destination)
        return;
    // Out-of-range values saturate instead of becoming infinities; NaN stays NaN.
    constexpr double limit = FLT_MAX;
    for (int i = 0; i < n; ++i) {
        const double v = source[i];
        // Both comparisons are false for NaN, so it passes through as v. The limiting is done in
        // double, before the cast: 1e39 becomes FLT_MAX.
        destination[i] = float(v > limit ? limit : (v < -limit ? -limit : v));
    }
}

void ConvertScaled(int n, const int16_t* source, float* destination, int scale)
{
    // FLT_MAX_EXP - 1 is 127, the largest exponent for which a power of two still fits in a float.
    ScaledConversion(n, source, destination, scale, FLT_MAX_EXP - 1);
}

void ConvertScaled(int n, const int16_t* source, double* destination, int scale)
{
    ScaledConversion(n, source, destination, scale, DBL_MAX_EXP - 1);
}

void ConvertScaled(int n, const int32_t* source, float* destination, int scale)
{
    ScaledConversion(n, source, destination, scale, FLT_MAX_EXP - 1);
}

void ConvertScaled(int n, const int32_t* source, double* destination, int scale)
{
    ScaledConversion(n, source, destination, scale, DBL_MAX_EXP - 1);
}

void Interleave(int channels, int frames, const float* const* source, float* destination)
{
    if (channels <= 0 || frames <= 0 || !source || !destination)
        return;
    for (int c = 0; c < channels; ++c)
        if (!source[c])
            return;
    if (channels == 2) {
        // The common stereo case in one pass.
        const float* __restrict left = source[0];
        const float* __restrict right = source[1];
        for (int f = 0; f < frames; ++f) {
            destination[2 * f] = left[f];
            destination[2 * f + 1] = right[f];
        }
        return;
    }
    // Writes one channel at a time with a stride of channels: for three channels, channel 1 at
    // frame 2 lands at 1 + 2 x 3 = 7. The index is multiplied in size_t, so long buffers do not
    // overflow int.
    for (int c = 0; c < channels; ++c) {
        const float* __restrict from = source[c];
        float* to = destination + c;
        for (int f = 0; f < frames; ++f)
            to[size_t(f) * size_t(channels)] = from[f];
    }
}

void Deinterleave(int channels, int frames, const float* source, float* const* destination)
{
    DeinterleaveAny(channels, frames, source, destination);
}

void Deinterleave(int channels, int frames, const double* source, double* const* destination)
{
    DeinterleaveAny(channels, frames, source, destination);
}

} // namespace Util::VecMath
