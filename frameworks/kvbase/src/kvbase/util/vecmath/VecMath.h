#pragma once

#include <cstdint>
#include <utility>

// Bulk arithmetic on sample arrays. Every member takes the element count first,
// then the arrays, then any scalar; a member that works in place reads and writes
// the last array named. A count of 0 or below, or a null array, does nothing (and a
// value-returning member answers 0). The members keep no state: any thread may call
// them on arrays it owns, and all are real-time safe except Malloc, Free,
// RandUniformInit, RandUniformFree and the double-precision windows, which allocate.
namespace Util::VecMath {

// A complex float: real part first. Spectra of N + 2 floats are N / 2 + 1 of these.
struct ComplexFloat {
    float re;
    float im;
};

// Selects processor-specific code; the loops here are compiled once for the
// target, so there is nothing to select. Returns 0.
int Init();

// Block of count elements (bytes, floats or doubles), 64-byte aligned; null for a
// count of 0 or below or when memory runs out. Free it with Free.
template <typename T = uint8_t> T* Malloc(int count);
template <> uint8_t* Malloc<uint8_t>(int count);
template <> float* Malloc<float>(int count);
template <> double* Malloc<double>(int count);
// Frees a block from Malloc; null is ignored.
void Free(void* block);

// Copy (arrays must not overlap), Move (they may), Set, Zero.
void Copy(int n, const uint8_t* source, uint8_t* destination);
void Copy(int n, const int16_t* source, int16_t* destination);
void Copy(int n, const int32_t* source, int32_t* destination);
void Copy(int n, const float* source, float* destination);
void Copy(int n, const double* source, double* destination);
void Move(int n, const uint8_t* source, uint8_t* destination);
void Move(int n, const int32_t* source, int32_t* destination);
void Move(int n, const float* source, float* destination);
void Move(int n, const double* source, double* destination);
void Set(int n, int32_t* destination, int32_t value);
void Set(int n, float* destination, float value);
void Set(int n, double* destination, double value);
void Zero(int n, uint8_t* destination);
void Zero(int n, int32_t* destination);
void Zero(int n, float* destination);
void Zero(int n, double* destination);

// Float to double; double to float with values first clamped to +-3.402823466e38.
void Convert(int n, const float* source, double* destination);
void Convert(int n, const double* source, float* destination);
// Integers to floating point, each value times 2^-scale; scale is clamped to the
// destination type's exponent range (+-127 for float, +-1023 for double).
void ConvertScaled(int n, const int16_t* source, float* destination, int scale);
void ConvertScaled(int n, const int16_t* source, double* destination, int scale);
void ConvertScaled(int n, const int32_t* source, float* destination, int scale);
void ConvertScaled(int n, const int32_t* source, double* destination, int scale);
// Frame-major interleaving: destination[f * channels + c] = channel c at f.
void Interleave(int channels, int frames, const float* const* source, float* destination);
void Deinterleave(int channels, int frames, const float* source, float* const* destination);
void Deinterleave(int channels, int frames, const double* source, double* const* destination);

// Element-wise arithmetic.
void Add(int n, const float* a, const float* b, float* destination);
void AddInPlace(int n, const float* source, float* sourceDestination);
void AddInPlace(int n, const double* source, double* sourceDestination);
void AddConst(int n, float* sourceDestination, float value);
void SubConst(int n, float* sourceDestination, float value);
// d = value - d
void SubFromConst(int n, float* sourceDestination, float value);
void Mul(int n, const float* a, const float* b, float* destination);
void Mul(int n, const double* a, const double* b, double* destination);
void Mul(int n, const ComplexFloat* a, const ComplexFloat* b, ComplexFloat* destination);
void MulInPlace(int n, const float* source, float* sourceDestination);
void MulInPlace(int n, const double* source, double* sourceDestination);
void MulInPlace(int n, const ComplexFloat* source, ComplexFloat* sourceDestination);
void MulConst(int n, const float* source, float* destination, float value);
void MulConstInPlace(int n, float* sourceDestination, float value);
void MulConstInPlace(int n, double* sourceDestination, double value);
// d = d + a x b
void AddProduct(int n, const float* a, const float* b, float* sourceDestination);
void AddProduct(int n, const ComplexFloat* a, const ComplexFloat* b, ComplexFloat* sourceDestination);
// d = d + s x value
void AddProductConst(int n, const float* source, float* sourceDestination, float value);
// d = max(d, s) and d = min(d, s)
void MaxEvery(int n, const float* source, float* sourceDestination);
void MinEvery(int n, const float* source, float* sourceDestination);
void ClampBelow(int n, float* sourceDestination, float level);
void ClampAbove(int n, float* sourceDestination, float level);
// range is (low, high).
void Clamp(int n, float* sourceDestination, std::pair<float, float> range);
// Reverses the order of the elements.
void Flip(int n, float* sourceDestination);
void Exp(int n, float* sourceDestination);
void Ln(int n, float* sourceDestination);
// d = re^2 + im^2
void PowerSpectrum(int n, const ComplexFloat* source, float* destination);
// Magnitudes and phases (radians); a magnitude that is not finite becomes 0.
void CartToPolar(int n, const ComplexFloat* source, float* magnitudes, float* phases);
void PolarToCart(int n, const float* magnitudes, const float* phases, ComplexFloat* destination);

// Reductions.
float Sum(int n, const float* source);
float Max(int n, const float* source);
double Max(int n, const double* source);
float Min(int n, const float* source);
// Writes both extremes (0 and 0 for an empty array) through the pointers that are given.
void MinMax(int n, const float* source, float* minimum, float* maximum);
// Index of the (first) largest element; writes it through maximum when given.
int MaxIndex(int n, const float* source, float* maximum = nullptr);
float NormL2(int n, const float* source);
float DotProduct(int n, const float* a, const float* b);

// Windows, multiplied into the buffer; w(k) for k = 0 .. n - 1 with m = n - 1.
// A window of one point is 1. The double forms compute at float precision.
// Bartlett: 2k/m up to the middle, 2 - 2k/m after it.
void WindowBartlett(int n, float* buffer);
void WindowBartlett(int n, double* buffer);
// Hann: 0.5 - 0.5 cos(2 pi k / m).
void WindowHann(int n, float* buffer);
void WindowHann(int n, double* buffer);
// Hamming: 0.54 - 0.46 cos(2 pi k / m).
void WindowHamming(int n, float* buffer);
void WindowHamming(int n, double* buffer);
// Blackman: (alpha + 1) / 2 - 0.5 cos(2 pi k / m) - (alpha / 2) cos(4 pi k / m);
// alpha = -0.16 gives the classic window.
void WindowBlackman(int n, float* buffer, float alpha);
void WindowBlackman(int n, double* buffer, double alpha);
// Kaiser: I0(alpha sqrt((m/2)^2 - (k - m/2)^2)) / I0(alpha m / 2), so alpha x m / 2
// is the usual shape parameter beta.
void WindowKaiser(int n, float* buffer, float alpha);

// Uniform random floats in [low, high), reproducible from the seed. One state per
// thread at a time.
struct RandUniformState;
void RandUniformInit(RandUniformState** state, float low, float high, unsigned seed);
void RandUniform(RandUniformState* state, int n, float* destination);
void RandUniformFree(RandUniformState* state);

} // namespace Util::VecMath
