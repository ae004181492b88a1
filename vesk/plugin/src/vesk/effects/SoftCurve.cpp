// Built with the baseline flags: only WideBlock uses AVX2, through the target attribute,
// and without FMA, so that each of its lanes takes the plain kernel's roundings one by one.
#include "vesk/effects/SoftCurve.h"

#include <immintrin.h>

#include <bit>
#include <numbers>

namespace DSP::Shared::NonHLVMaximizer {

namespace {

using Doubles = double __attribute__((vector_size(16)));
using Integers = int64_t __attribute__((vector_size(16)));
using Floats = float __attribute__((vector_size(16)));
using FloatPair = float __attribute__((vector_size(8)));
using Words = int32_t __attribute__((vector_size(16)));

// 20:1 above the threshold.
constexpr float kSoftExponent = float(0.05 - 1.0);

// ratio^(-0.95) of ratios SoftCurveTakes accepts, in double, lane by lane. ratio = m 2^e
// with m in [sqrt(1/2), sqrt(2)); ln m from the atanh series of s = (m - 1) / (m + 1),
// |s| < 0.172, to s^9 (about 7e-10 of the result); then 2^z = 2^k e^(f ln 2) with k the
// nearest integer and |f| at most 1/2, the Taylor series to the eighth power (about
// 2e-10): together far under the float's half ulp (at least 3e-8), which they seldom tip
// over. Both series by pairs of powers, so that the lanes and the frames around them
// overlap rather than wait on one long chain. Through references, as wide vectors cross no
// call of the baseline's.
template <typename D, typename I> [[gnu::always_inline]] inline void SoftCore(const D& m, const D& e, D& gain)
{
    const D s = (m - 1.0) / (m + 1.0);
    const D s2 = s * s, s4 = s2 * s2;
    const D series = (1.0 + s2 * (1.0 / 3)) + s4 * ((1.0 / 5 + s2 * (1.0 / 7)) + s4 * (1.0 / 9));
    const D z = double(kSoftExponent) * (e + (2.0 * std::numbers::log2e) * (s * series));
    // Adding 1.5 x 2^52 rounds to the nearest integer, which the low bits then hold.
    constexpr double kRound = 6755399441055744.0;
    const D shifted = z + kRound;
    const D k = shifted - kRound;
    const D u = (z - k) * std::numbers::ln2;
    const D u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
    const D p = ((1.0 + u) + u2 * (1.0 / 2 + u * (1.0 / 6))) +
                u4 * ((1.0 / 24 + u * (1.0 / 120)) + u2 * (1.0 / 720 + u * (1.0 / 5040))) + u8 * (1.0 / 40320);
    const I kBits = (I)shifted - (I)(D {} + kRound);
    gain = p * (D)((kBits + 1023) << 52);
}

// Four ratios' mantissas and exponents: m in [sqrt(1/2), sqrt(2)) (halving a float
// mantissa is exact), e the exponent that goes with it.
[[gnu::always_inline]] inline void Split(Floats r, Floats& m, Words& e)
{
    const auto bits = (Words)r;
    const auto f = (Floats)((bits & 0x7FFFFF) | 0x3F800000);
    const Words high = f > 1.41421356f; // -1 where the mantissa is halved
    m = high ? f * 0.5f : f;
    e = ((bits >> 23) & 0xFF) - 127 - high;
}

[[gnu::always_inline]] inline Floats Load(const float* ratios, uint32_t count)
{
    Floats r = {1.0f, 1.0f, 1.0f, 1.0f};
    __builtin_memcpy(&r, ratios, count * sizeof(float));
    return r;
}

// Two double lanes, twice per four ratios.
[[gnu::always_inline]] inline Floats PlainFour(Floats r)
{
    Floats m;
    Words e;
    Split(r, m, e);
    const Doubles m01 = __builtin_convertvector(__builtin_shufflevector(m, m, 0, 1), Doubles);
    const Doubles m23 = __builtin_convertvector(__builtin_shufflevector(m, m, 2, 3), Doubles);
    const Doubles e01 = __builtin_convertvector(__builtin_shufflevector(e, e, 0, 1), Doubles);
    const Doubles e23 = __builtin_convertvector(__builtin_shufflevector(e, e, 2, 3), Doubles);
    Doubles g01, g23;
    SoftCore<Doubles, Integers>(m01, e01, g01);
    SoftCore<Doubles, Integers>(m23, e23, g23);
    const auto low = __builtin_convertvector(g01, FloatPair);
    const auto upper = __builtin_convertvector(g23, FloatPair);
    return __builtin_shufflevector(low, upper, 0, 1, 2, 3);
}

void PlainBlock(const float* ratios, float* gains, uint32_t count)
{
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const Floats g = PlainFour(Load(ratios + i, 4));
        __builtin_memcpy(gains + i, &g, sizeof g);
    }
    if (i < count) {
        // The rest beside ratios of 1, which change nothing in the lanes of the others.
        const Floats g = PlainFour(Load(ratios + i, count - i));
        __builtin_memcpy(gains + i, &g, (count - i) * sizeof(float));
    }
}

using WideDoubles = double __attribute__((vector_size(32)));
using WideIntegers = int64_t __attribute__((vector_size(32)));

[[gnu::target("avx2"), gnu::always_inline]] inline Floats WideFour(Floats r)
{
    Floats m;
    Words e;
    Split(r, m, e);
    // One conversion instruction each, rather than two halves put together.
    const WideDoubles wm = (WideDoubles)_mm256_cvtps_pd((__m128)m);
    const WideDoubles we = (WideDoubles)_mm256_cvtepi32_pd((__m128i)e);
    WideDoubles g;
    SoftCore<WideDoubles, WideIntegers>(wm, we, g);
    return __builtin_convertvector(g, Floats);
}

[[gnu::target("avx2")]] void WideBlock(const float* ratios, float* gains, uint32_t count)
{
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const Floats g = WideFour(Load(ratios + i, 4));
        __builtin_memcpy(gains + i, &g, sizeof g);
    }
    if (i < count) {
        const Floats g = WideFour(Load(ratios + i, count - i));
        __builtin_memcpy(gains + i, &g, (count - i) * sizeof(float));
    }
}

} // namespace

bool SoftCurveTakes(float ratio)
{
    const uint32_t biased = std::bit_cast<uint32_t>(ratio) >> 23;
    return biased != 0 && biased < 255;
}

SoftCurveKernel PlainSoftCurve()
{
    return PlainBlock;
}

SoftCurveKernel WideSoftCurve()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? WideBlock : nullptr;
}

SoftCurveKernel BestSoftCurve()
{
    const SoftCurveKernel wide = WideSoftCurve();
    return wide ? wide : PlainBlock;
}

} // namespace DSP::Shared::NonHLVMaximizer
