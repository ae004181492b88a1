// Element-wise arithmetic of the vector-math family. The loops are kept plain
// (restrict pointers, no branches) so the compiler vectorises them.
#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <cmath>

namespace Util::VecMath {

namespace {

// A count of zero or less, or a null array, turns the whole operation into a silent no-op. The
// overloads below apply the same rule to two and three arrays.
bool Skip(int n, const void* a)
{
    return n <= 0 || !a;
}

bool Skip(int n, const void* a, const void* b)
{
    return n <= 0 || !a || !b;
}

bool Skip(int n, const void* a, const void* b, const void* c)
{
    return n <= 0 || !a || !b || !c;
}

// Complex arrays as interleaved floats keep the loops simple for the vectoriser.
const float* Floats(const ComplexFloat* p)
{
    return reinterpret_cast<const float*>(p);
}

float* Floats(ComplexFloat* p)
{
    return reinterpret_cast<float*>(p);
}

// The restrict pointers promise that s and d do not overlap, so adding a buffer to itself through
// this template is undefined behaviour.
template <typename T> void AddInPlaceAny(int n, const T* __restrict s, T* __restrict d)
{
    if (Skip(n, s, d))
        return;
    for (int i = 0; i < n; ++i)
        d[i] += s[i];
}

// No restrict here, so d may be a or b: each element is read before the same index is written. A
// shifted overlap such as d = a + 1 would read products already stored.
template <typename T> void MulAny(int n, const T* a, const T* b, T* d)
{
    if (Skip(n, a, b, d))
        return;
    for (int i = 0; i < n; ++i)
        d[i] = a[i] * b[i];
}

// Source and destination must be separate; to square a buffer in place, use Mul with the same
// pointer three times.
template <typename T> void MulInPlaceAny(int n, const T* __restrict s, T* __restrict d)
{
    if (Skip(n, s, d))
        return;
    for (int i = 0; i < n; ++i)
        d[i] *= s[i];
}

template <typename T> void MulConstInPlaceAny(int n, T* d, T value)
{
    if (Skip(n, d))
        return;
    for (int i = 0; i < n; ++i)
        d[i] *= value;
}

// d = a x b for complex values; d may be a or b.
void ComplexMul(int n, const float* a, const float* b, float* d)
{
    for (int i = 0; i < n; ++i) {
        // Both parts of both factors are read into locals before anything is written. With d equal
        // to a, storing the real part first would otherwise spoil the imaginary one. For example
        // (1 + 2i)(3 + 4i) gives 3 - 8 = -5 and 4 + 6 = 10.
        const float ar = a[2 * i], ai = a[2 * i + 1];
        const float br = b[2 * i], bi = b[2 * i + 1];
        d[2 * i] = ar * br - ai * bi;
        d[2 * i + 1] = ar * bi + ai * br;
    }
}

} // namespace

// The destination may be either input, as the pointers carry no restrict promise.
void Add(int n, const float* a, const float* b, float* destination)
{
    if (Skip(n, a, b, destination))
        return;
    for (int i = 0; i < n; ++i)
        destination[i] = a[i] + b[i];
}

void AddInPlace(int n, const float* source, float* sourceDestination)
{
    AddInPlaceAny(n, source, sourceDestination);
}

void AddInPlace(int n, const double* source, double* sourceDestination)
{
    AddInPlaceAny(n, source, sourceDestination);
}

void AddConst(int n, float* d, float value)
{
    if (Skip(n, d))
        return;
    for (int i = 0; i < n; ++i)
        d[i] += value;
}

void SubConst(int n, float* d, float value)
{
    if (Skip(n, d))
        return;
    for (int i = 0; i < n; ++i)
        d[i] -= value;
}

// The operands are reversed compared with SubConst: with value 1, an element of 0.25 becomes 0.75.
void SubFromConst(int n, float* d, float value)
{
    if (Skip(n, d))
        return;
    for (int i = 0; i < n; ++i)
        d[i] = value - d[i];
}

void Mul(int n, const float* a, const float* b, float* destination)
{
    MulAny(n, a, b, destination);
}

void Mul(int n, const double* a, const double* b, double* destination)
{
    MulAny(n, a, b, destination);
}

// n counts complex values, so 2n floats are read from each input and written. The destination may
// be a or b.
void Mul(int n, const ComplexFloat* a, const ComplexFloat* b, ComplexFloat* destination)
{
    if (Skip(n, a, b, destination))
        return;
    ComplexMul(n, Floats(a), Floats(b), Floats(destination));
}

void MulInPlace(int n, const float* source, float* sourceDestination)
{
    MulInPlaceAny(n, source, sourceDestination);
}

void MulInPlace(int n, const double* source, double* sourceDestination)
{
    MulInPlaceAny(n, source, sourceDestination);
}

void MulInPlace(int n, const ComplexFloat* source, ComplexFloat* sourceDestination)
{
    if (Skip(n, source, sourceDestination))
        return;
    // The destination is both first factor and output, which ComplexMul allows because it loads
    // each pair before storing. Source may even be the same buffer here, unlike in the real
    // overloads.
    ComplexMul(n, Floats(sourceDestination), Floats(source), Floats(sourceDestination));
}

// Source and destination may be the same buffer.
void MulConst(int n, const float* source, float* destination, float value)
{
    if (Skip(n, source, destination))
        return;
    for (int i = 0; i < n; ++i)
        destination[i] = source[i] * value;
}

void MulConstInPlace(int n, float* sourceDestination, float value)
{
    MulConstInPlaceAny(n, sourceDestination, value);
}

void MulConstInPlace(int n, double* sourceDestination, double value)
{
    MulConstInPlaceAny(n, sourceDestination, value);
}

// Only d is restrict: a and b may be the same array, which accumulates squares, but d must not
// overlap either of them.
void AddProduct(int n, const float* a, const float* b, float* __restrict d)
{
    if (Skip(n, a, b, d))
        return;
    for (int i = 0; i < n; ++i)
        d[i] += a[i] * b[i];
}

void AddProduct(int n, const ComplexFloat* a, const ComplexFloat* b, ComplexFloat* sourceDestination)
{
    if (Skip(n, a, b, sourceDestination))
        return;
    // x and y are only read, so they may point to the same data despite restrict; d must be
    // separate from both.
    const float* __restrict x = Floats(a);
    const float* __restrict y = Floats(b);
    float* __restrict d = Floats(sourceDestination);
    for (int i = 0; i < n; ++i) {
        const float xr = x[2 * i], xi = x[2 * i + 1];
        const float yr = y[2 * i], yi = y[2 * i + 1];
        d[2 * i] += xr * yr - xi * yi;
        d[2 * i + 1] += xr * yi + xi * yr;
    }
}

// Accumulates a scaled copy of source into d, so d must hold valid values beforehand and must not
// overlap source.
void AddProductConst(int n, const float* __restrict source, float* __restrict d, float value)
{
    if (Skip(n, source, d))
        return;
    for (int i = 0; i < n; ++i)
        d[i] += source[i] * value;
}

void MaxEvery(int n, const float* __restrict source, float* __restrict d)
{
    if (Skip(n, source, d))
        return;
    // A comparison with NaN is false, so a NaN in source is ignored while one already in d stays.
    for (int i = 0; i < n; ++i)
        d[i] = d[i] < source[i] ? source[i] : d[i];
}

void MinEvery(int n, const float* __restrict source, float* __restrict d)
{
    if (Skip(n, source, d))
        return;
    for (int i = 0; i < n; ++i)
        d[i] = source[i] < d[i] ? source[i] : d[i];
}

void ClampBelow(int n, float* d, float level)
{
    if (Skip(n, d))
        return;
    // The test is false for NaN, which therefore passes through unchanged.
    for (int i = 0; i < n; ++i)
        d[i] = d[i] < level ? level : d[i];
}

void ClampAbove(int n, float* d, float level)
{
    if (Skip(n, d))
        return;
    for (int i = 0; i < n; ++i)
        d[i] = d[i] > level ? level : d[i];
}

void Clamp(int n, float* d, std::pair<float, float> range)
{
    if (Skip(n, d))
        return;
    const float low = range.first, high = range.second;
    // The lower bound is applied first, so the upper one wins if the range is reversed: with low 1
    // and high 0 every ordinary number ends up as 0. NaN stays NaN.
    for (int i = 0; i < n; ++i) {
        const float v = d[i] < low ? low : d[i];
        d[i] = v > high ? high : v;
    }
}

void Flip(int n, float* d)
{
    if (Skip(n, d))
        return;
    std::reverse(d, d + n);
}

void Exp(int n, float* d)
{
    if (Skip(n, d))
        return;
    // Inputs above about 88.7 exceed the float range and become infinity.
    for (int i = 0; i < n; ++i)
        d[i] = std::exp(d[i]);
}

void Ln(int n, float* d)
{
    if (Skip(n, d))
        return;
    // Zero gives minus infinity and negative input NaN; both are stored as they come.
    for (int i = 0; i < n; ++i)
        d[i] = std::log(d[i]);
}

// Squared magnitudes without a root: 3 + 4i gives 25. The squares are taken in float, so parts
// beyond about 1.8e19 overflow to infinity. The destination must not overlap the source.
void PowerSpectrum(int n, const ComplexFloat* source, float* __restrict destination)
{
    if (Skip(n, source, destination))
        return;
    const float* __restrict s = Floats(source);
    for (int i = 0; i < n; ++i)
        destination[i] = s[2 * i] * s[2 * i] + s[2 * i + 1] * s[2 * i + 1];
}

// All three arrays are required; a null phases pointer skips the magnitudes too. The magnitudes
// must not share memory with the source, because each one is stored before the same source element
// is read for its phase.
void CartToPolar(int n, const ComplexFloat* source, float* magnitudes, float* phases)
{
    if (Skip(n, source, magnitudes, phases))
        return;
    for (int i = 0; i < n; ++i) {
        // Squares in double cannot overflow for finite floats.
        const double re = source[i].re, im = source[i].im;
        // Narrowing back to float can still exceed its range, for instance with both parts at
        // 3e38; the second loop turns such a magnitude into 0. Phases are left as computed.
        magnitudes[i] = float(std::sqrt(re * re + im * im));
        phases[i] = std::atan2(source[i].im, source[i].re);
    }
    // Infinite or NaN magnitudes would poison whatever sums them later.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(magnitudes[i]))
            magnitudes[i] = 0.0f;
}

// Phases are in radians, as CartToPolar writes them. The destination must not overlap the inputs,
// since the real part is stored before magnitude and phase are read again.
void PolarToCart(int n, const float* magnitudes, const float* phases, ComplexFloat* destination)
{
    if (Skip(n, magnitudes, phases, destination))
        return;
    for (int i = 0; i < n; ++i) {
        destination[i].re = magnitudes[i] * std::cos(phases[i]);
        destination[i].im = magnitudes[i] * std::sin(phases[i]);
    }
}

} // namespace Util::VecMath
