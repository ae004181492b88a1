#include "vesk/timestretch/PolarSpectrum.h"

#include "vesk/timestretch/InlineMath.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace DSP {

namespace {

inline __m128 Select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
constexpr float F(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// The library's constants, by their bits.
constexpr float kAtanHigh[4] = {F(0x3eed6338), F(0x3f490fda), F(0x3f7b985e), F(0x3fc90fda)};
constexpr float kAtanLow[4] = {F(0x31ac3769), F(0x33222168), F(0x33140fb4), F(0x33a22168)};
constexpr float kAt[11] = {F(0x3eaaaaab), F(0xbe4ccccd), F(0x3e124925), F(0xbde38e38), F(0x3dba2e6e), F(0xbd9d8795),
                           F(0x3d886b35), F(0xbd6ef16b), F(0x3d4bda59), F(0xbd15a221), F(0x3c8569d7)};
constexpr float kPi = F(0x40490fdb);
constexpr float kPiLow = F(0xb3bbbd2e);
constexpr float kHalfPi = F(0x3fc90fdb);

// Lanes of GCC's vector extensions: the same code makes four lanes of SSE2 or, in a
// function built for AVX2, eight.
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = int32_t __attribute__((vector_size(16)));
using Floats8 = float __attribute__((vector_size(32)));
using Ints8 = int32_t __attribute__((vector_size(32)));

// atan(t) for lanes t >= 0, no NaN. Vectors by reference: AVX2 lanes by value would
// change the calling convention of the plain build's copy.
template <class VF, class VI> [[gnu::always_inline]] inline void AtanOfMagnitude(const VF& t, VF& result)
{
    const VI bits = (VI)t;
    const VI reduced = bits >= 0x3ee00000; // from 7/16
    const VI id1 = bits >= 0x3f300000;     // from 11/16
    const VI id2 = bits >= 0x3f980000;     // from 19/16
    const VI id3 = bits >= 0x401c0000;     // from 39/16
    // (2t - 1) / (2 + t), (t - 1) / (t + 1), (t - 1.5) / (1 + 1.5 t), -1 / t.
    VF numerator = (t + t) - 1.0f, denominator = t + 2.0f;
    numerator = id1 ? t - 1.0f : numerator;
    denominator = id1 ? t + 1.0f : denominator;
    numerator = id2 ? t - 1.5f : numerator;
    denominator = id2 ? t * 1.5f + 1.0f : denominator;
    numerator = id3 ? VF {} - 1.0f : numerator;
    denominator = id3 ? t : denominator;
    const VF x = reduced ? numerator / denominator : t;

    const VF z = x * x, w = z * z;
    VF odd = VF {} + kAt[10];
    for (int i = 8; i >= 0; i -= 2)
        odd = odd * w + kAt[i];
    odd = odd * z;
    VF even = VF {} + kAt[9];
    for (int i = 7; i >= 1; i -= 2)
        even = even * w + kAt[i];
    even = even * w;
    const VF product = (odd + even) * x;

    VF high = VF {} + kAtanHigh[0], low = VF {} + kAtanLow[0];
    for (int i = 1; i < 4; ++i) {
        const VI from = i == 1 ? id1 : i == 2 ? id2 : id3;
        high = from ? VF {} + kAtanHigh[i] : high;
        low = from ? VF {} + kAtanLow[i] : low;
    }
    result = reduced ? high - ((product - low) - x) : x - product;
    // From 2^25 atan is pi / 2 in float; below 2^-29 it is t.
    result = bits >= 0x4c000000 ? VF {} + (kAtanHigh[3] + kAtanLow[3]) : result;
    result = bits >= 0x31000000 ? result : t;
}

template <class VF, class VI> [[gnu::always_inline]] inline void Atan2Lanes(const VF& y, const VF& x, VF& result)
{
    constexpr int kLanes = int(sizeof(VF) / sizeof(float));
    const VI ix = (VI)x & 0x7fffffff, iy = (VI)y & 0x7fffffff;
    const VI special = (ix > 0x7f7fffff) | (iy > 0x7f7fffff);
    for (int i = 0; i < kLanes; ++i)
        if (special[i]) {
            for (int j = 0; j < kLanes; ++j)
                result[j] = std::atan2(y[j], x[j]);
            return;
        }
    const VI sign = VI {} + int32_t(0x80000000u);
    const VI k = (iy - ix) >> 23;
    const VI xNegative = (VI)x < 0, yNegative = (VI)y < 0;
    // |y / x| beyond 2^60 is pi / 2; below 2^-60 with x < 0 it is 0 before the turn by pi.
    VF z;
    AtanOfMagnitude<VF, VI>((VF)((VI)(y / x) & ~sign), z);
    z = (xNegative & (k < -60)) ? VF {} : z;
    z = k > 60 ? VF {} + (kHalfPi + 0.5f * kPiLow) : z;

    const VF right = (VF)((VI)z ^ (yNegative & sign));
    const VF left = yNegative ? (z - kPiLow) - kPi : kPi - (z - kPiLow);
    result = xNegative ? left : right;
    // x = 0: +-pi / 2 by the sign of y; y = 0: y itself, or +-pi when x < 0.
    const VI ySign = (VI)y & sign;
    result = ix == 0 ? (VF)((VI)(VF {} + kHalfPi) | ySign) : result;
    result = iy == 0 ? (xNegative ? (VF)((VI)(VF {} + kPi) | ySign) : y) : result;
}

// The real (even) and imaginary (odd) parts of two vectors of interleaved bins. The two
// compilers spell a shuffle by constant indices differently.
[[gnu::always_inline]] inline void Deinterleave(const Floats4& a, const Floats4& b, Floats4& even, Floats4& odd)
{
#if defined(__clang__)
    even = __builtin_shufflevector(a, b, 0, 2, 4, 6);
    odd = __builtin_shufflevector(a, b, 1, 3, 5, 7);
#else
    even = __builtin_shuffle(a, b, Ints4 {0, 2, 4, 6});
    odd = __builtin_shuffle(a, b, Ints4 {1, 3, 5, 7});
#endif
}
[[gnu::always_inline]] inline void Deinterleave(const Floats8& a, const Floats8& b, Floats8& even, Floats8& odd)
{
#if defined(__clang__)
    even = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    odd = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
#else
    even = __builtin_shuffle(a, b, Ints8 {0, 2, 4, 6, 8, 10, 12, 14});
    odd = __builtin_shuffle(a, b, Ints8 {1, 3, 5, 7, 9, 11, 13, 15});
#endif
}

// Phases of interleaved bins, N at a time; returns the bins done.
template <class VF, class VI>
[[gnu::always_inline]] inline int PhaseLanes(const float* spectrum, int bins, float* phases)
{
    constexpr int kLanes = int(sizeof(VF) / sizeof(float));
    int k = 0;
    for (; k + kLanes <= bins; k += kLanes) {
        VF a, b, re, im, phase;
        std::memcpy(&a, spectrum + 2 * k, sizeof a);
        std::memcpy(&b, spectrum + 2 * k + kLanes, sizeof b);
        Deinterleave(a, b, re, im);
        Atan2Lanes<VF, VI>(im, re, phase);
        std::memcpy(phases + k, &phase, sizeof phase);
    }
    return k;
}

// Magnitudes and phases of eight bins at a time, the magnitudes as the four-lane loop
// makes them (a product, a sum and a correctly rounded root each); returns the bins done.
[[gnu::target("avx2")]] int PolarEight(const float* spectrum, int bins, float floor, float* magnitudes, float* phases)
{
    const __m256 least = _mm256_set1_ps(floor);
    int k = 0;
    for (; k + 8 <= bins; k += 8) {
        Floats8 a, b, re, im, phase;
        std::memcpy(&a, spectrum + 2 * k, sizeof a);
        std::memcpy(&b, spectrum + 2 * k + 8, sizeof b);
        Deinterleave(a, b, re, im);
        const __m256 power = _mm256_add_ps(_mm256_mul_ps((__m256)re, (__m256)re),
                                           _mm256_mul_ps((__m256)im, (__m256)im));
        _mm256_storeu_ps(magnitudes + k, _mm256_max_ps(least, _mm256_sqrt_ps(power)));
        Atan2Lanes<Floats8, Ints8>(im, re, phase);
        std::memcpy(phases + k, &phase, sizeof phase);
    }
    return k;
}

int PhasesFour(const float* spectrum, int bins, float* phases)
{
    return PhaseLanes<Floats4, Ints4>(spectrum, bins, phases);
}

// The library's sin and cos tables: the signs by quadrant, 2^24 x 2 / pi, pi / 2, and
// the polynomials' coefficients (those of cos negated for the quadrants from 2 on).
constexpr double D(uint64_t bits)
{
    return std::bit_cast<double>(bits);
}
constexpr double kHalfPiInverse = D(0x41645f306dc9c883), kHalfPiDouble = D(0x3ff921fb54442d18);
constexpr double kC0 = 1.0, kC1 = D(0xbfdffffffd0c621c), kC2 = D(0x3fa55553e1068f19), kC3 = D(0xbf56c087e89a359d),
                 kC4 = D(0x3ef99343027bf8c3);
constexpr double kS1 = D(0xbfc555545995a603), kS2 = D(0x3f81107605230bc4), kS3 = D(0xbf2994eb3774cf24);

// Two lanes reduced: the quadrant's parts ready for the polynomials.
struct Reduced {
    __m128d quadrantSign; // sign bit where n & 3 is 1 or 2
    __m128d cosSign;      // sign bit where n & 2
    __m128d odd;          // all bits where n is odd
    __m128d n;
};

// The given bit of int32 lanes 0 and 1 as the sign bits of two doubles.
inline __m128d SignBits(__m128i lanes, int bit)
{
    const __m128i set = _mm_slli_epi32(_mm_srli_epi32(lanes, bit), 31);
    return _mm_castsi128_pd(_mm_unpacklo_epi32(_mm_setzero_si128(), set));
}

// Below pi / 4 n is 0, so x - n pi / 2 is x itself either way.
inline Reduced Quadrants(__m128d x, __m128d small)
{
    const __m128i truncated = _mm_cvttpd_epi32(_mm_mul_pd(x, _mm_set1_pd(kHalfPiInverse)));
    __m128i n = _mm_srai_epi32(_mm_add_epi32(truncated, _mm_set1_epi32(0x800000)), 24);
    // small: lanes 0 and 1 of the mask as two int32 lanes.
    n = _mm_andnot_si128(_mm_shuffle_epi32(_mm_castpd_si128(small), _MM_SHUFFLE(3, 3, 2, 0)), n);
    Reduced r;
    r.quadrantSign = SignBits(_mm_xor_si128(n, _mm_srli_epi32(n, 1)), 0);
    r.cosSign = SignBits(n, 1);
    const __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(n, _mm_set1_epi32(1)), _mm_set1_epi32(1));
    r.odd = _mm_castsi128_pd(_mm_unpacklo_epi32(odd, odd));
    r.n = _mm_cvtepi32_pd(n);
    return r;
}

inline __m128d SelectPair(__m128d mask, __m128d a, __m128d b)
{
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

inline __m128d Constant(double value)
{
    return _mm_set1_pd(value);
}
inline __m128d Negated(double value, __m128d sign)
{
    return _mm_xor_pd(_mm_set1_pd(value), sign);
}

// (x - n pi / 2) with the products and sums the library rounds one by one.
void PolynomialsPlain(__m128d x, const Reduced& q, __m128d& sine, __m128d& cosine)
{
    const __m128d r = _mm_sub_pd(x, _mm_mul_pd(q.n, Constant(kHalfPiDouble)));
    const __m128d r2 = _mm_mul_pd(r, r), signedR = _mm_xor_pd(r, q.quadrantSign);
    const __m128d s1 = _mm_add_pd(_mm_mul_pd(Constant(kS3), r2), Constant(kS2));
    const __m128d r3 = _mm_mul_pd(r2, signedR), r7 = _mm_mul_pd(r3, r2);
    const __m128d s = _mm_add_pd(_mm_mul_pd(r3, Constant(kS1)), signedR);
    const __m128d sinePoly = _mm_add_pd(_mm_mul_pd(s1, r7), s);
    const __m128d r4 = _mm_mul_pd(r2, r2), r6 = _mm_mul_pd(r2, r4);
    const __m128d c1 = _mm_add_pd(_mm_mul_pd(Negated(kC1, q.cosSign), r2), Negated(kC0, q.cosSign));
    const __m128d c = _mm_add_pd(c1, _mm_mul_pd(Negated(kC2, q.cosSign), r4));
    const __m128d c2 = _mm_add_pd(_mm_mul_pd(Negated(kC4, q.cosSign), r2), Negated(kC3, q.cosSign));
    const __m128d cosinePoly = _mm_add_pd(c, _mm_mul_pd(r6, c2));
    sine = SelectPair(q.odd, cosinePoly, sinePoly);
    cosine = SelectPair(q.odd, sinePoly, cosinePoly);
}

// The same with the library's fused multiply-adds.
[[gnu::target("fma")]] void PolynomialsFused(__m128d x, const Reduced& q, __m128d& sine, __m128d& cosine)
{
    const __m128d r = _mm_fnmadd_pd(q.n, Constant(kHalfPiDouble), x);
    const __m128d r2 = _mm_mul_pd(r, r), signedR = _mm_xor_pd(r, q.quadrantSign);
    const __m128d s1 = _mm_fmadd_pd(r2, Constant(kS3), Constant(kS2));
    const __m128d r3 = _mm_mul_pd(r2, signedR), r7 = _mm_mul_pd(r3, r2);
    const __m128d s = _mm_fmadd_pd(r3, Constant(kS1), signedR);
    const __m128d sinePoly = _mm_fmadd_pd(s1, r7, s);
    const __m128d r4 = _mm_mul_pd(r2, r2), r6 = _mm_mul_pd(r2, r4);
    const __m128d c1 = _mm_fmadd_pd(r2, Negated(kC1, q.cosSign), Negated(kC0, q.cosSign));
    const __m128d c2 = _mm_fmadd_pd(r2, Negated(kC4, q.cosSign), Negated(kC3, q.cosSign));
    const __m128d c = _mm_fmadd_pd(r4, Negated(kC2, q.cosSign), c1);
    const __m128d cosinePoly = _mm_fmadd_pd(c2, r6, c);
    sine = SelectPair(q.odd, cosinePoly, sinePoly);
    cosine = SelectPair(q.odd, sinePoly, cosinePoly);
}

// Eight lanes of SinCos on the fused path, four doubles to a register: lane by lane the
// same reduction, polynomials and selections as Quadrants and PolynomialsFused. Returns
// false, with nothing written, when a lane needs the library.
[[gnu::target("avx2,fma")]] bool SinCosEight(const float* phases, __m256& sine, __m256& cosine)
{
    const __m256 x = _mm256_loadu_ps(phases);
    const __m256i top = _mm256_and_si256(_mm256_srli_epi32(_mm256_castps_si256(x), 20), _mm256_set1_epi32(0x7ff));
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(top, _mm256_set1_epi32(0x42e))) != 0)
        return false;
    const __m256i small = _mm256_cmpgt_epi32(_mm256_set1_epi32(0x3f4), top);
    const __m256 tiny = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(0x398), top));
    __m128 halves[2];
    for (int h = 0; h < 2; ++h) {
        const __m128 part = h == 0 ? _mm256_castps256_ps128(x) : _mm256_extractf128_ps(x, 1);
        const __m128i partSmall = h == 0 ? _mm256_castsi256_si128(small) : _mm256_extracti128_si256(small, 1);
        const __m256d wide = _mm256_cvtps_pd(part);
        const __m128i truncated = _mm256_cvttpd_epi32(_mm256_mul_pd(wide, _mm256_set1_pd(kHalfPiInverse)));
        const __m128i n32 = _mm_andnot_si128(partSmall,
                                             _mm_srai_epi32(_mm_add_epi32(truncated, _mm_set1_epi32(0x800000)), 24));
        const __m256i n = _mm256_cvtepi32_epi64(n32);
        const __m256i quadrant = _mm256_xor_si256(n, _mm256_srli_epi64(n, 1));
        const __m256d quadrantSign = _mm256_castsi256_pd(_mm256_slli_epi64(quadrant, 63));
        const __m256d cosSign = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(n, 1), 63));
        const __m256d odd = _mm256_castsi256_pd(
            _mm256_cmpeq_epi64(_mm256_and_si256(n, _mm256_set1_epi64x(1)), _mm256_set1_epi64x(1)));
        const __m256d c0 = _mm256_xor_pd(_mm256_set1_pd(kC0), cosSign);
        const __m256d c1Negated = _mm256_xor_pd(_mm256_set1_pd(kC1), cosSign);
        const __m256d c2Negated = _mm256_xor_pd(_mm256_set1_pd(kC2), cosSign);
        const __m256d c3 = _mm256_xor_pd(_mm256_set1_pd(kC3), cosSign);
        const __m256d c4 = _mm256_xor_pd(_mm256_set1_pd(kC4), cosSign);

        const __m256d r = _mm256_fnmadd_pd(_mm256_cvtepi32_pd(n32), _mm256_set1_pd(kHalfPiDouble), wide);
        const __m256d r2 = _mm256_mul_pd(r, r), signedR = _mm256_xor_pd(r, quadrantSign);
        const __m256d s1 = _mm256_fmadd_pd(r2, _mm256_set1_pd(kS3), _mm256_set1_pd(kS2));
        const __m256d r3 = _mm256_mul_pd(r2, signedR), r7 = _mm256_mul_pd(r3, r2);
        const __m256d s = _mm256_fmadd_pd(r3, _mm256_set1_pd(kS1), signedR);
        const __m256d sinePoly = _mm256_fmadd_pd(s1, r7, s);
        const __m256d r4 = _mm256_mul_pd(r2, r2), r6 = _mm256_mul_pd(r2, r4);
        const __m256d c1 = _mm256_fmadd_pd(r2, c1Negated, c0);
        const __m256d c2 = _mm256_fmadd_pd(r2, c4, c3);
        const __m256d c = _mm256_fmadd_pd(r4, c2Negated, c1);
        const __m256d cosinePoly = _mm256_fmadd_pd(c2, r6, c);
        halves[h] = _mm256_cvtpd_ps(_mm256_blendv_pd(sinePoly, cosinePoly, odd));
        const __m128 cosineHalf = _mm256_cvtpd_ps(_mm256_blendv_pd(cosinePoly, sinePoly, odd));
        if (h == 0)
            cosine = _mm256_castps128_ps256(cosineHalf);
        else
            cosine = _mm256_insertf128_ps(cosine, cosineHalf, 1);
    }
    const __m256 s = _mm256_insertf128_ps(_mm256_castps128_ps256(halves[0]), halves[1], 1);
    // Below 2^-12 sin x is x and cos x is 1.
    sine = _mm256_blendv_ps(s, x, tiny);
    cosine = _mm256_blendv_ps(cosine, _mm256_set1_ps(1.0f), tiny);
    return true;
}

// ToCartesian's bins eight at a time on the fused path; returns the bins done (it stops
// early at eight phases that need the library, which the four-lane path then takes).
[[gnu::target("avx2,fma")]] int CartesianEight(const float* magnitudes, const float* phases, int bins, float* spectrum)
{
    int k = 0;
    for (; k + 8 <= bins; k += 8) {
        __m256 sine, cosine;
        if (!SinCosEight(phases + k, sine, cosine))
            break;
        const __m256 m = _mm256_loadu_ps(magnitudes + k);
        const __m256 re = _mm256_mul_ps(m, cosine), im = _mm256_mul_ps(m, sine);
        const __m256 low = _mm256_unpacklo_ps(re, im), high = _mm256_unpackhi_ps(re, im);
        _mm256_storeu_ps(spectrum + 2 * k, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(spectrum + 2 * k + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }
    return k;
}

} // namespace

SinCosPath LibrarySinCosPath()
{
    return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2") ? SinCosPath::Fused : SinCosPath::Plain;
}

void SinCos(__m128 x, SinCosPath path, __m128& sine, __m128& cosine)
{
    const __m128i top = _mm_and_si128(_mm_srli_epi32(_mm_castps_si128(x), 20), _mm_set1_epi32(0x7ff));
    if (_mm_movemask_epi8(_mm_cmpgt_epi32(top, _mm_set1_epi32(0x42e))) != 0) {
        alignas(16) float xs[4], s[4], c[4];
        _mm_store_ps(xs, x);
        for (int i = 0; i < 4; ++i) {
            s[i] = std::sin(xs[i]);
            c[i] = std::cos(xs[i]);
        }
        sine = _mm_load_ps(s);
        cosine = _mm_load_ps(c);
        return;
    }
    const __m128 small = _mm_castsi128_ps(_mm_cmplt_epi32(top, _mm_set1_epi32(0x3f4)));
    const __m128 tiny = _mm_castsi128_ps(_mm_cmplt_epi32(top, _mm_set1_epi32(0x398)));
    __m128d halves[2] = {_mm_cvtps_pd(x), _mm_cvtps_pd(_mm_movehl_ps(x, x))};
    const __m128 smallHigh = _mm_movehl_ps(small, small);
    const __m128d smallPairs[2] = {_mm_castps_pd(_mm_unpacklo_ps(small, small)),
                                   _mm_castps_pd(_mm_unpacklo_ps(smallHigh, smallHigh))};
    __m128d sines[2], cosines[2];
    for (int h = 0; h < 2; ++h) {
        const Reduced q = Quadrants(halves[h], smallPairs[h]);
        if (path == SinCosPath::Fused)
            PolynomialsFused(halves[h], q, sines[h], cosines[h]);
        else
            PolynomialsPlain(halves[h], q, sines[h], cosines[h]);
    }
    const __m128 s = _mm_movelh_ps(_mm_cvtpd_ps(sines[0]), _mm_cvtpd_ps(sines[1]));
    const __m128 c = _mm_movelh_ps(_mm_cvtpd_ps(cosines[0]), _mm_cvtpd_ps(cosines[1]));
    // Below 2^-12 sin x is x and cos x is 1.
    sine = Select(tiny, x, s);
    cosine = Select(tiny, _mm_set1_ps(1.0f), c);
}

__m128 Atan2(__m128 y, __m128 x)
{
    Floats4 result;
    Atan2Lanes<Floats4, Ints4>((Floats4)y, (Floats4)x, result);
    return (__m128)result;
}

void ToPolar(const float* spectrum, int bins, float floor, float* magnitudes, float* phases)
{
    const int wide = __builtin_cpu_supports("avx2") ? PolarEight(spectrum, bins, floor, magnitudes, phases) : 0;
    const __m128 least = _mm_set1_ps(floor);
    int k = wide;
    for (; k + 4 <= bins; k += 4) {
        const __m128 a = _mm_loadu_ps(spectrum + 2 * k), b = _mm_loadu_ps(spectrum + 2 * k + 4);
        const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        // max(floor, m) keeps m when it is NaN, as std::max(m, floor) does.
        const __m128 power = _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
        _mm_storeu_ps(magnitudes + k, _mm_max_ps(least, _mm_sqrt_ps(power)));
    }
    for (; k < bins; ++k) {
        const float re = spectrum[2 * k], im = spectrum[2 * k + 1];
        magnitudes[k] = std::max(SquareRoot(re * re + im * im), floor);
    }
    k = wide;
    k += PhasesFour(spectrum + 2 * k, bins - k, phases + k);
    for (; k < bins; ++k)
        phases[k] = std::atan2(spectrum[2 * k + 1], spectrum[2 * k]);
}

namespace {

// ToCartesian's bins four at a time; returns the bins done.
int CartesianFour(const float* magnitudes, const float* phases, int bins, SinCosPath path, float* spectrum)
{
    int k = 0;
    for (; k + 4 <= bins; k += 4) {
        __m128 sine, cosine;
        SinCos(_mm_loadu_ps(phases + k), path, sine, cosine);
        const __m128 m = _mm_loadu_ps(magnitudes + k);
        const __m128 re = _mm_mul_ps(m, cosine), im = _mm_mul_ps(m, sine);
        _mm_storeu_ps(spectrum + 2 * k, _mm_unpacklo_ps(re, im));
        _mm_storeu_ps(spectrum + 2 * k + 4, _mm_unpackhi_ps(re, im));
    }
    return k;
}

} // namespace

void ToCartesian(const float* magnitudes, const float* phases, int bins, float* spectrum)
{
    const SinCosPath path = LibrarySinCosPath();
    int k = 0;
    while (path == SinCosPath::Fused && k + 8 <= bins) {
        k += CartesianEight(magnitudes + k, phases + k, bins - k, spectrum + 2 * k);
        if (k + 8 > bins)
            break;
        // Eight phases the library takes, four lanes at a time.
        CartesianFour(magnitudes + k, phases + k, 8, path, spectrum + 2 * k);
        k += 8;
    }
    k += CartesianFour(magnitudes + k, phases + k, bins - k, path, spectrum + 2 * k);
    for (; k < bins; ++k) {
        spectrum[2 * k] = magnitudes[k] * std::cos(phases[k]);
        spectrum[2 * k + 1] = magnitudes[k] * std::sin(phases[k]);
    }
}

} // namespace DSP
